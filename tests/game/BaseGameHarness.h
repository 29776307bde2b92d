/*
 * Every trace wrapper keeps a raw pointer to one STrace that the test also holds. It appends a
 * line from its overrides and one from its destructor, so that STrace must outlive the game and
 * every device it is given. CTestGame builds the wrappers in CreateViewport and CreateDevices and
 * passes the matching SFailures flags down to them. It reads its clock from the public m_fNow that
 * a test sets, and logs its start, stop, frame and device hooks to the same trace. Tests then look
 * for lines with Has or read lines in order.
 */
#pragma once
// Test harness for the base game: the headless devices, each wrapped so that a
// test sees what happened to it even after Exit deleted it, and a game class
// that creates them (optionally failing a step) and records its hooks.
#include "game/CBaseGame.h"
#include "core/CLogFile.h"
#include "graphics/CRenderDeviceRecording.h"
#include "gui/CWnd.h"
#include "platform/CInputDeviceScripted.h"
#include "platform/CInputEvent.h"
#include "platform/CSoundDeviceNull.h"
#include "platform/CViewportNull.h"

#include <cstdio>
#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

namespace coretest {

// What the devices and hooks did, in order.
struct STrace {
    std::vector<std::string> lines;
    void Add(const std::string& line) { lines.push_back(line); }
    // A linear scan for an exact whole-line match, so the order and the number of matches are
    // ignored; a test that needs order reads lines itself.
    bool Has(const std::string& line) const
    {
        for (const std::string& l : lines) {
            if (l == line) return true;
        }
        return false;
    }
};

// Fills a format taking three ints into a 128-byte buffer, which snprintf truncates rather than
// overflows; Format("viewport Create %d %d %d", 800, 600, 0) gives "viewport Create 800 600 0".
inline std::string Format(const char* pszFormat, int a, int b, int c)
{
    char sz[128];
    std::snprintf(sz, sizeof(sz), pszFormat, a, b, c);
    return sz;
}

class CTraceViewport : public CViewportNull {
public:
    explicit CTraceViewport(STrace* pTrace) : m_pTrace(pTrace) {}
    ~CTraceViewport() override { m_pTrace->Add("viewport deleted"); }
    int Create(void* hInstance, int nWidth, int nHeight, int bFullscreen) override
    {
        m_pTrace->Add(Format("viewport Create %d %d %d", nWidth, nHeight, bFullscreen));
        return CViewportNull::Create(hInstance, nWidth, nHeight, bFullscreen);
    }
    int ProcessMessage() override
    {
        int nResult = CViewportNull::ProcessMessage();
        // Only a nonzero result is traced, so a call that finds no message adds no line.
        if (nResult) m_pTrace->Add("message");
        return nResult;
    }
    int Destroy() override
    {
        m_pTrace->Add("viewport Destroy");
        return CViewportNull::Destroy();
    }

private:
    STrace* m_pTrace;
};

class CTraceRenderDevice : public CRenderDeviceRecording {
public:
    CTraceRenderDevice(STrace* pTrace, int bFail) : m_pTrace(pTrace), m_bFail(bFail) {}
    ~CTraceRenderDevice() override { m_pTrace->Add("render deleted"); }
    int Create(CViewport* pViewport, int nWidth, int nHeight, int nBitsPerPixel, int bFullscreen,
               int nMultiSample, int bVSync, int nPNT1, int nPCT2, int nPRC2T1, CLogFile* pLog,
               int bLockable) override
    {
        m_pTrace->Add(Format("render Create %d %d %d", nWidth, nHeight, nBitsPerPixel));
        m_pTrace->Add(Format("render counts %d %d %d", nPNT1, nPCT2, nPRC2T1));
        // Packs vsync and lockable into one number so that three values still fit Format: with
        // flags of 0 or 1, vsync 1 and lockable 0 give 10, and both set give 11.
        m_pTrace->Add(Format("render flags %d %d %d", bFullscreen, nMultiSample, bVSync * 10 + bLockable));
        // A failing device still logs its arguments first, so a test can check what was asked for.
        // It then returns 0 without calling the base Create.
        if (m_bFail) return 0;
        return CRenderDeviceRecording::Create(pViewport, nWidth, nHeight, nBitsPerPixel, bFullscreen,
                                              nMultiSample, bVSync, nPNT1, nPCT2, nPRC2T1, pLog, bLockable);
    }
    int Destroy() override
    {
        m_pTrace->Add("render Destroy");
        return CRenderDeviceRecording::Destroy();
    }
    // Answers from the script first, then 1.
    int CheckDevice() override
    {
        // With an empty script every check reports 1; after ScriptStates({0, 2}) the next two
        // calls return 0 and then 2, and later calls return 1 again.
        if (m_states.empty()) return 1;
        int nState = m_states.front();
        m_states.pop_front();
        return nState;
    }
    // Replaces any states left from an earlier script instead of appending to them.
    void ScriptStates(std::initializer_list<int> states) { m_states.assign(states.begin(), states.end()); }

private:
    STrace* m_pTrace;
    int m_bFail;
    std::deque<int> m_states;
};

class CTraceSoundDevice : public CSoundDeviceNull {
public:
    CTraceSoundDevice(STrace* pTrace, int bFail) : m_pTrace(pTrace), m_bFail(bFail) {}
    ~CTraceSoundDevice() override { m_pTrace->Add("sound deleted"); }
    int Init(int n3D, CViewport*, int, int16_t nChannels, int nFrequency, int16_t nBits, CLogFile*) override
    {
        // nBits is appended separately because Format takes only three ints.
        m_pTrace->Add(Format("sound Init %d %d %d", n3D, nChannels, nFrequency) + " " +
                      std::to_string(nBits));
        // Init is not forwarded to CSoundDeviceNull; the result comes from the failure flag alone.
        return m_bFail ? 0 : 1;
    }
    void Shutdown() override { m_pTrace->Add("sound Shutdown"); }

private:
    STrace* m_pTrace;
    int m_bFail;
};

class CTraceInputDevice : public CInputDeviceScripted {
public:
    explicit CTraceInputDevice(STrace* pTrace) : m_pTrace(pTrace) {}
    ~CTraceInputDevice() override { m_pTrace->Add("input deleted"); }
    int Shutdown() override
    {
        if (GetViewport()) m_pTrace->Add("input Shutdown"); // only a started device counts
        return CInputDeviceScripted::Shutdown();
    }

private:
    STrace* m_pTrace;
};

// A window that records what reaches it.
class CTraceWnd : public CWnd {
public:
    explicit CTraceWnd(STrace* pTrace) : m_pTrace(pTrace) {}
    void OnKey(const CInputEvent& event) override { m_pTrace->Add("key " + std::to_string(event.m_nParam)); }
    int Update(double fDt) override
    {
        (void)fDt;
        m_pTrace->Add("window update");
        // Returns the public m_bUpdateResult, which a test can set to change what the window's
        // update reports.
        return m_bUpdateResult;
    }
    int m_bUpdateResult = 1;

private:
    STrace* m_pTrace;
};

// A nonzero flag makes one creation step fail. bViewport and bDevices make CTestGame's own steps
// return 0 before anything is created. bInput sets the scripted input's init result to 0. bRender
// and bSound go to the devices, which then return 0 from Create and Init.
struct SFailures {
    int bViewport = 0;
    int bDevices = 0;
    int bInput = 0;
    int bRender = 0;
    int bSound = 0;
};

class CTestGame : public CBaseGame {
public:
    CTestGame(STrace* pTrace, SFailures failures = SFailures()) : m_pTrace(pTrace), m_failures(failures)
    {
        // The lambda reads m_fNow on each call, so game time moves only when a test changes
        // m_fNow.
        SetClockSource([this] { return m_fNow; });
    }

    int CreateViewport() override
    {
        if (m_failures.bViewport) return 0;
        SetViewport(new CTraceViewport(m_pTrace));
        return 1;
    }
    int CreateDevices() override
    {
        // Returning 0 here creates none of the three devices, so none of them later adds a deleted
        // line.
        if (m_failures.bDevices) return 0;
        // The devices are created with new and handed to the game through the setters; this class
        // keeps no pointer of its own and reaches them through the casting accessors below.
        SetRenderDevice(new CTraceRenderDevice(m_pTrace, m_failures.bRender));
        SetSoundDevice(new CTraceSoundDevice(m_pTrace, m_failures.bSound));
        CTraceInputDevice* pInput = new CTraceInputDevice(m_pTrace);
        pInput->SetInitResult(m_failures.bInput ? 0 : 1);
        SetInputDevice(pInput);
        return 1;
    }
    void Start() override { m_pTrace->Add("start"); }
    void Stop() override { m_pTrace->Add("stop"); }
    // As the game's update does: measure the next frame's step.
    int Update(float fTimeStep) override
    {
        // The passed step is stored in m_steps, so a test can compare the steps the game chose
        // with the times it set on the clock.
        MeasureFrameTime();
        m_steps.push_back(fTimeStep);
        m_pTrace->Add("frame");
        return CBaseGame::Update(fTimeStep);
    }
    void OnDeviceReady() override { m_pTrace->Add("ready"); }
    void OnDeviceLost() override { m_pTrace->Add("lost"); }
    void OnDeviceReset() override { m_pTrace->Add("reset"); }

    // These static_casts are correct only because CreateViewport and CreateDevices install exactly
    // these types; they return whatever the getters hold before creation or after a failed step.
    CTraceViewport* Viewport() { return static_cast<CTraceViewport*>(GetViewport()); }
    CTraceRenderDevice* RenderDevice() { return static_cast<CTraceRenderDevice*>(GetRenderDevice()); }
    CTraceInputDevice* Input() { return static_cast<CTraceInputDevice*>(GetInputDevice()); }

    double m_fNow = 0.0;
    std::vector<float> m_steps;

private:
    STrace* m_pTrace;
    SFailures m_failures;
};

} // namespace coretest

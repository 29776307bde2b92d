#pragma once
// The engine's application base class. It owns the configuration sections of
// "scripts/config/sysinit.vsc" ([System], [Sound]; shipped, read only) and
// "3dinit.vsc" ([3DInit]; the player's copy in the config folder of the
// player's folders, made from the shipped "scripts/config/3dinit.vsc" at the
// first start), the run's log, the timer, the viewport, the render, sound
// and input devices and the root window.
//
// An application derives from it, creates the concrete viewport and devices
// in CreateViewport and CreateDevices, and overrides the Update, Render,
// Start and Stop hooks. Run performs: Init, Start, the main loop, Stop, Exit.
// The main loop handles every waiting window message before it runs a frame.
//
// Frame times are kept in double seconds; only the step handed to Update is a
// float. A frame measures its step only while the frame-time flag is set
// (MeasureFrameTime, at the start of each application update); SkipFrameTime
// clears it so that the frame after a long load repeats the previous step.
#include "core/CObject.h"
#include "core/CPlayerFolders.h"
#include "core/CTimer.h"
#include "core/CValueScript.h"
#include "gui/IWndApplication.h"

#include <chrono>
#include <string>

class CInputDevice;
class CLogFile;
class CRenderDevice;
class CSoundDevice;
class CViewport;
class CWnd;

class CBaseGame : public CObject, public IWndApplication {
    DECLARE_ABSTRACT_CLASS()
public:
    static constexpr const char* kSysInitFile = "scripts/config/sysinit.vsc";
    // The shipped default; the player's copy of the same name lies in the
    // config folder of the player's folders.
    static constexpr const char* k3DInitFile = "scripts/config/3dinit.vsc";
    static constexpr const char* k3DInitName = "3dinit.vsc";

    CBaseGame();
    // Runs Exit (which does nothing when it already ran).
    ~CBaseGame() override;
    CBaseGame(const CBaseGame&) = delete;
    CBaseGame& operator=(const CBaseGame&) = delete;

    // --- Virtual operations, in slot order ----------------------------------

    // The engine half of start-up; 1 on success, 0 on the first failing step
    // (each step writes its log line). An application may put its own
    // initialisation in this slot and call CBaseGame::Init directly.
    virtual int Init();
    // The engine half of shut-down: deletes the window tree, shuts the devices
    // down, writes the 3D section back to 3dinit.vsc (only when it was loaded),
    // closes the log and deletes devices, viewport and timer. Answers 0 when
    // 3dinit.vsc could not be written (after finishing the whole shut-down),
    // else 1. A second call does nothing and answers 1.
    virtual int Exit();
    // Init (through the slot), Start, main loop, Stop, Exit; answers Exit's
    // answer, or 0 when Init failed.
    virtual int Run(void* hInstance, const char* pszKey, const char* pszCommandLine);
    // Asked by the window tree before a captured window is dragged.
    int AllowWindowDrag() override { return 1; }
    // Called by the window tree with a window's cursor shape.
    void SetCursorShape(int nShape) override { (void)nShape; }
    // Draws the window tree; 1.
    virtual int Render();
    // Input events to the window tree, tree update, device state and sound
    // streams; 0 when the tree's update fails.
    virtual int Update(float fTimeStep);
    // Asks the viewport (when there is one) to close; the loop then ends.
    virtual void Quit(int nCode);
    // The application creates render, sound and input devices; 1 when the
    // render and the sound device exist.
    virtual int CreateDevices() = 0;
    // The application creates the viewport; 1 when it exists.
    virtual int CreateViewport() = 0;
    // Forwards to the viewport; 0 without one.
    virtual int SetMode(int nWidth, int nHeight, int bFullscreen);
    // Called once after Init, before the loop.
    virtual void Start() {}
    // Called once after the loop.
    virtual void Stop() {}
    // Changes the display mode and records it in the 3D section (in memory;
    // Exit writes it). 0 when the viewport or the render device refuses.
    virtual int ChangeMode(int nWidth, int nHeight, int nDepth, int bFullscreen, int nMultiSample,
                           int bVSync);
    // Hooks kept for the application (empty / answering 1 in the base).
    virtual void ReservedHook1() {}
    virtual void ReservedHook2() {}
    virtual int ReservedQuery1() { return 1; }
    virtual int ReservedQuery2() { return 1; }
    // The render device reported ready after having been lost.
    virtual void OnDeviceReady() {}
    // The render device reported lost.
    virtual void OnDeviceLost() {}
    // The render device reported that it was reset (also after ChangeMode).
    virtual void OnDeviceReset() {}

    // --- Loop and frame --------------------------------------------------------

    // Until the viewport asks to quit: one waiting message, or one frame when
    // none waits. Frames are held to the [3DInit] "FrameRateLimit" per second
    // (0: as fast as they come), so that the game does not keep a core busy
    // where the display's refresh ("VSync") does not pace the present; after
    // kIdleAfterSeconds without input on a screen where nothing the player
    // watches needs it (IsIdleScreen), to "IdleFrameRateLimit". The fixed
    // tick of the update is not touched: a slower frame runs more ticks.
    void MainLoop();
    static constexpr int kDefaultFrameRateLimit = 60;
    static constexpr int kDefaultIdleFrameRateLimit = 10;
    static constexpr double kIdleAfterSeconds = 3.0;
    int GetFrameRateLimit() const { return m_nFrameRateLimit; }
    int GetIdleFrameRateLimit() const { return m_nIdleFrameRateLimit; }
    // 1 where the idle frame rate is enough (base: every screen).
    virtual int IsIdleScreen() { return 1; }
    // One frame: timer, frames per second, Update, Render, Present. Answers the
    // render device's Present.
    int Frame();
    void SkipFrameTime() { m_bMeasureFrameTime = 0; }
    void MeasureFrameTime() { m_bMeasureFrameTime = 1; }

    // --- Accessors -------------------------------------------------------------

    CRenderDevice* GetRenderDevice() const override { return m_pRenderDevice; }
    CInputDevice* GetInputDevice() const override { return m_pInputDevice; }
    CSoundDevice* GetSoundDevice() const { return m_pSoundDevice; }
    CViewport* GetViewport() const { return m_pViewport; }
    CWnd* GetRootWindow() const { return m_pRootWindow; }
    CLogFile* GetLog() const override { return m_pLog; }
    // Seconds since the timer started (0 before Init); carets blink by it.
    double GetGameTime() const override { return m_pTimer ? m_pTimer->GetElapsed() : 0.0; }
    CTimer* GetTimer() const { return m_pTimer; }
    void GetScreenScale(CScreenScale* pScale) const override;
    float GetFramesPerSecond() const { return m_fFramesPerSecond; }
    // The step handed to the last Update.
    float GetTimeStep() const { return m_fTimeStep; }
    int IsDeviceReady() const { return m_bDeviceReady; }
    void* GetInstance() const { return m_hInstance; }
    const char* GetCommandLine() const { return m_pszCommandLine; }
    CValueScript& GetSystemSection() { return m_systemSection; }
    CValueScript& Get3DSection() { return m_3DSection; }
    CValueScript& GetSoundSection() { return m_soundSection; }

    // Where the player's files live. Init resolves them from the environment
    // unless they were set before (and makes them, from the shipped defaults).
    void SetPlayerFolders(const CPlayerFolders& folders) { m_playerFolders = folders; }
    const CPlayerFolders& GetPlayerFolders() const { return m_playerFolders; }
    // The 3dinit.vsc this run reads and writes.
    const char* Get3DInitPath() const { return m_3DInitPath.c_str(); }

    // The clock of the timer that Init creates (tests inject their own); also
    // applied at once to an existing timer. An empty source is the system clock.
    void SetClockSource(CTimer::ClockSource source);

protected:
    // For applications that create their devices in CreateDevices / CreateViewport.
    void SetRenderDevice(CRenderDevice* pDevice) { m_pRenderDevice = pDevice; }
    void SetSoundDevice(CSoundDevice* pDevice) { m_pSoundDevice = pDevice; }
    void SetInputDevice(CInputDevice* pDevice) { m_pInputDevice = pDevice; }
    void SetViewport(CViewport* pViewport) { m_pViewport = pViewport; }

private:
    void Log(const char* pszText);
    int LogOutcome(int bOk);
    int LoadConfiguration(CStr* pAppName);
    void PreparePlayerFolders();
    void PaceFrame();
    int CreateWindowAndDevices(const char* pszTitle, int nWidth, int nHeight);
    int StartRenderDevice(int nWidth, int nHeight);
    int StartSoundDevice();
    void ApplyScale(int nWidth, int nHeight);

    void* m_hInstance = nullptr;
    const char* m_pszCommandLine = nullptr;
    CValueScript m_systemSection;
    CValueScript m_3DSection;
    CInputDevice* m_pInputDevice = nullptr;
    int m_bInputExclusive = 0;
    CValueScript m_soundSection;
    CSoundDevice* m_pSoundDevice = nullptr;
    CRenderDevice* m_pRenderDevice = nullptr;
    CViewport* m_pViewport = nullptr;
    int m_bDeviceReady = 0;
    int m_bMeasureFrameTime = 0;
    CTimer* m_pTimer = nullptr;
    float m_fFramesPerSecond = 0.0f;
    CLogFile* m_pLog = nullptr;
    float m_fBaseWidth = 0.0f;
    float m_fBaseHeight = 0.0f;
    float m_fScaleX = 0.0f;
    float m_fScaleY = 0.0f;
    CWnd* m_pRootWindow = nullptr;

    // Frame state (per object, so that every game and test starts afresh).
    int m_nFrameCount = 0;
    double m_fLastFpsTime = 0.0;
    double m_fLastFrameTime = 0.0;
    float m_fTimeStep = 0.0f;

    CTimer::ClockSource m_clockSource;
    CPlayerFolders m_playerFolders;
    int m_nFrameRateLimit = 0;
    int m_nIdleFrameRateLimit = 0;
    std::chrono::steady_clock::time_point m_lastInput;
    std::chrono::steady_clock::time_point m_lastPacedFrame;
    std::string m_3DInitPath = k3DInitFile;
    int m_bExitDone = 1;
};

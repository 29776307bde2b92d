#include "game/CBaseGame.h"

#include "core/CLogFile.h"
#include "core/CheckedConvert.h"
#include "core/StrUtil.h"
#include "graphics/CRenderDevice.h"
#include "gui/CWnd.h"
#include "platform/CInputDevice.h"
#include "platform/CSoundDeviceNull.h"
#include "platform/CViewport.h"

#include <chrono>
#include <cstdint>
#include <thread>
#include <string>
#include <utility>

IMPLEMENT_ABSTRACT_CLASS(CBaseGame, CObject)

namespace {

// The resolution user-interface coordinates are stated in, unless configured.
constexpr int kDefaultBaseWidth = 640;
constexpr int kDefaultBaseHeight = 480;

// The file a warning names: the player's 3dinit.vsc, or the shipped sysinit.vsc.
std::string s_3DInitPath = CBaseGame::k3DInitFile;

// Numbers of the configuration are floats, truncated to int where an int is meant.
int ReadInt(CValueScript& section, const char* pszKey, int nDefault)
{
    const char* pszFile = StrEqual(section.GetName(), "3DInit") ? s_3DInitPath.c_str() : CBaseGame::kSysInitFile;
    return ScriptNumberToInt(section.GetValue(pszKey, static_cast<float>(nDefault)), nDefault, INT32_MIN,
                             INT32_MAX, pszFile, pszKey);
}

// The log is named after the application; a configured name never leaves the
// working directory.
CStr LogFileName(const char* pszAppName)
{
    CStr name;
    name.Format("%s.log", pszAppName);
    for (int i = 0; i < name.GetLength(); ++i) {
        char* p = name.GetBufferAt(i);
        if (*p == '/' || *p == '\\') *p = '_';
    }
    return name;
}

} // namespace

CBaseGame::CBaseGame() = default;

CBaseGame::~CBaseGame() { CBaseGame::Exit(); }

void CBaseGame::Log(const char* pszText)
{
    if (m_pLog) m_pLog->Write(pszText);
}

void CBaseGame::SetClockSource(CTimer::ClockSource source)
{
    m_clockSource = std::move(source);
    if (m_pTimer) m_pTimer->SetClockSource(m_clockSource);
}

int CBaseGame::Init()
{
    m_bExitDone = 0;
    CStr appName;
    if (!LoadConfiguration(&appName)) return 0;

    if (!m_pTimer) m_pTimer = new CTimer();
    if (m_clockSource) m_pTimer->SetClockSource(m_clockSource);
    if (!m_pRootWindow) {
        m_pRootWindow = new CWnd();
        m_pRootWindow->SetClass(CWnd::GetClass());
        m_pRootWindow->SetOwner(this);
    }

    const int nWidth = ReadInt(m_3DSection, "Width", 640);
    const int nHeight = ReadInt(m_3DSection, "Height", 480);
    if (!CreateWindowAndDevices(appName.GetText(), nWidth, nHeight)) return 0;

    // The input and render devices log their own failures.
    m_bInputExclusive = ReadInt(m_systemSection, "InputExclusive", 1);
    if (!m_pInputDevice || !m_pInputDevice->Init(m_hInstance, m_pViewport, m_pLog, m_bInputExclusive))
        return 0;
    if (!StartRenderDevice(nWidth, nHeight)) return 0;
    m_nFrameRateLimit = ReadInt(m_3DSection, "FrameRateLimit", kDefaultFrameRateLimit);
    m_nIdleFrameRateLimit = ReadInt(m_3DSection, "IdleFrameRateLimit", kDefaultIdleFrameRateLimit);
    m_lastInput = std::chrono::steady_clock::now();
    if (!StartSoundDevice()) return 0;

    m_fBaseWidth = static_cast<float>(ReadInt(m_systemSection, "ResBaseX", kDefaultBaseWidth));
    m_fBaseHeight = static_cast<float>(ReadInt(m_systemSection, "ResBaseY", kDefaultBaseHeight));
    ApplyScale(nWidth, nHeight);

    m_bDeviceReady = 1;
    CWnd::ReleaseCapture();
    CWnd::SetFocusWindow(nullptr);
    return 1;
}

// Loads [System], opens the log named after the application, then loads
// [3DInit] and [Sound], logging each step.
int CBaseGame::LoadConfiguration(CStr* pAppName)
{
    const int bSystemLoaded = m_systemSection.Load(kSysInitFile, "System");
    *pAppName = m_systemSection.GetString("AppName", "Game");
    if (!m_pLog) m_pLog = new CLogFile();
    m_pLog->Open(LogFileName(pAppName->GetText()).GetText());
    SetScriptNumberLog(m_pLog);
    CValueScript::SetLog(m_pLog);
    PreparePlayerFolders();

    Log("CBaseGame::Init - Start\n");
    Log("\tLoading System-Init-Script .. ");
    if (!LogOutcome(bSystemLoaded)) return 0;
    Log("\tLoading 3D-Init-Script ..");
    if (!LogOutcome(m_3DSection.Load(m_3DInitPath.c_str(), "3DInit"))) return 0;
    Log("\tLoading System-Sound-Script .. ");
    return LogOutcome(m_soundSection.Load(kSysInitFile, "Sound"));
}

// The player's settings live in their own folder, made from the shipped
// defaults at the first start; without one, the shipped files serve as before.
void CBaseGame::PreparePlayerFolders()
{
    if (!m_playerFolders.IsResolved()) m_playerFolders.Resolve(m_pLog);
    if (m_playerFolders.Prepare(m_pLog)) {
        m_3DInitPath = m_playerFolders.ConfigFile(k3DInitName);
    } else {
        Log("CBaseGame::Init - the player's folders are not there: the shipped settings are used\n");
        m_3DInitPath = k3DInitFile;
    }
    s_3DInitPath = m_3DInitPath;
}

// Creates the viewport and its window, then the devices, logging each step.
int CBaseGame::CreateWindowAndDevices(const char* pszTitle, int nWidth, int nHeight)
{
    Log("\tCreating Viewport .. ");
    if (!LogOutcome(CreateViewport() && m_pViewport)) return 0;
    m_pViewport->Create(m_hInstance, nWidth, nHeight, ReadInt(m_3DSection, "Fullscreen", 0));
    m_pViewport->SetTitle(pszTitle);

    Log("\tCreating Devices .. ");
    if (!LogOutcome(CreateDevices() && m_pRenderDevice && m_pSoundDevice)) return 0;
    SetMode(nWidth, nHeight, ReadInt(m_3DSection, "Fullscreen", 0));
    return 1;
}

int CBaseGame::StartRenderDevice(int nWidth, int nHeight)
{
    const int bLockable = ReadInt(m_3DSection, "LockableBackBuffer", 0);
    const int nPRC2T1Count = ReadInt(m_3DSection, "PRC2T1Count", 8192);
    const int nPCT2Count = ReadInt(m_3DSection, "PCT2Count", 2048);
    const int nPNT1Count = ReadInt(m_3DSection, "PNT1Count", 8192);
    const int bVSync = ReadInt(m_3DSection, "VSync", 0);
    const int nMultiSample = ReadInt(m_3DSection, "MultiSampleType", 0);
    const int bFullscreen = ReadInt(m_3DSection, "Fullscreen", 0);
    const int nBitsPerPixel = ReadInt(m_3DSection, "BPP", 32);
    return m_pRenderDevice->Create(m_pViewport, nWidth, nHeight, nBitsPerPixel, bFullscreen, nMultiSample,
                                   bVSync, nPNT1Count, nPCT2Count, nPRC2T1Count, m_pLog, bLockable);
}

// Ends a step's log line with "Ok" or "Failed"; answers bOk.
int CBaseGame::LogOutcome(int bOk)
{
    Log(bOk ? "\tOk\n" : "\tFailed\n");
    return bOk ? 1 : 0;
}

// Starts the configured sound device; when it cannot start, the silent device
// takes its place and the game runs without sound.
int CBaseGame::StartSoundDevice()
{
    for (int nAttempt = 0; nAttempt < 2; ++nAttempt) {
        const int nBits = ReadInt(m_soundSection, "BitsPerSample", 16);
        const int nRate = ReadInt(m_soundSection, "SamplesPerSecond", 22050);
        const int nChannels = ReadInt(m_soundSection, "Channels", 2);
        const int b3D = ReadInt(m_soundSection, "3DPossible", 1);
        if (m_pSoundDevice->Init(b3D, m_pViewport, 0, static_cast<int16_t>(nChannels), nRate,
                                 static_cast<int16_t>(nBits), m_pLog)) {
            return 1;
        }
        if (nAttempt > 0) break;
        delete m_pSoundDevice;
        m_pSoundDevice = new CSoundDeviceNull();
        m_pSoundDevice->SetClass(CSoundDeviceNull::GetClass());
    }
    return 0;
}

// Scale = window size / base resolution. A base of 0 (or below) counts as
// the window size itself, so that nothing divides by zero.
void CBaseGame::ApplyScale(int nWidth, int nHeight)
{
    if (m_fBaseWidth <= 0.0f) m_fBaseWidth = static_cast<float>(nWidth);
    if (m_fBaseHeight <= 0.0f) m_fBaseHeight = static_cast<float>(nHeight);
    m_fScaleX = m_fBaseWidth > 0.0f ? static_cast<float>(nWidth) / m_fBaseWidth : 1.0f;
    m_fScaleY = m_fBaseHeight > 0.0f ? static_cast<float>(nHeight) / m_fBaseHeight : 1.0f;
    if (m_pRootWindow) m_pRootWindow->SetScale(m_fScaleX, m_fScaleY);
}

void CBaseGame::GetScreenScale(CScreenScale* pScale) const
{
    if (!pScale) return;
    pScale->fBaseWidth = m_fBaseWidth;
    pScale->fBaseHeight = m_fBaseHeight;
    pScale->fScaleX = m_fScaleX;
    pScale->fScaleY = m_fScaleY;
}

int CBaseGame::Exit()
{
    if (m_bExitDone) return 1;
    m_bExitDone = 1;

    delete m_pRootWindow;
    m_pRootWindow = nullptr;

    if (m_pRenderDevice) m_pRenderDevice->Destroy();
    if (m_pSoundDevice) m_pSoundDevice->Shutdown();
    if (m_pInputDevice) m_pInputDevice->Shutdown();
    if (m_pViewport) m_pViewport->Destroy();

    // A section that never loaded is never written back; a failed write is
    // reported but the shut-down goes on.
    int nResult = 1;
    if (m_3DSection.IsLoaded() && !m_3DSection.Save(m_3DInitPath.c_str())) {
        if (m_pLog) m_pLog->Printf("CBaseGame::Exit - writing %s failed\n", m_3DInitPath.c_str());
        nResult = 0;
    }

    m_systemSection.RemoveAll();
    if (GetScriptNumberLog() == m_pLog) SetScriptNumberLog(nullptr);
    CValueScript::SetLog(nullptr);
    delete m_pLog;
    m_pLog = nullptr;

    delete m_pRenderDevice;
    m_pRenderDevice = nullptr;
    delete m_pSoundDevice;
    m_pSoundDevice = nullptr;
    delete m_pInputDevice;
    m_pInputDevice = nullptr;
    delete m_pViewport;
    m_pViewport = nullptr;
    delete m_pTimer;
    m_pTimer = nullptr;

    Quit(0);
    return nResult;
}

int CBaseGame::Run(void* hInstance, const char* pszKey, const char* pszCommandLine)
{
    m_hInstance = hInstance;
    m_pszCommandLine = pszCommandLine;
    SetScriptKey(pszKey);
    if (!Init()) return 0;
    Start();
    MainLoop();
    Stop();
    return Exit();
}

void CBaseGame::MainLoop()
{
    while (m_pViewport && !m_pViewport->IsQuitRequested()) {
        if (m_pViewport->ProcessMessage()) continue;
        Frame();
        PaceFrame();
    }
}

// Waits out the rest of the frame's share of a second, on the wall clock
// (the timer may be a test's). With the display's refresh in force the
// present has waited already and nothing is left to wait.
void CBaseGame::PaceFrame()
{
    const auto now = std::chrono::steady_clock::now();
    if (m_pInputDevice && m_pInputDevice->GetEventCount() > 0) m_lastInput = now;
    const int bIdle = now - m_lastInput > std::chrono::duration<double>(kIdleAfterSeconds) && IsIdleScreen();
    int nLimit = m_nFrameRateLimit;
    // Idle never draws faster than busy.
    if (bIdle && m_nIdleFrameRateLimit > 0 && (nLimit <= 0 || m_nIdleFrameRateLimit < nLimit))
        nLimit = m_nIdleFrameRateLimit;
    if (nLimit <= 0) return;
    const auto interval = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(1.0 / nLimit));
    const auto next = m_lastPacedFrame + interval;
    if (now < next && next - now <= interval) std::this_thread::sleep_until(next);
    m_lastPacedFrame = std::chrono::steady_clock::now();
}

int CBaseGame::Frame()
{
    const double fNow = m_pTimer ? m_pTimer->GetElapsed() : 0.0;
    if (fNow - m_fLastFpsTime > 1.0) {
        m_fFramesPerSecond = static_cast<float>(m_nFrameCount / (fNow - m_fLastFpsTime));
        m_nFrameCount = 0;
        m_fLastFpsTime = fNow;
    }
    if (m_bMeasureFrameTime) m_fTimeStep = static_cast<float>(fNow - m_fLastFrameTime);
    if (!Update(m_fTimeStep)) Quit(0);
    if (!Render()) Quit(0);
    ++m_nFrameCount;
    m_fLastFrameTime = fNow;
    return m_pRenderDevice ? m_pRenderDevice->Present() : 0;
}

int CBaseGame::Update(float fTimeStep)
{
    if (m_pInputDevice) {
        m_pInputDevice->Update(m_pTimer ? m_pTimer->GetElapsed() : 0.0);
        // By index: a window may queue further events while it handles one.
        for (int i = 0; i < m_pInputDevice->GetEventCount(); ++i) {
            const CInputEvent event = *m_pInputDevice->GetEvent(i);
            if (m_pRootWindow) m_pRootWindow->DispatchEvent(event);
        }
    }
    if (m_pRootWindow && !m_pRootWindow->Update(fTimeStep)) return 0;

    const int nState = m_pRenderDevice ? m_pRenderDevice->CheckDevice() : 1;
    if (m_pSoundDevice) m_pSoundDevice->UpdateStreams();
    if (nState != 0 && !m_bDeviceReady) {
        OnDeviceReady();
        m_bDeviceReady = 1;
    }
    if (nState == 0 && m_bDeviceReady) {
        OnDeviceLost();
        m_bDeviceReady = 0;
    }
    if (nState == -1) OnDeviceReset();
    return 1;
}

int CBaseGame::Render()
{
    if (m_pRootWindow) m_pRootWindow->Draw(this);
    return 1;
}

void CBaseGame::Quit(int nCode)
{
    (void)nCode;
    if (m_pViewport) m_pViewport->RequestQuit();
}

int CBaseGame::SetMode(int nWidth, int nHeight, int bFullscreen)
{
    return m_pViewport ? m_pViewport->SetMode(nWidth, nHeight, bFullscreen) : 0;
}

int CBaseGame::ChangeMode(int nWidth, int nHeight, int nDepth, int bFullscreen, int nMultiSample, int bVSync)
{
    if (!SetMode(nWidth, nHeight, bFullscreen)) return 0;
    if (!m_pRenderDevice || !m_pRenderDevice->SetDisplayMode(nWidth, nHeight, static_cast<uint8_t>(nDepth),
                                                             bFullscreen, nMultiSample, bVSync)) {
        return 0;
    }
    m_3DSection.SetValue("Width", static_cast<float>(nWidth));
    m_3DSection.SetValue("Height", static_cast<float>(nHeight));
    m_3DSection.SetValue("BPP", static_cast<float>(nDepth));
    m_3DSection.SetValue("Fullscreen", static_cast<float>(bFullscreen));
    m_3DSection.SetValue("MultiSampleType", static_cast<float>(nMultiSample));
    m_3DSection.SetValue("VSync", static_cast<float>(bVSync));
    ApplyScale(nWidth, nHeight);
    OnDeviceReset();
    return 1;
}

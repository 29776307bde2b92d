/*
 * Runs the application's lifetime on top of CBaseGame. Run starts the engine, Start builds the
 * handlers, graphics, sound, dialogs and game logic behind a loading screen, MainLoop runs, and
 * Stop tears it all down and saves the settings. Termination requests are counted in a static
 * value; FollowTermination turns them into a close request or an immediate quit whenever messages
 * are pumped. The game also serves the dialogs as their application, passing display, texture and
 * CD music requests to the devices and settings. It routes CD completion notices from the SDL
 * viewport to track choice.
 */
#include "game/CGame.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

#include "core/CLogFile.h"
#include "core/CRandom.h"
#include "game/CCDNoticeListener.h"
#include "game/CGameDevices.h"
#include "game/CTIMGame.h"
#include "graphics/CCamera.h"
#include "graphics/CGfx.h"
#include "graphics/CGfxHandler.h"
#include "graphics/CRenderDevice.h"
#include "graphics/CShaderHandler.h"
#include "graphics/CTexture.h"
#include "graphics/CVectorFont.h"
#include "game/dialogs/CDlgChooseLevel.h"
#include "game/dialogs/CDlgCreditsMenu.h"
#include "game/dialogs/CDlgInputBox.h"
#include "game/dialogs/CDlgLabChoose.h"
#include "game/dialogs/CDlgLevelDone.h"
#include "game/dialogs/CDlgMessageBox.h"
#include "game/dialogs/CDlgOptionMenu.h"
#include "game/dialogs/CGameDialogs.h"
#include "game/dialogs/CTIMDialogs.h"
#include "game/dialogs/CListBoxLevelChoose.h"
#include "gui/CListBox.h"
#include "gui/CWndDesktop.h"
#include "simulation/CTIMLevel.h"
#include "simulation/CWorldChunk.h"
#include "platform/CCDAudio.h"
#include "platform/CCDNotice.h"
#include "platform/CInputDevice.h"
#include "platform/CSoundDevice.h"
#include "platform/CSoundHandler.h"
#include "platform/CViewport.h"
#include "scene/M3DOM.h"
#include "scene/M3DOMScripter.h"

IMPLEMENT_CLASS(CGame, CBaseGame)

CGame* CGame::s_pGame = nullptr;

namespace {

// Counts termination requests, capped at kCountedTerminations; sig_atomic_t keeps each write whole
// when a signal arrives.
volatile std::sig_atomic_t s_nTerminate = 0;
// A second request ends the game; more change nothing.
constexpr int kCountedTerminations = 2;

constexpr const char* kGuiGfxScript = "scripts/gfx/gui.vsc";
constexpr const char* kGameGfxScript = "scripts/gfx/gfx.vsc";
constexpr const char* kLoadingGfxScript = "scripts/gfx/loading.vsc";
constexpr const char* kShaderScript = "scripts/shaders/shaders.shd";
constexpr const char* kSoundScript = "scripts/sound/soundfx.vsc";
constexpr const char* kGfxHandlerLog = "gfxhandler.log";

// The camera as the game makes it, then where it looks from.
constexpr float kCameraNear = 0.1f;
constexpr float kCameraFar = 1000.0f;
constexpr float kCameraDistance = 40.0f;
constexpr float kCameraFieldOfView = 0.5235988f;
constexpr float kCameraAspect = 4.0f / 3.0f;

// Follows name to gfx, then texture, then 2D texture, answering null at the first missing link.
CTexture2D* TextureOf(const CGfxHandler* pHandler, const char* pszName)
{
    const CGfx* pGfx = pHandler ? pHandler->FindByName(pszName) : nullptr;
    const CTexture* pTexture = pGfx ? pGfx->GetTexture() : nullptr;
    return pTexture ? pTexture->GetTexture2D() : nullptr;
}

CColorValue Grey(float f) { return CColorValue{f, f, f, 1.0f}; }

} // namespace

CGame::CGame()
{
    s_pGame = this;
    // The listener calls back into this game, which is why the destructor detaches it first.
    m_pCDListener = std::make_unique<CCDNoticeListener>([this](int nCode) { OnCDNotice(nCode); });
}

CGame::~CGame()
{
    // The explicit resets fix the teardown order: the CD player, then the game logic, the model
    // manager and the camera, instead of the members' declaration order.
    if (m_pCDListener) m_pCDListener->Detach();
    m_pCDAudio.reset();
    m_pGameLogic.reset();
    m_pModelManager.reset();
    m_pCamera.reset();
    if (s_pGame == this) s_pGame = nullptr;
    // The requests were this game's: a later one starts without them.
    s_nTerminate = 0;
}

void CGame::RequestTermination()
{
    // Only the first two requests count, so the value stays 0, 1 or 2.
    if (s_nTerminate < kCountedTerminations) s_nTerminate = s_nTerminate + 1;
}

int CGame::IsTerminationRequested() { return static_cast<int>(s_nTerminate); }

void CGame::FollowTermination()
{
    const int nRequests = IsTerminationRequested();
    // Each count is acted on once; m_nTerminationsTaken remembers the last count handled.
    if (nRequests <= m_nTerminationsTaken) return;
    m_nTerminationsTaken = nRequests;
    CViewport* pViewport = GetViewport();
    const int bWindow = pViewport && !pViewport->IsWindowLost();
    // The first request with a live window acts like the close button: the save question may be
    // asked, and the game quits only when OnCloseRequest answers 0.
    if (nRequests == 1 && bWindow) {
        LogLine("Game: a signal asks the game to end, as the window's close button does\n");
        if (!OnCloseRequest()) Quit(0);
        return;
    }
    // No one answers a question now: the work is kept beside the lab (by
    // Exit when the window is lost, which keeps it in every such case).
    LogLine("Game: ending on a signal without a question\n");
    // With a live window Exit writes no recovery copy, so it is written here; with a lost window
    // Exit writes it.
    if (m_pGameLogic && bWindow) m_pGameLogic->WriteRecoveryCopy();
    Quit(0);
}

void CGame::LogLine(const char* pszText)
{
    if (CLogFile* pLog = CBaseGame::GetLog()) pLog->Write(pszText);
}

void CGame::LogPath(const char* pszFormat, const std::string& path)
{
    if (CLogFile* pLog = CBaseGame::GetLog()) pLog->Printf(pszFormat, path.c_str());
}

int CGame::LogOutcome(int bOk, const char* pszOk, const char* pszFailed)
{
    LogLine(bOk ? pszOk : pszFailed);
    // Answers exactly 1 or 0 whatever nonzero value bOk held, so callers can test it directly.
    return bOk ? 1 : 0;
}

// --- Devices --------------------------------------------------------------------------

int CGame::CreateViewport()
{
    // Whatever viewport CGameDevices makes, headless or not, is taken; this step always answers 1.
    SetViewport(CGameDevices::CreateViewport(CBaseGame::GetLog(), m_bHeadless));
    return 1;
}

int CGame::CreateDevices()
{
    CGameDevices::SDevices devices =
        CGameDevices::CreateDevices(GetViewport(), Get3DSection(), CBaseGame::GetLog(), m_bHeadless);
    // The viewport from the result replaces the one set in CreateViewport.
    SetViewport(devices.pViewport);
    SetRenderDevice(devices.pRender);
    SetSoundDevice(devices.pSound);
    SetInputDevice(devices.pInput);
    m_bHeadlessRun = devices.bHeadless;
    // The input device and viewport are not checked; only a missing render or sound device fails
    // this step.
    return devices.pRender && devices.pSound ? 1 : 0;
}

// --- Run, start and stop ---------------------------------------------------------------

int CGame::Run(void* hInstance, const char* pszKey, const char* pszCommandLine)
{
    (void)hInstance;
    (void)pszCommandLine;
    SetScriptKey(pszKey);
    if (!CBaseGame::Init()) return 0;
    CGameDevices::ReportSound(CBaseGame::GetSoundDevice(), CBaseGame::GetLog());
    // A failed Init does not return early: Start asks to quit, and MainLoop and Stop still follow.
    Start();
    MainLoop();
    Stop();
    // Stop sets m_bExitResult to 1 only when both the game's and the engine's Exit succeeded.
    return m_bExitResult;
}

void CGame::Start()
{
    if (!Init()) Quit(0);
}

void CGame::Stop()
{
    const int bGame = Exit();
    if (!bGame) Quit(0);
    const int bEngine = CBaseGame::Exit();
    m_bExitResult = bGame && bEngine ? 1 : 0;
}

void CGame::Quit(int nCode) { CBaseGame::Quit(nCode); }

// --- Game::Init ------------------------------------------------------------------------------

int CGame::Init()
{
    // Set first, so Exit still tears down after an Init that failed partway.
    m_bGameStarted = 1;
    LogLine("Game::Init -------- Start\n");
    // The loading graphics come first, so the splash can be drawn while everything else loads.
    if (!CreateHandlers() || !InitLoadingGfx()) return 0;
    m_loadingScreen.SetMinimum(m_fLoadingMinimum);
    DrawLoadingScreen();
    if (GetViewport()) GetViewport()->SetIcon(kAppIcon);
    // InitGfx reads texture quality and filter from these settings, so they must load before it.
    if (!LoadConfiguration()) return 0;
    LogLine("\tInit Gfx\n");
    if (!LogOutcome(InitGfx(), "\tOK\n", "\tFAILED\n")) return 0;
    LogLine("\tInit Sound\n");
    if (!LogOutcome(InitSoundFX(), "\tOK\n", "\tFAILED\n")) return 0;
    ListDisplayModes();
    LogLine("\tInit GameGUI\n");
    InitDesktop();
    if (!InitDialogs()) return 0;
    LogLine("\tOK\n");
    LogLine("Game::Init -------- End\n");
    // The game logic starts after the dialogs because it is given the flow dialogs, and the
    // desktop's host link points at it.
    if (!InitGameLogic()) return 0;
    if (GetViewport()) GetViewport()->SetCloseHandler(this);
    // The splash stays its minimum time before the CD starts and the loading graphics are cleared.
    WaitForLoadingScreen();
    StartCD();
    m_pLoadingGfx->Clear();
    m_loadingScreen.Release();
    if (GetTimer()) GetTimer()->Reset();
    // Closing the window during the loading screen ends the start here.
    if (!GetViewport() || !GetViewport()->IsQuitRequested()) LogLine("Game: the start menu is shown\n");
    return 1;
}

int CGame::CreateHandlers()
{
    m_pGuiGfx = std::make_unique<CGfxHandler>();
    m_pGameGfx = std::make_unique<CGfxHandler>();
    m_pLoadingGfx = std::make_unique<CGfxHandler>();
    m_pShaders = std::make_unique<CShaderHandler>();
    m_pSoundFX = std::make_unique<CSoundHandler>();
    m_pModelManager =
        std::make_unique<M3DOM>(CBaseGame::GetLog(), GetRenderDevice(), m_pGameGfx.get(), m_pShaders.get());
    // The model manager is given pointers to these two fields, so they must live as long as it
    // does.
    m_pModelManager->SetSharedValues(&m_dTickStep, &m_dGameTime);
    m_pModelManager->GetScripter()->SetViewport(GetViewport());
    // The game logic is made here but only initialised later, in InitGameLogic.
    m_pGameLogic = std::make_unique<CTIMGame>(this);
    return 1;
}

int CGame::InitLoadingGfx()
{
    LogLine("\t\tInit loading gfx handler");
    if (!LogOutcome(m_pLoadingGfx->Init(GetRenderDevice()), "\t\tOK\n", "\t\tFAILED\n")) return 0;
    LogLine("\t\tLoading loading gfx script");
    if (!LogOutcome(m_pLoadingGfx->Load(kLoadingGfxScript), "\t\tOK\n", "\t\tFAILED\n")) return 0;
    // The loading screen draws with the loading gfx handler, which stays until Init clears it.
    m_loadingScreen.SetDevice(GetRenderDevice(), m_pLoadingGfx.get());
    return 1;
}

int CGame::LoadConfiguration()
{
    // Config and labs come from the player's folders. ApplyCursor runs between them, once the
    // software-cursor setting is known.
    m_settings.UseFolders(GetPlayerFolders());
    if (!m_settings.LoadConfig()) return 0;
    ApplyCursor();
    return m_settings.LoadLabs();
}

int CGame::LoadGfxScript(CGfxHandler* pHandler, const char* pszInitLine, const char* pszLoadLine,
                         const char* pszScript)
{
    LogLine(pszInitLine);
    if (!LogOutcome(pHandler->Init(GetRenderDevice()), "\t\tOK\n", "\t\tFAILED\n")) return 0;
    // The progress callback redraws the loading screen while the script loads. Clearing it
    // afterwards leaves the handler no pointer to this game.
    pHandler->SetProgressCallback(&CGame::LoadingCallback, this);
    LogLine(pszLoadLine);
    const int bLoaded = pHandler->Load(pszScript);
    pHandler->SetProgressCallback(nullptr, nullptr);
    return LogOutcome(bLoaded, "\t\tOK\n", "\t\tFAILED\n");
}

int CGame::InitGfx()
{
    // The old gfx handler log is deleted before the handlers load.
    std::remove(kGfxHandlerLog);
    if (!LoadGfxScript(m_pGuiGfx.get(), "\t\tInit GUI Gfx Handler", "\t\tLoading GUI Gfx Script", kGuiGfxScript))
        return 0;
    if (!LoadGfxScript(m_pGameGfx.get(), "\t\tInit Gfx Handler", "\t\tLoading Gfx Script", kGameGfxScript))
        return 0;
    LogLine("\t\tInit Shader Handler");
    m_pShaders->SetDevice(GetRenderDevice());
    LogLine("\t\tOK\n");
    LogLine("\t\tLoading Shader Script");
    if (!LogOutcome(m_pShaders->Load(kShaderScript, m_pGameGfx.get()), "\t\tOK\n", "\t\tFAILED\n")) return 0;
    // LookUpGuiGfx can find its font and textures only once the GUI script has loaded.
    CreateCamera();
    ApplyRenderSettings();
    LookUpGuiGfx();
    // The game's particle effects with their textures, and the fuse host over them.
    m_pGameLogic->InitEffects(m_pGameGfx.get());
    return 1;
}

void CGame::CreateCamera()
{
    m_pCamera = std::make_unique<CCamera>(10.0f, 10.0f, -100.0f, 0.0f, 0.0f, 0.0f, 1.0f, kCameraNear, kCameraFar,
                                          kCameraDistance, kCameraFieldOfView, kCameraAspect, 0);
    // The constructor's placement is overridden at once: the eye goes to the game's camera z on
    // the axis, looking at the origin.
    m_pCamera->SetPosition(CVector3(0.0f, 0.0f, CTIMGame::kGameCameraZ));
    m_pCamera->SetTarget(CVector3(0.0f, 0.0f, 0.0f));
    // The render device holds this camera by pointer; DeleteGameObjects clears that pointer.
    GetRenderDevice()->SetCamera(m_pCamera.get());
}

void CGame::LookUpGuiGfx()
{
    // Missing entries leave null pointers; only a missing font is logged.
    const CGfx* pFont = m_pGuiGfx->FindByName("FONT_MENU_FONT");
    m_pMenuFont = pFont ? pFont->GetFont() : nullptr;
    m_pMenuFontTexture = TextureOf(m_pGuiGfx.get(), "FONT_MENU_TEXTURE");
    m_pMousePointer = TextureOf(m_pGuiGfx.get(), "MOUSE_POINTER_TEXTURE");
    if (!m_pMenuFont) LogLine("\t\tthe GUI gfx has no FONT_MENU_FONT\n");
}

void CGame::ApplyRenderSettings()
{
    CRenderDevice* pDevice = GetRenderDevice();
    if (!pDevice) return;
    if (m_pCamera) m_pCamera->Apply(pDevice);
    CRenderLight light = {};
    light.nType = LIGHT_DIRECTIONAL;
    light.Diffuse = light.Specular = light.Ambient = Grey(1.0f);
    light.Direction = CVector3(0.4f, -0.5f, 1.0f);
    light.Attenuation0 = 1.0f;
    pDevice->SetLight(0, &light);
    pDevice->LightEnable(0, 1);
    CRenderMaterial material = {};
    material.Diffuse = material.Specular = Grey(1.0f);
    material.Ambient = Grey(128.0f / 255.0f);
    material.Emissive = CColorValue{0.0f, 0.0f, 0.0f, 1.0f};
    material.Power = 32.0f;
    pDevice->SetMaterial(&material);
    pDevice->SetRenderState(RS_SPECULARENABLE, 1);
    pDevice->SetTextureLOD(m_settings.Get(CGameSettings::kTextureQuality));
    // Minification, magnification and mip filters by "TextureFilter".
    static const uint32_t kFilters[3][3] = {{FILTER_LINEAR, FILTER_LINEAR, FILTER_POINT},
                                            {FILTER_LINEAR, FILTER_LINEAR, FILTER_LINEAR},
                                            {FILTER_ANISOTROPIC, FILTER_ANISOTROPIC, FILTER_LINEAR}};
    // Setting 0 gives linear minification and magnification with point mipmaps, 1 gives all
    // linear, and 2 gives anisotropic with linear mipmaps. Any other value leaves the filters as
    // they were.
    const int nFilter = m_settings.Get(CGameSettings::kTextureFilter);
    for (int nStage = 0; nStage < MAX_TEXTURE_STAGES; ++nStage) {
        if (nFilter >= 0 && nFilter <= 2) {
            pDevice->SetTextureState(nStage, TS_MINFILTER, kFilters[nFilter][0]);
            pDevice->SetTextureState(nStage, TS_MAGFILTER, kFilters[nFilter][1]);
            pDevice->SetTextureState(nStage, TS_MIPFILTER, kFilters[nFilter][2]);
            pDevice->SetTextureState(nStage, TS_TEXCOORDINDEX, 0);
        }
        // Max anisotropy is set on every stage, whatever the filter setting.
        pDevice->SetTextureState(nStage, TS_MAXANISOTROPY, 4);
    }
}

int CGame::InitSoundFX()
{
    LogLine("\t\tInit Sound FX Handler");
    if (!LogOutcome(m_pSoundFX->Init(CBaseGame::GetSoundDevice()), "\t\tOK\n", "\t\tFAILED\n")) return 0;
    LogLine("\t\tInit Sound FX Script");
    return LogOutcome(m_pSoundFX->Load(kSoundScript), "\t\tOK\n", "\t\tFAILED\n");
}

void CGame::ListDisplayModes()
{
    // Each width and height is kept once, in the device's order. Other mode fields are not kept,
    // so modes that differ only in them become one entry.
    m_displayModes.clear();
    const CArray<CDisplayMode>* pModes = GetRenderDevice()->GetModeList();
    if (!pModes) return;
    for (const CDisplayMode& mode : *pModes) {
        const std::pair<int, int> size(static_cast<int>(mode.nWidth), static_cast<int>(mode.nHeight));
        bool bListed = false;
        for (const std::pair<int, int>& known : m_displayModes) bListed = bListed || known == size;
        if (!bListed) m_displayModes.push_back(size);
    }
}

void CGame::InitDesktop()
{
    // The raw desktop pointer is handed to the root window as a child by AddChild below.
    m_pDesktop = new CWndDesktop();
    m_pDesktop->SetClass(CWndDesktop::GetClass());
    m_pDesktop->SetName("Desktop");
    m_pDesktop->SetScreenRect(0, 0, static_cast<int>(kDesktopWidth), static_cast<int>(kDesktopHeight));
    m_pDesktop->SetBaseRect(0.0f, 0.0f, kDesktopWidth, kDesktopHeight);
    m_pDesktop->SetOwner(this);
    m_pDesktop->Show();
    CWnd* pRoot = GetRootWindow();
    pRoot->AddChild(m_pDesktop, 0);
    CWnd::SetFocusWindow(m_pDesktop);
    pRoot->SetOwner(this);
}

int CGame::InitDialogs()
{
    if (!CGameDialogs::Create(m_pDesktop, this, CBaseGame::GetLog())) return 0;
    // An experiment stored over one of the same name changes the experiment
    // list: the desktop tells the level choice to fill its list again.
    m_pDesktop->SetDialogToRefresh(kDialogChooseLevel);
    CScreenScale scale;
    CBaseGame::GetScreenScale(&scale);
    // The root window takes the engine's screen scale, so dialogs laid out for the desktop size
    // fit the current mode.
    GetRootWindow()->SetScale(scale.fScaleX, scale.fScaleY);
    return 1;
}

int CGame::InitGameLogic()
{
    M3DOMScripter* pScripter = m_pModelManager->GetScripter();
    // The scripter's progress redraws the loading screen while the game logic loads, and the
    // callback is cleared afterwards.
    pScripter->SetProgressCallback(&CGame::LoadingCallback, this);
    // The flow opens the dialogs for real, and the desktop routes their
    // answers back to the game logic.
    m_pFlowDialogs = std::make_unique<CTIMDialogs>(this, m_pDesktop, this);
    m_pGameLogic->SetDialogs(m_pFlowDialogs.get());
    // The desktop's host is the game logic, so dialog answers reach it; DeleteGameObjects clears
    // this link before the logic goes.
    if (m_pDesktop) m_pDesktop->SetHost(m_pGameLogic.get());
    const int bOk = m_pGameLogic->Init();
    pScripter->SetProgressCallback(nullptr, nullptr);
    if (!bOk) LogLine("Game::Init - the game logic could not start\n");
    return bOk;
}

// --- Loading screen -----------------------------------------------------------------------

void CGame::LoadingCallback(void* pGame)
{
    // A static trampoline for the handlers' callbacks; the void pointer is the game.
    if (pGame) static_cast<CGame*>(pGame)->DrawLoadingScreen();
}

void CGame::DrawLoadingScreen()
{
    const double fNow = GetTimer() ? GetTimer()->GetElapsed() : 0.0;
    // Loads call this for every entry they read: one picture per redraw
    // interval is enough, and the window's messages are taken meanwhile.
    if (m_loadingScreen.IsStarted() && fNow - m_fLastLoadingDraw < kLoadingRedrawSeconds) return;
    PumpMessages();
    // The time of this draw starts the next redraw interval.
    m_fLastLoadingDraw = fNow;
    CScreenScale scale;
    CBaseGame::GetScreenScale(&scale);
    m_loadingScreen.Draw(fNow, scale);
}

int CGame::PumpMessages()
{
    CViewport* pViewport = GetViewport();
    if (!pViewport) return 1;
    // Takes every pending message but stops once a quit is requested, then acts on any counted
    // termination request.
    while (!pViewport->IsQuitRequested() && pViewport->ProcessMessage()) {
    }
    FollowTermination();
    // With no viewport it answers 1 as if a quit was requested, so WaitForLoadingScreen ends at
    // once.
    return pViewport->IsQuitRequested() ? 1 : 0;
}

void CGame::WaitForLoadingScreen()
{
    // The splash stays its whole minimum time; closing the window ends the wait.
    while (m_loadingScreen.IsStarted() && !m_loadingScreen.IsMinimumTimeOver()) {
        if (PumpMessages()) return;
        DrawLoadingScreen();
        // Headless runs do not sleep, so their wait is spent pumping and drawing.
        if (!m_bHeadlessRun) std::this_thread::sleep_for(std::chrono::duration<double>(kLoadingFrameSeconds));
    }
}

// --- CD ----------------------------------------------------------------------------------------

void CGame::StartCD()
{
    // The CD player uses the configured drive and the sound device. Its notices arrive through the
    // viewport, which the listener watches.
    m_pCDAudio = std::make_unique<CCDAudio>(m_settings.GetCDDrive(), CBaseGame::GetSoundDevice(),
                                            CBaseGame::GetLog());
    m_pCDAudio->SetNotifyWindow(GetViewport());
    m_pCDListener->Attach(GetViewport());
    // The volume found at start is kept, so ReleaseCD can give it back.
    m_nSavedCDVolume = m_pCDAudio->GetVolume();
    // When the options dialog exists it applies the sound settings; otherwise ApplySound does it
    // directly.
    if (CDlgOptionMenu* pOptions = m_pDesktop->GetChildAs<CDlgOptionMenu>(kDialogOptions))
        pOptions->ApplySound();
    else
        ApplySound();
    if (m_settings.Get(CGameSettings::kMusic) == CTIMGame::kMusicCD) {
        // Track 1 starts only when the music setting chooses CD music; OnCDNotice moves on after
        // each track.
        m_nCDTrack = 1;
        m_pCDAudio->Play(m_nCDTrack, 1);
    }
}

void CGame::ApplySound()
{
    m_pSoundFX->SetEnabled(m_settings.Get(CGameSettings::kSoundFX));
    m_pSoundFX->SetVolume(m_settings.Get(CGameSettings::kSoundFXVol));
    // The CD volume setting is shifted by 10000, scaled and held in 0..65535; a setting of -10000
    // gives 0.
    const double fCDVolume = (m_settings.Get(CGameSettings::kMusicCDVol) + 10000.0) * kCDVolumeScale;
    m_pCDAudio->SetVolume(fCDVolume < 0.0 ? 0 : fCDVolume > 65535.0 ? 65535 : static_cast<int>(fCDVolume));
}

void CGame::OnCDNotice(int nCode)
{
    if (!m_pCDAudio || m_settings.Get(CGameSettings::kMusic) != CTIMGame::kMusicCD) return;
    // Any code other than a successful end breaks the chain: no further track is started.
    if (nCode != CCDNotice::kSuccessful) {
        LogLine("CD: the disc could not be read on; the CD music stops\n");
        return;
    }
    // The next track, in order or at random; after the last the first again.
    const int nTracks = m_pCDAudio->GetTrackCount();
    if (nTracks <= 0) return;
    if (m_settings.Get(CGameSettings::kMusicCDOrder))
        m_nCDTrack = 1 + static_cast<int>(CRandom::Next() % static_cast<uint32_t>(nTracks));
    else
        m_nCDTrack = m_nCDTrack >= nTracks ? 1 : m_nCDTrack + 1;
    m_pCDAudio->Play(m_nCDTrack, 1);
}

void CGame::ReleaseCD()
{
    // Detaching first stops notices from reaching OnCDNotice while the player is stopped and
    // freed.
    if (m_pCDListener) m_pCDListener->Detach();
    if (!m_pCDAudio) return;
    m_pCDAudio->Stop();
    // The volume saved in StartCD is given back before the player goes.
    m_pCDAudio->SetVolume(m_nSavedCDVolume);
    // The player plays through the sound device, which goes before the destructor.
    m_pCDAudio.reset();
}

// --- Cursor, camera, dialogs -----------------------------------------------------------------

int CGame::ApplyCursor()
{
    CViewport* pViewport = GetViewport();
    CRenderDevice* pDevice = GetRenderDevice();
    int nX = 0, nY = 0;
    // Without an input device the pointer counts as being at 0,0.
    if (CInputDevice* pInput = CBaseGame::GetInputDevice()) pInput->GetMousePos(&nX, &nY);
    const CRenderMode& mode = pDevice ? pDevice->GetMode() : CRenderMode{};
    const int bInside = nX >= 0 && nY >= 0 && nX < mode.nWidth && nY < mode.nHeight;
    // The system cursor hides only when the software cursor is on and the pointer lies inside the
    // mode's area; the answer says whether it hid.
    const int bHide = m_settings.Get(CGameSettings::kSoftwareCursor) && bInside;
    if (pViewport) pViewport->ShowSystemCursor(!bHide);
    return bHide;
}

void CGame::SetCamera(const CVector3& vPosition, const CVector3& vTarget)
{
    if (!m_pCamera) return;
    m_pCamera->SetPosition(vPosition);
    m_pCamera->SetTarget(vTarget);
}

CWnd* CGame::GetDialog(int nId) const { return m_pDesktop ? m_pDesktop->GetChild(nId) : nullptr; }

int CGame::ShowDialog(int nId)
{
    CWnd* pDialog = GetDialog(nId);
    if (!pDialog) return 0;
    // Dialogs that fill themselves when they open do so.
    if (CDlgOptionMenu* pOptions = dynamic_cast<CDlgOptionMenu*>(pDialog))
        pOptions->Open();
    else if (CDlgCreditsMenu* pCredits = dynamic_cast<CDlgCreditsMenu*>(pDialog))
        pCredits->Open();
    else if (CDlgChooseLevel* pChoice = dynamic_cast<CDlgChooseLevel*>(pDialog))
        pChoice->Open();
    else if (CDlgLabChoose* pLabs = dynamic_cast<CDlgLabChoose*>(pDialog))
        pLabs->Open();
    else if (!pDialog->IsShown())
        pDialog->Show(); // a second Show would drop the focus that the dialog's own Open gave
    // Every shown dialog comes to the top, and takes focus unless focus is already inside it.
    pDialog->RaiseToTop();
    if (!pDialog->Contains(CWnd::GetFocusWindow())) CWnd::SetFocusWindow(pDialog);
    return 1;
}

void CGame::ShowLevelDoneDialog()
{
    CDlgLevelDone* pDone = m_pDesktop ? m_pDesktop->GetChildAs<CDlgLevelDone>(kDialogLevelDone) : nullptr;
    if (!pDone) {
        LogLine("Game: no level-done dialog to show\n");
        return;
    }
    // A dialog already open, or already waiting to open, is not queued twice.
    if (pDone->IsShown() || m_bLevelDoneWaiting) return;
    // Like every other dialog it waits for the one shown (a question about
    // leaving, say); by then the game may have left the solved experiment.
    m_bLevelDoneWaiting = 1;
    m_pDesktop->OpenWhenFree(
        [this, pDone]() {
            // The waiting flag clears first, so a later solve can queue the dialog again even when
            // this call opens nothing.
            m_bLevelDoneWaiting = 0;
            CTIMLevel* pLevel = m_pGameLogic ? m_pGameLogic->GetLevel() : nullptr;
            if (!pLevel || !m_pGameLogic->IsLevelMode() || !pLevel->IsSolved()) return;
            // Which text the dialog shows and how warm the praise is, as the goals prepared them.
            pDone->Open(m_pGameLogic->GetLevelDoneStoredShown(), m_pGameLogic->GetLevelDonePraise());
            LogLine("Game: the level-done dialog is shown\n");
        },
        0);
}

int CGame::IsLevelDoneShown()
{
    CDlgLevelDone* pDone = m_pDesktop ? m_pDesktop->GetChildAs<CDlgLevelDone>(kDialogLevelDone) : nullptr;
    return pDone && pDone->IsShown();
}

int CGame::IsDesktopFocused() { return m_pDesktop && m_pDesktop->HasFocus(); }

void CGame::GetPointer(int* pX, int* pY)
{
    if (pX) *pX = m_nMouseX;
    if (pY) *pY = m_nMouseY;
}

int CGame::OnCloseRequest()
{
    // A lost window cannot show a question: the game ends at once (Exit
    // keeps the unsaved work beside the lab).
    if (GetViewport() && GetViewport()->IsWindowLost()) return 0;
    // The window manager's close button brings two requests, and a child
    // may press it again while the question waits: one question is enough,
    // or its "Abbrechen" would only bring the next one forward.
    if (IsCloseQuestionOpen()) return 1;
    // Answers 0 when there is no game logic or it needs no question, letting the window close at
    // once. Answers 1 to keep the window while the question waits.
    if (!m_pGameLogic || !m_pGameLogic->AskBeforeQuit()) return 0;
    m_bCloseQuestionAsked = 1;
    LogLine("Game: the close request waits for the save question\n");
    return 1;
}

int CGame::IsCloseQuestionOpen()
{
    // The box may still wait behind a dialog, or be shown; once it is gone,
    // answered or cancelled, the next request asks again.
    if (m_bCloseQuestionAsked && !(m_pDesktop && (m_pDesktop->IsBlocked(1) || m_pDesktop->GetWaitingCount() > 0)))
        m_bCloseQuestionAsked = 0;
    return m_bCloseQuestionAsked;
}

int CGame::IsIdleScreen()
{
    const CTIMLevel* pLevel = m_pGameLogic ? m_pGameLogic->GetLevel() : nullptr;
    return !pLevel || !pLevel->IsRunning();
}

const char* CGame::GetOwnLabFolder() const
{
    // The path is cached in a member, so the returned pointer stays valid until the next call; an
    // unresolved or empty folder gives null.
    m_ownLabFolder = GetPlayerFolders().IsResolved() ? GetPlayerFolders().GetLabFolder() : std::string();
    return m_ownLabFolder.empty() ? nullptr : m_ownLabFolder.c_str();
}

std::string CGame::GetExportsFolder() const
{
    // Without the player's folders (no home to find them) the settings'
    // default beside the shipped data stands in.
    const CPlayerFolders& folders = GetPlayerFolders();
    return folders.IsResolved() ? folders.GetExperimentFolder() : m_settings.GetDefaultExperimentPath();
}

const CStringTable* CGame::GetStringTable() const { return m_pGameLogic ? &m_pGameLogic->GetStrings() : nullptr; }

// --- Exit ----------------------------------------------------------------------------------------

int CGame::Exit()
{
    // Exit tears down once per Init; a second call, or a call without Init, answers success.
    if (!m_bGameStarted) return 1;
    m_bGameStarted = 0;
    // A window lost from outside asked nothing: the unsaved work is kept beside the lab.
    if (GetViewport() && GetViewport()->IsWindowLost() && m_pGameLogic) m_pGameLogic->WriteRecoveryCopy();
    ReleaseCD();
    // The CD goes before DeleteGameObjects shuts the sound device down.
    DeleteGameObjects();
    return SaveSettings();
}

void CGame::DeleteGameObjects()
{
    // The game logic stops its speech and music itself; what points into the
    // graphics goes before the graphics. The desktop forgets its host first.
    if (GetViewport()) GetViewport()->SetCloseHandler(nullptr);
    if (m_pDesktop) m_pDesktop->SetHost(nullptr);
    if (m_pGameLogic) m_pGameLogic->SetDialogs(nullptr);
    m_pFlowDialogs.reset();
    m_pGameLogic.reset();
    m_pModelManager.reset();
    m_pSoundFX.reset();
    // The sound device shuts down only after the sound handler and the game logic are gone.
    if (CSoundDevice* pSound = CBaseGame::GetSoundDevice()) pSound->Shutdown();
    // The device forgets the camera pointer; the camera itself is freed in the destructor.
    if (CRenderDevice* pDevice = GetRenderDevice()) pDevice->SetCamera(nullptr);
    // The cached font and textures were looked up in the GUI gfx, so they are cleared before it is
    // freed.
    m_pMenuFont = nullptr;
    m_pMenuFontTexture = nullptr;
    m_pMousePointer = nullptr;
    m_pGuiGfx.reset();
    m_pGameGfx.reset();
    m_pLoadingGfx.reset();
    m_pShaders.reset();
}

int CGame::SaveSettings()
{
    int bOk = 1;
    // A file that never loaded is logged, but SaveConfig still runs; only its result marks a
    // failure.
    if (!m_settings.IsConfigLoaded()) LogLine("Game::Exit - config.vsc was not loaded: not written back\n");
    if (!m_settings.SaveConfig()) {
        LogPath("Game::Exit - writing %s failed\n", m_settings.GetConfigFile());
        bOk = 0;
    }
    if (!m_settings.IsLabsLoaded()) LogLine("Game::Exit - labs.vsc was not loaded: not written back\n");
    if (!m_settings.SaveLabs()) {
        LogPath("Game::Exit - writing %s failed\n", m_settings.GetLabsFile());
        bOk = 0;
    }
    return bOk;
}

// --- IDialogApplication -------------------------------------------------------------------------

void CGame::HoldLeftButton()
{
    if (m_pGameLogic) m_pGameLogic->HoldLeftButton();
}

int CGame::RunLevelCommand(int nCommand)
{
    // The game flow performs the command, asking first to save a changed
    // experiment; the dialog's click does not act in the scene.
    CTIMGame* pLogic = m_pGameLogic.get();
    if (!pLogic) return 0;
    HoldLeftButton();
    return pLogic->RunLevelCommand(nCommand);
}

void CGame::AskRenameExperiment(int nListIndex)
{
    CDlgChooseLevel* pChoice = m_pDesktop ? m_pDesktop->GetChildAs<CDlgChooseLevel>(kDialogChooseLevel) : nullptr;
    CTIMGame* pLogic = m_pGameLogic.get();
    // The index is checked against the list's item count before the item's data is read as a world
    // chunk; a null chunk is ignored.
    if (!pChoice || !pLogic || nListIndex < 0 || nListIndex >= pChoice->GetList()->GetItems().GetCount()) return;
    CWorldChunk* pChunk = reinterpret_cast<CWorldChunk*>(
        pChoice->GetList()->GetItemData(pChoice->GetList()->GetItems().GetPosAt(nListIndex)));
    if (pChunk) pLogic->AskRenameExperiment(pChunk);
}

void CGame::GetDisplayModeSize(int nIndex, int* pnWidth, int* pnHeight) const
{
    // An index outside the list gives a size of 0 by 0.
    const int bValid = nIndex >= 0 && nIndex < static_cast<int>(m_displayModes.size());
    if (pnWidth) *pnWidth = bValid ? m_displayModes[static_cast<size_t>(nIndex)].first : 0;
    if (pnHeight) *pnHeight = bValid ? m_displayModes[static_cast<size_t>(nIndex)].second : 0;
}

IDialogApplication::SDisplayMode CGame::GetCurrentDisplayMode() const
{
    SDisplayMode mode;
    const CRenderDevice* pDevice = CBaseGame::GetRenderDevice();
    // Without a render device the mode keeps SDisplayMode's defaults.
    if (!pDevice) return mode;
    const CRenderMode& current = pDevice->GetMode();
    mode.nWidth = current.nWidth;
    mode.nHeight = current.nHeight;
    mode.nBitsPerPixel = current.nBitsPerPixel;
    mode.bFullscreen = current.bFullscreen;
    mode.nMultiSample = current.nMultiSampleType;
    mode.bVSync = current.bVSync;
    return mode;
}

void CGame::ChangeDisplayMode(const SDisplayMode& mode)
{
    // A failed change is only logged.
    if (!ChangeMode(mode.nWidth, mode.nHeight, mode.nBitsPerPixel, mode.bFullscreen, mode.nMultiSample, mode.bVSync))
        LogLine("Game: the display mode could not be changed\n");
}

void CGame::SetTextureLevelOfDetail(int nLevel)
{
    // The setting is stored even when there is no render device to take it.
    m_settings.Set(CGameSettings::kTextureQuality, nLevel);
    if (CRenderDevice* pDevice = GetRenderDevice()) pDevice->SetTextureLOD(nLevel);
}

void CGame::SetTextureFilter(int nFilter)
{
    m_settings.Set(CGameSettings::kTextureFilter, nFilter);
    // ApplyRenderSettings also reapplies the camera, light and material along with the filters.
    ApplyRenderSettings();
}

void CGame::SetCDVolume(int nVolume)
{
    // The volume goes straight to the player, without the shift and scaling that ApplySound
    // applies.
    if (m_pCDAudio) m_pCDAudio->SetVolume(nVolume);
}

int CGame::IsCDPlaying() { return m_pCDAudio ? m_pCDAudio->IsPlaying() : 0; }

void CGame::StopCD()
{
    if (m_pCDAudio) m_pCDAudio->Stop();
}

void CGame::PlayCDTrack(int nTrack)
{
    if (!m_pCDAudio) return;
    // The track is remembered, so in-order play continues from it when it ends.
    m_nCDTrack = nTrack;
    m_pCDAudio->Play(nTrack, 1);
}

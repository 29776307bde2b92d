#pragma once
// The application: the one object the program entry creates, runs and
// deletes. On top of the engine frame (CBaseGame) it chooses the devices
// (CGameDevices), starts the game (its graphics, sound effects, desktop and
// dialogs, model manager, game logic, configuration and loading screen),
// runs each frame's update with the fixed tick and draws the scene passes,
// the window tree, the pause text and the software pointer, and at the end
// writes the player's settings back.
//
// Slots: Init is the game's initialisation (GameInit below), which Start
// calls after the engine's CBaseGame::Init; Exit is the game's half of
// shut-down, which Stop runs before the engine's. Run answers 1 when the
// engine started and every shut-down step succeeded.
//
// Time: the frame's step becomes whole ticks of 0.01 s (CTickClock, at most
// 20 a frame). Each tick adds its step (0.01, or 0 while paused or inactive)
// to the main time, which only grows, and to the game time, which the game
// logic sets back to 0 at every simulation start and stop (the run clock).
// The scene's first pass is drawn at the main time, its later pass at the
// game time.
//
// The game logic reaches the application through ITIMApplication, the window
// tree through IWndApplication; both are implemented here. While it exists,
// the one game is reachable through CGame::GetGame.
//
// The nine script-built dialogs are made in one place (CGameDialogs) and
// reach the application through IDialogApplication, which is implemented
// here as well.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/CBaseGame.h"
#include "game/CGameSettings.h"
#include "game/CLoadingScreen.h"
#include "game/CTickClock.h"
#include "game/ITIMApplication.h"
#include "game/dialogs/IDialogApplication.h"
#include "platform/IViewportCloseHandler.h"

class CCamera;
class CCDAudio;
class CCDNoticeListener;
class CGfxHandler;
class CShaderHandler;
class CSoundHandler;
class CTexture2D;
class CTIMDialogs;
class CTIMGame;
class CVectorFont;
class CWndDesktop;
class M3DOM;

class CGame : public CBaseGame, public ITIMApplication, public IDialogApplication, public IViewportCloseHandler {
    DECLARE_CLASS()
public:
    // Desktop child ids of the script-built dialogs.
    enum EDialog {
        kDialogOptions = 1,
        kDialogStartLevel = 2,
        kDialogCredits = 3,
        kDialogChooseLevel = 5,
        kDialogLabChoose = 6,
        kDialogMemoBox = 7,
        kDialogLevelProperty = 8,
        kDialogFileOpen = 9,
        kDialogLevelDone = 10,
    };
    static constexpr double kTickSeconds = CTickClock::kTickSeconds;
    static constexpr int kPauseKey = 197;
    static constexpr int kAppIcon = 100;
    static constexpr float kDesktopWidth = 1024.0f;
    static constexpr float kDesktopHeight = 768.0f;
    // The pointer texture's hot spot and size in base pixels.
    static constexpr float kPointerHotSpot = 4.0f;
    static constexpr float kPointerSize = 48.0f;
    // The pointer is kept this far from the left edge.
    static constexpr int kPointerMinX = 10;
    // Frame of the loading screen while the start waits for its minimum time.
    static constexpr double kLoadingFrameSeconds = 1.0 / 60.0;
    // The loading screen is drawn at most this often during loads.
    static constexpr double kLoadingRedrawSeconds = 1.0 / 30.0;
    // The CD line volume at full scale; "MusicCDVol" -10000..0 maps onto it.
    static constexpr double kCDVolumeScale = 6.5535;

    CGame();
    ~CGame() override;

    // The one game while it exists, else null.
    static CGame* GetGame() { return s_pGame; }
    // Asks the running game to end (safe in a signal handler: it only counts
    // the requests). The first is taken as the window's close button: with
    // unsaved editor work the save question opens. A second one, or the first
    // without a window, writes the unsaved work to a recovery copy beside the
    // lab (never over it) and ends the game cleanly.
    static void RequestTermination();
    // The requests made so far (at most 2 are counted).
    static int IsTerminationRequested();

    // --- Slots of the engine frame ---------------------------------------------------
    int Init() override;
    int Exit() override;
    int Run(void* hInstance, const char* pszKey, const char* pszCommandLine) override;
    int Render() override;
    int Update(float fTimeStep) override;
    void Quit(int nCode) override;
    int CreateDevices() override;
    int CreateViewport() override;
    void Start() override;
    void Stop() override;
    void OnDeviceLost() override { CBaseGame::SkipFrameTime(); }
    void OnDeviceReset() override { ApplyRenderSettings(); }
    // Hides the system pointer while the game draws its own and the pointer
    // is over the window; answers 1 when hidden.
    int ApplyCursor();

    // One fixed tick with the step (0.01, or 0 while paused or inactive).
    int Tick(double fStep);
    // The frame's ticks as the tick clock gives them (at most 20).
    int RunTicks(double fFrameSeconds);
    // Camera, light 0, material and texture filters from the settings.
    void ApplyRenderSettings();
    // The loading screen once, and the window's messages meanwhile.
    void DrawLoadingScreen() override;

    // --- Accessors ----------------------------------------------------------------------
    CGfxHandler* GetGuiGfx() const { return m_pGuiGfx.get(); }
    CGfxHandler* GetGameGfx() const { return m_pGameGfx.get(); }
    CShaderHandler* GetShaderHandler() const override { return m_pShaders.get(); }
    CWndDesktop* GetDesktop() override { return m_pDesktop; }
    // A desktop dialog by its id (null when the program has no such dialog).
    CWnd* GetDialog(int nId) const;
    CWnd* GetLevelPropertyDialog() const { return GetDialog(kDialogLevelProperty); }
    // Shows a desktop dialog and gives it the focus; 0 when there is none.
    int ShowDialog(int nId) override;
    CTIMGame* GetGameLogic() override { return m_pGameLogic.get(); }
    CCDAudio* GetCDAudio() const { return m_pCDAudio.get(); }
    CGameSettings& GetSettings() { return m_settings; }
    const std::vector<std::pair<int, int>>& GetDisplayModes() const { return m_displayModes; }
    int GetCDTrack() const { return m_nCDTrack; }
    void SetCDTrack(int nTrack) { m_nCDTrack = nTrack; }
    double GetMainTime() const { return m_dMainTime; }
    int IsWindowActive() const { return m_bWindowActive; }
    const CTickClock& GetTickClock() const { return m_tickClock; }
    CLoadingScreen& GetLoadingScreen() { return m_loadingScreen; }
    // 1 when the devices are the headless twins (asked for, or no window).
    int IsHeadless() const { return m_bHeadlessRun; }
    // Before Run: take the headless devices at once (tests, benchmarks).
    void SetHeadless(int bHeadless) { m_bHeadless = bHeadless; }
    // Before Run: the loading screen's minimum time (tests; 5 s by default).
    void SetLoadingMinimum(float fSeconds) { m_fLoadingMinimum = fSeconds; }

    // --- ITIMApplication ------------------------------------------------------------------
    using CBaseGame::GetLog;
    CLogFile* GetLog() override { return CBaseGame::GetLog(); }
    M3DOM* GetModelManager() override { return m_pModelManager.get(); }
    using CBaseGame::GetSoundDevice;
    CSoundDevice* GetSoundDevice() override { return CBaseGame::GetSoundDevice(); }
    CSoundHandler* GetSoundFXHandler() override { return m_pSoundFX.get(); }
    CBaseGame* GetBaseGame() override { return this; }
    CVectorFont* GetGameFont() override { return m_pMenuFont; }
    int GetMusic() override { return m_settings.Get(CGameSettings::kMusic); }
    int GetCommentFrequency() override { return m_settings.Get(CGameSettings::kCommentFrequency); }
    int GetSpeech() override { return m_settings.Get(CGameSettings::kSpeech); }
    int GetSpeechVolume() override { return m_settings.Get(CGameSettings::kSpeechVol); }
    void SetImportExportPath(const char* pszFolder) override { m_settings.SetExperimentPath(pszFolder); }
    const char* GetUserName() override { return m_settings.GetUserName(); }
    const char* GetLabNameGame() override { return m_settings.GetLabNameGame(); }
    const char* GetLabNameEditor() override { return m_settings.GetLabNameEditor(); }
    const char* GetOwnLabFolder() const override;
    // The window's close request: the editor's save question first, when
    // the experiment has unsaved changes.
    int OnCloseRequest() override;
    // 1 while the close request's save question is shown or waits to open.
    int IsCloseQuestionOpen();
    // Takes the termination requests made since the last frame (see RequestTermination).
    void FollowTermination();
    // A running experiment is watched at the full frame rate.
    int IsIdleScreen() override;
    const double* GetClock() override { return &m_dMainTime; }
    void SkipFrameTime() override { CBaseGame::SkipFrameTime(); }
    void ResetSimulationTime() override { m_dGameTime = 0.0; }
    void SetCamera(const CVector3& vPosition, const CVector3& vTarget) override;
    void ShowLevelDoneDialog() override;
    int IsLevelDoneShown() override;
    CInputDevice* GetInputDevice() const override { return CBaseGame::GetInputDevice(); }
    CRenderDevice* GetRenderDevice() const override { return CBaseGame::GetRenderDevice(); }
    CCamera* GetCamera() override { return m_pCamera.get(); }
    int IsDesktopFocused() override;
    int IsPaused() override { return m_bPaused; }
    void SetPaused(int bPaused) override { m_bPaused = bPaused ? 1 : 0; }
    int GetSetting(int nSetting) override { return m_settings.Get(nSetting); }
    void SetSetting(int nSetting, int nValue) override { m_settings.Set(nSetting, nValue); }
    double GetTickStep() override { return m_dTickStep; }
    double GetRunClock() override { return m_dGameTime; }
    void GetPointer(int* pX, int* pY) override;
    void GetScreenScale(CScreenScale* pScale) const override { CBaseGame::GetScreenScale(pScale); }

    // --- IDialogApplication -----------------------------------------------------------------
    void HoldLeftButton() override;
    int RunLevelCommand(int nCommand) override;
    void AskRenameExperiment(int nListIndex) override;
    int GetSetting(ESetting eSetting) const override { return m_settings.Get(eSetting); }
    void SetSetting(ESetting eSetting, int nValue) override { m_settings.Set(eSetting, nValue); }
    const char* GetImportExportPath() const override { return m_settings.GetExperimentPath(); }
    std::string GetExportsFolder() const override;
    void SetGameLabName(const char* pszName) override { m_settings.SetLabNameGame(pszName); }
    int GetDisplayModeCount() const override { return static_cast<int>(m_displayModes.size()); }
    void GetDisplayModeSize(int nIndex, int* pnWidth, int* pnHeight) const override;
    SDisplayMode GetCurrentDisplayMode() const override;
    void ChangeDisplayMode(const SDisplayMode& mode) override;
    void SetTextureLevelOfDetail(int nLevel) override;
    void SetTextureFilter(int nFilter) override;
    void UpdateCursor() override { ApplyCursor(); }
    void SetCDVolume(int nVolume) override;
    int IsCDPlaying() override;
    void StopCD() override;
    void PlayCDTrack(int nTrack) override;

    // --- IWndApplication ------------------------------------------------------------------
    const CStringTable* GetStringTable() const override;
    CGfxHandler* GetGuiGfxHandler() const override { return m_pGuiGfx.get(); }
    CGfxHandler* GetGameGfxHandler() const override { return m_pGameGfx.get(); }
    CVectorFont* GetMenuFont() const override { return m_pMenuFont; }
    CTexture2D* GetMenuFontTexture() const override { return m_pMenuFontTexture; }
    // The main time (carets blink by it).
    double GetGameTime() const override { return m_dMainTime; }

private:
    // Game::Init's steps.
    int CreateHandlers();
    int InitLoadingGfx();
    int LoadConfiguration();
    int InitGfx();
    int LoadGfxScript(CGfxHandler* pHandler, const char* pszInitLine, const char* pszLoadLine,
                      const char* pszScript);
    void CreateCamera();
    void LookUpGuiGfx();
    int InitSoundFX();
    void ListDisplayModes();
    void InitDesktop();
    int InitDialogs();
    int InitGameLogic();
    void WaitForLoadingScreen();
    void StartCD();
    void ApplySound();
    void LogLine(const char* pszText);
    void LogPath(const char* pszFormat, const std::string& path);
    int LogOutcome(int bOk, const char* pszOk, const char* pszFailed);
    // Takes the window's waiting messages; 1 when the program is asked to end.
    int PumpMessages();

    // Exit's steps (each runs whatever the others answered).
    void ReleaseCD();
    int SaveSettings();
    void DeleteGameObjects();

    // Frame (CGameFrame.cpp).
    void ResumeMusic();
    // Gives the desktop the focus when no window holds it and no dialog is open.
    void ReturnFocusToBoard();
    int DispatchInput(float fTimeStep);
    void FollowDevice();
    void FollowWindowActivity();
    void HandlePauseKey();
    void SetEffectsVolume(int bAudible);
    int IsPlaying() const;
    void ReadPointer();
    void UpdateParticles(double fStep);
    void DrawScene(const CScreenScale& scale);
    void DarkenShadows();
    void DrawPauseText(const CScreenScale& scale);
    void DrawPointer(const CScreenScale& scale);
    int HasStencil() const;
    int IsStartMenuShown() const;

    // CD notices (the played track ended or failed).
    void OnCDNotice(int nCode);

    static void LoadingCallback(void* pGame);

    static CGame* s_pGame;

    std::vector<std::pair<int, int>> m_displayModes;
    std::unique_ptr<CGfxHandler> m_pGuiGfx;
    CWndDesktop* m_pDesktop = nullptr;
    CTexture2D* m_pMousePointer = nullptr;
    std::unique_ptr<CGfxHandler> m_pGameGfx;
    std::unique_ptr<CGfxHandler> m_pLoadingGfx;
    std::unique_ptr<CShaderHandler> m_pShaders;
    std::unique_ptr<CSoundHandler> m_pSoundFX;
    std::unique_ptr<CCDAudio> m_pCDAudio;
    std::unique_ptr<CCDNoticeListener> m_pCDListener;
    int m_nSavedCDVolume = 0;
    int m_nCDTrack = 1;
    double m_dTickStep = 0.0;
    double m_dGameTime = 0.0;
    double m_dMainTime = 0.0;
    std::unique_ptr<M3DOM> m_pModelManager;
    std::unique_ptr<CTIMGame> m_pGameLogic;
    // The flow's dialogs over the desktop's (handed to the game logic).
    std::unique_ptr<CTIMDialogs> m_pFlowDialogs;
    int m_nMouseX = 0;
    int m_nMouseY = 0;
    std::unique_ptr<CCamera> m_pCamera;
    CVectorFont* m_pMenuFont = nullptr;
    CTexture2D* m_pMenuFontTexture = nullptr;
    CGameSettings m_settings;
    mutable std::string m_ownLabFolder;
    // Set when the close request asked; IsCloseQuestionOpen clears it once
    // the question is gone.
    int m_bCloseQuestionAsked = 0;
    // The termination requests already taken.
    int m_nTerminationsTaken = 0;
    int m_bPaused = 0;
    int m_bWindowActive = 1;
    int m_bDeviceReady = 1;
    float m_fLoadingMinimum = CLoadingScreen::kMinimumSeconds;
    CLoadingScreen m_loadingScreen;
    double m_fLastLoadingDraw = -1.0;
    CTickClock m_tickClock;
    int m_bHeadless = 0;
    int m_bHeadlessRun = 0;
    int m_bGameStarted = 0;
    int m_bExitResult = 1;
    // The level-done dialog waits for another dialog to close.
    int m_bLevelDoneWaiting = 0;
};

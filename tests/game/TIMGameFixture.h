/*
 * CGameWorld builds the world in a fixed order: the scratch folder is filled, the log opened, the
 * render device created, gfx and shader scripts loaded through it, the model manager built on all
 * three, then the sound device and its handler started. CFakeApplication is the only link a game
 * gets to all of this: the world stores its log, manager and sound pointers in the fake's fields,
 * and each game made by MakeGame or StartGame reads them back through the ITIMApplication getters.
 * Tests read the fake's counters and camera fields to see what the game asked for. CGameWorld owns
 * every object until its destructor.
 */
#pragma once
// A headless world for the game-logic tests and benchmarks: a scratch folder
// with the shipped scripts and the generated models and textures of the run
// folder (linked, or copied where a test changes them), a recording render
// device, gfx and shader handlers, the model manager, a silent sound device
// with its sound-effect handler, and a fake application that records what
// the game logic asks of it.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/CLogFile.h"
#include "core/CVector3.h"
#include "game/CTIMGame.h"
#include "game/ITIMApplication.h"
#include "graphics/CGfxHandler.h"
#include "graphics/CRenderDeviceRecording.h"
#include "graphics/CShaderHandler.h"
#include "platform/CSoundDeviceNull.h"
#include "platform/CSoundHandler.h"
#include "scene/M3DOM.h"
#include "support/TestPaths.h"

namespace gametest {

// Each getter hands back a field that the test or CGameWorld sets, and each request the game makes
// only bumps a counter or stores its arguments, so a test can assert how often and with what the
// game called it.
class CFakeApplication : public ITIMApplication {
public:
    CLogFile* GetLog() override { return m_pLog; }
    M3DOM* GetModelManager() override { return m_pManager; }
    CSoundDevice* GetSoundDevice() override { return m_pSoundDevice; }
    CSoundHandler* GetSoundFXHandler() override { return m_pSoundHandler; }
    // No base game or font exists in this world, so a game that asks for one gets null.
    CBaseGame* GetBaseGame() override { return nullptr; }
    CVectorFont* GetGameFont() override { return nullptr; }
    int GetMusic() override { return m_nMusic; }
    int GetCommentFrequency() override { return m_nCommentFrequency; }
    int GetSpeech() override { return m_nSpeech; }
    int GetSpeechVolume() override { return m_nSpeechVolume; }
    const char* GetUserName() override { return m_userName.c_str(); }
    const char* GetLabNameGame() override { return m_gameLab.c_str(); }
    const char* GetLabNameEditor() override { return m_editorLab.c_str(); }
    void DrawLoadingScreen() override { ++m_nLoadingScreens; }
    void Quit(int nCode) override { m_nQuitCode = nCode; }
    // Points at m_dClock itself, the same double CGameWorld hands the model manager, so a test
    // that changes m_dClock changes what both of them see.
    const double* GetClock() override { return &m_dClock; }
    void SkipFrameTime() override { ++m_nSkips; }
    void ResetSimulationTime() override { ++m_nSimulationResets; }
    void SetCamera(const CVector3& vPosition, const CVector3& vTarget) override
    {
        m_vCamera = vPosition;
        m_vCameraTarget = vTarget;
    }
    void ShowLevelDoneDialog() override { ++m_nLevelDoneDialogs; }

    CLogFile* m_pLog = nullptr;
    M3DOM* m_pManager = nullptr;
    CSoundDevice* m_pSoundDevice = nullptr;
    CSoundHandler* m_pSoundHandler = nullptr;
    int m_nMusic = 0;
    int m_nCommentFrequency = 0;
    int m_nSpeech = 1;
    int m_nSpeechVolume = 0;
    std::string m_userName = "USER";
    std::string m_gameLab = "morv";
    std::string m_editorLab = "Mein Labor";
    int m_nLoadingScreens = 0;
    int m_nQuitCode = 0;
    double m_dClock = 0.0;
    int m_nSkips = 0;
    int m_nSimulationResets = 0;
    CVector3 m_vCamera;
    CVector3 m_vCameraTarget;
    int m_nLevelDoneDialogs = 0;
};

class CGameWorld {
public:
    // bCopyScripts: the scripts are copied (a test may change them), else linked.
    explicit CGameWorld(const std::string& name, int bCopyScripts = 0)
        : m_dir(name), m_cwd(m_dir.Path())
    {
        namespace fs = std::filesystem;
        const fs::path run(testsupport::RunDir());
        if (bCopyScripts)
            fs::copy(run / "scripts", m_dir.Path() / "scripts", fs::copy_options::recursive);
        else
            fs::create_directory_symlink(run / "scripts", m_dir.Path() / "scripts");
        fs::create_directories(m_dir.Path() / "data" / "labs");
        for (const char* pszFolder : {"models", "textures"})
            fs::create_directory_symlink(run / "data" / pszFolder, m_dir.Path() / "data" / pszFolder);

        // From here on, relative paths such as "game.log" and "scripts/..." name files in the
        // scratch folder, which m_cwd was built from.
        m_log.Open("game.log");
        m_device.Create(nullptr, 640, 480, 32, 0, 0, 0, 256, 64, 64, nullptr, 0);
        m_gfx.Init(&m_device);
        m_gfx.Load("scripts/gfx/gfx.vsc");
        m_shaders.SetDevice(&m_device);
        m_shaders.Load("scripts/shaders/shaders.shd", &m_gfx);
        m_pManager = std::make_unique<M3DOM>(&m_log, &m_device, &m_gfx, &m_shaders);
        // The manager is given the addresses of m_dTimeStep and the fake application's clock, so
        // the manager and the game are pointed at one clock.
        m_pManager->SetSharedValues(&m_dTimeStep, &m_app.m_dClock);
        m_sound.Init(0, nullptr, 0, 2, 22050, 16, &m_log);
        m_soundHandler.Init(&m_sound);
        // The fake's pointers are filled only after every object is set up, so a game made later
        // gets working objects.
        m_app.m_pLog = &m_log;
        m_app.m_pManager = m_pManager.get();
        m_app.m_pSoundDevice = &m_sound;
        m_app.m_pSoundHandler = &m_soundHandler;
    }

    // The game goes first because it reaches the manager, log and sound through m_app; then the
    // manager, which was built on the log and devices; the log is closed last.
    ~CGameWorld()
    {
        m_pGame.reset();
        m_pManager.reset();
        m_log.Close();
    }

    // A second call builds the new game before the assignment destroys the old one.
    CTIMGame* MakeGame()
    {
        m_pGame = std::make_unique<CTIMGame>(&m_app);
        return m_pGame.get();
    }
    // The game made and initialised; null when Init failed.
    CTIMGame* StartGame()
    {
        MakeGame();
        // On failure the game stays in m_pGame, so Game() still returns it even though this
        // returns null.
        return m_pGame->Init() ? m_pGame.get() : nullptr;
    }
    CTIMGame* Game() const { return m_pGame.get(); }
    // The game ends (its destructor runs); the folder stays.
    void DeleteGame() { m_pGame.reset(); }
    M3DOM* Manager() const { return m_pManager.get(); }
    CGfxHandler* Gfx() { return &m_gfx; }
    CFakeApplication& App() { return m_app; }
    std::string File(const std::string& relative) const { return m_dir.File(relative); }
    std::string LogText() const { return testsupport::ReadFileBytes(m_dir.File("game.log")); }

private:
    testsupport::CScratchDir m_dir;
    testsupport::CWorkingDir m_cwd;
    CLogFile m_log;
    CRenderDeviceRecording m_device;
    CGfxHandler m_gfx;
    CShaderHandler m_shaders;
    double m_dTimeStep = 0.0;
    std::unique_ptr<M3DOM> m_pManager;
    CSoundDeviceNull m_sound;
    CSoundHandler m_soundHandler;
    CFakeApplication m_app;
    std::unique_ptr<CTIMGame> m_pGame;
};

} // namespace gametest

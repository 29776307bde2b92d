#pragma once
// The real application class on its headless twins: a scratch folder laid
// out as the run folder (scripts copied, since the game writes its
// configuration there; generated data linked), a CGame asked for the
// headless devices, a clock the test moves, and the scripted input and the
// recording render device at hand.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "game/CGame.h"
#include "game/CTIMGame.h"
#include "graphics/CRenderDeviceRecording.h"
#include "platform/CInputDeviceScripted.h"
#include "platform/CViewportNull.h"
#include "support/TestPaths.h"

namespace gametest {

class CHeadlessRun {
public:
    explicit CHeadlessRun(const std::string& name) : CHeadlessRun(name, [] { return std::make_unique<CGame>(); }) {}
    // With a game of the test's own making (one that swaps a device for a stand-in).
    CHeadlessRun(const std::string& name, const std::function<std::unique_ptr<CGame>()>& makeGame) : m_dir(name)
    {
        namespace fs = std::filesystem;
        const fs::path run(testsupport::RunDir());
        // Without the run folder nothing is copied: the tests skip with the reason.
        if (fs::is_directory(run / "scripts"))
            fs::copy(run / "scripts", m_dir.Path() / "scripts", fs::copy_options::recursive);
        fs::create_directories(m_dir.Path() / "data" / "labs");
        for (const char* pszFolder : {"models", "textures", "fonts", "sounds"}) {
            if (fs::exists(run / "data" / pszFolder))
                fs::create_directory_symlink(run / "data" / pszFolder, m_dir.Path() / "data" / pszFolder);
        }
        m_pCwd = std::make_unique<testsupport::CWorkingDir>(m_dir.Path());
        m_pGame = makeGame();
        m_pGame->SetHeadless(1);
        m_pGame->SetLoadingMinimum(0.0f);
        m_pGame->SetClockSource([this] {
            if (m_fAutoStep > 0.0) m_fNow += m_fAutoStep;
            return m_fNow;
        });
    }
    ~CHeadlessRun()
    {
        m_pGame.reset();
        m_pCwd.reset();
    }

    // The engine's start and the game's; answers the game's start.
    int Start()
    {
        if (!m_pGame->CBaseGame::Init()) return 0;
        return m_pGame->Init();
    }
    // The game's and the engine's shut-down, as Stop runs them; answers both.
    int Stop()
    {
        const int bGame = m_pGame->Exit();
        const int bEngine = m_pGame->CBaseGame::Exit();
        return bGame && bEngine;
    }
    // One frame fSeconds after the last.
    void Frame(double fSeconds = 0.02)
    {
        m_fNow += fSeconds;
        m_pGame->Frame();
    }

    CGame& Game() { return *m_pGame; }
    CTIMGame& Logic() { return *m_pGame->GetGameLogic(); }
    CInputDeviceScripted& Input() { return *static_cast<CInputDeviceScripted*>(m_pGame->GetInputDevice()); }
    CRenderDeviceRecording& Device() { return *static_cast<CRenderDeviceRecording*>(m_pGame->GetRenderDevice()); }
    CViewportNull& Viewport() { return *static_cast<CViewportNull*>(m_pGame->GetViewport()); }
    std::string File(const std::string& relative) const { return m_dir.File(relative); }
    // Copies the built game lab into the run folder; 0 when it is not built.
    int CopyGameLab() const
    {
        const std::filesystem::path lab = std::filesystem::path(testsupport::RunDir()) / "data" / "labs" / "morv.cml";
        if (!std::filesystem::exists(lab)) return 0;
        std::filesystem::copy_file(lab, File("data/labs/morv.cml"));
        return 1;
    }
    std::string Read(const std::string& relative) const { return testsupport::ReadFileBytes(m_dir.File(relative)); }
    std::string Log() const { return Read("Contraptions.log"); }
    // The clock moves by this much at every reading (0: only by Frame).
    void SetAutoStep(double fStep) { m_fAutoStep = fStep; }
    double Now() const { return m_fNow; }

private:
    testsupport::CScratchDir m_dir;
    std::unique_ptr<testsupport::CWorkingDir> m_pCwd;
    std::unique_ptr<CGame> m_pGame;
    double m_fNow = 0.0;
    double m_fAutoStep = 0.0;
};

} // namespace gametest

#pragma once
// The real game (SDL window, OpenGL on Mesa's software renderer, OpenAL's
// output as set by ALSOFT_DRIVERS) for the benchmarks: a scratch folder laid
// out as the run folder, started without the loading screen's fixed wait.
// Run them under Xvfb (xvfb-run -a -s "-screen 0 1024x768x24").
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "game/CGame.h"
#include "support/TestPaths.h"

namespace gamebench {

// A folder with the run folder's scripts (copied) and data (linked).
inline void LayOutRunFolder(const std::filesystem::path& folder)
{
    namespace fs = std::filesystem;
    const fs::path run(testsupport::RunDir());
    fs::copy(run / "scripts", folder / "scripts", fs::copy_options::recursive);
    fs::create_directories(folder / "data" / "labs");
    for (const char* pszFolder : {"models", "textures", "fonts", "sounds"}) {
        if (fs::exists(run / "data" / pszFolder))
            fs::create_directory_symlink(run / "data" / pszFolder, folder / "data" / pszFolder);
    }
}

// The process's peak resident memory in MiB (VmHWM).
inline double PeakMemoryMiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, 6, "VmHWM:") == 0) return std::stod(line.substr(6)) / 1024.0;
    }
    return 0.0;
}

// The game started in a folder of its own; stopped when the object goes.
class CRunningGame {
public:
    // bStartNow 0: the folder only; Start makes and starts the game.
    explicit CRunningGame(const std::string& name, int bStartNow = 1) : m_dir(name)
    {
        LayOutRunFolder(m_dir.Path());
        m_pCwd = std::make_unique<testsupport::CWorkingDir>(m_dir.Path());
        if (bStartNow) Start();
    }
    ~CRunningGame()
    {
        if (m_pGame) {
            m_pGame->Exit();
            m_pGame->CBaseGame::Exit();
        }
        m_pGame.reset();
        m_pCwd.reset();
    }
    void Start()
    {
        m_pGame = std::make_unique<CGame>();
        m_pGame->SetLoadingMinimum(0.0f);
        m_bStarted = m_pGame->CBaseGame::Init() && m_pGame->Init();
    }
    bool IsStarted() const { return m_bStarted; }
    CGame& Game() { return *m_pGame; }

private:
    testsupport::CScratchDir m_dir;
    std::unique_ptr<testsupport::CWorkingDir> m_pCwd;
    std::unique_ptr<CGame> m_pGame;
    bool m_bStarted = false;
};

} // namespace gamebench

// The game program itself, as a player meets it: started in an X server of
// the test's own, it shows the loading screen and then the start menu (a
// screenshot of it is left in build/screenshots/start_menu.png), the editor
// note takes it into the lab, where the experiment list opens for real; its
// "new" button closes it on a new experiment, S starts the simulation, and
// the game ends cleanly on SIGTERM and when the window is closed, also during
// the loading screen, writing its configuration back every time.
//
// Placing elements from the bar and solving an experiment wait for the
// element bars' entries: the shipped element bars and the game's lab hold
// none yet.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "support/TestPaths.h"

#include "GamePlaySupport.h"

namespace fs = std::filesystem;

namespace {

constexpr double kStartSeconds = 60.0;
constexpr double kEndSeconds = 30.0;
constexpr const char* kStartedLine = "Game: the start menu is shown";
constexpr const char* kWindowName = "Contraptions";

// A point of the start menu where the menu's camera shows it in the 1024 x
// 768 window: the eye at z -6.8 looking along +z, 30 degrees of view from
// top to bottom, aspect 4:3.
struct SScreenPoint {
    int x, y;
};
SScreenPoint ProjectMenuPoint(float fX, float fY, float fZ)
{
    const float fHalfHeight = (fZ + 6.8f) * std::tan(0.5235988f / 2.0f);
    const float fHalfWidth = fHalfHeight * 4.0f / 3.0f;
    return {static_cast<int>((fX / fHalfWidth + 1.0f) * 0.5f * 1024.0f),
            static_cast<int>((1.0f - fY / fHalfHeight) * 0.5f * 768.0f)};
}
// The editor note hangs from its pin at (-0.48, 1.41, -0.1); the middle of its
// card lies 0.24 below the pin.
const SScreenPoint kEditorNote = ProjectMenuPoint(-0.48f, 1.17f, -0.1f);
// The experiment list's "new" button (scripts/gui/chooselevel.vsc: the dialog
// at 182, 94, the button at 440, 112 in it, 180 x 32) in the 1024 x 768 window.
const SScreenPoint kNewExperimentButton = {182 + 440 + 90, 94 + 112 + 16};

std::string GameProgram() { return std::string(TEST_BINARY_DIR) + "/game"; }

// A folder laid out as the run folder: copied scripts (the game writes its
// configuration there), the generated data linked, the labs empty.
void LayOutRunFolder(const fs::path& folder)
{
    const fs::path run(GAME_RUN_DIR);
    fs::copy(run / "scripts", folder / "scripts", fs::copy_options::recursive);
    fs::create_directories(folder / "data" / "labs");
    for (const char* pszFolder : {"models", "textures", "fonts", "sounds"}) {
        if (fs::exists(run / "data" / pszFolder))
            fs::create_directory_symlink(run / "data" / pszFolder, folder / "data" / pszFolder);
    }
}

std::string ShotPath(const char* pszName)
{
    const fs::path shots = fs::path(TEST_BINARY_DIR) / "screenshots";
    fs::create_directories(shots);
    return (shots / pszName).string();
}

// Why the play test cannot run here (empty when it can).
std::string MissingPiece()
{
    if (!fs::exists(GameProgram())) return "the game program is not built";
    if (playtest::FindProgram("Xvfb").empty()) return "Xvfb is missing (tools/setup/install-deps.sh installs it)";
    if (playtest::FindProgram("xdotool").empty()) return "xdotool is missing (tools/setup/install-deps.sh installs it)";
    return std::string();
}

class GamePlay : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string missing = MissingPiece();
        if (!missing.empty()) GTEST_SKIP() << missing;
        ASSERT_FALSE(m_server.Display().empty()) << "Xvfb did not start";
        LayOutRunFolder(m_dir.Path());
    }

    std::string Log() const { return testsupport::ReadFileBytes(m_dir.File("Contraptions.log")); }
    std::string Config() const { return testsupport::ReadFileBytes(m_dir.File("scripts/config/config.vsc")); }
    std::string WindowId() const
    {
        return playtest::RunOn(m_server.Display(), std::string("xdotool search --name ") + kWindowName);
    }
    bool WaitForWindow(double fSeconds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(fSeconds);
        while (std::chrono::steady_clock::now() < end) {
            if (!WindowId().empty()) return true;
            playtest::Sleep(0.1);
        }
        return false;
    }
    void Xdotool(const std::string& arguments) { playtest::RunOn(m_server.Display(), "xdotool " + arguments); }
    void ExpectCleanEnd(playtest::CGameProcess& game)
    {
        EXPECT_EQ(game.Wait(kEndSeconds), 0) << Log() << testsupport::ReadFileBytes(m_dir.File("output.txt"));
        // The settings were written back: the empty experiment folder became this one.
        EXPECT_NE(Config().find("IEPath = \"" + m_dir.Path().string() + "/data/experiments\""), std::string::npos)
            << Config();
        EXPECT_EQ(Log().find("FAILED"), std::string::npos) << Log();
    }

    playtest::CXServer m_server;
    testsupport::CScratchDir m_dir{"game_play"};
};

} // namespace

TEST_F(GamePlay, StartsIntoTheStartMenuEntersTheLabAndEndsOnSigterm)
{
    playtest::CGameProcess game(GameProgram(), m_dir.Path().string(), m_server.Display());
    ASSERT_TRUE(game.IsStarted());
    ASSERT_TRUE(playtest::WaitForText(m_dir.File("Contraptions.log"), kStartedLine, kStartSeconds)) << Log();
    playtest::CXClient client(m_server.Display());
    ASSERT_TRUE(client.IsReady());
    playtest::Sleep(1.5);
    const playtest::SPicture menu = client.Screenshot();
    menu.WritePng(ShotPath("start_menu.png"));
    // A drawn board, not a blank or white screen.
    EXPECT_GT(menu.CountColours(), 20);

    // The editor note opens the player's own lab (made on the first visit).
    Xdotool("mousemove " + std::to_string(kEditorNote.x) + " " + std::to_string(kEditorNote.y));
    playtest::Sleep(0.5);
    // As a player clicks: the button stays down for a few frames.
    Xdotool("mousedown 1");
    playtest::Sleep(0.3);
    Xdotool("mouseup 1");
    playtest::Sleep(1.5);
    EXPECT_TRUE(fs::exists(m_dir.File("data/labs/Mein Labor.cml"))) << Log();
    const playtest::SPicture lab = client.Screenshot();
    lab.WritePng(ShotPath("lab.png"));
    EXPECT_GT(lab.Difference(menu), 0.3);

    // The lab opens with its experiment list; "new" closes it on a new experiment.
    Xdotool("mousemove " + std::to_string(kNewExperimentButton.x) + " " + std::to_string(kNewExperimentButton.y));
    playtest::Sleep(0.5);
    Xdotool("mousedown 1");
    playtest::Sleep(0.3);
    Xdotool("mouseup 1");
    playtest::Sleep(0.5);
    // Pointing at the board gives the focus back to it.
    Xdotool("mousemove 300 400");
    playtest::Sleep(1.0);
    const playtest::SPicture board = client.Screenshot();
    board.WritePng(ShotPath("lab_board.png"));
    EXPECT_GT(board.Difference(lab), 0.1);

    // S starts the simulation and stops it again.
    Xdotool("key --delay 200 s");
    playtest::Sleep(0.5);
    Xdotool("key --delay 200 s");
    playtest::Sleep(0.5);
    EXPECT_FALSE(game.HasExited());

    game.Signal(SIGTERM);
    ExpectCleanEnd(game);
}

TEST_F(GamePlay, EndsCleanlyWhenTheWindowIsClosed)
{
    playtest::CGameProcess game(GameProgram(), m_dir.Path().string(), m_server.Display());
    ASSERT_TRUE(playtest::WaitForText(m_dir.File("Contraptions.log"), kStartedLine, kStartSeconds)) << Log();
    playtest::CXClient client(m_server.Display());
    ASSERT_TRUE(client.IsReady());
    const std::string window = WindowId();
    ASSERT_FALSE(window.empty());
    client.RequestClose(std::stoul(window));
    ExpectCleanEnd(game);
}

TEST_F(GamePlay, ClosingTheWindowDuringTheLoadingScreenQuitsCleanly)
{
    playtest::CGameProcess game(GameProgram(), m_dir.Path().string(), m_server.Display());
    ASSERT_TRUE(WaitForWindow(kStartSeconds));
    playtest::CXClient client(m_server.Display());
    ASSERT_TRUE(client.IsReady());
    playtest::Sleep(1.0);
    client.RequestClose(std::stoul(WindowId()));
    // The loading screen's five seconds do not hold the end up.
    EXPECT_EQ(game.Wait(kEndSeconds), 0) << Log();
    EXPECT_EQ(Log().find(kStartedLine), std::string::npos) << Log();
}

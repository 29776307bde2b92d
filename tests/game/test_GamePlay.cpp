// The game program itself, as a player meets it: started in an X server of
// the test's own, it shows the loading screen and then the start menu (a
// screenshot of it is left in build/screenshots/start_menu.png), the editor
// note takes it into the lab, where the experiment list opens for real; its
// "new" button closes it on a new experiment, a crate taken from the element
// bar is placed on the board by mouse, S starts the simulation (the crate
// falls) and stops it (the crate is back). The new-game note starts the game
// lab's first experiment: its description is closed, the board from the parts
// bar is laid and turned where the solution has it, S starts the run, the ball
// rolls into the bucket and the level-done dialog opens. The
// game ends cleanly on SIGTERM and when the window is closed, also during the
// loading screen, writing its configuration back every time. Screenshots of
// every step are left in build/screenshots/.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "core/GameKeys.h"
#include "game/CWorldContent.h"
#include "simulation/CWorldChunk.h"
#include "support/TestPaths.h"

#include "GamePlaySupport.h"

namespace fs = std::filesystem;

namespace {

constexpr double kStartSeconds = 60.0;
constexpr double kEndSeconds = 30.0;
// How long a step may take to show on the screen.
constexpr double kChangeSeconds = 10.0;
constexpr const char* kStartedLine = "Game: the start menu is shown";
constexpr const char* kLevelDoneLine = "Game: the level-done dialog is shown";
// The first experiment is solved about two seconds into its run.
constexpr double kSolveSeconds = 30.0;
constexpr const char* kWindowName = "Contraptions";

// A point of a scene where the game's camera shows it in the 1024 x 768
// window: the eye at z (-6.8 on the start menu, -12.8 over the board) looking
// along +z at the origin, 30 degrees of view from top to bottom, aspect 4:3.
struct SScreenPoint {
    int x, y;
};
constexpr float kMenuEyeZ = -6.8f;
constexpr float kBoardEyeZ = -12.8f;
SScreenPoint ProjectPoint(float fEyeZ, float fX, float fY, float fZ)
{
    const float fHalfHeight = (fZ - fEyeZ) * std::tan(0.5235988f / 2.0f);
    const float fHalfWidth = fHalfHeight * 4.0f / 3.0f;
    return {static_cast<int>((fX / fHalfWidth + 1.0f) * 0.5f * 1024.0f),
            static_cast<int>((1.0f - fY / fHalfHeight) * 0.5f * 768.0f)};
}
SScreenPoint ProjectMenuPoint(float fX, float fY, float fZ) { return ProjectPoint(kMenuEyeZ, fX, fY, fZ); }
SScreenPoint ProjectBoardPoint(float fX, float fY) { return ProjectPoint(kBoardEyeZ, fX, fY, 0.0f); }
// The notes hang from their pins (the editor note's at (-0.48, 1.41, -0.1),
// the new-game note's at (-1.59, 1.41, -0.1)); the middle of a card lies 0.24
// below its pin.
const SScreenPoint kEditorNote = ProjectMenuPoint(-0.48f, 1.17f, -0.1f);
const SScreenPoint kNewGameNote = ProjectMenuPoint(-1.59f, 1.17f, -0.1f);
// The start-level note hangs from its pin at (-1.59, 0.33, -0.1).
const SScreenPoint kStartLevelNote = ProjectMenuPoint(-1.59f, 0.09f, -0.1f);
// The first entry of the element bar's first tab (the crate, the bar at x
// 3.86 shown 0.4 low, the entry at (0, 2.55) in it) and a free place of the
// board where it is put down.
const SScreenPoint kCrateEntry = ProjectBoardPoint(3.86f, 2.15f);
const SScreenPoint kFreePlace = ProjectBoardPoint(-1.5f, 1.0f);
// The first experiment of the game lab: the board of its solution is the
// parts bar's only entry (the bar at (4, 2.2)); its place on the board.
const SScreenPoint kPartsBarFirst = ProjectBoardPoint(4.0f, 2.2f);
const SScreenPoint kBoardSolution = ProjectBoardPoint(-2.0f, -1.1f);
// Where the experiment's ball waits for the run.
const SScreenPoint kBall = ProjectBoardPoint(-3.85f, 0.95f);
// The middle of the window, where the level-done dialog opens.
const SScreenPoint kWindowMiddle = {512, 384};
// The level-done dialog's "next" button (scripts/gui/leveldone.vsc: the
// dialog at 282, 264, the button at 40, 105 in it, 180 x 32).
const SScreenPoint kLevelDoneNext = {282 + 40 + 90, 264 + 105 + 16};
// Entry k of the parts bar lies 0.9 below the one before it.
SScreenPoint PartsBarEntry(int k) { return ProjectBoardPoint(4.0f, 2.2f - 0.9f * static_cast<float>(k)); }
constexpr const char* kExperimentLine = "Game: experiment ";
// The start-level dialog (scripts/gui/startlevel.vsc: the dialog at 232, 94,
// its list at 48, 80 in it with rows 22 pixels high, the start button at
// 80, 506, 180 x 32).
SScreenPoint StartLevelRow(int nRow) { return {232 + 48 + 120, 94 + 80 + 11 + 22 * nRow}; }
const SScreenPoint kStartLevelGo = {232 + 80 + 90, 94 + 506 + 16};
constexpr const char* kCertificateLine = "Game: the certificate";
// The close button of the description box (scripts/gui/memobox.vsc: the box
// at 212, 114, the button at 220, 470 in it) in the
// 1024 x 768 window.
const SScreenPoint kCloseDescription = {511, 598};

// The share of pixels that differ between two pictures within a square
// around a point (every second pixel).
double DifferenceAround(const playtest::SPicture& a, const playtest::SPicture& b, SScreenPoint at, int nHalf)
{
    int nAll = 0, nDiffer = 0;
    for (int y = std::max(0, at.y - nHalf); y < std::min(a.nHeight, at.y + nHalf); y += 2) {
        for (int x = std::max(0, at.x - nHalf); x < std::min(a.nWidth, at.x + nHalf); x += 2, ++nAll)
            nDiffer += a.At(x, y) != b.At(x, y);
    }
    return nAll ? static_cast<double>(nDiffer) / nAll : 0.0;
}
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
    void MoveTo(SScreenPoint at)
    {
        Xdotool("mousemove " + std::to_string(at.x) + " " + std::to_string(at.y));
        playtest::Sleep(0.4);
    }
    // As a player clicks: the button stays down for a few frames.
    void Click(SScreenPoint at, int nButton = 1)
    {
        MoveTo(at);
        Xdotool("mousedown " + std::to_string(nButton));
        playtest::Sleep(0.3);
        Xdotool("mouseup " + std::to_string(nButton));
        playtest::Sleep(0.4);
    }
    // Screenshots until one shows what the test waits for (a slow machine
    // draws the change later); answers the last one.
    template <typename F> playtest::SPicture WaitForPicture(playtest::CXClient& client, F&& shows, double fSeconds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(fSeconds);
        playtest::SPicture picture = client.Screenshot();
        while (!shows(picture) && std::chrono::steady_clock::now() < end) {
            playtest::Sleep(0.25);
            picture = client.Screenshot();
        }
        return picture;
    }
    // Waits until the square around a point differs from the picture before
    // by more than the share, keeps the picture as the screenshot and checks
    // the change; answers the picture.
    playtest::SPicture ShotOfChange(playtest::CXClient& client, const playtest::SPicture& before, SScreenPoint at,
                                    int nHalf, double fShare, const char* pszShot)
    {
        SCOPED_TRACE(pszShot);
        const playtest::SPicture picture = WaitForPicture(
            client, [&](const playtest::SPicture& p) { return DifferenceAround(p, before, at, nHalf) > fShare; },
            kChangeSeconds);
        picture.WritePng(ShotPath(pszShot));
        EXPECT_GT(DifferenceAround(picture, before, at, nHalf), fShare) << Log();
        return picture;
    }
    // As a player presses a key: held for a few frames, so that a game that
    // reads the keyboard's state once a frame sees it even on a slow machine.
    void PressKey(const char* pszKey)
    {
        Xdotool(std::string("keydown ") + pszKey);
        playtest::Sleep(0.3);
        Xdotool(std::string("keyup ") + pszKey);
        playtest::Sleep(0.3);
    }
    // Copies the built game lab into the run folder; false when it is not built.
    bool CopyGameLab()
    {
        const fs::path lab = fs::path(GAME_RUN_DIR) / "data" / "labs" / "morv.cml";
        if (!fs::exists(lab)) return false;
        fs::copy_file(lab, m_dir.Path() / "data" / "labs" / "morv.cml");
        return true;
    }
    // Waits until the started game shows its start menu and the X client is ready.
    void WaitForStartMenu(playtest::CGameProcess& game, playtest::CXClient& client)
    {
        ASSERT_TRUE(game.IsStarted());
        ASSERT_TRUE(playtest::WaitForText(m_dir.File("Contraptions.log"), kStartedLine, kStartSeconds)) << Log();
        ASSERT_TRUE(client.IsReady());
        playtest::Sleep(1.5);
    }
    // Waits until the game's log holds a line at least n times.
    bool WaitForCount(const std::string& line, int n, double fSeconds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(fSeconds);
        do {
            const std::string log = Log();
            int nFound = 0;
            for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++nFound;
            if (nFound >= n) return true;
            playtest::Sleep(0.1);
        } while (std::chrono::steady_clock::now() < end);
        return false;
    }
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
    Click(kEditorNote);
    playtest::Sleep(1.0);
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

    // A crate from the element bar: taken by a click on its entry, placed by
    // a click on the board, the one still in the hand put back by the right
    // button. The board shows it where it was placed.
    Click(kCrateEntry);
    Click(kFreePlace);
    Click(kFreePlace, 3);
    MoveTo({300, 600});
    playtest::Sleep(0.5);
    const playtest::SPicture placed = ShotOfChange(client, board, kFreePlace, 30, 0.1, "lab_placed.png");

    // S starts the simulation: the crate falls; S stops it and the crate is back.
    PressKey("s");
    ShotOfChange(client, placed, kFreePlace, 30, 0.1, "lab_running.png");
    PressKey("s");
    const playtest::SPicture stopped = WaitForPicture(
        client, [&](const playtest::SPicture& p) { return DifferenceAround(p, placed, kFreePlace, 30) < 0.05; },
        kChangeSeconds);
    stopped.WritePng(ShotPath("lab_stopped.png"));
    EXPECT_LT(DifferenceAround(stopped, placed, kFreePlace, 30), 0.05) << Log();
    EXPECT_FALSE(game.HasExited());

    game.Signal(SIGTERM);
    ExpectCleanEnd(game);
}

TEST_F(GamePlay, PlaysTheFirstExperimentOfTheGameLab)
{
    if (!CopyGameLab()) GTEST_SKIP() << "the game lab is not built";
    playtest::CGameProcess game(GameProgram(), m_dir.Path().string(), m_server.Display());
    playtest::CXClient client(m_server.Display());
    ASSERT_NO_FATAL_FAILURE(WaitForStartMenu(game, client));
    const playtest::SPicture menu = client.Screenshot();

    // The new-game note starts the game lab's first experiment.
    Click(kNewGameNote);
    const playtest::SPicture level = WaitForPicture(
        client, [&](const playtest::SPicture& p) { return p.Difference(menu) > 0.3; }, kChangeSeconds);
    // The description box opens with the board.
    playtest::Sleep(2.0);
    level.WritePng(ShotPath("level_01.png"));
    EXPECT_GT(level.Difference(menu), 0.3);
    // The task's description is shown first; its close button lets the board play.
    Click(kCloseDescription);
    playtest::Sleep(1.0);
    const playtest::SPicture board = client.Screenshot();
    board.WritePng(ShotPath("level_01_board.png"));

    // The board from the parts bar, laid where the solution has it: carried
    // to its place, turned one step to the right, put down.
    Click(kPartsBarFirst);
    MoveTo(kBoardSolution);
    PressKey("Right");
    Click(kBoardSolution);
    MoveTo({300, 600});
    playtest::Sleep(0.5);
    const playtest::SPicture laid = ShotOfChange(client, board, kBoardSolution, 30, 0.03, "level_01_laid.png");

    // S starts the run: the ball leaves its place, rolls over the board into
    // the bucket, and the level-done dialog opens over the board.
    PressKey("s");
    const playtest::SPicture running = ShotOfChange(client, laid, kBall, 8, 0.3, "level_01_running.png");
    ASSERT_TRUE(playtest::WaitForText(m_dir.File("Contraptions.log"), kLevelDoneLine, kSolveSeconds)) << Log();
    ShotOfChange(client, running, kWindowMiddle, 100, 0.3, "level_01_done.png");
    EXPECT_FALSE(game.HasExited());

    game.Signal(SIGTERM);
    ExpectCleanEnd(game);
}

// The first three experiments of the game lab, solved as a player solves
// them: each part taken from the parts bar and put down by mouse, S to run,
// "next" in the level-done dialog. No certificate follows the first three
// (the first comes after the eleventh of 45), so the fourth starts.
TEST_F(GamePlay, SolvesTheFirstThreeExperimentsByMouse)
{
    if (!CopyGameLab()) GTEST_SKIP() << "the game lab is not built";
    playtest::CGameProcess game(GameProgram(), m_dir.Path().string(), m_server.Display());
    playtest::CXClient client(m_server.Display());
    ASSERT_NO_FATAL_FAILURE(WaitForStartMenu(game, client));
    Click(kNewGameNote);

    struct SPlacement {
        int nEntry;      // the parts-bar entry taken
        float fX, fY;    // where it is put down on the board
        int nTurnsRight; // turn steps before it is put down
    };
    struct SExperiment {
        const char* pszShot;
        std::vector<SPlacement> aParts;
    };
    const SExperiment aExperiments[] = {
        {"playthrough_01.png", {{0, -2.0f, -1.1f, 1}}},
        {"playthrough_02.png", {{0, -2.25f, -2.02f, 0}, {0, -2.0f, -2.02f, 0}}},
        {"playthrough_03.png", {{0, -1.5f, 1.0f, 0}}},
    };
    int nSolved = 0;
    for (const SExperiment& experiment : aExperiments) {
        SCOPED_TRACE(experiment.pszShot);
        ASSERT_TRUE(WaitForCount(kExperimentLine, nSolved + 1, kChangeSeconds)) << Log();
        // The description opens with the board; its close button lets the board play.
        playtest::Sleep(2.0);
        Click(kCloseDescription);
        playtest::Sleep(1.0);
        for (const SPlacement& part : experiment.aParts) {
            Click(PartsBarEntry(part.nEntry));
            const SScreenPoint at = ProjectBoardPoint(part.fX, part.fY);
            MoveTo(at);
            for (int i = 0; i < part.nTurnsRight; ++i) PressKey("Right");
            Click(at);
            MoveTo({300, 600});
            playtest::Sleep(0.5);
        }
        client.Screenshot().WritePng(ShotPath(experiment.pszShot));
        PressKey("s");
        ++nSolved;
        ASSERT_TRUE(WaitForCount(kLevelDoneLine, nSolved, kSolveSeconds)) << Log();
        playtest::Sleep(0.5);
        Click(kLevelDoneNext);
    }
    ASSERT_TRUE(WaitForCount(kExperimentLine, 4, kChangeSeconds)) << Log();
    EXPECT_EQ(Log().find(kCertificateLine), std::string::npos) << Log();
    playtest::Sleep(1.0);
    client.Screenshot().WritePng(ShotPath("playthrough_04.png"));
    EXPECT_FALSE(game.HasExited());

    game.Signal(SIGTERM);
    ExpectCleanEnd(game);
}

// The first certificate of the game lab follows its eleventh experiment (the
// 45 experiments give one after every 11.25): chosen in the start-level
// dialog, solved by mouse, "next" shows the certificate, a click goes on to
// the twelfth experiment.
TEST_F(GamePlay, TheEleventhExperimentSolvedGivesTheFirstCertificate)
{
    if (!CopyGameLab()) GTEST_SKIP() << "the game lab is not built";
    playtest::CGameProcess game(GameProgram(), m_dir.Path().string(), m_server.Display());
    playtest::CXClient client(m_server.Display());
    ASSERT_NO_FATAL_FAILURE(WaitForStartMenu(game, client));

    Click(kStartLevelNote);
    playtest::Sleep(1.0);
    Click(StartLevelRow(10));
    client.Screenshot().WritePng(ShotPath("certificate_choose.png"));
    Click(kStartLevelGo);
    ASSERT_TRUE(WaitForCount("Game: experiment 11 ", 1, kChangeSeconds)) << Log();
    playtest::Sleep(2.0);
    Click(kCloseDescription);
    playtest::Sleep(1.0);

    // The slide from the parts bar, turned three steps to the left, put down
    // where the crate falls onto it.
    Click(PartsBarEntry(0));
    const SScreenPoint slide = ProjectBoardPoint(0.32f, 0.05f);
    MoveTo(slide);
    for (int i = 0; i < 3; ++i) PressKey("Left");
    Click(slide);
    MoveTo({300, 600});
    playtest::Sleep(0.5);
    client.Screenshot().WritePng(ShotPath("certificate_laid.png"));
    PressKey("s");
    ASSERT_TRUE(WaitForCount(kLevelDoneLine, 1, kSolveSeconds)) << Log();
    playtest::Sleep(0.5);
    const playtest::SPicture done = client.Screenshot();
    Click(kLevelDoneNext);

    ASSERT_TRUE(WaitForCount(std::string(kCertificateLine) + " \"certificate_status_trainee\" is shown", 1,
                             kChangeSeconds))
        << Log();
    ShotOfChange(client, done, kWindowMiddle, 200, 0.3, "certificate.png");
    // A click on the certificate goes on to the next experiment.
    Click(kWindowMiddle);
    EXPECT_TRUE(WaitForCount("Game: experiment 12 ", 1, kChangeSeconds)) << Log();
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
    // The loading screen's five seconds do not hold the end up. (On a heavily
    // loaded machine a single loading step can outlast the five seconds, so
    // whether the start menu was reached first is not asserted; the clean
    // end is.)
    EXPECT_EQ(game.Wait(kEndSeconds), 0) << Log();
}

// The fuse experiment (the 36th of the game lab), chosen in the start-level
// dialog and solved by mouse: the coil from the parts bar, four clicks lay
// the cord from the candle to the bomb (a screenshot shows it while it is
// laid, drawn on to the pointer), the right button ends it, S runs the
// experiment: the candle lights the cord, the bomb blows the crate into the
// zone and the level-done dialog opens.
TEST_F(GamePlay, LaysTheFuseOfTheFuseExperimentByMouse)
{
    if (!CopyGameLab()) GTEST_SKIP() << "the game lab is not built";
    // A player who has come that far: the first 35 experiments passed (the
    // start-level list offers the experiments in blocks of 25 beyond the
    // last one passed).
    {
        CWorldContent content;
        content.SetDirectory((m_dir.Path() / "data" / "labs").string().append("/").c_str());
        content.SetExtension(".cml");
        uint8_t aHeader[CWorldContent::kHeaderSize] = {};
        ASSERT_GT(content.Read("morv", aHeader, CWorldContent::kHeaderSize, kScriptKey), 0);
        ASSERT_GE(content.GetChunkCount(), 36);
        for (int i = 0; i < 35; ++i) content.GetChunk(i)->SetPassed(1);
        ASSERT_GT(content.Write("morv", aHeader, CWorldContent::kHeaderSize, kScriptKey), 0);
    }
    playtest::CGameProcess game(GameProgram(), m_dir.Path().string(), m_server.Display());
    playtest::CXClient client(m_server.Display());
    ASSERT_NO_FATAL_FAILURE(WaitForStartMenu(game, client));

    // The list shows 16 rows of the 45 experiments; scrolled to its end the 36th is row 6.
    Click(kStartLevelNote);
    playtest::Sleep(1.0);
    const SScreenPoint scrollDown = {232 + 300 + 80, 94 + 462 + 13};
    MoveTo(scrollDown);
    for (int i = 0; i < 32; ++i) {
        Xdotool("mousedown 1");
        playtest::Sleep(0.15);
        Xdotool("mouseup 1");
        playtest::Sleep(0.15);
    }
    Click(StartLevelRow(36 - 1 - (45 - 16)));
    client.Screenshot().WritePng(ShotPath("fuse_choose.png"));
    Click(kStartLevelGo);
    ASSERT_TRUE(WaitForCount("Game: experiment 36 ", 1, kChangeSeconds)) << Log();
    playtest::Sleep(2.0);
    Click(kCloseDescription);
    playtest::Sleep(1.0);
    const playtest::SPicture board = client.Screenshot();

    // The coil from the parts bar; the cord from the candle's flame to the bomb.
    Click(PartsBarEntry(0));
    const SScreenPoint aPoints[] = {ProjectBoardPoint(-2.95f, -1.75f), ProjectBoardPoint(-2.2f, -1.6f),
                                    ProjectBoardPoint(-1.5f, -1.8f), ProjectBoardPoint(-0.97f, -1.87f)};
    for (const SScreenPoint& at : aPoints) Click(at);
    MoveTo(ProjectBoardPoint(-0.5f, -1.2f));
    playtest::Sleep(0.5);
    const SScreenPoint middle = ProjectBoardPoint(-2.0f, -1.65f);
    ShotOfChange(client, board, middle, 30, 0.02, "fuse_laying.png");
    Click(ProjectBoardPoint(0.5f, 1.0f), 3);
    MoveTo({300, 300});
    playtest::Sleep(0.5);
    client.Screenshot().WritePng(ShotPath("fuse_laid.png"));

    PressKey("s");
    ASSERT_TRUE(WaitForCount(kLevelDoneLine, 1, kSolveSeconds)) << Log();
    playtest::Sleep(0.5);
    client.Screenshot().WritePng(ShotPath("fuse_done.png"));
    EXPECT_FALSE(game.HasExited());

    game.Signal(SIGTERM);
    ExpectCleanEnd(game);
}

// A small contraption built in the lab editor by mouse: a billiard ball and
// a board from the element bar, a bomb, and a fuse of three points laid to
// the bomb (a screenshot shows the cord while it is laid); S runs it and
// stops it, and the board's save button stores the experiment under a name
// typed into the input box.
TEST_F(GamePlay, BuildsAContraptionWithAFuseInTheLabEditorRunsAndSavesIt)
{
    playtest::CGameProcess game(GameProgram(), m_dir.Path().string(), m_server.Display());
    playtest::CXClient client(m_server.Display());
    ASSERT_NO_FATAL_FAILURE(WaitForStartMenu(game, client));
    Click(kEditorNote);
    playtest::Sleep(1.0);
    Click(kNewExperimentButton);
    MoveTo({300, 400});
    playtest::Sleep(1.0);
    const std::string labFile = m_dir.File("data/labs/Mein Labor.cml");
    const std::string savedBefore = testsupport::ReadFileBytes(labFile);

    // Element-bar entries: the bar at x 3.86 shown 0.4 low; keys 1, 3 and 9
    // open the tabs of the board, the balls and the fire parts.
    struct SPart {
        const char* pszTabKey;
        float fEntryY;   // the entry's height in its tab
        float fX, fY;    // where it is put down
    };
    const SPart aParts[] = {{"3", -0.15f, -2.6f, 1.4f}, {"1", 1.98f, -2.2f, 0.6f}, {"9", 0.52f, 1.0f, -2.05f}};
    for (const SPart& part : aParts) {
        SCOPED_TRACE(part.pszTabKey);
        PressKey(part.pszTabKey);
        playtest::Sleep(1.0);
        Click(ProjectBoardPoint(3.86f, part.fEntryY - 0.4f));
        Click(ProjectBoardPoint(part.fX, part.fY));
        Click(ProjectBoardPoint(part.fX, part.fY), 3);
        MoveTo({300, 300});
    }
    const playtest::SPicture built = client.Screenshot();
    built.WritePng(ShotPath("lab_contraption_parts.png"));

    // The fuse coil (the fire tab's first entry) and three points to the bomb.
    Click(ProjectBoardPoint(3.86f, 2.55f - 0.4f));
    Click(ProjectBoardPoint(-1.2f, -1.2f));
    Click(ProjectBoardPoint(0.0f, -0.8f));
    MoveTo(ProjectBoardPoint(0.95f, -1.9f));
    playtest::Sleep(0.5);
    ShotOfChange(client, built, ProjectBoardPoint(-0.6f, -1.0f), 30, 0.02, "lab_fuse_laying.png");
    Click(ProjectBoardPoint(0.95f, -1.9f));
    Click(ProjectBoardPoint(-3.0f, 2.5f), 3);
    MoveTo({300, 300});
    playtest::Sleep(0.5);
    const playtest::SPicture laid = client.Screenshot();
    laid.WritePng(ShotPath("lab_contraption.png"));

    // S runs it (the ball falls from where it was put), S stops it.
    const SScreenPoint ball = ProjectBoardPoint(-2.6f, 1.4f);
    PressKey("s");
    ShotOfChange(client, laid, ball, 20, 0.1, "lab_contraption_running.png");
    PressKey("s");
    playtest::Sleep(1.0);

    // The board's save button (the editor side of the button board) asks for a name.
    Click(ProjectPoint(kBoardEyeZ, 1.85f - 0.63f, -2.8f + 0.24f, -0.17f));
    playtest::Sleep(1.0);
    client.Screenshot().WritePng(ShotPath("lab_contraption_save.png"));
    Xdotool("type Zuendschnur");
    playtest::Sleep(0.3);
    PressKey("Return");
    playtest::Sleep(1.0);
    EXPECT_NE(savedBefore, testsupport::ReadFileBytes(labFile)) << Log();
    EXPECT_FALSE(game.HasExited());

    game.Signal(SIGTERM);
    ExpectCleanEnd(game);
    // The lab holds the experiment under the typed name.
    CWorldContent content;
    content.SetDirectory((m_dir.Path() / "data" / "labs").string().append("/").c_str());
    content.SetExtension(".cml");
    uint8_t aHeader[CWorldContent::kHeaderSize] = {};
    ASSERT_GT(content.Read("Mein Labor", aHeader, CWorldContent::kHeaderSize, kScriptKey), 0);
    int bFound = 0;
    for (int i = 0; i < content.GetChunkCount(); ++i)
        bFound = bFound || std::string(content.GetChunk(i)->GetName()).find("Zuendschnur") != std::string::npos;
    EXPECT_TRUE(bFound);
}

// The game program itself, as a player meets it: started in an X server of
// the test's own, it shows the loading screen and then the start menu (a
// screenshot of it is left in build/screenshots/start_menu.png), the editor
// note takes it into the lab (the element bar's tabs carry their symbols),
// where the experiment list opens for real; its
// "new" button closes it on a new experiment, a crate taken from the element
// bar is placed on the board by mouse, S starts the simulation (the crate
// falls; F12 shows the physics world's bodies) and stops it (the crate is back). The new-game note starts the game
// lab's first experiment: its description is closed, the board from the parts
// bar is laid and turned where the solution has it, S starts the run, the ball
// rolls into the bucket and the level-done dialog opens. The
// game ends cleanly on SIGTERM and when the window is closed, also during the
// loading screen, writing its configuration back every time. The star over a
// hidden goal zone shows before the run and goes during it; the start menu's
// high score shows its digits. Screenshots of every step are left in
// build/screenshots/.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/CStringTable.h"
#include "LevelRecordFixture.h"
#include "core/GameKeys.h"
#include "game/CWorldContent.h"
#include "simulation/CWorldChunk.h"
#include "simulation/LevelRecordParts.h"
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
// The notes hang from their pins (the editor note's at (-0.61, 1.41, -0.1),
// the new-game note's at (-1.59, 1.41, -0.1)); the middle of a card lies 0.24
// below its pin.
const SScreenPoint kEditorNote = ProjectMenuPoint(-0.61f, 1.17f, -0.1f);
const SScreenPoint kNewGameNote = ProjectMenuPoint(-1.59f, 1.17f, -0.1f);
// The start-level note hangs from its pin at (-1.59, 0.33, -0.1).
const SScreenPoint kStartLevelNote = ProjectMenuPoint(-1.59f, 0.09f, -0.1f);
// The first entry of the element bar's first tab (the crate, the bar at x
// 3.86 shown 0.4 low, the entry at (0, 2.5) in it) and a free place of the
// board where it is put down.
const SScreenPoint kCrateEntry = ProjectBoardPoint(3.86f, 2.1f);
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

// Colours the effects leave on the screen.
int Red(uint32_t c) { return static_cast<int>(c >> 16 & 0xff); }
int Green(uint32_t c) { return static_cast<int>(c >> 8 & 0xff); }
int Blue(uint32_t c) { return static_cast<int>(c & 0xff); }
// The gas flame's and the lightning's blue (the board and its wood are never bluer than red).
bool IsBluish(uint32_t c) { return Blue(c) > Red(c) + 40 && Blue(c) > 120; }
// The bolt's blue-white added to the board (whose beige is never as blue as it is red).
bool IsBoltLight(uint32_t c) { return Blue(c) > 230 && Blue(c) >= Red(c) && Blue(c) >= Green(c); }
// Steam: grey to white, no colour of its own.
bool IsSteamGrey(uint32_t c)
{
    const int nLow = std::min({Red(c), Green(c), Blue(c)}), nHigh = std::max({Red(c), Green(c), Blue(c)});
    return nHigh - nLow < 24 && nLow > 140;
}
// A flip card's black bars and its cream face.
bool IsDigitBar(uint32_t c) { return Red(c) < 80 && Green(c) < 80 && Blue(c) < 90; }
bool IsCardFace(uint32_t c) { return Red(c) > 200 && Green(c) > 190 && Blue(c) > 150; }
// A stroke or a hinge on a card, dark or grey against its cream face.
bool IsDarkerThanCard(uint32_t c) { return std::max({Red(c), Green(c), Blue(c)}) < 150; }
// A candle's warm glow.
bool IsGlow(uint32_t c) { return Red(c) > 190 && Green(c) > 140 && Blue(c) < Green(c) - 40; }
// The dark grey ink of a tab's symbol: neither the pale label nor the tab's colour.
bool IsSymbolInk(uint32_t c)
{
    const int nHigh = std::max({Red(c), Green(c), Blue(c)});
    return nHigh < 180 && nHigh - std::min({Red(c), Green(c), Blue(c)}) < 40;
}

struct SBox {
    int x0, y0, x1, y1;
};
// The element bar's flag beside the bottom of the bar, and its red stripes.
const SBox kBarFlag = {862, 530, 960, 680};
constexpr int kWholeFlag = 1000;
// Pixels of the flag's region a gust moves at the least (a still flag: none).
constexpr int kFlagWave = 100;
// The red of the wind flag's small cloth in its bar (none: a bare pole; the
// hanging cloth shows 50 to 70 pixels, fewer on a slow frame).
constexpr int kFlagInBar = 25;
bool IsFlagRed(uint32_t c) { return Red(c) > 170 && Green(c) < 90 && Blue(c) < 90; }
template <typename F> int CountIn(const playtest::SPicture& p, SBox box, F&& is)
{
    int n = 0;
    for (int y = std::max(0, box.y0); y < std::min(p.nHeight, box.y1); ++y) {
        for (int x = std::max(0, box.x0); x < std::min(p.nWidth, box.x1); ++x) n += is(p.At(x, y)) ? 1 : 0;
    }
    return n;
}
// Pixels of the box that differ between two pictures.
int ChangedIn(const playtest::SPicture& a, const playtest::SPicture& b, SBox box)
{
    int n = 0;
    for (int y = std::max(0, box.y0); y < std::min(a.nHeight, box.y1); ++y) {
        for (int x = std::max(0, box.x0); x < std::min(a.nWidth, box.x1); ++x) n += a.At(x, y) != b.At(x, y);
    }
    return n;
}
SBox BoxAround(SScreenPoint at, int nHalfWidth, int nHalfHeight)
{
    return {at.x - nHalfWidth, at.y - nHalfHeight, at.x + nHalfWidth, at.y + nHalfHeight};
}

// The experiment list's "new" button (scripts/gui/chooselevel.vsc: the dialog
// at 182, 94, the button at 440, 112 in it, 180 x 32) in the 1024 x 768 window.
const SScreenPoint kNewExperimentButton = {182 + 440 + 90, 94 + 112 + 16};
// Its "open" button (at 440, 70) and the first row of its list (at 48, 80,
// 360 wide, rows 22 pixels high).
const SScreenPoint kOpenExperimentButton = {182 + 440 + 90, 94 + 70 + 16};
const SScreenPoint kFirstExperimentRow = {182 + 48 + 120, 94 + 80 + 11};
// The save question's "Nein" and "Abbrechen" buttons, as the input box shows them in the window's middle.
const SScreenPoint kSaveQuestionNo = {510, 456};
const SScreenPoint kSaveQuestionCancel = {650, 456};

std::string GameProgram() { return std::string(TEST_BINARY_DIR) + "/game"; }

// A folder laid out as the run folder: copied scripts (the game writes its
// configuration there), the generated data linked, the labs empty.
void LayOutRunFolder(const fs::path& folder)
{
    const fs::path run(testsupport::RunDir());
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
        SKIP_WITHOUT_RUN_DATA();
        ASSERT_FALSE(m_server.Display().empty()) << "Xvfb did not start";
        LayOutRunFolder(m_dir.Path());
    }

    std::string Log() const { return testsupport::ReadFileBytes(m_dir.File("Contraptions.log")); }
    // The player's settings, which the play test keeps in its scratch folder.
    std::string Config() const { return testsupport::ReadFileBytes(m_dir.File("config/config.vsc")); }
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
        const fs::path lab = fs::path(testsupport::RunDir()) / "data" / "labs" / "morv.cml";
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
    // Ends the game as "kill" does. The first signal is the close button:
    // a game holding unsaved editor work asks the save question then, and
    // the second signal ends it without one.
    void EndBySignal(playtest::CGameProcess& game)
    {
        const std::string kAsked = "the close request waits for the save question";
        const auto Count = [&] {
            const std::string log = Log();
            int n = 0;
            for (size_t at = log.find(kAsked); at != std::string::npos; at = log.find(kAsked, at + 1)) ++n;
            return n;
        };
        const int nBefore = Count();
        game.Signal(SIGTERM);
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(kEndSeconds);
        while (!game.HasExited() && std::chrono::steady_clock::now() < end) {
            if (Count() > nBefore) {
                game.Signal(SIGTERM);
                return;
            }
            playtest::Sleep(0.1);
        }
    }
    void ExpectCleanEnd(playtest::CGameProcess& game)
    {
        EXPECT_EQ(game.Wait(kEndSeconds), 0) << Log() << testsupport::ReadFileBytes(m_dir.File("output.txt"));
        // The settings were written back: the empty experiment folder became this one.
        EXPECT_NE(Config().find("IEPath = \"" + m_dir.Path().string() + "/data/experiments\""), std::string::npos)
            << Config();
        EXPECT_EQ(Log().find("FAILED"), std::string::npos) << Log();
    }
    // SIGTERM to the game still playing: it ends as cleanly as ever.
    // SIGTERM ends the game; where it asks the save question first (unsaved
    // lab work), a second one ends it without saving.
    void EndOnSigterm(playtest::CGameProcess& game)
    {
        EXPECT_FALSE(game.HasExited());
        EndBySignal(game);
        ExpectCleanEnd(game);
    }
    // The editor note opens the lab with its experiment list; "new" closes it
    // on a new experiment, and the pointer goes to the board.
    void OpenANewExperimentInTheLab()
    {
        Click(kEditorNote);
        playtest::Sleep(1.0);
        Click(kNewExperimentButton);
        MoveTo({300, 400});
        playtest::Sleep(1.0);
    }
    // The start-level note opens the list of the game lab's experiments.
    void OpenTheStartLevelList()
    {
        Click(kStartLevelNote);
        playtest::Sleep(1.0);
    }
    // Once the log tells the experiment's start (the n-th such line), its
    // task text opens with the board; its close button lets the board play.
    void CloseTaskTextOnStart(const std::string& line, int n = 1)
    {
        ASSERT_TRUE(WaitForCount(line, n, kChangeSeconds)) << Log();
        playtest::Sleep(2.0);
        Click(kCloseDescription);
    }
    // The start menu's new-game note: the first experiment, its task text
    // closed, the pointer resting off the board.
    void StartANewGame()
    {
        Click(kNewGameNote);
        ASSERT_NO_FATAL_FAILURE(CloseTaskTextOnStart(kExperimentLine));
        MoveTo({300, 600});
        playtest::Sleep(1.0);
    }
    // The start-level list's start button on the row chosen: experiment n starts.
    void StartTheChosenExperiment(int nNumber)
    {
        Click(kStartLevelGo);
        CloseTaskTextOnStart(kExperimentLine + std::to_string(nNumber) + " ");
    }
    // A crate taken from the element bar by a click on its entry, placed by a
    // click on the board, the one still in the hand put back by the right
    // button; the pointer leaves the board.
    void PutACrateOnTheBoard()
    {
        Click(kCrateEntry);
        Click(kFreePlace);
        Click(kFreePlace, 3);
        MoveTo({300, 600});
    }
    // The window manager's close button over unsaved work: the game asks to save first.
    void CloseTheWindowToTheSaveQuestion(playtest::CXClient& client)
    {
        client.RequestClose(std::stoul(WindowId()));
        constexpr const char* kAsksLine = "the close request waits for the save question";
        ASSERT_TRUE(WaitForCount(kAsksLine, 1, kChangeSeconds)) << Log();
    }
    // Experiment n, one of the list's first rows, chosen (a screenshot of the
    // choice kept where it is named) and started.
    void StartTheListedExperiment(playtest::CXClient& client, int nNumber, const char* pszChoiceShot = nullptr)
    {
        OpenTheStartLevelList();
        Click(StartLevelRow(nNumber - 1));
        if (pszChoiceShot) client.Screenshot().WritePng(ShotPath(pszChoiceShot));
        StartTheChosenExperiment(nNumber);
    }

    playtest::CXServer m_server;
    testsupport::CScratchDir m_dir{"game_play"};
};

// Starts the game in the test's folder as `game`, with `client` an X client
// of its screen, and waits until the start menu shows.
#define START_GAME_AT_MENU(game, client)                                                   \
    playtest::CGameProcess game(GameProgram(), m_dir.Path().string(), m_server.Display()); \
    playtest::CXClient client(m_server.Display());                                         \
    ASSERT_NO_FATAL_FAILURE(WaitForStartMenu(game, client))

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
    // The element bar's tabs in view over the bar each carry a symbol on their
    // label, large enough to be read (a symbol of a few pixels leaves under 50).
    const SScreenPoint aTabLabels[] = {{837, 45}, {873, 45}, {910, 45}, {947, 45}, {984, 45}};
    for (const SScreenPoint& at : aTabLabels) {
        EXPECT_GT(CountIn(lab, BoxAround(at, 5, 8), IsSymbolInk), 10) << "the tab at x " << at.x << " shows no symbol";
        EXPECT_GT(CountIn(lab, BoxAround(at, 12, 16), IsSymbolInk), 55)
            << "the tab at x " << at.x << " shows only a tiny symbol";
    }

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
    // The bar's cloth flag waves whole over the bottom plank, not cut by it
    // (about 1400 red pixels; cut, about 650): its largest of a few frames counts.
    int nFlag = CountIn(board, kBarFlag, IsFlagRed);
    for (int i = 0; i < 4 && nFlag <= kWholeFlag; ++i) {
        playtest::Sleep(0.1);
        nFlag = std::max(nFlag, CountIn(client.Screenshot(), kBarFlag, IsFlagRed));
    }
    EXPECT_GT(nFlag, kWholeFlag) << "the bar's flag is cut";
    // It waves: the gusts move its cloth, so a later frame differs in its region
    // (a still pennant gives the same pixels every frame).
    const playtest::SPicture waved = WaitForPicture(
        client, [&](const playtest::SPicture& p) { return ChangedIn(p, board, kBarFlag) > kFlagWave; }, kChangeSeconds);
    EXPECT_GT(ChangedIn(waved, board, kBarFlag), kFlagWave) << "the bar's flag hangs still";

    // A crate from the element bar: taken by a click on its entry, placed by
    // a click on the board, the one still in the hand put back by the right
    // button. The board shows it where it was placed.
    PutACrateOnTheBoard();
    playtest::Sleep(0.5);
    const playtest::SPicture placed = ShotOfChange(client, board, kFreePlace, 30, 0.1, "lab_placed.png");

    // S starts the simulation: the crate falls; S stops it and the crate is back.
    PressKey("s");
    const playtest::SPicture running = ShotOfChange(client, placed, kFreePlace, 30, 0.1, "lab_running.png");
    // F12 shows the physics world's bodies as blue wire shapes over the board, F12 again hides them.
    const SBox screen = {0, 0, 1024, 768};
    const int nBlue = CountIn(running, screen, IsBluish);
    PressKey("F12");
    const playtest::SPicture wires = WaitForPicture(
        client, [&](const playtest::SPicture& p) { return CountIn(p, screen, IsBluish) > nBlue + 300; }, kChangeSeconds);
    wires.WritePng(ShotPath("lab_physics_view.png"));
    EXPECT_GT(CountIn(wires, screen, IsBluish), nBlue + 300) << "F12 shows no bodies";
    PressKey("F12");
    const playtest::SPicture hidden = WaitForPicture(
        client, [&](const playtest::SPicture& p) { return CountIn(p, screen, IsBluish) < nBlue + 300; }, kChangeSeconds);
    hidden.WritePng(ShotPath("lab_physics_view_hidden.png"));
    EXPECT_LT(CountIn(hidden, screen, IsBluish), nBlue + 300) << "F12 again leaves the bodies shown";
    PressKey("s");
    const playtest::SPicture stopped = WaitForPicture(
        client, [&](const playtest::SPicture& p) { return DifferenceAround(p, placed, kFreePlace, 30) < 0.05; },
        kChangeSeconds);
    stopped.WritePng(ShotPath("lab_stopped.png"));
    EXPECT_LT(DifferenceAround(stopped, placed, kFreePlace, 30), 0.05) << Log();
    EXPECT_FALSE(game.HasExited());

    // SIGTERM with the crate unsaved asks as the close button does; a
    // second one ends the game cleanly.
    game.Signal(SIGTERM);
    ASSERT_TRUE(playtest::WaitForText(m_dir.File("Contraptions.log"), "the close request waits for the save question",
                                      kChangeSeconds))
        << Log();
    game.Signal(SIGTERM);
    ExpectCleanEnd(game);
}

TEST_F(GamePlay, PlaysTheFirstExperimentOfTheGameLab)
{
    if (!CopyGameLab()) GTEST_SKIP() << "the game lab is not built";
    START_GAME_AT_MENU(game, client);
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
    // The board's stock, "01", stamped under its entry: black bars on cream cards.
    const SBox stock = {kPartsBarFirst.x - 25, kPartsBarFirst.y + 10, kPartsBarFirst.x + 40, kPartsBarFirst.y + 50};
    EXPECT_GT(CountIn(board, stock, IsDigitBar), 25) << "the stock's digits are not drawn";
    EXPECT_GT(CountIn(board, stock, IsCardFace), 150);
    // No hinge line through the small cards, which would read "01" as a theta
    // and a plus: no row is dark across most of the two cards.
    int nCardLeft = stock.x1, nCardRight = stock.x0;
    for (int x = stock.x0; x < stock.x1; ++x) {
        if (CountIn(board, {x, stock.y0, x + 1, stock.y1}, IsCardFace) < 3) continue;
        nCardLeft = std::min(nCardLeft, x);
        nCardRight = std::max(nCardRight, x + 1);
    }
    ASSERT_GT(nCardRight - nCardLeft, 10) << "no stock cards found";
    for (int y = stock.y0; y < stock.y1; ++y)
        EXPECT_LT(CountIn(board, {nCardLeft, y, nCardRight, y + 1}, IsDarkerThanCard), (nCardRight - nCardLeft) * 3 / 5)
            << "a line crosses the stock digits at row " << y;
    // The pointer resting on the parts bar's board: its name shows.
    MoveTo(kPartsBarFirst);
    playtest::Sleep(1.5);
    client.Screenshot().WritePng(ShotPath("level_01_parts_bar.png"));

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
    EndOnSigterm(game);
    // Ended over the level-done dialog: the solve is in the game lab on disk all the same.
    CWorldContent lab;
    lab.SetDirectory(m_dir.File("data/labs/").c_str());
    lab.SetExtension(".cml");
    char header[CWorldContent::kHeaderSize];
    ASSERT_GT(lab.Read("morv", header, sizeof(header), kScriptKey), 0);
    EXPECT_TRUE(lab.GetChunk(0)->IsPassed());
    EXPECT_FALSE(lab.GetChunk(1)->IsPassed());
}

// The first three experiments of the game lab, solved as a player solves
// them: each part taken from the parts bar and put down by mouse, S to run,
// "next" in the level-done dialog. No certificate follows the first three
// (the first comes after the eleventh of 45), so the fourth starts.
TEST_F(GamePlay, SolvesTheFirstThreeExperimentsByMouse)
{
    if (!CopyGameLab()) GTEST_SKIP() << "the game lab is not built";
    START_GAME_AT_MENU(game, client);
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
        ASSERT_NO_FATAL_FAILURE(CloseTaskTextOnStart(kExperimentLine, nSolved + 1));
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
    EndOnSigterm(game);
}

// The first certificate of the game lab follows its eleventh experiment (the
// 45 experiments give one after every 11.25): chosen in the start-level
// dialog, solved by mouse, "next" shows the certificate, a click goes on to
// the twelfth experiment.
TEST_F(GamePlay, TheEleventhExperimentSolvedGivesTheFirstCertificate)
{
    if (!CopyGameLab()) GTEST_SKIP() << "the game lab is not built";
    START_GAME_AT_MENU(game, client);

    ASSERT_NO_FATAL_FAILURE(StartTheListedExperiment(client, 11, "certificate_choose.png"));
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
    EndOnSigterm(game);
}

// Where the task says "zum gelben Stern", the star stands on the board before
// the run (the goal zone itself is hidden on the game side) and goes while
// the run is on: experiment 3 chosen in the start-level dialog, its task text
// closed, the star over its zone at (-1.3, -1.0) shows yellow; S hides it.
TEST_F(GamePlay, TheStarOverAHiddenGoalZoneShowsBeforeTheRun)
{
    if (!CopyGameLab()) GTEST_SKIP() << "the game lab is not built";
    START_GAME_AT_MENU(game, client);

    ASSERT_NO_FATAL_FAILURE(StartTheListedExperiment(client, 3));
    MoveTo({300, 600});
    playtest::Sleep(1.0);
    const SScreenPoint star = ProjectBoardPoint(-1.3f, -1.0f);
    // Yellow: red and green strong, blue weak.
    const auto yellowAround = [&](const playtest::SPicture& p) {
        int nYellow = 0;
        for (int y = star.y - 12; y <= star.y + 12; ++y) {
            for (int x = star.x - 12; x <= star.x + 12; ++x) {
                const uint32_t c = p.At(x, y);
                const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
                nYellow += r > 140 && g > 110 && b < r / 2;
            }
        }
        return nYellow;
    };
    const playtest::SPicture before =
        WaitForPicture(client, [&](const playtest::SPicture& p) { return yellowAround(p) > 40; }, kChangeSeconds);
    before.WritePng(ShotPath("zone_goal_star.png"));
    EXPECT_GT(yellowAround(before), 40) << Log();

    PressKey("s");
    const playtest::SPicture running =
        WaitForPicture(client, [&](const playtest::SPicture& p) { return yellowAround(p) < 5; }, kChangeSeconds);
    running.WritePng(ShotPath("zone_goal_star_running.png"));
    EXPECT_LT(yellowAround(running), 5) << Log();
    EndOnSigterm(game);
}

// The start menu's high score shows its digits on the counter's cards (six
// noughts for a lab without a score): across the middle of the cards the
// dark strokes of the digits stand out from the white.
TEST_F(GamePlay, TheStartMenusHighScoreShowsItsDigits)
{
    START_GAME_AT_MENU(game, client);
    const playtest::SPicture menu = client.Screenshot();
    menu.WritePng(ShotPath("start_menu_high_score.png"));
    // The counter's six digits stand from x 0.9 to 1.525 at y -1.45, z -0.3.
    const SScreenPoint first = ProjectMenuPoint(0.84f, -1.45f, -0.3f);
    const SScreenPoint last = ProjectMenuPoint(1.585f, -1.45f, -0.3f);
    int nStrokes = 0;
    bool bDark = false;
    for (int x = first.x; x <= last.x; ++x) {
        const uint32_t c = menu.At(x, first.y);
        const bool bNow = ((c >> 16) & 0xFF) < 90 && ((c >> 8) & 0xFF) < 90 && (c & 0xFF) < 90;
        nStrokes += bNow && !bDark;
        bDark = bNow;
    }
    // Each nought crosses the middle line twice.
    EXPECT_GE(nStrokes, 10) << "dark strokes across the high score's cards";
    EndOnSigterm(game);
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

TEST_F(GamePlay, EndsCleanlyWhenAnotherProgramDestroysTheWindow)
{
    START_GAME_AT_MENU(game, client);
    const std::string window = WindowId();
    ASSERT_FALSE(window.empty());
    // The X window goes away under the game: no close request, no question.
    Xdotool("windowclose " + window);
    ExpectCleanEnd(game);
    EXPECT_NE(Log().find("the window was destroyed from outside"), std::string::npos) << Log();
}

// The window destroyed from outside while a placed part is unsaved: nobody
// can be asked, so the game ends cleanly with the work in a recovery copy
// beside the lab, and the lab as it was saved.
TEST_F(GamePlay, AWindowDestroyedFromOutsideKeepsTheUnsavedWorkBesideTheLab)
{
    START_GAME_AT_MENU(game, client);
    Click(kEditorNote);
    playtest::Sleep(1.0);
    Click(kNewExperimentButton);
    MoveTo({300, 400});
    playtest::Sleep(1.0);
    const std::string labPath = m_dir.File("data/labs/Mein Labor.cml");
    const std::string lab = testsupport::ReadFileBytes(labPath);
    ASSERT_FALSE(lab.empty()) << "the first visit makes the lab";
    const playtest::SPicture board = client.Screenshot();
    Click(kCrateEntry);
    Click(kFreePlace);
    Click(kFreePlace, 3);
    MoveTo({300, 600});
    ShotOfChange(client, board, kFreePlace, 30, 0.1, "window_lost_placed.png");

    Xdotool("windowclose " + WindowId());
    ExpectCleanEnd(game);
    EXPECT_EQ(lab, testsupport::ReadFileBytes(labPath)) << "the lab is as it was saved";
    EXPECT_NE(Log().find("The unsaved work is kept in"), std::string::npos) << Log();
    EXPECT_GT(testsupport::ReadFileBytes(labPath + ".recovery").size(), lab.size());
}

TEST_F(GamePlay, ClosingTheWindowWithAnUnsavedPartAsksToSaveAndTheNextStartHasThePart)
{
    playtest::SPicture placed;
    {
        START_GAME_AT_MENU(game, client);
        OpenANewExperimentInTheLab();
        const playtest::SPicture board = client.Screenshot();
        PutACrateOnTheBoard();
        placed = ShotOfChange(client, board, kFreePlace, 30, 0.1, "close_placed.png");

        // The window manager's close button: the save question, and the game stays.
        ASSERT_NO_FATAL_FAILURE(CloseTheWindowToTheSaveQuestion(client));
        ShotOfChange(client, placed, kWindowMiddle, 150, 0.2, "close_save_question.png");
        playtest::Sleep(1.0);
        EXPECT_FALSE(game.HasExited()) << "the question holds the end up";

        // A name and Return: saved, and then the game ends.
        Xdotool("type --delay 120 ' Kiste'");
        playtest::Sleep(0.5);
        PressKey("Return");
        ExpectCleanEnd(game);
    }
    ASSERT_TRUE(fs::exists(m_dir.File("data/labs/Mein Labor.cml"))) << Log();

    // The next start: the saved experiment opened from the list shows the crate.
    std::filesystem::remove(m_dir.File("Contraptions.log"));
    START_GAME_AT_MENU(game, client);
    Click(kEditorNote);
    playtest::Sleep(1.0);
    const playtest::SPicture list = client.Screenshot();
    list.WritePng(ShotPath("close_restart_list.png"));
    Click(kFirstExperimentRow);
    Click(kOpenExperimentButton);
    MoveTo({300, 600});
    const playtest::SPicture reopened = WaitForPicture(
        client, [&](const playtest::SPicture& p) { return DifferenceAround(p, placed, kFreePlace, 30) < 0.05; },
        kChangeSeconds);
    reopened.WritePng(ShotPath("close_restart_part.png"));
    EXPECT_LT(DifferenceAround(reopened, placed, kFreePlace, 30), 0.05) << Log();
    EndOnSigterm(game);
}

TEST_F(GamePlay, AnsweringNoToTheCloseQuestionEndsTheGameWithoutSaving)
{
    START_GAME_AT_MENU(game, client);
    OpenANewExperimentInTheLab();
    const std::string lab = testsupport::ReadFileBytes(m_dir.File("data/labs/Mein Labor.cml"));
    ASSERT_FALSE(lab.empty()) << "the first visit makes the lab";
    PutACrateOnTheBoard();
    playtest::Sleep(0.5);

    ASSERT_NO_FATAL_FAILURE(CloseTheWindowToTheSaveQuestion(client));
    playtest::Sleep(1.0);
    Click(kSaveQuestionNo);
    ExpectCleanEnd(game);
    EXPECT_EQ(lab, testsupport::ReadFileBytes(m_dir.File("data/labs/Mein Labor.cml"))) << "nothing was saved";
}

// The window manager's close button brings the save question once: one
// "Abbrechen" gives the board back and the game plays on; a later close asks
// again.
TEST_F(GamePlay, CancellingTheCloseQuestionOnceGivesTheBoardBack)
{
    START_GAME_AT_MENU(game, client);
    OpenANewExperimentInTheLab();
    const playtest::SPicture board = client.Screenshot();
    PutACrateOnTheBoard();
    const playtest::SPicture placed = ShotOfChange(client, board, kFreePlace, 30, 0.1, "close_cancel_placed.png");

    ASSERT_NO_FATAL_FAILURE(CloseTheWindowToTheSaveQuestion(client));
    ShotOfChange(client, placed, kWindowMiddle, 150, 0.2, "close_cancel_question.png");
    Click(kSaveQuestionCancel);
    MoveTo({300, 600});
    const playtest::SPicture back = WaitForPicture(
        client, [&](const playtest::SPicture& p) { return DifferenceAround(p, placed, kWindowMiddle, 150) < 0.05; },
        kChangeSeconds);
    back.WritePng(ShotPath("close_cancel_board.png"));
    EXPECT_LT(DifferenceAround(back, placed, kWindowMiddle, 150), 0.05) << "no second question after one cancel";
    EXPECT_FALSE(game.HasExited());

    // Closed once more: the question is back, and "Nein" ends the game.
    client.RequestClose(std::stoul(WindowId()));
    ShotOfChange(client, back, kWindowMiddle, 150, 0.2, "close_cancel_asked_again.png");
    Click(kSaveQuestionNo);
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

// The lab editor's context ring by mouse: a crate placed, the pointer kept
// still on it opens the ring round it, its turn button turns the crate, and
// Delete takes the selected crate off the board again.
TEST_F(GamePlay, TheContextRingOpensOnAPlacedPartAndTurnsItAndDeleteRemovesIt)
{
    START_GAME_AT_MENU(game, client);
    OpenANewExperimentInTheLab();
    const playtest::SPicture board = client.Screenshot();

    Click(kCrateEntry);
    MoveTo(kFreePlace);
    playtest::Sleep(0.5);
    Click(kFreePlace);
    MoveTo({300, 600});
    const playtest::SPicture placed = ShotOfChange(client, board, kFreePlace, 30, 0.1, "ring_crate_placed.png");

    // The ring's eight buttons lie 0.75 round the crate; the turn buttons
    // are the second (clockwise) and the last, 45 degrees off the top.
    MoveTo(kFreePlace);
    const SScreenPoint ringTop = ProjectBoardPoint(-1.5f, 1.75f);
    const playtest::SPicture ring = ShotOfChange(client, placed, ringTop, 12, 0.2, "context_ring.png");
    const SScreenPoint turnRight = ProjectBoardPoint(-1.5f + 0.53f, 1.0f + 0.53f);
    Click(turnRight);
    MoveTo({300, 600});
    playtest::Sleep(1.0);
    const playtest::SPicture turned = client.Screenshot();
    turned.WritePng(ShotPath("ring_crate_turned.png"));
    EXPECT_GT(DifferenceAround(turned, placed, kFreePlace, 30), 0.02) << Log();

    // The crate is still selected: Delete removes it, the board is bare again.
    PressKey("Delete");
    const playtest::SPicture gone = WaitForPicture(
        client, [&](const playtest::SPicture& p) { return DifferenceAround(p, board, kFreePlace, 30) < 0.05; },
        kChangeSeconds);
    gone.WritePng(ShotPath("ring_crate_deleted.png"));
    EXPECT_LT(DifferenceAround(gone, board, kFreePlace, 30), 0.05) << Log();
    EndOnSigterm(game);
}

// The lab's ring round a crate as a child sees it: the usable buttons in
// their own colours and shaded (the steel lock grey metal, not a white disc),
// the one under the pointer brighter, the greyed switch plainly darker than
// them. Each button is measured on its left half, clear of the pointer's
// arrow, by its brightest channel (a full red is as bright as a full white).
TEST_F(GamePlay, TheLabRingShowsUsableButtonsShadedHoveredBrighterAndGreyedDark)
{
    START_GAME_AT_MENU(game, client);
    OpenANewExperimentInTheLab();
    const playtest::SPicture board = client.Screenshot();
    Click(kCrateEntry);
    MoveTo(kFreePlace);
    playtest::Sleep(0.5);
    Click(kFreePlace);
    MoveTo({300, 600});
    const playtest::SPicture placed = ShotOfChange(client, board, kFreePlace, 30, 0.1, "looks_crate_placed.png");
    MoveTo(kFreePlace);
    // Clockwise from the top, 0.75 round the crate: delete, turn, flip,
    // switch, target, goal, lock, turn.
    const auto Button = [](int k) {
        const float fAngle = 6.2831853f * static_cast<float>(k) / 8.0f;
        return ProjectBoardPoint(-1.5f + 0.75f * std::sin(fAngle), 1.0f + 0.75f * std::cos(fAngle));
    };
    const playtest::SPicture ring = ShotOfChange(client, placed, Button(4), 12, 0.2, "ring_looks.png");
    struct SLook {
        int nMean, nLow, nHigh;
    };
    const auto Look = [](const playtest::SPicture& p, SScreenPoint at) {
        SLook look = {0, 255, 0};
        int nSum = 0, nCount = 0;
        for (int y = at.y - 10; y <= at.y + 10; y += 2) {
            for (int x = at.x - 10; x <= at.x - 2; x += 2, ++nCount) {
                const uint32_t c = p.At(x, y);
                const int nBright = std::max({Red(c), Green(c), Blue(c)});
                nSum += nBright;
                look.nLow = std::min(look.nLow, nBright);
                look.nHigh = std::max(look.nHigh, nBright);
            }
        }
        look.nMean = nSum / nCount;
        return look;
    };
    const SLook lock = Look(ring, Button(6)), greyed = Look(ring, Button(3));
    EXPECT_LT(lock.nMean, 200) << "the steel lock is not white";
    EXPECT_GT(lock.nHigh - lock.nLow, 40) << "the steel lock is shaded";
    const uint32_t off = ring.At(Button(3).x - 6, Button(3).y);
    EXPECT_LT(std::max({Red(off), Green(off), Blue(off)}) - std::min({Red(off), Green(off), Blue(off)}), 24)
        << "the greyed switch has no colour";
    for (int k : {0, 1, 2, 4, 5, 6, 7}) {
        SCOPED_TRACE(k);
        EXPECT_LT(greyed.nMean + 20, Look(ring, Button(k)).nMean) << "greyed is darker than usable";
    }

    // The flip button under the pointer lights up; leaving it, it is as before.
    MoveTo(Button(2));
    const int nFlip = Look(ring, Button(2)).nMean;
    const playtest::SPicture hovered = WaitForPicture(
        client, [&](const playtest::SPicture& p) { return Look(p, Button(2)).nMean > nFlip + 15; }, kChangeSeconds);
    hovered.WritePng(ShotPath("ring_looks_hovered.png"));
    EXPECT_GT(Look(hovered, Button(2)).nMean, nFlip + 15);
    EXPECT_NEAR(Look(hovered, Button(0)).nMean, Look(ring, Button(0)).nMean, 3) << "only the hovered one";
    EndOnSigterm(game);
}

// The rubber band dragged over a placed crate in the lab is a see-through red
// veil: each place under it keeps about half of its own colour, tinted red,
// so the crate and the board stay apart (an opaque band paints both the same
// pure red).
TEST_F(GamePlay, TheRubberBandTintsThePartsUnderItRedWithoutHidingThem)
{
    START_GAME_AT_MENU(game, client);
    OpenANewExperimentInTheLab();
    const playtest::SPicture board = client.Screenshot();
    Click(kCrateEntry);
    MoveTo(kFreePlace);
    playtest::Sleep(0.5);
    Click(kFreePlace);
    MoveTo({300, 600});
    const playtest::SPicture placed = ShotOfChange(client, board, kFreePlace, 30, 0.1, "band_crate_placed.png");

    const SScreenPoint from = ProjectBoardPoint(-2.6f, 2.1f);
    const SScreenPoint to = ProjectBoardPoint(-0.4f, -0.1f);
    MoveTo(from);
    Xdotool("mousedown 1");
    playtest::Sleep(0.3);
    for (int i = 1; i <= 4; ++i)
        MoveTo({from.x + (to.x - from.x) * i / 4, from.y + (to.y - from.y) * i / 4});
    const SScreenPoint onBoard = ProjectBoardPoint(-2.4f, 1.9f);
    const playtest::SPicture band = ShotOfChange(client, placed, onBoard, 6, 0.5, "rubber_band.png");
    Xdotool("mouseup 1");

    for (SScreenPoint at : {kFreePlace, onBoard}) {
        SCOPED_TRACE(std::to_string(at.x) + "," + std::to_string(at.y));
        const uint32_t before = placed.At(at.x, at.y), under = band.At(at.x, at.y);
        EXPECT_GE(Red(under), Red(before) / 2 + 0x70) << std::hex << before << " -> " << under;
        EXPECT_NEAR(Green(under), Green(before) / 2, 12) << std::hex << before << " -> " << under;
        EXPECT_NEAR(Blue(under), Blue(before) / 2, 12) << std::hex << before << " -> " << under;
    }
    EndOnSigterm(game);
}

// --- The bottom row's tooltips and the keys of a question box ------------------------------

namespace {

// The buttons of the board's bottom row (the button board at (1.85, -2.8),
// the buttons 0.17 in front of the board, 0.42 apart in x and 0.48 in y).
struct SRowButton {
    const char* pszNode;
    float fX, fY;
};
SScreenPoint RowButton(const SRowButton& button)
{
    return ProjectPoint(kBoardEyeZ, 1.85f + button.fX, -2.8f + button.fY, -0.17f);
}
const SRowButton kEditorRow[] = {
    {"mo_button_save", -0.63f, 0.24f},    {"mo_button_load", -0.21f, 0.24f},
    {"mo_button_rename", 0.21f, 0.24f},   {"mo_button_clear", 0.63f, 0.24f},
    {"mo_button_level_properties", -0.63f, -0.24f}, {"mo_button_options", -0.21f, -0.24f},
    {"mo_button_exit", 0.21f, -0.24f},
};
const SRowButton kGameRow[] = {
    {"mo_button_reset", -0.21f, 0.24f},
    {"mo_button_instructions", 0.21f, 0.24f},
    {"mo_button_options", -0.21f, -0.24f},
    {"mo_button_exit_game", 0.21f, -0.24f},
    // Left of the lever: the run light and the gravity sign.
    {"tmo_element_bars_signal", -1.8f, 0.0f},
    {"tmo_element_bars_oscillator", -1.25f, 0.0f},
};
constexpr const char* kToolTipLine = "Game: the tooltip of \"";

} // namespace

// The pointer rests on each button of the bottom row (and on the run light
// and the gravity sign beside the lever), in the lab and in an experiment:
// each shows its own text from the string table (not a text
// that only happens to be found inside its name).
TEST_F(GamePlay, EveryBottomRowButtonShowsItsOwnTooltip)
{
    if (!CopyGameLab()) GTEST_SKIP() << "the game lab is not built";
    CStringTable strings;
    ASSERT_GT(strings.LoadStrings((m_dir.Path() / "scripts/strings/main.txt").string().c_str()), 0);
    START_GAME_AT_MENU(game, client);

    auto restOn = [&](const SRowButton& button, const char* pszShot) {
        SCOPED_TRACE(button.pszNode);
        const std::string line = std::string(kToolTipLine) + button.pszNode + "\" shows \"";
        MoveTo({300, 600});
        MoveTo(RowButton(button));
        ASSERT_TRUE(WaitForCount(line, 1, kChangeSeconds)) << Log();
        const std::string log = Log();
        const size_t nAt = log.rfind(line) + line.size();
        const std::string shown = log.substr(nAt, log.find('"', nAt) - nAt);
        const char* pszOwn = strings.GetExactString(button.pszNode);
        ASSERT_NE(nullptr, pszOwn) << "no text of its own in the string table";
        EXPECT_EQ(pszOwn, shown);
        if (pszShot) client.Screenshot().WritePng(ShotPath(pszShot));
    };

    // The first experiment: its description is closed first.
    Click(kNewGameNote);
    ASSERT_NO_FATAL_FAILURE(CloseTaskTextOnStart(kExperimentLine));
    for (const SRowButton& button : kGameRow)
        restOn(button, std::string(button.pszNode) == "mo_button_reset" ? "tooltip_game_reset.png" : nullptr);

    // Back to the start menu ("Ja" to the exit question), then the lab: its
    // list opens first; "new" closes it on a new experiment.
    const playtest::SPicture board = client.Screenshot();
    Click(RowButton(kGameRow[3]));
    PressKey("Return");
    ASSERT_GT(WaitForPicture(
                  client, [&](const playtest::SPicture& p) { return p.Difference(board) > 0.3; }, kChangeSeconds)
                  .Difference(board),
              0.3)
        << "the start menu did not come back" << Log();
    playtest::Sleep(1.0);
    Click(kEditorNote);
    playtest::Sleep(1.0);
    Click(kNewExperimentButton);
    for (const SRowButton& button : kEditorRow)
        restOn(button, std::string(button.pszNode) == "mo_button_save" ? "tooltip_lab_save.png" : nullptr);
    EndOnSigterm(game);
}

// On the game side the board is dragged out of the parts bar onto the floor
// of the board (pressed on its entry, let go there) and the pointer rests on
// it: the ring opens above the bottom panel, not behind it. What a child
// cannot do here (switch, target, goal) is greyed and tells nothing when
// pointed at; delete stays red and tells its name.
TEST_F(GamePlay, TheGameSideRingRisesAboveTheFloorAndGreysWhatCannotBeUsed)
{
    if (!CopyGameLab()) GTEST_SKIP() << "the game lab is not built";
    START_GAME_AT_MENU(game, client);
    Click(kNewGameNote);
    ASSERT_NO_FATAL_FAILURE(CloseTaskTextOnStart(kExperimentLine));
    playtest::Sleep(1.0);
    const playtest::SPicture board = client.Screenshot();

    const float fBoardX = 1.0f, fBoardY = -1.9f;
    const SScreenPoint floorPlace = ProjectBoardPoint(fBoardX, fBoardY);
    MoveTo(kPartsBarFirst);
    Xdotool("mousedown 1");
    playtest::Sleep(0.3);
    for (int i = 1; i <= 5; ++i) {
        const float t = static_cast<float>(i) / 5.0f;
        MoveTo({kPartsBarFirst.x + static_cast<int>((floorPlace.x - kPartsBarFirst.x) * t),
                kPartsBarFirst.y + static_cast<int>((floorPlace.y - kPartsBarFirst.y) * t)});
    }
    // The game reads where the pointer is when it sees the button up: it
    // stays there for a few frames.
    Xdotool("mouseup 1");
    playtest::Sleep(0.4);
    MoveTo({300, 300});
    const playtest::SPicture laid = ShotOfChange(client, board, floorPlace, 30, 0.03, "ring_game_side_laid.png");

    // The ring's eight buttons lie 0.75 round its middle, which stands clear
    // of the panel (its edge at y -2.2) by the ring's reach; the first at the
    // top, then clockwise: delete, turn, flip, switch, target, goal, lock, turn.
    MoveTo(floorPlace);
    const float fRingY = -2.2f + 0.75f + 0.3f;
    const auto Button = [&](int k) {
        const float fAngle = 6.2831853f * static_cast<float>(k) / 8.0f;
        return ProjectPoint(kBoardEyeZ, fBoardX + 0.75f * std::sin(fAngle), fRingY + 0.75f * std::cos(fAngle), -0.05f);
    };
    const playtest::SPicture ring = ShotOfChange(client, laid, Button(4), 12, 0.2, "context_ring_game_side.png");
    const auto Spread = [&](SScreenPoint at) {
        const uint32_t c = ring.At(at.x, at.y);
        return std::max({Red(c), Green(c), Blue(c)}) - std::min({Red(c), Green(c), Blue(c)});
    };
    const uint32_t del = ring.At(Button(0).x, Button(0).y);
    EXPECT_GT(Red(del), Green(del) + 60) << "delete is red";
    for (int k : {3, 4, 5, 6}) {
        SCOPED_TRACE(k);
        EXPECT_LT(Spread(Button(k)), 24) << "greyed";
    }
    // The steel lock button is greyed as the plastic ones are, not shining
    // white: about as bright round its middle as the goal button.
    const auto Brightness = [&](SScreenPoint at) {
        int nSum = 0, nCount = 0;
        for (int y = at.y - 10; y <= at.y + 10; y += 2) {
            for (int x = at.x - 10; x <= at.x + 10; x += 2, ++nCount) {
                const uint32_t c = ring.At(x, y);
                nSum += (Red(c) + Green(c) + Blue(c)) / 3;
            }
        }
        return nSum / nCount;
    };
    EXPECT_LT(std::abs(Brightness(Button(6)) - Brightness(Button(5))), 30)
        << Brightness(Button(6)) << " against " << Brightness(Button(5));
    // The lowest button (target) is drawn, not hidden behind the panel.
    EXPECT_GT(DifferenceAround(ring, laid, Button(4), 12), 0.2);

    const std::string goalLine = std::string(kToolTipLine) + "mo_button_context_goal\" shows";
    const std::string deleteLine = std::string(kToolTipLine) + "mo_button_context_delete\" shows";
    MoveTo(Button(5));
    playtest::Sleep(2.0);
    MoveTo(Button(0));
    EXPECT_TRUE(WaitForCount(deleteLine, 1, kChangeSeconds)) << Log();
    EXPECT_EQ(std::string::npos, Log().find(goalLine)) << "a greyed button tells nothing";
    EXPECT_FALSE(game.HasExited());
    game.Signal(SIGTERM);
    ExpectCleanEnd(game);
}

// Experiments whose missing piece is a connection, solved by mouse as a
// player connects: the coil, belt or plug taken from the parts bar, a click
// on the first part's tag, the free end drawn to the pointer while it is
// carried, a click on the second part's tag, then S. The tags' places are
// the parts' places in the game lab plus the tags' offsets in their models.
TEST_F(GamePlay, ExperimentsWithABeltACableAndARopeAreSolvedByConnectingByMouse)
{
    if (!CopyGameLab()) GTEST_SKIP() << "the game lab is not built";
    struct SLink {
        float fFromX, fFromY, fToX, fToY;
    };
    struct SExperiment {
        int nNumber;
        const char* pszName;
        std::vector<SLink> aLinks;
    };
    const SExperiment aExperiments[] = {
        // The wheel on its hinge to the first gear: a belt round both hubs.
        {17, "belt", {{-2.3f, 0.9f, -1.1f, 0.3f}}},
        // The battery's pole to the switch, the switch's other pole to the bulb.
        {21, "cable", {{-2.33f, -2.08f, -1.37f, -2.14f}, {-1.03f, -2.14f, 0.48f, -2.17f}}},
        // The balloon's string to the nail's block.
        {41, "rope", {{-0.4f, -1.76f, -0.89f, -2.1f}}},
    };
    // The start-level list shows 16 rows; its scroll-down button moves it by
    // a page of 15, never past the last row. Marked passed, every experiment
    // of the lab is listed.
    const SScreenPoint scrollDown = {232 + 300 + 80, 94 + 462 + 13};
    constexpr int kShownRows = 16;
    CWorldContent lab;
    std::vector<char> header(CWorldContent::kHeaderSize);
    lab.SetDirectory((m_dir.Path() / "data" / "labs").string().append("/").c_str());
    lab.SetExtension(".cml");
    ASSERT_GT(lab.Read("morv", header.data(), CWorldContent::kHeaderSize, kScriptKey), 0);
    const int nListed = lab.GetChunkCount();
    ASSERT_GE(nListed, 41);
    for (const SExperiment& experiment : aExperiments) {
        SCOPED_TRACE(experiment.pszName);
        // Each game writes its own log: the last one's lines must not count.
        fs::remove(m_dir.File("Contraptions.log"));
        START_GAME_AT_MENU(game, client);
        // The list offers the experiments in blocks of 25 as they are passed:
        // the start menu's hidden keys mark them all passed.
        Xdotool("keydown Control_L Shift_L m");
        playtest::Sleep(0.3);
        Xdotool("keyup m Shift_L Control_L");
        playtest::Sleep(0.3);
        OpenTheStartLevelList();
        const int nIndex = experiment.nNumber - 1;
        int nTop = 0;
        while (nIndex - nTop >= kShownRows) {
            nTop = std::min(nTop + kShownRows - 1, nListed - kShownRows);
            Click(scrollDown);
        }
        Click(StartLevelRow(nIndex - nTop));
        ASSERT_NO_FATAL_FAILURE(StartTheChosenExperiment(experiment.nNumber));
        playtest::Sleep(1.0);

        Click(PartsBarEntry(0));
        const std::string prefix = std::string("connect_") + experiment.pszName;
        for (size_t k = 0; k < experiment.aLinks.size(); ++k) {
            const SLink& link = experiment.aLinks[k];
            // Carried above the first tag, then the end taken there and carried up again.
            const SScreenPoint above = ProjectBoardPoint(link.fFromX, link.fFromY + 1.2f);
            const SScreenPoint between = ProjectBoardPoint(link.fFromX, link.fFromY + 0.5f);
            MoveTo(above);
            const playtest::SPicture before = client.Screenshot();
            Click(ProjectBoardPoint(link.fFromX, link.fFromY));
            MoveTo(above);
            const std::string shot = prefix + "_carried_" + std::to_string(k) + ".png";
            ShotOfChange(client, before, between, 40, 0.01, shot.c_str());
            Click(ProjectBoardPoint(link.fToX, link.fToY));
        }
        MoveTo({300, 600});
        playtest::Sleep(0.5);
        client.Screenshot().WritePng(ShotPath((prefix + "_connected.png").c_str()));
        PressKey("s");
        EXPECT_TRUE(WaitForCount(kLevelDoneLine, 1, kSolveSeconds)) << Log();
        client.Screenshot().WritePng(ShotPath((prefix + "_solved.png").c_str()));
        EndOnSigterm(game);
    }
}

// The exit question of an experiment ("Ja" goes back to the start menu) is
// answered by keys as people expect of a box: Tab moves to "Nein" and Enter
// presses it; Escape answers "Nein" too; Tab twice is back on "Ja", which
// Enter presses. The board takes keys again after each answer.
TEST_F(GamePlay, TabEnterAndEscapeAnswerTheExitQuestion)
{
    if (!CopyGameLab()) GTEST_SKIP() << "the game lab is not built";
    START_GAME_AT_MENU(game, client);
    ASSERT_NO_FATAL_FAILURE(StartANewGame());
    const playtest::SPicture board = client.Screenshot();
    const SScreenPoint exit = RowButton(kGameRow[3]);

    // Opens the question; answers the picture with the box.
    auto ask = [&](const char* pszShot) {
        Click(exit);
        MoveTo({300, 600});
        return ShotOfChange(client, board, kWindowMiddle, 120, 0.2, pszShot);
    };
    // The box is gone and the board shows again, still in the experiment.
    auto expectAnsweredNo = [&](const char* pszShot) {
        const playtest::SPicture after = WaitForPicture(
            client,
            [&](const playtest::SPicture& p) { return DifferenceAround(p, board, kWindowMiddle, 120) < 0.05; },
            kChangeSeconds);
        after.WritePng(ShotPath(pszShot));
        EXPECT_LT(DifferenceAround(after, board, kWindowMiddle, 120), 0.05) << "the box is still open";
        playtest::Sleep(1.0);
        EXPECT_LT(client.Screenshot().Difference(board), 0.1) << "the answer was Ja: the board is gone";
    };

    const playtest::SPicture asked = ask("exit_question.png");
    PressKey("Tab");
    // The focus look moved from "Ja" to "Nein".
    ShotOfChange(client, asked, kWindowMiddle, 120, 0.005, "exit_question_tab.png");
    PressKey("Return");
    expectAnsweredNo("exit_question_tab_return.png");

    ask("exit_question_again.png");
    PressKey("Escape");
    expectAnsweredNo("exit_question_escape.png");

    ask("exit_question_third.png");
    PressKey("Tab");
    PressKey("Tab");
    PressKey("Return");
    const playtest::SPicture menu = WaitForPicture(
        client, [&](const playtest::SPicture& p) { return p.Difference(board) > 0.3; }, kChangeSeconds);
    menu.WritePng(ShotPath("exit_question_yes.png"));
    EXPECT_GT(menu.Difference(board), 0.3) << "Tab twice is back on Ja: the start menu comes";
    EndOnSigterm(game);
}

namespace {

// The experiment list's import button (at 440, 322 in the dialog).
const SScreenPoint kImportButton = {182 + 440 + 90, 94 + 322 + 16};
// The file dialog (scripts/gui/fileopen.vsc: at 232, 84; its list at 48, 104
// with rows 22 pixels high; OK at 80, 526, 180 x 32).
SScreenPoint FileRow(int nRow) { return {232 + 48 + 120, 84 + 104 + 11 + 22 * nRow}; }
const SScreenPoint kFileOk = {232 + 80 + 90, 84 + 526 + 16};
// A message box with yes and no centres its two 120-pixel buttons 20 apart
// on the window: "no" is the right one. Its height follows its text.
constexpr int kMessageBoxNoX = 512 + 10 + 60;

// The experiments of a lab file: names and payloads.
std::vector<std::pair<std::string, std::vector<uint8_t>>> ReadLab(const std::string& folder, const char* pszLab,
                                                                   const char* pszExtension = ".cml")
{
    CWorldContent content;
    content.SetDirectory(folder.c_str());
    content.SetExtension(pszExtension);
    char header[CWorldContent::kHeaderSize];
    content.Read(pszLab, header, sizeof(header), kScriptKey);
    std::vector<std::pair<std::string, std::vector<uint8_t>>> experiments;
    for (int i = 0; i < content.GetChunkCount(); ++i)
        experiments.emplace_back(content.GetChunk(i)->GetName(), gametest::Payload(*content.GetChunk(i)));
    return experiments;
}

} // namespace

// An older exported copy of an experiment the lab holds is imported through
// the experiment list's file dialog: the game asks before anything is
// replaced, and "Nein" keeps the newer work beside the imported copy.
TEST_F(GamePlay, ImportingAnOlderCopyOfAnExperimentAsksFirst)
{
    const std::string labs = m_dir.File("data/labs/");
    const std::vector<uint8_t> newer = gametest::MakeRecord("newer work", "Neu", 0);
    const std::vector<uint8_t> older = gametest::MakeRecord("older copy", "Alt", 0);
    {
        CWorldContent content;
        content.SetDirectory(labs.c_str());
        content.SetExtension(".cml");
        content.AddChunk("Kugelbahn")->AppendData(newer.data(), static_cast<int>(newer.size()));
        const gametest::SHeader header;
        ASSERT_GT(content.Write("Mein Labor", header.bytes, CWorldContent::kHeaderSize, kScriptKey), 0);
        fs::create_directories(m_dir.Path() / "data" / "experiments");
        CWorldChunk copy;
        copy.SetName("Kugelbahn");
        copy.AppendData(older.data(), static_cast<int>(older.size()));
        ASSERT_GT(content.ExportChunk(m_dir.File("data/experiments/Kugelbahn.cme").c_str(), &copy, header.bytes,
                                      CWorldContent::kHeaderSize, kScriptKey),
                  0);
    }
    START_GAME_AT_MENU(game, client);
    const playtest::SPicture menu = client.Screenshot();

    // The editor note opens the lab with its experiment list; its import
    // button the file dialog in the experiments folder, where the copy is
    // the row below the way up.
    Click(kEditorNote);
    const playtest::SPicture list = WaitForPicture(
        client, [&](const playtest::SPicture& p) { return p.Difference(menu) > 0.3; }, kChangeSeconds);
    list.WritePng(ShotPath("import_list.png"));
    Click(kImportButton);
    const playtest::SPicture files = ShotOfChange(client, list, FileRow(1), 100, 0.05, "import_files.png");
    Click(FileRow(1));
    Click(kFileOk);
    ASSERT_TRUE(playtest::WaitForText(m_dir.File("Contraptions.log"), "is in the lab already: the player is asked",
                                      kChangeSeconds))
        << Log();
    ShotOfChange(client, files, kWindowMiddle, 100, 0.05, "import_asks.png");
    // Asked, nothing is replaced yet.
    auto experiments = ReadLab(labs, "Mein Labor");
    ASSERT_EQ(1u, experiments.size());
    EXPECT_EQ(newer, experiments[0].second);

    // "Nein": down the right button's column until the box takes the answer.
    for (int y = kWindowMiddle.y; y < 700 && Log().find("Kugelbahn 2") == std::string::npos; y += 8)
        Click({kMessageBoxNoX, y});
    ASSERT_TRUE(playtest::WaitForText(m_dir.File("Contraptions.log"), "'Kugelbahn 2'", kChangeSeconds)) << Log();
    client.Screenshot().WritePng(ShotPath("import_kept_both.png"));
    experiments = ReadLab(labs, "Mein Labor");
    ASSERT_EQ(2u, experiments.size());
    EXPECT_EQ("Kugelbahn", experiments[0].first);
    EXPECT_EQ(newer, experiments[0].second);
    EXPECT_EQ("Kugelbahn 2", experiments[1].first);
    EXPECT_EQ(older, experiments[1].second);

    EndOnSigterm(game);
}

namespace {

// The experiment list's open button (at 440, 70 in the dialog) and its rows
// (the list at 48, 80, rows 22 pixels high).
const SScreenPoint kOpenButton = {182 + 440 + 90, 94 + 70 + 16};
const SScreenPoint kBackButton = {182 + 440 + 90, 94 + 503 + 16};
SScreenPoint ExperimentRow(int nRow) { return {182 + 48 + 120, 94 + 80 + 11 + 22 * nRow}; }

} // namespace

// An experiment whose stored record was damaged (one byte flipped) is chosen
// in the experiment list: the player is told in a box, the board is not
// replaced, and the lab on disk is left as it was.
TEST_F(GamePlay, ADamagedExperimentIsToldAndLeftAsItWas)
{
    const fs::path gameLab = fs::path(testsupport::RunDir()) / "data" / "labs" / "morv.cml";
    if (!fs::exists(gameLab)) GTEST_SKIP() << "the game lab is not built";
    const std::string labs = m_dir.File("data/labs/");
    {
        CWorldContent shipped;
        shipped.SetDirectory((gameLab.parent_path().string() + "/").c_str());
        shipped.SetExtension(".cml");
        char header[CWorldContent::kHeaderSize];
        ASSERT_GT(shipped.Read("morv", header, sizeof(header), kScriptKey), 0);
        std::vector<uint8_t> record = gametest::Payload(*shipped.GetChunk(0));
        record[record.size() / 2] ^= 0x01;
        CWorldContent content;
        content.SetDirectory(labs.c_str());
        content.SetExtension(".cml");
        content.AddChunk("Kaputt")->AppendData(record.data(), static_cast<int>(record.size()));
        const gametest::SHeader own;
        ASSERT_GT(content.Write("Mein Labor", own.bytes, CWorldContent::kHeaderSize, kScriptKey), 0);
    }
    const std::string before = testsupport::ReadFileBytes(m_dir.File("data/labs/Mein Labor.cml"));
    START_GAME_AT_MENU(game, client);
    const playtest::SPicture menu = client.Screenshot();
    Click(kEditorNote);
    const playtest::SPicture list = WaitForPicture(
        client, [&](const playtest::SPicture& p) { return p.Difference(menu) > 0.3; }, kChangeSeconds);
    Click(ExperimentRow(0));
    Click(kOpenButton);
    ASSERT_TRUE(playtest::WaitForText(m_dir.File("Contraptions.log"), "cannot be read; it is left as it is",
                                      kChangeSeconds))
        << Log();
    const playtest::SPicture told =
        ShotOfChange(client, list, kWindowMiddle, 100, 0.05, "damaged_experiment_told.png");
    // Behind the box the list stays open for another choice.
    EXPECT_LT(DifferenceAround(told, list, kBackButton, 20), 0.05);
    EXPECT_EQ(std::string::npos, Log().find("Game: experiment 1 \"Kaputt\" starts"));

    EndOnSigterm(game);
    EXPECT_EQ(before, testsupport::ReadFileBytes(m_dir.File("data/labs/Mein Labor.cml")));
}

// The child's lab with one byte of its format tag flipped: the editor note
// opens the lab with both experiments rescued, the damaged file lies beside
// it untouched, the developer's line with the garbled tag goes to the log
// only, and the notices stay short and German.
TEST_F(GamePlay, ALabWithADamagedFormatTagKeepsItsExperiments)
{
    if (!CopyGameLab()) GTEST_SKIP() << "the game lab is not built";
    const std::string labs = m_dir.File("data/labs/");
    const std::string labPath = labs + "Mein Labor.cml";
    {
        CWorldContent content;
        content.SetDirectory(labs.c_str());
        content.SetExtension(".cml");
        for (const char* pszName : {"Rampe", "Wippe"}) {
            const std::vector<uint8_t> record = gametest::MakeRecord(std::string("stream ") + pszName, pszName, 0);
            content.AddChunk(pszName)->AppendData(record.data(), static_cast<int>(record.size()));
        }
        const gametest::SHeader own;
        ASSERT_GT(content.Write("Mein Labor", own.bytes, CWorldContent::kHeaderSize, kScriptKey), 0);
    }
    // The tag's third character: behind the count, name and score fields and
    // the header field's key.
    constexpr size_t K = sizeof(kScriptKey) - 1;
    std::string damaged = testsupport::ReadFileBytes(labPath);
    const size_t nTag = 4 * K + 88 + CWorldContent::kTagOffset + 2;
    damaged[nTag] = static_cast<char>(damaged[nTag] ^ 0x01);
    testsupport::WriteFileBytes(labPath, damaged);

    START_GAME_AT_MENU(game, client);
    const playtest::SPicture menu = client.Screenshot();
    Click(kEditorNote);
    const playtest::SPicture list = WaitForPicture(
        client, [&](const playtest::SPicture& p) { return p.Difference(menu) > 0.3; }, kChangeSeconds);
    list.WritePng(ShotPath("damaged_lab_tag_notices.png"));
    // The notices against the same screen once they have gone: they show
    // at the top left, below the title "(-/2)" and clear of the tab icons.
    playtest::Sleep(8.0);
    const playtest::SPicture gone = client.Screenshot();
    gone.WritePng(ShotPath("damaged_lab_tag_notices_gone.png"));
    const auto Changed = [&](int x0, int y0, int x1, int y1) {
        int nAll = 0, nDiffer = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x, ++nAll) nDiffer += list.At(x, y) != gone.At(x, y);
        return static_cast<double>(nDiffer) / nAll;
    };
    EXPECT_GT(Changed(16, 30, 540, 140), 0.02) << "the notices are shown";
    EXPECT_EQ(0.0, Changed(0, 0, 1024, 22)) << "the title's row is free";
    EXPECT_EQ(0.0, Changed(556, 22, 1000, 72)) << "the tab icons are free";
    EXPECT_NE(std::string::npos, Log().find("Laboratory \"Mein Labor\" has wrong format: \"0."));
    EXPECT_EQ(damaged, testsupport::ReadFileBytes(labPath + ".bak"));
    const auto experiments = ReadLab(labs, "Mein Labor");
    ASSERT_EQ(2u, experiments.size()) << Log();
    EXPECT_EQ("Rampe", experiments[0].first);
    EXPECT_EQ(gametest::MakeRecord("stream Wippe", "Wippe", 0), experiments[1].second);
    EndOnSigterm(game);
}

namespace {

const SScreenPoint kRenameButton = {182 + 440 + 90, 94 + 154 + 16};

} // namespace

// The experiment list of the lab: a row whose highlight was clicked off
// leaves nothing to open, so "Öffnen" keeps the list and starts nothing;
// "Umbenennen" on a chosen row asks for the new name (the old one selected,
// typing replaces it), and the lab on disk holds it.
TEST_F(GamePlay, TheExperimentListOpensNothingUnchosenAndRenames)
{
    const std::string labs = m_dir.File("data/labs/");
    const std::vector<uint8_t> record = gametest::MakeRecord("ramp", "Rampe", 0);
    {
        CWorldContent content;
        content.SetDirectory(labs.c_str());
        content.SetExtension(".cml");
        content.AddChunk("Kugelbahn")->AppendData(record.data(), static_cast<int>(record.size()));
        const gametest::SHeader header;
        ASSERT_GT(content.Write("Mein Labor", header.bytes, CWorldContent::kHeaderSize, kScriptKey), 0);
    }
    START_GAME_AT_MENU(game, client);
    const playtest::SPicture menu = client.Screenshot();
    // A click lost on a busy machine is given again, as a player would.
    playtest::SPicture list = menu;
    for (int nTry = 0; nTry < 3 && list.Difference(menu) <= 0.3; ++nTry) {
        Click(kEditorNote);
        list = WaitForPicture(
            client, [&](const playtest::SPicture& p) { return p.Difference(menu) > 0.3; }, kChangeSeconds);
    }
    ASSERT_GT(list.Difference(menu), 0.3) << "the lab's experiment list opens" << Log();

    // Chosen, then clicked off below the last row: the highlight goes.
    Click(ExperimentRow(0));
    const playtest::SPicture chosen = ShotOfChange(client, list, ExperimentRow(0), 20, 0.1, "list_row_chosen.png");
    Click(ExperimentRow(8));
    const playtest::SPicture off = ShotOfChange(client, chosen, ExperimentRow(0), 20, 0.1, "list_row_off.png");
    Click(kOpenButton);
    playtest::Sleep(2.0);
    const playtest::SPicture after = client.Screenshot();
    after.WritePng(ShotPath("list_open_unchosen.png"));
    EXPECT_LT(DifferenceAround(after, off, kBackButton, 20), 0.05) << "the list stays";
    EXPECT_LT(DifferenceAround(after, off, ExperimentRow(0), 20), 0.05) << "and shows its row as it was";
    EXPECT_EQ(std::string::npos, Log().find("Game: experiment 1 ")) << Log();

    // Renamed: the box opens with the old name selected, so the new one is
    // typed straight over it, then Return.
    Click(ExperimentRow(0));
    Click(kRenameButton);
    ShotOfChange(client, after, kWindowMiddle, 100, 0.05, "list_rename_box.png");
    Xdotool("type --delay 120 'Wippe'");
    playtest::Sleep(0.5);
    PressKey("Return");
    std::vector<std::pair<std::string, std::vector<uint8_t>>> experiments;
    for (int i = 0; i < 40; ++i) {
        experiments = ReadLab(labs, "Mein Labor");
        if (experiments.size() == 1 && experiments[0].first == "Wippe") break;
        playtest::Sleep(0.25);
    }
    client.Screenshot().WritePng(ShotPath("list_renamed.png"));
    ASSERT_EQ(1u, experiments.size()) << Log();
    EXPECT_EQ("Wippe", experiments[0].first) << Log();
    EXPECT_EQ(record, experiments[0].second);

    EndOnSigterm(game);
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
    START_GAME_AT_MENU(game, client);

    // The list shows 16 rows of the 45 experiments; scrolled to its end the
    // 36th is row 6. Its scroll-down button moves it by a page of 15, never
    // past the last row: two clicks reach the end, a third is to spare.
    OpenTheStartLevelList();
    const SScreenPoint scrollDown = {232 + 300 + 80, 94 + 462 + 13};
    for (int i = 0; i < 3; ++i) Click(scrollDown);
    Click(StartLevelRow(36 - 1 - (45 - 16)));
    client.Screenshot().WritePng(ShotPath("fuse_choose.png"));
    ASSERT_NO_FATAL_FAILURE(StartTheChosenExperiment(36));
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
    EndOnSigterm(game);
}

namespace {

// The lines of the first block of that name in a level text, up to its first
// nested block (its own values, not its children's).
std::string OwnLinesOfBlock(const std::string& text, const std::string& name)
{
    size_t nAt = 0;
    while ((nAt = text.find(name, nAt)) != std::string::npos) {
        const size_t nEnd = nAt + name.size();
        const bool bWhole = (nAt == 0 || std::isspace(static_cast<unsigned char>(text[nAt - 1]))) &&
                            nEnd < text.size() && std::isspace(static_cast<unsigned char>(text[nEnd]));
        if (bWhole) break;
        nAt = nEnd;
    }
    if (nAt == std::string::npos) return "";
    const size_t nOpen = text.find('{', nAt);
    if (nOpen == std::string::npos) return "";
    const size_t nNested = text.find('{', nOpen + 1);
    const size_t nClose = text.find('}', nOpen + 1);
    return text.substr(nOpen + 1, std::min(nNested, nClose) - nOpen - 1);
}

// The three numbers after a key ("ROT xyz", "SCAL") in a block's lines; false
// when the key is not there (the template's value is kept).
bool VectorOfKey(const std::string& lines, const std::string& key, float afValue[3])
{
    const size_t nAt = lines.find(key + " ");
    if (nAt == std::string::npos) return false;
    std::string rest = lines.substr(nAt + key.size(), lines.find('\n', nAt) - nAt - key.size());
    std::replace(rest.begin(), rest.end(), ',', ' ');
    return std::sscanf(rest.c_str(), "%f %f %f", &afValue[0], &afValue[1], &afValue[2]) == 3;
}

int CountOf(const std::string& text, const std::string& word)
{
    int n = 0;
    for (size_t nAt = text.find(word); nAt != std::string::npos; nAt = text.find(word, nAt + word.size())) ++n;
    return n;
}

} // namespace

// A small contraption built in the lab editor by mouse: a billiard ball and
// a board from the element bar, a bomb and a blowtorch, and a fuse of three
// points laid to the bomb (a screenshot shows the cord while it is laid); two
// nails and a rope from the bar laid nail to nail (drawn on to the pointer
// while its end is carried); the pointer rests on the blowtorch until its
// ring opens, whose buttons turn it and flip it. S runs it and stops it, and the
// board's save button stores the experiment under a name typed into the
// input box: the stored experiment holds the rope and the turned, flipped
// blowtorch.
TEST_F(GamePlay, BuildsAContraptionWithAFuseInTheLabEditorRunsAndSavesIt)
{
    START_GAME_AT_MENU(game, client);
    OpenANewExperimentInTheLab();
    const std::string labFile = m_dir.File("data/labs/Mein Labor.cml");
    const std::string savedBefore = testsupport::ReadFileBytes(labFile);

    // Element-bar entries: the bar at x 3.86 shown 0.4 low; keys 1, 3 and 9
    // open the tabs of the board, the balls and the fire parts.
    struct SPart {
        const char* pszTabKey;
        float fEntryY;   // the entry's height in its tab
        float fX, fY;    // where it is put down
    };
    auto putDown = [&](const SPart& part) {
        SCOPED_TRACE(part.pszTabKey);
        PressKey(part.pszTabKey);
        playtest::Sleep(1.0);
        Click(ProjectBoardPoint(3.86f, part.fEntryY - 0.4f));
        Click(ProjectBoardPoint(part.fX, part.fY));
        Click(ProjectBoardPoint(part.fX, part.fY), 3);
        MoveTo({300, 300});
    };
    // The blowtorch (the last of the heat tab, key 8), turned and flipped
    // below, sits clear of the others so that its ring's buttons lie on the
    // bare board; the fire tab comes last, for the fuse's coil.
    constexpr float kTorchX = 0.2f, kTorchY = 0.6f;
    const SPart aParts[] = {{"3", 0.27f, -2.6f, 1.4f},
                            {"1", 2.02f, -2.2f, 0.6f},
                            {"8", -0.78f, kTorchX, kTorchY},
                            {"9", 0.82f, 1.0f, -2.05f}};
    for (const SPart& part : aParts) putDown(part);
    const playtest::SPicture built = client.Screenshot();
    built.WritePng(ShotPath("lab_contraption_parts.png"));

    // The fuse coil (the fire tab's first entry) and three points to the bomb.
    Click(ProjectBoardPoint(3.86f, 2.53f - 0.4f));
    Click(ProjectBoardPoint(-1.2f, -1.2f));
    Click(ProjectBoardPoint(0.0f, -0.8f));
    MoveTo(ProjectBoardPoint(0.95f, -1.9f));
    playtest::Sleep(0.5);
    ShotOfChange(client, built, ProjectBoardPoint(-0.6f, -1.0f), 30, 0.02, "lab_fuse_laying.png");
    Click(ProjectBoardPoint(0.95f, -1.9f));
    Click(ProjectBoardPoint(-3.0f, 2.5f), 3);
    MoveTo({300, 300});
    playtest::Sleep(0.5);
    const playtest::SPicture fused = client.Screenshot();
    fused.WritePng(ShotPath("lab_contraption_fuse.png"));

    // Two nails from the connector tab (key "-", the nail at 0.52 in it), and
    // the rope's coil (its first entry): a click on the first nail takes the
    // rope's end, which runs on to the pointer, a click on the second lays it.
    constexpr float kNailY = 1.9f, kNailAX = 1.2f, kNailBX = 2.7f;
    for (float fX : {kNailAX, kNailBX}) putDown({"minus", 0.82f, fX, kNailY});
    const playtest::SPicture nails = client.Screenshot();
    nails.WritePng(ShotPath("lab_contraption_nails.png"));
    Click(ProjectBoardPoint(3.86f, 2.47f - 0.4f));
    MoveTo(ProjectBoardPoint(kNailAX, kNailY));
    playtest::Sleep(0.5);
    Click(ProjectBoardPoint(kNailAX, kNailY));
    MoveTo(ProjectBoardPoint(2.0f, 0.9f));
    playtest::Sleep(0.5);
    ShotOfChange(client, nails, ProjectBoardPoint(1.6f, 1.4f), 20, 0.02, "lab_contraption_rope_carried.png");
    MoveTo(ProjectBoardPoint(kNailBX, kNailY));
    playtest::Sleep(0.5);
    Click(ProjectBoardPoint(kNailBX, kNailY));
    // Rested on the bare board, clear of every part, the pointer opens no ring.
    const SScreenPoint bare = ProjectBoardPoint(-0.8f, 2.3f);
    MoveTo(bare);
    const SScreenPoint ropeMiddle = ProjectBoardPoint(0.5f * (kNailAX + kNailBX), kNailY - 0.1f);
    const playtest::SPicture roped = ShotOfChange(client, nails, ropeMiddle, 30, 0.02, "lab_contraption_rope.png");
    // Nothing is left in the hand: the pointer over the bare board draws no coil.
    MoveTo(ProjectBoardPoint(2.0f, 0.9f));
    playtest::Sleep(0.5);
    EXPECT_LT(DifferenceAround(client.Screenshot(), roped, ProjectBoardPoint(1.6f, 1.4f), 20), 0.02)
        << "a rope still hangs from the pointer" << Log();
    MoveTo(bare);
    playtest::Sleep(0.5);

    // The pointer rests on the blowtorch until its ring opens round it; the
    // second button (45 degrees clockwise off the top) turns it, the third
    // (right of it) flips it. Each is seen on the board.
    const SScreenPoint torch = ProjectBoardPoint(kTorchX, kTorchY);
    const SScreenPoint ringTop = ProjectBoardPoint(kTorchX, kTorchY + 0.75f);
    auto pressOnRing = [&](SScreenPoint button, const playtest::SPicture& before, const char* pszRing,
                           const char* pszAfter) {
        MoveTo(torch);
        ShotOfChange(client, before, ringTop, 12, 0.2, pszRing);
        Click(button);
        MoveTo(bare);
        playtest::Sleep(1.0);
        const playtest::SPicture after = client.Screenshot();
        after.WritePng(ShotPath(pszAfter));
        EXPECT_LT(DifferenceAround(after, before, ringTop, 12), 0.1) << pszAfter << ": the ring stays open";
        return after;
    };
    const playtest::SPicture turned = pressOnRing(ProjectBoardPoint(kTorchX + 0.53f, kTorchY + 0.53f), roped,
                                                  "lab_contraption_ring.png", "lab_contraption_turned.png");
    EXPECT_GT(DifferenceAround(turned, roped, torch, 30), 0.05) << "the blowtorch did not turn" << Log();
    const playtest::SPicture flipped = pressOnRing(ProjectBoardPoint(kTorchX + 0.75f, kTorchY), turned,
                                                   "lab_contraption_ring_again.png", "lab_contraption_flipped.png");
    EXPECT_GT(DifferenceAround(flipped, turned, torch, 30), 0.05) << "the blowtorch did not flip" << Log();
    const playtest::SPicture laid = flipped;
    laid.WritePng(ShotPath("lab_contraption.png"));

    // S runs it (the ball falls from where it was put), S stops it.
    const SScreenPoint ball = ProjectBoardPoint(-2.6f, 1.4f);
    PressKey("s");
    ShotOfChange(client, laid, ball, 20, 0.1, "lab_contraption_running.png");
    PressKey("s");
    playtest::Sleep(1.0);

    // The board's save button (the editor side of the button board) asks for a
    // name; the one it proposes is selected, so the typed name replaces it.
    Click(ProjectPoint(kBoardEyeZ, 1.85f - 0.63f, -2.8f + 0.24f, -0.17f));
    playtest::Sleep(1.0);
    client.Screenshot().WritePng(ShotPath("lab_contraption_save.png"));
    Xdotool("type Zuendschnur");
    playtest::Sleep(0.3);
    PressKey("Return");
    playtest::Sleep(1.0);
    EXPECT_NE(savedBefore, testsupport::ReadFileBytes(labFile)) << Log();
    EndOnSigterm(game);
    // The lab holds the experiment under the typed name, nothing before it.
    CWorldContent content;
    content.SetDirectory((m_dir.Path() / "data" / "labs").string().append("/").c_str());
    content.SetExtension(".cml");
    uint8_t aHeader[CWorldContent::kHeaderSize] = {};
    ASSERT_GT(content.Read("Mein Labor", aHeader, CWorldContent::kHeaderSize, kScriptKey), 0);
    const CWorldChunk* pSaved = nullptr;
    for (int i = 0; i < content.GetChunkCount(); ++i)
        if (std::string(content.GetChunk(i)->GetName()) == "Zuendschnur") pSaved = content.GetChunk(i);
    ASSERT_NE(nullptr, pSaved);
    // Its record: the two nails joined by the rope (the nails are the only
    // parts with a linked tag, numbered 0 and 1; each end stores its link),
    // and the blowtorch stored turned and flipped (mirrored in x).
    leveltest::SRecordParts record;
    ASSERT_TRUE(leveltest::SplitRecord(gametest::Payload(*pSaved), pSaved->IsWideText(), &record));
    const std::string text = leveltest::ExpandStream(record.stream);
    EXPECT_EQ(2, CountOf(text, "tmo_rope_nail\r\n")) << text;
    ASSERT_FALSE(record.links.empty()) << "no rope stored";
    EXPECT_LE(record.links.size(), 2u);
    for (const leveltest::SLink& link : record.links) {
        EXPECT_EQ(0, std::min(link.nObject, link.nOtherObject));
        EXPECT_EQ(1, std::max(link.nObject, link.nOtherObject));
    }
    const std::string torchLines = OwnLinesOfBlock(text, "tmo_heat_blowtorch");
    float afTurn[3] = {}, afScale[3] = {};
    ASSERT_TRUE(VectorOfKey(torchLines, "ROT xyz", afTurn)) << text;
    EXPECT_GT(std::fabs(afTurn[2]), 0.1f) << torchLines;
    ASSERT_TRUE(VectorOfKey(torchLines, "SCAL", afScale)) << text;
    EXPECT_LT(afScale[0], 0.0f) << torchLines;
}

// --- What the player sees move ----------------------------------------------------------------

namespace {

// The start menu: the burner's flame above its tag (the burner at (1.1,
// -0.97, -0.1), the tag 0.24 above), the left pipe's outlet where the steam
// leaves (-1.17, -1.17, -0.05), the valve lever below its hub, and the lab
// score's six cards.
const SScreenPoint kBurnerFlame = ProjectMenuPoint(1.1f, -0.63f, -0.1f);
const SScreenPoint kSteamOutlet = ProjectMenuPoint(-1.17f, -1.17f, -0.05f);
const SScreenPoint kValveLever = ProjectMenuPoint(0.45f, -1.3f, -0.25f);
const SScreenPoint kBurnerTube = ProjectMenuPoint(1.08f, -1.33f, -0.1f);
const SBox kSteamCloud = {kSteamOutlet.x - 110, kSteamOutlet.y - 40, kSteamOutlet.x - 10, kSteamOutlet.y + 30};
const SBox kLabScoreCards = {695, 680, 862, 722};
// From the first card's left edge to the last card's right edge.
constexpr int kHingeLeft = 702;
constexpr int kHingeRight = 858;
// The bluish pixels of the whole flame in the box over the burner (about
// 2000; a flame half behind a note leaves about 900).
constexpr int kWholeFlame = 1400;
// The "L" of "Labor des Professors", the title right-aligned at x 1.6 over the blueprint.
const SBox kTitleFirstLetter = {498, 168, 524, 206};
bool IsTitleWhite(uint32_t c) { return std::min({Red(c), Green(c), Blue(c)}) > 215; }

} // namespace

// The start menu as a child sees it: the burner burns with a whole blue flame, the
// lab score's small flip cards show their digits, the valve lever pushed down
// lets steam blow out of the left pipe and pushed up again stops it; a click
// on the burner puts its flame out.
TEST_F(GamePlay, StartMenuBurnsBlowsSteamOnTheLeverAndShowsItsScore)
{
    // With the game lab in place the menu shows as a child meets it, without
    // the notice that the lab could not be loaded over the scene.
    if (!CopyGameLab()) GTEST_SKIP() << "the game lab is not built";
    START_GAME_AT_MENU(game, client);
    MoveTo({900, 420});
    const playtest::SPicture menu = client.Screenshot();
    EXPECT_EQ(Log().find("konnte nicht geladen"), std::string::npos) << "the menu shows a load notice";
    menu.WritePng(ShotPath("start_menu_flame.png"));
    EXPECT_GT(CountIn(menu, BoxAround(kBurnerFlame, 40, 50), IsBluish), 40) << "no flame over the burner";
    // The flame shows whole, not half hidden behind a note: its brightest of
    // a few frames fills a good part of the box over the burner.
    int nWholeFlame = CountIn(menu, BoxAround(kBurnerFlame, 40, 50), IsBluish);
    for (int i = 0; i < 4 && nWholeFlame <= kWholeFlame; ++i) {
        playtest::Sleep(0.1);
        nWholeFlame = std::max(nWholeFlame, CountIn(client.Screenshot(), BoxAround(kBurnerFlame, 40, 50), IsBluish));
    }
    EXPECT_GT(nWholeFlame, kWholeFlame) << "the flame is partly hidden";
    // The lab's title shows from its first letter (the zeppelin may pass in front for a moment).
    const playtest::SPicture title = WaitForPicture(
        client, [&](const playtest::SPicture& p) { return CountIn(p, kTitleFirstLetter, IsTitleWhite) > 60; },
        kChangeSeconds);
    EXPECT_GT(CountIn(title, kTitleFirstLetter, IsTitleWhite), 60) << "the title's first letter is hidden";
    // Blank white cards have neither: the digits' bars on the cream faces.
    EXPECT_GT(CountIn(menu, kLabScoreCards, IsDigitBar), 300) << "the lab score's digits are not drawn";
    EXPECT_GT(CountIn(menu, kLabScoreCards, IsCardFace), 1000);
    // The cards' hinge reads as one thin axle across the whole counter, not
    // as a grey stroke through each digit: one row dark nearly all along,
    // its neighbours two rows away not.
    int nHingeRow = -1;
    for (int y = kLabScoreCards.y0; y < kLabScoreCards.y1 && nHingeRow < 0; ++y) {
        if (CountIn(menu, {kHingeLeft, y, kHingeRight, y + 1}, IsDigitBar) > (kHingeRight - kHingeLeft) * 4 / 5)
            nHingeRow = y;
    }
    ASSERT_GE(nHingeRow, 0) << "no dark hinge runs across the lab score's cards";
    for (int y : {nHingeRow - 2, nHingeRow + 3})
        EXPECT_LT(CountIn(menu, {kHingeLeft, y, kHingeRight, y + 1}, IsDigitBar), (kHingeRight - kHingeLeft) / 2)
            << "the hinge is a broad band at row " << y;
    const int nSteamBefore = CountIn(menu, kSteamCloud, IsSteamGrey);

    Click(kValveLever);
    MoveTo({900, 420});
    const playtest::SPicture steam = WaitForPicture(
        client, [&](const playtest::SPicture& p) { return CountIn(p, kSteamCloud, IsSteamGrey) > nSteamBefore + 400; },
        kChangeSeconds);
    steam.WritePng(ShotPath("start_menu_steam.png"));
    EXPECT_GT(CountIn(steam, kSteamCloud, IsSteamGrey), nSteamBefore + 400) << "no steam after the lever went down";

    Click(kValveLever);
    MoveTo({900, 420});
    const playtest::SPicture calm = WaitForPicture(
        client, [&](const playtest::SPicture& p) { return CountIn(p, kSteamCloud, IsSteamGrey) < nSteamBefore + 50; },
        kChangeSeconds);
    EXPECT_LT(CountIn(calm, kSteamCloud, IsSteamGrey), nSteamBefore + 50) << "the steam blows on with the lever up";

    // A click on the burner puts its flame out: the blue was the flame's.
    const int nFlame = CountIn(menu, BoxAround(kBurnerFlame, 40, 50), IsBluish);
    Click(kBurnerTube);
    MoveTo({900, 420});
    const playtest::SPicture out = WaitForPicture(
        client, [&](const playtest::SPicture& p) { return CountIn(p, BoxAround(kBurnerFlame, 40, 50), IsBluish) < nFlame / 4; },
        kChangeSeconds);
    EXPECT_LT(CountIn(out, BoxAround(kBurnerFlame, 40, 50), IsBluish), nFlame / 4) << "the flame burns on";
    EndOnSigterm(game);
}

namespace {

// A lab of one experiment: an electric arc on a battery, and on the floor a
// bulb behind a switch that is on, their cables plugged.
constexpr const char* kArcExperiment =
    "name Der Blitz\n"
    "text Die Batterie gibt dem Lichtbogen Strom.\n"
    "time 60\n"
    "gravity earth\n"
    "part shelf tmo_board 0.5 -0.6\n"
    "part arc tmo_power_arc 0.0 -0.29\n"
    "part battery tmo_power_battery 1.0 -0.39\n"
    "part battery2 tmo_power_battery -2.6 -2.08\n"
    "part switch tmo_power_switch -1.2 -2.16 state 1\n"
    "part bulb tmo_power_bulb 0.4 -2.04\n"
    "part bucket tmo_bucket 3.0 -2.078 goal\n"
    "cable battery arc.Power01\n"
    "cable battery2 switch.Power01\n"
    "cable switch.Power02 bulb\n";
const SBox kBulbHalo = BoxAround(ProjectBoardPoint(0.4f, -1.9f), 45, 35);
// The arc's spark jumps between the tips of its horns (0.105 beside and 0.175
// above the arc) and bows up over them; the professor stands in front of the
// right panel's empty lower part. (The bucket's goal keeps the run going.)
const SBox kArcBolt = BoxAround(ProjectBoardPoint(0.0f, -0.05f), 50, 31);
const SBox kArcTips[] = {BoxAround(ProjectBoardPoint(-0.105f, -0.115f), 7, 7),
                         BoxAround(ProjectBoardPoint(0.105f, -0.115f), 7, 7)};
const SBox kProfessor = {850, 330, 1024, 660};
// What a child reads there must stay free: the board's lower left with the
// battery and the switch, and the score counters below it.
const SBox kLowerLeftAndCounters = {0, 420, 440, 740};
bool IsCoatBlue(uint32_t c) { return Blue(c) > Red(c) + 50 && Blue(c) > 150 && Green(c) > Red(c); }
bool IsSkin(uint32_t c)
{
    return Red(c) > 200 && Green(c) > 140 && Green(c) < 215 && Blue(c) > 110 && Blue(c) < 185 &&
           Red(c) - Blue(c) > 45 && Green(c) - Blue(c) > 15;
}

std::string LabBuilder() { return std::string(TEST_BINARY_DIR) + "/tools/labgen/labgen"; }

} // namespace

// A lab whose one experiment has a powered arc and bulb: the professor walks
// in and speaks its introduction (his mouth, head and body move from frame to
// frame), and once the run starts the arc's blue-white bolt flickers over it
// and the bulb shines.
TEST_F(GamePlay, TheProfessorSpeaksTheArcDrawsItsBoltAndTheBulbShines)
{
    if (!fs::exists(LabBuilder())) GTEST_SKIP() << "labgen is not built";
    const fs::path description = m_dir.Path() / "arc.txt";
    std::ofstream(description) << kArcExperiment;
    const std::string command = LabBuilder() + " \"" + m_dir.Path().string() + "\" \"" +
                                (m_dir.Path() / "intro").string() + "\" \"" + description.string() + "\" >/dev/null";
    ASSERT_EQ(0, std::system(command.c_str()));
    START_GAME_AT_MENU(game, client);
    Click(kNewGameNote);
    ASSERT_TRUE(WaitForCount(kExperimentLine, 1, kChangeSeconds)) << Log();

    // He speaks: between two frames a moment apart his figure has moved.
    playtest::Sleep(1.0);
    const playtest::SPicture speaking = client.Screenshot();
    playtest::Sleep(0.3);
    const playtest::SPicture later = client.Screenshot();
    speaking.WritePng(ShotPath("professor_speaking.png"));
    EXPECT_GT(ChangedIn(speaking, later, kProfessor), 200) << "the professor stands still while he speaks";
    // A friendly scientist, not a white figure: a sky-blue coat and a face of skin colour.
    EXPECT_GT(CountIn(speaking, kProfessor, IsCoatBlue), 5000) << "the professor wears no coloured coat";
    EXPECT_GT(CountIn(speaking, kProfessor, IsSkin), 500) << "the professor shows no face";
    // (The battery there shows a few hundred pixels of its own blue.)
    EXPECT_LT(CountIn(speaking, kLowerLeftAndCounters, IsCoatBlue), 1500)
        << "the professor covers the board's lower left or the counters";

    Click(kCloseDescription);
    MoveTo({300, 600});
    playtest::Sleep(1.0);
    const playtest::SPicture before = client.Screenshot();
    const int nBefore = CountIn(before, kArcBolt, IsBoltLight);
    // Before the run nothing powers the arc: no spark at its tips.
    for (const SBox& tip : kArcTips)
        EXPECT_LE(CountIn(before, tip, IsBoltLight), 15) << "a spark before the run at x " << tip.x0;
    PressKey("s");
    const playtest::SPicture bolt = WaitForPicture(
        client, [&](const playtest::SPicture& p) { return CountIn(p, kArcBolt, IsBoltLight) > nBefore + 100; },
        kChangeSeconds);
    bolt.WritePng(ShotPath("arc_lightning.png"));
    EXPECT_GT(CountIn(bolt, kArcBolt, IsBoltLight), nBefore + 100) << "no bolt over the powered arc";
    // A spark, not an arch floating above: in every frame, however high it
    // bows, it touches both horns' tips.
    for (int i = 0; i < 6; ++i) {
        const playtest::SPicture frame = i == 0 ? bolt : client.Screenshot();
        for (const SBox& tip : kArcTips)
            EXPECT_GT(CountIn(frame, tip, IsBoltLight), 15) << "the spark misses the tip at x " << tip.x0;
        playtest::Sleep(0.17);
    }
    // The bulb with power shines: a warm halo round its glass.
    const int nDark = CountIn(before, kBulbHalo, IsGlow);
    const playtest::SPicture lit = WaitForPicture(
        client, [&](const playtest::SPicture& p) { return CountIn(p, kBulbHalo, IsGlow) > nDark + 300; }, kChangeSeconds);
    lit.WritePng(ShotPath("bulb_lit.png"));
    EXPECT_GT(CountIn(lit, kBulbHalo, IsGlow), nDark + 300) << "the powered bulb does not shine";
    EndOnSigterm(game);
}

namespace {

// The candle is the first entry of the element bar's eighth tab (key 8), at
// 2.42 in its bar (shown 0.4 low); its glow stands 0.1 above.
const SBox kCandleGlowInBar = BoxAround(ProjectBoardPoint(3.86f, 2.42f - 0.4f + 0.1f), 22, 24);
const SBox kCandleGlowInHand = BoxAround(ProjectBoardPoint(-1.5f, 1.3f), 22, 24);

} // namespace

// A burning candle glows and flickers where the child finds it in the
// element bar, and still when it is carried in the hand over the board.
TEST_F(GamePlay, CandlesGlowAndFlickerInTheBarAndInTheHand)
{
    START_GAME_AT_MENU(game, client);
    OpenANewExperimentInTheLab();
    PressKey("8");
    playtest::Sleep(1.5);

    struct SPlace {
        const char* pszShot;
        SBox glow;
    };
    const SPlace places[] = {{"candle_in_bar.png", kCandleGlowInBar}, {"candle_in_hand.png", kCandleGlowInHand}};
    for (const SPlace& place : places) {
        SCOPED_TRACE(place.pszShot);
        if (&place != places) {
            Click(kCrateEntry);
            MoveTo(kFreePlace);
            playtest::Sleep(0.5);
        }
        const playtest::SPicture first = client.Screenshot();
        first.WritePng(ShotPath(place.pszShot));
        // The glow flickers: its brightest of a few frames counts.
        int nGlow = CountIn(first, place.glow, IsGlow);
        for (int i = 0; i < 5 && nGlow <= 40; ++i) {
            playtest::Sleep(0.15);
            nGlow = std::max(nGlow, CountIn(client.Screenshot(), place.glow, IsGlow));
        }
        EXPECT_GT(nGlow, 40) << "no glow over the candle";
        // The flame flickers: a few frames later the glow is another.
        int nChanged = 0;
        for (int i = 0; i < 5 && nChanged <= 30; ++i) {
            playtest::Sleep(0.15);
            nChanged = ChangedIn(first, client.Screenshot(), place.glow);
        }
        EXPECT_GT(nChanged, 30) << "the glow stands still";
    }
    EndOnSigterm(game);
}

namespace {

// The wind flag's entry in the tenth tab (key 0) stands at 1.21 in its bar
// (shown 0.4 low); its cloth blows out to the right of the pole's top.
const SBox kWindFlagClothInBar = BoxAround(ProjectBoardPoint(3.98f, 0.91f), 30, 24);

} // namespace

// The wind flag in its bar shows its cloth, not a bare pole: red stripes
// where the cloth flies beside the pole, as when it is carried.
TEST_F(GamePlay, TheWindFlagInItsBarShowsItsCloth)
{
    START_GAME_AT_MENU(game, client);
    OpenANewExperimentInTheLab();
    PressKey("0");
    playtest::Sleep(1.5);
    const playtest::SPicture bar = client.Screenshot();
    bar.WritePng(ShotPath("wind_flag_in_bar.png"));
    // The cloth waves: its largest of a few frames counts.
    int nCloth = CountIn(bar, kWindFlagClothInBar, IsFlagRed);
    for (int i = 0; i < 4 && nCloth <= kFlagInBar; ++i) {
        playtest::Sleep(0.1);
        nCloth = std::max(nCloth, CountIn(client.Screenshot(), kWindFlagClothInBar, IsFlagRed));
    }
    EXPECT_GT(nCloth, kFlagInBar) << "the wind flag in its bar shows no cloth";
    EndOnSigterm(game);
}

// The run light beside the lever turns while the experiment runs; stopped,
// it comes to rest facing the front as it stood before the run, not half
// turned with its white back to the child.
TEST_F(GamePlay, TheRunLightRestsFacingTheFrontAfterARun)
{
    if (!CopyGameLab()) GTEST_SKIP() << "the game lab is not built";
    START_GAME_AT_MENU(game, client);
    ASSERT_NO_FATAL_FAILURE(StartANewGame());
    const SScreenPoint light = RowButton(kGameRow[4]);
    const playtest::SPicture before = client.Screenshot();
    before.WritePng(ShotPath("run_light_before.png"));

    PressKey("s");
    ShotOfChange(client, before, light, 20, 0.1, "run_light_turning.png");
    playtest::Sleep(0.7);
    PressKey("s");
    playtest::Sleep(10.0);
    const playtest::SPicture after = client.Screenshot();
    after.WritePng(ShotPath("run_light_after.png"));
    EXPECT_LT(DifferenceAround(after, before, light, 20), 0.05) << "the light rests as it stood";
    EXPECT_FALSE(game.HasExited());

    game.Signal(SIGTERM);
    ExpectCleanEnd(game);
}

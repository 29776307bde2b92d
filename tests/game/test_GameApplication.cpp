// The application class on the headless devices: its start and shut-down
// with the configuration, the loading screen's minimum time, the frame's
// pause and activity handling, the pointer and the order of the drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/TestPaths.h"
#include "HeadlessGameFixture.h"
#include "core/CValueScript.h"
#include "core/GameKeys.h"
#include "game/CGameSettings.h"
#include "game/CLabFiles.h"
#include "game/CWorldContent.h"
#include "game/dialogs/CDlgChooseLevel.h"
#include "game/dialogs/CDlgInputBox.h"
#include "game/dialogs/CDlgMessageBox.h"
#include "gui/CWnd.h"
#include "gui/CWndDesktop.h"
#include "platform/CSoundHandler.h"
#include "simulation/CTIMLevel.h"

using gametest::CHeadlessRun;

namespace {

constexpr int kPauseKey = 197;
constexpr int kKeyP = 25;
constexpr int kKeyS = 31;

// The index of the first call starting with the text at or after nFrom; -1 when none.
int FindCall(const std::vector<std::string>& calls, const std::string& text, int nFrom = 0)
{
    for (int i = std::max(nFrom, 0); i < static_cast<int>(calls.size()); ++i) {
        if (calls[i].compare(0, text.size(), text) == 0) return i;
    }
    return -1;
}

int CountCalls(const std::vector<std::string>& calls, const std::string& text)
{
    int n = 0;
    for (const std::string& call : calls) n += call.compare(0, text.size(), text) == 0;
    return n;
}

} // namespace

TEST(GameApplication, StartsOnTheStartMenuAndWritesItsSettingsBack)
{
    SKIP_WITHOUT_RUN_DATA();
    CHeadlessRun run("game_app_start");
    ASSERT_EQ(1, run.Start()) << run.Log();
    EXPECT_TRUE(run.Game().IsHeadless());
    EXPECT_TRUE(run.Logic().IsStartMenu());
    EXPECT_EQ(&run.Game(), CGame::GetGame());
    // The configured screen and the desktop as the focus window.
    EXPECT_EQ(1024, run.Device().GetMode().nWidth);
    EXPECT_EQ(768, run.Device().GetMode().nHeight);
    ASSERT_NE(nullptr, run.Game().GetDesktop());
    EXPECT_TRUE(run.Game().GetDesktop()->HasFocus());
    EXPECT_STREQ("Desktop", run.Game().GetDesktop()->GetName());
    EXPECT_NE(nullptr, run.Game().GetMenuFont());
    const std::string log = run.Log();
    EXPECT_NE(std::string::npos, log.find("Game::Init -------- Start\r\n")) << log;
    EXPECT_NE(std::string::npos, log.find("Game::Init -------- End\r\n")) << log;
    EXPECT_EQ(std::string::npos, log.find("FAILED")) << log;
    // The empty experiment folder took its default; the player changes a setting.
    const std::string experiments = run.Game().GetPlayerFolders().GetExperimentFolder();
    EXPECT_EQ(run.File("data/experiments"), experiments);
    EXPECT_EQ(experiments, run.Game().GetSettings().GetExperimentPath());
    EXPECT_EQ(experiments, run.Game().GetExportsFolder()) << "the file dialog's first place";
    run.Game().GetSettings().Set(CGameSettings::kShadows, 1);
    run.Game().GetSettings().SetLabNameEditor("Werkstatt");
    EXPECT_EQ(1, run.Stop());
    const std::string config = run.Read("config/config.vsc");
    EXPECT_NE(std::string::npos, config.find("Shadows = 1.000000")) << config;
    EXPECT_NE(std::string::npos, config.find("IEPath = \"" + experiments + "\"")) << config;
    EXPECT_NE(std::string::npos, run.Read("config/labs.vsc").find("LabNameEditor = \"Werkstatt\""));
    EXPECT_EQ(std::string::npos, run.Read("scripts/config/config.vsc").find("Shadows = 1.000000"))
        << "the shipped settings stay as shipped";
}

TEST(GameApplication, AConfigurationThatFailedToLoadIsNeverWrittenBack)
{
    SKIP_WITHOUT_RUN_DATA();
    CHeadlessRun run("game_app_bad_config");
    // A scrambled file that fails its key check cannot be read.
    const std::string broken(64, '\x7f');
    std::filesystem::create_directories(run.File("config"));
    testsupport::WriteFileBytes(run.File("config/config.vsc"), broken);
    ASSERT_EQ(1, run.Game().CBaseGame::Init());
    EXPECT_EQ(0, run.Game().Init());
    EXPECT_EQ(1, run.Stop());
    EXPECT_EQ(broken, run.Read("config/config.vsc"));
    EXPECT_NE(std::string::npos, run.Log().find("config.vsc was not loaded: not written back")) << run.Log();
}

TEST(GameApplication, ExitRunsEveryStepAndReportsAFailedWrite)
{
    SKIP_WITHOUT_RUN_DATA();
    CHeadlessRun run("game_app_exit");
    ASSERT_EQ(1, run.Start()) << run.Log();
    // The configuration folder cannot take the temporary file any more.
    std::filesystem::remove(run.File("config/config.vsc"));
    std::filesystem::create_directory(run.File("config/config.vsc"));
    EXPECT_EQ(0, run.Game().Exit());
    EXPECT_NE(std::string::npos, run.Read("config/labs.vsc").find("LabNameGame"));
    EXPECT_EQ(nullptr, run.Game().GetGameLogic());
    EXPECT_EQ(1, run.Game().CBaseGame::Exit());
}

TEST(GameApplication, TheSplashStaysItsFiveSecondsWhileTheWindowIsPumped)
{
    SKIP_WITHOUT_RUN_DATA();
    CHeadlessRun run("game_app_loading");
    run.Game().SetLoadingMinimum(CLoadingScreen::kMinimumSeconds);
    run.SetAutoStep(0.01);
    ASSERT_EQ(1, run.Start()) << run.Log();
    EXPECT_TRUE(run.Game().GetLoadingScreen().IsMinimumTimeOver());
    EXPECT_GE(run.Now(), CLoadingScreen::kMinimumSeconds);
    EXPECT_NE(std::string::npos, run.Log().find("Game: the start menu is shown"));
}

TEST(GameApplication, ClosingTheWindowDuringTheLoadingScreenEndsTheWait)
{
    SKIP_WITHOUT_RUN_DATA();
    CHeadlessRun run("game_app_loading_quit");
    run.Game().SetLoadingMinimum(CLoadingScreen::kMinimumSeconds);
    // Every look at the clock moves it: a step small enough that the loading
    // itself, however much data it reads, stays well inside the wait.
    run.SetAutoStep(0.001);
    ASSERT_EQ(1, run.Game().CBaseGame::Init());
    run.Viewport().PostMessage(CViewportNull::kMessageQuit);
    EXPECT_EQ(1, run.Game().Init());
    EXPECT_LT(run.Now(), CLoadingScreen::kMinimumSeconds);
    EXPECT_TRUE(run.Viewport().IsQuitRequested());
    EXPECT_EQ(std::string::npos, run.Log().find("Game: the start menu is shown"));
    EXPECT_EQ(1, run.Stop());
}

TEST(GameApplication, AWindowCloseWithNothingUnsavedEndsTheMainLoopAtOnce)
{
    SKIP_WITHOUT_RUN_DATA();
    for (const int bInTheLab : {0, 1}) {
        SCOPED_TRACE(bInTheLab ? "an unchanged experiment in the lab" : "the start menu");
        CHeadlessRun run("game_app_close");
        ASSERT_EQ(1, run.Start()) << run.Log();
        if (bInTheLab) {
            ASSERT_EQ(1, run.Logic().EnterLabMode());
        }
        run.Frame();
        run.Viewport().PostMessage(CViewportNull::kMessageClose);
        // Should the close be held up, the loop still ends (after frames).
        const int nIdleBefore = run.Viewport().GetIdleCount();
        run.Viewport().SetQuitAfterIdle(20);
        run.Game().MainLoop();
        EXPECT_TRUE(run.Viewport().IsQuitRequested());
        EXPECT_EQ(nIdleBefore, run.Viewport().GetIdleCount()) << "no frame after the close";
        EXPECT_EQ(std::string::npos, run.Log().find("waits for the save question")) << run.Log();
        EXPECT_EQ(1, run.Stop());
        EXPECT_NE(std::string::npos, run.Read("config/config.vsc").find("[Config]"));
    }
}

// A signal (as from "kill" or Ctrl-C) is the window's close button: with
// unsaved editor work the save question opens and the lab stays as saved; a
// second signal keeps the work in a recovery copy beside the lab (the saved
// lab plus the unsaved experiment), leaves the lab file as it was and ends
// cleanly with the settings written. Nothing unsaved: the first signal ends
// the game at once and nothing is written beside the lab.
TEST(GameApplication, ASignalAsksAsTheCloseButtonAndASecondKeepsTheWorkBesideTheLab)
{
    SKIP_WITHOUT_RUN_DATA();
    for (const int bUnsaved : {1, 0}) {
        SCOPED_TRACE(bUnsaved ? "unsaved work" : "nothing unsaved");
        CHeadlessRun run("game_app_signal");
        ASSERT_EQ(1, run.Start()) << run.Log();
        CTIMGame& logic = run.Logic();
        logic.OnStartScreenNote("mo_startscreen_note_editor");
        ASSERT_TRUE(logic.IsLabMode()) << run.Log();
        run.Frame();
        CWnd* pChoice = run.Game().GetDialog(CGame::kDialogChooseLevel);
        ASSERT_NE(nullptr, pChoice);
        if (bUnsaved) {
            pChoice->OnNotify(CDlgChooseLevel::kIdNew, 0);
            logic.GetLevel()->SetExperimentName("Turm");
            ASSERT_TRUE(logic.GetLevel()->IsChanged());
        }
        run.Frame();
        const std::string labPath = logic.GetLabFiles()->GetEditorLabPath();
        const std::string recoveryPath = logic.GetLabFiles()->GetRecoveryPath();
        const std::string lab = testsupport::ReadFileBytes(labPath);
        ASSERT_FALSE(lab.empty());

        CGame::RequestTermination();
        run.Frame();
        if (bUnsaved) {
            EXPECT_FALSE(run.Viewport().IsQuitRequested());
            EXPECT_NE(std::string::npos, run.Log().find("waits for the save question")) << run.Log();
            // The "Speichern unter" box is shown, as for the close button.
            int nShown = 0;
            for (CWnd* pChild : run.Game().GetDesktop()->GetChildren()) {
                const CDlgInputBox* pBox = dynamic_cast<CDlgInputBox*>(pChild);
                nShown += pBox && pBox->IsShown();
            }
            EXPECT_EQ(1, nShown);
            CGame::RequestTermination();
            run.Frame();
        }
        EXPECT_TRUE(run.Viewport().IsQuitRequested());
        EXPECT_EQ(lab, testsupport::ReadFileBytes(labPath));
        EXPECT_EQ(bUnsaved != 0, std::filesystem::exists(recoveryPath));
        if (bUnsaved) {
            CWorldContent kept;
            kept.SetDirectory((std::filesystem::path(recoveryPath).parent_path().string() + "/").c_str());
            kept.SetExtension(".cml.recovery");
            char aHeader[CWorldContent::kHeaderSize];
            ASSERT_GT(kept.Read("Mein Labor", aHeader, sizeof(aHeader), kScriptKey), 0);
            ASSERT_EQ(1, kept.GetChunkCount());
            EXPECT_STREQ("Turm", kept.GetChunk(0)->GetName());
            EXPECT_GT(kept.GetChunk(0)->GetSize(), 0);
        }
        EXPECT_EQ(1, run.Stop());
        EXPECT_NE(std::string::npos, run.Read("config/config.vsc").find("[Config]"));
    }
}

// The work kept on a second signal is offered back at the next start, in a
// Ja/Nein question over the start menu: "Ja" makes it the lab (the lab as it
// was stays beside it) and the editor opens with the experiment that had not
// been saved.
TEST(GameApplication, TheWorkKeptOnASignalIsOfferedBackAtTheNextStart)
{
    SKIP_WITHOUT_RUN_DATA();
    std::string lab, recovery;
    {
        CHeadlessRun run("game_app_signal_keep");
        ASSERT_EQ(1, run.Start()) << run.Log();
        run.Logic().OnStartScreenNote("mo_startscreen_note_editor");
        ASSERT_TRUE(run.Logic().IsLabMode()) << run.Log();
        run.Game().GetDialog(CGame::kDialogChooseLevel)->OnNotify(CDlgChooseLevel::kIdNew, 0);
        run.Logic().GetLevel()->SetExperimentName("Turm");
        run.Frame();
        CGame::RequestTermination();
        run.Frame();
        CGame::RequestTermination();
        run.Frame();
        lab = testsupport::ReadFileBytes(run.Logic().GetLabFiles()->GetEditorLabPath());
        recovery = testsupport::ReadFileBytes(run.Logic().GetLabFiles()->GetRecoveryPath());
        EXPECT_EQ(1, run.Stop());
    }
    ASSERT_FALSE(recovery.empty());

    CHeadlessRun run("game_app_signal_offer");
    // The player's lab folder of this run (the settings point it at the run's own).
    testsupport::WriteFileBytes(run.File("data/labs/Mein Labor.cml"), lab);
    testsupport::WriteFileBytes(run.File("data/labs/Mein Labor.cml.recovery"), recovery);
    ASSERT_EQ(1, run.Start()) << run.Log();
    ASSERT_EQ(run.File("data/labs/Mein Labor.cml"), run.Logic().GetLabFiles()->GetEditorLabPath());
    run.Frame();
    CWndDesktop* pDesktop = run.Game().GetDesktop();
    const int nBox = pDesktop->GetOpenQuestionId();
    ASSERT_NE(0, nBox) << run.Log();
    const CDlgMessageBox* pBox = dynamic_cast<CDlgMessageBox*>(pDesktop->GetChild(nBox));
    ASSERT_NE(nullptr, pBox);
    EXPECT_NE(std::string::npos, std::string(pBox->GetText()).find("'Mein Labor'"));
    pDesktop->GetChild(nBox)->OnNotify(CDlgMessageBox::kYes, 0);
    run.Frame();
    EXPECT_EQ(recovery, run.Read("data/labs/Mein Labor.cml"));
    EXPECT_EQ(lab, run.Read("data/labs/Mein Labor.cml.bak"));

    run.Logic().OnStartScreenNote("mo_startscreen_note_editor");
    ASSERT_TRUE(run.Logic().IsLabMode()) << run.Log();
    const CWorldContent* pContent = run.Logic().GetContent();
    ASSERT_EQ(1, pContent->GetChunkCount());
    EXPECT_STREQ("Turm", pContent->GetChunk(0)->GetName());
    EXPECT_EQ(1, run.Stop());
}

TEST(GameApplication, ThePauseKeyActsOnlyOffTheStartMenuAndStopsTheGameTime)
{
    SKIP_WITHOUT_RUN_DATA();
    CHeadlessRun run("game_app_pause");
    ASSERT_EQ(1, run.Start()) << run.Log();
    run.Input().TapKey(kPauseKey);
    run.Frame();
    EXPECT_FALSE(run.Game().IsPaused());
    ASSERT_EQ(1, run.Logic().EnterLabMode());
    run.Frame();
    run.Input().TapKey(kPauseKey);
    run.Frame();
    ASSERT_TRUE(run.Game().IsPaused());
    const double fGameTime = run.Game().GetRunClock();
    const double fMainTime = run.Game().GetMainTime();
    for (int i = 0; i < 5; ++i) run.Frame(0.05);
    EXPECT_EQ(fGameTime, run.Game().GetRunClock());
    EXPECT_EQ(fMainTime, run.Game().GetMainTime());
    // "Pause" is written over the picture.
    run.Device().ClearRecord();
    run.Frame();
    EXPECT_GT(CountCalls(run.Device().GetCalls(), "DrawPrimitive"), 0);
    run.Input().TapKey(kPauseKey);
    run.Frame();
    EXPECT_FALSE(run.Game().IsPaused());
    run.Frame(0.05);
    EXPECT_GT(run.Game().GetRunClock(), fGameTime);
}

TEST(GameApplication, AnOpenDialogKeepsEveryShortcutAndPFromTheGame)
{
    SKIP_WITHOUT_RUN_DATA();
    CHeadlessRun run("game_app_dialog");
    ASSERT_EQ(1, run.Start()) << run.Log();
    ASSERT_EQ(1, run.Logic().EnterLabMode());
    run.Frame();
    // A dialog on the desktop takes the focus.
    CWnd* pDialog = new CWnd();
    run.Game().GetDesktop()->AddChild(pDialog, 42);
    pDialog->Show();
    CWnd::SetFocusWindow(pDialog);
    run.Input().PressKey(kKeyS);
    run.Frame();
    run.Frame();
    EXPECT_FALSE(run.Logic().GetLevel()->IsRunning());
    run.Input().ReleaseKey(kKeyS);
    run.Input().TapKey(kKeyP);
    run.Frame();
    EXPECT_FALSE(run.Game().IsPaused());
    // Back on the desktop, S acts once however long it is held.
    CWnd::SetFocusWindow(run.Game().GetDesktop());
    run.Input().PressKey(kKeyS);
    for (int i = 0; i < 4; ++i) run.Frame();
    EXPECT_TRUE(run.Logic().GetLevel()->IsRunning());
    run.Input().ReleaseKey(kKeyS);
    run.Frame();
    run.Input().PressKey(kKeyS);
    run.Frame();
    EXPECT_FALSE(run.Logic().GetLevel()->IsRunning());
}

TEST(GameApplication, InactiveWindowStopsTicksAndSilencesEffectsOffTheStartMenu)
{
    SKIP_WITHOUT_RUN_DATA();
    CHeadlessRun run("game_app_inactive");
    ASSERT_EQ(1, run.Start()) << run.Log();
    ASSERT_EQ(1, run.Logic().EnterLabMode());
    run.Frame();
    run.Viewport().SetEnabled(0);
    run.Frame();
    EXPECT_FALSE(run.Game().IsWindowActive());
    EXPECT_EQ(-10000, run.Game().GetSoundFXHandler()->GetVolume());
    const double fGameTime = run.Game().GetRunClock();
    run.Frame(0.1);
    EXPECT_EQ(fGameTime, run.Game().GetRunClock());
    run.Viewport().SetEnabled(1);
    run.Frame();
    EXPECT_EQ(0, run.Game().GetSoundFXHandler()->GetVolume());
}

TEST(GameApplication, ThePointerIsHeldInsideTheWindowAndTenPixelsFromTheLeft)
{
    SKIP_WITHOUT_RUN_DATA();
    CHeadlessRun run("game_app_pointer");
    ASSERT_EQ(1, run.Start()) << run.Log();
    struct SCase {
        int nX, nY, nExpectedX, nExpectedY;
    };
    const SCase cases[] = {{3, 5, 10, 5}, {500, 400, 500, 400}, {5000, -20, 1023, 0}, {1030, 900, 1023, 767}};
    run.Frame(); // the first frame measures no time and runs no tick
    for (const SCase& c : cases) {
        run.Input().MoveCursorTo(c.nX, c.nY);
        run.Frame();
        int nX = 0, nY = 0;
        run.Game().GetPointer(&nX, &nY);
        EXPECT_EQ(c.nExpectedX, nX) << c.nX;
        EXPECT_EQ(c.nExpectedY, nY) << c.nY;
    }
}

TEST(GameApplication, ARenderDrawsItsPassesInOrder)
{
    SKIP_WITHOUT_RUN_DATA();
    CHeadlessRun run("game_app_render");
    ASSERT_EQ(1, run.Start()) << run.Log();
    ASSERT_EQ(1, run.Logic().EnterLabMode());
    for (const int bShadows : {0, 1}) {
        SCOPED_TRACE(bShadows ? "shadows on" : "shadows off");
        run.Game().GetSettings().Set(CGameSettings::kShadows, bShadows);
        run.Frame();
        run.Device().ClearRecord();
        run.Frame();
        const std::vector<std::string>& calls = run.Device().GetCalls();
        const int nBegin = FindCall(calls, "BeginScene");
        // Colour, depth and (the device has a stencil) stencil cleared.
        const int nClear = FindCall(calls, "Clear 7 ");
        const int nFirstDraw = FindCall(calls, "DrawIndexedPrimitive", nClear);
        // The shadows' stencil pass and the darkening quad, only with shadows on.
        const int nStencil = FindCall(calls, "SetRenderState 22 1", nFirstDraw);
        // The pointer quad last, then the end.
        const int nEnd = FindCall(calls, "EndScene");
        const int nPresent = FindCall(calls, "Present");
        ASSERT_GE(nBegin, 0);
        EXPECT_GT(nClear, nBegin);
        EXPECT_GT(nFirstDraw, nClear);
        if (bShadows)
            EXPECT_GT(nStencil, nFirstDraw);
        else
            EXPECT_EQ(-1, nStencil);
        EXPECT_GT(nEnd, nFirstDraw);
        EXPECT_GT(nPresent, nEnd);
        const int nLastDraw = static_cast<int>(
            std::find_if(calls.rbegin(), calls.rend(),
                         [](const std::string& c) { return c.compare(0, 13, "DrawPrimitive") == 0; }).base() -
            calls.begin()) - 1;
        ASSERT_GT(nLastDraw, 0);
        EXPECT_LT(nLastDraw, nEnd);
        // The last quad is the software pointer, blended and textured.
        EXPECT_EQ(1u, run.Device().GetDraws().back().aRenderStates[RS_ALPHABLENDENABLE]);
        EXPECT_NE(nullptr, run.Device().GetDraws().back().apTextures[0]);
    }
}

TEST(GameApplication, WithoutTheSoftwarePointerNoPointerIsDrawnAndTheSystemOneShows)
{
    SKIP_WITHOUT_RUN_DATA();
    CHeadlessRun run("game_app_no_pointer");
    ASSERT_EQ(1, run.Start()) << run.Log();
    EXPECT_FALSE(run.Viewport().IsCursorShown());
    run.Game().GetSettings().Set(CGameSettings::kSoftwareCursor, 0);
    EXPECT_EQ(0, run.Game().ApplyCursor());
    EXPECT_TRUE(run.Viewport().IsCursorShown());
    run.Frame();
    run.Device().ClearRecord();
    run.Frame();
    // No draw with the pointer texture bound.
    CTexture2D* pPointer = nullptr;
    run.Game().GetSettings().Set(CGameSettings::kSoftwareCursor, 1);
    run.Frame();
    pPointer = run.Device().GetDraws().back().apTextures[0];
    run.Game().GetSettings().Set(CGameSettings::kSoftwareCursor, 0);
    run.Device().ClearRecord();
    run.Frame();
    for (const auto& draw : run.Device().GetDraws()) EXPECT_NE(pPointer, draw.apTextures[0]);
}

// The two halves of the game joined in the real application on its headless
// twins: the game flow opens the desktop's dialogs and their answers come
// back through the desktop's host; the per-frame logic hands Escape to the
// editor; the game logic owns its connection list and installs the fuse host
// over its effects for as long as it lives; a wind flag carried in the editor
// takes its cloth along.
#include <gtest/gtest.h>

#include <cmath>

#include "support/TestPaths.h"
#include "HeadlessGameFixture.h"
#include "game/dialogs/CDlgChooseLevel.h"
#include "game/dialogs/CDlgMessageBox.h"
#include "gui/CWndDesktop.h"
#include "scene/CPhysWorld.h"
#include "scene/M3DOM.h"
#include "scene/M3DOMNode.h"
#include "scene/M3DOMScene.h"
#include "simulation/CCloth.h"
#include "simulation/CEffectList.h"
#include "simulation/CConnectionList.h"
#include "simulation/CFuse.h"
#include "simulation/CFuseEffectsHost.h"
#include "simulation/CTIMLevel.h"

using gametest::CHeadlessRun;

namespace {

constexpr int kScanEscape = 1;

} // namespace

TEST(GameWiring, TheFlowOpensTheDesktopsDialogsAndTheirAnswersReachTheGameLogic)
{
    SKIP_WITHOUT_RUN_DATA();
    CHeadlessRun run("wiring_dialogs");
    ASSERT_TRUE(run.Start()) << run.Log();
    CTIMGame& logic = run.Logic();
    CWndDesktop* pDesktop = run.Game().GetDesktop();
    ASSERT_NE(nullptr, pDesktop);
    EXPECT_EQ(static_cast<IDesktopHost*>(&logic), pDesktop->GetHost());

    // The editor note enters the lab and opens the experiment list for real.
    logic.OnStartScreenNote("mo_startscreen_note_editor");
    ASSERT_TRUE(logic.IsLabMode()) << run.Log();
    CWnd* pChoice = run.Game().GetDialog(CGame::kDialogChooseLevel);
    ASSERT_NE(nullptr, pChoice);
    EXPECT_TRUE(pChoice->IsShown());
    EXPECT_EQ(CTIMGame::kScreenExperimentChooser, logic.GetScreenState());
    // Its "new" button closes it on a new, changed experiment.
    pChoice->OnNotify(CDlgChooseLevel::kIdNew, 0);
    EXPECT_FALSE(pChoice->IsShown());
    EXPECT_TRUE(logic.GetLevel()->IsChanged());

    // The clear question is the desktop's open question; its Yes goes to
    // the pending command through the host.
    logic.AskLevelCommand(CTIMGame::kCommandClearExperiment, "clearing_experiement_q", "clearing_q");
    const int nBox = pDesktop->GetOpenQuestionId();
    ASSERT_NE(0, nBox);
    EXPECT_EQ(CTIMGame::kCommandClearExperiment, logic.GetPendingCommand());
    CWnd* pBox = pDesktop->GetChild(nBox);
    ASSERT_NE(nullptr, pBox);
    pBox->OnNotify(CDlgMessageBox::kYes, 0);
    EXPECT_EQ(0, pDesktop->GetOpenQuestionId());
    EXPECT_EQ(CTIMGame::kCommandNone, logic.GetPendingCommand());
    EXPECT_EQ(nullptr, pDesktop->GetChild(nBox));

    // The certificate's wait is the screen state the desktop ends with a click.
    logic.SetWaitingState(IDesktopHost::kWaitClickAfterCertificate);
    EXPECT_EQ(CTIMGame::kScreenCertificate, logic.GetScreenState());
    logic.SetWaitingState(IDesktopHost::kWaitNone);
    EXPECT_TRUE(run.Stop());
}

TEST(GameWiring, EscapeInTheFramePutsDownTheCloneCarriedFromTheBar)
{
    SKIP_WITHOUT_RUN_DATA();
    CHeadlessRun run("wiring_escape");
    ASSERT_TRUE(run.Start()) << run.Log();
    CTIMGame& logic = run.Logic();
    ASSERT_TRUE(logic.EnterLabMode());
    run.Frame();
    M3DOM* pManager = run.Game().GetModelManager();
    M3DOMNode* pTemplate = pManager->GetTemplateScene()->FindByName("tmo_ball_beach");
    ASSERT_NE(nullptr, pTemplate);
    ASSERT_NE(nullptr, logic.CopyElement(pTemplate, logic.GetElementBars()));
    M3DOMNode* pSelection = logic.GetSelection();
    ASSERT_EQ(1, pSelection->GetChildCount());
    // The carried clone rides with the cursor from frame to frame.
    run.Frame();
    EXPECT_EQ(1, pSelection->GetChildCount());
    EXPECT_NEAR(logic.GetCursorPosition().x, pSelection->m_vPos.x, 1e-4f);

    run.Input().PressKey(kScanEscape);
    run.Frame();
    run.Input().ReleaseKey(kScanEscape);
    run.Frame();
    EXPECT_EQ(0, pSelection->GetChildCount());
    EXPECT_EQ(nullptr, logic.GetSource());
    EXPECT_TRUE(run.Stop());
}

// The flag's cloth hangs from its tag "Flag" wherever the player carries the
// flag: taken from the bar and moved with the mouse, its pole goes with it.
TEST(GameWiring, AWindFlagCarriedInTheEditorTakesItsClothAlong)
{
    SKIP_WITHOUT_RUN_DATA();
    CHeadlessRun run("wiring_carried_flag");
    ASSERT_TRUE(run.Start()) << run.Log();
    CTIMGame& logic = run.Logic();
    ASSERT_TRUE(logic.EnterLabMode());
    run.Frame();
    M3DOMNode* pTemplate = run.Game().GetModelManager()->GetTemplateScene()->FindByName("tmo_wind_flag");
    ASSERT_NE(nullptr, pTemplate);
    ASSERT_NE(nullptr, logic.CopyElement(pTemplate, logic.GetElementBars()));
    run.Frame();
    M3DOMNode* pSelection = logic.GetSelection();
    ASSERT_EQ(1, pSelection->GetChildCount());
    C3DObjectTag* pTag = pSelection->GetChild(0)->FindTag("Flag");
    ASSERT_TRUE(pTag && pTag->pSlotA) << "the carried flag has its cloth";
    const CCloth* pCloth = static_cast<CEffectListEntry*>(pTag->pSlotA)->pCloth.get();
    ASSERT_NE(nullptr, pCloth);
    const CVector3 vStart = pCloth->GetOrigin();
    for (int i = 0; i < 40; ++i) {
        if (i < 10) run.Input().MoveMouse(20, 10);
        run.Frame();
    }
    const CVector3 vEnd = pCloth->GetOrigin();
    EXPECT_GT(std::hypot(vEnd.x - vStart.x, vEnd.y - vStart.y), 0.3f) << "the carried flag moved with the mouse";
    EXPECT_NEAR(pTag->vWorldPosition.x, vEnd.x, 1e-3f);
    EXPECT_NEAR(pTag->vWorldPosition.y, vEnd.y, 1e-3f);
    EXPECT_TRUE(run.Stop());
}

TEST(GameWiring, TheGameOwnsItsConnectionsAndTheFuseHostLivesWithIt)
{
    SKIP_WITHOUT_RUN_DATA();
    {
        CHeadlessRun run("wiring_owners");
        ASSERT_TRUE(run.Start()) << run.Log();
        CTIMGame& logic = run.Logic();
        ASSERT_NE(nullptr, logic.GetConnectionList());
        EXPECT_EQ(static_cast<ILevelConnections*>(logic.GetConnectionList()), logic.GetConnections());
        ASSERT_NE(nullptr, logic.GetEffects());
        ASSERT_NE(nullptr, logic.GetFuseHost());
        EXPECT_EQ(static_cast<IFuseHost*>(logic.GetFuseHost()), CFuse::GetDefaultHost());
        // The game's contact rules decide the touching pairs of its physics world.
        EXPECT_NE(nullptr, logic.GetPhysWorld()->GetContactCallback());
        EXPECT_EQ(logic.GetEffects(), logic.GetGameEffects());
        EXPECT_TRUE(run.Stop());
        // The game logic went with the game's shut-down, and the host with it.
        EXPECT_EQ(nullptr, CFuse::GetDefaultHost());
    }
    EXPECT_EQ(nullptr, CFuse::GetDefaultHost());
}

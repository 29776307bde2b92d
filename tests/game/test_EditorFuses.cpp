// Fuses laid as a player lays them, through the game's real frame on the
// headless devices with the scripted mouse and keys: the game lab's fuse
// experiment (a candle, a bomb, a crate and a goal zone; the parts bar holds
// one fuse). A click on the coil in the parts bar takes it into the hand,
// each click on the board lays a point where the pointer is, the right
// button ends the cord. A single point given up returns the fuse to the
// bar; three points make a cord of exactly those points, drawn while it is
// laid; the run lights it at the candle and it burns.
#include <gtest/gtest.h>

#include "LevelPlayFixture.h"
#include "simulation/CFuse.h"

using gametest::BoardDistance;
using gametest::kPixelReach;

namespace {

// The fuse experiment of the game lab (its number in the lab's list, from 0).
constexpr int kFuseExperiment = 35;
constexpr int kScanRight = 205;

class EditorFuses : public gametest::CLevelPlay {
protected:
    void SetUp() override { StartExperiment(kFuseExperiment); }

    // The parts bar's fuse coil, or null.
    M3DOMNode* Coil() { return Level()->GetBar()->FindByName("tmo_fuze_dummy"); }
    M3DOMNode* PlacedFuse() { return Level()->GetElements()->FindByName(CTIMLevel::kFuseName); }
};

} // namespace

TEST_F(EditorFuses, ASinglePointGivenUpReturnsTheFuseToTheBar)
{
    SKIP_WITHOUT_RUN_DATA();
    ASSERT_NE(nullptr, Coil());
    EXPECT_EQ(1, Coil()->m_nCount);
    TakeFromPartsBar("tmo_fuze_dummy");
    Click(CVector3(-2.95f, -1.75f, 0.0f));
    ASSERT_NE(nullptr, PlacedFuse());
    EXPECT_EQ(0, Coil()->m_nCount); // in use while it is laid
    // Escape ends the cord: one point is none.
    Key(gametest::kScanEscape);
    EXPECT_EQ(nullptr, PlacedFuse());
    ASSERT_NE(nullptr, Coil());
    EXPECT_EQ(1, Coil()->m_nCount);
    EXPECT_EQ(0, Selection()->GetChildCount());
}

TEST_F(EditorFuses, ThreeClicksLayACordOfExactlyThosePointsThatBurnsInTheRun)
{
    SKIP_WITHOUT_RUN_DATA();
    const CVector3 aPoints[] = {CVector3(-2.95f, -1.75f, 0.0f), CVector3(-2.0f, -1.55f, 0.0f),
                                CVector3(-0.97f, -1.87f, 0.0f)};
    TakeFromPartsBar("tmo_fuze_dummy");
    for (int i = 0; i < 3; ++i) {
        Click(aPoints[i]);
        M3DOMNode* pFuse = PlacedFuse();
        ASSERT_NE(nullptr, pFuse) << i;
        ASSERT_EQ(i + 1, pFuse->GetChildCount());
        // The point lies where the pointer clicked, not under the coil.
        EXPECT_LT(BoardDistance(pFuse->GetChild(i)->m_vPos, aPoints[i]), kPixelReach) << i;
        // The cord is drawn while it is laid, from the first point on.
        ASSERT_NE(nullptr, Level()->GetFuse(pFuse)) << i;
        MoveTo(CVector3(aPoints[i].x + 0.4f, aPoints[i].y + 0.1f, 0.0f));
        EXPECT_GT(Logic().GetDrawCounts().nFuses, 0) << i;
    }
    // The fuse of the stock is in use; the right button ends the cord and keeps every point.
    ASSERT_NE(nullptr, Coil());
    EXPECT_EQ(0, Coil()->m_nCount);
    Click(CVector3(1.0f, 1.0f, 0.0f), CMouseButtons::kRight);
    M3DOMNode* pFuse = PlacedFuse();
    ASSERT_NE(nullptr, pFuse);
    ASSERT_EQ(3, pFuse->GetChildCount());
    for (int i = 0; i < 3; ++i) EXPECT_LT(BoardDistance(pFuse->GetChild(i)->m_vPos, aPoints[i]), kPixelReach) << i;
    EXPECT_EQ(nullptr, Coil()); // the stock is laid
    EXPECT_EQ(0, Selection()->GetChildCount());
    EXPECT_EQ(1, pFuse->m_nUnlocked);

    // S runs the experiment: the candle lights the cord, which burns towards the bomb.
    Key(gametest::kScanS);
    ASSERT_TRUE(Level()->IsRunning());
    ASSERT_NE(nullptr, PlacedFuse());
    ASSERT_EQ(3, PlacedFuse()->GetChildCount());
    float fBurnt = 0.0f;
    for (int i = 0; i < 500 && fBurnt < 0.5f; ++i) {
        Frames(1);
        CFuse* pCord = Level()->GetFuse(PlacedFuse());
        if (pCord && pCord->GetUsedIntervalCount() > 0) fBurnt = pCord->GetInterval(0)->fTo;
    }
    EXPECT_GE(fBurnt, 0.5f);
}

TEST_F(EditorFuses, ALaidCordIsTakenByItsCordAndKeptInsideTheLevelArea)
{
    SKIP_WITHOUT_RUN_DATA();
    const CVector3 vStart(-2.0f, 1.0f, 0.0f), vEnd(-1.0f, 1.0f, 0.0f);
    TakeFromPartsBar("tmo_fuze_dummy");
    Click(vStart);
    Click(vEnd);
    Key(gametest::kScanEscape);
    M3DOMNode* pFuse = PlacedFuse();
    ASSERT_NE(nullptr, pFuse);
    ASSERT_EQ(2, pFuse->GetChildCount());

    // Hovered halfway along its cord, where no part of it is solid.
    const CVector3 vMiddle(-1.5f, 1.0f, 0.0f);
    MoveTo(vMiddle);
    EXPECT_EQ(pFuse, Logic().GetElementReferences().pHovered);
    // Dragged by the cord, the whole cord moves with the pointer.
    struct SDrag {
        CVector3 vTo;
        int bKept; // the drop is accepted
    } const aDrags[] = {
        {CVector3(-1.0f, 0.0f, 0.0f), 1},
        // The cord's end would lie right of the level area (x 2.94).
        {CVector3(2.6f, 0.0f, 0.0f), 0},
    };
    CVector3 vAt = vMiddle;
    for (const SDrag& drag : aDrags) {
        SCOPED_TRACE(drag.vTo.x);
        MoveTo(vAt);
        m_run.Input().PressButton(CMouseButtons::kLeft);
        Frames(2);
        MoveTo(drag.vTo);
        m_run.Input().ReleaseButton(CMouseButtons::kLeft);
        Frames(2);
        Scene()->Refresh(pFuse);
        const CVector3 vShift = drag.bKept ? drag.vTo - vAt : CVector3();
        EXPECT_LT(BoardDistance(pFuse->GetChild(0)->m_vPos, vStart + (vAt - vMiddle) + vShift), 0.03f);
        EXPECT_LT(BoardDistance(pFuse->GetChild(1)->m_vPos, vEnd + (vAt - vMiddle) + vShift), 0.03f);
        if (drag.bKept) vAt = drag.vTo;
    }
}

TEST_F(EditorFuses, TurningTheCoilEndsTheCordAndTakesANewCoilWhileTheStockLasts)
{
    SKIP_WITHOUT_RUN_DATA();
    TakeFromPartsBar("tmo_fuze_dummy");
    Click(CVector3(-2.0f, 1.0f, 0.0f));
    Click(CVector3(-1.0f, 1.2f, 0.0f));
    // The arrow key that turns a part turns the coil: the cord ends as laid.
    Key(kScanRight);
    M3DOMNode* pFuse = PlacedFuse();
    ASSERT_NE(nullptr, pFuse);
    EXPECT_EQ(2, pFuse->GetChildCount());
    // The bar's one fuse is laid: no new coil comes into the hand, and the entry is gone.
    EXPECT_EQ(0, Selection()->GetChildCount());
    EXPECT_EQ(nullptr, Coil());
    // A further click lays nothing.
    Click(CVector3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(2, PlacedFuse()->GetChildCount());
    EXPECT_EQ(pFuse, Level()->GetElements()->FindByName(CTIMLevel::kFuseName));
    EXPECT_EQ(nullptr, Level()->GetElements()->FindByName(CTIMLevel::kFuseName,
                                                          Level()->GetElements()->GetChildIndex(pFuse) + 1));
}

TEST_F(EditorFuses, StartingTheRunWithTheCoilInTheHandEndsTheCordAndLeavesNoCoilOnTheBoard)
{
    SKIP_WITHOUT_RUN_DATA();
    TakeFromPartsBar("tmo_fuze_dummy");
    Click(CVector3(-2.95f, -1.75f, 0.0f));
    Click(CVector3(-2.0f, -1.55f, 0.0f));
    Key(gametest::kScanS);
    ASSERT_TRUE(Level()->IsRunning());
    ASSERT_NE(nullptr, PlacedFuse());
    EXPECT_EQ(2, PlacedFuse()->GetChildCount());
    EXPECT_EQ(nullptr, Level()->GetElements()->FindByName("tmo_fuze_dummy"));
    EXPECT_EQ(0, Selection()->GetChildCount());
}

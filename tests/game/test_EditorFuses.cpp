// Fuses laid as a player lays them, through the game's real frame on the
// headless devices with the scripted mouse and keys: the game lab's fuse
// experiment (a candle, a bomb, a crate and a goal zone; the parts bar holds
// one fuse). A click on the coil in the parts bar takes it into the hand,
// each click on the board lays a point where the pointer is, the right
// button ends the cord. A single point given up returns the fuse to the
// bar; three points make a cord of exactly those points, drawn while it is
// laid; the run lights it at the candle and it burns.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "HeadlessGameFixture.h"
#include "game/CMouseButtons.h"
#include "scene/M3DOM.h"
#include "scene/M3DOMNode.h"
#include "scene/M3DOMScene.h"
#include "simulation/CFuse.h"
#include "simulation/CTIMLevel.h"

namespace fs = std::filesystem;
using gametest::CHeadlessRun;

namespace {

// The fuse experiment of the game lab (its number in the lab's list, from 0).
constexpr int kFuseExperiment = 35;
constexpr int kScanEscape = 1;
constexpr int kScanS = 31;
// The game's camera over the board: the eye at z -12.8 looking along +z,
// 30 degrees of view from top to bottom, a 1024 x 768 window.
constexpr float kEyeZ = -12.8f;
constexpr float kHalfView = 0.2617994f;
constexpr int kWidth = 1024, kHeight = 768;
// How near the cursor lands to a board point (one pixel is about 0.009).
constexpr float kPixelReach = 0.012f;

struct SPixel {
    int x, y;
};

SPixel Project(const CVector3& v)
{
    const float fHalfHeight = (v.z - kEyeZ) * std::tan(kHalfView);
    const float fHalfWidth = fHalfHeight * static_cast<float>(kWidth) / static_cast<float>(kHeight);
    return {static_cast<int>(std::lround((v.x / fHalfWidth + 1.0f) * 0.5f * kWidth)),
            static_cast<int>(std::lround((1.0f - v.y / fHalfHeight) * 0.5f * kHeight))};
}

float Distance(const CVector3& a, const CVector3& b) { return std::hypot(a.x - b.x, a.y - b.y); }

class EditorFuses : public ::testing::Test {
protected:
    void SetUp() override
    {
        const fs::path lab = fs::path(GAME_RUN_DIR) / "data" / "labs" / "morv.cml";
        if (!fs::exists(lab)) GTEST_SKIP() << "the game lab is not built (build/run/data/labs/morv.cml)";
        fs::copy_file(lab, m_run.File("data/labs/morv.cml"));
        ASSERT_EQ(1, m_run.Start()) << m_run.Log();
        Logic().SetIntroSuppressed(1);
        Logic().EnterLevelMode(kFuseExperiment);
        // The description box opens over the board; Escape closes it, and
        // the parts bar's plank opens over a few frames.
        Frames(5);
        Key(kScanEscape);
        Frames(60);
        ASSERT_TRUE(m_run.Game().IsDesktopFocused()) << m_run.Log();
    }

    CTIMGame& Logic() { return m_run.Logic(); }
    CTIMLevel* Level() { return Logic().GetLevel(); }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i) m_run.Frame();
    }
    // As a player presses a key: held for a few frames.
    void Key(int nScanCode)
    {
        m_run.Input().PressKey(nScanCode);
        Frames(2);
        m_run.Input().ReleaseKey(nScanCode);
        Frames(2);
    }
    void MoveTo(const CVector3& v)
    {
        const SPixel at = Project(v);
        m_run.Input().MoveCursorTo(at.x, at.y);
        Frames(3);
    }
    void Click(const CVector3& v, int nButton = CMouseButtons::kLeft)
    {
        MoveTo(v);
        m_run.Input().PressButton(nButton);
        Frames(2);
        m_run.Input().ReleaseButton(nButton);
        Frames(2);
    }
    // The parts bar's fuse coil, or null.
    M3DOMNode* Coil() { return Level()->GetBar()->FindByName("tmo_fuze_dummy"); }
    M3DOMNode* PlacedFuse() { return Level()->GetElements()->FindByName(CTIMLevel::kFuseName); }
    void TakeCoil()
    {
        M3DOMNode* pCoil = Coil();
        ASSERT_NE(nullptr, pCoil);
        m_run.Game().GetModelManager()->GetScene()->Refresh(pCoil);
        Click(pCoil->m_vPos);
        M3DOMNode* pSelection = Logic().GetNode("selection");
        ASSERT_EQ(1, pSelection->GetChildCount());
        ASSERT_STREQ("tmo_fuze_dummy", pSelection->GetChild(0)->GetName());
    }

    CHeadlessRun m_run{"editor_fuses"};
};

} // namespace

TEST_F(EditorFuses, ASinglePointGivenUpReturnsTheFuseToTheBar)
{
    ASSERT_NE(nullptr, Coil());
    EXPECT_EQ(1, Coil()->m_nCount);
    TakeCoil();
    Click(CVector3(-2.95f, -1.75f, 0.0f));
    ASSERT_NE(nullptr, PlacedFuse());
    EXPECT_EQ(0, Coil()->m_nCount); // in use while it is laid
    // Escape ends the cord: one point is none.
    Key(kScanEscape);
    EXPECT_EQ(nullptr, PlacedFuse());
    ASSERT_NE(nullptr, Coil());
    EXPECT_EQ(1, Coil()->m_nCount);
    EXPECT_EQ(0, Logic().GetNode("selection")->GetChildCount());
}

TEST_F(EditorFuses, ThreeClicksLayACordOfExactlyThosePointsThatBurnsInTheRun)
{
    const CVector3 aPoints[] = {CVector3(-2.95f, -1.75f, 0.0f), CVector3(-2.0f, -1.55f, 0.0f),
                                CVector3(-0.97f, -1.87f, 0.0f)};
    TakeCoil();
    for (int i = 0; i < 3; ++i) {
        Click(aPoints[i]);
        M3DOMNode* pFuse = PlacedFuse();
        ASSERT_NE(nullptr, pFuse) << i;
        ASSERT_EQ(i + 1, pFuse->GetChildCount());
        // The point lies where the pointer clicked, not under the coil.
        EXPECT_LT(Distance(pFuse->GetChild(i)->m_vPos, aPoints[i]), kPixelReach) << i;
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
    for (int i = 0; i < 3; ++i) EXPECT_LT(Distance(pFuse->GetChild(i)->m_vPos, aPoints[i]), kPixelReach) << i;
    EXPECT_EQ(nullptr, Coil()); // the stock is laid
    EXPECT_EQ(0, Logic().GetNode("selection")->GetChildCount());
    EXPECT_EQ(1, pFuse->m_nUnlocked);

    // S runs the experiment: the candle lights the cord, which burns towards the bomb.
    Key(kScanS);
    ASSERT_TRUE(Level()->IsRunning());
    CFuse* pCord = Level()->GetFuse(PlacedFuse());
    ASSERT_NE(nullptr, pCord);
    ASSERT_EQ(3, PlacedFuse()->GetChildCount());
    float fBurnt = 0.0f;
    for (int i = 0; i < 500 && fBurnt < 0.5f; ++i) {
        Frames(1);
        pCord = Level()->GetFuse(PlacedFuse());
        if (pCord && pCord->GetUsedIntervalCount() > 0) fBurnt = pCord->GetInterval(0)->fTo;
    }
    EXPECT_GE(fBurnt, 0.5f);
}

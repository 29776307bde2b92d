// Taking a part out of the parts bar as a child does it, through the game's
// real frame on the headless devices: pressed on its entry, dragged onto the
// board and let go, the part lies where it was let go; pressed and let go on
// the entry, it stays in the hand until a click on the board puts it down.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "LevelPlayFixture.h"
#include "game/CMouseButtons.h"
#include "simulation/CTIMLevel.h"

namespace {

constexpr int kFirstExperiment = 0;
// Clear of the first experiment's ramp, ball, bucket and pillar.
const CVector3 kFreeSpot(0.5f, 1.0f, 0.0f);

class PartsBarDrag : public gametest::CLevelPlay {
protected:
    void SetUp() override { StartExperiment(kFirstExperiment); }

    M3DOMNode* FirstEntry()
    {
        M3DOMNode* pEntry = Level()->GetBar()->GetChild(0);
        if (pEntry) Scene()->Refresh(pEntry);
        return pEntry;
    }
    int Placed(const std::string& name) { return CTIMLevel::CountByName(Level()->GetElements(), name.c_str(), 0); }
    int Stock(const std::string& name)
    {
        M3DOMNode* pEntry = Level()->GetBar()->FindByName(name.c_str());
        return pEntry ? pEntry->m_nCount : 0;
    }
    M3DOMNode* PlacedPart(const std::string& name) { return Level()->GetElements()->FindByName(name.c_str()); }
};

} // namespace

TEST_F(PartsBarDrag, PressDragAndReleasePutsThePartWhereItIsLetGo)
{
    M3DOMNode* pEntry = FirstEntry();
    ASSERT_NE(nullptr, pEntry);
    const std::string name = pEntry->GetName();
    const int nStock = pEntry->m_nCount;
    ASSERT_EQ(0, Placed(name));
    MoveTo(pEntry->m_vPos);
    m_run.Input().PressButton(CMouseButtons::kLeft);
    Frames(2);
    ASSERT_EQ(1, Selection()->GetChildCount()) << "the press takes the part";
    for (int i = 1; i <= 6; ++i) MoveTo(pEntry->m_vPos + (kFreeSpot - pEntry->m_vPos) * (static_cast<float>(i) / 6.0f));
    EXPECT_EQ(0, Placed(name)) << "nothing is put down while the button is held";
    m_run.Input().ReleaseButton(CMouseButtons::kLeft);
    Frames(3);
    ASSERT_EQ(1, Placed(name)) << m_run.Log();
    M3DOMNode* pPart = PlacedPart(name);
    EXPECT_LT(gametest::BoardDistance(kFreeSpot, pPart->m_vPos), 0.3f);
    EXPECT_EQ(1, pPart->m_nUnlocked) << "the player's own part";
    EXPECT_EQ(nStock - 1, Stock(name));
}

TEST_F(PartsBarDrag, AClickOnTheEntryKeepsThePartInHandUntilAClickOnTheBoard)
{
    M3DOMNode* pEntry = FirstEntry();
    ASSERT_NE(nullptr, pEntry);
    const std::string name = pEntry->GetName();
    Click(pEntry->m_vPos);
    ASSERT_EQ(1, Selection()->GetChildCount());
    EXPECT_EQ(0, Placed(name)) << "a click on the entry only takes it";
    MoveTo(kFreeSpot);
    Frames(10);
    EXPECT_EQ(0, Placed(name));
    Click(kFreeSpot);
    ASSERT_EQ(1, Placed(name)) << m_run.Log();
    EXPECT_LT(gametest::BoardDistance(kFreeSpot, PlacedPart(name)->m_vPos), 0.3f);
}

// A quick hand on a slow machine: in the domino row the part glides after
// the pointer over a domino standing on the floor, and a click the moment it
// arrives in the gap beside it puts it down whatever the frames' length (the
// highlight turned red over the domino and looks again only now and then).
constexpr int kDominoRow = 1;
const CVector3 kDominoGap(-2.0f, -2.02f, 0.0f);

// The frames' length and a wait before the pointer moves, which shifts the
// glide against the highlight's look at the frame.
class PartsBarQuickClick : public PartsBarDrag, public ::testing::WithParamInterface<std::tuple<double, double>> {
protected:
    void SetUp() override { StartExperiment(kDominoRow); }
};

TEST_P(PartsBarQuickClick, AClickAsSoonAsThePartArrivesPutsItDown)
{
    const double fFrame = std::get<0>(GetParam());
    M3DOMNode* pEntry = FirstEntry();
    ASSERT_NE(nullptr, pEntry);
    const std::string name = pEntry->GetName();
    const int nStanding = Placed(name);
    Click(pEntry->m_vPos);
    ASSERT_EQ(1, Selection()->GetChildCount());
    m_run.Frame(std::get<1>(GetParam()));
    const gametest::SPixel at = gametest::ProjectToWindow(kDominoGap);
    m_run.Input().MoveCursorTo(at.x, at.y);
    m_run.Frame(fFrame);
    for (int i = 0; i < 200 && gametest::BoardDistance(Selection()->m_vPos, Selection()->m_vTargetPos) > 0.0f; ++i)
        m_run.Frame(fFrame);
    m_run.Input().PressButton(CMouseButtons::kLeft);
    m_run.Frame(fFrame);
    m_run.Input().ReleaseButton(CMouseButtons::kLeft);
    m_run.Frame(fFrame);
    EXPECT_EQ(nStanding + 1, Placed(name)) << "frames of " << fFrame << " s";
    EXPECT_EQ(0, Selection()->GetChildCount()) << "nothing is left in the hand";
}

INSTANTIATE_TEST_SUITE_P(FramesAndWaits, PartsBarQuickClick,
                         ::testing::Combine(::testing::Values(0.02, 0.1),
                                            ::testing::Values(0.0, 0.04, 0.08, 0.12, 0.16, 0.2, 0.24)));

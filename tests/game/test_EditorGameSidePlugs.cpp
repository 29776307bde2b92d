// Plugging on the game side, played through the game's real frame on the
// headless devices: the game lab's belt experiment, whose level has its own
// belt between a gear and the gear pair, and whose player joins the wheel to
// the first gear with the belt from the parts bar. The level's belt stays
// plugged whatever the player clicks with the belt coil or empty hands; the
// player's own belt, between two fixed parts of the level, comes off its
// plug with a click, and dropped on the empty board it goes back into the
// parts bar.
#include <gtest/gtest.h>

#include "LevelPlayFixture.h"
#include "scene/C3DObject.h"
#include "scene/CTagKind.h"

namespace {

// The belt experiment of the game lab (its number in the lab's list, from 0).
constexpr int kBeltExperiment = 16;
constexpr int kBeltTag = CTIMLevel::kTagWheel;
// A click on a belt gear's rim finds its belt (the middle is the gear's).
constexpr float kGearRim = 0.1f;

class EditorGameSidePlugs : public gametest::CLevelPlay {
protected:
    void SetUp() override { StartExperiment(kBeltExperiment); }

    M3DOMNode* Placed(const char* pszName, int nStart = 0)
    {
        return Level()->GetElements()->FindByName(pszName, nStart);
    }
    // The element's belt tag where the player sees it.
    C3DObjectTag* BeltTag(M3DOMNode* pElement)
    {
        Scene()->Refresh(pElement);
        return pElement ? pElement->GetTagOfKind(kBeltTag, 0) : nullptr;
    }
    M3DOMNode* BeltCoil() { return Level()->GetBar()->FindByName("tmo_belt_dummy"); }
};

} // namespace

TEST_F(EditorGameSidePlugs, TheLevelsBeltStaysAndThePlayersOwnComesOffAndGoesBackToTheBar)
{
    SKIP_WITHOUT_RUN_DATA();
    // The level: two belt gears side by side, the second belted to the gear pair.
    M3DOMNode* pWheel = Placed("tmo_wheel_hinge");
    M3DOMNode* pFirstGear = Placed("tmo_belt_gear");
    ASSERT_NE(nullptr, pWheel);
    ASSERT_NE(nullptr, pFirstGear);
    M3DOMNode* pSecondGear = Placed("tmo_belt_gear", Level()->GetElements()->GetChildIndex(pFirstGear) + 1);
    ASSERT_NE(nullptr, pSecondGear);
    if (pFirstGear->m_vPos.x > pSecondGear->m_vPos.x) std::swap(pFirstGear, pSecondGear);
    C3DObjectTag* pLevelBelt = BeltTag(pSecondGear);
    ASSERT_NE(nullptr, pLevelBelt);
    ASSERT_NE(nullptr, pLevelBelt->pLinked) << "the level's own belt";
    C3DObjectTag* pLevelBeltEnd = pLevelBelt->pLinked;
    ASSERT_NE(nullptr, BeltCoil());
    EXPECT_EQ(1, BeltCoil()->m_nCount);

    // With the belt coil in the hand, a click on the level's belted gear does not take its belt off.
    TakeFromPartsBar("tmo_belt_dummy");
    Click(pLevelBelt->vWorldPosition);
    EXPECT_EQ(pLevelBeltEnd, pLevelBelt->pLinked);
    EXPECT_FALSE(Logic().IsCarryingCableEnd());

    // The player's belt: the wheel, then the first gear.
    Click(BeltTag(pWheel)->vWorldPosition);
    ASSERT_TRUE(Logic().IsCarryingCableEnd());
    Click(BeltTag(pFirstGear)->vWorldPosition);
    ASSERT_FALSE(Logic().IsCarryingCableEnd());
    ASSERT_EQ(BeltTag(pFirstGear), BeltTag(pWheel)->pLinked);
    EXPECT_EQ(nullptr, BeltCoil()); // the stock is used
    Key(gametest::kScanEscape);
    EXPECT_EQ(0, Selection()->GetChildCount());

    // A run and its stop lock the level again, as every stop in the game does.
    Key(gametest::kScanS);
    ASSERT_TRUE(Level()->IsRunning());
    Frames(10);
    Key(gametest::kScanS);
    ASSERT_FALSE(Level()->IsRunning());
    pWheel = Placed("tmo_wheel_hinge");
    pFirstGear = Placed("tmo_belt_gear");
    pSecondGear = Placed("tmo_belt_gear", Level()->GetElements()->GetChildIndex(pFirstGear) + 1);
    if (pFirstGear->m_vPos.x > pSecondGear->m_vPos.x) std::swap(pFirstGear, pSecondGear);
    ASSERT_TRUE(pWheel->m_nFixed && pFirstGear->m_nFixed && pSecondGear->m_nFixed);
    ASSERT_NE(nullptr, BeltTag(pFirstGear)->pLinked);
    pLevelBelt = BeltTag(pSecondGear);
    pLevelBeltEnd = pLevelBelt->pLinked;
    ASSERT_NE(nullptr, pLevelBeltEnd);

    // With empty hands a click on the level's belt at its gear's rim leaves it plugged.
    Click(CVector3(pLevelBelt->vWorldPosition.x + kGearRim, pLevelBelt->vWorldPosition.y, 0.0f));
    EXPECT_EQ(pLevelBeltEnd, pLevelBelt->pLinked);
    EXPECT_FALSE(Logic().IsCarryingCableEnd());
    Key(gametest::kScanEscape);

    // The player's own belt comes off at the first gear's rim and rides with the pointer.
    const CVector3 vFirstGear = BeltTag(pFirstGear)->vWorldPosition;
    Click(CVector3(vFirstGear.x - kGearRim, vFirstGear.y, 0.0f));
    ASSERT_TRUE(Logic().IsCarryingCableEnd());
    EXPECT_EQ(nullptr, BeltTag(pFirstGear)->pLinked);
    // Dropped on the empty board it is gone from the board and back in the bar.
    Click(CVector3(1.5f, 2.0f, 0.0f));
    EXPECT_FALSE(Logic().IsCarryingCableEnd());
    EXPECT_EQ(nullptr, BeltTag(pWheel)->pLinked);
    EXPECT_EQ(nullptr, BeltTag(pWheel)->pConnection);
    ASSERT_NE(nullptr, BeltCoil());
    EXPECT_EQ(1, BeltCoil()->m_nCount);
    EXPECT_EQ(0, Selection()->GetChildCount());
    EXPECT_EQ(pLevelBeltEnd, BeltTag(pSecondGear)->pLinked);
}

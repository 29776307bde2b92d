// Switching a part on and off in the lab editor as a player does, through
// the game's real frame on the headless devices: a candle from the element
// bar, put down, taken and switched with O, burns with its flame while it is
// on and without it while it is off, before any run; an unlit bomb shows no
// glow over its wick wherever it is shown.
#include <gtest/gtest.h>

#include "support/TestPaths.h"
#include "LevelPlayFixture.h"
#include "graphics/CParticleEmitter.h"
#include "scene/C3DObject.h"
#include "simulation/elements/CElementContext.h"

namespace {

constexpr int kScanO = 24;
constexpr int kScanCandleTab = 9; // the key 8: the element bar's eighth tab
// The candle's entry in its tab (the bar at x 3.86 shown 0.4 low).
const CVector3 kCandleEntry(3.86f, 2.42f - 0.4f, 0.0f);

class EditorSwitching : public gametest::CLevelPlay {
protected:
    void SetUp() override { StartLab(); }
};

} // namespace

TEST_F(EditorSwitching, ACandleSwitchedInTheEditorBurnsWithItsFlameOnlyWhileOn)
{
    SKIP_WITHOUT_RUN_DATA();
    Key(kScanCandleTab);
    Frames(30);
    Click(kCandleEntry);
    const CVector3 vPlace(-1.0f, 0.0f, 0.0f);
    // Carried there, it shows as placeable after the board's border test.
    MoveTo(vPlace);
    Frames(20);
    Click(vPlace);
    Key(gametest::kScanEscape);
    M3DOMNode* pCandle = Level()->GetElements()->FindByName("tmo_candle");
    ASSERT_NE(nullptr, pCandle);
    // Taken by a click on its middle, so that O switches it.
    const CVector3 vMiddle = pCandle->GetBoundsCenter();
    MoveTo(vMiddle);
    Click(vMiddle);
    ASSERT_EQ(pCandle, Selection()->GetChild(0));
    C3DObjectTag* pHeat = pCandle->GetTagOfKind(CTIMLevel::kTagHeat, 0);
    ASSERT_NE(nullptr, pHeat);
    CElementContext context(*Level());
    ASSERT_NE(nullptr, context.SlotEmitter(pHeat));
    for (const int bOn : {0, 1, 0}) {
        SCOPED_TRACE(bOn);
        Key(kScanO);
        EXPECT_EQ(bOn ? 1.0f : 0.0f, pCandle->m_fValF);
        EXPECT_EQ(bOn, context.SlotEmitter(pHeat)->IsActive());
    }
}

// An unlit bomb shows no glow over its wick: not in its element bar, not in
// the hand, not put down; it glows once switched on.
TEST_F(EditorSwitching, AnUnlitBombGlowsNowhereUntilItIsSwitchedOn)
{
    constexpr int kScanExplosivesTab = 10; // the key 9
    constexpr int kGlow = 1;
    Key(kScanExplosivesTab);
    Frames(30);
    M3DOMNode* pEntry = Logic().GetNode("element_bars")->FindByName("tmo_heat_bomb_3");
    ASSERT_NE(nullptr, pEntry);
    Scene()->Refresh(pEntry);
    ASSERT_TRUE(pEntry->GetObjectAt(0)->m_bVisible);
    EXPECT_FALSE(pEntry->GetObjectAt(kGlow)->m_bVisible) << "in the bar";
    Click(pEntry->m_vPos);
    ASSERT_EQ(1, Selection()->GetChildCount());
    M3DOMNode* pCarried = Selection()->GetChild(0);
    const CVector3 vPlace(-1.0f, 0.0f, 0.0f);
    MoveTo(vPlace);
    Frames(20);
    EXPECT_FALSE(pCarried->GetObjectAt(kGlow)->m_bVisible) << "in the hand";
    Click(vPlace);
    Key(gametest::kScanEscape);
    M3DOMNode* pBomb = Level()->GetElements()->FindByName("tmo_heat_bomb_3");
    ASSERT_NE(nullptr, pBomb);
    Frames(5);
    EXPECT_FALSE(pBomb->GetObjectAt(kGlow)->m_bVisible) << "put down";
    const CVector3 vMiddle = pBomb->GetBoundsCenter();
    MoveTo(vMiddle);
    Click(vMiddle);
    ASSERT_EQ(pBomb, Selection()->GetChild(0));
    Key(kScanO);
    EXPECT_EQ(1.0f, pBomb->m_fValF);
    EXPECT_TRUE(pBomb->GetObjectAt(kGlow)->m_bVisible) << "switched on";
}

// Power cables and ropes on the game side, played through the game's real
// frame on the headless devices, as the belts are: a level's own cable or
// rope stays plugged whatever an empty hand clicks; the player's own, laid
// by mouse from the parts bar's coil between two parts the level fixes, comes
// off its plug with a click after a run has locked the level, and put down it
// goes back into the parts bar.
#include <gtest/gtest.h>

#include "LevelPlayFixture.h"
#include "scene/C3DObject.h"
#include "scene/CTagKind.h"

namespace {

struct SCordCase {
    const char* pszWhat;
    int nExperiment; // the experiment's index in the game lab's list, from 0
    int nKind;       // the tag kind of the cord
    const char* pszCoil;
    const char* pszFrom; // the parts the player joins: their first tag of the kind
    const char* pszTo;
};

// The battery and lamp (the battery to the switch) and the blowtorch (the
// balloon to the nail).
const SCordCase kPlayersCords[] = {
    {"cable", 20, CTIMLevel::kTagPower, "tmo_power_plug_dummy", "tmo_power_battery", "tmo_power_switch"},
    {"rope", 40, CTIMLevel::kTagRope, "tmo_rope_dummy", "tmo_balloon", "tmo_rope_nail"},
};

// The bell (the level cables its battery to the push button) and the
// scissors (the level ropes its weight to the nail).
const SCordCase kLevelsCords[] = {
    {"cable", 21, CTIMLevel::kTagPower, nullptr, "tmo_power_battery", "tmo_power_pushbutton"},
    {"rope", 42, CTIMLevel::kTagRope, nullptr, "tmo_weight", "tmo_rope_nail"},
};

class GameSideCord : public gametest::CLevelPlay, public ::testing::WithParamInterface<SCordCase> {
protected:
    M3DOMNode* Placed(const char* pszName) { return Level()->GetElements()->FindByName(pszName); }
    // The part's cord tag where the player sees it.
    C3DObjectTag* CordTag(const char* pszPart)
    {
        M3DOMNode* pPart = Placed(pszPart);
        if (!pPart) return nullptr;
        Scene()->Refresh(pPart);
        return pPart->GetTagOfKind(GetParam().nKind, 0);
    }
    int CoilCount()
    {
        M3DOMNode* pCoil = Level()->GetBar()->FindByName(GetParam().pszCoil);
        return pCoil ? pCoil->m_nCount : 0;
    }
};

class GameSidePlayersCord : public GameSideCord {};
class GameSideLevelsCord : public GameSideCord {};

std::string CaseName(const ::testing::TestParamInfo<SCordCase>& info) { return info.param.pszWhat; }

} // namespace

TEST_P(GameSidePlayersCord, ComesOffWithAClickAndGoesBackToTheBar)
{
    const SCordCase& c = GetParam();
    StartExperiment(c.nExperiment);
    if (HasFatalFailure() || IsSkipped()) return;
    ASSERT_NE(nullptr, CordTag(c.pszFrom)) << c.pszFrom;
    ASSERT_NE(nullptr, CordTag(c.pszTo)) << c.pszTo;
    const int nStock = CoilCount();
    ASSERT_GT(nStock, 0);

    // Laid by mouse: the coil, then one part and the other.
    TakeFromPartsBar(c.pszCoil);
    Click(CordTag(c.pszFrom)->vWorldPosition);
    ASSERT_TRUE(Logic().IsCarryingCableEnd()) << m_run.Log();
    Click(CordTag(c.pszTo)->vWorldPosition);
    ASSERT_FALSE(Logic().IsCarryingCableEnd()) << m_run.Log();
    ASSERT_EQ(CordTag(c.pszTo), CordTag(c.pszFrom)->pLinked);
    EXPECT_EQ(nStock - 1, CoilCount());
    Key(gametest::kScanEscape);
    EXPECT_EQ(0, Selection()->GetChildCount());

    // A run and its stop lock the level's parts.
    Key(gametest::kScanS);
    ASSERT_TRUE(Level()->IsRunning());
    Frames(10);
    Key(gametest::kScanS);
    ASSERT_FALSE(Level()->IsRunning());
    ASSERT_TRUE(Placed(c.pszFrom)->m_nFixed && Placed(c.pszTo)->m_nFixed);
    ASSERT_EQ(CordTag(c.pszTo), CordTag(c.pszFrom)->pLinked);

    // The player's own cord comes off at its second part and rides with the pointer.
    Click(CordTag(c.pszTo)->vWorldPosition);
    ASSERT_TRUE(Logic().IsCarryingCableEnd()) << m_run.Log();
    EXPECT_EQ(nullptr, CordTag(c.pszTo)->pLinked);
    // Put down, it is gone from the board and back in the bar.
    Key(gametest::kScanEscape);
    EXPECT_FALSE(Logic().IsCarryingCableEnd());
    EXPECT_EQ(nullptr, CordTag(c.pszFrom)->pLinked);
    EXPECT_EQ(nullptr, CordTag(c.pszFrom)->pConnection);
    EXPECT_EQ(nStock, CoilCount());
    EXPECT_EQ(0, Selection()->GetChildCount());
}

TEST_P(GameSideLevelsCord, StaysPluggedUnderAClick)
{
    const SCordCase& c = GetParam();
    StartExperiment(c.nExperiment);
    if (HasFatalFailure() || IsSkipped()) return;
    C3DObjectTag* pFrom = CordTag(c.pszFrom);
    ASSERT_NE(nullptr, pFrom) << c.pszFrom;
    C3DObjectTag* pTo = pFrom->pLinked;
    ASSERT_NE(nullptr, pTo) << "the level's own " << c.pszWhat;
    ASSERT_EQ(CordTag(c.pszTo), pTo);
    for (const char* pszEnd : {c.pszFrom, c.pszTo}) {
        Click(CordTag(pszEnd)->vWorldPosition);
        EXPECT_FALSE(Logic().IsCarryingCableEnd()) << pszEnd;
        EXPECT_EQ(pTo, CordTag(c.pszFrom)->pLinked) << pszEnd;
        Key(gametest::kScanEscape);
    }
}

INSTANTIATE_TEST_SUITE_P(Cords, GameSidePlayersCord, ::testing::ValuesIn(kPlayersCords), CaseName);
INSTANTIATE_TEST_SUITE_P(Cords, GameSideLevelsCord, ::testing::ValuesIn(kLevelsCords), CaseName);

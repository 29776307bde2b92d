// The parts bar (merging, rebuilding, sorting, layout, connector stock,
// returning the player's work) and the board's background.
#include <gtest/gtest.h>

#include "simulation/CPartsBar.h"
#include "simulation/ElementTestWorld.h"
#include "support/TestPaths.h"

using namespace elementtest;

namespace {

// Each test builds its own element world in a scratch folder, so bar entries and connections never
// carry over from one test to the next.
class PartsBarTest : public ::testing::Test {
protected:
    // m_dir is declared before m_world, so it is built first and its path already exists when
    // m_world takes it.
    PartsBarTest() : m_dir("parts_bar"), m_world(m_dir.Path().string()) {}

    CTIMLevel* Level() { return m_world.Level(); }
    M3DOMNode* Bar() { return m_world.Bar(); }

    // Places the template straight under the bar node and sets its stock. Nothing merges or sorts
    // until ArrangeLevelBar runs, so tests can set up duplicates and odd orders on purpose.
    M3DOMNode* AddEntry(const char* pszTemplate, int nCount)
    {
        M3DOMNode* pEntry = m_world.Place(pszTemplate, 0.0f, 0.0f, Bar());
        pEntry->m_nCount = nCount;
        return pEntry;
    }

    // Lists the bar's entries in child order, which is the order the sort and connector tests
    // check.
    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (M3DOMNode* pEntry : *Bar()) names.push_back(pEntry->GetName());
        return names;
    }

    // The tests compare this with entries' m_nCount, e.g. 3 for a single ball entry with a count
    // of 3.
    int Count(const char* pszName) { return CTIMLevel::CountByName(Bar(), pszName, 0); }

    // Counts only objects named kBarBoardName, so a layout that added a second board would show up
    // as 2.
    int BoardsOf(const M3DOMNode* pEntry)
    {
        int n = 0;
        for (C3DObject* pObject : pEntry->GetObjects()) n += std::strcmp(pObject->GetName(), CTIMLevel::kBarBoardName) == 0;
        return n;
    }

    testsupport::CScratchDir m_dir;
    CElementWorld m_world;
};

// The two plain balls merge into one entry with 2 + 3 = 5. The ball with a changed m_fValF keeps
// its own entry with 4, and the domino stays apart, which leaves 3 entries.
TEST_F(PartsBarTest, IdenticalEntriesMergeWithAllTheirStock)
{
    AddEntry("tmo_ball_billard", 2);
    AddEntry("tmo_domino", 1);
    AddEntry("tmo_ball_billard", 3);
    M3DOMNode* pOther = AddEntry("tmo_ball_billard", 4);
    pOther->m_fValF = 1.0f; // not the same part
    Level()->ArrangeLevelBar();
    ASSERT_EQ(3, Bar()->GetChildCount());
    int anCounts[2] = {0, 0};
    for (M3DOMNode* pEntry : *Bar()) {
        // The index is 0 for the plain ball and 1 for the changed one, so the order of the entries
        // does not matter.
        if (std::strcmp(pEntry->GetName(), "tmo_ball_billard") == 0) anCounts[pEntry->m_fValF != 0.0f] = pEntry->m_nCount;
    }
    EXPECT_EQ(5, anCounts[0]);
    EXPECT_EQ(4, anCounts[1]);
    EXPECT_EQ(1, Count("tmo_domino"));
}

// The second ball joins the first one's entry instead of making a new one, and the entry is left
// visible.
TEST_F(PartsBarTest, TwoBallsReturnedToTheBarShareOneEntry)
{
    M3DOMNode* pFirst = m_world.Place("tmo_ball_billard", 1.0f, 1.0f);
    M3DOMNode* pSecond = m_world.Place("tmo_ball_billard", -1.0f, 0.5f);
    EXPECT_EQ(1, Level()->ReturnToBar(pFirst));
    EXPECT_EQ(1, Level()->ReturnToBar(pSecond));
    ASSERT_EQ(1, Bar()->GetChildCount());
    EXPECT_EQ(2, Bar()->GetChild(0)->m_nCount);
    EXPECT_EQ(1, Bar()->GetChild(0)->m_bVisible);
}

// Each change is undone before the next, so every check differs from a matching pair in one thing
// only: a child's name or a child's m_fValF.
TEST_F(PartsBarTest, SamePartComparesNamesStatesAndChildren)
{
    M3DOMNode* pA = AddEntry("tmo_robot", 1);
    M3DOMNode* pB = AddEntry("tmo_robot", 1);
    EXPECT_EQ(1, CPartsBar::IsSamePart(pA, pB));
    pB->GetChild(2)->SetName("tmo_other_wheel");
    EXPECT_EQ(0, CPartsBar::IsSamePart(pA, pB));
    pB->GetChild(2)->SetName("tmo_robot_wheel");
    pB->GetChild(1)->m_fValF = 2.0f;
    EXPECT_EQ(0, CPartsBar::IsSamePart(pA, pB));
    pB->GetChild(1)->m_fValF = 0.0f;
    // A may have more parts than B, not fewer.
    Level()->DeleteElement(pB->GetChild(2));
    // The comparison is one-sided. A, with the extra child, still matches B, but B does not match
    // A.
    EXPECT_EQ(1, CPartsBar::IsSamePart(pA, pB));
    EXPECT_EQ(0, CPartsBar::IsSamePart(pB, pA));
}

// The balls, the board and Zed share sort key 1, the candle has key 6 and the zone key 10. Within
// a key, names compare without case, so "tmo_board" comes before "tmo_Zed" (b before z), while a
// case-sensitive order would put 'Z' before 'b'.
TEST_F(PartsBarTest, EntriesSortByCategoryThenByNameWithoutRegardToCase)
{
    for (const char* pszName : {"tmo_zone", "tmo_candle", "tmo_board", "tmo_Zed", "tmo_ball_beach", "tmo_ball_billard"})
        AddEntry(pszName, 1);
    Level()->ArrangeLevelBar();
    EXPECT_EQ((std::vector<std::string>{"tmo_ball_beach", "tmo_ball_billard", "tmo_board", "tmo_Zed", "tmo_candle",
                                        "tmo_zone"}),
              Names());
    EXPECT_EQ(1, Bar()->GetChild(0)->m_nSortKey);
    EXPECT_EQ(6, Bar()->GetChild(4)->m_nSortKey);
    EXPECT_EQ(10, Bar()->GetChild(5)->m_nSortKey);
}

// Entries step down by 0.9 from the bar at x 0, and each absolute y is the bar's y plus the
// relative one. The second arrange checks that a new layout neither moves entries nor adds a
// second board.
TEST_F(PartsBarTest, EntriesLieNinetyHundredthsApartEachOnOneBoard)
{
    for (const char* pszName : {"tmo_ball_billard", "tmo_ball_beach", "tmo_Zed"}) AddEntry(pszName, 1);
    Level()->ArrangeLevelBar();
    Level()->ArrangeLevelBar(); // arranging again changes nothing
    ASSERT_EQ(3, Bar()->GetChildCount());
    const float afY[3] = {0.0f, -0.9f, -1.8f};
    for (int i = 0; i < 3; ++i) {
        M3DOMNode* pEntry = Bar()->GetChild(i);
        EXPECT_EQ(1, pEntry->m_bRelativePosition);
        EXPECT_NEAR(0.0f, pEntry->m_vPosRel.x, 1e-6f) << i;
        EXPECT_NEAR(afY[i], pEntry->m_vPosRel.y, 1e-6f) << i;
        EXPECT_NEAR(Bar()->m_vPos.y + afY[i], pEntry->m_vPos.y, 1e-5f) << i;
        EXPECT_EQ(1, BoardsOf(pEntry)) << i;
        C3DObject* pBoard = pEntry->GetObjectAt(pEntry->GetObjectCount() - 1);
        EXPECT_STREQ(CTIMLevel::kBarBoardName, pBoard->GetName());
        // The board's z turn cancels the entry's, so the board keeps its own orientation whatever
        // way the entry is turned.
        EXPECT_FLOAT_EQ(-pEntry->m_vRot.z, pBoard->m_vRot.z);
    }
    // Storing takes the boards off; the restore lays them out again.
    CWorldChunk chunk;
    // Store strips the boards, so a stored level holds none, and Restore lays out exactly one per
    // entry again.
    ASSERT_GT(Level()->Store(&chunk), 0);
    EXPECT_EQ(0, BoardsOf(Bar()->GetChild(0)));
    ASSERT_GT(Level()->Restore(&chunk), 0);
    for (M3DOMNode* pEntry : *Bar()) EXPECT_EQ(1, BoardsOf(pEntry));
}

// The entry is centred by the centre of its bounds, not by its origin. Because the crate's upper
// box lifts that centre, the entry's relative y has to go below 0.
TEST_F(PartsBarTest, AnEntryIsCentredOnItsColumn)
{
    // A crate's second box sits 0.1 above its origin: its bounds' centre is higher.
    M3DOMNode* pCrate = AddEntry("tmo_crate", 1);
    Level()->ArrangeLevelBar();
    pCrate = Bar()->GetChild(0);
    const CVector3 vCentre = pCrate->GetBoundsCenter();
    EXPECT_NEAR(Bar()->m_vPos.x, vCentre.x, 1e-5f);
    EXPECT_NEAR(Bar()->m_vPos.y, vCentre.y, 1e-5f);
    EXPECT_LT(pCrate->m_vPosRel.y, 0.0f);
}

// Arranging rebuilds entries from their templates. The ball loses its changed m_nValN but keeps
// its stock of 3, the entry with no template stays as the same node with its count of 2 and is
// logged, and the 4 fuses become the fuse dummy.
TEST_F(PartsBarTest, EntriesComeFreshFromTheirTemplatesAndOnesWithoutAreKept)
{
    M3DOMNode* pBall = AddEntry("tmo_ball_billard", 3);
    pBall->m_nValN = 7; // changed since it left the template
    M3DOMNode* pStray = AddEntry("tmo_domino", 2);
    pStray->SetName("tmo_lost_part");
    M3DOMNode* pFuse = AddEntry(CTIMLevel::kFuseName, 4);
    (void)pFuse;
    Level()->ArrangeLevelBar();
    ASSERT_EQ(3, Bar()->GetChildCount());
    EXPECT_EQ(3, Count("tmo_ball_billard"));
    EXPECT_EQ(0, Bar()->FindByName("tmo_ball_billard")->m_nValN);
    EXPECT_EQ(pStray, Bar()->FindByName("tmo_lost_part")); // kept as it was
    EXPECT_EQ(2, pStray->m_nCount);
    EXPECT_EQ(4, Count("tmo_fuze_dummy")); // fuses are shown as their dummy
    EXPECT_EQ(0, Count(CTIMLevel::kFuseName));
    const std::string log = m_world.LogText();
    EXPECT_NE(std::string::npos, log.find("\"tmo_lost_part\": its bar entry stays"));
    // A second arrange leaves the rebuilt bar at 3 entries, with nothing duplicated.
    Level()->ArrangeLevelBar();
    EXPECT_EQ(3, Bar()->GetChildCount());
}

// The three arguments add to the belt, plug and rope stock in that order. A zero adds no entry,
// which is why the plug entry appears only on the second call, and counts add up, e.g. belts 2 + 1
// = 3.
TEST_F(PartsBarTest, ConnectorStockGrowsAndEntriesAreMadeWhenMissing)
{
    Level()->UpdateConnectorDummies(2, 0, 1);
    EXPECT_EQ(2, Count("tmo_belt_dummy"));
    EXPECT_EQ(1, Count("tmo_rope_dummy"));
    EXPECT_EQ(nullptr, Bar()->FindByName("tmo_power_plug_dummy"));
    Level()->UpdateConnectorDummies(1, 1, 0);
    EXPECT_EQ(3, Count("tmo_belt_dummy"));
    EXPECT_EQ(1, Count("tmo_power_plug_dummy"));
    EXPECT_EQ(1, Count("tmo_rope_dummy"));
    // Cables come first, then belts, then ropes.
    EXPECT_EQ((std::vector<std::string>{"tmo_belt_dummy", "tmo_rope_dummy", "tmo_power_plug_dummy"}), Names());
}

// Parts with m_nUnlocked go back to the bar, and so do connections made with a last Connect
// argument of 1. The experiment's rope also goes back because one of its ends is on the unlocked
// hook, while the cable between locked hooks stays.
TEST_F(PartsBarTest, ResetReturnsUnlockedPartsAndThePlayersConnections)
{
    AddEntry("tmo_rope_dummy", 1);
    Level()->ArrangeLevelBar();
    M3DOMNode* apHooks[4];
    for (int i = 0; i < 4; ++i) apHooks[i] = m_world.Place("tmo_hook", -1.5f + i, 1.0f);
    M3DOMNode* pBall = m_world.Place("tmo_ball_billard", 0.0f, 0.0f);
    pBall->m_nUnlocked = 1;
    M3DOMNode* pUnlockedHook = m_world.Place("tmo_hook", 2.0f, 2.0f);
    pUnlockedHook->m_nUnlocked = 1;
    // The player's rope and two belts, the experiment's own cable, and a
    // rope of the experiment to a part that goes back to the bar.
    m_world.Connect(apHooks[0]->FindTag("Rope01"), apHooks[1]->FindTag("Rope01"), 1);
    m_world.Connect(apHooks[0]->FindTag("Wheel01"), apHooks[1]->FindTag("Wheel01"), 1);
    m_world.Connect(apHooks[2]->FindTag("Wheel01"), apHooks[3]->FindTag("Wheel01"), 1);
    m_world.Connect(apHooks[2]->FindTag("Power01"), apHooks[3]->FindTag("Power01"), 0);
    m_world.Connect(apHooks[3]->FindTag("Rope01"), pUnlockedHook->FindTag("Rope01"), 0);
    ASSERT_EQ(5, m_world.Connections().GetCount());

    // Two parts, the bar's rope, the player's rope and two belts.
    EXPECT_EQ(2 + 1 + 1 + 2, Level()->ResetToBar());
    // Only the four locked hooks stay on the board. The rope stock grows from 1 to 3, and every
    // returned entry gets its board.
    EXPECT_EQ(4, m_world.Elements()->GetChildCount());
    EXPECT_EQ(1, m_world.Connections().GetCount()); // the experiment's cable stays
    EXPECT_TRUE(m_world.Connections().GetList().GetHead()->IsCable());
    EXPECT_EQ(1 + 2, Count("tmo_rope_dummy"));
    EXPECT_EQ(2, Count("tmo_belt_dummy"));
    EXPECT_EQ(1, Count("tmo_ball_billard"));
    EXPECT_EQ(1, Count("tmo_hook"));
    for (M3DOMNode* pEntry : *Bar()) EXPECT_EQ(1, BoardsOf(pEntry)) << pEntry->GetName();
}

// --- Background -----------------------------------------------------------------------------

class BackgroundTest : public PartsBarTest {
protected:
    // Current gives "" when the holder has no child, so a missing background fails the comparison
    // instead of being dereferenced.
    M3DOMNode* Background() { return m_world.Scene()->FindByName(CPartsBar::kBackgroundNodeName); }
    std::string Current() { return Background()->GetChild(0) ? Background()->GetChild(0)->GetName() : ""; }
};

// The level starts on metal3, and one step of the cycle leads to concrete. The new background
// replaces the old one instead of being added beside it.
TEST_F(BackgroundTest, TheNextBackgroundFollowsTheCycle)
{
    ASSERT_EQ("tmo_background_metal3", Current());
    EXPECT_EQ(1, Level()->NextBackground());
    EXPECT_EQ("tmo_background_concrete", Current());
    EXPECT_EQ(1, Background()->GetChildCount());
    // Drawn first: its object heads the scene's list.
    EXPECT_EQ(Background()->GetChild(0)->GetObjectAt(0), m_world.Scene()->GetObjectList()->GetList().GetHead());
    EXPECT_EQ(1, Level()->IsChanged()); // an editor change
    // The cycle's order: concrete, bricks, paper, metal, wall paper, ...
    const char* apOrder[] = {"concrete", "bricks", "paper", "metal", "wall_paper", "schist", "cork",
                             "pool", "dungeon", "ingrain", "marble", "moon", "space", "metal3"};
    for (int k = 0; k < CPartsBar::kBackgroundCount; ++k)
        EXPECT_EQ(std::string("tmo_background_") + apOrder[k], CPartsBar::kBackgrounds[CPartsBar::kBackgroundCycle[k]]);
}

// A new background stands where its holder stands (behind the board's frame
// and parts), not at the scene's origin in front of the frame.
TEST_F(BackgroundTest, EachNewBackgroundStandsBehindTheBoard)
{
    // Of the cycle only concrete and paper have templates here.
    for (int k = 0; k < 2; ++k) {
        // The z of 0.55 is both a fixed value and the holder's own z, so a background left at the
        // scene's origin would fail both checks.
        ASSERT_EQ(1, k == 0 ? Level()->NextBackground() : Level()->SetBackground(2)) << k;
        m_world.Scene()->Update();
        const C3DObject* pShown = Background()->GetChild(0)->GetObjectAt(0);
        ASSERT_NE(nullptr, pShown) << k;
        EXPECT_FLOAT_EQ(0.55f, pShown->m_vPosition.z) << Current();
        EXPECT_FLOAT_EQ(Background()->m_vPos.z, pShown->m_vPosition.z) << Current();
    }
}

TEST_F(BackgroundTest, ABackgroundWithoutItsTemplateChangesNothing)
{
    Level()->SetChanged(0);
    M3DOMNode* pBefore = Background()->GetChild(0);
    // A missing template and the out-of-range indices 14 and -1 all return 0. They keep the
    // current child and do not set the changed flag.
    EXPECT_EQ(0, Level()->SetBackground(0)); // bricks: no template here
    EXPECT_EQ(0, Level()->SetBackground(14));
    EXPECT_EQ(0, Level()->SetBackground(-1));
    EXPECT_EQ(pBefore, Background()->GetChild(0));
    EXPECT_EQ(0, Level()->IsChanged());
    // Paper's next, metal, has no template either.
    EXPECT_EQ(1, Level()->SetBackground(2));
    EXPECT_EQ("tmo_background_paper", Current());
    // NextBackground does not skip past metal, whose template is missing, to a later background.
    // It returns 0 and paper stays.
    EXPECT_EQ(0, Level()->NextBackground());
    EXPECT_EQ("tmo_background_paper", Current());
    // In game mode a background change is no change of the experiment.
    Level()->SetChanged(0);
    m_world.Host().m_bGameMode = 1;
    // In game mode the change still happens and returns 1, but IsChanged stays 0.
    EXPECT_EQ(1, Level()->SetBackground(1));
    EXPECT_EQ(0, Level()->IsChanged());
}

} // namespace

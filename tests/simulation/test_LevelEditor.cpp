// What the editor asks of the level: dropping the selection, snapping,
// rubber-band and fuse selection, overlaps, counting parts and rebuilding
// connections.
#include <gtest/gtest.h>

#include "graphics/CFrustum.h"
#include "scene/CTagKind.h"
#include "simulation/LevelTestWorld.h"
#include "support/TestPaths.h"

using namespace leveltest;

namespace {

constexpr float kHalfTurn = 3.1415927f;

class LevelEditorTest : public ::testing::Test {
protected:
    LevelEditorTest() : m_dir("level_editor"), m_world(m_dir.Path().string()) {}

    CTIMLevel* Level() { return m_world.Level(); }
    M3DOMNode* Elements() { return m_world.Elements(); }
    M3DOMNode* Selection() { return m_world.Selection(); }

    // A part turned by half a turn, so that its pipe tag faces that of an
    // unturned part one unit to its left.
    M3DOMNode* TurnedPart(float fX, float fY, M3DOMNode* pParent)
    {
        M3DOMNode* pPart = m_world.Place("tmo_part", fX, fY, pParent);
        pPart->m_vRot.z = kHalfTurn;
        m_world.Scene()->Refresh();
        return pPart;
    }

    testsupport::CScratchDir m_dir;
    CLevelWorld m_world;
};

TEST_F(LevelEditorTest, DroppingTheSelectionLinksTouchingTags)
{
    M3DOMNode* pPlaced = m_world.Place("tmo_part", 0.0f, 0.0f);
    M3DOMNode* pDropped = TurnedPart(1.0f, 0.0f, Selection());
    Level()->DropSelection();
    EXPECT_EQ(0, Selection()->GetChildCount());
    ASSERT_EQ(2, Elements()->GetChildCount());
    EXPECT_EQ(pDropped, Elements()->GetChild(1));
    EXPECT_EQ(Tag(pDropped, "Pipe"), Tag(pPlaced, "Pipe")->pLinked);
    EXPECT_EQ(2, Level()->GetLinkCount());
}

TEST_F(LevelEditorTest, SnappingFindsTheNearestFreePipeOrGearTagOfASnappingElement)
{
    M3DOMNode* pSnapping = m_world.Place("tmo_part", 0.0f, 0.0f);
    pSnapping->m_nTagSnap = 1;
    m_world.Place("tmo_part", 0.99f, 3.0f); // no TAGSNAP, never a target
    M3DOMNode* pDragged = TurnedPart(1.02f, 0.0f, Selection());
    m_world.Scene()->Refresh();
    CTIMLevel::SSnap snap = Level()->FindSnapTag(pDragged);
    EXPECT_NEAR(0.02f, snap.fDistance, 1e-4f);
    EXPECT_EQ(Tag(pDragged, "Pipe"), snap.pTag);
    EXPECT_EQ(pDragged, snap.pElement);
    EXPECT_EQ(Tag(pSnapping, "Pipe"), snap.pOtherTag);
    EXPECT_EQ(Tag(pSnapping, "Pipe")->pOwner, snap.pOtherObject);
    EXPECT_EQ(pSnapping, snap.pOtherElement);

    // A linked tag is no longer free: the gear tags are all that is left.
    C3DObject::LinkTags(Tag(pSnapping, "Pipe"), Tag(pDragged, "Pipe"));
    snap = Level()->FindSnapTag(pDragged);
    EXPECT_EQ(1, snap.pOtherTag && snap.pOtherTag->pKind->GetCode() == CTIMLevel::kTagGear);
    pSnapping->m_nTagSnap = 0;
    EXPECT_EQ(CTIMLevel::kNoSnap, Level()->FindSnapTag(pDragged).fDistance);
}

TEST_F(LevelEditorTest, RubberBandTakesMovableElementsInsideTheFrustum)
{
    CFrustum frustum;
    frustum.AddPlane(CRenderPlane{1.0f, 0.0f, 0.0f, 1.0f});  // x >= -1
    frustum.AddPlane(CRenderPlane{-1.0f, 0.0f, 0.0f, 1.0f}); // x <= 1
    M3DOMNode* pInside = m_world.Place("tmo_ball", 0.0f, 0.0f);
    M3DOMNode* pFixed = m_world.Place("tmo_ball", 0.0f, 1.0f);
    pFixed->m_nFixed = 1;
    m_world.Place("tmo_ball", 3.0f, 0.0f);
    // An element whose inner part lies inside while its root lies outside.
    M3DOMNode* pNested = m_world.Place("tmo_nested", 0.0f, -5.0f);
    pNested->GetChild(0)->m_bRelativePosition = 0;
    pNested->GetChild(0)->m_vPos = CVector3(0.0f, -2.0f, 0.0f);
    // An element inside a group of BKS 6.
    M3DOMNode* pGroup = m_world.Place("tmo_fuze_point", 0.0f, 0.0f);
    pGroup->m_nBks = 6;
    m_world.Place("tmo_ball", 0.0f, 2.0f, pGroup);
    m_world.Scene()->Refresh();

    EXPECT_EQ(2, Level()->SelectInFrustum(Elements(), frustum, Selection()));
    ASSERT_EQ(2, Selection()->GetChildCount());
    EXPECT_TRUE(Selection()->HasChild(pInside));
    EXPECT_TRUE(Selection()->HasChild(pNested));
    EXPECT_EQ(Elements(), pFixed->GetParent());
    // Already selected: nothing moves again.
    EXPECT_EQ(0, Level()->SelectInFrustum(Selection(), frustum, Selection()));
}

TEST_F(LevelEditorTest, FuseSelectionTakesFusesWithASampleInsideTheRectangle)
{
    const float aRows[3] = {0.0f, 3.0f, 0.2f};
    for (float fY : aRows) {
        M3DOMNode* pFuse = m_world.Place("tmo_fuze", 0.0f, fY);
        for (int i = 0; i < 3; ++i) m_world.Place("tmo_fuze_point", static_cast<float>(i), fY, pFuse);
    }
    CWorldChunk chunk;
    ASSERT_GT(Level()->Store(&chunk), 0);
    ASSERT_GT(Level()->Restore(&chunk), 0); // the fuses get their cords
    M3DOMNode* pLow = Elements()->GetChild(0);
    M3DOMNode* pFixed = Elements()->GetChild(2);
    pFixed->m_nFixed = 1;
    // Corners in any order; the rectangle holds the middle of the lowest cord.
    EXPECT_EQ(
        1, Level()->SelectFusesInRect(CVector3(1.5f, 0.5f, 0.0f), CVector3(0.5f, -0.5f, 0.0f), Selection()));
    ASSERT_EQ(1, Selection()->GetChildCount());
    EXPECT_EQ(pLow, Selection()->GetChild(0));
    // A sample exactly on the border is not inside.
    EXPECT_EQ(
        0, Level()->SelectFusesInRect(CVector3(0.0f, 3.0f, 0.0f), CVector3(-1.0f, 4.0f, 0.0f), Selection()));
}

TEST_F(LevelEditorTest, TheSelectionOverlapsWhenTwoOfItsElementsDo)
{
    M3DOMNode* pA = m_world.Place("tmo_ball", 0.0f, 0.0f, Selection());
    M3DOMNode* pB = m_world.Place("tmo_ball", 0.1f, 0.0f, Selection());
    EXPECT_EQ(1, Level()->SelectionOverlaps());
    pB->GetObjectAt(0)->m_fValue = CTIMLevel::kOverlapExcludedClass;
    EXPECT_EQ(0, Level()->SelectionOverlaps());
    pB->GetObjectAt(0)->m_fValue = 0.0f;
    pB->m_vPos.x = 5.0f;
    m_world.Scene()->Refresh();
    EXPECT_EQ(0, Level()->SelectionOverlaps());
    (void)pA;
}

TEST_F(LevelEditorTest, PlacedPartsCountTheSelectionOnlyWhenItCameFromTheLevel)
{
    m_world.Place("tmo_ball", 0.0f, 0.0f);
    m_world.Place("tmo_arrow", 1.0f, 0.0f);
    m_world.AddToBar("tmo_part", 4);
    M3DOMNode* pCarried = m_world.Place("tmo_ball", 2.0f, 0.0f, Selection());
    pCarried->m_nCount = 1;
    m_world.Host().m_pSelectionSource = m_world.Bar();
    EXPECT_EQ(5, Level()->CountPlacedParts());
    m_world.Host().m_pSelectionSource = Elements();
    EXPECT_EQ(6, Level()->CountPlacedParts());
    EXPECT_EQ(2, Level()->CountAllByName("tmo_ball", 0));
    EXPECT_EQ(1, CTIMLevel::CountByName(Elements(), "arrow", 1));
    EXPECT_EQ(200, Level()->ComputePartsBonus());
}

TEST_F(LevelEditorTest, RebuildingMakesOneConnectionPerLinkOfAConnectionKind)
{
    M3DOMNode* pA = m_world.Place("tmo_part", -1.0f, 0.0f);
    M3DOMNode* pB = m_world.Place("tmo_part", 1.0f, 0.0f);
    C3DObject::LinkTags(Tag(pA, "Wheel"), Tag(pB, "Wheel"));
    Tag(pB, "Wheel")->fValue = 1.0f; // the partner's stored flag: made by the player
    C3DObject::LinkTags(Tag(pA, "Power"), Tag(pB, "Power"));
    C3DObject::LinkTags(Tag(pA, "Pipe"), Tag(pB, "Pipe"));                      // no connection kind
    m_world.Connections().Connect(Tag(pA, "Rope"), Tag(pB, "Rope"), "rope", 0); // made already
    EXPECT_EQ(2, Level()->RebuildConnections());
    CFakeConnections& list = m_world.Connections();
    ASSERT_EQ(3, list.GetCount());
    // In tag order: the power tag sorts before the wheel tag.
    CFakeConnections::SConnection* pCable = list.Get(1);
    CFakeConnections::SConnection* pBelt = list.Get(2);
    EXPECT_EQ("power_cable", pCable->shader);
    EXPECT_EQ(0, pCable->bPlayerMade);
    EXPECT_EQ("drive_belt", pBelt->shader);
    EXPECT_EQ(1, pBelt->bPlayerMade);
    EXPECT_EQ(Tag(pA, "Wheel"), pBelt->pA);
    EXPECT_EQ(pBelt, Tag(pA, "Wheel")->pConnection);
    EXPECT_EQ(pBelt, Tag(pB, "Wheel")->pConnection);
    EXPECT_EQ(0, Level()->RebuildConnections());
}

} // namespace

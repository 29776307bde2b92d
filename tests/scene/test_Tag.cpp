// Tag tables of placed objects: order and kinds, the connection distance,
// connecting touching elements and cutting links when objects go away.
#include <gtest/gtest.h>

#include <cmath>

#include "graphics/CShadowVolume.h"
#include "scene/C3DObject.h"
#include "scene/C3DObjectList.h"
#include "scene/CTagKind.h"
#include "scene/M3DOMNode.h"
#include "scene/M3DOMScene.h"
#include "test_SceneFixtures.h"

using scenetest::CSceneWorld;

// The model lists its tags as "b", "A", "FirePipe" (model tag numbers 0, 1, 2), and the object
// must reorder them. A case-blind sort gives A < b < FirePipe, while a plain ASCII sort would give
// A, FirePipe, b.
TEST(Tag, TableIsSortedByNameWithoutCaseAndTakesTheFirstRegisteredKind)
{
    CSceneWorld world("tag_order");
    M3DOMNode* pNode = world.Scene()->CreateNode("holder");
    world.Scene()->GetRoot()->AddChild(pNode);
    C3DObject* pBox = pNode->AddObject("MDL_BOX", "box", CVector3(0, 0, 0));
    ASSERT_NE(nullptr, pBox);
    // The box node is added under the root before the object is placed, so the three-tag table is
    // built while the object is created.
    ASSERT_EQ(3, pBox->GetTagCount());

    struct SExpected {
        const char* pszName;
        int nModelTag;
        int nKindCode; // -1: none
    };
    // "FirePipe" contains both "Fire" and "Pipe": "Pipe" was registered first.
    const SExpected aExpected[] = {{"A", 1, -1}, {"b", 0, -1}, {"FirePipe", 2, scenetest::kPipeCode}};
    for (int i = 0; i < 3; ++i) {
        const C3DObjectTag* pTag = pBox->GetTag(i);
        EXPECT_STREQ(aExpected[i].pszName, pTag->szName);
        EXPECT_EQ(i, pTag->nIndex);
        EXPECT_EQ(aExpected[i].nModelTag, pTag->nModelTag);
        // A tag with no kind reports -1. A tag whose name contains two registered kind names takes
        // the kind registered first, not the longer or later match.
        EXPECT_EQ(aExpected[i].nKindCode, pTag->pKind ? pTag->pKind->GetCode() : -1) << pTag->szName;
        EXPECT_EQ(pBox, pTag->pOwner);
    }
    // Indices outside 0..count-1 return null rather than reading past the table.
    EXPECT_EQ(nullptr, pBox->GetTag(3));
    EXPECT_EQ(nullptr, pBox->GetTag(-1));
}

TEST(Tag, NamesAreHeldToSixteenCharacters)
{
    // The 26-letter name is cut to its first 16 letters. Matching is by containment, so the cut
    // name is found inside a longer tag name.
    CTagKind kind("ABCDEFGHIJKLMNOPQRSTUVWXYZ", 7, 0);
    EXPECT_STREQ("ABCDEFGHIJKLMNOP", kind.GetName());
    EXPECT_TRUE(kind.MatchesTagName("xxABCDEFGHIJKLMNOPxx"));
    // An empty kind name must match nothing, even though an empty string is contained in every
    // name.
    CTagKind empty("", 1, 0);
    EXPECT_FALSE(empty.MatchesTagName("anything"));
}

// For each case, tag a sits at its default position and b at (0.3, 0.4, 0). A valid pair therefore
// measures 0.5 (the 3-4-5 triangle), and any rejected pair returns kNoDistance.
TEST(Tag, DistanceTable)
{
    CTagKind pipe("Pipe", 1, 0);
    CTagKind gear("Gear", 5, 0);
    CTagKind rope("Rope", 253, 1); // waives the facing test
    // These sines complete unit vectors whose z parts are -0.95 and -0.85. They put the facing
    // limit between those two cosines against a's +z.
    const float s95 = std::sqrt(1.0f - 0.95f * 0.95f);
    const float s85 = std::sqrt(1.0f - 0.85f * 0.85f);
    // Tag b is linked to this tag only in the "already linked" case, to show that a linked tag is
    // not free.
    C3DObjectTag partner;
    struct SCase {
        const char* pszWhat;
        CTagKind* pKindA;
        CTagKind* pKindB;
        CVector3 vDirectionB;
        int bLinked;
        float fExpected;
    };
    const CVector3 vUp(0, 0, 1);
    const SCase aCases[] = {
        {"facing at -0.95", &pipe, &pipe, CVector3(s95, 0, -0.95f), 0, 0.5f},
        {"facing at -0.85 is not enough", &pipe, &pipe, CVector3(s85, 0, -0.85f), 0, C3DObject::kNoDistance},
        {"kinds differ", &pipe, &gear, CVector3(0, 0, -1), 0, C3DObject::kNoDistance},
        {"one has no kind", &pipe, nullptr, CVector3(0, 0, -1), 0, C3DObject::kNoDistance},
        {"already linked", &pipe, &pipe, CVector3(0, 0, -1), 1, C3DObject::kNoDistance},
        {"the waiver ignores the facing", &rope, &rope, vUp, 0, 0.5f},
        // A scaled object has longer tag directions; the test uses unit ones.
        {"scaled direction", &pipe, &pipe, CVector3(s95, 0, -0.95f) * 3.0f, 0, 0.5f},
    };
    for (const SCase& c : aCases) {
        C3DObjectTag a, b;
        a.pKind = c.pKindA;
        b.pKind = c.pKindB;
        // A's direction has length 2 and the scaled case has length 3, so the facing test must
        // compare directions regardless of their lengths.
        a.vWorldDirection = vUp * 2.0f;
        b.vWorldDirection = c.vDirectionB;
        b.vWorldPosition = CVector3(0.3f, 0.4f, 0.0f);
        if (c.bLinked) C3DObject::LinkTags(&b, &partner);
        // Both argument orders must give the same answer: the distance is symmetric, including the
        // one-kind-missing and linked cases.
        EXPECT_NEAR(c.fExpected, C3DObject::TagDistance(&a, &b), 1e-5f) << c.pszWhat;
        EXPECT_NEAR(c.fExpected, C3DObject::TagDistance(&b, &a), 1e-5f) << c.pszWhat;
        // This cuts the link the linked case made before b leaves scope. The partner is reused by
        // later iterations.
        C3DObject::UnlinkTag(&b);
    }
}

// Each pipe gets its own node under one "level" node, so ConnectTouchingTags(level, level)
// searches every pair of pipes in the test.
class TagConnectTest : public ::testing::Test {
protected:
    TagConnectTest() : m_world("tag_connect")
    {
        m_pLevel = m_world.Scene()->CreateNode("level");
        m_world.Scene()->GetRoot()->AddChild(m_pLevel);
    }

    // Position and rotation are set before the model is added. Tag world positions only reflect
    // them after Scene()->Update().
    M3DOMNode* AddPipe(const char* pszName, const CVector3& vPos, const CVector3& vRot = CVector3(0, 0, 0))
    {
        M3DOMNode* pNode = m_world.Scene()->CreateNode(pszName);
        m_pLevel->AddChild(pNode);
        pNode->m_vPos = vPos;
        pNode->m_vRot = vRot;
        EXPECT_NE(nullptr, pNode->AddObject("MDL_PIPE", "pipe", CVector3(0, 0, 0)));
        return pNode;
    }

    // This returns tag i of the node's first object, in the sorted table order.
    static C3DObjectTag* Tag(M3DOMNode* pNode, int i) { return pNode->GetObjectAt(0)->GetTag(i); }

    CSceneWorld m_world;
    M3DOMNode* m_pLevel = nullptr;
};

// Pipe tags sit at x = -1 and x = +1 about the node. First's "Pipe_out" at 1 and second's
// "Pipe_in" at 3.01 - 2 = 1.01 are 0.01 apart. Far's tags, at 9 and 11, are out of reach.
TEST_F(TagConnectTest, TouchingPipesConnectOnceAndFarOrParallelOnesDoNot)
{
    M3DOMNode* pFirst = AddPipe("first", CVector3(0, 0, 0));
    M3DOMNode* pSecond = AddPipe("second", CVector3(2.01f, 0, 0));
    M3DOMNode* pFar = AddPipe("far", CVector3(10, 0, 0));
    m_world.Scene()->Update();

    // Tags sorted: 0 "Pipe_in" (-x side), 1 "Pipe_out" (+x side).
    EXPECT_EQ(2, M3DOMNode::ConnectTouchingTags(m_pLevel, m_pLevel));
    // A return of 2 counts both tags of the single pair. Each tag points back at the other.
    EXPECT_EQ(Tag(pSecond, 0), Tag(pFirst, 1)->pLinked);
    EXPECT_EQ(Tag(pFirst, 1), Tag(pSecond, 0)->pLinked);
    EXPECT_EQ(nullptr, Tag(pFar, 0)->pLinked);
    // A second pass finds nothing, because both linked tags are skipped and far has no partner.
    EXPECT_EQ(0, M3DOMNode::ConnectTouchingTags(m_pLevel, m_pLevel)) << "linked tags are not free";
    // Three pipes with two pipe tags each give 6.
    EXPECT_EQ(6, m_pLevel->CountTagsOfKind(scenetest::kPipeCode));
    // The level-wide index runs over the tree in order: first's tags take indices 0 and 1, so
    // second's "Pipe_in" is index 2.
    EXPECT_EQ(Tag(pSecond, 0), m_pLevel->GetTagOfKind(scenetest::kPipeCode, 2));
    EXPECT_EQ(2, m_pLevel->GetTagIndexOfKind(Tag(pSecond, 0), scenetest::kPipeCode));
    EXPECT_EQ(-1, m_pLevel->GetTagIndexOfKind(Tag(pSecond, 0), 99));
    // FindTag matches part of a name and returns the first hit in tree order: first's "Pipe_out"
    // comes before second's.
    EXPECT_EQ(Tag(pFirst, 1), m_pLevel->FindTag("_out"));

    C3DObjectTag* pFound = nullptr;
    C3DObject* pObject = nullptr;
    // The link is cleared on both sides so the search treats both tags as free.
    Tag(pFirst, 1)->pLinked->pLinked = nullptr; // free both for the search
    Tag(pFirst, 1)->pLinked = nullptr;
    // The gap 1.01 - 1 = 0.01 is returned. The matching tag and its object come back through the
    // out parameters.
    const float fDistance = pSecond->FindNearestTag(Tag(pFirst, 1), &pFound, &pObject);
    EXPECT_NEAR(0.01f, fDistance, 1e-4f);
    EXPECT_EQ(Tag(pSecond, 0), pFound);
    EXPECT_EQ(pSecond->GetObjectAt(0), pObject);
}

// A pipe at the bottom of a chain of 40 nodes still finds its partner, and the
// search does not grow exponentially with the depth of the tree.
TEST_F(TagConnectTest, DeepTreesConnectInReasonableTime)
{
    // Forty empty nodes put the partner pipe 41 levels below the level node.
    M3DOMNode* pFirst = AddPipe("first", CVector3(0, 0, 0));
    M3DOMNode* pParent = m_pLevel;
    for (int i = 0; i < 40; ++i) {
        M3DOMNode* pLink = m_world.Scene()->CreateNode("link");
        pParent->AddChild(pLink);
        pParent = pLink;
    }
    M3DOMNode* pDeep = m_world.Scene()->CreateNode("deep");
    pParent->AddChild(pDeep);
    pDeep->m_vPos = CVector3(2.01f, 0, 0);
    ASSERT_NE(nullptr, pDeep->AddObject("MDL_PIPE", "pipe", CVector3(0, 0, 0)));
    m_world.Scene()->Update();
    EXPECT_EQ(2, M3DOMNode::ConnectTouchingTags(m_pLevel, m_pLevel));
    EXPECT_EQ(Tag(pDeep, 0), Tag(pFirst, 1)->pLinked);
}

TEST_F(TagConnectTest, TagsPointingTheSameWayNeverConnect)
{
    M3DOMNode* pFirst = AddPipe("first", CVector3(0, 0, 0));
    // Turned by pi about z: its "Pipe_out" lies on the first's "Pipe_out" (x = 1), pointing -x.
    AddPipe("turned", CVector3(2.0f, 0, 0), CVector3(0, 0, 3.14159265f));
    // The shifted pipe sits on first. Its "Pipe_out" overlaps first's "Pipe_out" but points the
    // same way, and the other pairs are 2 apart.
    M3DOMNode* pShifted = AddPipe("shifted", CVector3(0.0f, 0.0f, 0.0f));
    (void)pShifted;
    m_world.Scene()->Update();
    // The turned pipe's "Pipe_out" (at x = 1, pointing -x) faces the first's "Pipe_out" (+x).
    EXPECT_EQ(2, M3DOMNode::ConnectTags(pFirst, m_pLevel->GetChild(1)));
    // The shifted copy lies exactly on the first: every pair points the same way or is too far.
    EXPECT_EQ(0, M3DOMNode::ConnectTags(pFirst, pShifted));
}

TEST_F(TagConnectTest, DeletingAnObjectOrGivingItANewModelCutsItsLinks)
{
    M3DOMNode* pFirst = AddPipe("first", CVector3(0, 0, 0));
    M3DOMNode* pSecond = AddPipe("second", CVector3(2.0f, 0, 0));
    m_world.Scene()->Update();
    ASSERT_EQ(2, M3DOMNode::ConnectTags(pFirst, pSecond));
    C3DObject* pFirstPipe = pFirst->GetObjectAt(0);

    // A second MODEL: the old table goes with its links; the shadow volume follows the new model.
    CModel* pBall = m_world.Scene()->GetObjectList()->FindModel("MDL_BALL");
    // SetModel returns 0 here. The old tag table is dropped together with second's link to it, and
    // the shadow volume is rebuilt for the ball.
    EXPECT_EQ(0, pFirstPipe->SetModel(pBall, &m_world.Dom()->GetTagKinds()));
    EXPECT_EQ(nullptr, Tag(pSecond, 0)->pLinked);
    ASSERT_NE(nullptr, pFirstPipe->GetShadowVolume());
    EXPECT_EQ(pBall, pFirstPipe->GetShadowVolume()->GetModel());

    // With the pipe model back, the new tags must be updated into world space before they can
    // connect again.
    pFirstPipe->SetModel(m_world.Scene()->GetObjectList()->FindModel("MDL_PIPE"),
                         &m_world.Dom()->GetTagKinds());
    m_world.Scene()->Update();
    ASSERT_EQ(2, M3DOMNode::ConnectTags(pFirst, pSecond));
    // Removing the object must also clear its partner's link. Afterwards the scene's object list
    // holds only second's pipe.
    EXPECT_EQ(1, pFirst->RemoveObject(pFirstPipe));
    EXPECT_EQ(nullptr, Tag(pSecond, 0)->pLinked);
    EXPECT_EQ(0, pFirst->GetObjectCount());
    EXPECT_EQ(1, m_world.Scene()->GetObjectList()->GetCount());

    // Deleting a whole node cuts the links of its objects too.
    M3DOMNode* pThird = AddPipe("third", CVector3(4.0f, 0, 0));
    m_world.Scene()->Update();
    ASSERT_EQ(2, M3DOMNode::ConnectTags(pSecond, pThird));
    // Third's "Pipe_in" was linked to second's "Pipe_out" (tag 1). Removing the node has to reach
    // the links of its objects.
    EXPECT_EQ(1, m_pLevel->RemoveChild(pThird, 1));
    EXPECT_EQ(nullptr, Tag(pSecond, 1)->pLinked);
}

TEST_F(TagConnectTest, Bks3LinksAreCutAndConnectionKindsKept)
{
    M3DOMNode* pFirst = AddPipe("first", CVector3(0, 0, 0));
    M3DOMNode* pSecond = AddPipe("second", CVector3(2.0f, 0, 0));
    m_world.Scene()->Update();
    ASSERT_EQ(2, M3DOMNode::ConnectTags(pFirst, pSecond));
    Tag(pFirst, 1)->fValue = 1.0f;
    Tag(pSecond, 0)->fValue = 1.0f;
    // The call cuts only links whose partner lies under a node with m_nBks 3. Second is still
    // ordinary, so nothing changes.
    EXPECT_EQ(0, pFirst->DisconnectBks3Links()) << "the partner is not below a BKS 3 node";
    pSecond->m_nBks = 3;
    // With second marked 3, both tags of the pair are cut and their fValue is reset to 0.
    EXPECT_EQ(2, pFirst->DisconnectBks3Links());
    EXPECT_EQ(nullptr, Tag(pFirst, 1)->pLinked);
    EXPECT_EQ(0.0f, Tag(pSecond, 0)->fValue);

    ASSERT_EQ(2, M3DOMNode::ConnectTags(pFirst, pSecond));
    // Only linked tags of the pipe kind receive the value. First's free "Pipe_in" keeps 0.
    m_pLevel->SetConnectedTagsValue(scenetest::kPipeCode, 0.5f);
    EXPECT_EQ(0.5f, Tag(pFirst, 1)->fValue);
    EXPECT_EQ(0.0f, Tag(pFirst, 0)->fValue) << "a free tag keeps its value";
    // This clears every link below the level, so second's "Pipe_in" loses its partner too.
    m_pLevel->DisconnectAllTags();
    EXPECT_EQ(nullptr, Tag(pSecond, 0)->pLinked);
}

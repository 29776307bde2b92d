// The scene tree: node motion, placement under parents, searches and paths,
// cloning, particle references and the scene operations.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "scene/C3DObject.h"
#include "scene/C3DObjectList.h"
#include "scene/CParticleSystemEntry.h"
#include "scene/CPhysBody.h"
#include "scene/CPhysWorld.h"
#include "scene/M3DOMNode.h"
#include "scene/M3DOMScene.h"
#include "test_SceneFixtures.h"

using scenetest::CSceneWorld;

namespace {

// Each test builds a fresh CSceneWorld in a scratch folder named "scene_tree", so nodes, objects
// and the log never carry over from one test to the next.
class SceneTreeTest : public ::testing::Test {
protected:
    SceneTreeTest() : m_world("scene_tree") {}

    // Creates a node through the scene, so it belongs to that scene and its object list, and hangs
    // it under pParent, or under the scene root when pParent is null.
    M3DOMNode* Add(M3DOMNode* pParent, const char* pszName)
    {
        M3DOMNode* pNode = m_world.Scene()->CreateNode(pszName);
        (pParent ? pParent : m_world.Scene()->GetRoot())->AddChild(pNode);
        if (!pParent) pNode->SetParent(nullptr); // top-level nodes have no parent of their own
        return pNode;
    }

    CSceneWorld m_world;
};

} // namespace

// With velocity 2 and the shared time step 0.01, a node covers 0.02 per update; the target (0.6,
// 0, 0.8) lies at distance 1 from the origin, so it is reached on update 50. The loop runs the
// same path once for absolute and once for relative positions.
TEST_F(SceneTreeTest, NodeMovesTowardItsTargetAndArrivesOnTheFiftiethUpdate)
{
    for (int bRelative = 0; bRelative < 2; ++bRelative) {
        M3DOMNode* pNode = Add(nullptr, "mover");
        // The relative flag decides which pair is used: m_vTargetPosRel and m_vPosRel when set,
        // m_vTargetPos and m_vPos when not.
        pNode->m_bRelativePosition = bRelative;
        pNode->m_fVelocity = 2.0f;
        (bRelative ? pNode->m_vTargetPosRel : pNode->m_vTargetPos) = CVector3(0.6f, 0.0f, 0.8f);
        for (int i = 1; i <= 50; ++i) {
            m_world.Scene()->Update();
            // The at-target flag must stay 0 for updates 1 to 49 and turn 1 only on the 50th, so
            // an early snap or a late arrival both fail here.
            ASSERT_EQ(i == 50, pNode->m_bAtTarget != 0) << "update " << i;
        }
        const CVector3& vAt = bRelative ? pNode->m_vPosRel : pNode->m_vPos;
        EXPECT_EQ(CVector3(0.6f, 0.0f, 0.8f), vAt);
        // On arrival the motion direction is zeroed, and a further update keeps the flag at 1
        // rather than starting another move.
        EXPECT_EQ(CVector3(0, 0, 0), pNode->m_vMotionDirection);
        m_world.Scene()->Update();
        EXPECT_EQ(1, pNode->m_bAtTarget);
        // Passing 1 deletes the node as well as unlinking it, so the second pass starts with a new
        // "mover".
        m_world.Scene()->GetRoot()->RemoveChild(pNode, 1);
    }

    // A step that would overshoot snaps onto the target.
    M3DOMNode* pFast = Add(nullptr, "fast");
    // One step here is 1000 * 0.01 = 10, more than the 3 to the target, so the node must land
    // exactly on (0, 3, 0).
    pFast->m_fVelocity = 1000.0f;
    pFast->m_vTargetPos = CVector3(0, 3, 0);
    m_world.Scene()->Update();
    EXPECT_EQ(CVector3(0, 3, 0), pFast->m_vPos);
    EXPECT_EQ(1, pFast->m_bAtTarget);

    // Refresh places without moving.
    pFast->m_vTargetPos = CVector3(0, 5, 0);
    // Refresh recomputes placement without moving toward the new target, and afterwards the shared
    // time step must read 0.01 again.
    m_world.Scene()->Refresh();
    EXPECT_EQ(CVector3(0, 3, 0), pFast->m_vPos);
    EXPECT_EQ(0.01, m_world.m_dTimeStep) << "the time step is restored";
}

// The parent is turned a quarter turn about z, yet relative offsets are added to its position
// unturned: the child's (1, 2, 0) times its scale (2, 3, 1) gives (2, 6, 0), so it sits at (12, 6,
// 0).
TEST_F(SceneTreeTest, RelativeNodesAddScaledOffsetsWithoutTurningAroundTheParent)
{
    M3DOMNode* pParent = Add(nullptr, "parent");
    pParent->m_vPos = CVector3(10, 0, 0);
    pParent->m_vRot = CVector3(0, 0, 1.5707964f);
    M3DOMNode* pChild = Add(pParent, "child");
    pChild->m_bRelativePosition = 1;
    pChild->m_bRelativeRotation = 1;
    pChild->m_vPosRel = CVector3(1, 2, 0);
    pChild->m_vRotRel = CVector3(0.5f, 0, 0);
    pChild->m_vScal = CVector3(2, 3, 1);
    C3DObject* pObject = pChild->AddObject("MDL_BALL", "ball", CVector3(1, 0, 0));
    ASSERT_NE(nullptr, pObject);
    pObject->m_vRot = CVector3(0, 0.25f, 0);

    // With m_bUnscaledOffsets set, the same offset and scale give (1, 2, 0), so this node sits at
    // (11, 2, 0).
    M3DOMNode* pUnscaled = Add(pParent, "unscaled");
    pUnscaled->m_bRelativePosition = 1;
    pUnscaled->m_bUnscaledOffsets = 1;
    pUnscaled->m_vPosRel = CVector3(1, 2, 0);
    pUnscaled->m_vScal = CVector3(2, 3, 1);
    m_world.Scene()->Update();

    // The object's offset (1, 0, 0) is scaled by its node's x scale 2 and added to (12, 6, 0),
    // giving (14, 6, 0); its own rotation and the node's scale pass through unchanged.
    EXPECT_EQ(CVector3(12, 6, 0), pChild->m_vPos);
    EXPECT_EQ(CVector3(11, 2, 0), pUnscaled->m_vPos);
    // A relative rotation adds the child's 0.5 about x to the parent's turn about z, which the
    // child inherits.
    EXPECT_NEAR(0.5f, pChild->m_vRot.x, 1e-6f);
    EXPECT_NEAR(1.5707964f, pChild->m_vRot.z, 1e-6f);
    EXPECT_EQ(CVector3(14, 6, 0), pObject->m_vPosition) << "object offsets are scaled by the node";
    EXPECT_NEAR(0.25f, pObject->m_vRotation.y, 1e-6f);
    EXPECT_EQ(CVector3(2, 3, 1), pObject->m_vScale);

    // Rotations under an angular velocity stay within one turn.
    pParent->m_vAngularVelocity = CVector3(0, 0, 400.0f);
    for (int i = 0; i < 10; ++i) m_world.Scene()->Update();
    EXPECT_LT(std::fabs(pParent->m_vRot.z), 6.2831855f);

    // A frozen node ignores its angular velocity: one more update leaves its rotation bit for bit
    // the same.
    pParent->m_bFrozen = 1;
    const CVector3 vFrozen = pParent->m_vRot;
    m_world.Scene()->Update();
    EXPECT_EQ(vFrozen, pParent->m_vRot);
}

// Builds level with children a, b and x, where a and b each hold an x of their own, so a name
// search can meet three nodes named x.
TEST_F(SceneTreeTest, FindByNameAndPaths)
{
    M3DOMNode* pLevel = Add(nullptr, "level");
    M3DOMNode* pA = Add(pLevel, "a");
    M3DOMNode* pDeep = Add(pA, "x");
    M3DOMNode* pB = Add(pLevel, "b");
    M3DOMNode* pSecondX = Add(pB, "x");
    M3DOMNode* pC = Add(pLevel, "x");

    // The optional second argument is the child index the search starts at: from 1 it skips a's
    // subtree and finds b's x, from 2 it finds level's own x.
    EXPECT_EQ(pDeep, pLevel->FindByName("x")) << "depth-first: a's child comes before level's own x";
    EXPECT_EQ(pSecondX, pLevel->FindByName("x", 1)) << "the search starts at child 1";
    EXPECT_EQ(pC, pLevel->FindByName("x", 2));
    EXPECT_EQ(nullptr, pLevel->FindByName("nothing"));
    EXPECT_EQ(pA, pDeep->FindByName(".."));
    EXPECT_EQ(nullptr, pLevel->FindByName("..")) << "a top-level node has no parent";
    EXPECT_EQ(pLevel, m_world.Scene()->FindByName("level"));

    M3DOMNode* pFirst = nullptr;
    // ".." climbs to the parent at each step; the out-parameter receives the node reached by the
    // first component, here a.
    EXPECT_EQ(pSecondX, pDeep->FindByPath("../../b/x", &pFirst));
    EXPECT_EQ(pA, pFirst);
    // Empty components from doubled or trailing slashes are skipped, while an empty path, a
    // missing name or ".." above a top-level node all answer null.
    EXPECT_EQ(pSecondX, pLevel->FindByPath("b//x/"));
    EXPECT_EQ(nullptr, pLevel->FindByPath("../a", &pFirst));
    EXPECT_EQ(nullptr, pLevel->FindByPath(""));
    EXPECT_EQ(nullptr, pLevel->FindByPath("b/nothing"));

    pA->m_nBks = 1;
    EXPECT_EQ(pA, pDeep->FindAncestorByBks(1));
    EXPECT_EQ(nullptr, pDeep->FindAncestorByBks(6));
    EXPECT_EQ(pLevel, pDeep->FindAncestorByName("level"));
    pB->m_pLinkedNode = pA;
    EXPECT_EQ(pB, pLevel->FindChildLinkedTo(pA));
    // Five descendants: a, its x, b, its x, and level's own x. Child index and GetChild look only
    // at direct children, so a grandchild gives -1 and index 3 of three children gives null.
    EXPECT_EQ(5, pLevel->CountDescendants());
    EXPECT_EQ(2, pLevel->GetChildIndex(pC));
    EXPECT_EQ(-1, pLevel->GetChildIndex(pDeep));
    EXPECT_EQ(pB, pLevel->GetChild(1));
    EXPECT_EQ(nullptr, pLevel->GetChild(3));
}

// The template holds an object, a child with its own object, a particle system, a body and a
// behaviour; the clone must copy the tree and its values but none of the last three.
TEST_F(SceneTreeTest, CloneIsIndependentAndCopiesNoBodyOrBehaviour)
{
    M3DOMNode* pTemplate = Add(nullptr, "tmo_thing");
    pTemplate->m_nID = 7;
    pTemplate->m_fValF = 2.5f;
    pTemplate->m_vScal = CVector3(1, 2, 1);
    pTemplate->SetBody(reinterpret_cast<CPhysBody*>(0x1000));
    pTemplate->SetBehaviour(reinterpret_cast<void*>(0x2000));
    ASSERT_NE(nullptr, pTemplate->AddObject("MDL_PIPE", "pipe", CVector3(0, 1, 0)));
    M3DOMNode* pPart = Add(pTemplate, "part");
    ASSERT_NE(nullptr, pPart->AddObject("MDL_BALL", "ball", CVector3(0, 0, 0)));
    pTemplate->AddParticleSystem(CParticleSystemEntry::kSprayEmitter, 1, 0, 5);
    const int nObjectsBefore = m_world.Scene()->GetObjectList()->GetCount();

    M3DOMNode* pLevel = Add(nullptr, "level");
    M3DOMNode* pCopy = pTemplate->Clone(m_world.Scene(), pLevel);
    EXPECT_EQ(pLevel, pCopy->GetParent());
    EXPECT_EQ(pCopy, pLevel->GetChild(0));
    EXPECT_EQ(7, pCopy->m_nID);
    EXPECT_EQ(2.5f, pCopy->m_fValF);
    EXPECT_EQ(nullptr, pCopy->GetBody());
    EXPECT_EQ(nullptr, pCopy->GetBehaviour());
    EXPECT_EQ(0, pCopy->GetParticleSystemCount());
    // The clone creates its own pipe and ball objects, so the scene's object list grows by exactly
    // two, each object owned by its copied node.
    EXPECT_EQ(nObjectsBefore + 2, m_world.Scene()->GetObjectList()->GetCount());
    ASSERT_EQ(1, pCopy->GetObjectCount());
    EXPECT_NE(pTemplate->GetObjectAt(0), pCopy->GetObjectAt(0));
    EXPECT_EQ(pCopy, pCopy->GetObjectAt(0)->GetOwner());
    ASSERT_EQ(1, pCopy->GetChildCount());
    EXPECT_EQ(pCopy, pCopy->GetChild(0)->GetParent());
    EXPECT_EQ(pCopy->GetChild(0), pCopy->GetChild(0)->GetObjectAt(0)->GetOwner());

    // Changing the copy's ID and object offset must leave the template's values as they were.
    pCopy->m_nID = 9;
    pCopy->GetObjectAt(0)->m_vPosRel = CVector3(5, 5, 5);
    EXPECT_EQ(7, pTemplate->m_nID);
    EXPECT_EQ(CVector3(0, 1, 0), pTemplate->GetObjectAt(0)->m_vPosRel);

    // Deleting the copy gives its objects back; the template keeps its own.
    pTemplate->SetBody(nullptr);
    // Deleting the copy removes its two objects from the scene's list, bringing the count back to
    // what it was before cloning.
    pLevel->RemoveChild(pCopy, 1);
    EXPECT_EQ(nObjectsBefore, m_world.Scene()->GetObjectList()->GetCount());
    EXPECT_EQ(1, pTemplate->GetObjectCount());
}

namespace {
// Counts emitters alive: each construction adds one and each destruction takes one away, so a
// leaked emitter leaves the count above zero.
int s_nLiveEmitters = 0;
class CCountingEmitter : public IParticleEmitter {
public:
    explicit CCountingEmitter(int nKind) : m_nKind(nKind) { ++s_nLiveEmitters; }
    ~CCountingEmitter() override { --s_nLiveEmitters; }
    void Update(float) override {}
    void Draw(CRenderDevice*) override {}
    int m_nKind;
};
// Factory installed for the test; it makes a counting emitter of the asked kind and ignores the
// second argument.
IParticleEmitter* MakeCountingEmitter(int nKind, int) { return new CCountingEmitter(nKind); }
} // namespace

TEST_F(SceneTreeTest, ParticleSystemsAreReferencedByKeyAndFreedWithTheNode)
{
    // The factory is set back to null at the end so later tests are not handed counting emitters.
    CParticleSystemEntry::SetEmitterFactory(&MakeCountingEmitter);
    M3DOMNode* pNode = Add(nullptr, "smoker");
    // The emitter kind decides which getter answers non-null, and the last argument is the key
    // FindParticleSystem looks up: 10 and 20 here, so 30 finds nothing.
    CParticleSystemEntry* pShape = pNode->AddParticleSystem(CParticleSystemEntry::kShapeEmitter, 3, 1, 10);
    CParticleSystemEntry* pSpray = pNode->AddParticleSystem(CParticleSystemEntry::kSprayEmitter, 4, 0, 20);
    ASSERT_NE(nullptr, pShape);
    EXPECT_NE(nullptr, pShape->GetShapeEmitter());
    EXPECT_EQ(nullptr, pShape->GetSprayEmitter());
    EXPECT_NE(nullptr, pSpray->GetSprayEmitter());
    EXPECT_EQ(2, s_nLiveEmitters);
    EXPECT_EQ(2, m_world.Dom()->GetParticles().GetCount());
    ASSERT_NE(nullptr, pNode->FindParticleSystem(20));
    EXPECT_EQ(pSpray, pNode->FindParticleSystem(20)->pEntry);
    EXPECT_EQ(nullptr, pNode->FindParticleSystem(30));
    // Deleting the node destroys both emitters and takes both entries out of the DOM's particle
    // list.
    m_world.Scene()->GetRoot()->RemoveChild(pNode, 1);
    EXPECT_EQ(0, s_nLiveEmitters);
    EXPECT_EQ(0, m_world.Dom()->GetParticles().GetCount());
    CParticleSystemEntry::SetEmitterFactory(nullptr);
}

// Both balls have collision radius 0.5; at 0.5 apart the subtrees of a and b overlap through
// b_part's ball, while b alone has no objects and a subtree never counts as overlapping itself.
TEST_F(SceneTreeTest, SubtreeSettingsMovesAndOverlaps)
{
    M3DOMNode* pLevel = Add(nullptr, "level");
    M3DOMNode* pA = Add(pLevel, "a");
    M3DOMNode* pB = Add(pLevel, "b");
    M3DOMNode* pBPart = Add(pB, "b_part");
    pA->AddObject("MDL_BALL", "ball_a", CVector3(0, 0, 0));
    pBPart->AddObject("MDL_BALL", "ball_b", CVector3(0, 0, 0));
    pB->m_vPos = CVector3(0.5f, 0, 0);
    pBPart->m_bRelativePosition = 1;
    m_world.Scene()->Update();

    EXPECT_EQ(1, m_world.Scene()->SubtreesOverlap(pA, pB, -1.0f));
    EXPECT_EQ(0, m_world.Scene()->NodesOverlap(pA, pB, -1.0f)) << "b has no objects of its own";
    EXPECT_EQ(0, m_world.Scene()->SubtreesOverlap(pA, pA, -1.0f));
    EXPECT_EQ(1, m_world.Scene()->ChildrenOverlapObject(pB, pA->GetObjectAt(0), -1.0f));
    // At 5 apart the radii sum of 1 no longer reaches, so the subtrees stop overlapping.
    pB->m_vPos = CVector3(5, 0, 0);
    m_world.Scene()->Update();
    EXPECT_EQ(0, m_world.Scene()->SubtreesOverlap(pA, pB, -1.0f));

    pLevel->SetVisible(0);
    EXPECT_EQ(0, pBPart->GetObjectAt(0)->m_bVisible);
    EXPECT_EQ(0, pBPart->m_bVisible);
    pLevel->SetPickable(0);
    EXPECT_EQ(0, pA->GetObjectAt(0)->m_bPickable);
    // With 0 as the second argument the scale goes to the descendants and their objects while b's
    // own m_vScal stays at 1.
    pB->SetScale(CVector3(2, 2, 2), 0);
    EXPECT_EQ(CVector3(1, 1, 1), pB->m_vScal);
    EXPECT_EQ(CVector3(2, 2, 2), pBPart->m_vScal);
    EXPECT_EQ(CVector3(2, 2, 2), pBPart->GetObjectAt(0)->m_vScale);

    M3DOMNode* pOther = Add(nullptr, "other");
    // MoveChildren hands over both of level's children, and their parent pointer now names other.
    m_world.Scene()->MoveChildren(pLevel, pOther);
    EXPECT_EQ(0, pLevel->GetChildCount());
    EXPECT_EQ(2, pOther->GetChildCount());
    EXPECT_EQ(pOther, pA->GetParent());
    m_world.Scene()->Reparent(pBPart, pA);
    EXPECT_EQ(pA, pBPart->GetParent());
    EXPECT_EQ(0, pB->GetChildCount());
    // Making a the child of its own descendant is refused, so the parent link set by the previous
    // Reparent stays.
    m_world.Scene()->Reparent(pA, pBPart);
    EXPECT_EQ(pA, pBPart->GetParent()) << "a node never goes below itself";

    m_world.Scene()->Clear();
    EXPECT_EQ(0, m_world.Scene()->GetRoot()->GetChildCount());
    EXPECT_EQ(0, m_world.Scene()->GetObjectList()->GetCount());
}

// Every way of deleting a node leaves no pointer at it or at its descendants:
// linked nodes (from nodes in the tree and from a node not linked anywhere),
// tags' attached nodes, the parent's child list and the physics bodies. Run
// under the sanitizer build, a pointer left behind is a use after free.
TEST_F(SceneTreeTest, DeletingANodeClearsEveryPointerAtItsSubtree)
{
    // The five ways of deleting the victim; each case runs in its own world and physics world, so
    // no state carries between cases.
    enum { kRemoveChild, kDeleteDirectly, kDeleteChildren, kClearScene, kRemoveTopLevel };
    const struct {
        const char* pszWhat;
        int nWay;
    } aCases[] = {
        {"RemoveChild with delete", kRemoveChild},
        {"delete while still a child", kDeleteDirectly},
        {"DeleteChildren of the parent", kDeleteChildren},
        {"Clear of the scene", kClearScene},
        {"delete of a top-level node", kRemoveTopLevel},
    };
    for (const auto& c : aCases) {
        CSceneWorld world("scene_tree_delete");
        CPhysWorld physics;
        M3DOMScene* pScene = world.Scene();
        auto add = [&](M3DOMNode* pParent, const char* pszName) {
            M3DOMNode* pNode = pScene->CreateNode(pszName);
            (pParent ? pParent : pScene->GetRoot())->AddChild(pNode);
            if (!pParent) pNode->SetParent(nullptr);
            return pNode;
        };
        M3DOMNode* pLevel = add(nullptr, "level");
        // For the top-level case, survivor and victim hang directly under the root instead of
        // under level.
        M3DOMNode* pSurvivor = add(c.nWay == kRemoveTopLevel ? nullptr : pLevel, "survivor");
        M3DOMNode* pVictim = add(c.nWay == kRemoveTopLevel ? nullptr : pLevel, "victim");
        M3DOMNode* pPlug = add(pVictim, "plug");
        ASSERT_NE(nullptr, pSurvivor->AddObject("MDL_PIPE", "pipe", CVector3(0, 0, 0)));
        ASSERT_NE(nullptr, pPlug->AddObject("MDL_PIPE", "pipe", CVector3(0, 0, 0)));
        // Held by a unique_ptr because no tree owns it; its link into the subtree still has to be
        // cleared on deletion.
        std::unique_ptr<M3DOMNode> pLoose(pScene->CreateNode("loose")); // in no tree
        CPhysVolumes volumes;
        volumes.AddSphere(CVector3(0, 0, 0), 0.5f);
        // The plug owns the only body in the physics world, so a count of 0 afterwards shows the
        // body went with the deleted subtree.
        pPlug->SetBody(physics.AddBody(volumes, pPlug, 0, CMatrix::Identity(), -1, 0));
        ASSERT_EQ(1, physics.GetBodyCount());

        // Four pointers reach into the victim's subtree: survivor's link to the victim, loose's
        // link to the plug, survivor's pipe tag attached to the plug, and the plug's own tag
        // pointing back at survivor.
        pSurvivor->m_pLinkedNode = pVictim;
        pLoose->m_pLinkedNode = pPlug;
        C3DObjectTag* pTag = pSurvivor->GetObjectAt(0)->GetTag(0);
        pTag->pAttached = pPlug;
        pPlug->GetObjectAt(0)->GetTag(0)->pAttached = pSurvivor; // dies with the plug

        switch (c.nWay) {
        case kRemoveChild: EXPECT_EQ(1, pLevel->RemoveChild(pVictim, 1)); break;
        case kDeleteDirectly:
        case kRemoveTopLevel: delete pVictim; break;
        case kDeleteChildren: pLevel->DeleteChildren(); break;
        case kClearScene: pScene->Clear(); break;
        }
        // DeleteChildren and Clear also delete survivor, so only the empty object list can be
        // checked; otherwise survivor's pipe is the one object left.
        const bool bSurvivorLives = c.nWay != kDeleteChildren && c.nWay != kClearScene;
        if (bSurvivorLives) {
            EXPECT_EQ(nullptr, pSurvivor->m_pLinkedNode) << c.pszWhat;
            EXPECT_EQ(nullptr, pTag->pAttached) << c.pszWhat;
            EXPECT_EQ(nullptr, pScene->FindByName("victim")) << c.pszWhat;
            EXPECT_EQ(1, pScene->GetObjectList()->GetCount()) << c.pszWhat;
        } else {
            EXPECT_EQ(0, pScene->GetObjectList()->GetCount()) << c.pszWhat;
        }
        EXPECT_EQ(nullptr, pLoose->m_pLinkedNode) << c.pszWhat;
        EXPECT_EQ(0, physics.GetBodyCount()) << c.pszWhat << ": the body went with its node";
        // The tree is still sound: an update walks every node left.
        pScene->Update();
    }
}

// Objects deleted through the list leave their node's list; a copy into
// another scene keeps no link into the old one; a subtree moved to another
// scene takes its objects to that scene's list; a node that outlives its
// scene can still be deleted.
TEST_F(SceneTreeTest, ObjectsAndLinksFollowTheirScene)
{
    // The template scene serves as a second scene with its own object list.
    M3DOMScene* pScene = m_world.Scene();
    M3DOMScene* pOther = m_world.Dom()->GetTemplateScene();
    M3DOMNode* pNode = Add(nullptr, "node");
    M3DOMNode* pTarget = Add(nullptr, "target");
    C3DObject* pObject = pNode->AddObject("MDL_BALL", "ball", CVector3(0, 0, 0));
    ASSERT_NE(nullptr, pObject);
    // Deleting an object through the scene's list also takes it out of its node, leaving the node
    // with no objects.
    EXPECT_EQ(1, pScene->GetObjectList()->Delete(pObject));
    EXPECT_EQ(0, pNode->GetObjectCount());

    ASSERT_NE(nullptr, pNode->AddObject("MDL_BALL", "ball", CVector3(0, 0, 0)));
    pNode->m_pLinkedNode = pTarget;
    // A clone in the same scene keeps the link to target; a clone into the other scene drops it
    // and puts its ball in that scene's list.
    std::unique_ptr<M3DOMNode> pSameScene(pNode->Clone(pScene, nullptr));
    EXPECT_EQ(pTarget, pSameScene->m_pLinkedNode);
    std::unique_ptr<M3DOMNode> pCopy(pNode->Clone(pOther, nullptr));
    EXPECT_EQ(nullptr, pCopy->m_pLinkedNode);
    EXPECT_EQ(1, pOther->GetObjectList()->GetCount());

    // Moving the copy into this scene moves its ball too: the other list goes to 0 and this one
    // holds three balls (node's, the same-scene clone's and the copy's).
    pCopy->SetScene(pScene);
    EXPECT_EQ(0, pOther->GetObjectList()->GetCount());
    EXPECT_EQ(3, pScene->GetObjectList()->GetCount());
    pTarget->m_pLinkedNode = pNode;
    // Moving node out clears both target's link into it and node's own link to target, and its
    // ball moves to the other list.
    pNode->SetScene(pOther);
    EXPECT_EQ(nullptr, pTarget->m_pLinkedNode) << "no link crosses scenes";
    EXPECT_EQ(nullptr, pNode->m_pLinkedNode);
    EXPECT_EQ(1, pOther->GetObjectList()->GetCount());
    // Passing 0 only unlinks node; it is moved back and re-attached so the fixture's world deletes
    // it with the rest.
    pScene->GetRoot()->RemoveChild(pNode, 0);
    pNode->SetScene(pScene);
    pScene->GetRoot()->AddChild(pNode);

    // A scene with no handlers, destroyed while one of its nodes lives on; the node's scene
    // pointer becomes null and the node can still be deleted.
    auto pLonely = std::make_unique<M3DOMScene>(nullptr, m_world.Device(), nullptr, nullptr, nullptr, nullptr);
    std::unique_ptr<M3DOMNode> pOutlives(pLonely->CreateNode("outlives"));
    pLonely.reset();
    EXPECT_EQ(nullptr, pOutlives->GetScene());
    pOutlives.reset();
}

// Three ways the physics world lets go of a body: clearing, destroying the world, or removing the
// one body. Each must clear the node's body pointer.
TEST_F(SceneTreeTest, ThePhysicsWorldLetsGoOfTheNodesItsBodiesBelongTo)
{
    enum { kClearWorld, kDestroyWorld, kRemoveBody };
    for (int nWay : {kClearWorld, kDestroyWorld, kRemoveBody}) {
        CSceneWorld world("scene_tree_bodies");
        M3DOMScene* pScene = world.Scene();
        M3DOMNode* pNode = pScene->CreateNode("ball");
        pScene->GetRoot()->AddChild(pNode);
        auto pPhysics = std::make_unique<CPhysWorld>();
        CPhysVolumes volumes;
        volumes.AddSphere(CVector3(0, 0, 0), 0.5f);
        CPhysBody* pBody = pPhysics->AddBody(volumes, pNode, 0, CMatrix::Identity(), -1, 0);
        pNode->SetBody(pBody);
        switch (nWay) {
        case kClearWorld: pPhysics->Clear(); break;
        case kDestroyWorld: pPhysics.reset(); break;
        case kRemoveBody: pPhysics->RemoveBody(pBody); break;
        }
        EXPECT_EQ(nullptr, pNode->GetBody()) << "way " << nWay;
        if (nWay == kRemoveBody) {
            // After RemoveBody the body can still be read here, and it no longer names the node.
            EXPECT_EQ(nullptr, pBody->GetOwner()) << "the retired body forgot its node";
        }
        // Deleting the node afterwards must not reach into a freed body or world.
        pScene->GetRoot()->RemoveChild(pNode, 1);
    }
}

namespace {

// Plain globals because the contact callback is a free function that receives only the contact.
M3DOMNode* g_pNodeToDelete = nullptr;
CPhysBody* g_pBodyOfDeletedNode = nullptr;
int g_bOwnerClearedAtOnce = 0;

// Deletes the node while the collision pass runs: its body's removal waits
// until after the pass, but the body must not name the freed node meanwhile.
int DeleteNodeOnContact(CPhysContact*)
{
    if (g_pNodeToDelete) {
        g_pNodeToDelete->GetParent()->RemoveChild(g_pNodeToDelete, 1);
        g_pNodeToDelete = nullptr;
        // Records, right after the deletion and still inside the pass, whether the ball's body has
        // already dropped its owner.
        g_bOwnerClearedAtOnce = g_pBodyOfDeletedNode->GetOwner() == nullptr;
    }
    return 1;
}

} // namespace

TEST_F(SceneTreeTest, ANodeDeletedDuringTheCollisionPassLeavesNoOwnerBehind)
{
    M3DOMNode* pLevel = Add(nullptr, "level");
    M3DOMNode* pBall = Add(pLevel, "ball");
    M3DOMNode* pFloor = Add(pLevel, "floor");
    CPhysWorld physics;
    CPhysVolumes volumes;
    volumes.AddSphere(CVector3(0, 0, 0), 0.5f);
    CPhysBody* pBallBody = physics.AddBody(volumes, pBall, 0, CMatrix::Identity(), -1, 0);
    pBall->SetBody(pBallBody);
    CMatrix below = CMatrix::Identity();
    below.SetTranslation(0, -0.8f, 0);
    // The floor body sits 0.8 below the ball; with both radii 0.5 the spheres reach 1.0, so they
    // overlap and Step reports the contact.
    pFloor->SetBody(physics.AddBody(volumes, pFloor, 1, below, -1, 0)); // overlaps the ball

    g_pNodeToDelete = pBall;
    g_pBodyOfDeletedNode = pBallBody;
    physics.SetContactCallback(&DeleteNodeOnContact);
    physics.Step(0.01f);
    physics.SetContactCallback(nullptr);

    EXPECT_EQ(nullptr, g_pNodeToDelete) << "the pair touched";
    EXPECT_EQ(1, g_bOwnerClearedAtOnce);
    // The ball's body is gone from the active bodies once Step returns and is held as one retired
    // body, leaving the floor's body at index 0.
    EXPECT_EQ(1, physics.GetBodyCount()) << "the removal was carried out after the pass";
    EXPECT_EQ(1, physics.GetRetiredCount());
    EXPECT_EQ(nullptr, pBallBody->GetOwner());
    EXPECT_EQ(pFloor, physics.GetBody(0)->GetOwner());
}

// A node turned or mirrored in place carries its parts' offsets to where they
// sit on its model: each drawn offset (an object's, and a relative child's
// scaled by that child's own scale) is the unturned one turned by the node's
// turn after the node's mirror, whatever turns and flips led there; an offset
// out of the board plane stays.
TEST_F(SceneTreeTest, CarriedPartOffsetsFollowTheNodesTurnAndItsOwnMirror)
{
    // Each case applies steps that change the node's turn about z and its x mirror, calling
    // CarryPartOffsets with the values from before the step.
    constexpr float kQuarter = 1.5707964f;
    struct SStep {
        float fTurn;   // the node's turn after the step
        int bMirrored; // the node's scale x negative after the step
        int bChildren; // a turn carries children too, a flip only objects
    };
    struct SCase {
        const char* pszName;
        std::vector<SStep> aSteps;
        CVector3 vObject, vChild; // the drawn offsets at the end
    };
    // Quarter turn: the object offset (0.45, 0, -0.02) turns to (0, 0.45, -0.02); the child's (0,
    // 0.19, -0.01) scaled by 2 is (0, 0.38, -0.02) and turns to (-0.38, 0, -0.02). z never
    // changes.
    const SCase aCases[] = {
        {"quarter turn", {{kQuarter, 0, 1}}, CVector3(0, 0.45f, -0.02f), CVector3(-0.38f, 0, -0.02f)},
        {"turned back", {{kQuarter, 0, 1}, {0.0f, 0, 1}}, CVector3(0.45f, 0, -0.02f), CVector3(0, 0.38f, -0.02f)},
        // Pointing down, mirrored about its own length: the object points up.
        {"turned, then flipped", {{-kQuarter, 0, 1}, {-kQuarter, 1, 0}}, CVector3(0, 0.45f, -0.02f),
         CVector3(0.38f, 0, -0.02f)},
        {"flipped, then turned", {{0.0f, 1, 0}, {-kQuarter, 1, 1}}, CVector3(0, 0.45f, -0.02f),
         CVector3(0.38f, 0, -0.02f)},
    };
    for (const SCase& test : aCases) {
        SCOPED_TRACE(test.pszName);
        M3DOMNode* pNode = Add(nullptr, "turned");
        pNode->m_vPos = CVector3(1, 2, 0);
        C3DObject* pObject = pNode->AddObject("MDL_BALL", "ball", CVector3(0.45f, 0, -0.02f));
        ASSERT_NE(nullptr, pObject);
        M3DOMNode* pChild = Add(pNode, "part");
        pChild->m_bRelativePosition = 1;
        pChild->m_vPosRel = CVector3(0, 0.19f, -0.01f);
        pChild->m_vScal = CVector3(2, 2, 2);
        for (const SStep& step : test.aSteps) {
            // The turn and scale from before the step are saved, because CarryPartOffsets takes
            // the old values while the node already holds the new ones.
            const float fOldTurn = pNode->m_vRot.z;
            const CVector3 vOldScale = pNode->m_vScal;
            pNode->m_vRot.z = step.fTurn;
            pNode->m_vScal.x = step.bMirrored ? -1.0f : 1.0f;
            pNode->CarryPartOffsets(fOldTurn, vOldScale, step.bChildren);
        }
        m_world.Scene()->Update();
        // Offsets are measured from the node's position (1, 2, 0), so the node's own placement
        // drops out of the comparison.
        const CVector3 vObject = pObject->m_vPosition - pNode->m_vPos;
        const CVector3 vChild = pChild->m_vPos - pNode->m_vPos;
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(test.vObject.At(i), vObject.At(i), 1e-5f) << "object, axis " << i;
            EXPECT_NEAR(test.vChild.At(i), vChild.At(i), 1e-5f) << "child, axis " << i;
        }
        // Deleting the node makes each case start from a fresh node with unturned offsets.
        m_world.Scene()->GetRoot()->RemoveChild(pNode, 1);
    }
}

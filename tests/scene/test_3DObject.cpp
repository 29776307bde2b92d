// Placed 3D objects and their list: world matrix, drawing and shadow state
// sequences, layers, creation, picking and cloning.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "graphics/CModel.h"
#include "graphics/CShader.h"
#include "graphics/CShaderHandler.h"
#include "scene/C3DObject.h"
#include "scene/C3DObjectList.h"
#include "scene/M3DOMNode.h"
#include "scene/M3DOMScene.h"
#include "test_SceneFixtures.h"

using scenetest::CSceneWorld;

namespace {

// The point turned and moved as the engine's row-vector matrices do:
// scaled, turned about x, then z, then y, then moved.
CVector3 PlaceByHand(CVector3 p, const CVector3& s, const CVector3& r, const CVector3& t)
{
    // The hand-built reference that the world matrix is checked against. It first scales each
    // coordinate on its own axis.
    p = CVector3(p.x * s.x, p.y * s.y, p.z * s.z);
    float c = std::cos(r.x), n = std::sin(r.x);
    // Turns about x: only y and z change.
    p = CVector3(p.x, p.y * c - p.z * n, p.y * n + p.z * c);
    c = std::cos(r.z), n = std::sin(r.z);
    // Turns about z: only x and y change.
    p = CVector3(p.x * c - p.y * n, p.x * n + p.y * c, p.z);
    c = std::cos(r.y), n = std::sin(r.y);
    // Turns about y with the signs x' = x·c + z·n and z' = −x·n + z·c. A different sign convention
    // would make the comparison fail for every point off the y axis.
    p = CVector3(p.x * c + p.z * n, p.y, -p.x * n + p.z * c);
    // The translation comes last, so it is never scaled or turned.
    return p + t;
}

// The render-state changes and draw calls of the record, in order.
std::vector<std::string> StatesAndDraws(const CRenderDeviceRecording* pDevice)
{
    std::vector<std::string> lines;
    for (const std::string& call : pDevice->GetCalls()) {
        // "SetRenderState" is 14 characters long, so substr(15) also drops the separator after it.
        // A call then becomes the pair "state value", such as "40 0".
        if (call.rfind("SetRenderState", 0) == 0) lines.push_back(call.substr(15));
        // Both kinds of draw call become the same "draw" line, so the sequences compare only the
        // order of states and draws.
        if (call.rfind("DrawIndexedPrimitive", 0) == 0 || call.rfind("DrawPrimitive", 0) == 0)
            lines.push_back("draw");
    }
    return lines;
}

class ObjectTest : public ::testing::Test {
protected:
    // Every object is made in the object list of the fixture's one scene, whose render device
    // records its calls.
    ObjectTest() : m_world("object") { m_pList = m_world.Scene()->GetObjectList(); }

    // The object is created at the origin under its model's name. Setting the position and calling
    // UpdateTransform afterwards makes the world matrix include the position, so several objects
    // made from one model share a name.
    C3DObject* Make(const char* pszModel, const CVector3& vPosition = CVector3(0, 0, 0))
    {
        C3DObject* pObject = m_pList->Create(pszModel, pszModel, CVector3(0, 0, 0), nullptr);
        EXPECT_NE(nullptr, pObject);
        pObject->m_vPosition = vPosition;
        pObject->UpdateTransform();
        return pObject;
    }

    CSceneWorld m_world;
    C3DObjectList* m_pList = nullptr;
};

} // namespace

TEST_F(ObjectTest, WorldMatrixIsScaleThenXThenZThenYThenTranslation)
{
    C3DObject* pObject = Make("MDL_BALL");
    // m_vScale and m_vScal multiply: (1·2, 2·1.5, −1·0.5) gives (2, 3, −0.5), the vScale the
    // reference uses.
    pObject->m_vScale = CVector3(1.0f, 2.0f, -1.0f);
    pObject->m_vScal = CVector3(2.0f, 1.5f, 0.5f);
    // UpdateTransform brings the z turn of 2 + 2π back to 2, as the check below shows. The
    // reference uses 2 as well.
    pObject->m_vRotation = CVector3(0.3f, -1.1f, 2.0f + 6.2831855f); // a whole turn too many
    pObject->m_vPosition = CVector3(1.0f, 2.0f, 3.0f);
    pObject->UpdateTransform();
    EXPECT_NEAR(2.0f, pObject->m_vRotation.z, 1e-5f);
    const CVector3 vScale(2.0f, 3.0f, -0.5f);
    const CVector3 vRotation(0.3f, -1.1f, 2.0f);
    for (const CVector3& p : {CVector3(0, 0, 0), CVector3(1, 0, 0), CVector3(0, 1, 0), CVector3(0, 0, 1),
                              CVector3(-0.5f, 2.0f, 0.25f)}) {
        const CVector3 vExpected = PlaceByHand(p, vScale, vRotation, pObject->m_vPosition);
        const CVector3 vActual = pObject->GetWorldMatrix().TransformPoint(p);
        EXPECT_NEAR(vExpected.x, vActual.x, 1e-4f);
        EXPECT_NEAR(vExpected.y, vActual.y, 1e-4f);
        EXPECT_NEAR(vExpected.z, vActual.z, 1e-4f);
    }
}

TEST_F(ObjectTest, DrawStateSequencesOfPlainAndMirroredObjects)
{
    struct SCase {
        const char* pszWhat;
        CVector3 vScale;
        CVector3 vScal;
        int bDepthTest;
        std::vector<std::string> expected;
    };
    // Each case lists the recorded states and draws in order. A negative product of all the scale
    // factors adds the "8 1" … "8 2" pair around the draw, and two negative factors cancel.
    // Turning the depth test off adds "0 0" … "0 1" around the draw.
    const std::vector<SCase> aCases = {
        {"plain", CVector3(1, 1, 1), CVector3(1, 1, 1), 1, {"40 0", "draw", "40 1"}},
        {"mirrored in x", CVector3(-1, 1, 1), CVector3(1, 1, 1), 1, {"8 1", "40 0", "draw", "40 1", "8 2"}},
        {"mirrored by SCAL z",
         CVector3(1, 1, 1),
         CVector3(1, 1, -2),
         1,
         {"8 1", "40 0", "draw", "40 1", "8 2"}},
        {"two mirrors cancel", CVector3(-1, 1, 1), CVector3(1, -1, 1), 1, {"40 0", "draw", "40 1"}},
        {"no depth test", CVector3(1, 1, 1), CVector3(1, 1, 1), 0, {"0 0", "40 0", "draw", "40 1", "0 1"}},
    };
    C3DObject* pObject = Make("MDL_BOX");
    for (const SCase& c : aCases) {
        pObject->m_vScale = c.vScale;
        pObject->m_vScal = c.vScal;
        pObject->m_bDepthTest = c.bDepthTest;
        pObject->UpdateTransform();
        m_world.Device()->ClearRecord();
        EXPECT_EQ(1, pObject->Draw(0.0f));
        EXPECT_EQ(c.expected, StatesAndDraws(m_world.Device())) << c.pszWhat;
        // Whatever the case, the cull mode is back at CULL_CCW after the draw.
        EXPECT_EQ(uint32_t{CULL_CCW}, m_world.Device()->GetRenderState(RS_CULLMODE)) << c.pszWhat;
    }
}

TEST_F(ObjectTest, ShadowStateSequencesOfPlainAndMirroredObjects)
{
    // The shadow sequence below assumes this depth-stencil format, so the test fails here first if
    // the device has another.
    ASSERT_EQ(FMT_D24S8, m_world.Device()->GetMode().nDepthStencilFormat);
    C3DObject* pObject = Make("MDL_BOX");
    // These states come before every shadow pass, and the footer states come after it, even when
    // nothing casts a shadow. Expected puts a body between the two.
    const std::vector<std::string> header = {"3 0",  "22 1", "2 0",           "13 1",
                                             "6 0",  "7 1",  "26 7",          "24 0",
                                             "23 0", "27 1", "28 4294967295", "29 4294967295"};
    const std::vector<std::string> footer = {"2 1", "3 1", "22 0", "13 0"};
    auto Expected = [&](const std::vector<std::string>& body) {
        std::vector<std::string> all = header;
        all.insert(all.end(), body.begin(), body.end());
        all.insert(all.end(), footer.begin(), footer.end());
        return all;
    };

    m_world.Device()->ClearRecord();
    EXPECT_EQ(1, m_pList->DrawShadows());
    // The first call builds the one volume (count 1). The body draws it twice: once with "25 6",
    // then with "25 7" under the "8 1" … "8 2" pair.
    EXPECT_EQ(Expected({"25 6", "draw", "25 7", "8 1", "draw", "8 2"}), StatesAndDraws(m_world.Device()));
    EXPECT_EQ(1, m_pList->GetShadowCount());
    m_pList->DrawShadows();
    EXPECT_EQ(0, m_pList->GetShadowCount()) << "a clean volume is not rebuilt";

    pObject->m_vRotation = CVector3(0, 0, 1);
    pObject->UpdateTransform();
    // A static shadow is not marked dirty by a change of transform. Only after m_bDynamicShadow is
    // set does the mirrored transform mark it.
    EXPECT_EQ(0, pObject->m_bShadowDirty) << "only dynamic shadows follow the transform";
    pObject->m_bDynamicShadow = 1;
    pObject->m_vScale = CVector3(-1, 1, 1);
    pObject->UpdateTransform();
    EXPECT_EQ(1, pObject->m_bShadowDirty);
    m_world.Device()->ClearRecord();
    m_pList->DrawShadows();
    // For a mirrored object the "8 1" … "8 2" pair moves to the first of the two draws.
    EXPECT_EQ(Expected({"25 6", "8 1", "draw", "8 2", "25 7", "draw"}), StatesAndDraws(m_world.Device()));
    EXPECT_EQ(1, m_pList->GetShadowCount());

    pObject->m_bCastsShadow = 0;
    m_world.Device()->ClearRecord();
    m_pList->DrawShadows();
    // With no caster left, only the fixed header and footer are recorded.
    EXPECT_EQ(Expected({}), StatesAndDraws(m_world.Device()));
}

TEST_F(ObjectTest, LayersAreDrawnInOrderAfterLayerZero)
{
    // Object i sits at x = i, so the x of the translation row of each recorded world matrix tells
    // which object was drawn.
    const int anLayers[] = {3, 0, 1, 0, 12};
    for (int i = 0; i < 5; ++i) {
        C3DObject* pObject = Make("MDL_BALL", CVector3(static_cast<float>(i), 0, 0));
        pObject->m_nLayer = anLayers[i];
    }
    m_world.Device()->ClearRecord();
    EXPECT_EQ(4, m_pList->Draw(0.0f, 0)) << "layer 12 is never drawn";
    std::vector<int> order;
    for (const auto& draw : m_world.Device()->GetDraws())
        order.push_back(static_cast<int>(draw.world.m[3][0]));
    // Objects 1 and 3 in layer 0 come first in list order, then layer 1 (object 2), then layer 3
    // (object 0). Layer 12 is skipped, which gives four draws.
    EXPECT_EQ((std::vector<int>{1, 3, 2, 0}), order);

    m_world.Device()->ClearRecord();
    // Drawing layer 3 draws only object 0.
    EXPECT_EQ(1, m_pList->Draw(0.0f, 3));
    // All five share the name "MDL_BALL", so FindByName gives the first one made.
    m_pList->MoveToFront(m_pList->FindByName("MDL_BALL") /* the first made */);
    C3DObject* pLast = nullptr;
    for (C3DObject* pObject : *m_pList) pLast = pObject;
    m_pList->MoveToFront(pLast);
    EXPECT_EQ(pLast, m_pList->GetList().GetHead());
}

TEST_F(ObjectTest, CreateRefusesUnknownModelsAndMakesBillboards)
{
    // An unknown model makes no object and leaves the list empty.
    EXPECT_EQ(nullptr, m_pList->Create("MDL_NONE", "x", CVector3(0, 0, 0), nullptr));
    EXPECT_EQ(0, m_pList->GetCount());
    // The model name "Billboard" makes a billboard with no tags. It keeps the given position in
    // m_vPosRel, and a ray along z does not pick it.
    C3DObject* pBillboard = m_pList->Create("Billboard", "glow", CVector3(1, 2, 3), nullptr);
    ASSERT_NE(nullptr, pBillboard);
    EXPECT_EQ(1, pBillboard->m_bBillboard);
    EXPECT_EQ(0, pBillboard->GetTagCount());
    EXPECT_EQ(CVector3(1, 2, 3), pBillboard->m_vPosRel);
    EXPECT_EQ(0, pBillboard->Pick(CVector3(0, 0, -5), CVector3(0, 0, 1), nullptr));

    // A mirrored billboard (negative width) is drawn with the other cull mode.
    pBillboard->SetBillboard(-2.0f, 1.0f);
    pBillboard->SetShader(m_world.Scene()->GetObjectList()->FindShader("shader_plain"));
    m_world.Device()->ClearRecord();
    EXPECT_EQ(1, pBillboard->Draw(0.0f));
    const std::vector<std::string> states = StatesAndDraws(m_world.Device());
    ASSERT_GE(states.size(), 5u);
    // The first three states and the last two bracket the billboard's draw, with "8 1" … "8 2"
    // innermost because of the negative width.
    EXPECT_EQ((std::vector<std::string>{"3 0", "0 1", "8 1"}),
              std::vector<std::string>(states.begin(), states.begin() + 3));
    EXPECT_EQ((std::vector<std::string>{"8 2", "3 1"}),
              std::vector<std::string>(states.end() - 2, states.end()));
}

// The ray starts at z = −10 and points along +z. It passes through the balls at z = 1 and z = 4
// and misses the one at x = 5, so the nearer hit, z = 1, is chosen.
TEST_F(ObjectTest, PickNearestTakesTheSmallestZAmongHitObjects)
{
    C3DObject* pBack = Make("MDL_BALL", CVector3(0, 0, 4));
    C3DObject* pFront = Make("MDL_BALL", CVector3(0, 0, 1));
    C3DObject* pAside = Make("MDL_BALL", CVector3(5, 0, -3));
    (void)pBack;
    (void)pAside;
    EXPECT_EQ(pFront, m_pList->PickNearest(CVector3(0, 0, -10), CVector3(0, 0, 1)));
    // An object that is not pickable is skipped, and so is one that is not visible. With both gone
    // nothing is hit.
    pFront->m_bPickable = 0;
    EXPECT_EQ(pBack, m_pList->PickNearest(CVector3(0, 0, -10), CVector3(0, 0, 1)));
    pBack->m_bVisible = 0;
    EXPECT_EQ(nullptr, m_pList->PickNearest(CVector3(0, 0, -10), CVector3(0, 0, 1)));
}

TEST_F(ObjectTest, OverlapHonoursTheExcludedAndTheIgnoringClasses)
{
    C3DObject* pA = Make("MDL_BALL", CVector3(0, 0, 0));
    C3DObject* pB = Make("MDL_BALL", CVector3(0.5f, 0, 0));
    C3DObject* pFar = Make("MDL_BALL", CVector3(5, 0, 0));
    // Balls 0.5 apart overlap and balls 5 apart do not. Passing −1 as the third argument excludes
    // nothing here.
    EXPECT_EQ(1, C3DObjectList::Overlap(pA, pB, -1.0f));
    EXPECT_EQ(0, C3DObjectList::Overlap(pA, pFar, -1.0f));
    pB->m_fValue = 2.0f;
    // B's m_fValue equals the third argument, so the pair does not count as overlapping.
    EXPECT_EQ(0, C3DObjectList::Overlap(pA, pB, 2.0f));
    pB->m_fValue = 4.0f;
    // With m_fValue 4, B overlaps nothing even though no value is excluded.
    EXPECT_EQ(0, C3DObjectList::Overlap(pA, pB, -1.0f));
}

TEST_F(ObjectTest, CloneIsIndependentAndCopiesNoLinks)
{
    C3DObject* pOriginal = Make("MDL_PIPE");
    pOriginal->m_vRot = CVector3(0.1f, 0.2f, 0.3f);
    pOriginal->m_nLayer = 2;
    pOriginal->m_fValue = 1.0f;
    pOriginal->SetShader(m_pList->FindShader("shader_plain"));
    CShader* pOwn = pOriginal->MakeOwnShader();
    ASSERT_NE(nullptr, pOwn);
    C3DObjectTag partner;
    // Links the original's first tag with a tag that belongs to no object. The clone must not take
    // over this link.
    C3DObject::LinkTags(pOriginal->GetTag(0), &partner);

    C3DObject* pCopy = pOriginal->Clone(nullptr, &m_world.Dom()->GetTagKinds());
    m_pList->Append(pCopy);
    EXPECT_EQ(2, pCopy->m_nLayer);
    EXPECT_EQ(1.0f, pCopy->m_fValue);
    // The clone shares the model, but its shader is a fresh copy of the original's own one. Its
    // two tags belong to the clone and are unlinked, and it has a shadow volume of its own.
    EXPECT_EQ(pOriginal->GetModel(), pCopy->GetModel());
    EXPECT_TRUE(pCopy->OwnsShader());
    EXPECT_NE(pOwn, pCopy->GetShader()) << "an owned shader is copied again";
    ASSERT_EQ(2, pCopy->GetTagCount());
    EXPECT_EQ(nullptr, pCopy->GetTag(0)->pLinked);
    EXPECT_EQ(pCopy, pCopy->GetTag(0)->pOwner);
    EXPECT_NE(pOriginal->GetShadowVolume(), pCopy->GetShadowVolume());

    pCopy->m_vRot = CVector3(1, 1, 1);
    pCopy->m_nLayer = 5;
    EXPECT_EQ(CVector3(0.1f, 0.2f, 0.3f), pOriginal->m_vRot);
    EXPECT_EQ(2, pOriginal->m_nLayer);
    // Deleting the clone leaves the original's link in place; deleting the original cuts it on the
    // partner's side too.
    m_pList->Delete(pCopy);
    EXPECT_EQ(&partner, pOriginal->GetTag(0)->pLinked);
    m_pList->Delete(pOriginal);
    EXPECT_EQ(nullptr, partner.pLinked) << "deleting an object cuts its links";
}

TEST_F(ObjectTest, DrawWithShaderDrawsVisibleModelObjectsOncePerPass)
{
    CShader* pShader = m_pList->FindShader("shader_plain");
    ASSERT_NE(nullptr, pShader);
    C3DObject* pObject = Make("MDL_BOX");
    pObject->m_vScal = CVector3(1, -1, 1);
    pObject->UpdateTransform();
    m_world.Device()->ClearRecord();
    EXPECT_EQ(1, pObject->DrawWithShader(pShader, 0.0f));
    // Unlike Draw, this records no "40" states. Only the mirror pair from the negative y factor
    // surrounds the single draw.
    EXPECT_EQ((std::vector<std::string>{"8 1", "draw", "8 2"}), StatesAndDraws(m_world.Device()));
    pObject->m_bVisible = 0;
    // A hidden object draws nothing and answers 0, and so does a billboard.
    EXPECT_EQ(0, pObject->DrawWithShader(pShader, 0.0f));
    C3DObject* pBillboard = m_pList->Create("Billboard", "b", CVector3(0, 0, 0), nullptr);
    EXPECT_EQ(0, pBillboard->DrawWithShader(pShader, 0.0f));
}

TEST_F(ObjectTest, DebugDrawingShowsVolumesAndTagsInYellow)
{
    Make("MDL_PIPE", CVector3(1, 0, 0))->UpdateTags();
    // The debug flag is shared by all objects, so it is turned off again right after the draw,
    // before any check can stop the test.
    C3DObject::SetDebugDraw(1);
    m_world.Device()->ClearRecord();
    m_pList->Draw(0.0f, 0);
    C3DObject::SetDebugDraw(0);
    int nLineDraws = 0;
    for (const auto& draw : m_world.Device()->GetDraws()) {
        if (draw.nType != PT_LINELIST || draw.nFormat != VF_PCT2) continue;
        // Only four-vertex line lists whose first vertex is yellow count. Exactly one such draw is
        // expected: the tag lines, whose ends are checked at x = 0 and x = −0.1.
        if (draw.GetVertexCount() == 4 && draw.Vertex<SVertexPCT2>(0).color == 0xffffff00u) {
            ++nLineDraws;
            // The tags as lines from their world positions along their directions.
            EXPECT_NEAR(0.0f, draw.Vertex<SVertexPCT2>(0).x, 1e-5f);
            EXPECT_NEAR(-0.1f, draw.Vertex<SVertexPCT2>(1).x, 1e-5f);
        }
    }
    EXPECT_EQ(1, nLineDraws);
}

TEST_F(ObjectTest, BoundsOfObjectsAndTheCentreOfASubtree)
{
    M3DOMNode* pNode = m_world.Scene()->CreateNode("n");
    m_world.Scene()->GetRoot()->AddChild(pNode);
    C3DObject* pA = pNode->AddObject("MDL_BALL", "a", CVector3(0, 0, 0));
    M3DOMNode* pChild = m_world.Scene()->CreateNode("c");
    pNode->AddChild(pChild);
    pChild->m_vPos = CVector3(4, 0, 0);
    pChild->AddObject("MDL_BALL", "b", CVector3(0, 0, 0));
    // Scene::Update places the child node at x = 4 before any bounds are asked for.
    m_world.Scene()->Update();
    CVector3 vMin, vMax;
    ASSERT_EQ(1, pA->GetBounds(&vMin, &vMax));
    // The model spans -1 .. 1 in x and y and -1 .. 1 in z in frame 0.
    EXPECT_EQ(CVector3(-1, -1, -1), vMin);
    EXPECT_EQ(CVector3(1, 1, 1), vMax);
    const CVector3 vCentre = pNode->GetBoundsCenter();
    // The ball spans −1 … 1 and the child's ball spans 3 … 5 in x, so the subtree runs from −1 to
    // 5 with its centre at x = 2.
    EXPECT_EQ(CVector3(2, 0, 0), vCentre);
}

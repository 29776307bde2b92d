// Every element of the shipped library through the level's run: each builds
// its bodies, a free element is exactly one body, and each stays finite for
// 500 ticks alone in a level, started and stopped as the game does.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "scene/CPhysBody.h"
#include "simulation/ShippedWorldTest.h"
#include "simulation/elements/CElementRules.h"

using namespace elementtest;

namespace {

// kName is the compile-time constant that ShippedWorldTest reads from its type parameter; a
// distinct name per fixture keeps each test suite's scratch folder apart.
struct SRunFolder {
    static constexpr const char* kName = "element_library_run";
};

class ElementLibraryRunTest : public ShippedWorldTest<SRunFolder> {
protected:
    static std::vector<M3DOMNode*> Templates()
    {
        std::vector<M3DOMNode*> aTemplates;
        // The lambda calls itself, so it is held in a std::function. A child with m_nBks == 1 is
        // collected and its subtree is not searched further. Any other child is treated as a
        // grouping node and walked, so templates nested at any depth are found.
        std::function<void(M3DOMNode*)> collect = [&](M3DOMNode* pNode) {
            for (M3DOMNode* pChild : *pNode) {
                if (pChild->m_nBks == 1)
                    aTemplates.push_back(pChild);
                else
                    collect(pChild);
            }
        };
        collect(World().Dom()->GetTemplateScene()->GetRoot());
        return aTemplates;
    }

    // A physics object (VALUE 0, 1 or 4 on a model) anywhere in the subtree.
    static int HasBodyObject(const M3DOMNode* pNode)
    {
        for (C3DObject* pObject : pNode->GetObjects()) {
            const float f = pObject->m_fValue;
            // An object counts only if it has a model, is not a billboard and has a VALUE of
            // exactly 0, 1 or 4. The search stops at the first match, depth first.
            if (pObject->GetModel() && !pObject->m_bBillboard && (f == 0.0f || f == 1.0f || f == 4.0f)) return 1;
        }
        for (const M3DOMNode* pChild : *pNode) {
            if (HasBodyObject(pChild)) return 1;
        }
        return 0;
    }

    // A NaN or infinity in any one component makes the vector non-finite.
    static int IsFinite(const CVector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
    static int SubtreeIsFinite(const M3DOMNode* pNode)
    {
        // Only position and rotation are checked; scale is never tested.
        if (!IsFinite(pNode->m_vPos) || !IsFinite(pNode->m_vRot)) return 0;
        for (const M3DOMNode* pChild : *pNode) {
            if (!SubtreeIsFinite(pChild)) return 0;
        }
        return 1;
    }

};

TEST_F(ElementLibraryRunTest, EveryTemplateBuildsItsBodiesAndStaysFiniteAloneForFiveHundredTicks)
{
    CElementWorld& world = World();
    const std::vector<M3DOMNode*> aTemplates = Templates();
    // Requiring more than 60 templates keeps an empty or half-loaded template scene from passing
    // the loop vacuously.
    ASSERT_GT(aTemplates.size(), 60u);
    for (M3DOMNode* pTemplate : aTemplates) {
        const char* pszName = pTemplate->GetName();
        // Both the placed elements and the bar are emptied before each template, so the body count
        // after Start belongs to this one element alone.
        world.Level()->DeleteAllElements(world.Elements());
        world.Level()->DeleteAllElements(world.Bar());
        ASSERT_NE(nullptr, world.Place(pszName, 0.0f, 0.0f)) << pszName;
        ASSERT_TRUE(world.Start()) << pszName;
        const SElementRules* pRules = CElementRules::Get().Find(pTemplate);
        const int nBodies = world.Physics().GetBodyCount();
        // A body is required only when the rules have a build function and the subtree holds a
        // body object; a builder over purely visual objects may legitimately make none.
        if (pRules && pRules->pfnBuild && HasBodyObject(pTemplate)) {
            EXPECT_GT(nBodies, 0) << pszName;
        }
        if (!pRules || !pRules->pfnBuild) {
            EXPECT_EQ(0, nBodies) << pszName;
        }
        // Candles are exempt from the one-body rule even when their rules mark them free.
        if (pRules && pRules->bFree && !CElementRules::IsCandle(pTemplate)) {
            EXPECT_EQ(1, nBodies) << pszName << " is a free element";
        }
        world.Ticks(500);
        EXPECT_TRUE(SubtreeIsFinite(world.Elements())) << pszName;
        // Body positions are checked directly as well as node poses, since a non-finite body might
        // not have been copied back onto any node.
        for (int i = 0; i < world.Physics().GetBodyCount(); ++i) {
            CVector3 v;
            world.Physics().GetBody(i)->GetPosition(&v);
            EXPECT_TRUE(IsFinite(v)) << pszName;
        }
        // Stop must remove every body. Otherwise the next template's count would include leftovers
        // and the body expectations above would fail for the wrong element.
        ASSERT_TRUE(world.Stop()) << pszName;
        EXPECT_EQ(0, world.Physics().GetBodyCount()) << pszName;
    }
}

TEST_F(ElementLibraryRunTest, EveryTemplateSetsUpOnceWhateverItLacks)
{
    CElementWorld& world = World();
    world.Level()->DeleteAllElements(world.Elements());
    float x = -4.0f;
    for (M3DOMNode* pTemplate : Templates()) {
        world.Place(pTemplate->GetName(), x, 1.0f);
        x += 0.1f;
    }
    world.Level()->SetupElements(world.Elements());
    const int nParticles = world.Particles().GetCount();
    const int nHelpers = world.Level()->GetHelpers().GetCount();
    const int nCloths = world.EffectList().GetCount();
    world.Level()->SetupElements(world.Elements());
    EXPECT_EQ(nParticles, world.Particles().GetCount());
    EXPECT_EQ(nHelpers, world.Level()->GetHelpers().GetCount());
    EXPECT_EQ(nCloths, world.EffectList().GetCount());
    world.Level()->DeleteAllElements(world.Elements());
    EXPECT_EQ(0, world.Level()->GetHelpers().GetCount());
    EXPECT_EQ(0, world.EffectList().GetCount());
}

} // namespace

// A level that works once works every time: the chain-reaction contraption
// run for 1,000 ticks gives the same hash of every body pose and element
// state on every run, in a fresh world or started again in the same one,
// and the same in every build (the hash below is what every build gives).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "core/CRandom.h"
#include "scene/CPhysBody.h"
#include "scene/CPhysWorld.h"
#include "simulation/ChainScene.h"

using behaviourtest::CBehaviourWorld;

namespace {

constexpr int kTicks = 1000;
// What every build (optimised and sanitizer) gives for the contraption. A
// change of the element library, the rules or the physics bridge that moves
// anything changes it on purpose: then run this test, check that the
// contraption still solves (ChainReactionTest), and take the printed hash.
constexpr uint64_t kContraptionHash = 0xdd70453938d4a1b4ull;

class CHash {
public:
    void Add(const void* p, size_t n)
    {
        const unsigned char* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) m_nHash = (m_nHash ^ b[i]) * 1099511628211ull;
    }
    void Add(float f) { Add(&f, sizeof f); }
    void Add(double d) { Add(&d, sizeof d); }
    void Add(int n) { Add(&n, sizeof n); }
    void Add(const CVector3& v)
    {
        Add(v.x);
        Add(v.y);
        Add(v.z);
    }
    uint64_t Get() const { return m_nHash; }

private:
    uint64_t m_nHash = 14695981039346656037ull;
};

void HashNode(CHash& hash, M3DOMNode* pNode)
{
    hash.Add(pNode->GetName(), std::strlen(pNode->GetName()));
    hash.Add(pNode->m_vPos);
    hash.Add(pNode->m_vRot);
    hash.Add(pNode->m_fValF);
    hash.Add(pNode->m_nValN);
    hash.Add(pNode->m_dEventTime);
    hash.Add(pNode->m_fRotationSpeed);
    hash.Add(pNode->m_bGoalReached);
    if (CPhysBody* pBody = pNode->GetBody()) {
        CVector3 v;
        pBody->GetPosition(&v);
        hash.Add(v);
        pBody->GetLinearVelocity(&v);
        hash.Add(v);
        hash.Add(pBody->GetAngleZ());
        hash.Add(pBody->GetAngularVelocityZ());
    }
    for (M3DOMNode* pChild : *pNode) HashNode(hash, pChild);
}

uint64_t HashOf(CBehaviourWorld& world)
{
    CHash hash;
    for (M3DOMNode* pElement : *world.Elements()) HashNode(hash, pElement);
    hash.Add(world.Level()->GetReachedCount());
    hash.Add(world.Physics().GetBodyCount());
    return hash.Get();
}

// A fresh run of the contraption: its hash after kTicks ticks.
uint64_t RunContraption(CBehaviourWorld& world)
{
    CRandom::Seed(1);
    world.Level()->SetSolved(0);
    if (!world.Start()) return 0;
    world.Ticks(kTicks);
    const uint64_t nHash = HashOf(world);
    world.Level()->ToggleSimulation();
    return nHash;
}

} // namespace

TEST(DeterminismTest, AThousandTicksOfTheContraptionHashTheSameEveryRun)
{
    uint64_t aHashes[3] = {};
    {
        CBehaviourWorld world("determinism_a");
        if (!world.Loaded()) GTEST_SKIP() << "the element library is not built";
        behaviourtest::BuildChainScene(world);
        aHashes[0] = RunContraption(world);
        aHashes[1] = RunContraption(world); // started again in the same world
    }
    {
        CBehaviourWorld world("determinism_b");
        behaviourtest::BuildChainScene(world);
        aHashes[2] = RunContraption(world);
    }
    printf("contraption hashes %016llx %016llx %016llx\n", static_cast<unsigned long long>(aHashes[0]),
           static_cast<unsigned long long>(aHashes[1]), static_cast<unsigned long long>(aHashes[2]));
    EXPECT_EQ(kContraptionHash, aHashes[0]);
    EXPECT_EQ(aHashes[0], aHashes[1]);
    EXPECT_EQ(aHashes[0], aHashes[2]);
}

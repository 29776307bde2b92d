// A fuse burning with the game's own sparks: each front carries a real fuse
// flame of the scene's particle list that follows it, stops emitting when
// the front burns out and is removed once its last particle has died; the
// heat of the fronts goes to the installed heat rule.
#include "test_GameEffectsFixture.h"

#include "graphics/CParticleEmitter.h"
#include "simulation/CFuse.h"
#include "simulation/CFuseEffectsHost.h"

#include <vector>

using effectstest::CEffectsWorld;
using effectstest::EmitterOf;

namespace {

constexpr float kTick = 0.01f;

void LayStraight(CFuse* pFuse, float fLength)
{
    const CVector3 vTangent(0.5f * fLength, 0.0f, 0.0f);
    for (int i = 0; i < 3; ++i)
        pFuse->GetSpline().AddPoint(CVector3(0.5f * fLength * static_cast<float>(i), 0.0f, 0.0f), vTangent,
                                    vTangent);
}

} // namespace

TEST(FuseEffectsHost, EachFrontCarriesARealSparkThatFollowsItAndGoesWhenItsParticlesDie)
{
    CEffectsWorld world("fuse_host");
    CFuseEffectsHost host(&world.Effects());
    std::vector<float> heatStrengths;
    host.SetHeatRule([&](CTIMLevel*, const CVector3&, float fStrength, M3DOMNode*) {
        heatStrengths.push_back(fStrength);
    });
    M3DOMNode element(nullptr, "tmo_fuze");
    CFuse fuse(nullptr, &world.Particles(), &element, nullptr);
    fuse.SetHost(&host);
    LayStraight(&fuse, 1.0f);

    const int nBefore = world.Particles().GetCount();
    ASSERT_EQ(1, fuse.IgniteAtFraction(0.0f, CVector3()));
    ASSERT_EQ(nBefore + 1, world.Particles().GetCount());
    CBurnFront* pFront = *fuse.begin();
    CParticleSystemEntry* pSpark = pFront->pFlame;
    ASSERT_NE(nullptr, pSpark);
    ASSERT_NE(nullptr, EmitterOf(pSpark));
    EXPECT_TRUE(EmitterOf(pSpark)->IsActive());

    for (int i = 0; i < 20; ++i) {
        fuse.Step(kTick);
        CParticleSystemEntry::UpdateAll(world.Particles(), kTick);
    }
    EXPECT_GT(EmitterOf(pSpark)->GetPosition().x, 0.0f); // the spark moved along the cord
    EXPECT_TRUE(host.HasLiveParticles(pSpark));
    EXPECT_FALSE(heatStrengths.empty());

    // Burn to the end and let the last particles die: the spark leaves the list.
    for (int i = 0; i < 2000 && world.Particles().GetCount() > nBefore; ++i) {
        fuse.Step(kTick);
        CParticleSystemEntry::UpdateAll(world.Particles(), kTick);
    }
    EXPECT_EQ(nBefore, world.Particles().GetCount());
    EXPECT_EQ(0, fuse.GetCount());
}

TEST(FuseEffectsHost, WithoutEffectsOrAHeatRuleAFuseStillBurns)
{
    CFuseEffectsHost host(nullptr);
    COwnedPtrList<CParticleSystemEntry> particles;
    M3DOMNode element(nullptr, "tmo_fuze");
    CFuse fuse(nullptr, &particles, &element, nullptr);
    fuse.SetHost(&host);
    LayStraight(&fuse, 1.0f);
    ASSERT_EQ(1, fuse.IgniteAtFraction(0.0f, CVector3()));
    EXPECT_EQ(nullptr, (*fuse.begin())->pFlame);
    for (int i = 0; i < 500; ++i) fuse.Step(kTick);
    EXPECT_EQ(0, particles.GetCount());
    EXPECT_EQ(0, fuse.GetCount());
}

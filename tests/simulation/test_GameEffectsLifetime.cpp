// How long effects live: the particle list's update removes finished bursts
// (and clears the tag slot that held them), an element's effects go with the
// element, and whatever deletes an entry leaves no pointer at it behind.
#include <gtest/gtest.h>

#include "graphics/CParticleEmitter.h"
#include "simulation/test_GameEffectsFixture.h"

using effectstest::CEffectsWorld;
using effectstest::EmitterOf;

namespace {

constexpr float kTick = 0.01f;

int Contains(const COwnedPtrList<CParticleSystemEntry>& list, const CParticleSystemEntry* pEntry)
{
    for (const CParticleSystemEntry* p : list)
        if (p == pEntry) return 1;
    return 0;
}

} // namespace

TEST(GameEffectsLifetime, ABurstIsRemovedWhenItsParticlesAreGone)
{
    CEffectsWorld world("lifetime_burst");
    C3DObjectTag* pTag = world.Tag(0);
    CParticleSystemEntry* pBurst = world.Effects().CreateRocketBurst(pTag);
    ASSERT_NE(nullptr, pBurst);
    ASSERT_EQ(pBurst, pTag->pSlotA);
    CParticleEmitter* pEmitter = EmitterOf(pBurst);

    // 0.1 s of emission at 10000 a second: 100 a tick for ten ticks.
    for (int i = 0; i < 10; ++i) CParticleSystemEntry::UpdateAll(world.Particles(), kTick);
    EXPECT_EQ(1000, pEmitter->GetParticleCount());
    CParticleSystemEntry::UpdateAll(world.Particles(), kTick);
    EXPECT_EQ(1000, pEmitter->GetParticleCount()) << "no more after 0.1 s";
    EXPECT_EQ(0, pEmitter->IsActive());

    // The stars live 2 s; then the burst is gone, from the list, the element and the tag.
    int nTicks = 11;
    while (Contains(world.Particles(), pBurst) && nTicks < 400) {
        CParticleSystemEntry::UpdateAll(world.Particles(), kTick);
        ++nTicks;
    }
    EXPECT_FALSE(Contains(world.Particles(), pBurst));
    EXPECT_GE(nTicks, 200);
    EXPECT_LT(nTicks, 220);
    EXPECT_EQ(nullptr, pTag->pSlotA);
    EXPECT_EQ(0, world.Element()->GetParticleSystemCount());
    EXPECT_EQ(nullptr, world.Element()->FindParticleSystem(CGameEffects::kTagEffectKey + 0));
}

TEST(GameEffectsLifetime, RunningOneTickWorksForEveryEffect)
{
    CEffectsWorld world("lifetime_tick");
    // A caller's "run one tick and stop" on a brick burst and on sparks at a tag.
    CParticleSystemEntry* pBricks = world.Effects().CreateBrickBurst(world.Element());
    CParticleSystemEntry* pSparks = world.Effects().CreateContactSparks(world.Tag(2));
    CParticleSystemEntry* pCandle = world.Effects().CreateSparkleEffect(world.Tag(1), 1);
    pBricks->GetSystem()->RunFor(CParticleSystem::kOneTick);
    pSparks->GetSystem()->RunFor(CParticleSystem::kOneTick);
    CParticleSystemEntry::UpdateAll(world.Particles(), kTick);
    EXPECT_EQ(3, EmitterOf(pBricks)->GetParticleCount());
    EXPECT_EQ(5, EmitterOf(pSparks)->GetParticleCount());
    for (int i = 0; i < 100; ++i) CParticleSystemEntry::UpdateAll(world.Particles(), kTick);
    // Both ended; the candle (never limited, even while off) stays.
    ASSERT_EQ(1, world.Particles().GetCount());
    EXPECT_EQ(pCandle, world.Particles().GetList().GetHead());
    EXPECT_EQ(nullptr, world.Tag(2)->pSlotA);
    EXPECT_EQ(pCandle, world.Tag(1)->pSlotA);
    EXPECT_EQ(1, world.Element()->GetParticleSystemCount());

    // The sparks are made again on their next use.
    CParticleSystemEntry* pAgain = world.Effects().CreateContactSparks(world.Tag(2));
    EXPECT_EQ(pAgain, world.Tag(2)->pSlotA);
}

TEST(GameEffectsLifetime, AnElementsEffectsGoWithTheElement)
{
    CEffectsWorld world("lifetime_element");
    M3DOMNode* pCandle = world.AddElement("candle", CVector3(-1, 0, 0));
    world.Effects().CreateSparkleEffect(world.Tag(0, pCandle), 1);
    world.Effects().CreateRocketBurst(world.Tag(1, pCandle));
    world.Effects().CreateSteamJet(pCandle, CVector3(), CVector3(0, 1, 0), 2);
    world.Effects().CreateExplosionEffect(CVector3(), pCandle);
    CParticleSystemEntry* pOther = world.Effects().CreateWindEffect(world.Tag(0));
    CParticleSystemEntry* pLoose = world.Effects().CreateFuseFlame(CVector3());
    ASSERT_EQ(7, world.Particles().GetCount());
    for (int i = 0; i < 5; ++i) CParticleSystemEntry::UpdateAll(world.Particles(), kTick);

    // Deleting the element removes its five systems (and the candle's light
    // with its sparkle); the others stay and keep running.
    ASSERT_EQ(1, world.World().Scene()->GetRoot()->RemoveChild(pCandle, 1));
    EXPECT_EQ(2, world.Particles().GetCount());
    EXPECT_TRUE(Contains(world.Particles(), pOther));
    EXPECT_TRUE(Contains(world.Particles(), pLoose));
    for (int i = 0; i < 5; ++i) CParticleSystemEntry::UpdateAll(world.Particles(), kTick);
}

TEST(GameEffectsLifetime, DeletingAnElementsEffectsClearsItsTagSlots)
{
    CEffectsWorld world("lifetime_slots");
    C3DObjectTag* pTag = world.Tag(1);
    world.Effects().CreateSparkleEffect(pTag, 1);
    ASSERT_NE(nullptr, pTag->pSlotA);
    ASSERT_NE(nullptr, pTag->pSlotB);
    world.Element()->DeleteParticleSystems(); // as the level does for elements that do not burn
    EXPECT_EQ(0, world.Particles().GetCount());
    EXPECT_EQ(nullptr, pTag->pSlotA);
    EXPECT_EQ(nullptr, pTag->pSlotB);

    // An entry deleted through the list (the fuse removing a front's flame)
    // makes its element forget it as well.
    CParticleSystemEntry* pFlame = world.Effects().AttachFuseFlame(pTag);
    ASSERT_EQ(pFlame, pTag->pSlotA);
    delete world.Particles().Detach(pFlame);
    EXPECT_EQ(nullptr, pTag->pSlotA);
    EXPECT_EQ(0, world.Element()->GetParticleSystemCount());
}

TEST(GameEffectsLifetime, AnEntryWithoutEmitterIsLeftAlone)
{
    CEffectsWorld world("lifetime_none");
    world.Particles().Add(new CParticleSystemEntry(9, 0, 0)); // no such emitter kind
    CParticleSystemEntry::UpdateAll(world.Particles(), kTick);
    EXPECT_EQ(1, world.Particles().GetCount());
    EXPECT_EQ(nullptr, world.Particles().GetList().GetHead()->GetSystem());
}

// Effects the rules run for one tick stop after it: the dust of the bricks a
// bomb blows out of a wall, the smoke of a firing cannon and the sparks of a
// rotary switch that closes emit in exactly one tick of the run (their
// particles then fade out on their own).
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "graphics/CParticleEmitter.h"
#include "graphics/CParticleSystem.h"
#include "scene/CParticleSystemEntry.h"
#include "simulation/BehaviourWorld.h"
#include "simulation/CElementStep.h"
#include "simulation/CGameEffects.h"
#include "simulation/elements/CElementContext.h"

using behaviourtest::CBehaviourWorld;

namespace {

constexpr int kRunTicks = 500; // past the cannon's 3 s fuse
constexpr int kBattery = 32;

struct SEffectCase {
    const char* pszName;
    const char* pszLit;     // the element that starts it: lit at the start, or a battery feeding the watched one
    const char* pszWatched; // the element whose effect is watched
    float fWatchedX;
    // The watched effect's emitters (none before the effect is made).
    std::function<std::vector<CParticleEmitter*>(CElementContext&, M3DOMNode*)> emitters;
};

CParticleEmitter* EmitterOf(CParticleSystemEntry* pEntry)
{
    CParticleSystem* pSystem = pEntry ? pEntry->GetSystem() : nullptr;
    return pSystem ? pSystem->GetEmitter() : nullptr;
}

std::vector<CParticleEmitter*> BrickDust(CElementContext&, M3DOMNode* pWall)
{
    std::vector<CParticleEmitter*> emitters;
    for (M3DOMNode* pBrick : *pWall) {
        M3DOMParticleRef* pRef = pBrick->FindParticleSystem(CGameEffects::kNodeEffectKey);
        if (CParticleEmitter* pEmitter = pRef ? EmitterOf(pRef->pEntry) : nullptr) emitters.push_back(pEmitter);
    }
    return emitters;
}

std::vector<CParticleEmitter*> CannonSmoke(CElementContext& context, M3DOMNode* pCannon)
{
    CParticleEmitter* pEmitter = context.SlotEmitter(pCannon->FindTag("Smoke"));
    return pEmitter ? std::vector<CParticleEmitter*>{pEmitter} : std::vector<CParticleEmitter*>{};
}

std::vector<CParticleEmitter*> SwitchSparks(CElementContext& context, M3DOMNode* pSwitch)
{
    std::vector<CParticleEmitter*> emitters;
    for (const char* pszTag : {"Spark01", "Spark02"}) {
        if (CParticleEmitter* pEmitter = context.SlotEmitter(pSwitch->FindTag(pszTag))) emitters.push_back(pEmitter);
    }
    return emitters;
}

class OneTickEffectTest : public ::testing::TestWithParam<SEffectCase> {
public:
    OneTickEffectTest() : m_world("one_tick_effects") {}
    void SetUp() override
    {
        if (!m_world.Loaded()) GTEST_SKIP() << "the element library is not built";
        m_world.Level()->SetGravityMode(2);
    }
    CBehaviourWorld m_world;
};

} // namespace

TEST_P(OneTickEffectTest, EmitsInOneTickOnly)
{
    const SEffectCase& c = GetParam();
    M3DOMNode* pSource = m_world.Place(c.pszLit, 0.0f, 0.0f);
    M3DOMNode* pTarget = c.pszWatched != c.pszLit ? m_world.Place(c.pszWatched, c.fWatchedX, 0.0f) : pSource;
    // A battery feeds what it is placed beside.
    const int bBattery = pSource->m_nID == kBattery;
    if (bBattery)
        m_world.Connect(pSource->GetTagOfKind(CTIMLevel::kTagPower, 0), pTarget->GetTagOfKind(CTIMLevel::kTagPower, 0));
    ASSERT_TRUE(m_world.Start()); // the placed elements are rebuilt: found again by name below
    CElementContext context(*m_world.Level());
    if (!bBattery) m_world.Level()->GetStepper().LightFlame(context, m_world.Placed(c.pszLit));
    M3DOMNode* pWatched = m_world.Placed(c.pszWatched);
    ASSERT_NE(nullptr, pWatched);
    int nEmittingTicks = 0;
    int bMade = 0;
    for (int i = 0; i < kRunTicks; ++i) {
        m_world.Tick();
        CParticleSystemEntry::UpdateAll(m_world.Dom()->GetParticles(), static_cast<float>(CBehaviourWorld::kTickStep));
        int bEmitting = 0;
        for (CParticleEmitter* pEmitter : c.emitters(context, pWatched)) {
            bMade = 1;
            bEmitting |= pEmitter->IsActive();
        }
        nEmittingTicks += bEmitting;
    }
    EXPECT_TRUE(bMade) << "the effect was never made ";
    EXPECT_EQ(1, nEmittingTicks);
}

INSTANTIATE_TEST_SUITE_P(Effects, OneTickEffectTest,
                         ::testing::Values(SEffectCase{"BrickDust", "tmo_heat_bomb_1", "tmo_wall", 0.8f, BrickDust},
                                           SEffectCase{"CannonSmoke", "tmo_heat_cannon", "tmo_heat_cannon", 0.0f,
                                                       CannonSmoke},
                                           SEffectCase{"RotarySwitchSparks", "tmo_power_battery",
                                                       "tmo_power_disrupter", 1.0f, SwitchSparks}),
                         [](const ::testing::TestParamInfo<SEffectCase>& info) { return std::string(info.param.pszName); });

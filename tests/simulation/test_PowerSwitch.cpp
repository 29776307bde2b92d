// The power switch thrown by a ball: the lever turns from 1 to -1 and is
// held there; a flipped switch (its base's own scale y -1) closes when
// thrown and the bulb behind it lights only then, sparking for one tick;
// a plain one conducts from the start and breaks when thrown.
#include <gtest/gtest.h>

#include "graphics/CParticleEmitter.h"
#include "scene/C3DObject.h"
#include "scene/CParticleSystemEntry.h"
#include "simulation/BehaviourWorld.h"
#include "simulation/elements/CElementContext.h"

using behaviourtest::CBehaviourWorld;

namespace {

constexpr float kLit = 3.0f; // the bulb's goal power
constexpr int kMaxTicks = 300;

struct SSwitchCase {
    const char* pszName;
    int bFlipped;
    int bLitBefore; // the bulb lights before the hit
    int bLitAfter;
};

class PowerSwitchTest : public ::testing::TestWithParam<SSwitchCase> {
public:
    PowerSwitchTest() : m_world("power_switch") {}
    void SetUp() override
    {
        if (!m_world.Loaded()) GTEST_SKIP() << "the element library is not built";
    }
    C3DObjectTag* Power(M3DOMNode* pElement, int n) { return pElement->GetTagOfKind(CTIMLevel::kTagPower, n); }
    void Tick()
    {
        m_world.Tick();
        CParticleSystemEntry::UpdateAll(m_world.Dom()->GetParticles(), static_cast<float>(CBehaviourWorld::kTickStep));
    }

    CBehaviourWorld m_world;
};

} // namespace

TEST_P(PowerSwitchTest, ABallThrowsTheLeverAndTheBulbFollowsTheSwitch)
{
    const SSwitchCase& c = GetParam();
    M3DOMNode* pBattery = m_world.Place("tmo_power_battery", -1.0f, 0.0f);
    M3DOMNode* pSwitch = m_world.Place("tmo_power_switch", 0.0f, 0.0f);
    M3DOMNode* pBulb = m_world.Place("tmo_power_bulb", 1.0f, 0.0f);
    // The ball falls onto the lever's grip.
    m_world.Place("tmo_ball_billard", 0.0f, 0.6f);
    if (c.bFlipped) pSwitch->GetObjectAt(0)->m_vScal.y = -1.0f;
    pBulb->m_nGoal = 1;
    pSwitch->m_nGoal = 1;
    m_world.Connect(Power(pBattery, 0), Power(pSwitch, 0));
    m_world.Connect(Power(pSwitch, 1), Power(pBulb, 0));
    ASSERT_TRUE(m_world.Start());
    pSwitch = m_world.Placed("tmo_power_switch");
    pBulb = m_world.Placed("tmo_power_bulb");
    M3DOMNode* pLever = pSwitch->FindByName("tmo_power_switch_lever");
    ASSERT_NE(nullptr, pLever);
    ASSERT_FLOAT_EQ(1.0f, pLever->m_vRot.x);

    int nThrown = -1;
    int bLitBefore = 0;
    int nSparkTicks = 0;
    CElementContext context(*m_world.Level());
    for (int i = 0; i < kMaxTicks && nThrown < 0; ++i) {
        Tick();
        if (pLever->m_vRot.x <= -1.0f) nThrown = i;
        else if (Power(pBulb, 0)->fValue > kLit) bLitBefore = 1;
    }
    ASSERT_GE(nThrown, 0) << "the ball never threw the switch";
    EXPECT_EQ(c.bLitBefore, bLitBefore);
    for (int i = 0; i < 50; ++i) {
        Tick();
        CParticleEmitter* pSparks = context.SlotEmitter(pSwitch->FindTag("Spark01"));
        if (pSparks && pSparks->IsActive()) ++nSparkTicks;
        EXPECT_FLOAT_EQ(-1.0f, pLever->m_vRot.x) << "the lever stays thrown";
    }
    EXPECT_EQ(c.bLitAfter, Power(pBulb, 0)->fValue > kLit);
    EXPECT_EQ(c.bLitBefore || c.bLitAfter, pBulb->m_bGoalReached);
    EXPECT_EQ(1, pSwitch->m_bGoalReached);
    // Sparks fly for one tick after the throw, and only where it closes.
    EXPECT_EQ(c.bFlipped, nSparkTicks);
}

INSTANTIATE_TEST_SUITE_P(Switches, PowerSwitchTest,
                         ::testing::Values(SSwitchCase{"FlippedClosesWhenThrown", 1, 0, 1},
                                           SSwitchCase{"PlainBreaksWhenThrown", 0, 1, 0}),
                         [](const ::testing::TestParamInfo<SSwitchCase>& info) { return std::string(info.param.pszName); });

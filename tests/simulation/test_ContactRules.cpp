// The contact rules: impact speed along the normal, robot buttons that do
// not bounce, slow touches that stay quiet, loud ones that sound by kind,
// balloons cut by scissors and pierced by nails, zeppelins, frogs, mice,
// nitro, candles and springs; and the rules installed in a real physics world.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <ode/ode.h>

#include "scene/CPhysWorld.h"
#include "simulation/CContactRules.h"
#include "simulation/RulesTestWorld.h"
#include "support/TestPaths.h"

using namespace leveltest;

namespace {

class ContactRulesTest : public ::testing::Test {
public:
    // Members are initialised in declaration order, so the scratch directory exists before the
    // rules world takes its path, and the world's level exists before the rules are bound to it;
    // each test gets a fresh set of all three.
    ContactRulesTest() : m_dir("contact_rules"), m_world(m_dir.Path().string()), m_rules(m_world.Level()) {}

    CFakeHost& Host() { return m_world.Host(); }
    // A dynamic ball (kind 15, a tennis ball) touching the element at a point.
    CPhysContact Touch(M3DOMNode* pElement, const CVector3& vPoint, const CVector3& vVelocity,
                       const CVector3& vNormal = CVector3(0, 1, 0))
    {
        // The ball is made on the first Touch and reused afterwards, so every contact in one test
        // comes from the same body and the same kind, 15.
        if (!m_pBall) {
            m_pBall = m_world.Element(15, "tmo_ball_tennis", 5.0f, 5.0f);
            m_world.Body(m_pBall, 0);
        }
        // An element gets a body only if it has none yet, so a test that already gave it one with
        // another flag keeps that body.
        if (!pElement->GetBody()) m_world.Body(pElement, 1);
        // The ball is always the first body and the element the second, so the default up normal
        // points from the element to the ball.
        return CRulesWorld::Contact(m_pBall->GetBody(), pElement->GetBody(), vPoint, vNormal, vVelocity);
    }
    // Counts how often one sound name has been played so far; plays pile up over the whole test
    // and are never cleared.
    int Count(const std::string& sound)
    {
        const std::vector<std::string>& played = m_world.Host().m_playedSounds;
        return static_cast<int>(std::count(played.begin(), played.end(), sound));
    }
    // The tag is looked up without a check, so the element must carry a tag of that name.
    CVector3 TagAt(M3DOMNode* p, const char* pszTag) { return p->FindTag(pszTag)->vWorldPosition; }

    testsupport::CScratchDir m_dir;
    CRulesWorld m_world;
    CContactRules m_rules;
    M3DOMNode* m_pBall = nullptr;
};

} // namespace

TEST_F(ContactRulesTest, ImpactSpeedIsTheClosingSpeedAlongTheNormal)
{
    struct SCase {
        CVector3 vFirst, vSecond;
        float fImpact;
    };
    // Every case below fits the impact being max(0, -(vFirst - vSecond)·n): head-on gives -(-4) =
    // 4, onto a resting body -(-2) = 2, and parting gives -1, which is clamped to 0.
    const CVector3 n(0, 1, 0);                                           // from the second body to the first
    for (SCase c : {SCase{CVector3(0, -2, 0), CVector3(0, 2, 0), 4.0f},  // head-on at equal speeds
                    SCase{CVector3(0, -2, 0), CVector3(), 2.0f},         // onto a resting body
                    SCase{CVector3(0, -2, 0), CVector3(0, -2, 0), 0.0f}, // moving together
                    SCase{CVector3(3, 0, 0), CVector3(), 0.0f},          // grazing along
                    SCase{CVector3(0, 1, 0), CVector3(), 0.0f}}) {       // parting
        // No bodies are needed here: the impact speed reads only the normal and the two
        // velocities.
        CPhysContact contact = CRulesWorld::Contact(nullptr, nullptr, CVector3(), n, c.vFirst, c.vSecond);
        EXPECT_FLOAT_EQ(c.fImpact, CContactRules::ImpactSpeed(contact));
    }
}

TEST_F(ContactRulesTest, ARobotPressedTwiceWithinASecondSwitchesOnce)
{
    M3DOMNode* pRobot = m_world.Element(12, "tmo_robot", 0.0f, 0.0f);
    const CVector3 vButton = TagAt(pRobot, "Button");
    const CVector3 vPress(0, -0.5f, 0);
    struct SPress {
        double dClock;
        size_t nToggles;
    };
    // The window runs from the last switch, not the last press: 1.5 and 1.99 fall within a second
    // of the switch at 1.0 and do nothing, and 2.1 switches again although it is only 0.11 after
    // the press at 1.99.
    for (SPress p : {SPress{1.0, 1}, SPress{1.5, 1}, SPress{1.99, 1}, SPress{2.1, 2}}) {
        m_world.m_dClock = p.dClock;
        CPhysContact c = Touch(pRobot, vButton, vPress);
        // The button keeps the contact on every press, whether it switches or not.
        EXPECT_EQ(1, m_rules.OnContact(c));
        EXPECT_EQ(p.nToggles, Host().m_toggled.size()) << p.dClock;
    }
    // Far from the button, or too gentle, nothing is pressed.
    m_world.m_dClock = 5.0;
    // Each of these two presses misses one condition: 0.15 off the button at full speed, or on the
    // button at -0.2.
    CPhysContact far = Touch(pRobot, vButton + CVector3(0.15f, 0, 0), vPress);
    m_rules.OnContact(far);
    CPhysContact soft = Touch(pRobot, vButton, CVector3(0, -0.2f, 0));
    m_rules.OnContact(soft);
    EXPECT_EQ(2u, Host().m_toggled.size());
}

TEST_F(ContactRulesTest, ASlowTouchIsQuietAndTriggersNothingALoudOneSoundsByKind)
{
    M3DOMNode* pCatapult = m_world.Element(3, "tmo_catapult", 0.0f, 0.0f);
    const CVector3 vButton = TagAt(pCatapult, "Button");
    CPhysContact slow = Touch(pCatapult, vButton, CVector3(0, -0.3f, 0)); // normal -0.3, point 0.09
    // The point speed is raised just above the 0.09 that the velocity alone gives, and the touch
    // still counts as slow.
    slow.fPointSpeedSq = 0.1f;
    EXPECT_EQ(1, m_rules.OnContact(slow));
    EXPECT_EQ(0.0f, pCatapult->m_fValF);
    EXPECT_TRUE(Host().m_playedSounds.empty());

    // An impact that is not loud fires the catapult without a sound.
    CPhysContact soft = Touch(pCatapult, vButton, CVector3(0, -0.8f, 0));
    EXPECT_EQ(1, m_rules.OnContact(soft));
    EXPECT_EQ(1.0f, pCatapult->m_fValF);
    EXPECT_TRUE(Host().m_playedSounds.empty());

    CPhysContact loud = Touch(pCatapult, vButton, CVector3(0, -3.0f, 0));
    m_rules.OnContact(loud);
    // The sound is the ball's (kind 15), not the catapult's: kind 3 has no collision sound, as the
    // next lines show.
    EXPECT_EQ(1, Count("SOUND_FX_BALL_TENNIS"));
    EXPECT_STREQ("SOUND_FX_DOMINO", CContactRules::CollisionSound(81));
    EXPECT_EQ(nullptr, CContactRules::CollisionSound(3));
    // The three volumes fit min(1, 0.8 + x / 160): 10 gives 0.8625, and 400 would give 3.3, so it
    // is capped at 1.
    EXPECT_FLOAT_EQ(0.8f, CContactRules::CollisionVolume(0.0f));
    EXPECT_FLOAT_EQ(0.8625f, CContactRules::CollisionVolume(10.0f));
    EXPECT_FLOAT_EQ(1.0f, CContactRules::CollisionVolume(400.0f));
}

TEST_F(ContactRulesTest, ScissorsNearCut01DropTheContactAndTheBalloonBurstsLater)
{
    M3DOMNode* pBalloon = m_world.Element(71, "tmo_balloon", 0.0f, 0.0f);
    M3DOMNode* pBlade = m_world.Element(65, "tmo_rope_scissors_blade", 2.0f, 0.0f);
    m_world.Body(pBalloon, 0);
    m_world.Body(pBlade, 1);
    const CVector3 vCut = TagAt(pBlade, "Cut01");
    CPhysContact miss =
        CRulesWorld::Contact(pBalloon->GetBody(), pBlade->GetBody(), vCut + CVector3(0, 0.1f, 0),
                             CVector3(-1, 0, 0), CVector3(2, 0, 0));
    // 0.1 above Cut01 is a miss: the contact is kept and the balloon is not marked.
    EXPECT_EQ(1, m_rules.OnContact(miss));
    EXPECT_EQ(0, pBalloon->m_nValN);
    CPhysContact cut =
        CRulesWorld::Contact(pBalloon->GetBody(), pBlade->GetBody(), vCut + CVector3(0, 0.08f, 0),
                             CVector3(-1, 0, 0), CVector3(2, 0, 0));
    // 0.08 above Cut01 is a cut: OnContact returns 0 to drop the contact, and the balloon is only
    // marked through m_nValN.
    EXPECT_EQ(0, m_rules.OnContact(cut));
    EXPECT_EQ(1, pBalloon->m_nValN);

    // A nail's pike pierces a balloon; the contact stays.
    M3DOMNode* pOther = m_world.Element(71, "tmo_balloon", 0.0f, 3.0f);
    M3DOMNode* pNail = m_world.Element(0, "tmo_wall_nail", 0.0f, 2.5f);
    m_world.Body(pOther, 0);
    m_world.Body(pNail, 1);
    CPhysContact pierce = CRulesWorld::Contact(pOther->GetBody(), pNail->GetBody(), TagAt(pNail, "Pike"),
                                               CVector3(0, 1, 0), CVector3(0, -0.1f, 0));
    // Unlike a cut, piercing keeps the contact while still marking the balloon.
    EXPECT_EQ(1, m_rules.OnContact(pierce));
    EXPECT_EQ(1, pOther->m_nValN);
}

TEST_F(ContactRulesTest, AZeppelinHitHardEnoughIsSwitchedOnOnceAndKeepsTheContact)
{
    M3DOMNode* pZeppelin = m_world.Element(62, "tmo_zeppelin", 0.0f, 0.0f);
    // -2.5 is too gentle and leaves the zeppelin off; -3.5 switches it on.
    CPhysContact gentle = Touch(pZeppelin, CVector3(0, 0.2f, 0), CVector3(0, -2.5f, 0));
    EXPECT_EQ(1, m_rules.OnContact(gentle));
    EXPECT_EQ(0.0f, pZeppelin->m_fValF);
    for (int i = 0; i < 2; ++i) {
        CPhysContact hit = Touch(pZeppelin, CVector3(0, 0.2f, 0), CVector3(0, -3.5f, 0));
        // The second hit finds it already on, so the counts below stay at one switch and one
        // sound.
        EXPECT_EQ(1, m_rules.OnContact(hit));
    }
    EXPECT_EQ(1.0f, pZeppelin->m_fValF);
    EXPECT_EQ(1u, Host().m_toggled.size());
    EXPECT_EQ(1, Count("SOUND_FX_ZEPPELIN"));
}

TEST_F(ContactRulesTest, FrogsMiceAndNitroWakeOnlyAboveTheirImpactSpeeds)
{
    M3DOMNode* pFrog = m_world.Element(86, "tmo_frog", 0.0f, 0.0f);
    M3DOMNode* pMouse = m_world.Element(85, "tmo_mouse", 2.0f, 0.0f);
    M3DOMNode* pNitro = m_world.Element(56, "tmo_nitro", 4.0f, 0.0f);
    for (M3DOMNode* p : {pFrog, pMouse, pNitro}) {
        p->m_nGoal = 1;
        m_world.Body(p, 0);
    }
    // The goals are counted after m_nGoal is set, so the level knows of all three before any of
    // them wakes.
    m_world.Level()->CountGoals();
    for (M3DOMNode* p : {pFrog, pMouse}) {
        // -0.9 is too slow to wake a frog or a mouse and -1.5 wakes both, with a sound and the
        // goal reached once each.
        CPhysContact soft = Touch(p, p->m_vPos, CVector3(0, -0.9f, 0));
        m_rules.OnContact(soft);
        EXPECT_EQ(0.0f, p->m_fValF) << p->GetName();
        CPhysContact hard = Touch(p, p->m_vPos, CVector3(0, -1.5f, 0));
        EXPECT_EQ(1, m_rules.OnContact(hard));
        EXPECT_EQ(1.0f, p->m_fValF) << p->GetName();
        EXPECT_EQ(1, p->m_bGoalReached) << p->GetName();
    }
    EXPECT_EQ(1, Count("SOUND_FX_FROG"));
    EXPECT_EQ(1, Count("SOUND_FX_MOUSE"));
    // No physics step runs in this test, so the ODE force accumulator holds exactly what the
    // frog's wake-up push added.
    CVector3 vForce(dBodyGetForce(pFrog->GetBody()->GetODEBody())[0],
                    dBodyGetForce(pFrog->GetBody()->GetODEBody())[1], 0.0f);
    EXPECT_NEAR(25.0f, vForce.y, 1e-3f); // the frog's Force tag points up

    // For nitro the line lies between -3.9 and -4.5, well above the frog's and the mouse's.
    CPhysContact bump = Touch(pNitro, pNitro->m_vPos, CVector3(0, -3.9f, 0));
    m_rules.OnContact(bump);
    EXPECT_EQ(0, pNitro->m_nValN);
    CPhysContact blow = Touch(pNitro, pNitro->m_vPos, CVector3(0, -4.5f, 0));
    EXPECT_EQ(1, m_rules.OnContact(blow));
    EXPECT_EQ(1, pNitro->m_nValN);
}

TEST_F(ContactRulesTest, ATouchAtABurningCandlesFlameSnuffsIt)
{
    M3DOMNode* pCandle = m_world.Element(0, "tmo_candle", 0.0f, 0.0f);
    pCandle->m_fValF = 1.0f;
    // At 0.08 from the flame the candle stays lit, and at 0.05 it goes out, so the snuffing reach
    // lies between the two.
    CPhysContact away =
        Touch(pCandle, TagAt(pCandle, "Heat_a") + CVector3(0.08f, 0, 0), CVector3(0, -0.1f, 0));
    m_rules.OnContact(away);
    EXPECT_EQ(1.0f, pCandle->m_fValF);
    CPhysContact snuff =
        Touch(pCandle, TagAt(pCandle, "Heat_a") + CVector3(0.05f, 0, 0), CVector3(0, -0.1f, 0));
    m_rules.OnContact(snuff);
    EXPECT_EQ(0.0f, pCandle->m_fValF);
}

TEST_F(ContactRulesTest, ASpringThrowsWhatLandsOnIt)
{
    M3DOMNode* pSpring = m_world.Element(4, "tmo_spring", 0.0f, 0.0f);
    m_world.Body(pSpring, 1);
    M3DOMNode* pCrate = m_world.Element(1, "tmo_crate", 0.0f, 0.35f);
    m_world.Body(pCrate, 0);
    // The crate falls onto the spring: the crate is the first body, the spring the second.
    CPhysContact land = CRulesWorld::Contact(pCrate->GetBody(), pSpring->GetBody(), CVector3(0, 0.2f, 0),
                                             CVector3(0, 1, 0), CVector3(0, -2.0f, 0));
    EXPECT_EQ(1, m_rules.OnContact(land));
    CVector3 v;
    pCrate->GetBody()->GetLinearVelocity(&v);
    EXPECT_NEAR(0.35f * 20.0f, v.y, 1e-3f);
    EXPECT_EQ(1.0f, pSpring->m_fValF);
    EXPECT_EQ(1, Count("SOUND_FX_SPRING"));
    // The crate's own collision sound plays beside the spring's, since no ball takes part in this
    // contact.
    EXPECT_EQ(1, Count("SOUND_FX_CRATE"));
}

TEST_F(ContactRulesTest, InstalledInTheWorldAFallingWeightStartsTheZeppelin)
{
    CPhysWorld& world = m_world.Physics();
    // Install hangs the rules on the world's contact callback, so contacts now reach OnContact
    // from inside Step.
    m_rules.Install(&world);
    EXPECT_NE(nullptr, world.GetContactCallback());
    M3DOMNode* pZeppelin = m_world.Element(62, "tmo_zeppelin", 0.0f, 0.0f);
    M3DOMNode* pWeight = m_world.Element(69, "tmo_weight", 0.0f, 1.5f);
    m_world.Body(pZeppelin, 1);
    m_world.Body(pWeight, 0);
    pWeight->GetBody()->SetLinearVelocity(CVector3(0, -4.0f, 0));
    // At most 100 steps of 0.005 s, half a second in all; the loop stops on the first step that
    // switches the zeppelin on.
    for (int i = 0; i < 100 && pZeppelin->m_fValF == 0.0f; ++i) world.Step(0.005f);
    EXPECT_EQ(1.0f, pZeppelin->m_fValF);
    {
        CContactRules other(m_world.Level());
        // The second rules object takes over the callback; when it is destroyed it clears the
        // callback instead of handing it back to m_rules.
        other.Install(&world);
    } // the other rules took the hook and gave it up when they went
    EXPECT_EQ(nullptr, world.GetContactCallback());
    m_rules.Install(&world);
    // Uninstall clears the callback that this object installed.
    m_rules.Uninstall();
    EXPECT_EQ(nullptr, world.GetContactCallback());
}

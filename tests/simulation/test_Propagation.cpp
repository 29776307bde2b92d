// The walks of power, steam and rotation through connected tags: batteries
// end a power walk, switches and buttons pass power only when closed, rings
// of cables, pipes, belts and gears end, a closed valve closes its network,
// gears turn at the ratio of their teeth, a cut belt lets its wheel coast,
// and data that would divide by zero drives nothing.
#include <gtest/gtest.h>

#include <cmath>

#include "scene/C3DObject.h"
#include "simulation/CPropagation.h"
#include "simulation/LevelTestWorld.h"
#include "support/TestPaths.h"

using namespace leveltest;

namespace {

class PropagationTest : public ::testing::Test {
public:
    PropagationTest() : m_dir("level_propagation"), m_world(m_dir.Path().string()) {}

    CTIMLevel* Level() { return m_world.Level(); }
    CPropagation& Walk() { return Level()->GetPropagation(); }

    // A placed element of a kind (and a name), with a tag of every kind.
    M3DOMNode* Element(int nKind, const char* pszName = nullptr)
    {
        M3DOMNode* p = m_world.Place("tmo_part", 1.2f * static_cast<float>(m_nPlaced++), 0.0f);
        p->m_nID = nKind;
        if (pszName) p->SetName(pszName);
        return p;
    }
    // A part of an element (no element of its own), with its own tags.
    M3DOMNode* Part(M3DOMNode* pElement)
    {
        M3DOMNode* p = m_world.Place("tmo_part", pElement->m_vPos.x, 1.0f, pElement);
        p->m_nBks = 0;
        p->m_nID = 0;
        p->m_bRelativeRotation = 0;
        return p;
    }
    static C3DObjectTag* TagOf(M3DOMNode* p, int nCode) { return p->GetTagOfKind(nCode, 0); }
    static C3DObjectTag* OwnTag(M3DOMNode* p, int nCode)
    {
        return p->GetObjectAt(0)->GetTag(TagIndex(p, nCode));
    }
    static int TagIndex(M3DOMNode* p, int nCode)
    {
        C3DObject* pObject = p->GetObjectAt(0);
        for (int i = 0; i < pObject->GetTagCount(); ++i) {
            if (pObject->GetTag(i)->pKind && pObject->GetTag(i)->pKind->GetCode() == nCode) return i;
        }
        return -1;
    }
    static void Link(C3DObjectTag* pA, C3DObjectTag* pB) { C3DObject::LinkTags(pA, pB); }

    testsupport::CScratchDir m_dir;
    CLevelWorld m_world;
    int m_nPlaced = 0;
};

const int kPower = CTIMLevel::kTagPower;
const int kPipe = CTIMLevel::kTagPipe;
const int kGear = CTIMLevel::kTagGear;
const int kWheel = CTIMLevel::kTagWheel;

} // namespace

TEST_F(PropagationTest, PowerCrossesAnElementAndStopsAtTheNextBattery)
{
    M3DOMNode* pSource = Element(32, "tmo_power_battery");
    M3DOMNode* pLamp = Element(37);
    M3DOMNode* pLampSocket = Part(pLamp);
    M3DOMNode* pOther = Element(32, "tmo_power_battery");
    Link(OwnTag(pSource, kPower), OwnTag(pLamp, kPower));
    Link(OwnTag(pLampSocket, kPower), OwnTag(pOther, kPower));
    OwnTag(pSource, kPower)->fValue = 10.0f;
    pSource->m_nDriveMark = 2;
    Walk().PropagatePower(OwnTag(pSource, kPower), OwnTag(pLamp, kPower));
    EXPECT_FLOAT_EQ(10.0f, OwnTag(pLamp, kPower)->fValue);
    EXPECT_FLOAT_EQ(10.0f, OwnTag(pLampSocket, kPower)->fValue);
    EXPECT_FLOAT_EQ(0.0f, OwnTag(pOther, kPower)->fValue);
    EXPECT_EQ(2, pLamp->m_nDriveMark);
    EXPECT_EQ(0, pOther->m_nDriveMark);

    // Through a cut cable nothing passes.
    Walk().SetDriveMarks(0);
    OwnTag(pSource, kPower)->bCut = 1;
    Walk().PropagatePower(OwnTag(pSource, kPower), OwnTag(pLamp, kPower));
    EXPECT_FLOAT_EQ(0.0f, OwnTag(pLampSocket, kPower)->fValue);
}

TEST_F(PropagationTest, ARingOfCablesEndsWithEveryElementDriven)
{
    M3DOMNode* aRing[4];
    M3DOMNode* aSocket[4];
    for (int i = 0; i < 4; ++i) {
        aRing[i] = Element(40);
        aSocket[i] = Part(aRing[i]);
    }
    for (int i = 0; i < 4; ++i) Link(OwnTag(aSocket[i], kPower), OwnTag(aRing[(i + 1) % 4], kPower));
    C3DObjectTag source;
    source.fValue = 7.0f;
    Walk().PropagatePower(&source, OwnTag(aRing[0], kPower));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(2, aRing[i]->m_nDriveMark) << i;
        EXPECT_FLOAT_EQ(7.0f, OwnTag(aSocket[i], kPower)->fValue) << i;
    }
}

TEST_F(PropagationTest, ButtonsAndSwitchesPassPowerOnlyWhenClosed)
{
    struct SCase {
        int nKind;
        float fTurnZ; // push button and rotary switch: turn of child 0
        float fTurnX; // power switch: the lever's rotation x
        float fPassed;
    };
    for (SCase c : {SCase{45, 0.0f, 0.0f, 5.0f}, SCase{45, 0.2f, 0.0f, 0.0f}, SCase{33, 0.0f, 1.0f, 5.0f},
                    SCase{33, 0.0f, -1.0f, 0.0f}, SCase{43, 0.5f, 0.0f, 5.0f}, SCase{43, 2.0f, 0.0f, 0.0f},
                    SCase{43, -2.0f, 0.0f, 5.0f}, SCase{43, -0.5f, 0.0f, 0.0f}}) {
        SCOPED_TRACE(testing::Message() << "kind " << c.nKind << " turn " << c.fTurnZ << "/" << c.fTurnX);
        M3DOMNode* pSwitch = Element(c.nKind);
        M3DOMNode* pLever = Part(pSwitch);
        pLever->m_vRot = CVector3(c.fTurnX, 0.0f, c.fTurnZ);
        C3DObjectTag source;
        source.fValue = 5.0f;
        Walk().SetDriveMarks(0);
        Walk().PropagatePower(&source, OwnTag(pSwitch, kPower));
        EXPECT_FLOAT_EQ(c.fPassed, OwnTag(pLever, kPower)->fValue);
        if (c.nKind == 43) {
            EXPECT_EQ(c.fPassed > 0.0f ? 1 : 0, pSwitch->m_nValN);
        }
    }
}

TEST_F(PropagationTest, AClosedValveClosesItsNetworkAndMarksItDriven)
{
    M3DOMNode* pBoiler = Element(19, "tmo_boiler");
    M3DOMNode* pJoint = Element(20);
    M3DOMNode* pJointB = Part(pJoint);
    M3DOMNode* pJointC = Part(pJoint);
    M3DOMNode* aValves[2];
    for (int i = 0; i < 2; ++i) {
        aValves[i] = Element(23);
        aValves[i]->m_bRelativeRotation = 0;
        Part(aValves[i])->m_vRot.z = 0.1f; // closed: turned with the valve's body
    }
    Link(OwnTag(pBoiler, kPipe), OwnTag(pJoint, kPipe));
    Link(OwnTag(pJointB, kPipe), OwnTag(aValves[0], kPipe));
    Link(OwnTag(pJointC, kPipe), OwnTag(aValves[1], kPipe));
    EXPECT_EQ(1, CPropagation::IsValveClosed(aValves[0]));
    OwnTag(pBoiler, kPipe)->fValue = 8.0f;
    pBoiler->m_nDriveMark = 2;
    Walk().PropagateSteam(OwnTag(pBoiler, kPipe), OwnTag(pJoint, kPipe));
    EXPECT_EQ(2, pJoint->m_nDriveMark);
    EXPECT_EQ(2, aValves[0]->m_nDriveMark);
    EXPECT_EQ(2, aValves[1]->m_nDriveMark);
    EXPECT_FLOAT_EQ(0.0f, OwnTag(pJointB, kPipe)->fValue); // the walk ended before any pipe filled

    // One valve opened: the network has an outlet and steam flows to it.
    Walk().SetDriveMarks(0);
    aValves[1]->GetChild(0)->m_vRot.z = 1.5f;
    EXPECT_EQ(0, CPropagation::IsValveClosed(aValves[1]));
    pBoiler->m_nDriveMark = 2;
    Walk().PropagateSteam(OwnTag(pBoiler, kPipe), OwnTag(pJoint, kPipe));
    EXPECT_GT(OwnTag(pJointC, kPipe)->fValue, 0.0f);
    EXPECT_GT(OwnTag(aValves[1]->GetChild(0), kPipe)->fValue, 0.0f);
    EXPECT_FLOAT_EQ(0.0f, OwnTag(aValves[0]->GetChild(0), kPipe)->fValue);
}

TEST_F(PropagationTest, GearsTurnAtTheRatioOfTheirTeeth)
{
    M3DOMNode* pSmall = Element(0, "tmo_belt_gear_small");
    M3DOMNode* pLarge = Element(0, "tmo_belt_gear_large");
    pSmall->m_nValN = 10;
    pLarge->m_nValN = 20;
    Link(OwnTag(pSmall, kGear), OwnTag(pLarge, kGear));
    pSmall->m_fRotationSpeed = 3.0f;
    Walk().PropagateGearSpeed(pSmall, nullptr);
    EXPECT_FLOAT_EQ(-1.5f, pLarge->m_fRotationSpeed);
    EXPECT_FLOAT_EQ(-0.5f, pLarge->m_fRotationSpeed / pSmall->m_fRotationSpeed);
    EXPECT_EQ(2, pLarge->m_nDriveMark);

    // A gear without teeth drives nothing and is logged.
    Walk().SetDriveMarks(0);
    pLarge->m_nValN = 0;
    pLarge->m_fRotationSpeed = 0.0f;
    Walk().PropagateGearSpeed(pSmall, nullptr);
    EXPECT_FLOAT_EQ(0.0f, pLarge->m_fRotationSpeed);
    EXPECT_NE(std::string::npos, m_world.LogText().find("tmo_belt_gear_large has a gear without teeth"));
}

TEST_F(PropagationTest, ARingOfBeltsAndGearsEnds)
{
    // G1 meshes G2 (own gear tags) and G3 (through a part's gear tag); G2's
    // wheel drives G3's wheel by a belt, which leads back to G1.
    M3DOMNode* g1 = Element(0, "tmo_belt_gear_a");
    M3DOMNode* g1Part = Part(g1);
    M3DOMNode* g2 = Element(0, "tmo_belt_gear_b");
    M3DOMNode* g3 = Element(0, "tmo_belt_gear_c");
    for (M3DOMNode* g : {g1, g2, g3}) {
        g->m_nValN = 12;
        g->m_fValF = 0.25f;
    }
    g3->m_fValF = 0.5f;
    Link(OwnTag(g1, kGear), OwnTag(g2, kGear));
    Link(OwnTag(g1Part, kGear), OwnTag(g3, kGear));
    Link(OwnTag(g2, kWheel), OwnTag(g3, kWheel));
    g1->m_fRotationSpeed = 2.0f;
    Walk().PropagateGearSpeed(g1, nullptr);
    // G2 turns against G1, the belt halves the speed onto the larger G3;
    // the walk ends where it meets G1 again.
    EXPECT_FLOAT_EQ(-2.0f, g2->m_fRotationSpeed);
    EXPECT_FLOAT_EQ(-1.0f, g3->m_fRotationSpeed);
    for (M3DOMNode* g : {g1, g2, g3}) EXPECT_EQ(2, g->m_nDriveMark) << g->GetName();
}

TEST_F(PropagationTest, BeltsDriveByRadiusAndACutBeltLetsTheWheelCoast)
{
    M3DOMNode* pDriver = Element(0);
    M3DOMNode* pDriven = Element(0, "tmo_belt_gear_x");
    pDriver->m_fValF = 0.5f;
    pDriven->m_fValF = 0.25f;
    pDriver->m_fRotationSpeed = 3.0f;
    Link(OwnTag(pDriver, kWheel), OwnTag(pDriven, kWheel));
    Walk().DriveConnectedWheel(OwnTag(pDriver, kWheel));
    EXPECT_FLOAT_EQ(6.0f, pDriven->m_fRotationSpeed);
    OwnTag(pDriver, kWheel)->bCut = 1;
    Walk().SetDriveMarks(0);
    Walk().DriveConnectedWheel(OwnTag(pDriver, kWheel));
    EXPECT_FLOAT_EQ(6.0f - 6.0f * 0.01f, pDriven->m_fRotationSpeed);

    // A wheel of radius 0 is not driven (no division by zero).
    OwnTag(pDriver, kWheel)->bCut = 0;
    pDriven->m_fValF = 0.0f;
    pDriven->m_fRotationSpeed = 1.0f;
    Walk().DriveConnectedWheel(OwnTag(pDriver, kWheel));
    EXPECT_FLOAT_EQ(1.0f, pDriven->m_fRotationSpeed);
}

TEST_F(PropagationTest, ADynamoTurnedFastEnoughLightsABulbAndReachesItsGoal)
{
    M3DOMNode* pWheel = Element(0);
    M3DOMNode* pDynamo = Element(36);
    M3DOMNode* pRotor = Part(pDynamo);
    M3DOMNode* pBulb = Element(37);
    pDynamo->m_nGoal = 1;
    Level()->CountGoals();
    pWheel->m_fValF = 0.5f;
    pRotor->m_fValF = 0.25f;
    pWheel->m_fRotationSpeed = -1.5f;
    Link(OwnTag(pWheel, kWheel), OwnTag(pRotor, kWheel));
    Link(OwnTag(pDynamo, kPower), OwnTag(pBulb, kPower));
    Walk().DriveConnectedWheel(OwnTag(pWheel, kWheel));
    EXPECT_FLOAT_EQ(3.0f, TagOf(pDynamo, kPower)->fValue);
    EXPECT_FLOAT_EQ(3.0f, OwnTag(pBulb, kPower)->fValue);
    EXPECT_EQ(1, pDynamo->m_bGoalReached);
}

TEST_F(PropagationTest, TheRotarySwitchConductsInTwoQuartersOfItsTurn)
{
    struct SCase {
        float fTurn;
        int bConducts;
    };
    for (SCase c : {SCase{0.0f, 1}, SCase{1.5f, 1}, SCase{1.6f, 0}, SCase{3.0f, 0}, SCase{3.2f, 1},
                    SCase{-0.1f, 0}, SCase{-1.5f, 0}, SCase{-1.6f, 1}, SCase{-3.0f, 1}, SCase{-3.2f, 0}})
        EXPECT_EQ(c.bConducts, CPropagation::RotaryConducts(c.fTurn)) << c.fTurn;
}

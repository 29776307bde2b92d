// The parts that the rules give a speed turn on screen by it: the drawn turn
// of rotors, gears, wheels, sails and blades over a run, read from their
// nodes, against the speed the rule sets and the ratios of belts and teeth.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "graphics/CRenderDevice.h"
#include "graphics/ModelFile.h"
#include "scene/C3DObject.h"
#include "support/TestPaths.h"
#include "simulation/BehaviourWorld.h"
#include "simulation/CPartTurning.h"

using behaviourtest::CBehaviourWorld;

namespace {

constexpr float kHalfTurn = 3.1415927f;
constexpr int kWarmUpTicks = 5;
constexpr int kMeasuredTicks = 100;
constexpr double kMeasuredSeconds = kMeasuredTicks * 0.01;

// Follows one part's turn about an axis tick by tick and adds up the
// changes, so that turns of more than a half turn per second still count
// in full after the node's angle wrapped.
class CTurnMeter {
public:
    CTurnMeter(const M3DOMNode* pNode, int nAxis) : m_pNode(pNode), m_nAxis(nAxis), m_fLast(Now()) {}
    void Sample()
    {
        float d = Now() - m_fLast;
        d = std::remainder(d, 2.0f * kHalfTurn);
        m_fTotal += d;
        m_fLast = Now();
    }
    float Total() const { return m_fTotal; }

private:
    float Now() const { return m_pNode->m_vRot.At(m_nAxis); }
    const M3DOMNode* m_pNode;
    int m_nAxis;
    float m_fLast;
    float m_fTotal = 0.0f;
};

class PartTurningTest : public ::testing::Test {
public:
    PartTurningTest() : m_world("part_turning") {}
    void SetUp() override
    {
        if (!m_world.Loaded()) GTEST_SKIP() << "the element library is not built";
        m_world.Level()->SetGravityMode(2); // nothing falls: only the rules move the parts
    }
    C3DObjectTag* Tag(M3DOMNode* pElement, int nKind) { return pElement->GetTagOfKind(nKind, 0); }
    // A motor at x fed with the given power every tick (through FeedMotor).
    M3DOMNode* PlaceMotor(float fX) { return m_world.Place("tmo_power_motor", fX, 0.0f); }
    void FeedMotor(float fPower)
    {
        if (M3DOMNode* pMotor = m_world.Placed("tmo_power_motor"))
            Tag(pMotor, CTIMLevel::kTagPower)->fValue = fPower;
    }
    // Runs the warm-up, then measures the parts' turns over one second.
    std::vector<float> Measure(const std::vector<std::pair<const M3DOMNode*, int>>& parts, float fMotorPower)
    {
        for (int i = 0; i < kWarmUpTicks; ++i) Tick(fMotorPower);
        std::vector<CTurnMeter> meters;
        for (const auto& part : parts) meters.emplace_back(part.first, part.second);
        for (int i = 0; i < kMeasuredTicks; ++i) {
            Tick(fMotorPower);
            for (CTurnMeter& meter : meters) meter.Sample();
        }
        std::vector<float> turns;
        for (const CTurnMeter& meter : meters) turns.push_back(meter.Total());
        return turns;
    }
    void Tick(float fMotorPower)
    {
        FeedMotor(fMotorPower);
        m_world.Tick();
    }

    CBehaviourWorld m_world;
};

} // namespace

namespace {

struct SPart {
    const char* pszElement;
    int nElementIndex;
    const char* pszPart; // null: the element itself
    int nAxis;
    float fTurnPerSecond;
};
struct SMachine {
    const char* pszName;
    std::function<void(PartTurningTest&)> build;
    std::vector<SPart> parts;
};

// The motor fed with 5 turns its rotor at -5; a belt from the rotor (radius
// 0.05) drives a wheel of radius r at -5 x 0.05 / r.
const std::vector<SMachine>& Machines()
{
    static const std::vector<SMachine> machines = {
        {"MotorRotor",
         [](PartTurningTest& t) { t.PlaceMotor(0.0f); },
         {{"tmo_power_motor", 0, "tmo_power_motor_rotor", CPartTurning::kAxisZ, -5.0f}}},
        {"BeltGearsMeshing",
         [](PartTurningTest& t) {
             M3DOMNode* pMotor = t.PlaceMotor(-1.0f);
             M3DOMNode* pFirst = t.m_world.Place("tmo_belt_gear", 0.0f, 0.0f);
             t.m_world.Place("tmo_belt_gear", 0.27f, 0.0f);
             t.m_world.Connect(t.Tag(pMotor, CTIMLevel::kTagWheel), t.Tag(pFirst, CTIMLevel::kTagWheel));
         },
         {{"tmo_belt_gear", 0, nullptr, CPartTurning::kAxisZ, -2.5f},
          {"tmo_belt_gear", 1, nullptr, CPartTurning::kAxisZ, 2.5f}}},
        {"GearPair",
         [](PartTurningTest& t) {
             M3DOMNode* pMotor = t.PlaceMotor(-1.2f);
             M3DOMNode* pPair = t.m_world.Place("tmo_gear_pair", 0.0f, 0.0f);
             t.m_world.Connect(t.Tag(pMotor, CTIMLevel::kTagWheel), t.Tag(pPair, CTIMLevel::kTagWheel));
         },
         // The big wheel (16 teeth, hub radius 0.05) at the rotor's speed,
         // the small one (10 teeth) against it 1.6 times as fast.
         {{"tmo_gear_pair", 0, "tmo_gear_pair_big", CPartTurning::kAxisZ, -5.0f},
          {"tmo_gear_pair", 0, "tmo_gear_pair_small", CPartTurning::kAxisZ, 8.0f}}},
        {"HeatedVesselByABelt",
         [](PartTurningTest& t) {
             M3DOMNode* pMotor = t.PlaceMotor(-1.0f);
             M3DOMNode* pVessel = t.m_world.Place("tmo_heat_vessel", 0.0f, 0.0f);
             t.m_world.Connect(t.Tag(pMotor, CTIMLevel::kTagWheel), t.Tag(pVessel, CTIMLevel::kTagWheel));
         },
         // The ball (radius 0.09) turns against the belt's speed; the kettle stands.
         {{"tmo_heat_vessel", 0, "tmo_heat_vessel_ball", CPartTurning::kAxisZ, 5.0f * 0.05f / 0.09f},
          {"tmo_heat_vessel", 0, "tmo_heat_vessel_kettle", CPartTurning::kAxisZ, 0.0f}}},
    };
    return machines;
}

class DrivenPartTurningTest : public PartTurningTest, public ::testing::WithParamInterface<size_t> {};

} // namespace

// Each machine is placed, started and its named parts measured: the turn in
// one second is the rule's speed x the ratio, within 2 %.
TEST_P(DrivenPartTurningTest, TurnsByItsSpeedAtItsRatio)
{
    const SMachine& machine = Machines()[GetParam()];
    machine.build(*this);
    ASSERT_TRUE(m_world.Start());
    std::vector<std::pair<const M3DOMNode*, int>> nodes;
    for (const SPart& part : machine.parts) {
        M3DOMNode* pElement = m_world.Placed(part.pszElement, part.nElementIndex);
        ASSERT_NE(nullptr, pElement);
        M3DOMNode* pPart = part.pszPart ? pElement->FindByName(part.pszPart) : pElement;
        ASSERT_NE(nullptr, pPart) << part.pszPart;
        nodes.emplace_back(pPart, part.nAxis);
    }
    const std::vector<float> turns = Measure(nodes, 5.0f);
    for (size_t i = 0; i < turns.size(); ++i) {
        const SPart& part = machine.parts[i];
        const float fExpected = part.fTurnPerSecond * static_cast<float>(kMeasuredSeconds);
        EXPECT_NEAR(fExpected, turns[i], std::fabs(fExpected) * 0.02f + 1e-4f)
            << (part.pszPart ? part.pszPart : part.pszElement) << " " << part.nElementIndex;
    }
}

INSTANTIATE_TEST_SUITE_P(Machines, DrivenPartTurningTest, ::testing::Range<size_t>(0, Machines().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) { return std::string(Machines()[info.param].pszName); });

TEST_F(PartTurningTest, AWindmillInAFansWindTurnsItsSailsAndTheFanItsBlades)
{
    M3DOMNode* pBattery = m_world.Place("tmo_power_battery", -1.2f, -0.27f);
    M3DOMNode* pFan = m_world.Place("tmo_wind_fan", 0.0f, 0.0f);
    m_world.Place("tmo_windmill", 0.9f, -0.3f);
    m_world.Connect(Tag(pBattery, CTIMLevel::kTagPower), Tag(pFan, CTIMLevel::kTagPower));
    ASSERT_TRUE(m_world.Start());
    M3DOMNode* pSails = m_world.Placed("tmo_windmill")->FindByName("tmo_windmill_wings");
    M3DOMNode* pBlades = m_world.Placed("tmo_wind_fan")->FindByName("tmo_wind_fan_rotor");
    ASSERT_TRUE(pSails && pBlades);
    m_world.Ticks(100); // the fan runs up
    const std::vector<float> turns = Measure({{pSails, CPartTurning::kAxisZ}, {pBlades, CPartTurning::kAxisX}}, 0.0f);
    EXPECT_GT(std::fabs(turns[0]), 0.3f) << "the sails turn in the wind";
    EXPECT_NEAR(pSails->m_fAngularSpeed, turns[0] / kMeasuredSeconds, std::fabs(turns[0]) * 0.5f);
    EXPECT_GT(std::fabs(turns[1]), 5.0f) << "the fan's blades turn about its axis";
    EXPECT_EQ(0.0f, pBlades->m_vRot.z);
}

namespace {

// Two gears that mesh, as drawn: how to build them, the nodes whose first 3D
// objects are the gears, and their model files in the run folder.
struct SMeshingGears {
    const char* pszName;
    std::function<void(PartTurningTest&)> build;
    std::function<const M3DOMNode*(PartTurningTest&, int)> gear;
    const char* apszModels[2];
};

const std::vector<SMeshingGears>& MeshingGears()
{
    static const std::vector<SMeshingGears> gears = {
        {"GearPair",
         [](PartTurningTest& t) {
             M3DOMNode* pMotor = t.PlaceMotor(-1.2f);
             M3DOMNode* pPair = t.m_world.Place("tmo_gear_pair", 0.0f, 0.0f);
             t.m_world.Connect(t.Tag(pMotor, CTIMLevel::kTagWheel), t.Tag(pPair, CTIMLevel::kTagWheel));
         },
         [](PartTurningTest& t, int n) {
             return t.m_world.Placed("tmo_gear_pair")->FindByName(n == 0 ? "tmo_gear_pair_big" : "tmo_gear_pair_small");
         },
         {"el_gear_big.ucm", "el_gear_small.ucm"}},
        {"BeltGearsSideBySide",
         [](PartTurningTest& t) {
             M3DOMNode* pMotor = t.PlaceMotor(-1.0f);
             M3DOMNode* pFirst = t.m_world.Place("tmo_belt_gear", 0.0f, 0.0f);
             t.m_world.Place("tmo_belt_gear", 0.27f, 0.0f);
             t.m_world.Connect(t.Tag(pMotor, CTIMLevel::kTagWheel), t.Tag(pFirst, CTIMLevel::kTagWheel));
         },
         [](PartTurningTest& t, int n) -> const M3DOMNode* { return t.m_world.Placed("tmo_belt_gear", n); },
         {"el_belt_gear.ucm", "el_belt_gear.ucm"}},
    };
    return gears;
}

// A model's outline seen along z: the triangles of its first frame that
// face the viewer (the side walls, seen edge-on, cover nothing).
class CFlatOutline {
public:
    int Load(const std::string& path)
    {
        const std::string bytes = testsupport::ReadFileBytes(path);
        CModelFileData data;
        if (!ParseModelFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &data, nullptr)) return 0;
        for (size_t i = 0; i + 2 < data.aIndices.size(); i += 3) {
            STriangle t;
            for (int k = 0; k < 3; ++k) {
                const SVertexPNT1& v = data.aVertices[data.aIndices[i + k]];
                t.x[k] = v.x;
                t.y[k] = v.y;
            }
            if (std::fabs(Cross(t, 0, 1, 2)) > 1e-9f) m_triangles.push_back(t);
        }
        return !m_triangles.empty();
    }
    // 1 when the model, placed by its world matrix, covers the point (x, y).
    int Covers(const CMatrix& world, float x, float y) const
    {
        CMatrix inverse = world;
        if (!inverse.Inverse()) return 0;
        const CVector3 p = inverse.TransformPoint(CVector3(x, y, 0.0f));
        for (const STriangle& t : m_triangles) {
            const float a = Cross(t, 0, 1, 2);
            const float s0 = EdgeSide(t, 0, 1, p), s1 = EdgeSide(t, 1, 2, p), s2 = EdgeSide(t, 2, 0, p);
            if (a > 0.0f ? (s0 > 0.0f && s1 > 0.0f && s2 > 0.0f) : (s0 < 0.0f && s1 < 0.0f && s2 < 0.0f)) return 1;
        }
        return 0;
    }

private:
    struct STriangle {
        float x[3];
        float y[3];
    };
    static float Cross(const STriangle& t, int a, int b, int c)
    {
        return (t.x[b] - t.x[a]) * (t.y[c] - t.y[a]) - (t.y[b] - t.y[a]) * (t.x[c] - t.x[a]);
    }
    static float EdgeSide(const STriangle& t, int a, int b, const CVector3& p)
    {
        return (t.x[b] - t.x[a]) * (p.y - t.y[a]) - (t.y[b] - t.y[a]) * (p.x - t.x[a]);
    }
    std::vector<STriangle> m_triangles;
};

// The points of a fine grid over the square of half size fHalf around the
// middle between two gears that both gears cover as drawn.
int PointsInBoth(const CFlatOutline& a, const C3DObject* pA, const CFlatOutline& b, const C3DObject* pB, float fHalf)
{
    const CMatrix& worldA = pA->GetWorldMatrix();
    const CMatrix& worldB = pB->GetWorldMatrix();
    const float fMidX = 0.5f * (worldA.m[3][0] + worldB.m[3][0]);
    const float fMidY = 0.5f * (worldA.m[3][1] + worldB.m[3][1]);
    constexpr int kGrid = 60;
    int nBoth = 0;
    for (int i = 0; i < kGrid; ++i) {
        for (int j = 0; j < kGrid; ++j) {
            const float x = fMidX + fHalf * ((i + 0.5f) * 2.0f / kGrid - 1.0f);
            const float y = fMidY + fHalf * ((j + 0.5f) * 2.0f / kGrid - 1.0f);
            if (a.Covers(worldA, x, y) && b.Covers(worldB, x, y)) ++nBoth;
        }
    }
    return nBoth;
}

class MeshingGearsTest : public PartTurningTest, public ::testing::WithParamInterface<size_t> {};

} // namespace

// Meshing gears turn tooth in gap: while a motor drives them, no point near
// where they meet lies within both as they are drawn.
TEST_P(MeshingGearsTest, TurnWithTheTeethOfOneInTheGapsOfTheOther)
{
    const SMeshingGears& gears = MeshingGears()[GetParam()];
    gears.build(*this);
    ASSERT_TRUE(m_world.Start());
    const M3DOMNode* pA = gears.gear(*this, 0);
    const M3DOMNode* pB = gears.gear(*this, 1);
    ASSERT_TRUE(pA && pB && pA->GetObjectCount() > 0 && pB->GetObjectCount() > 0);
    CFlatOutline outlines[2];
    for (int n = 0; n < 2; ++n)
        ASSERT_TRUE(outlines[n].Load(testsupport::RunDir() + "/data/models/" + gears.apszModels[n]))
            << gears.apszModels[n];
    float fTurned = 0.0f;
    const float fStart = pA->m_vRot.z;
    for (int nLook = 0; nLook < 8; ++nLook) {
        for (int i = 0; i < 13; ++i) Tick(5.0f);
        fTurned = std::fabs(std::remainder(pA->m_vRot.z - fStart, 2.0f * kHalfTurn));
        EXPECT_EQ(0, PointsInBoth(outlines[0], pA->GetObjectAt(0), outlines[1], pB->GetObjectAt(0), 0.06f))
            << "teeth run into each other at a turn of " << pA->m_vRot.z;
    }
    EXPECT_GT(fTurned, 0.2f) << "the gears turn while they are looked at";
}

INSTANTIATE_TEST_SUITE_P(Gears, MeshingGearsTest, ::testing::Range<size_t>(0, MeshingGears().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             return std::string(MeshingGears()[info.param].pszName);
                         });

// An element turned in place as the editor turns it (its turn changed, then
// its parts' offsets carried to their place on the turned model) must show
// its parts before a run where the run's first tick has them: every child
// part and every own object of the element, measured from the element's
// middle (the element itself may start to fall), with a mirrored case too.
// A part the run puts elsewhere jumps as the player presses start.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "BehaviourWorld.h"
#include "scene/C3DObject.h"
#include "scene/M3DOMNode.h"

using behaviourtest::CBehaviourWorld;

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kSamePlace = 0.02f; // what one tick of falling or a contact's push moves a part

struct STurnedKind {
    const char* pszElement;
    float fTurn;
    int bMirrored;
};

// Elements with parts off their middle whose turn the editor carries.
const STurnedKind kKinds[] = {
    {"tmo_pipe_ventil", kPi / 2.0f, 0},       {"tmo_pipe_ventil", -kPi / 2.0f, 0},
    {"tmo_light_pocketlamp", -kPi / 2.0f, 0}, {"tmo_light_pocketlamp", -kPi / 2.0f, 1},
    {"tmo_power_bulb", kPi / 4.0f, 0},        {"tmo_power_switch", kPi / 4.0f, 0},
    {"tmo_power_motor", kPi / 2.0f, 0},       {"tmo_power_dynamo", -kPi / 4.0f, 0},
    {"tmo_power_bell", kPi / 2.0f, 0},        {"tmo_gear_pair", kPi / 2.0f, 0},
    {"tmo_wind_fan", kPi / 2.0f, 1},          {"tmo_windmill", kPi / 4.0f, 0},
    {"tmo_zeppelin", kPi / 8.0f, 0},          {"tmo_heat_vessel", kPi / 4.0f, 0},
    {"tmo_heat_blowtorch", kPi / 4.0f, 0},    {"tmo_candle", kPi / 2.0f, 0},
    {"tmo_rope_crossbow", kPi / 4.0f, 0},     {"tmo_power_detonator", kPi / 2.0f, 0},
};

struct SPartPlace {
    std::string name;
    CVector3 vFromMiddle;
};

// Every part below the element and every object of it, by name, as offsets
// from the element's place.
void Collect(const M3DOMNode* pElement, const M3DOMNode* pNode, std::vector<SPartPlace>* pParts)
{
    for (int i = 0; i < pNode->GetObjectCount(); ++i) {
        const C3DObject* pObject = pNode->GetObjectAt(i);
        pParts->push_back({std::string(pNode->GetName()) + "/" + pObject->GetName(),
                           pObject->m_vPosition - pElement->m_vPos});
    }
    for (int i = 0; i < pNode->GetChildCount(); ++i) Collect(pElement, pNode->GetChild(i), pParts);
}

} // namespace

TEST(TurnedPartsRun, EveryTurnedElementShowsItsPartsWhereTheRunsFirstTickHasThem)
{
    for (const STurnedKind& kind : kKinds) {
        SCOPED_TRACE(std::string(kind.pszElement) + " turned " + std::to_string(kind.fTurn) +
                     (kind.bMirrored ? " mirrored" : ""));
        CBehaviourWorld world("turned_parts_run");
        if (!world.Loaded()) GTEST_SKIP() << "the element library is not built";
        M3DOMNode* pElement = world.Place(kind.pszElement, 0.0f, 0.0f);
        ASSERT_NE(nullptr, pElement);
        const CVector3 vScale = pElement->m_vScal;
        if (kind.bMirrored) pElement->m_vScal.x = -pElement->m_vScal.x;
        pElement->CarryPartOffsets(0.0f, vScale, 0);
        pElement->m_vRot.z = kind.fTurn;
        pElement->CarryPartOffsets(0.0f, pElement->m_vScal, 1);
        world.Scene()->Refresh(nullptr);
        std::vector<SPartPlace> edited;
        Collect(pElement, pElement, &edited);

        ASSERT_EQ(1, world.Start());
        world.Tick();
        pElement = world.Placed(kind.pszElement);
        ASSERT_NE(nullptr, pElement);
        std::vector<SPartPlace> run;
        Collect(pElement, pElement, &run);
        ASSERT_EQ(edited.size(), run.size());
        std::ostringstream jumps;
        for (size_t i = 0; i < edited.size(); ++i) {
            const CVector3 d = run[i].vFromMiddle - edited[i].vFromMiddle;
            if (std::hypot(d.x, d.y) > kSamePlace)
                jumps << " " << edited[i].name << " (" << edited[i].vFromMiddle.x << ", " << edited[i].vFromMiddle.y
                      << ") -> (" << run[i].vFromMiddle.x << ", " << run[i].vFromMiddle.y << ")";
        }
        EXPECT_TRUE(jumps.str().empty()) << "parts jump as the run starts:" << jumps.str();
    }
}

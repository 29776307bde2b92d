// Basic parts and balls: fixed boards, ramps and pillars; crates, dominoes,
// blocks, tin cans, boxes and weights that fall and tumble; the balls.
#include "scene/M3DOMNode.h"
#include "simulation/elements/CElementContext.h"
#include "simulation/elements/CElementRules.h"
#include "simulation/elements/CommonRules.h"
#include "simulation/elements/ElementFamilies.h"

using namespace elementrules;

namespace {

// Kind codes.
enum {
    kCrate = 1,
    kDomino = 2,
    kBoard = 5,
    kRamp = 6,
    kBlock = 10,
    kTinCan = 26,
    kPillar = 34,
    kWeight = 69,
    kCardboardBox = 72,
    kDominoRed = 80,
    kDominoYellow = 83,
    kBallBeach = 13,
    kBallBasket = 14,
    kBallTennis = 15,
    kBallBillard = 16,
    kBallTableTennis = 17,
    kBallSteel = 18,
    kBallBasketSmall = 79
};

// Force-field masks: 1 wind, 2 magnets.
constexpr int kWindAndMagnets = 3;
constexpr int kWind = 1;

struct SFreePart {
    int nKind;
    SMaterial material;
};

// bounce, friction, density, drag, turning drag, force-field mask
const SFreePart kFreeParts[] = {
    {kCrate, {0.2f, 0.3f, 0.2f}},
    {kCardboardBox, {0.2f, 0.3f, 0.2f}},
    {kDomino, {0.1f, 0.3f, 0.3f}},
    {kDominoRed, {0.1f, 0.3f, 0.3f}},
    {kDominoRed + 1, {0.1f, 0.3f, 0.3f}},
    {kDominoRed + 2, {0.1f, 0.3f, 0.3f}},
    {kDominoYellow, {0.1f, 0.3f, 0.3f}},
    {kBlock, {0.1f, 0.4f, 0.4f}},
    {kTinCan, {0.1f, 0.2f, 0.25f, 0.0f, 0.0f, kWindAndMagnets}},
    {kWeight, {0.1f, 0.3f, 1.0f, 0.0f, 0.0f, kWindAndMagnets}},
    {kBallBillard, {0.2f, 0.2f, 0.7f}},
    {kBallBasket, {0.7f, 0.3f, 0.3f}},
    {kBallBasketSmall, {0.7f, 0.3f, 0.35f}},
    {kBallTableTennis, {0.9f, 0.01f, 0.1f, 0.00002f}},
    {kBallSteel, {0.2f, 0.2f, 0.7f, 0.0f, 0.0f, kWindAndMagnets}},
    {kBallTennis, {0.7f, 0.2f, 0.5f}},
    {kBallBeach, {0.5f, 0.2f, 0.1f, 0.007f, 0.004f, kWind}},
};

void BuildFreePart(CElementContext& context, M3DOMNode* pElement)
{
    for (const SFreePart& part : kFreeParts) {
        if (part.nKind == pElement->m_nID) BuildFree(context, pElement, part.material);
    }
}

} // namespace

void RegisterLooseParts(CElementRules& rules)
{
    for (int nKind : {kBoard, kRamp, kPillar}) rules.Add(nKind).pfnBuild = BuildPlain;
    for (const SFreePart& part : kFreeParts) {
        SElementRules& rule = rules.Add(part.nKind);
        rule.pfnBuild = BuildFreePart;
        rule.bFree = 1;
    }
}

// Loose parts and balls have no behaviour of their own in a tick: the
// physics moves them and the contact rules sound their impacts.
void RegisterLoosePartSteps(CElementRules&) {}

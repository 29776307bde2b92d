#pragma once
// The chain-reaction experiment of the behaviour tests and the tick
// benchmark, built from library elements in a behaviour world: a battery
// feeds a gauge and a motor; the motor's belt turns a dynamo; the dynamo's
// power sets off a detonator (a second battery lights a bulb). The blast
// breaks the brick wall, bursts the balloon, blows out the candle and sets
// off the explosives around it, each a little later by its distance (a
// one-second, a three-second and a six-second bomb, dynamite and nitro),
// whose blasts throw a steel ball about. Goals: the bulb, the detonator, the
// wall, the balloon and the six-second bomb, the last to go off. Sixteen
// kinds, no gravity (only the rules and the blasts move things).
#include "simulation/BehaviourWorld.h"

namespace behaviourtest {

inline C3DObjectTag* PowerTag(M3DOMNode* pElement, int n = 0)
{
    return pElement->GetTagOfKind(CTIMLevel::kTagPower, n);
}

// Places and wires the chain; answers the number of elements placed.
inline int BuildChainScene(CBehaviourWorld& world)
{
    world.Level()->SetGravityMode(2);
    const float y = 1.0f;
    M3DOMNode* pBattery = world.Place("tmo_power_battery", -3.0f, y);
    M3DOMNode* pGauge = world.Place("tmo_power_gauge", -2.0f, y);
    M3DOMNode* pMotor = world.Place("tmo_power_motor", -1.0f, y);
    M3DOMNode* pDynamo = world.Place("tmo_power_dynamo", 0.0f, y);
    M3DOMNode* pBulb = world.Place("tmo_power_bulb", 1.0f, y);
    M3DOMNode* pDetonator = world.Place("tmo_power_detonator", 2.0f, y);
    world.Place("tmo_heat_bomb_1", 2.6f, y + 0.35f);
    world.Place("tmo_heat_bomb_3", 2.0f, y + 0.55f);
    world.Place("tmo_heat_dynamite", 1.55f, y - 0.25f);
    world.Place("tmo_heat_nitro", 2.45f, y + 0.7f);
    M3DOMNode* pLastBomb = world.Place("tmo_heat_bomb_6", 2.95f, y);
    M3DOMNode* pWall = world.Place("tmo_wall", 2.0f, y - 0.8f);
    M3DOMNode* pBalloon = world.Place("tmo_balloon", 1.5f, y + 0.7f);
    world.Place("tmo_candle", 2.7f, y - 0.7f)->m_fValF = 1.0f;
    world.Place("tmo_board", -1.0f, y - 0.8f);
    world.Place("tmo_ball_steel", 3.4f, y - 0.4f);

    world.Connect(PowerTag(pBattery), PowerTag(pGauge, 0));
    world.Connect(PowerTag(pGauge, 1), PowerTag(pMotor));
    world.Connect(pMotor->GetTagOfKind(CTIMLevel::kTagWheel, 0),
                  pDynamo->GetTagOfKind(CTIMLevel::kTagWheel, 0));
    world.Connect(PowerTag(pDynamo), PowerTag(pDetonator, 0));
    M3DOMNode* pLamp = world.Place("tmo_power_battery", 1.0f, y + 0.8f);
    world.Connect(PowerTag(pLamp), PowerTag(pBulb));
    for (M3DOMNode* pGoal : {pBulb, pDetonator, pLastBomb, pWall, pBalloon}) pGoal->m_nGoal = 1;
    return world.Elements()->GetChildCount();
}

} // namespace behaviourtest

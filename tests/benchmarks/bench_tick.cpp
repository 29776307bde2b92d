// Cost of one game tick of a level of 50 library elements while a run is on:
// the element behaviour (both passes and the walks of power, steam and
// rotation), the two physics steps with the contact rules, the pose sync and
// the scene update. The level: a powered motor driving a dynamo and a bulb
// through a belt, a fan blowing on a windmill and a candle, a heated boiler
// feeding pipes through an open valve, candles, dominoes, balls, crates and
// weights resting on a floor of boards. It is settled for two seconds first,
// then a fixed number of ticks is timed.
#include <benchmark/benchmark.h>

#include "simulation/ChainScene.h"

namespace {

using behaviourtest::CBehaviourWorld;
using behaviourtest::PowerTag;

constexpr int kSettleTicks = 200;
constexpr int kTimedTicks = 2000;

int BuildBusyLevel(CBehaviourWorld& world)
{
    // The floor.
    for (int i = 0; i < 8; ++i) world.Place("tmo_board", -3.5f + i * 1.0f, -2.0f);
    // Power: battery, gauge, motor, belt, dynamo, bulb.
    M3DOMNode* pBattery = world.Place("tmo_power_battery", -3.5f, 2.5f);
    M3DOMNode* pGauge = world.Place("tmo_power_gauge", -2.6f, 2.5f);
    M3DOMNode* pMotor = world.Place("tmo_power_motor", -1.8f, 2.5f);
    M3DOMNode* pDynamo = world.Place("tmo_power_dynamo", -1.0f, 2.5f);
    M3DOMNode* pBulb = world.Place("tmo_power_bulb", -0.2f, 2.5f);
    world.Connect(PowerTag(pBattery), PowerTag(pGauge, 0));
    world.Connect(PowerTag(pGauge, 1), PowerTag(pMotor));
    world.Connect(pMotor->GetTagOfKind(CTIMLevel::kTagWheel, 0),
                  pDynamo->GetTagOfKind(CTIMLevel::kTagWheel, 0));
    world.Connect(PowerTag(pDynamo), PowerTag(pBulb));
    // Wind: a powered fan, a windmill and a candle in its wind.
    M3DOMNode* pFanBattery = world.Place("tmo_power_battery", 0.8f, 2.5f);
    M3DOMNode* pFan = world.Place("tmo_wind_fan", 1.6f, 2.5f);
    world.Connect(PowerTag(pFanBattery), PowerTag(pFan));
    world.Place("tmo_windmill", 3.0f, 2.5f);
    world.Place("tmo_candle", 2.3f, 1.6f)->m_fValF = 1.0f;
    // Steam: boiler, valve, pipe.
    M3DOMNode* pBoiler = world.Place("tmo_boiler", -3.2f, 1.2f);
    M3DOMNode* pValve = world.Place("tmo_pipe_ventil", -2.5f, 1.25f);
    M3DOMNode* pPipe = world.Place("tmo_pipe", -1.85f, 1.25f);
    C3DObject::LinkTags(pBoiler->GetTagOfKind(CTIMLevel::kTagPipe, 0),
                        pValve->GetTagOfKind(CTIMLevel::kTagPipe, 0));
    C3DObject::LinkTags(pValve->GetTagOfKind(CTIMLevel::kTagPipe, 1),
                        pPipe->GetTagOfKind(CTIMLevel::kTagPipe, 0));
    world.Place("tmo_candle", -3.2f, 0.7f)->m_fValF = 1.0f;
    // Loose parts falling onto the floor.
    const char* const aLoose[] = {"tmo_domino",       "tmo_domino_red",    "tmo_domino_blue",
                                  "tmo_ball_tennis",  "tmo_ball_steel",    "tmo_crate",
                                  "tmo_weight",       "tmo_ball_beach",    "tmo_domino_green",
                                  "tmo_ball_billard", "tmo_cardboard_box", "tmo_block"};
    for (int i = 0; world.Elements()->GetChildCount() < 50; ++i)
        world.Place(aLoose[i % 12], -3.6f + (i % 14) * 0.55f, -1.2f + (i / 14) * 0.6f);
    return world.Elements()->GetChildCount();
}

void BM_LevelTick(benchmark::State& state)
{
    CBehaviourWorld world("bench_tick");
    if (!world.Loaded()) {
        state.SkipWithError("the element library is not built");
        return;
    }
    const int nElements = BuildBusyLevel(world);
    world.Start();
    world.Ticks(kSettleTicks);
    for (auto _ : state) world.Tick();
    state.counters["elements"] = nElements;
    state.counters["bodies"] = world.Physics().GetBodyCount();
}

} // namespace

BENCHMARK(BM_LevelTick)->Iterations(kTimedTicks)->Unit(benchmark::kMicrosecond);

// The game's start-up work: from nothing to the first drawn frame of the
// start menu (engine start, window, devices, graphics, sounds, scenes, game
// logic), without the loading screen's fixed five seconds. Aim: under 1 s.
// Run under Xvfb.
#include <benchmark/benchmark.h>

#include <memory>

#include "GameBenchSupport.h"

namespace {

void BM_GameStartup(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto pRun = std::make_unique<gamebench::CRunningGame>("bench_game_startup", 0);
        state.ResumeTiming();
        pRun->Start();
        if (!pRun->IsStarted()) {
            state.SkipWithError("the game did not start (a display is needed: xvfb-run)");
            return;
        }
        pRun->Game().Frame();
        state.PauseTiming();
        pRun.reset();
        state.ResumeTiming();
    }
    state.counters["peak_MiB"] = gamebench::PeakMemoryMiB();
}
BENCHMARK(BM_GameStartup)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

// The idle start menu's cost: the real game (window, OpenGL on the software
// renderer) runs its own main loop with nobody at the mouse; once it has
// settled into its idle frame rate, ten seconds of the process's CPU time are
// reported as a share of one core
// ("cpu_percent", all threads of the process counted). Aim: under 30 %.
// Also reported: the frames drawn per second in the last whole second. Run
// under Xvfb with LIBGL_ALWAYS_SOFTWARE=1 and ALSOFT_DRIVERS=null.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <thread>

#include "GameBenchSupport.h"
#include "core/CValueScript.h"

namespace {

constexpr double kIdleSeconds = 10.0;

double ProcessCpuSeconds()
{
    timespec now = {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void BM_IdleStartMenu(benchmark::State& state)
{
    gamebench::CRunningGame run("bench_idle_start_menu", 0);
    // The shipped settings, with the idle frame limit under test (0: the shipped one).
    if (state.range(0) > 0) {
        CValueScript settings;
        settings.Load(CBaseGame::k3DInitFile, "3DInit");
        settings.SetValue("IdleFrameRateLimit", static_cast<float>(state.range(0)));
        settings.Save(CBaseGame::k3DInitFile);
    }
    run.Start();
    if (!run.IsStarted()) {
        state.SkipWithError("the game did not start (a display is needed: xvfb-run)");
        return;
    }
    for (auto _ : state) {
        // The game's own loop, ended by a quit event as a closed window ends it.
        double fCpuBefore = 0.0;
        auto start = std::chrono::steady_clock::now();
        std::thread stopper([&] {
            // Measured once the game has settled into its idle frame rate.
            std::this_thread::sleep_for(std::chrono::duration<double>(CBaseGame::kIdleAfterSeconds + 1.0));
            fCpuBefore = ProcessCpuSeconds();
            start = std::chrono::steady_clock::now();
            std::this_thread::sleep_for(std::chrono::duration<double>(kIdleSeconds));
            SDL_Event quit = {};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        });
        run.Game().MainLoop();
        const double fCpuAfter = ProcessCpuSeconds();
        const auto end = std::chrono::steady_clock::now();
        stopper.join();
        const double fWall = std::chrono::duration<double>(end - start).count();
        const double fCpu = fCpuAfter - fCpuBefore;
        state.counters["cpu_percent"] = 100.0 * fCpu / fWall;
        state.counters["frames_per_second"] = run.Game().GetFramesPerSecond();
        state.counters["frame_rate_limit"] = run.Game().GetFrameRateLimit();
        state.counters["idle_frame_rate_limit"] = run.Game().GetIdleFrameRateLimit();
    }
}
// Arg 0: the shipped settings; 60: no slower frames when idle, for comparison.
BENCHMARK(BM_IdleStartMenu)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1)->Arg(0)->Arg(60);

} // namespace

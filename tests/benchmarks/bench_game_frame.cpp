// One frame of the running game (update with its ticks, every drawing pass,
// present) on Mesa's software renderer at 1024 x 768: the start menu, the
// board with a running experiment of 50 placed parts (the placement limit),
// and the busiest experiment of the game lab (the most elements: three bombs,
// candles and fuses) running with its stored solution, each with shadows off
// and on. Aim: 60 frames per second with shadows off. Run under Xvfb.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/TestPaths.h"
#include "GameBenchSupport.h"
#include "game/CTIMGame.h"
#include "scene/M3DOM.h"
#include "scene/M3DOMScripter.h"
#include "game/CWorldContent.h"
#include "simulation/CTIMLevel.h"

namespace {

constexpr int kParts = 50;
// The game lab's experiment with the most elements (39, counted from 0).
constexpr int kBusiestExperiment = 38;
constexpr const char* kGameLab = "morv";

// A placed part as the element scripts make them: a body and a gear.
std::string PartText(int i)
{
    char szText[512];
    std::snprintf(szText, sizeof(szText),
                  "tmo_bench_part_%d\r\n{\r\n\tPOSREL %d.25000, %d.50000, 0\r\n\tROTREL xyz 0, 0, 0.%02d000\r\n"
                  "\tBKS 1\r\n\t3DO o_body\r\n\t{\r\n\t\tMODEL MODEL_BOX\r\n\t\tSHADER wood_light\r\n"
                  "\t\tSCAL 0.4, 0.4, 0.4\r\n\t\tDYN_SHADOW\r\n\t}\r\n\t3DO o_gear\r\n\t{\r\n\t\tMODEL MODEL_GEAR\r\n"
                  "\t\tSHADER metal_brass\r\n\t\tPOSREL 0, 0.3, -0.1\r\n\t\tSCAL 0.3, 0.3, 0.3\r\n"
                  "\t\tDYN_SHADOW\r\n\t}\r\n}\r\n",
                  i, i % 10 - 5, i / 10 - 2, i);
    return szText;
}

void FillBoard(CGame& game)
{
    CTIMGame* pLogic = game.GetGameLogic();
    pLogic->EnterLabMode();
    std::string text;
    for (int i = 0; i < kParts; ++i) text += PartText(i);
    CTIMLevel* pLevel = pLogic->GetLevel();
    game.GetModelManager()->GetScripter()->AddMOsFromText(pLevel->GetElements(), text.c_str(),
                                                           static_cast<int>(text.size()), M3DOMScripter::kModeAdd);
    pLogic->StartStopSimulation();
}

// The busiest experiment of the game lab, its stored solution in place, running.
int RunBusiestExperiment(CGame& game)
{
    CTIMGame* pLogic = game.GetGameLogic();
    pLogic->SetIntroSuppressed(1);
    pLogic->EnterLevelMode(kBusiestExperiment);
    CWorldChunk* pChunk = pLogic->GetContent()->GetChunk(kBusiestExperiment);
    if (!pChunk || pLogic->GetLevel()->LoadCurrent(pChunk) <= 0) return 0;
    pLogic->StartStopSimulation();
    return pLogic->GetLevel()->IsRunning();
}

// Arguments: scene (0 start menu, 1 running board, 2 busiest experiment), shadows (0, 1).
void BM_GameFrame(benchmark::State& state)
{
    namespace fs = std::filesystem;
    gamebench::CRunningGame run("bench_game_frame", 0);
    const fs::path lab = fs::path(testsupport::RunDir()) / "data" / "labs" / (std::string(kGameLab) + ".cml");
    if (state.range(0) == 2 && fs::exists(lab))
        fs::copy_file(lab, fs::path("data") / "labs" / lab.filename(), fs::copy_options::overwrite_existing);
    run.Start();
    if (!run.IsStarted()) {
        state.SkipWithError("the game did not start (a display is needed: xvfb-run)");
        return;
    }
    if (state.range(0) == 1) FillBoard(run.Game());
    if (state.range(0) == 2 && !RunBusiestExperiment(run.Game())) {
        state.SkipWithError("the game lab is not built or its busiest experiment did not start");
        return;
    }
    run.Game().GetSettings().Set(CGameSettings::kShadows, static_cast<int>(state.range(1)));
    for (int i = 0; i < 10; ++i) run.Game().Frame();
    for (auto _ : state) run.Game().Frame();
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["peak_MiB"] = gamebench::PeakMemoryMiB();
    static const char* const aScenes[] = {"start menu", "board, 50 parts running", "busiest experiment running"};
    state.SetLabel(std::string(aScenes[state.range(0)]) +
                   (state.range(1) ? ", shadows on" : ", shadows off"));
}
BENCHMARK(BM_GameFrame)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({2, 0})
    ->Args({2, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);

} // namespace

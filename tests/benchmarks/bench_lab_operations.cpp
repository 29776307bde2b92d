// Cost of the game's lab operations: a lab of 100 experiments, each a real
// level record of 50 placed elements (stored by the level from the game
// scene), written to the editor lab and read back through the game logic.
// Aim: under 50 ms each way on one core.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "../game/TIMGameFixture.h"
#include "core/CStr.h"
#include "game/CLabFiles.h"
#include "game/CWorldContent.h"
#include "scene/M3DOMNode.h"
#include "scene/M3DOMScripter.h"
#include "simulation/CTIMLevel.h"
#include "simulation/CWorldChunk.h"

namespace {

constexpr int kExperiments = 100;
constexpr int kElements = 50;

// One placed element: a node with two parts, as the element scripts make them.
std::string ElementText(int i)
{
    char szText[512];
    std::snprintf(szText, sizeof(szText),
                  "tmo_bench_part_%d\r\n{\r\n\tPOSREL %d.25000, %d.50000, 0\r\n\tROTREL xyz 0, 0, 0.%02d000\r\n"
                  "\tBKS 1\r\n\tVALF 1\r\n\tCOUNT 2\r\n\t3DO o_body\r\n\t{\r\n\t\tMODEL MODEL_BOX\r\n"
                  "\t\tSHADER wood_light\r\n\t}\r\n\t3DO o_axle\r\n\t{\r\n\t\tMODEL MODEL_GEAR\r\n"
                  "\t\tSHADER metal_brass\r\n\t\tPOSREL 0, 0.5, 0\r\n\t}\r\n}\r\n",
                  i, i % 10 - 5, i / 10 - 2, i);
    return szText;
}

struct SLabWorld {
    gametest::CGameWorld world{"bench_labs"};
    CTIMGame* pGame = nullptr;
    int64_t nFileBytes = 0;

    SLabWorld()
    {
        pGame = world.StartGame();
        if (!pGame) return;
        CTIMLevel* pLevel = pGame->GetLevel();
        std::string text;
        for (int i = 0; i < kElements; ++i) text += ElementText(i);
        world.Manager()->GetScripter()->AddMOsFromText(pLevel->GetElements(), text.c_str(),
                                                       static_cast<int>(text.size()), M3DOMScripter::kModeAdd);
        pLevel->SetDescription("Baue eine Maschine, die den Ball in den Korb bringt.");
        CWorldChunk record;
        pLevel->Store(&record);
        // A fresh editor lab, then the experiments.
        pGame->LoadLab();
        pGame->LoadLab();
        CWorldContent* pContent = pGame->GetContent();
        for (int i = 0; i < kExperiments; ++i) {
            CWorldChunk* pChunk = pContent->AddChunk(("Experiment " + std::to_string(i + 1)).c_str());
            pChunk->AppendData(record.GetData(), record.GetSize());
        }
        pContent->SetCurrent(nullptr);
        pGame->WriteLabFile();
        nFileBytes = static_cast<int64_t>(
            testsupport::ReadFileBytes(pGame->GetLabFiles()->MakeLabPath(pGame->GetLabFiles()->GetEditorLabName()))
                .size());
    }
};

SLabWorld& World()
{
    static SLabWorld s_world;
    return s_world;
}

void BM_WriteLab(benchmark::State& state)
{
    SLabWorld& lab = World();
    if (!lab.pGame || lab.pGame->GetContent()->GetChunkCount() != kExperiments) {
        state.SkipWithError("the lab could not be built");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(lab.pGame->WriteLabFile());
    state.SetBytesProcessed(state.iterations() * lab.nFileBytes);
    state.counters["file_bytes"] = static_cast<double>(lab.nFileBytes);
}

void BM_ReadLab(benchmark::State& state)
{
    SLabWorld& lab = World();
    if (!lab.pGame) {
        state.SkipWithError("the lab could not be built");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(lab.pGame->LoadLab());
        if (lab.pGame->GetContent()->GetChunkCount() != kExperiments) {
            state.SkipWithError("the lab did not read back whole");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * lab.nFileBytes);
}

} // namespace

BENCHMARK(BM_WriteLab)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadLab)->Unit(benchmark::kMillisecond);

// Cost of the record that every run start and stop goes through: Store plus
// Restore of one level of 50 placed elements (parts with a tag of every
// kind, balls, fuses with their cords, an element with a child), joined by
// ten ropes, five power cables with plugs and five drive belts, with eight
// bar entries and a description. The headless level world of the tests
// (recording render device, fake connection list) keeps the figure to the
// level's own work: scene text, LZW, links, connections rebuilt, fuses made.
#include <benchmark/benchmark.h>

#include "simulation/LevelTestWorld.h"
#include "support/TestPaths.h"

namespace {

constexpr int kElements = 45; // and one plug per cable: 50
constexpr int kRopes = 10;
constexpr int kCables = 5;
constexpr int kBelts = 5;

void BuildLevel(leveltest::CLevelWorld* pWorld)
{
    std::vector<M3DOMNode*> aParts;
    for (int i = 0; i < kElements; ++i) {
        const float fX = static_cast<float>(i % 10) - 4.5f;
        const float fY = static_cast<float>(i / 10) - 2.0f;
        const int nKind = i % 5;
        if (nKind == 3) {
            pWorld->Place("tmo_ball", fX, fY);
        } else if (nKind == 4 && i % 10 == 4) {
            M3DOMNode* pFuse = pWorld->Place("tmo_fuze", fX, fY);
            for (int k = 0; k < 4; ++k) pWorld->Place("tmo_fuze_point", fX + 0.2f * k, fY + 0.1f * k, pFuse);
        } else if (nKind == 4) {
            pWorld->Place("tmo_nested", fX, fY);
        } else {
            aParts.push_back(pWorld->Place("tmo_part", fX, fY));
        }
    }
    leveltest::CFakeConnections& list = pWorld->Connections();
    size_t n = 0;
    for (int i = 0; i < kRopes; ++i, n += 2) {
        list.Connect(leveltest::Tag(aParts[n], "Rope"), leveltest::Tag(aParts[n + 1], "Rope"), "rope", i & 1);
    }
    for (int i = 0; i < kCables; ++i) {
        C3DObjectTag* pA = leveltest::Tag(aParts[2 * i], "Power");
        C3DObjectTag* pB = leveltest::Tag(aParts[2 * i + 1], "Power");
        list.Connect(pA, pB, "power_cable", 0);
        pB->pAttached = pWorld->Place("tmo_power_plug", 0.0f, -3.0f);
    }
    for (int i = 0; i < kBelts; ++i) {
        list.Connect(leveltest::Tag(aParts[2 * i + 10], "Wheel"), leveltest::Tag(aParts[2 * i + 11], "Wheel"),
                     "drive_belt", 1);
    }
    for (int i = 0; i < 8; ++i) pWorld->AddToBar(i & 1 ? "tmo_ball" : "tmo_part", i + 1);
    pWorld->Level()->SetDescription("Bringe die Kugel mit Seilen, Kabeln und Riemen ins Ziel.");
    pWorld->Scene()->Refresh();
}

void StoreAndRestore(benchmark::State& state)
{
    testsupport::CScratchDir dir("bench_level_record");
    leveltest::CLevelWorld world(dir.Path().string());
    BuildLevel(&world);
    CWorldChunk chunk;
    int64_t nBytes = 0;
    for (auto _ : state) {
        nBytes = world.Level()->Store(&chunk);
        if (!world.Level()->Restore(&chunk)) state.SkipWithError("restore failed");
    }
    state.counters["record_bytes"] = static_cast<double>(nBytes);
    state.counters["elements"] = world.Elements()->GetChildCount();
    state.counters["connections"] = world.Connections().GetCount();
}
BENCHMARK(StoreAndRestore)->Unit(benchmark::kMillisecond);

} // namespace

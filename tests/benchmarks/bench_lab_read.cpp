// Reading a 50 MiB lab (five experiments of 10 MiB each, and one of 50 small
// ones for comparison). Every field is read into its final place and
// unscrambled there, so the read holds about the file's size once; before,
// the scrambled copy, a working copy and the payload made it three times.
// Counters: "file_MiB", the lab's size; "peak_MiB", the rise of the resident
// set's high-water mark over the resident set before the loop (the lab read
// in the previous iteration is freed before the next one starts);
// "peak_per_size", their ratio.
#include "PeakMemory.h"

#include "core/GameKeys.h"
#include "simulation/CWorldChunk.h"
#include "game/CWorldContent.h"
#include "support/TestPaths.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// Writes a lab of nChunks experiments whose payloads make up nTotalMiB MiB.
void WriteLab(CWorldContent& lab, int nChunks, int nTotalMiB)
{
    const int nPayload = static_cast<int>((static_cast<int64_t>(nTotalMiB) << 20) / nChunks);
    std::vector<uint8_t> payload(static_cast<size_t>(nPayload));
    uint32_t nState = 7;
    for (uint8_t& b : payload) {
        nState = nState * 1664525u + 1013904223u;
        b = static_cast<uint8_t>(nState >> 24);
    }
    for (int i = 0; i < nChunks; ++i) {
        CWorldChunk* pChunk = lab.AddChunk(("Versuch " + std::to_string(i)).c_str());
        pChunk->AppendData(payload.data(), nPayload);
    }
    char header[CWorldContent::kHeaderSize];
    CWorldContent::MakeHeader(header, "USER", "V1.16dv", "0.02dravinel");
    lab.Write("bench", header, sizeof(header), kScriptKey);
}

void BM_ReadLab(benchmark::State& state)
{
    const int nChunks = static_cast<int>(state.range(0));
    const int nTotalMiB = static_cast<int>(state.range(1));
    testsupport::CScratchDir scratch("bench_lab_read");
    const std::string folder = scratch.Path().string() + "/";
    {
        CWorldContent writer;
        writer.SetDirectory(folder.c_str());
        writer.SetExtension(".cml");
        WriteLab(writer, nChunks, nTotalMiB);
    }
    const int64_t nFileSize = static_cast<int64_t>(std::filesystem::file_size(folder + "bench.cml"));

    benchmem::CPeakMeter meter;
    meter.Start();
    int nRead = 0;
    for (auto _ : state) {
        auto pLab = std::make_unique<CWorldContent>();
        pLab->SetDirectory(folder.c_str());
        pLab->SetExtension(".cml");
        char header[CWorldContent::kHeaderSize];
        nRead = pLab->Read("bench", header, sizeof(header), kScriptKey);
        benchmark::DoNotOptimize(nRead);
    }
    const double dPeak = static_cast<double>(meter.Rise());
    state.counters["read_ok"] = nRead == nFileSize;
    state.counters["file_MiB"] = static_cast<double>(nFileSize) / (1 << 20);
    state.counters["peak_MiB"] = dPeak / (1 << 20);
    state.counters["peak_per_size"] = dPeak / static_cast<double>(nFileSize);
    state.counters["hwm_reset"] = meter.WasReset();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * nFileSize);
}
BENCHMARK(BM_ReadLab)->Args({5, 50})->Args({50, 50})->Unit(benchmark::kMillisecond);

} // namespace

// Opening Ogg Vorbis files with junk after their last page, in memory as the
// sound scripts open them. Such junk made vorbisfile's own search for the
// last page quadratic in its size: the reader now refuses files above
// CSoundOgg::kMaxFileSize before reading them, and shows the decoder only the
// pages of a smaller file. Measured:
//   - BM_OpenOggWithTrailingZeros/30: 30 MiB of zeros, refused by size;
//   - BM_OpenOggWithTrailingZeros/10: 10 MiB of zeros, read and opened
//     without them (a linear walk over the pages);
//   - BM_VorbisfileOpenWithTrailingZeros/10: the same 10 MiB file handed to
//     vorbisfile whole, as before the walk, for comparison.
// The counters give the peak resident memory the opens needed ("peak_MiB":
// the rise of the high-water mark over the resident set before the loop).
#include "PeakMemory.h"

#include "platform/CSoundOgg.h"
#include "platform/CSoundOggWriter.h"
#include "support/TestPaths.h"

#include <benchmark/benchmark.h>
#include <vorbis/vorbisfile.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// A short stereo sound followed by nZeroMiB MiB of zeros.
std::vector<uint8_t> OggWithZeros(int nZeroMiB)
{
    std::vector<int16_t> samples(2 * 22050);
    uint32_t nState = 1;
    for (int16_t& n : samples) {
        nState = nState * 1664525u + 1013904223u;
        n = static_cast<int16_t>(static_cast<int>((nState >> 16) % 8000) - 4000);
    }
    std::vector<uint8_t> bytes;
    CSoundOggWriter::Encode(samples.data(), 22050, 2, 22050, 0.3f, bytes);
    bytes.resize(bytes.size() + (static_cast<size_t>(nZeroMiB) << 20), 0);
    return bytes;
}

void BM_OpenOggWithTrailingZeros(benchmark::State& state)
{
    const int nZeroMiB = static_cast<int>(state.range(0));
    testsupport::CScratchDir scratch("bench_sound_ogg");
    const std::string path = scratch.File("zeros.ogg");
    testsupport::WriteFileBytes(path, OggWithZeros(nZeroMiB));
    benchmem::CPeakMeter meter;
    meter.Start();
    int nOpened = 0;
    for (auto _ : state) {
        CSoundOgg ogg;
        nOpened = ogg.Open(path.c_str(), 1);
        benchmark::DoNotOptimize(nOpened);
    }
    state.counters["opened"] = nOpened;
    state.counters["peak_MiB"] = static_cast<double>(meter.Rise()) / (1 << 20);
    state.counters["hwm_reset"] = meter.WasReset();
}
BENCHMARK(BM_OpenOggWithTrailingZeros)->Arg(30)->Arg(10)->Unit(benchmark::kMillisecond);

// vorbisfile over the whole bytes in memory, without the reader's page walk.
struct SMemory {
    const std::vector<uint8_t>* pBytes;
    size_t nPosition;
};

size_t MemoryRead(void* pOut, size_t nSize, size_t nCount, void* pSource)
{
    SMemory* p = static_cast<SMemory*>(pSource);
    if (nSize == 0) return 0;
    size_t nElements = std::min(nCount, (p->pBytes->size() - p->nPosition) / nSize);
    std::memcpy(pOut, p->pBytes->data() + p->nPosition, nElements * nSize);
    p->nPosition += nElements * nSize;
    return nElements;
}

int MemorySeek(void* pSource, ogg_int64_t nOffset, int nWhence)
{
    SMemory* p = static_cast<SMemory*>(pSource);
    const int64_t nBase = nWhence == SEEK_SET   ? 0
                          : nWhence == SEEK_CUR ? static_cast<int64_t>(p->nPosition)
                                                : static_cast<int64_t>(p->pBytes->size());
    const int64_t nTo = nBase + nOffset;
    if (nTo < 0) return -1;
    p->nPosition = std::min(static_cast<size_t>(nTo), p->pBytes->size());
    return 0;
}

long MemoryTell(void* pSource) { return static_cast<long>(static_cast<SMemory*>(pSource)->nPosition); }

void BM_VorbisfileOpenWithTrailingZeros(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = OggWithZeros(static_cast<int>(state.range(0)));
    const ov_callbacks callbacks = {MemoryRead, MemorySeek, nullptr, MemoryTell};
    int nResult = 0;
    for (auto _ : state) {
        SMemory source{&bytes, 0};
        OggVorbis_File file;
        nResult = ov_open_callbacks(&source, &file, nullptr, 0, callbacks);
        if (nResult == 0) ov_clear(&file);
        benchmark::DoNotOptimize(nResult);
    }
    state.counters["opened"] = nResult == 0;
}
BENCHMARK(BM_VorbisfileOpenWithTrailingZeros)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

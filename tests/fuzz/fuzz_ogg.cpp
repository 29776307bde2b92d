// Fuzz target of the Ogg Vorbis reader: the input is opened as a sound file
// held in memory (no file is written), then read at a few positions, from
// the start twice, and whole when its decoded size is small. The reader's
// warnings go to a log on /dev/null, so that their formatting runs too.
#include "core/CLogFile.h"
#include "platform/CSoundOgg.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// Whole-sound reads only up to this decoded size: a forged granule position
// may claim any length.
const int64_t kMaxWholeRead = int64_t(1) << 20;

struct SQuietLog {
    CLogFile m_log;
    SQuietLog()
    {
        m_log.Open("/dev/null");
        CSound::SetLog(&m_log);
    }
    ~SQuietLog() { CSound::SetLog(nullptr); }
};

void CheckRead(CSoundOgg& ogg, std::vector<uint8_t>& buffer, int64_t nPosition)
{
    const int64_t nSize = ogg.GetSize();
    const int64_t nRead = ogg.Read(buffer.data(), nPosition, static_cast<int64_t>(buffer.size()));
    const int64_t nLeft = nPosition >= 0 && nPosition <= nSize ? nSize - nPosition : 0;
    if (nRead < 0 || nRead > static_cast<int64_t>(buffer.size()) || nRead > nLeft) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    static SQuietLog s_log;
    CSoundOgg ogg;
    if (!ogg.OpenMemory(pData, static_cast<int64_t>(nSize), "fuzz.ogg")) {
        // A refused file leaves the source closed.
        if (ogg.GetSize() != 0 || ogg.GetFormat() != 0 || ogg.GetStoredSize() != 0) std::abort();
        return 0;
    }
    const int nFormat = ogg.GetFormat();
    if (nFormat != CSound::kFormatNone && nFormat != CSound::kFormatMono16 &&
        nFormat != CSound::kFormatStereo16)
        std::abort();
    if (ogg.GetBitsPerSample() != 16 || ogg.GetFrequency() <= 0 || ogg.GetSize() < 0 ||
        ogg.GetStoredSize() != static_cast<int64_t>(nSize))
        std::abort();

    const int64_t nDecoded = ogg.GetSize();
    std::vector<uint8_t> buffer(4096);
    for (int64_t nPosition : {int64_t(0), nDecoded / 2 + 1, nDecoded - 1, nDecoded, nDecoded + 1})
        CheckRead(ogg, buffer, nPosition);
    // The same bytes from the start, whether the decoder moved back or was rewound.
    std::vector<uint8_t> first(256), again(256);
    const int64_t nFirst = ogg.Read(first.data(), 0, 256);
    ogg.Rewind();
    if (ogg.Read(again.data(), 0, 256) != nFirst || first != again) std::abort();
    if (nDecoded <= kMaxWholeRead) {
        std::vector<uint8_t> all(static_cast<size_t>(nDecoded) + 1);
        const int64_t nAll = ogg.Read(all.data(), 0, -1);
        if (nAll < 0 || nAll > nDecoded) std::abort();
    }
    return 0;
}

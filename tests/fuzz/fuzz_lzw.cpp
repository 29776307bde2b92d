// Fuzz target for the LZW expander: any byte string is expanded; whatever
// expands must compress and expand back to the same bytes.
#include "core/CLZW.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// One codec across runs, as the level keeps its tables between records.
CLZW& Codec()
{
    static CLZW s_codec;
    return s_codec;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) return 0;
    CLZW& codec = Codec();
    uint8_t* pExpanded = nullptr;
    const int nExpanded = codec.Expand(&pExpanded, data, static_cast<int>(size));
    if (nExpanded < 0) {
        if (pExpanded) std::abort();
        return 0;
    }
    if (!pExpanded || pExpanded[nExpanded] != 0) std::abort();

    uint8_t* pStream = nullptr;
    const int nStream = codec.Compress(&pStream, pExpanded, nExpanded);
    if (nStream < 0) std::abort();
    uint8_t* pAgain = nullptr;
    const int nAgain = codec.Expand(&pAgain, pStream, nStream);
    if (nAgain != nExpanded || std::memcmp(pAgain, pExpanded, static_cast<size_t>(nExpanded)) != 0)
        std::abort();
    std::free(pAgain);
    std::free(pStream);
    std::free(pExpanded);
    return 0;
}

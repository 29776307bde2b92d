#pragma once
// Level records as the level stores them in a chunk's payload, built by hand
// for the lab and experiment file tests (and the file header they share): T, the code stream (opaque here), L,
// one 20-byte link record, D, the description with its zero (bytes, or 16-bit
// units widened sign-extended), the time value and the gravity mode.
#include "simulation/CWorldChunk.h"
#include "game/CWorldContent.h"

#include <cstdint>
#include <string>
#include <vector>

namespace gametest {

inline void PutU32(std::vector<uint8_t>& out, uint32_t n)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(n >> (8 * i)));
}

inline std::vector<uint8_t> MakeRecord(const std::string& stream, const std::string& description, int bWide)
{
    std::vector<uint8_t> out;
    PutU32(out, static_cast<uint32_t>(stream.size()));
    out.insert(out.end(), stream.begin(), stream.end());
    PutU32(out, 20);
    for (int i = 0; i < 20; ++i) out.push_back(static_cast<uint8_t>(i));
    PutU32(out, static_cast<uint32_t>(description.size() + 1));
    for (size_t i = 0; i <= description.size(); ++i) {
        const uint8_t c = i < description.size() ? static_cast<uint8_t>(description[i]) : 0;
        out.push_back(c);
        if (bWide) out.push_back(c >= 0x80 ? 0xFF : 0);
    }
    PutU32(out, 100);
    PutU32(out, 2);
    return out;
}

// A 64-byte lab or experiment file header with the given tag.
struct SHeader {
    char bytes[CWorldContent::kHeaderSize];
    explicit SHeader(const char* pszTag = "0.02dravinel", const char* pszUser = "USER")
    {
        CWorldContent::MakeHeader(bytes, pszUser, "V1.16dv", pszTag);
    }
};

inline std::vector<uint8_t> Payload(const CWorldChunk& chunk)
{
    return std::vector<uint8_t>(chunk.GetData(), chunk.GetData() + chunk.GetSize());
}

} // namespace gametest

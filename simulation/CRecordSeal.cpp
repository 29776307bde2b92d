#include "simulation/CRecordSeal.h"

#include <array>

#include "core/ByteOrder.h"

namespace {

constexpr uint32_t kCrcPolynomial = 0xEDB88320u;

std::array<uint32_t, 256> MakeCrcTable()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1u) ? kCrcPolynomial ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

} // namespace

uint32_t CRecordSeal::Crc32(const uint8_t* pData, int64_t nSize)
{
    static const std::array<uint32_t, 256> s_table = MakeCrcTable();
    uint32_t c = 0xFFFFFFFFu;
    for (int64_t i = 0; pData && i < nSize; ++i) c = s_table[(c ^ pData[i]) & 0xFFu] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

CRecordSeal::EState CRecordSeal::Check(const uint8_t* pData, int64_t nSize)
{
    if (!pData || nSize < kSize || GetU32LE(pData + nSize - kSize) != kMark) return kUnsealed;
    const int64_t nBody = nSize - kSize;
    return GetU32LE(pData + nSize - 4) == Crc32(pData, nBody) ? kSound : kBroken;
}

int64_t CRecordSeal::SealedLength(const uint8_t* pData, int64_t nSize)
{
    switch (Check(pData, nSize)) {
    case kSound: return nSize - kSize;
    case kBroken: return -1;
    default: return nSize;
    }
}

std::vector<uint8_t> CRecordSeal::Make(const uint8_t* pData, int64_t nSize)
{
    std::vector<uint8_t> seal(kSize);
    PutU32LE(seal.data(), kMark);
    PutU32LE(seal.data() + 4, Crc32(pData, nSize));
    return seal;
}

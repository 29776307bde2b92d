/*
 * Seals level records and checks their seals. Check reads the last kSize bytes as a mark word and
 * a CRC-32 word, both little-endian, with the CRC over every byte before them. SealedLength turns
 * that state into the length of the bare record. ToFile and FromFile swap a sound record seal for
 * the file seal and back, using FieldsCrc, which also covers the passed byte and the name. Crc32
 * shares one lookup table across all calls.
 */
#include "simulation/CRecordSeal.h"

#include <algorithm>
#include <array>

#include "core/ByteOrder.h"

namespace {

constexpr uint32_t kCrcPolynomial = 0xEDB88320u;

// Builds the usual byte-at-a-time table for reflected CRC-32: entry n is n shifted right eight
// times, XOR-ing the polynomial after each shift that drops a set bit.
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
    // A function-local static, so the table is built once, on the first call.
    static const std::array<uint32_t, 256> s_table = MakeCrcTable();
    uint32_t c = 0xFFFFFFFFu;
    // A null pointer or a size of 0 or less reads no bytes, and the answer is the CRC of empty
    // input.
    for (int64_t i = 0; pData && i < nSize; ++i) c = s_table[(c ^ pData[i]) & 0xFFu] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

namespace {

// The CRC of the record's first nBody bytes, the passed byte and the name.
uint32_t FieldsCrc(const std::vector<uint8_t>& payload, int64_t nBody, uint8_t nPassed, const char* pName)
{
    // nBody must not exceed the payload size, and pName must have kNameBytes readable bytes.
    std::vector<uint8_t> covered(payload.begin(), payload.begin() + nBody);
    covered.push_back(nPassed);
    covered.insert(covered.end(), pName, pName + CRecordSeal::kNameBytes);
    return CRecordSeal::Crc32(covered.data(), static_cast<int64_t>(covered.size()));
}

} // namespace

CRecordSeal::EState CRecordSeal::Check(const uint8_t* pData, int64_t nSize)
{
    if (!pData || nSize < kSize) return kUnsealed;
    // A file seal is only left in memory when it did not match.
    if (GetU32LE(pData + nSize - kSize) == kFieldsMark) return kBroken;
    if (GetU32LE(pData + nSize - kSize) != kMark) return kUnsealed;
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

std::vector<uint8_t> CRecordSeal::ToFile(const std::vector<uint8_t>& payload, uint8_t nPassed, const char* pName)
{
    const int64_t nSize = static_cast<int64_t>(payload.size());
    // Only a sound record is resealed; unsealed and broken payloads are written unchanged.
    if (Check(payload.data(), nSize) != kSound) return payload;
    std::vector<uint8_t> stored(payload);
    const int64_t nBody = nSize - kSize;
    PutU32LE(stored.data() + nBody, kFieldsMark);
    PutU32LE(stored.data() + nBody + 4, FieldsCrc(payload, nBody, nPassed, pName));
    return stored;
}

int CRecordSeal::FromFile(std::vector<uint8_t>* pPayload, uint8_t nPassed, const char* pName)
{
    const int64_t nSize = static_cast<int64_t>(pPayload->size());
    // A payload that is too short or carries any other mark is left as it is and counts as
    // accepted, so records sealed with kMark or not sealed at all pass through.
    if (nSize < kSize || GetU32LE(pPayload->data() + nSize - kSize) != kFieldsMark) return 1;
    const int64_t nBody = nSize - kSize;
    if (GetU32LE(pPayload->data() + nSize - 4) != FieldsCrc(*pPayload, nBody, nPassed, pName)) return 0;
    // Writing the record's own seal over the file seal makes Check answer kSound for the payload
    // afterwards.
    const std::vector<uint8_t> seal = Make(pPayload->data(), nBody);
    std::copy(seal.begin(), seal.end(), pPayload->begin() + nBody);
    return 1;
}

#pragma once
// The check a level record carries behind its last field: a mark and the
// CRC-32 of every byte of the record before them (8 bytes, little-endian).
// A flipped byte anywhere in a sealed record breaks the seal, so a damaged
// experiment is refused whole instead of loading with different content.
//
// Records written before the seal existed end at the gravity mode and carry
// none; they stay readable. A record whose last bytes hold the mark is
// sealed and must match; one without the mark must end at its gravity mode
// (the reader checks that), so a flipped mark is caught as well.
#include <cstdint>
#include <vector>

class CRecordSeal {
public:
    static constexpr int kSize = 8;
    // "RSL1" read as a little-endian word.
    static constexpr uint32_t kMark = 0x314C5352u;

    enum EState { kUnsealed = 0, kSound = 1, kBroken = 2 };

    // What the last kSize bytes of the record say.
    static EState Check(const uint8_t* pData, int64_t nSize);
    // The bytes of the record without a sound seal: nSize less kSize when
    // sealed, nSize when unsealed, -1 when the seal is broken.
    static int64_t SealedLength(const uint8_t* pData, int64_t nSize);
    // The seal of the first nSize bytes.
    static std::vector<uint8_t> Make(const uint8_t* pData, int64_t nSize);
    // CRC-32 (the common reflected polynomial 0xEDB88320).
    static uint32_t Crc32(const uint8_t* pData, int64_t nSize);
};

#pragma once
// The check a level record carries behind its last field: a mark and the
// CRC-32 of every byte of the record before them (8 bytes, little-endian).
// A flipped byte anywhere in a sealed record breaks the seal, so a damaged
// experiment is refused whole instead of loading with different content.
//
// In a file the seal covers the experiment's name and passed mark as well: the
// chunk writes the record with a second mark (kFieldsMark) whose CRC-32 runs
// over the record, the passed byte and the 80-byte name, and turns it back
// into the record's own seal when it reads the record and all of it matches.
// A record that still carries the second mark in memory did not match: it is
// broken. Files with the first mark (written before the name was covered)
// keep their seal as it is.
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

    // "RSL2": the seal as a file stores it, over record, passed byte and name.
    static constexpr uint32_t kFieldsMark = 0x324C5352u;
    static constexpr int kNameBytes = 80;

    enum EState { kUnsealed = 0, kSound = 1, kBroken = 2 };

    // What the last kSize bytes of the record say.
    static EState Check(const uint8_t* pData, int64_t nSize);
    // The bytes of the record without a sound seal: nSize less kSize when
    // sealed, nSize when unsealed, -1 when the seal is broken.
    static int64_t SealedLength(const uint8_t* pData, int64_t nSize);
    // The seal of the first nSize bytes.
    static std::vector<uint8_t> Make(const uint8_t* pData, int64_t nSize);
    // The payload as a file stores it: a sound seal becomes the one over the
    // record, the passed byte and the name (kNameBytes bytes); any other
    // payload is stored as it is.
    static std::vector<uint8_t> ToFile(const std::vector<uint8_t>& payload, uint8_t nPassed, const char* pName);
    // The payload as read from a file, in place: a file seal that matches the
    // record, the passed byte and the name becomes the record's own seal.
    // Answers 0 when the file seal does not match (it is kept, and so the
    // record stays broken), 1 otherwise.
    static int FromFile(std::vector<uint8_t>* pPayload, uint8_t nPassed, const char* pName);
    // CRC-32 (the common reflected polynomial 0xEDB88320).
    static uint32_t Crc32(const uint8_t* pData, int64_t nSize);
};

/*
 * Splits a stored level record into its parts and joins them back again. A record is, all
 * little-endian: a length-prefixed code stream, a length-prefixed block of 20-byte links, a
 * description count and its bytes, then two 32-bit values. bWide must match between SplitRecord
 * and JoinRecord, because it decides whether the description count is in bytes or in 2-byte units.
 * ExpandStream and CompressText turn the code stream into text and back through CLZW. A test can
 * expand the stream, call InsertIntoBlock, recompress, and then join.
 */
#pragma once
// A level record taken apart into its fields and put together again, so that
// tests (and the fuzz seeds) can change one field of a stored record.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/ByteOrder.h"
#include "core/CLZW.h"

namespace leveltest {

struct SLink {
    int32_t nObject = 0;
    int32_t nTag = 0;
    int32_t nOtherObject = 0;
    int32_t nOtherTag = 0;
    float fFlag = 0.0f;
};

struct SRecordParts {
    std::vector<uint8_t> stream;
    std::vector<SLink> links;
    std::vector<uint8_t> description; // D and its bytes or units, as stored
    uint32_t nTimeValue = 0;
    uint32_t nGravityMode = 0;
};

inline bool TakeU32(const std::vector<uint8_t>& bytes, size_t* pnAt, uint32_t* pnValue)
{
    // Fails without moving *pnAt or touching *pnValue, so callers can chain calls and stop at the
    // first short read.
    if (*pnAt + 4 > bytes.size()) return false;
    *pnValue = GetU32LE(bytes.data() + *pnAt);
    *pnAt += 4;
    return true;
}

inline void AddU32(std::vector<uint8_t>* pOut, uint32_t n)
{
    uint8_t a[4];
    PutU32LE(a, n);
    pOut->insert(pOut->end(), a, a + 4);
}

// Splits a well-formed record; false when it is not one.
inline bool SplitRecord(const std::vector<uint8_t>& bytes, int bWide, SRecordParts* pParts)
{
    size_t at = 0;
    uint32_t n = 0;
    // The first value is the stream's byte length, and the check keeps the whole stream inside the
    // record.
    if (!TakeU32(bytes, &at, &n) || at + n > bytes.size()) return false;
    pParts->stream.assign(bytes.begin() + at, bytes.begin() + at + n);
    at += n;
    // Each link is four int32 values and a float, 20 bytes, so a block length that is not a
    // multiple of 20 rejects the record.
    if (!TakeU32(bytes, &at, &n) || at + n > bytes.size() || n % 20 != 0) return false;
    pParts->links.clear();
    for (uint32_t i = 0; i < n; i += 20) {
        const uint8_t* p = bytes.data() + at + i;
        SLink link;
        link.nObject = static_cast<int32_t>(GetU32LE(p));
        link.nTag = static_cast<int32_t>(GetU32LE(p + 4));
        link.nOtherObject = static_cast<int32_t>(GetU32LE(p + 8));
        link.nOtherTag = static_cast<int32_t>(GetU32LE(p + 12));
        const uint32_t nFlag = GetU32LE(p + 16);
        // Copies the float's bit pattern rather than converting the number, so JoinRecord writes
        // back exactly the stored bits.
        std::memcpy(&link.fFlag, &nFlag, 4);
        pParts->links.push_back(link);
    }
    at += n;
    const size_t nDescriptionAt = at;
    if (!TakeU32(bytes, &at, &n)) return false;
    // The stored count is in units, so with bWide a count of 3 covers 6 bytes.
    const size_t nBytes = static_cast<size_t>(n) * (bWide ? 2 : 1);
    // The extra 8 bytes reserve room for the two trailing values, so a record cut short of them
    // fails here.
    if (at + nBytes + 8 > bytes.size()) return false;
    at += nBytes;
    // The count itself is left out, because JoinRecord recomputes it from the size.
    pParts->description.assign(bytes.begin() + nDescriptionAt + 4, bytes.begin() + at);
    return TakeU32(bytes, &at, &pParts->nTimeValue) && TakeU32(bytes, &at, &pParts->nGravityMode);
}

inline std::vector<uint8_t> JoinRecord(const SRecordParts& parts, int bWide)
{
    std::vector<uint8_t> out;
    AddU32(&out, static_cast<uint32_t>(parts.stream.size()));
    out.insert(out.end(), parts.stream.begin(), parts.stream.end());
    AddU32(&out, static_cast<uint32_t>(parts.links.size() * 20));
    for (const SLink& link : parts.links) {
        AddU32(&out, static_cast<uint32_t>(link.nObject));
        AddU32(&out, static_cast<uint32_t>(link.nTag));
        AddU32(&out, static_cast<uint32_t>(link.nOtherObject));
        AddU32(&out, static_cast<uint32_t>(link.nOtherTag));
        uint32_t nFlag = 0;
        std::memcpy(&nFlag, &link.fFlag, 4);
        AddU32(&out, nFlag);
    }
    // The size is turned back into units, so 6 wide bytes are written as a count of 3.
    AddU32(&out, static_cast<uint32_t>(parts.description.size() / (bWide ? 2 : 1)));
    out.insert(out.end(), parts.description.begin(), parts.description.end());
    AddU32(&out, parts.nTimeValue);
    AddU32(&out, parts.nGravityMode);
    return out;
}

// The text a code stream expands to, up to its zero.
inline std::string ExpandStream(const std::vector<uint8_t>& stream)
{
    uint8_t* pOut = nullptr;
    CLZW lzw;
    // Expand allocates the output into pOut and returns its length, which is freed below with
    // std::free.
    const int n = lzw.Expand(&pOut, stream.data(), static_cast<int>(stream.size()));
    // strnlen stops at the first zero within the n bytes, so the text ends at the stream's
    // terminator, or at n when there is none.
    std::string text = n > 0 ? std::string(reinterpret_cast<const char*>(pOut),
                                           strnlen(reinterpret_cast<const char*>(pOut), n))
                             : "";
    std::free(pOut);
    return text;
}

inline std::vector<uint8_t> CompressText(const std::string& text)
{
    uint8_t* pStream = nullptr;
    CLZW lzw;
    // The length is one more than the text's size, so the terminating zero is compressed too and
    // ExpandStream can find the end.
    const int n = lzw.Compress(&pStream, reinterpret_cast<const uint8_t*>(text.c_str()),
                               static_cast<int>(text.size()) + 1);
    std::vector<uint8_t> stream(pStream, pStream + (n > 0 ? n : 0));
    std::free(pStream);
    return stream;
}

// Inserts a key line as the first line of the first block of that name.
inline bool InsertIntoBlock(std::string* pText, const std::string& block, const std::string& line)
{
    // Needing CRLF after the name makes the block name end a line.
    const size_t nAt = pText->find(block + "\r\n");
    if (nAt == std::string::npos) return false;
    const size_t nOpen = pText->find("{\r\n", nAt);
    if (nOpen == std::string::npos) return false;
    // Adding 3 skips past "{\r\n", so the key line lands just inside the brace ahead of any
    // existing line.
    pText->insert(nOpen + 3, line + "\r\n");
    return true;
}

} // namespace leveltest

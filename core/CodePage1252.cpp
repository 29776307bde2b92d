/*
 * Converts between code page 1252, UTF-8 and UTF-16LE through one 32-entry table for the codes
 * 0x80..0x9F; every other code stands for its own code point. DecodeUtf8 and NextUtf16 decode one
 * character at a time and report malformed input as kInvalidCodePoint, while AppendUtf8 and
 * AppendUtf16Le encode. Each public converter loops over its input with one decoder, then either
 * narrows through NarrowToCodePage1252 or encodes. Each direction chooses what a malformed
 * character becomes: its own byte, the replacement '?', or U+FFFD.
 */
#include "core/CodePage1252.h"

namespace {

constexpr uint32_t kFirstHighCode = 0x80;
constexpr uint32_t kFirstLatin1Code = 0xA0;
constexpr uint32_t kUnicodeReplacement = 0xFFFD;
constexpr uint32_t kLastCodePoint = 0x10FFFF;

// The code points of codes 0x80..0x9F; an unused code stands for itself.
const uint16_t kHighCodePoints[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

bool IsSurrogate(uint32_t n) { return n >= 0xD800 && n <= 0xDFFF; }
bool IsHighSurrogate(uint32_t n) { return n >= 0xD800 && n <= 0xDBFF; }
bool IsLowSurrogate(uint32_t n) { return n >= 0xDC00 && n <= 0xDFFF; }
bool IsC1Control(uint32_t n) { return n >= 0x80 && n <= 0x9F; }

void AppendUtf8(std::string* pOut, uint32_t n)
{
    // Encodes by size class. U+20AC is below 0x10000, so it becomes the three bytes E2 82 AC:
    // 0xE0|2, 0x80|2 and 0x80|0x2C.
    if (n < 0x80) {
        *pOut += static_cast<char>(n);
    } else if (n < 0x800) {
        *pOut += static_cast<char>(0xC0 | (n >> 6));
        *pOut += static_cast<char>(0x80 | (n & 0x3F));
    } else if (n < 0x10000) {
        *pOut += static_cast<char>(0xE0 | (n >> 12));
        *pOut += static_cast<char>(0x80 | ((n >> 6) & 0x3F));
        *pOut += static_cast<char>(0x80 | (n & 0x3F));
    } else {
        *pOut += static_cast<char>(0xF0 | (n >> 18));
        *pOut += static_cast<char>(0x80 | ((n >> 12) & 0x3F));
        *pOut += static_cast<char>(0x80 | ((n >> 6) & 0x3F));
        *pOut += static_cast<char>(0x80 | (n & 0x3F));
    }
}

void AppendUtf16Le(std::string* pOut, uint32_t n)
{
    auto PutUnit = [pOut](uint32_t nUnit) {
        *pOut += static_cast<char>(nUnit & 0xFF);
        *pOut += static_cast<char>((nUnit >> 8) & 0xFF);
    };
    // Units go low byte first. For U+1F600, subtracting 0x10000 leaves 0xF600, which gives the
    // pair D83D DE00.
    if (n < 0x10000) {
        PutUnit(n);
        return;
    }
    n -= 0x10000;
    PutUnit(0xD800 | (n >> 10));
    PutUnit(0xDC00 | (n & 0x3FF));
}

uint32_t UnitAt(const uint8_t* pBytes, size_t i)
{
    // Little-endian: the bytes AC 20 form the unit 0x20AC.
    return static_cast<uint32_t>(pBytes[2 * i]) | static_cast<uint32_t>(pBytes[2 * i + 1]) << 8;
}

// Decodes the UTF-16 character at unit *pi and moves *pi behind it; a lone
// surrogate answers kInvalidCodePoint.
uint32_t NextUtf16(const uint8_t* pBytes, size_t nUnits, size_t* pi)
{
    uint32_t nUnit = UnitAt(pBytes, (*pi)++);
    if (!IsSurrogate(nUnit)) return nUnit;
    // A low surrogate first, or a high surrogate in the last unit, is invalid on its own.
    if (!IsHighSurrogate(nUnit) || *pi >= nUnits) return kInvalidCodePoint;
    uint32_t nLow = UnitAt(pBytes, *pi);
    // *pi stays on a unit that is not a low surrogate, so that unit is decoded as the next
    // character rather than swallowed.
    if (!IsLowSurrogate(nLow)) return kInvalidCodePoint;
    ++*pi;
    return 0x10000 + ((nUnit - 0xD800) << 10) + (nLow - 0xDC00);
}

// The sequence length and payload bits of a lead byte; 0 for no lead.
int LeadLength(unsigned char c, uint32_t* pnBits, uint32_t* pnMinimum)
{
    // Continuation bytes 0x80..0xBF and the bytes 0xF8..0xFF match no pattern and give 0. The
    // minimum lets DecodeUtf8 reject overlong forms: C0 80 decodes to 0, which is below 0x80.
    if ((c & 0xE0) == 0xC0) {
        *pnBits = c & 0x1Fu;
        *pnMinimum = 0x80;
        return 2;
    }
    if ((c & 0xF0) == 0xE0) {
        *pnBits = c & 0x0Fu;
        *pnMinimum = 0x800;
        return 3;
    }
    if ((c & 0xF8) == 0xF0) {
        *pnBits = c & 0x07u;
        *pnMinimum = 0x10000;
        return 4;
    }
    return 0;
}

} // namespace

int CodePage1252FromCodePoint(uint32_t nCodePoint)
{
    // ASCII and 0xA0..0xFF map to themselves; any other code point must be found in the table. So
    // U+20AC gives 0x80 and U+0081 gives 0x81, while U+0080 is absent and gives -1.
    if (nCodePoint < kFirstHighCode || (nCodePoint >= kFirstLatin1Code && nCodePoint <= 0xFF))
        return static_cast<int>(nCodePoint);
    for (int i = 0; i < 32; ++i)
        if (kHighCodePoints[i] == nCodePoint) return static_cast<int>(kFirstHighCode) + i;
    return -1;
}

uint32_t CodePage1252ToCodePoint(unsigned char nCode)
{
    if (nCode >= kFirstHighCode && nCode < kFirstLatin1Code) return kHighCodePoints[nCode - kFirstHighCode];
    return nCode;
}

char NarrowToCodePage1252(uint32_t nCodePoint)
{
    int nCode = CodePage1252FromCodePoint(nCodePoint);
    return nCode < 0 ? kCodePage1252Replacement : static_cast<char>(static_cast<unsigned char>(nCode));
}

int DecodeUtf8(const unsigned char* p, const unsigned char* pEnd, uint32_t* pCodePoint)
{
    *pCodePoint = kInvalidCodePoint;
    if (p >= pEnd) return 0;
    if (p[0] < 0x80) {
        *pCodePoint = p[0];
        return 1;
    }
    uint32_t nValue = 0;
    uint32_t nMinimum = 0;
    const int nLength = LeadLength(p[0], &nValue, &nMinimum);
    // A stray continuation byte or an invalid lead takes one byte and stays invalid.
    if (nLength == 0) return 1;
    for (int i = 1; i < nLength; ++i) {
        // Resume at the byte that breaks the sequence (or at the end).
        if (p + i >= pEnd || (p[i] & 0xC0) != 0x80) return i;
        nValue = (nValue << 6) | (p[i] & 0x3Fu);
    }
    // A rejected value still takes its full length: ED A0 80 decodes to the surrogate 0xD800 and
    // consumes three bytes.
    if (nValue >= nMinimum && nValue <= kLastCodePoint && !IsSurrogate(nValue)) *pCodePoint = nValue;
    return nLength;
}

int IsUtf8Text(const char* pText, size_t nLength)
{
    if (!pText) return 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(pText);
    const unsigned char* pEnd = p + nLength;
    int bMultiByte = 0;
    while (p < pEnd) {
        if (*p < 0x80) {
            ++p;
            continue;
        }
        uint32_t nCodePoint = 0;
        p += DecodeUtf8(p, pEnd, &nCodePoint);
        // C1 controls are no text: "Â€" in code page 1252 reads as U+0080.
        if (nCodePoint == kInvalidCodePoint || IsC1Control(nCodePoint)) return 0;
        bMultiByte = 1;
    }
    // Pure ASCII answers 0, since such text reads the same in either encoding.
    return bMultiByte;
}

std::string Utf8ToCodePage1252(const char* pText, size_t nLength, std::vector<size_t>* pOffsets)
{
    std::string out;
    if (pOffsets) pOffsets->clear();
    if (!pText) nLength = 0;
    out.reserve(nLength);
    const unsigned char* pStart = reinterpret_cast<const unsigned char*>(pText);
    const unsigned char* p = pStart;
    const unsigned char* pEnd = p + nLength;
    while (p < pEnd) {
        if (pOffsets) pOffsets->push_back(static_cast<size_t>(p - pStart));
        uint32_t nCodePoint = 0;
        int nUsed = DecodeUtf8(p, pEnd, &nCodePoint);
        // Only the first byte is copied, and decoding restarts one byte on whatever nUsed was. So
        // each byte of ED A0 80 passes through as itself.
        if (nCodePoint == kInvalidCodePoint) {
            out += static_cast<char>(*p++);
            continue;
        }
        out += NarrowToCodePage1252(nCodePoint);
        p += nUsed;
    }
    // The offsets end up one longer than the result: "aé" as 61 C3 A9 gives "a\xE9" with offsets
    // 0, 1, 3.
    if (pOffsets) pOffsets->push_back(nLength);
    return out;
}

std::string CodePage1252ToUtf8(const char* pText, size_t nLength)
{
    std::string out;
    if (!pText) return out;
    out.reserve(nLength);
    // Each byte becomes one to three UTF-8 bytes; 0x80 becomes E2 82 AC, so the reserve is only a
    // lower bound.
    for (size_t i = 0; i < nLength; ++i)
        AppendUtf8(&out, CodePage1252ToCodePoint(static_cast<unsigned char>(pText[i])));
    return out;
}

std::string Utf16LeToCodePage1252(const uint8_t* pBytes, size_t nUnits)
{
    std::string out;
    if (!pBytes) return out;
    out.reserve(nUnits);
    // The table lacks both kInvalidCodePoint and every code point from 0x10000 on, so both narrow
    // to '?'.
    for (size_t i = 0; i < nUnits;) out += NarrowToCodePage1252(NextUtf16(pBytes, nUnits, &i));
    return out;
}

std::string Utf16LeToUtf8(const uint8_t* pBytes, size_t nUnits)
{
    std::string out;
    if (!pBytes) return out;
    out.reserve(nUnits);
    for (size_t i = 0; i < nUnits;) {
        uint32_t nCodePoint = NextUtf16(pBytes, nUnits, &i);
        AppendUtf8(&out, nCodePoint == kInvalidCodePoint ? kUnicodeReplacement : nCodePoint);
    }
    return out;
}

std::string Utf8ToUtf16Le(const char* pText, size_t nLength)
{
    std::string out;
    if (!pText) return out;
    out.reserve(2 * nLength);
    const unsigned char* p = reinterpret_cast<const unsigned char*>(pText);
    const unsigned char* pEnd = p + nLength;
    while (p < pEnd) {
        uint32_t nCodePoint = 0;
        int nUsed = DecodeUtf8(p, pEnd, &nCodePoint);
        if (nCodePoint == kInvalidCodePoint) {
            // A malformed byte is widened through the code page, so 0x80 gives U+20AC, written as
            // AC 20.
            AppendUtf16Le(&out, CodePage1252ToCodePoint(*p++));
            continue;
        }
        AppendUtf16Le(&out, nCodePoint);
        p += nUsed;
    }
    return out;
}

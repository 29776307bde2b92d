#include "platform/TextCodePage1252.h"

namespace {

// Code page 1252 codes 0x80..0x9F and the code points they stand for (0: unused code).
const unsigned short kHighCodes[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Decodes one UTF-8 sequence at pText; answers its length in bytes (at least
// 1) and the code point, or 0xFFFFFFFF for a malformed sequence.
int DecodeUtf8(const unsigned char* pText, unsigned int* pCodePoint)
{
    unsigned int c = pText[0];
    int nLength = 0;
    unsigned int nMin = 0;
    if (c < 0x80) {
        *pCodePoint = c;
        return 1;
    } else if ((c & 0xE0) == 0xC0) {
        nLength = 2;
        c &= 0x1F;
        nMin = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        nLength = 3;
        c &= 0x0F;
        nMin = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        nLength = 4;
        c &= 0x07;
        nMin = 0x10000;
    } else {
        *pCodePoint = 0xFFFFFFFFu;
        return 1;
    }
    for (int i = 1; i < nLength; ++i) {
        if ((pText[i] & 0xC0) != 0x80) {
            // Stop before the byte that breaks the sequence (it may be the terminator).
            *pCodePoint = 0xFFFFFFFFu;
            return i;
        }
        c = (c << 6) | (pText[i] & 0x3Fu);
    }
    *pCodePoint = (c < nMin || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) ? 0xFFFFFFFFu : c;
    return nLength;
}

} // namespace

int CodePointToCodePage1252(unsigned int nCodePoint)
{
    if (nCodePoint < 0x80 || (nCodePoint >= 0xA0 && nCodePoint <= 0xFF)) return static_cast<int>(nCodePoint);
    for (int i = 0; i < 32; ++i) {
        if (kHighCodes[i] != 0 && kHighCodes[i] == nCodePoint) return 0x80 + i;
    }
    return 0;
}

std::string NarrowUtf8ToCodePage1252(const char* pszUtf8, int* pCursor)
{
    std::string out;
    int nCursorIn = pCursor ? *pCursor : 0;
    int nCursorOut = 0;
    int nCharacters = 0;
    if (pszUtf8) {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(pszUtf8);
        while (*p) {
            unsigned int nCodePoint = 0;
            p += DecodeUtf8(p, &nCodePoint);
            int nCode = nCodePoint == 0xFFFFFFFFu ? 0 : CodePointToCodePage1252(nCodePoint);
            if (nCode >= 32 && nCode != 127)
                out.push_back(static_cast<char>(static_cast<unsigned char>(nCode)));
            ++nCharacters;
            if (nCharacters <= nCursorIn) nCursorOut = static_cast<int>(out.size());
        }
    }
    if (pCursor) *pCursor = nCursorOut;
    return out;
}

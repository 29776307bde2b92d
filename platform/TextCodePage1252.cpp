/*
 * Narrows UTF-8 text to code page 1252 one decoded character at a time. Each code point goes
 * through CodePointToCodePage1252, which refuses C1 controls and codes the table lacks, and only
 * printable results are kept. A cursor counted in input characters is carried along to the
 * matching output position.
 */
#include "platform/TextCodePage1252.h"

#include "core/CodePage1252.h"

#include <cstring>

namespace {

constexpr int kFirstPrintable = 32;
constexpr int kDelete = 127;

} // namespace

int CodePointToCodePage1252(unsigned int nCodePoint)
{
    // C1 controls are no input, though the table keeps the unused codes.
    if (nCodePoint >= 0x80 && nCodePoint <= 0x9F) return 0;
    const int nCode = CodePage1252FromCodePoint(nCodePoint);
    return nCode < 0 ? 0 : nCode;
}

std::string NarrowUtf8ToCodePage1252(const char* pszUtf8, int* pCursor)
{
    std::string out;
    int nCursorIn = pCursor ? *pCursor : 0;
    int nCursorOut = 0;
    int nCharacters = 0;
    if (pszUtf8) {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(pszUtf8);
        const unsigned char* pEnd = p + std::strlen(pszUtf8);
        while (p < pEnd) {
            uint32_t nCodePoint = 0;
            p += DecodeUtf8(p, pEnd, &nCodePoint);
            int nCode = nCodePoint == kInvalidCodePoint ? 0 : CodePointToCodePage1252(nCodePoint);
            if (nCode >= kFirstPrintable && nCode != kDelete)
                out.push_back(static_cast<char>(static_cast<unsigned char>(nCode)));
            ++nCharacters;
            // Example: "a", a control character and "b" with cursor 3 give "ab" and cursor 2. A
            // cursor of 0 or less gives 0, and one past the end gives the output length.
            if (nCharacters <= nCursorIn) nCursorOut = static_cast<int>(out.size());
        }
    }
    if (pCursor) *pCursor = nCursorOut;
    return out;
}

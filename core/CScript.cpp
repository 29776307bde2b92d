/*
 * Loads script text from a file or from bytes, turns it into a zero-terminated code page 1252
 * buffer, and splits it into tokens for the script readers. LoadScript and LoadFromBytes both go
 * through LoadContent, which unscrambles keyed content that lacks the plain header, and then
 * through SetTextFromContent, which recognises UTF-16LE and UTF-8. Readers pass a position pointer
 * and an end pointer to ScanToken and the functions built on it, which move the position past what
 * they consumed. Writing goes the other way: lines end in CR LF and WriteScript stores the whole
 * text.
 */
#include "core/CScript.h"

#include "core/CLogFile.h"
#include "core/CStr.h"
#include "core/CodePage1252.h"
#include "core/SafeFileWrite.h"
#include "core/StrUtil.h"
#include "core/WholeFileRead.h"

#include <cassert>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// A lone CR is not a separator; a lone LF counts through the rule in SeparatorAt.
const char* const kDefaultSeparators[] = {"\r\n", " ", "\t", ","};
constexpr int kDefaultSeparatorCount = 4;
constexpr int kMaxSeparatorLength = 4;
constexpr size_t kPlainHeaderLength = sizeof(CScript::kPlainHeader) - 1;
const char kLineEnd[] = "\r\n";
constexpr int kLineEndLength = 2;
const unsigned char kUtf8Mark[] = {0xEF, 0xBB, 0xBF};
constexpr size_t kUtf8MarkLength = sizeof(kUtf8Mark);

const unsigned char kUtf16Mark[] = {0xFF, 0xFE};
constexpr size_t kUtf16MarkLength = sizeof(kUtf16Mark);

bool StartsWith(const uint8_t* pData, size_t nSize, const unsigned char* pPrefix, size_t nPrefix)
{
    // The size is checked first, so a prefix longer than the data never matches and nothing past
    // the data is read.
    return nSize >= nPrefix && std::memcmp(pData, pPrefix, nPrefix) == 0;
}

// The plain header, also behind the mark of a UTF-8 or UTF-16 text (a plain
// file saved by another program).
bool HasPlainHeader(const uint8_t* pData, size_t nSize)
{
    const unsigned char* pHeader = reinterpret_cast<const unsigned char*>(CScript::kPlainHeader);
    if (StartsWith(pData, nSize, pHeader, kPlainHeaderLength)) return true;
    if (StartsWith(pData, nSize, kUtf8Mark, kUtf8MarkLength))
        return StartsWith(pData + kUtf8MarkLength, nSize - kUtf8MarkLength, pHeader, kPlainHeaderLength);
    // The size check keeps every header unit read below inside the data.
    if (!StartsWith(pData, nSize, kUtf16Mark, kUtf16MarkLength) ||
        nSize < kUtf16MarkLength + 2 * kPlainHeaderLength)
        return false;
    // Each header character must appear as its byte followed by a zero byte, as UTF-16LE stores
    // these characters.
    for (size_t i = 0; i < kPlainHeaderLength; ++i) {
        const uint8_t* pUnit = pData + kUtf16MarkLength + 2 * i;
        if (pUnit[0] != pHeader[i] || pUnit[1] != 0) return false;
    }
    return true;
}

} // namespace

void CScript::Log(const char* pszFormat, ...) const
{
    if (!m_pLog) return;
    va_list args;
    va_start(args, pszFormat);
    const std::string line = FormatToString(pszFormat, args);
    va_end(args);
    m_pLog->Write(line.c_str());
}

int CScript::LoadScript(const char* pszPath, const char* pKey, int nKeyLength)
{
    Log("LoadScript - tyring to load \"%s\"\n", pszPath ? pszPath : "");
    // Earlier text is dropped first, so a failed load leaves the script empty.
    m_text.clear();
    m_bWide = 0;
    m_source.clear();
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(pszPath, kMaxFileBytes, &bytes)) {
        Log("LoadScript - loading failed\n");
        return 0;
    }
    return LoadContent(bytes.data(), bytes.size(), pKey, nKeyLength, pszPath);
}

int CScript::LoadFromBytes(const uint8_t* pData, size_t nSize, const char* pKey, int nKeyLength)
{
    return LoadContent(pData, nSize, pKey, nKeyLength, nullptr);
}

std::string CScript::DescribeSource() const
{
    return m_source.empty() ? std::string() : " in \"" + m_source + "\"";
}

int CScript::IsInText(const char* p) const
{
    const char* pText = GetText();
    return pText && p && p >= pText && p <= GetTextEnd();
}

int CScript::LoadContent(const uint8_t* pData, size_t nSize, const char* pKey, int nKeyLength,
                         const char* pszSource)
{
    m_text.clear();
    m_bWide = 0;
    m_source = pszSource ? pszSource : "";
    // Null data counts as empty, and StartsWith then matches nothing without touching the pointer.
    if (!pData) nSize = 0;
    if (static_cast<int64_t>(nSize) > kMaxFileBytes) {
        Log("LoadScript - loading failed\n");
        return 0;
    }
    const bool bHasKey = pKey && nKeyLength > 0;
    const bool bPlain = HasPlainHeader(pData, nSize);
    // Content with the plain header is taken as text even when a key is given, and the header
    // stays part of the text.
    if (bHasKey && !bPlain) {
        // The content is the scrambled key followed by the text; a file no
        // longer than the key holds no text and cannot pass the key check.
        std::vector<uint8_t> plain(nSize);
        int nPlain = -1;
        // With an 8-byte key and 8 bytes of content, nPlain stays -1 and the load fails.
        if (nSize > static_cast<size_t>(nKeyLength))
            nPlain = m_cipher.Transform(CScriptCipher::kUnscramble, pData, static_cast<int>(nSize),
                                        plain.data(), reinterpret_cast<const uint8_t*>(pKey), nKeyLength);
        if (nPlain < 0) {
            Log("LoadScript - loading NOT successful! (decrypting)\n");
            return 0;
        }
        SetTextFromContent(plain.data(), static_cast<size_t>(nPlain));
        Log("LoadScript - loading successful %d chars read, crypted = %d\n", nPlain, 1);
        // The count is of decrypted bytes before any UTF conversion, so it can differ from the
        // text length.
        return nPlain;
    }
    SetTextFromContent(pData, nSize);
    Log("LoadScript - loading successful %d chars read, crypted = %d\n", static_cast<int>(nSize), 0);
    return static_cast<int>(nSize);
}

void CScript::SetTextFromContent(const uint8_t* pContent, size_t nSize)
{
    m_bWide = 0;
    if (StartsWith(pContent, nSize, kUtf16Mark, kUtf16MarkLength)) {
        // UTF-16LE, narrowed by the code page's table; an odd last byte is no character.
        SetText(Utf16LeToCodePage1252(pContent + kUtf16MarkLength, (nSize - kUtf16MarkLength) / 2));
        m_bWide = 1;
        return;
    }
    const bool bMarked = StartsWith(pContent, nSize, kUtf8Mark, kUtf8MarkLength);
    const char* pText = reinterpret_cast<const char*>(pContent) + (bMarked ? kUtf8MarkLength : 0);
    const size_t nLength = nSize - (bMarked ? kUtf8MarkLength : 0);
    // Text saved by other programs as UTF-8 (marked, or recognised by its
    // sequences) is turned into the engine's code page.
    if (bMarked || IsUtf8Text(pText, nLength)) {
        Log("LoadScript - UTF-8 text converted to code page 1252%s\n", DescribeSource().c_str());
        SetText(Utf8ToCodePage1252(pText, nLength));
        return;
    }
    // Bytes that are neither marked nor UTF-8 are kept unchanged.
    SetText(nLength > 0 ? std::string(pText, nLength) : std::string());
}

// A zero always follows the text, so even empty content leaves a one-byte buffer.
void CScript::SetText(const std::string& text)
{
    m_text.assign(text.begin(), text.end());
    m_text.push_back(0);
}

// Returns the length of the first listed separator that starts at p, or 0. Null and empty entries
// are skipped, and only a separator's first four characters count.
int CScript::SeparatorAt(const char* p, const char* pEnd, const char* const* ppSeparators, int nSeparators)
{
    for (int i = 0; i < nSeparators; ++i) {
        const char* pszSeparator = ppSeparators[i];
        if (!pszSeparator) continue;
        int nLength = 0;
        while (nLength < kMaxSeparatorLength && pszSeparator[nLength]) ++nLength;
        if (nLength == 0) continue;
        if (pEnd - p >= nLength && std::memcmp(p, pszSeparator, static_cast<size_t>(nLength)) == 0)
            return nLength;
        // Wherever CR LF ends a line, a lone LF (as other systems save text) does too.
        if (*p == '\n' && nLength == kLineEndLength &&
            std::memcmp(pszSeparator, kLineEnd, kLineEndLength) == 0)
            return 1;
    }
    return 0;
}

// Skips separators and // comments, then takes characters up to the next separator. On success the
// position is left on that separator, not past it, and the next scan skips it.
int CScript::ScanToken(const char** ppPos, const char* pEnd, const char* const* ppSeparators, int nSeparators,
                       const char** ppStart, int* pLength)
{
    assert(ppPos);
    if (!ppSeparators) {
        ppSeparators = kDefaultSeparators;
        nSeparators = kDefaultSeparatorCount;
    }
    const char* p = *ppPos;
    // A null position or end, or no text left, returns 0 without moving.
    if (!p || !pEnd || p >= pEnd) return 0;
    // Separators and comments before the token.
    while (p < pEnd) {
        int nSeparator = SeparatorAt(p, pEnd, ppSeparators, nSeparators);
        if (nSeparator > 0) {
            p += nSeparator;
        } else if (pEnd - p >= 2 && p[0] == '/' && p[1] == '/') {
            const void* pLineEnd = std::memchr(p, '\n', static_cast<size_t>(pEnd - p));
            // A comment with no LF after it consumes the rest of the text.
            p = pLineEnd ? static_cast<const char*>(pLineEnd) + 1 : pEnd;
        } else {
            break;
        }
    }
    const char* pStart = p;
    while (p < pEnd && SeparatorAt(p, pEnd, ppSeparators, nSeparators) == 0) ++p;
    // In "a b", "b" has nothing behind it, so the scan returns 0 with the position at the end: a
    // last token needs a separator after it.
    if (p >= pEnd) {
        // No token, or one without a separator behind it: the end of the text.
        *ppPos = pEnd;
        return 0;
    }
    *ppPos = p;
    *ppStart = pStart;
    *pLength = static_cast<int>(p - pStart);
    // Counts every successful scan over the script's whole life.
    ++m_nTokenCount;
    return 1;
}

const char* CScript::ReadToken(char* pBuffer, int nBufferSize, const char** ppPos, const char* pEnd,
                               const char* const* ppSeparators, int nSeparators)
{
    assert(pBuffer && nBufferSize > 0);
    if (pBuffer && nBufferSize > 0) pBuffer[0] = 0;
    const char* pStart = nullptr;
    int nLength = 0;
    if (!ScanToken(ppPos, pEnd, ppSeparators, nSeparators, &pStart, &nLength)) return nullptr;
    // Without a buffer, only the token's start is returned.
    if (!pBuffer || nBufferSize <= 0) return pStart;
    int nCopy = nLength;
    // A 10-character token in an 8-byte buffer is cut to 7 characters plus the zero, and a line is
    // logged.
    if (nCopy > nBufferSize - 1) {
        nCopy = nBufferSize - 1;
        Log("ReadToken - token of %d chars cut to %d chars\n", nLength, nCopy);
    }
    std::memcpy(pBuffer, pStart, static_cast<size_t>(nCopy));
    pBuffer[nCopy] = 0;
    return pStart;
}

const char* CScript::FindToken(const char* pszName, const char** ppPos, const char* pEnd)
{
    if (!pszName) return nullptr;
    const size_t nNameLength = std::strlen(pszName);
    const char* pStart = nullptr;
    int nLength = 0;
    // Uses the default separators. On a match the position stays just after the name; without one
    // it ends at the text end.
    while (ScanToken(ppPos, pEnd, nullptr, 0, &pStart, &nLength))
        if (static_cast<size_t>(nLength) == nNameLength && std::memcmp(pStart, pszName, nNameLength) == 0)
            return pStart;
    return nullptr;
}

int CScript::GetBraceKind(const char* pszToken)
{
    // Only one-character tokens count: "{" gives -1 and "}" gives 1.
    if (!pszToken || pszToken[0] == 0 || pszToken[1] != 0) return 0;
    if (pszToken[0] == '{') return -1;
    if (pszToken[0] == '}') return 1;
    return 0;
}

// "{" subtracts one and "}" adds one until the sum is back at zero. For "{ a { b } } c" the sum
// runs -1, -1, -2, -2, -1, 0, so the range goes from after the first "{" to after the last "}". A
// first token that is not a brace yields an empty range behind it.
int CScript::GetNextBlock(CRange* pRange, const char** ppPos, const char* pEnd)
{
    assert(pRange && ppPos);
    // Summed in 64 bits: a text of nothing but braces cannot overflow it.
    int64_t nSum = 0;
    bool bFirst = true;
    const char* pStart = nullptr;
    int nLength = 0;
    while (ScanToken(ppPos, pEnd, nullptr, 0, &pStart, &nLength)) {
        if (nLength == 1 && pStart[0] == '{') --nSum;
        if (nLength == 1 && pStart[0] == '}') ++nSum;
        if (bFirst) {
            pRange->pStart = *ppPos;
            bFirst = false;
        }
        if (nSum == 0) {
            pRange->pEnd = *ppPos;
            return 1;
        }
    }
    // A positive sum means a "}" came before its "{"; a negative one means the text ended inside a
    // block.
    if (nSum != 0) {
        Log(nSum > 0 ? "GetNextBlock - ERROR: block begin expected!\n"
                     : "GetNextBlock - ERROR: block end expected!\n");
        // Name the file when the text read is the one loaded from it.
        if (IsInText(*ppPos) && !m_source.empty())
            Log("GetNextBlock - the block stands in \"%s\"\n", m_source.c_str());
        return 0;
    }
    // A text with no tokens left gives an empty range at the position, and counts as success.
    pRange->pStart = *ppPos;
    pRange->pEnd = *ppPos;
    return 1;
}

int CScript::ReadVector(CVector3* pVector, const char** ppPos, const char* pEnd)
{
    assert(pVector);
    float afValues[3];
    for (float& fValue : afValues) {
        const char* pStart = nullptr;
        int nLength = 0;
        if (!ScanToken(ppPos, pEnd, nullptr, 0, &pStart, &nLength)) return 0;
        // An overlong number is refused rather than cut, so a digit is never silently lost.
        if (nLength > kMaxNumberLength) {
            Log("ReadVector - number of %d chars refused\n", nLength);
            return 0;
        }
        char szNumber[kMaxNumberLength + 1];
        std::memcpy(szNumber, pStart, static_cast<size_t>(nLength));
        szNumber[nLength] = 0;
        // atof gives 0 for text that is not a number, so "abc" is read as 0.
        fValue = static_cast<float>(std::atof(szNumber));
        // A value such as "1e999" overflows float to infinity and is refused.
        if (!std::isfinite(fValue)) {
            Log("ReadVector - number \"%s\" out of range\n", szNumber);
            return 0;
        }
    }
    // The vector changes only when all three numbers were read.
    pVector->Set(afValues[0], afValues[1], afValues[2]);
    return 1;
}

void CScript::WriteIndentedLine(CStr* pText, const char* pszLine, int nDepth)
{
    assert(pText);
    if (!pText) return;
    int nLineLength = StrLength(pszLine);
    int nTabs = nDepth > 0 ? nDepth : 0;
    // Grow geometrically: scene texts are built line by line and can be long.
    int nNeeded = pText->GetLength() + nTabs + nLineLength + 3;
    if (nNeeded > pText->GetCapacity()) {
        int nDoubled = pText->GetCapacity() * 2;
        pText->Reserve(nNeeded > nDoubled ? nNeeded : nDoubled);
    }
    std::string line;
    WriteIndentedLine(&line, pszLine, nDepth);
    *pText += line.c_str();
}

void CScript::WriteIndentedLine(std::string* pText, const char* pszLine, int nDepth)
{
    assert(pText);
    if (!pText) return;
    pText->append(static_cast<size_t>(nDepth > 0 ? nDepth : 0), '\t');
    if (pszLine) pText->append(pszLine);
    pText->append("\r\n");
}

void CScript::FormatVector(CStr* pText, const CVector3& vector)
{
    assert(pText);
    if (!pText) return;
    std::string text;
    for (int i = 0; i < 3; ++i) {
        float fValue = vector.At(i);
        // Zero without its sign (adding 0 turns -0 into +0); not finite as 0.
        if (!std::isfinite(fValue)) fValue = 0.0f;
        fValue += 0.0f;
        char szNumber[64];
        double dValue = static_cast<double>(fValue);
        // Whole values get no decimals: 2 prints "2" and 0.25 prints "0.25000", so (1, -0, 0.25)
        // becomes "1, 0, 0.25000".
        std::snprintf(szNumber, sizeof(szNumber), dValue == std::floor(dValue) ? "%.0f" : "%.5f", dValue);
        if (i > 0) text += ", ";
        text += szNumber;
    }
    pText->Set(text.c_str(), static_cast<int>(text.size()));
}

int CScript::WriteScript(const char* pszPath, const char* pszText)
{
    const size_t nLength = pszText ? std::strlen(pszText) : 0;
    // A text longer than INT32_MAX is refused, so the int count returned cannot overflow.
    if (nLength > static_cast<size_t>(INT32_MAX) || !WriteFileSafely(pszPath, pszText, nLength)) {
        Log("WriteScript - writing failed\n");
        return 0;
    }
    Log("WriteScript - writing successful %d chars written\n", static_cast<int>(nLength));
    return static_cast<int>(nLength);
}

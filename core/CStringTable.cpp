#include "core/CStringTable.h"

#include <cstring>

int CStringTable::LoadStrings(const char* pszPath)
{
    // An empty file loads (with no text) and is reported as giving no entry.
    LoadScript(pszPath, nullptr, 0);
    return GetText() ? ParseEntries() : 0;
}

int CStringTable::LoadStringsFromBytes(const uint8_t* pData, size_t nSize)
{
    LoadFromBytes(pData, nSize, nullptr, 0);
    return GetText() ? ParseEntries() : 0;
}

namespace {

// The text between "{" and "}": blanks and tabs before the "}" and the one
// line end (CR LF, or LF as other systems save it) before them are no part of it.
const char* TrimTextEnd(const char* pTextStart, const char* pTextEnd)
{
    while (pTextEnd > pTextStart && (pTextEnd[-1] == ' ' || pTextEnd[-1] == '\t')) --pTextEnd;
    if (pTextEnd - pTextStart >= 2 && pTextEnd[-2] == '\r' && pTextEnd[-1] == '\n') return pTextEnd - 2;
    if (pTextEnd > pTextStart && pTextEnd[-1] == '\n') return pTextEnd - 1;
    return pTextEnd;
}

// The text with every lone LF made CR LF, so that a file saved with LF line
// ends gives the same texts as one saved with CR LF.
std::string WithCrLfLines(const char* pStart, const char* pEnd)
{
    std::string text;
    text.reserve(static_cast<size_t>(pEnd - pStart));
    for (const char* p = pStart; p < pEnd; ++p) {
        if (*p == '\n' && (p == pStart || p[-1] != '\r')) text += '\r';
        text += *p;
    }
    return text;
}

} // namespace

int CStringTable::ParseEntries()
{
    const char* pPos = GetText();
    const char* pEnd = GetTextEnd();
    char szName[kTokenBufferSize];
    char szToken[kTokenBufferSize];
    const int nBefore = GetCount();
    while (pPos < pEnd) {
        if (!ReadToken(szName, sizeof(szName), &pPos, pEnd)) break;
        if (!ReadToken(szToken, sizeof(szToken), &pPos, pEnd)) break;
        if (GetBraceKind(szToken) != -1) continue; // a stray name and the token after it
        const char* pTextStart = ReadToken(szToken, sizeof(szToken), &pPos, pEnd);
        const char* pClose = pTextStart;
        while (pClose && GetBraceKind(szToken) != 1)
            pClose = ReadToken(szToken, sizeof(szToken), &pPos, pEnd);
        if (!pClose) {
            Log("LoadStrings - ERROR: \"}\" missing after \"%s\"%s\n", szName, DescribeSource().c_str());
            break;
        }
        if (pClose == pTextStart) continue; // an empty block
        m_entries.push_back(CEntry{szName, WithCrLfLines(pTextStart, TrimTextEnd(pTextStart, pClose))});
    }
    if (GetCount() == nBefore) Log("LoadStrings - WARNING: no entry found%s\n", DescribeSource().c_str());
    return GetCount();
}

const char* CStringTable::GetExactString(const char* pszKey) const
{
    if (!pszKey) return nullptr;
    for (const CEntry& entry : m_entries)
        if (entry.name == pszKey) return entry.text.c_str();
    return nullptr;
}

const char* CStringTable::GetString(const char* pszKey) const
{
    if (const char* pszExact = GetExactString(pszKey)) return pszExact;
    if (!pszKey) return nullptr;
    for (const CEntry& entry : m_entries)
        if (std::strstr(pszKey, entry.name.c_str())) return entry.text.c_str();
    return nullptr;
}

const char* CStringTable::GetName(int i) const
{
    return i >= 0 && i < GetCount() ? m_entries[static_cast<size_t>(i)].name.c_str() : nullptr;
}

const char* CStringTable::GetTextAt(int i) const
{
    return i >= 0 && i < GetCount() ? m_entries[static_cast<size_t>(i)].text.c_str() : nullptr;
}

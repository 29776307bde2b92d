#include "core/CValueScript.h"

#include "core/CScriptCipher.h"
#include "core/SafeFileWrite.h"
#include "core/StrUtil.h"
#include "core/WholeFileRead.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

// The process-wide key; constant-initialised, so it is usable at any time.
char s_szScriptKey[17] = {};

const char kNewline[] = "\r\n";

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '='; }

// Walks a text once, answering the positions of the "[" characters that start
// a section: those with no "=" between them and the preceding line feed.
class CSectionScanner {
public:
    explicit CSectionScanner(const std::string& text) : m_text(text) {}

    // The next section start at or behind the scan position, or npos.
    size_t Next()
    {
        while (m_nPos < m_text.size()) {
            char c = m_text[m_nPos++];
            if (c == '\n')
                m_bEqualsSeen = false;
            else if (c == '=')
                m_bEqualsSeen = true;
            else if (c == '[' && !m_bEqualsSeen)
                return m_nPos - 1;
        }
        return std::string::npos;
    }
    // Next start at or behind nFrom (nFrom is never before the scan position's line).
    size_t NextFrom(size_t nFrom)
    {
        size_t nStart;
        do nStart = Next();
        while (nStart != std::string::npos && nStart < nFrom);
        return nStart;
    }

private:
    const std::string& m_text;
    size_t m_nPos = 0;
    bool m_bEqualsSeen = false;
};

// Where a section's text lies: from its "[" to the next section start (or the
// end of the text). Found afresh each time from the text itself.
struct SSectionExtent {
    size_t nStart = std::string::npos;
    size_t nBodyStart = 0;
    size_t nEnd = 0;
    bool IsFound() const { return nStart != std::string::npos; }
};

SSectionExtent FindSection(const std::string& text, const std::string& bracketed)
{
    SSectionExtent extent;
    CSectionScanner scanner(text);
    for (size_t nAt = scanner.Next(); nAt != std::string::npos; nAt = scanner.Next()) {
        if (text.compare(nAt, bracketed.size(), bracketed) != 0) continue;
        extent.nStart = nAt;
        extent.nBodyStart = nAt + bracketed.size();
        size_t nNext = scanner.NextFrom(extent.nBodyStart);
        extent.nEnd = nNext == std::string::npos ? text.size() : nNext;
        break;
    }
    return extent;
}

// Puts the section text in place of the section's old text, or appends it.
void PutSection(std::string* pText, const std::string& bracketed, const std::string& section)
{
    SSectionExtent extent = FindSection(*pText, bracketed);
    if (extent.IsFound()) {
        pText->replace(extent.nStart, extent.nEnd - extent.nStart, section);
        return;
    }
    // A last line without its line end would swallow the section start.
    if (!pText->empty() && pText->back() != '\n') *pText += kNewline;
    *pText += section;
}

// Scrambles the whole text with the value-script key; 0 when it cannot.
int Encipher(std::string* pText)
{
    const int nKeyLength = StrLength(s_szScriptKey);
    if (static_cast<long long>(pText->size()) + nKeyLength > 0x7FFFFFFF) return 0;
    std::string scrambled(pText->size() + static_cast<size_t>(nKeyLength), '\0');
    CScriptCipher cipher;
    if (cipher.Transform(CScriptCipher::kScramble, pText->data(), static_cast<int>(pText->size()),
                         &scrambled[0], s_szScriptKey, nKeyLength) < 0)
        return 0;
    pText->swap(scrambled);
    return 1;
}

// Drops the characters that would end a quoted value or its line.
std::string StripLineBreakers(const char* pszText)
{
    std::string out;
    for (const char* p = pszText ? pszText : ""; *p; ++p) {
        if (*p != '"' && *p != '\r' && *p != '\n') out += *p;
    }
    return out;
}

// A value written unquoted must read back as itself: one non-empty token.
bool NeedsQuotes(const std::string& text)
{
    if (text.empty()) return true;
    for (char c : text) {
        if (IsSeparator(c)) return true;
    }
    return false;
}

bool IsRegularOrMissing(const char* pszFile, bool* pbMissing)
{
    std::error_code error;
    std::filesystem::file_status status = std::filesystem::status(pszFile, error);
    *pbMissing = status.type() == std::filesystem::file_type::not_found;
    return *pbMissing || status.type() == std::filesystem::file_type::regular;
}

int CreateWithHeader(const char* pszFile)
{
    std::error_code error;
    std::filesystem::path parent = std::filesystem::path(pszFile).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, error);
    std::string content = std::string(kValueScriptHeader) + kNewline + kNewline;
    return WriteFileSafely(pszFile, content.data(), content.size());
}

} // namespace

void SetScriptKey(const char* pszKey)
{
    int nLength = StrLength(pszKey);
    if (!pszKey || nLength >= 17 || nLength % 2 != 0) return;
    std::memset(s_szScriptKey, 0, sizeof(s_szScriptKey));
    std::memcpy(s_szScriptKey, pszKey, static_cast<size_t>(nLength));
}

const char* GetScriptKey() { return s_szScriptKey; }

CValueScript::CValueScript() : m_name("Err::NoName") { m_entries.InitPreallocated(1, 1); }

CValueScript::~CValueScript() { RemoveAll(); }

void CValueScript::RemoveAll()
{
    for (CValueEntry* pEntry : m_entries) delete pEntry;
    m_entries.RemoveAll();
}

int CValueScript::ReadFile(const char* pszFile, std::string* pText, int* pbEnciphered)
{
    if (pbEnciphered) *pbEnciphered = 0;
    if (!pszFile || !*pszFile || !pText) return 0;
    bool bMissing = false;
    if (!IsRegularOrMissing(pszFile, &bMissing)) return 0;
    if (bMissing && !CreateWithHeader(pszFile)) return 0;

    std::string bytes;
    if (!ReadWholeFile(pszFile, kMaxFileSize, &bytes)) return 0;
    if (!bytes.empty() && bytes.find(kValueScriptHeader) == std::string::npos) {
        const int nKeyLength = StrLength(s_szScriptKey);
        if (static_cast<long long>(bytes.size()) <= nKeyLength) return 0;
        CScriptCipher cipher;
        int nLength = cipher.Transform(CScriptCipher::kUnscramble, bytes.data(),
                                       static_cast<int>(bytes.size()), &bytes[0], s_szScriptKey, nKeyLength);
        if (nLength < 0) return 0;
        bytes.resize(static_cast<size_t>(nLength));
        if (pbEnciphered) *pbEnciphered = 1;
    }
    size_t nZero = bytes.find('\0');
    if (nZero != std::string::npos) bytes.resize(nZero);
    pText->swap(bytes);
    return 1;
}

int CValueScript::Load(const char* pszFile, const char* pszSection)
{
    m_name = pszSection ? pszSection : "";
    std::string text;
    if (!ReadFile(pszFile, &text, nullptr)) return 0;
    Parse(text.c_str(), pszSection);
    return 1;
}

int CValueScript::LoadAll(const char* pszFile, COwnedPtrList<CValueScript>* pList)
{
    std::string text;
    if (!pList || !ReadFile(pszFile, &text, nullptr)) return 0;
    CSectionScanner scanner(text);
    for (size_t nAt = scanner.Next(); nAt != std::string::npos;) {
        size_t nClose = text.find(']', nAt + 1);
        if (nClose == std::string::npos) break;
        std::string name = text.substr(nAt + 1, nClose - nAt - 1);
        CValueScript* pSection = new CValueScript();
        pSection->Parse(text.c_str(), name.c_str());
        pList->Add(pSection);
        nAt = scanner.NextFrom(nClose + 1);
    }
    return 1;
}

void CValueScript::Parse(const char* pszText, const char* pszName)
{
    m_name = pszName ? pszName : "";
    m_bLoaded = 1;
    const std::string text = pszText ? pszText : "";
    const std::string bracketed = std::string("[") + m_name.GetText() + "]";
    SSectionExtent extent = FindSection(text, bracketed);
    if (!extent.IsFound()) return;
    m_nBodyLength = static_cast<int>(extent.nEnd - extent.nBodyStart);

    size_t nLineStart = extent.nBodyStart;
    while (nLineStart < extent.nEnd) {
        size_t nLineEnd = text.find_first_of("\r\n", nLineStart);
        if (nLineEnd == std::string::npos || nLineEnd > extent.nEnd) nLineEnd = extent.nEnd;
        ParseLine(text.substr(nLineStart, nLineEnd - nLineStart));
        nLineStart = nLineEnd + 1;
    }
}

void CValueScript::ParseLine(const std::string& line)
{
    size_t nKey = 0;
    while (nKey < line.size() && IsSeparator(line[nKey])) ++nKey;
    size_t nKeyEnd = nKey;
    while (nKeyEnd < line.size() && !IsSeparator(line[nKeyEnd])) ++nKeyEnd;
    if (nKeyEnd == nKey) return;
    const std::string key = line.substr(nKey, nKeyEnd - nKey);
    // Written back as the line's first token, a "[" would start a section.
    if (key.find('[') != std::string::npos) return;

    // The quote is looked for behind the key, so that a key holding a double
    // quote reads back as it was written.
    size_t nQuote = line.find('"', nKeyEnd);
    if (nQuote != std::string::npos) {
        size_t nClose = line.find('"', nQuote + 1);
        if (nClose == std::string::npos) return;
        AddEntry(key.c_str(), line.substr(nQuote + 1, nClose - nQuote - 1).c_str(), 1);
        return;
    }
    size_t nValue = nKeyEnd;
    while (nValue < line.size() && IsSeparator(line[nValue])) ++nValue;
    size_t nValueEnd = nValue;
    while (nValueEnd < line.size() && !IsSeparator(line[nValueEnd])) ++nValueEnd;
    if (nValueEnd == nValue) return;
    AddEntry(key.c_str(), line.substr(nValue, nValueEnd - nValue).c_str(), 0);
}

CValueEntry* CValueScript::AddEntry(const char* pszKey, const char* pszText, int bQuoted)
{
    CValueEntry* pEntry = new CValueEntry();
    pEntry->m_key = pszKey;
    pEntry->m_text = pszText;
    pEntry->m_fValue = static_cast<float>(std::atof(pszText));
    pEntry->m_bQuoted = bQuoted;
    m_entries.AddTail(pEntry);
    return pEntry;
}

CListPos<CValueEntry*> CValueScript::Find(const char* pszKey) const
{
    for (CListPos<CValueEntry*> pos = m_entries.Begin(); pos.IsValid(); pos.Next()) {
        if (StrEqual(pos.Get()->m_key.GetText(), pszKey)) return pos;
    }
    return m_entries.End();
}

float CValueScript::GetValue(const char* pszKey, float fDefault)
{
    CListPos<CValueEntry*> pos = Find(pszKey);
    if (pos.IsValid()) return pos.Get()->m_fValue;
    CStr text;
    text.Format("%f", static_cast<double>(fDefault));
    AddEntry(pszKey, text.GetText(), 0)->m_fValue = fDefault;
    return fDefault;
}

const char* CValueScript::GetString(const char* pszKey, const char* pszDefault)
{
    CListPos<CValueEntry*> pos = Find(pszKey);
    if (pos.IsValid()) return pos.Get()->m_text.GetText();
    return AddEntry(pszKey, StripLineBreakers(pszDefault).c_str(), 1)->m_text.GetText();
}

void CValueScript::SetValue(const char* pszKey, float fValue)
{
    CStr text;
    text.Format("%f", static_cast<double>(fValue));
    CListPos<CValueEntry*> pos = Find(pszKey);
    CValueEntry* pEntry = pos.IsValid() ? pos.Get() : AddEntry(pszKey, text.GetText(), 0);
    pEntry->m_text = text;
    pEntry->m_fValue = fValue;
}

void CValueScript::SetString(const char* pszKey, const char* pszText)
{
    const std::string text = StripLineBreakers(pszText);
    CListPos<CValueEntry*> pos = Find(pszKey);
    if (!pos.IsValid()) {
        AddEntry(pszKey, text.c_str(), 1);
        return;
    }
    CValueEntry* pEntry = pos.Get();
    pEntry->m_text = text.c_str();
    pEntry->m_fValue = static_cast<float>(std::atof(text.c_str()));
    // An unquoted entry keeps its form unless the text would not read back.
    if (NeedsQuotes(text)) pEntry->m_bQuoted = 1;
}

std::string CValueScript::BuildSectionText() const
{
    std::string out = std::string("[") + m_name.GetText() + "]" + kNewline;
    for (const CValueEntry* pEntry : m_entries) {
        out += pEntry->m_key.GetText();
        out += " = ";
        if (pEntry->m_bQuoted) out += '"';
        out += pEntry->m_text.GetText();
        if (pEntry->m_bQuoted) out += '"';
        out += kNewline;
    }
    out += kNewline;
    return out;
}

int CValueScript::Save(const char* pszFile)
{
    if (!m_bLoaded) return 0;
    std::string text;
    int bEnciphered = 0;
    if (!ReadFile(pszFile, &text, &bEnciphered)) return 0;

    // An empty file counts as plain; without the header, what is written now
    // would read back as enciphered, so it gets the header a new file has.
    if (!bEnciphered && text.empty()) text = std::string(kValueScriptHeader) + kNewline + kNewline;

    const std::string bracketed = std::string("[") + m_name.GetText() + "]";
    const std::string section = BuildSectionText();
    PutSection(&text, bracketed, section);

    // A plain file stays plain only while the header occurs in it; the old
    // text of this section (or text behind a zero byte) may have held the
    // only occurrence.
    if (!bEnciphered && text.find(kValueScriptHeader) == std::string::npos) {
        text.insert(0, std::string(kValueScriptHeader) + kNewline);
    }

    if (bEnciphered && !Encipher(&text)) return 0;
    if (!WriteFileSafely(pszFile, text.data(), text.size())) return 0;
    m_nBodyLength = static_cast<int>(section.size() - bracketed.size());
    return 1;
}

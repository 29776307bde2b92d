#include "core/CValueScript.h"

#include "core/CLogFile.h"
#include "core/CScriptCipher.h"
#include "core/CodePage1252.h"
#include "core/SafeFileWrite.h"
#include "core/StrUtil.h"
#include "core/WholeFileRead.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace {

// The process-wide key; constant-initialised, so it is usable at any time.
char s_szScriptKey[17] = {};
// Where readers report damaged or converted files (null: standard error).
CLogFile* s_pLog = nullptr;

const char kNewline[] = "\r\n";
const char kUtf8Mark[] = "\xEF\xBB\xBF";
const char kUtf16Mark[] = "\xFF\xFE";
constexpr size_t kUtf16MarkLength = 2;
constexpr size_t kUtf8MarkLength = 3;

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '='; }
bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }
bool StartsWith(const std::string& text, const char* pszPrefix, size_t nLength)
{
    return text.size() >= nLength && text.compare(0, nLength, pszPrefix, nLength) == 0;
}

void Notice(const char* pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    const std::string line = FormatToString(pszFormat, args);
    va_end(args);
    if (s_pLog)
        s_pLog->Write(line.c_str());
    else
        std::fputs(line.c_str(), stderr);
}

// Walks a text once, answering the positions of the "[" characters that start
// a section: those with no "=" between them and the preceding line end (CR or
// LF, where the parser ends lines too, so that every line stands alone).
class CSectionScanner {
public:
    explicit CSectionScanner(const std::string& text) : m_text(text) {}

    // The next section start at or behind the scan position, or npos.
    size_t Next()
    {
        while (m_nPos < m_text.size()) {
            char c = m_text[m_nPos++];
            if (IsLineEnd(c))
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

// How the file's text is stored. Code page 1252 is the engine's own form;
// UTF-8 and UTF-16 come from other programs and are kept when saving.
enum EEncoding { kCodePage1252, kUtf8, kUtf16 };

// A file's text as Save edits it: code page 1252 or UTF-8 as stored (a UTF-8
// mark stays in it); UTF-16 is held as UTF-8 and turned back when written.
struct SFileText {
    std::string text;
    EEncoding nEncoding = kCodePage1252;
    int bEnciphered = 0;
};

// Deciphers bytes that lack the header; 0 when they cannot be.
int Decipher(std::string* pBytes)
{
    const int nKeyLength = StrLength(s_szScriptKey);
    if (static_cast<long long>(pBytes->size()) <= nKeyLength) return 0;
    CScriptCipher cipher;
    int nLength =
        cipher.Transform(CScriptCipher::kUnscramble, pBytes->data(), static_cast<int>(pBytes->size()),
                         &(*pBytes)[0], s_szScriptKey, nKeyLength);
    if (nLength < 0) return 0;
    pBytes->resize(static_cast<size_t>(nLength));
    return 1;
}

// UTF-16 text (marked) that holds the header is a plain file of another program.
bool TakeUtf16(const std::string& bytes, SFileText* pFile)
{
    if (!StartsWith(bytes, kUtf16Mark, kUtf16MarkLength)) return false;
    std::string text = Utf16LeToUtf8(reinterpret_cast<const uint8_t*>(bytes.data()) + kUtf16MarkLength,
                                     (bytes.size() - kUtf16MarkLength) / 2);
    if (text.find(kValueScriptHeader) == std::string::npos) return false;
    pFile->text.swap(text);
    pFile->nEncoding = kUtf16;
    return true;
}

// Reads, deciphers and classifies the file; with bNotices, damage and
// conversions are reported.
int ReadFileText(const char* pszFile, SFileText* pFile, bool bNotices)
{
    if (!pszFile || !*pszFile) return 0;
    bool bMissing = false;
    if (!IsRegularOrMissing(pszFile, &bMissing)) return 0;
    if (bMissing && !CreateWithHeader(pszFile)) return 0;

    std::string bytes;
    if (!ReadWholeFile(pszFile, CValueScript::kMaxFileSize, &bytes)) return 0;
    if (!TakeUtf16(bytes, pFile)) {
        if (!bytes.empty() && bytes.find(kValueScriptHeader) == std::string::npos) {
            if (!Decipher(&bytes)) return 0;
            pFile->bEnciphered = 1;
        }
        pFile->text.swap(bytes);
    }
    std::string& text = pFile->text;
    const size_t nZero = text.find('\0');
    if (nZero != std::string::npos) {
        if (bNotices) Notice("CValueScript - WARNING: \"%s\" ends at a zero byte\n", pszFile);
        text.resize(nZero);
    }
    if (pFile->nEncoding != kUtf16 &&
        (StartsWith(text, kUtf8Mark, kUtf8MarkLength) || IsUtf8Text(text.data(), text.size())))
        pFile->nEncoding = kUtf8;
    if (!bNotices) return 1;
    if (text.empty())
        Notice("CValueScript - WARNING: \"%s\" is empty\n", pszFile);
    else if (!IsLineEnd(text.back()))
        Notice("CValueScript - WARNING: \"%s\" ends in the middle of a line\n", pszFile);
    if (pFile->nEncoding != kCodePage1252)
        Notice("CValueScript - \"%s\": %s text converted to code page 1252\n", pszFile,
               pFile->nEncoding == kUtf8 ? "UTF-8" : "UTF-16");
    return 1;
}

// Code page 1252 text of part of the file's text, and back.
std::string ToCodePage(const SFileText& file, const std::string& part)
{
    return file.nEncoding == kCodePage1252 ? part : Utf8ToCodePage1252(part.data(), part.size());
}

std::string FromCodePage(const SFileText& file, const std::string& part)
{
    return file.nEncoding == kCodePage1252 ? part : CodePage1252ToUtf8(part.data(), part.size());
}

// The whole text of the file as code page 1252 (what the parser reads).
std::string TextOf(const SFileText& file)
{
    if (file.nEncoding == kUtf8 && StartsWith(file.text, kUtf8Mark, kUtf8MarkLength))
        return ToCodePage(file, file.text.substr(kUtf8MarkLength)); // the mark is no text
    return ToCodePage(file, file.text);
}

// The whole stored text as code page 1252, the mark of a UTF-8 text included
// (as one character), with the stored offset of each character (and the
// text's length behind the last): sections are found in it as the parser
// finds them, and edited in the stored text.
std::string ViewOf(const SFileText& file, std::vector<size_t>* pOffsets)
{
    if (file.nEncoding != kCodePage1252)
        return Utf8ToCodePage1252(file.text.data(), file.text.size(), pOffsets);
    pOffsets->resize(file.text.size() + 1);
    for (size_t i = 0; i <= file.text.size(); ++i) (*pOffsets)[i] = i;
    return file.text;
}

bool HasHighBytes(const std::string& text)
{
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return true;
    return false;
}

// Makes sure the written text is read in the encoding it was written in. A
// code page 1252 text whose edit left it looking like UTF-8, or a UTF-8 text
// (without its mark) whose edit left it looking like none, gets the UTF-8
// mark (the former converted first).
void KeepEncodingReadable(SFileText* pFile)
{
    std::string& text = pFile->text;
    if (pFile->nEncoding == kCodePage1252 && IsUtf8Text(text.data(), text.size())) {
        text = std::string(kUtf8Mark) + CodePage1252ToUtf8(text.data(), text.size());
        pFile->nEncoding = kUtf8;
    } else if (pFile->nEncoding == kUtf8 && !StartsWith(text, kUtf8Mark, kUtf8MarkLength) &&
               HasHighBytes(text) && !IsUtf8Text(text.data(), text.size())) {
        text.insert(0, kUtf8Mark);
    }
}

// The bytes to write: the text in its own encoding.
std::string BytesOf(const SFileText& file)
{
    if (file.nEncoding != kUtf16) return file.text;
    return std::string(kUtf16Mark, kUtf16MarkLength) + Utf8ToUtf16Le(file.text.data(), file.text.size());
}

// The line end that ends the first line at or behind nFrom (CR LF, LF or a
// lone CR); empty when there is none.
std::string LineEndFrom(const std::string& text, size_t nFrom)
{
    const size_t nAt = text.find_first_of("\r\n", nFrom);
    if (nAt == std::string::npos) return std::string();
    if (text[nAt] == '\r' && nAt + 1 < text.size() && text[nAt + 1] == '\n') return kNewline;
    return std::string(1, text[nAt]);
}

// One line of a text: [nStart, nEnd) is its content, [nEnd, nNext) its line end.
struct SLine {
    size_t nStart;
    size_t nEnd;
    size_t nNext;
};

// The lines of [nFrom, nTo), split as the parser splits them (CR LF as one line end).
std::vector<SLine> SplitLines(const std::string& text, size_t nFrom, size_t nTo)
{
    std::vector<SLine> lines;
    size_t nPos = nFrom;
    while (nPos < nTo) {
        size_t nEnd = text.find_first_of("\r\n", nPos);
        if (nEnd == std::string::npos || nEnd > nTo) nEnd = nTo;
        size_t nNext = nEnd;
        if (nNext < nTo) ++nNext;
        if (nNext < nTo && text[nEnd] == '\r' && text[nNext] == '\n') ++nNext;
        lines.push_back({nPos, nEnd, nNext});
        nPos = nNext;
    }
    return lines;
}

// Reads one "key = value" line; false for a line that is no entry.
bool ParseEntryLine(const std::string& line, std::string* pKey, std::string* pText, int* pbQuoted)
{
    size_t nKey = 0;
    while (nKey < line.size() && IsSeparator(line[nKey])) ++nKey;
    size_t nKeyEnd = nKey;
    while (nKeyEnd < line.size() && !IsSeparator(line[nKeyEnd])) ++nKeyEnd;
    if (nKeyEnd == nKey) return false;
    *pKey = line.substr(nKey, nKeyEnd - nKey);
    // Written back as the line's first token, a "[" would start a section.
    if (pKey->find('[') != std::string::npos) return false;
    // A line whose first word begins with "#" or ";" is a comment.
    if ((*pKey)[0] == '#' || (*pKey)[0] == ';') return false;

    // The quote is looked for behind the key, so that a key holding a double
    // quote reads back as it was written.
    size_t nQuote = line.find('"', nKeyEnd);
    if (nQuote != std::string::npos) {
        size_t nClose = line.find('"', nQuote + 1);
        if (nClose == std::string::npos) return false;
        *pText = line.substr(nQuote + 1, nClose - nQuote - 1);
        *pbQuoted = 1;
        return true;
    }
    size_t nValue = nKeyEnd;
    while (nValue < line.size() && IsSeparator(line[nValue])) ++nValue;
    size_t nValueEnd = nValue;
    while (nValueEnd < line.size() && !IsSeparator(line[nValueEnd])) ++nValueEnd;
    if (nValueEnd == nValue) return false;
    *pText = line.substr(nValue, nValueEnd - nValue);
    *pbQuoted = 0;
    return true;
}

// The line the engine writes for an entry (without its line end).
std::string EntryLine(const CValueEntry& entry)
{
    std::string line = std::string(entry.m_key.GetText()) + " = ";
    if (entry.m_bQuoted) line += '"';
    line += entry.m_text.GetText();
    if (entry.m_bQuoted) line += '"';
    return line;
}

// Hands out a section's entries to the lines that hold them: the n-th line of
// a key takes the n-th entry of that key; what no line takes is new.
class CEntryMatcher {
public:
    explicit CEntryMatcher(const CList<CValueEntry*>& entries)
    {
        for (const CValueEntry* pEntry : entries) m_entries.push_back(pEntry);
        m_taken.assign(m_entries.size(), false);
    }
    const CValueEntry* Take(const std::string& key)
    {
        for (size_t i = 0; i < m_entries.size(); ++i) {
            if (m_taken[i] || key != m_entries[i]->m_key.GetText()) continue;
            m_taken[i] = true;
            return m_entries[i];
        }
        return nullptr;
    }
    std::vector<const CValueEntry*> Untaken() const
    {
        std::vector<const CValueEntry*> out;
        for (size_t i = 0; i < m_entries.size(); ++i)
            if (!m_taken[i]) out.push_back(m_entries[i]);
        return out;
    }

private:
    std::vector<const CValueEntry*> m_entries;
    std::vector<bool> m_taken;
};

// The section body [nFrom, nTo) of the file's text with the entries put in:
// each entry line rewritten from its entry (or dropped when its entry is
// gone), every other line kept byte for byte, and the new entries behind the
// last entry line (or behind the name's line) with the given line end.
std::string RewriteBody(const SFileText& file, size_t nFrom, size_t nTo, const CList<CValueEntry*>& entries,
                        const std::string& lineEnd)
{
    const std::string& text = file.text;
    CEntryMatcher matcher(entries);
    std::string body;
    size_t nInsertAt = std::string::npos;
    const std::vector<SLine> lines = SplitLines(text, nFrom, nTo);
    for (size_t i = 0; i < lines.size(); ++i) {
        const SLine& line = lines[i];
        const std::string content = text.substr(line.nStart, line.nEnd - line.nStart);
        const std::string end = text.substr(line.nEnd, line.nNext - line.nEnd);
        std::string key, value;
        int bQuoted = 0;
        if (!ParseEntryLine(ToCodePage(file, content), &key, &value, &bQuoted)) {
            body += content + end; // not the engine's: kept as it is
        } else if (const CValueEntry* pEntry = matcher.Take(key)) {
            body += FromCodePage(file, EntryLine(*pEntry)) + end;
            nInsertAt = body.size();
        } else if (i == 0) {
            body += end; // a removed entry behind the name keeps the name's line end
        }
        // New entries follow the name's line when no entry line does.
        if (i == 0 && nInsertAt == std::string::npos) nInsertAt = body.size();
    }
    const std::vector<const CValueEntry*> added = matcher.Untaken();
    if (added.empty()) return body;
    if (nInsertAt == std::string::npos) nInsertAt = 0;
    std::string insert;
    if (nInsertAt == 0 || !IsLineEnd(body[nInsertAt - 1])) insert += lineEnd;
    for (const CValueEntry* pEntry : added) insert += FromCodePage(file, EntryLine(*pEntry)) + lineEnd;
    body.insert(nInsertAt, insert);
    return body;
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

void CValueScript::SetLog(CLogFile* pLog) { s_pLog = pLog; }

CLogFile* CValueScript::GetLog() { return s_pLog; }

void CValueScript::RemoveAll()
{
    for (CValueEntry* pEntry : m_entries) delete pEntry;
    m_entries.RemoveAll();
}

int CValueScript::ReadFile(const char* pszFile, std::string* pText, int* pbEnciphered)
{
    return ReadText(pszFile, pText, pbEnciphered, false);
}

int CValueScript::ReadText(const char* pszFile, std::string* pText, int* pbEnciphered, bool bNotices)
{
    if (pbEnciphered) *pbEnciphered = 0;
    SFileText file;
    if (!pText || !ReadFileText(pszFile, &file, bNotices)) return 0;
    *pText = TextOf(file);
    if (pbEnciphered) *pbEnciphered = file.bEnciphered;
    return 1;
}

int CValueScript::Load(const char* pszFile, const char* pszSection)
{
    m_name = pszSection ? pszSection : "";
    std::string text;
    if (!ReadText(pszFile, &text, nullptr, true)) return 0;
    Parse(text.c_str(), pszSection);
    return 1;
}

int CValueScript::LoadAll(const char* pszFile, COwnedPtrList<CValueScript>* pList)
{
    std::string text;
    if (!pList || !ReadText(pszFile, &text, nullptr, true)) return 0;
    CSectionScanner scanner(text);
    for (size_t nAt = scanner.Next(); nAt != std::string::npos;) {
        size_t nClose = text.find(']', nAt + 1);
        if (nClose == std::string::npos) {
            Notice("CValueScript - WARNING: section name without \"]\" in \"%s\"\n", pszFile);
            break;
        }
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
    for (const SLine& line : SplitLines(text, extent.nBodyStart, extent.nEnd))
        ParseLine(text.substr(line.nStart, line.nEnd - line.nStart));
}

void CValueScript::ParseLine(const std::string& line)
{
    std::string key, value;
    int bQuoted = 0;
    if (ParseEntryLine(line, &key, &value, &bQuoted)) AddEntry(key.c_str(), value.c_str(), bQuoted);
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

std::string CValueScript::BuildSectionText(const std::string& lineEnd) const
{
    std::string out = std::string("[") + m_name.GetText() + "]" + lineEnd;
    for (const CValueEntry* pEntry : m_entries) out += EntryLine(*pEntry) + lineEnd;
    out += lineEnd;
    return out;
}

int CValueScript::Save(const char* pszFile)
{
    if (!m_bLoaded) return 0;
    SFileText file;
    if (!ReadFileText(pszFile, &file, false)) return 0;
    std::string& text = file.text;

    // An empty file counts as plain; without the header, what is written now
    // would read back as enciphered, so it gets the header a new file has.
    if (!file.bEnciphered && text.empty()) text = std::string(kValueScriptHeader) + kNewline + kNewline;

    // The section is found as Load found it, in the code page 1252 view.
    const std::string bracketed = std::string("[") + m_name.GetText() + "]";
    std::vector<size_t> offsets;
    const SSectionExtent extent = FindSection(ViewOf(file, &offsets), bracketed);
    const size_t nBodyStart = extent.IsFound() ? offsets[extent.nBodyStart] : 0;
    const size_t nBodyEnd = extent.IsFound() ? offsets[extent.nEnd] : 0;
    // New lines end as the file's own lines do: the section's, else the first one's.
    std::string lineEnd = extent.IsFound() ? LineEndFrom(text, nBodyStart) : std::string();
    if (lineEnd.empty()) lineEnd = LineEndFrom(text, 0);
    if (lineEnd.empty()) lineEnd = kNewline;

    int nBodyLength = 0;
    if (extent.IsFound()) {
        const std::string body = RewriteBody(file, nBodyStart, nBodyEnd, m_entries, lineEnd);
        text.replace(nBodyStart, nBodyEnd - nBodyStart, body);
        nBodyLength = static_cast<int>(body.size());
    } else {
        // A last line without its line end would swallow the section start.
        if (!text.empty() && !IsLineEnd(text.back())) text += lineEnd;
        const std::string section = FromCodePage(file, BuildSectionText(lineEnd));
        text += section;
        nBodyLength = static_cast<int>(section.size() - FromCodePage(file, bracketed).size());
    }

    // A plain file stays plain only while the header occurs in it; the old
    // text of this section (or text behind a zero byte) may have held the
    // only occurrence.
    if (!file.bEnciphered && text.find(kValueScriptHeader) == std::string::npos) {
        const size_t nAt = StartsWith(text, kUtf8Mark, kUtf8MarkLength) ? kUtf8MarkLength : 0;
        text.insert(nAt, std::string(kValueScriptHeader) + lineEnd);
    }

    KeepEncodingReadable(&file);
    std::string bytes = BytesOf(file);
    if (file.bEnciphered && !Encipher(&bytes)) return 0;
    if (!WriteFileSafely(pszFile, bytes.data(), bytes.size())) return 0;
    m_nBodyLength = nBodyLength;
    return 1;
}

#pragma once
// Value scripts (".vsc"): a header line and sections of "key = value" lines.
//
//   # MORV Software Value Script
//   [System]
//   AppName = "Game"
//   InputExclusive = 1.000000
//
// A CValueScript holds one section. It loads the section from its file,
// answers lookups with defaults (a missing key read with a default is added,
// so that the next Save writes it), changes values and writes the section back
// in place, keeping the header, the other sections and any text before the
// first section byte for byte.
//
// A value is quoted when a double quote follows the key on its line: it is
// then the text up to the next double quote. Otherwise it is the first token
// behind the key. Separators are space, tab and "=". A line whose key holds a
// "[" (possible only behind a leading "=") is skipped: written back, it would
// start a section. A line whose first word (its key) begins with "#" or ";"
// is a comment, and no entry. Lines end at CR, LF or CR LF.
//
// A "[" starts a section only when no "=" stands between it and the preceding
// line end (CR or LF), so a value beginning with "[" never starts one. A file that lacks
// the header text anywhere is enciphered as a whole with the process-wide
// value-script key (see SetScriptKey and CScriptCipher).
//
// Files of other programs: a text that begins with the UTF-8 mark, or that is
// recognisably UTF-8 (see IsUtf8Text), and a UTF-16LE text (mark FF FE) that
// holds the header are converted to code page 1252 for reading, with a log
// line; Save writes such a file back in its own encoding.
//
// Save rewrites only the lines the engine owns: the entry lines of its section
// (and the new entries, placed behind the last entry line). Every other line,
// comments and lines the reader skips included, stays byte for byte. New
// lines end as the file's lines do (CR LF for a file the program creates);
// numbers are written "%f" (six decimals).
//
// Damage that the reader reads past (an empty file, a text that ends in the
// middle of a line or at a zero byte, a section name without "]") is logged
// with the file's name; the reading goes on as it always did.
#include "core/CList.h"
#include "core/COwnedPtrList.h"
#include "core/CStr.h"

#include <string>

class CLogFile;

// One "key = value" line of a section.
struct CValueEntry {
    float m_fValue = 0.0f; // atof of the value text
    CStr m_text;           // the value text
    CStr m_key;            // compared exactly (case-sensitive)
    int m_bQuoted = 0;     // 1: written between double quotes
};

// The header every value-script file begins with.
constexpr const char kValueScriptHeader[] = "# MORV Software Value Script";

// Sets the process-wide value-script key: kept only when shorter than 17
// characters and of even length, otherwise the previous key stays.
void SetScriptKey(const char* pszKey);
// The current value-script key (empty until one is set).
const char* GetScriptKey();

class CValueScript {
public:
    CValueScript();
    virtual ~CValueScript();
    CValueScript(const CValueScript&) = delete;
    CValueScript& operator=(const CValueScript&) = delete;

    // Sets the name and appends the entries of the file's section of that name
    // (none when it does not occur). Answers 0 only when the file cannot be
    // read (see ReadFile); a missing file is created with the header.
    int Load(const char* pszFile, const char* pszSection);
    // Reads the file once and appends to pList one new section per section
    // start, in file order; a section start without a closing "]" ends the
    // reading. Answers 0 when the file cannot be read.
    static int LoadAll(const char* pszFile, COwnedPtrList<CValueScript>* pList);
    // Sets the name and appends the entries of that section of pszText.
    void Parse(const char* pszText, const char* pszName);

    // The entry's number; a missing key is added unquoted with the default.
    float GetValue(const char* pszKey, float fDefault);
    // The entry's text; a missing key is added quoted with the default.
    const char* GetString(const char* pszKey, const char* pszDefault);
    // Changes the number and its "%f" text; an existing entry keeps its
    // quoted flag, a missing key is appended unquoted.
    void SetValue(const char* pszKey, float fValue);
    // Changes the text (double quotes, CR and LF are dropped, so a value can
    // never break its line) and the number; an existing entry keeps its
    // quoted flag, a missing key is appended quoted.
    void SetString(const char* pszKey, const char* pszText);
    // The first entry with the key, or the end position.
    CListPos<CValueEntry*> Find(const char* pszKey) const;

    // Writes the section into the file in place of its old text (appended when
    // the file lacks it), enciphered when the file was. The whole text goes to
    // a temporary file that is renamed over the old one. Answers 1, or 0 when
    // the section was never loaded (configuration that failed to load is never
    // written back), the file cannot be read or deciphered, or the write fails;
    // the file is untouched then.
    int Save(const char* pszFile);

    // Reads the whole file as code page 1252 text: plain, or deciphered with
    // the value-script key when the header text occurs nowhere in it (UTF-8
    // and UTF-16 text converted). A missing file is first created with the
    // header followed by CR LF CR LF (its folder too). The text ends at the
    // first zero byte. Answers 0 when the file can be neither read nor
    // created, is implausibly large, is enciphered but no longer than the key,
    // or fails the key check. pbEnciphered (may be null) tells which form the
    // file had.
    static int ReadFile(const char* pszFile, std::string* pText, int* pbEnciphered);

    // The log that readers report damaged and converted files to; without
    // one, the lines go to standard error. Not owned; the application sets it
    // once its log is open and clears it before closing the log.
    static void SetLog(CLogFile* pLog);
    static CLogFile* GetLog();

    const char* GetName() const { return m_name.GetText(); }
    // Characters the section occupied behind its bracketed name at the last
    // parse or save.
    int GetBodyLength() const { return m_nBodyLength; }
    // 1 once Load read its file or Parse ran: only such a section is saved.
    int IsLoaded() const { return m_bLoaded; }
    const CList<CValueEntry*>& GetEntries() const { return m_entries; }
    int GetCount() const { return m_entries.GetCount(); }
    // Deletes every entry (the name and the loaded state stay).
    void RemoveAll();

    // Largest file ReadFile accepts.
    static constexpr long long kMaxFileSize = 64ll * 1024 * 1024;

private:
    // ReadFile; with bNotices damage and conversions are logged.
    static int ReadText(const char* pszFile, std::string* pText, int* pbEnciphered, bool bNotices);
    CValueEntry* AddEntry(const char* pszKey, const char* pszText, int bQuoted);
    // Appends the entry of one "key = value" line; malformed lines add nothing.
    void ParseLine(const std::string& line);
    // The whole section as a new one is written, lines ended with lineEnd.
    std::string BuildSectionText(const std::string& lineEnd) const;

    CList<CValueEntry*> m_entries;
    CStr m_name;
    int m_nBodyLength = 0;
    int m_bLoaded = 0;
};

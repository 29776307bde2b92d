#pragma once
// Reader and writer of block scripts: the brace-structured text files of the
// engine (scene and element scripts, the string table and other game scripts).
//
// Loading: a file that begins with the plain header "//#MORV_SCRIPT#" (also
// behind a UTF-8 or UTF-16 mark) is read as it stands; any other file is
// unscrambled as a whole with the caller's key when one is given. A text
// (after unscrambling) that begins with the bytes FF FE is UTF-16LE and is
// narrowed to code page 1252 by its table; one that begins with the UTF-8
// mark EF BB BF, or that is recognisably UTF-8 (see IsUtf8Text), is converted
// from UTF-8 with a log line; else it is 8-bit text.
//
// Tokens: separators are the pair CR LF, a lone LF (files saved by other
// systems end their lines so), a blank, a tab and a comma (a lone CR is part
// of a token); "//" where a token would start skips everything up to and
// including the next LF; "{" and "}" are tokens of their own only when
// separated. A token that reaches the end of the text without a separator
// behind it is not returned (files end with a line end).
//
// Every script is untrusted input (scene text comes from players' experiment
// files): token copies are bounded by the caller's buffer and cut with a log
// line, numbers longer than kMaxNumberLength are refused, and nothing reads
// outside [read position, end).
#include "core/CScriptCipher.h"
#include "core/CVector3.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CLogFile;
class CStr;

class CScript {
public:
    // Longest token the reader hands out, and the buffer that holds it.
    static constexpr int kMaxTokenLength = 127;
    static constexpr int kTokenBufferSize = kMaxTokenLength + 1;
    // Longest number token ReadVector accepts.
    static constexpr int kMaxNumberLength = 79;
    // The header that marks a file as plain even when a key is given.
    static constexpr const char kPlainHeader[] = "//#MORV_SCRIPT#";
    // Largest file LoadScript accepts (the text length is an int).
    static constexpr int64_t kMaxFileBytes = 256 * 1024 * 1024;

    // A range of script text: [pStart, pEnd).
    struct CRange {
        const char* pStart = nullptr;
        const char* pEnd = nullptr;
    };

    CScript() = default;
    virtual ~CScript() = default;
    CScript(const CScript&) = delete;
    CScript& operator=(const CScript&) = delete;

    // The log the reader and writer report to; null logs nothing. Not owned.
    void SetLog(CLogFile* pLog) { m_pLog = pLog; }
    CLogFile* GetLog() const { return m_pLog; }

    // Loads a file into the text (replacing the previous one). pKey may be
    // null (or nKeyLength 0): the file is then read as plain or UTF-16 text.
    // Answers the number of bytes of the (unscrambled) content, or 0 when the
    // file cannot be read, is too large, or fails unscrambling (a scrambled
    // file no longer than the key fails too). On failure the text is empty.
    int LoadScript(const char* pszPath, const char* pKey = nullptr, int nKeyLength = 0);
    // The same from bytes in memory (what LoadScript does after reading the
    // file), with the same log lines except the first.
    int LoadFromBytes(const uint8_t* pData, size_t nSize, const char* pKey, int nKeyLength);

    // The loaded text (zero-terminated; null before the first successful
    // load), its length in characters and its end.
    const char* GetText() const { return m_text.empty() ? nullptr : m_text.data(); }
    int GetTextLength() const { return m_text.empty() ? 0 : static_cast<int>(m_text.size() - 1); }
    const char* GetTextEnd() const { return GetText() ? GetText() + GetTextLength() : nullptr; }
    // 1 when the last loaded file was UTF-16.
    int IsWide() const { return m_bWide; }
    // Tokens read so far (statistics only).
    unsigned GetTokenCount() const { return m_nTokenCount; }

    // Skips comments and separators, copies the next token into pBuffer
    // (room for nBufferSize characters with the terminator; a longer token is
    // cut and logged) and answers the token's start in the text; *ppPos moves
    // behind the token. Answers null, with *ppPos at pEnd, when no complete
    // token is left. ppSeparators, when not null, replaces the default
    // separators with nSeparators zero-terminated entries of 1 to 4 characters
    // (empty entries are ignored; an entry CR LF also takes a lone LF).
    const char* ReadToken(char* pBuffer, int nBufferSize, const char** ppPos, const char* pEnd,
                          const char* const* ppSeparators = nullptr, int nSeparators = 0);
    // Reads tokens until one equals pszName exactly (the whole token, however
    // long); answers its start with *ppPos behind it, or null at the end.
    const char* FindToken(const char* pszName, const char** ppPos, const char* pEnd);
    // -1 for "{", 1 for "}", 0 for any other token (or null).
    static int GetBraceKind(const char* pszToken);
    // Reads one block: a single token, or a "{" ... "}" group, balanced. The
    // range runs from behind the first token to behind the last one read.
    // Answers 1; at the end of the text 1 with an empty range (start equal to
    // end), which callers take as the end. Unbalanced braces at the end log
    // "GetNextBlock - ERROR: block begin expected!" (more "}" than "{") or
    // "... block end expected!" (a "{" without its "}") and answer 0, with
    // *ppPos where the scan stopped; when the text is the one loaded from a
    // file, a second line names the file.
    int GetNextBlock(CRange* pRange, const char** ppPos, const char* pEnd);
    // Three tokens read as floats (C locale). Answers 0, leaving *pVector
    // unchanged, when a token is missing, longer than kMaxNumberLength or not
    // a finite number; the refused cases are logged.
    int ReadVector(CVector3* pVector, const char** ppPos, const char* pEnd);

    // Appends nDepth tabs, the line and CR LF to pText.
    static void WriteIndentedLine(CStr* pText, const char* pszLine, int nDepth);
    // The same for a standard string (long scene texts are built there).
    static void WriteIndentedLine(std::string* pText, const char* pszLine, int nDepth);
    // Sets pText to "x, y, z", each number "%.0f" when whole and "%.5f"
    // otherwise. Zero is written "0" whatever its sign, and a component that
    // is not finite is written "0" so that the script stays readable.
    static void FormatVector(CStr* pText, const CVector3& vector);
    // Writes the text (never scrambled) to a temporary file beside pszPath,
    // checks the write, and renames it over pszPath, so a failed write keeps
    // the old file. Answers the number of bytes written, or 0 on failure.
    int WriteScript(const char* pszPath, const char* pszText);

protected:
    // printf-style line to the log, when one is set.
    void Log(const char* pszFormat, ...) const;
    // " in \"<path>\"" for the file the text was loaded from; empty when it
    // came from memory. For log lines about the text.
    std::string DescribeSource() const;
    // 1 when p points into the loaded text (its end included).
    int IsInText(const char* p) const;
    // Finds the next token: its start and length. 0 at the end (see ReadToken).
    int ScanToken(const char** ppPos, const char* pEnd, const char* const* ppSeparators, int nSeparators,
                  const char** ppStart, int* pLength);

private:
    // Answers the length of the separator at p (0 when none).
    static int SeparatorAt(const char* p, const char* pEnd, const char* const* ppSeparators, int nSeparators);
    // LoadScript and LoadFromBytes; pszSource names the file (null: memory).
    int LoadContent(const uint8_t* pData, size_t nSize, const char* pKey, int nKeyLength,
                    const char* pszSource);
    // Sets the text from decoded content: UTF-16 narrowed when marked, UTF-8
    // converted when marked or recognised.
    void SetTextFromContent(const uint8_t* pContent, size_t nSize);
    void SetText(const std::string& text);

    CScriptCipher m_cipher;
    CLogFile* m_pLog = nullptr;
    std::vector<char> m_text; // text plus terminator; empty before a load
    std::string m_source;     // the file the text came from; empty for memory
    unsigned m_nTokenCount = 0;
    int m_bWide = 0;
};

#pragma once
// The string table: named texts from "scripts/strings/main.txt", through which
// every text shown to the player is looked up by key.
//
// The file is a block script read without a key (plain 8-bit, UTF-16LE or
// UTF-8 as other programs save it, see CScript): each entry is a name token, a
// "{" token, the text and a "}" token. The text is the raw characters from the
// first token after "{" up to the "}" token, without the blanks and tabs right
// before the "}" and without the one line end (CR LF, or LF) before them;
// inner line ends, blanks and tabs stay as stored, except that a lone LF
// becomes CR LF (a file saved with LF line ends gives the same texts).
// "//" comments between entries are skipped; a name not followed by "{" is
// skipped together with the token after it; an empty block adds no entry.
#include "core/CScript.h"

#include <string>
#include <vector>

class CStringTable : public CScript {
public:
    // Longest entry name kept (longer names are cut, with a log line).
    static constexpr int kMaxNameLength = kMaxTokenLength;

    CStringTable() = default;
    ~CStringTable() override = default;

    // Loads the file (without a key) and appends one entry per block in file
    // order. A block whose "}" is missing ends the loading (the entries before
    // it stay), and a file that gives no entry at all is logged with its name.
    // Answers the number of entries in the table, or 0 when the file cannot be
    // loaded.
    int LoadStrings(const char* pszPath);
    // The same from file bytes in memory.
    int LoadStringsFromBytes(const uint8_t* pData, size_t nSize);

    // The text of the entry named exactly pszKey; when none is, the text of
    // the first entry (in file order) whose name occurs inside pszKey (window
    // names carry an entry's name inside a longer name). Null when no entry
    // matches, or for a null key: callers must handle it.
    const char* GetString(const char* pszKey) const;
    // The text of the entry named exactly pszKey; null when none is. For keys
    // that name one thing (a tooltip's node, a button), where a longer name
    // that merely contains a short entry's name ("mo_button_reset" holds "on")
    // must show nothing rather than that entry's text.
    const char* GetExactString(const char* pszKey) const;

    int GetCount() const { return static_cast<int>(m_entries.size()); }
    // Name and text of entry i (0..GetCount()-1); null outside.
    const char* GetName(int i) const;
    const char* GetTextAt(int i) const;

private:
    struct CEntry {
        std::string name;
        std::string text;
    };

    // Reads the entries of the loaded text; answers the table's count.
    int ParseEntries();

    std::vector<CEntry> m_entries;
};

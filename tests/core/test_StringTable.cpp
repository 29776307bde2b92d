/*
 * Checks CStringTable, which reads "name { text }" blocks from a file or a byte buffer into a list
 * of name/text pairs that can be read by index or looked up by key. FixtureTable writes each small
 * case to a file, loads it with a captured log, and compares both the entries and the log against
 * the case. Other tests check that a UTF-16 file and files saved by other programs give the same
 * entries as the 8-bit file. They also cover lookup by exact name and by a name inside the key, a
 * missing file, overlong names, and the game's own table. Each test that inspects the log passes
 * it to the table with SetLog before loading.
 */
#include "ScriptTestSupport.h"
#include "TextVariants.h"
#include "core/CStringTable.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using scripttest::CCapturedLog;
using scripttest::Utf16;

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// Lines joined with CR LF, the last one too.
std::string Lines(const std::vector<std::string>& lines)
{
    // Lines({"a", "b"}) gives "a\r\nb\r\n", so the closing brace always has a line end; the case
    // that needs a bare last brace writes its bytes by hand instead.
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// Walks indexes 0 to GetCount()-1 so a whole table compares with one EXPECT_EQ, in load order.
Entries EntriesOf(const CStringTable& table)
{
    Entries entries;
    for (int i = 0; i < table.GetCount(); ++i) entries.emplace_back(table.GetName(i), table.GetTextAt(i));
    return entries;
}

} // namespace

TEST(StringTable, FixtureTable)
{
    struct Case {
        const char* pszWhat;
        std::string file;
        Entries expected;
        // A null pszLogLine means the log must hold neither "ERROR" nor "WARNING".
        const char* pszLogLine; // expected somewhere in the log ("<path>": the file's), or null
    };
    // The expected lists show the rules: an empty block adds no entry, so the count LoadStrings
    // returns is that of kept entries only. A text loses the blanks before its first line but
    // keeps the tabs of later lines, as in "Text\r\n\tmehr". A blank line before the brace leaves
    // one CR LF at the end.
    const Case cases[] = {
        {"single word", Lines({"title", "{", "Hallo", "}"}), {{"title", "Hallo"}}, nullptr},
        {"multi-line text with tabs and blanks",
         Lines({"msg", "{", "Zeile eins", "\tZeile  zwei\t", "", "Ende", "}"}),
         {{"msg", "Zeile eins\r\n\tZeile  zwei\t\r\n\r\nEnde"}},
         nullptr},
        {"empty block adds nothing",
         Lines({"leer", "{", "}", "voll", "{", "x", "}"}),
         {{"voll", "x"}},
         nullptr},
        {"stray token skipped with the one after it",
         Lines({"stray", "word", "ok", "{", "Ja", "}"}),
         {{"ok", "Ja"}},
         nullptr},
        {"missing closing brace keeps the earlier entries",
         Lines({"one", "{", "Eins", "}", "two", "{", "Zwei"}),
         {{"one", "Eins"}},
         "LoadStrings - ERROR: \"}\" missing after \"two\" in \"<path>\"\n"},
        {"only comments",
         Lines({"// nothing", "// here"}),
         {},
         "LoadStrings - WARNING: no entry found in \"<path>\"\n"},
        {"empty file", "", {}, "LoadStrings - WARNING: no entry found in \"<path>\"\n"},
        {"only a stray name", Lines({"title"}), {}, "LoadStrings - WARNING: no entry found in \"<path>\"\n"},
        {"comments between entries",
         Lines({"// a", "a", "{", "A", "}", "// b { }", "b", "{", "B", "}"}),
         {{"a", "A"}, {"b", "B"}},
         nullptr},
        {"braces on the text's line", Lines({"a { Hallo Welt }"}), {{"a", "Hallo Welt"}}, nullptr},
        {"indented text and closing brace",
         Lines({"a", "{", "\tText", "\tmehr", "\t}"}),
         {{"a", "Text\r\n\tmehr"}},
         nullptr},
        {"blank line before the brace keeps one line end",
         Lines({"a", "{", "A", "", "}"}),
         {{"a", "A\r\n"}},
         nullptr},
        {"last brace without line end is lost", "a\r\n{\r\nA\r\n}", {}, "LoadStrings - ERROR"},
        {"8-bit characters", Lines({"g", "{", "gr\xFC\xDF dich", "}"}), {{"g", "gr\xFC\xDF dich"}}, nullptr},
    };
    for (const Case& c : cases) {
        // Log, table and file are made anew for each case; the file is always named main.txt.
        CCapturedLog log("strings_fixtures");
        CStringTable table;
        table.SetLog(log.Get());
        const std::string path = log.Dir().File("main.txt");
        testsupport::WriteFileBytes(path, c.file);
        // LoadStrings returns the number of entries it kept, so the "empty block" case must give
        // 1, not 2.
        EXPECT_EQ(table.LoadStrings(path.c_str()), static_cast<int>(c.expected.size())) << c.pszWhat;
        EXPECT_EQ(EntriesOf(table), c.expected) << c.pszWhat;
        if (c.pszLogLine) {
            std::string line = c.pszLogLine;
            const size_t nPathAt = line.find("<path>");
            // "<path>" is 6 characters; it is swapped for the real file path so the expected line
            // matches the loader's message.
            if (nPathAt != std::string::npos) line.replace(nPathAt, 6, path);
            // Only containment is checked, so other log lines may stand around the expected one;
            // the whole log is printed on failure.
            EXPECT_NE(log.Text().find(line), std::string::npos) << c.pszWhat << "\n" << log.Text();
        } else {
            EXPECT_EQ(log.Text().find("ERROR"), std::string::npos) << c.pszWhat;
            EXPECT_EQ(log.Text().find("WARNING"), std::string::npos) << c.pszWhat;
        }
    }
}

TEST(StringTable, Utf16FileEqualsThe8BitOne)
{
    // The text mixes a comment line, a tab inside a text and an 8-bit character, so the UTF-16
    // reader must handle all three like the 8-bit one.
    const std::string text =
        Lines({"// Kommentar", "Yes", "{", "Ja", "}", "msg", "{", "Sch\xF6n,\tgut", "zwei", "}"});
    testsupport::CScratchDir dir("strings_utf16");
    testsupport::WriteFileBytes(dir.File("narrow.txt"), text);
    testsupport::WriteFileBytes(dir.File("wide.txt"), Utf16(text));
    CStringTable narrow, wide;
    ASSERT_EQ(narrow.LoadStrings(dir.File("narrow.txt").c_str()), 2);
    ASSERT_EQ(wide.LoadStrings(dir.File("wide.txt").c_str()), 2);
    // IsWide reports 1 once a UTF-16 file was loaded; the entries still come back as 8-bit text.
    EXPECT_EQ(wide.IsWide(), 1);
    EXPECT_EQ(EntriesOf(wide), EntriesOf(narrow));
    EXPECT_STREQ(wide.GetString("msg"), "Sch\xF6n,\tgut\r\nzwei");
}

TEST(StringTable, ExactNameFirstThenFirstNameInsideTheKey)
{
    // The order matters: "level_1" stands before "level_10" and "button" before "wnd_button_ok",
    // so a lookup that only took the first name inside the key would give the wrong text for the
    // exact keys.
    const std::string file = Lines({"level_1", "{", "Eins", "}", "level_10", "{", "Zehn", "}", "button", "{",
                                    "Knopf", "}", "wnd_button_ok", "{", "Fenster", "}", "on", "{", "an", "}"});
    CStringTable table;
    // LoadStringsFromBytes parses a buffer directly, so no file or log is needed here.
    ASSERT_EQ(table.LoadStringsFromBytes(reinterpret_cast<const uint8_t*>(file.data()), file.size()), 5);
    // The lookup by name inside the key, and the exact lookup that answers
    // only an entry of exactly that name.
    struct Case {
        const char* pszKey;
        const char* pszExpected;
        const char* pszExact;
    };
    // GetString first tries an exact name, then the first entry in load order whose name lies
    // inside the key: "level_12" holds "level_1" but not "level_10", so it gives "Eins".
    // GetExactString answers only the exact name. Empty and null keys give null from both.
    const Case cases[] = {
        {"level_1", "Eins", "Eins"},
        {"level_10", "Zehn", "Zehn"},           // exact name beats the earlier "level_1"
        {"level_12", "Eins", nullptr},          // no exact name: first name inside the key
        {"wnd_button_ok", "Fenster", "Fenster"}, // exact, though "button" stands earlier
        {"wnd_button_cancel", "Knopf", nullptr}, // window names carry the entry's name
        {"mo_lemon", "an", nullptr},            // "on" inside a node name is no text for it
        {"on", "an", "an"},
        {"unknown", nullptr, nullptr},
        {"", nullptr, nullptr},
        {nullptr, nullptr, nullptr},
    };
    // A null expectation needs a null pointer, not an empty text. The null key is printed as
    // "(null)" because streaming a null char pointer is undefined.
    auto expect = [](const char* pszText, const char* pszExpected, const char* pszKey) {
        if (pszExpected) {
            EXPECT_STREQ(pszText, pszExpected) << pszKey;
        } else {
            EXPECT_EQ(pszText, nullptr) << (pszKey ? pszKey : "(null)");
        }
    };
    for (const Case& c : cases) {
        expect(table.GetString(c.pszKey), c.pszExpected, c.pszKey);
        expect(table.GetExactString(c.pszKey), c.pszExact, c.pszKey);
    }
}

TEST(StringTable, MissingFileAndOverlongNames)
{
    CCapturedLog log("strings_missing");
    CStringTable table;
    table.SetLog(log.Get());
    // A missing file gives 0 entries and a "loading failed" line, without throwing.
    EXPECT_EQ(table.LoadStrings(log.Dir().File("none.txt").c_str()), 0);
    EXPECT_EQ(table.GetCount(), 0);
    EXPECT_NE(log.Text().find("LoadScript - loading failed\n"), std::string::npos);

    // The same table is used again after the failed load; the 200-character name is cut to
    // kMaxNameLength, which the log line reports as 127.
    const std::string longName(200, 'n');
    const std::string file = Lines({longName, "{", "Lang", "}"});
    ASSERT_EQ(table.LoadStringsFromBytes(reinterpret_cast<const uint8_t*>(file.data()), file.size()), 1);
    EXPECT_EQ(std::string(table.GetName(0)), std::string(CStringTable::kMaxNameLength, 'n'));
    // The key is longer than the stored, cut name and still finds "Lang".
    EXPECT_STREQ(table.GetString(longName.c_str()), "Lang");
    EXPECT_NE(log.Text().find("ReadToken - token of 200 chars cut to 127 chars\n"), std::string::npos);
    // Indexes outside 0 to GetCount()-1 give null instead of reading past the list.
    EXPECT_EQ(table.GetName(1), nullptr);
    EXPECT_EQ(table.GetTextAt(-1), nullptr);
}

// A string table as other programs save it (see TextVariants.h): Linux
// editors end lines with LF, some put a UTF-8 mark first, translators' tools
// write UTF-8 or UTF-16. Every variant gives the entries of the game's own
// CR LF file, in code page 1252 (the German quotes as 0x84 and 0x93, the euro
// sign as 0x80), with CR LF inside multi-line texts.
TEST(StringTable, TextVariantsOfOtherProgramsGiveTheSameEntries)
{
    // The lines are UTF-8 source text; TextVariants re-encodes them for each program style, and
    // "empty" is a block with no text.
    const std::vector<std::string> lines = {"// Texte für das Labor, von Hand bearbeitet",
                                            "title",
                                            "{",
                                            "Willkommen im Labor!",
                                            "}",
                                            "quote",
                                            "{",
                                            "„Grüße“ – sagte Frau Müller.",
                                            "Preis: 5 €",
                                            "}",
                                            "dashes",
                                            "{",
                                            "Zahnrad — Riemen ‚klein‘",
                                            "}",
                                            "umlauts",
                                            "{",
                                            "ÄÖÜäöüß",
                                            "}",
                                            "indented",
                                            "{",
                                            "\tEingerückt …",
                                            "\t}",
                                            "empty",
                                            "{",
                                            "}",
                                            "last",
                                            "{",
                                            "Ende",
                                            "}"};
    // Six entries, not seven: the "empty" block adds none. Multi-line "quote" is joined with CR LF
    // whatever the file's line ends were.
    const Entries expected = {{"title", "Willkommen im Labor!"},
                              {"quote", "\x84Gr\xFC\xDF"
                                        "e\x93 \x96 sagte Frau M\xFC"
                                        "ller.\r\nPreis: 5 \x80"},
                              {"dashes", "Zahnrad \x97 Riemen \x82klein\x91"},
                              {"umlauts", "\xC4\xD6\xDC\xE4\xF6\xFC\xDF"},
                              {"indented", "Einger\xFC"
                                           "ckt \x85"},
                              {"last", "Ende"}};
    for (const texttest::STextVariant& variant : texttest::TextVariants(lines)) {
        SCOPED_TRACE(variant.name);
        CCapturedLog log("strings_variants");
        const std::string path = log.Dir().File("main.txt");
        testsupport::WriteFileBytes(path, variant.bytes);
        CStringTable table;
        table.SetLog(log.Get());
        EXPECT_EQ(table.LoadStrings(path.c_str()), static_cast<int>(expected.size()));
        EXPECT_EQ(EntriesOf(table), expected);
        // Only the UTF-16 variants make the table wide.
        EXPECT_EQ(table.IsWide(), variant.bUtf16 ? 1 : 0);
        EXPECT_STREQ(table.GetString("quote"), "\x84Gr\xFC\xDF"
                                               "e\x93 \x96 sagte Frau M\xFC"
                                               "ller.\r\nPreis: 5 \x80");
        // The conversion notice is expected for UTF-8 variants only; UTF-16 and 8-bit files must
        // load without it.
        const bool bConverted = log.Text().find("LoadScript - UTF-8 text converted to code page 1252 in \"" +
                                                path + "\"\n") != std::string::npos;
        EXPECT_EQ(bConverted, variant.bUtf8) << log.Text();
        EXPECT_EQ(log.Text().find("ERROR"), std::string::npos) << log.Text();
        EXPECT_EQ(log.Text().find("WARNING"), std::string::npos) << log.Text();
    }
}

// The game's own table loads and answers the keys the game asks for.
TEST(StringTable, GameTableLoads)
{
    CStringTable table;
    // TEST_SOURCE_DIR points into the source tree, so this reads the shipped data file, not a
    // scratch copy.
    const std::string path = std::string(TEST_SOURCE_DIR) + "/gamedata/scripts/strings/main.txt";
    ASSERT_GT(table.LoadStrings(path.c_str()), 0);
    for (const char* pszKey : {"Yes", "No", "OK", "Cancel", "no_more_elements", "certificate_common_1"})
        EXPECT_NE(table.GetString(pszKey), nullptr) << pszKey;
    // Besides existing, one key is pinned to its German text.
    EXPECT_STREQ(table.GetString("Cancel"), "Abbrechen");
}

/*
 * Checks CValueScript, which loads one "[Section]" of "Key = value" lines from a text file, lets
 * callers read, add and change entries, and saves the section back while keeping the other text of
 * the file. A file is either plain text that begins with the header line or text scrambled by
 * CScriptCipher under the key set by SetScriptKey. The fixture resets that key and sends the
 * class-wide notices to a log file of its own for each test. The tests cover line parsing,
 * creating missing files, keeping the text around a section byte for byte, two objects holding one
 * section, and stripping quotes and line ends from values. They also cover LoadAll, enciphered
 * files and wrong keys, failed writes, encodings from other programs, and notices for damaged
 * files.
 */
#include "TextVariants.h"
#include "core/CLogFile.h"
#include "core/CScriptCipher.h"
#include "core/CValueScript.h"
#include "core/GameKeys.h"
#include "core/SafeFileWrite.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using testsupport::CScratchDir;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

namespace {

// Plain files in these tests start with this line; the test of enciphered files looks for its text
// in the raw bytes to tell plain from scrambled output.
const std::string kHeader = "# MORV Software Value Script\r\n";

// The output buffer is sized as the text plus the key length, and Transform is expected to fill
// all of it. A scrambled file is therefore that many bytes longer than its plain text.
std::string Scramble(const std::string& text, const char* pszKey)
{
    CScriptCipher cipher;
    int nKey = static_cast<int>(std::string(pszKey).size());
    std::string out(text.size() + static_cast<size_t>(nKey), '\0');
    int n = cipher.Transform(CScriptCipher::kScramble, text.data(), static_cast<int>(text.size()), &out[0],
                             pszKey, nKey);
    EXPECT_EQ(n, static_cast<int>(out.size()));
    return out;
}

// The plain text is never longer than the scrambled bytes, so bytes.size() is enough room. A
// negative result turns into a marker text, so a failed check shows up in the EXPECT_EQ message.
std::string Unscramble(const std::string& bytes, const char* pszKey)
{
    CScriptCipher cipher;
    int nKey = static_cast<int>(std::string(pszKey).size());
    std::string out(bytes.size(), '\0');
    int n = cipher.Transform(CScriptCipher::kUnscramble, bytes.data(), static_cast<int>(bytes.size()),
                             &out[0], pszKey, nKey);
    if (n < 0) return "<check failed>";
    out.resize(static_cast<size_t>(n));
    return out;
}

// Null when Find gives no valid position, so tests can assert that a key was not read.
const CValueEntry* EntryOf(const CValueScript& section, const char* pszKey)
{
    CListPos<CValueEntry*> pos = section.Find(pszKey);
    return pos.IsValid() ? pos.Get() : nullptr;
}

// Every test starts with the program's key and leaves it so, and has the
// readers' notices in a log of its own.
class ValueScript : public ::testing::Test {
protected:
    // CValueScript::SetLog is class-wide, so every object in the test writes its notices to this
    // fixture's log file.
    void SetUp() override
    {
        SetScriptKey(kValueScriptKey);
        m_log.Open(m_dir.File("notices.log").c_str());
        CValueScript::SetLog(&m_log);
    }
    void TearDown() override
    {
        // The class-wide log is reset before m_log goes away with the fixture. The program key is
        // restored because some tests change it.
        CValueScript::SetLog(nullptr);
        SetScriptKey(kValueScriptKey);
    }
    // The notices so far, CR LF as "\n".
    std::string Notices() const
    {
        std::string out;
        for (char c : ReadFileBytes(m_dir.File("notices.log")))
            if (c != '\r') out += c;
        return out;
    }
    // Declared before m_log, so the scratch folder exists before SetUp opens the log in it and
    // outlives the log.
    CScratchDir m_dir{"value_script"};
    CLogFile m_log;
};

} // namespace

TEST_F(ValueScript, ParsesEntryLines)
{
    std::string path = m_dir.File("lines.vsc");
    // Text before the first section is ignored. The "Tabbed" line ends with a lone CR, and
    // "EmptyQuoted" ends with a lone LF; both must count as line ends.
    WriteFileBytes(path, kHeader + "free text before the sections\r\n"
                                   "[System]\r\n"
                                   "Title = \"two words\" ignored\r\n"
                                   "Plain = two words\r\n"
                                   "Link = [Other]\r\n"
                                   "Broken = \"no closing quote\r\n"
                                   "Lonely\r\n"
                                   "\t Tabbed\t=\t7.5 trailing\rEmptyQuoted = \"\"\n"
                                   "Number = 12abc\r\n"
                                   "Number = 99\r\n"
                                   "Odd\"Key = \"quoted value\"\r\n"
                                   "\"AB = 5\r\n"
                                   "=Bad[Key = 1\r\n"
                                   "[Other]\r\n"
                                   "Title = other\r\n");
    CValueScript section;
    // Load returns 1 on success; the object takes the name of the section it read.
    ASSERT_EQ(section.Load(path.c_str(), "System"), 1);
    EXPECT_STREQ(section.GetName(), "System");

    struct Expected {
        const char* pszKey;
        const char* pszText;
        float fValue;
        int bQuoted;
    };
    // An unquoted value ends at the first blank ("Plain" gets "two"), while a quoted one keeps its
    // blanks. m_fValue is the leading number of the text ("12abc" gives 12) or 0 for a quoted
    // text. A bracketed value stays plain text.
    const Expected expected[] = {
        {"Title", "two words", 0.0f, 1},       {"Plain", "two", 0.0f, 0},
        {"Link", "[Other]", 0.0f, 0},          {"Tabbed", "7.5", 7.5f, 0},
        {"EmptyQuoted", "", 0.0f, 1},          {"Number", "12abc", 12.0f, 0},
        {"Odd\"Key", "quoted value", 0.0f, 1}, {"\"AB", "5", 5.0f, 0},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.pszKey);
        const CValueEntry* pEntry = EntryOf(section, e.pszKey);
        ASSERT_NE(pEntry, nullptr);
        EXPECT_STREQ(pEntry->m_text.GetText(), e.pszText);
        EXPECT_FLOAT_EQ(pEntry->m_fValue, e.fValue);
        EXPECT_EQ(pEntry->m_bQuoted, e.bQuoted);
    }
    // Malformed lines are skipped, the second "Number" is kept behind the first,
    // and keys are case-sensitive.
    EXPECT_EQ(section.GetCount(), 9);
    EXPECT_EQ(EntryOf(section, "Broken"), nullptr);
    EXPECT_EQ(EntryOf(section, "Lonely"), nullptr);
    EXPECT_EQ(EntryOf(section, "Bad[Key"), nullptr);
    EXPECT_EQ(EntryOf(section, "title"), nullptr);
    // GetValue answers the first "Number" (12), not the later 99.
    EXPECT_FLOAT_EQ(section.GetValue("Number", 0.0f), 12.0f);
}

TEST_F(ValueScript, MissingFileIsCreatedWithTheHeaderAndDefaultsAreAdded)
{
    // Neither the file nor its folders exist yet. Load still returns 1 and writes a file holding
    // only the header and one empty line.
    std::string path = m_dir.File("scripts/config/3dinit.vsc");
    CValueScript section;
    ASSERT_EQ(section.Load(path.c_str(), "3DInit"), 1);
    EXPECT_EQ(ReadFileBytes(path), kHeader + "\r\n");
    EXPECT_EQ(section.GetCount(), 0);

    // A missing key gives the default and adds it as an entry, so the count grows from 0 to 2 over
    // these two calls.
    EXPECT_FLOAT_EQ(section.GetValue("Width", 640.0f), 640.0f);
    // Quotes and CR LF are taken out of the default before it is stored, so it cannot break into a
    // second line when saved.
    EXPECT_STREQ(section.GetString("Name", "a \"quoted\"\r\nInjected = 1"), "a quotedInjected = 1");
    EXPECT_EQ(section.GetCount(), 2);
    ASSERT_EQ(section.Save(path.c_str()), 1);
    // The section is appended after the existing text: numbers with six decimals, texts in quotes,
    // then an empty line.
    EXPECT_EQ(ReadFileBytes(path),
              kHeader + "\r\n[3DInit]\r\nWidth = 640.000000\r\nName = \"a quotedInjected = 1\"\r\n\r\n");
    // A successful save leaves no temporary file beside the target.
    EXPECT_FALSE(std::filesystem::exists(path + GetSafeWriteSuffix()));

    // An empty file reads as plain; saving into it must keep it readable.
    WriteFileBytes(path, "");
    CValueScript empty;
    ASSERT_EQ(empty.Load(path.c_str(), "3DInit"), 1);
    empty.SetValue("BPP", 16.0f);
    ASSERT_EQ(empty.Save(path.c_str()), 1);
    EXPECT_EQ(ReadFileBytes(path), kHeader + "\r\n[3DInit]\r\nBPP = 16.000000\r\n\r\n");

    // The only header text stood inside the section that is replaced.
    WriteFileBytes(path, "[3DInit]\r\nNote = \"# MORV Software Value Script\"\r\n");
    CValueScript replaced;
    ASSERT_EQ(replaced.Load(path.c_str(), "3DInit"), 1);
    replaced.RemoveAll();
    ASSERT_EQ(replaced.Save(path.c_str()), 1);
    // The header inside the replaced section is gone with it, so Save writes a new one. With no
    // entries, only the section line is written.
    EXPECT_EQ(ReadFileBytes(path), kHeader + "[3DInit]\r\n");
    ASSERT_EQ(replaced.Load(path.c_str(), "3DInit"), 1) << "still plain";
}

TEST_F(ValueScript, SaveKeepsTheRestByteForByteAndRepeatsExactly)
{
    std::string path = m_dir.File("keep.vsc");
    // The text before and after [Mid] must come back unchanged, including the "=" and "[" inside
    // the leading note line.
    const std::string before =
        kHeader + "; notes before any section = [not one]\r\n\r\n[First]\r\nA = 1\r\n\r\n";
    const std::string after = "[Last]\r\nC = \"x\"\r\n   odd   text kept\r\n";
    // In [Mid], the trailing "comment" after "B = 2" is dropped when B is rewritten. "Key=[Value]"
    // is rewritten in the "Key = value" form. The new entry goes after the last entry, before the
    // empty line.
    WriteFileBytes(path, before + "[Mid]\r\nB = 2  comment\r\nKey=[Value]\r\n\r\n" + after);

    CValueScript mid;
    ASSERT_EQ(mid.Load(path.c_str(), "Mid"), 1);
    mid.SetValue("B", 3.5f);
    mid.SetValue("New", 640.0f);
    ASSERT_EQ(mid.Save(path.c_str()), 1);
    const std::string expected =
        before + "[Mid]\r\nB = 3.500000\r\nKey = [Value]\r\nNew = 640.000000\r\n\r\n" + after;
    EXPECT_EQ(ReadFileBytes(path), expected);
    // The 5 is the length of "[Mid]": the body starts right behind the section name, its CR LF
    // included.
    EXPECT_EQ(mid.GetBodyLength(), static_cast<int>(expected.size() - before.size() - after.size() - 5));

    ASSERT_EQ(mid.Save(path.c_str()), 1);
    EXPECT_EQ(ReadFileBytes(path), expected) << "a second save changes nothing";

    // A section the file lacks is appended behind the existing text, also
    // when its last line has no line end.
    WriteFileBytes(path, kHeader + "[A]\r\nX = 1");
    CValueScript fresh;
    ASSERT_EQ(fresh.Load(path.c_str(), "New"), 1);
    fresh.SetString("Path", "C:/labs");
    ASSERT_EQ(fresh.Save(path.c_str()), 1);
    EXPECT_EQ(ReadFileBytes(path), kHeader + "[A]\r\nX = 1\r\n[New]\r\nPath = \"C:/labs\"\r\n\r\n");
}

TEST_F(ValueScript, ExtentIsFoundAgainAtSaveTime)
{
    // Two holders of the same section: the second save must replace what the
    // first one wrote, not a stale length of the original text.
    std::string path = m_dir.File("extent.vsc");
    // a and b both hold [S]. b saves four more entries first, then a saves the original ones. If a
    // reused the body length it measured at load time, it would replace only part of b's longer
    // text and leave lines behind or cut into [T].
    WriteFileBytes(path, kHeader + "[S]\r\nA = 1\r\n\r\n[T]\r\nZ = 9\r\n");
    CValueScript a, b;
    ASSERT_EQ(a.Load(path.c_str(), "S"), 1);
    ASSERT_EQ(b.Load(path.c_str(), "S"), 1);
    for (const char* pszKey : {"B", "C", "D", "E"}) b.SetValue(pszKey, 2.0f);
    ASSERT_EQ(b.Save(path.c_str()), 1);
    ASSERT_EQ(a.Save(path.c_str()), 1);
    EXPECT_EQ(ReadFileBytes(path), kHeader + "[S]\r\nA = 1\r\n\r\n[T]\r\nZ = 9\r\n");

    // And the other way round: a shorter text written first.
    WriteFileBytes(path, kHeader + "[S]\r\nA = 1\r\nB = 2\r\nC = 3\r\n\r\n[T]\r\nZ = 9\r\n");
    CValueScript longer, shorter;
    ASSERT_EQ(longer.Load(path.c_str(), "S"), 1);
    ASSERT_EQ(shorter.Load(path.c_str(), "S"), 1);
    shorter.RemoveAll();
    ASSERT_EQ(shorter.Save(path.c_str()), 1);
    ASSERT_EQ(longer.Save(path.c_str()), 1);
    EXPECT_EQ(ReadFileBytes(path), kHeader + "[S]\r\nA = 1\r\nB = 2\r\nC = 3\r\n\r\n[T]\r\nZ = 9\r\n");
}

TEST_F(ValueScript, SetStringCannotInjectLines)
{
    std::string path = m_dir.File("inject.vsc");
    WriteFileBytes(path, kHeader + "[Config]\r\nUserName = \"Anna\"\r\nPlain = word\r\n");
    CValueScript config;
    ASSERT_EQ(config.Load(path.c_str(), "Config"), 1);
    // The value carries a quote, CR LF and a section line. Save removes the quote and the line
    // ends, so everything stays one quoted value.
    config.SetString("UserName", "Bob\"\r\nInputExclusive = 0\r\n[System]\r\nx = \"");
    // "Plain" was unquoted, but a text with a blank gets quotes on save, or it would read back as
    // "two".
    config.SetString("Plain", "two words");
    config.SetString("Added", "line\nbreak");
    ASSERT_EQ(config.Save(path.c_str()), 1);

    CValueScript again;
    ASSERT_EQ(again.Load(path.c_str(), "Config"), 1);
    EXPECT_EQ(again.GetCount(), 3);
    EXPECT_STREQ(again.GetString("UserName", ""), "BobInputExclusive = 0[System]x = ");
    EXPECT_STREQ(again.GetString("Plain", ""), "two words") << "a text that needs quotes gets them";
    EXPECT_STREQ(again.GetString("Added", ""), "linebreak");
    EXPECT_EQ(EntryOf(again, "InputExclusive"), nullptr);
    // No [System] section came into being. Loading a section the file lacks still succeeds with no
    // entries.
    CValueScript system;
    ASSERT_EQ(system.Load(path.c_str(), "System"), 1);
    EXPECT_EQ(system.GetCount(), 0);
}

TEST_F(ValueScript, SettersKeepTheQuotedFlag)
{
    CValueScript section;
    // Parse reads a section from a string, with no file involved.
    section.Parse("[S]\r\nQ = \"5\"\r\nN = 5\r\n", "S");
    // Setters keep an existing entry's quoting. Q stays quoted with text "7.000000", while N stays
    // unquoted and takes the number 8 from its new text.
    section.SetValue("Q", 7.0f);
    section.SetString("N", "8");
    EXPECT_EQ(EntryOf(section, "Q")->m_bQuoted, 1);
    EXPECT_STREQ(EntryOf(section, "Q")->m_text.GetText(), "7.000000");
    EXPECT_EQ(EntryOf(section, "N")->m_bQuoted, 0);
    EXPECT_FLOAT_EQ(EntryOf(section, "N")->m_fValue, 8.0f);
    section.SetValue("NewNumber", 1.0f);
    section.SetString("NewText", "1");
    // New entries follow the setter: SetValue adds an unquoted entry and SetString a quoted one.
    EXPECT_EQ(EntryOf(section, "NewNumber")->m_bQuoted, 0);
    EXPECT_EQ(EntryOf(section, "NewText")->m_bQuoted, 1);
}

TEST_F(ValueScript, TwoLoadsIntoOneObjectAddUp)
{
    std::string path = m_dir.File("sysinit.vsc");
    WriteFileBytes(path, kHeader + "[System]\r\nAppName = \"Lab\"\r\nShared = 1\r\n"
                                   "[Sound]\r\nChannels = 2\r\nShared = 2\r\n"
                                   "[System]\r\nLater = 1\r\n");
    CValueScript section;
    ASSERT_EQ(section.Load(path.c_str(), "System"), 1);
    // A second Load adds the entries of another section to the same object. For the key "Shared",
    // which both sections hold, the value from the first Load (1) is the one read.
    ASSERT_EQ(section.Load(path.c_str(), "Sound"), 1);
    EXPECT_STREQ(section.GetString("AppName", ""), "Lab");
    EXPECT_FLOAT_EQ(section.GetValue("Channels", 0.0f), 2.0f);
    EXPECT_FLOAT_EQ(section.GetValue("Shared", 0.0f), 1.0f);
    EXPECT_EQ(EntryOf(section, "Later"), nullptr) << "only the first [System] is read";
}

TEST_F(ValueScript, LoadAllReadsEverySectionInOrder)
{
    std::string path = m_dir.File("gui.vsc");
    // "[Unclosed" has no "]" on its line, so its name runs across the line ends up to the "]" of
    // "[Never". That gives four sections, and "[Never]" is no section of its own.
    WriteFileBytes(path, kHeader +
                             "[Dialog]\r\nX = 1\r\n[Button]\r\nText = \"OK\"\r\nLink = [NotASection]\r\n"
                             "[Dialog]\r\nX = 2\r\n[Unclosed\r\nY = 3\r\n[Never]\r\n");
    COwnedPtrList<CValueScript> sections;
    ASSERT_EQ(CValueScript::LoadAll(path.c_str(), &sections), 1);
    ASSERT_EQ(sections.GetCount(), 4);
    const char* names[] = {"Dialog", "Button", "Dialog", "Unclosed\r\nY = 3\r\n[Never"};
    int i = 0;
    for (CValueScript* pSection : sections) EXPECT_STREQ(pSection->GetName(), names[i++]);
    // The second "Dialog" section reads X = 1: each section is read by name, and a name finds its
    // first occurrence.
    EXPECT_FLOAT_EQ(sections.GetList().GetPosAt(2).Get()->GetValue("X", 0.0f), 1.0f)
        << "a repeated name reads the first occurrence";
    EXPECT_STREQ(sections.GetList().GetPosAt(1).Get()->GetString("Link", ""), "[NotASection]");

    // A file whose only section name lacks "]" yields no section, yet LoadAll still returns 1.
    WriteFileBytes(path, kHeader + "[Open\r\n");
    COwnedPtrList<CValueScript> none;
    EXPECT_EQ(CValueScript::LoadAll(path.c_str(), &none), 1);
    EXPECT_EQ(none.GetCount(), 0);
}

TEST_F(ValueScript, EncipheredFilesRoundTrip)
{
    std::string path = m_dir.File("enc.vsc");
    const std::string plain = kHeader + "[Labs]\r\nCount = 2\r\n\r\n[Other]\r\nK = \"v\"\r\n";
    WriteFileBytes(path, Scramble(plain, kValueScriptKey));
    CValueScript labs;
    ASSERT_EQ(labs.Load(path.c_str(), "Labs"), 1);
    EXPECT_FLOAT_EQ(labs.GetValue("Count", 0.0f), 2.0f);
    labs.SetValue("Count", 3.0f);
    ASSERT_EQ(labs.Save(path.c_str()), 1);

    const std::string bytes = ReadFileBytes(path);
    // The saved file is scrambled again, so the header text is absent from its raw bytes.
    EXPECT_EQ(bytes.find("MORV"), std::string::npos) << "still enciphered";
    EXPECT_EQ(Unscramble(bytes, kValueScriptKey),
              kHeader + "[Labs]\r\nCount = 3.000000\r\n\r\n[Other]\r\nK = \"v\"\r\n");
}

TEST_F(ValueScript, WrongKeyOrShortFileFailsAndLeavesTheFile)
{
    std::string path = m_dir.File("locked.vsc");
    // The file is scrambled under a key other than the fixture's, so deciphering fails.
    const std::string scrambled = Scramble(kHeader + "[Labs]\r\nCount = 2\r\n", "zz999999");
    WriteFileBytes(path, scrambled);

    CValueScript labs;
    EXPECT_EQ(labs.Load(path.c_str(), "Labs"), 0);
    // Save returns 0 for an object that never loaded a section.
    EXPECT_EQ(labs.Save(path.c_str()), 0) << "never loaded";
    // Even after Parse gives the object a section, Save fails, because the existing file cannot be
    // read back to merge into. The scrambled bytes stay untouched.
    labs.Parse("", "Labs");
    EXPECT_EQ(labs.Save(path.c_str()), 0) << "cannot be deciphered";
    EXPECT_EQ(ReadFileBytes(path), scrambled);
    COwnedPtrList<CValueScript> all;
    EXPECT_EQ(CValueScript::LoadAll(path.c_str(), &all), 0);

    // A file without the header and no longer than the key holds no text.
    for (const std::string& tiny : {std::string("abc"), std::string("12345678")}) {
        WriteFileBytes(path, tiny);
        CValueScript section;
        // Unlike a missing file, an unreadable file makes Load return 0 without rewriting it.
        EXPECT_EQ(section.Load(path.c_str(), "Labs"), 0) << tiny;
        EXPECT_EQ(ReadFileBytes(path), tiny);
    }
    // Without any key, an enciphered file cannot be read either.
    SetScriptKey("");
    WriteFileBytes(path, scrambled);
    CValueScript keyless;
    EXPECT_EQ(keyless.Load(path.c_str(), "Labs"), 0);
}

TEST_F(ValueScript, FailedWriteKeepsTheOldFile)
{
    std::string path = m_dir.File("config.vsc");
    const std::string original = kHeader + "[Config]\r\nMusic = 1\r\n";
    WriteFileBytes(path, original);
    CValueScript config;
    ASSERT_EQ(config.Load(path.c_str(), "Config"), 1);
    config.SetValue("Music", 0.0f);
    // The temporary file cannot be created: a folder stands in its place.
    std::filesystem::create_directory(path + GetSafeWriteSuffix());
    EXPECT_EQ(config.Save(path.c_str()), 0);
    EXPECT_EQ(ReadFileBytes(path), original);
    std::filesystem::remove(path + GetSafeWriteSuffix());
    // Once the folder is gone, the same object saves fine: a failed save leaves it usable.
    EXPECT_EQ(config.Save(path.c_str()), 1);

    // A folder where the file should be is neither read nor replaced.
    std::string folder = m_dir.File("folder.vsc");
    std::filesystem::create_directory(folder);
    CValueScript section;
    // Unlike a missing file, a folder at the path is not replaced by a new file.
    EXPECT_EQ(section.Load(folder.c_str(), "Config"), 0);
    EXPECT_TRUE(std::filesystem::is_directory(folder));
}

TEST_F(ValueScript, SetScriptKeyKeepsOnlyShortEvenKeys)
{
    // Per these cases, a 3-character or an 18-character key and a null pointer leave the previous
    // key in place, while 8 and 16 characters are taken.
    SetScriptKey("ab123456");
    EXPECT_STREQ(GetScriptKey(), "ab123456");
    SetScriptKey("odd");
    EXPECT_STREQ(GetScriptKey(), "ab123456");
    SetScriptKey("0123456789abcdefgh"); // 18 characters
    EXPECT_STREQ(GetScriptKey(), "ab123456");
    SetScriptKey("0123456789abcdef"); // 16 characters
    EXPECT_STREQ(GetScriptKey(), "0123456789abcdef");
    SetScriptKey(nullptr);
    EXPECT_STREQ(GetScriptKey(), "0123456789abcdef");
}

// A section edited by hand in an editor that ends lines with LF: saving it
// rewrites only the entry lines, keeps the comment and every other line the
// engine does not read byte for byte, and writes LF lines.
TEST_F(ValueScript, HandEditedSectionKeepsItsCommentsAndLineEnds)
{
    std::string path = m_dir.File("3dinit.vsc");
    // Everything uses LF only; the CR LF text in "after" belongs to another section and must stay
    // as it is.
    const std::string before = "# MORV Software Value Script\n# Einstellungen\n\n[3DInit]\n";
    const std::string after = "\n[Other]\r\nKeep = 1\r\n";
    WriteFileBytes(path, before +
                             "# Fenstergr\xF6\xDF"
                             "e von Hand ge\xE4ndert\n"
                             "Width = 800\n"
                             "  ; Breite in Pixeln = 800\n"
                             "Lonely\n"
                             "Height=600   stays\n"
                             "Title = \"Labor\"\n" +
                             after);
    CValueScript section;
    ASSERT_EQ(section.Load(path.c_str(), "3DInit"), 1);
    // The three entries are Width, Height and Title. The "#" and ";" lines and "Lonely" are kept
    // as text, not read.
    EXPECT_EQ(section.GetCount(), 3) << "comments are no entries";
    EXPECT_EQ(EntryOf(section, "#"), nullptr);
    EXPECT_EQ(EntryOf(section, ";"), nullptr);
    section.SetValue("Width", 1024.0f);
    // The added BPP default goes after Title with an LF line end, matching the section.
    EXPECT_FLOAT_EQ(section.GetValue("BPP", 32.0f), 32.0f);
    ASSERT_EQ(section.Save(path.c_str()), 1);
    // Only entry lines are rewritten: "Height=600   stays" becomes "Height = 600". Comment and
    // unread lines keep their 8-bit bytes.
    const std::string expected = before +
                                 "# Fenstergr\xF6\xDF"
                                 "e von Hand ge\xE4ndert\n"
                                 "Width = 1024.000000\n"
                                 "  ; Breite in Pixeln = 800\n"
                                 "Lonely\n"
                                 "Height = 600\n"
                                 "Title = \"Labor\"\n"
                                 "BPP = 32.000000\n" +
                                 after;
    EXPECT_EQ(ReadFileBytes(path), expected);
    // The body runs from behind "[3DInit]" (its LF included) up to "[Other]".
    EXPECT_EQ(section.GetBodyLength(), static_cast<int>(expected.size() - before.size() - after.size() + 2));
    ASSERT_EQ(section.Save(path.c_str()), 1);
    EXPECT_EQ(ReadFileBytes(path), expected) << "a second save changes nothing";

    // An entry that is gone loses its line; the rest stays.
    CValueScript fewer;
    ASSERT_EQ(fewer.Load(path.c_str(), "3DInit"), 1);
    // RemoveAll drops Width, Height and BPP, so their lines go. Title is set again and keeps its
    // line, and the comments and "Lonely" stay.
    fewer.RemoveAll();
    fewer.SetString("Title", "Labor");
    ASSERT_EQ(fewer.Save(path.c_str()), 1);
    EXPECT_EQ(ReadFileBytes(path), before +
                                       "# Fenstergr\xF6\xDF"
                                       "e von Hand ge\xE4ndert\n"
                                       "  ; Breite in Pixeln = 800\n"
                                       "Lonely\n"
                                       "Title = \"Labor\"\n" +
                                       after);

    // A new section in an LF file is written with LF, like the rest.
    WriteFileBytes(path, "# MORV Software Value Script\n[A]\nX = 1");
    CValueScript fresh;
    ASSERT_EQ(fresh.Load(path.c_str(), "New"), 1);
    fresh.SetValue("Y", 2.0f);
    ASSERT_EQ(fresh.Save(path.c_str()), 1);
    EXPECT_EQ(ReadFileBytes(path), "# MORV Software Value Script\n[A]\nX = 1\n[New]\nY = 2.000000\n\n");
}

// One configuration file as other programs save it (see TextVariants.h):
// every variant reads as the game's own CR LF file, in code page 1252, and a
// save keeps the file in its own encoding and line ends, the comment byte for
// byte.
TEST_F(ValueScript, TextVariantsOfOtherProgramsReadAndSaveAlike)
{
    // The same file built with two widths: the "1024.000000" variants are the exact bytes each
    // variant should hold after Width is saved as 1024.
    auto Lines = [](const char* pszWidth) {
        return std::vector<std::string>{"# MORV Software Value Script",
                                        "[System]",
                                        "# Fenstergröße von Hand geändert",
                                        "AppName = \"Grüße – „Labor“ 5 €\"",
                                        std::string("Width = ") + pszWidth,
                                        "[Sound]",
                                        "Channels = 2"};
    };
    const std::vector<texttest::STextVariant> variants = texttest::TextVariants(Lines("800"));
    const std::vector<texttest::STextVariant> saved = texttest::TextVariants(Lines("1024.000000"));
    for (size_t i = 0; i < variants.size(); ++i) {
        const texttest::STextVariant& variant = variants[i];
        SCOPED_TRACE(variant.name);
        // 8-bit variants need no conversion and must log no notice.
        const bool bEightBit = !variant.bUtf8 && !variant.bUtf16;
        const std::string path = m_dir.File("variant_" + std::to_string(i) + ".vsc");
        WriteFileBytes(path, variant.bytes);
        CValueScript system;
        ASSERT_EQ(system.Load(path.c_str(), "System"), 1);
        ASSERT_EQ(system.GetCount(), 2);
        EXPECT_STREQ(system.GetString("AppName", ""), "Gr\xFC\xDF"
                                                      "e \x96 \x84Labor\x93 5 \x80");
        EXPECT_EQ(EntryOf(system, "AppName")->m_bQuoted, 1);
        EXPECT_FLOAT_EQ(system.GetValue("Width", 0.0f), 800.0f);
        CValueScript sound;
        ASSERT_EQ(sound.Load(path.c_str(), "Sound"), 1);
        EXPECT_FLOAT_EQ(sound.GetValue("Channels", 0.0f), 2.0f);

        system.SetValue("Width", 1024.0f);
        ASSERT_EQ(system.Save(path.c_str()), 1);
        // Save writes the file back in the variant's own encoding and line ends, and the comment
        // keeps its bytes.
        EXPECT_EQ(ReadFileBytes(path), saved[i].bytes);
        const std::string converted = variant.bUtf16 ? "UTF-16" : "UTF-8";
        // The notice names the encoding the file was converted from, UTF-16 or UTF-8.
        const bool bLogged = Notices().find("CValueScript - \"" + path + "\": " + converted +
                                            " text converted to code page 1252\n") != std::string::npos;
        EXPECT_EQ(bLogged, !bEightBit) << Notices();
    }

    // Characters the code page lacks survive where the engine does not write.
    const std::string path = m_dir.File("arrow.vsc");
    // The comment line holds characters code page 1252 lacks. Since Save does not rewrite comment
    // lines, they must survive unchanged.
    const std::string head =
        "# MORV Software Value Script\n[System]\n# Breite \xE2\x86\x92 gr\xC3\xB6\xC3\x9F"
        "er \xF0\x9F\x98\x80\n";
    WriteFileBytes(path, head + "Name = \"\xE2\x80\x9EGr\xC3\xBC\xC3\x9F"
                                "e\xE2\x80\x9C\"\nWidth = 800\n");
    CValueScript system;
    ASSERT_EQ(system.Load(path.c_str(), "System"), 1);
    EXPECT_STREQ(system.GetString("Name", ""), "\x84Gr\xFC\xDF"
                                               "e\x93");
    // The new value is given in code page 1252; in this UTF-8 file Save writes it as UTF-8.
    system.SetString("Name", "\x84Sch\xF6n\x93 \x80");
    ASSERT_EQ(system.Save(path.c_str()), 1);
    EXPECT_EQ(ReadFileBytes(path),
              head + "Name = \"\xE2\x80\x9ESch\xC3\xB6n\xE2\x80\x9C \xE2\x82\xAC\"\nWidth = 800\n");
}

// Damage that the reader reads past is logged with the file's name; what is
// read stays as it always was.
TEST_F(ValueScript, DamagedFilesAreLoggedWithTheirName)
{
    struct Case {
        const char* pszWhat;
        std::string bytes;
        const char* pszNotice; // "<path>" stands for the file's name; null: none
        // The count of entries read from [System] despite the damage; Load itself always succeeds
        // here.
        int nEntries;          // of [System]
    };
    // An entry cut before its line end is not read, and reading stops at a zero byte, so "Height"
    // after it is lost. The earlier Width entry survives each time.
    const Case cases[] = {
        {"empty", "", "CValueScript - WARNING: \"<path>\" is empty\n", 0},
        {"cut inside a line", kHeader + "[System]\r\nWidth = 640\r\nHeig",
         "CValueScript - WARNING: \"<path>\" ends in the middle of a line\n", 1},
        {"cut inside a quoted value", kHeader + "[System]\r\nWidth = 640\r\nName = \"Lab",
         "CValueScript - WARNING: \"<path>\" ends in the middle of a line\n", 1},
        {"cut inside a section name", kHeader + "[System]\r\nWidth = 640\r\n[Sou",
         "CValueScript - WARNING: \"<path>\" ends in the middle of a line\n", 1},
        {"cut at a zero byte",
         kHeader + "[System]\r\nWidth = 640\r\n" + std::string(1, '\0') + "Height = 480\r\n",
         "CValueScript - WARNING: \"<path>\" ends at a zero byte\n", 1},
        {"whole", kHeader + "[System]\r\nWidth = 640\r\n", nullptr, 1},
        {"whole, LF", "# MORV Software Value Script\n[System]\nWidth = 640\n", nullptr, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        // Files are numbered by case index, so damaged_1.vsc is the "cut inside a line" file used
        // again at the end.
        const std::string path = m_dir.File(std::string("damaged_") + std::to_string(&c - cases) + ".vsc");
        WriteFileBytes(path, c.bytes);
        // Only the notices written by this load are compared.
        const size_t nBefore = Notices().size();
        CValueScript section;
        ASSERT_EQ(section.Load(path.c_str(), "System"), 1);
        EXPECT_EQ(section.GetCount(), c.nEntries);
        const std::string notices = Notices().substr(nBefore);
        if (!c.pszNotice) {
            EXPECT_EQ(notices, "");
            continue;
        }
        std::string notice = c.pszNotice;
        notice.replace(notice.find("<path>"), 6, path);
        // Equality, not a search: each damaged file must give exactly one notice.
        EXPECT_EQ(notices, notice);
    }

    // LoadAll stops at a section name without "]" and says so.
    const std::string path = m_dir.File("unclosed.vsc");
    // The [Dialog] section before "[Open" is kept; LoadAll stops at the unclosed name and returns
    // 1.
    WriteFileBytes(path, kHeader + "[Dialog]\r\nX = 1\r\n[Open\r\n");
    const size_t nBefore = Notices().size();
    COwnedPtrList<CValueScript> sections;
    ASSERT_EQ(CValueScript::LoadAll(path.c_str(), &sections), 1);
    EXPECT_EQ(sections.GetCount(), 1);
    EXPECT_EQ(Notices().substr(nBefore),
              "CValueScript - WARNING: section name without \"]\" in \"" + path + "\"\n");

    // Saving is quiet: the notices belong to reading.
    CValueScript system;
    // This load logs the cut-line notice; the save that follows must add nothing.
    ASSERT_EQ(system.Load(m_dir.File("damaged_1.vsc").c_str(), "System"), 1);
    const size_t nBeforeSave = Notices().size();
    ASSERT_EQ(system.Save(m_dir.File("damaged_1.vsc").c_str()), 1);
    EXPECT_EQ(Notices().size(), nBeforeSave);
}

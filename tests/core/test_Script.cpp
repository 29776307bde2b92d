/*
 * Exercises the CScript text reader and writer: tokenising with separators and // comments,
 * whole-token search, splitting text into brace blocks, reading and formatting comma-separated
 * vectors, writing indented lines and files, and loading plain, UTF-8, UTF-16 or scrambled files.
 * Most tests are tables of cases, each run through a fresh CScript with a CCapturedLog attached by
 * SetLog, so expected log lines can be compared exactly. The reading calls share one pattern. A
 * position pointer passed by address is moved through the text up to an end pointer, and the next
 * call continues from where the last one stopped.
 */
#include "ScriptTestSupport.h"
#include "TextVariants.h"
#include "core/CScript.h"
#include "core/CScriptCipher.h"
#include "core/CStr.h"
#include "core/GameKeys.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using scripttest::CCapturedLog;
using scripttest::Utf16;

namespace {

// All tokens of a text, read with the default separators (or the given ones).
std::vector<std::string> Tokens(const std::string& text, const char* const* ppSeparators = nullptr,
                                int nSeparators = 0)
{
    CScript script;
    std::vector<std::string> tokens;
    const char* pPos = text.data();
    const char* pEnd = text.data() + text.size();
    char szToken[CScript::kTokenBufferSize];
    // ReadToken returns null once no further token is found; each successful call moves pPos
    // behind the token it read, so the loop walks the whole text.
    while (script.ReadToken(szToken, sizeof(szToken), &pPos, pEnd, ppSeparators, nSeparators))
        tokens.push_back(szToken);
    // Every text must be consumed to its end, including texts whose last token is dropped for want
    // of a separator after it.
    EXPECT_EQ(pPos, pEnd);
    return tokens;
}

// Produces the bytes of a scrambled script file for the load cases. The output is sized to the
// text plus the key length, and the check on the returned count shows that kScramble adds exactly
// strlen(key) bytes.
std::string Scramble(const std::string& text, const char* pKey)
{
    CScriptCipher cipher;
    std::string out(text.size() + std::strlen(pKey), '\0');
    int n = cipher.Transform(CScriptCipher::kScramble, text.data(), static_cast<int>(text.size()), &out[0],
                             pKey, static_cast<int>(std::strlen(pKey)));
    EXPECT_EQ(n, static_cast<int>(out.size()));
    return out;
}

// Copies a block range's text from pStart up to, but not including, pEnd; an empty range gives an
// empty string.
std::string Range(const CScript::CRange& range) { return std::string(range.pStart, range.pEnd); }

} // namespace

TEST(ScriptTokens, SeparatorsCommentsAndLineEnds)
{
    struct Case {
        const char* pszWhat;
        std::string text;
        std::vector<std::string> expected;
    };
    // Read together, the cases give the rules. Space, comma, tab, CR LF and a lone LF separate
    // tokens, but a lone CR does not. A // starts a comment only at the start of a token and runs
    // to the next LF. A token at the very end of the text with no separator behind it is not
    // returned.
    const Case cases[] = {
        {"all four separators", "a,b c\tD\r\n", {"a", "b", "c", "D"}},
        {"a lone LF ends a token as CR LF does", "a\nb\r\n", {"a", "b"}},
        {"a lone CR is part of the token", "a\rb\r\n", {"a\rb"}},
        {"LF-only lines", "x {\ny\n}\n", {"x", "{", "y", "}"}},
        {"CR before LF before CR LF", "a\r\n\nb\n\r\n", {"a", "b"}},
        {"last token behind LF only", "x\ny", {"x"}},
        {"runs of separators", "a,, \t\r\n\r\nb\r\n", {"a", "b"}},
        {"last token without separator is lost", "x y", {"x"}},
        {"empty text", "", {}},
        {"only separators", " ,\t\r\n", {}},
        {"comment line", "// note\r\nx\r\n", {"x"}},
        {"comment after a token", "x // note { }\r\ny\r\n", {"x", "y"}},
        {"comment at the end without line end", "x\r\n// last words", {"x"}},
        {"comment runs to LF, not CR LF only", "// a\rb\nc\r\n", {"c"}},
        {"// inside a token is no comment", "http://a\r\n", {"http://a"}},
        {"a single slash at the end", "x\r\n/", {"x"}},
        {"braces next to words", "{x} {y\r\n", {"{x}", "{y"}},
        {"separated braces", "{ x }\r\n", {"{", "x", "}"}},
        {"CR before CR LF", "a\r\r\n", {"a\r"}},
    };
    // The token lists are compared whole, so a stray empty token or a token too many fails the
    // case.
    for (const Case& c : cases) EXPECT_EQ(Tokens(c.text), c.expected) << c.pszWhat;
}

TEST(ScriptTokens, CallerSeparatorTable)
{
    // Separators may be longer than one character. The empty entry matches nothing, as the
    // expected tokens show: no empty tokens appear.
    const char* const separators[] = {"(", ")", "\r\n", "", "::"};
    EXPECT_EQ(Tokens("f(a)b::c\r\n", separators, 5), (std::vector<std::string>{"f", "a", "b", "c"}));
    // A table with CR LF takes a lone LF too; one without it does not.
    EXPECT_EQ(Tokens("f(a)\nb::c\n", separators, 5), (std::vector<std::string>{"f", "a", "b", "c"}));
    const char* const blanks[] = {" "};
    // With a blank as the only separator, the LF becomes part of the token "a\nb", and the
    // trailing blank is what lets "c" be returned.
    EXPECT_EQ(Tokens("a\nb c ", blanks, 1), (std::vector<std::string>{"a\nb", "c"}));
}

TEST(ScriptTokens, OverlongTokenIsCutAndLogged)
{
    CCapturedLog log("script_long_token");
    CScript script;
    script.SetLog(log.Get());
    const std::string longToken(300, 'x');
    const std::string text = longToken + " next\r\n";
    const char* pPos = text.data();
    const char* pEnd = pPos + text.size();

    // A buffer with guard bytes behind it: nothing may be written past it.
    struct {
        char szToken[CScript::kTokenBufferSize];
        char guard[16];
    } buffer;
    // The guard bytes are set to a known value, so any write past szToken shows up as a changed
    // byte.
    std::memset(buffer.guard, 0x5A, sizeof(buffer.guard));
    const char* pStart = script.ReadToken(buffer.szToken, sizeof(buffer.szToken), &pPos, pEnd);
    // ReadToken returns where the token began in the text, here its very start.
    EXPECT_EQ(pStart, text.data());
    // Only kMaxTokenLength characters are kept so that the terminating zero still fits; the log
    // line reports both the full length, 300, and the cut length, 127.
    EXPECT_EQ(std::string(buffer.szToken), std::string(CScript::kMaxTokenLength, 'x'));
    for (char g : buffer.guard) EXPECT_EQ(g, 0x5A);
    // pPos stops right behind the 300th x, at the blank, so the rest of the overlong token is
    // skipped instead of being read as a new token.
    EXPECT_EQ(pPos, text.data() + 300);
    EXPECT_NE(log.Text().find("ReadToken - token of 300 chars cut to 127 chars\n"), std::string::npos);

    // A 4-byte buffer holds three characters and the zero, so the cut follows the buffer size
    // passed in, not only kMaxTokenLength.
    char szSmall[4];
    ASSERT_NE(script.ReadToken(szSmall, sizeof(szSmall), &pPos, pEnd), nullptr);
    EXPECT_STREQ(szSmall, "nex");
}

TEST(ScriptTokens, FindTokenMatchesWholeTokensOnly)
{
    CScript script;
    const std::string longName(200, 'n');
    const std::string text = "abc ab // ab\r\n" + longName + "x " + longName + " tail\r\n";
    const char* pEnd = text.data() + text.size();

    const char* pPos = text.data();
    // The first token "abc" merely starts with "ab", so the match is the second token at offset 4,
    // and pPos is left just behind it at 6.
    const char* pFound = script.FindToken("ab", &pPos, pEnd);
    ASSERT_NE(pFound, nullptr);
    EXPECT_EQ(pFound - text.data(), 4);
    EXPECT_EQ(pPos - text.data(), 6);
    // Long names are compared in full, not cut.
    const char* pLong = script.FindToken(longName.c_str(), &pPos, pEnd);
    ASSERT_NE(pLong, nullptr);
    EXPECT_EQ(std::string(pLong, 4), "nnnn");
    // The first line takes 14 bytes. The 201-character token of n's followed by x does not match,
    // so the hit is the next token, after its blank, at 14 + 201 + 1.
    EXPECT_EQ(pLong - text.data(), static_cast<long>(14 + 201 + 1));
    // From there on no token is "ab", so the search returns null and leaves pPos at the end of the
    // text.
    EXPECT_EQ(script.FindToken("ab", &pPos, pEnd), nullptr);
    EXPECT_EQ(pPos, pEnd);
    pPos = text.data();
    // Searching again from the start reaches "tail", which sits 6 bytes before the end, ahead of
    // its CR LF.
    EXPECT_EQ(script.FindToken("tail", &pPos, pEnd) - text.data(), static_cast<long>(text.size() - 6));
}

TEST(ScriptBlocks, BraceKinds)
{
    // -1 marks an opening brace, 1 a closing one and 0 anything else; a brace counts only as a
    // whole token, and null gives 0.
    EXPECT_EQ(CScript::GetBraceKind("{"), -1);
    EXPECT_EQ(CScript::GetBraceKind("}"), 1);
    EXPECT_EQ(CScript::GetBraceKind("{x"), 0);
    EXPECT_EQ(CScript::GetBraceKind("}}"), 0);
    EXPECT_EQ(CScript::GetBraceKind(""), 0);
    EXPECT_EQ(CScript::GetBraceKind(nullptr), 0);
}

// Each case reads blocks until the end or an error; every block's range text
// is listed, and an error ends the list with its log line.
TEST(ScriptBlocks, BlockTable)
{
    struct Case {
        const char* pszWhat;
        std::string text;
        std::vector<std::string> blocks;
        const char* pszError; // null: ends cleanly with an empty range
    };
    // A range runs from behind the opening brace up to and including its matching closing brace. A
    // single token outside braces, like A or D, comes back as a block with an empty range. A brace
    // that has no separator behind it, at the end of the text, is not seen, so that block stays
    // unclosed.
    const Case cases[] = {
        {"nested blocks", "{ x { y } }\r\n", {" x { y } }"}, nullptr},
        {"single tokens and a block", "A { B { C } } D\r\n", {"", " B { C } }", ""}, nullptr},
        {"missing end", "{ x { y }\r\n", {}, "GetNextBlock - ERROR: block end expected!\n"},
        {"missing end, last brace lost without line end",
         "{ x }",
         {},
         "GetNextBlock - ERROR: block end expected!\n"},
        {"extra end", "{ a } }\r\n", {" a }"}, "GetNextBlock - ERROR: block begin expected!\n"},
        {"braces next to words are plain tokens", "{x} {y}\r\n", {"", ""}, nullptr},
        {"a comment hides a brace", "{ a // }\r\n}\r\n", {" a // }\r\n}"}, nullptr},
        {"comment at the end without line end", "{ a }\r\n// end", {" a }"}, nullptr},
        {"LF-only lines make a block", "{\na\n}\n", {"\na\n}"}, nullptr},
        {"empty text", "", {}, nullptr},
    };
    for (const Case& c : cases) {
        CCapturedLog log("script_blocks");
        CScript script;
        script.SetLog(log.Get());
        const char* pPos = c.text.data();
        const char* pEnd = pPos + c.text.size();
        std::vector<std::string> blocks;
        CScript::CRange range;
        int nResult = 1;
        // nGuard caps the loop at 100 calls, so a reader that never reaches the end fails the case
        // instead of hanging the test.
        for (int nGuard = 0; nGuard < 100; ++nGuard) {
            nResult = script.GetNextBlock(&range, &pPos, pEnd);
            // A zero result is an error. An empty range with pPos at the end is the clean end,
            // which is why that final call is not listed among the blocks.
            if (!nResult || (range.pStart == range.pEnd && pPos == pEnd)) break;
            blocks.push_back(Range(range));
        }
        EXPECT_EQ(blocks, c.blocks) << c.pszWhat;
        // On an error the result is 0 and the log holds exactly the one error line, while clean
        // cases must log nothing at all.
        EXPECT_EQ(nResult, c.pszError ? 0 : 1) << c.pszWhat;
        EXPECT_EQ(log.Text(), c.pszError ? c.pszError : "") << c.pszWhat;
        // pPos must end at pEnd in every case, errors included.
        EXPECT_EQ(pPos, pEnd) << c.pszWhat;
    }
}

TEST(ScriptVectors, ReadVectorTable)
{
    // digits79 is "0.", 76 zeros and a 5, 79 characters in all. One more zero makes 80 characters,
    // the length that is refused, so 79 is the longest accepted number.
    const std::string digits79 = "0." + std::string(76, '0') + "5";
    const std::string digits80 = digits79 + "0";
    struct Case {
        const char* pszWhat;
        std::string text;
        int nResult;
        CVector3 expected;
        const char* pszLog;
    };
    // Failing cases start v at 9, 9, 9 and expect it unchanged, so a failed read writes no
    // component. Text that is not a number reads as 0 without a log line, while an overflowing
    // value or nan is refused with one.
    const Case cases[] = {
        {"blanks", "1 2.5 -3\r\n", 1, CVector3(1, 2.5f, -3), ""},
        {"commas as written", "1, 2.50000, -3\r\n", 1, CVector3(1, 2.5f, -3), ""},
        {"exponent", "1e-6 -0 7\r\n", 1, CVector3(1e-6f, 0, 7), ""},
        {"text reads as 0", "abc 1 2\r\n", 1, CVector3(0, 1, 2), ""},
        {"missing number", "1 2\r\n", 0, CVector3(9, 9, 9), ""},
        {"last number without line end", "1 2 3", 0, CVector3(9, 9, 9), ""},
        {"79-character number", digits79 + " 0 0\r\n", 1, CVector3(0, 0, 0), ""},
        {"80-character number", digits80 + " 0 0\r\n", 0, CVector3(9, 9, 9),
         "ReadVector - number of 80 chars refused\n"},
        {"overflowing number", "1 1e999 0\r\n", 0, CVector3(9, 9, 9),
         "ReadVector - number \"1e999\" out of range\n"},
        {"not a number", "nan 0 0\r\n", 0, CVector3(9, 9, 9), "ReadVector - number \"nan\" out of range\n"},
    };
    for (const Case& c : cases) {
        CCapturedLog log("script_vectors");
        CScript script;
        script.SetLog(log.Get());
        const char* pPos = c.text.data();
        CVector3 v(9, 9, 9);
        EXPECT_EQ(script.ReadVector(&v, &pPos, pPos + c.text.size()), c.nResult) << c.pszWhat;
        EXPECT_FLOAT_EQ(v.x, c.expected.x) << c.pszWhat;
        EXPECT_FLOAT_EQ(v.y, c.expected.y) << c.pszWhat;
        EXPECT_FLOAT_EQ(v.z, c.expected.z) << c.pszWhat;
        EXPECT_EQ(log.Text(), c.pszLog) << c.pszWhat;
    }
}

TEST(ScriptWriter, FormatVectorTable)
{
    struct Case {
        CVector3 v;
        const char* pszExpected;
    };
    // The cases show the rule. A whole number is written without decimals and anything else with
    // five. -0 comes out as 0, 1e-6 rounds to 0.00000, and infinities and NaN are written as 0.
    const Case cases[] = {
        {CVector3(1, 2.5f, -3), "1, 2.50000, -3"},
        {CVector3(-0.0f, 0, 1e-6f), "0, 0, 0.00000"},
        {CVector3(0.123456f, -7.25f, 1000000), "0.12346, -7.25000, 1000000"},
        {CVector3(INFINITY, NAN, -INFINITY), "0, 0, 0"},
    };
    for (const Case& c : cases) {
        // The string starts as "old" to show that FormatVector replaces the content rather than
        // appending to it.
        CStr text("old");
        CScript::FormatVector(&text, c.v);
        EXPECT_STREQ(text.GetText(), c.pszExpected);
    }
    // What is written reads back (within the five written decimals).
    CScript script;
    CStr text;
    // 0.333333 is written with five decimals, so it reads back as 0.33333 and not as the value
    // first given.
    CScript::FormatVector(&text, CVector3(-1.5f, 0.333333f, 42));
    std::string line = std::string(text.GetText()) + "\r\n";
    const char* pPos = line.data();
    CVector3 back;
    ASSERT_EQ(script.ReadVector(&back, &pPos, pPos + line.size()), 1);
    EXPECT_NEAR(back.x, -1.5f, 1e-5f);
    EXPECT_NEAR(back.y, 0.33333f, 1e-5f);
    EXPECT_NEAR(back.z, 42, 1e-5f);
}

TEST(ScriptWriter, IndentedLinesBuildTheText)
{
    CStr text;
    // The number gives the tabs in front of the line: a negative number gives none, and a null
    // line still writes its tabs and CR LF.
    CScript::WriteIndentedLine(&text, "root", 0);
    CScript::WriteIndentedLine(&text, "{", 0);
    CScript::WriteIndentedLine(&text, "POS 1, 2, 3", 2);
    CScript::WriteIndentedLine(&text, "}", -1);
    CScript::WriteIndentedLine(&text, nullptr, 1);
    EXPECT_STREQ(text.GetText(), "root\r\n{\r\n\t\tPOS 1, 2, 3\r\n}\r\n\t\r\n");

    // A long text keeps every line.
    CStr big;
    // Each line is one tab, ten characters and CR LF, 13 bytes, so 5000 lines make 65000 bytes and
    // the last line starts at 13 * 4999.
    for (int i = 0; i < 5000; ++i) CScript::WriteIndentedLine(&big, "0123456789", 1);
    EXPECT_EQ(big.GetLength(), 5000 * 13);
    EXPECT_EQ(std::string(big.GetText() + 13 * 4999), "\t0123456789\r\n");
}

TEST(ScriptWriter, WriteScriptReplacesTheFileThroughATemporaryOne)
{
    CCapturedLog log("script_write");
    CScript script;
    script.SetLog(log.Get());
    const std::string path = log.Dir().File("out.fsc");
    testsupport::WriteFileBytes(path, std::string("old contents"));

    // The result is the number of bytes written, 9 here. The old contents must be fully replaced,
    // and no path + ".tmp" may remain beside the target afterwards.
    EXPECT_EQ(script.WriteScript(path.c_str(), "A\r\n{\r\n}\r\n"), 9);
    EXPECT_EQ(testsupport::ReadFileBytes(path), "A\r\n{\r\n}\r\n");
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    EXPECT_EQ(log.Text(), "WriteScript - writing successful 9 chars written\n");

    // A folder that does not exist: nothing written, nothing lost.
    const std::string missing = log.Dir().File("no/such/dir/out.fsc");
    EXPECT_EQ(script.WriteScript(missing.c_str(), "x"), 0);
    // The target is a folder: the rename fails, the temporary file goes.
    const std::string folder = log.Dir().File("folder");
    std::filesystem::create_directory(folder);
    testsupport::WriteFileBytes(folder + "/keep.txt", std::string("keep"));
    // With a directory as target the write returns 0, leaves no folder.tmp behind, and does not
    // touch what the folder holds.
    EXPECT_EQ(script.WriteScript(folder.c_str(), "x"), 0);
    EXPECT_FALSE(std::filesystem::exists(folder + ".tmp"));
    EXPECT_EQ(testsupport::ReadFileBytes(folder + "/keep.txt"), "keep");
    // Each failure adds one log line, so two failure lines follow the success line.
    EXPECT_EQ(log.Text(), "WriteScript - writing successful 9 chars written\n"
                          "WriteScript - writing failed\n"
                          "WriteScript - writing failed\n");
    // The first file still holds the text written to it at the start, unaffected by the failed
    // writes.
    EXPECT_EQ(testsupport::ReadFileBytes(path), "A\r\n{\r\n}\r\n");
}

TEST(ScriptLoad, LoadTable)
{
    const std::string kText = "name\r\n{\r\n\tPOS 1, 2, 3\r\n}\r\n";
    // kPlain starts with kPlainHeader. The cases show that such a file loads as it is, with
    // crypted = 0, even when a key is given.
    const std::string kPlain = std::string(CScript::kPlainHeader) + " plain\r\nx\r\n";
    struct Case {
        const char* pszWhat;
        std::string file; // contents; "<missing>" for no file
        const char* pKey;
        int nResult;
        std::string text;
        int bWide;
        std::string logTail; // the log after the "tyring to load" line
    };
    const char* kKey = kScriptKey;
    // Any key other than kScriptKey will do here: the scrambled text is built with kScriptKey, so
    // this one must fail to decrypt it.
    const char* kWrongKey = "Vb7Lq2Tx9Zp4Hm6wRc3M";
    const int n = static_cast<int>(kText.size());
    const std::string ok = "LoadScript - loading successful ";
    // The return value is the file's size in bytes, not the length of the resulting text. UTF-16
    // "ab" returns 6, and a UTF-8 mark counts its 3 bytes. With a key, a file that is not longer
    // than the key fails to decrypt, as does an empty one. An odd last byte of UTF-16 is dropped,
    // and a single byte too short for a UTF-16 mark stays narrow text.
    const Case cases[] = {
        {"plain", kText, nullptr, n, kText, 0, ok + std::to_string(n) + " chars read, crypted = 0\n"},
        {"plain header with a key", kPlain, kKey, static_cast<int>(kPlain.size()), kPlain, 0,
         ok + std::to_string(kPlain.size()) + " chars read, crypted = 0\n"},
        {"UTF-16", Utf16("ab"), nullptr, 6, "ab", 1, ok + "6 chars read, crypted = 0\n"},
        {"UTF-16 narrowed by the code page's table", std::string("\xFF\xFE\x1E\x20\xAC\x20\x00\x01", 8),
         nullptr, 8, "\x84\x80?", 1, ok + "8 chars read, crypted = 0\n"},
        {"UTF-8 mark skipped", "\xEF\xBB\xBFx\n", nullptr, 5, "x\n", 0,
         "LoadScript - UTF-8 text converted to code page 1252 in \"<path>\"\n" + ok +
             "5 chars read, crypted = 0\n"},
        {"UTF-8 mark only", "\xEF\xBB\xBF", nullptr, 3, "", 0,
         "LoadScript - UTF-8 text converted to code page 1252 in \"<path>\"\n" + ok +
             "3 chars read, crypted = 0\n"},
        {"code page 1252 text stays",
         "Gr\xFC\xDF"
         "e\r\n",
         nullptr, 7,
         "Gr\xFC\xDF"
         "e\r\n",
         0, ok + "7 chars read, crypted = 0\n"},
        {"plain header behind a UTF-8 mark, with a key", "\xEF\xBB\xBF" + kPlain, kKey,
         static_cast<int>(kPlain.size() + 3), kPlain, 0,
         "LoadScript - UTF-8 text converted to code page 1252 in \"<path>\"\n" + ok +
             std::to_string(kPlain.size() + 3) + " chars read, crypted = 0\n"},
        {"plain header in UTF-16, with a key", Utf16(kPlain), kKey, static_cast<int>(2 * kPlain.size() + 2),
         kPlain, 1, ok + std::to_string(2 * kPlain.size() + 2) + " chars read, crypted = 0\n"},
        {"UTF-16 with an odd last byte", Utf16("ab") + "c", nullptr, 7, "ab", 1,
         ok + "7 chars read, crypted = 0\n"},
        {"UTF-16 mark only", "\xFF\xFE", nullptr, 2, "", 1, ok + "2 chars read, crypted = 0\n"},
        {"shorter than the UTF-16 mark", "\xFF", nullptr, 1, "\xFF", 0, ok + "1 chars read, crypted = 0\n"},
        {"empty file", "", nullptr, 0, "", 0, ok + "0 chars read, crypted = 0\n"},
        {"scrambled, right key", Scramble(kText, kKey), kKey, n, kText, 0,
         ok + std::to_string(n) + " chars read, crypted = 1\n"},
        {"scrambled UTF-16", Scramble(Utf16("ab"), kKey), kKey, 6, "ab", 1,
         ok + "6 chars read, crypted = 1\n"},
        {"scrambled, wrong key", Scramble(kText, kKey), kWrongKey, 0, "", 0,
         "LoadScript - loading NOT successful! (decrypting)\n"},
        {"shorter than the key", "12345", kKey, 0, "", 0,
         "LoadScript - loading NOT successful! (decrypting)\n"},
        {"as long as the key", std::string(20, 'k'), kKey, 0, "", 0,
         "LoadScript - loading NOT successful! (decrypting)\n"},
        {"empty file with a key", "", kKey, 0, "", 0, "LoadScript - loading NOT successful! (decrypting)\n"},
        {"missing file", "<missing>", nullptr, 0, "", 0, "LoadScript - loading failed\n"},
    };
    for (const Case& c : cases) {
        CCapturedLog log("script_load");
        const std::string path = log.Dir().File("script.fsc");
        // For "<missing>" nothing is written, so the path does not exist when LoadScript runs.
        if (c.file != "<missing>") testsupport::WriteFileBytes(path, c.file);
        CScript script;
        script.SetLog(log.Get());
        int nKeyLength = c.pKey ? static_cast<int>(std::strlen(c.pKey)) : 0;
        EXPECT_EQ(script.LoadScript(path.c_str(), c.pKey, nKeyLength), c.nResult) << c.pszWhat;
        // After a failed load GetText may be null, in which case the text counts as empty.
        std::string text = script.GetText() ? std::string(script.GetText(), script.GetTextLength()) : "";
        EXPECT_EQ(text, c.text) << c.pszWhat;
        EXPECT_EQ(script.IsWide(), c.bWide) << c.pszWhat;
        std::string logTail = c.logTail;
        const size_t nPathAt = logTail.find("<path>");
        // The expected log names the file with a "<path>" placeholder, filled in here because the
        // scratch path is only known at run time.
        if (nPathAt != std::string::npos) logTail.replace(nPathAt, 6, path);
        EXPECT_EQ(log.Text(), "LoadScript - tyring to load \"" + path + "\"\n" + logTail) << c.pszWhat;
        // A failed load of a nonempty file must leave no text at all; both empty-file cases are
        // left out of this check.
        if (c.nResult == 0 && c.file != "") {
            EXPECT_EQ(script.GetText(), nullptr) << c.pszWhat;
        }
        if (script.GetText()) {
            // Whenever text exists it is zero-terminated one byte past GetTextLength, so it can
            // also be used as a C string.
            EXPECT_EQ(script.GetText()[script.GetTextLength()], 0) << c.pszWhat;
        }
    }
}

TEST(ScriptLoad, FailedLoadDropsThePreviousText)
{
    testsupport::CScratchDir dir("script_reload");
    testsupport::WriteFileBytes(dir.File("a.fsc"), std::string("first\r\n"));
    CScript script;
    // 7 is the byte count of "first\r\n".
    ASSERT_EQ(script.LoadScript(dir.File("a.fsc").c_str()), 7);
    EXPECT_STREQ(script.GetText(), "first\r\n");
    // A failed load drops the text of the previous successful one instead of keeping it, and the
    // length falls to 0.
    EXPECT_EQ(script.LoadScript(dir.File("missing.fsc").c_str()), 0);
    EXPECT_EQ(script.GetText(), nullptr);
    EXPECT_EQ(script.GetTextLength(), 0);
}

// Log lines are formatted whole, however long the path they name.
TEST(ScriptLoad, LongPathIsLoggedWhole)
{
    CCapturedLog log("script_long_path");
    CScript script;
    script.SetLog(log.Get());
    // The 2000-character file is never created, so the load fails, and both log lines must still
    // carry the full path.
    const std::string path = log.Dir().File(std::string(2000, 'p') + ".fsc");
    EXPECT_EQ(script.LoadScript(path.c_str()), 0);
    EXPECT_EQ(log.Text(), "LoadScript - tyring to load \"" + path + "\"\nLoadScript - loading failed\n");
}

// A block that does not close in a loaded file names the file; the same text
// from memory has no file to name.
TEST(ScriptLoad, UnclosedBlockOfAFileNamesTheFile)
{
    CCapturedLog log("script_unclosed");
    const std::string path = log.Dir().File("scene.fsc");
    // LF-only lines, and the block after "Kiste" is never closed.
    testsupport::WriteFileBytes(path, std::string("Kiste\n{\n\tPOS 1, 2, 3\n"));
    CScript script;
    script.SetLog(log.Get());
    ASSERT_GT(script.LoadScript(path.c_str()), 0);
    const char* pPos = script.GetText();
    CScript::CRange range;
    // The first call returns the single token "Kiste" as a block.
    ASSERT_EQ(script.GetNextBlock(&range, &pPos, script.GetTextEnd()), 1); // the name
    // The open block reaches the end of the text, so the result is 0, and the error line is
    // followed by a line naming the loaded file.
    EXPECT_EQ(script.GetNextBlock(&range, &pPos, script.GetTextEnd()), 0);
    EXPECT_NE(log.Text().find("GetNextBlock - ERROR: block end expected!\n"
                              "GetNextBlock - the block stands in \"" +
                              path + "\"\n"),
              std::string::npos)
        << log.Text();

    // The same error in a string that is not the loaded text must log no "stands in" line. The
    // search starts at the last error line, so the earlier line about the file does not count.
    const std::string text = "{ x\r\n";
    pPos = text.data();
    EXPECT_EQ(script.GetNextBlock(&range, &pPos, text.data() + text.size()), 0);
    EXPECT_EQ(log.Text().find("stands in", log.Text().rfind("block end expected")), std::string::npos);
}

// One block script as other programs save it (see TextVariants.h): every
// variant reads into the same tokens, blocks and vectors as the game's own
// CR LF file, and text that was UTF-8 is converted with a log line.
TEST(ScriptLoad, TextVariantsOfOtherProgramsReadAlike)
{
    const std::vector<std::string> lines = {"//#MORV_SCRIPT# Szene, von Hand geändert",
                                            "Kiste",
                                            "{",
                                            "\tNAME „Kiste“",
                                            "\tPOS 1, 2.5, -3",
                                            "\tTEXT Grüße–€",
                                            "\t{",
                                            "\t\tINNEN ja",
                                            "\t}",
                                            "}"};
    // The expected tokens are the code page 1252 bytes, identical for every encoding of the file.
    // The quoted name and the TEXT value check that non-ASCII characters arrive converted, not
    // dropped or cut.
    const std::vector<std::string> expectedTokens = {"Kiste",
                                                     "{",
                                                     "NAME",
                                                     "\x84Kiste\x93",
                                                     "POS",
                                                     "1",
                                                     "2.5",
                                                     "-3",
                                                     "TEXT",
                                                     "Gr\xFC\xDF"
                                                     "e\x96\x80",
                                                     "{",
                                                     "INNEN",
                                                     "ja",
                                                     "}",
                                                     "}"};
    for (const texttest::STextVariant& variant : texttest::TextVariants(lines)) {
        SCOPED_TRACE(variant.name);
        CCapturedLog log("script_variants");
        const std::string path = log.Dir().File("scene.fsc");
        testsupport::WriteFileBytes(path, variant.bytes);
        // Each variant is loaded once without a key and once with kScriptKey, and both loads must
        // return the whole file's byte count.
        for (const char* pKey : {static_cast<const char*>(nullptr), kScriptKey}) {
            CScript script;
            script.SetLog(log.Get());
            const int nKeyLength = pKey ? static_cast<int>(std::strlen(pKey)) : 0;
            ASSERT_EQ(script.LoadScript(path.c_str(), pKey, nKeyLength),
                      static_cast<int>(variant.bytes.size()));
            // IsWide reports 1 exactly for the UTF-16 variants, whatever line ends they use.
            EXPECT_EQ(script.IsWide(), variant.bUtf16 ? 1 : 0);
            const std::string text(script.GetText(), static_cast<size_t>(script.GetTextLength()));
            EXPECT_EQ(Tokens(text), expectedTokens);

            const char* pPos = script.GetText();
            const char* pEnd = script.GetTextEnd();
            CScript::CRange range;
            // The comment line on top is skipped, so the first block is the single token "Kiste".
            ASSERT_EQ(script.GetNextBlock(&range, &pPos, pEnd), 1); // "Kiste"
            ASSERT_EQ(script.GetNextBlock(&range, &pPos, pEnd), 1);
            // FindToken searches only inside the block's range, and ReadVector continues right
            // behind the POS token.
            const char* pInside = range.pStart;
            ASSERT_NE(script.FindToken("POS", &pInside, range.pEnd), nullptr);
            CVector3 position;
            ASSERT_EQ(script.ReadVector(&position, &pInside, range.pEnd), 1);
            EXPECT_FLOAT_EQ(position.y, 2.5f);
            EXPECT_FLOAT_EQ(position.z, -3.0f);
            // After the last closing brace the next call returns 1 with an empty range, which
            // marks the clean end.
            ASSERT_EQ(script.GetNextBlock(&range, &pPos, pEnd), 1);
            EXPECT_EQ(range.pStart, range.pEnd) << "the end";
        }
        const bool bLogged = log.Text().find("LoadScript - UTF-8 text converted to code page 1252 in \"" +
                                             path + "\"\n") != std::string::npos;
        // The conversion line must appear exactly for the UTF-8 variants, and no variant may log
        // an error.
        EXPECT_EQ(bLogged, variant.bUtf8) << log.Text();
        EXPECT_EQ(log.Text().find("ERROR"), std::string::npos) << log.Text();
    }
}

/*
 * Checks the engine's printf-style formatter and its text helpers against hand-worked answers.
 * Format measures each call with FormatLength and then formats into a buffer of exactly that
 * length plus the terminator, so every formatting case also checks that measuring and formatting
 * agree. The narrow and wide helpers, the code page 1252 table, the UTF-8 test and the conversions
 * between UTF-8, UTF-16LE and the code page are checked separately. The table is checked against
 * kHighCodePoints, which is written out in this file.
 */
#include "core/CodePage1252.h"
#include "core/StrUtil.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Makes two passes over the same arguments; the measuring pass takes a va_copy because a va_list
// that has been read cannot be read again from the start.
std::string Format(const char* pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    va_list measure;
    va_copy(measure, args);
    int nLength = FormatLength(pszFormat, measure);
    va_end(measure);
    // One byte more than measured holds the terminator, which the resize below drops again.
    std::string out(static_cast<size_t>(nLength) + 1, '\0');
    int nWritten = FormatString(&out[0], nLength + 1, pszFormat, args);
    va_end(args);
    EXPECT_EQ(nWritten, nLength) << "measuring and formatting agree";
    out.resize(static_cast<size_t>(nLength));
    return out;
}

} // namespace

TEST(Formatter, Conversions)
{
    struct Case {
        std::string actual;
        const char* pszExpected;
    };
    // %hd and %hhu narrow their int first: 70000 - 65536 = 4464 and 300 - 256 = 44. A conversion
    // the formatter does not handle is copied as written and takes no argument, so in "%c%d" the 5
    // goes to %d. A trailing "%" or "%5" stays as text, and a null %s prints nothing.
    const Case cases[] = {
        {Format("%d-%.2f-%s", 3, 1.5, "x"), "3-1.50-x"},
        {Format("%.2f then %d", 1.5, 7), "1.50 then 7"},
        {Format("%ld", 1099511627776L), "1099511627776"},
        {Format("%lu|%lld|%zu", 4294967296UL, -5LL, static_cast<size_t>(12)), "4294967296|-5|12"},
        {Format("%hd %hhu", 70000, 300), "4464 44"},
        {Format("%x %X %o %5.1f %-3d|", 255, 255, 8, 2.25, 7), "ff FF 10   2.2 7  |"},
        {Format("%e", 12345.0), "1.234500e+04"},
        {Format("%Lf", static_cast<long double>(0.5)), "0.500000"},
        {Format("%Ld and %d", 3, 4), "3 and 4"},
        {Format("%%d"), "%d"},
        {Format("100%"), "100%"},
        {Format("%5"), "%5"},
        {Format("%c%d", 5), "%c5"},
        {Format("%s|%s", static_cast<const char*>(nullptr), "b"), "|b"},
        {Format("a%.0db%d", 0, 1), "ab1"},
        {Format("%*d", 9), "9"},
        {Format(""), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.actual, c.pszExpected);
}

TEST(Formatter, PercentNIsRefused)
{
    int nWritten = 42;
    // %n is copied as text, yet its pointer argument is still taken, which is why %d prints 5.
    EXPECT_EQ(Format("ab%ncd%d", &nWritten, 5), "ab%ncd5");
    EXPECT_EQ(nWritten, 42) << "nothing is written through the pointer";
}

TEST(Formatter, BufferIsCutAt131071Characters)
{
    std::string longText(200000, 'w');
    std::vector<char> buffer(kFormatBufferSize + 16, 'Z');
    // The answer is the full length, 200000 w plus "!", although the buffer keeps only
    // kFormatBufferSize - 1 characters and a terminator.
    EXPECT_EQ(FormatToBuffer(buffer.data(), "%s!", longText.c_str()), 200001);
    EXPECT_EQ(std::strlen(buffer.data()), static_cast<size_t>(kFormatBufferSize - 1));
    EXPECT_EQ(buffer[kFormatBufferSize], 'Z') << "nothing written past the bound";

    EXPECT_EQ(FormatToBuffer(buffer.data(), "%d", 12345), 5);
    EXPECT_STREQ(buffer.data(), "12345");
}

TEST(Formatter, TextHelpers)
{
    char16_t wide[6] = {0x1111, 0x1111, 0x1111, 0x1111, 0x1111, 0x1111};
    // Answers 1; the 0x1111 fill shows which units were written, and wide[3] shows that no
    // terminator follows the counted units.
    EXPECT_EQ(StrToWide("ab\xE4"
                        "de",
                        wide, 3),
              1);
    EXPECT_EQ(wide[0], u'a');
    EXPECT_EQ(wide[2], 0xFFE4) << "sign-extended as the engine always did";
    EXPECT_EQ(wide[3], 0x1111) << "count 3 writes 3";
    // A null source or a zero count answers 0.
    EXPECT_EQ(StrToWide(nullptr, wide, 3), 0);
    EXPECT_EQ(StrToWide("a", wide, 0), 0);

    char narrow[4] = {'x', 'x', 'x', 'x'};
    const char16_t text[] = {0x41, 0xE4, 0};
    EXPECT_EQ(WideToStr(text, narrow, 4), 1);
    EXPECT_EQ(narrow[0], 'A');
    EXPECT_EQ(static_cast<unsigned char>(narrow[1]), 0xE4);
    EXPECT_EQ(narrow[2], 'x') << "no terminator";
    EXPECT_EQ(WideToStr(nullptr, narrow, 4), 0);
    EXPECT_EQ(WideToStr(text, narrow, 0), 0);

    char copy[5] = {'q', 'q', 'q', 'q', 'q'};
    // A short source is padded with zeros up to the count, and a long one is cut at the count
    // without a terminator; copy[4] is never touched.
    EXPECT_EQ(StrCopyN("ab", copy, 4), 1);
    EXPECT_EQ(std::string(copy, 5), std::string("ab\0\0q", 5));
    EXPECT_EQ(StrCopyN("abcdef", copy, 4), 1);
    EXPECT_EQ(std::string(copy, 5), "abcdq");

    // A null string has length 0, is not equal to "a" and has no next character.
    EXPECT_EQ(StrLength(nullptr), 0);
    EXPECT_EQ(StrEqual("a", "a"), 1);
    EXPECT_EQ(StrEqual("a", "ab"), 0);
    EXPECT_EQ(StrEqual(nullptr, "a"), 0);
    EXPECT_EQ(StrNextChar(nullptr), nullptr);
}

// The code points of code page 1252's codes 0x80..0x9F, written out by hand
// (0 for the five unused codes).
const uint32_t kHighCodePoints[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// UTF-16 narrows by the code page's table, not to each character's low byte
// (U+201E would become the control code 0x1E); the engine's own widening
// narrows back to the bytes it came from.
TEST(Formatter, WideToStrNarrowsByTheCodePageTable)
{
    struct Case {
        const char* pszWhat;
        std::u16string wide;
        std::string narrow;
    };
    const Case cases[] = {
        {"German quotes, euro, dashes", u"\u201EJa\u201C 5\u20AC \u2013 \u2014",
         "\x84Ja\x93 5\x80 \x96 \x97"},
        {"Latin-1 as it stands", u"Gr\u00FC\u00DF\u00E9", "Gr\xFC\xDF\xE9"},
        {"not in the code page", u"\u0100\u4E2D\u2192", "???"},
        {"a surrogate pair is one character", u"a\U0001F600b", "a?b"},
        {"a lone surrogate", std::u16string(u"a") + char16_t(0xD800) + u"b", "a?b"},
        {"StrToWide's sign-extended bytes", std::u16string({0xFFE4, 0xFF84, 0xFF80}), "\xE4\x84\x80"},
    };
    for (const Case& c : cases) {
        // Two spare bytes past the expected text must stay 'x', so the narrowing stops at the wide
        // string's end and writes no terminator even with room left.
        std::string out(c.narrow.size() + 2, 'x');
        ASSERT_EQ(WideToStr(c.wide.c_str(), &out[0], static_cast<int>(out.size())), 1) << c.pszWhat;
        EXPECT_EQ(out, c.narrow + "xx") << c.pszWhat;
    }
    // Every byte survives StrToWide and WideToStr.
    for (int n = 1; n < 256; ++n) {
        const char sz[2] = {static_cast<char>(n), 0};
        char16_t wide[2] = {0, 0};
        char back = 0;
        ASSERT_EQ(StrToWide(sz, wide, 1), 1);
        ASSERT_EQ(WideToStr(wide, &back, 1), 1);
        EXPECT_EQ(static_cast<unsigned char>(back), n);
    }
}

TEST(CodePage1252, TableBothWays)
{
    // Each code maps to the code point of the same number, except the 27 used codes in 0x80..0x9F;
    // the five unused ones, such as 0x81, map to U+0081 and back.
    for (int n = 0; n < 256; ++n) {
        const unsigned char nCode = static_cast<unsigned char>(n);
        uint32_t nExpected = static_cast<uint32_t>(n);
        if (n >= 0x80 && n < 0xA0 && kHighCodePoints[n - 0x80] != 0) nExpected = kHighCodePoints[n - 0x80];
        EXPECT_EQ(CodePage1252ToCodePoint(nCode), nExpected) << n;
        EXPECT_EQ(CodePage1252FromCodePoint(nExpected), n) << n;
    }
    // Code 0x80 stands for the euro sign, so U+0080 has no code.
    EXPECT_EQ(CodePage1252FromCodePoint(0x80), -1) << "U+0080 is no euro sign";
    EXPECT_EQ(CodePage1252FromCodePoint(0x100), -1);
    EXPECT_EQ(CodePage1252FromCodePoint(0xFFFD), -1);
    // A code point beyond the table narrows to the replacement code.
    EXPECT_EQ(NarrowToCodePage1252(0x1F600), kCodePage1252Replacement);
}

// UTF-8 is taken for UTF-8 only when every byte from 0x80 on is part of a
// well-formed sequence that a code page 1252 text would not hold.
TEST(CodePage1252, RecognisesUtf8)
{
    struct Case {
        const char* pszWhat;
        std::string text;
        int bUtf8;
    };
    // The rejected cases cover a stray continuation byte, sequences cut by the end or by ASCII, an
    // overlong form, a surrogate, a value beyond U+10FFFF and a C1 control that code page 1252
    // text could spell; one bad byte among good sequences rejects the whole text.
    const Case cases[] = {
        {"umlauts",
         "Gr\xC3\xBC\xC3\x9F"
         "e",
         1},
        {"German quotes and euro", "\xE2\x80\x9EJa\xE2\x80\x9C \xE2\x82\xAC", 1},
        {"four-byte sequence", "\xF0\x9F\x98\x80", 1},
        {"ASCII only", "plain text\r\n", 0},
        {"empty", "", 0},
        {"code page 1252 umlauts",
         "Gr\xFC\xDF"
         "e",
         0},
        {"code page 1252 quotes", "\x84Ja\x93", 0},
        {"lone continuation byte",
         "a\x80"
         "b",
         0},
        {"sequence cut by the end", "a\xC3", 0},
        {"sequence cut by ASCII",
         "\xE2\x80"
         "a",
         0},
        {"overlong slash", "\xC0\xAF", 0},
        {"surrogate", "\xED\xA0\x80", 0},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", 0},
        {"C1 control (code page 1252 \"\xC3\x82\xE2\x82\xAC\")", "\xC2\x80", 0},
        {"one good and one bad", "\xC3\xBC\xFC", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(IsUtf8Text(c.text.data(), c.text.size()), c.bUtf8) << c.pszWhat;
    // A null text is not UTF-8, whatever count is passed.
    EXPECT_EQ(IsUtf8Text(nullptr, 3), 0);
}

TEST(CodePage1252, ConversionsBetweenUtf8Utf16AndTheCodePage)
{
    const std::string utf8 = "\xE2\x80\x9EGr\xC3\xBC\xC3\x9F"
                             "e\xE2\x80\x9C \xE2\x80\x93 5\xE2\x82\xAC \xE2\x86\x92!";
    const std::string narrow = "\x84Gr\xFC\xDF"
                               "e\x93 \x96 5\x80 ?!";
    // U+2192 has no code page 1252 code and becomes "?".
    EXPECT_EQ(Utf8ToCodePage1252(utf8.data(), utf8.size()), narrow);
    // Bytes that are no UTF-8 stay the code page characters they are.
    EXPECT_EQ(Utf8ToCodePage1252("\xFC\xC3\xBC\xC3", 4), "\xFC\xFC\xC3");
    // Going back, the "?" stays "?": the arrow is lost in the code page.
    EXPECT_EQ(CodePage1252ToUtf8(narrow.data(), narrow.size()),
              "\xE2\x80\x9EGr\xC3\xBC\xC3\x9F"
              "e\xE2\x80\x9C \xE2\x80\x93 5\xE2\x82\xAC ?!");
    // Every code survives a trip through UTF-8.
    std::string all;
    for (int n = 1; n < 256; ++n) all += static_cast<char>(n);
    // All 255 nonzero codes go to UTF-8 and back unchanged, the five unused ones included.
    const std::string allUtf8 = CodePage1252ToUtf8(all.data(), all.size());
    EXPECT_EQ(Utf8ToCodePage1252(allUtf8.data(), allUtf8.size()), all);

    // UTF-16LE: "„a€" and a pair, to the code page, to UTF-8 and back.
    const std::string utf16("\x1E\x20"
                            "a\x00"
                            "\xAC\x20"
                            "\x3D\xD8\x00\xDE",
                            10);
    const uint8_t* pUnits = reinterpret_cast<const uint8_t*>(utf16.data());
    // The count is 5 UTF-16 units in 10 bytes; the surrogate pair narrows to a single "?".
    EXPECT_EQ(Utf16LeToCodePage1252(pUnits, 5), "\x84"
                                                "a\x80?");
    const std::string asUtf8 = Utf16LeToUtf8(pUnits, 5);
    EXPECT_EQ(asUtf8, "\xE2\x80\x9E"
                      "a\xE2\x82\xAC\xF0\x9F\x98\x80");
    // Back in UTF-16LE, the bytes equal the input exactly, the pair included.
    EXPECT_EQ(Utf8ToUtf16Le(asUtf8.data(), asUtf8.size()), utf16);
    // A lone surrogate becomes U+FFFD in UTF-8.
    const std::string lone("\x00\xD8"
                           "b\x00",
                           4);
    EXPECT_EQ(Utf16LeToUtf8(reinterpret_cast<const uint8_t*>(lone.data()), 2), "\xEF\xBF\xBD"
                                                                               "b");
}

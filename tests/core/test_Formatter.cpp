#include "core/StrUtil.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string Format(const char* pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    va_list measure;
    va_copy(measure, args);
    int nLength = FormatLength(pszFormat, measure);
    va_end(measure);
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
    EXPECT_EQ(Format("ab%ncd%d", &nWritten, 5), "ab%ncd5");
    EXPECT_EQ(nWritten, 42) << "nothing is written through the pointer";
}

TEST(Formatter, BufferIsCutAt131071Characters)
{
    std::string longText(200000, 'w');
    std::vector<char> buffer(kFormatBufferSize + 16, 'Z');
    EXPECT_EQ(FormatToBuffer(buffer.data(), "%s!", longText.c_str()), 200001);
    EXPECT_EQ(std::strlen(buffer.data()), static_cast<size_t>(kFormatBufferSize - 1));
    EXPECT_EQ(buffer[kFormatBufferSize], 'Z') << "nothing written past the bound";

    EXPECT_EQ(FormatToBuffer(buffer.data(), "%d", 12345), 5);
    EXPECT_STREQ(buffer.data(), "12345");
}

TEST(Formatter, TextHelpers)
{
    char16_t wide[6] = {0x1111, 0x1111, 0x1111, 0x1111, 0x1111, 0x1111};
    EXPECT_EQ(StrToWide("ab\xE4"
                        "de",
                        wide, 3),
              1);
    EXPECT_EQ(wide[0], u'a');
    EXPECT_EQ(wide[2], 0xFFE4) << "sign-extended as the engine always did";
    EXPECT_EQ(wide[3], 0x1111) << "count 3 writes 3";
    EXPECT_EQ(StrToWide(nullptr, wide, 3), 0);
    EXPECT_EQ(StrToWide("a", wide, 0), 0);

    char narrow[4] = {'x', 'x', 'x', 'x'};
    const char16_t text[] = {0x41, 0x1E4, 0};
    EXPECT_EQ(WideToStr(text, narrow, 4), 1);
    EXPECT_EQ(narrow[0], 'A');
    EXPECT_EQ(static_cast<unsigned char>(narrow[1]), 0xE4);
    EXPECT_EQ(narrow[2], 'x') << "no terminator";

    char copy[5] = {'q', 'q', 'q', 'q', 'q'};
    EXPECT_EQ(StrCopyN("ab", copy, 4), 1);
    EXPECT_EQ(std::string(copy, 5), std::string("ab\0\0q", 5));
    EXPECT_EQ(StrCopyN("abcdef", copy, 4), 1);
    EXPECT_EQ(std::string(copy, 5), "abcdq");

    EXPECT_EQ(StrLength(nullptr), 0);
    EXPECT_EQ(StrEqual("a", "a"), 1);
    EXPECT_EQ(StrEqual("a", "ab"), 0);
    EXPECT_EQ(StrEqual(nullptr, "a"), 0);
    EXPECT_EQ(StrNextChar(nullptr), nullptr);
}

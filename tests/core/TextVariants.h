#pragma once
// One text as other programs save it. The tests write a text once, as lines
// in UTF-8 (as their sources are), and read every variant with the engine's
// readers, which must give what the game's own form (code page 1252, CR LF)
// gives:
//   "CR LF"     code page 1252, lines ended by CR LF (the game's own files)
//   "LF"        code page 1252, lines ended by LF (a Linux editor)
//   "BOM + LF"  UTF-8 behind its mark EF BB BF, lines ended by LF
//   "UTF-8"     UTF-8 without a mark, lines ended by LF
//   "UTF-16"    UTF-16LE behind its mark FF FE, lines ended by CR LF
// The conversions here are the tests' own, independent of the engine's table:
// code page 1252 knows only Latin-1 and the typographic characters listed.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace texttest {

struct STextVariant {
    std::string name;
    std::string bytes;
    bool bUtf8; // the bytes are UTF-8 (with or without the mark)
    bool bUtf16;
};

// The code points of well-formed UTF-8 (the tests' own literals).
inline std::vector<uint32_t> CodePoints(const std::string& utf8)
{
    std::vector<uint32_t> out;
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        const int nLength = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        uint32_t n = nLength == 1 ? c : c & (0x3F >> (nLength - 1));
        for (int k = 1; k < nLength && i + static_cast<size_t>(k) < utf8.size(); ++k)
            n = (n << 6) | (static_cast<unsigned char>(utf8[i + static_cast<size_t>(k)]) & 0x3Fu);
        out.push_back(n);
        i += static_cast<size_t>(nLength);
    }
    return out;
}

inline std::string ToCodePage1252(const std::string& utf8)
{
    struct SHigh {
        uint32_t nCodePoint;
        unsigned char nCode;
    };
    const SHigh aHigh[] = {{0x20AC, 0x80}, {0x201A, 0x82}, {0x201E, 0x84}, {0x2026, 0x85}, {0x2018, 0x91},
                           {0x2019, 0x92}, {0x201C, 0x93}, {0x201D, 0x94}, {0x2013, 0x96}, {0x2014, 0x97},
                           {0x0160, 0x8A}, {0x0153, 0x9C}, {0x0178, 0x9F}};
    std::string out;
    for (uint32_t n : CodePoints(utf8)) {
        if (n < 0x80 || (n >= 0xA0 && n <= 0xFF)) {
            out += static_cast<char>(n);
            continue;
        }
        bool bFound = false;
        for (const SHigh& high : aHigh)
            if (high.nCodePoint == n) {
                out += static_cast<char>(high.nCode);
                bFound = true;
            }
        if (!bFound)
            ADD_FAILURE() << "no code page 1252 code for U+" << std::hex << n << " in the tests' table";
    }
    return out;
}

inline std::string ToUtf16Le(const std::string& utf8)
{
    std::string out;
    auto PutUnit = [&out](uint32_t nUnit) {
        out += static_cast<char>(nUnit & 0xFF);
        out += static_cast<char>(nUnit >> 8);
    };
    for (uint32_t n : CodePoints(utf8)) {
        if (n < 0x10000) {
            PutUnit(n);
        } else {
            PutUnit(0xD800 + ((n - 0x10000) >> 10));
            PutUnit(0xDC00 + ((n - 0x10000) & 0x3FF));
        }
    }
    return out;
}

inline std::string JoinLines(const std::vector<std::string>& lines, const std::string& lineEnd)
{
    std::string text;
    for (const std::string& line : lines) text += line + lineEnd;
    return text;
}

inline std::vector<STextVariant> TextVariants(const std::vector<std::string>& utf8Lines)
{
    const std::string crlf = JoinLines(utf8Lines, "\r\n");
    const std::string lf = JoinLines(utf8Lines, "\n");
    return {
        {"CR LF", ToCodePage1252(crlf), false, false},         {"LF", ToCodePage1252(lf), false, false},
        {"BOM + LF", "\xEF\xBB\xBF" + lf, true, false},        {"UTF-8", lf, true, false},
        {"UTF-16", "\xFF\xFE" + ToUtf16Le(crlf), false, true},
    };
}

} // namespace texttest

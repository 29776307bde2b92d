#pragma once
// The characters the game's fonts carry: every printable character of code
// page 1252 (0x20..0x7E, 0x80..0xFF without the five unused codes 0x81, 0x8D,
// 0x8F, 0x90 and 0x9D), each with its Unicode code point from the engine's
// code page table. The space comes first: a font answers its first glyph for
// any code it lacks, and a blank is the least surprising stand-in.
#include <vector>

struct CCp1252Char {
    unsigned char nCode;
    unsigned int nUnicode;
};

std::vector<CCp1252Char> GetCp1252GlyphSet();

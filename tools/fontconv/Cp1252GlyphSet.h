#pragma once
// The characters the game's fonts carry: code page 1252 codes 0x20..0x7E and
// 0xA0..0xFF, plus those of 0x80..0x9F that German texts use (typographic
// quotes, dashes, ellipsis, euro sign and the like), each with its Unicode
// code point. The space comes first: a font answers its first glyph for any
// code it lacks, and a blank is the least surprising stand-in.
#include <vector>

struct CCp1252Char {
    unsigned char nCode;
    unsigned int nUnicode;
};

std::vector<CCp1252Char> GetCp1252GlyphSet();

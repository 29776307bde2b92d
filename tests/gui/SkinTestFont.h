#pragma once
// A font for the skin's headless tests: every code from 32 to 255 is a block
// of 10 x 40 pixels in a fixed cell, so every character, umlauts included,
// is 10 pixels wide at size 1 and text widths are plain to compute.
#include <cstdint>
#include <vector>

#include "graphics/CVectorFont.h"
#include "graphics/FontFormat.h"

inline int LoadBlockFont(CVectorFont* pFont, CRenderDevice* pDevice)
{
    constexpr float kPx = 64.0f;
    CFontFile file;
    file.nFlags = FONT_FLAG_FIXED_CELL;
    for (int nCode = 32; nCode < 256; ++nCode) {
        CFontFileGlyph glyph;
        glyph.nCode = nCode;
        glyph.aPoints = {{0, 0, 1}, {0, 40 * kPx, 1}, {10 * kPx, 40 * kPx, 1}, {10 * kPx, 0, 1}};
        glyph.aContourEnds = {3};
        file.aGlyphs.push_back(glyph);
    }
    const std::vector<uint8_t> bytes = WriteFontFile(file);
    return pFont->LoadFromMemory(bytes.data(), bytes.size(), pDevice, "blocks");
}

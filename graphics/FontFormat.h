#pragma once
// The engine's font file, as bytes and as plain data. One file holds either
// an outline font (glyph contours that CVectorFont rasterises) or a bitmap-font
// table (where each of the 256 codes lies in a texture the caller supplies).
// All fields are little-endian and fixed-width:
//
// Outline font                          Glyph record
//   u16 marker 0xFFFF                     i32 character code
//   i32 flags (FONT_FLAG_*)               u16 x, u16 y, u16 width (atlas place;
//   u32 size field (not used)                 replaced when rasterised)
//   u32 kept field (not used)             u16 point count N
//   f32 baseline offset D: outlines       N x (f32 x, f32 y, u8 tag): 26.6
//       are shifted up by |D|                 outline units (1/64 pixel at
//   u32 glyph count G                         scale 1) and the curve tag
//   u32 pair count K                          (bit 0 on-curve, bit 1 cubic)
//   G glyph records, K pair records       u16 contour count M
//                                         M x u16 index of each contour's last point
// Pair record: three u16.
//
// Bitmap-font table: u16 height (any value but 0xFFFF), then 256 rows of
// u16 x, u16 y, u16 width, one per code 0..255.
//
// The reader trusts nothing: every count is checked against the bytes that
// are left, every coordinate must be finite and within kFontMaxCoordinate,
// and each glyph's contour ends must rise strictly and end at its last point
// (the shape FreeType's outline checks demand).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum {
    FONT_OUTLINE_MARKER = 0xFFFF,
    // Glyph textures are cleared before the next glyph is made (then the flag clears).
    FONT_FLAG_CLEAR_TEXTURES = 1,
    // Every glyph takes the full cell width, the glyph centred in it.
    FONT_FLAG_FIXED_CELL = 2,
    FONT_BITMAP_ROWS = 256,
    // FreeType outlines count points and contours in signed 16 bits.
    FONT_MAX_POINTS = 32767,
    FONT_MAX_CONTOURS = 32767
};

// Largest magnitude of a coordinate or of the baseline offset, in outline
// units (16384 pixels at scale 1): far beyond any real glyph, small enough
// that no arithmetic on it overflows.
constexpr float kFontMaxCoordinate = 1048576.0f;

// Byte sizes of the fixed parts.
constexpr size_t kFontHeaderBytes = 26;
constexpr size_t kFontGlyphMinBytes = 14; // code, x, y, width, point count, contour count
constexpr size_t kFontPointBytes = 9;
constexpr size_t kFontPairBytes = 6;
constexpr size_t kFontBitmapBytes = 2 + FONT_BITMAP_ROWS * 6;

struct CFontPoint {
    float x;
    float y;
    uint8_t nTag; // FreeType curve tag
};

struct CFontFileGlyph {
    int32_t nCode = 0;
    uint16_t nX = 0;
    uint16_t nY = 0;
    uint16_t nWidth = 0;
    std::vector<CFontPoint> aPoints;
    std::vector<uint16_t> aContourEnds;
};

// A pair record in file order.
struct CFontFilePair {
    uint16_t nFirst;
    uint16_t nSecond;
    uint16_t nThird;
};

// A row of the bitmap-font table.
struct CFontBitmapRow {
    uint16_t nX;
    uint16_t nY;
    uint16_t nWidth;
};

struct CFontFile {
    int bOutline = 1;
    // Outline font.
    int32_t nFlags = 0;
    uint32_t nSizeField = 0;
    uint32_t nKeptField = 0;
    float fBaseline = 0.0f;
    std::vector<CFontFileGlyph> aGlyphs;
    std::vector<CFontFilePair> aPairs;
    // Bitmap-font table.
    uint16_t nBitmapHeight = 0;
    CFontBitmapRow aRows[FONT_BITMAP_ROWS] = {};
};

// Parses a font file. Answers 1, or 0 with a short reason in *pError (when
// given) for a truncated or malformed file. An outline font must have at
// least one glyph, a bitmap table a height other than 0. Bytes after the last
// record are ignored.
int ReadFontFile(const uint8_t* pData, size_t nSize, CFontFile* pFont, std::string* pError);

// The bytes of a font file (outline or bitmap table by bOutline). Writes the
// fields as given, without checking them, so that tests can make bad files.
std::vector<uint8_t> WriteFontFile(const CFontFile& font);

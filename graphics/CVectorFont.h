#pragma once
// The engine's font, read from the engine's own font file (FontFormat.h).
//
// Outline font: glyphs are contours of points. Each glyph is rasterised at its
// first request through FreeType's outline functions into 8-bit coverage and
// packed into shared 1024 x 1024 atlas textures (A8R8G8B8, the coverage in all
// four bytes), every glyph a cell GetHeight() pixels high. At load the font
// measures its cell: the tallest glyph (its control box rounded outward to
// whole pixels) is scaled to the font size of 40 pixels, and the cell width is
// the widest glyph at that scale. A glyph's cell is as wide as its scaled
// control box, with the outline shifted up by the file's baseline offset;
// the space (32) is half a cell height wide; with FONT_FLAG_FIXED_CELL every
// glyph takes the cell width, centred in it. Atlases are uploaded when a
// caller is about to draw with them (GetGlyph's upload flag or
// UploadTextures), never once per glyph.
//
// Bitmap-font table: GetGlyph answers the table row of the code; the caller
// binds the font's own texture.
//
// Text drawing and measuring (CRenderDevice::DrawText, GetTextWidth) use:
// GetGlyph for each character (texture, x, y, width in font pixels),
// GetHeight for the line height and the cell height in the texture, and
// GetTextureSize for the atlas side of an outline font.
//
// Codes are 8-bit code page 1252 characters taken as unsigned bytes; a code
// the font lacks answers the font's first glyph. Glyphs keep their file codes
// whole: a glyph whose code lies above 255 is never asked for, and never
// answers for a byte.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/FontFormat.h"

class CRenderDevice;
class CTexture2D;
struct FT_LibraryRec_;

// Where a glyph lies in its texture.
struct CFontGlyph {
    // The atlas of an outline glyph (none when no texture could be made);
    // none for a bitmap font, whose texture the caller binds.
    CTexture2D* pTexture;
    uint16_t nX;     // left texel column of the cell
    uint16_t nY;     // top texel row of the cell
    uint16_t nWidth; // cell width in font pixels (the cell height is GetHeight())
};

class CVectorFont {
public:
    enum { ATLAS_SIZE = 1024 };
    // The size every outline font is drawn at: the tallest glyph's height in pixels.
    static constexpr float kOutlineFontSize = 40.0f;

    CVectorFont();
    // Releases the glyph textures and data.
    virtual ~CVectorFont();
    CVectorFont(const CVectorFont&) = delete;
    CVectorFont& operator=(const CVectorFont&) = delete;

    // Reads a font file and keeps the device for the glyph textures (it may
    // be none: glyphs are then measured but have no texture). Answers 0 when
    // the file does not open or is malformed (GetLoadError tells why), when an
    // outline font has no glyph, a cell of height 0 or a cell wider than the
    // atlas, or a bitmap table has height 0. Any font held before is released.
    int Load(const char* pszFileName, CRenderDevice* pDevice);
    // As Load, from bytes in memory; pszName names them in messages.
    int LoadFromMemory(const uint8_t* pData, size_t nSize, CRenderDevice* pDevice, const char* pszName);
    // Why the last load failed (empty after a success).
    const std::string& GetLoadError() const { return m_strLoadError; }

    // The glyph of a code, or none when no font is loaded. An outline glyph
    // is rasterised at its first request. With bUpload the glyph's atlas is
    // uploaded when it changed since its last upload (pass it when drawing
    // with the glyph right away; a caller that lays out a whole text first
    // passes 0 and calls UploadTextures once before drawing). The entry stays
    // valid until Release.
    const CFontGlyph* GetGlyph(unsigned char nCode, int bUpload);
    // Uploads every atlas that changed since its last upload; 0 when an upload failed.
    int UploadTextures();

    // Deletes every glyph texture and frees all glyph data; the font is then empty.
    void Release();

    int IsLoaded() const { return m_bLoaded; }
    int IsOutline() const { return m_bOutline; }
    // Cell height in font pixels (the line height at scale 1): the measured
    // cell height of an outline font, the table height of a bitmap font.
    float GetHeight() const;
    // Side of the atlas textures (outline font), 0 for a bitmap font.
    int GetTextureSize() const { return m_bOutline ? ATLAS_SIZE : 0; }

    // --- Details (tests, tools) ------------------------------------------------

    int GetFlags() const { return m_nFlags; }
    // 40 for an outline font, the table height for a bitmap font.
    float GetSize() const { return m_fSize; }
    float GetBaseline() const { return m_fBaseline; }
    // Font size / tallest glyph height (outline fonts).
    float GetScale() const { return m_fScale; }
    int GetCellWidth() const { return m_nCellWidth; }
    int GetCellHeight() const { return m_nCellHeight; }
    int GetGlyphCount() const { return static_cast<int>(m_aGlyphs.size()); }
    int GetPairCount() const { return static_cast<int>(m_aPairs.size()); }
    // 1 when the font has a glyph of exactly this code (no fallback).
    int HasGlyph(unsigned char nCode) const { return FindGlyph(nCode) >= 0; }
    int GetTextureCount() const { return static_cast<int>(m_aTextures.size()); }
    CTexture2D* GetTexture(int nIndex) const;

private:
    struct SGlyph {
        CFontGlyph cell;
        int nCode;           // as in the file (bytes written signed count as bytes)
        int bRasterised;
        int nTexture;        // index into m_aTextures, -1 none
        std::vector<CFontPoint> aPoints;
        std::vector<uint16_t> aContourEnds;
        int nNext;           // next glyph in the bucket, -1 at the end
    };
    struct SAtlas {
        CTexture2D* pTexture;
        int bDirty; // changed since the last upload
    };
    // A kept pair record: the file's second and third value first.
    struct SPair {
        uint16_t nSecond;
        uint16_t nThird;
        uint16_t nFirst;
    };

    int Fail(const std::string& strReason);
    int BuildOutlineFont(CFontFile* pFile);
    int MeasureCell();
    int FindGlyph(unsigned char nCode) const;
    // Makes the glyph's atlas cell: its width, its coverage and its place.
    void Rasterise(SGlyph* pGlyph);
    // The glyph's coverage, cell height rows of the answered width (0 when
    // FreeType cannot start: then the cell stays blank).
    int RenderCoverage(const SGlyph& glyph, std::vector<uint8_t>* pCoverage);
    // Finds room for a cell of the given width in the current atlas or a new
    // one; answers the atlas index, -1 when no texture could be made.
    int PlaceCell(int nWidth, int* pnX, int* pnY);
    int NewAtlas();
    void WriteCell(int nAtlas, int nX, int nY, int nWidth, const std::vector<uint8_t>& aCoverage);
    // Deletes the atlases; every glyph is rasterised again at its next request.
    void ClearTextures();
    int StartRasteriser();
    void StopRasteriser();
    void Log(const char* pszFormat, ...) const;

    CFontGlyph m_aTable[FONT_BITMAP_ROWS] = {};
    CRenderDevice* m_pDevice = nullptr;
    int m_bLoaded = 0;
    int m_bOutline = 0;
    int m_nFlags = 0;
    uint32_t m_nKeptField = 0;
    float m_fBaseline = 0.0f;
    float m_fSize = 0.0f;
    float m_fScale = 1.0f;
    std::vector<SPair> m_aPairs;
    std::vector<SGlyph> m_aGlyphs;
    int m_anBuckets[256];
    std::vector<SAtlas> m_aTextures;
    int m_nCurrentTexture = -1;
    int m_nPackX = 0;
    int m_nPackY = 0;
    int m_bNewTexture = 1;
    int m_nCellHeight = 0;
    int m_nCellWidth = 0;
    std::string m_strLoadError;
    std::string m_strName;
    FT_LibraryRec_* m_pRasteriser = nullptr;
};

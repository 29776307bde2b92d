// The outline font on synthetic fonts of rectangles: cell measurement,
// rasterised coverage and its place in the atlas, the fixed-cell flag, the
// space rule, lookups, atlas packing and uploads, bitmap tables, and
// malformed files refused.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "support/TestPaths.h"
#include "graphics/CRenderDeviceRecording.h"
#include "graphics/CTexture2D.h"
#include "graphics/CVectorFont.h"
#include "graphics/FontFormat.h"

namespace {

constexpr float kPx = 64.0f; // outline units per pixel

// A glyph that is one rectangle, given in pixels at scale 1.
CFontFileGlyph RectGlyph(int nCode, float fLeft, float fBottom, float fRight, float fTop)
{
    CFontFileGlyph glyph;
    glyph.nCode = nCode;
    glyph.aPoints = {{fLeft * kPx, fBottom * kPx, 1},
                     {fLeft * kPx, fTop * kPx, 1},
                     {fRight * kPx, fTop * kPx, 1},
                     {fRight * kPx, fBottom * kPx, 1}};
    glyph.aContourEnds = {3};
    return glyph;
}

CFontGlyph CellOf(CVectorFont& font, unsigned char nCode)
{
    const CFontGlyph* pGlyph = font.GetGlyph(nCode, 0);
    EXPECT_NE(pGlyph, nullptr);
    return pGlyph ? *pGlyph : CFontGlyph{nullptr, 0, 0, 0};
}

// Coverage of one texel of a glyph's cell (the red byte; all four are equal).
int Coverage(const CFontGlyph& glyph, int nColumn, int nRow)
{
    const uint8_t* pPixels = glyph.pTexture->GetPixelData();
    const size_t nTexel = (static_cast<size_t>(glyph.nY + nRow) * CVectorFont::ATLAS_SIZE + glyph.nX + nColumn) * 4;
    EXPECT_EQ(pPixels[nTexel], pPixels[nTexel + 3]);
    return pPixels[nTexel];
}

class VectorFontTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(m_device.Create(nullptr, 640, 480, 32, 0, 0, 0, 16, 16, 16, nullptr, 0), 1);
    }

    int Load(CVectorFont& font, const CFontFile& file)
    {
        const std::vector<uint8_t> aBytes = WriteFontFile(file);
        return font.LoadFromMemory(aBytes.data(), aBytes.size(), &m_device, "synthetic");
    }

    int UploadsOf(const CTexture2D* pTexture)
    {
        const CRenderDeviceRecording::STexture* pEntry = m_device.GetTextureEntry(pTexture->GetHandle());
        return pEntry ? pEntry->nUploads : -1;
    }

    CRenderDeviceRecording m_device;
};

// 'A' 20 x 40 pixels, 'B' a 10 x 20 block standing on the baseline, which is
// 10 pixels above the cell bottom; the tallest glyph is 40 high, so scale 1.
CFontFile BasicFont(int nFlags)
{
    CFontFile file;
    file.nFlags = nFlags;
    file.fBaseline = -10.0f * kPx;
    file.aGlyphs.push_back(RectGlyph('A', 0, -10, 20, 30));
    file.aGlyphs.push_back(RectGlyph('B', 0, 0, 10, 20));
    file.aGlyphs.push_back(RectGlyph('W', 0, 0, 30, 10));
    CFontFileGlyph space;
    space.nCode = ' ';
    file.aGlyphs.push_back(space);
    return file;
}

TEST_F(VectorFontTest, TallestGlyphOfEightyPixelsGivesScaleHalfAndCellForty)
{
    CFontFile file;
    file.aGlyphs.push_back(RectGlyph('A', 0, 0, 60, 80));
    file.aGlyphs.push_back(RectGlyph('i', 0, 0, 8, 50));
    CVectorFont font;
    ASSERT_EQ(Load(font, file), 1) << font.GetLoadError();
    EXPECT_FLOAT_EQ(font.GetSize(), 40.0f);
    EXPECT_FLOAT_EQ(font.GetScale(), 0.5f);
    EXPECT_EQ(font.GetCellHeight(), 40);
    EXPECT_FLOAT_EQ(font.GetHeight(), 40.0f);
    EXPECT_EQ(font.GetCellWidth(), 30);
    EXPECT_EQ(font.GetTextureSize(), 1024);
    EXPECT_EQ(CellOf(font, 'A').nWidth, 30);
    EXPECT_EQ(CellOf(font, 'i').nWidth, 4);
}

TEST_F(VectorFontTest, CellHeightIsNotTruncatedBelowTheFontSize)
{
    // 40 / 49 * 49 falls just short of 40 in floating point.
    for (int nHeight : {3, 7, 41, 49, 97, 113}) {
        CFontFile file;
        file.aGlyphs.push_back(RectGlyph('A', 0, 0, 10, static_cast<float>(nHeight)));
        CVectorFont font;
        ASSERT_EQ(Load(font, file), 1) << nHeight;
        EXPECT_EQ(font.GetCellHeight(), 40) << nHeight;
    }
}

TEST_F(VectorFontTest, RasterisedCoverageFillsTheCellAboveTheShiftedBaseline)
{
    CVectorFont font;
    ASSERT_EQ(Load(font, BasicFont(0)), 1) << font.GetLoadError();
    ASSERT_EQ(font.GetCellHeight(), 40);

    const CFontGlyph a = CellOf(font, 'A');
    ASSERT_NE(a.pTexture, nullptr);
    EXPECT_EQ(a.nWidth, 20);
    // Shifted up by 10 pixels, 'A' fills the whole cell.
    for (int nRow : {0, 20, 39})
        for (int nColumn : {0, 10, 19}) EXPECT_EQ(Coverage(a, nColumn, nRow), 255) << nColumn << "," << nRow;

    // 'B' stands on the baseline: rows 10..29 from the top are ink, the rest empty.
    const CFontGlyph b = CellOf(font, 'B');
    EXPECT_EQ(b.nWidth, 10);
    EXPECT_EQ(b.pTexture, a.pTexture);
    EXPECT_EQ(b.nY, a.nY);
    EXPECT_EQ(b.nX, a.nX + a.nWidth + 1); // packed beside 'A' with a texel between
    for (int nColumn = 0; nColumn < 10; ++nColumn) {
        EXPECT_EQ(Coverage(b, nColumn, 9), 0);
        EXPECT_EQ(Coverage(b, nColumn, 10), 255);
        EXPECT_EQ(Coverage(b, nColumn, 29), 255);
        EXPECT_EQ(Coverage(b, nColumn, 30), 0);
    }
    // The texel between the two cells stays empty.
    EXPECT_EQ(Coverage(a, 20, 20), 0);
}

TEST_F(VectorFontTest, HalfPixelEdgesGiveHalfCoverage)
{
    CFontFile file;
    file.aGlyphs.push_back(RectGlyph('A', 0, 0, 10, 40));
    file.aGlyphs.push_back(RectGlyph('B', 0.5f, 0, 4.5f, 10));
    CVectorFont font;
    ASSERT_EQ(Load(font, file), 1);
    const CFontGlyph b = CellOf(font, 'B');
    // The control box 0.5..4.5 rounds outward to 0..5 and moves to the cell's left edge.
    EXPECT_EQ(b.nWidth, 5);
    EXPECT_NEAR(Coverage(b, 0, 35), 128, 2);
    EXPECT_EQ(Coverage(b, 2, 35), 255);
    EXPECT_NEAR(Coverage(b, 4, 35), 128, 2);
}

TEST_F(VectorFontTest, FixedCellCentresANarrowGlyphInTheWidestGlyphsWidth)
{
    CVectorFont font;
    ASSERT_EQ(Load(font, BasicFont(FONT_FLAG_FIXED_CELL)), 1);
    EXPECT_EQ(font.GetCellWidth(), 30);
    const CFontGlyph b = CellOf(font, 'B');
    EXPECT_EQ(b.nWidth, 30);
    // (30 - 10) / 2 = 10 empty columns on each side.
    EXPECT_EQ(Coverage(b, 9, 20), 0);
    EXPECT_EQ(Coverage(b, 10, 20), 255);
    EXPECT_EQ(Coverage(b, 19, 20), 255);
    EXPECT_EQ(Coverage(b, 20, 20), 0);
    // With the flag the space is a full cell too.
    EXPECT_EQ(CellOf(font, ' ').nWidth, 30);
}

TEST_F(VectorFontTest, SpaceWithoutFixedCellIsHalfACellHighWide)
{
    CVectorFont font;
    ASSERT_EQ(Load(font, BasicFont(0)), 1);
    EXPECT_EQ(CellOf(font, ' ').nWidth, 20);
}

TEST_F(VectorFontTest, SpaceWithAnAdvanceOutlineKeepsItsAdvance)
{
    // Two single-point contours mark an advance of 11 pixels, as the font
    // converter writes it; the words must not stand half a cell apart.
    CFontFile file = BasicFont(0);
    CFontFileGlyph& space = file.aGlyphs.back();
    space.aPoints = {{0.0f, -10.0f * kPx, 1}, {11.0f * kPx, 30.0f * kPx, 1}};
    space.aContourEnds = {0, 1};
    CVectorFont font;
    ASSERT_EQ(Load(font, file), 1);
    EXPECT_EQ(CellOf(font, ' ').nWidth, 11);
}

TEST_F(VectorFontTest, MissingCodesAnswerTheFirstGlyphAndCodesAreUnsignedBytes)
{
    CFontFile file = BasicFont(0);
    // Code 0xC4 written as a signed character, as some files have it.
    file.aGlyphs.push_back(RectGlyph(static_cast<int8_t>(0xC4), 0, 0, 12, 12));
    CVectorFont font;
    ASSERT_EQ(Load(font, file), 1);
    const CFontGlyph* pFirst = font.GetGlyph('A', 0);
    EXPECT_EQ(font.GetGlyph('z', 0), pFirst);
    EXPECT_EQ(font.GetGlyph(0, 0), pFirst);
    EXPECT_EQ(font.GetGlyph(0xFF, 0), pFirst);
    EXPECT_FALSE(font.HasGlyph('z'));

    const char szText[] = "\xC4";
    ASSERT_TRUE(font.HasGlyph(static_cast<unsigned char>(szText[0])));
    const CFontGlyph* pUmlaut = font.GetGlyph(static_cast<unsigned char>(szText[0]), 0);
    EXPECT_NE(pUmlaut, pFirst);
    EXPECT_EQ(pUmlaut->nWidth, 12);
}

TEST_F(VectorFontTest, LaterGlyphOfTheSameCodeIsFoundFirst)
{
    CFontFile file = BasicFont(0);
    file.aGlyphs.push_back(RectGlyph('B', 0, 0, 7, 7));
    CVectorFont font;
    ASSERT_EQ(Load(font, file), 1);
    EXPECT_EQ(CellOf(font, 'B').nWidth, 7);
    EXPECT_EQ(CellOf(font, 'A').nWidth, 20);
}

// A glyph whose code lies above 255 shares its bucket with the byte of its
// low eight bits, but never answers for that byte: codes are kept whole.
TEST_F(VectorFontTest, CodesAboveAByteNeverAnswerForTheirLowByte)
{
    CFontFile file = BasicFont(0);
    file.aGlyphs.push_back(RectGlyph('B' + 0x100, 0, 0, 7, 7)); // found first in the bucket of 'B'
    file.aGlyphs.push_back(RectGlyph(0x1E4, 0, 0, 9, 9));       // no glyph of its own for 0xE4
    file.aGlyphs.push_back(RectGlyph(-1000, 0, 0, 5, 5));       // negative, not a signed byte
    CVectorFont font;
    ASSERT_EQ(Load(font, file), 1) << font.GetLoadError();
    EXPECT_EQ(CellOf(font, 'B').nWidth, 10);
    EXPECT_TRUE(font.HasGlyph('B'));
    EXPECT_FALSE(font.HasGlyph(0xE4));
    EXPECT_EQ(font.GetGlyph(0xE4, 0), font.GetGlyph('A', 0)); // the first glyph stands in
    EXPECT_FALSE(font.HasGlyph(static_cast<unsigned char>(-1000 & 0xFF)));
}

// The cell is measured with the outline shifted as it is drawn. A baseline
// offset of half a pixel makes a glyph of 10 whole pixels span 11 once its
// box is rounded: measured unshifted, the cell would be a pixel too short
// after scaling and the glyph's top would be cut off.
TEST_F(VectorFontTest, CellIsMeasuredWithABaselineShiftOfPartPixels)
{
    CFontFile file;
    file.fBaseline = -0.5f * kPx;
    file.aGlyphs.push_back(RectGlyph('A', 0, 0, 10, 10));
    CVectorFont font;
    ASSERT_EQ(Load(font, file), 1) << font.GetLoadError();
    EXPECT_FLOAT_EQ(font.GetScale(), 40.0f / 11.0f);
    EXPECT_EQ(font.GetCellHeight(), 40);
    const CFontGlyph a = CellOf(font, 'A');
    ASSERT_NE(a.pTexture, nullptr);
    // Scaled, the shifted rectangle spans 1.82 .. 38.18 pixels above the cell's
    // bottom: the top and bottom rows are empty, the rows inside full.
    for (int nColumn : {5, 20}) {
        EXPECT_EQ(Coverage(a, nColumn, 0), 0);
        EXPECT_GT(Coverage(a, nColumn, 1), 0);
        EXPECT_LT(Coverage(a, nColumn, 1), 255);
        EXPECT_EQ(Coverage(a, nColumn, 20), 255);
        EXPECT_EQ(Coverage(a, nColumn, 39), 0);
    }
    // A whole-pixel shift changes nothing against an unshifted font.
    file.fBaseline = -3.0f * kPx;
    ASSERT_EQ(Load(font, file), 1);
    EXPECT_FLOAT_EQ(font.GetScale(), 4.0f);
}

TEST_F(VectorFontTest, AtlasStartsARowAndThenANewTextureWhenCellsNoLongerFit)
{
    // 256 glyphs of 100 x 40: ten fit a row (10 x 101 - 1 = 1009), 25 rows an
    // atlas (25 x 40 = 1000), so the 251st cell opens the second texture.
    // (The space is left out: its cell follows the space rule.)
    CFontFile file;
    for (int nCode = 0; nCode < 256; ++nCode) file.aGlyphs.push_back(RectGlyph(nCode, 0, 0, 100, 40));
    CVectorFont font;
    ASSERT_EQ(Load(font, file), 1);
    int nCell = 0;
    for (int nCode = 0; nCell <= 250; ++nCode) {
        if (nCode == ' ') continue;
        const CFontGlyph glyph = CellOf(font, static_cast<unsigned char>(nCode));
        ASSERT_NE(glyph.pTexture, nullptr);
        if (nCell < 250) {
            EXPECT_EQ(glyph.pTexture, font.GetTexture(0)) << nCode;
            EXPECT_EQ(glyph.nX, (nCell % 10) * 101) << nCode;
            EXPECT_EQ(glyph.nY, (nCell / 10) * 40) << nCode;
        } else {
            EXPECT_EQ(glyph.pTexture, font.GetTexture(1));
            EXPECT_EQ(glyph.nX, 0);
            EXPECT_EQ(glyph.nY, 0);
        }
        ++nCell;
    }
    EXPECT_EQ(font.GetTextureCount(), 2);
    EXPECT_EQ(font.GetTexture(0)->GetWidth(), 1024);
    EXPECT_EQ(font.GetTexture(0)->GetHeight(), 1024);
    EXPECT_EQ(font.GetTexture(0)->GetFormat(), FMT_A8R8G8B8);
    // The last glyph of the first atlas is inked where it was placed.
    EXPECT_EQ(Coverage(CellOf(font, 250), 99, 39), 255); // the 250th cell
}

TEST_F(VectorFontTest, AtlasesAreUploadedWhenDrawnWithNotPerGlyph)
{
    CVectorFont font;
    ASSERT_EQ(Load(font, BasicFont(0)), 1);
    // Laying out a text rasterises without uploading.
    for (unsigned char nCode : {'A', 'B', 'W', ' '}) font.GetGlyph(nCode, 0);
    CTexture2D* pAtlas = font.GetTexture(0);
    ASSERT_NE(pAtlas, nullptr);
    EXPECT_EQ(UploadsOf(pAtlas), 0);
    EXPECT_EQ(font.UploadTextures(), 1);
    EXPECT_EQ(UploadsOf(pAtlas), 1);
    // Nothing changed: neither call uploads again.
    EXPECT_EQ(font.UploadTextures(), 1);
    font.GetGlyph('A', 1);
    EXPECT_EQ(UploadsOf(pAtlas), 1);
    // A new glyph drawn at once uploads its atlas once.
    CVectorFont font2;
    ASSERT_EQ(Load(font2, BasicFont(0)), 1);
    font2.GetGlyph('A', 1);
    font2.GetGlyph('A', 1);
    EXPECT_EQ(UploadsOf(font2.GetTexture(0)), 1);
    font2.GetGlyph('B', 1);
    EXPECT_EQ(UploadsOf(font2.GetTexture(0)), 2);
}

TEST_F(VectorFontTest, ClearTexturesFlagHoldsOnlyUntilTheFirstGlyph)
{
    CVectorFont font;
    ASSERT_EQ(Load(font, BasicFont(FONT_FLAG_CLEAR_TEXTURES)), 1);
    const CFontGlyph a = CellOf(font, 'A');
    EXPECT_EQ(font.GetFlags() & FONT_FLAG_CLEAR_TEXTURES, 0);
    const CFontGlyph b = CellOf(font, 'B');
    EXPECT_EQ(font.GetTextureCount(), 1);
    EXPECT_EQ(b.pTexture, a.pTexture);
    EXPECT_EQ(CellOf(font, 'A').pTexture, a.pTexture);
}

TEST_F(VectorFontTest, ReleaseDeletesTheAtlasesAndEmptiesTheFont)
{
    CVectorFont font;
    ASSERT_EQ(Load(font, BasicFont(0)), 1);
    font.GetGlyph('A', 1);
    EXPECT_EQ(m_device.GetLiveTextures(), 1);
    font.Release();
    EXPECT_EQ(m_device.GetLiveTextures(), 0);
    EXPECT_EQ(font.IsLoaded(), 0);
    EXPECT_EQ(font.GetGlyph('A', 0), nullptr);
    EXPECT_EQ(font.GetGlyphCount(), 0);
    // The font can be loaded again.
    ASSERT_EQ(Load(font, BasicFont(0)), 1);
    EXPECT_EQ(CellOf(font, 'A').nWidth, 20);
}

TEST_F(VectorFontTest, WithoutDeviceOrTexturesGlyphsStillMeasure)
{
    const std::vector<uint8_t> aBytes = WriteFontFile(BasicFont(0));
    CVectorFont font;
    ASSERT_EQ(font.LoadFromMemory(aBytes.data(), aBytes.size(), nullptr, "no device"), 1);
    const CFontGlyph a = CellOf(font, 'A');
    EXPECT_EQ(a.pTexture, nullptr);
    EXPECT_EQ(a.nWidth, 20);
    EXPECT_EQ(font.UploadTextures(), 1);

    CVectorFont font2;
    ASSERT_EQ(Load(font2, BasicFont(0)), 1);
    m_device.FailNextCreates(1);
    EXPECT_EQ(CellOf(font2, 'A').pTexture, nullptr);
    // The next request tries again.
    EXPECT_NE(CellOf(font2, 'B').pTexture, nullptr);
    EXPECT_EQ(CellOf(font2, 'A').pTexture, CellOf(font2, 'B').pTexture);
}

TEST_F(VectorFontTest, FontOutlivingItsDeviceReleasesSafely)
{
    auto pDevice = std::make_unique<CRenderDeviceRecording>();
    ASSERT_EQ(pDevice->Create(nullptr, 640, 480, 32, 0, 0, 0, 16, 16, 16, nullptr, 0), 1);
    const std::vector<uint8_t> aBytes = WriteFontFile(BasicFont(0));
    CVectorFont font;
    ASSERT_EQ(font.LoadFromMemory(aBytes.data(), aBytes.size(), pDevice.get(), "font"), 1);
    font.GetGlyph('A', 1);
    pDevice.reset();
    font.Release(); // the atlas no longer calls its device
    SUCCEED();
}

TEST_F(VectorFontTest, PairRecordsAreKept)
{
    CFontFile file = BasicFont(0);
    file.aPairs = {{1, 2, 3}, {4, 5, 6}};
    CVectorFont font;
    ASSERT_EQ(Load(font, file), 1);
    EXPECT_EQ(font.GetPairCount(), 2);
}

TEST_F(VectorFontTest, BitmapTableAnswersItsRows)
{
    CFontFile file;
    file.bOutline = 0;
    file.nBitmapHeight = 16;
    file.aRows[0x41] = {32, 48, 9};
    file.aRows[0xE4] = {64, 0, 11};
    CVectorFont font;
    ASSERT_EQ(Load(font, file), 1) << font.GetLoadError();
    EXPECT_EQ(font.IsOutline(), 0);
    EXPECT_FLOAT_EQ(font.GetHeight(), 16.0f);
    EXPECT_EQ(font.GetTextureSize(), 0);
    const CFontGlyph a = CellOf(font, 'A');
    EXPECT_EQ(a.pTexture, nullptr);
    EXPECT_EQ(a.nX, 32);
    EXPECT_EQ(a.nY, 48);
    EXPECT_EQ(a.nWidth, 9);
    EXPECT_EQ(CellOf(font, 0xE4).nWidth, 11);
    EXPECT_EQ(m_device.GetLiveTextures(), 0);
}

TEST_F(VectorFontTest, LoadsFromAFileAndRefusesAMissingOne)
{
    testsupport::CScratchDir dir("vector_font");
    testsupport::WriteFileBytes(dir.File("basic.vfn"), WriteFontFile(BasicFont(0)));
    CVectorFont font;
    EXPECT_EQ(font.Load(dir.File("basic.vfn").c_str(), &m_device), 1) << font.GetLoadError();
    EXPECT_EQ(font.GetGlyphCount(), 4);
    EXPECT_EQ(font.Load(dir.File("missing.vfn").c_str(), &m_device), 0);
    EXPECT_EQ(font.IsLoaded(), 0);
    EXPECT_NE(font.GetLoadError().find("missing.vfn"), std::string::npos);
    EXPECT_EQ(font.Load(nullptr, &m_device), 0);
}

// --- Malformed files ---------------------------------------------------------

void PatchU32(std::vector<uint8_t>* pBytes, size_t nOffset, uint32_t nValue)
{
    for (int i = 0; i < 4; ++i) (*pBytes)[nOffset + i] = static_cast<uint8_t>(nValue >> (8 * i));
}

void PatchU16(std::vector<uint8_t>* pBytes, size_t nOffset, uint16_t nValue)
{
    (*pBytes)[nOffset] = static_cast<uint8_t>(nValue);
    (*pBytes)[nOffset + 1] = static_cast<uint8_t>(nValue >> 8);
}

void PatchF32(std::vector<uint8_t>* pBytes, size_t nOffset, float fValue)
{
    uint32_t n = 0;
    std::memcpy(&n, &fValue, sizeof(n));
    PatchU32(pBytes, nOffset, n);
}

// Offsets in a font whose first glyph is a rectangle (4 points, 1 contour).
constexpr size_t kGlyphCountAt = 18;
constexpr size_t kPairCountAt = 22;
constexpr size_t kFirstGlyph = 26;
constexpr size_t kPointCountAt = kFirstGlyph + 10;
constexpr size_t kFirstPoint = kPointCountAt + 2;
constexpr size_t kContourCountAt = kFirstPoint + 4 * 9;
constexpr size_t kFirstContourEnd = kContourCountAt + 2;

TEST_F(VectorFontTest, EveryTruncationIsRefused)
{
    CFontFile file = BasicFont(0);
    file.aPairs = {{1, 2, 3}};
    const std::vector<uint8_t> aBytes = WriteFontFile(file);
    for (size_t nLength = 0; nLength < aBytes.size(); ++nLength) {
        CVectorFont font;
        EXPECT_EQ(font.LoadFromMemory(aBytes.data(), nLength, &m_device, "cut"), 0) << nLength;
        EXPECT_EQ(font.IsLoaded(), 0);
    }
    CFontFile bitmap;
    bitmap.bOutline = 0;
    bitmap.nBitmapHeight = 12;
    const std::vector<uint8_t> aTable = WriteFontFile(bitmap);
    ASSERT_EQ(aTable.size(), kFontBitmapBytes);
    for (size_t nLength = 0; nLength < aTable.size(); ++nLength) {
        CVectorFont font;
        EXPECT_EQ(font.LoadFromMemory(aTable.data(), nLength, &m_device, "cut"), 0) << nLength;
    }
}

TEST_F(VectorFontTest, MalformedFieldsAreRefused)
{
    struct SCase {
        const char* pszName;
        void (*pfnBreak)(std::vector<uint8_t>*);
    };
    const SCase aCases[] = {
        {"no glyphs", [](std::vector<uint8_t>* p) { PatchU32(p, kGlyphCountAt, 0); }},
        {"absurd glyph count", [](std::vector<uint8_t>* p) { PatchU32(p, kGlyphCountAt, 0xFFFFFFFFu); }},
        {"glyph count one too many", [](std::vector<uint8_t>* p) { PatchU32(p, kGlyphCountAt, 5); }},
        {"absurd pair count", [](std::vector<uint8_t>* p) { PatchU32(p, kPairCountAt, 0x80000000u); }},
        {"point count past the end", [](std::vector<uint8_t>* p) { PatchU16(p, kPointCountAt, 0xFFFF); }},
        {"contour count past the end", [](std::vector<uint8_t>* p) { PatchU16(p, kContourCountAt, 0xFFFF); }},
        {"more contours than points", [](std::vector<uint8_t>* p) { PatchU16(p, kContourCountAt, 5); }},
        {"no contour for the points", [](std::vector<uint8_t>* p) { PatchU16(p, kContourCountAt, 0); }},
        {"contour end out of range", [](std::vector<uint8_t>* p) { PatchU16(p, kFirstContourEnd, 4); }},
        {"contour end far out of range", [](std::vector<uint8_t>* p) { PatchU16(p, kFirstContourEnd, 0xFFFF); }},
        {"points after the last contour", [](std::vector<uint8_t>* p) { PatchU16(p, kFirstContourEnd, 2); }},
        {"infinite coordinate",
         [](std::vector<uint8_t>* p) { PatchF32(p, kFirstPoint, std::numeric_limits<float>::infinity()); }},
        {"not-a-number coordinate",
         [](std::vector<uint8_t>* p) { PatchF32(p, kFirstPoint + 4, std::numeric_limits<float>::quiet_NaN()); }},
        {"huge coordinate", [](std::vector<uint8_t>* p) { PatchF32(p, kFirstPoint, 1e30f); }},
        {"not-a-number baseline",
         [](std::vector<uint8_t>* p) { PatchF32(p, 14, std::numeric_limits<float>::quiet_NaN()); }},
    };
    CFontFile file = BasicFont(0);
    file.aPairs = {{1, 2, 3}};
    const std::vector<uint8_t> aGood = WriteFontFile(file);
    {
        CVectorFont font;
        ASSERT_EQ(font.LoadFromMemory(aGood.data(), aGood.size(), &m_device, "good"), 1) << font.GetLoadError();
    }
    for (const SCase& test : aCases) {
        std::vector<uint8_t> aBytes = aGood;
        test.pfnBreak(&aBytes);
        CVectorFont font;
        EXPECT_EQ(font.LoadFromMemory(aBytes.data(), aBytes.size(), &m_device, "bad"), 0) << test.pszName;
        EXPECT_FALSE(font.GetLoadError().empty()) << test.pszName;
        EXPECT_EQ(font.GetGlyph('A', 0), nullptr) << test.pszName;
    }
}

TEST_F(VectorFontTest, FontsThatCannotBeDrawnAreRefused)
{
    CVectorFont font;
    // Every glyph flat: no height to scale to.
    CFontFile flat;
    flat.aGlyphs.push_back(RectGlyph('A', 0, 0, 10, 0));
    CFontFileGlyph empty;
    empty.nCode = ' ';
    flat.aGlyphs.push_back(empty);
    EXPECT_EQ(Load(font, flat), 0);
    // Only empty glyphs.
    CFontFile blank;
    blank.aGlyphs.push_back(empty);
    EXPECT_EQ(Load(font, blank), 0);
    // A cell wider than the atlas.
    CFontFile wide;
    wide.aGlyphs.push_back(RectGlyph('A', 0, 0, 2000, 40));
    EXPECT_EQ(Load(font, wide), 0);
    // A bitmap table of height 0.
    CFontFile bitmap;
    bitmap.bOutline = 0;
    bitmap.nBitmapHeight = 0;
    EXPECT_EQ(Load(font, bitmap), 0);
    // The widest cell the atlas holds still loads and rasterises.
    CFontFile widest;
    widest.aGlyphs.push_back(RectGlyph('A', 0, 0, 1024, 40));
    ASSERT_EQ(Load(font, widest), 1);
    EXPECT_EQ(CellOf(font, 'A').nWidth, 1024);
}

TEST_F(VectorFontTest, BadCurveTagsRasteriseWithoutHarm)
{
    CFontFile file = BasicFont(0);
    // A contour starting on a cubic control point, tags with stray bits.
    for (CFontPoint& point : file.aGlyphs[1].aPoints) point.nTag = 0xFE;
    file.aGlyphs[2].aPoints[0].nTag = 2;
    CVectorFont font;
    ASSERT_EQ(Load(font, file), 1);
    EXPECT_EQ(CellOf(font, 'B').nWidth, 10);
    EXPECT_EQ(CellOf(font, 'W').nWidth, 30);
}

} // namespace

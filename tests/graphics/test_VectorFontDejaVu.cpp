// The game's fonts as the build converts them from DejaVu (tools/fontconv):
// they load, carry every printable code page 1252 character, keep the cell
// at 40 pixels, and no glyph (accented capitals, descenders) is clipped: each
// glyph's rasterised coverage in its cell equals that of the same outline
// rendered with room to spare around it. A source font that lacks some of the
// characters gives a font of those it has.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include "support/TestPaths.h"
#include "graphics/CRenderDeviceRecording.h"
#include "graphics/CTexture2D.h"
#include "graphics/CVectorFont.h"
#include "graphics/FontFormat.h"

namespace {

const char* const kDejaVuSource = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::string GameFontPath(const char* pszName)
{
    return std::string(testsupport::RunDir()) + "/data/fonts/" + pszName;
}

// Every printable character of code page 1252 with its code point: ASCII,
// the typographic characters of 0x80..0x9F (all but the five unused codes)
// and Latin-1.
struct SPrintable {
    int nCode;
    unsigned int nUnicode;
};

std::vector<SPrintable> PrintableCodePage1252()
{
    const SPrintable aHigh[] = {
        {0x80, 0x20AC}, {0x82, 0x201A}, {0x83, 0x0192}, {0x84, 0x201E}, {0x85, 0x2026}, {0x86, 0x2020},
        {0x87, 0x2021}, {0x88, 0x02C6}, {0x89, 0x2030}, {0x8A, 0x0160}, {0x8B, 0x2039}, {0x8C, 0x0152},
        {0x8E, 0x017D}, {0x91, 0x2018}, {0x92, 0x2019}, {0x93, 0x201C}, {0x94, 0x201D}, {0x95, 0x2022},
        {0x96, 0x2013}, {0x97, 0x2014}, {0x98, 0x02DC}, {0x99, 0x2122}, {0x9A, 0x0161}, {0x9B, 0x203A},
        {0x9C, 0x0153}, {0x9E, 0x017E}, {0x9F, 0x0178}};
    std::vector<SPrintable> aCodes;
    for (int n = 0x20; n <= 0x7E; ++n) aCodes.push_back({n, static_cast<unsigned int>(n)});
    for (const SPrintable& high : aHigh) aCodes.push_back(high);
    for (int n = 0xA0; n <= 0xFF; ++n) aCodes.push_back({n, static_cast<unsigned int>(n)});
    return aCodes;
}

int64_t CellCoverageSum(const CFontGlyph& glyph, int nHeight)
{
    int64_t nSum = 0;
    const uint8_t* pPixels = glyph.pTexture->GetPixelData();
    for (int nRow = 0; nRow < nHeight; ++nRow)
        for (int nColumn = 0; nColumn < glyph.nWidth; ++nColumn)
            nSum += pPixels[(static_cast<size_t>(glyph.nY + nRow) * CVectorFont::ATLAS_SIZE + glyph.nX + nColumn) * 4];
    return nSum;
}

// The topmost and bottommost cell rows with any coverage (-1 when none).
void InkRows(const CFontGlyph& glyph, int nHeight, int* pnTop, int* pnBottom)
{
    *pnTop = *pnBottom = -1;
    const uint8_t* pPixels = glyph.pTexture->GetPixelData();
    for (int nRow = 0; nRow < nHeight; ++nRow)
        for (int nColumn = 0; nColumn < glyph.nWidth; ++nColumn)
            if (pPixels[(static_cast<size_t>(glyph.nY + nRow) * CVectorFont::ATLAS_SIZE + glyph.nX + nColumn) * 4]) {
                if (*pnTop < 0) *pnTop = nRow;
                *pnBottom = nRow;
                break;
            }
}

// The glyph's outline (shifted up by the baseline offset, scale 1) rendered
// with a margin of kMargin pixels on every side of its rounded control box.
// Answers the coverage sum, or -1 when it cannot be rendered.
constexpr int kMargin = 16;

int64_t ReferenceCoverageSum(const CFontFileGlyph& glyph, float fBaseline)
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return -1;
    int64_t nSum = -1;
    FT_Outline outline;
    if (FT_Outline_New(library, static_cast<FT_UInt>(glyph.aPoints.size()),
                       static_cast<FT_Int>(glyph.aContourEnds.size()), &outline) == 0) {
        for (size_t i = 0; i < glyph.aPoints.size(); ++i) {
            outline.points[i].x = static_cast<FT_Pos>(glyph.aPoints[i].x);
            outline.points[i].y = static_cast<FT_Pos>(glyph.aPoints[i].y);
            outline.tags[i] = static_cast<char>(glyph.aPoints[i].nTag);
        }
        for (size_t i = 0; i < glyph.aContourEnds.size(); ++i)
            outline.contours[i] = static_cast<short>(glyph.aContourEnds[i]);
        FT_Outline_Translate(&outline, 0, static_cast<FT_Pos>(std::fabs(fBaseline)));
        FT_BBox box;
        FT_Outline_Get_CBox(&outline, &box);
        const FT_Pos nLeft = box.xMin & -64;
        const FT_Pos nBottom = box.yMin & -64;
        const int nWidth = static_cast<int>((((box.xMax + 63) & -64) - nLeft) / 64) + 2 * kMargin;
        const int nHeight = static_cast<int>((((box.yMax + 63) & -64) - nBottom) / 64) + 2 * kMargin;
        FT_Outline_Translate(&outline, kMargin * 64 - nLeft, kMargin * 64 - nBottom);
        std::vector<uint8_t> aBuffer(static_cast<size_t>(nWidth) * static_cast<size_t>(nHeight), 0);
        FT_Bitmap bitmap = {};
        bitmap.rows = static_cast<unsigned int>(nHeight);
        bitmap.width = static_cast<unsigned int>(nWidth);
        bitmap.pitch = nWidth;
        bitmap.buffer = aBuffer.data();
        bitmap.num_grays = 256;
        bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
        FT_Raster_Params params = {};
        params.target = &bitmap;
        params.flags = FT_RASTER_FLAG_AA;
        if (FT_Outline_Render(library, &outline, &params) == 0) {
            nSum = 0;
            for (uint8_t n : aBuffer) nSum += n;
        }
        FT_Outline_Done(library, &outline);
    }
    FT_Done_FreeType(library);
    return nSum;
}

class DejaVuFontTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_RUN_DATA();
        if (!std::filesystem::exists(kDejaVuSource)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
        ASSERT_EQ(m_device.Create(nullptr, 640, 480, 32, 0, 0, 0, 16, 16, 16, nullptr, 0), 1);
        m_strPath = GameFontPath(GetParam());
        ASSERT_TRUE(std::filesystem::exists(m_strPath)) << m_strPath << " is missing: build the game_fonts target";
        ASSERT_EQ(m_font.Load(m_strPath.c_str(), &m_device), 1) << m_font.GetLoadError();
    }

    CRenderDeviceRecording m_device;
    CVectorFont m_font;
    std::string m_strPath;
};

TEST_P(DejaVuFontTest, CarriesEveryPrintableCodePage1252Character)
{
    EXPECT_EQ(m_font.IsOutline(), 1);
    EXPECT_EQ(m_font.GetCellHeight(), 40);
    EXPECT_FLOAT_EQ(m_font.GetScale(), 1.0f);
    for (const SPrintable& printable : PrintableCodePage1252()) {
        const unsigned char nCode = static_cast<unsigned char>(printable.nCode);
        ASSERT_TRUE(m_font.HasGlyph(nCode)) << std::hex << printable.nCode;
        EXPECT_GT(m_font.GetGlyph(nCode, 0)->nWidth, 0) << std::hex << printable.nCode;
        // Visible characters draw ink: none of them falls back to a blank.
        if (printable.nCode == ' ' || printable.nCode == 0xA0 || printable.nCode == 0xAD) continue;
        int nTop = 0, nBottom = 0;
        InkRows(*m_font.GetGlyph(nCode, 0), m_font.GetCellHeight(), &nTop, &nBottom);
        EXPECT_GE(nTop, 0) << "code 0x" << std::hex << printable.nCode << " draws nothing";
    }
    // Codes the font does not carry answer its first glyph, the space.
    const CFontGlyph* pSpace = m_font.GetGlyph(' ', 0);
    for (int nCode : {0x00, 0x0A, 0x0D, 0x7F, 0x81, 0x8D, 0x8F, 0x90, 0x9D}) {
        EXPECT_FALSE(m_font.HasGlyph(static_cast<unsigned char>(nCode))) << std::hex << nCode;
        EXPECT_EQ(m_font.GetGlyph(static_cast<unsigned char>(nCode), 0), pSpace) << std::hex << nCode;
    }
    // Advances stay proportional, the space too: it is as wide as the
    // no-break space, not the half cell of a font without advances.
    EXPECT_LT(m_font.GetGlyph('i', 0)->nWidth, m_font.GetGlyph('m', 0)->nWidth);
    EXPECT_EQ(pSpace->nWidth, m_font.GetGlyph(0xA0, 0)->nWidth);
    EXPECT_LT(pSpace->nWidth, m_font.GetCellHeight() / 2);
    EXPECT_EQ(m_font.GetGlyph('0', 0)->nWidth, m_font.GetGlyph('8', 0)->nWidth);
}

TEST_P(DejaVuFontTest, NoGlyphIsClipped)
{
    const std::string strBytes = testsupport::ReadFileBytes(m_strPath);
    CFontFile file;
    std::string strError;
    ASSERT_EQ(ReadFontFile(reinterpret_cast<const uint8_t*>(strBytes.data()), strBytes.size(), &file, &strError), 1)
        << strError;
    for (const CFontFileGlyph& source : file.aGlyphs) {
        if (source.nCode == ' ') continue; // its width follows the space rule
        const CFontGlyph* pGlyph = m_font.GetGlyph(static_cast<unsigned char>(source.nCode), 0);
        ASSERT_NE(pGlyph, nullptr);
        ASSERT_NE(pGlyph->pTexture, nullptr);
        const int64_t nReference = ReferenceCoverageSum(source, file.fBaseline);
        ASSERT_GE(nReference, 0) << std::hex << source.nCode;
        EXPECT_NEAR(static_cast<double>(CellCoverageSum(*pGlyph, m_font.GetCellHeight())),
                    static_cast<double>(nReference), 255.0)
            << "glyph 0x" << std::hex << source.nCode << " is clipped";
    }
}

TEST_P(DejaVuFontTest, AccentsRiseAboveAndDescendersBelowTheirBaseLetters)
{
    const int nHeight = m_font.GetCellHeight();
    auto Rows = [&](int nCode, int* pnTop, int* pnBottom) {
        InkRows(*m_font.GetGlyph(static_cast<unsigned char>(nCode), 0), nHeight, pnTop, pnBottom);
    };
    // Every accented capital of code page 1252 reaches above its base letter
    // and stands on the same bottom row.
    const struct {
        int nBase;
        std::vector<int> aAccented;
    } aFamilies[] = {{'A', {0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5}}, {'E', {0xC8, 0xC9, 0xCA, 0xCB}},
                     {'I', {0xCC, 0xCD, 0xCE, 0xCF}},               {'N', {0xD1}},
                     {'O', {0xD2, 0xD3, 0xD4, 0xD5, 0xD6}},       {'U', {0xD9, 0xDA, 0xDB, 0xDC}},
                     {'Y', {0xDD, 0x9F}},                         {'S', {0x8A}},
                     {'Z', {0x8E}}};
    for (const auto& family : aFamilies) {
        int nBaseTop = 0, nBaseBottom = 0;
        Rows(family.nBase, &nBaseTop, &nBaseBottom);
        for (int nCode : family.aAccented) {
            int nTop = 0, nBottom = 0;
            Rows(nCode, &nTop, &nBottom);
            EXPECT_GE(nTop, 0) << std::hex << nCode;
            EXPECT_LT(nTop, nBaseTop - 2) << std::hex << nCode;
            EXPECT_EQ(nBottom, nBaseBottom) << std::hex << nCode;
        }
    }
    int nCapTop = 0, nCapBottom = 0;
    Rows('H', &nCapTop, &nCapBottom);
    // Descenders and the cedilla reach below the baseline.
    for (int nCode : {int('g'), int('j'), int('p'), int('q'), int('y'), 0xC7, 0xE7}) {
        int nTop = 0, nBottom = 0;
        Rows(nCode, &nTop, &nBottom);
        EXPECT_GT(nBottom, nCapBottom + 2) << std::hex << nCode;
        EXPECT_LT(nBottom, nHeight) << std::hex << nCode;
    }
}

// A source font without some characters of the code page (the DejaVu maths
// font lacks the soft hyphen, the superscripts and the fractions) converts
// into a font of exactly the printable characters it has.
TEST(FontConverter, ConvertsEveryPrintableCharacterTheSourceHas)
{
    const char* const pszSource = "/usr/share/fonts/truetype/dejavu/DejaVuMathTeXGyre.ttf";
    const std::string converter = std::string(TEST_BINARY_DIR) + "/tools/fontconv/fontconv";
    if (!std::filesystem::exists(pszSource)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    ASSERT_TRUE(std::filesystem::exists(converter)) << converter;
    testsupport::CScratchDir scratch("fontconv_partial");
    const std::string output = scratch.File("maths.vfn");
    const std::string command = "'" + converter + "' '" + pszSource + "' '" + output + "' > '" +
                                scratch.File("fontconv.log") + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << testsupport::ReadFileBytes(scratch.File("fontconv.log"));

    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(library, pszSource, 0, &face), 0);
    CRenderDeviceRecording device;
    ASSERT_EQ(device.Create(nullptr, 640, 480, 32, 0, 0, 0, 16, 16, 16, nullptr, 0), 1);
    CVectorFont font;
    ASSERT_EQ(font.Load(output.c_str(), &device), 1) << font.GetLoadError();
    int nLacking = 0;
    for (const SPrintable& printable : PrintableCodePage1252()) {
        const bool bInSource = FT_Get_Char_Index(face, printable.nUnicode) != 0;
        nLacking += bInSource ? 0 : 1;
        EXPECT_EQ(font.HasGlyph(static_cast<unsigned char>(printable.nCode)), bInSource ? 1 : 0)
            << std::hex << printable.nCode;
    }
    EXPECT_GT(nLacking, 0) << "the source font should lack some characters";
    const std::string log = testsupport::ReadFileBytes(scratch.File("fontconv.log"));
    EXPECT_NE(log.find("no glyph for U+00B2 (code 0xB2), left out"), std::string::npos) << log;
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

INSTANTIATE_TEST_SUITE_P(GameFonts, DejaVuFontTest, ::testing::Values("dejavu_sans.vfn", "dejavu_sans_bold.vfn"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.index == 0 ? "Sans" : "SansBold");
                         });

} // namespace

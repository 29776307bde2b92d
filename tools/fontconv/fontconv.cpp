// fontconv: turns a TrueType font into the engine's outline-font file for
// every printable code page 1252 character (Cp1252GlyphSet) that the font has.
// A character the font lacks is named on standard error and left out (the
// engine then draws the space for it); only a font without a space, the
// stand-in for every missing character, is refused.
//
//     fontconv <input.ttf> <output>
//
// The engine scales every outline font so that its tallest glyph (control box
// rounded to whole pixels) is 40 pixels high, places each glyph in a cell that
// high with outline y 0 on the cell's bottom edge after the baseline shift,
// and makes each glyph as wide as its control box. So that every glyph keeps
// its advance and nothing is clipped (accented capitals, descenders), each
// glyph carries two single-point contours besides its own: one at the left
// end of its advance on the cell's bottom edge, one at the right end on the
// cell's top edge. They draw nothing, but they make every control box span
// the whole cell height and the whole advance (or the ink, where the ink
// reaches past it). The outlines are scaled so that the union of all glyphs'
// ink, with a pixel to spare for the baseline rounding, spans 39 pixels; the
// baseline sits on a whole pixel. Then the engine's scale is exactly 1.
//
// The output is read back as the engine reads it and checked, then written to
// a temporary file beside its final name and renamed over it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include "Cp1252GlyphSet.h"
#include "core/SafeFileWrite.h"
#include "graphics/CVectorFont.h"
#include "graphics/FontFormat.h"

namespace {

constexpr int kCellPixels = 40;
constexpr double kPixel = 64.0;

// One glyph as read from the TrueType font, in font units.
struct SSourceGlyph {
    CCp1252Char character;
    std::vector<FT_Vector> aPoints;
    std::vector<uint8_t> aTags;
    std::vector<uint16_t> aContourEnds;
    FT_BBox box; // control box (all zero for a glyph without outline)
    FT_Pos nAdvance;
};

class CFreeType {
public:
    CFreeType() { m_bOk = FT_Init_FreeType(&m_library) == 0; }
    ~CFreeType()
    {
        if (m_face) FT_Done_Face(m_face);
        if (m_bOk) FT_Done_FreeType(m_library);
    }
    CFreeType(const CFreeType&) = delete;
    CFreeType& operator=(const CFreeType&) = delete;

    int Open(const char* pszPath) { return m_bOk && FT_New_Face(m_library, pszPath, 0, &m_face) == 0; }
    FT_Face Face() const { return m_face; }

private:
    FT_Library m_library = nullptr;
    FT_Face m_face = nullptr;
    int m_bOk = 0;
};

// Reads the outline of a character the font has (nIndex is its glyph).
int ReadGlyph(FT_Face face, const CCp1252Char& character, FT_UInt nIndex, SSourceGlyph* pGlyph)
{
    pGlyph->character = character;
    if (FT_Load_Glyph(face, nIndex, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
        face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
        std::fprintf(stderr, "fontconv: cannot load the outline of U+%04X\n", character.nUnicode);
        return 0;
    }
    const FT_Outline& outline = face->glyph->outline;
    // Room for the two marker points and contours that BuildFont adds.
    if (outline.n_points > FONT_MAX_POINTS - 2 || outline.n_contours > FONT_MAX_CONTOURS - 2) {
        std::fprintf(stderr, "fontconv: the outline of U+%04X is too large\n", character.nUnicode);
        return 0;
    }
    pGlyph->aPoints.assign(outline.points, outline.points + outline.n_points);
    pGlyph->aTags.resize(static_cast<size_t>(outline.n_points));
    // Only the curve kind matters to the engine (on-curve, conic, cubic).
    for (int i = 0; i < outline.n_points; ++i) pGlyph->aTags[static_cast<size_t>(i)] = outline.tags[i] & 0x03;
    pGlyph->aContourEnds.assign(outline.contours, outline.contours + outline.n_contours);
    pGlyph->box = {0, 0, 0, 0};
    if (outline.n_points > 0) FT_Outline_Get_CBox(&outline, &pGlyph->box);
    // Font units, as FT_LOAD_NO_SCALE gives them.
    pGlyph->nAdvance = face->glyph->metrics.horiAdvance;
    return 1;
}

double FloorToPixel(double v) { return std::floor(v / kPixel) * kPixel; }
double CeilToPixel(double v) { return std::ceil(v / kPixel) * kPixel; }

// Builds the engine's font from the source glyphs.
int BuildFont(const std::vector<SSourceGlyph>& aSource, int nUnitsPerEm, CFontFile* pFont)
{
    FT_Pos nInkBottom = 0;
    FT_Pos nInkTop = 0;
    for (const SSourceGlyph& glyph : aSource) {
        if (glyph.aPoints.empty()) continue;
        if (glyph.box.yMin < nInkBottom) nInkBottom = glyph.box.yMin;
        if (glyph.box.yMax > nInkTop) nInkTop = glyph.box.yMax;
    }
    if (nInkTop <= nInkBottom) {
        std::fprintf(stderr, "fontconv: the glyphs have no height\n");
        return 0;
    }
    // Outline units (1/64 pixel) per font unit.
    const double fScale = (kCellPixels - 1) * kPixel / static_cast<double>(nInkTop - nInkBottom);
    const double fDescent = CeilToPixel(-static_cast<double>(nInkBottom) * fScale);
    const double fCellTop = kCellPixels * kPixel - fDescent;

    pFont->bOutline = 1;
    pFont->nFlags = 0;
    const float fSize = static_cast<float>(kCellPixels);
    std::memcpy(&pFont->nSizeField, &fSize, sizeof(fSize));
    pFont->nKeptField = 0;
    pFont->fBaseline = static_cast<float>(-fDescent);
    int nWidened = 0;
    for (const SSourceGlyph& source : aSource) {
        CFontFileGlyph glyph;
        glyph.nCode = source.character.nCode;
        for (size_t i = 0; i < source.aPoints.size(); ++i)
            glyph.aPoints.push_back({static_cast<float>(source.aPoints[i].x * fScale),
                                     static_cast<float>(source.aPoints[i].y * fScale), source.aTags[i]});
        glyph.aContourEnds = source.aContourEnds;
        double fLeft = 0.0;
        double fRight = std::round(source.nAdvance * fScale / kPixel) * kPixel;
        if (!source.aPoints.empty()) {
            fLeft = std::min(fLeft, FloorToPixel(source.box.xMin * fScale));
            fRight = std::max(fRight, CeilToPixel(source.box.xMax * fScale));
            if (fLeft < 0.0 || fRight > std::round(source.nAdvance * fScale / kPixel) * kPixel) ++nWidened;
        }
        // The two markers of the cell's extent, each a contour of its own.
        const uint16_t nFirstMarker = static_cast<uint16_t>(glyph.aPoints.size());
        glyph.aPoints.push_back({static_cast<float>(fLeft), static_cast<float>(-fDescent), 1});
        glyph.aPoints.push_back({static_cast<float>(fRight), static_cast<float>(fCellTop), 1});
        glyph.aContourEnds.push_back(nFirstMarker);
        glyph.aContourEnds.push_back(static_cast<uint16_t>(nFirstMarker + 1));
        pFont->aGlyphs.push_back(std::move(glyph));
    }
    std::printf("fontconv: %zu glyphs (%d widened to their ink), em %.2f pixels, baseline %.0f pixels above the "
                "cell bottom\n",
                aSource.size(), nWidened, nUnitsPerEm * fScale / kPixel, fDescent / kPixel);
    return 1;
}

// Reads every character of the set that the font has; the others are named
// and left out. 0 when an outline cannot be read or the space is missing.
int ReadGlyphs(FT_Face face, const std::vector<CCp1252Char>& aSet, std::vector<SSourceGlyph>* pGlyphs)
{
    int nMissing = 0;
    for (const CCp1252Char& character : aSet) {
        const FT_UInt nIndex = FT_Get_Char_Index(face, character.nUnicode);
        if (nIndex == 0) {
            std::fprintf(stderr, "fontconv: the font has no glyph for U+%04X (code 0x%02X), left out\n",
                         character.nUnicode, character.nCode);
            if (character.nCode == ' ') return 0;
            ++nMissing;
            continue;
        }
        pGlyphs->emplace_back();
        if (!ReadGlyph(face, character, nIndex, &pGlyphs->back())) return 0;
    }
    if (nMissing > 0) std::printf("fontconv: %d characters of code page 1252 are not in the font\n", nMissing);
    return 1;
}

// Reads the bytes back as the engine does and checks what the game relies on.
int CheckFont(const std::vector<uint8_t>& aBytes, const std::vector<SSourceGlyph>& aSource)
{
    CVectorFont font;
    if (!font.LoadFromMemory(aBytes.data(), aBytes.size(), nullptr, "converted font")) {
        std::fprintf(stderr, "fontconv: the engine refuses the result: %s\n", font.GetLoadError().c_str());
        return 0;
    }
    if (font.GetCellHeight() != kCellPixels || font.GetScale() != 1.0f) {
        std::fprintf(stderr, "fontconv: cell height %d at scale %g, expected %d at 1\n", font.GetCellHeight(),
                     static_cast<double>(font.GetScale()), kCellPixels);
        return 0;
    }
    for (const SSourceGlyph& glyph : aSource) {
        if (!font.HasGlyph(glyph.character.nCode)) {
            std::fprintf(stderr, "fontconv: code 0x%02X is missing from the result\n", glyph.character.nCode);
            return 0;
        }
    }
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: fontconv <input.ttf> <output>\n");
        return 2;
    }
    CFreeType freetype;
    if (!freetype.Open(argv[1])) {
        std::fprintf(stderr, "fontconv: cannot open the font %s\n", argv[1]);
        return 1;
    }
    std::vector<SSourceGlyph> aSource;
    if (!ReadGlyphs(freetype.Face(), GetCp1252GlyphSet(), &aSource)) return 1;
    CFontFile font;
    if (!BuildFont(aSource, freetype.Face()->units_per_EM, &font)) return 1;
    const std::vector<uint8_t> aBytes = WriteFontFile(font);
    if (!CheckFont(aBytes, aSource)) return 1;
    if (!WriteFileSafely(argv[2], aBytes.data(), aBytes.size())) {
        std::fprintf(stderr, "fontconv: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}

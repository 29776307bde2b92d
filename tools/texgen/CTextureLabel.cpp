/*
 * Prints a recipe's label onto an RGBA texture with FreeType. Print loads the font through
 * LoadFont, which keeps the face for later calls with the same file, splits the label into lines
 * of code points, then sizes the face, measures the lines and the cap height, and shrinks the size
 * until the text block fits inside the margins, for at most kFitRounds tries. Each line is then
 * centred and drawn by DrawLine, which loads every glyph once plainly for its advance and once
 * turned, lifted and rendered, passing the bitmap to BlendGlyph. The face's transform is shared
 * state: SetSize and the end of DrawLine reset it so measuring always sees unturned glyphs.
 */
#include "CTextureLabel.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <utility>

#include "core/CodePage1252.h"

namespace {

constexpr float kMarginX = 0.07f;       // of the width, left and right
constexpr float kMarginY = 0.1f;        // of the height, above and below
constexpr float kLineSpacing = 1.15f;   // baseline to baseline, in font heights
constexpr float kDescent = 0.22f;       // below the last baseline, in font heights
constexpr float kMaxTurn = 0.06f;       // radians a glyph may lean either way
constexpr float kMaxLift = 0.035f;      // font heights a glyph may rise or sink
constexpr int kFitRounds = 8;           // shrinking steps until the label fits
constexpr char32_t kLineBreak = U'|';

FT_Face Face(void* p) { return static_cast<FT_Face>(p); }

// The label's lines as code points (the recipe parser checked the UTF-8).
std::vector<std::vector<uint32_t>> SplitLines(const std::string& label)
{
    // Starting with one empty line means an empty label gives one line, and a trailing '|' gives
    // an empty last line.
    std::vector<std::vector<uint32_t>> lines(1);
    const unsigned char* p = reinterpret_cast<const unsigned char*>(label.data());
    const unsigned char* pEnd = p + label.size();
    while (p < pEnd) {
        uint32_t nCodePoint = 0;
        p += DecodeUtf8(p, pEnd, &nCodePoint);
        // Code points decoded as kInvalidCodePoint are dropped rather than drawn.
        if (nCodePoint == kInvalidCodePoint) continue;
        if (nCodePoint == kLineBreak)
            lines.emplace_back();
        else
            lines.back().push_back(nCodePoint);
    }
    return lines;
}

} // namespace

CTextureLabel::CTextureLabel(std::string fontFolder) : m_fontFolder(std::move(fontFolder)) {}

CTextureLabel::~CTextureLabel()
{
    // The face is released before the library it was created from.
    if (m_pFace) FT_Done_Face(Face(m_pFace));
    if (m_pLibrary) FT_Done_FreeType(static_cast<FT_Library>(m_pLibrary));
}

int CTextureLabel::LoadFont(const std::string& fileName)
{
    // The library is created once and kept; only a different file name replaces the face.
    if (m_pFace && fileName == m_loadedFont) return 1;
    if (!m_pLibrary) {
        FT_Library library = nullptr;
        if (FT_Init_FreeType(&library) != 0) return 0;
        m_pLibrary = library;
    }
    // The old face and its name are cleared first, so after a failed open m_pFace is null and the
    // next call tries again.
    if (m_pFace) FT_Done_Face(Face(m_pFace));
    m_pFace = nullptr;
    m_loadedFont.clear();
    const std::string path = (std::filesystem::path(m_fontFolder) / fileName).string();
    FT_Face face = nullptr;
    if (FT_New_Face(static_cast<FT_Library>(m_pLibrary), path.c_str(), 0, &face) != 0) return 0;
    // Only outline fonts are accepted, since the label is sized freely and its glyphs are turned
    // by a transform.
    if (!FT_IS_SCALABLE(face)) {
        FT_Done_Face(face);
        return 0;
    }
    m_pFace = face;
    m_loadedFont = fileName;
    return 1;
}

int CTextureLabel::SetSize(float fHeight, float fTextWidth)
{
    // Drops any turn left over so the measured sizes are those of the plain outline.
    FT_Set_Transform(Face(m_pFace), nullptr, nullptr);
    // Sizes are 26.6 fixed point at 72 dpi, so one point is one texel: height 20 gives 1280, and
    // fTextWidth 0.8 gives a width of 1024; both are held at 64 (one texel) or more.
    const FT_F26Dot6 nHeight = static_cast<FT_F26Dot6>(std::lround(fHeight * 64.0f));
    const FT_F26Dot6 nWidth = static_cast<FT_F26Dot6>(std::lround(fHeight * fTextWidth * 64.0f));
    return FT_Set_Char_Size(Face(m_pFace), std::max<FT_F26Dot6>(nWidth, 64), std::max<FT_F26Dot6>(nHeight, 64), 72,
                            72) == 0;
}

// The line's width in texels: the unhinted advances with kerning.
float CTextureLabel::MeasureLine(const std::vector<uint32_t>& aCodePoints) const
{
    FT_Face face = Face(m_pFace);
    float fWidth = 0.0f;
    FT_UInt nPrevious = 0;
    for (uint32_t nCodePoint : aCodePoints) {
        const FT_UInt nGlyph = FT_Get_Char_Index(face, nCodePoint);
        if (nPrevious && nGlyph && FT_HAS_KERNING(face)) {
            FT_Vector kerning{};
            // Unfitted kerning is in 26.6 units and linearHoriAdvance in 16.16 units, hence the
            // divisions by 64 and 65536.
            if (FT_Get_Kerning(face, nPrevious, nGlyph, FT_KERNING_UNFITTED, &kerning) == 0)
                fWidth += static_cast<float>(kerning.x) / 64.0f;
        }
        if (FT_Load_Glyph(face, nGlyph, FT_LOAD_NO_HINTING) == 0)
            fWidth += static_cast<float>(face->glyph->linearHoriAdvance) / 65536.0f;
        nPrevious = nGlyph;
    }
    return fWidth;
}

// The height of a capital above the baseline, in texels.
float CTextureLabel::CapHeight() const
{
    FT_Face face = Face(m_pFace);
    // Without a loadable 'H', three quarters of the ascender stands in for the cap height.
    if (FT_Load_Char(face, 'H', FT_LOAD_NO_HINTING) != 0)
        return static_cast<float>(face->size->metrics.ascender) / 64.0f * 0.75f;
    return static_cast<float>(face->glyph->metrics.horiBearingY) / 64.0f;
}

void CTextureLabel::BlendGlyph(const STextureRecipe& recipe, int nLeft, int nTop, float fDensity,
                               std::vector<uint8_t>& rgba) const
{
    const FT_Bitmap& bitmap = Face(m_pFace)->glyph->bitmap;
    // m_nInk holds alpha in its top byte, then red, green and blue.
    const float fInkAlpha = static_cast<float>((recipe.m_nInk >> 24) & 255) / 255.0f;
    const float afInk[3] = {static_cast<float>((recipe.m_nInk >> 16) & 255),
                            static_cast<float>((recipe.m_nInk >> 8) & 255), static_cast<float>(recipe.m_nInk & 255)};
    for (unsigned row = 0; row < bitmap.rows; ++row) {
        const int y = nTop + static_cast<int>(row);
        if (y < 0 || y >= recipe.m_nHeight) continue;
        for (unsigned column = 0; column < bitmap.width; ++column) {
            const int x = nLeft + static_cast<int>(column);
            if (x < 0 || x >= recipe.m_nWidth) continue;
            // Rows are indexed by the bitmap's pitch, which can differ from its width.
            const int nCoverage = bitmap.buffer[static_cast<long>(row) * bitmap.pitch + column];
            if (nCoverage == 0) continue;
            // Ink soaks into paper unevenly: a fine grain over the glyph's own pressure.
            const float fGrain = 0.9f + 0.1f * TextureHash01(recipe.m_nSeed, x, y);
            // Coverage 255 with density 0.9 and grain 0.95 gives t = 0.855 at full ink alpha.
            const float t = std::min(1.0f, static_cast<float>(nCoverage) / 255.0f * fDensity * fGrain) * fInkAlpha;
            uint8_t* p = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(recipe.m_nWidth) +
                                static_cast<size_t>(x)) *
                               4];
            for (int k = 0; k < 3; ++k)
                p[k] = static_cast<uint8_t>(std::lround(static_cast<float>(p[k]) * (1.0f - t) + afInk[k] * t));
            // Alpha only moves towards 255, so ink never makes a pixel more transparent.
            p[3] = static_cast<uint8_t>(std::lround(static_cast<float>(p[3]) + (255.0f - p[3]) * t));
        }
    }
}

void CTextureLabel::DrawLine(const STextureRecipe& recipe, const SLine& line, float fPenX, float fBaseline,
                             int nFirstGlyph, std::vector<uint8_t>& rgba) const
{
    FT_Face face = Face(m_pFace);
    // The face height in texels scales the random lift.
    const float fHeight = static_cast<float>(face->size->metrics.y_ppem);
    FT_UInt nPrevious = 0;
    int nIndex = nFirstGlyph;
    for (uint32_t nCodePoint : line.aCodePoints) {
        const FT_UInt nGlyph = FT_Get_Char_Index(face, nCodePoint);
        // Kerning and the first load use no transform, so the advance is that of the upright
        // glyph.
        FT_Set_Transform(face, nullptr, nullptr);
        if (nPrevious && nGlyph && FT_HAS_KERNING(face)) {
            FT_Vector kerning{};
            if (FT_Get_Kerning(face, nPrevious, nGlyph, FT_KERNING_UNFITTED, &kerning) == 0)
                fPenX += static_cast<float>(kerning.x) / 64.0f;
        }
        nPrevious = nGlyph;
        // A glyph that cannot load is skipped without moving the pen or taking a random index.
        if (FT_Load_Glyph(face, nGlyph, FT_LOAD_NO_HINTING) != 0) continue;
        const float fAdvance = static_cast<float>(face->glyph->linearHoriAdvance) / 65536.0f;
        // A hand's letters lean and sit a little differently each.
        const float fTurn = (TextureHash01(recipe.m_nSeed, nIndex, 0) - 0.5f) * 2.0f * kMaxTurn;
        const float fLift = (TextureHash01(recipe.m_nSeed, nIndex, 1) - 0.5f) * 2.0f * kMaxLift * fHeight;
        const float fDensity = 0.88f + 0.17f * TextureHash01(recipe.m_nSeed, nIndex, 2);
        ++nIndex;
        // The pen is split into a whole texel origin and a fraction that goes into the outline's
        // offset.
        const float fX = std::floor(fPenX), fY = std::floor(fBaseline - fLift);
        FT_Matrix turn{};
        turn.xx = static_cast<FT_Fixed>(std::lround(std::cos(fTurn) * 65536.0f));
        turn.xy = static_cast<FT_Fixed>(std::lround(-std::sin(fTurn) * 65536.0f));
        turn.yx = -turn.xy;
        turn.yy = turn.xx;
        // The fractions of the pen position go into the outline (y of FreeType points up).
        FT_Vector delta{static_cast<FT_Pos>(std::lround((fPenX - fX) * 64.0f)),
                        static_cast<FT_Pos>(std::lround(-(fBaseline - fLift - fY) * 64.0f))};
        FT_Set_Transform(face, &turn, &delta);
        if (FT_Load_Glyph(face, nGlyph, FT_LOAD_NO_HINTING | FT_LOAD_RENDER) == 0)
            BlendGlyph(recipe, static_cast<int>(fX) + face->glyph->bitmap_left,
                       static_cast<int>(fY) - face->glyph->bitmap_top, fDensity, rgba);
        // Advancing by the unturned width keeps the letter spacing independent of the lean.
        fPenX += fAdvance;
    }
    FT_Set_Transform(face, nullptr, nullptr);
}

int CTextureLabel::Print(const STextureRecipe& recipe, const std::string& recipeFile, std::vector<uint8_t>& rgba,
                         std::string& error)
{
    // An empty label leaves rgba untouched and counts as success.
    if (recipe.m_label.empty()) return 1;
    const std::string where = recipeFile + ":" + std::to_string(recipe.m_nLine) + ": ";
    // The size check keeps BlendGlyph's writes inside rgba.
    if (rgba.size() != static_cast<size_t>(recipe.m_nWidth) * static_cast<size_t>(recipe.m_nHeight) * 4) {
        error = where + "label: the texture has not the recipe's size";
        return 0;
    }
    if (!LoadFont(recipe.m_font)) {
        error = where + "font: cannot read " + (std::filesystem::path(m_fontFolder) / recipe.m_font).string();
        return 0;
    }
    std::vector<SLine> lines;
    for (std::vector<uint32_t>& codePoints : SplitLines(recipe.m_label)) lines.push_back({std::move(codePoints)});
    const float fWidth = static_cast<float>(recipe.m_nWidth), fTextureHeight = static_cast<float>(recipe.m_nHeight);
    const float fRoomX = fWidth * (1.0f - 2.0f * kMarginX), fRoomY = fTextureHeight * (1.0f - 2.0f * kMarginY);
    const float fLines = static_cast<float>(lines.size());
    // Without a font size the first try is a third of the texture height.
    float fHeight = recipe.m_fFontSize > 0.0f ? recipe.m_fFontSize : fTextureHeight / 3.0f;
    float fWidest = 0.0f, fCap = 0.0f, fBlock = 0.0f;
    for (int nRound = 0; nRound < kFitRounds; ++nRound) {
        if (!SetSize(fHeight, recipe.m_fTextWidth)) {
            error = where + "font: " + recipe.m_font + " cannot be set to " + std::to_string(fHeight) + " texels";
            return 0;
        }
        fWidest = 0.0f;
        for (SLine& line : lines) {
            line.fWidth = MeasureLine(line.aCodePoints);
            fWidest = std::max(fWidest, line.fWidth);
        }
        fCap = CapHeight();
        // Cap height of the first line, one spacing per further line, and the descent below the
        // last: 3 lines at height 20 with cap 14 give 14 + 46 + 4.4 = 64.4 texels.
        fBlock = fCap + (fLines - 1.0f) * fHeight * kLineSpacing + fHeight * kDescent;
        // The ratio of room to need in the tighter direction; 1 or more means the block fits.
        const float fFit = std::min(fRoomX / std::max(fWidest, 1.0f), fRoomY / std::max(fBlock, 1.0f));
        if (fFit >= 1.0f) break;
        // The 0.99 leaves a little slack; after kFitRounds the last size is used even if it still
        // does not fit.
        fHeight *= fFit * 0.99f;
    }
    // Centres the block vertically; a block taller than the texture gives a negative top.
    const float fTop = (fTextureHeight - fBlock) * 0.5f;
    int nGlyph = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const float fBaseline = fTop + fCap + static_cast<float>(i) * fHeight * kLineSpacing;
        // A line wider than the texture starts left of 0 and BlendGlyph clips it.
        DrawLine(recipe, lines[i], (fWidth - lines[i].fWidth) * 0.5f, fBaseline, nGlyph, rgba);
        // The glyph index carries on across lines so no two glyphs of the label share their
        // jitter.
        nGlyph += static_cast<int>(lines[i].aCodePoints.size());
    }
    return 1;
}

#include "graphics/CVectorFont.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include "core/CLogFile.h"
#include "graphics/CRenderDevice.h"
#include "graphics/CTexture2D.h"

namespace {

// Font files are small (a few hundred kilobytes); anything far larger is not one.
constexpr long kMaxFontFileBytes = 16L * 1024 * 1024;

constexpr int64_t kPixel = 64; // outline units per pixel

int64_t FloorToPixel(int64_t v)
{
    return v >= 0 ? v - v % kPixel : -((-v + kPixel - 1) / kPixel) * kPixel;
}

int64_t CeilToPixel(int64_t v)
{
    return -FloorToPixel(-v);
}

// A glyph's code as the font keeps it: whole, so that a glyph of a code
// above 255 never answers for the byte of its low eight bits. A code between
// -128 and -1 is a byte written as a signed character and counts as that byte.
int GlyphCode(int32_t nFileCode)
{
    return nFileCode >= -128 && nFileCode < 0 ? nFileCode + 256 : static_cast<int>(nFileCode);
}

// Coordinates are truncated to whole outline units, as FreeType takes them.
// The reader bounds them, so the conversion is always defined.
FT_Pos ToOutlineUnits(float f)
{
    return static_cast<FT_Pos>(f);
}

// Owns one FreeType outline made from a glyph's stored contours.
class CGlyphOutline {
public:
    explicit CGlyphOutline(FT_Library library) : m_library(library) { std::memset(&m_outline, 0, sizeof(m_outline)); }
    ~CGlyphOutline()
    {
        if (m_bValid) FT_Outline_Done(m_library, &m_outline);
    }
    CGlyphOutline(const CGlyphOutline&) = delete;
    CGlyphOutline& operator=(const CGlyphOutline&) = delete;

    // Builds the outline from the points (truncated), tags and contour ends,
    // shifted up by nShift and scaled by fScale on both axes (16.16).
    int Build(const std::vector<CFontPoint>& aPoints, const std::vector<uint16_t>& aEnds, FT_Pos nShift, float fScale)
    {
        if (FT_Outline_New(m_library, static_cast<FT_UInt>(aPoints.size()), static_cast<FT_Int>(aEnds.size()),
                           &m_outline) != 0)
            return 0;
        m_bValid = 1;
        for (size_t i = 0; i < aPoints.size(); ++i) {
            m_outline.points[i].x = ToOutlineUnits(aPoints[i].x);
            m_outline.points[i].y = ToOutlineUnits(aPoints[i].y);
            m_outline.tags[i] = static_cast<char>(aPoints[i].nTag);
        }
        for (size_t i = 0; i < aEnds.size(); ++i) m_outline.contours[i] = static_cast<short>(aEnds[i]);
        if (FT_Outline_Check(&m_outline) != 0) return 0;
        FT_Outline_Translate(&m_outline, 0, nShift);
        FT_Matrix matrix;
        matrix.xx = static_cast<FT_Fixed>(static_cast<double>(fScale) * 65536.0);
        matrix.xy = 0;
        matrix.yx = 0;
        matrix.yy = matrix.xx;
        FT_Outline_Transform(&m_outline, &matrix);
        return 1;
    }
    // The control box rounded outward to whole pixels.
    void GetPixelBox(FT_BBox* pBox)
    {
        FT_Outline_Get_CBox(&m_outline, pBox);
        pBox->xMin = static_cast<FT_Pos>(FloorToPixel(pBox->xMin));
        pBox->yMin = static_cast<FT_Pos>(FloorToPixel(pBox->yMin));
        pBox->xMax = static_cast<FT_Pos>(CeilToPixel(pBox->xMax));
        pBox->yMax = static_cast<FT_Pos>(CeilToPixel(pBox->yMax));
    }
    void Translate(FT_Pos nX, FT_Pos nY) { FT_Outline_Translate(&m_outline, nX, nY); }
    // Anti-aliased coverage into a zeroed bitmap of nWidth x nRows bytes,
    // row 0 at the top; outline y 0 lies on the bitmap's bottom edge.
    int Render(uint8_t* pBuffer, int nWidth, int nRows)
    {
        FT_Bitmap bitmap;
        std::memset(&bitmap, 0, sizeof(bitmap));
        bitmap.rows = static_cast<unsigned int>(nRows);
        bitmap.width = static_cast<unsigned int>(nWidth);
        bitmap.pitch = nWidth;
        bitmap.buffer = pBuffer;
        bitmap.num_grays = 256;
        bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
        FT_Raster_Params params;
        std::memset(&params, 0, sizeof(params));
        params.target = &bitmap;
        params.flags = FT_RASTER_FLAG_AA;
        return FT_Outline_Render(m_library, &m_outline, &params) == 0;
    }

private:
    FT_Library m_library;
    FT_Outline m_outline;
    int m_bValid = 0;
};

} // namespace

CVectorFont::CVectorFont()
{
    for (int& nHead : m_anBuckets) nHead = -1;
}

CVectorFont::~CVectorFont()
{
    Release();
}

int CVectorFont::Load(const char* pszFileName, CRenderDevice* pDevice)
{
    Release();
    m_pDevice = pDevice;
    m_strName = pszFileName ? pszFileName : "";
    if (!pszFileName || !*pszFileName) return Fail("no file name");
    FILE* pFile = std::fopen(pszFileName, "rb");
    if (!pFile) return Fail("cannot open the file");
    std::vector<uint8_t> aBytes;
    long nLength = -1;
    if (std::fseek(pFile, 0, SEEK_END) == 0) nLength = std::ftell(pFile);
    int bRead = 0;
    if (nLength >= 0 && nLength <= kMaxFontFileBytes && std::fseek(pFile, 0, SEEK_SET) == 0) {
        aBytes.resize(static_cast<size_t>(nLength));
        bRead = aBytes.empty() || std::fread(aBytes.data(), 1, aBytes.size(), pFile) == aBytes.size();
    }
    std::fclose(pFile);
    if (!bRead) return Fail(nLength > kMaxFontFileBytes ? "file too large" : "cannot read the file");
    return LoadFromMemory(aBytes.data(), aBytes.size(), pDevice, pszFileName);
}

int CVectorFont::LoadFromMemory(const uint8_t* pData, size_t nSize, CRenderDevice* pDevice, const char* pszName)
{
    Release();
    m_pDevice = pDevice;
    m_strName = pszName ? pszName : "";
    CFontFile file;
    std::string strError;
    if (!ReadFontFile(pData, nSize, &file, &strError)) return Fail(strError);
    if (!file.bOutline) {
        m_bOutline = 0;
        m_fSize = file.nBitmapHeight;
        for (int i = 0; i < FONT_BITMAP_ROWS; ++i)
            m_aTable[i] = {nullptr, file.aRows[i].nX, file.aRows[i].nY, file.aRows[i].nWidth};
        m_bLoaded = 1;
        return 1;
    }
    if (!BuildOutlineFont(&file)) return 0;
    m_bLoaded = 1;
    return 1;
}

int CVectorFont::Fail(const std::string& strReason)
{
    m_strLoadError = m_strName + ": " + strReason;
    // Leave nothing half-built behind; the reason survives the release.
    std::string strKeep = m_strLoadError;
    Release();
    m_strLoadError = strKeep;
    return 0;
}

int CVectorFont::BuildOutlineFont(CFontFile* pFile)
{
    m_bOutline = 1;
    m_nFlags = pFile->nFlags;
    m_nKeptField = pFile->nKeptField;
    m_fBaseline = pFile->fBaseline;
    m_fSize = kOutlineFontSize;
    m_aPairs.reserve(pFile->aPairs.size());
    for (const CFontFilePair& pair : pFile->aPairs) m_aPairs.push_back({pair.nSecond, pair.nThird, pair.nFirst});
    m_aGlyphs.resize(pFile->aGlyphs.size());
    for (size_t i = 0; i < m_aGlyphs.size(); ++i) {
        CFontFileGlyph& source = pFile->aGlyphs[i];
        SGlyph& glyph = m_aGlyphs[i];
        glyph.cell = {nullptr, source.nX, source.nY, source.nWidth};
        glyph.nCode = GlyphCode(source.nCode);
        glyph.bRasterised = 0;
        glyph.nTexture = -1;
        glyph.aPoints.swap(source.aPoints);
        glyph.aContourEnds.swap(source.aContourEnds);
        // Later glyphs of the same bucket are found first.
        const int nBucket = glyph.nCode & 0xFF;
        glyph.nNext = m_anBuckets[nBucket];
        m_anBuckets[nBucket] = static_cast<int>(i);
    }
    return MeasureCell();
}

// The cell: the largest glyph width and height in whole pixels at scale 1
// (control boxes rounded outward), scaled so that the tallest glyph is the
// font size high. Measured once at load, so that a font that cannot be drawn
// fails there.
int CVectorFont::MeasureCell()
{
    // The outline is measured as it is drawn: shifted up by the baseline
    // offset first. A shift that is not a whole number of pixels changes
    // how the box rounds to whole pixels, and so the height.
    const int64_t nShift = ToOutlineUnits(std::fabs(m_fBaseline));
    int64_t nLargestWidth = 0;
    int64_t nLargestHeight = 0;
    for (const SGlyph& glyph : m_aGlyphs) {
        if (glyph.aPoints.empty()) continue;
        int64_t nXMin = ToOutlineUnits(glyph.aPoints[0].x), nXMax = nXMin;
        int64_t nYMin = ToOutlineUnits(glyph.aPoints[0].y), nYMax = nYMin;
        for (const CFontPoint& point : glyph.aPoints) {
            const int64_t nX = ToOutlineUnits(point.x);
            const int64_t nY = ToOutlineUnits(point.y);
            if (nX < nXMin) nXMin = nX;
            if (nX > nXMax) nXMax = nX;
            if (nY < nYMin) nYMin = nY;
            if (nY > nYMax) nYMax = nY;
        }
        nYMin += nShift;
        nYMax += nShift;
        const int64_t nWidth = (CeilToPixel(nXMax) - FloorToPixel(nXMin)) / kPixel;
        const int64_t nHeight = (CeilToPixel(nYMax) - FloorToPixel(nYMin)) / kPixel;
        if (nWidth > nLargestWidth) nLargestWidth = nWidth;
        if (nHeight > nLargestHeight) nLargestHeight = nHeight;
    }
    if (nLargestHeight <= 0) return Fail("every glyph has height 0");
    m_fScale = m_fSize / static_cast<float>(nLargestHeight);
    // A hair above the product, so that 40 / h * h is not truncated to 39.
    m_nCellHeight = static_cast<int>(static_cast<double>(nLargestHeight) * m_fScale + 1e-4);
    const double fCellWidth = static_cast<double>(nLargestWidth) * m_fScale + 1e-4;
    if (m_nCellHeight <= 0 || m_nCellHeight > ATLAS_SIZE) return Fail("cell height does not fit the atlas");
    if (fCellWidth >= ATLAS_SIZE + 1) return Fail("cell wider than the atlas");
    m_nCellWidth = static_cast<int>(fCellWidth);
    return 1;
}

float CVectorFont::GetHeight() const
{
    if (!m_bLoaded) return 0.0f;
    return m_bOutline ? static_cast<float>(m_nCellHeight) : m_fSize;
}

CTexture2D* CVectorFont::GetTexture(int nIndex) const
{
    if (nIndex < 0 || nIndex >= static_cast<int>(m_aTextures.size())) return nullptr;
    return m_aTextures[static_cast<size_t>(nIndex)].pTexture;
}

int CVectorFont::FindGlyph(unsigned char nCode) const
{
    if (!m_bOutline) return -1;
    for (int i = m_anBuckets[nCode]; i >= 0; i = m_aGlyphs[static_cast<size_t>(i)].nNext)
        if (m_aGlyphs[static_cast<size_t>(i)].nCode == nCode) return i;
    return -1;
}

const CFontGlyph* CVectorFont::GetGlyph(unsigned char nCode, int bUpload)
{
    if (!m_bLoaded) return nullptr;
    if (!m_bOutline) return &m_aTable[nCode];
    int nIndex = FindGlyph(nCode);
    if (nIndex < 0) nIndex = 0;
    SGlyph& glyph = m_aGlyphs[static_cast<size_t>(nIndex)];
    if (!glyph.bRasterised) Rasterise(&glyph);
    if (bUpload && glyph.nTexture >= 0) {
        SAtlas& atlas = m_aTextures[static_cast<size_t>(glyph.nTexture)];
        if (atlas.bDirty && atlas.pTexture->Upload(1)) atlas.bDirty = 0;
    }
    return &glyph.cell;
}

int CVectorFont::UploadTextures()
{
    int bResult = 1;
    for (SAtlas& atlas : m_aTextures) {
        if (!atlas.bDirty) continue;
        if (atlas.pTexture->Upload(1))
            atlas.bDirty = 0;
        else
            bResult = 0;
    }
    return bResult;
}

void CVectorFont::Rasterise(SGlyph* pGlyph)
{
    if (m_nFlags & FONT_FLAG_CLEAR_TEXTURES) ClearTextures();
    std::vector<uint8_t> aCoverage;
    const int nBitmapWidth = RenderCoverage(*pGlyph, &aCoverage);
    int nX = 0;
    int nY = 0;
    const int nAtlas = PlaceCell(nBitmapWidth, &nX, &nY);
    if (nAtlas >= 0) {
        WriteCell(nAtlas, nX, nY, nBitmapWidth, aCoverage);
        m_nPackX += nBitmapWidth + 1;
    }
    pGlyph->nTexture = nAtlas;
    pGlyph->cell.pTexture = nAtlas >= 0 ? m_aTextures[static_cast<size_t>(nAtlas)].pTexture : nullptr;
    pGlyph->cell.nX = static_cast<uint16_t>(nX);
    pGlyph->cell.nY = static_cast<uint16_t>(nY);
    pGlyph->cell.nWidth = static_cast<uint16_t>(nBitmapWidth);
    // Without an atlas the glyph is made again at its next request, unless
    // there is no device to make one at all (then it is only measured).
    pGlyph->bRasterised = nAtlas >= 0 || !m_pDevice;
    m_nFlags &= ~FONT_FLAG_CLEAR_TEXTURES;
}

int CVectorFont::RenderCoverage(const SGlyph& glyph, std::vector<uint8_t>* pCoverage)
{
    const int bFixedCell = (m_nFlags & FONT_FLAG_FIXED_CELL) != 0;
    if (!StartRasteriser()) {
        const int nWidth = bFixedCell ? m_nCellWidth : 0;
        pCoverage->assign(static_cast<size_t>(nWidth) * static_cast<size_t>(m_nCellHeight), 0);
        return nWidth;
    }
    CGlyphOutline outline(m_pRasteriser);
    const FT_Pos nShift = ToOutlineUnits(std::fabs(m_fBaseline));
    const int bBuilt =
        glyph.aPoints.empty() || outline.Build(glyph.aPoints, glyph.aContourEnds, nShift, m_fScale);
    FT_BBox box = {0, 0, 0, 0};
    int nGlyphWidth = 0;
    if (bBuilt && !glyph.aPoints.empty()) {
        outline.GetPixelBox(&box);
        nGlyphWidth = static_cast<int>((box.xMax - box.xMin) / kPixel);
    }
    int nOffset = 0;
    // A space that carries its advance as an outline (our converted fonts
    // mark each glyph's advance with points that draw nothing) keeps it; only
    // a space without any outline falls back to half a cell, which is twice
    // the advance of a usual space and spreads the words apart.
    const int bBareSpace = glyph.nCode == ' ' && glyph.aPoints.empty();
    int nWidth = bBareSpace ? m_nCellHeight / 2 : nGlyphWidth;
    if (bFixedCell) {
        nWidth = m_nCellWidth;
        nOffset = (m_nCellWidth - nGlyphWidth) / 2;
    }
    // Rounding after scaling can make a glyph a pixel wider than the cell;
    // no cell may pass the atlas.
    nWidth = std::min(std::max(nWidth, 0), static_cast<int>(ATLAS_SIZE));
    pCoverage->assign(static_cast<size_t>(nWidth) * static_cast<size_t>(m_nCellHeight), 0);
    if (!bBuilt) {
        Log("CVectorFont - %s: glyph %d has a malformed outline\n", m_strName.c_str(), glyph.nCode);
    } else if (!glyph.aPoints.empty() && nWidth > 0) {
        outline.Translate(static_cast<FT_Pos>(nOffset) * kPixel - box.xMin, 0);
        if (!outline.Render(pCoverage->data(), nWidth, m_nCellHeight))
            Log("CVectorFont - %s: glyph %d could not be rendered\n", m_strName.c_str(), glyph.nCode);
    }
    return nWidth;
}

int CVectorFont::PlaceCell(int nWidth, int* pnX, int* pnY)
{
    if (m_bNewTexture || m_nCurrentTexture < 0) {
        if (!NewAtlas()) return -1;
    } else {
        if (m_nPackX + nWidth > ATLAS_SIZE) {
            m_nPackX = 0;
            m_nPackY += m_nCellHeight;
        }
        if (m_nPackY + m_nCellHeight > ATLAS_SIZE && !NewAtlas()) return -1;
    }
    *pnX = m_nPackX;
    *pnY = m_nPackY;
    return m_nCurrentTexture;
}

// A fresh atlas, cleared to 0. The one it follows keeps its pending upload
// for the moment it is drawn with.
int CVectorFont::NewAtlas()
{
    CTexture2D* pTexture = new CTexture2D();
    if (!pTexture->Create(ATLAS_SIZE, ATLAS_SIZE, 1, FMT_A8R8G8B8, POOL_MANAGED, 0, m_pDevice)) {
        delete pTexture;
        Log("CVectorFont - %s: cannot create a glyph texture\n", m_strName.c_str());
        return 0;
    }
    m_aTextures.push_back({pTexture, 1});
    m_nCurrentTexture = static_cast<int>(m_aTextures.size()) - 1;
    m_nPackX = 0;
    m_nPackY = 0;
    m_bNewTexture = 0;
    return 1;
}

void CVectorFont::WriteCell(int nAtlas, int nX, int nY, int nWidth, const std::vector<uint8_t>& aCoverage)
{
    SAtlas& atlas = m_aTextures[static_cast<size_t>(nAtlas)];
    uint8_t* pPixels = atlas.pTexture->GetPixelData();
    const size_t nPixelBytes = atlas.pTexture->GetPixelBytes();
    for (int nRow = 0; nRow < m_nCellHeight; ++nRow) {
        const size_t nStart = (static_cast<size_t>(nY + nRow) * ATLAS_SIZE + static_cast<size_t>(nX)) * 4;
        if (nStart + static_cast<size_t>(nWidth) * 4 > nPixelBytes) break; // placement keeps cells inside
        uint8_t* pTexel = pPixels + nStart;
        const uint8_t* pSource = aCoverage.data() + static_cast<size_t>(nRow) * static_cast<size_t>(nWidth);
        for (int nColumn = 0; nColumn < nWidth; ++nColumn, pTexel += 4)
            pTexel[0] = pTexel[1] = pTexel[2] = pTexel[3] = pSource[nColumn];
    }
    atlas.bDirty = 1;
}

// Glyphs point into the atlases: they are unlinked before the textures go.
void CVectorFont::ClearTextures()
{
    for (SGlyph& glyph : m_aGlyphs) {
        glyph.bRasterised = 0;
        glyph.nTexture = -1;
        glyph.cell.pTexture = nullptr;
    }
    // Deleted directly rather than through the device: a texture gives its
    // handle back to its device while that device lives, and the font may
    // outlive the device.
    for (SAtlas& atlas : m_aTextures) delete atlas.pTexture;
    m_aTextures.clear();
    m_nCurrentTexture = -1;
    m_nPackX = 0;
    m_nPackY = 0;
    m_bNewTexture = 1;
}

void CVectorFont::Release()
{
    ClearTextures();
    StopRasteriser();
    m_aGlyphs.clear();
    m_aPairs.clear();
    for (int& nHead : m_anBuckets) nHead = -1;
    for (CFontGlyph& row : m_aTable) row = {nullptr, 0, 0, 0};
    m_bLoaded = 0;
    m_bOutline = 0;
    m_nFlags = 0;
    m_nKeptField = 0;
    m_fBaseline = 0.0f;
    m_fSize = 0.0f;
    m_fScale = 1.0f;
    m_nCellHeight = 0;
    m_nCellWidth = 0;
    m_strLoadError.clear();
}

// One FreeType instance per font, started at the first glyph and stopped at
// Release, rather than one per glyph.
int CVectorFont::StartRasteriser()
{
    if (m_pRasteriser) return 1;
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        Log("CVectorFont - %s: FreeType cannot start\n", m_strName.c_str());
        return 0;
    }
    m_pRasteriser = library;
    return 1;
}

void CVectorFont::StopRasteriser()
{
    if (m_pRasteriser) FT_Done_FreeType(m_pRasteriser);
    m_pRasteriser = nullptr;
}

void CVectorFont::Log(const char* pszFormat, ...) const
{
    CLogFile* pLog = m_pDevice ? m_pDevice->GetLog() : nullptr;
    if (!pLog) return;
    char szText[512];
    va_list args;
    va_start(args, pszFormat);
    std::vsnprintf(szText, sizeof(szText), pszFormat, args);
    va_end(args);
    pLog->Write(szText);
}

/*
 * Builds a contact sheet in memory. A grid of cells on paper-coloured RGB bytes receives rendered
 * pictures or plain fills, with captions drawn through FreeType below each cell, and is then saved
 * as an uncompressed PNG. LoadFont must succeed before captions draw.
 */
#include "CSheetImage.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>

#include "core/SafeFileWrite.h"

namespace {

constexpr uint32_t kPaperColour = 0xF3EEE2u;   // the sheet between the cells
constexpr uint32_t kCaptionColour = 0x2A2A30u; // captions
constexpr int kGap = 6;                        // pixels between cells
constexpr size_t kStoredBlock = 65535;         // the largest stored deflate block

const std::array<uint32_t, 256>& CrcTable()
{
    // Built on first use and shared by every later call.
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

// Returns the running register without the final inversion, so calls can be chained; PutChunk
// applies the inversion itself.
uint32_t Crc32(const uint8_t* p, size_t n, uint32_t crc = 0xFFFFFFFFu)
{
    for (size_t i = 0; i < n; ++i) crc = CrcTable()[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

void PutBigEndian(std::vector<uint8_t>* pOut, uint32_t n)
{
    for (int shift = 24; shift >= 0; shift -= 8) pOut->push_back(static_cast<uint8_t>(n >> shift));
}

// One PNG chunk: length, type, data, CRC over type and data.
void PutChunk(std::vector<uint8_t>* pOut, const char* pszType, const std::vector<uint8_t>& data)
{
    PutBigEndian(pOut, static_cast<uint32_t>(data.size()));
    // The CRC is taken over the type and data just appended, starting at nStart after the length
    // field.
    const size_t nStart = pOut->size();
    pOut->insert(pOut->end(), pszType, pszType + 4);
    pOut->insert(pOut->end(), data.begin(), data.end());
    PutBigEndian(pOut, Crc32(pOut->data() + nStart, pOut->size() - nStart) ^ 0xFFFFFFFFu);
}

// A zlib stream of stored (uncompressed) deflate blocks.
std::vector<uint8_t> StoredZlib(const std::vector<uint8_t>& raw)
{
    std::vector<uint8_t> out = {0x78, 0x01};
    size_t nDone = 0;
    // The do-while emits one empty final block when raw is empty.
    do {
        const size_t n = std::min(kStoredBlock, raw.size() - nDone);
        const bool bLast = nDone + n == raw.size();
        out.push_back(bLast ? 1 : 0);
        // LEN is written low byte first, followed by NLEN, its ones' complement.
        out.push_back(static_cast<uint8_t>(n & 0xFF));
        out.push_back(static_cast<uint8_t>(n >> 8));
        out.push_back(static_cast<uint8_t>(~n & 0xFF));
        out.push_back(static_cast<uint8_t>((~n >> 8) & 0xFF));
        out.insert(out.end(), raw.begin() + static_cast<long>(nDone),
                   raw.begin() + static_cast<long>(nDone + n));
        nDone += n;
    } while (nDone < raw.size());
    uint32_t a = 1, b = 0;
    for (uint8_t byte : raw) {
        a = (a + byte) % 65521u;
        b = (b + a) % 65521u;
    }
    PutBigEndian(&out, (b << 16) | a);
    return out;
}

} // namespace

CSheetImage::CSheetImage(int nCells, int nColumns, int nCellSize, int nCaptionHeight)
    : m_nColumns(std::max(1, nColumns)), m_nCellSize(nCellSize), m_nCaptionHeight(nCaptionHeight)
{
    // At least one row and column even for zero cells, which also prevents division by zero. For
    // example, 10 cells, 4 columns, cell 128 and caption 20 give 3 rows, a width of 6 + 4 * 134 =
    // 542 and a height of 6 + 3 * 154 = 468.
    const int nRows = std::max(1, (nCells + m_nColumns - 1) / m_nColumns);
    m_nWidth = kGap + m_nColumns * (m_nCellSize + kGap);
    m_nHeight = kGap + nRows * (m_nCellSize + m_nCaptionHeight + kGap);
    m_aRgb.resize(static_cast<size_t>(m_nWidth) * static_cast<size_t>(m_nHeight) * 3);
    for (size_t i = 0; i < m_aRgb.size(); i += 3) {
        m_aRgb[i] = static_cast<uint8_t>(kPaperColour >> 16);
        m_aRgb[i + 1] = static_cast<uint8_t>(kPaperColour >> 8);
        m_aRgb[i + 2] = static_cast<uint8_t>(kPaperColour);
    }
}

CSheetImage::~CSheetImage()
{
    // The face is released before the library that owns it.
    if (m_pFace) FT_Done_Face(static_cast<FT_Face>(m_pFace));
    if (m_pLibrary) FT_Done_FreeType(static_cast<FT_Library>(m_pLibrary));
}

int CSheetImage::LoadFont(const char* pszFontFile, int nPixelHeight)
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return 0;
    // The library and face are stored as soon as they exist, so the destructor releases whatever a
    // partial failure left. The result is 1 only when the pixel size is also set.
    m_pLibrary = library;
    FT_Face face = nullptr;
    if (FT_New_Face(library, pszFontFile, 0, &face) != 0) return 0;
    m_pFace = face;
    return FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(nPixelHeight)) == 0;
}

void CSheetImage::CellOrigin(int nCell, int* pnX, int* pnY) const
{
    *pnX = kGap + (nCell % m_nColumns) * (m_nCellSize + kGap);
    *pnY = kGap + (nCell / m_nColumns) * (m_nCellSize + m_nCaptionHeight + kGap);
}

void CSheetImage::BlendPixel(int x, int y, uint32_t nRgb, int nCoverage)
{
    // Pixels outside the sheet are silently clipped, which also covers captions that overhang.
    if (x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight) return;
    uint8_t* p =
        &m_aRgb[(static_cast<size_t>(y) * static_cast<size_t>(m_nWidth) + static_cast<size_t>(x)) * 3];
    for (int k = 0; k < 3; ++k) {
        const int nInk = static_cast<int>((nRgb >> (16 - 8 * k)) & 0xFF);
        // Linear mix by coverage 0 to 255. Caption ink 42 at coverage 128 over paper 243 gives
        // (243 * 127 + 42 * 128) / 255 = 142.
        p[k] = static_cast<uint8_t>((p[k] * (255 - nCoverage) + nInk * nCoverage) / 255);
    }
}

void CSheetImage::PutPicture(int nCell, const std::vector<uint32_t>& argb)
{
    // A vector smaller than one full cell is ignored.
    if (argb.size() < static_cast<size_t>(m_nCellSize) * static_cast<size_t>(m_nCellSize)) return;
    int x0 = 0, y0 = 0;
    CellOrigin(nCell, &x0, &y0);
    for (int y = 0; y < m_nCellSize; ++y)
        for (int x = 0; x < m_nCellSize; ++x)
            BlendPixel(x0 + x, y0 + y,
                       argb[static_cast<size_t>(y) * static_cast<size_t>(m_nCellSize) + x] & 0xFFFFFFu, 255);
}

void CSheetImage::FillCell(int nCell, uint32_t nRgb)
{
    int x0 = 0, y0 = 0;
    CellOrigin(nCell, &x0, &y0);
    for (int y = 0; y < m_nCellSize; ++y)
        for (int x = 0; x < m_nCellSize; ++x) BlendPixel(x0 + x, y0 + y, nRgb, 255);
}

int CSheetImage::MeasureText(const std::string& text) const
{
    FT_Face face = static_cast<FT_Face>(m_pFace);
    int nWidth = 0;
    for (char c : text)
        if (FT_Load_Char(face, static_cast<unsigned char>(c), FT_LOAD_DEFAULT) == 0)
            nWidth += static_cast<int>(face->glyph->advance.x >> 6);
    return nWidth;
}

void CSheetImage::PutCaption(int nCell, const std::string& text)
{
    FT_Face face = static_cast<FT_Face>(m_pFace);
    // Without a loaded font, captions are silently skipped.
    if (!face) return;
    std::string shown = text;
    while (shown.size() > 3 && MeasureText(shown) > m_nCellSize) shown.pop_back();
    int x0 = 0, y0 = 0;
    CellOrigin(nCell, &x0, &y0);
    // Centred in the cell. Text that is too wide gets a negative offset and is clipped at the
    // sheet edges.
    int x = x0 + (m_nCellSize - MeasureText(shown)) / 2;
    // The baseline is a third of the band above its bottom; a 20-pixel band puts it 14 pixels
    // below the picture.
    const int nBaseline = y0 + m_nCellSize + m_nCaptionHeight - m_nCaptionHeight / 3;
    for (char c : shown) {
        if (FT_Load_Char(face, static_cast<unsigned char>(c), FT_LOAD_RENDER) != 0) continue;
        const FT_GlyphSlot glyph = face->glyph;
        for (unsigned row = 0; row < glyph->bitmap.rows; ++row)
            for (unsigned column = 0; column < glyph->bitmap.width; ++column)
                BlendPixel(x + glyph->bitmap_left + static_cast<int>(column),
                           nBaseline - glyph->bitmap_top + static_cast<int>(row), kCaptionColour,
                           glyph->bitmap.buffer[row * static_cast<unsigned>(glyph->bitmap.pitch) + column]);
        x += static_cast<int>(glyph->advance.x >> 6);
    }
}

int CSheetImage::WritePng(const char* pszPath) const
{
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<uint8_t> header;
    PutBigEndian(&header, static_cast<uint32_t>(m_nWidth));
    PutBigEndian(&header, static_cast<uint32_t>(m_nHeight));
    header.insert(header.end(), {8, 2, 0, 0, 0}); // 8 bits, RGB, deflate, no filter, no interlace
    PutChunk(&png, "IHDR", header);
    std::vector<uint8_t> raw;
    const size_t nRow = static_cast<size_t>(m_nWidth) * 3;
    raw.reserve((nRow + 1) * static_cast<size_t>(m_nHeight));
    for (int y = 0; y < m_nHeight; ++y) {
        raw.push_back(0); // no filter
        // Each sheet row is copied after its filter byte 0.
        const auto it = m_aRgb.begin() + static_cast<long>(static_cast<size_t>(y) * nRow);
        raw.insert(raw.end(), it, it + static_cast<long>(nRow));
    }
    PutChunk(&png, "IDAT", StoredZlib(raw));
    PutChunk(&png, "IEND", {});
    // The result of WriteFileSafely is returned.
    return WriteFileSafely(pszPath, png.data(), png.size());
}

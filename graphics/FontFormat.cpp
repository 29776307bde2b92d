/*
 * Parses and writes the engine's font files. ReadFontFile reads a 16-bit marker and either hands
 * the reader to ReadOutline, which reads the header and then each glyph through ReadGlyph, or
 * treats the marker as a bitmap height and reads the fixed row table. Every read goes through
 * CFontReader, which moves a position forward and refuses any field that would pass the end. Every
 * count is checked against the remaining bytes before a vector is sized. WriteFontFile emits the
 * same layout through CFontWriter without checking anything.
 */
#include "graphics/FontFormat.h"

#include <cmath>
#include <cstring>

#include "core/ByteOrder.h"

namespace {

// Reads fixed-width little-endian fields one by one, never past the end.
class CFontReader {
public:
    CFontReader(const uint8_t* pData, size_t nSize) : m_pData(pData), m_nSize(nSize) {}

    // Each read checks Remaining first and only then advances, so the position never exceeds the
    // size and this subtraction cannot wrap.
    uint64_t Remaining() const { return m_nSize - m_nPos; }

    int ReadU8(uint8_t* pValue)
    {
        if (Remaining() < 1) return 0;
        *pValue = m_pData[m_nPos++];
        return 1;
    }
    int ReadU16(uint16_t* pValue)
    {
        if (Remaining() < 2) return 0;
        *pValue = static_cast<uint16_t>(m_pData[m_nPos] | (m_pData[m_nPos + 1] << 8));
        m_nPos += 2;
        return 1;
    }
    int ReadU32(uint32_t* pValue)
    {
        if (Remaining() < 4) return 0;
        *pValue = GetU32LE(m_pData + m_nPos);
        m_nPos += 4;
        return 1;
    }
    int ReadI32(int32_t* pValue)
    {
        uint32_t n = 0;
        if (!ReadU32(&n)) return 0;
        // The unsigned field's bits are copied unchanged, so 0xFFFFFFFF reads as -1 here and a
        // float keeps its exact bit pattern in ReadF32.
        std::memcpy(pValue, &n, sizeof(n));
        return 1;
    }
    int ReadF32(float* pValue)
    {
        uint32_t n = 0;
        if (!ReadU32(&n)) return 0;
        std::memcpy(pValue, &n, sizeof(n));
        return 1;
    }

private:
    const uint8_t* m_pData;
    size_t m_nSize;
    size_t m_nPos = 0;
};

// Always answers 0, so a parser can fail and report the reason in one return statement.
int SetError(std::string* pError, const std::string& strText)
{
    if (pError) *pError = strText;
    return 0;
}

int IsSaneCoordinate(float f)
{
    return std::isfinite(f) && std::fabs(f) <= kFontMaxCoordinate;
}

int ReadGlyph(CFontReader& reader, uint32_t nIndex, CFontFileGlyph* pGlyph, std::string* pError)
{
    // Every message carries the glyph's index as a prefix, for example "glyph 3: truncated
    // points".
    const std::string strGlyph = "glyph " + std::to_string(nIndex) + ": ";
    uint16_t nPoints = 0;
    if (!reader.ReadI32(&pGlyph->nCode) || !reader.ReadU16(&pGlyph->nX) || !reader.ReadU16(&pGlyph->nY) ||
        !reader.ReadU16(&pGlyph->nWidth) || !reader.ReadU16(&nPoints))
        return SetError(pError, strGlyph + "truncated header");
    if (nPoints > FONT_MAX_POINTS) return SetError(pError, strGlyph + "too many points");
    // The point count is bounded before the resize, so a bogus count cannot allocate more points
    // than the remaining bytes could hold at 9 bytes each.
    if (static_cast<uint64_t>(nPoints) * kFontPointBytes > reader.Remaining())
        return SetError(pError, strGlyph + "point count beyond the end of the file");
    pGlyph->aPoints.resize(nPoints);
    for (CFontPoint& point : pGlyph->aPoints) {
        if (!reader.ReadF32(&point.x) || !reader.ReadF32(&point.y) || !reader.ReadU8(&point.nTag))
            return SetError(pError, strGlyph + "truncated points");
        // Each point is checked as soon as it is read, so the first non-finite or oversized
        // coordinate ends the parse.
        if (!IsSaneCoordinate(point.x) || !IsSaneCoordinate(point.y))
            return SetError(pError, strGlyph + "coordinate out of range");
    }
    uint16_t nContours = 0;
    if (!reader.ReadU16(&nContours)) return SetError(pError, strGlyph + "truncated contour count");
    if (static_cast<uint64_t>(nContours) * 2 > reader.Remaining())
        return SetError(pError, strGlyph + "contour count beyond the end of the file");
    // Zero contours with points, points without contours, or more contours than points are all
    // rejected.
    if (nContours > nPoints || (nContours == 0) != (nPoints == 0))
        return SetError(pError, strGlyph + "contour count does not fit the points");
    pGlyph->aContourEnds.resize(nContours);
    int nPrevious = -1;
    for (uint16_t& nEnd : pGlyph->aContourEnds) {
        if (!reader.ReadU16(&nEnd)) return SetError(pError, strGlyph + "truncated contour ends");
        // Ends must rise strictly and stay below the point count; nPrevious starts at -1, so 0 is
        // allowed as the first end.
        if (static_cast<int>(nEnd) <= nPrevious || nEnd >= nPoints)
            return SetError(pError, strGlyph + "contour end out of range");
        nPrevious = nEnd;
    }
    // The last end must be the last point: with 5 points, ends 2 and 4 pass, while ends 2 and 3
    // leave point 4 outside every contour and fail.
    if (nContours > 0 && nPrevious != nPoints - 1)
        return SetError(pError, strGlyph + "points after the last contour");
    return 1;
}

int ReadOutline(CFontReader& reader, CFontFile* pFont, std::string* pError)
{
    uint32_t nGlyphs = 0;
    uint32_t nPairs = 0;
    if (!reader.ReadI32(&pFont->nFlags) || !reader.ReadU32(&pFont->nSizeField) ||
        !reader.ReadU32(&pFont->nKeptField) || !reader.ReadF32(&pFont->fBaseline) || !reader.ReadU32(&nGlyphs) ||
        !reader.ReadU32(&nPairs))
        return SetError(pError, "truncated header");
    if (!IsSaneCoordinate(pFont->fBaseline)) return SetError(pError, "baseline offset out of range");
    if (nGlyphs == 0) return SetError(pError, "no glyphs");
    // Each glyph needs at least 14 bytes, so a huge count is refused before the resize; the exact
    // size is checked glyph by glyph.
    if (static_cast<uint64_t>(nGlyphs) * kFontGlyphMinBytes > reader.Remaining())
        return SetError(pError, "glyph count beyond the end of the file");
    pFont->aGlyphs.resize(nGlyphs);
    for (uint32_t i = 0; i < nGlyphs; ++i)
        if (!ReadGlyph(reader, i, &pFont->aGlyphs[i], pError)) return 0;
    // The pairs follow all the glyphs, so their count can only be checked once every glyph has
    // been read.
    if (static_cast<uint64_t>(nPairs) * kFontPairBytes > reader.Remaining())
        return SetError(pError, "pair count beyond the end of the file");
    pFont->aPairs.resize(nPairs);
    for (CFontFilePair& pair : pFont->aPairs)
        if (!reader.ReadU16(&pair.nFirst) || !reader.ReadU16(&pair.nSecond) || !reader.ReadU16(&pair.nThird))
            return SetError(pError, "truncated pairs");
    return 1;
}

int ReadBitmapTable(CFontReader& reader, CFontFile* pFont, std::string* pError)
{
    if (pFont->nBitmapHeight == 0) return SetError(pError, "bitmap font of height 0");
    // The table always has 256 rows, taken in order; a short file fails on the first row that does
    // not fit.
    for (CFontBitmapRow& row : pFont->aRows)
        if (!reader.ReadU16(&row.nX) || !reader.ReadU16(&row.nY) || !reader.ReadU16(&row.nWidth))
            return SetError(pError, "truncated bitmap table");
    return 1;
}

class CFontWriter {
public:
    void U8(uint8_t n) { m_aBytes.push_back(n); }
    void U16(uint16_t n)
    {
        U8(static_cast<uint8_t>(n & 0xFF));
        U8(static_cast<uint8_t>(n >> 8));
    }
    void U32(uint32_t n)
    {
        uint8_t aField[4];
        PutU32LE(aField, n);
        m_aBytes.insert(m_aBytes.end(), aField, aField + 4);
    }
    void I32(int32_t n)
    {
        uint32_t u = 0;
        std::memcpy(&u, &n, sizeof(u));
        U32(u);
    }
    void F32(float f)
    {
        uint32_t u = 0;
        std::memcpy(&u, &f, sizeof(u));
        U32(u);
    }
    std::vector<uint8_t>& Bytes() { return m_aBytes; }

private:
    std::vector<uint8_t> m_aBytes;
};

} // namespace

int ReadFontFile(const uint8_t* pData, size_t nSize, CFontFile* pFont, std::string* pError)
{
    if (!pFont) return SetError(pError, "no font record");
    *pFont = CFontFile();
    if (!pData && nSize > 0) return SetError(pError, "no data");
    // A null pointer with size 0 becomes an empty reader, which then fails as an empty file.
    CFontReader reader(pData, pData ? nSize : 0);
    uint16_t nMarker = 0;
    if (!reader.ReadU16(&nMarker)) return SetError(pError, "empty file");
    // Any marker other than 0xFFFF is taken as the bitmap height, so these two bytes alone decide
    // the format.
    pFont->bOutline = nMarker == FONT_OUTLINE_MARKER;
    if (pFont->bOutline) return ReadOutline(reader, pFont, pError);
    pFont->nBitmapHeight = nMarker;
    return ReadBitmapTable(reader, pFont, pError);
}

std::vector<uint8_t> WriteFontFile(const CFontFile& font)
{
    CFontWriter writer;
    if (!font.bOutline) {
        writer.U16(font.nBitmapHeight);
        for (const CFontBitmapRow& row : font.aRows) {
            writer.U16(row.nX);
            writer.U16(row.nY);
            writer.U16(row.nWidth);
        }
        return writer.Bytes();
    }
    writer.U16(FONT_OUTLINE_MARKER);
    writer.I32(font.nFlags);
    writer.U32(font.nSizeField);
    writer.U32(font.nKeptField);
    writer.F32(font.fBaseline);
    writer.U32(static_cast<uint32_t>(font.aGlyphs.size()));
    writer.U32(static_cast<uint32_t>(font.aPairs.size()));
    for (const CFontFileGlyph& glyph : font.aGlyphs) {
        writer.I32(glyph.nCode);
        writer.U16(glyph.nX);
        writer.U16(glyph.nY);
        writer.U16(glyph.nWidth);
        // Counts are narrowed as given: the point and contour counts to 16 bits, the glyph and
        // pair counts to 32 bits.
        writer.U16(static_cast<uint16_t>(glyph.aPoints.size()));
        for (const CFontPoint& point : glyph.aPoints) {
            writer.F32(point.x);
            writer.F32(point.y);
            writer.U8(point.nTag);
        }
        writer.U16(static_cast<uint16_t>(glyph.aContourEnds.size()));
        for (uint16_t nEnd : glyph.aContourEnds) writer.U16(nEnd);
    }
    for (const CFontFilePair& pair : font.aPairs) {
        writer.U16(pair.nFirst);
        writer.U16(pair.nSecond);
        writer.U16(pair.nThird);
    }
    return writer.Bytes();
}

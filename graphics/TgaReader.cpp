/*
 * Decodes an in-memory TGA file into a top-down pixel buffer. ReadTgaHeader parses and validates
 * the fixed header. DecodeTgaImage rejects files too short for their pixels before allocating,
 * then fills rows bottom-up by a raw copy or by walking run-length packets through CRowWriter.
 * Afterwards it turns blue-green-red into red-green-blue, and it mirrors the rows when the
 * descriptor says the origin is top-left.
 */
#include "graphics/TgaReader.h"

#include <cstring>

#include "graphics/CRenderDevice.h"
#include "graphics/CTexture2D.h"

namespace {

int ReadU16(const uint8_t* p)
{
    // Little-endian: bytes 0x34, 0x12 give 0x1234.
    return p[0] | (p[1] << 8);
}

int IsKnownImageType(int nType)
{
    // The shown decoders cover types 1 to 3 uncompressed and 9 to 11 run-length.
    return nType == 1 || nType == 2 || nType == 3 || nType == 9 || nType == 10 || nType == 11;
}

int FormatOfDepth(int nBits)
{
    switch (nBits) {
    case 8:
        return FMT_A8;
    case 16:
        return FMT_A1R5G5B5;
    case 24:
        return FMT_R8G8B8;
    case 32:
        return FMT_A8R8G8B8;
    default:
        return FMT_NONE;
    }
}

// Writes decoded pixels into the rows of the image: the file's first row
// lands in the last (bottom) row, and each later row one above.
class CRowWriter {
public:
    // Starts at the bottom row, since files are stored bottom row first.
    CRowWriter(CTgaImage* pImage)
        : m_pImage(pImage), m_nRowBytes(static_cast<size_t>(pImage->nWidth) * pImage->nBytesPerPixel)
    {
        m_nRow = pImage->nHeight - 1;
    }
    // Done once the top row (0) has been filled and m_nRow has dropped to -1.
    int Done() const { return m_nRow < 0; }
    // Stores one pixel; moves to the next row up after the last column.
    void Put(const uint8_t* pPixel)
    {
        uint8_t* pRow = m_pImage->aPixels.data() + static_cast<size_t>(m_nRow) * m_nRowBytes;
        std::memcpy(pRow + static_cast<size_t>(m_nColumn) * m_pImage->nBytesPerPixel, pPixel,
                    static_cast<size_t>(m_pImage->nBytesPerPixel));
        if (++m_nColumn == m_pImage->nWidth) {
            m_nColumn = 0;
            --m_nRow;
        }
    }

private:
    CTgaImage* m_pImage;
    size_t m_nRowBytes;
    int m_nRow = 0;
    int m_nColumn = 0;
};

int DecodeUncompressed(const uint8_t* p, size_t nLeft, CTgaImage* pImage)
{
    size_t nRowBytes = static_cast<size_t>(pImage->nWidth) * pImage->nBytesPerPixel;
    uint64_t nNeeded = static_cast<uint64_t>(nRowBytes) * static_cast<uint64_t>(pImage->nHeight);
    // All rows must be present; the check is 64-bit, so width x height x depth cannot wrap.
    if (nNeeded > nLeft) return 0;
    for (int nFileRow = 0; nFileRow < pImage->nHeight; ++nFileRow) {
        // File row r lands in image row H - 1 - r; with H = 4, file row 0 goes to row 3.
        int nRow = pImage->nHeight - 1 - nFileRow;
        std::memcpy(pImage->aPixels.data() + static_cast<size_t>(nRow) * nRowBytes, p + nFileRow * nRowBytes,
                    nRowBytes);
    }
    return 1;
}

int DecodeRunLength(const uint8_t* p, size_t nLeft, CTgaImage* pImage)
{
    const size_t nPixelBytes = static_cast<size_t>(pImage->nBytesPerPixel);
    CRowWriter writer(pImage);
    size_t nPos = 0;
    while (!writer.Done()) {
        if (nPos >= nLeft) return 0;
        uint8_t nPacket = p[nPos++];
        // The low seven bits hold count - 1: 0x83 repeats one pixel 4 times, and 0x02 is followed
        // by 3 literal pixels.
        int nCount = (nPacket & 0x7F) + 1;
        if (nPacket & 0x80) {
            // nPos never exceeds nLeft here, so the subtraction cannot wrap.
            if (nLeft - nPos < nPixelBytes) return 0;
            const uint8_t* pPixel = p + nPos;
            nPos += nPixelBytes;
            // Repeats left over after the last pixel are dropped, and so are unread literals at
            // 614.
            for (int i = 0; i < nCount && !writer.Done(); ++i)
                writer.Put(pPixel);
        } else {
            for (int i = 0; i < nCount && !writer.Done(); ++i) {
                if (nLeft - nPos < nPixelBytes) return 0;
                writer.Put(p + nPos);
                nPos += nPixelBytes;
            }
        }
    }
    return 1;
}

// Stored blue, green, red(, alpha) becomes red, green, blue(, alpha).
void SwapRedBlue(CTgaImage* pImage)
{
    // 8-bit and 16-bit pixels are left as stored.
    if (pImage->nBytesPerPixel < 3) return;
    size_t nStep = static_cast<size_t>(pImage->nBytesPerPixel);
    for (size_t i = 0; i + nStep <= pImage->aPixels.size(); i += nStep) {
        uint8_t b = pImage->aPixels[i];
        pImage->aPixels[i] = pImage->aPixels[i + 2];
        pImage->aPixels[i + 2] = b;
    }
}

void MirrorRows(CTgaImage* pImage)
{
    size_t nRowBytes = static_cast<size_t>(pImage->nWidth) * pImage->nBytesPerPixel;
    std::vector<uint8_t> aRow(nRowBytes);
    // The middle row of an odd height stays where it is.
    for (int nTop = 0, nBottom = pImage->nHeight - 1; nTop < nBottom; ++nTop, --nBottom) {
        uint8_t* pTop = pImage->aPixels.data() + static_cast<size_t>(nTop) * nRowBytes;
        uint8_t* pBottom = pImage->aPixels.data() + static_cast<size_t>(nBottom) * nRowBytes;
        std::memcpy(aRow.data(), pTop, nRowBytes);
        std::memcpy(pTop, pBottom, nRowBytes);
        std::memcpy(pBottom, aRow.data(), nRowBytes);
    }
}

} // namespace

int ReadTgaHeader(const uint8_t* pData, size_t nSize, CTgaHeader* pHeader)
{
    if (!pData || !pHeader || nSize < TGA_HEADER_SIZE) return 0;
    CTgaHeader header;
    header.nIdLength = pData[0];
    header.nColorMapType = pData[1];
    header.nImageType = pData[2];
    header.nColorMapLength = ReadU16(pData + 5);
    header.nWidth = ReadU16(pData + 12);
    header.nHeight = ReadU16(pData + 14);
    header.nBitsPerPixel = pData[16];
    header.nDescriptor = pData[17];
    *pHeader = header;
    if (header.nColorMapType != 0 && header.nColorMapType != 1) return 0;
    if (!IsKnownImageType(header.nImageType)) return 0;
    if (FormatOfDepth(header.nBitsPerPixel) == FMT_NONE) return 0;
    // Only files with no colour map data are accepted, whatever the colour-map type.
    if (header.nColorMapLength != 0) return 0;
    if (header.nWidth <= 0 || header.nHeight <= 0) return 0;
    if (header.nWidth > kMaxTextureSide || header.nHeight > kMaxTextureSide) return 0;
    return 1;
}

int DecodeTgaImage(const uint8_t* pData, size_t nSize, CTgaImage* pImage)
{
    if (!pImage) return 0;
    *pImage = CTgaImage();
    CTgaHeader header;
    if (!ReadTgaHeader(pData, nSize, &header)) return 0;
    size_t nStart = TGA_HEADER_SIZE + static_cast<size_t>(header.nIdLength);
    // The ID field must fit inside the data.
    if (nStart > nSize) return 0;

    // Refuse a file too short for its pixels before allocating them: an
    // uncompressed image needs every pixel; a run-length packet covers at
    // most 128 pixels and takes a header byte and at least one pixel.
    const uint8_t* p = pData + nStart;
    size_t nLeft = nSize - nStart;
    const uint64_t nPixelBytes = static_cast<uint64_t>(header.nBitsPerPixel / 8);
    const uint64_t nPixels = static_cast<uint64_t>(header.nWidth) * static_cast<uint64_t>(header.nHeight);
    const int bRunLength = header.nImageType >= 9;
    // Example: 300 pixels at 24 bits, run-length, need at least ceil(300 / 128) = 3 packets x 4
    // bytes = 12 bytes.
    uint64_t nMinimum = bRunLength ? (nPixels + 127) / 128 * (1 + nPixelBytes) : nPixels * nPixelBytes;
    if (nMinimum > nLeft) return 0;

    CTgaImage image;
    image.nWidth = header.nWidth;
    image.nHeight = header.nHeight;
    image.nFormat = FormatOfDepth(header.nBitsPerPixel);
    image.nBytesPerPixel = header.nBitsPerPixel / 8;
    // Width and height are at most kMaxTextureSide, so the buffer size stays bounded.
    image.aPixels.assign(static_cast<size_t>(image.nWidth) * image.nHeight * image.nBytesPerPixel, 0);

    int bOk = bRunLength ? DecodeRunLength(p, nLeft, &image) : DecodeUncompressed(p, nLeft, &image);
    if (!bOk) return 0;

    SwapRedBlue(&image);
    // The decoders assume a bottom-left origin; a top-left file had its first row at the top, so
    // mirroring restores that.
    if ((header.nDescriptor & TGA_ORIGIN_MASK) == TGA_ORIGIN_TOP_LEFT) MirrorRows(&image);
    *pImage = std::move(image);
    return 1;
}

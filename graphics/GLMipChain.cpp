/*
 * Helpers for building a four-byte-per-pixel mip chain from source pixels: counting levels, sizing
 * the chain, expanding source formats and box-filtering one level down to the next. ConvertToRGBA
 * gives the first level, HalveRGBA each following one, and ChainSize the total bytes for a level
 * count.
 */
#include "graphics/GLMipChain.h"

#include <cstddef>

namespace glmip {

int IsPowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

int CountLevels(int nWidth, int nHeight, int nLevels)
{
    if (nWidth <= 0 || nHeight <= 0) return 0;
    if (nLevels == 0) {
        int nCount = 1;
        // With nLevels 0 the count stops as soon as either side reaches 1: 8 x 2 gives 2 levels (8
        // x 2, 4 x 1).
        for (int w = nWidth, h = nHeight; w > 1 && h > 1; w /= 2, h /= 2) ++nCount;
        return nCount;
    }
    int nFull = 1;
    // Otherwise the full chain runs until both sides are 1, with each side held at 1 once it gets
    // there. For 8 x 2 that is 4 levels (8 x 2, 4 x 1, 2 x 1, 1 x 1), and the request is capped at
    // that count.
    for (int w = nWidth, h = nHeight; w > 1 || h > 1; w = w > 1 ? w / 2 : 1, h = h > 1 ? h / 2 : 1) ++nFull;
    return nLevels < nFull ? nLevels : nFull;
}

int64_t ChainSize(int nWidth, int nHeight, int nLevels)
{
    int64_t nSize = 0;
    int64_t w = nWidth, h = nHeight;
    for (int i = 0; i < nLevels; ++i) {
        // Four bytes per pixel, summed in 64 bits: a 4 x 4 chain of 3 levels is 64 + 16 + 4 = 84
        // bytes.
        nSize += w * h * 4;
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
    }
    return nSize;
}

int SourceBytesPerPixel(int nFormat)
{
    switch (nFormat) {
    case 1:
        return 3;
    case 2:
    case 3:
        return 4;
    case 4:
    case 5:
    case 6:
    case 7:
    case 17:
        return 2;
    case 9:
    case 16:
        return 1;
    default:
        return 0;
    }
}

int CanConvert(int nFormat) { return SourceBytesPerPixel(nFormat) != 0; }

// Expands an n-bit field to 8 bits by repeating its high bits.
static uint8_t Expand(unsigned nValue, int nBits)
{
    unsigned v = nValue << (8 - nBits);
    // Example: the 5-bit value 31 shifts to 248, and 248 | 7 gives 255, while 0 stays 0, so both
    // ends of the range are kept.
    return static_cast<uint8_t>(v | (v >> nBits));
}

static void ConvertPixel(const uint8_t* s, int nFormat, uint8_t* d)
{
    // 16-bit formats: one little-endian word (read only for them: 8-bit pixels are one byte).
    const unsigned w = SourceBytesPerPixel(nFormat) == 2
                           ? (static_cast<unsigned>(s[0]) | (static_cast<unsigned>(s[1]) << 8))
                           : 0u;
    switch (nFormat) {
    case 1:
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
        d[3] = 255;
        break;
    case 2:
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
        d[3] = s[3];
        break;
    case 3:
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
        d[3] = 255;
        break;
    case 4:
        d[0] = Expand((w >> 11) & 31, 5);
        d[1] = Expand((w >> 5) & 63, 6);
        d[2] = Expand(w & 31, 5);
        d[3] = 255;
        break;
    case 5:
    case 6:
        d[0] = Expand((w >> 10) & 31, 5);
        d[1] = Expand((w >> 5) & 31, 5);
        d[2] = Expand(w & 31, 5);
        // Format 5 always sets the last byte to 255; format 6 takes it from the top bit of the
        // word.
        d[3] = (nFormat == 5 || (w & 0x8000)) ? 255 : 0;
        break;
    case 7:
        d[0] = Expand((w >> 8) & 15, 4);
        d[1] = Expand((w >> 4) & 15, 4);
        d[2] = Expand(w & 15, 4);
        d[3] = Expand((w >> 12) & 15, 4);
        break;
    case 9:
        d[0] = d[1] = d[2] = 0;
        d[3] = s[0];
        break;
    case 16:
        d[0] = d[1] = d[2] = s[0];
        d[3] = 255;
        break;
    case 17:
        d[0] = d[1] = d[2] = s[0];
        d[3] = s[1];
        break;
    default:
        break;
    }
}

int ConvertToRGBA(const uint8_t* pSource, int nWidth, int nHeight, int nFormat, std::vector<uint8_t>& rgba)
{
    int nBytes = SourceBytesPerPixel(nFormat);
    if (nBytes == 0 || !pSource || nWidth <= 0 || nHeight <= 0) return 0;
    size_t nCount = static_cast<size_t>(nWidth) * static_cast<size_t>(nHeight);
    rgba.resize(nCount * 4);
    // The source is read as packed pixels nBytes apart, with no padding between rows.
    for (size_t i = 0; i < nCount; ++i) ConvertPixel(pSource + i * nBytes, nFormat, &rgba[i * 4]);
    return 1;
}

void HalveRGBA(const std::vector<uint8_t>& source, int nWidth, int nHeight, std::vector<uint8_t>& half,
               int& nHalfWidth, int& nHalfHeight)
{
    int sx = nWidth > 1 ? 2 : 1;
    int sy = nHeight > 1 ? 2 : 1;
    // Integer halving drops an odd last column or row: 3 x 1 becomes 1 x 1, averaging pixels 0 and
    // 1 and ignoring pixel 2.
    nHalfWidth = nWidth / sx;
    nHalfHeight = nHeight / sy;
    // The shift divides the sum by the number of samples: 4 for a 2 x 2 box, 2 for 2 x 1 or 1 x 2,
    // and 1 when both sides are already 1.
    int nShift = (sx == 2 && sy == 2) ? 2 : (sx * sy == 2 ? 1 : 0);
    half.assign(static_cast<size_t>(nHalfWidth) * nHalfHeight * 4, 0);
    for (int y = 0; y < nHalfHeight; ++y) {
        for (int x = 0; x < nHalfWidth; ++x) {
            for (int c = 0; c < 4; ++c) {
                unsigned nSum = 0;
                for (int dy = 0; dy < sy; ++dy)
                    for (int dx = 0; dx < sx; ++dx)
                        nSum += source[((static_cast<size_t>(y) * sy + dy) * nWidth + (x * sx + dx)) * 4 + c];
                half[(static_cast<size_t>(y) * nHalfWidth + x) * 4 + c] =
                    static_cast<uint8_t>(nSum >> nShift);
            }
        }
    }
}

} // namespace glmip

#pragma once
// CPU side of texture uploads for the OpenGL render device: the level count
// and memory size of a mip chain, the conversion of a texture's pixel copy
// (in its engine format) into 32-bit RGBA, and the box-filtered smaller levels.
// Nothing here touches OpenGL, so it is tested without a display.
#include <cstdint>
#include <vector>

namespace glmip {

// 1 for 1, 2, 4, 8, ...; textures must have such sides to be uploaded.
int IsPowerOfTwo(int n);

// Number of levels made for a w x h texture. levels 0 asks for as many as can
// be made while both sides halve; any other count is capped at the chain that
// ends at 1 x 1. 0 for a zero side.
int CountLevels(int nWidth, int nHeight, int nLevels);

// Bytes the made levels take at 4 bytes per texel (each side halves per level
// and never drops below 1).
int64_t ChainSize(int nWidth, int nHeight, int nLevels);

// 1 when the engine format can be converted (1, 2, 3, 4, 5, 6, 7, 9, 16, 17).
int CanConvert(int nFormat);

// Bytes per pixel of the pixel copy for the formats CanConvert accepts; 0 otherwise.
int SourceBytesPerPixel(int nFormat);

// Turns nWidth x nHeight pixels of the engine format into RGBA bytes (rows
// top to bottom as in the pixel copy). 24- and 32-bit copies are stored red,
// green, blue(, alpha); 16-bit copies as little-endian words in the layout of
// their format; A8 becomes black with that alpha, L8 and A8L8 grey.
// Answers 0 for a format it does not know.
int ConvertToRGBA(const uint8_t* pSource, int nWidth, int nHeight, int nFormat, std::vector<uint8_t>& rgba);

// The next smaller level of an RGBA image: each output texel is the average of
// the 2 x 2 block (sum of four, shifted right by 2); once one side is 1 the
// average runs along the other side only (sum of two, shifted right by 1).
void HalveRGBA(const std::vector<uint8_t>& source, int nWidth, int nHeight, std::vector<uint8_t>& half,
               int& nHalfWidth, int& nHalfHeight);

} // namespace glmip

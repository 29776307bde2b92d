#pragma once
// Small TGA files built inside the graphics tests.
#include <cstdint>
#include <vector>

namespace tgatest {

// An uncompressed 32-bit TGA of nSide x nSide pixels of one colour, rows from
// the top (8 alpha bits).
inline std::vector<unsigned char> SolidTga(int nSide, unsigned char r, unsigned char g, unsigned char b,
                                           unsigned char a = 255)
{
    std::vector<unsigned char> bytes(18, 0);
    bytes[2] = 2; // uncompressed true colour
    bytes[12] = static_cast<unsigned char>(nSide);
    bytes[14] = static_cast<unsigned char>(nSide);
    bytes[16] = 32;
    bytes[17] = 0x28; // top-left origin, 8 alpha bits
    for (int i = 0; i < nSide * nSide; ++i) bytes.insert(bytes.end(), {b, g, r, a});
    return bytes;
}

} // namespace tgatest

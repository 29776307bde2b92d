#pragma once
// Decoding of TGA images held in memory. The data is untrusted: every field
// and every read is checked against what is there, and anything unexpected is
// refused without reading past the end.
//
// Accepted: no colour map (colour-map type 0 or 1 with length 0), image types
// 1, 2, 3 (uncompressed) and 9, 10, 11 (run-length coded), 8, 16, 24 or 32
// bits per pixel, sides 1..kMaxTextureSide. Run-length packets run on across
// row ends; what is left of a packet after the last pixel is dropped.
#include <cstddef>
#include <cstdint>
#include <vector>

struct CTgaImage {
    int nWidth = 0;
    int nHeight = 0;
    int nFormat = 0;        // engine format: FMT_A8, FMT_A1R5G5B5, FMT_R8G8B8 or FMT_A8R8G8B8
    int nBytesPerPixel = 0; // 1, 2, 3 or 4
    // Rows top to bottom: 24-bit red, green, blue; 32-bit red, green, blue,
    // alpha; 16-bit little-endian A1R5G5B5 words; 8-bit as stored.
    std::vector<uint8_t> aPixels;
};

// The fixed header fields the reader uses.
struct CTgaHeader {
    int nIdLength = 0;
    int nColorMapType = 0;
    int nImageType = 0;
    int nColorMapLength = 0;
    int nWidth = 0;
    int nHeight = 0;
    int nBitsPerPixel = 0;
    int nDescriptor = 0;
};

enum { TGA_HEADER_SIZE = 18, TGA_ORIGIN_MASK = 0x30, TGA_ORIGIN_TOP_LEFT = 0x20 };

// Reads and checks the 18-byte header: 1 when the file can be decoded.
int ReadTgaHeader(const uint8_t* pData, size_t nSize, CTgaHeader* pHeader);

// Decodes a whole TGA file image; 0 (image left empty) for anything refused.
int DecodeTgaImage(const uint8_t* pData, size_t nSize, CTgaImage* pImage);

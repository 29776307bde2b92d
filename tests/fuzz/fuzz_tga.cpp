// Fuzz target for the TGA reader: any bytes must decode or be refused
// without reading past the data.
#include <cstddef>
#include <cstdint>

#include "graphics/TgaReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    CTgaImage image;
    if (DecodeTgaImage(pData, nSize, &image)) {
        // A decoded image always holds exactly its pixels.
        const size_t nExpected = static_cast<size_t>(image.nWidth) * image.nHeight * image.nBytesPerPixel;
        if (image.aPixels.size() != nExpected) __builtin_trap();
    }
    return 0;
}

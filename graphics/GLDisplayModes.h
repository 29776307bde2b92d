#pragma once
// Display modes for the OpenGL render device: the engine's mode list made
// from the display's modes (SDL), and the choice of a full-screen mode.
#include <vector>

#include "graphics/CRenderDevice.h"

// One mode as the display reports it.
struct SGLDisplayMode {
    int nWidth;
    int nHeight;
    int nBitsPerPixel;
};

// The outcome of a full-screen request.
struct SGLModeChoice {
    int bFound = 0;
    int nWidth = 0;
    int nHeight = 0;
    int nBitsPerPixel = 0;
    unsigned int nFormat = FMT_NONE; // back-buffer engine format
};

namespace gldisplay {

// Keeps modes of at least 640 x 480 whose width is height x 4 / 3 (integer
// division) in 16 bits (engine format 4) or 24/32 bits (engine format 3),
// once per width, height and format, refresh 0, sorted ascending by width,
// height, format.
std::vector<CDisplayMode> BuildModeList(const std::vector<SGLDisplayMode>& aModes);

// Full screen: the back-buffer format is 3 for 32 bits and 4 otherwise; the
// size is looked up in that format, else 640 x 480 in that format, whose
// bits per pixel are then the format's own (32 or 16); not found otherwise.
SGLModeChoice ChooseFullscreenMode(const std::vector<CDisplayMode>& aList, int nWidth, int nHeight,
                                   int nBitsPerPixel);

} // namespace gldisplay

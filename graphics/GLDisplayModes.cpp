/*
 * Filters the display's reported modes into the engine's sorted list and picks a full-screen mode
 * from that list. BuildModeList maps each depth to an engine format, keeps only 4:3 modes of at
 * least 640 x 480, and drops duplicates. ChooseFullscreenMode looks up the requested size in the
 * format that the depth selects, falling back to 640 x 480.
 */
#include "graphics/GLDisplayModes.h"

#include <algorithm>

namespace gldisplay {

std::vector<CDisplayMode> BuildModeList(const std::vector<SGLDisplayMode>& aModes)
{
    std::vector<CDisplayMode> aList;
    for (const SGLDisplayMode& mode : aModes) {
        unsigned int nFormat = mode.nBitsPerPixel == 16                                 ? FMT_R5G6B5
                               : (mode.nBitsPerPixel == 24 || mode.nBitsPerPixel == 32) ? FMT_X8R8G8B8
                                                                                        : FMT_NONE;
        // The 4:3 test uses integer division: 800 x 600 passes because 600 * 4 / 3 is 800, while
        // 1280 x 1024 fails because 1024 * 4 / 3 is 1365.
        if (nFormat == FMT_NONE || mode.nWidth < 640 || mode.nHeight < 480 ||
            mode.nWidth != mode.nHeight * 4 / 3)
            continue;
        CDisplayMode entry = {static_cast<unsigned int>(mode.nWidth), static_cast<unsigned int>(mode.nHeight),
                              0, nFormat};
        auto same = [&](const CDisplayMode& m) {
            return m.nWidth == entry.nWidth && m.nHeight == entry.nHeight && m.nFormat == entry.nFormat;
        };
        if (std::none_of(aList.begin(), aList.end(), same)) aList.push_back(entry);
    }
    std::sort(aList.begin(), aList.end(), [](const CDisplayMode& a, const CDisplayMode& b) {
        if (a.nWidth != b.nWidth) return a.nWidth < b.nWidth;
        if (a.nHeight != b.nHeight) return a.nHeight < b.nHeight;
        if (a.nFormat != b.nFormat) return a.nFormat < b.nFormat;
        return a.nRefreshRate < b.nRefreshRate;
    });
    return aList;
}

SGLModeChoice ChooseFullscreenMode(const std::vector<CDisplayMode>& aList, int nWidth, int nHeight,
                                   int nBitsPerPixel)
{
    SGLModeChoice choice;
    // Only 32 bits selects FMT_X8R8G8B8; a request for 24 bits looks for FMT_R5G6B5.
    const unsigned int nFormat = nBitsPerPixel == 32 ? FMT_X8R8G8B8 : FMT_R5G6B5;
    auto listed = [&](int w, int h) {
        return std::any_of(aList.begin(), aList.end(), [&](const CDisplayMode& m) {
            return static_cast<int>(m.nWidth) == w && static_cast<int>(m.nHeight) == h &&
                   m.nFormat == nFormat;
        });
    };
    if (listed(nWidth, nHeight)) {
        choice = {1, nWidth, nHeight, nBitsPerPixel, nFormat};
    } else if (listed(640, 480)) {
        // The fallback records the depth of the format it really uses.
        choice = {1, 640, 480, nFormat == FMT_X8R8G8B8 ? 32 : 16, nFormat};
    }
    // If neither size is listed, the default choice with bFound 0 is returned.
    return choice;
}

} // namespace gldisplay

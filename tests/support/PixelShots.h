#pragma once
// What the pixel tests share besides their window: the read-back frame kept
// as a PNG in the build folder (screenshots/<name>) for a person to look at,
// and the colour tests they check the wooden skin with. Pixels are 0xAARRGGBB
// words, rows top to bottom, as CRenderDevice::ReadPixels answers them.
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// An 8-bit RGB PNG of the pixels (alpha dropped), deflated in stored blocks.
std::vector<uint8_t> EncodePng(int nWidth, int nHeight, const std::vector<uint32_t>& argb);

// Writes the pixels as <build folder>/screenshots/<name>, making the folder.
void SaveScreenshot(const std::string& name, int nWidth, int nHeight, const std::vector<uint32_t>& argb);

inline int Red(uint32_t c) { return static_cast<int>((c >> 16) & 255); }
inline int Green(uint32_t c) { return static_cast<int>((c >> 8) & 255); }
inline int Blue(uint32_t c) { return static_cast<int>(c & 255); }
inline int Brightness(uint32_t c) { return (Red(c) + Green(c) + Blue(c)) / 3; }
// Warm as wood and brass are: red over green over blue, red ahead of blue by
// more than nSpread.
inline bool IsWarm(uint32_t c, int nSpread)
{
    return Red(c) > Green(c) && Green(c) > Blue(c) && Red(c) - Blue(c) > nSpread;
}

} // namespace testsupport

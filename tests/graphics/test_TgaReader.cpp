// TGA decoding: row order and origins, pixel reordering, run-length packets,
// refused variants and truncated files; loading through the device.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/CRenderDeviceRecording.h"
#include "graphics/CTexture2D.h"
#include "graphics/TgaReader.h"
#include "support/TestPaths.h"

namespace {

typedef std::vector<uint8_t> Bytes;

// An 18-byte header followed by the given image data.
Bytes MakeTga(int nImageType, int nWidth, int nHeight, int nBits, int nDescriptor, const Bytes& data,
              int nColorMapType = 0, int nColorMapLength = 0, const Bytes& id = Bytes())
{
    Bytes file = {static_cast<uint8_t>(id.size()),
                  static_cast<uint8_t>(nColorMapType),
                  static_cast<uint8_t>(nImageType),
                  0,
                  0,
                  static_cast<uint8_t>(nColorMapLength & 0xFF),
                  static_cast<uint8_t>(nColorMapLength >> 8),
                  0,
                  0,
                  0,
                  0,
                  0,
                  static_cast<uint8_t>(nWidth & 0xFF),
                  static_cast<uint8_t>(nWidth >> 8),
                  static_cast<uint8_t>(nHeight & 0xFF),
                  static_cast<uint8_t>(nHeight >> 8),
                  static_cast<uint8_t>(nBits),
                  static_cast<uint8_t>(nDescriptor)};
    file.insert(file.end(), id.begin(), id.end());
    file.insert(file.end(), data.begin(), data.end());
    return file;
}

// 2 x 2, 24 bits: the file's first row holds pixels A, B, the second C, D,
// each stored blue, green, red.
const Bytes kPixels2x2 = {0x0A, 0x0B, 0x0C, 0x1A, 0x1B, 0x1C, 0x2A, 0x2B, 0x2C, 0x3A, 0x3B, 0x3C};

Bytes Decode(const Bytes& file, CTgaImage* pImage)
{
    EXPECT_EQ(1, DecodeTgaImage(file.data(), file.size(), pImage));
    return pImage->aPixels;
}

} // namespace

TEST(TgaReader, UncompressedRowsFollowTheOriginAndRedBlueSwap)
{
    CTgaImage image;
    // Bottom-left origin: the file's first row becomes the bottom row.
    Bytes pixels = Decode(MakeTga(2, 2, 2, 24, 0x00, kPixels2x2), &image);
    EXPECT_EQ(FMT_R8G8B8, image.nFormat);
    EXPECT_EQ(Bytes({0x2C, 0x2B, 0x2A, 0x3C, 0x3B, 0x3A, 0x0C, 0x0B, 0x0A, 0x1C, 0x1B, 0x1A}), pixels);
    // Top-left origin: the file's first row is the top row.
    pixels = Decode(MakeTga(2, 2, 2, 24, 0x20, kPixels2x2), &image);
    EXPECT_EQ(Bytes({0x0C, 0x0B, 0x0A, 0x1C, 0x1B, 0x1A, 0x2C, 0x2B, 0x2A, 0x3C, 0x3B, 0x3A}), pixels);
    // The identification field is skipped.
    pixels = Decode(MakeTga(2, 2, 2, 24, 0x20, kPixels2x2, 0, 0, Bytes({'h', 'i', '!'})), &image);
    EXPECT_EQ(0x0C, pixels[0]);
}

TEST(TgaReader, DepthsGiveTheirFormats)
{
    CTgaImage image;
    // 32 bits: blue, green, red, alpha become red, green, blue, alpha.
    Bytes pixels = Decode(MakeTga(2, 1, 1, 32, 0, Bytes({1, 2, 3, 4})), &image);
    EXPECT_EQ(FMT_A8R8G8B8, image.nFormat);
    EXPECT_EQ(Bytes({3, 2, 1, 4}), pixels);
    // 16 bits stay little-endian A1R5G5B5 words.
    pixels = Decode(MakeTga(2, 1, 1, 16, 0, Bytes({0x1F, 0x80})), &image);
    EXPECT_EQ(FMT_A1R5G5B5, image.nFormat);
    EXPECT_EQ(Bytes({0x1F, 0x80}), pixels);
    // 8 bits without a colour map, also run-length coded (type 9), are A8.
    pixels = Decode(MakeTga(3, 2, 1, 8, 0, Bytes({7, 200})), &image);
    EXPECT_EQ(FMT_A8, image.nFormat);
    EXPECT_EQ(Bytes({7, 200}), pixels);
    pixels = Decode(MakeTga(9, 3, 1, 8, 0, Bytes({0x82, 99})), &image);
    EXPECT_EQ(FMT_A8, image.nFormat);
    EXPECT_EQ(Bytes({99, 99, 99}), pixels);
    EXPECT_EQ(1, image.nBytesPerPixel);
}

TEST(TgaReader, RunLengthPacketsRunOnAcrossRowEnds)
{
    // 4 x 2, 8 bits, bottom-left origin. A raw packet of 3 pixels, then a run
    // of 4 starting at the last column of the first file row: one pixel of
    // that row and three of the next; then one raw pixel ends the image.
    const Bytes data = {0x02, 1, 2, 3, 0x83, 9, 0x00, 5};
    CTgaImage image;
    Bytes pixels = Decode(MakeTga(11, 4, 2, 8, 0, data), &image);
    // Rows top to bottom: the second file row on top.
    EXPECT_EQ(Bytes({9, 9, 9, 5, 1, 2, 3, 9}), pixels);

    // 24 bits: the repeated pixel is swapped like any other.
    const Bytes data24 = {0x81, 0x0A, 0x0B, 0x0C, 0x01, 0x1A, 0x1B, 0x1C, 0x2A, 0x2B, 0x2C};
    pixels = Decode(MakeTga(10, 2, 2, 24, 0x20, data24), &image);
    EXPECT_EQ(Bytes({0x0C, 0x0B, 0x0A, 0x0C, 0x0B, 0x0A, 0x1C, 0x1B, 0x1A, 0x2C, 0x2B, 0x2A}), pixels);

    // A packet that runs past the last pixel is cut; what follows is ignored.
    pixels = Decode(MakeTga(11, 2, 1, 8, 0, Bytes({0xFF, 4, 0x7F})), &image);
    EXPECT_EQ(Bytes({4, 4}), pixels);
}

TEST(TgaReader, RefusedFiles)
{
    const Bytes one32 = {1, 2, 3, 4};
    const struct {
        const char* pszCase;
        Bytes file;
    } aCases[] = {
        {"colour map present", MakeTga(1, 1, 1, 8, 0, Bytes({0}), 1, 1)},
        {"colour-mapped 24-bit", MakeTga(2, 1, 1, 24, 0, Bytes({1, 2, 3}), 1, 2)},
        {"colour-map type 2", MakeTga(2, 1, 1, 32, 0, one32, 2)},
        {"image type 0", MakeTga(0, 1, 1, 32, 0, one32)},
        {"image type 32", MakeTga(32, 1, 1, 32, 0, one32)},
        {"8-bit of an unknown image type", MakeTga(4, 1, 1, 8, 0, Bytes({1}))},
        {"15 bits", MakeTga(2, 1, 1, 15, 0, Bytes({1, 2}))},
        {"zero width", MakeTga(2, 0, 1, 32, 0, one32)},
        {"zero height", MakeTga(2, 1, 0, 32, 0, one32)},
        {"too wide", MakeTga(2, 20000, 1, 8, 0, Bytes(20000, 1))},
        {"shorter than a header", Bytes({0, 0, 2, 0, 0})},
        {"identification field past the end", MakeTga(2, 1, 1, 8, 0, Bytes(), 0, 0, Bytes(5, 'x'))},
        {"empty", Bytes()},
    };
    for (const auto& c : aCases) {
        CTgaImage image;
        EXPECT_EQ(0, DecodeTgaImage(c.file.data(), c.file.size(), &image)) << c.pszCase;
        EXPECT_TRUE(image.aPixels.empty()) << c.pszCase;
    }
    EXPECT_EQ(0, DecodeTgaImage(nullptr, 100, nullptr));
}

TEST(TgaReader, EveryTruncationFailsCleanly)
{
    const Bytes aFiles[] = {
        MakeTga(2, 2, 2, 24, 0, kPixels2x2),
        MakeTga(11, 4, 2, 8, 0, Bytes({0x02, 1, 2, 3, 0x83, 9, 0x00, 5})),
        MakeTga(10, 2, 2, 32, 0, Bytes({0x81, 1, 2, 3, 4, 0x81, 5, 6, 7, 8})),
    };
    for (const Bytes& file : aFiles) {
        CTgaImage image;
        ASSERT_EQ(1, DecodeTgaImage(file.data(), file.size(), &image));
        for (size_t n = 0; n < file.size(); ++n) {
            // A copy of exactly n bytes, so that reading past it is caught.
            Bytes cut(file.begin(), file.begin() + static_cast<long>(n));
            EXPECT_EQ(0, DecodeTgaImage(cut.data(), cut.size(), &image)) << n;
        }
    }
}

TEST(TgaReader, LoadThroughTheDevice)
{
    testsupport::CScratchDir dir("tga_load");
    CRenderDeviceRecording device;
    ASSERT_EQ(1, device.Create(nullptr, 640, 480, 32, 0, 0, 0, 8, 8, 8, nullptr, 0));

    // A 1 x 1 file shorter than 32 bytes loads and is uploaded.
    const std::string sSmall = dir.File("small.tga");
    testsupport::WriteFileBytes(sSmall, MakeTga(2, 1, 1, 32, 0, Bytes({1, 2, 3, 4})));
    CTexture2D small;
    ASSERT_EQ(1, small.LoadTGA(sSmall.c_str(), POOL_MANAGED, 0, &device));
    EXPECT_EQ(FMT_A8R8G8B8, small.GetFormat());
    EXPECT_EQ(0, small.GetLevels());
    uint8_t* pPixels = nullptr;
    ASSERT_EQ(1, small.GetPixels(&pPixels));
    EXPECT_EQ(3, pPixels[0]);
    ASSERT_NE(nullptr, device.GetTextureEntry(small.GetHandle()));
    EXPECT_EQ(1, device.GetTextureEntry(small.GetHandle())->bLoaded);

    // Sides that are not powers of two load, but no upload succeeds.
    const std::string sOdd = dir.File("odd.tga");
    testsupport::WriteFileBytes(sOdd, MakeTga(3, 3, 1, 8, 0, Bytes({1, 2, 3})));
    CTexture2D odd;
    EXPECT_EQ(1, odd.LoadTGA(sOdd.c_str(), POOL_MANAGED, 0, &device));
    EXPECT_EQ(0, device.GetTextureEntry(odd.GetHandle())->bLoaded);
    EXPECT_EQ(0, odd.Upload(1));

    // Missing file, missing name, missing device, bad file.
    const std::string sBad = dir.File("bad.tga");
    testsupport::WriteFileBytes(sBad, MakeTga(2, 2, 2, 24, 0, Bytes({1, 2, 3})));
    CTexture2D failed;
    EXPECT_EQ(0, failed.LoadTGA(dir.File("none.tga").c_str(), 0, 0, &device));
    EXPECT_EQ(0, failed.LoadTGA(nullptr, 0, 0, &device));
    EXPECT_EQ(0, failed.LoadTGA(sSmall.c_str(), 0, 0, nullptr));
    EXPECT_EQ(0, failed.LoadTGA(sBad.c_str(), 0, 0, &device));
    EXPECT_EQ(0, failed.GetHandle());
}

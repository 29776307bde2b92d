// Labels printed by the texture generator (tools/texgen) on its textures:
// the ink lands inside the margins, upright and not mirrored, umlauts get
// their own glyph from UTF-8, and a wrong label key stops the generator with
// a message naming the recipe file and line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "graphics/CRenderDevice.h"
#include "graphics/TgaReader.h"
#include "support/TestPaths.h"

namespace {

namespace fs = std::filesystem;

const char* const kFontFolder = "/usr/share/fonts/truetype/dejavu";

std::string TexgenPath() { return (fs::path(TEST_BINARY_DIR) / "tools" / "texgen" / "texgen").string(); }

// Writes the recipes to "recipes.txt" of the folder and renders them into
// "out"; answers the generator's exit status and its error output.
int RunTexgen(const testsupport::CScratchDir& dir, const std::string& recipes, std::string* pErrors)
{
    testsupport::WriteFileBytes(dir.File("recipes.txt"), recipes);
    const std::string command = "\"" + TexgenPath() + "\" \"" + dir.File("recipes.txt") + "\" \"" +
                                dir.File("out") + "\" \"" + kFontFolder + "\" 2> \"" + dir.File("errors.txt") + "\"";
    const int nStatus = std::system(command.c_str());
    *pErrors = testsupport::ReadFileBytes(dir.File("errors.txt"));
    return nStatus;
}

CTgaImage LoadTexture(const testsupport::CScratchDir& dir, const std::string& name)
{
    const std::string bytes = testsupport::ReadFileBytes(dir.File("out/" + name));
    CTgaImage image;
    EXPECT_EQ(1, DecodeTgaImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &image)) << name;
    EXPECT_EQ(FMT_A8R8G8B8, image.nFormat) << name;
    return image;
}

// Where the labelled texture is darker than the plain one: the ink.
struct SInk {
    int nWidth = 0, nHeight = 0;
    std::vector<int> aInk; // 1 per inked texel, rows top to bottom
    int nCount = 0;
    int nLeft = 1 << 30, nTop = 1 << 30, nRight = -1, nBottom = -1;

    int At(int x, int y) const { return aInk[static_cast<size_t>(y * nWidth + x)]; }
};

SInk FindInk(const CTgaImage& plain, const CTgaImage& labelled)
{
    SInk ink;
    ink.nWidth = plain.nWidth;
    ink.nHeight = plain.nHeight;
    ink.aInk.assign(static_cast<size_t>(plain.nWidth * plain.nHeight), 0);
    if (plain.aPixels.size() != labelled.aPixels.size()) return ink;
    for (int y = 0; y < plain.nHeight; ++y) {
        for (int x = 0; x < plain.nWidth; ++x) {
            const size_t i = static_cast<size_t>(y * plain.nWidth + x) * 4;
            const int nDarker = plain.aPixels[i] - labelled.aPixels[i];
            if (nDarker < 64) continue;
            ink.aInk[i / 4] = 1;
            ++ink.nCount;
            ink.nLeft = std::min(ink.nLeft, x);
            ink.nRight = std::max(ink.nRight, x);
            ink.nTop = std::min(ink.nTop, y);
            ink.nBottom = std::max(ink.nBottom, y);
        }
    }
    return ink;
}

// The mean column of the ink in rows [nFrom, nTo].
double MeanColumn(const SInk& ink, int nFrom, int nTo)
{
    double fSum = 0.0;
    int nCount = 0;
    for (int y = nFrom; y <= nTo; ++y)
        for (int x = 0; x < ink.nWidth; ++x)
            if (ink.At(x, y)) {
                fSum += x;
                ++nCount;
            }
    return nCount ? fSum / nCount : -1.0;
}

class TextureLabel : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!fs::exists(TexgenPath())) GTEST_SKIP() << "the texture generator is not built";
        if (!fs::exists(fs::path(kFontFolder) / "DejaVuSans-Bold.ttf")) GTEST_SKIP() << "DejaVu fonts missing";
    }
};

} // namespace

TEST_F(TextureLabel, InkLandsUprightInsideTheMarginsAndLeavesTheRestAlone)
{
    testsupport::CScratchDir dir("texgen_label");
    std::string errors;
    ASSERT_EQ(0, RunTexgen(dir,
                           "texture plain.tga kind=paper size=256x128 seed=7 color=F4EFE2 color2=D2C8B0\n"
                           "texture l.tga kind=paper size=256x128 seed=7 color=F4EFE2 color2=D2C8B0 "
                           "label=L ink=000000\n",
                           &errors))
        << errors;
    const CTgaImage plain = LoadTexture(dir, "plain.tga");
    const CTgaImage labelled = LoadTexture(dir, "l.tga");
    ASSERT_EQ(plain.aPixels.size(), labelled.aPixels.size());
    const SInk ink = FindInk(plain, labelled);
    ASSERT_GT(ink.nCount, 300) << "the letter is large and dark";
    // Inside the margins (7 % left and right, 10 % above and below), about the centre.
    EXPECT_GE(ink.nLeft, 256 * 7 / 100 - 2);
    EXPECT_LE(ink.nRight, 256 - 256 * 7 / 100 + 2);
    EXPECT_GE(ink.nTop, 128 / 10 - 2);
    EXPECT_LE(ink.nBottom, 128 - 128 / 10 + 2);
    EXPECT_NEAR((ink.nLeft + ink.nRight) / 2.0, 128.0, 12.0);
    EXPECT_NEAR((ink.nTop + ink.nBottom) / 2.0, 64.0, 16.0);
    // An "L": the stem alone at the top, the foot reaching right at the bottom.
    // Upside down the foot would be on top; mirrored it would reach left.
    const int nQuarter = (ink.nBottom - ink.nTop) / 4;
    EXPECT_LT(MeanColumn(ink, ink.nTop, ink.nTop + nQuarter) + 3.0,
              MeanColumn(ink, ink.nBottom - nQuarter / 2, ink.nBottom));
    // Away from the ink the paper is untouched, alpha everywhere opaque.
    for (size_t i = 0; i < plain.aPixels.size(); i += 4) {
        const int x = static_cast<int>(i / 4) % plain.nWidth, y = static_cast<int>(i / 4) / plain.nWidth;
        if (x < ink.nLeft - 4 || x > ink.nRight + 4 || y < ink.nTop - 4 || y > ink.nBottom + 4) {
            ASSERT_EQ(plain.aPixels[i], labelled.aPixels[i]) << x << "," << y;
        }
        ASSERT_EQ(255, labelled.aPixels[i + 3]);
    }
}

TEST_F(TextureLabel, UmlautFromUtf8IsOneGlyphWithItsDots)
{
    testsupport::CScratchDir dir("texgen_umlaut");
    std::string errors;
    ASSERT_EQ(0, RunTexgen(dir,
                           "texture plain.tga kind=solid size=128x128 seed=3 color=FFFFFF\n"
                           "texture a.tga kind=solid size=128x128 seed=3 color=FFFFFF label=a fontsize=64 "
                           "ink=000000\n"
                           "texture ae.tga kind=solid size=128x128 seed=3 color=FFFFFF label=\"\xC3\xA4\" "
                           "fontsize=64 ink=000000\n",
                           &errors))
        << errors;
    const CTgaImage plain = LoadTexture(dir, "plain.tga");
    const SInk a = FindInk(plain, LoadTexture(dir, "a.tga"));
    const SInk ae = FindInk(plain, LoadTexture(dir, "ae.tga"));
    ASSERT_GT(a.nCount, 100);
    ASSERT_GT(ae.nCount, a.nCount) << "the dots add ink";
    // The same letter, lifted dots above it: no second glyph beside it (as
    // the two UTF-8 bytes read one by one would give) and no empty box.
    EXPECT_NEAR(ae.nRight - ae.nLeft, a.nRight - a.nLeft, 4);
    EXPECT_LT(ae.nTop, a.nTop - 4);
    EXPECT_NEAR(ae.nBottom, a.nBottom, 2);
    int nAboveLetter = 0;
    for (int y = ae.nTop; y < a.nTop - 2; ++y)
        for (int x = 0; x < ae.nWidth; ++x) nAboveLetter += ae.At(x, y);
    EXPECT_GT(nAboveLetter, 20);
}

TEST_F(TextureLabel, BadLabelKeysNameFileAndLine)
{
    struct SCase {
        const char* pszKeys;
        const char* pszMessage;
    };
    const SCase kCases[] = {
        {"label=\"Neues Spiel", "closing '\"' missing"},
        {"label=\"\"", "label: 1 to 64 characters expected"},
        {"label=\"Sch\xF6n\"", "label: printable UTF-8 text expected"}, // code page 1252, not UTF-8
        {"label=x fontsize=2", "fontsize: 4..1024 expected"},
        {"label=x textwidth=9", "textwidth: 0.25..4 expected"},
        {"label=x ink=blau", "ink: RRGGBB or AARRGGBB expected"},
        {"label=x font=../../etc/passwd", "font: a file name of the font folder expected"},
        {"label=x font=NoSuchFont.ttf", "font: cannot read"},
        {"label=x lable=y", "unknown key \"lable\""},
    };
    for (const SCase& c : kCases) {
        testsupport::CScratchDir dir("texgen_bad_label");
        std::string errors;
        EXPECT_NE(0, RunTexgen(dir,
                               "# a good line, then the bad one\n"
                               "texture t.tga kind=solid size=64x64 seed=1 color=FFFFFF " +
                                   std::string(c.pszKeys) + "\n",
                               &errors))
            << c.pszKeys;
        EXPECT_NE(std::string::npos, errors.find("recipes.txt:2: " + std::string(c.pszMessage)))
            << c.pszKeys << " gave: " << errors;
        EXPECT_FALSE(fs::exists(dir.File("out/t.tga"))) << c.pszKeys;
    }
}

// texgen: makes the game's procedural textures from a recipe file (see
// TextureRecipe.h) and writes each as a 32-bit TGA below an output folder.
//
//   texgen <recipe file> <output folder> [<font folder>]
//
// Labels are printed with the TrueType fonts of the font folder (by default
// Debian's DejaVu fonts, kDefaultFontFolder).
//
// Every file is decoded again with the engine's TGA reader and compared with
// what was rendered before it is written (to a temporary file beside it,
// renamed into place). Exits with 1 and a message naming the file, line and
// keyword when the recipes are wrong, or when a file cannot be written.
#include "CTextureLabel.h"
#include "TextureRecipe.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/SafeFileWrite.h"
#include "graphics/CRenderDevice.h"
#include "graphics/TgaReader.h"

namespace {
const char* const kDefaultFontFolder = "/usr/share/fonts/truetype/dejavu";
}

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: texgen <recipe file> <output folder> [<font folder>]\n");
        return 1;
    }
    std::ifstream file(argv[1], std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "texgen: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<STextureRecipe> recipes;
    std::string error;
    if (!ParseTextureRecipes(text, argv[1], recipes, error)) {
        std::fprintf(stderr, "texgen: %s\n", error.c_str());
        return 1;
    }
    CTextureLabel label(argc == 4 ? argv[3] : kDefaultFontFolder);
    for (const STextureRecipe& recipe : recipes) {
        const std::filesystem::path output = std::filesystem::path(argv[2]) / recipe.m_fileName;
        std::error_code ec;
        std::filesystem::create_directories(output.parent_path(), ec);
        std::vector<uint8_t> rgba = RenderTextureRecipe(recipe);
        if (!label.Print(recipe, argv[1], rgba, error)) {
            std::fprintf(stderr, "texgen: %s\n", error.c_str());
            return 1;
        }
        const std::vector<uint8_t> tga = EncodeTga32(recipe.m_nWidth, recipe.m_nHeight, rgba);
        CTgaImage image;
        if (!DecodeTgaImage(tga.data(), tga.size(), &image) || image.nWidth != recipe.m_nWidth ||
            image.nHeight != recipe.m_nHeight || image.nFormat != FMT_A8R8G8B8 || image.aPixels != rgba) {
            std::fprintf(stderr, "texgen: %s:%d: %s does not read back as written\n", argv[1], recipe.m_nLine,
                         recipe.m_fileName.c_str());
            return 1;
        }
        if (!WriteFileSafely(output.string().c_str(), tga.data(), tga.size())) {
            std::fprintf(stderr, "texgen: %s:%d: cannot write %s\n", argv[1], recipe.m_nLine,
                         output.string().c_str());
            return 1;
        }
    }
    return 0;
}

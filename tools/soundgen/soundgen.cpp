// soundgen: synthesises the game's sound effects from a recipe file (see
// SoundRecipe.h) and writes each as Ogg Vorbis below an output folder.
//
//   soundgen <recipe file> <output folder>
//
// Every file goes to a temporary file beside it and is renamed into place.
// Exits with 1 and a message naming the file, line and keyword when the
// recipes are wrong, or when a file cannot be written.
#include "SoundRecipe.h"

#include "platform/CSoundOggWriter.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: soundgen <recipe file> <output folder>\n");
        return 1;
    }
    std::ifstream file(argv[1], std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "soundgen: cannot read %s\n", argv[1]);
        return 1;
    }
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<SSoundRecipe> recipes;
    std::string error;
    if (!ParseRecipes(text, argv[1], recipes, error)) {
        std::fprintf(stderr, "soundgen: %s\n", error.c_str());
        return 1;
    }
    for (const SSoundRecipe& recipe : recipes) {
        std::filesystem::path output = std::filesystem::path(argv[2]) / recipe.m_output;
        std::error_code ec;
        std::filesystem::create_directories(output.parent_path(), ec);
        std::vector<int16_t> samples = RenderRecipe(recipe);
        int64_t nFrames = static_cast<int64_t>(samples.size()) / recipe.m_nChannels;
        if (!CSoundOggWriter::WriteFile(output.string().c_str(), samples.data(), nFrames, recipe.m_nChannels,
                                        recipe.m_nRate, recipe.m_fQuality)) {
            std::fprintf(stderr, "soundgen: %s:%d: cannot write %s\n", argv[1], recipe.m_nLine,
                         output.string().c_str());
            return 1;
        }
    }
    return 0;
}

// elementsheet: draws every element template of the game's element scene
// alone and lays the pictures out as one contact sheet (PNG) with each
// element's template name beneath it.
//
//   elementsheet <run folder> <sheet.png> [caption font.ttf]
//
// The run folder is the game's (build/run): its scripts and generated models
// and textures are read from there. With a display the OpenGL device draws
// in a small window and the sheet is written; without one the recording
// device checks that every template draws and no sheet is written. Exits
// with 1 when the scene cannot be loaded, a template draws nothing or the
// sheet cannot be written.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "CElementStudio.h"
#include "CSheetImage.h"
#include "scene/M3DOMNode.h"

namespace {

constexpr int kCellSize = 144;
constexpr int kCaptionHeight = 18;
constexpr int kColumns = 10;
constexpr int kCaptionPixels = 11;
constexpr uint32_t kFailedCell = 0xE0307Au; // a cell whose element drew nothing

int HasDisplay()
{
    const char* pszDisplay = std::getenv("DISPLAY");
    return pszDisplay && *pszDisplay;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: elementsheet <run folder> <sheet.png> [caption font.ttf]\n");
        return 1;
    }
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path sheetPath = fs::absolute(argv[2], ec);
    const std::string fontPath = argc > 3 ? fs::absolute(argv[3], ec).string() : std::string();
    fs::current_path(argv[1], ec);
    if (ec) {
        std::fprintf(stderr, "elementsheet: cannot enter the run folder %s\n", argv[1]);
        return 1;
    }
    const int bUseGL = HasDisplay();
    CElementStudio studio;
    std::string error;
    if (!studio.Open(bUseGL, kCellSize, &error)) {
        std::fprintf(stderr, "elementsheet: %s\n", error.c_str());
        return 1;
    }
    const std::vector<CElementStudio::SEntry> templates = studio.ListTemplates();
    CSheetImage sheet(static_cast<int>(templates.size()), kColumns, kCellSize, kCaptionHeight);
    if (!fontPath.empty() && !sheet.LoadFont(fontPath.c_str(), kCaptionPixels))
        std::fprintf(stderr, "elementsheet: no captions: cannot read the font %s\n", fontPath.c_str());
    int nFailed = 0;
    std::vector<uint32_t> pixels;
    for (size_t i = 0; i < templates.size(); ++i) {
        const int nCell = static_cast<int>(i);
        const char* pszName = templates[i].pTemplate->GetName();
        if (studio.Draw(templates[i].pTemplate, &pixels) == 0) {
            std::fprintf(stderr, "elementsheet: %s draws nothing\n", pszName);
            sheet.FillCell(nCell, kFailedCell);
            ++nFailed;
        } else {
            sheet.PutPicture(nCell, pixels);
        }
        sheet.PutCaption(nCell, pszName);
    }
    if (!bUseGL) {
        std::printf(
            "elementsheet: no display: %zu templates drawn on the recording device, no sheet written\n",
            templates.size());
        return nFailed ? 1 : 0;
    }
    if (!sheet.WritePng(sheetPath.string().c_str())) {
        std::fprintf(stderr, "elementsheet: cannot write %s\n", sheetPath.string().c_str());
        return 1;
    }
    std::printf("elementsheet: %zu elements on %s (%d x %d)\n", templates.size(), sheetPath.string().c_str(),
                sheet.GetWidth(), sheet.GetHeight());
    return nFailed ? 1 : 0;
}

// Fuzz target of the font loader: parses the input as a font file and, when
// it loads, measures and rasterises every glyph it has (and one it lacks)
// into atlases of a recording device, then uploads them.
#include <cstddef>
#include <cstdint>

#include "graphics/CRenderDeviceRecording.h"
#include "graphics/CVectorFont.h"

namespace {

CRenderDeviceRecording& Device()
{
    static CRenderDeviceRecording* pDevice = [] {
        auto* p = new CRenderDeviceRecording();
        p->Create(nullptr, 640, 480, 32, 0, 0, 0, 16, 16, 16, nullptr, 0);
        return p;
    }();
    return *pDevice;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CRenderDeviceRecording& device = Device();
    CVectorFont font;
    if (font.LoadFromMemory(data, size, &device, "fuzz")) {
        for (int nCode = 0; nCode < 256; ++nCode) {
            const unsigned char nByte = static_cast<unsigned char>(nCode);
            if (font.HasGlyph(nByte) || nCode == 0) font.GetGlyph(nByte, nCode & 1);
        }
        font.UploadTextures();
        font.GetHeight();
    }
    font.Release();
    device.ClearRecord();
    return 0;
}

// Fuzz target of the gfx-script reader: the input is a gfx script loaded by a
// gfx handler over the recording device, then every entry's file is asked for
// again through GetTexture. The script's "File" entries may name the small
// resource files this target writes ("a.tga", "m.ucm", "f.vfn"), which the seeds
// name under /tmp/fuzz_gfx_script_files/ (see FuzzFiles.h for the per-process
// folder that stands for it). The working folder is never changed.
#include "graphics/CGfx.h"
#include "graphics/CGfxHandler.h"
#include "graphics/CRenderDeviceRecording.h"
#include "graphics/FontFormat.h"
#include "graphics/ModelFile.h"

#include "FuzzFiles.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The resource files, in this process's folder, and the script file that
// every input is written to.
struct SWorkFiles {
    SWorkFiles() : m_folder("/tmp/fuzz_gfx_script_files")
    {
        m_folder.Write("a.tga", fuzzfiles::TinyTga(0x7F));

        CModelFileData model;
        model.nFrames = 1;
        model.nTriangles = 1;
        model.nVerticesPerFrame = 3;
        model.aIndices = {0, 1, 2};
        model.aVertices = {{0, 0, 0, 0, 0, -1, 0, 0}, {1, 0, 0, 0, 0, -1, 1, 0}, {0, 1, 0, 0, 0, -1, 0, 1}};
        std::string error;
        WriteModelFile(m_folder.File("m.ucm").c_str(), model, &error);

        CFontFile font;
        font.bOutline = 0;
        font.nBitmapHeight = 16;
        m_folder.Write("f.vfn", WriteFontFile(font));
        // The script is rewritten for every input: in memory when there is a
        // memory file system, which is many times faster than a disk.
        struct stat info;
        m_script = stat("/dev/shm", &info) == 0
                       ? "/dev/shm/fuzz_gfx_script_" + std::to_string(getpid()) + ".vsc"
                       : m_folder.File("script.vsc");
    }
    ~SWorkFiles() { std::remove(m_script.c_str()); }
    fuzzfiles::CFuzzFolder m_folder;
    std::string m_script;
};

// What an entry must look like, whatever the script said.
void CheckEntry(const CGfx* pGfx)
{
    const int nType = pGfx->GetType();
    if (pGfx->IsLoaded() != (nType != GFX_NONE)) std::abort();
    if ((pGfx->GetModel() != nullptr) != (nType == GFX_MODEL)) std::abort();
    if ((pGfx->GetTexture() != nullptr) != (nType == GFX_TEXTURE)) std::abort();
    if ((pGfx->GetFont() != nullptr) != (nType == GFX_FONT)) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    static SWorkFiles work;
    const std::string& path = work.m_script;
    const std::string script = work.m_folder.Localize(pData, nSize);
    fuzzfiles::WriteBytes(path, script.data(), script.size());
    CRenderDeviceRecording device;
    if (!device.Create(nullptr, 64, 64, 32, 0, 0, 0, 16, 16, 16, nullptr, 0)) std::abort();
    const int nBaseTextures = device.GetLiveTextures();
    {
        CGfxHandler handler;
        handler.Init(&device);
        handler.Load(path.c_str(), (nSize & 1) ? "" : nullptr);
        std::vector<std::string> files;
        for (const CGfx* pGfx : handler.GetEntries()) {
            CheckEntry(pGfx);
            if (handler.FindByName(pGfx->GetName()) == nullptr) std::abort();
            files.emplace_back(pGfx->GetFileName());
        }
        int nType = 0;
        for (const std::string& file : files) {
            CGfx* pGfx = handler.GetTexture(file.c_str(), nType++ % 4);
            if (pGfx) CheckEntry(pGfx);
        }
        handler.Clear();
        if (device.GetLiveTextures() != nBaseTextures || device.GetLiveIndexBuffers() != 0) std::abort();
    }
    return 0;
}

// Fuzz target of the gfx-script reader: the input is a gfx script loaded by a
// gfx handler over the recording device, then every entry's file is asked for
// again through GetTexture. The script's "File" entries may name the small
// resource files this target writes into /tmp/fuzz_gfx_script_files/ ("a.tga",
// "m.ucm", "f.vfn"), which the seeds use. The working folder is never changed.
#include "graphics/CGfx.h"
#include "graphics/CGfxHandler.h"
#include "graphics/CRenderDeviceRecording.h"
#include "graphics/FontFormat.h"
#include "graphics/ModelFile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

void WriteBytes(const std::string& path, const void* pData, size_t nSize)
{
    if (FILE* pFile = std::fopen(path.c_str(), "wb")) {
        if (nSize > 0) std::fwrite(pData, 1, nSize, pFile);
        std::fclose(pFile);
    }
}

const char kFolder[] = "/tmp/fuzz_gfx_script_files";

struct SWorkFolder {
    SWorkFolder()
    {
        mkdir(kFolder, 0700);
        std::vector<uint8_t> tga(18, 0);
        tga[2] = 2;
        tga[12] = 2;
        tga[14] = 2;
        tga[16] = 32;
        tga[17] = 0x28;
        tga.resize(18 + 16, 0x7F);
        WriteBytes(File("a.tga"), tga.data(), tga.size());

        CModelFileData model;
        model.nFrames = 1;
        model.nTriangles = 1;
        model.nVerticesPerFrame = 3;
        model.aIndices = {0, 1, 2};
        model.aVertices = {{0, 0, 0, 0, 0, -1, 0, 0}, {1, 0, 0, 0, 0, -1, 1, 0}, {0, 1, 0, 0, 0, -1, 0, 1}};
        std::string error;
        WriteModelFile(File("m.ucm").c_str(), model, &error);

        CFontFile font;
        font.bOutline = 0;
        font.nBitmapHeight = 16;
        const std::vector<uint8_t> fontBytes = WriteFontFile(font);
        WriteBytes(File("f.vfn"), fontBytes.data(), fontBytes.size());
        // The script is rewritten for every input: in memory when there is a
        // memory file system, which is many times faster than a disk.
        struct stat info;
        const std::string scriptFolder = stat("/dev/shm", &info) == 0 ? "/dev/shm" : kFolder;
        m_script = scriptFolder + "/fuzz_gfx_script_" + std::to_string(getpid()) + ".vsc";
    }
    ~SWorkFolder()
    {
        std::remove(m_script.c_str());
        for (const char* pszName : {"a.tga", "m.ucm", "f.vfn"}) std::remove(File(pszName).c_str());
        rmdir(kFolder);
    }
    static std::string File(const std::string& name) { return std::string(kFolder) + "/" + name; }
    std::string m_script;
};

const std::string& ScriptPath()
{
    static const SWorkFolder folder;
    return folder.m_script;
}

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
    const std::string& path = ScriptPath();
    WriteBytes(path, pData, nSize);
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

// Fuzz target of the shader-script parser: the input is a shader script read
// into a shader handler over the recording device; then every pass of every
// shader (and of a deep copy) is begun and ended, which must leave the device
// in its base state. Stages may name the textures this target writes ("a.tga",
// "b.tga"), which the seeds name under /tmp/fuzz_shader_script_files/ (see
// FuzzFiles.h for the per-process folder that stands for it).
#include "graphics/CGfxHandler.h"
#include "graphics/CRenderDeviceRecording.h"
#include "graphics/CShader.h"
#include "graphics/CShaderHandler.h"

#include "FuzzFiles.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The textures the seeds name, in this process's folder.
struct SWorkFolder {
    SWorkFolder() : m_folder("/tmp/fuzz_shader_script_files")
    {
        for (const char* pszName : {"a.tga", "b.tga"}) m_folder.Write(pszName, fuzzfiles::TinyTga(0x40));
    }
    fuzzfiles::CFuzzFolder m_folder;
};

// The states a pass may change, as the device holds them.
std::vector<uint8_t> Snapshot(CRenderDeviceRecording& device)
{
    std::vector<uint8_t> bytes;
    auto Add = [&bytes](const void* p, size_t n) {
        bytes.insert(bytes.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n);
    };
    for (int i = 0; i < RS_COUNT; ++i) {
        const uint32_t n = device.GetRenderState(i);
        Add(&n, sizeof(n));
    }
    for (int s = 0; s < MAX_TEXTURE_STAGES; ++s) {
        for (int i = 0; i < TS_COUNT; ++i) {
            const uint32_t n = device.GetTextureState(s, i);
            Add(&n, sizeof(n));
        }
        CTexture2D* pTexture = device.GetBoundTexture(s);
        Add(&pTexture, sizeof(pTexture));
        CMatrix transform;
        device.GetTransform(TRANSFORM_TEXTURE0 + s, &transform);
        Add(&transform, sizeof(transform));
    }
    const CRenderMaterial material = device.GetMaterial();
    Add(&material, sizeof(material));
    return bytes;
}

void RunPasses(CShader* pShader, CRenderDeviceRecording& device, const std::vector<uint8_t>& base)
{
    for (int nPass = 0; nPass < pShader->GetPassCount(); ++nPass) {
        if (!pShader->BeginPass(nPass, 0.75f * static_cast<float>(nPass))) std::abort();
        if (!pShader->EndPass(nPass)) std::abort();
        if (Snapshot(device) != base) std::abort();
        device.ClearRecord();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    static const SWorkFolder work;
    const std::string script = work.m_folder.Localize(pData, nSize);
    CRenderDeviceRecording device;
    if (!device.Create(nullptr, 64, 64, 32, 0, 0, 0, 16, 16, 16, nullptr, 0)) std::abort();
    CRenderMaterial base = {};
    base.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    base.Power = 1.0f;
    device.SetMaterial(&base);
    const std::vector<uint8_t> baseState = Snapshot(device);

    CGfxHandler textures;
    textures.Init(&device);
    CShaderHandler shaders;
    shaders.SetDevice(&device);
    if (!shaders.LoadFromText(script.data(), script.size(), &textures)) std::abort();
    for (int i = 0; i < shaders.GetCount(); ++i) {
        CShader* pShader = shaders.GetShader(i);
        if (shaders.FindShader(shaders.GetName(i)) == nullptr) std::abort();
        RunPasses(pShader, device, baseState);
        CShader copy(&device);
        copy.Assign(*pShader);
        if (copy.GetPassCount() != pShader->GetPassCount()) std::abort();
        RunPasses(&copy, device, baseState);
    }
    shaders.Clear();
    textures.Clear();
    return 0;
}

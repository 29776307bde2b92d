// Fuzz target for the UCM1 model reader: any bytes must load or be refused
// without reading past the data; a loaded model is used as the game uses it
// (drawn, blended, measured, shadowed, picked) and must stay inside its buffers.
#include <cstddef>
#include <cstdint>

#include "graphics/CModel.h"
#include "graphics/CRenderDeviceRecording.h"
#include "graphics/CShadowVolume.h"

namespace {

CRenderDeviceRecording* Device()
{
    static CRenderDeviceRecording* s_pDevice = [] {
        auto* pDevice = new CRenderDeviceRecording();
        pDevice->Create(nullptr, 640, 480, 32, 0, 0, 0, 65536, 16, 16, nullptr, 0);
        return pDevice;
    }();
    return s_pDevice;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    CRenderDeviceRecording* pDevice = Device();
    CModel model;
    if (!model.LoadFromMemory(pDevice, pData, nSize, "fuzz", 0)) {
        if (model.IsValid() || model.GetLoadError().empty()) __builtin_trap();
        return 0;
    }
    const int nFrames = model.GetFrameCount();
    if (!model.DrawFrame(pDevice, nFrames + 1) || !model.DrawBlended(pDevice, -1, nFrames, 0.5f))
        __builtin_trap();
    CVector3 vMin, vMax;
    if (!model.GetBoundingBox(&vMin, &vMax, nFrames)) __builtin_trap();
    for (int t = 0; t < model.GetTagCount(); ++t)
        if (!model.GetTagMatrix(t, nFrames) || model.GetTagName(t).size() > 16) __builtin_trap();
    float fDistance = 0.0f;
    model.IntersectRay(CMatrix::Identity(), CVector3(0, 0, -10), CVector3(0, 0, 1), &fDistance);
    model.Overlaps(CMatrix::Identity(), model, CMatrix::Identity());
    CShadowVolume volume;
    if (model.GetTriangleCount() <= 4096) {
        if (!volume.Create(pDevice, &model) ||
            !volume.BuildBlended(CVector3(0.3f, 1, 0.2f), 0, nFrames - 1, 0.5f) ||
            volume.GetVertexCount() > 18 * model.GetTriangleCount() || !volume.Draw(pDevice))
            __builtin_trap();
    }
    pDevice->ClearRecord();
    return 0;
}

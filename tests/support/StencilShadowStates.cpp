/*
 * Sets the render states for the two stencil-shadow phases on a device. The volume states are
 * applied once before the caller's per-pass stencil and cull settings. The darkening states then
 * prepare a blended quad that is limited by the stencil comparison.
 */
#include "StencilShadowStates.h"

#include "graphics/CRenderDevice.h"

namespace testsupport {

void ApplyShadowVolumeStates(CRenderDevice* pDevice)
{
    // With depth writes off, the volumes do not hide later geometry. Blending with zero and one
    // leaves the colour unchanged. The stencil test always passes, and fail and depth-fail keep
    // the count, so only the caller's STENCILPASS operation changes it.
    const uint32_t aStates[][2] = {{RS_ZWRITEENABLE, 0},
                                   {RS_STENCILENABLE, 1},
                                   {RS_SHADEMODE, SHADE_FLAT},
                                   {RS_ALPHABLENDENABLE, 1},
                                   {RS_SRCBLEND, BLEND_ZERO},
                                   {RS_DESTBLEND, BLEND_ONE},
                                   {RS_STENCILFUNC, CMP_ALWAYS},
                                   {RS_STENCILZFAIL, STENCILOP_KEEP},
                                   {RS_STENCILFAIL, STENCILOP_KEEP},
                                   {RS_STENCILREF, 1},
                                   {RS_STENCILMASK, 0xFFFFFFFF},
                                   {RS_STENCILWRITEMASK, 0xFFFFFFFF}};
    for (const auto& s : aStates) pDevice->SetRenderState(static_cast<int>(s[0]), s[1]);
}

void ApplyShadowDarkeningStates(CRenderDevice* pDevice, uint32_t nStencilFunc)
{
    pDevice->SetRenderState(RS_STENCILENABLE, 1);
    // Depth testing is off, so the quad covers every pixel whatever the scene's depth.
    pDevice->SetRenderState(RS_ZENABLE, DEPTH_OFF);
    pDevice->SetRenderState(RS_ALPHABLENDENABLE, 1);
    pDevice->SetRenderState(RS_SRCBLEND, BLEND_SRCALPHA);
    pDevice->SetRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);
    // The quad's alpha is texture alpha times diffuse alpha, which is then used for blending.
    pDevice->SetTextureState(0, TS_ALPHAARG1, TA_TEXTURE);
    pDevice->SetTextureState(0, TS_ALPHAARG2, TA_DIFFUSE);
    pDevice->SetTextureState(0, TS_ALPHAOP, TOP_MODULATE);
    pDevice->SetRenderState(RS_STENCILREF, 1);
    // The stencil test compares reference 1 with the stored count.
    pDevice->SetRenderState(RS_STENCILFUNC, nStencilFunc);
    pDevice->SetRenderState(RS_STENCILPASS, STENCILOP_KEEP);
}

} // namespace testsupport

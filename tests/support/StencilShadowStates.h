#pragma once
// The stencil-shadow state sequences the game's drawing uses, shared by the
// pixel tests: the volume passes count front faces up and back faces down
// with colour writes neutralised (blend zero, one); the darkening pass then
// blends a half-black screen quad where the stencil test passes.
#include <cstdint>

class CRenderDevice;

namespace testsupport {

// States of the volume passes; the caller sets STENCILPASS and CULLMODE per pass.
void ApplyShadowVolumeStates(CRenderDevice* pDevice);
// States of the darkening quad: reference 1, the given stencil comparison
// (CMP_LESSEQUAL in the game: darken where the count is at least 1).
void ApplyShadowDarkeningStates(CRenderDevice* pDevice, uint32_t nStencilFunc);

} // namespace testsupport

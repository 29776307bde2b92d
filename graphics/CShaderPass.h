#pragma once
// One render pass of a shader: blending, fill and shade mode, lighting with
// an animated material, and the texture stages in order.
#include <memory>
#include <vector>

#include "graphics/CRenderDevice.h"
#include "graphics/CShaderStage.h"
#include "graphics/CWaveValue.h"

class CShaderPass {
public:
    // Blending off (one, zero), solid fill, Gouraud shading, lighting on,
    // diffuse (0.5, 0.5, 0.5, 1), the other colours and the power 0, no stage.
    CShaderPass();
    CShaderPass(const CShaderPass& other);
    CShaderPass& operator=(const CShaderPass& other);

    // Appends a stage with the defaults of its number and answers it.
    CShaderStage* AddStage();
    int GetStageCount() const { return static_cast<int>(m_aStages.size()); }
    // Stage i, or null.
    CShaderStage* GetStage(int i) const;

    // The material of the colours and the power at a time.
    CRenderMaterial EvaluateMaterial(float fTime) const;

    int m_bBlend = 0;
    uint32_t m_nSrcBlend = BLEND_ONE;
    uint32_t m_nDestBlend = BLEND_ZERO;
    uint32_t m_nFillMode = FILL_SOLID;
    uint32_t m_nShadeMode = SHADE_GOURAUD;
    int m_bLighting = 1;
    CWaveValue m_aDiffuse[4];  // r, g, b, a
    CWaveValue m_aSpecular[4];
    CWaveValue m_aAmbient[4];
    CWaveValue m_aEmissive[4];
    CWaveValue m_power;

private:
    std::vector<std::unique_ptr<CShaderStage>> m_aStages;
};

#pragma once
// One texture stage of a shader pass: the texture, addressing, coordinate
// generation, an animated texture transform and the colour and alpha
// operations. Values of 0 for addressing and generation mean "not set": the
// pass leaves the device's state alone. The texture belongs to the gfx
// handler that loaded it; a stage only points at it.
#include <cstdint>

#include "graphics/CRenderDevice.h"
#include "graphics/CWaveValue.h"

class CTexture2D;

class CShaderStage {
public:
    // The defaults of stage number nStage within its pass: stage 0 modulates
    // texture and current colour and selects the texture's alpha; later
    // stages are disabled.
    explicit CShaderStage(int nStage);

    // The operations of the device's base state for a stage number.
    static uint32_t DefaultColorOp(int nStage) { return nStage == 0 ? TOP_MODULATE : TOP_DISABLE; }
    static uint32_t DefaultAlphaOp(int nStage) { return nStage == 0 ? TOP_SELECTARG1 : TOP_DISABLE; }

    int m_nStage = 0;
    CTexture2D* m_pTexture = nullptr; // not owned
    uint32_t m_nAddressU = 0;         // EAddress, 0 = not set
    uint32_t m_nAddressV = 0;
    uint32_t m_nTexCoordGen = 0;      // ETexCoordGen, 0 = not set
    int m_bAnimated = 0;              // the texture transform below is used
    CWaveValue m_scaleU;
    CWaveValue m_scaleV;
    CWaveValue m_rotation;
    CWaveValue m_translateU;
    CWaveValue m_translateV;
    uint32_t m_nColorOp = TOP_MODULATE;
    uint32_t m_nColorArg1 = TA_TEXTURE;
    uint32_t m_nColorArg2 = TA_CURRENT;
    uint32_t m_nColorArg0 = TA_CURRENT;
    uint32_t m_nAlphaOp = TOP_SELECTARG1;
    uint32_t m_nAlphaArg1 = TA_TEXTURE;
    uint32_t m_nAlphaArg2 = TA_CURRENT;
    uint32_t m_nAlphaArg0 = TA_CURRENT;
};

/*
 * Applies a shader's passes to the render device and undoes them again. BeginPass looks the pass
 * up, sets the pass-level render states and the material, then hands each stage, up to
 * MAX_TEXTURE_STAGES, to BeginStage. EndPass mirrors it with EndStage, and each reset uses the
 * same test as the matching set, so only what a pass changed is put back. Most states are compared
 * against their base value, so mostly differences reach the device. Animated stages get a texture
 * matrix from GetStageTransform, built from wave values evaluated at the pass time.
 */
#include "graphics/CShader.h"

#include <algorithm>

#include "graphics/CRenderDevice.h"

CShader::CShader(CRenderDevice* pDevice) : m_pDevice(pDevice)
{
    m_identity.SetIdentity();
    // The two half-unit shifts bracket scale and rotation so that they act about (0.5, 0.5), the
    // texture's centre, rather than about the corner.
    m_toCentre.SetTranslation(-0.5f, -0.5f, 0.0f);
    m_fromCentre.SetTranslation(0.5f, 0.5f, 0.0f);
}

CShader::~CShader() = default;

void CShader::Assign(const CShader& other)
{
    if (this == &other) return;
    // Copies are built in a separate vector and moved in only at the end, so if a copy throws this
    // shader keeps its old passes.
    std::vector<std::unique_ptr<CShaderPass>> aPasses;
    aPasses.reserve(other.m_aPasses.size());
    for (const auto& pPass : other.m_aPasses) aPasses.push_back(std::make_unique<CShaderPass>(*pPass));
    m_aPasses = std::move(aPasses);
    m_identity = other.m_identity;
    m_toCentre = other.m_toCentre;
    m_fromCentre = other.m_fromCentre;
}

CShaderPass* CShader::AddPass()
{
    m_aPasses.push_back(std::make_unique<CShaderPass>());
    return m_aPasses.back().get();
}

CShaderPass* CShader::GetPass(int i) const
{
    // Negative or too large indices give null, which BeginPass and EndPass turn into a 0 result.
    if (i < 0 || i >= GetPassCount()) return nullptr;
    return m_aPasses[static_cast<size_t>(i)].get();
}

CMatrix CShader::GetStageTransform(const CShaderStage& stage, float fTime) const
{
    CMatrix scale;
    scale.SetScale(stage.m_scaleU.Evaluate(fTime), stage.m_scaleV.Evaluate(fTime), 1.0f);
    CMatrix rotation;
    rotation.SetRotationZ(stage.m_rotation.Evaluate(fTime));
    CMatrix translation;
    translation.SetTranslation(stage.m_translateU.Evaluate(fTime), stage.m_translateV.Evaluate(fTime), 0.0f);
    // Example with scale 2, no rotation and no translation: u = 1 becomes 0.5, then 1, then 1.5,
    // while u = 0.5 stays 0.5, so the centre is fixed.
    return m_toCentre * scale * rotation * translation * m_fromCentre;
}

int CShader::BeginPass(int nPass, float fTime)
{
    const CShaderPass* pPass = GetPass(nPass);
    // Nothing is set when either is missing; the matching EndPass makes the same check, so nothing
    // is reset either.
    if (!m_pDevice || !pPass) return 0;
    // Blend factors are sent only with blending on, so a pass with m_bBlend 0 never changes them.
    if (pPass->m_bBlend) {
        m_pDevice->SetRenderState(RS_ALPHABLENDENABLE, 1);
        m_pDevice->SetRenderState(RS_SRCBLEND, pPass->m_nSrcBlend);
        m_pDevice->SetRenderState(RS_DESTBLEND, pPass->m_nDestBlend);
    }
    // Fill and shade mode are sent only when they differ from the base; EndPass uses the same
    // tests to put them back.
    if (pPass->m_nFillMode != FILL_SOLID) m_pDevice->SetRenderState(RS_FILLMODE, pPass->m_nFillMode);
    if (pPass->m_nShadeMode != SHADE_GOURAUD) m_pDevice->SetRenderState(RS_SHADEMODE, pPass->m_nShadeMode);
    if (pPass->m_bLighting) {
        // The material is evaluated at fTime, so animated colours and power change from call to
        // call; with lighting off no material is set and lighting is switched off instead.
        const CRenderMaterial material = pPass->EvaluateMaterial(fTime);
        m_pDevice->SetMaterial(&material);
    } else {
        m_pDevice->SetRenderState(RS_LIGHTING, 0);
    }
    // The device has MAX_TEXTURE_STAGES stages; later ones have nothing to set.
    const int nStages = std::min(pPass->GetStageCount(), static_cast<int>(MAX_TEXTURE_STAGES));
    // Each stage uses its own m_nStage as the device stage index.
    for (int s = 0; s < nStages; ++s) BeginStage(*pPass->GetStage(s), fTime);
    return 1;
}

void CShader::BeginStage(const CShaderStage& stage, float fTime)
{
    // m_nStage is the stage's position in its pass, as AddStage numbers it, so after BeginPass's
    // clamp it stays below MAX_TEXTURE_STAGES.
    const int s = stage.m_nStage;
    if (stage.m_pTexture) m_pDevice->SetTexture(s, stage.m_pTexture);
    // A zero value for addressing or coordinate generation means keep the base state, so nothing
    // is sent.
    if (stage.m_nAddressU) m_pDevice->SetTextureState(s, TS_ADDRESSU, stage.m_nAddressU);
    if (stage.m_nAddressV) m_pDevice->SetTextureState(s, TS_ADDRESSV, stage.m_nAddressV);
    if (stage.m_nTexCoordGen) m_pDevice->SetTextureState(s, TS_TEXCOORDINDEX, stage.m_nTexCoordGen);
    // An animated stage switches the texture transform on for two coordinates and loads this
    // stage's matrix for this time into its own texture transform slot.
    if (stage.m_bAnimated) {
        m_pDevice->SetTextureState(s, TS_TEXTURETRANSFORMFLAGS, TTF_COUNT2);
        m_pDevice->SetTransform(TRANSFORM_TEXTURE0 + s, GetStageTransform(stage, fTime));
    }
    // Stage 0's colour op is always sent; later stages are disabled in the base state, so their op
    // is sent only when it enables them.
    if (s == 0 || stage.m_nColorOp != TOP_DISABLE) m_pDevice->SetTextureState(s, TS_COLOROP, stage.m_nColorOp);
    if (stage.m_nColorArg1 != TA_TEXTURE) m_pDevice->SetTextureState(s, TS_COLORARG1, stage.m_nColorArg1);
    if (stage.m_nColorArg2 != TA_CURRENT) m_pDevice->SetTextureState(s, TS_COLORARG2, stage.m_nColorArg2);
    if (stage.m_nColorArg0 != TA_CURRENT) m_pDevice->SetTextureState(s, TS_COLORARG0, stage.m_nColorArg0);
    // The base alpha op depends on the stage number, hence the comparison with DefaultAlphaOp
    // rather than a fixed constant.
    if (stage.m_nAlphaOp != CShaderStage::DefaultAlphaOp(s))
        m_pDevice->SetTextureState(s, TS_ALPHAOP, stage.m_nAlphaOp);
    if (stage.m_nAlphaArg1 != TA_TEXTURE) m_pDevice->SetTextureState(s, TS_ALPHAARG1, stage.m_nAlphaArg1);
    if (stage.m_nAlphaArg2 != TA_CURRENT) m_pDevice->SetTextureState(s, TS_ALPHAARG2, stage.m_nAlphaArg2);
    if (stage.m_nAlphaArg0 != TA_CURRENT) m_pDevice->SetTextureState(s, TS_ALPHAARG0, stage.m_nAlphaArg0);
}

int CShader::EndPass(int nPass)
{
    const CShaderPass* pPass = GetPass(nPass);
    if (!m_pDevice || !pPass) return 0;
    if (pPass->m_bBlend) {
        // The factors go back too, so that code which switches blending on
        // by itself does not inherit this pass's factors.
        m_pDevice->SetRenderState(RS_ALPHABLENDENABLE, 0);
        m_pDevice->SetRenderState(RS_SRCBLEND, BLEND_ONE);
        m_pDevice->SetRenderState(RS_DESTBLEND, BLEND_ZERO);
    }
    if (pPass->m_nFillMode != FILL_SOLID) m_pDevice->SetRenderState(RS_FILLMODE, FILL_SOLID);
    if (pPass->m_nShadeMode != SHADE_GOURAUD) m_pDevice->SetRenderState(RS_SHADEMODE, SHADE_GOURAUD);
    if (pPass->m_bLighting) {
        // Value-initialised, so ambient, specular and emissive go back to zero.
        CRenderMaterial material = {};
        material.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
        material.Power = 1.0f;
        m_pDevice->SetMaterial(&material);
    } else {
        m_pDevice->SetRenderState(RS_LIGHTING, 1);
    }
    const int nStages = std::min(pPass->GetStageCount(), static_cast<int>(MAX_TEXTURE_STAGES));
    for (int s = 0; s < nStages; ++s) EndStage(*pPass->GetStage(s));
    return 1;
}

void CShader::EndStage(const CShaderStage& stage)
{
    const int s = stage.m_nStage;
    // Only the states BeginStage sent are reset, chosen by the same tests, so a stage's untouched
    // states are never written.
    if (stage.m_pTexture) m_pDevice->SetTexture(s, nullptr);
    if (stage.m_nAddressU) m_pDevice->SetTextureState(s, TS_ADDRESSU, ADDRESS_WRAP);
    if (stage.m_nAddressV) m_pDevice->SetTextureState(s, TS_ADDRESSV, ADDRESS_WRAP);
    if (stage.m_nTexCoordGen) m_pDevice->SetTextureState(s, TS_TEXCOORDINDEX, 0);
    if (stage.m_bAnimated) {
        m_pDevice->SetTextureState(s, TS_TEXTURETRANSFORMFLAGS, TTF_DISABLE);
        m_pDevice->SetTransform(TRANSFORM_TEXTURE0 + s, m_identity);
    }
    // The colour op goes back to the stage's own default, which for stage 0 differs from the
    // disabled op of later stages.
    const uint32_t nColorOp = CShaderStage::DefaultColorOp(s);
    if (stage.m_nColorOp != nColorOp) m_pDevice->SetTextureState(s, TS_COLOROP, nColorOp);
    if (stage.m_nColorArg1 != TA_TEXTURE) m_pDevice->SetTextureState(s, TS_COLORARG1, TA_TEXTURE);
    if (stage.m_nColorArg2 != TA_CURRENT) m_pDevice->SetTextureState(s, TS_COLORARG2, TA_CURRENT);
    if (stage.m_nColorArg0 != TA_CURRENT) m_pDevice->SetTextureState(s, TS_COLORARG0, TA_CURRENT);
    const uint32_t nAlphaOp = CShaderStage::DefaultAlphaOp(s);
    if (stage.m_nAlphaOp != nAlphaOp) m_pDevice->SetTextureState(s, TS_ALPHAOP, nAlphaOp);
    if (stage.m_nAlphaArg1 != TA_TEXTURE) m_pDevice->SetTextureState(s, TS_ALPHAARG1, TA_TEXTURE);
    if (stage.m_nAlphaArg2 != TA_CURRENT) m_pDevice->SetTextureState(s, TS_ALPHAARG2, TA_CURRENT);
    if (stage.m_nAlphaArg0 != TA_CURRENT) m_pDevice->SetTextureState(s, TS_ALPHAARG0, TA_CURRENT);
}

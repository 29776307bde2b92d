/*
 * Stores a pass's fixed states, its wave-valued material colours and power, and the stages it
 * owns. Copying is deep, each stage being cloned, and EvaluateMaterial turns the waves into a
 * device material for a given time.
 */
#include "graphics/CShaderPass.h"

namespace {
CColorValue EvaluateColour(const CWaveValue aColour[4], float fTime)
{
    return {aColour[0].Evaluate(fTime), aColour[1].Evaluate(fTime), aColour[2].Evaluate(fTime),
            aColour[3].Evaluate(fTime)};
}
} // namespace

CShaderPass::CShaderPass()
{
    for (int i = 0; i < 4; ++i) {
        // Alpha 1 and colour 0.5, so the default diffuse is opaque mid-grey.
        m_aDiffuse[i].SetConstant(i == 3 ? 1.0f : 0.5f);
        m_aSpecular[i].SetConstant(0.0f);
        m_aAmbient[i].SetConstant(0.0f);
        m_aEmissive[i].SetConstant(0.0f);
    }
    m_power.SetConstant(0.0f);
}

// Members are first default-initialised, with an empty stage list, and then overwritten by
// assignment.
CShaderPass::CShaderPass(const CShaderPass& other)
{
    *this = other;
}

CShaderPass& CShaderPass::operator=(const CShaderPass& other)
{
    if (this == &other) return *this;
    m_bBlend = other.m_bBlend;
    m_nSrcBlend = other.m_nSrcBlend;
    m_nDestBlend = other.m_nDestBlend;
    m_nFillMode = other.m_nFillMode;
    m_nShadeMode = other.m_nShadeMode;
    m_bLighting = other.m_bLighting;
    for (int i = 0; i < 4; ++i) {
        m_aDiffuse[i] = other.m_aDiffuse[i];
        m_aSpecular[i] = other.m_aSpecular[i];
        m_aAmbient[i] = other.m_aAmbient[i];
        m_aEmissive[i] = other.m_aEmissive[i];
    }
    m_power = other.m_power;
    // Stages are copied into a new vector before replacing the old ones, so a throwing copy leaves
    // this pass's stages unchanged.
    std::vector<std::unique_ptr<CShaderStage>> aStages;
    aStages.reserve(other.m_aStages.size());
    for (const auto& pStage : other.m_aStages) aStages.push_back(std::make_unique<CShaderStage>(*pStage));
    m_aStages = std::move(aStages);
    return *this;
}

CShaderStage* CShaderPass::AddStage()
{
    // The new stage's number is the count taken before the push, so the first stage is 0, the
    // second 1, and so on.
    m_aStages.push_back(std::make_unique<CShaderStage>(GetStageCount()));
    return m_aStages.back().get();
}

CShaderStage* CShaderPass::GetStage(int i) const
{
    if (i < 0 || i >= GetStageCount()) return nullptr;
    return m_aStages[static_cast<size_t>(i)].get();
}

CRenderMaterial CShaderPass::EvaluateMaterial(float fTime) const
{
    CRenderMaterial material;
    material.Diffuse = EvaluateColour(m_aDiffuse, fTime);
    material.Ambient = EvaluateColour(m_aAmbient, fTime);
    material.Specular = EvaluateColour(m_aSpecular, fTime);
    material.Emissive = EvaluateColour(m_aEmissive, fTime);
    material.Power = m_power.Evaluate(fTime);
    return material;
}

#pragma once
// A named shader's render passes. Whoever draws with a shader does, for each
// pass in order: BeginPass(pass, time), draw, EndPass(pass).
//
// Between passes the device is expected to stand in its base state: blending
// off (factors one, zero), solid fill, Gouraud shading, lighting on, stage 0
// modulating texture and current colour and selecting the texture's alpha,
// later stages disabled, wrap addressing, coordinate set 0 in every stage
// (as a started device has it) and no texture transform. BeginPass changes
// only what the pass differs in; EndPass puts exactly that back (the material
// goes back to diffuse white, power 1).
#include <memory>
#include <vector>

#include "core/CMatrix.h"
#include "graphics/CShaderPass.h"

class CRenderDevice;

class CShader {
public:
    explicit CShader(CRenderDevice* pDevice = nullptr);
    virtual ~CShader();
    CShader(const CShader&) = delete;
    CShader& operator=(const CShader&) = delete;

    // Replaces this shader's passes by deep copies of the other's (stages and
    // material values included; textures stay shared with the gfx handler).
    // The device stays this shader's own.
    void Assign(const CShader& other);

    // Sets the device's states for pass nPass at time fTime; 0 without a
    // device or for a pass that does not exist. Stages beyond the device's
    // MAX_TEXTURE_STAGES are ignored.
    int BeginPass(int nPass, float fTime);
    // Puts back what BeginPass of the same pass changed; 0 as BeginPass.
    int EndPass(int nPass);

    // Appends a pass with the defaults and answers it.
    CShaderPass* AddPass();
    int GetPassCount() const { return static_cast<int>(m_aPasses.size()); }
    // Pass i, or null.
    CShaderPass* GetPass(int i) const;
    CRenderDevice* GetDevice() const { return m_pDevice; }
    void SetDevice(CRenderDevice* pDevice) { m_pDevice = pDevice; }

    // The animated texture transform of a stage at a time: about the
    // texture's centre, scale, then rotation about z, then translation.
    CMatrix GetStageTransform(const CShaderStage& stage, float fTime) const;

private:
    void BeginStage(const CShaderStage& stage, float fTime);
    void EndStage(const CShaderStage& stage);

    std::vector<std::unique_ptr<CShaderPass>> m_aPasses;
    CRenderDevice* m_pDevice = nullptr;
    CMatrix m_identity;
    CMatrix m_toCentre;   // translation (-0.5, -0.5, 0)
    CMatrix m_fromCentre; // translation (0.5, 0.5, 0)
};

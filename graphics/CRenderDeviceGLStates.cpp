// The state half of the OpenGL render device: render states, texture stages
// and samplers, material, lights and the view rectangle.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "graphics/CRenderDeviceGL.h"
#include "graphics/CTexture2D.h"
#include "graphics/GLMatrix.h"
#include "graphics/GLStateTables.h"

namespace {

// Reinterprets the 32 bits of a state value as a float, the form in which fog start, end, density
// and the mip bias arrive; memcpy copies the bits without the aliasing a pointer cast would break.
// For example, 0x3F800000 gives 1.0f.
float FloatBits(uint32_t nValue)
{
    float f;
    std::memcpy(&f, &nValue, sizeof f);
    return f;
}

// Turns an ARGB word into OpenGL's RGBA order with each byte scaled to 0..1: 0x80FF0000 gives {1,
// 0, 0, 128/255 ≈ 0.502}.
void ArgbToFloats(uint32_t nColor, float aOut[4])
{
    aOut[0] = ((nColor >> 16) & 255) / 255.0f;
    aOut[1] = ((nColor >> 8) & 255) / 255.0f;
    aOut[2] = (nColor & 255) / 255.0f;
    aOut[3] = ((nColor >> 24) & 255) / 255.0f;
}

// Switches a capability on or off from a truth value, so each state case can pass its test
// straight through.
void Enable(GLenum nCapability, int bOn)
{
    if (bOn)
        glEnable(nCapability);
    else
        glDisable(nCapability);
}

} // namespace

uint32_t CRenderDeviceGL::GetRenderState(int nState) const
{
    // A number out of range answers 0 instead of reading past the array. Wrapping and clipping
    // also stay 0, because SetRenderState returns before storing them.
    return (nState >= 0 && nState < RS_COUNT) ? m_anRenderStates[nState] : 0;
}

uint32_t CRenderDeviceGL::GetTextureState(int nStage, int nState) const
{
    // The same range check as SetTextureState, answering 0 instead of 1.
    if (nStage < 0 || nStage >= MAX_TEXTURE_STAGES || nState < 0 || nState >= TS_COUNT) return 0;
    return m_anTextureStates[nStage][nState];
}

// --- Defaults ----------------------------------------------------------------

void CRenderDeviceGL::SetDefaultState()
{
    // Clockwise front faces are the engine's convention; the RS_CULLMODE case relies on this when
    // it picks GL_FRONT or GL_BACK.
    glFrontFace(GL_CW);
    const float aZero[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    // A zero global ambient (alpha 1) matches the engine's default ambient of 0.
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, aZero);
    // Specular highlights are computed with the eye at the origin of eye space instead of
    // infinitely far away.
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_TRUE);
    // Specular is kept apart and added after texturing. Lighting then always adds it, which is why
    // ApplyMaterial zeroes the material specular while RS_SPECULARENABLE is off.
    glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
    // Names diffuse as the material colour a vertex colour would track; this call enables nothing
    // itself.
    glColorMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE);
    glBlendColor(1.0f, 1.0f, 1.0f, 1.0f);
    // Models are scaled unevenly (squeezed flat, stretched long): their normals
    // must keep unit length for the lighting to follow their faces.
    glEnable(GL_NORMALIZE);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    // Going through SetRenderState both stores and applies each default. Paired states such as the
    // blend factors read their partner from the array, so a pair is only fully right once the
    // partner's own turn re-sends it with both defaults.
    for (int nState = 0; nState < RS_COUNT; ++nState) SetRenderState(nState, GetDefaultRenderState(nState));

    // Texture states are stored directly, without sending samplers. Each stage is also emptied and
    // unbound in the cache.
    for (int nStage = 0; nStage < MAX_TEXTURE_STAGES; ++nStage) {
        for (int nState = 0; nState < TS_COUNT; ++nState)
            m_anTextureStates[nStage][nState] = GetDefaultTextureState(nStage, nState);
        m_apStageTextures[nStage] = nullptr;
        m_textures.SetBound(nStage, 0);
    }
    // Resets the kept material. Only the dirty flag is set, so ApplyMaterial sends it later, not
    // here.
    m_material = CRenderMaterial{{1.0f, 1.0f, 1.0f, 1.0f}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, 1.0f};
    m_bMaterialDirty = 1;
    m_bStagesDirty = 1;
    m_bTransformsDirty = 1;
    // Bindings are redone before the stage pass. Because m_bStagesDirty was just set, ApplyStages
    // does its full work and is not skipped.
    RebindStages();
    ApplyStages();
    // Every slot's kept parameters are sent, then each OpenGL light is switched off, so all lights
    // start disabled whatever was stored.
    for (int i = 0; i < MAX_LIGHTS; ++i) {
        ApplyLight(i);
        glDisable(GL_LIGHT0 + i);
    }
}

// --- Render states -----------------------------------------------------------

int CRenderDeviceGL::SetRenderState(int nState, uint32_t nValue)
{
    // Wrapping and clipping (31..39) are accepted and change nothing.
    if (nState < 0 || nState >= RS_COUNT || (nState >= RS_WRAP0 && nState <= RS_CLIPPING)) return 1;
    // The value is stored even before a context exists; only a call made with a context sends it
    // to OpenGL.
    m_anRenderStates[nState] = nValue;
    if (m_pContext) ApplyRenderState(nState, nValue);
    return 1;
}

void CRenderDeviceGL::ApplyRenderState(int nState, uint32_t nValue)
{
    // The signed form is what the table lookups take.
    const int n = static_cast<int>(nValue);
    switch (nState) {
    case RS_ZENABLE:
        // Any value but DEPTH_OFF enables the depth test, so mode 2 tests like mode 1.
        Enable(GL_DEPTH_TEST, nValue != DEPTH_OFF);
        break;
    case RS_FILLMODE:
        glPolygonMode(GL_FRONT_AND_BACK, gltables::FillMode(n));
        break;
    case RS_SHADEMODE:
        glShadeModel(gltables::ShadeModel(n));
        break;
    case RS_ZWRITEENABLE:
        glDepthMask(nValue ? GL_TRUE : GL_FALSE);
        break;
    case RS_ALPHATESTENABLE:
        Enable(GL_ALPHA_TEST, nValue != 0);
        break;
    case RS_SRCBLEND:
    case RS_DESTBLEND:
        ApplyBlendFunc();
        break;
    case RS_CULLMODE:
        // Front faces are wound clockwise (glFrontFace(GL_CW) at creation).
        Enable(GL_CULL_FACE, nValue == CULL_CW || nValue == CULL_CCW);
        glCullFace(nValue == CULL_CW ? GL_FRONT : GL_BACK);
        break;
    case RS_ZFUNC:
        glDepthFunc(gltables::CompareFunc(n, GL_LEQUAL));
        break;
    case RS_ALPHAREF:
    case RS_ALPHAFUNC:
        // Either state re-sends the stored pair. The reference's low byte is scaled to 0..1: 128
        // gives about 0.502.
        glAlphaFunc(gltables::CompareFunc(static_cast<int>(m_anRenderStates[RS_ALPHAFUNC]), GL_ALWAYS),
                    (m_anRenderStates[RS_ALPHAREF] & 255) / 255.0f);
        break;
    case RS_DITHERENABLE:
        Enable(GL_DITHER, nValue != 0);
        break;
    case RS_ALPHABLENDENABLE:
        Enable(GL_BLEND, nValue != 0);
        break;
    case RS_FOGENABLE:
    case RS_FOGCOLOR:
    case RS_FOGTABLEMODE:
    case RS_FOGSTART:
    case RS_FOGEND:
    case RS_FOGDENSITY:
        ApplyFog(nState);
        break;
    case RS_SPECULARENABLE:
        // The material is marked dirty as well, because ApplyMaterial zeroes the specular colour
        // according to this state.
        Enable(GL_COLOR_SUM, nValue != 0);
        m_bMaterialDirty = 1;
        break;
    case RS_STENCILENABLE:
        Enable(GL_STENCIL_TEST, nValue != 0);
        break;
    case RS_STENCILFAIL:
    case RS_STENCILZFAIL:
    case RS_STENCILPASS:
        ApplyStencilOps();
        break;
    case RS_STENCILFUNC:
    case RS_STENCILREF:
    case RS_STENCILMASK:
        ApplyStencilFunc();
        break;
    case RS_STENCILWRITEMASK:
        glStencilMask(nValue);
        break;
    case RS_TEXTUREFACTOR:
        // The texture factor reaches each unit's environment colour only at the next ApplyStages.
        m_bStagesDirty = 1;
        break;
    case RS_LIGHTING:
        Enable(GL_LIGHTING, nValue != 0);
        break;
    default:
        break; // last pixel, range fog, wrapping, clipping: no equivalent
    }
}

void CRenderDeviceGL::ApplyBlendFunc()
{
    const int nSource = static_cast<int>(m_anRenderStates[RS_SRCBLEND]);
    GLenum nGLSource = gltables::BlendFactor(nSource, GL_ONE);
    GLenum nGLDest = gltables::BlendFactor(static_cast<int>(m_anRenderStates[RS_DESTBLEND]), GL_ZERO);
    // "Both" factors set the destination side from the source side.
    if (nSource == BLEND_BOTHSRCALPHA) nGLDest = GL_ONE_MINUS_SRC_ALPHA;
    if (nSource == BLEND_BOTHINVSRCALPHA) nGLDest = GL_SRC_ALPHA;
    glBlendFunc(nGLSource, nGLDest);
}

void CRenderDeviceGL::ApplyStencilFunc()
{
    // OpenGL takes function, reference and read mask in one call: each
    // change sends all three as they stand.
    glStencilFunc(gltables::CompareFunc(static_cast<int>(m_anRenderStates[RS_STENCILFUNC]), GL_ALWAYS),
                  static_cast<GLint>(m_anRenderStates[RS_STENCILREF]), m_anRenderStates[RS_STENCILMASK]);
}

void CRenderDeviceGL::ApplyStencilOps()
{
    // The three operations go in glStencilOp's order: stencil fail, depth fail, both pass.
    glStencilOp(gltables::StencilOp(static_cast<int>(m_anRenderStates[RS_STENCILFAIL]), GL_KEEP),
                gltables::StencilOp(static_cast<int>(m_anRenderStates[RS_STENCILZFAIL]), GL_KEEP),
                gltables::StencilOp(static_cast<int>(m_anRenderStates[RS_STENCILPASS]), GL_KEEP));
}

void CRenderDeviceGL::ApplyFog(int nState)
{
    // Colour, start, end and density each send only their own value; the enable state and the
    // table mode fall through to the default case.
    switch (nState) {
    case RS_FOGCOLOR: {
        float aColor[4];
        ArgbToFloats(m_anRenderStates[RS_FOGCOLOR], aColor);
        glFogfv(GL_FOG_COLOR, aColor);
        break;
    }
    case RS_FOGSTART:
        // The state carries float bits: 0x42C80000 gives a start of 100.0f.
        glFogf(GL_FOG_START, FloatBits(m_anRenderStates[RS_FOGSTART]));
        break;
    case RS_FOGEND:
        glFogf(GL_FOG_END, FloatBits(m_anRenderStates[RS_FOGEND]));
        break;
    case RS_FOGDENSITY:
        glFogf(GL_FOG_DENSITY, FloatBits(m_anRenderStates[RS_FOGDENSITY]));
        break;
    default: {
        // Fog needs a table mode; mode 0 leaves it off.
        GLenum nMode = gltables::FogMode(static_cast<int>(m_anRenderStates[RS_FOGTABLEMODE]));
        // The mode is set only when the table gives one, and GL_FOG is on only when the enable
        // state is nonzero and a mode exists. When no mode is given, the previous mode stays set
        // while fog is off.
        if (nMode) glFogi(GL_FOG_MODE, static_cast<GLint>(nMode));
        Enable(GL_FOG, m_anRenderStates[RS_FOGENABLE] && nMode);
        break;
    }
    }
}

// --- Texture stages ------------------------------------------------------------

int CRenderDeviceGL::SetTextureState(int nStage, int nState, uint32_t nValue)
{
    // Like every state call, this answers 1; a stage or state out of range changes nothing.
    if (nStage < 0 || nStage >= MAX_TEXTURE_STAGES || nState < 0 || nState >= TS_COUNT) return 1;
    // Every state in range is stored. Sampler states reach the bound texture at once, and the rest
    // only mark the stages for the next ApplyStages.
    m_anTextureStates[nStage][nState] = nValue;
    switch (nState) {
    case TS_ADDRESSU:
    case TS_ADDRESSV:
    case TS_ADDRESSW:
    case TS_BORDERCOLOR:
    case TS_MAGFILTER:
    case TS_MINFILTER:
    case TS_MIPFILTER:
    case TS_MIPMAPLODBIAS:
    case TS_MAXMIPLEVEL:
    case TS_MAXANISOTROPY:
        if (m_pContext) {
            // ApplySamplers writes to the texture bound to the active unit, so the stage's unit is
            // selected first.
            glActiveTexture(GL_TEXTURE0 + nStage);
            ApplySamplers(nStage);
        }
        break;
    default:
        m_bStagesDirty = 1;
        break;
    }
    return 1;
}

// Sets the stage's sampler states on the texture bound to its unit (the
// active one).
void CRenderDeviceGL::ApplySamplers(int nStage)
{
    const uint32_t* a = m_anTextureStates[nStage];
    glTexParameteri(
        GL_TEXTURE_2D, GL_TEXTURE_WRAP_S,
        static_cast<GLint>(gltables::AddressMode(static_cast<int>(a[TS_ADDRESSU]), m_bMirrorClamp)));
    glTexParameteri(
        GL_TEXTURE_2D, GL_TEXTURE_WRAP_T,
        static_cast<GLint>(gltables::AddressMode(static_cast<int>(a[TS_ADDRESSV]), m_bMirrorClamp)));
    glTexParameteri(
        GL_TEXTURE_2D, GL_TEXTURE_WRAP_R,
        static_cast<GLint>(gltables::AddressMode(static_cast<int>(a[TS_ADDRESSW]), m_bMirrorClamp)));
    float aBorder[4];
    ArgbToFloats(a[TS_BORDERCOLOR], aBorder);
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, aBorder);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER,
                    static_cast<GLint>(gltables::MagFilter(static_cast<int>(a[TS_MAGFILTER]))));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    static_cast<GLint>(gltables::MinFilter(static_cast<int>(a[TS_MINFILTER]),
                                                           static_cast<int>(a[TS_MIPFILTER]))));
    float fBias = FloatBits(a[TS_MIPMAPLODBIAS]);
    // A non-finite bias (NaN or infinite bits) is sent as 0.
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_LOD_BIAS, std::isfinite(fBias) ? fBias : 0.0f);
    // The level count stays 1 unless the stage's texture is found and uploaded, so an evicted or
    // missing texture clamps the base level to 0.
    int nLevels = 1;
    if (CTexture2D* pTexture = m_apStageTextures[nStage]) {
        CGLTextureCache::SEntry* pEntry = m_textures.Find(pTexture->GetHandle());
        if (pEntry && pEntry->bLoaded) nLevels = pEntry->nLevels;
    }
    // The most detailed level used: the stage's limit or the device's level of detail.
    int nBase = std::max(static_cast<int>(std::min<uint32_t>(a[TS_MAXMIPLEVEL], 64)), GetTextureLOD());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, std::min(std::max(nBase, 0), nLevels - 1));
    if (m_bAnisotropic) {
        // Anisotropy applies only when either filter asks for it, clamped to 1..16 (0 becomes 1,
        // 32 becomes 16); otherwise 1 turns it off.
        int bAniso = a[TS_MINFILTER] == FILTER_ANISOTROPIC || a[TS_MAGFILTER] == FILTER_ANISOTROPIC;
        float fAniso =
            bAniso ? static_cast<float>(std::max<uint32_t>(std::min<uint32_t>(a[TS_MAXANISOTROPY], 16), 1))
                   : 1.0f;
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, fAniso);
    }
}

void CRenderDeviceGL::ApplyStages()
{
    // Changes are gathered and sent once here, and only with a context.
    if (!m_bStagesDirty || !m_pContext) return;
    float aFactor[4];
    ArgbToFloats(m_anRenderStates[RS_TEXTUREFACTOR], aFactor);
    // A disabled colour operation ends the chain of stages.
    int nActive = 0;
    while (nActive < MAX_TEXTURE_STAGES && m_anTextureStates[nActive][TS_COLOROP] != TOP_DISABLE) ++nActive;
    for (int nStage = 0; nStage < MAX_TEXTURE_STAGES; ++nStage) {
        glActiveTexture(GL_TEXTURE0 + nStage);
        const uint32_t* a = m_anTextureStates[nStage];
        // Stages past the chain lose both texturing and coordinate generation.
        if (nStage >= nActive) {
            glDisable(GL_TEXTURE_2D);
            glDisable(GL_TEXTURE_GEN_S);
            glDisable(GL_TEXTURE_GEN_T);
            glDisable(GL_TEXTURE_GEN_R);
            continue;
        }
        glEnable(GL_TEXTURE_2D);
        SGLStageOps ops;
        ops.nColorOp = a[TS_COLOROP];
        ops.aColorArg[0] = a[TS_COLORARG0];
        ops.aColorArg[1] = a[TS_COLORARG1];
        ops.aColorArg[2] = a[TS_COLORARG2];
        ops.nAlphaOp = a[TS_ALPHAOP];
        ops.aAlphaArg[0] = a[TS_ALPHAARG0];
        ops.aAlphaArg[1] = a[TS_ALPHAARG1];
        ops.aAlphaArg[2] = a[TS_ALPHAARG2];
        // The combiner is built within m_caps; RestrictCombinerCaps narrows those and marks the
        // stages dirty so this runs again.
        glcombine::Apply(ops, m_caps);
        // Each active unit gets the texture factor as its environment colour, which constant
        // combiner arguments read.
        glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, aFactor);
        ApplyTexGen(nStage);
        ApplyTextureTransform(nStage);
    }
    // Unit 0 is left active after the pass.
    glActiveTexture(GL_TEXTURE0);
    m_bStagesDirty = 0;
}

// Coordinate generation of the active unit from the stage's index flags, in
// camera space (the model-view holds view x world).
void CRenderDeviceGL::ApplyTexGen(int nStage)
{
    // Only the generation bits of the index are read here; the coordinate set bits are ignored.
    const uint32_t nGen = m_anTextureStates[nStage][TS_TEXCOORDINDEX] & TCI_GENMASK;
    GLint nMode = 0;
    switch (nGen) {
    case TCI_CAMERASPACENORMAL:
        nMode = GL_NORMAL_MAP;
        break;
    case TCI_CAMERASPACEPOSITION:
        nMode = GL_EYE_LINEAR;
        break;
    case TCI_CAMERASPACEREFLECTIONVECTOR:
        nMode = GL_REFLECTION_MAP;
        break;
    case TCI_SPHEREMAP:
        nMode = GL_SPHERE_MAP;
        break;
    default:
        break;
    }
    const GLenum aCoord[3] = {GL_S, GL_T, GL_R};
    const GLenum aGen[3] = {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R};
    for (int i = 0; i < 3; ++i) {
        // OpenGL does not allow sphere mapping on R, so TCI_SPHEREMAP drives only S and T. The
        // other modes drive all three coordinates.
        const int bOn = nMode != 0 && !(nMode == GL_SPHERE_MAP && i == 2);
        Enable(aGen[i], bOn);
        if (!bOn) continue;
        glTexGeni(aCoord[i], GL_TEXTURE_GEN_MODE, nMode);
        if (nMode == GL_EYE_LINEAR) {
            // Eye planes are taken through the model-view current when they
            // are given: give them under an identity.
            float aPlane[4] = {0, 0, 0, 0};
            // Plane i selects eye coordinate i: S takes x, T takes y, R takes z.
            aPlane[i] = 1.0f;
            glMatrixMode(GL_MODELVIEW);
            // Pushing and popping keeps the model-view the draw has set.
            glPushMatrix();
            glLoadIdentity();
            glTexGenfv(aCoord[i], GL_EYE_PLANE, aPlane);
            glPopMatrix();
        }
    }
}

void CRenderDeviceGL::ApplyTextureTransform(int nStage)
{
    glMatrixMode(GL_TEXTURE);
    // Any flag other than TTF_DISABLE loads the stored texture transform of this stage, converted
    // to OpenGL's layout.
    if (m_anTextureStates[nStage][TS_TEXTURETRANSFORMFLAGS] != TTF_DISABLE) {
        float aMatrix[16];
        glmatrix::ToGL(GetStoredTransform(TRANSFORM_TEXTURE0 + nStage), aMatrix);
        glLoadMatrixf(aMatrix);
    } else {
        glLoadIdentity();
    }
    // Model-view is left current, as ApplyLight and ApplyTexGen also leave it.
    glMatrixMode(GL_MODELVIEW);
}

// --- Material, lights, viewport ------------------------------------------------

int CRenderDeviceGL::SetMaterial(const CRenderMaterial* pMaterial)
{
    // A null material answers 0, unlike the state calls, which always answer 1.
    if (!pMaterial) return 0;
    // The copy is sent only when ApplyMaterial runs.
    m_material = *pMaterial;
    m_bMaterialDirty = 1;
    return 1;
}

void CRenderDeviceGL::ApplyMaterial()
{
    const CRenderMaterial& m = m_material;
    const float aDiffuse[4] = {m.Diffuse.r, m.Diffuse.g, m.Diffuse.b, m.Diffuse.a};
    const float aAmbient[4] = {m.Ambient.r, m.Ambient.g, m.Ambient.b, m.Ambient.a};
    const float aEmissive[4] = {m.Emissive.r, m.Emissive.g, m.Emissive.b, m.Emissive.a};
    // Without the specular state no highlight is added (lighting always sums it).
    const int bSpecular = m_anRenderStates[RS_SPECULARENABLE] != 0;
    // Only the colour channels are zeroed; the alpha is kept.
    const float aSpecular[4] = {bSpecular ? m.Specular.r : 0.0f, bSpecular ? m.Specular.g : 0.0f,
                                bSpecular ? m.Specular.b : 0.0f, m.Specular.a};
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, aDiffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, aAmbient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, aSpecular);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, aEmissive);
    // Shininess is clamped to OpenGL's 0..128, so 200 becomes 128; NaN or infinity becomes 0.
    float fPower = std::isfinite(m.Power) ? std::min(std::max(m.Power, 0.0f), 128.0f) : 0.0f;
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, fPower);
    m_bMaterialDirty = 0;
}

int CRenderDeviceGL::SetLight(int nIndex, const CRenderLight* pLight)
{
    // A light of a type the table does not know is rejected before anything is stored.
    if (pLight && gltables::LightKind(pLight->nType) < 0) return 0;
    if (!StoreLight(nIndex, pLight)) return 0;
    // The light is sent only with a context; otherwise it stays stored for later.
    if (m_pContext) ApplyLight(nIndex);
    return 1;
}

// Sends a kept light; positions and directions are world space, so they go
// through the view matrix alone.
void CRenderDeviceGL::ApplyLight(int nIndex)
{
    const CRenderLight& light = m_aLights[nIndex];
    const GLenum nLight = GL_LIGHT0 + nIndex;
    const float aDiffuse[4] = {light.Diffuse.r, light.Diffuse.g, light.Diffuse.b, light.Diffuse.a};
    const float aSpecular[4] = {light.Specular.r, light.Specular.g, light.Specular.b, light.Specular.a};
    const float aAmbient[4] = {light.Ambient.r, light.Ambient.g, light.Ambient.b, light.Ambient.a};
    glLightfv(nLight, GL_DIFFUSE, aDiffuse);
    glLightfv(nLight, GL_SPECULAR, aSpecular);
    glLightfv(nLight, GL_AMBIENT, aAmbient);
    float aView[16];
    glmatrix::ToGL(GetStoredTransform(TRANSFORM_VIEW), aView);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadMatrixf(aView);
    const CVector3& p = light.Position;
    const CVector3& d = light.Direction;
    if (light.nType == LIGHT_DIRECTIONAL) {
        // OpenGL takes a directional light as a w = 0 position pointing toward the light, hence
        // the negation: a light shining down (0,-1,0) becomes (0,1,0,0).
        const float aToLight[4] = {-d.x, -d.y, -d.z, 0.0f};
        glLightfv(nLight, GL_POSITION, aToLight);
        // The cutoff of 180 turns off spot behaviour that an earlier spot light in this slot may
        // have left.
        glLightf(nLight, GL_SPOT_CUTOFF, 180.0f);
    } else {
        const float aPosition[4] = {p.x, p.y, p.z, 1.0f};
        glLightfv(nLight, GL_POSITION, aPosition);
        if (light.nType == LIGHT_SPOT) {
            const float aDirection[3] = {d.x, d.y, d.z};
            glLightfv(nLight, GL_SPOT_DIRECTION, aDirection);
            // Phi is a full cone in radians, while OpenGL takes a half angle in degrees: a Phi of
            // 1.0 gives about 28.65°. The cutoff is clamped to 0..90, and NaN or infinity gives
            // 90.
            float fCutoff = light.Phi * 0.5f * 57.29578f;
            glLightf(nLight, GL_SPOT_CUTOFF,
                     std::isfinite(fCutoff) ? std::min(std::max(fCutoff, 0.0f), 90.0f) : 90.0f);
            float fExponent =
                std::isfinite(light.Falloff) ? std::min(std::max(light.Falloff, 0.0f), 128.0f) : 0.0f;
            glLightf(nLight, GL_SPOT_EXPONENT, fExponent);
        } else {
            glLightf(nLight, GL_SPOT_CUTOFF, 180.0f);
        }
    }
    glPopMatrix();
    float a0 = light.Attenuation0, a1 = light.Attenuation1, a2 = light.Attenuation2;
    // Zero, negative or NaN factors all give constant attenuation 1: (0,0,0) becomes (1,0,0).
    if (!(a0 > 0.0f || a1 > 0.0f || a2 > 0.0f)) a0 = 1.0f; // no attenuation rather than a division by 0
    glLightf(nLight, GL_CONSTANT_ATTENUATION, a0);
    glLightf(nLight, GL_LINEAR_ATTENUATION, a1);
    glLightf(nLight, GL_QUADRATIC_ATTENUATION, a2);
}

void CRenderDeviceGL::ApplyAllLights()
{
    // Positions are fixed through the view matrix at send time, so after the view changes every
    // slot must be sent again.
    for (int i = 0; i < MAX_LIGHTS; ++i) ApplyLight(i);
}

int CRenderDeviceGL::LightEnable(int nIndex, int bEnable)
{
    // OpenGL is touched only after StoreLightEnable accepts the index.
    if (!StoreLightEnable(nIndex, bEnable)) return 0;
    if (m_pContext) Enable(GL_LIGHT0 + nIndex, bEnable != 0);
    return 1;
}

int CRenderDeviceGL::SetViewport(const CRenderViewport* pViewport)
{
    if (!pViewport) return 0;
    // The rectangle is stored even without a context.
    StoreViewport(*pViewport);
    if (!m_pContext) return 1;
    int w = 0, h = 0;
    // The drawable size is measured in pixels, which can differ from the window size.
    SDL_GL_GetDrawableSize(m_pWindow, &w, &h);
    // OpenGL counts rows from the bottom of the window.
    glViewport(static_cast<GLint>(pViewport->X),
               h - static_cast<GLint>(pViewport->Y) - static_cast<GLint>(pViewport->Height),
               static_cast<GLsizei>(pViewport->Width), static_cast<GLsizei>(pViewport->Height));
    // Example of the row flip above: a drawable 600 high with Y 100 and Height 200 gives an OpenGL
    // y of 300. The depth range is passed straight from MinZ and MaxZ.
    glDepthRange(pViewport->MinZ, pViewport->MaxZ);
    return 1;
}

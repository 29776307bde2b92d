#pragma once
// The render device on OpenGL 2.1 (compatibility profile, fixed function),
// drawing into the SDL window of a CViewportSDL.
//
// It honours the engine's vocabulary (CRenderDevice.h) at its boundary:
// - Matrices are loaded unchanged (the engine's row-major, row-vector layout is
//   OpenGL's column-major, column-vector layout in memory); the projection is
//   multiplied by the depth remap z' = 2z - w. The kept copies answered by
//   GetTransform stay in engine conventions.
// - Front faces are those wound clockwise on screen; cull mode 2 culls the
//   others, 1 the front faces, 0 none.
// - Creation sets the engine's default state (depth test less-or-equal,
//   lighting on, ambient 0, stage 0 modulating the texture with the current
//   colour, stages 1..7 disabled, wrap addressing, stencil always/keep/all ones).
// - A stage whose operation is not disable reads white when no texture is
//   bound. Texture-stage operations are texture-environment combiners;
//   sampler states are kept per stage and applied when a texture is bound.
// - ARGB vertex colours are read as BGRA bytes. Pre-transformed vertices are
//   drawn with an identity model-view and a projection in window pixels.
// - Buffers keep the owner's CPU copy (locks hand it out; read-only locks
//   upload nothing). Textures are converted to RGBA with box-filtered levels
//   and evicted least recently used first under a memory budget; a texture
//   bound after its eviction is uploaded again from its pixel copy.
// - OpenGL has no lost device: CheckDevice answers 1 and a mode change only
//   rebuilds the shared buffers.
// States without a fixed-function equivalent are accepted and change nothing:
// render states last pixel, range fog, texture wrapping 0..7 and clipping;
// texture states bump-environment matrix, luminance scale and offset, and
// result argument. The operations bump map and bump map luminance pass the
// current colour on; premodulate modulates its two arguments. Depth test 2
// (w-buffer) tests depth like 1, shade mode 2 (Phong) shades like Gouraud, and
// fog needs a table mode (mode 0 leaves fog off).
#include <cstdint>
#include <vector>

#include "graphics/CRenderDevice.h"
#include "graphics/GLBufferTable.h"
#include "graphics/GLTextureCache.h"
#include "graphics/GLTextureCombiner.h"
#include "graphics/GLVertexLayout.h"

struct SDL_Window;

class CRenderDeviceGL : public CRenderDevice {
    DECLARE_CLASS()
public:
    CRenderDeviceGL();
    ~CRenderDeviceGL() override;

    // Makes the OpenGL context on the viewport's SDL window (CViewportSDL),
    // builds the mode list from SDL's display modes, fills the present
    // parameters, sets the default state and creates the shared buffers.
    int Create(CViewport* pViewport, int nWidth, int nHeight, int nBitsPerPixel, int bFullscreen,
               int nMultiSampleType, int bVSync, int nPNT1Count, int nPCT2Count, int nPRC2T1Count,
               CLogFile* pLog, int bLockableBackBuffer) override;
    int Destroy() override;
    int SetDisplayMode(int nWidth, int nHeight, int nBitsPerPixel, int bFullscreen, int nMultiSampleType,
                       int bVSync) override;
    int CheckDevice() override { return 1; }
    int BeginScene() override;
    int EndScene() override;
    int Present() override;
    int Clear(unsigned int nFlags, uint32_t nColor, float fDepth, unsigned int nStencil) override;
    int SetTransform(int nKind, const CMatrix& matrix) override;

    int CreateVertexBuffer(int nSize, unsigned int nUsage, unsigned int nFormat, int nPool,
                           CVertexBuffer* pOwner) override;
    int LockVertexBuffer(int nHandle, int nOffset, int nSize, void** ppData, unsigned int nFlags) override;
    int UnlockVertexBuffer(int nHandle) override;
    int ReleaseVertexBuffer(int nHandle) override;
    int CreateIndexBuffer(int nSize, unsigned int nUsage, int nFormat, int nPool,
                          CIndexBuffer* pOwner) override;
    int LockIndexBuffer(int nHandle, int nOffset, int nSize, void** ppData, unsigned int nFlags) override;
    int UnlockIndexBuffer(int nHandle) override;
    int ReleaseIndexBuffer(int nHandle) override;
    int CreateTexture(int nWidth, int nHeight, int nLevels, unsigned int nUsage, int nFormat, int nPool,
                      CTexture2D* pOwner) override;
    int ReleaseTexture(int nHandle) override;
    int UploadTexture(int nHandle, int nWidth, int nHeight, int nLevels, unsigned int nUsage, int nFormat,
                      int nPool, const void* pPixels) override;
    int SetVertexBuffer(int nStream, CVertexBuffer* pBuffer, int nOffset) override;
    int SetIndexBuffer(CIndexBuffer* pBuffer) override;
    int SetTexture(int nStage, CTexture2D* pTexture) override;
    int SetTextureLOD(int nLevel) override;
    int SetRenderState(int nState, uint32_t nValue) override;
    int SetTextureState(int nStage, int nState, uint32_t nValue) override;
    int SetMaterial(const CRenderMaterial* pMaterial) override;
    int SetViewport(const CRenderViewport* pViewport) override;
    int SetLight(int nIndex, const CRenderLight* pLight) override;
    int LightEnable(int nIndex, int bEnable) override;
    int DrawIndexedPrimitive(int nType, int nBaseVertex, int nMinIndex, int nVertexCount, int nStartIndex,
                             int nPrimitiveCount) override;
    int DrawPrimitive(int nType, int nStartVertex, int nPrimitiveCount) override;

    // Texture memory the device keeps uploaded before it evicts (bytes at 4
    // per texel over all levels).
    void SetTextureBudget(int64_t nBytes) { m_textures.SetBudget(nBytes); }
    int64_t GetTextureMemoryUsed() const { return m_textures.GetUsedBytes(); }
    // 1 while the texture of the handle is uploaded (not evicted).
    int IsTextureResident(int nHandle);
    const SGLCombinerCaps& GetCombinerCaps() const { return m_caps; }
    // Narrows the combiner extensions used to those also offered (for checking
    // the fallbacks on a driver that has both); takes effect at the next draw.
    void RestrictCombinerCaps(const SGLCombinerCaps& caps)
    {
        m_caps.bCombine3 &= caps.bCombine3;
        m_caps.bCombine4 &= caps.bCombine4;
        m_bStagesDirty = 1;
    }
    // Reads nWidth x nHeight pixels of the back buffer from the window point
    // (nX, nY) (top-left origin) as ARGB words, rows top to bottom: what the
    // next Present will show. 0 without a context or for a rectangle outside
    // the window.
    int ReadPixels(int nX, int nY, int nWidth, int nHeight, std::vector<uint32_t>& argb);
    // The last engine value given for a render state or texture state (0 for
    // numbers out of range and the ignored states).
    uint32_t GetRenderState(int nState) const;
    uint32_t GetTextureState(int nStage, int nState) const;

private:
    // Present parameters: what the mode request turned into.
    struct SPresentParams {
        int nWidth = 0;
        int nHeight = 0;
        int nBackBufferFormat = 0; // engine format
        int nSwapInterval = 0;
    };

    int CreateContext();
    void BuildModeList();
    int FillPresentParams(int nWidth, int nHeight, int nBitsPerPixel, int bFullscreen, int nMultiSampleType,
                          int bVSync, int bLockable);
    void ReadCapabilities();
    void SetDefaultState();
    void SetDefaultSamplers();
    void ReadViewport();
    void CreateWhiteTexture();
    void ReleaseGLObjects();

    // State application (CRenderDeviceGLStates.cpp, the state half of the device).
    void ApplyRenderState(int nState, uint32_t nValue);
    void ApplyBlendFunc();
    void ApplyStencilFunc();
    void ApplyStencilOps();
    void ApplyFog(int nState);
    void ApplyMaterial();
    void ApplyLight(int nIndex);
    void ApplyAllLights();
    void ApplyTransforms();
    void ApplyStages();
    void ApplySamplers(int nStage);
    void ApplyTexGen(int nStage);
    void ApplyTextureTransform(int nStage);
    void BindStageTexture(int nStage);
    void RebindStages();

    // Drawing.
    int PrepareVertices(int nBaseVertex, int nVertexCount);
    void PointClientArrays(const SGLVertexLayout& layout, int64_t nStart);
    void PointColourArrays(const SGLVertexLayout& layout, int64_t nStart);
    void DisableClientArrays();
    void SetPreTransformedMatrices();

    SDL_Window* m_pWindow = nullptr;
    void* m_pContext = nullptr;
    SPresentParams m_present;
    SGLCombinerCaps m_caps;
    int m_bVertexArrayBGRA = 0;
    int m_bMirrorClamp = 0;
    int m_bAnisotropic = 0;

    CGLBufferTable m_vertexBuffers;
    CGLBufferTable m_indexBuffers;
    CGLTextureCache m_textures;
    GLuint m_nWhiteTexture = 0;

    CVertexBuffer* m_pStreamBuffer = nullptr;
    int m_nStreamOffset = 0;
    CIndexBuffer* m_pIndexBuffer = nullptr;

    uint32_t m_anRenderStates[RS_COUNT] = {};
    uint32_t m_anTextureStates[MAX_TEXTURE_STAGES][TS_COUNT] = {};
    CTexture2D* m_apStageTextures[MAX_TEXTURE_STAGES] = {};
    int m_bStagesDirty = 1;
    int m_bTransformsDirty = 1;
    int m_bMaterialDirty = 1;
    CRenderMaterial m_material = {};
};

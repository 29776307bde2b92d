/*
 * Implements the render device on OpenGL 2.1's fixed-function pipeline, using a GL context made on
 * an SDL window. Create runs its steps in a set order: context, mode list, present parameters,
 * capabilities, white texture, default state and samplers, viewport, then shared buffers. Destroy
 * undoes them with the context current. Vertex and index data live in two handle tables, and
 * textures live in a cache that stages bind to, with a white texture filling any stage that has
 * nothing loaded. Draw calls share the current stream, index buffer, stage textures and dirty
 * flags. PrepareVertices checks ranges, applies pending state and points the client arrays into
 * the bound buffer.
 */
#include "graphics/CRenderDeviceGL.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/ByteOrder.h"
#include "graphics/CIndexBuffer.h"
#include "graphics/CTexture2D.h"
#include "graphics/CVertexBuffer.h"
#include "graphics/GLDisplayModes.h"
#include "graphics/GLMatrix.h"
#include "graphics/GLStateTables.h"
#include "platform/CViewportSDL.h"

IMPLEMENT_CLASS(CRenderDeviceGL, CRenderDevice)

CRenderDeviceGL::CRenderDeviceGL() : m_vertexBuffers(GL_ARRAY_BUFFER), m_indexBuffers(GL_ELEMENT_ARRAY_BUFFER)
{
}

// Destroy can run on a device that was never created or was already destroyed, because it touches
// GL only when m_pContext is set.
CRenderDeviceGL::~CRenderDeviceGL() { Destroy(); }

// --- Start-up and modes ------------------------------------------------------

int CRenderDeviceGL::Create(CViewport* pViewport, int nWidth, int nHeight, int nBitsPerPixel, int bFullscreen,
                            int nMultiSampleType, int bVSync, int nPNT1Count, int nPCT2Count,
                            int nPRC2T1Count, CLogFile* pLog, int bLockableBackBuffer)
{
    // Re-creating the device first tears down the old context, so its GL objects are deleted while
    // that context is current.
    if (m_pContext) Destroy();
    CreateBase(pViewport, nPNT1Count, nPCT2Count, nPRC2T1Count, pLog);
    // This is provisional; ReadViewport later replaces it with the drawable size, which SDL may
    // report in pixels different from the requested window size.
    StoreViewport(CRenderViewport{0, 0, static_cast<unsigned int>(nWidth), static_cast<unsigned int>(nHeight),
                                  0.0f, 1.0f});
    // The context lives on the SDL window of an SDL viewport; any other viewport has none to offer.
    CViewportSDL* pViewportSDL = dynamic_cast<CViewportSDL*>(pViewport);
    m_pWindow = pViewportSDL ? pViewportSDL->GetWindow() : nullptr;
    // CreateContext sets m_pContext before its version check, so Destroy also deletes a context
    // that turned out too old.
    if (!m_pWindow || !CreateContext()) {
        Destroy();
        return 0;
    }
    // The mode list must exist before FillPresentParams, whose fullscreen branch chooses from it.
    BuildModeList();
    if (!FillPresentParams(nWidth, nHeight, nBitsPerPixel, bFullscreen, nMultiSampleType, bVSync,
                           bLockableBackBuffer)) {
        Destroy();
        return 0;
    }
    // These steps need the context current: glGetString returns nothing without one, and the white
    // texture must exist before any stage binds it.
    ReadCapabilities();
    CreateWhiteTexture();
    SetDefaultState();
    SetDefaultSamplers();
    ReadViewport();
    // Create's result is CreateSharedBuffers' result; a failure there leaves the context alive
    // rather than calling Destroy.
    return CreateSharedBuffers();
}

int CRenderDeviceGL::CreateContext()
{
    SDL_GLContext context = SDL_GL_CreateContext(m_pWindow);
    if (!context) return 0;
    m_pContext = context;
    SDL_GL_MakeCurrent(m_pWindow, context);
    // The fixed-function pipeline of OpenGL 2.1 is the least this device needs.
    int nMajor = 0, nMinor = 0;
    const char* pszVersion = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    // Major and minor are folded into one number: "2.1" gives 21 and passes, "1.5" gives 15 and
    // fails, and "3.0" gives 30 and passes.
    if (!pszVersion || std::sscanf(pszVersion, "%d.%d", &nMajor, &nMinor) != 2 || nMajor * 10 + nMinor < 21)
        return 0;
    return 1;
}

void CRenderDeviceGL::BuildModeList()
{
    if (!m_pModeList) return;
    // SDL_GetWindowDisplayIndex returns a negative value on error, so the clamp falls back to
    // display 0.
    int nDisplay = std::max(SDL_GetWindowDisplayIndex(m_pWindow), 0);
    std::vector<SGLDisplayMode> aModes;
    int nCount = SDL_GetNumDisplayModes(nDisplay);
    for (int i = 0; i < nCount; ++i) {
        SDL_DisplayMode mode;
        // A mode that fails to query is skipped; the rest are handed to gldisplay::BuildModeList,
        // which replaces the whole list.
        if (SDL_GetDisplayMode(nDisplay, i, &mode) == 0)
            aModes.push_back({mode.w, mode.h, static_cast<int>(SDL_BITSPERPIXEL(mode.format))});
    }
    m_pModeList->RemoveAll();
    for (const CDisplayMode& mode : gldisplay::BuildModeList(aModes)) m_pModeList->Add(mode);
}

int CRenderDeviceGL::FillPresentParams(int nWidth, int nHeight, int nBitsPerPixel, int bFullscreen,
                                       int nMultiSampleType, int bVSync, int bLockable)
{
    // m_mode is rebuilt from the request on every call, so on the fullscreen failure path below it
    // already holds the unmatched request.
    m_mode = CRenderMode{nWidth, nHeight, nBitsPerPixel, bFullscreen, nMultiSampleType, bVSync, bLockable, 0};
    if (bFullscreen) {
        std::vector<CDisplayMode> aList(m_pModeList->begin(), m_pModeList->end());
        // Fullscreen can only use a mode from the list; the size and depth actually chosen
        // overwrite the request.
        SGLModeChoice choice = gldisplay::ChooseFullscreenMode(aList, nWidth, nHeight, nBitsPerPixel);
        if (!choice.bFound) return 0;
        m_mode.nWidth = choice.nWidth;
        m_mode.nHeight = choice.nHeight;
        m_mode.nBitsPerPixel = choice.nBitsPerPixel;
        m_present.nBackBufferFormat = static_cast<int>(choice.nFormat);
        m_present.nSwapInterval = bVSync ? 1 : 0;
    } else {
        SDL_DisplayMode desktop;
        int nDisplay = std::max(SDL_GetWindowDisplayIndex(m_pWindow), 0);
        if (SDL_GetDesktopDisplayMode(nDisplay, &desktop) != 0) return 0;
        // Windowed output follows the desktop: a 16-bit desktop gives R5G6B5, and any other depth
        // gives X8R8G8B8.
        m_present.nBackBufferFormat = SDL_BITSPERPIXEL(desktop.format) == 16 ? FMT_R5G6B5 : FMT_X8R8G8B8;
        // Windowed swap interval is always 0, so bVSync only takes effect in fullscreen.
        m_present.nSwapInterval = 0;
    }
    m_present.nWidth = m_mode.nWidth;
    m_present.nHeight = m_mode.nHeight;
    // The pixel format was fixed when the window was made: report what it has.
    int nSamples = 0, nStencil = 0, nDepth = 0;
    SDL_GL_GetAttribute(SDL_GL_MULTISAMPLESAMPLES, &nSamples);
    SDL_GL_GetAttribute(SDL_GL_STENCIL_SIZE, &nStencil);
    SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &nDepth);
    // The request is downgraded to what the window's pixel format has: asking for 4 with 2 samples
    // gives 0, asking for 4 with 4 keeps 4, and 0 stays 0.
    if (nMultiSampleType > 1 && nSamples < nMultiSampleType) m_mode.nMultiSampleType = 0;
    // Type 1 needs more than one real sample; with 0 or 1 samples it becomes 0.
    if (nMultiSampleType == 1 && nSamples <= 1) m_mode.nMultiSampleType = 0;
    // D24S8 is reported only for a non-16-bit colour depth with at least 24 depth and 8 stencil
    // bits; every other case reports D16.
    m_mode.nDepthStencilFormat =
        (m_mode.nBitsPerPixel != 16 && nStencil >= 8 && nDepth >= 24) ? FMT_D24S8 : FMT_D16;
    // The return value is ignored, so a driver that refuses the interval just keeps its own.
    SDL_GL_SetSwapInterval(m_present.nSwapInterval);
    return 1;
}

void CRenderDeviceGL::ReadCapabilities()
{
    const char* pszExtensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    // Matches whole space-separated names only. Searching "GL_EXT_texture_mirror_clamp" in a
    // string holding only "GL_EXT_texture_mirror_clamp_to_edge" finds a hit followed by '_',
    // rejects it and searches again from the next character. If the extension string is null,
    // every test gives 0.
    auto has = [pszExtensions](const char* pszName) {
        if (!pszExtensions) return 0;
        size_t nLength = std::strlen(pszName);
        for (const char* p = std::strstr(pszExtensions, pszName); p; p = std::strstr(p + 1, pszName)) {
            if ((p == pszExtensions || p[-1] == ' ') && (p[nLength] == ' ' || p[nLength] == 0)) return 1;
        }
        return 0;
    };
    m_caps.bCombine3 = has("GL_ATI_texture_env_combine3");
    m_caps.bCombine4 = has("GL_NV_texture_env_combine4");
    m_bVertexArrayBGRA = has("GL_ARB_vertex_array_bgra") || has("GL_EXT_vertex_array_bgra");
    m_bMirrorClamp = has("GL_ARB_texture_mirror_clamp_to_edge") || has("GL_ATI_texture_mirror_once") ||
                     has("GL_EXT_texture_mirror_clamp");
    m_bAnisotropic = has("GL_EXT_texture_filter_anisotropic") || has("GL_ARB_texture_filter_anisotropic");
    // Flat shading takes the colour of a primitive's first vertex, as the engine expects.
    if (has("GL_ARB_provoking_vertex")) glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
}

// Makes a 1x1 opaque white texture for empty stages, so modulating by it leaves colours unchanged.
void CRenderDeviceGL::CreateWhiteTexture()
{
    const uint8_t aWhite[4] = {255, 255, 255, 255};
    glGenTextures(1, &m_nWhiteTexture);
    glBindTexture(GL_TEXTURE_2D, m_nWhiteTexture);
    // With the max level at 0, level 0 alone makes the texture complete even under a mipmapping
    // min filter.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, aWhite);
}

// Reads the real drawable size in pixels, which is what glViewport needs.
void CRenderDeviceGL::ReadViewport()
{
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(m_pWindow, &w, &h);
    CRenderViewport view = {0, 0, static_cast<unsigned int>(w), static_cast<unsigned int>(h), 0.0f, 1.0f};
    SetViewport(&view);
}

// Each stage gets linear min, mag and mip filtering and coordinate set 0; this runs after Create
// and after every mode change.
void CRenderDeviceGL::SetDefaultSamplers()
{
    for (int nStage = 0; nStage < MAX_TEXTURE_STAGES; ++nStage) {
        SetTextureState(nStage, TS_MINFILTER, FILTER_LINEAR);
        SetTextureState(nStage, TS_MAGFILTER, FILTER_LINEAR);
        SetTextureState(nStage, TS_MIPFILTER, FILTER_LINEAR);
        SetTextureState(nStage, TS_TEXCOORDINDEX, 0);
    }
}

// The context and textures survive a mode change; only the present parameters, shared buffers,
// viewport and samplers are redone. The lockable flag is kept from the last mode.
int CRenderDeviceGL::SetDisplayMode(int nWidth, int nHeight, int nBitsPerPixel, int bFullscreen,
                                    int nMultiSampleType, int bVSync)
{
    if (!m_pContext) return 0;
    if (!FillPresentParams(nWidth, nHeight, nBitsPerPixel, bFullscreen, nMultiSampleType, bVSync,
                           m_mode.bLockableBackBuffer))
        return 0;
    ReleaseSharedBuffers();
    // If the rebuild fails, the old shared buffers are already released and the device is left
    // without them.
    if (!CreateSharedBuffers()) return 0;
    ReadViewport();
    SetDefaultSamplers();
    return 1;
}

// Resets every binding and client-array pointer to zero before the texture cache, both buffer
// tables and the white texture are emptied, so no GL state still names a deleted object.
void CRenderDeviceGL::ReleaseGLObjects()
{
    // Nothing may still point at the objects about to go.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glDisableClientState(GL_VERTEX_ARRAY);
    DisableClientArrays();
    // Each pointer is reset to a null offset while no array buffer is bound.
    glVertexPointer(3, GL_FLOAT, 0, nullptr);
    glNormalPointer(GL_FLOAT, 0, nullptr);
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, nullptr);
    glSecondaryColorPointer(3, GL_UNSIGNED_BYTE, 0, nullptr);
    for (int nUnit = 0; nUnit < MAX_TEXTURE_STAGES; ++nUnit) {
        glClientActiveTexture(GL_TEXTURE0 + nUnit);
        glTexCoordPointer(2, GL_FLOAT, 0, nullptr);
        glActiveTexture(GL_TEXTURE0 + nUnit);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    // Unit 0 is left both active and client-active.
    glClientActiveTexture(GL_TEXTURE0);
    glActiveTexture(GL_TEXTURE0);
    m_textures.Clear();
    m_vertexBuffers.Clear();
    m_indexBuffers.Clear();
    if (m_nWhiteTexture) glDeleteTextures(1, &m_nWhiteTexture);
    m_nWhiteTexture = 0;
}

int CRenderDeviceGL::Destroy()
{
    // The base part first: the shared buffers give their handles back into
    // the tables, and every other resource is detached.
    CRenderDevice::Destroy();
    // The cached stream, index and stage pointers are dropped, so none refers to an object freed
    // by the base Destroy.
    m_pStreamBuffer = nullptr;
    m_pIndexBuffer = nullptr;
    for (CTexture2D*& pTexture : m_apStageTextures) pTexture = nullptr;
    if (m_pContext) {
        // GL calls act only on the current context, so it is made current before its objects and
        // the context itself are deleted.
        SDL_GL_MakeCurrent(m_pWindow, static_cast<SDL_GLContext>(m_pContext));
        ReleaseGLObjects();
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(m_pContext));
    }
    m_pContext = nullptr;
    m_pWindow = nullptr;
    return 1;
}

// --- Frame -------------------------------------------------------------------

int CRenderDeviceGL::BeginScene() { return m_pContext ? 1 : 0; }

// Like BeginScene, this does no GL work; it only reports whether a context exists.
int CRenderDeviceGL::EndScene() { return m_pContext ? 1 : 0; }

int CRenderDeviceGL::Present()
{
    // The frame is counted even without a context; the frame number feeds texture upload and
    // Touch.
    CountFrame();
    if (!m_pContext) return 0;
    SDL_GL_SwapWindow(m_pWindow);
    return 1;
}

// Reads a rectangle of the back buffer (so call it before Present) into ARGB words, with the
// rectangle's origin at the top-left. A rectangle outside the drawable returns 0 and leaves argb
// unchanged.
int CRenderDeviceGL::ReadPixels(int nX, int nY, int nWidth, int nHeight, std::vector<uint32_t>& argb)
{
    if (!m_pContext) return 0;
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(m_pWindow, &w, &h);
    if (nX < 0 || nY < 0 || nWidth <= 0 || nHeight <= 0 || nX + nWidth > w || nY + nHeight > h) return 0;
    std::vector<uint32_t> rows(static_cast<size_t>(nWidth) * nHeight);
    glFinish();
    glReadBuffer(GL_BACK);
    // Each pixel is 4 bytes, so an alignment of 4 adds no row padding and rows sit exactly nWidth
    // words apart.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // Bytes blue, green, red, alpha are a little-endian ARGB word.
    glReadPixels(nX, h - nY - nHeight, nWidth, nHeight, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, rows.data());
    argb.resize(rows.size());
    // The rows come back bottom-up, so row y of the output is read row nHeight-1-y.
    for (int y = 0; y < nHeight; ++y) {
        std::copy_n(rows.begin() + static_cast<ptrdiff_t>(nHeight - 1 - y) * nWidth, nWidth,
                    argb.begin() + static_cast<ptrdiff_t>(y) * nWidth);
    }
    return 1;
}

int CRenderDeviceGL::Clear(unsigned int nFlags, uint32_t nColor, float fDepth, unsigned int nStencil)
{
    if (!m_pContext) return 0;
    GLbitfield nBits = 0;
    if (nFlags & CLEAR_TARGET) nBits |= GL_COLOR_BUFFER_BIT;
    if (nFlags & CLEAR_ZBUFFER) nBits |= GL_DEPTH_BUFFER_BIT;
    if (nFlags & CLEAR_STENCIL) nBits |= GL_STENCIL_BUFFER_BIT;
    // nColor is ARGB: 0x80FF0000 gives red 1, green 0, blue 0 and alpha 128/255, about 0.502.
    glClearColor(((nColor >> 16) & 255) / 255.0f, ((nColor >> 8) & 255) / 255.0f, (nColor & 255) / 255.0f,
                 ((nColor >> 24) & 255) / 255.0f);
    glClearDepth(fDepth);
    glClearStencil(static_cast<GLint>(nStencil));
    // Clearing ignores the write masks: open them for the clear, then restore.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFFFFFFFFu);
    glClear(nBits);
    // The depth and stencil masks go back to the values the render states hold.
    glDepthMask(m_anRenderStates[RS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
    glStencilMask(m_anRenderStates[RS_STENCILWRITEMASK]);
    return 1;
}

int CRenderDeviceGL::SetTransform(int nKind, const CMatrix& matrix)
{
    // The matrix is stored even without a context, so it takes effect once one exists.
    if (!StoreTransform(nKind, matrix)) return 0;
    if (!m_pContext) return 1;
    // Fixed-function light positions are transformed by the modelview matrix when they are set, so
    // a view change reapplies every light.
    if (nKind == TRANSFORM_VIEW) ApplyAllLights();
    // The GL matrices are loaded only at the next non-pretransformed draw.
    m_bTransformsDirty = 1;
    if (nKind >= TRANSFORM_TEXTURE0) m_bStagesDirty = 1;
    return 1;
}

// Loads the projection after glmatrix::RemapDepth has altered it. Modelview is view times world,
// so a vertex is moved by world first, then by view.
void CRenderDeviceGL::ApplyTransforms()
{
    float aProjection[16];
    glmatrix::ToGL(GetStoredTransform(TRANSFORM_PROJECTION), aProjection);
    glmatrix::RemapDepth(aProjection);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(aProjection);
    float aView[16], aWorld[16];
    glmatrix::ToGL(GetStoredTransform(TRANSFORM_VIEW), aView);
    glmatrix::ToGL(GetStoredTransform(TRANSFORM_WORLD), aWorld);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(aView);
    glMultMatrixf(aWorld);
    m_bTransformsDirty = 0;
}

// Maps window pixels straight to clip space for pretransformed vertices. With X=0, Y=0, width 800
// and height 600, x=0 goes to -1, x=800 to 1, y=0 to 1 and y=600 to -1, and depth z goes to 2z-1.
// A zero size is treated as 1 to avoid dividing by zero.
void CRenderDeviceGL::SetPreTransformedMatrices()
{
    const CRenderViewport& view = m_viewRect;
    float w = view.Width > 0 ? static_cast<float>(view.Width) : 1.0f;
    float h = view.Height > 0 ? static_cast<float>(view.Height) : 1.0f;
    // Window pixels (y down, depth 0..1 as given) to normalised coordinates.
    const float aOrtho[16] = {2.0f / w,
                              0,
                              0,
                              0,
                              0,
                              -2.0f / h,
                              0,
                              0,
                              0,
                              0,
                              2.0f,
                              0,
                              -1.0f - 2.0f * view.X / w,
                              1.0f + 2.0f * view.Y / h,
                              -1.0f,
                              1.0f};
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(aOrtho);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Marks the transforms dirty so the next transformed draw reloads the real matrices over this
    // one.
    m_bTransformsDirty = 1;
}

// --- Buffers -----------------------------------------------------------------

int CRenderDeviceGL::CreateVertexBuffer(int nSize, unsigned int nUsage, unsigned int nFormat, int /*nPool*/,
                                        CVertexBuffer* pOwner)
{
    // The owner's own storage must hold nSize bytes, because the table is given that data pointer,
    // which DrawIndexedPrimitive later scans for index bounds.
    if (!m_pContext || !pOwner || nSize <= 0 || nFormat == 0 || pOwner->GetSize() < nSize) return 0;
    return m_vertexBuffers.Create(pOwner, pOwner->GetData(), nSize, nUsage);
}

int CRenderDeviceGL::LockVertexBuffer(int nHandle, int nOffset, int nSize, void** ppData, unsigned int nFlags)
{
    return m_vertexBuffers.Lock(nHandle, nOffset, nSize, ppData, nFlags);
}

int CRenderDeviceGL::UnlockVertexBuffer(int nHandle) { return m_vertexBuffers.Unlock(nHandle); }

int CRenderDeviceGL::ReleaseVertexBuffer(int nHandle)
{
    CGLBufferTable::SEntry* pEntry = m_vertexBuffers.Find(nHandle);
    // If the buffer being released is the current stream, the stream is cleared so PrepareVertices
    // cannot reach a dead entry.
    if (pEntry && pEntry->pOwner == m_pStreamBuffer) m_pStreamBuffer = nullptr;
    return m_vertexBuffers.Release(nHandle);
}

int CRenderDeviceGL::CreateIndexBuffer(int nSize, unsigned int nUsage, int nFormat, int /*nPool*/,
                                       CIndexBuffer* pOwner)
{
    // Only 16- and 32-bit index formats are accepted, matching the index sizes
    // DrawIndexedPrimitive reads.
    if (!m_pContext || !pOwner || nSize <= 0 || (nFormat != FMT_INDEX16 && nFormat != FMT_INDEX32) ||
        pOwner->GetSize() < nSize)
        return 0;
    return m_indexBuffers.Create(pOwner, pOwner->GetData(), nSize, nUsage);
}

int CRenderDeviceGL::LockIndexBuffer(int nHandle, int nOffset, int nSize, void** ppData, unsigned int nFlags)
{
    return m_indexBuffers.Lock(nHandle, nOffset, nSize, ppData, nFlags);
}

int CRenderDeviceGL::UnlockIndexBuffer(int nHandle) { return m_indexBuffers.Unlock(nHandle); }

int CRenderDeviceGL::ReleaseIndexBuffer(int nHandle)
{
    CGLBufferTable::SEntry* pEntry = m_indexBuffers.Find(nHandle);
    // Likewise, releasing the current index buffer clears it.
    if (pEntry && pEntry->pOwner == m_pIndexBuffer) m_pIndexBuffer = nullptr;
    return m_indexBuffers.Release(nHandle);
}

int CRenderDeviceGL::SetVertexBuffer(int nStream, CVertexBuffer* pBuffer, int nOffset)
{
    // Only stream 0 exists. nOffset is a byte offset that PrepareVertices adds in front of the
    // base vertex.
    if (nStream != 0 || nOffset < 0) return 0;
    // A buffer must already be registered in the table; passing null unbinds the stream and resets
    // the offset.
    if (pBuffer && !m_vertexBuffers.Find(pBuffer->GetHandle())) return 0;
    m_pStreamBuffer = pBuffer;
    m_nStreamOffset = pBuffer ? nOffset : 0;
    return 1;
}

int CRenderDeviceGL::SetIndexBuffer(CIndexBuffer* pBuffer)
{
    if (pBuffer && !m_indexBuffers.Find(pBuffer->GetHandle())) return 0;
    m_pIndexBuffer = pBuffer;
    return 1;
}

// --- Textures ----------------------------------------------------------------

int CRenderDeviceGL::CreateTexture(int nWidth, int nHeight, int /*nLevels*/, unsigned int /*nUsage*/,
                                   int nFormat, int /*nPool*/, CTexture2D* pOwner)
{
    // Only a handle is reserved here; pixels arrive later through UploadTexture. Levels, usage and
    // pool are not used.
    if (!m_pContext || nWidth <= 0 || nHeight <= 0 || nFormat == 0) return 0;
    return m_textures.Reserve(pOwner);
}

int CRenderDeviceGL::ReleaseTexture(int nHandle)
{
    CGLTextureCache::SEntry* pEntry = m_textures.Find(nHandle);
    if (!pEntry) return 0;
    // The owner is read before Release, since the entry may not exist afterwards.
    CTexture2D* pOwner = pEntry->pOwner;
    int bResult = m_textures.Release(nHandle);
    // A stage that showed the texture reads white from now on.
    for (int nStage = 0; nStage < MAX_TEXTURE_STAGES; ++nStage) {
        if (m_apStageTextures[nStage] == pOwner) {
            m_apStageTextures[nStage] = nullptr;
            BindStageTexture(nStage);
        }
    }
    return bResult;
}

int CRenderDeviceGL::UploadTexture(int nHandle, int nWidth, int nHeight, int nLevels, unsigned int /*nUsage*/,
                                   int nFormat, int /*nPool*/, const void* pPixels)
{
    if (!m_pContext) return 0;
    glActiveTexture(GL_TEXTURE0);
    // The upload runs with unit 0 active, and RebindStages then restores every stage's own
    // binding, unit 0 included.
    int bResult = m_textures.Upload(nHandle, nWidth, nHeight, nLevels, nFormat, pPixels, GetFrameNumber(),
                                    GetTextureLOD());
    RebindStages();
    return bResult;
}

int CRenderDeviceGL::IsTextureResident(int nHandle)
{
    CGLTextureCache::SEntry* pEntry = m_textures.Find(nHandle);
    // An unknown handle or a reserved texture with no pixels yet both count as not resident.
    return pEntry && pEntry->bLoaded;
}

int CRenderDeviceGL::SetTexture(int nStage, CTexture2D* pTexture)
{
    if (nStage < 0 || nStage >= MAX_TEXTURE_STAGES || !m_pContext) return 0;
    if (pTexture) {
        CGLTextureCache::SEntry* pEntry = m_textures.Find(pTexture->GetHandle());
        // The handle must belong to this texture object, so a stale handle shared with another
        // owner is refused.
        if (!pEntry || pEntry->pOwner != pTexture) return 0;
        // Keep the texture from being evicted by its own re-upload's room-making.
        m_textures.SetBound(nStage, pTexture->GetHandle());
        if (!pEntry->bLoaded) pTexture->Upload(1);
        // Touch stamps the entry with the current frame.
        m_textures.Touch(pTexture->GetHandle(), GetFrameNumber());
    } else {
        m_textures.SetBound(nStage, 0);
    }
    m_apStageTextures[nStage] = pTexture;
    BindStageTexture(nStage);
    return 1;
}

// Binds the stage's loaded texture, or white if the stage has no texture or its texture is not
// loaded. In GL 2.1, filter and wrap settings live on the texture object, so they are reapplied
// after every bind.
void CRenderDeviceGL::BindStageTexture(int nStage)
{
    if (!m_pContext) return;
    GLuint nName = m_nWhiteTexture;
    if (CTexture2D* pTexture = m_apStageTextures[nStage]) {
        CGLTextureCache::SEntry* pEntry = m_textures.Find(pTexture->GetHandle());
        if (pEntry && pEntry->bLoaded) nName = pEntry->nName;
    }
    glActiveTexture(GL_TEXTURE0 + nStage);
    glBindTexture(GL_TEXTURE_2D, nName);
    ApplySamplers(nStage);
}

void CRenderDeviceGL::RebindStages()
{
    // Rebinds all stages, which also reapplies every stage's sampler state.
    for (int nStage = 0; nStage < MAX_TEXTURE_STAGES; ++nStage) BindStageTexture(nStage);
}

int CRenderDeviceGL::SetTextureLOD(int nLevel)
{
    // The level is stored even without a context; UploadTexture passes it on through
    // GetTextureLOD.
    StoreTextureLOD(nLevel);
    if (!m_pContext) return 1;
    m_textures.ApplyLOD(nLevel);
    RebindStages();
    return 1;
}

// --- Drawing -----------------------------------------------------------------

void CRenderDeviceGL::DisableClientArrays()
{
    // Every array except positions is switched off here; the vertex array is managed by the
    // callers.
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_SECONDARY_COLOR_ARRAY);
    for (int nUnit = 0; nUnit < MAX_TEXTURE_STAGES; ++nUnit) {
        glClientActiveTexture(GL_TEXTURE0 + nUnit);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    glClientActiveTexture(GL_TEXTURE0);
}

// Points the client arrays at the bound stream, nBaseVertex vertices in.
int CRenderDeviceGL::PrepareVertices(int nBaseVertex, int nVertexCount)
{
    // Fails when no context exists, no stream is set, or the stream's handle is missing from the
    // table.
    if (!m_pContext || !m_pStreamBuffer) return 0;
    CGLBufferTable::SEntry* pEntry = m_vertexBuffers.Find(m_pStreamBuffer->GetHandle());
    if (!pEntry) return 0;
    const SGLVertexLayout layout = DecodeVertexFormat(m_pStreamBuffer->GetFormat());
    if (layout.nStride <= 0 || nBaseVertex < 0 || nVertexCount < 0) return 0;
    // Byte range in 64 bits so large counts cannot overflow: offset 16, base 10 and stride 32 give
    // a start of 336, and 6 vertices then end at 528, which must not exceed the buffer size.
    const int64_t nStart = m_nStreamOffset + static_cast<int64_t>(nBaseVertex) * layout.nStride;
    if (nStart + static_cast<int64_t>(nVertexCount) * layout.nStride > pEntry->nSize) return 0;
    // Stage state is applied before the arrays are pointed.
    ApplyStages();
    if (layout.bPreTransformed) {
        // Pretransformed vertices use the window ortho matrices and are never lit.
        SetPreTransformedMatrices();
        glDisable(GL_LIGHTING);
    } else {
        if (m_bTransformsDirty) ApplyTransforms();
        if (m_anRenderStates[RS_LIGHTING])
            glEnable(GL_LIGHTING);
        else
            glDisable(GL_LIGHTING);
    }
    glBindBuffer(GL_ARRAY_BUFFER, pEntry->nName);
    PointClientArrays(layout, nStart);
    return 1;
}

// Offsets into the bound array buffer, as the client-array calls take them.
static const void* BufferOffset(int64_t nOffset)
{
    // While an array buffer is bound, the client-array pointer arguments are byte offsets into it,
    // not addresses.
    return reinterpret_cast<const void*>(static_cast<intptr_t>(nOffset));
}

void CRenderDeviceGL::PointClientArrays(const SGLVertexLayout& layout, int64_t nStart)
{
    // Positions are always 3 floats at the start of each vertex.
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, layout.nStride, BufferOffset(nStart));
    // This clears arrays a previous draw left enabled, so a format without normals, colours or
    // coordinates never reads stale pointers.
    DisableClientArrays();
    if (layout.nNormal >= 0) {
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, layout.nStride, BufferOffset(nStart + layout.nNormal));
    } else {
        // With no normal array, the current normal is set to zero.
        glNormal3f(0.0f, 0.0f, 0.0f);
    }
    PointColourArrays(layout, nStart);
    for (int nUnit = 0; nUnit < MAX_TEXTURE_STAGES; ++nUnit) {
        // The low 16 bits of TS_TEXCOORDINDEX pick the coordinate set. A unit asking for a set the
        // format lacks (for example set 1 when there is one set) is skipped, so its array stays
        // disabled.
        int nSet = static_cast<int>(m_anTextureStates[nUnit][TS_TEXCOORDINDEX] & 0xFFFF);
        if (nSet >= layout.nTexCoordSets || layout.aTexCoord[nSet] < 0) continue;
        glClientActiveTexture(GL_TEXTURE0 + nUnit);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, layout.nStride, BufferOffset(nStart + layout.aTexCoord[nSet]));
    }
    glClientActiveTexture(GL_TEXTURE0);
}

// ARGB colour words are BGRA bytes in memory.
void CRenderDeviceGL::PointColourArrays(const SGLVertexLayout& layout, int64_t nStart)
{
    // Colour tracking off first: while it is on, GL keeps the tracked diffuse
    // material at the current colour and ignores the material set here.
    glDisable(GL_COLOR_MATERIAL);
    if (m_bMaterialDirty) ApplyMaterial();
    if (layout.nDiffuse >= 0) {
        // The vertex colour is the diffuse material, as with the engine's defaults.
        glEnable(GL_COLOR_MATERIAL);
        glEnableClientState(GL_COLOR_ARRAY);
        // With the BGRA extension, colour words are read in their memory byte order; otherwise
        // size 4 is passed.
        glColorPointer(m_bVertexArrayBGRA ? GL_BGRA : 4, GL_UNSIGNED_BYTE, layout.nStride,
                       BufferOffset(nStart + layout.nDiffuse));
        // Colour tracking has now overwritten the GL diffuse material, so the next draw must
        // reapply the stored material.
        m_bMaterialDirty = 1;
    } else {
        // With no diffuse array, white is used as the current colour.
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    }
    // Specular colours are used only when the format has them and specular is enabled; otherwise
    // the secondary colour is black.
    if (layout.nSpecular >= 0 && m_anRenderStates[RS_SPECULARENABLE]) {
        glEnableClientState(GL_SECONDARY_COLOR_ARRAY);
        glSecondaryColorPointer(m_bVertexArrayBGRA ? GL_BGRA : 3, GL_UNSIGNED_BYTE, layout.nStride,
                                BufferOffset(nStart + layout.nSpecular));
    } else {
        glSecondaryColor3f(0.0f, 0.0f, 0.0f);
    }
}

int CRenderDeviceGL::DrawPrimitive(int nType, int nStartVertex, int nPrimitiveCount)
{
    // The primitive count becomes a vertex count; a result of zero or less rejects the draw.
    int nCount = GetPrimitiveVertexCount(nType, nPrimitiveCount);
    if (nCount <= 0 || nStartVertex < 0) return 0;
    if (!PrepareVertices(nStartVertex, nCount)) return 0;
    // Drawing starts at 0 because PrepareVertices already moved the pointers to the start vertex.
    glDrawArrays(gltables::Primitive(nType), 0, nCount);
    // The array buffer is unbound so later client-pointer calls are not taken as offsets into it.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return 1;
}

int CRenderDeviceGL::DrawIndexedPrimitive(int nType, int nBaseVertex, int /*nMinIndex*/, int nVertexCount,
                                          int nStartIndex, int nPrimitiveCount)
{
    int nCount = GetPrimitiveVertexCount(nType, nPrimitiveCount);
    if (nCount <= 0 || nStartIndex < 0 || !m_pIndexBuffer) return 0;
    CGLBufferTable::SEntry* pIndices = m_indexBuffers.Find(m_pIndexBuffer->GetHandle());
    if (!pIndices) return 0;
    const int nIndexSize = m_pIndexBuffer->GetFormat() == FMT_INDEX32 ? 4 : 2;
    // The index range must fit the buffer: 16-bit indices starting at 30 with a count of 6 end at
    // byte 72.
    if ((static_cast<int64_t>(nStartIndex) + nCount) * nIndexSize > pIndices->nSize) return 0;
    // Every index must stay inside the vertices behind the base vertex, so
    // that no draw reads past the buffer.
    uint32_t nMaxIndex = 0;
    for (int i = 0; i < nCount; ++i) {
        const uint8_t* p = pIndices->pData + (static_cast<size_t>(nStartIndex) + i) * nIndexSize;
        // Indices are read from the CPU copy of the buffer as little-endian values.
        uint32_t nIndex = nIndexSize == 4 ? GetU32LE(p) : static_cast<uint32_t>(p[0] | (p[1] << 8));
        nMaxIndex = std::max(nMaxIndex, nIndex);
    }
    // The cap keeps nMaxIndex + 1 within int.
    if (nMaxIndex >= 0x7FFFFFFFu) return 0;
    // The vertex range checked is the larger of the declared count and the highest index + 1:
    // indices up to 9 with nVertexCount 8 check 10 vertices. nMinIndex is not used.
    const int nNeeded = std::max(nVertexCount, static_cast<int>(nMaxIndex) + 1);
    // The model frames share one index list: the base vertex moves the arrays.
    if (!PrepareVertices(nBaseVertex, nNeeded)) return 0;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, pIndices->nName);
    glDrawElements(gltables::Primitive(nType), nCount, nIndexSize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                   reinterpret_cast<const void*>(static_cast<intptr_t>(nStartIndex) * nIndexSize));
    // Both buffers are unbound after the draw, so the next draw starts with no buffer bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return 1;
}

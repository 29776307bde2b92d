/*
 * A headless render device that writes each call as one text line into m_aCalls and then checks
 * the arguments and updates the state it keeps. Vertex and index buffers are handle-table entries
 * that point into their owners' CPU copies, so a lock returns that memory directly and a draw
 * reads the same bytes. Each accepted draw captures the stream-0 format, the bound textures, the
 * world transform and all render states, and copies its vertex bytes into m_aDraws. Create must
 * succeed before SetDisplayMode accepts anything. Releasing a resource, or calling Destroy, clears
 * every binding that still points at it.
 */
#include "graphics/CRenderDeviceRecording.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "graphics/CIndexBuffer.h"
#include "graphics/CTexture2D.h"
#include "graphics/CVertexBuffer.h"
#include "graphics/GLDisplayModes.h"
#include "graphics/GLMipChain.h"

CRenderDeviceRecording::CRenderDeviceRecording()
{
    // Runs here as well as in Create, so the state getters return the defaults even on a device
    // that was never created.
    SetDefaultStates();
}

CRenderDeviceRecording::~CRenderDeviceRecording()
{
    // Inside a destructor, this virtual call runs this class's own Destroy, not an override from a
    // derived class.
    Destroy();
}

void CRenderDeviceRecording::Record(const char* pszFormat, ...)
{
    // vsnprintf truncates any line longer than 255 characters, so a very long call line is stored
    // cut short.
    char szLine[256];
    va_list args;
    va_start(args, pszFormat);
    std::vsnprintf(szLine, sizeof(szLine), pszFormat, args);
    va_end(args);
    m_aCalls.emplace_back(szLine);
}

int CRenderDeviceRecording::CountCalls(const char* pszOperation) const
{
    const size_t nLength = std::strlen(pszOperation);
    int nCount = 0;
    for (const std::string& call : m_aCalls) {
        // The name must be followed by a space or by the end of the line, so
        // CountCalls("SetTexture") does not count "SetTextureLOD 0" or "SetTextureState 0 1 2".
        if (call.compare(0, nLength, pszOperation) == 0 && (call.size() == nLength || call[nLength] == ' '))
            ++nCount;
    }
    return nCount;
}

void CRenderDeviceRecording::ClearRecord()
{
    // Only the log and the draw captures are cleared; the handle tables, bindings and states stay
    // as they are.
    m_aCalls.clear();
    m_aDraws.clear();
}

// The states a freshly created device has.
void CRenderDeviceRecording::SetDefaultStates()
{
    for (int nState = 0; nState < RS_COUNT; ++nState) m_aRenderStates[nState] = GetDefaultRenderState(nState);
    for (int nStage = 0; nStage < MAX_TEXTURE_STAGES; ++nStage) {
        for (int nState = 0; nState < TS_COUNT; ++nState)
            m_aTextureStates[nStage][nState] = GetDefaultTextureState(nStage, nState);
    }
    // The material is zeroed first, so every field except Diffuse (opaque white) and Power (1)
    // ends up zero.
    m_material = {};
    m_material.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    m_material.Power = 1.0f;
}

// ---------------------------------------------------------------------------
// Life cycle
// ---------------------------------------------------------------------------

int CRenderDeviceRecording::Create(CViewport* pViewport, int nWidth, int nHeight, int nBitsPerPixel,
                                   int bFullscreen, int nMultiSampleType, int bVSync, int nPNT1Count,
                                   int nPCT2Count, int nPRC2T1Count, CLogFile* pLog, int bLockableBackBuffer)
{
    // The line is recorded before any check, so a rejected Create still shows up in the log.
    Record("Create %d %d %d %d", nWidth, nHeight, nBitsPerPixel, bFullscreen);
    if (nWidth <= 0 || nHeight <= 0) return 0;
    CreateBase(pViewport, nPNT1Count, nPCT2Count, nPRC2T1Count, pLog);
    // Adds six modes to the base mode list: each of the three sizes in both formats, with a third
    // field of 0.
    static const unsigned int s_aSizes[3][2] = {{640, 480}, {800, 600}, {1024, 768}};
    for (const unsigned int* pSize : s_aSizes) {
        for (unsigned int nFormat :
             {static_cast<unsigned int>(FMT_R5G6B5), static_cast<unsigned int>(FMT_X8R8G8B8)}) {
            CDisplayMode mode = {pSize[0], pSize[1], 0, nFormat};
            m_pModeList->Add(mode);
        }
    }
    // If this fails, m_bCreated is still 0, so Destroy normally takes its early path and records
    // nothing.
    if (!SetMode(nWidth, nHeight, nBitsPerPixel, bFullscreen, nMultiSampleType, bVSync,
                 bLockableBackBuffer)) {
        Destroy();
        return 0;
    }
    // The states are reset first and the samplers after, so the linear filters and coordinate set
    // 0 overwrite those four defaults on every stage.
    SetDefaultStates();
    SetDefaultSamplers();
    // The device counts as created before the shared buffers are built, so it stays created even
    // if CreateSharedBuffers returns 0.
    m_bCreated = 1;
    return CreateSharedBuffers();
}

// The mode record as a real device fills it: full screen needs the size in
// the back-buffer format of the depth, else falls back to 640 x 480.
int CRenderDeviceRecording::SetMode(int nWidth, int nHeight, int nBitsPerPixel, int bFullscreen,
                                    int nMultiSampleType, int bVSync, int bLockable)
{
    // The final 0 is the depth-stencil format, which is filled in below once the depth is known.
    m_mode = {nWidth, nHeight, nBitsPerPixel, bFullscreen, nMultiSampleType, bVSync, bLockable, 0};
    if (bFullscreen) {
        std::vector<CDisplayMode> aList(m_pModeList->begin(), m_pModeList->end());
        const SGLModeChoice choice = gldisplay::ChooseFullscreenMode(aList, nWidth, nHeight, nBitsPerPixel);
        // When no mode is found, m_mode already holds the requested values, because it was
        // assigned above.
        if (!choice.bFound) return 0;
        m_mode.nWidth = choice.nWidth;
        m_mode.nHeight = choice.nHeight;
        m_mode.nBitsPerPixel = choice.nBitsPerPixel;
    }
    // Only a 16-bit depth gets D16; 24 or 32 bits, for example, get D24S8.
    m_mode.nDepthStencilFormat = m_mode.nBitsPerPixel == 16 ? FMT_D16 : FMT_D24S8;
    // The view rectangle covers the whole chosen mode, with a depth range from 0 to 1.
    m_viewRect = {
        0,    0,   static_cast<unsigned int>(m_mode.nWidth), static_cast<unsigned int>(m_mode.nHeight),
        0.0f, 1.0f};
    return 1;
}

// Creation and every mode change set linear filters and coordinate set 0 on all stages.
void CRenderDeviceRecording::SetDefaultSamplers()
{
    for (int nStage = 0; nStage < MAX_TEXTURE_STAGES; ++nStage) {
        m_aTextureStates[nStage][TS_MINFILTER] = FILTER_LINEAR;
        m_aTextureStates[nStage][TS_MAGFILTER] = FILTER_LINEAR;
        m_aTextureStates[nStage][TS_MIPFILTER] = FILTER_LINEAR;
        m_aTextureStates[nStage][TS_TEXCOORDINDEX] = 0;
    }
}

int CRenderDeviceRecording::Destroy()
{
    // A device that was never created and holds no resources skips the log, so destroying it adds
    // no "Destroy" line.
    if (!m_bCreated && m_vertexBuffers.Entries().empty() && m_indexBuffers.Entries().empty() &&
        m_textures.Entries().empty()) {
        return CRenderDevice::Destroy();
    }
    Record("Destroy");
    CRenderDevice::Destroy();
    m_vertexBuffers.Clear();
    m_indexBuffers.Clear();
    m_textures.Clear();
    // The bindings are dropped because the table entries they referred to are gone.
    m_pStream0 = nullptr;
    m_pIndices = nullptr;
    for (CTexture2D*& pTexture : m_apTextures)
        pTexture = nullptr;
    m_bCreated = 0;
    return 1;
}

int CRenderDeviceRecording::SetDisplayMode(int nWidth, int nHeight, int nBitsPerPixel, int bFullscreen,
                                           int nMultiSampleType, int bVSync)
{
    Record("SetDisplayMode %d %d %d %d", nWidth, nHeight, nBitsPerPixel, bFullscreen);
    // Fails unless Create has succeeded.
    if (!m_bCreated || nWidth <= 0 || nHeight <= 0) return 0;
    // Keeps the lockable-back-buffer choice made at Create.
    if (!SetMode(nWidth, nHeight, nBitsPerPixel, bFullscreen, nMultiSampleType, bVSync,
                 m_mode.bLockableBackBuffer))
        return 0;
    // If the rebuild fails, the mode has already changed but the samplers are not reset.
    if (!CreateSharedBuffers()) return 0;
    SetDefaultSamplers();
    return 1;
}

int CRenderDeviceRecording::CheckDevice()
{
    Record("CheckDevice");
    // A result of -1 rebuilds the shared buffers on every call, and the call still returns -1
    // until the result is changed.
    if (m_nCheckResult == -1 && m_bCreated) CreateSharedBuffers();
    return m_nCheckResult;
}

int CRenderDeviceRecording::BeginScene()
{
    Record("BeginScene");
    // A nested BeginScene fails and leaves the scene flag as it is; EndScene below works the same
    // way in reverse.
    if (m_bInScene) return 0;
    m_bInScene = 1;
    return 1;
}

int CRenderDeviceRecording::EndScene()
{
    Record("EndScene");
    if (!m_bInScene) return 0;
    m_bInScene = 0;
    return 1;
}

int CRenderDeviceRecording::Present()
{
    // The frame is counted before the line is recorded; Present never fails.
    CountFrame();
    Record("Present");
    return 1;
}

int CRenderDeviceRecording::Clear(unsigned int nFlags, uint32_t nColor, float fDepth, unsigned int nStencil)
{
    // The colour is logged as eight hex digits and the depth with %g, for example "Clear 3
    // FF000000 1 0".
    Record("Clear %u %08X %g %u", nFlags, nColor, static_cast<double>(fDepth), nStencil);
    return 1;
}

int CRenderDeviceRecording::SetTransform(int nKind, const CMatrix& matrix)
{
    Record("SetTransform %d", nKind);
    return StoreTransform(nKind, matrix);
}

// ---------------------------------------------------------------------------
// Resources
// ---------------------------------------------------------------------------

int CRenderDeviceRecording::TakeCreateFailure()
{
    // Each call uses up one injected failure. Callers test this last in their conditions, so a
    // call with bad arguments does not use one up.
    if (m_nFailCreates <= 0) return 0;
    --m_nFailCreates;
    return 1;
}

int CRenderDeviceRecording::AddBuffer(CHandleTable<SBuffer>& table, void* pOwner, uint8_t* pData, int nSize)
{
    // The owner's CPU copy is the buffer: it exists before the handle is asked for.
    if (!pData || nSize <= 0) return 0;
    SBuffer* pEntry = nullptr;
    // Reserve returns the new handle and a pointer to its entry; 0 is what callers get when the
    // creation fails.
    const int nHandle = table.Reserve(&pEntry);
    pEntry->pOwner = pOwner;
    pEntry->pData = pData;
    pEntry->nSize = nSize;
    return nHandle;
}

int CRenderDeviceRecording::LockBuffer(CHandleTable<SBuffer>& table, int nHandle, int nOffset, int nSize,
                                       void** ppData)
{
    SBuffer* pEntry = table.Find(nHandle);
    if (!pEntry || !ppData) return 0;
    // The sum is computed in 64 bits so offset plus size cannot overflow int. A zero-size lock
    // exactly at the end passes: offset 64, size 0 on a 64-byte buffer.
    if (nOffset < 0 || nSize < 0 || static_cast<int64_t>(nOffset) + nSize > pEntry->nSize) return 0;
    pEntry->bLocked = 1;
    *ppData = pEntry->pData + nOffset;
    return 1;
}

int CRenderDeviceRecording::UnlockBuffer(CHandleTable<SBuffer>& table, int nHandle)
{
    SBuffer* pEntry = table.Find(nHandle);
    if (!pEntry) return 0;
    // Unlocking a buffer that is not locked also succeeds.
    pEntry->bLocked = 0;
    return 1;
}

int CRenderDeviceRecording::CreateVertexBuffer(int nSize, unsigned int nUsage, unsigned int nFormat,
                                               int nPool, CVertexBuffer* pOwner)
{
    Record("CreateVertexBuffer %d %u %u %d", nSize, nUsage, nFormat, nPool);
    // The owner's copy must hold at least nSize bytes, because locks and draws address that copy
    // up to nSize.
    if (!pOwner || nSize <= 0 || nFormat == 0 || pOwner->GetSize() < nSize || TakeCreateFailure()) return 0;
    return AddBuffer(m_vertexBuffers, pOwner, pOwner->GetData(), nSize);
}

int CRenderDeviceRecording::LockVertexBuffer(int nHandle, int nOffset, int nSize, void** ppData,
                                             unsigned int nFlags)
{
    Record("LockVertexBuffer %d %d %d %u", nHandle, nOffset, nSize, nFlags);
    return LockBuffer(m_vertexBuffers, nHandle, nOffset, nSize, ppData);
}

int CRenderDeviceRecording::UnlockVertexBuffer(int nHandle)
{
    Record("UnlockVertexBuffer %d", nHandle);
    return UnlockBuffer(m_vertexBuffers, nHandle);
}

int CRenderDeviceRecording::ReleaseVertexBuffer(int nHandle)
{
    Record("ReleaseVertexBuffer %d", nHandle);
    SBuffer* pEntry = m_vertexBuffers.Find(nHandle);
    // The stream-0 binding is cleared so that no later draw reads through a released handle. When
    // the handle is unknown, the result of Free is returned as it is.
    if (pEntry && m_pStream0 == pEntry->pOwner) m_pStream0 = nullptr;
    return m_vertexBuffers.Free(nHandle);
}

int CRenderDeviceRecording::CreateIndexBuffer(int nSize, unsigned int nUsage, int nFormat, int nPool,
                                              CIndexBuffer* pOwner)
{
    Record("CreateIndexBuffer %d %u %d %d", nSize, nUsage, nFormat, nPool);
    // Only the 16-bit and 32-bit index formats are accepted.
    if (!pOwner || nSize <= 0 || (nFormat != FMT_INDEX16 && nFormat != FMT_INDEX32) ||
        pOwner->GetSize() < nSize || TakeCreateFailure())
        return 0;
    return AddBuffer(m_indexBuffers, pOwner, pOwner->GetData(), nSize);
}

int CRenderDeviceRecording::LockIndexBuffer(int nHandle, int nOffset, int nSize, void** ppData,
                                            unsigned int nFlags)
{
    Record("LockIndexBuffer %d %d %d %u", nHandle, nOffset, nSize, nFlags);
    return LockBuffer(m_indexBuffers, nHandle, nOffset, nSize, ppData);
}

int CRenderDeviceRecording::UnlockIndexBuffer(int nHandle)
{
    Record("UnlockIndexBuffer %d", nHandle);
    return UnlockBuffer(m_indexBuffers, nHandle);
}

int CRenderDeviceRecording::ReleaseIndexBuffer(int nHandle)
{
    Record("ReleaseIndexBuffer %d", nHandle);
    SBuffer* pEntry = m_indexBuffers.Find(nHandle);
    if (pEntry && m_pIndices == pEntry->pOwner) m_pIndices = nullptr;
    return m_indexBuffers.Free(nHandle);
}

int CRenderDeviceRecording::CreateTexture(int nWidth, int nHeight, int nLevels, unsigned int nUsage,
                                          int nFormat, int nPool, CTexture2D* pOwner)
{
    Record("CreateTexture %d %d %d %u %d %d", nWidth, nHeight, nLevels, nUsage, nFormat, nPool);
    // The texture starts unloaded with no levels or size; UploadTexture fills those in.
    if (!pOwner || nWidth <= 0 || nHeight <= 0 || nFormat == 0 || TakeCreateFailure()) return 0;
    STexture* pEntry = nullptr;
    const int nHandle = m_textures.Reserve(&pEntry);
    pEntry->pOwner = pOwner;
    return nHandle;
}

const CRenderDeviceRecording::STexture* CRenderDeviceRecording::GetTextureEntry(int nHandle) const
{
    return m_textures.Find(nHandle);
}

int CRenderDeviceRecording::ReleaseTexture(int nHandle)
{
    Record("ReleaseTexture %d", nHandle);
    STexture* pEntry = m_textures.Find(nHandle);
    if (!pEntry) return 0;
    // The texture is unbound from every stage it is bound to, not only the first.
    for (CTexture2D*& pBound : m_apTextures) {
        if (pBound == pEntry->pOwner) pBound = nullptr;
    }
    return m_textures.Free(nHandle);
}

int CRenderDeviceRecording::UploadTexture(int nHandle, int nWidth, int nHeight, int nLevels,
                                          unsigned int nUsage, int nFormat, int nPool, const void* pPixels)
{
    Record("UploadTexture %d %d %d %d %u %d %d", nHandle, nWidth, nHeight, nLevels, nUsage, nFormat, nPool);
    STexture* pEntry = m_textures.Find(nHandle);
    if (!pEntry || !pPixels) return 0;
    // The level count and size follow the rule the real device uploads by.
    if (!glmip::IsPowerOfTwo(nWidth) || !glmip::IsPowerOfTwo(nHeight) || nLevels < 0) return 0;
    STexture& entry = *pEntry;
    entry.nLevels = glmip::CountLevels(nWidth, nHeight, nLevels);
    // nSize and nLevels describe only the latest upload, while nUploads keeps the total count.
    entry.nSize = glmip::ChainSize(nWidth, nHeight, entry.nLevels);
    entry.bLoaded = 1;
    entry.nLastUse = GetFrameNumber();
    ++entry.nUploads;
    return 1;
}

int CRenderDeviceRecording::EvictTexture(int nHandle)
{
    STexture* pEntry = m_textures.Find(nHandle);
    if (!pEntry) return 0;
    // Eviction keeps nUploads, nLevels and nSize, so a test can compare them before and after the
    // next bind.
    pEntry->bLoaded = 0;
    return 1;
}

// ---------------------------------------------------------------------------
// Bindings and states
// ---------------------------------------------------------------------------

int CRenderDeviceRecording::SetVertexBuffer(int nStream, CVertexBuffer* pBuffer, int nOffset)
{
    Record("SetVertexBuffer %d %d %d", nStream, pBuffer ? pBuffer->GetHandle() : 0, nOffset);
    // Streams other than 0 are logged and reported as success but change nothing.
    if (nStream != 0) return 1;
    // Only buffers with a live handle can be bound; binding null unbinds and resets the offset to
    // 0.
    if (pBuffer && !m_vertexBuffers.Find(pBuffer->GetHandle())) return 0;
    m_pStream0 = pBuffer;
    m_nStream0Offset = pBuffer ? nOffset : 0;
    return 1;
}

int CRenderDeviceRecording::SetIndexBuffer(CIndexBuffer* pBuffer)
{
    Record("SetIndexBuffer %d", pBuffer ? pBuffer->GetHandle() : 0);
    if (pBuffer && !m_indexBuffers.Find(pBuffer->GetHandle())) return 0;
    m_pIndices = pBuffer;
    return 1;
}

int CRenderDeviceRecording::SetTexture(int nStage, CTexture2D* pTexture)
{
    Record("SetTexture %d %d", nStage, pTexture ? pTexture->GetHandle() : 0);
    if (nStage < 0 || nStage >= MAX_TEXTURE_STAGES) return 0;
    if (!pTexture) {
        m_apTextures[nStage] = nullptr;
        return 1;
    }
    STexture* pEntry = m_textures.Find(pTexture->GetHandle());
    // Checking the owner rejects a stale handle whose table slot has since been reused by a
    // different texture.
    if (!pEntry || pEntry->pOwner != pTexture) return 0;
    STexture& entry = *pEntry;
    // An evicted or never uploaded texture is uploaded from its pixel copy first.
    if (!entry.bLoaded) pTexture->Upload(1);
    // Every bind refreshes the last-use frame, loaded or not.
    entry.nLastUse = GetFrameNumber();
    m_apTextures[nStage] = pTexture;
    return 1;
}

int CRenderDeviceRecording::SetTextureLOD(int nLevel)
{
    Record("SetTextureLOD %d", nLevel);
    StoreTextureLOD(nLevel);
    return 1;
}

int CRenderDeviceRecording::SetRenderState(int nState, uint32_t nValue)
{
    Record("SetRenderState %d %u", nState, nValue);
    // States from RS_WRAP0 to RS_CLIPPING, and states out of range, are logged and report success
    // but are not stored.
    if (nState < 0 || nState >= RS_COUNT || (nState >= RS_WRAP0 && nState <= RS_CLIPPING)) return 1;
    m_aRenderStates[nState] = nValue;
    return 1;
}

int CRenderDeviceRecording::SetTextureState(int nStage, int nState, uint32_t nValue)
{
    Record("SetTextureState %d %d %u", nStage, nState, nValue);
    // Out-of-range stages or states also report success without storing anything.
    if (nStage < 0 || nStage >= MAX_TEXTURE_STAGES || nState < 0 || nState >= TS_COUNT) return 1;
    m_aTextureStates[nStage][nState] = nValue;
    return 1;
}

uint32_t CRenderDeviceRecording::GetTextureState(int nStage, int nState) const
{
    if (nStage < 0 || nStage >= MAX_TEXTURE_STAGES || nState < 0 || nState >= TS_COUNT) return 0;
    return m_aTextureStates[nStage][nState];
}

CTexture2D* CRenderDeviceRecording::GetBoundTexture(int nStage) const
{
    return nStage >= 0 && nStage < MAX_TEXTURE_STAGES ? m_apTextures[nStage] : nullptr;
}

int CRenderDeviceRecording::SetMaterial(const CRenderMaterial* pMaterial)
{
    Record("SetMaterial");
    if (!pMaterial) return 0;
    m_material = *pMaterial;
    return 1;
}

int CRenderDeviceRecording::SetViewport(const CRenderViewport* pViewport)
{
    // A null viewport returns before Record, so, unlike the other setters, a rejected call leaves
    // no line.
    if (!pViewport) return 0;
    Record("SetViewport %u %u %u %u", pViewport->X, pViewport->Y, pViewport->Width, pViewport->Height);
    StoreViewport(*pViewport);
    return 1;
}

int CRenderDeviceRecording::SetLight(int nIndex, const CRenderLight* pLight)
{
    Record("SetLight %d", nIndex);
    // A light type outside the table is refused, as the real device does.
    if (pLight && (pLight->nType < LIGHT_POINT || pLight->nType > LIGHT_DIRECTIONAL)) return 0;
    return StoreLight(nIndex, pLight);
}

int CRenderDeviceRecording::LightEnable(int nIndex, int bEnable)
{
    Record("LightEnable %d %d", nIndex, bEnable);
    return StoreLightEnable(nIndex, bEnable);
}

// ---------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------

void CRenderDeviceRecording::FillDrawState(SDraw* pDraw) const
{
    // Requires a bound stream 0; both draw methods check for it before calling this.
    pDraw->nFormat = m_pStream0->GetFormat();
    pDraw->nVertexSize = m_pStream0->GetVertexSize();
    for (int i = 0; i < MAX_TEXTURE_STAGES; ++i)
        pDraw->apTextures[i] = m_apTextures[i];
    pDraw->world = GetStoredTransform(TRANSFORM_WORLD);
    // Every render state is copied, so a test can see the states exactly as they were at this
    // draw.
    std::memcpy(pDraw->aRenderStates, m_aRenderStates, sizeof(m_aRenderStates));
}

int CRenderDeviceRecording::CopyVertices(int nFirst, int nCount, SDraw* pDraw) const
{
    const int nVertexSize = m_pStream0->GetVertexSize();
    // The stream offset is in bytes. For example, offset 16, vertex size 32, first 2 and count 3
    // give start 80 and 96 bytes, so the buffer must hold at least 176.
    const int64_t nStart =
        static_cast<int64_t>(m_nStream0Offset) + static_cast<int64_t>(nFirst) * nVertexSize;
    const int64_t nBytes = static_cast<int64_t>(nCount) * nVertexSize;
    if (nFirst < 0 || nCount < 0 || nStart + nBytes > m_pStream0->GetSize()) return 0;
    const uint8_t* pSource = m_pStream0->GetData() + nStart;
    // The bytes are appended, so the indexed draw can build its vertex list one vertex at a time.
    pDraw->aVertices.insert(pDraw->aVertices.end(), pSource, pSource + nBytes);
    return 1;
}

int CRenderDeviceRecording::DrawPrimitive(int nType, int nStartVertex, int nPrimitiveCount)
{
    Record("DrawPrimitive %d %d %d", nType, nStartVertex, nPrimitiveCount);
    const int nVertices = GetPrimitiveVertexCount(nType, nPrimitiveCount);
    if (!m_pStream0 || nPrimitiveCount <= 0 || nVertices <= 0) return 0;
    SDraw draw;
    draw.nType = nType;
    draw.nPrimitiveCount = nPrimitiveCount;
    FillDrawState(&draw);
    // A draw that reads past the buffer fails and nothing is captured.
    if (!CopyVertices(nStartVertex, nVertices, &draw)) return 0;
    m_aDraws.push_back(std::move(draw));
    return 1;
}

int CRenderDeviceRecording::DrawIndexedPrimitive(int nType, int nBaseVertex, int nMinIndex, int nVertexCount,
                                                 int nStartIndex, int nPrimitiveCount)
{
    Record("DrawIndexedPrimitive %d %d %d %d %d %d", nType, nBaseVertex, nMinIndex, nVertexCount, nStartIndex,
           nPrimitiveCount);
    const int nIndices = GetPrimitiveVertexCount(nType, nPrimitiveCount);
    if (!m_pStream0 || !m_pIndices || nPrimitiveCount <= 0 || nIndices <= 0 || nStartIndex < 0) return 0;
    // Only the index range is checked here; nMinIndex and nVertexCount are logged but not used.
    if (static_cast<int64_t>(nStartIndex) + nIndices > m_pIndices->GetIndexCount()) return 0;
    SDraw draw;
    draw.nType = nType;
    draw.bIndexed = 1;
    draw.nPrimitiveCount = nPrimitiveCount;
    FillDrawState(&draw);
    const uint8_t* pIndexData = m_pIndices->GetData();
    // Any index format other than FMT_INDEX32 is read as 16-bit.
    const int b32 = m_pIndices->GetFormat() == FMT_INDEX32;
    for (int i = 0; i < nIndices; ++i) {
        const size_t nAt = static_cast<size_t>(nStartIndex + i);
        uint32_t nIndex = 0;
        if (b32) {
            // memcpy avoids a misaligned read, and the value is taken in the machine's own byte
            // order.
            std::memcpy(&nIndex, pIndexData + nAt * 4, 4);
        } else {
            uint16_t n16 = 0;
            std::memcpy(&n16, pIndexData + nAt * 2, 2);
            nIndex = n16;
        }
        // Each index copies one vertex from nBaseVertex plus the index. A single index out of
        // range fails the whole draw, and nothing is captured.
        if (!CopyVertices(nBaseVertex + static_cast<int>(nIndex), 1, &draw)) return 0;
    }
    m_aDraws.push_back(std::move(draw));
    return 1;
}

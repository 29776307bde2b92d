#include "graphics/CRenderDeviceRecording.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "graphics/CIndexBuffer.h"
#include "graphics/CTexture2D.h"
#include "graphics/CVertexBuffer.h"
#include "graphics/GLMipChain.h"

namespace {

uint32_t FloatBits(float f)
{
    uint32_t n;
    std::memcpy(&n, &f, sizeof(n));
    return n;
}

int VerticesOf(int nType, int nPrimitives)
{
    switch (nType) {
    case PT_POINTLIST:
        return nPrimitives;
    case PT_LINELIST:
        return nPrimitives * 2;
    case PT_LINESTRIP:
        return nPrimitives + 1;
    case PT_TRIANGLELIST:
        return nPrimitives * 3;
    case PT_TRIANGLESTRIP:
    case PT_TRIANGLEFAN:
        return nPrimitives + 2;
    default:
        return 0;
    }
}

} // namespace

CRenderDeviceRecording::CRenderDeviceRecording()
{
    SetDefaultStates();
}

CRenderDeviceRecording::~CRenderDeviceRecording()
{
    Destroy();
}

void CRenderDeviceRecording::Record(const char* pszFormat, ...)
{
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
        if (call.compare(0, nLength, pszOperation) == 0 && (call.size() == nLength || call[nLength] == ' '))
            ++nCount;
    }
    return nCount;
}

void CRenderDeviceRecording::ClearRecord()
{
    m_aCalls.clear();
    m_aDraws.clear();
}

// The states a freshly created device has.
void CRenderDeviceRecording::SetDefaultStates()
{
    uint32_t* rs = m_aRenderStates;
    std::memset(m_aRenderStates, 0, sizeof(m_aRenderStates));
    rs[RS_ZENABLE] = DEPTH_ON;
    rs[RS_FILLMODE] = FILL_SOLID;
    rs[RS_SHADEMODE] = SHADE_GOURAUD;
    rs[RS_ZWRITEENABLE] = 1;
    rs[RS_LASTPIXEL] = 1;
    rs[RS_SRCBLEND] = BLEND_ONE;
    rs[RS_DESTBLEND] = BLEND_ZERO;
    rs[RS_CULLMODE] = CULL_CCW;
    rs[RS_ZFUNC] = CMP_LESSEQUAL;
    rs[RS_ALPHAFUNC] = CMP_ALWAYS;
    rs[RS_FOGEND] = FloatBits(1.0f);
    rs[RS_FOGDENSITY] = FloatBits(1.0f);
    rs[RS_STENCILFUNC] = CMP_ALWAYS;
    rs[RS_STENCILMASK] = 0xFFFFFFFFu;
    rs[RS_STENCILWRITEMASK] = 0xFFFFFFFFu;
    rs[RS_TEXTUREFACTOR] = 0xFFFFFFFFu;
    rs[RS_LIGHTING] = 1;
    for (int nStage = 0; nStage < MAX_TEXTURE_STAGES; ++nStage) {
        uint32_t* ts = m_aTextureStates[nStage];
        std::memset(ts, 0, sizeof(m_aTextureStates[nStage]));
        ts[TS_COLOROP] = nStage == 0 ? TOP_MODULATE : TOP_DISABLE;
        ts[TS_COLORARG1] = TA_TEXTURE;
        ts[TS_COLORARG2] = TA_CURRENT;
        ts[TS_ALPHAOP] = nStage == 0 ? TOP_SELECTARG1 : TOP_DISABLE;
        ts[TS_ALPHAARG1] = TA_TEXTURE;
        ts[TS_ALPHAARG2] = TA_CURRENT;
        ts[TS_TEXCOORDINDEX] = static_cast<uint32_t>(nStage);
        ts[TS_MAGFILTER] = FILTER_POINT;
        ts[TS_MINFILTER] = FILTER_POINT;
        ts[TS_MAXANISOTROPY] = 1;
        ts[TS_COLORARG0] = TA_CURRENT;
        ts[TS_ALPHAARG0] = TA_CURRENT;
        ts[TS_RESULTARG] = TA_CURRENT;
    }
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
    Record("Create %d %d %d %d", nWidth, nHeight, nBitsPerPixel, bFullscreen);
    if (nWidth <= 0 || nHeight <= 0) return 0;
    CreateBase(pViewport, nPNT1Count, nPCT2Count, nPRC2T1Count, pLog);
    static const unsigned int s_aSizes[3][2] = {{640, 480}, {800, 600}, {1024, 768}};
    for (const unsigned int* pSize : s_aSizes) {
        for (unsigned int nFormat :
             {static_cast<unsigned int>(FMT_R5G6B5), static_cast<unsigned int>(FMT_X8R8G8B8)}) {
            CDisplayMode mode = {pSize[0], pSize[1], 0, nFormat};
            m_pModeList->Add(mode);
        }
    }
    m_mode = {nWidth,           nHeight, nBitsPerPixel,       bFullscreen,
              nMultiSampleType, bVSync,  bLockableBackBuffer, nBitsPerPixel == 16 ? FMT_D16 : FMT_D24S8};
    m_viewRect = {0, 0, static_cast<unsigned int>(nWidth), static_cast<unsigned int>(nHeight), 0.0f, 1.0f};
    SetDefaultStates();
    for (int nStage = 0; nStage < MAX_TEXTURE_STAGES; ++nStage) {
        m_aTextureStates[nStage][TS_MINFILTER] = FILTER_LINEAR;
        m_aTextureStates[nStage][TS_MAGFILTER] = FILTER_LINEAR;
        m_aTextureStates[nStage][TS_MIPFILTER] = FILTER_LINEAR;
        m_aTextureStates[nStage][TS_TEXCOORDINDEX] = 0;
    }
    m_bCreated = 1;
    return CreateSharedBuffers();
}

int CRenderDeviceRecording::Destroy()
{
    if (!m_bCreated && m_aVertexBuffers.empty() && m_aIndexBuffers.empty() && m_aTextures.empty()) {
        return CRenderDevice::Destroy();
    }
    Record("Destroy");
    CRenderDevice::Destroy();
    m_aVertexBuffers.clear();
    m_aFreeVertexBuffers.clear();
    m_aIndexBuffers.clear();
    m_aFreeIndexBuffers.clear();
    m_aTextures.clear();
    m_aFreeTextures.clear();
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
    if (!m_bCreated || nWidth <= 0 || nHeight <= 0) return 0;
    m_mode.nWidth = nWidth;
    m_mode.nHeight = nHeight;
    m_mode.nBitsPerPixel = nBitsPerPixel;
    m_mode.bFullscreen = bFullscreen;
    m_mode.nMultiSampleType = nMultiSampleType;
    m_mode.bVSync = bVSync;
    m_mode.nDepthStencilFormat = nBitsPerPixel == 16 ? FMT_D16 : FMT_D24S8;
    m_viewRect = {0, 0, static_cast<unsigned int>(nWidth), static_cast<unsigned int>(nHeight), 0.0f, 1.0f};
    return CreateSharedBuffers();
}

int CRenderDeviceRecording::CheckDevice()
{
    Record("CheckDevice");
    if (m_nCheckResult == -1 && m_bCreated) CreateSharedBuffers();
    return m_nCheckResult;
}

int CRenderDeviceRecording::BeginScene()
{
    Record("BeginScene");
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
    CountFrame();
    Record("Present");
    return 1;
}

int CRenderDeviceRecording::Clear(unsigned int nFlags, uint32_t nColor, float fDepth, unsigned int nStencil)
{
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
    if (m_nFailCreates <= 0) return 0;
    --m_nFailCreates;
    return 1;
}

int CRenderDeviceRecording::AllocateSlot(std::vector<SBuffer>& table, std::vector<int>& freeList,
                                         void* pOwner)
{
    int nIndex;
    if (!freeList.empty()) {
        nIndex = freeList.back();
        freeList.pop_back();
    } else {
        nIndex = static_cast<int>(table.size());
        table.emplace_back();
    }
    table[static_cast<size_t>(nIndex)] = SBuffer();
    table[static_cast<size_t>(nIndex)].pOwner = pOwner;
    table[static_cast<size_t>(nIndex)].bInUse = 1;
    return nIndex + 1;
}

CRenderDeviceRecording::SBuffer* CRenderDeviceRecording::FindBuffer(std::vector<SBuffer>& table, int nHandle)
{
    if (nHandle <= 0 || nHandle > static_cast<int>(table.size())) return nullptr;
    SBuffer* pEntry = &table[static_cast<size_t>(nHandle - 1)];
    return pEntry->bInUse ? pEntry : nullptr;
}

int CRenderDeviceRecording::CreateVertexBuffer(int nSize, unsigned int nUsage, unsigned int nFormat,
                                               int nPool, CVertexBuffer* pOwner)
{
    Record("CreateVertexBuffer %d %u %u %d", nSize, nUsage, nFormat, nPool);
    if (!pOwner || nSize <= 0 || nFormat == 0 || TakeCreateFailure()) return 0;
    return AllocateSlot(m_aVertexBuffers, m_aFreeVertexBuffers, pOwner);
}

int CRenderDeviceRecording::LockVertexBuffer(int nHandle, int nOffset, int nSize, void** ppData,
                                             unsigned int nFlags)
{
    Record("LockVertexBuffer %d %d %d %u", nHandle, nOffset, nSize, nFlags);
    SBuffer* pEntry = FindBuffer(m_aVertexBuffers, nHandle);
    if (!pEntry || !ppData) return 0;
    CVertexBuffer* pOwner = static_cast<CVertexBuffer*>(pEntry->pOwner);
    if (nOffset < 0 || nSize < 0 || static_cast<int64_t>(nOffset) + nSize > pOwner->GetSize()) return 0;
    pEntry->bLocked = 1;
    *ppData = pOwner->GetData() + nOffset;
    return 1;
}

int CRenderDeviceRecording::UnlockVertexBuffer(int nHandle)
{
    Record("UnlockVertexBuffer %d", nHandle);
    SBuffer* pEntry = FindBuffer(m_aVertexBuffers, nHandle);
    if (!pEntry) return 0;
    pEntry->bLocked = 0;
    return 1;
}

int CRenderDeviceRecording::ReleaseVertexBuffer(int nHandle)
{
    Record("ReleaseVertexBuffer %d", nHandle);
    SBuffer* pEntry = FindBuffer(m_aVertexBuffers, nHandle);
    if (!pEntry) return 0;
    if (m_pStream0 == pEntry->pOwner) m_pStream0 = nullptr;
    *pEntry = SBuffer();
    m_aFreeVertexBuffers.push_back(nHandle - 1);
    return 1;
}

int CRenderDeviceRecording::CreateIndexBuffer(int nSize, unsigned int nUsage, int nFormat, int nPool,
                                              CIndexBuffer* pOwner)
{
    Record("CreateIndexBuffer %d %u %d %d", nSize, nUsage, nFormat, nPool);
    if (!pOwner || nSize <= 0 || (nFormat != FMT_INDEX16 && nFormat != FMT_INDEX32) || TakeCreateFailure())
        return 0;
    return AllocateSlot(m_aIndexBuffers, m_aFreeIndexBuffers, pOwner);
}

int CRenderDeviceRecording::LockIndexBuffer(int nHandle, int nOffset, int nSize, void** ppData,
                                            unsigned int nFlags)
{
    Record("LockIndexBuffer %d %d %d %u", nHandle, nOffset, nSize, nFlags);
    SBuffer* pEntry = FindBuffer(m_aIndexBuffers, nHandle);
    if (!pEntry || !ppData) return 0;
    CIndexBuffer* pOwner = static_cast<CIndexBuffer*>(pEntry->pOwner);
    if (nOffset < 0 || nSize < 0 || static_cast<int64_t>(nOffset) + nSize > pOwner->GetSize()) return 0;
    pEntry->bLocked = 1;
    *ppData = pOwner->GetData() + nOffset;
    return 1;
}

int CRenderDeviceRecording::UnlockIndexBuffer(int nHandle)
{
    Record("UnlockIndexBuffer %d", nHandle);
    SBuffer* pEntry = FindBuffer(m_aIndexBuffers, nHandle);
    if (!pEntry) return 0;
    pEntry->bLocked = 0;
    return 1;
}

int CRenderDeviceRecording::ReleaseIndexBuffer(int nHandle)
{
    Record("ReleaseIndexBuffer %d", nHandle);
    SBuffer* pEntry = FindBuffer(m_aIndexBuffers, nHandle);
    if (!pEntry) return 0;
    if (m_pIndices == pEntry->pOwner) m_pIndices = nullptr;
    *pEntry = SBuffer();
    m_aFreeIndexBuffers.push_back(nHandle - 1);
    return 1;
}

int CRenderDeviceRecording::CreateTexture(int nWidth, int nHeight, int nLevels, unsigned int nUsage,
                                          int nFormat, int nPool, CTexture2D* pOwner)
{
    Record("CreateTexture %d %d %d %u %d %d", nWidth, nHeight, nLevels, nUsage, nFormat, nPool);
    if (!pOwner || nWidth <= 0 || nHeight <= 0 || nFormat == 0 || TakeCreateFailure()) return 0;
    int nIndex;
    if (!m_aFreeTextures.empty()) {
        nIndex = m_aFreeTextures.back();
        m_aFreeTextures.pop_back();
    } else {
        nIndex = static_cast<int>(m_aTextures.size());
        m_aTextures.emplace_back();
    }
    STexture& entry = m_aTextures[static_cast<size_t>(nIndex)];
    entry = STexture();
    entry.pOwner = pOwner;
    entry.bInUse = 1;
    return nIndex + 1;
}

const CRenderDeviceRecording::STexture* CRenderDeviceRecording::GetTextureEntry(int nHandle) const
{
    if (nHandle <= 0 || nHandle > static_cast<int>(m_aTextures.size())) return nullptr;
    const STexture* pEntry = &m_aTextures[static_cast<size_t>(nHandle - 1)];
    return pEntry->bInUse ? pEntry : nullptr;
}

int CRenderDeviceRecording::ReleaseTexture(int nHandle)
{
    Record("ReleaseTexture %d", nHandle);
    if (!GetTextureEntry(nHandle)) return 0;
    STexture& entry = m_aTextures[static_cast<size_t>(nHandle - 1)];
    for (CTexture2D*& pBound : m_apTextures) {
        if (pBound == entry.pOwner) pBound = nullptr;
    }
    entry = STexture();
    m_aFreeTextures.push_back(nHandle - 1);
    return 1;
}

int CRenderDeviceRecording::UploadTexture(int nHandle, int nWidth, int nHeight, int nLevels,
                                          unsigned int nUsage, int nFormat, int nPool, const void* pPixels)
{
    Record("UploadTexture %d %d %d %d %u %d %d", nHandle, nWidth, nHeight, nLevels, nUsage, nFormat, nPool);
    if (!GetTextureEntry(nHandle) || !pPixels) return 0;
    // The level count and size follow the rule the real device uploads by.
    if (!glmip::IsPowerOfTwo(nWidth) || !glmip::IsPowerOfTwo(nHeight) || nLevels < 0) return 0;
    STexture& entry = m_aTextures[static_cast<size_t>(nHandle - 1)];
    entry.nLevels = glmip::CountLevels(nWidth, nHeight, nLevels);
    entry.nSize = glmip::ChainSize(nWidth, nHeight, entry.nLevels);
    entry.bLoaded = 1;
    entry.nLastUse = GetFrameNumber();
    ++entry.nUploads;
    return 1;
}

int CRenderDeviceRecording::EvictTexture(int nHandle)
{
    if (!GetTextureEntry(nHandle)) return 0;
    m_aTextures[static_cast<size_t>(nHandle - 1)].bLoaded = 0;
    return 1;
}

int CRenderDeviceRecording::GetLiveVertexBuffers() const
{
    int n = 0;
    for (const SBuffer& entry : m_aVertexBuffers)
        n += entry.bInUse;
    return n;
}

int CRenderDeviceRecording::GetLiveIndexBuffers() const
{
    int n = 0;
    for (const SBuffer& entry : m_aIndexBuffers)
        n += entry.bInUse;
    return n;
}

int CRenderDeviceRecording::GetLiveTextures() const
{
    int n = 0;
    for (const STexture& entry : m_aTextures)
        n += entry.bInUse;
    return n;
}

// ---------------------------------------------------------------------------
// Bindings and states
// ---------------------------------------------------------------------------

int CRenderDeviceRecording::SetVertexBuffer(int nStream, CVertexBuffer* pBuffer, int nOffset)
{
    Record("SetVertexBuffer %d %d %d", nStream, pBuffer ? pBuffer->GetHandle() : 0, nOffset);
    if (nStream != 0) return 1;
    if (pBuffer && !FindBuffer(m_aVertexBuffers, pBuffer->GetHandle())) return 0;
    m_pStream0 = pBuffer;
    m_nStream0Offset = pBuffer ? nOffset : 0;
    return 1;
}

int CRenderDeviceRecording::SetIndexBuffer(CIndexBuffer* pBuffer)
{
    Record("SetIndexBuffer %d", pBuffer ? pBuffer->GetHandle() : 0);
    if (pBuffer && !FindBuffer(m_aIndexBuffers, pBuffer->GetHandle())) return 0;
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
    if (!GetTextureEntry(pTexture->GetHandle())) return 0;
    STexture& entry = m_aTextures[static_cast<size_t>(pTexture->GetHandle() - 1)];
    // An evicted or never uploaded texture is uploaded from its pixel copy first.
    if (!entry.bLoaded) pTexture->Upload(1);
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
    if (nState < 0 || nState >= RS_COUNT || (nState >= RS_WRAP0 && nState <= RS_CLIPPING)) return 1;
    m_aRenderStates[nState] = nValue;
    return 1;
}

int CRenderDeviceRecording::SetTextureState(int nStage, int nState, uint32_t nValue)
{
    Record("SetTextureState %d %d %u", nStage, nState, nValue);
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
    if (!pViewport) return 0;
    Record("SetViewport %u %u %u %u", pViewport->X, pViewport->Y, pViewport->Width, pViewport->Height);
    StoreViewport(*pViewport);
    return 1;
}

int CRenderDeviceRecording::SetLight(int nIndex, const CRenderLight* pLight)
{
    Record("SetLight %d", nIndex);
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
    pDraw->nFormat = m_pStream0->GetFormat();
    pDraw->nVertexSize = m_pStream0->GetVertexSize();
    for (int i = 0; i < MAX_TEXTURE_STAGES; ++i)
        pDraw->apTextures[i] = m_apTextures[i];
    pDraw->world = GetStoredTransform(TRANSFORM_WORLD);
    std::memcpy(pDraw->aRenderStates, m_aRenderStates, sizeof(m_aRenderStates));
}

int CRenderDeviceRecording::CopyVertices(int nFirst, int nCount, SDraw* pDraw) const
{
    const int nVertexSize = m_pStream0->GetVertexSize();
    const int64_t nStart =
        static_cast<int64_t>(m_nStream0Offset) + static_cast<int64_t>(nFirst) * nVertexSize;
    const int64_t nBytes = static_cast<int64_t>(nCount) * nVertexSize;
    if (nFirst < 0 || nCount < 0 || nStart + nBytes > m_pStream0->GetSize()) return 0;
    const uint8_t* pSource = m_pStream0->GetData() + nStart;
    pDraw->aVertices.insert(pDraw->aVertices.end(), pSource, pSource + nBytes);
    return 1;
}

int CRenderDeviceRecording::DrawPrimitive(int nType, int nStartVertex, int nPrimitiveCount)
{
    Record("DrawPrimitive %d %d %d", nType, nStartVertex, nPrimitiveCount);
    const int nVertices = VerticesOf(nType, nPrimitiveCount);
    if (!m_pStream0 || nPrimitiveCount <= 0 || nVertices <= 0) return 0;
    SDraw draw;
    draw.nType = nType;
    draw.nPrimitiveCount = nPrimitiveCount;
    FillDrawState(&draw);
    if (!CopyVertices(nStartVertex, nVertices, &draw)) return 0;
    m_aDraws.push_back(std::move(draw));
    return 1;
}

int CRenderDeviceRecording::DrawIndexedPrimitive(int nType, int nBaseVertex, int nMinIndex, int nVertexCount,
                                                 int nStartIndex, int nPrimitiveCount)
{
    Record("DrawIndexedPrimitive %d %d %d %d %d %d", nType, nBaseVertex, nMinIndex, nVertexCount, nStartIndex,
           nPrimitiveCount);
    const int nIndices = VerticesOf(nType, nPrimitiveCount);
    if (!m_pStream0 || !m_pIndices || nPrimitiveCount <= 0 || nIndices <= 0 || nStartIndex < 0) return 0;
    if (static_cast<int64_t>(nStartIndex) + nIndices > m_pIndices->GetIndexCount()) return 0;
    SDraw draw;
    draw.nType = nType;
    draw.bIndexed = 1;
    draw.nPrimitiveCount = nPrimitiveCount;
    FillDrawState(&draw);
    const uint8_t* pIndexData = m_pIndices->GetData();
    const int b32 = m_pIndices->GetFormat() == FMT_INDEX32;
    for (int i = 0; i < nIndices; ++i) {
        const size_t nAt = static_cast<size_t>(nStartIndex + i);
        uint32_t nIndex = 0;
        if (b32) {
            std::memcpy(&nIndex, pIndexData + nAt * 4, 4);
        } else {
            uint16_t n16 = 0;
            std::memcpy(&n16, pIndexData + nAt * 2, 2);
            nIndex = n16;
        }
        if (!CopyVertices(nBaseVertex + static_cast<int>(nIndex), 1, &draw)) return 0;
    }
    m_aDraws.push_back(std::move(draw));
    return 1;
}

#pragma once
// The headless twin of the render device, for tests: no graphics context, no
// window. Buffers live in their owners' CPU copies, textures in their pixel
// copies; the device records every call as a line of text, keeps the current
// render states, texture states, transforms, lights and bindings, and copies
// the vertices (and indices) of every draw call, so that drawing code can be
// checked without a display.
//
// It behaves as a real device does where callers can tell: handles are the
// table index plus one with released indices reused, uploads refuse sides that
// are not powers of two, a draw that reads past its bound buffers fails,
// states 31..39 and unknown states change nothing, and the default states are
// those a freshly created device has.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/CHandleTable.h"
#include "graphics/CRenderDevice.h"

class CRenderDeviceRecording : public CRenderDevice {
public:
    // One draw call as the device saw it.
    struct SDraw {
        int nType = 0; // EPrimitiveType
        int bIndexed = 0;
        int nPrimitiveCount = 0;
        unsigned int nFormat = 0; // format word of the stream-0 buffer
        int nVertexSize = 0;
        // The vertices drawn, in drawing order (indexed draws: resolved
        // through the indices), nVertexSize bytes each.
        std::vector<uint8_t> aVertices;
        CTexture2D* apTextures[MAX_TEXTURE_STAGES] = {};
        CMatrix world;
        uint32_t aRenderStates[RS_COUNT] = {};

        int GetVertexCount() const
        {
            return nVertexSize > 0 ? static_cast<int>(aVertices.size()) / nVertexSize : 0;
        }
        // Vertex i read as the given layout (the caller picks the one of nFormat).
        template <typename T> T Vertex(int i) const
        {
            T v;
            std::memcpy(&v, aVertices.data() + static_cast<size_t>(i) * nVertexSize, sizeof(T));
            return v;
        }
    };

    // A texture table entry.
    struct STexture {
        CTexture2D* pOwner = nullptr;
        int bInUse = 0;
        int bLoaded = 0;   // an upload succeeded
        int nUploads = 0;  // successful uploads
        int nLevels = 0;   // levels of the last upload
        int64_t nSize = 0; // bytes of those levels at 4 per texel
        unsigned int nLastUse = 0;
    };

    CRenderDeviceRecording();
    ~CRenderDeviceRecording() override;

    // Mode list: 640 x 480, 800 x 600 and 1024 x 768, each in R5G6B5 and
    // X8R8G8B8. Full screen picks the mode as the real device does: the size
    // in X8R8G8B8 for 32 bits and R5G6B5 otherwise, else 640 x 480 (recording
    // the format's own depth), else the start fails.
    int Create(CViewport* pViewport, int nWidth, int nHeight, int nBitsPerPixel, int bFullscreen,
               int nMultiSampleType, int bVSync, int nPNT1Count, int nPCT2Count, int nPRC2T1Count,
               CLogFile* pLog, int bLockableBackBuffer) override;
    int Destroy() override;
    int SetDisplayMode(int nWidth, int nHeight, int nBitsPerPixel, int bFullscreen, int nMultiSampleType,
                       int bVSync) override;
    int CheckDevice() override;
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

    // --- What tests look at --------------------------------------------------

    const std::vector<std::string>& GetCalls() const { return m_aCalls; }
    // Number of recorded calls whose line starts with the operation name.
    int CountCalls(const char* pszOperation) const;
    const std::vector<SDraw>& GetDraws() const { return m_aDraws; }
    // Forgets the recorded calls and draws (states and resources stay).
    void ClearRecord();

    uint32_t GetRenderState(int nState) const
    {
        return nState >= 0 && nState < RS_COUNT ? m_aRenderStates[nState] : 0;
    }
    uint32_t GetTextureState(int nStage, int nState) const;
    CTexture2D* GetBoundTexture(int nStage) const;
    CVertexBuffer* GetBoundVertexBuffer() const { return m_pStream0; }
    CIndexBuffer* GetBoundIndexBuffer() const { return m_pIndices; }
    const CRenderMaterial& GetMaterial() const { return m_material; }
    int IsInScene() const { return m_bInScene; }
    // The texture entry of a handle, or null.
    const STexture* GetTextureEntry(int nHandle) const;
    int GetLiveVertexBuffers() const { return m_vertexBuffers.CountInUse(); }
    int GetLiveIndexBuffers() const { return m_indexBuffers.CountInUse(); }
    int GetLiveTextures() const { return m_textures.CountInUse(); }

    // Marks a texture not loaded, as an eviction under a memory budget does;
    // binding it again uploads its pixel copy.
    int EvictTexture(int nHandle);

    // Failure injection: the next n resource creations (any kind) fail.
    void FailNextCreates(int n) { m_nFailCreates = n; }
    // The answer of the next CheckDevice calls (1 by default); -1 also rebuilds
    // the shared buffers as a reset does.
    void SetCheckDeviceResult(int nResult) { m_nCheckResult = nResult; }

private:
    struct SBuffer {
        void* pOwner = nullptr;   // CVertexBuffer or CIndexBuffer
        uint8_t* pData = nullptr; // the owner's CPU copy
        int nSize = 0;
        int bInUse = 0;
        int bLocked = 0;
    };

    void Record(const char* pszFormat, ...);
    void SetDefaultStates();
    void SetDefaultSamplers();
    int SetMode(int nWidth, int nHeight, int nBitsPerPixel, int bFullscreen, int nMultiSampleType, int bVSync,
                int bLockable);
    // A buffer entry over the owner's CPU copy; locks hand out that copy.
    int AddBuffer(CHandleTable<SBuffer>& table, void* pOwner, uint8_t* pData, int nSize);
    int LockBuffer(CHandleTable<SBuffer>& table, int nHandle, int nOffset, int nSize, void** ppData);
    int UnlockBuffer(CHandleTable<SBuffer>& table, int nHandle);
    int TakeCreateFailure();
    // Copies nCount vertices starting at vertex nFirst of the stream-0 buffer; 0 when out of range.
    int CopyVertices(int nFirst, int nCount, SDraw* pDraw) const;
    void FillDrawState(SDraw* pDraw) const;

    std::vector<std::string> m_aCalls;
    std::vector<SDraw> m_aDraws;

    CHandleTable<SBuffer> m_vertexBuffers;
    CHandleTable<SBuffer> m_indexBuffers;
    CHandleTable<STexture> m_textures;

    uint32_t m_aRenderStates[RS_COUNT] = {};
    uint32_t m_aTextureStates[MAX_TEXTURE_STAGES][TS_COUNT] = {};
    CTexture2D* m_apTextures[MAX_TEXTURE_STAGES] = {};
    CVertexBuffer* m_pStream0 = nullptr;
    int m_nStream0Offset = 0;
    CIndexBuffer* m_pIndices = nullptr;
    CRenderMaterial m_material = {};
    int m_bCreated = 0;
    int m_bInScene = 0;
    int m_nFailCreates = 0;
    int m_nCheckResult = 1;
};

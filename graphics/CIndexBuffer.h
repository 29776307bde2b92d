#pragma once
// An index buffer of the render device (16-bit indices for FMT_INDEX16, 32-bit
// for FMT_INDEX32). Like CVertexBuffer it keeps a CPU copy of its bytes that
// Lock hands out (GetData).
#include <cstdint>
#include <vector>

#include "graphics/CRendererResource.h"

class CIndexBuffer : public CRendererResource {
    DECLARE_CLASS()
public:
    CIndexBuffer() = default;
    ~CIndexBuffer() override;

    virtual int GetFormat() const { return m_nFormat; }
    virtual int GetSize() const { return m_nSize; }
    // Size / 2 for FMT_INDEX16, size / 4 otherwise.
    virtual int GetIndexCount() const;
    virtual int GetPool() const { return m_nPool; }
    virtual unsigned int GetUsage() const { return m_nUsage; }
    virtual int GetHandle() const { return m_nHandle; }
    // As CVertexBuffer::Lock.
    virtual int Lock(int nOffset, int nSize, void** ppData, unsigned int nFlags);
    virtual int Unlock();
    // 0 without a device or size, or for a format other than FMT_INDEX16/32.
    virtual int Create(int nSize, int nFormat, int nPool, unsigned int nUsage, CRenderDevice* pDevice);

    void DetachFromDevice() override;

    uint8_t* GetData() { return m_aData.data(); }
    const uint8_t* GetData() const { return m_aData.data(); }

private:
    void ReleaseHandle();

    int m_nFormat = 0;
    int m_nSize = 0;
    unsigned int m_nUsage = 0;
    int m_nPool = 0;
    int m_nHandle = 0;
    std::vector<uint8_t> m_aData;
};

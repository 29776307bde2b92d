#pragma once
// A vertex buffer of the render device. The buffer keeps a CPU copy of its
// bytes for its whole life: Lock answers a pointer into it (every device
// hands out this copy), so reading vertex data back is cheap and a device can
// rebuild its own copy from it at any time (GetData).
#include <cstdint>
#include <vector>

#include "graphics/CRendererResource.h"

class CVertexBuffer : public CRendererResource {
    DECLARE_CLASS()
public:
    CVertexBuffer() = default;
    // Gives the handle back to the device (when one is still attached).
    ~CVertexBuffer() override;

    virtual unsigned int GetFormat() const { return m_nFormat; }
    virtual int GetSize() const { return m_nSize; }
    virtual int GetVertexSize() const { return m_nVertexSize; }
    // Size / vertex size; 0 for a format without a size.
    virtual int GetVertexCount() const { return m_nVertexSize > 0 ? m_nSize / m_nVertexSize : 0; }
    virtual int GetPool() const { return m_nPool; }
    virtual unsigned int GetUsage() const { return m_nUsage; }
    virtual int GetHandle() const { return m_nHandle; }
    // Locks nSize bytes at nOffset (nSize 0: to the end) through the device.
    // 0 without a device or handle, or for a range outside the buffer.
    virtual int Lock(int nOffset, int nSize, void** ppData, unsigned int nFlags);
    virtual int Unlock();
    // Stores the description, allocates the zeroed CPU copy and asks the
    // device for a handle; 0 without a device, size or vertex size.
    virtual int Create(int nSize, unsigned int nFormat, int nPool, unsigned int nUsage,
                       CRenderDevice* pDevice);

    void DetachFromDevice() override;

    // The CPU copy (GetSize bytes).
    uint8_t* GetData() { return m_aData.data(); }
    const uint8_t* GetData() const { return m_aData.data(); }

private:
    void ReleaseHandle();

    unsigned int m_nFormat = 0;
    int m_nSize = 0;
    int m_nVertexSize = 0;
    unsigned int m_nUsage = 0;
    int m_nPool = 0;
    int m_nHandle = 0;
    std::vector<uint8_t> m_aData;
};

/*
 * Wraps a render-device vertex buffer handle together with a zeroed CPU copy of its bytes. Create
 * checks size and format, gives back any old handle, stores the description and asks the device
 * for a new handle. Lock and Unlock pass the handle on to the device, and ReleaseHandle returns
 * the handle when a device is attached.
 */
#include "graphics/CVertexBuffer.h"

#include "graphics/CRenderDevice.h"

IMPLEMENT_CLASS(CVertexBuffer, CRendererResource)

CVertexBuffer::~CVertexBuffer()
{
    ReleaseHandle();
}

void CVertexBuffer::ReleaseHandle()
{
    if (m_pDevice && m_nHandle) m_pDevice->ReleaseVertexBuffer(m_nHandle);
    m_nHandle = 0;
}

int CVertexBuffer::Create(int nSize, unsigned int nFormat, int nPool, unsigned int nUsage,
                          CRenderDevice* pDevice)
{
    if (!pDevice || nSize <= 0) return 0;
    int nVertexSize = CRenderDevice::GetVertexSize(nFormat);
    if (nVertexSize <= 0) return 0;
    // The old handle goes back to its own device before SetDevice can replace that device.
    ReleaseHandle();
    SetDevice(pDevice);
    m_nFormat = nFormat;
    m_nSize = nSize;
    m_nVertexSize = nVertexSize;
    m_nUsage = nUsage;
    m_nPool = nPool;
    m_aData.assign(static_cast<size_t>(nSize), 0);
    m_nHandle = pDevice->CreateVertexBuffer(nSize, nUsage, nFormat, nPool, this);
    if (m_nHandle <= 0) {
        m_nHandle = 0;
        return 0;
    }
    return 1;
}

int CVertexBuffer::Lock(int nOffset, int nSize, void** ppData, unsigned int nFlags)
{
    if (!m_pDevice || !m_nHandle || !ppData) return 0;
    // The 64-bit sum keeps a large offset plus size from wrapping; nSize 0 passes here, so offset
    // 100 with size 0 is accepted on a 100-byte buffer and left to the device.
    if (nOffset < 0 || nSize < 0 || static_cast<int64_t>(nOffset) + nSize > m_nSize) return 0;
    return m_pDevice->LockVertexBuffer(m_nHandle, nOffset, nSize, ppData, nFlags);
}

int CVertexBuffer::Unlock()
{
    if (!m_pDevice || !m_nHandle) return 0;
    return m_pDevice->UnlockVertexBuffer(m_nHandle);
}

void CVertexBuffer::DetachFromDevice()
{
    CRendererResource::DetachFromDevice();
    m_nHandle = 0;
}

/*
 * Wraps a device index buffer by its handle. Create keeps a zero-filled CPU copy of the bytes and
 * registers the buffer with the device. Lock and Unlock go to the device by handle, and the handle
 * is given back on destruction.
 */
#include "graphics/CIndexBuffer.h"

#include "graphics/CRenderDevice.h"

IMPLEMENT_CLASS(CIndexBuffer, CRendererResource)

CIndexBuffer::~CIndexBuffer()
{
    ReleaseHandle();
}

void CIndexBuffer::ReleaseHandle()
{
    if (m_pDevice && m_nHandle) m_pDevice->ReleaseIndexBuffer(m_nHandle);
    m_nHandle = 0;
}

int CIndexBuffer::GetIndexCount() const
{
    // For example, 600 bytes hold 300 indices at FMT_INDEX16 and 150 at FMT_INDEX32.
    return m_nFormat == FMT_INDEX16 ? m_nSize / 2 : m_nSize / 4;
}

int CIndexBuffer::Create(int nSize, int nFormat, int nPool, unsigned int nUsage, CRenderDevice* pDevice)
{
    // Bad arguments are rejected before ReleaseHandle, so the existing buffer is kept.
    if (!pDevice || nSize <= 0) return 0;
    if (nFormat != FMT_INDEX16 && nFormat != FMT_INDEX32) return 0;
    ReleaseHandle();
    SetDevice(pDevice);
    m_nFormat = nFormat;
    m_nSize = nSize;
    m_nUsage = nUsage;
    m_nPool = nPool;
    m_aData.assign(static_cast<size_t>(nSize), 0);
    m_nHandle = pDevice->CreateIndexBuffer(nSize, nUsage, nFormat, nPool, this);
    if (m_nHandle <= 0) {
        m_nHandle = 0;
        return 0;
    }
    return 1;
}

int CIndexBuffer::Lock(int nOffset, int nSize, void** ppData, unsigned int nFlags)
{
    if (!m_pDevice || !m_nHandle || !ppData) return 0;
    // The sum is taken in 64 bits so that a huge offset plus a size cannot wrap to a small int and
    // pass the check.
    if (nOffset < 0 || nSize < 0 || static_cast<int64_t>(nOffset) + nSize > m_nSize) return 0;
    return m_pDevice->LockIndexBuffer(m_nHandle, nOffset, nSize, ppData, nFlags);
}

int CIndexBuffer::Unlock()
{
    if (!m_pDevice || !m_nHandle) return 0;
    return m_pDevice->UnlockIndexBuffer(m_nHandle);
}

void CIndexBuffer::DetachFromDevice()
{
    CRendererResource::DetachFromDevice();
    m_nHandle = 0;
}

/*
 * Keeps the device pointer and the device's registration in step: SetDevice detaches from the old
 * device before attaching to the new one.
 */
#include "graphics/CRendererResource.h"

#include "graphics/CRenderDevice.h"

IMPLEMENT_ABSTRACT_CLASS(CRendererResource, CObject)

CRendererResource::~CRendererResource()
{
    if (m_pDevice) m_pDevice->DetachResource(this);
}

int CRendererResource::GetDevice(CRenderDevice** ppDevice) const
{
    if (!ppDevice) return 0;
    *ppDevice = m_pDevice;
    return 1;
}

int CRendererResource::SetDevice(CRenderDevice* pDevice)
{
    // Setting the same device again neither detaches nor attaches, so the device never sees a
    // duplicate registration.
    if (m_pDevice == pDevice) return pDevice != nullptr;
    if (m_pDevice) m_pDevice->DetachResource(this);
    m_pDevice = pDevice;
    if (m_pDevice) m_pDevice->AttachResource(this);
    return pDevice != nullptr;
}

void CRendererResource::DetachFromDevice()
{
    m_pDevice = nullptr;
}

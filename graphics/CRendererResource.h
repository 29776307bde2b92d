#pragma once
// Base of the engine objects that stand for memory owned by the render
// device (vertex buffers, index buffers, textures). A resource registers with
// its device while it holds a handle; when the device is destroyed it detaches
// every resource (device and handle cleared), so that deleting or releasing a
// resource afterwards does nothing.
#include "core/CObject.h"

class CRenderDevice;

class CRendererResource : public CObject {
    DECLARE_ABSTRACT_CLASS()
public:
    CRendererResource() = default;
    // Unregisters from the device (derived destructors release their handle first).
    ~CRendererResource() override;
    CRendererResource(const CRendererResource&) = delete;
    CRendererResource& operator=(const CRendererResource&) = delete;

    // The owning device into *ppDevice; 0 when ppDevice is missing.
    virtual int GetDevice(CRenderDevice** ppDevice) const;
    // Reserved query; always 0.
    virtual int ReservedQuery() const { return 0; }
    // Stores the device (registering with it); answers whether one is present.
    virtual int SetDevice(CRenderDevice* pDevice);
    // Called by the device as it is destroyed: forget the device and the
    // handle without calling back.
    virtual void DetachFromDevice();

    CRenderDevice* GetRenderDevice() const { return m_pDevice; }

protected:
    CRenderDevice* m_pDevice = nullptr;
};

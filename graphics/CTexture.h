#pragma once
// A thin holder of one texture loaded by file name through the render device.
#include "core/CObject.h"

class CRenderDevice;
class CTexture2D;

class CTexture : public CObject {
    DECLARE_CLASS()
public:
    CTexture() = default;
    ~CTexture() override;
    CTexture(const CTexture&) = delete;
    CTexture& operator=(const CTexture&) = delete;

    // Loads the file through the device's LoadTexture, replacing any texture
    // held; on failure none is held.
    int Load(CRenderDevice* pDevice, const char* pszFileName);
    // Deletes the texture held.
    void Release();
    int GetWidth() const;
    int GetHeight() const;
    CTexture2D* GetTexture2D() const { return m_pTexture; }

private:
    CTexture2D* m_pTexture = nullptr;
};

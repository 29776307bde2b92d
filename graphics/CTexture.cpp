/*
 * Owns one CTexture2D loaded through the device; Load and the destructor go through Release, so a
 * texture is either fully loaded or not held.
 */
#include "graphics/CTexture.h"

#include "graphics/CRenderDevice.h"
#include "graphics/CTexture2D.h"

IMPLEMENT_CLASS(CTexture, CObject)

CTexture::~CTexture()
{
    Release();
}

int CTexture::Load(CRenderDevice* pDevice, const char* pszFileName)
{
    Release();
    if (!pDevice) return 0;
    if (pDevice->LoadTexture(pszFileName, &m_pTexture)) return 1;
    // The device leaves the failed object with the caller.
    Release();
    return 0;
}

void CTexture::Release()
{
    delete m_pTexture;
    m_pTexture = nullptr;
}

int CTexture::GetWidth() const
{
    // With no texture held, both sizes answer 0.
    return m_pTexture ? m_pTexture->GetWidth() : 0;
}

int CTexture::GetHeight() const
{
    return m_pTexture ? m_pTexture->GetHeight() : 0;
}

/*
 * Creates a device texture with a zeroed system-memory pixel copy and hands that copy to the
 * device for upload. Create must succeed first: it sets the device, gets a handle and sizes the
 * copy, and without these Upload and GetPixels answer 0. LoadTGA reads and decodes a file, creates
 * the texture, then takes over the decoded pixels.
 */
#include "graphics/CTexture2D.h"

#include "core/WholeFileRead.h"

#include <utility>

#include "graphics/CRenderDevice.h"
#include "graphics/TgaReader.h"

IMPLEMENT_CLASS(CTexture2D, CRendererResource)

namespace {

// The largest TGA file read: the biggest image plus generous room for
// run-length packets and the identification field.
constexpr long kMaxTgaFileBytes = static_cast<long>(kMaxTextureSide) * kMaxTextureSide * 4 * 2;

} // namespace

CTexture2D::~CTexture2D()
{
    ReleaseHandle();
}

void CTexture2D::ReleaseHandle()
{
    if (m_pDevice && m_nHandle) m_pDevice->ReleaseTexture(m_nHandle);
    m_nHandle = 0;
}

int CTexture2D::Create(int nWidth, int nHeight, int nLevels, int nFormat, int nPool, unsigned int nUsage,
                       CRenderDevice* pDevice)
{
    if (!pDevice) return 0;
    if (nWidth <= 0 || nHeight <= 0 || nWidth > kMaxTextureSide || nHeight > kMaxTextureSide) return 0;
    int nBytes = CRenderDevice::GetFormatBytes(nFormat);
    if (nBytes <= 0 || nLevels < 0) return 0;
    // All checks come first, so a refused request leaves a texture created earlier untouched.
    ReleaseHandle();
    SetDevice(pDevice);
    m_nWidth = nWidth;
    m_nHeight = nHeight;
    m_nLevels = nLevels;
    m_nFormat = nFormat;
    m_nPool = nPool;
    m_nUsage = nUsage;
    m_aPixels.clear();
    m_nHandle = pDevice->CreateTexture(nWidth, nHeight, nLevels, nUsage, nFormat, nPool, this);
    // A handle of 0 or below means failure; storing 0 keeps ReleaseHandle from giving anything
    // back.
    if (m_nHandle <= 0) {
        m_nHandle = 0;
        return 0;
    }
    // Level 0 only: width x height x format bytes, e.g. 256 x 128 at 4 bytes is 131072.
    m_aPixels.assign(static_cast<size_t>(nWidth) * static_cast<size_t>(nHeight) * static_cast<size_t>(nBytes),
                     0);
    return 1;
}

int CTexture2D::GetPixels(uint8_t** ppPixels)
{
    if (!ppPixels || m_aPixels.empty()) return 0;
    *ppPixels = m_aPixels.data();
    return 1;
}

int CTexture2D::Upload(int /*bFlag*/)
{
    if (!m_pDevice || !m_nHandle || m_aPixels.empty()) return 0;
    return m_pDevice->UploadTexture(m_nHandle, m_nWidth, m_nHeight, m_nLevels, m_nUsage, m_nFormat, m_nPool,
                                    m_aPixels.data());
}

int CTexture2D::LoadTGA(const char* pszFileName, int nPool, unsigned int nUsage, CRenderDevice* pDevice)
{
    if (!pszFileName || !pDevice) return 0;
    std::vector<uint8_t> aFile;
    if (!ReadWholeFile(pszFileName, kMaxTgaFileBytes, &aFile)) return 0;
    CTgaImage image;
    if (!DecodeTgaImage(aFile.data(), aFile.size(), &image)) return 0;
    aFile = std::vector<uint8_t>();
    if (!Create(image.nWidth, image.nHeight, 0, image.nFormat, nPool, nUsage, pDevice)) return 0;
    // The decoded pixels are swapped in rather than copied, replacing the zeroed copy Create made.
    m_aPixels.swap(image.aPixels);
    // A side that is not a power of two cannot be uploaded; the texture
    // still loads and is then drawn untextured.
    Upload(1);
    return 1;
}

void CTexture2D::DetachFromDevice()
{
    CRendererResource::DetachFromDevice();
    // Zeroing the handle keeps ReleaseHandle from giving it back later.
    m_nHandle = 0;
}

#pragma once
// A texture of the render device. It keeps a system-memory copy of its
// pixels (level 0, rows top to bottom, in the layout its engine format gives:
// 24-bit red, green, blue; 32-bit red, green, blue, alpha; 16-bit little-endian
// words; 8-bit bytes), which the device uploads on demand and again after an
// eviction. LoadTGA reads uncompressed and run-length coded TGA files.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "graphics/CRendererResource.h"

// The largest side a texture may have; larger requests are refused before
// any allocation.
constexpr int kMaxTextureSide = 8192;

class CTexture2D : public CRendererResource {
    DECLARE_CLASS()
public:
    CTexture2D() = default;
    // Gives the handle back to the device (when one is still attached) and
    // frees the pixel copy.
    ~CTexture2D() override;

    virtual int GetWidth() const { return m_nWidth; }
    virtual int GetHeight() const { return m_nHeight; }
    virtual int GetLevels() const { return m_nLevels; }
    virtual int GetFormat() const { return m_nFormat; }
    virtual int GetPool() const { return m_nPool; }
    virtual unsigned int GetUsage() const { return m_nUsage; }
    virtual int GetHandle() const { return m_nHandle; }
    // The pixel copy into *ppPixels; 0 when ppPixels is missing or there is none.
    virtual int GetPixels(uint8_t** ppPixels);
    // Hands the pixel copy to the device's UploadTexture; 0 without a device or handle.
    virtual int Upload(int bFlag);
    // Reads a TGA file (types 1, 2, 3 uncompressed and 9, 10, 11 run-length
    // coded; 8 bits as A8, 16 as A1R5G5B5, 24 as R8G8B8, 32 as A8R8G8B8; no
    // colour map), creates the texture with levels 0 and uploads it. Answers
    // 1 also when the upload fails (a side that is not a power of two).
    virtual int LoadTGA(const char* pszFileName, int nPool, unsigned int nUsage, CRenderDevice* pDevice);
    // Stores the description, asks the device for a handle and allocates the
    // zeroed pixel copy. 0 without a device, for a side that is not positive
    // or above kMaxTextureSide, or a format without a pixel size.
    virtual int Create(int nWidth, int nHeight, int nLevels, int nFormat, int nPool, unsigned int nUsage,
                       CRenderDevice* pDevice);

    void DetachFromDevice() override;

    uint8_t* GetPixelData() { return m_aPixels.data(); }
    const uint8_t* GetPixelData() const { return m_aPixels.data(); }
    size_t GetPixelBytes() const { return m_aPixels.size(); }

private:
    void ReleaseHandle();

    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nLevels = 0;
    int m_nFormat = 0;
    int m_nPool = 0;
    unsigned int m_nUsage = 0;
    int m_nHandle = 0;
    std::vector<uint8_t> m_aPixels;
};

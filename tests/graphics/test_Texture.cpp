// Device resources: buffers, textures and the texture holder, on the
// recording device.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/CObject.h"
#include "graphics/CIndexBuffer.h"
#include "graphics/CRenderDeviceRecording.h"
#include "graphics/CTexture.h"
#include "graphics/CTexture2D.h"
#include "graphics/CVertexBuffer.h"
#include "support/TestPaths.h"

namespace {

std::unique_ptr<CRenderDeviceRecording> MakeDevice()
{
    auto pDevice = std::make_unique<CRenderDeviceRecording>();
    // A recording device at 640 x 480 with 32 bits and no window handle. ClearRecord drops
    // creation calls, so each test sees only its own calls.
    EXPECT_EQ(1, pDevice->Create(nullptr, 640, 480, 32, 0, 0, 0, 8, 8, 8, nullptr, 0));
    pDevice->ClearRecord();
    return pDevice;
}

} // namespace

TEST(DeviceResources, RegisteredClasses)
{
    const struct {
        const char* pszName;
        const char* pszParent;
    } aClasses[] = {{"CRendererResource", "CObject"},
                    {"CVertexBuffer", "CRendererResource"},
                    {"CIndexBuffer", "CRendererResource"},
                    {"CTexture2D", "CRendererResource"},
                    {"CTexture", "CObject"},
                    {"CRenderDevice", "CObject"}};
    for (const auto& c : aClasses) {
        CClass* pClass = CClass::FindClass(c.pszName);
        ASSERT_NE(nullptr, pClass) << c.pszName;
        ASSERT_NE(nullptr, pClass->GetParent());
        // The registry must name each listed class's parent as given in the table.
        EXPECT_STREQ(c.pszParent, pClass->GetParent()->GetName());
    }
    // Abstract classes create a plain object.
    std::unique_ptr<CObject> pObject(CClass::FindClass("CRendererResource")->CreateObject());
    // CRendererResource creates a plain CObject, not an object of its own class.
    EXPECT_EQ(CObject::GetClass(), pObject->GetObjectClass());
    std::unique_ptr<CObject> pBuffer(CClass::FindClass("CVertexBuffer")->CreateObject());
    EXPECT_EQ(CVertexBuffer::GetClass(), pBuffer->GetObjectClass());
}

TEST(DeviceResources, BuffersKeepACpuCopyAndGiveTheirHandleBack)
{
    auto pDevice = MakeDevice();
    CIndexBuffer indices16, indices32;
    ASSERT_EQ(1, indices16.Create(600, FMT_INDEX16, POOL_MANAGED, 0, pDevice.get()));
    ASSERT_EQ(1, indices32.Create(600, FMT_INDEX32, POOL_MANAGED, 0, pDevice.get()));
    // The same 600 bytes hold 600 / 2 = 300 16-bit indices or 600 / 4 = 150 32-bit ones.
    EXPECT_EQ(300, indices16.GetIndexCount());
    EXPECT_EQ(150, indices32.GetIndexCount());
    CIndexBuffer badFormat;
    // A non-index format is refused.
    EXPECT_EQ(0, badFormat.Create(600, FMT_A8, POOL_MANAGED, 0, pDevice.get()));

    auto pBuffer = std::make_unique<CVertexBuffer>();
    // A null device, a zero size and a zero format each make Create fail.
    EXPECT_EQ(0, pBuffer->Create(64, VF_PCT2, 0, 0, nullptr));
    EXPECT_EQ(0, pBuffer->Create(0, VF_PCT2, 0, 0, pDevice.get()));
    EXPECT_EQ(0, pBuffer->Create(64, 0, 0, 0, pDevice.get()));
    ASSERT_EQ(1, pBuffer->Create(100, VF_SHADOW, POOL_MANAGED, 8, pDevice.get()));
    // With 16-byte vertices, 100 bytes hold 6 whole vertices, and the remaining 4 bytes count for
    // none.
    EXPECT_EQ(16, pBuffer->GetVertexSize());
    EXPECT_EQ(6, pBuffer->GetVertexCount());

    // A lock hands out the CPU copy; what is written stays readable.
    void* pData = nullptr;
    // Lock returns a pointer into the CPU copy at the requested offset, here GetData() + 16.
    ASSERT_EQ(1, pBuffer->Lock(16, 16, &pData, 0));
    EXPECT_EQ(pBuffer->GetData() + 16, pData);
    static_cast<uint8_t*>(pData)[0] = 77;
    EXPECT_EQ(1, pBuffer->Unlock());
    // Offset 0 with size 0 locks the whole buffer, so the byte written earlier is read back at
    // index 16.
    ASSERT_EQ(1, pBuffer->Lock(0, 0, &pData, LOCK_READONLY));
    EXPECT_EQ(77, static_cast<uint8_t*>(pData)[16]);
    pBuffer->Unlock();
    // 90 + 16 runs past the 100 bytes and fails, as does a negative offset.
    EXPECT_EQ(0, pBuffer->Lock(90, 16, &pData, 0));
    EXPECT_EQ(0, pBuffer->Lock(-1, 4, &pData, 0));

    // Handles are the index plus one; a released one is reused.
    const int nHandle = pBuffer->GetHandle();
    const int nLive = pDevice->GetLiveVertexBuffers();
    // Destroying the buffer releases its device slot, so the live count drops by one.
    pBuffer.reset();
    EXPECT_EQ(nLive - 1, pDevice->GetLiveVertexBuffers());
    CVertexBuffer again;
    ASSERT_EQ(1, again.Create(32, VF_PNT1, POOL_MANAGED, 0, pDevice.get()));
    // The next buffer reuses the freed slot and gets the same handle.
    EXPECT_EQ(nHandle, again.GetHandle());
}

TEST(DeviceResources, TextureCreateAndPixelCopy)
{
    auto pDevice = MakeDevice();
    CTexture2D texture;
    // Zero width, FMT_NONE, a null device and a side beyond kMaxTextureSide each make Create fail.
    EXPECT_EQ(0, texture.Create(0, 4, 0, FMT_A8R8G8B8, 0, 0, pDevice.get()));
    EXPECT_EQ(0, texture.Create(4, 4, 0, FMT_NONE, 0, 0, pDevice.get()));
    EXPECT_EQ(0, texture.Create(4, 4, 0, FMT_A8R8G8B8, 0, 0, nullptr));
    EXPECT_EQ(0, texture.Create(kMaxTextureSide * 2, 4, 0, FMT_A8, 0, 0, pDevice.get()));
    uint8_t* pPixels = nullptr;
    // GetPixels fails while no texture has been created.
    EXPECT_EQ(0, texture.GetPixels(&pPixels));
    ASSERT_EQ(1, texture.Create(8, 4, 1, FMT_R8G8B8, POOL_MANAGED, 0, pDevice.get()));
    // Three bytes per pixel: 8 * 4 * 3 = 96 bytes.
    EXPECT_EQ(8u * 4u * 3u, texture.GetPixelBytes());
    EXPECT_EQ(0, texture.GetPixels(nullptr));
    ASSERT_EQ(1, texture.GetPixels(&pPixels));
    // Index 95 is the last of the 96 bytes, and a new texture's pixels read as zero.
    EXPECT_EQ(0, pPixels[95]);
    EXPECT_EQ(1, texture.Upload(1));
    EXPECT_EQ(1, pDevice->CountCalls("UploadTexture"));
}

TEST(DeviceResources, MipLevelCountAndSize)
{
    auto pDevice = MakeDevice();
    const struct {
        int nWidth, nHeight, nLevels;
        int nMade;
        int64_t nSize;
    } aCases[] = {
        {256, 64, 0, 7, 87376}, // each halving stops when a side reaches 1
        {1, 1, 0, 1, 4},        {4, 1, 0, 1, 16},
        {4, 4, 1, 1, 64},       {4, 1, 3, 3, 16 + 8 + 4}, // asked levels: the long side goes on alone
    };
    for (const auto& c : aCases) {
        CTexture2D texture;
        ASSERT_EQ(
            1, texture.Create(c.nWidth, c.nHeight, c.nLevels, FMT_A8R8G8B8, POOL_MANAGED, 0, pDevice.get()));
        ASSERT_EQ(1, texture.Upload(1));
        const auto* pEntry = pDevice->GetTextureEntry(texture.GetHandle());
        ASSERT_NE(nullptr, pEntry);
        EXPECT_EQ(c.nMade, pEntry->nLevels) << c.nWidth << "x" << c.nHeight;
        EXPECT_EQ(c.nSize, pEntry->nSize) << c.nWidth << "x" << c.nHeight;
    }
}

TEST(DeviceResources, EvictedTextureIsUploadedAgainWhenBound)
{
    auto pDevice = MakeDevice();
    CTexture2D texture;
    ASSERT_EQ(1, texture.Create(2, 2, 0, FMT_A8R8G8B8, POOL_MANAGED, 0, pDevice.get()));
    ASSERT_EQ(1, texture.Upload(1));
    ASSERT_EQ(1, pDevice->EvictTexture(texture.GetHandle()));
    pDevice->ClearRecord();
    ASSERT_EQ(1, pDevice->SetTexture(0, &texture));
    EXPECT_EQ(1, pDevice->CountCalls("UploadTexture"));
    // Binding an evicted texture uploads it once more, marking it loaded with two uploads in
    // total.
    EXPECT_EQ(1, pDevice->GetTextureEntry(texture.GetHandle())->bLoaded);
    EXPECT_EQ(2, pDevice->GetTextureEntry(texture.GetHandle())->nUploads);
    EXPECT_EQ(&texture, pDevice->GetBoundTexture(0));
    // A second bind finds the texture loaded, so the upload count stays at 1.
    ASSERT_EQ(1, pDevice->SetTexture(0, &texture));
    EXPECT_EQ(1, pDevice->CountCalls("UploadTexture"));
}

TEST(DeviceResources, TextureHolderLoadsAndReleases)
{
    testsupport::CScratchDir dir("texture_holder");
    const std::string sFile = dir.File("grey.tga");
    // 2 x 2, 8 bits.
    testsupport::WriteFileBytes(sFile, std::vector<unsigned char>({0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0,
                                                                   0, 2, 0, 2, 0, 8, 0, 1, 2, 3, 4}));
    auto pDevice = MakeDevice();
    CTexture holder;
    EXPECT_EQ(0, holder.GetWidth());
    ASSERT_EQ(1, holder.Load(pDevice.get(), sFile.c_str()));
    EXPECT_EQ(2, holder.GetWidth());
    EXPECT_EQ(2, holder.GetHeight());
    EXPECT_EQ(1, pDevice->GetLiveTextures());
    // A failed load also releases the texture held before it, leaving none on the device.
    EXPECT_EQ(0, holder.Load(pDevice.get(), dir.File("missing.tga").c_str()));
    EXPECT_EQ(nullptr, holder.GetTexture2D());
    EXPECT_EQ(0, pDevice->GetLiveTextures());
    ASSERT_EQ(1, holder.Load(pDevice.get(), sFile.c_str()));
    // Release frees the device texture and resets the sizes to 0.
    holder.Release();
    EXPECT_EQ(0, holder.GetHeight());
    EXPECT_EQ(0, pDevice->GetLiveTextures());
    // Loading without a device fails.
    EXPECT_EQ(0, holder.Load(nullptr, sFile.c_str()));
}

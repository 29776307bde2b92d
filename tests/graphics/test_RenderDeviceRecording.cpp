// The recording device itself: it must catch what a real device would refuse,
// so that headless tests of drawing code can trust it.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "graphics/CIndexBuffer.h"
#include "graphics/CRenderDeviceRecording.h"
#include "graphics/CTexture2D.h"
#include "graphics/CVertexBuffer.h"

namespace {

std::unique_ptr<CRenderDeviceRecording> MakeDevice()
{
    auto pDevice = std::make_unique<CRenderDeviceRecording>();
    EXPECT_EQ(1, pDevice->Create(nullptr, 800, 600, 16, 0, 0, 0, 16, 16, 16, nullptr, 0));
    pDevice->ClearRecord();
    return pDevice;
}

void FillShadowVertices(CVertexBuffer* pBuffer, int nCount)
{
    void* pData = nullptr;
    ASSERT_EQ(1, pBuffer->Lock(0, nCount * 16, &pData, LOCK_DISCARD));
    for (int i = 0; i < nCount; ++i) {
        SVertexShadow v = {static_cast<float>(i), 0.0f, 0.0f, 0xFF000000u + static_cast<uint32_t>(i)};
        std::memcpy(static_cast<uint8_t*>(pData) + i * 16, &v, sizeof(v));
    }
    pBuffer->Unlock();
}

} // namespace

TEST(RenderDeviceRecording, DrawsReadOnlyWhatTheBoundBuffersHold)
{
    auto pDevice = MakeDevice();
    EXPECT_EQ(FMT_D16, pDevice->GetMode().nDepthStencilFormat);
    EXPECT_EQ(6, pDevice->GetModeList()->GetCount());
    CVertexBuffer vertices;
    ASSERT_EQ(1, vertices.Create(6 * 16, VF_SHADOW, POOL_MANAGED, 0, pDevice.get()));
    FillShadowVertices(&vertices, 6);

    // Nothing bound: no draw.
    EXPECT_EQ(0, pDevice->DrawPrimitive(PT_TRIANGLELIST, 0, 1));
    ASSERT_EQ(1, pDevice->SetVertexBuffer(0, &vertices, 0));
    EXPECT_EQ(1, pDevice->DrawPrimitive(PT_TRIANGLELIST, 3, 1));
    EXPECT_EQ(0, pDevice->DrawPrimitive(PT_TRIANGLELIST, 4, 1)); // past the end
    EXPECT_EQ(0, pDevice->DrawPrimitive(PT_TRIANGLESTRIP, 0, 5));
    EXPECT_EQ(1, pDevice->DrawPrimitive(PT_TRIANGLEFAN, 0, 4));
    EXPECT_EQ(0, pDevice->DrawPrimitive(9, 0, 1));
    ASSERT_EQ(2u, pDevice->GetDraws().size());
    EXPECT_EQ(0xFF000003u, pDevice->GetDraws()[0].Vertex<SVertexShadow>(0).color);
    EXPECT_EQ(66u, pDevice->GetDraws()[0].nFormat);

    // Indexed draws resolve through the indices and the base vertex.
    CIndexBuffer indices;
    ASSERT_EQ(1, indices.Create(4 * 2, FMT_INDEX16, POOL_MANAGED, 0, pDevice.get()));
    void* pData = nullptr;
    ASSERT_EQ(1, indices.Lock(0, 0, &pData, 0));
    const uint16_t aIndices[4] = {2, 0, 1, 4};
    std::memcpy(pData, aIndices, sizeof(aIndices));
    indices.Unlock();
    EXPECT_EQ(0, pDevice->DrawIndexedPrimitive(PT_TRIANGLELIST, 0, 0, 6, 0, 1)); // no index buffer bound
    ASSERT_EQ(1, pDevice->SetIndexBuffer(&indices));
    pDevice->ClearRecord();
    ASSERT_EQ(1, pDevice->DrawIndexedPrimitive(PT_TRIANGLELIST, 1, 0, 5, 0, 1));
    const auto& draw = pDevice->GetDraws()[0];
    EXPECT_EQ(1, draw.bIndexed);
    EXPECT_FLOAT_EQ(3.0f, draw.Vertex<SVertexShadow>(0).x);
    EXPECT_FLOAT_EQ(1.0f, draw.Vertex<SVertexShadow>(1).x);
    EXPECT_EQ(0,
              pDevice->DrawIndexedPrimitive(PT_TRIANGLELIST, 2, 0, 5, 1, 1)); // index 4 + 2 is past the end
    EXPECT_EQ(0, pDevice->DrawIndexedPrimitive(PT_TRIANGLELIST, 0, 0, 5, 2, 1)); // past the index buffer

    // A released buffer is no longer bound.
    CVertexBuffer* pTemporary = new CVertexBuffer();
    ASSERT_EQ(1, pTemporary->Create(64, VF_SHADOW, POOL_MANAGED, 0, pDevice.get()));
    pDevice->SetVertexBuffer(0, pTemporary, 0);
    delete pTemporary;
    EXPECT_EQ(nullptr, pDevice->GetBoundVertexBuffer());
    EXPECT_EQ(0, pDevice->DrawPrimitive(PT_POINTLIST, 0, 1));
}

TEST(RenderDeviceRecording, SceneFramesStatesAndResets)
{
    auto pDevice = MakeDevice();
    EXPECT_EQ(0, pDevice->EndScene());
    EXPECT_EQ(1, pDevice->BeginScene());
    EXPECT_EQ(0, pDevice->BeginScene());
    EXPECT_EQ(1, pDevice->Clear(CLEAR_TARGET | CLEAR_ZBUFFER, 0xFF102030u, 1.0f, 0));
    EXPECT_EQ(1, pDevice->EndScene());
    const unsigned int nFrame = pDevice->GetFrameNumber();
    EXPECT_EQ(1, pDevice->Present());
    EXPECT_EQ(nFrame + 1, pDevice->GetFrameNumber());
    EXPECT_EQ(1, pDevice->CountCalls("Clear"));
    EXPECT_EQ("Clear 3 FF102030 1 0", pDevice->GetCalls()[3]);

    // A reset rebuilds the shared buffers; caller resources keep their handles.
    CTexture2D texture;
    ASSERT_EQ(1, texture.Create(2, 2, 0, FMT_A8R8G8B8, POOL_MANAGED, 0, pDevice.get()));
    const int nHandle = texture.GetHandle();
    pDevice->SetCheckDeviceResult(-1);
    EXPECT_EQ(-1, pDevice->CheckDevice());
    EXPECT_NE(nullptr, pDevice->GetPCT2Buffer());
    EXPECT_EQ(3, pDevice->GetLiveVertexBuffers());
    EXPECT_EQ(nHandle, texture.GetHandle());
    pDevice->SetCheckDeviceResult(1);

    // A mode change keeps the device and records the new mode.
    ASSERT_EQ(1, pDevice->SetDisplayMode(1024, 768, 32, 1, 0, 1));
    EXPECT_EQ(1024, pDevice->GetMode().nWidth);
    EXPECT_EQ(FMT_D24S8, pDevice->GetMode().nDepthStencilFormat);
    CRenderViewport view;
    pDevice->GetViewport(&view);
    EXPECT_EQ(768u, view.Height);
    // As on the real device: a mode change sets the stages' filters again, a
    // full-screen size the list lacks falls back to 640 x 480 with the depth
    // of its format, and 16 bits have no stencil.
    pDevice->SetTextureState(2, TS_MINFILTER, FILTER_POINT);
    ASSERT_EQ(1, pDevice->SetDisplayMode(1280, 1024, 32, 1, 0, 0));
    EXPECT_EQ(uint32_t(FILTER_LINEAR), pDevice->GetTextureState(2, TS_MINFILTER));
    const CRenderMode& fallback = pDevice->GetMode();
    EXPECT_EQ((std::vector<int>{640, 480, 32}),
              (std::vector<int>{fallback.nWidth, fallback.nHeight, fallback.nBitsPerPixel}));
    ASSERT_EQ(1, pDevice->SetDisplayMode(800, 600, 16, 0, 0, 0));
    EXPECT_EQ(FMT_D16, pDevice->GetMode().nDepthStencilFormat);

    // Material and viewport records are kept; none fails.
    CRenderMaterial material = {};
    material.Power = 8.0f;
    EXPECT_EQ(1, pDevice->SetMaterial(&material));
    EXPECT_FLOAT_EQ(8.0f, pDevice->GetMaterial().Power);
    EXPECT_EQ(0, pDevice->SetMaterial(nullptr));
    EXPECT_EQ(0, pDevice->SetViewport(nullptr));
    CRenderViewport half = {0, 0, 512, 384, 0.0f, 1.0f};
    EXPECT_EQ(1, pDevice->SetViewport(&half));
    pDevice->GetViewport(&view);
    EXPECT_EQ(512u, view.Width);
    EXPECT_EQ(0, pDevice->ReservedQuery());
    EXPECT_EQ(1, pDevice->ReservedIsSet(5));
}

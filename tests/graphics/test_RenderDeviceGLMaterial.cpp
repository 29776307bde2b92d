// The OpenGL device's material after a draw with vertex colours: a colour
// draw lets the vertex colour stand for the diffuse material; the material
// set afterwards must be the one the next lit draw uses (a dark colour draw,
// such as the shadow darkening, once left every later model dark).
#include <gtest/gtest.h>

#include "core/CMatrix.h"
#include "graphics/CRenderDeviceGL.h"
#include "graphics/CVertexBuffer.h"
#include "support/GLTestWindow.h"

using testsupport::CGLTestWindow;
using testsupport::ColourDistance;

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;

// A quad at z = -5 facing +z, through the PNT1 buffer, lit by the device's lights.
int DrawLitQuad(CRenderDevice* pDevice)
{
    CVertexBuffer* pBuffer = pDevice->GetPNT1Buffer();
    void* pData = nullptr;
    if (!pBuffer->Lock(0, 0, &pData, LOCK_DISCARD)) return 0;
    auto* v = static_cast<SVertexPNT1*>(pData);
    v[0] = {-3, 3, -5, 0, 0, 1, 0, 0};
    v[1] = {3, 3, -5, 0, 0, 1, 1, 0};
    v[2] = {-3, -3, -5, 0, 0, 1, 0, 1};
    v[3] = {3, -3, -5, 0, 0, 1, 1, 1};
    return pBuffer->Unlock() && pDevice->SetVertexBuffer(0, pBuffer, 0) &&
           pDevice->DrawPrimitive(PT_TRIANGLESTRIP, 0, 2);
}

} // namespace

TEST(RenderDeviceGLMaterial, MaterialSetAfterAColourDrawLightsTheNextModel)
{
    if (!CGLTestWindow::HasDisplay()) GTEST_SKIP() << "no DISPLAY: pixel tests need a window";
    CGLTestWindow window;
    ASSERT_TRUE(window.Open(kWidth, kHeight));
    CRenderDeviceGL* pDevice = window.Device();
    ASSERT_TRUE(pDevice->BeginScene());
    CRenderLight light = {};
    light.nType = LIGHT_DIRECTIONAL;
    light.Diffuse = {1, 1, 1, 1};
    light.Direction = CVector3(0, 0, -1);
    ASSERT_TRUE(pDevice->SetLight(0, &light));
    ASSERT_TRUE(pDevice->LightEnable(0, 1));
    CMatrix view, projection;
    view.SetRotationY(3.14159265f);
    ASSERT_TRUE(projection.SetPerspective(1.2f, static_cast<float>(kWidth) / kHeight, 1.0f, 100.0f, 1));
    ASSERT_TRUE(pDevice->SetTransform(TRANSFORM_VIEW, view));
    ASSERT_TRUE(pDevice->SetTransform(TRANSFORM_PROJECTION, projection));
    pDevice->SetRenderState(RS_CULLMODE, CULL_NONE);
    ASSERT_TRUE(pDevice->Clear(7, 0xFF000000u, 1.0f, 0));

    // A black rectangle in a corner: its colour is the diffuse material while it draws.
    ASSERT_TRUE(pDevice->DrawRect(CVector3(0, 0, 0.5f), 8, 8, 0xFF000000u, 0, 0, 1, 1));
    const CRenderMaterial white = {{1, 1, 1, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, 1.0f};
    ASSERT_TRUE(pDevice->SetMaterial(&white));
    ASSERT_TRUE(DrawLitQuad(pDevice));
    EXPECT_LE(ColourDistance(window.Pixel(kWidth / 2, kHeight / 2), 0xFFFFFF), 2)
        << "the quad is " << std::hex << window.Pixel(kWidth / 2, kHeight / 2);

    // A grey material after another colour draw is grey, not the vertex colour.
    ASSERT_TRUE(pDevice->DrawRect(CVector3(0, 0, 0.5f), 8, 8, 0xFFFF0000u, 0, 0, 1, 1));
    const CRenderMaterial grey = {{0.5f, 0.5f, 0.5f, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, 1.0f};
    ASSERT_TRUE(pDevice->SetMaterial(&grey));
    ASSERT_TRUE(DrawLitQuad(pDevice));
    EXPECT_LE(ColourDistance(window.Pixel(kWidth / 2, kHeight / 2), 0x808080), 3)
        << "the quad is " << std::hex << window.Pixel(kWidth / 2, kHeight / 2);
    pDevice->EndScene();
}

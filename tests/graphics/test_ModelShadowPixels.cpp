// A generated model drawn for real (OpenGL under Xvfb): textured through a
// two-pass shader with lighting, in front of a wall on which its stencil
// shadow volume darkens the pixels, with the render states the game uses.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "core/MathUtil.h"
#include "graphics/CGfxHandler.h"
#include "graphics/CModel.h"
#include "graphics/CRenderDeviceGL.h"
#include "graphics/CShader.h"
#include "graphics/CShaderHandler.h"
#include "graphics/CShadowVolume.h"
#include "graphics/CVertexBuffer.h"
#include "support/GLTestWindow.h"
#include "support/StencilShadowStates.h"
#include "support/TestPaths.h"
#include "test_TgaFixtures.h"

using testsupport::CGLTestWindow;

namespace {

constexpr int kWidth = 128;
constexpr int kHeight = 96;

// An uncompressed 32-bit TGA of one colour (0xRRGGBB), 8 x 8, rows from the top.
void WriteSolidTga(const std::string& path, uint32_t nColor)
{
    testsupport::WriteFileBytes(path, tgatest::SolidTga(8, static_cast<unsigned char>(nColor >> 16),
                                                        static_cast<unsigned char>(nColor >> 8),
                                                        static_cast<unsigned char>(nColor)));
}

int Brightness(uint32_t nColor)
{
    return static_cast<int>(((nColor >> 16) & 255) + ((nColor >> 8) & 255) + (nColor & 255));
}

class ModelShadowPixels : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!CGLTestWindow::HasDisplay()) GTEST_SKIP() << "no DISPLAY: pixel tests need a window";
        m_modelPath = (std::filesystem::path(testsupport::RunDir()) / "data" / "models" / "box.ucm").string();
        if (!std::filesystem::exists(m_modelPath)) GTEST_SKIP() << "the game's models are not built";
        ASSERT_TRUE(m_window.Open(kWidth, kHeight));
        m_pDevice = m_window.Device();
        ASSERT_EQ(FMT_D24S8, m_pDevice->GetMode().nDepthStencilFormat);
    }

    // The window pixel a world point is drawn at.
    void ScreenOf(const CVector3& vPoint, int* pX, int* pY) const
    {
        float w = 1.0f;
        const CVector3 p = (m_view * m_projection).TransformPointW(vPoint, &w);
        *pX = static_cast<int>((p.x / w + 1.0f) * 0.5f * kWidth);
        *pY = static_cast<int>((1.0f - p.y / w) * 0.5f * kHeight);
    }

    uint32_t PixelAt(const CVector3& vPoint) const
    {
        int x = 0, y = 0;
        ScreenOf(vPoint, &x, &y);
        EXPECT_TRUE(x >= 0 && x < kWidth && y >= 0 && y < kHeight);
        return m_window.Pixel(std::clamp(x, 0, kWidth - 1), std::clamp(y, 0, kHeight - 1));
    }

    // A white wall at z = 3 facing the camera, lit.
    void DrawWall()
    {
        CVertexBuffer* pBuffer = m_pDevice->GetPNT1Buffer();
        void* pData = nullptr;
        ASSERT_TRUE(pBuffer->Lock(0, 0, &pData, LOCK_DISCARD));
        auto* v = static_cast<SVertexPNT1*>(pData);
        v[0] = {-8, 8, 3, 0, 0, -1, 0, 0};
        v[1] = {8, 8, 3, 0, 0, -1, 1, 0};
        v[2] = {-8, -8, 3, 0, 0, -1, 0, 1};
        v[3] = {8, -8, 3, 0, 0, -1, 1, 1};
        ASSERT_TRUE(pBuffer->Unlock());
        CRenderMaterial white = {};
        white.Diffuse = {1, 1, 1, 1};
        m_pDevice->SetMaterial(&white);
        m_pDevice->SetTexture(0, nullptr);
        m_pDevice->SetTransform(TRANSFORM_WORLD, CMatrix::Identity());
        ASSERT_TRUE(m_pDevice->SetVertexBuffer(0, pBuffer, 0));
        ASSERT_TRUE(m_pDevice->DrawPrimitive(PT_TRIANGLESTRIP, 0, 2));
    }

    // The game's stencil passes: front faces count up, back faces down,
    // colour untouched; then a half-black screen quad where the count is set.
    void DrawShadow(const CShadowVolume& volume, const CMatrix& world)
    {
        testsupport::ApplyShadowVolumeStates(m_pDevice);
        m_pDevice->SetTransform(TRANSFORM_WORLD, world);
        m_pDevice->SetRenderState(RS_STENCILPASS, STENCILOP_INCR);
        m_pDevice->SetRenderState(RS_CULLMODE, CULL_CCW);
        ASSERT_TRUE(volume.Draw(m_pDevice));
        m_pDevice->SetRenderState(RS_STENCILPASS, STENCILOP_DECR);
        m_pDevice->SetRenderState(RS_CULLMODE, CULL_CW);
        ASSERT_TRUE(volume.Draw(m_pDevice));
        m_pDevice->SetRenderState(RS_CULLMODE, CULL_CCW);
        m_pDevice->SetRenderState(RS_SHADEMODE, SHADE_GOURAUD);
        m_pDevice->SetRenderState(RS_ZWRITEENABLE, 1);

        // The game darkens where 1 <= count; equality here also proves that
        // the volume's faces are wound so that the shadow counts exactly 1.
        testsupport::ApplyShadowDarkeningStates(m_pDevice, CMP_EQUAL);
        ASSERT_TRUE(m_pDevice->DrawRect(CVector3(0, 0, 0.5f), kWidth, kHeight, 0x80000000, 0, 0, 1, 1));
        m_pDevice->SetTextureState(0, TS_ALPHAOP, TOP_SELECTARG1);
        m_pDevice->SetRenderState(RS_ZENABLE, DEPTH_ON);
        m_pDevice->SetRenderState(RS_STENCILENABLE, 0);
        m_pDevice->SetRenderState(RS_ALPHABLENDENABLE, 0);
    }

    CGLTestWindow m_window;
    CRenderDeviceGL* m_pDevice = nullptr;
    std::string m_modelPath;
    CMatrix m_view;
    CMatrix m_projection;
};

} // namespace

TEST_F(ModelShadowPixels, LitTwoPassModelCastsItsShadowOnTheWall)
{
    testsupport::CScratchDir dir("model_shadow_pixels");
    WriteSolidTga(dir.File("clay.tga"), 0xC86432);   // the model's colour
    WriteSolidTga(dir.File("filter.tga"), 0xFFFF00); // the second pass removes blue
    CGfxHandler textures;
    ASSERT_TRUE(textures.Init(m_pDevice));
    CShaderHandler shaders;
    shaders.SetDevice(m_pDevice);
    const std::string script =
        "box_lit {\r\n pass {\r\n  diffuse 1 1 1 1\r\n  stage { texture " + dir.File("clay.tga") +
        "  colorop modulate texture diffuse }\r\n }\r\n pass {\r\n  blend dstcolor zero  lighting off\r\n"
        "  stage { texture " +
        dir.File("filter.tga") + "  colorop selectarg1 texture }\r\n }\r\n}\r\n";
    ASSERT_TRUE(shaders.LoadFromText(script.c_str(), script.size(), &textures));
    CShader* pShader = shaders.FindShader("BOX_LIT");
    ASSERT_NE(nullptr, pShader);
    ASSERT_EQ(2, pShader->GetPassCount());

    CModel* pModel = nullptr;
    ASSERT_TRUE(m_pDevice->LoadModel(m_modelPath.c_str(), &pModel));
    std::unique_ptr<CModel> model(pModel);

    // Camera in front of the scene looking along +z; the game's light travelling
    // down and into the scene.
    m_view.SetLookAt(CVector3(0, 0, -6), CVector3(0, 0, 0), CVector3(0, 1, 0), 1);
    ASSERT_TRUE(m_projection.SetPerspective(1.0f, static_cast<float>(kWidth) / kHeight, 1.0f, 100.0f, 1));
    ASSERT_TRUE(m_pDevice->SetTransform(TRANSFORM_VIEW, m_view));
    ASSERT_TRUE(m_pDevice->SetTransform(TRANSFORM_PROJECTION, m_projection));
    CVector3 vTravel(0.4f, -0.5f, 1.0f);
    vTravel.Normalize();
    CRenderLight light = {};
    light.nType = LIGHT_DIRECTIONAL;
    light.Diffuse = {1, 1, 1, 1};
    light.Direction = vTravel;
    ASSERT_TRUE(m_pDevice->SetLight(0, &light));
    ASSERT_TRUE(m_pDevice->LightEnable(0, 1));
    m_pDevice->SetRenderState(RS_LIGHTING, 1);
    m_pDevice->SetRenderState(RS_CULLMODE, CULL_CCW);

    ASSERT_TRUE(m_pDevice->BeginScene());
    ASSERT_TRUE(m_pDevice->Clear(CLEAR_TARGET | CLEAR_ZBUFFER | CLEAR_STENCIL, 0xFF000000, 1.0f, 0));
    DrawWall();
    CMatrix world;
    world.SetRotationY(30.0f * kPi / 180.0f);
    for (int nPass = 0; nPass < pShader->GetPassCount(); ++nPass) {
        ASSERT_TRUE(pShader->BeginPass(nPass, 0.0f));
        m_pDevice->SetTransform(TRANSFORM_WORLD, world);
        ASSERT_TRUE(model->DrawFrame(m_pDevice, 0));
        ASSERT_TRUE(pShader->EndPass(nPass));
    }
    const uint32_t nWallBefore = PixelAt(CVector3(1.2f, -1.5f, 3.0f));

    // The volume: the light vector towards the light, in the model's coordinates.
    CMatrix toModel = world;
    ASSERT_TRUE(toModel.Inverse());
    CShadowVolume volume;
    ASSERT_TRUE(volume.Create(m_pDevice, model.get()));
    ASSERT_TRUE(volume.Build(toModel.TransformVector(vTravel * -0.6f)));
    EXPECT_GT(volume.GetVertexCount(), 0);
    DrawShadow(volume, world);
    ASSERT_TRUE(m_pDevice->EndScene());

    // The model: lit, the clay colour with its blue taken by the second pass.
    const uint32_t nModel = PixelAt(CVector3(0, 0, -0.6f));
    const int r = static_cast<int>((nModel >> 16) & 255), g = static_cast<int>((nModel >> 8) & 255),
              b = static_cast<int>(nModel & 255);
    EXPECT_GT(r, 120) << std::hex << nModel;
    EXPECT_NEAR(r / 2, g, 12) << std::hex << nModel;
    EXPECT_LT(b, 8) << std::hex << nModel;

    // The wall behind the model, along the light: darkened to about half;
    // the wall away from it keeps its light.
    const uint32_t nShadow = PixelAt(CVector3(1.2f, -1.5f, 3.0f));
    const uint32_t nLit = PixelAt(CVector3(-3.0f, 2.5f, 3.0f));
    EXPECT_GT(Brightness(nLit), 3 * 150) << std::hex << nLit;
    EXPECT_NEAR(Brightness(nWallBefore), Brightness(nLit), 12);
    EXPECT_NEAR(Brightness(nShadow) * 2, Brightness(nLit), 24) << std::hex << nShadow << " " << nLit;
}

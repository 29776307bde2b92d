// A generated, textured model drawn through a two-pass shader with lighting on
// the OpenGL device, and its stencil shadow on the floor, read back from the
// window. The models and textures are the ones the build generates into the
// run folder (modelgen, texgen); gfx and shader scripts are written here.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "graphics/CCamera.h"
#include "graphics/CGfx.h"
#include "graphics/CGfxHandler.h"
#include "graphics/CModel.h"
#include "graphics/CRenderDeviceGL.h"
#include "graphics/CShader.h"
#include "graphics/CShaderHandler.h"
#include "graphics/CShadowVolume.h"
#include "support/GLTestWindow.h"
#include "support/TestPaths.h"

using testsupport::CGLTestWindow;
using testsupport::ColourDistance;

namespace {

constexpr int kWidth = 128;
constexpr int kHeight = 96;
constexpr uint32_t kBackground = 0xFF203040u;
// The light's rays: from the upper left, slightly into the picture.
const CVector3 kLightDirection(1.0f, -1.0f, 0.5f);

const char kGfxScript[] =
    "# MORV Software Value Script\r\n"
    "[MDL_BOX]\r\nType = \"MORV3D_GFX_MODEL\"\r\nFile = \"box.ucm\"\r\n"
    "[MDL_PLANK]\r\nType = \"MORV3D_GFX_MODEL\"\r\nFile = \"plank.ucm\"\r\n";

// "crate_one" is the first pass of "crate_two" alone; the second pass adds a
// constant red of 0.25 (emissive light only, added by blending).
std::string ShaderScript()
{
    const std::string textures = (testsupport::RunDir() + "/data/textures/");
    const std::string lit = "    diffuse 1 1 1 1\r\n    ambient 1 1 1 1\r\n";
    const std::string crate = "  pass {\r\n" + lit + "    stage { texture " + textures + "checker.tga }\r\n  }\r\n";
    return "crate_one {\r\n" + crate + "}\r\n" + "crate_two {\r\n" + crate +
           "  pass {\r\n    blend one one\r\n    diffuse 0 0 0 1 ambient 0 0 0 1 emissive 0.25 0 0 1\r\n"
           "    stage { colorop selectarg2 texture diffuse }\r\n  }\r\n}\r\n"
           "floor {\r\n  pass {\r\n" +
           lit + "    stage { texture " + textures + "wood_light.tga }\r\n  }\r\n}\r\n";
}

struct SPoint {
    int x;
    int y;
};

class ShadedModelPixels : public ::testing::Test {
protected:
    ShadedModelPixels() : m_dir("shaded_model_pixels") {}

    void SetUp() override
    {
        SKIP_WITHOUT_RUN_DATA();
        if (!CGLTestWindow::HasDisplay()) GTEST_SKIP() << "no DISPLAY: pixel tests need a window";
        ASSERT_TRUE(std::filesystem::exists((testsupport::RunDir() + "/data/models/box.ucm")) &&
                    std::filesystem::exists((testsupport::RunDir() + "/data/textures/checker.tga")))
            << "the generated models and textures are missing: build the targets game_models and game_textures";
        ASSERT_TRUE(m_window.Open(kWidth, kHeight));
        m_pDevice = m_window.Device();

        m_gfx.Init(m_pDevice);
        testsupport::WriteFileBytes(m_dir.File("gfx.vsc"), std::string(kGfxScript));
        ASSERT_EQ(1, m_gfx.Load(m_dir.File("gfx.vsc").c_str(), (testsupport::RunDir() + "/data/models/").c_str()));
        m_pBox = m_gfx.FindByName("MDL_BOX")->GetModel();
        m_pPlank = m_gfx.FindByName("MDL_PLANK")->GetModel();
        ASSERT_NE(nullptr, m_pBox);
        ASSERT_NE(nullptr, m_pPlank);

        m_shaders.SetDevice(m_pDevice);
        const std::string script = ShaderScript();
        m_shaders.LoadFromText(script.data(), script.size(), &m_gfx);
        for (const char* pszName : {"crate_one", "crate_two", "floor"}) {
            ASSERT_NE(nullptr, m_shaders.FindShader(pszName)) << pszName;
            ASSERT_NE(nullptr, m_shaders.FindShader(pszName)->GetPass(0)->GetStage(0)->m_pTexture) << pszName;
        }

        m_camera = CCamera(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.1f, 100.0f, 0.0f, 0.7853982f,
                           static_cast<float>(kWidth) / static_cast<float>(kHeight), 0);
        m_camera.SetPosition(CVector3(-2.5f, 3.0f, -6.0f));
        m_camera.SetTarget(CVector3(0.0f, 0.0f, 0.0f));
        ASSERT_EQ(1, m_camera.Apply(m_pDevice));

        CRenderLight light = {};
        light.nType = LIGHT_DIRECTIONAL;
        light.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
        light.Ambient = {0.2f, 0.2f, 0.2f, 1.0f};
        light.Direction = kLightDirection;
        ASSERT_EQ(1, m_pDevice->SetLight(0, &light));
        ASSERT_EQ(1, m_pDevice->LightEnable(0, 1));
        // Texels as they are, so that the checker cells keep their colours.
        m_pDevice->SetTextureState(0, TS_MAGFILTER, FILTER_POINT);
        m_pDevice->SetTextureState(0, TS_MINFILTER, FILTER_POINT);
        m_pDevice->SetTextureState(0, TS_MIPFILTER, FILTER_NONE);
        ASSERT_TRUE(m_pDevice->BeginScene());
    }

    void TearDown() override
    {
        m_shaders.Clear();
        m_gfx.Clear();
    }

    // The window pixel of a world point, through the camera's matrices.
    SPoint Project(const CVector3& vWorld) const
    {
        const CVector3 v = (m_camera.GetViewMatrix() * m_camera.GetProjectionMatrix()).TransformPoint(vWorld);
        return {static_cast<int>((v.x + 1.0f) * 0.5f * kWidth), static_cast<int>((1.0f - v.y) * 0.5f * kHeight)};
    }

    // The floor: the plank stretched to 8 x 6 units, its top at y = -0.5,
    // under the unit box standing at the origin.
    static CMatrix FloorMatrix()
    {
        CMatrix scale, move;
        scale.SetScale(2.0f, 1.0f, 6.0f);
        move.SetTranslation(0.0f, -0.625f, 0.0f);
        return scale * move;
    }

    void DrawModel(CModel* pModel, const CMatrix& world, CShader* pShader)
    {
        ASSERT_EQ(1, m_pDevice->SetTransform(TRANSFORM_WORLD, world));
        for (int nPass = 0; nPass < pShader->GetPassCount(); ++nPass) {
            ASSERT_EQ(1, pShader->BeginPass(nPass, 0.0f));
            ASSERT_EQ(1, pModel->DrawFrame(m_pDevice, 0));
            ASSERT_EQ(1, pShader->EndPass(nPass));
        }
    }

    void DrawScene(const char* pszCrateShader)
    {
        ASSERT_TRUE(m_pDevice->Clear(CLEAR_TARGET | CLEAR_ZBUFFER | CLEAR_STENCIL, kBackground, 1.0f, 0));
        DrawModel(m_pPlank, FloorMatrix(), m_shaders.FindShader("floor"));
        DrawModel(m_pBox, CMatrix::Identity(), m_shaders.FindShader(pszCrateShader));
    }

    // The box's stencil shadow, drawn and darkened as the game does it.
    void DrawShadow(CShadowVolume* pVolume)
    {
        CRenderDevice* d = m_pDevice;
        d->SetTransform(TRANSFORM_WORLD, CMatrix::Identity());
        d->SetRenderState(RS_ZWRITEENABLE, 0);
        d->SetRenderState(RS_STENCILENABLE, 1);
        d->SetRenderState(RS_SHADEMODE, SHADE_FLAT);
        d->SetRenderState(RS_ALPHABLENDENABLE, 1);
        d->SetRenderState(RS_SRCBLEND, BLEND_ZERO);
        d->SetRenderState(RS_DESTBLEND, BLEND_ONE);
        d->SetRenderState(RS_STENCILFUNC, CMP_ALWAYS);
        d->SetRenderState(RS_STENCILZFAIL, STENCILOP_KEEP);
        d->SetRenderState(RS_STENCILFAIL, STENCILOP_KEEP);
        d->SetRenderState(RS_STENCILREF, 1);
        d->SetRenderState(RS_STENCILMASK, 0xFFFFFFFFu);
        d->SetRenderState(RS_STENCILWRITEMASK, 0xFFFFFFFFu);
        d->SetRenderState(RS_STENCILPASS, STENCILOP_INCR);
        ASSERT_EQ(1, pVolume->Draw(d));
        d->SetRenderState(RS_STENCILPASS, STENCILOP_DECR);
        d->SetRenderState(RS_CULLMODE, CULL_CW);
        ASSERT_EQ(1, pVolume->Draw(d));
        d->SetRenderState(RS_CULLMODE, CULL_CCW);
        d->SetRenderState(RS_SHADEMODE, SHADE_GOURAUD);
        d->SetRenderState(RS_ZWRITEENABLE, 1);

        // Half-transparent black over every pixel whose stencil count is not 0.
        d->SetRenderState(RS_ZENABLE, 0);
        d->SetRenderState(RS_SRCBLEND, BLEND_SRCALPHA);
        d->SetRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);
        d->SetTextureState(0, TS_ALPHAARG1, TA_TEXTURE);
        d->SetTextureState(0, TS_ALPHAARG2, TA_DIFFUSE);
        d->SetTextureState(0, TS_ALPHAOP, TOP_MODULATE);
        d->SetRenderState(RS_STENCILFUNC, CMP_LESSEQUAL);
        d->SetRenderState(RS_STENCILPASS, STENCILOP_KEEP);
        ASSERT_EQ(1, d->DrawRect(CVector3(0.0f, 0.0f, 0.5f), static_cast<float>(kWidth), static_cast<float>(kHeight),
                                 0x80000000u, 0.0f, 0.0f, 1.0f, 1.0f));
        d->SetTextureState(0, TS_ALPHAOP, TOP_SELECTARG1);
        d->SetRenderState(RS_ZENABLE, DEPTH_ON);
        d->SetRenderState(RS_STENCILENABLE, 0);
        d->SetRenderState(RS_ALPHABLENDENABLE, 0);
    }

    // Window points inside a face of the unit box: the face's centre plus
    // steps along its two axes (fractions 0.2 .. 0.8, away from the texture's
    // cell borders).
    std::vector<SPoint> FacePoints(const CVector3& vCentre, const CVector3& vU, const CVector3& vV) const
    {
        std::vector<SPoint> points;
        for (float u : {-0.3f, -0.1f, 0.1f, 0.3f}) {
            for (float v : {-0.3f, -0.1f, 0.1f, 0.3f}) points.push_back(Project(vCentre + vU * u + vV * v));
        }
        return points;
    }

    std::vector<uint32_t> Read(const std::vector<SPoint>& points) const
    {
        std::vector<uint32_t> colours;
        for (const SPoint& p : points) {
            EXPECT_TRUE(p.x >= 0 && p.x < kWidth && p.y >= 0 && p.y < kHeight) << p.x << "," << p.y;
            colours.push_back(m_window.Pixel(p.x, p.y));
        }
        return colours;
    }

    static int Channel(uint32_t nColour, int nShift) { return static_cast<int>((nColour >> nShift) & 255); }
    static int Brightness(uint32_t c) { return Channel(c, 16) + Channel(c, 8) + Channel(c, 0); }

    testsupport::CScratchDir m_dir;
    CGLTestWindow m_window;
    CRenderDeviceGL* m_pDevice = nullptr;
    CGfxHandler m_gfx;
    CShaderHandler m_shaders;
    CModel* m_pBox = nullptr;
    CModel* m_pPlank = nullptr;
    CCamera m_camera;
};

} // namespace

TEST_F(ShadedModelPixels, TwoPassShaderTexturesLightsAndAdds)
{
    const std::vector<SPoint> left =
        FacePoints(CVector3(-0.5f, 0.0f, 0.0f), CVector3(0.0f, 0.0f, 1.0f), CVector3(0.0f, 1.0f, 0.0f));
    const std::vector<SPoint> front =
        FacePoints(CVector3(0.0f, 0.0f, -0.5f), CVector3(1.0f, 0.0f, 0.0f), CVector3(0.0f, 1.0f, 0.0f));
    const SPoint corner = {1, 1};

    DrawScene("crate_one");
    const std::vector<uint32_t> leftOne = Read(left);
    const std::vector<uint32_t> frontOne = Read(front);
    EXPECT_LE(ColourDistance(m_window.Pixel(corner.x, corner.y), kBackground & 0xFFFFFFu), 2);

    // The texture shows: each face has light and dark checker cells.
    for (const std::vector<uint32_t>* pFace : {&leftOne, &frontOne}) {
        int nMin = 1000, nMax = 0;
        for (uint32_t c : *pFace) {
            nMin = std::min(nMin, Brightness(c));
            nMax = std::max(nMax, Brightness(c));
        }
        EXPECT_GT(nMax, 2 * nMin) << "no checker pattern";
    }
    // The light falls on the left face at twice the angle term of the front
    // face; both see the same texels (the faces are mapped alike).
    int nLeft = 0, nFront = 0;
    for (size_t i = 0; i < left.size(); ++i) {
        nLeft += Brightness(leftOne[i]);
        nFront += Brightness(frontOne[i]);
    }
    EXPECT_GT(nLeft * 10, nFront * 15) << "left " << nLeft << " front " << nFront;

    // The second pass adds 0.25 red everywhere on the box and nothing else.
    DrawScene("crate_two");
    const std::vector<uint32_t> leftTwo = Read(left);
    const std::vector<uint32_t> frontTwo = Read(front);
    for (size_t i = 0; i < left.size(); ++i) {
        for (const auto& pair : {std::make_pair(leftOne[i], leftTwo[i]), std::make_pair(frontOne[i], frontTwo[i])}) {
            const int nRed = std::min(255, Channel(pair.first, 16) + 64);
            EXPECT_NEAR(nRed, Channel(pair.second, 16), 3) << std::hex << pair.first << " -> " << pair.second;
            EXPECT_NEAR(Channel(pair.first, 8), Channel(pair.second, 8), 2);
            EXPECT_NEAR(Channel(pair.first, 0), Channel(pair.second, 0), 2);
        }
    }
    EXPECT_LE(ColourDistance(m_window.Pixel(corner.x, corner.y), kBackground & 0xFFFFFFu), 2);
}

TEST_F(ShadedModelPixels, StencilShadowDarkensTheFloorBehindTheBox)
{
    if (m_pDevice->GetMode().nDepthStencilFormat != FMT_D24S8) GTEST_SKIP() << "no stencil buffer";
    CShadowVolume volume;
    ASSERT_EQ(1, volume.Create(m_pDevice, m_pBox));
    // The light vector points towards the light; ten times it is the extrusion.
    ASSERT_EQ(1, volume.Build(kLightDirection * -0.3f));
    ASSERT_GT(volume.GetVertexCount(), 0);

    // A floor point whose way to the light crosses the box, and one in the open.
    const SPoint shaded = Project(CVector3(1.2f, -0.5f, 0.4f));
    const SPoint open = Project(CVector3(-2.0f, -0.5f, 1.0f));
    DrawScene("crate_one");
    const std::vector<uint32_t> before = Read({shaded, open});
    DrawShadow(&volume);
    const std::vector<uint32_t> after = Read({shaded, open});

    EXPECT_LT(Brightness(after[0]) * 10, Brightness(before[0]) * 6)
        << std::hex << before[0] << " -> " << after[0];
    EXPECT_GT(Brightness(after[0]) * 10, Brightness(before[0]) * 4);
    EXPECT_LE(ColourDistance(before[1], after[1]), 2) << std::hex << before[1] << " -> " << after[1];
    EXPECT_GT(Brightness(before[1]), 150);
}

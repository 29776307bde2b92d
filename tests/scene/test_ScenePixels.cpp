// A scene script of generated models read by the scripter and drawn by the
// OpenGL device: layers in order (a layer-1 object without depth test shows
// in front of the floor it stands behind) and a stencil shadow cast by a cube
// on the floor. Needs a display (Xvfb); skipped without one.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/CLogFile.h"
#include "graphics/CGfxHandler.h"
#include "graphics/CRenderDeviceGL.h"
#include "graphics/CShaderHandler.h"
#include "graphics/ModelFile.h"
#include "graphics/test_ModelFixtures.h"
#include "scene/M3DOM.h"
#include "scene/M3DOMScene.h"
#include "scene/M3DOMScripter.h"
#include "support/GLTestWindow.h"
#include "support/StencilShadowStates.h"
#include "support/TestPaths.h"

using testsupport::CGLTestWindow;
using testsupport::ColourDistance;

namespace {

constexpr int kWidth = 128;
constexpr int kHeight = 96;

// A square of half side 0.8 in the x-y plane, both windings, so that it is
// seen whatever the cull mode.
CModelFileData MakeFloor()
{
    CModelFileData data;
    const float h = 0.8f;
    data.aVertices = {modeltest::Vertex(CVector3(-h, -h, 0), CVector3(0, 0, -1), 0, 0),
                      modeltest::Vertex(CVector3(h, -h, 0), CVector3(0, 0, -1), 1, 0),
                      modeltest::Vertex(CVector3(h, h, 0), CVector3(0, 0, -1), 1, 1),
                      modeltest::Vertex(CVector3(-h, h, 0), CVector3(0, 0, -1), 0, 1)};
    data.aIndices = {0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2};
    data.nFrames = 1;
    data.nTriangles = 4;
    data.nVerticesPerFrame = 4;
    data.SetText("floor");
    return data;
}

const char kShaders[] = "shader_green {\r\npass {\r\nlighting on\r\ndiffuse 0 0 0 1\r\nambient 0 0 0 1\r\n"
                        "emissive 0 1 0 1\r\n}\r\n}\r\n"
                        "shader_red {\r\npass {\r\nlighting on\r\ndiffuse 0 0 0 1\r\nambient 0 0 0 1\r\n"
                        "emissive 1 0 0 1\r\n}\r\n}\r\n"
                        "shader_blue {\r\npass {\r\nlighting on\r\ndiffuse 0 0 0 1\r\nambient 0 0 0 1\r\n"
                        "emissive 0 0 1 1\r\n}\r\n}\r\n";

const char kScene[] =
    "TEMPLATES\r\n{\r\n"
    "\t3DO floor\r\n\t{\r\n\t\tMODEL MDL_FLOOR\r\n\t\tSHADER shader_green\r\n\t\tNO_SHADOW\r\n\t}\r\n"
    "}\r\n"
    "board\r\n{\r\n\tPOS 0, 0, 0.6\r\n\t3DO floor\r\n\t{\r\n\t}\r\n}\r\n"
    "block\r\n{\r\n\tPOS 0, 0, 0.3\r\n\tSCAL 0.25, 0.25, 0.25\r\n"
    "\t3DO block\r\n\t{\r\n\t\tMODEL MDL_CUBE\r\n\t\tSHADER shader_red\r\n\t\tSV_LEN 0.02\r\n\t}\r\n}\r\n"
    "marker\r\n{\r\n\tPOS 0.6, 0.6, 0.9\r\n\tSCAL 0.1, 0.1, 0.1\r\n"
    "\t3DO marker\r\n\t{\r\n\t\tMODEL MDL_CUBE\r\n\t\tSHADER shader_blue\r\n\t\tNO_SHADOW\r\n"
    "\t\tRENDER_PASS_ID 1\r\n\t\tZENABLE 0\r\n\t}\r\n}\r\n";

class ScenePixels : public ::testing::Test {
protected:
    ScenePixels() : m_dir("scene_pixels"), m_cwd(m_dir.Path()) {}

    void SetUp() override
    {
        if (!CGLTestWindow::HasDisplay()) GTEST_SKIP() << "no DISPLAY: pixel tests need a window";
        ASSERT_TRUE(m_window.Open(kWidth, kHeight));
        m_pDevice = m_window.Device();
        std::string error;
        ASSERT_EQ(1, WriteModelFile("floor.ucm", MakeFloor(), &error)) << error;
        ASSERT_EQ(1, WriteModelFile("cube.ucm", modeltest::MakeCube(1, 1), &error)) << error;
        testsupport::WriteFileBytes(
            "gfx.vsc",
            std::string("# MORV Software Value Script\r\n[MDL_FLOOR]\r\nType = \"MORV3D_GFX_MODEL\"\r\n"
                        "File = \"floor.ucm\"\r\n"
                        "[MDL_CUBE]\r\nType = \"MORV3D_GFX_MODEL\"\r\n"
                        "File = \"cube.ucm\"\r\n"));
        m_gfx.Init(m_pDevice);
        ASSERT_EQ(1, m_gfx.Load("gfx.vsc"));
        m_shaders.SetDevice(m_pDevice);
        m_shaders.LoadFromText(kShaders, sizeof(kShaders) - 1, nullptr);
        m_pDom = std::make_unique<M3DOM>(nullptr, m_pDevice, &m_gfx, &m_shaders);
        m_pDom->SetSharedValues(&m_dTimeStep, &m_dClock);
    }

    void TearDown() override { m_pDom.reset(); }

    void ExpectPixel(int x, int y, uint32_t nExpected, int nTolerance) const
    {
        const uint32_t nActual = m_window.Pixel(x, y);
        EXPECT_LE(ColourDistance(nActual, nExpected), nTolerance)
            << "pixel (" << x << ", " << y << ") is " << std::hex << nActual << ", expected " << nExpected;
    }

    // Darkens, by half, every pixel whose stencil count is at least 1.
    void DarkenShadows()
    {
        testsupport::ApplyShadowDarkeningStates(m_pDevice, CMP_LESSEQUAL);
        m_pDevice->DrawRect(CVector3(0, 0, 0.5f), kWidth, kHeight, 0x80000000u, 0, 0, 1, 1);
    }

    testsupport::CScratchDir m_dir;
    testsupport::CWorkingDir m_cwd;
    CGLTestWindow m_window;
    CRenderDeviceGL* m_pDevice = nullptr;
    CGfxHandler m_gfx;
    CShaderHandler m_shaders;
    std::unique_ptr<M3DOM> m_pDom;
    double m_dTimeStep = 0.01;
    double m_dClock = 0.0;
};

} // namespace

TEST_F(ScenePixels, ScriptedSceneIsDrawnByLayersWithAStencilShadow)
{
    ASSERT_EQ(FMT_D24S8, m_pDevice->GetMode().nDepthStencilFormat);
    ASSERT_EQ(4, m_pDom->GetScripter()->AddMOsFromText(nullptr, kScene, sizeof(kScene) - 1,
                                                       M3DOMScripter::kModeAdd));
    M3DOMScene* pScene = m_pDom->GetScene();
    ASSERT_EQ(3, pScene->GetObjectList()->GetCount());
    pScene->Update();

    ASSERT_TRUE(m_pDevice->BeginScene());
    ASSERT_TRUE(m_pDevice->Clear(7, 0xFF808080u, 1.0f, 0));
    pScene->Draw(0.0f);
    EXPECT_EQ(3, pScene->GetObjectList()->GetDrawCount());
    EXPECT_EQ(1, pScene->GetObjectList()->GetShadowCount()) << "the cube's volume was built";
    DarkenShadows();

    ExpectPixel(4, 4, 0x808080, 2);   // outside the floor: the clear colour
    ExpectPixel(20, 80, 0x00FF00, 8); // lit floor
    ExpectPixel(64, 48, 0xFF0000, 8); // the cube in front of the floor
    // Behind the floor, but drawn after it in layer 1 without depth test.
    ExpectPixel(102, 19, 0x0000FF, 8);
    // The light (0.4, -0.5, 1) throws the cube's shadow right of and below it.
    ExpectPixel(83, 58, 0x008000, 12);
    ExpectPixel(40, 30, 0x00FF00, 8); // no shadow on the other side
    m_pDevice->EndScene();
}

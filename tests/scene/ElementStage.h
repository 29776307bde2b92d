#pragma once
// The shipped element scene on the OpenGL device of a square window of its
// own, for the pixel tests that draw elements alone: the run folder linked
// into a scratch folder, the window, and the scene loaded with its own
// objects cleared away, so that a test puts on the stage only what it draws.
// A suite opens one stage for all its tests (a window and a loaded scene
// cost seconds). Needs a display (Xvfb) and the built run folder.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ElementLibraryFixture.h"
#include "graphics/CCamera.h"
#include "graphics/CRenderDeviceGL.h"
#include "scene/M3DOMScripter.h"
#include "support/GLTestWindow.h"
#include "support/TestPaths.h"

namespace elementlibrary {

// The game camera's field of view, top to bottom.
constexpr float kGameFieldOfView = 0.5235988f;
// The game board under paper behind the elements, as in the game: its face
// at z = 0.55, not scaled.
constexpr char kBoardBackdrop[] =
    "stage_backdrop\r\n{\r\n\tPOS 0, 0, -0.05\r\n\t3DO stage_backdrop_paper\r\n\t{\r\n"
    "\t\tMODEL MODEL_GAME_BOARD\r\n\t\tSHADER paper\r\n\t\tNO_SHADOW\r\n\t}\r\n}\r\n";

class CElementStage {
public:
    // The stage's grey behind the elements.
    static constexpr uint32_t kGround = 0xFF404040u;

    CElementStage(const std::string& folder, int nSize) : m_folder(folder)
    {
        if (!m_window.Open(nSize, nSize)) return;
        m_pScene = std::make_unique<CElementScene>(m_window.Device());
        if (m_pScene->Loaded()) m_pScene->Manager()->GetScene()->Clear();
    }

    // 1 when the window is open and the whole scene loaded.
    int IsReady() const { return m_pScene && m_pScene->Loaded(); }
    testsupport::CGLTestWindow* Window() { return &m_window; }
    CElementScene* Scene() { return m_pScene.get(); }

    // Begins a frame on the stage's grey and draws the scene through the
    // camera, lit from the upper left as the game lights its board; the
    // caller reads the pixels and ends the frame.
    void BeginDrawing(CCamera& camera)
    {
        CRenderDeviceGL* pDevice = m_window.Device();
        CRenderLight light = {};
        light.nType = LIGHT_DIRECTIONAL;
        light.Diffuse = {1, 1, 1, 1};
        light.Ambient = {0.4f, 0.4f, 0.4f, 1};
        light.Direction = CVector3(0.4f, -0.5f, 1.0f);
        light.Direction.Normalize();
        ASSERT_TRUE(pDevice->BeginScene());
        ASSERT_TRUE(pDevice->Clear(7, kGround, 1.0f, 0));
        ASSERT_TRUE(camera.Apply(pDevice));
        pDevice->SetLight(0, &light);
        pDevice->LightEnable(0, 1);
        m_pScene->Manager()->GetScene()->Draw(0.0f);
    }

private:
    // Declared in the order they are made: the scene goes first, the folder last.
    CRunFolder m_folder;
    testsupport::CGLTestWindow m_window;
    std::unique_ptr<CElementScene> m_pScene;
};

// The stage one suite's tests share: TSuite names its scratch folder
// (kStageFolder), the window's size (kStageSize) and the script it lays on
// the stage first (kStageBackdrop, empty for none). A test skips without a display or the
// built run folder.
template <typename TSuite> class CElementStageSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!testsupport::CGLTestWindow::HasDisplay() || !testsupport::MissingRunData().empty()) return;
        s_pStage = new CElementStage(TSuite::kStageFolder, TSuite::kStageSize);
        if (!s_pStage->IsReady()) return;
        s_pWindow = s_pStage->Window();
        s_pScene = s_pStage->Scene();
        const std::string backdrop = TSuite::kStageBackdrop;
        if (backdrop.empty()) return;
        s_pScene->Manager()->GetScripter()->AddMOsFromText(nullptr, backdrop.c_str(), static_cast<int>(backdrop.size()),
                                                           M3DOMScripter::kModeAdd);
    }
    static void TearDownTestSuite()
    {
        delete s_pStage;
        s_pStage = nullptr;
        s_pScene = nullptr;
        s_pWindow = nullptr;
    }

    void SetUp() override
    {
        SKIP_WITHOUT_RUN_DATA();
        if (!testsupport::CGLTestWindow::HasDisplay()) GTEST_SKIP() << "no DISPLAY: pixel tests need a window";
        ASSERT_NE(nullptr, s_pScene);
        ASSERT_TRUE(s_pScene->Loaded());
    }

    // Draws the stage from straight in front of the point, fHalfView of the
    // board plane seen from the middle to each edge, and reads its pixels.
    void DrawFacing(const CVector3& vCentre, float fHalfView, float fFieldOfView, std::vector<uint32_t>* pPixels)
    {
        CCamera camera(0, 0, 0, 0, 0, 0, 1, 0.1f, 100.0f, 0, fFieldOfView, 1.0f, 0);
        camera.SetPosition(CVector3(vCentre.x, vCentre.y, -fHalfView / std::tan(0.5f * fFieldOfView)));
        camera.SetTarget(CVector3(vCentre.x, vCentre.y, 0.0f));
        ASSERT_NO_FATAL_FAILURE(s_pStage->BeginDrawing(camera));
        CRenderDeviceGL* pDevice = s_pWindow->Device();
        ASSERT_TRUE(pDevice->ReadPixels(0, 0, TSuite::kStageSize, TSuite::kStageSize, *pPixels));
        pDevice->EndScene();
    }

    static inline CElementStage* s_pStage = nullptr;
    static inline testsupport::CGLTestWindow* s_pWindow = nullptr;
    static inline CElementScene* s_pScene = nullptr;
};

} // namespace elementlibrary

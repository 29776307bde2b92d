// The base game in a real window (X11 under Xvfb) with the SDL viewport and
// input device, the silent sound device and the recording render device: it
// starts, runs frames, and ends its loop cleanly when the process receives
// SIGTERM (SDL turns the signal into SDL_QUIT), writing its log and
// 3dinit.vsc. The same once more with the OpenGL render device drawing into
// the window. Skipped without a display.
#include "game/CBaseGame.h"
#include "graphics/CRenderDeviceGL.h"
#include "graphics/CRenderDeviceRecording.h"
#include "platform/CInputDeviceSDL.h"
#include "platform/CSoundDeviceNull.h"
#include "platform/CViewportSDL.h"
#include "support/GLTestWindow.h"
#include "support/TestPaths.h"
#include "test_ViewportSdlSupport.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// A game that only runs the engine's half, and sends itself SIGTERM once a
// few frames have run.
class CWindowTestGame : public CBaseGame {
public:
    enum { kSignalFrame = 5 };

    explicit CWindowTestGame(int bOpenGL) : m_bOpenGL(bOpenGL) {}

    int CreateViewport() override
    {
        CViewportSDL* pViewport = new CViewportSDL();
        pViewport->SetLog(GetLog());
        SetViewport(pViewport);
        return 1;
    }

    int CreateDevices() override
    {
        if (m_bOpenGL)
            SetRenderDevice(new CRenderDeviceGL());
        else
            SetRenderDevice(new CRenderDeviceRecording());
        SetSoundDevice(new CSoundDeviceNull());
        SetInputDevice(new CInputDeviceSDL());
        return 1;
    }

    int Update(float fTimeStep) override
    {
        int nResult = CBaseGame::Update(fTimeStep);
        ++m_nFrames;
        if (m_nFrames == 1) {
            // The window has loaded Mesa's driver; SDL unloads it with the
            // window, which would hide what it keeps from the leak
            // checker's suppressions. It stays until exit.
            testsupport::CGLTestWindow::KeepDriverLoaded();
            SDL_Window* pWindow = static_cast<SDL_Window*>(GetViewport()->GetWindowHandle());
            m_bHadWindow = pWindow != nullptr;
            if (pWindow) {
                m_title = SDL_GetWindowTitle(pWindow);
                SDL_GetWindowSize(pWindow, &m_nWidth, &m_nHeight);
            }
        }
        if (m_nFrames == kSignalFrame) kill(getpid(), SIGTERM);
        return nResult;
    }

    int Render() override
    {
        CRenderDevice* pDevice = GetRenderDevice();
        if (!pDevice->BeginScene()) return 0;
        pDevice->Clear(CLEAR_TARGET | CLEAR_ZBUFFER | CLEAR_STENCIL, 0xFF336699u, 1.0f, 0);
        int nResult = CBaseGame::Render();
        pDevice->EndScene();
        if (m_bOpenGL && m_nFrames == 1) {
            // What the window shows after this frame's Present.
            std::vector<uint32_t> pixels;
            if (static_cast<CRenderDeviceGL*>(pDevice)->ReadPixels(200, 150, 1, 1, pixels) &&
                !pixels.empty()) {
                m_nCentrePixel = pixels[0] & 0xFFFFFFu;
            }
        }
        return nResult;
    }

    int m_bOpenGL;
    uint32_t m_nCentrePixel = 0;
    int m_nFrames = 0;
    int m_bHadWindow = 0;
    std::string m_title;
    int m_nWidth = 0;
    int m_nHeight = 0;
};

} // namespace

static void RunGameUntilSigterm(int bOpenGL)
{
    sdltest::KeepAliveConnection();
    sdltest::CVideoDriver driver("x11");
    testsupport::CGLTestWindow::PrepareSoftwareRenderer();
    testsupport::CScratchDir dir(bOpenGL ? "base_game_window_gl" : "base_game_window");
    std::filesystem::create_directories(dir.Path() / "scripts" / "config");
    testsupport::WriteFileBytes(dir.File("scripts/config/3dinit.vsc"),
                                "# MORV Software Value Script\r\n[3DInit]\r\nWidth=400\r\nHeight=300\r\n");
    {
        testsupport::CWorkingDir workingDir(dir.Path());
        CWindowTestGame game(bOpenGL);
        EXPECT_EQ(game.Run(nullptr, "", ""), 1);
        // The loop ended on the frame that raised the signal: the quit message
        // was handled before any further frame.
        EXPECT_EQ(game.m_nFrames, CWindowTestGame::kSignalFrame);
        EXPECT_EQ(game.m_bHadWindow, 1);
        EXPECT_EQ(game.m_title, "Game");
        EXPECT_EQ(game.m_nWidth, 400);
        EXPECT_EQ(game.m_nHeight, 300);
        EXPECT_EQ(game.GetViewport(), nullptr);
        if (bOpenGL) {
            EXPECT_EQ(game.m_nCentrePixel, 0x336699u);
        }
    }
    std::string log = testsupport::ReadFileBytes(dir.File("Game.log"));
    EXPECT_NE(log.find("CBaseGame::Init - Start"), std::string::npos) << log;
    EXPECT_NE(log.find("\tCreating Viewport .. \tOk"), std::string::npos) << log;
    std::string config = testsupport::ReadFileBytes(dir.File("config/3dinit.vsc"));
    EXPECT_NE(config.find("Width"), std::string::npos) << config;
    EXPECT_NE(config.find("MultiSampleType"), std::string::npos) << config;
    EXPECT_EQ(log.find("Failed"), std::string::npos) << log;
    // SDL gave the signal back to its default handling when its video stopped.
    struct sigaction action = {};
    ASSERT_EQ(sigaction(SIGTERM, nullptr, &action), 0);
    EXPECT_EQ(action.sa_handler, SIG_DFL);
}

TEST(BaseGameWindow, RunsFramesInAWindowAndEndsOnSigterm)
{
    if (!sdltest::HasDisplay()) GTEST_SKIP() << "no DISPLAY: needs X (xvfb-run)";
    RunGameUntilSigterm(0);
}

TEST(BaseGameWindow, DrawsWithOpenGLAndEndsOnSigterm)
{
    if (!sdltest::HasDisplay()) GTEST_SKIP() << "no DISPLAY: needs X (xvfb-run)";
    RunGameUntilSigterm(1);
}

// The SDL viewport and input device in a real window (X11 under Xvfb): the
// OpenGL pixel format that Create asks for, and a key pressed on the X server
// arriving through SDL as the engine's scan code. Skipped without a display.
#include "platform/CInputDeviceSDL.h"
#include "platform/CViewportSDL.h"
#include "support/GLTestWindow.h"
#include "test_ViewportSdlSupport.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

class ViewportSDLWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!sdltest::HasDisplay()) GTEST_SKIP() << "no DISPLAY: needs X (xvfb-run)";
        // Xvfb resets itself when its last client leaves and refuses
        // connections meanwhile; one connection held for the whole program
        // keeps the next test's window from meeting a server in reset.
        sdltest::KeepAliveConnection();
        testsupport::CGLTestWindow::PrepareSoftwareRenderer();
    }

    // Creates the OpenGL window. Making it loads Mesa's driver, which SDL
    // unloads again with the window; blocks the driver keeps would then
    // belong to no module when the leak checker runs, so every library
    // loaded by now stays until exit, where the suppressions can name it.
    static int OpenWindow(CViewportSDL& viewport, int nWidth, int nHeight)
    {
        int bCreated = viewport.Create(nullptr, nWidth, nHeight, 0);
        testsupport::CGLTestWindow::KeepDriverLoaded();
        return bCreated;
    }

    // The real display, whatever the environment chose.
    sdltest::CVideoDriver m_driver{"x11"};
};

constexpr unsigned long kXKeysymPause = 0xFF13;

// Records the key events the pump dispatches.
class CKeyListener : public CViewportSDL::CListener {
public:
    void OnSDLEvent(const SDL_Event& event) override
    {
        if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) m_keys.push_back(event.key);
    }
    std::vector<SDL_KeyboardEvent> m_keys;
};

} // namespace

TEST_F(ViewportSDLWindowTest, GLWindowHasDepthStencilAndDoubleBuffer)
{
    CViewportSDL viewport;
    ASSERT_EQ(OpenWindow(viewport, 320, 240), 1);
    ASSERT_NE(viewport.GetWindow(), nullptr);
    EXPECT_NE(SDL_GetWindowFlags(viewport.GetWindow()) & SDL_WINDOW_OPENGL, 0u);
    SDL_GLContext context = SDL_GL_CreateContext(viewport.GetWindow());
    ASSERT_NE(context, nullptr) << SDL_GetError();
    int nDepth = 0, nStencil = 0, nDouble = 0;
    SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &nDepth);
    SDL_GL_GetAttribute(SDL_GL_STENCIL_SIZE, &nStencil);
    SDL_GL_GetAttribute(SDL_GL_DOUBLEBUFFER, &nDouble);
    EXPECT_GE(nDepth, 24);
    EXPECT_EQ(nStencil, 8);
    EXPECT_EQ(nDouble, 1);
    SDL_GL_DeleteContext(context);
    int w = 0, h = 0;
    SDL_GetWindowSize(viewport.GetWindow(), &w, &h);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 240);
    EXPECT_EQ(viewport.Destroy(), 1);
}

TEST_F(ViewportSDLWindowTest, MultisampledWindowOrAPlainOne)
{
    CViewportSDL viewport;
    viewport.SetMultiSampleCount(4);
    ASSERT_EQ(OpenWindow(viewport, 160, 120), 1);
    EXPECT_NE(SDL_GetWindowFlags(viewport.GetWindow()) & SDL_WINDOW_OPENGL, 0u);
    SDL_GLContext context = SDL_GL_CreateContext(viewport.GetWindow());
    ASSERT_NE(context, nullptr) << SDL_GetError();
    int nBuffers = 0, nSamples = 0;
    SDL_GL_GetAttribute(SDL_GL_MULTISAMPLEBUFFERS, &nBuffers);
    SDL_GL_GetAttribute(SDL_GL_MULTISAMPLESAMPLES, &nSamples);
    std::printf("multisampling: %d buffers, %d samples\n", nBuffers, nSamples);
    SDL_GL_DeleteContext(context);
}

TEST_F(ViewportSDLWindowTest, RealPauseKeyArrivesAsScanCode197)
{
    sdltest::CXTest& xtest = sdltest::KeepAliveConnection();
    if (!xtest.IsReady()) GTEST_SKIP() << "cannot fake a key on the X server: " << xtest.Reason();
    CViewportSDL viewport;
    ASSERT_EQ(OpenWindow(viewport, 320, 240), 1);
    CInputDeviceSDL device;
    ASSERT_EQ(device.Init(nullptr, &viewport, nullptr, 1), 1);
    CKeyListener listener;
    viewport.AddListener(&listener);
    device.Update(0.0);
    // No window manager gives the window the keyboard: take it. Other test
    // programs may share the display and take the focus in between, so a
    // press that went elsewhere is tried again. The waits only bound how long
    // a loaded machine may take to deliver; each ends as soon as the event is there.
    for (int nAttempt = 0; nAttempt < 5 && listener.m_keys.empty(); ++nAttempt) {
        SDL_RaiseWindow(viewport.GetWindow());
        SDL_SetWindowInputFocus(viewport.GetWindow());
        for (int i = 0; i < 200 && SDL_GetKeyboardFocus() != viewport.GetWindow(); ++i) {
            sdltest::Drain(viewport);
            SDL_Delay(5);
        }
        sdltest::Drain(viewport);
        ASSERT_EQ(xtest.Key(kXKeysymPause, true), 1);
        ASSERT_EQ(xtest.Key(kXKeysymPause, false), 1);
        for (int i = 0; i < 1000 && listener.m_keys.size() < 2; ++i) {
            if (!viewport.ProcessMessage()) SDL_Delay(5);
        }
    }
    ASSERT_GE(listener.m_keys.size(), 1u) << "no key event from the X server";
    EXPECT_EQ(listener.m_keys[0].type, static_cast<Uint32>(SDL_KEYDOWN));
    EXPECT_EQ(listener.m_keys[0].keysym.scancode, SDL_SCANCODE_PAUSE);
    device.Update(1.0);
    ASSERT_GE(device.GetEventCount(), 1);
    EXPECT_EQ(device.GetEvent(0)->m_nType, kInputKeyDown);
    EXPECT_EQ(device.GetEvent(0)->m_nParam, 197);
    viewport.RemoveListener(&listener);
}

// The SDL viewport on SDL's dummy video driver (no display needed): the
// one-event-per-call pump, the quit flag, modes, destruction and failures.
#include "core/CLogFile.h"
#include "platform/CViewportSDL.h"
#include "platform/ViewportIcon.h"
#include "support/TestPaths.h"
#include "test_ViewportSdlSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Keeps the type of every event the viewport hands it, in order, so the size of m_types equals the
// number of events dispatched. It also counts the calls that say the viewport is gone.
class CCountingListener : public CViewportSDL::CListener {
public:
    void OnSDLEvent(const SDL_Event& event) override { m_types.push_back(event.type); }
    void OnViewportGone() override { ++m_nGone; }
    std::vector<Uint32> m_types;
    int m_nGone = 0;
};

// m_driver is declared before m_viewport, so the driver variable is set before Create runs and is
// restored only after the viewport is destroyed. SetUp drains whatever creating the window queued,
// so each test starts with an empty queue.
class ViewportSDLTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(m_viewport.Create(nullptr, 640, 480, 0), 1);
        ASSERT_NE(m_viewport.GetWindow(), nullptr);
        sdltest::Drain(m_viewport);
    }

    sdltest::CVideoDriver m_driver{"dummy"};
    CViewportSDL m_viewport;
};

// A user event has no meaning to the viewport, so it only reaches the listeners. The code lets a
// test tell its events apart.
SDL_Event UserEvent(int nCode)
{
    SDL_Event event = {};
    event.type = SDL_USEREVENT;
    event.user.code = nCode;
    return event;
}

} // namespace

TEST_F(ViewportSDLTest, TakesExactlyOneEventPerCall)
{
    CCountingListener listener;
    m_viewport.AddListener(&listener);
    // The same listener added twice must still see each event once; the size checks below would
    // count two per event otherwise.
    m_viewport.AddListener(&listener); // once only
    EXPECT_EQ(m_viewport.ProcessMessage(), 0);
    for (int i = 0; i < 3; ++i) sdltest::Push(UserEvent(i));
    // After call i exactly i events have reached the listener. This shows that ProcessMessage
    // takes one event per call and does not drain the queue.
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(m_viewport.ProcessMessage(), 1);
        EXPECT_EQ(listener.m_types.size(), static_cast<size_t>(i));
    }
    EXPECT_EQ(m_viewport.ProcessMessage(), 0);
    EXPECT_EQ(m_viewport.IsQuitRequested(), 0);
    // A removed listener hears nothing more, yet the event is still taken from the queue (answer
    // 1).
    m_viewport.RemoveListener(&listener);
    sdltest::Push(UserEvent(9));
    EXPECT_EQ(m_viewport.ProcessMessage(), 1);
    EXPECT_EQ(listener.m_types.size(), 3u);
}

// An SDL_QUIT event only sets the flag; the pump leaves the window to whoever handles the quit.
TEST_F(ViewportSDLTest, QuitEventSetsTheQuitFlag)
{
    SDL_Event event = {};
    event.type = SDL_QUIT;
    sdltest::Push(event);
    EXPECT_EQ(m_viewport.ProcessMessage(), 1);
    EXPECT_EQ(m_viewport.IsQuitRequested(), 1);
    // The window stays until it is destroyed explicitly.
    EXPECT_NE(m_viewport.GetWindow(), nullptr);
}

TEST_F(ViewportSDLTest, CloseRequestSetsTheQuitFlagAndKeepsTheWindow)
{
    // A close request of another window is not ours.
    SDL_Event other = sdltest::WindowEvent(m_viewport, SDL_WINDOWEVENT_CLOSE);
    // Adding 100 gives an ID that is not this window's, so the close event is taken (answer 1) but
    // leaves the quit flag at 0.
    other.window.windowID = m_viewport.GetWindowID() + 100;
    sdltest::Push(other);
    EXPECT_EQ(m_viewport.ProcessMessage(), 1);
    EXPECT_EQ(m_viewport.IsQuitRequested(), 0);

    sdltest::Push(sdltest::WindowEvent(m_viewport, SDL_WINDOWEVENT_CLOSE));
    EXPECT_EQ(m_viewport.ProcessMessage(), 1);
    EXPECT_EQ(m_viewport.IsQuitRequested(), 1);
    EXPECT_NE(m_viewport.GetWindow(), nullptr);
    EXPECT_EQ(m_viewport.IsActive(), 1);
}

// RequestQuit only sets the flag. Destroy then removes the SDL window itself, so SDL no longer
// finds its ID, and it clears the window, handle and DC. Afterwards the quit flag stays set, and
// SetMode and SetIcon still answer 1 without a window.
TEST_F(ViewportSDLTest, QuitThenExitDestroysTheWindowOnce)
{
    Uint32 nId = m_viewport.GetWindowID();
    m_viewport.RequestQuit();
    EXPECT_EQ(m_viewport.IsQuitRequested(), 1);
    ASSERT_NE(SDL_GetWindowFromID(nId), nullptr);
    EXPECT_EQ(m_viewport.IsActive(), 1);

    EXPECT_EQ(m_viewport.Destroy(), 1);
    EXPECT_EQ(SDL_GetWindowFromID(nId), nullptr);
    EXPECT_EQ(m_viewport.GetWindow(), nullptr);
    EXPECT_EQ(m_viewport.GetWindowHandle(), nullptr);
    EXPECT_EQ(m_viewport.GetDC(), nullptr);
    EXPECT_EQ(m_viewport.IsActive(), 0);
    // A window already gone is accepted.
    EXPECT_EQ(m_viewport.Destroy(), 1);
    EXPECT_EQ(m_viewport.IsQuitRequested(), 1);
    EXPECT_EQ(m_viewport.SetMode(320, 200, 1), 1);
    EXPECT_EQ(m_viewport.SetIcon(CViewportSDL::kAppIconId), 1);
}

// Windowed, then full screen, then windowed again, so the last mode checks the way back from full
// screen. Each mode must give the exact size asked for and the matching full-screen flag, and a
// windowed mode must have a border.
TEST_F(ViewportSDLTest, SetModeSwitchesWindowedFullScreenWindowed)
{
    struct SMode {
        int m_nWidth, m_nHeight, m_bFullscreen;
    };
    const SMode aModes[] = {{640, 480, 0}, {1024, 768, 1}, {800, 600, 0}};
    for (const SMode& mode : aModes) {
        EXPECT_EQ(m_viewport.SetMode(mode.m_nWidth, mode.m_nHeight, mode.m_bFullscreen), 1);
        Uint32 nFlags = SDL_GetWindowFlags(m_viewport.GetWindow());
        EXPECT_EQ((nFlags & SDL_WINDOW_FULLSCREEN) != 0, mode.m_bFullscreen != 0) << mode.m_nWidth;
        int w = 0, h = 0;
        SDL_GetWindowSize(m_viewport.GetWindow(), &w, &h);
        EXPECT_EQ(w, mode.m_nWidth);
        EXPECT_EQ(h, mode.m_nHeight);
        if (!mode.m_bFullscreen) {
            EXPECT_EQ(nFlags & SDL_WINDOW_BORDERLESS, 0u);
        }
    }
}

// SetTitle with null answers 0. The title and icon are set on the live SDL window, and Recreate
// keeps the title while clearing the quit flag.
TEST_F(ViewportSDLTest, TitleAndIcon)
{
    EXPECT_EQ(m_viewport.SetTitle(nullptr), 0);
    EXPECT_EQ(m_viewport.SetTitle("Game"), 1);
    EXPECT_STREQ(SDL_GetWindowTitle(m_viewport.GetWindow()), "Game");
    EXPECT_EQ(m_viewport.SetIcon(CViewportSDL::kAppIconId), 1);

    // Recreating keeps the title.
    ASSERT_EQ(m_viewport.Recreate(320, 240, 0), 1);
    EXPECT_STREQ(SDL_GetWindowTitle(m_viewport.GetWindow()), "Game");
    EXPECT_EQ(m_viewport.IsQuitRequested(), 0);
}

// Destroying the viewport calls OnViewportGone once on each listener, even though this viewport
// never made a window.
TEST_F(ViewportSDLTest, DeletingTheViewportTellsItsListeners)
{
    CCountingListener listener;
    {
        CViewportSDL viewport;
        viewport.AddListener(&listener);
    }
    EXPECT_EQ(listener.m_nGone, 1);
}

// The driver name matches no SDL driver, so Create fails. The viewport then answers 0 from Create
// and ProcessMessage, has no window and sets the quit flag, so a main loop ends at once. Destroy
// still answers 1.
TEST(ViewportSDL, CreateAnswersZeroAndLogsWhenNoWindowCanBeMade)
{
    sdltest::CVideoDriver driver("no_such_driver");
    testsupport::CScratchDir dir("viewport_sdl_create");
    {
        CLogFile log;
        ASSERT_EQ(log.Open(dir.File("game.log").c_str()), 1);
        CViewportSDL viewport;
        viewport.SetLog(&log);
        EXPECT_EQ(viewport.Create(nullptr, 640, 480, 0), 0);
        EXPECT_EQ(viewport.GetWindow(), nullptr);
        EXPECT_EQ(viewport.IsActive(), 0);
        // No window to run in: the main loop ends at once.
        EXPECT_EQ(viewport.IsQuitRequested(), 1);
        EXPECT_EQ(viewport.ProcessMessage(), 0);
        EXPECT_EQ(viewport.Destroy(), 1);
    }
    // The inner block has ended the viewport and the log before the file is read.
    std::string text = testsupport::ReadFileBytes(dir.File("game.log"));
    // rfind with position 0 only matches at the start, so this checks that the log text begins
    // with the message and SDL's error follows it.
    EXPECT_EQ(text.rfind("CViewportSDL::Create - SDL video could not start: ", 0), 0u) << text;
}

// The class registry finds CViewportSDL by name, with CViewport as its parent, and makes objects
// of that class.
TEST(ViewportSDL, RegisteredByName)
{
    CClass* pClass = CClass::FindClass("CViewportSDL");
    ASSERT_NE(pClass, nullptr);
    EXPECT_EQ(pClass->GetParent(), CClass::FindClass("CViewport"));
    CObject* pObject = pClass->CreateObject();
    ASSERT_NE(pObject, nullptr);
    EXPECT_EQ(pObject->GetObjectClass(), pClass);
    delete pObject;
    // The interface is abstract: creating it by name gives a plain CObject.
    CObject* pPlain = CClass::FindClass("CViewport")->CreateObject();
    ASSERT_NE(pPlain, nullptr);
    EXPECT_EQ(pPlain->GetObjectClass(), CObject::GetClass());
    delete pPlain;
}

// Every pixel is filled first with a value whose alpha byte is neither 0 nor 0xFF, so the checks
// below pass only for pixels DrawViewportIcon wrote. The first and last pixels are corners;
// (kSize/2)*kSize + kSize/2 is the middle, for example row 16, column 16 with a size of 32.
TEST(ViewportSDL, IconIsOpaqueInsideAndClearAtTheCorners)
{
    const int kSize = CViewportSDL::kIconSize;
    std::vector<uint32_t> pixels(kSize * kSize, 0x12345678u);
    DrawViewportIcon(pixels.data(), kSize);
    EXPECT_EQ(pixels[0] >> 24, 0u);
    EXPECT_EQ(pixels[kSize * kSize - 1] >> 24, 0u);
    EXPECT_EQ(pixels[(kSize / 2) * kSize + kSize / 2] >> 24, 0xFFu);
    // More than a flat square: at least four colours.
    std::vector<uint32_t> colours;
    // Collects the distinct pixel values by linear search, which is enough for the few colours an
    // icon has.
    for (uint32_t nPixel : pixels) {
        if (std::find(colours.begin(), colours.end(), nPixel) == colours.end()) colours.push_back(nPixel);
    }
    EXPECT_GE(colours.size(), 4u);
}

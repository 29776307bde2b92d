// The SDL input device fed by the SDL viewport's pump, on SDL's dummy video
// driver: SDL events pushed into SDL's own queue come out as input events.
#include "core/CLogFile.h"
#include "platform/CInputDeviceSDL.h"
#include "platform/TextCodePage1252.h"
#include "platform/CViewportNull.h"
#include "support/TestPaths.h"
#include "test_InputSupport.h"
#include "test_ViewportSdlSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using inputtest::EventList;
using inputtest::Events;

class InputDeviceSDLTest : public inputtest::CInputFixture<CViewportSDL, CInputDeviceSDL> {
protected:
    // The driver is chosen before the base's SetUp creates the window; the
    // viewport only starts SDL video there, not when it is constructed.
    void SetUp() override
    {
        // The base's ASSERTs return only from the base function. HasFatalFailure stops here before
        // the draining below touches a viewport that was never created.
        inputtest::CInputFixture<CViewportSDL, CInputDeviceSDL>::SetUp();
        if (HasFatalFailure()) return;
        // Pumps whatever was queued while the window was created and builds a frame at time 0.
        // Each test's first Frame then holds only the events that test pushed.
        sdltest::Drain(m_viewport);
        m_device.Update(0.0);
    }

    // Pumps everything that waits, then builds the frame at fNow.
    void Frame(double fNow)
    {
        // The device sees only what the viewport has pumped, so events pushed since the last Frame
        // are in the frame built at fNow only because of this drain.
        sdltest::Drain(m_viewport);
        m_device.Update(fNow);
    }

    // bRepeat becomes SDL's repeat flag. A nonzero value marks a key-down that SDL repeated, and
    // the device drops it (see KeysByPositionWithTheirCharacters).
    void PushKey(SDL_Scancode nScancode, bool bDown, int bRepeat = 0)
    {
        sdltest::Push(sdltest::KeyEvent(m_viewport, nScancode, bDown, bRepeat));
    }

    // strncpy copies at most one byte less than the buffer, and the zeroed event supplies the
    // terminator, so text that is too long is cut short but stays terminated.
    void PushText(const char* pszUtf8)
    {
        SDL_Event event = {};
        event.type = SDL_TEXTINPUT;
        event.text.windowID = m_viewport.GetWindowID();
        std::strncpy(event.text.text, pszUtf8, sizeof(event.text.text) - 1);
        sdltest::Push(event);
    }

    // The event's length is always 0. nStart is the cursor inside the composition, counted in
    // characters rather than bytes: with a kana followed by "ka", a start of 2 sits after the k.
    void PushEditing(const char* pszUtf8, int nStart)
    {
        SDL_Event event = {};
        event.type = SDL_TEXTEDITING;
        event.edit.windowID = m_viewport.GetWindowID();
        std::strncpy(event.edit.text, pszUtf8, sizeof(event.edit.text) - 1);
        event.edit.start = nStart;
        event.edit.length = 0;
        sdltest::Push(event);
    }

    // The type and the pressed state both follow bDown, and clicks is always 1. The x and y given
    // here become the device's mouse position, as MouseMotionWheelAndButtons reads back.
    void PushButton(Uint8 nButton, bool bDown, int x, int y)
    {
        SDL_Event event = {};
        event.type = bDown ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.windowID = m_viewport.GetWindowID();
        event.button.button = nButton;
        event.button.state = bDown ? SDL_PRESSED : SDL_RELEASED;
        event.button.clicks = 1;
        event.button.x = x;
        event.button.y = y;
        sdltest::Push(event);
    }

    // Members are built when the fixture is constructed, before gtest calls SetUp, so the driver
    // named here is in place when the base's SetUp creates the window.
    sdltest::CVideoDriver m_driver{"dummy"};
};

} // namespace

// A key that is down reads -128 from GetKeyState, which is the high bit of a signed byte. Its
// release reads 0 and gives a key-up with the same code, 197.
TEST_F(InputDeviceSDLTest, PauseKeyArrivesAsScanCode197)
{
    PushKey(SDL_SCANCODE_PAUSE, true);
    Frame(1.0);
    EXPECT_EQ(Events(m_device), (EventList{{kInputKeyDown, 197}}));
    EXPECT_EQ(m_device.GetKeyState(197), -128);
    PushKey(SDL_SCANCODE_PAUSE, false);
    Frame(1.1);
    EXPECT_EQ(Events(m_device), (EventList{{kInputKeyUp, 197}}));
    EXPECT_EQ(m_device.GetKeyState(197), 0);
}

TEST_F(InputDeviceSDLTest, KeysByPositionWithTheirCharacters)
{
    // The key left of U on a German keyboard (US Y) types z and is 21.
    PushKey(SDL_SCANCODE_Y, true);
    // Text pushed while the key is down becomes a kInputChar placed right after that key's
    // key-down.
    PushText("z");
    PushKey(SDL_SCANCODE_Y, false);
    // SDL's own repeat is dropped: the device repeats by itself.
    PushKey(SDL_SCANCODE_APOSTROPHE, true);
    PushText("\xC3\xA4"); // ä
    // This repeat has no key-down in the expected list, and neither has the text pushed after it:
    // only one 0xE4 character arrives.
    PushKey(SDL_SCANCODE_APOSTROPHE, true, 1);
    PushText("\xC3\xA4");
    Frame(1.0);
    // The character parameter is the code page 1252 value (0xE4), not the UTF-8 bytes. The events
    // keep the order in which they were pushed.
    EXPECT_EQ(Events(m_device), (EventList{{kInputKeyDown, 21},
                                           {kInputChar, 'z'},
                                           {kInputKeyUp, 21},
                                           {kInputKeyDown, 40},
                                           {kInputChar, 0xE4}}));
    // Key 40 is never released, so it still reads down after the frame.
    EXPECT_EQ(m_device.GetKeyState(40), -128);
    // Tapped within the frame, 21 reads down for this frame and up from the next.
    EXPECT_EQ(m_device.GetKeyState(21), -128);
    Frame(1.01);
    EXPECT_EQ(m_device.GetKeyState(21), 0);
}

// Each case wraps the text in a press and release of B. A case that expects 0 still gets both key
// events but no kInputChar between them.
TEST_F(InputDeviceSDLTest, TextNarrowedToCodePage1252)
{
    struct SCase {
        const char* m_pszUtf8;
        int m_nExpected; // 0: no character event
    };
    const SCase aCases[] = {
        {"a", 'a'},
        {"\xE2\x82\xAC", 0x80}, // euro sign
        {"\xC3\x9C", 0xDC},     // Ü
        {"\xC3\x9F", 0xDF},     // ß
        {"\xE2\x80\x9E", 0x84}, // low double quotation mark
        {"\xE3\x81\x8B", 0},    // a kana: not in the code page
        {"\xE3\x81\x8B"
         "b",
         'b'},       // the first character that maps
        {"\xFF", 0}, // malformed
    };
    double fNow = 1.0;
    for (const SCase& testCase : aCases) {
        PushKey(SDL_SCANCODE_B, true);
        PushText(testCase.m_pszUtf8);
        PushKey(SDL_SCANCODE_B, false);
        Frame(fNow);
        fNow += 1.0;
        // 48 is B's code, as the scan code table tests also expect.
        EventList expected{{kInputKeyDown, 48}};
        if (testCase.m_nExpected) expected.emplace_back(kInputChar, testCase.m_nExpected);
        expected.emplace_back(kInputKeyUp, 48);
        // The streamed UTF-8 text names the failing case.
        EXPECT_EQ(Events(m_device), expected) << testCase.m_pszUtf8;
    }
}

// Motion is reported as relative movement (xrel, yrel), not as the absolute x and y. A wheel step
// of y = 1 gives +120 in the normal direction and -120 when flipped.
TEST_F(InputDeviceSDLTest, MouseMotionWheelAndButtons)
{
    SDL_Event motion = {};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = m_viewport.GetWindowID();
    motion.motion.x = 100;
    motion.motion.y = 50;
    motion.motion.xrel = 5;
    motion.motion.yrel = -3;
    sdltest::Push(motion);
    SDL_Event wheel = {};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.windowID = m_viewport.GetWindowID();
    wheel.wheel.y = 1;
    wheel.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    sdltest::Push(wheel);
    wheel.wheel.y = 1;
    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    sdltest::Push(wheel);
    PushButton(SDL_BUTTON_LEFT, true, 101, 50);
    PushButton(SDL_BUTTON_RIGHT, true, 101, 50);
    PushButton(SDL_BUTTON_MIDDLE, true, 101, 50);
    PushButton(SDL_BUTTON_X1, true, 102, 51);
    PushButton(SDL_BUTTON_X2, true, 102, 51); // a fifth button is not known
    Frame(1.0);
    // The left, right, middle and X1 buttons become 0 to 3. X2 gives no event.
    EXPECT_EQ(Events(m_device), (EventList{{kInputMoveX, 5},
                                           {kInputMoveY, -3},
                                           {kInputWheel, 120},
                                           {kInputWheel, -120},
                                           {kInputButtonDown, 0},
                                           {kInputButtonDown, 1},
                                           {kInputButtonDown, 2},
                                           {kInputButtonDown, 3}}));
    // A held mouse button reads 0x80, unlike the -128 that GetKeyState returns for a held key.
    for (int nButton = 0; nButton < 4; ++nButton) EXPECT_EQ(m_device.GetMouseButton(nButton), 0x80);
    int x = 0, y = 0;
    // The position is the one from the last button event (102, 51), not the motion event's (100,
    // 50).
    m_device.GetMousePos(&x, &y);
    EXPECT_EQ(x, 102);
    EXPECT_EQ(y, 51);

    PushButton(SDL_BUTTON_LEFT, false, 102, 51);
    Frame(1.1);
    EXPECT_EQ(Events(m_device), (EventList{{kInputButtonUp, 0}}));
    EXPECT_EQ(m_device.GetMouseButton(0), 0);
}

// On focus loss, held keys are cleared without a key-up event, and keys pressed while unfocused
// are dropped. After focus returns, keys work again, but the cleared key stays up.
TEST_F(InputDeviceSDLTest, FocusLossClearsAndSilences)
{
    PushKey(SDL_SCANCODE_A, true);
    Frame(1.0);
    ASSERT_EQ(m_device.GetKeyState(30), -128);
    // Focus loss and the S press land in the same frame. S is still dropped, so the order inside
    // the queue decides.
    sdltest::Push(sdltest::WindowEvent(m_viewport, SDL_WINDOWEVENT_FOCUS_LOST));
    PushKey(SDL_SCANCODE_S, true);
    Frame(2.0);
    // A's clearing is silent: the frame holds no key-up for 30.
    EXPECT_TRUE(Events(m_device).empty());
    EXPECT_EQ(m_device.GetKeyState(30), 0);
    EXPECT_EQ(m_device.GetKeyState(31), 0);

    sdltest::Push(sdltest::WindowEvent(m_viewport, SDL_WINDOWEVENT_FOCUS_GAINED));
    PushKey(SDL_SCANCODE_D, true);
    Frame(3.0);
    EXPECT_EQ(Events(m_device), (EventList{{kInputKeyDown, 32}}));
    EXPECT_EQ(m_device.GetKeyState(30), 0);
}

TEST_F(InputDeviceSDLTest, ImeCompositionAndResult)
{
    // With the IME off, editing events are not honoured.
    PushEditing("k", 1);
    Frame(1.0);
    EXPECT_TRUE(Events(m_device).empty());

    // Editing events are honoured only from this call on.
    m_device.SetImeEnabled(1);
    PushKey(SDL_SCANCODE_K, true);
    PushEditing("\xE3\x81\x8B"
                "ka",
                2); // kana dropped: cursor 2 becomes 1
    PushKey(SDL_SCANCODE_K, false);
    Frame(2.0);
    // While composing, K's key-down is absorbed and only its key-up remains. The composition
    // event's parameter is 0, and its text and cursor are read from the event itself.
    ASSERT_EQ(Events(m_device), (EventList{{kInputImeComposition, 0}, {kInputKeyUp, 37}}));
    EXPECT_STREQ(m_device.GetEvent(0)->m_text.GetText(), "ka");
    EXPECT_EQ(m_device.GetEvent(0)->m_nCursor, 1);

    PushText("K\xC3\xA4");
    Frame(3.0);
    // With the IME on, committed text becomes one kInputImeResult holding the whole narrowed
    // string, not one kInputChar per character. Composing ends with it.
    ASSERT_EQ(Events(m_device), (EventList{{kInputImeResult, 0}}));
    EXPECT_STREQ(m_device.GetEvent(0)->m_text.GetText(), "K\xE4");
    EXPECT_EQ(m_device.IsComposing(), 0);

    // An input method that clears the composition before it commits: the
    // text is still the result, not a character lost with its key down.
    PushEditing("ka", 2);
    PushKey(SDL_SCANCODE_SPACE, true);
    PushEditing("", 0);
    PushText("Ka");
    PushKey(SDL_SCANCODE_SPACE, false);
    Frame(4.0);
    // The empty editing event yields a result with empty text (event 1), and the committed text a
    // second result (event 2). The space key-down is absorbed like K's was.
    ASSERT_EQ(Events(m_device), (EventList{{kInputImeComposition, 0},
                                           {kInputImeResult, 0},
                                           {kInputImeResult, 0},
                                           {kInputKeyUp, 57}}));
    EXPECT_STREQ(m_device.GetEvent(1)->m_text.GetText(), "");
    EXPECT_STREQ(m_device.GetEvent(2)->m_text.GetText(), "Ka");
    // No candidate list on SDL: selecting does nothing.
    m_device.SelectImeCandidate(u"x");
    EXPECT_EQ(m_device.GetCandidateList().GetCount(), 0);
}

TEST_F(InputDeviceSDLTest, EventsOfOtherWindowsAreIgnored)
{
    SDL_Event event = sdltest::KeyEvent(m_viewport, SDL_SCANCODE_A, true);
    // Adding 7 gives an ID that differs from the viewport's, so this key-down is skipped.
    event.key.windowID = m_viewport.GetWindowID() + 7;
    sdltest::Push(event);
    // Without a focused window SDL reports window 0: that is ours.
    event.key.windowID = 0;
    event.key.keysym.scancode = SDL_SCANCODE_S;
    sdltest::Push(event);
    Frame(1.0);
    EXPECT_EQ(Events(m_device), (EventList{{kInputKeyDown, 31}}));
}

TEST_F(InputDeviceSDLTest, ShutdownDetachesFromTheViewport)
{
    // After Shutdown, pushed keys reach neither the event list nor the key states.
    EXPECT_EQ(m_device.Shutdown(), 0);
    PushKey(SDL_SCANCODE_A, true);
    Frame(1.0);
    EXPECT_TRUE(Events(m_device).empty());
    EXPECT_EQ(m_device.GetKeyState(30), 0);
    // A second Init starts clean.
    ASSERT_EQ(m_device.Init(nullptr, &m_viewport, nullptr, 0), 1);
    PushKey(SDL_SCANCODE_A, true);
    Frame(2.0);
    EXPECT_EQ(Events(m_device), (EventList{{kInputKeyDown, 30}}));
}

// Init on a viewport that is not an SDL window returns 0, attaches no viewport, reports no
// keyboard and writes one log line with no line ending.
TEST(InputDeviceSDL, InitNeedsAnSdlViewport)
{
    testsupport::CScratchDir dir("input_sdl_init");
    {
        CLogFile log;
        ASSERT_EQ(log.Open(dir.File("game.log").c_str()), 1);
        CViewportNull viewport;
        viewport.Create(nullptr, 640, 480, 0);
        CInputDeviceSDL device;
        EXPECT_EQ(device.Init(nullptr, &viewport, &log, 1), 0);
        EXPECT_EQ(device.GetViewport(), nullptr);
        EXPECT_EQ(device.HasKeyboard(), 0);
    }
    EXPECT_EQ(testsupport::ReadFileBytes(dir.File("game.log")),
              "SDL input device: the viewport is no SDL window");
}

// The viewport is destroyed while the device is still initialised on it. The device then reports
// no viewport, and Update and Shutdown still run afterwards.
TEST(InputDeviceSDL, DeviceOutlivingItsViewportForgetsIt)
{
    sdltest::CVideoDriver driver("dummy");
    CInputDeviceSDL device;
    {
        CViewportSDL viewport;
        ASSERT_EQ(viewport.Create(nullptr, 320, 200, 0), 1);
        ASSERT_EQ(device.Init(nullptr, &viewport, nullptr, 1), 1);
    }
    EXPECT_EQ(device.GetViewport(), nullptr);
    device.Update(1.0);
    EXPECT_EQ(device.Shutdown(), 0);
}

// The class is registered by name with parent CInputDevice, whose parent is CObject, and
// CreateObject builds an object of exactly this class.
TEST(InputDeviceSDL, RegisteredByName)
{
    CClass* pClass = CClass::FindClass("CInputDeviceSDL");
    ASSERT_NE(pClass, nullptr);
    EXPECT_EQ(pClass->GetParent(), CClass::FindClass("CInputDevice"));
    ASSERT_NE(CClass::FindClass("CInputDevice"), nullptr);
    EXPECT_EQ(CClass::FindClass("CInputDevice")->GetParent(), CObject::GetClass());
    CObject* pObject = pClass->CreateObject();
    ASSERT_NE(pObject, nullptr);
    EXPECT_EQ(pObject->GetObjectClass(), pClass);
    delete pObject;
}

// Characters that do not map, control characters and malformed bytes are dropped. The cursor moves
// left once for each dropped character before it. For example, a, kana, c with cursor 3 becomes
// "ac" with cursor 2.
TEST(InputDeviceSDLText, NarrowingKeepsTheCursorInPlace)
{
    struct SCase {
        const char* m_pszUtf8;
        int m_nCursorIn;
        const char* m_pszExpected;
        int m_nCursorOut;
    };
    const SCase aCases[] = {
        {"abc", 2, "abc", 2},
        {"\xE3\x81\x8B"
         "bc",
         1, "bc", 0},
        {"a\xE3\x81\x8B"
         "c",
         3, "ac", 2},
        {"\xC3\xA4\xE2\x82\xAC", 1, "\xE4\x80", 1},
        {"a\x01"
         "b\x7F",
         4, "ab", 2},
        {"\xC0\x80x", 1, "x", 0}, // overlong encoding dropped
        {"\xE2\x82", 5, "", 0},   // cut sequence
        {"", 0, "", 0},
    };
    for (const SCase& testCase : aCases) {
        int nCursor = testCase.m_nCursorIn;
        EXPECT_EQ(NarrowUtf8ToCodePage1252(testCase.m_pszUtf8, &nCursor), testCase.m_pszExpected)
            << testCase.m_pszUtf8;
        EXPECT_EQ(nCursor, testCase.m_nCursorOut) << testCase.m_pszUtf8;
    }
    // A null string gives an empty result, and the cursor argument can be left out.
    EXPECT_EQ(NarrowUtf8ToCodePage1252(nullptr), "");
    // 0x81 is not passed through, U+2122 maps down to 0x99 and U+0100 gives 0. The mapping is
    // neither the identity below 0x100 nor limited to code points under it.
    EXPECT_EQ(CodePointToCodePage1252(0x81), 0);      // a C1 control
    EXPECT_EQ(CodePointToCodePage1252(0x2122), 0x99); // trade mark sign
    EXPECT_EQ(CodePointToCodePage1252(0x0100), 0);
}

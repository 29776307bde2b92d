// The platform-free input core, driven through the scripted device: frame
// building, key repeat, double clicks, swapped buttons, inactivity, buffer
// overflow and the IME ordering.
#include "core/CLogFile.h"
#include "platform/CInputDeviceScripted.h"
#include "platform/CViewportNull.h"
#include "support/TestPaths.h"
#include "test_InputSupport.h"

#include <gtest/gtest.h>

namespace {

using inputtest::EventList;
using inputtest::Events;

typedef inputtest::CInputFixture<CViewportNull, CInputDeviceScripted> InputDeviceTest;

const int kKeyA = 30;

} // namespace

TEST_F(InputDeviceTest, KeyRepeatFollowsTheTimeline)
{
    struct SFrame {
        double m_fTime;
        EventList m_expected;
    };
    // Down at 0 with its character; the first repeat only strictly after
    // 0.5 s, then strictly more than 0.033 s apart, one per frame at most.
    const SFrame aFrames[] = {
        {0.0, {{kInputKeyDown, kKeyA}, {kInputChar, 'a'}}},
        {0.25, {}},
        {0.5, {}},
        {0.5001, {{kInputKeyDown, kKeyA}, {kInputChar, 'a'}}},
        {0.533, {}},
        {0.5342, {{kInputKeyDown, kKeyA}, {kInputChar, 'a'}}},
        {0.6, {{kInputKeyDown, kKeyA}, {kInputChar, 'a'}}},
    };
    m_device.PressKey(kKeyA, 'a');
    for (const SFrame& frame : aFrames) {
        m_device.Update(frame.m_fTime);
        EXPECT_EQ(Events(m_device), frame.m_expected) << "at " << frame.m_fTime;
        EXPECT_EQ(m_device.GetKeyState(kKeyA), -128);
    }
    // Released: the key up comes and the repeat stops, even long after.
    m_device.ReleaseKey(kKeyA);
    m_device.Update(0.7);
    EXPECT_EQ(Events(m_device), (EventList{{kInputKeyUp, kKeyA}}));
    EXPECT_EQ(m_device.GetKeyState(kKeyA), 0);
    m_device.Update(2.0);
    EXPECT_TRUE(Events(m_device).empty());
}

TEST_F(InputDeviceTest, RepeatOfAKeyWithoutCharacterSendsOnlyKeyDowns)
{
    m_device.PressKey(200);
    m_device.Update(10.0);
    m_device.Update(10.6);
    EXPECT_EQ(Events(m_device), (EventList{{kInputKeyDown, 200}}));
}

TEST_F(InputDeviceTest, DoubleClicksWithinAThirdOfASecond)
{
    struct SFrame {
        double m_fTime;
        EventList m_expected;
    };
    const SFrame aFrames[] = {
        // The first click of the run is never a double click, even right after start.
        {0.0, {{kInputButtonDown, 0}, {kInputButtonUp, 0}}},
        {0.2, {{kInputButtonDown, 0}, {kInputDoubleClick, 0}, {kInputButtonUp, 0}}},
        {0.4, {{kInputButtonDown, 0}, {kInputDoubleClick, 0}, {kInputButtonUp, 0}}},
        {0.8, {{kInputButtonDown, 0}, {kInputButtonUp, 0}}},
    };
    for (const SFrame& frame : aFrames) {
        m_device.Click(0);
        m_device.Update(frame.m_fTime);
        EXPECT_EQ(Events(m_device), frame.m_expected) << "at " << frame.m_fTime;
    }
    // Each button keeps its own time.
    m_device.Click(1);
    m_device.Update(0.9);
    EXPECT_EQ(Events(m_device), (EventList{{kInputButtonDown, 1}, {kInputButtonUp, 1}}));
}

TEST_F(InputDeviceTest, SwappedButtonsReportThePhysicalRightAsButtonZero)
{
    m_device.SetSwapButtons(1);
    m_device.PressButton(1);
    m_device.PressButton(2);
    m_device.Update(1.0);
    EXPECT_EQ(Events(m_device), (EventList{{kInputButtonDown, 0}, {kInputButtonDown, 2}}));
    EXPECT_EQ(m_device.GetMouseButton(0), 0x80);
    EXPECT_EQ(m_device.GetMouseButton(1), 0);
    EXPECT_EQ(m_device.GetMouseButton(2), 0x80);

    m_device.SetSwapButtons(0);
    m_device.Update(1.1);
    EXPECT_EQ(m_device.GetMouseButton(0), 0);
    EXPECT_EQ(m_device.GetMouseButton(1), 0x80);
}

TEST_F(InputDeviceTest, MovementWheelAndCursor)
{
    m_device.MoveCursorTo(100, 50);
    m_device.MoveMouse(-4, 0);
    m_device.TurnWheel(1);
    m_device.TurnWheel(-2);
    m_device.Update(1.0);
    EXPECT_EQ(Events(m_device), (EventList{{kInputMoveX, 100},
                                           {kInputMoveY, 50},
                                           {kInputMoveX, -4},
                                           {kInputWheel, 120},
                                           {kInputWheel, -240}}));
    int x = -1, y = -1;
    m_device.GetMousePos(&x, &y);
    EXPECT_EQ(x, 96);
    EXPECT_EQ(y, 50);
}

TEST_F(InputDeviceTest, InactiveWindowGivesNoEventsAndZeroState)
{
    m_device.MoveCursorTo(30, 40);
    m_device.PressKey(kKeyA, 'a');
    m_device.PressButton(0);
    m_device.Update(1.0);
    ASSERT_EQ(m_device.GetKeyState(kKeyA), -128);

    // A disabled window: nothing, and every state reads zero.
    m_viewport.SetEnabled(0);
    m_device.PressKey(31, 's');
    m_device.Update(2.0);
    EXPECT_TRUE(Events(m_device).empty());
    for (int nCode = 0; nCode < 256; ++nCode) ASSERT_EQ(m_device.GetKeyState(nCode), 0) << nCode;
    for (int nButton = 0; nButton < 4; ++nButton) EXPECT_EQ(m_device.GetMouseButton(nButton), 0);
    int x = -1, y = -1;
    m_device.GetMousePos(&x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);

    // What was pressed while inactive is not delivered later.
    m_viewport.SetEnabled(1);
    m_device.Update(3.0);
    EXPECT_TRUE(Events(m_device).empty());
}

TEST_F(InputDeviceTest, FocusLossClearsHeldKeysButtonsAndComposition)
{
    m_device.SetImeEnabled(1);
    m_device.Compose("k", 1);
    m_device.PressKey(kKeyA, 'a');
    m_device.PressButton(0);
    m_device.SetFocus(0);
    EXPECT_EQ(m_device.IsComposing(), 0);
    EXPECT_EQ(m_device.GetPendingImeCount(), 0);
    m_device.Update(1.0);
    EXPECT_TRUE(Events(m_device).empty());
    EXPECT_EQ(m_device.GetKeyState(kKeyA), 0);

    m_device.SetFocus(1);
    m_device.Update(2.0);
    EXPECT_TRUE(Events(m_device).empty());
    EXPECT_EQ(m_device.GetKeyState(kKeyA), 0);
    EXPECT_EQ(m_device.GetMouseButton(0), 0);
    // The interrupted composition holds no key down back.
    m_device.TapKey(kKeyA, 'a');
    m_device.Update(3.0);
    EXPECT_EQ(Events(m_device), (EventList{{kInputKeyDown, kKeyA}, {kInputChar, 'a'}, {kInputKeyUp, kKeyA}}));
}

TEST_F(InputDeviceTest, NoViewportNoEvents)
{
    CInputDeviceScripted device;
    ASSERT_EQ(device.Init(nullptr, nullptr, nullptr, 1), 1);
    device.PressKey(kKeyA, 'a');
    device.Update(1.0);
    EXPECT_TRUE(Events(device).empty());
    EXPECT_EQ(device.GetKeyState(kKeyA), 0);
}

TEST_F(InputDeviceTest, MouseOverflowKeepsEveryButtonTransition)
{
    // Ten entries between two frames: movement merged per axis between the
    // transitions, every transition kept in order.
    m_device.FeedMouseMotion(1, 0);
    m_device.FeedMouseButton(0, 1);
    m_device.FeedMouseMotion(2, 0);
    m_device.FeedMouseMotion(3, 0);
    m_device.FeedMouseButton(0, 0);
    m_device.FeedMouseMotion(0, 4);
    m_device.FeedMouseButton(1, 1);
    m_device.FeedMouseMotion(0, 5);
    m_device.FeedMouseButton(1, 0);
    m_device.FeedMouseMotion(6, 0);
    m_device.Update(5.0);
    EXPECT_EQ(Events(m_device), (EventList{{kInputMoveX, 1},
                                           {kInputButtonDown, 0},
                                           {kInputMoveX, 5},
                                           {kInputButtonUp, 0},
                                           {kInputMoveY, 4},
                                           {kInputButtonDown, 1},
                                           {kInputMoveY, 5},
                                           {kInputButtonUp, 1}}));
    // The movement after the last transition did not fit: it comes next frame.
    m_device.Update(5.01);
    EXPECT_EQ(Events(m_device), (EventList{{kInputMoveX, 6}}));
    EXPECT_EQ(m_device.GetMouseRing().GetRefusedCount(), 0);
}

TEST_F(InputDeviceTest, KeyboardOverflowDeliversTheRestNextFrame)
{
    const int aCodes[] = {16, 17, 18, 19, 20};
    for (int nCode : aCodes) m_device.TapKey(nCode);
    m_device.Update(1.0);
    EventList first = Events(m_device);
    m_device.Update(1.01);
    EventList second = Events(m_device);
    ASSERT_EQ(first.size(), 8u);
    ASSERT_EQ(second.size(), 2u);
    first.insert(first.end(), second.begin(), second.end());
    EventList expected;
    for (int nCode : aCodes) {
        expected.emplace_back(kInputKeyDown, nCode);
        expected.emplace_back(kInputKeyUp, nCode);
    }
    EXPECT_EQ(first, expected);
    EXPECT_EQ(m_device.GetKeyboardRing().GetRefusedCount(), 0);
}

TEST_F(InputDeviceTest, ImeEventsComeFirstAndKeyDownsAreDroppedWhileComposing)
{
    m_device.SetImeEnabled(1);
    // The key that opens a composition, then the composition itself.
    m_device.PressKey(37, 'k');
    m_device.Compose("k", 1);
    m_device.ReleaseKey(37);
    m_device.Update(1.0);
    ASSERT_EQ(Events(m_device), (EventList{{kInputImeComposition, 0}, {kInputKeyUp, 37}}));
    EXPECT_STREQ(m_device.GetEvent(0)->m_text.GetText(), "k");
    EXPECT_EQ(m_device.GetEvent(0)->m_nCursor, 1);
    EXPECT_EQ(m_device.GetEvent(0)->m_pCandidates, nullptr);

    // While composing: key downs dropped (no repeat either), key ups kept.
    m_device.PressKey(30, 'a');
    m_device.ReleaseKey(30);
    m_device.Update(1.1);
    EXPECT_EQ(Events(m_device), (EventList{{kInputKeyUp, 30}}));

    // A pending IME event also holds key downs back, but never key ups.
    m_device.PressKey(48, 'b');
    m_device.Compose("ka", 2);
    m_device.CommitIme("Ka");
    m_device.ReleaseKey(48);
    m_device.Update(1.2);
    ASSERT_EQ(Events(m_device),
              (EventList{{kInputImeComposition, 0}, {kInputImeResult, 0}, {kInputKeyUp, 48}}));
    EXPECT_STREQ(m_device.GetEvent(1)->m_text.GetText(), "Ka");
    EXPECT_EQ(m_device.IsComposing(), 0);

    // The composition is over: keys type again.
    m_device.TapKey(30, 'a');
    m_device.Update(1.3);
    EXPECT_EQ(Events(m_device), (EventList{{kInputKeyDown, 30}, {kInputChar, 'a'}, {kInputKeyUp, 30}}));
}

TEST_F(InputDeviceTest, ImeSwitchedOffIgnoresCompositionAndEndsOne)
{
    m_device.Compose("x", 1);
    m_device.Update(1.0);
    EXPECT_TRUE(Events(m_device).empty());

    m_device.SetImeEnabled(1);
    m_device.Compose("x", 1);
    ASSERT_EQ(m_device.IsComposing(), 1);
    m_device.SetImeEnabled(0);
    EXPECT_EQ(m_device.IsComposing(), 0);
    // The composition queued before the switch still comes first and holds
    // back the key downs of its frame; the frame after types normally.
    m_device.TapKey(30, 'a');
    m_device.Update(2.0);
    EXPECT_EQ(Events(m_device), (EventList{{kInputImeComposition, 0}, {kInputKeyUp, 30}}));
    m_device.TapKey(30, 'a');
    m_device.Update(2.1);
    EXPECT_EQ(Events(m_device), (EventList{{kInputKeyDown, 30}, {kInputChar, 'a'}, {kInputKeyUp, 30}}));
}

TEST_F(InputDeviceTest, EmptyCompositionEndsItWithAnEmptyResult)
{
    m_device.SetImeEnabled(1);
    m_device.Compose("", 0); // nothing composed yet: no event
    m_device.Compose("ab", 1);
    m_device.Compose("", 0);
    m_device.Update(1.0);
    ASSERT_EQ(Events(m_device), (EventList{{kInputImeComposition, 0}, {kInputImeResult, 0}}));
    EXPECT_TRUE(m_device.GetEvent(1)->m_text.IsEmpty());
    EXPECT_EQ(m_device.IsComposing(), 0);
}

TEST_F(InputDeviceTest, CharactersBelongToTheirKeyDown)
{
    // One character per key down; none without one; control codes never.
    m_device.FeedCharacter('x');
    m_device.FeedKey(30, 1);
    m_device.FeedCharacter('a');
    m_device.FeedCharacter('b');
    m_device.FeedKey(28, 1);
    m_device.FeedCharacter(13);
    m_device.FeedKey(40, 1);
    m_device.FeedCharacter(0xE4);
    m_device.Update(1.0);
    EXPECT_EQ(Events(m_device), (EventList{{kInputKeyDown, 30},
                                           {kInputChar, 'a'},
                                           {kInputKeyDown, 28},
                                           {kInputKeyDown, 40},
                                           {kInputChar, 0xE4}}));
}

TEST_F(InputDeviceTest, PollingChecksItsIndex)
{
    m_device.PressKey(1);
    m_device.PressButton(3);
    m_device.Update(1.0);
    EXPECT_EQ(m_device.GetKeyState(1), -128);
    EXPECT_EQ(m_device.GetMouseButton(3), 0x80);
    const int aBadKeys[] = {-1, 256, 100000, -100000};
    for (int nCode : aBadKeys) EXPECT_EQ(m_device.GetKeyState(nCode), 0) << nCode;
    const int aBadButtons[] = {-1, 4, 1000};
    for (int nButton : aBadButtons) EXPECT_EQ(m_device.GetMouseButton(nButton), 0) << nButton;
    EXPECT_EQ(m_device.GetEvent(-1), nullptr);
    EXPECT_EQ(m_device.GetEvent(m_device.GetEventCount()), nullptr);
    // Bad feeds are ignored rather than written anywhere.
    m_device.FeedKey(300, 1);
    m_device.FeedKey(-5, 1);
    m_device.FeedMouseButton(7, 1);
    m_device.Update(1.1);
    EXPECT_EQ(m_device.GetEventCount(), 0);
}

TEST_F(InputDeviceTest, ScriptedEventsAndShutdown)
{
    CInputEvent event(kInputImeResult, 0);
    event.m_text = "Hallo";
    m_device.QueueEvent(event);
    m_device.TapKey(30, 'a');
    m_device.Update(1.0);
    ASSERT_EQ(m_device.GetEventCount(), 4);
    EXPECT_STREQ(m_device.GetEvent(3)->m_text.GetText(), "Hallo");
    EXPECT_EQ(m_device.HasKeyboard(), 1);
    EXPECT_EQ(m_device.HasMouse(), 1);

    EXPECT_EQ(m_device.Shutdown(), 0);
    EXPECT_EQ(m_device.GetViewport(), nullptr);
    EXPECT_EQ(m_device.HasKeyboard(), 0);
    m_device.TapKey(30, 'a');
    m_device.Update(2.0);
    EXPECT_EQ(m_device.GetEventCount(), 0);
}

TEST_F(InputDeviceTest, FailingInitWritesOneLine)
{
    testsupport::CScratchDir dir("input_device_init");
    {
        CLogFile log;
        ASSERT_EQ(log.Open(dir.File("game.log").c_str()), 1);
        CInputDeviceScripted device;
        device.SetInitResult(0);
        EXPECT_EQ(device.Init(nullptr, &m_viewport, &log, 1), 0);
        EXPECT_EQ(device.GetViewport(), nullptr);
    }
    EXPECT_EQ(testsupport::ReadFileBytes(dir.File("game.log")), "Scripted input device: Init failed");
}

TEST(InputDeviceRing, MergesOnlyRunsOfMovementBetweenTransitions)
{
    CInputDeviceRing ring(1);
    for (int i = 0; i < 8; ++i)
        ring.Push({i % 2 ? CInputDeviceRing::kMouseY : CInputDeviceRing::kMouseX, 1, 0});
    EXPECT_EQ(ring.GetCount(), 8); // full, nothing merged yet
    ring.Push({CInputDeviceRing::kMouseButton0, 0x80, 0});
    ASSERT_EQ(ring.GetCount(), 3);
    EXPECT_EQ(ring.GetAt(0).m_nOffset, CInputDeviceRing::kMouseX);
    EXPECT_EQ(ring.GetAt(0).m_nData, 4);
    EXPECT_EQ(ring.GetAt(1).m_nOffset, CInputDeviceRing::kMouseY);
    EXPECT_EQ(ring.GetAt(1).m_nData, 4);
    EXPECT_EQ(ring.GetAt(2).m_nOffset, CInputDeviceRing::kMouseButton0);
}

TEST(InputDeviceRing, RefusesOnlyBeyondTheBacklogLimit)
{
    CInputDeviceRing ring(0);
    for (int i = 0; i < CInputDeviceRing::kBacklogLimit; ++i)
        ASSERT_EQ(ring.Push({30, (i & 1) ? 0 : 0x80, 0}), 1);
    EXPECT_EQ(ring.Push({30, 0x80, 0}), 0);
    EXPECT_EQ(ring.GetRefusedCount(), 1);
    SInputEntry aOut[16];
    EXPECT_EQ(ring.Read(aOut, 16), CInputDeviceRing::kReadSize);
    EXPECT_EQ(ring.Read(nullptr, 8), 0);
    // Keyboard offsets 0, 4 and 8 are keys, never merged as movement.
    CInputDeviceRing keys(0);
    for (int i = 0; i < 10; ++i) keys.Push({4, 0x80, 0});
    EXPECT_EQ(keys.GetCount(), 10);
}

// A click or a key tap that is pressed and released between two frames (a
// quick child at a low frame rate) still reads as down for the frame that
// reads it, and as up from the next; a held button is not prolonged.
TEST_F(InputDeviceTest, APressReleasedBeforeTheFrameStillReadsDownForThatFrame)
{
    const int kKeyF = 33;
    m_device.FeedMouseButton(0, 1);
    m_device.FeedMouseButton(0, 0);
    m_device.FeedKey(kKeyF, 1);
    m_device.FeedKey(kKeyF, 0);
    m_device.Update(1.0);
    EXPECT_NE(m_device.GetMouseButton(0), 0);
    EXPECT_NE(m_device.GetKeyState(kKeyF), 0);
    m_device.Update(1.01);
    EXPECT_EQ(m_device.GetMouseButton(0), 0);
    EXPECT_EQ(m_device.GetKeyState(kKeyF), 0);

    m_device.FeedMouseButton(1, 1);
    m_device.Update(1.02);
    EXPECT_NE(m_device.GetMouseButton(1), 0);
    m_device.FeedMouseButton(1, 0);
    m_device.Update(1.03);
    EXPECT_EQ(m_device.GetMouseButton(1), 0);
}

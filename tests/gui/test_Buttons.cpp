// The skinned game buttons headless: the chooser's stepping (a click wraps to
// the first choice, keys and arrows do not), its lookups, the scroll button's
// repeat timing on a simulated clock, the message-box button's pressed look
// and label, and the slider's range, keys and thumb.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SkinTestApplication.h"
#include "SkinTestDraws.h"
#include "SkinTestFont.h"
#include "graphics/CRenderDeviceRecording.h"
#include "gui/CBtnChoose.h"
#include "gui/CBtnMessageBox.h"
#include "gui/CBtnScroll.h"
#include "gui/CSlider.h"
#include "platform/CInputEvent.h"

using guitest::CNotifyRecorder;

namespace {

// Mouse button 0 pressed and released, handed straight to OnMouse so these tests need neither a
// cursor position nor an input device.
const CInputEvent kPress(kInputButtonDown, 0);
const CInputEvent kRelease(kInputButtonUp, 0);
const int kKeyLeft = 203, kKeyRight = 205, kKeyUp = 200, kKeyDown = 208;

class ButtonTest : public ::testing::Test {
protected:
    // The focus window is set through a static call on CWnd, so it is cleared here to keep a
    // button of this test from staying focused in the next.
    void TearDown() override { CWnd::SetFocusWindow(nullptr); }

    // Collects each notification of its children as "id:code" in m_seen, which the tests compare.
    CNotifyRecorder m_parent;
    CSkinTestApplication m_app;
};

TEST_F(ButtonTest, ChooserClickWrapsButKeysAndArrowsStopAtTheEnds)
{
    CBtnChoose* pChooser = new CBtnChoose();
    m_parent.AddChild(pChooser, 4);
    pChooser->SetScreenRect(100, 10, 300, 35);
    pChooser->OnCreate();
    ASSERT_EQ(2, pChooser->GetChildCount());
    EXPECT_STREQ("-", pChooser->GetChild(CBtnChoose::kIdPrevious)->GetName());
    // The next arrow starts at the right edge 300 minus 25, the height of the chooser's rectangle
    // 10..35.
    EXPECT_FLOAT_EQ(275.0f, pChooser->GetChild(CBtnChoose::kIdNext)->GetBaseRect().left);
    for (const char* pszText : {"leicht", "mittel", "schwer"}) pChooser->AddChoice(pszText, 0, 0);
    pChooser->First();
    std::vector<int> visited;
    // Four clicks from the first choice visit 1 and 2, wrap to 0 and go on to 1.
    for (int i = 0; i < 4; ++i) {
        pChooser->OnMouse(kPress);
        visited.push_back(pChooser->GetCurrentIndex());
    }
    EXPECT_EQ((std::vector<int>{1, 2, 0, 1}), visited);
    // At the last choice, index 2, the right key and the next arrow leave it there, and the
    // previous arrow steps back to 1.
    pChooser->SelectByText("schwer");
    pChooser->OnKey(CInputEvent(kInputKeyDown, kKeyRight));
    pChooser->OnNotify(CBtnChoose::kIdNext, 6); // the "+" arrow
    EXPECT_EQ(2, pChooser->GetCurrentIndex());
    pChooser->OnNotify(CBtnChoose::kIdPrevious, 0);
    EXPECT_EQ(1, pChooser->GetCurrentIndex());
    // Seven reports: four clicks, the key and the two arrows each send code 1 under id 4, also
    // when the choice stayed at the end; SelectByText sends none.
    EXPECT_EQ(std::vector<std::string>(7, "4:1"), m_parent.m_seen);
}

TEST_F(ButtonTest, ChooserLookupsAndAnEmptyChooser)
{
    CBtnChoose* pChooser = new CBtnChoose();
    m_parent.AddChild(pChooser, 2);
    // With no choices, a click and both keys still report, three times "2:1".
    pChooser->OnMouse(kPress);
    pChooser->OnKey(CInputEvent(kInputKeyDown, kKeyLeft));
    pChooser->OnKey(CInputEvent(kInputKeyDown, kKeyRight));
    EXPECT_EQ(nullptr, pChooser->GetCurrent());
    EXPECT_EQ(std::vector<std::string>(3, "2:1"), m_parent.m_seen);
    pChooser->AddChoice("Ball", 10, 100);
    pChooser->AddChoice("Brett", 20, 200);
    // Adding choices selects none of them, and a lookup without an exact match leaves it so.
    pChooser->SelectByText("brett"); // case counts: no change
    EXPECT_EQ(nullptr, pChooser->GetCurrent());
    pChooser->SelectByData(20);
    EXPECT_STREQ("Brett", pChooser->GetCurrent()->m_text.GetText());
    // The third argument of AddChoice is the id: 100 picks "Ball", whose data is 10.
    pChooser->SelectById(100);
    EXPECT_EQ(10, pChooser->GetCurrent()->m_nData);
    // An id that no choice has keeps the current choice, index 0.
    pChooser->SelectById(7);
    EXPECT_EQ(0, pChooser->GetCurrentIndex());
}

// Frames of 1/256 s (exact in binary): held past 0.5 s the button notifies 0,
// then every 6 frames (0.0234 s) as the held time restarts at 0.48; the
// release after repeats sends nothing, a short click sends 6 once.
TEST_F(ButtonTest, ScrollButtonRepeatTiming)
{
    CBtnScroll* pScroll = new CBtnScroll();
    m_parent.AddChild(pScroll, 3);
    // Not a tab stop, so the focus is set by hand; losing it cancels a hold, as the last part
    // shows.
    EXPECT_FALSE(pScroll->IsTabStop());
    CWnd::SetFocusWindow(pScroll);
    pScroll->OnMouse(kPress);
    std::vector<int> repeats;
    for (int nFrame = 1; nFrame <= 256; ++nFrame) {
        const size_t nBefore = m_parent.m_seen.size();
        pScroll->Update(1.0 / 256.0);
        if (m_parent.m_seen.size() > nBefore) repeats.push_back(nFrame);
    }
    ASSERT_FALSE(repeats.empty());
    // Frame 128 makes exactly 0.5 s, which is not past 0.5, so the first repeat falls on frame
    // 129.
    EXPECT_EQ(129, repeats.front());
    // From the restart at 0.48, five frames give 0.4995 s and six give 0.5034 s, the first time
    // past 0.5.
    for (size_t i = 1; i < repeats.size(); ++i) EXPECT_EQ(6, repeats[i] - repeats[i - 1]);
    // Repeats fall at frames 129, 135 and so on up to 129 + 21 × 6 = 255: 22 of them in 256
    // frames.
    EXPECT_EQ(22u, repeats.size());
    pScroll->OnMouse(kRelease);
    EXPECT_EQ(std::vector<std::string>(22, "3:0"), m_parent.m_seen);

    m_parent.m_seen.clear();
    pScroll->OnMouse(kPress);
    // 100 frames are about 0.39 s, short of the first repeat, so the release counts as a click.
    for (int i = 0; i < 100; ++i) pScroll->Update(1.0 / 256.0);
    pScroll->OnMouse(kRelease);
    EXPECT_EQ(std::vector<std::string>{"3:6"}, m_parent.m_seen);

    // Pointing away while holding cancels; so does losing the focus.
    pScroll->SetScreenRect(0, 0, 50, 20);
    pScroll->OnMouse(kPress);
    // x = 80 lies right of the rectangle 0..50, and the hit test itself drops the pressed state.
    EXPECT_EQ(CWnd::kHitOutside, pScroll->HitTest(80, 5));
    EXPECT_FALSE(pScroll->IsPressed());
    pScroll->OnMouse(kPress);
    CWnd::SetFocusWindow(nullptr);
    pScroll->Update(1.0);
    EXPECT_FALSE(pScroll->IsPressed());
}

TEST_F(ButtonTest, MessageBoxButtonLooksPressedOnlyWhileHeldOverIt)
{
    CBtnMessageBox* pButton = new CBtnMessageBox();
    m_parent.AddChild(pButton, 8);
    m_parent.SetOwner(&m_app);
    pButton->SetScreenRect(100, 100, 200, 132);
    CWnd::SetFocusWindow(pButton);
    // The cursor lies inside the rectangle 100..200 × 100..132; each input Update also advances
    // the application clock by half a second.
    m_app.Input().MoveCursorTo(150, 110);
    m_app.Input().PressButton(0);
    m_app.Input().Update(m_app.m_fNow += 0.5);
    EXPECT_TRUE(pButton->IsPressedLook());
    // Still held, but x = 250 is outside, so the pressed look goes.
    m_app.Input().MoveCursorTo(250, 110);
    m_app.Input().Update(m_app.m_fNow += 0.5);
    EXPECT_FALSE(pButton->IsPressedLook());
    // Pointing at an unfocused button focuses it; Down and Up step the focus.
    CBtnMessageBox* pOther = new CBtnMessageBox();
    m_parent.AddChild(pOther, 9);
    m_parent.Show();
    // Any mouse event on an unfocused message-box button gives it the focus; here it is a move.
    pOther->OnMouse(CInputEvent(kInputMoveX, 3));
    EXPECT_EQ(pOther, CWnd::GetFocusWindow());
    pOther->OnKey(CInputEvent(kInputKeyDown, kKeyUp));
    EXPECT_EQ(pButton, CWnd::GetFocusWindow());
    // Only Return reports: holding the button and moving off it sent nothing, so m_seen holds this
    // one entry.
    pButton->OnKey(CInputEvent(kInputKeyDown, 28));
    EXPECT_EQ(std::vector<std::string>{"8:0"}, m_parent.m_seen);
}

TEST_F(ButtonTest, MessageBoxButtonShowsTheTablesTextForItsName)
{
    CRenderDeviceRecording device;
    ASSERT_EQ(device.Create(nullptr, 640, 480, 32, 0, 0, 0, 64, 64, 64, nullptr, 0), 1);
    CVectorFont font;
    ASSERT_EQ(LoadBlockFont(&font, &device), 1);
    m_app.SetRenderDevice(&device);
    m_app.m_pFont = &font;
    // The table gives the key "OK" the text between the braces; "Nein" has no entry.
    m_app.SetStrings("OK\r\n{\r\nAlles klar\r\n}\r\n");
    CBtnMessageBox button;
    button.SetOwner(&m_app);
    button.SetName("OK");
    EXPECT_EQ(1, button.Draw(&m_app));
    button.SetName("Nein");
    EXPECT_EQ(1, button.Draw(&m_app));
    // "Alles klar" has 10 characters; "Nein", having no entry, is drawn as the name itself, 4
    // characters.
    EXPECT_EQ((std::vector<int>{10, 4}), skintest::TextLengths(device));
    m_app.m_pFont = nullptr; // no menu font: nothing drawn
    EXPECT_EQ(0, button.Draw(&m_app));
}

TEST_F(ButtonTest, SliderRangeKeysAndThumb)
{
    CSlider* pSlider = new CSlider();
    CSlider* pOther = new CSlider();
    m_parent.AddChild(pOther, 1);
    m_parent.AddChild(pSlider, 2);
    m_parent.Show();
    EXPECT_EQ(0, pSlider->GetMin());
    EXPECT_EQ(100, pSlider->GetMax());
    EXPECT_EQ(0, pSlider->GetValue());
    pSlider->OnKey(CInputEvent(kInputKeyDown, kKeyLeft));
    EXPECT_TRUE(m_parent.m_seen.empty());
    // The key steps by 1 and reports, though the slider has not been given the focus yet.
    pSlider->OnKey(CInputEvent(kInputKeyDown, kKeyRight));
    EXPECT_EQ(1, pSlider->GetValue());
    EXPECT_EQ(std::vector<std::string>{"2:0"}, m_parent.m_seen);
    CWnd::SetFocusWindow(pSlider);
    // Down hands the focus to the other slider, the parent's only other child.
    pSlider->OnKey(CInputEvent(kInputKeyDown, kKeyDown));
    EXPECT_EQ(pOther, CWnd::GetFocusWindow());

    // The thumb is drawn 10 units wide though placed 16 wide.
    CRenderDeviceRecording device;
    ASSERT_EQ(device.Create(nullptr, 640, 480, 32, 0, 0, 0, 64, 64, 64, nullptr, 0), 1);
    m_app.SetRenderDevice(&device);
    m_app.m_scale.fScaleX = m_app.m_scale.fScaleY = 2.0f;
    m_parent.SetOwner(&m_app);
    pSlider->SetBaseRect(10, 10, 210, 35);
    pSlider->SetScale(2.0f, 2.0f);
    // The thumb is placed 16 units wide, 32 pixels at scale 2.
    EXPECT_EQ(32, pSlider->GetThumbWidth());
    ASSERT_EQ(1, pSlider->Draw(&m_app));
    const auto rects = skintest::Rects(device);
    ASSERT_EQ(5u, rects.size()); // track, rim middle, two rim ends, thumb
    // 10 units at scale 2.
    EXPECT_FLOAT_EQ(20.0f, rects.back().w);
    // The narrower thumb is centred in its 32-pixel place: (32 - 20) / 2 = 6.
    EXPECT_FLOAT_EQ(static_cast<float>(pSlider->GetThumb().nLeft) + 6.0f, rects.back().x);
}

} // namespace

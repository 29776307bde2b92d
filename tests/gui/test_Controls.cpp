// The standard controls: button, list box, slider and edit field, driven by
// scripted input through the window tree.
#include "GuiTestApp.h"
#include "gui/CButton.h"
#include "gui/CEdit.h"
#include "gui/CListBox.h"
#include "gui/CSliderCtrl.h"
#include "platform/CImeCandidateList.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using guitest::CNotifyRecorder;
using guitest::CTestApplication;

namespace {

const int kScanReturn = 28;
const int kScanBackspace = 14;
const int kScanDelete = 211;
const int kScanLeft = 203;
const int kScanRight = 205;

// A parent that records notifications, with one control as child 7.
class ControlTest : public ::testing::Test {
protected:
    // Focus and capture are held statically by CWnd, so both are reset to leave nothing of this
    // test to the next.
    void TearDown() override
    {
        CWnd::SetFocusWindow(nullptr);
        CWnd::ReleaseCapture();
    }
    // Every control goes in as child 7 of the recorder. The scale is set after the child is added
    // and its base rectangle given, because the screen rectangle follows the base rectangle only
    // when a scale is set, as the slider's Move test shows.
    template <typename T> T* Place(T* pControl, float fLeft, float fTop, float fRight, float fBottom)
    {
        pControl->SetBaseRect(fLeft, fTop, fRight, fBottom);
        m_parent.AddChild(pControl, 7);
        m_parent.SetOwner(&m_app);
        m_parent.SetScale(m_app.m_scale.fScaleX, m_app.m_scale.fScaleY);
        m_parent.Show();
        return pControl;
    }
    // Dispatches the event straight through the parent's tree, past the input device and the
    // cursor.
    void Send(int nType, int nParam) { m_parent.DispatchEvent(CInputEvent(nType, nParam)); }
    // Input given to m_app is queued until Pump hands it to the tree under m_parent.
    void ClickAt(int nX, int nY)
    {
        m_app.Input().MoveCursorTo(nX, nY);
        m_app.Input().Click(0);
        m_app.Pump(&m_parent);
    }
    std::vector<std::string>& Seen() { return m_parent.m_seen; }

    CTestApplication m_app;
    CNotifyRecorder m_parent;
};

// --- Button ------------------------------------------------------------------------

TEST_F(ControlTest, ButtonReportsReleaseAndReturn)
{
    CButton* pButton = Place(new CButton(), 10, 10, 50, 30);
    EXPECT_TRUE(pButton->IsTabStop());
    ClickAt(20, 20);
    EXPECT_EQ(CWnd::GetFocusWindow(), pButton);
    m_app.Input().MoveCursorTo(20, 20);
    // Button 1 and the key 'a' add nothing; Return reports code 0 after the click's code 6.
    m_app.Input().Click(1);
    m_app.Input().TapKey(30, 'a');
    m_app.Input().TapKey(kScanReturn);
    m_app.Pump(&m_parent);
    EXPECT_EQ(Seen(), (std::vector<std::string>{"7:6", "7:0"})) << "button 1 and other keys say nothing";
}

// --- List box ----------------------------------------------------------------------

// Records the rows it is asked to draw.
class CRowList : public CListBox {
public:
    // Logs each row as "text@top", with "*" when selected, and returns 0 once m_nStopAfter rows
    // are logged; DrawItems stops at such a row.
    int DrawItem(CRenderDevice*, const CListBoxItem& item, const CListBoxRow& row, int bSelected) override
    {
        m_rows.push_back(std::string(item.m_text.GetText()) + "@" + std::to_string(row.nTop) +
                         (bSelected ? "*" : ""));
        return static_cast<int>(m_rows.size()) < m_nStopAfter;
    }
    std::vector<std::string> m_rows;
    int m_nStopAfter = 1000;
};

class ListBoxTest : public ControlTest {
protected:
    // 4 full rows of 16 pixels (0..64) and a clipped fifth (64..70).
    void SetUp() override { m_pList = Place(new CRowList(), 0, 0, 100, 70); }
    // Appends "r0", "r1" and so on, since the empty position adds at the end. The data is i, and
    // the fourth argument, 100 + i, is the cursor shape shown over the row.
    void Fill(int nCount)
    {
        for (int i = 0; i < nCount; ++i)
            m_pList->AddItem(CListBox::Pos(), ("r" + std::to_string(i)).c_str(), i, 100 + i);
    }
    CRowList* m_pList = nullptr;
};

TEST_F(ListBoxTest, EmptyListStillReportsAClick)
{
    // The click lands on an empty list: it still reports code 5, nothing is selected and neither
    // direction scrolls.
    ClickAt(10, 10);
    EXPECT_EQ(Seen(), std::vector<std::string>{"7:5"});
    EXPECT_EQ(m_pList->GetSelectedItem(), nullptr);
    EXPECT_EQ(m_pList->Scroll(1), 0);
    EXPECT_EQ(m_pList->Scroll(0), 0);
    EXPECT_EQ(m_pList->GetSelectedIndex(), -1);
}

TEST_F(ListBoxTest, ItemsHoldPointerWideDataInInsertionOrder)
{
    // A value that needs more than 32 bits, so data kept at full pointer width can be told from a
    // cut one.
    const intptr_t nWide = static_cast<intptr_t>(INTPTR_MAX - 5);
    CListBox::Pos first = m_pList->AddItem(CListBox::Pos(), "first", 1, 0);
    m_pList->AddItem(CListBox::Pos(), "last", nWide, 0);
    // A valid position inserts after that item, so "second" lands between the other two.
    m_pList->AddItem(first, "second", 2, 0);
    std::vector<std::string> texts;
    for (CListBoxItem* pItem : m_pList->GetItems()) texts.push_back(pItem->m_text.GetText());
    EXPECT_EQ(texts, (std::vector<std::string>{"first", "second", "last"}));
    CListBox::Pos wide = m_pList->FindItemByData(CListBox::Pos(), nWide);
    ASSERT_TRUE(wide.IsValid());
    EXPECT_STREQ(m_pList->GetItemText(wide), "last");
    EXPECT_EQ(m_pList->GetItemData(wide), nWide);
    EXPECT_FALSE(
        m_pList->FindItemByData(CListBox::Pos(), static_cast<intptr_t>(nWide & 0xFFFFFFFF)).IsValid())
        << "no truncated match";
    EXPECT_FALSE(m_pList->FindItemByData(CListBox::Pos(), 42).IsValid());
    // The search begins at the given position; "first", with data 1, lies before it.
    EXPECT_FALSE(m_pList->FindItemByData(wide, 1).IsValid()) << "searched from the start position on";
    m_pList->SelectFirst();
    EXPECT_STREQ(m_pList->GetSelectedItem()->m_text.GetText(), "first");
    // Clear also drops the selection.
    m_pList->Clear();
    EXPECT_EQ(m_pList->GetCount(), 0);
    EXPECT_EQ(m_pList->GetSelectedItem(), nullptr);
}

TEST_F(ListBoxTest, ClicksSelectRowsAndTheClippedRowScrollsIntoView)
{
    Fill(10);
    // Rows are 16 high, so y = 40 is row 2, fully in view.
    ClickAt(10, 40);
    EXPECT_EQ(m_pList->GetSelectedIndex(), 2);
    EXPECT_EQ(m_pList->GetTopIndex(), 0);
    // y = 66 falls in row 4, the clipped one from 64 to 70; selecting it moves the top to 1, which
    // puts the row at 48..64.
    ClickAt(10, 66);
    EXPECT_EQ(m_pList->GetSelectedIndex(), 4) << "the clipped row can be hit";
    EXPECT_EQ(m_pList->GetTopIndex(), 1) << "and is scrolled into full view";
    EXPECT_EQ(m_pList->DrawItems(nullptr), 1);
    // With the top at 1 the rows r1..r4 sit at 0, 16, 32 and 48; r5 would start at 64 and is not
    // drawn.
    EXPECT_EQ(m_pList->m_rows, (std::vector<std::string>{"r1@0", "r2@16", "r3@32", "r4@48*"}))
        << "the selection is drawn; the clipped row is not";
    EXPECT_EQ(Seen(), (std::vector<std::string>{"7:5", "7:5"}));

    m_pList->m_rows.clear();
    m_pList->m_nStopAfter = 2;
    EXPECT_EQ(m_pList->DrawItems(nullptr), 0) << "a failing row ends the walk";
    EXPECT_EQ(m_pList->m_rows.size(), 2u);

    // Moving over a row shows its cursor; the other events report.
    m_app.m_cursorShapes.clear();
    // y = 20 is the second visible row; with the top at 1 that is r2, whose shape is 100 + 2 =
    // 102.
    m_app.Input().MoveCursorTo(10, 20);
    m_app.Pump(&m_parent);
    EXPECT_EQ(m_app.m_cursorShapes.back(), 102);
    Send(kInputDoubleClick, 0);
    Send(kInputDoubleClick, 1);
    Send(kInputKeyDown, kScanReturn);
    Send(kInputKeyDown, kScanDelete);
    Send(kInputKeyUp, kScanDelete);
    // The five events add three reports after the two clicks' "7:5".
    EXPECT_EQ(Seen(), (std::vector<std::string>{"7:5", "7:5", "7:7", "7:10", "7:14"}));
}

TEST_F(ListBoxTest, ScrollStopsWhenTheRestFits)
{
    struct SCase {
        int nCount;
        int nTop;
        int bDown;
        int nResult;
        int nTopAfter;
    };
    // Down stops once the rows from the top fit the four full rows: with 10 items a top of 6
    // leaves 4 and stays, but 5 leaves 5 and moves to 6. Up stops at 0 and otherwise steps one
    // row.
    const SCase cases[] = {
        {3, 0, 1, 0, 0},  // all fit
        {10, 6, 1, 0, 6}, // the last four rows are shown
        {10, 5, 1, 1, 6}, {10, 0, 0, 0, 0}, {10, 3, 0, 1, 2}, {1, 0, 1, 0, 0},
    };
    for (const SCase& c : cases) {
        m_pList->Clear();
        Fill(c.nCount);
        m_pList->SetTopIndex(c.nTop);
        // Scroll returns 1 only when the top moved.
        EXPECT_EQ(m_pList->Scroll(c.bDown), c.nResult) << c.nCount << " items from " << c.nTop;
        EXPECT_EQ(m_pList->GetTopIndex(), c.nTopAfter);
    }
}

// A long list is walked by the wheel (three rows a notch, whole notches
// only) and by pages (the four full rows less one), never past its ends.
TEST_F(ListBoxTest, TheWheelAndPageKeysScrollManyRowsAtOnce)
{
    // 45 rows, so the largest top that keeps the last four in full view is 45 - 4 = 41.
    Fill(45);
    const int kPageDown = 209, kPageUp = 201;
    struct SStep {
        int nWheel; // notches, positive away from the player (up)
        int nKey;   // or a page key
        int nTopAfter;
    };
    // Traced from top 0: one notch down gives 3, two more 9, each page down adds 3 for 12 and 15,
    // a notch up gives 12, page up 9, twenty notches down would reach 69 and stop at 41, a page
    // down stays there, thirty notches up stop at 0, and page up stays at 0.
    const SStep steps[] = {
        {-1, 0, 3}, {-2, 0, 9}, {0, kPageDown, 12}, {0, kPageDown, 15}, {1, 0, 12},
        {0, kPageUp, 9}, {-20, 0, 41}, {0, kPageDown, 41}, {30, 0, 0}, {0, kPageUp, 0},
    };
    // The page keys go to the focused window; the wheel is turned with the cursor over the list.
    CWnd::SetFocusWindow(m_pList);
    for (const SStep& step : steps) {
        m_app.Input().MoveCursorTo(50, 30);
        if (step.nWheel) m_app.Input().TurnWheel(step.nWheel);
        if (step.nKey) m_app.Input().TapKey(step.nKey);
        m_app.Pump(&m_parent);
        EXPECT_EQ(step.nTopAfter, m_pList->GetTopIndex()) << step.nWheel << " notches, key " << step.nKey;
    }
    // Less than a notch (a fine wheel's step) moves nothing.
    m_pList->SetTopIndex(5);
    m_pList->OnMouse(CInputEvent(kInputWheel, -60));
    EXPECT_EQ(5, m_pList->GetTopIndex());
    // A page is 3 rows here too: 5 becomes 8, and the call returns 1 because the top moved.
    EXPECT_EQ(1, m_pList->ScrollPage(1));
    EXPECT_EQ(8, m_pList->GetTopIndex());
}

TEST_F(ListBoxTest, SelectionIsKeptInAFullyDrawnRow)
{
    Fill(10);
    // Bringing row 9 into view puts the top at 6, so rows 6..9 fill 0..64.
    m_pList->SetSelection(m_pList->GetItems().GetPosAt(9));
    m_pList->EnsureSelectionVisible();
    EXPECT_EQ(m_pList->GetTopIndex(), 6) << "the last full row, not the clipped one";
    m_pList->SetSelection(m_pList->GetItems().GetPosAt(7));
    m_pList->EnsureSelectionVisible();
    EXPECT_EQ(m_pList->GetTopIndex(), 6) << "visible already";
    // Row 1 lies above the top of 6, so the top moves up to it.
    m_pList->SetSelection(m_pList->GetItems().GetPosAt(1));
    m_pList->EnsureSelectionVisible();
    EXPECT_EQ(m_pList->GetTopIndex(), 1);
    m_pList->SetSelection(CListBox::Pos());
    m_pList->EnsureSelectionVisible();
    EXPECT_EQ(m_pList->GetTopIndex(), 1);

    // A position of another list is no selection.
    CListBox other;
    CListBox::Pos foreign = other.AddItem(CListBox::Pos(), "x", 0, 0);
    m_pList->SetSelection(foreign);
    EXPECT_EQ(m_pList->GetSelectedItem(), nullptr);
}

// --- Slider ---------------------------------------------------------------------------

class SliderTest : public ControlTest {
protected:
    // 100 pixels wide at scale 1: thumb 16 wide, track 84 from x = 108 to 192.
    void SetUp() override
    {
        m_pSlider = new CSliderCtrl();
        m_pSlider->SetRange(0, 10);
        Place(m_pSlider, 100, 0, 200, 16);
    }
    CSliderCtrl* m_pSlider = nullptr;
};

TEST_F(SliderTest, DragFollowsTheCursorAndReports)
{
    EXPECT_TRUE(m_pSlider->IsTabStop());
    // (150, 8) is the middle of the slider's rectangle 100..200 × 0..16.
    m_app.Input().MoveCursorTo(150, 8);
    m_app.Input().PressButton(0);
    m_app.Pump(&m_parent);
    EXPECT_EQ(m_pSlider->GetValue(), 5) << "t = 5.5 at the middle";
    EXPECT_EQ(CWnd::GetCaptureWindow(), m_pSlider);
    // Placed from the value as the key test places it (0 at 100, 1 at 108, 10 at 184, about 8.4
    // pixels a step), 5 would sit near 142.
    EXPECT_EQ(m_pSlider->GetThumb().nLeft, 146) << "the thumb follows the cursor, not the value";
    EXPECT_EQ(Seen(), std::vector<std::string>{"7:0"});

    Seen().clear();
    m_app.Input().MoveMouse(300, 0); // beyond the track: captured, but nothing changes
    m_app.Pump(&m_parent);
    EXPECT_EQ(m_pSlider->GetValue(), 5);
    EXPECT_EQ(Seen(), (std::vector<std::string>{"7:0"})) << "a move reports once more";
    // 192 is the end of the track, which gives the maximum 10.
    m_app.Input().MoveCursorTo(192, 8);
    m_app.Pump(&m_parent);
    EXPECT_EQ(m_pSlider->GetValue(), 10);
    m_app.Input().ReleaseButton(0);
    m_app.Pump(&m_parent);
    EXPECT_EQ(CWnd::GetCaptureWindow(), nullptr);
    Seen().clear();
    // After the release the capture is gone, so a move is no drag.
    m_app.Input().MoveCursorTo(108, 8);
    m_app.Pump(&m_parent);
    EXPECT_EQ(m_pSlider->GetValue(), 10) << "no drag without the button";
    EXPECT_TRUE(Seen().empty());
}

TEST_F(SliderTest, KeysStepWithinTheRangeAndPlaceTheThumb)
{
    CWnd::SetFocusWindow(m_pSlider);
    Send(kInputKeyDown, kScanLeft);
    EXPECT_EQ(m_pSlider->GetValue(), 0);
    EXPECT_TRUE(Seen().empty()) << "at the minimum: no report";
    EXPECT_EQ(m_pSlider->GetThumb().nLeft, 100) << "but the thumb is placed";
    Send(kInputKeyDown, kScanRight);
    Send(kInputKeyUp, kScanRight);
    EXPECT_EQ(m_pSlider->GetValue(), 1);
    // The thumb is 16 wide, so it spans 108..124, and it is as high as the slider, 16.
    EXPECT_EQ(m_pSlider->GetThumb().nLeft, 108);
    EXPECT_EQ(m_pSlider->GetThumb().nRight, 124);
    EXPECT_EQ(m_pSlider->GetThumb().nBottom, 16);
    m_pSlider->SetValue(10);
    // At the maximum the right key neither changes the value nor reports; the one report is the
    // earlier step's.
    Send(kInputKeyDown, kScanRight);
    EXPECT_EQ(m_pSlider->GetValue(), 10);
    EXPECT_EQ(Seen(), std::vector<std::string>{"7:0"});
    // 100 + 84, the whole length of the track.
    EXPECT_EQ(m_pSlider->GetThumb().nLeft, 184);
}

TEST_F(SliderTest, ScaleAndMovePlaceTheThumbAnew)
{
    m_pSlider->SetValue(5);
    // At scale 2 the slider spans 200..400; the 32-pixel thumb leaves a track of 168, and value 5
    // of 10 puts the thumb halfway, 84 in.
    m_parent.SetScale(2.0f, 2.0f);
    EXPECT_EQ(m_pSlider->GetThumbWidth(), 32);
    EXPECT_EQ(m_pSlider->GetThumbHeight(), 32);
    EXPECT_EQ(m_pSlider->GetThumb().nLeft, 200 + 84);
    m_pSlider->Move(10.0f, 0.0f);
    EXPECT_EQ(m_pSlider->GetThumb().nLeft, 284) << "the screen rectangle follows only at the next scale";
    m_parent.SetScale(2.0f, 2.0f);
    // Rescaled, the left edge is (100 + 10) × 2 = 220, and 220 + 84 = 304.
    EXPECT_EQ(m_pSlider->GetThumb().nLeft, 304);
}

TEST_F(SliderTest, AnEmptyRangeIgnoresDragsAndPlacement)
{
    // A range of no width: neither a click nor PlaceThumb moves the value or the thumb, and
    // nothing is reported.
    m_pSlider->SetRange(3, 3);
    m_pSlider->SetValue(3);
    const CSliderThumb before = m_pSlider->GetThumb();
    m_app.Input().MoveCursorTo(150, 8);
    m_app.Input().Click(0);
    m_app.Pump(&m_parent);
    m_pSlider->PlaceThumb(1.0f);
    EXPECT_EQ(m_pSlider->GetValue(), 3);
    EXPECT_EQ(m_pSlider->GetThumb().nLeft, before.nLeft);
    EXPECT_TRUE(Seen().empty());
}

// --- Edit -------------------------------------------------------------------------------

class EditTest : public ControlTest {
protected:
    void SetUp() override
    {
        m_pEdit = Place(new CEdit(), 0, 0, 200, 20);
        // Characters and keys reach only the focused window, so the edit is focused for every
        // test.
        CWnd::SetFocusWindow(m_pEdit);
    }
    void Type(const char* pszText)
    {
        // Each byte goes as unsigned char so characters above 127 are not sent as negative
        // numbers.
        for (const char* p = pszText; *p; ++p) Send(kInputChar, static_cast<unsigned char>(*p));
    }
    void Ime(int nType, const char* pszText, CImeCandidateList* pCandidates = nullptr)
    {
        CInputEvent event(nType, 0);
        event.m_text = pszText;
        // The composition cursor, read back through GetImeCursor.
        event.m_nCursor = 1;
        event.m_pCandidates = pCandidates;
        m_parent.DispatchEvent(event);
    }
    CEdit* m_pEdit = nullptr;
};

TEST_F(EditTest, TakesAllowedCharactersUpToItsLimit)
{
    EXPECT_TRUE(m_pEdit->IsTabStop());
    EXPECT_EQ(m_pEdit->WantsTextInput(), 1);
    Type("Lab-1 x");
    EXPECT_STREQ(m_pEdit->GetText(), "Lab1 x") << "the dash is dropped silently";
    EXPECT_TRUE(Seen().empty());
    // 6 + 10 = 16 characters, the default limit.
    Type("abcdefghij");
    EXPECT_STREQ(m_pEdit->GetText(), "Lab1 xabcdefghij");
    Type("k");
    EXPECT_STREQ(m_pEdit->GetText(), "Lab1 xabcdefghij") << "16 characters: full";
    // The refused "k" is the only report, code 11; accepted characters report nothing.
    EXPECT_EQ(Seen(), std::vector<std::string>{"7:11"});

    m_pEdit->SetMaxLength(4);
    m_pEdit->SetAllowedChars("1234567890");
    m_pEdit->SetText("123456");
    EXPECT_STREQ(m_pEdit->GetText(), "1234") << "text set by code is cut too";
    m_pEdit->SetText("");
    // Only digits are allowed now, so "a" and the space are dropped.
    Type("1a 2");
    EXPECT_STREQ(m_pEdit->GetText(), "12");
}

TEST_F(EditTest, BackspaceAndReturn)
{
    // Backspace on empty text reports code 12; with text to delete it reports nothing, and Return
    // then reports code 10.
    Send(kInputKeyDown, kScanBackspace);
    EXPECT_EQ(Seen(), std::vector<std::string>{"7:12"});
    Type("ab");
    Send(kInputKeyDown, kScanBackspace);
    Send(kInputKeyUp, kScanBackspace);
    EXPECT_STREQ(m_pEdit->GetText(), "a");
    Send(kInputKeyDown, kScanReturn);
    EXPECT_EQ(Seen(), (std::vector<std::string>{"7:12", "7:10"}));

    // Return while a composition is open does nothing.
    Ime(kInputImeComposition, "ka");
    ASSERT_TRUE(m_pEdit->IsComposing());
    Send(kInputKeyDown, kScanReturn);
    EXPECT_EQ(Seen().size(), 2u);
}

TEST_F(EditTest, CompositionIsReplacedAndTheResultCutToTheRoom)
{
    m_pEdit->SetMaxLength(6);
    Type("xy");
    // The composition is put into the text from position 2, trimmed to "ab".
    Ime(kInputImeComposition, " ab ");
    EXPECT_STREQ(m_pEdit->GetText(), "xyab") << "blanks trimmed";
    EXPECT_EQ(m_pEdit->GetCompositionStart(), 2);
    EXPECT_EQ(m_pEdit->GetCompositionLength(), 2);
    EXPECT_EQ(m_pEdit->GetImeCursor(), 1);
    Type("z");
    EXPECT_STREQ(m_pEdit->GetText(), "xyab") << "no characters while composing";
    // A new composition replaces the open one rather than adding to it.
    Ime(kInputImeComposition, "abc");
    EXPECT_STREQ(m_pEdit->GetText(), "xyabc");

    CImeCandidateList candidates;
    candidates.SetEntry(0, u"A");
    candidates.SetCount(1);
    // With candidates the event only stores the list; its text is not used.
    Ime(kInputImeComposition, "ignored", &candidates);
    EXPECT_EQ(m_pEdit->GetCandidateList(), &candidates);
    EXPECT_STREQ(m_pEdit->GetText(), "xyabc") << "a candidate update leaves the text";
    candidates.SetCount(0);
    Ime(kInputImeComposition, "ignored", &candidates);
    EXPECT_EQ(m_pEdit->GetCandidateList(), nullptr);

    // A limit of 6 leaves 4 characters after "xy"; the result replaces "abc" and is cut to "ABCD".
    Ime(kInputImeResult, "ABCDEFGH");
    EXPECT_STREQ(m_pEdit->GetText(), "xyABCD") << "the result fills the room and no more";
    EXPECT_FALSE(m_pEdit->IsComposing());
    EXPECT_EQ(m_pEdit->GetCandidateList(), nullptr);
    // With no room left a new composition adds nothing and is closed.
    Ime(kInputImeComposition, "q");
    EXPECT_STREQ(m_pEdit->GetText(), "xyABCD");
    EXPECT_FALSE(m_pEdit->IsComposing()) << "full: a composition is closed at once";
}

TEST_F(EditTest, TheTreeSwitchesTextInputForTheFocusedEdit)
{
    // An Update of the tree turns text input on while the focused window is the edit and off once
    // a button has the focus.
    m_parent.Update(0.01);
    EXPECT_EQ(m_app.GetInputDevice()->IsImeEnabled(), 1);
    CButton* pButton = new CButton();
    m_parent.AddChild(pButton, 8);
    CWnd::SetFocusWindow(pButton);
    m_parent.Update(0.01);
    EXPECT_EQ(m_app.GetInputDevice()->IsImeEnabled(), 0);
}

} // namespace

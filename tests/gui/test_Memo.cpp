// The memo field and the text block on a font whose characters are all 10
// pixels wide: line splitting at blanks, line feeds and inside long words
// (always at least one character, however narrow the memo), the line behind
// the text, caret placement by click and by keys with umlauts, editing, and
// the memo's key rules (only key-down events are keys: È, Ë, Í, Ð and Ó are
// typed as characters).
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "SkinTestApplication.h"
#include "SkinTestDraws.h"
#include "SkinTestFont.h"
#include "graphics/CRenderDeviceRecording.h"
#include "gui/CMemo.h"
#include "gui/CTextBlock.h"
#include "platform/CInputEvent.h"

namespace {

typedef std::vector<std::pair<std::string, int>> Lines;

const int kKeyBackspace = 14, kKeyReturn = 28, kKeyUp = 200, kKeyLeft = 203, kKeyRight = 205, kKeyDown = 208,
          kKeyDelete = 211;

class MemoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(m_device.Create(nullptr, 640, 480, 32, 0, 0, 0, 64, 64, 64, nullptr, 0), 1);
        ASSERT_EQ(LoadBlockFont(&m_font, &m_device), 1) << m_font.GetLoadError();
        m_app.SetRenderDevice(&m_device);
        m_memo.SetOwner(&m_app);
        m_memo.SetDevice(&m_device);
        m_memo.SetFont(&m_font);
        m_memo.SetBaseTextSize(1.0f, 1.0f);
        m_memo.SetBaseLineHeight(10);
        Place(100, 40);
    }

    // The memo at (0, 0), nWidth x nHeight pixels at scale 1.
    void Place(int nWidth, int nHeight)
    {
        m_memo.SetBaseRect(0, 0, static_cast<float>(nWidth), static_cast<float>(nHeight));
        m_memo.SetScale(1.0f, 1.0f);
    }

    Lines LinesOf() const
    {
        Lines lines;
        for (int i = 0; i < m_memo.GetLineCount(); ++i)
            lines.push_back({m_memo.GetLine(i)->m_text.GetText(), m_memo.GetLine(i)->m_nStart});
        return lines;
    }

    void Key(int nScanCode) { m_memo.OnKey(CInputEvent(kInputKeyDown, nScanCode)); }
    void Type(unsigned char c) { m_memo.OnKey(CInputEvent(kInputChar, c)); }
    void ClickAt(int nX, int nY)
    {
        m_app.Input().MoveCursorTo(nX, nY);
        m_app.Input().Update(m_app.m_fNow += 0.5);
        m_memo.OnMouse(CInputEvent(kInputButtonDown, 0));
    }

    CRenderDeviceRecording m_device;
    CVectorFont m_font;
    CSkinTestApplication m_app;
    CMemo m_memo;
};

TEST_F(MemoTest, TextsSplitIntoLinesWithTheCaretLineBehind)
{
    struct {
        const char* pszText;
        int nWidth;
        Lines expected;
    } const kCases[] = {
        {"abc", 100, {{"abc", 0}, {"", 3}}},
        // A trailing blank gets a second one instead of an empty line.
        {"abc ", 100, {{"abc  ", 0}}},
        // Wrapped at blanks, umlauts and sharp s counting as characters.
        {"Die Gr\xF6\xDF" "e passt", 100, {{"Die", 0}, {"Gr\xF6\xDF" "e", 4}, {"passt", 10}, {"", 15}}},
        // Paragraphs at line feeds, an empty one between two feeds.
        {"ab\n\ncd", 100, {{"ab", 0}, {"", 3}, {"cd", 4}, {"", 6}}},
        // A line feed at the very first position stays in the first paragraph.
        {"\nab", 100, {{"\nab", 0}, {"", 3}}},
        // A word wider than the memo is cut into pieces narrower than it.
        {"Zahnradgetriebe", 100, {{"Zahnradge", 0}, {"triebe", 9}, {"", 15}}},
        // Narrower than one character: every line still takes one.
        {"ab", 5, {{"a", 0}, {"b", 1}, {"", 2}}},
        {"a b", 5, {{"a", 0}, {" ", 1}, {"b", 2}, {"", 3}}},
    };
    for (const auto& c : kCases) {
        Place(c.nWidth, 40);
        m_memo.SetText(c.pszText);
        EXPECT_EQ(LinesOf(), c.expected) << c.pszText;
        for (const auto& line : LinesOf()) {
            if (line.first.size() > 1) {
                EXPECT_LT(line.first.size() * 10, static_cast<size_t>(c.nWidth)) << line.first;
            }
        }
    }
}

TEST_F(MemoTest, EmptyTextHasNoLinesAndTheCaretAtTheStart)
{
    m_memo.SetText("");
    EXPECT_EQ(0, m_memo.GetLineCount());
    EXPECT_EQ(0, m_memo.GetVisibleLines());
    EXPECT_EQ(0, m_memo.GetCaretIndex());
    ClickAt(50, 5); // nothing to place the caret on
    EXPECT_EQ(0, m_memo.GetCaretIndex());
    m_memo.SetText("abc");
    EXPECT_EQ(4, m_memo.GetVisibleLines());
    EXPECT_EQ(0, m_memo.GetFirstVisible());
}

TEST_F(MemoTest, ClickPlacesTheCaretAtTheNearestCharacterEdge)
{
    m_memo.SetText("Die Gr\xF6\xDF" "e passt"); // "Die" / "Größe" / "passt" / ""
    struct {
        int nX, nY;
        int nIndex, nLine, nColumn;
    } const kClicks[] = {
        {31, 15, 7, 1, 3},  // between ö and ß
        {23, 15, 6, 1, 2},  // between r and ö
        {47, 15, 9, 1, 5},  // behind the e of Größe (the line's end)
        {2, 5, 0, 0, 0},    // the very start
        {99, 25, 15, 2, 5}, // behind the last word: the caret stays on its line
    };
    for (const auto& c : kClicks) {
        ClickAt(c.nX, c.nY);
        EXPECT_EQ(c.nIndex, m_memo.GetCaretIndex()) << c.nX << "," << c.nY;
        EXPECT_EQ(c.nLine, m_memo.GetCaretLine()) << c.nX << "," << c.nY;
        EXPECT_EQ(c.nColumn, m_memo.GetCaretColumn()) << c.nX << "," << c.nY;
        EXPECT_FLOAT_EQ(10.0f * c.nColumn, m_memo.GetCaretX());
    }
    // Only button 0 places the caret.
    m_memo.OnMouse(CInputEvent(kInputButtonDown, 1));
    EXPECT_EQ(15, m_memo.GetCaretIndex());
}

TEST_F(MemoTest, ArrowsWalkTheCaretOverUmlautsAndBetweenLines)
{
    m_memo.SetText("Die Gr\xF6\xDF" "e passt");
    for (int i = 0; i < 7; ++i) Key(kKeyRight);
    EXPECT_EQ(7, m_memo.GetCaretIndex()); // Grö|ße
    EXPECT_EQ(1, m_memo.GetCaretLine());
    EXPECT_EQ(3, m_memo.GetCaretColumn());
    Key(kKeyUp); // to the nearest column of "Die": its end
    EXPECT_EQ(0, m_memo.GetCaretLine());
    EXPECT_EQ(3, m_memo.GetCaretIndex());
    Key(kKeyDown);
    Key(kKeyDown);
    EXPECT_EQ(2, m_memo.GetCaretLine());
    EXPECT_EQ(13, m_memo.GetCaretIndex()); // pas|st
    Key(kKeyDown); // not onto the empty line behind the text
    EXPECT_EQ(2, m_memo.GetCaretLine());
    Key(kKeyLeft);
    EXPECT_EQ(12, m_memo.GetCaretIndex());
    for (int i = 0; i < 20; ++i) Key(kKeyRight);
    EXPECT_EQ(15, m_memo.GetCaretIndex());
}

// Character events are characters: the letters whose codes equal the scan
// codes of the arrows and of Delete are typed, not obeyed.
TEST_F(MemoTest, CharactersWithTheCodesOfArrowKeysAreTyped)
{
    m_memo.SetEditable(1);
    m_memo.SetText("ab");
    Key(kKeyRight);
    Key(kKeyRight);
    for (unsigned char c : {0xC8, 0xCB, 0xCD, 0xD0, 0xD3}) Type(c); // È Ë Í Ð Ó
    EXPECT_STREQ("ab\xC8\xCB\xCD\xD0\xD3", m_memo.GetText().GetText());
    EXPECT_EQ(7, m_memo.GetCaretIndex());
    // The same codes as key-down events are keys.
    Key(kKeyLeft);
    Key(kKeyDelete);
    EXPECT_STREQ("ab\xC8\xCB\xCD\xD0", m_memo.GetText().GetText());
    EXPECT_EQ(6, m_memo.GetCaretIndex());
}

TEST_F(MemoTest, EditingInsertsAtTheCaretAndSplitsAgain)
{
    m_memo.SetEditable(1);
    m_memo.SetText("abc");
    Key(kKeyBackspace); // at index 0: nothing
    EXPECT_STREQ("abc", m_memo.GetText().GetText());
    Key(kKeyRight);
    Type(0xE4); // ä
    EXPECT_STREQ("a\xE4" "bc", m_memo.GetText().GetText());
    Key(kKeyReturn);
    EXPECT_STREQ("a\xE4\nbc", m_memo.GetText().GetText());
    EXPECT_EQ((Lines{{"a\xE4", 0}, {"bc", 3}, {"", 5}}), LinesOf());
    EXPECT_EQ(1, m_memo.GetCaretLine());
    EXPECT_EQ(0, m_memo.GetCaretColumn());
    Key(kKeyBackspace);
    EXPECT_STREQ("a\xE4" "bc", m_memo.GetText().GetText());
    for (int i = 0; i < 5; ++i) Key(kKeyRight);
    Key(kKeyDelete); // at the end: nothing
    EXPECT_STREQ("a\xE4" "bc", m_memo.GetText().GetText());
    EXPECT_EQ(1, m_memo.GetLineCount() - 1);
}

// A new experiment's description starts empty: what the player types first
// is drawn at once, not only after the text was set again.
TEST_F(MemoTest, FirstCharactersTypedIntoAnEmptyMemoAreDrawn)
{
    m_memo.SetEditable(1);
    m_memo.SetText("");
    m_memo.Show();
    Type('H');
    EXPECT_EQ(0, m_memo.GetFirstVisible());
    m_device.ClearRecord();
    EXPECT_EQ(1, m_memo.Draw(&m_app));
    EXPECT_EQ(std::vector<int>{1}, skintest::TextLengths(m_device)) << "the line 'H'";
    Type('i');
    m_device.ClearRecord();
    m_memo.Draw(&m_app);
    EXPECT_EQ(2, skintest::TextLengths(m_device).at(0));
}

TEST_F(MemoTest, ReadOnlyMemoIgnoresEditsButMovesAndScrolls)
{
    m_memo.SetText("eins zwei drei vier f\xFC" "nf sechs"); // six lines of one word, then the empty line
    ASSERT_EQ(7, m_memo.GetLineCount());
    Type('x');
    Key(kKeyReturn);
    Key(kKeyBackspace);
    Key(kKeyDelete);
    EXPECT_STREQ("eins zwei drei vier f\xFC" "nf sechs", m_memo.GetText().GetText());
    for (int i = 0; i < 4; ++i) Key(kKeyDown);
    EXPECT_EQ(4, m_memo.GetCaretLine());
    EXPECT_EQ(1, m_memo.GetFirstVisible()); // four rows show lines 1 to 4
    EXPECT_EQ(3, m_memo.GetCaretRow());
    for (int i = 0; i < 4; ++i) Key(kKeyUp);
    EXPECT_EQ(0, m_memo.GetCaretLine());
    EXPECT_EQ(0, m_memo.GetFirstVisible());
}

TEST_F(MemoTest, CaretBlinksOnlyWhileFocusedAndEditable)
{
    m_memo.SetEditable(1);
    m_memo.SetText("ab");
    m_memo.Show();
    auto CaretDrawn = [&](double fTime) {
        m_app.m_fNow = fTime;
        m_device.ClearRecord();
        EXPECT_EQ(1, m_memo.Draw(&m_app));
        // The caret is the last rectangle: white, 2 pixels wide.
        const auto& draws = m_device.GetDraws();
        if (draws.empty()) return false;
        const auto& last = draws.back();
        const auto v0 = last.Vertex<SVertexPRC2T1>(0);
        const auto v1 = last.Vertex<SVertexPRC2T1>(1);
        return last.GetVertexCount() == 4 && v0.color == 0xFFFFFFFFu && v1.x - v0.x == 2.0f;
    };
    EXPECT_FALSE(CaretDrawn(0.1));
    CWnd::SetFocusWindow(&m_memo);
    EXPECT_TRUE(CaretDrawn(0.1));
    EXPECT_FALSE(CaretDrawn(0.3));
    EXPECT_TRUE(CaretDrawn(10.6));
    // A task text that is only read: focused (so that Return answers its box),
    // it still shows no caret at any time of the blink.
    m_memo.SetEditable(0);
    for (double fTime : {0.1, 0.3, 10.6}) EXPECT_FALSE(CaretDrawn(fTime)) << fTime;
    CWnd::SetFocusWindow(nullptr);
}

TEST(TextBlock, WrapsIntoTheBoxAndCutsWhatDoesNotFit)
{
    CRenderDeviceRecording device;
    ASSERT_EQ(device.Create(nullptr, 640, 480, 32, 0, 0, 0, 64, 64, 64, nullptr, 0), 1);
    CVectorFont font;
    ASSERT_EQ(LoadBlockFont(&font, &device), 1);
    CTextBlock block;
    // Line height 40 x 0.5 = 20; characters 5 wide.
    block.WrapText(&device, "Die  Kugel rollt", &font, 0.5f, 0.5f, 0, 0.0f, 60, 100);
    ASSERT_EQ(2, block.GetLineCount());
    EXPECT_EQ("Die Kugel ", block.GetLine(0).m_text);
    EXPECT_EQ("rollt ", block.GetLine(1).m_text);
    EXPECT_FLOAT_EQ(50.0f, block.GetLine(0).m_fWidth);
    // A word wider than the box is cut and stands alone, without a blank.
    block.WrapText(&device, "Zahnradgetriebe", &font, 0.5f, 0.5f, 0, 0.0f, 42, 100);
    ASSERT_EQ(1, block.GetLineCount());
    EXPECT_EQ("Zahnradg", block.GetLine(0).m_text);
    // Only as many lines as the height holds: the rest is cut off.
    block.WrapText(&device, "eins zwei drei vier", &font, 0.5f, 0.5f, 0, 0.0f, 30, 45);
    ASSERT_EQ(2, block.GetLineCount());
    EXPECT_EQ("eins ", block.GetLine(0).m_text);
    EXPECT_EQ("zwei ", block.GetLine(1).m_text);
    // No room at all, or not above one line: no lines.
    for (float fHeight : {0.0f, 20.0f}) {
        block.WrapText(&device, "eins", &font, 0.5f, 0.5f, 0, 0.0f, 100, fHeight);
        EXPECT_EQ(0, block.GetLineCount()) << fHeight;
    }
    block.WrapText(&device, "eins", &font, 0.5f, 0.5f, 0, 0.0f, 0, 100);
    EXPECT_EQ(0, block.GetLineCount());
}

} // namespace

// The wood skin headless: the skinned edits' filters and limits (and an input
// method's result cut to the room left), Tab, the input box's lagging copy,
// the caret, the dialog frame's pieces and caption, the scroll button's brass
// plate, labels looked up or shown literally, and the GUI gfx script holding
// every name the skin looks up.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "SkinTestApplication.h"
#include "SkinTestDraws.h"
#include "SkinTestFont.h"
#include "graphics/CRenderDeviceRecording.h"
#include "gui/CBtnChoose.h"
#include "gui/CBtnChooseScroll.h"
#include "gui/CBtnMessageBox.h"
#include "gui/CBtnScroll.h"
#include "gui/CDlgSkinWood.h"
#include "gui/CEditInput.h"
#include "gui/CEditNumber.h"
#include "gui/CEditString.h"
#include "gui/CListBoxSkinWood.h"
#include "gui/CMemo.h"
#include "gui/CSkinPainter.h"
#include "gui/CSlider.h"
#include "gui/CStaticText.h"
#include "platform/CInputEvent.h"
#include "support/TestPaths.h"

using guitest::CNotifyRecorder;
using skintest::Rects;
using skintest::TextLengths;

namespace {

void TypeText(CWnd* pEdit, const std::string& text)
{
    for (unsigned char c : text) pEdit->OnKey(CInputEvent(kInputChar, c));
}

TEST(SkinEdits, FiltersAndLimitsOfTheWoodEdits)
{
    struct {
        const char* pszName;
        CEditSkinWood* pEdit;
        std::string typed;
        std::string expected;
        int nFullNotices;
    } cases[] = {
        {"number", new CEditNumber(), "1a 2345", "1234", 1},
        {"string", new CEditString(), "\xC4pfel \xDF\xF6\xFC\xE4\xD6\xDC!", "\xC4pfel \xF6\xFC\xE4\xD6\xDC", 0},
        {"string limit", new CEditString(), std::string(40, 'a'), std::string(32, 'a'), 8},
        {"wood", new CEditSkinWood(), "Gr\xF6\xDF" "e 12345678901234", "Gre 123456789012", 2},
        {"input", new CEditInput(nullptr), "Kugelbahn", "Kugelbah", 1},
    };
    for (auto& c : cases) {
        CNotifyRecorder parent;
        parent.AddChild(c.pEdit, 3);
        TypeText(c.pEdit, c.typed);
        EXPECT_EQ(c.expected, c.pEdit->GetText()) << c.pszName;
        EXPECT_EQ(std::vector<std::string>(static_cast<size_t>(c.nFullNotices), "3:11"), parent.m_seen) << c.pszName;
    }
}

TEST(SkinEdits, InputMethodResultIsCutToTheRoomLeft)
{
    CNotifyRecorder parent;
    CEditNumber* pEdit = new CEditNumber();
    parent.AddChild(pEdit, 1);
    TypeText(pEdit, "12");
    CInputEvent result(kInputImeResult, 0);
    result.m_text = "345678";
    pEdit->OnKey(result);
    EXPECT_STREQ("1234", pEdit->GetText());
}

TEST(SkinEdits, TabStepsTheFocusOn)
{
    CNotifyRecorder parent;
    CEditString* pFirst = new CEditString();
    CEditNumber* pSecond = new CEditNumber();
    parent.AddChild(pFirst, 1);
    parent.AddChild(pSecond, 2);
    parent.Show();
    CWnd::SetFocusWindow(pFirst);
    pFirst->OnKey(CInputEvent(kInputKeyDown, 15));
    EXPECT_EQ(pSecond, CWnd::GetFocusWindow());
    CWnd::SetFocusWindow(nullptr);
}

// A selected text gives way to the first thing typed (even at the maximum
// length), to Backspace, Delete and input method text; keys that move keep
// it, and characters the field refuses leave it selected.
TEST(SkinEdits, ASelectedTextGivesWayToWhatIsTypedAndMovingKeysKeepIt)
{
    const int kDown = kInputKeyDown, kChar = kInputChar, kIme = kInputImeResult;
    struct SCase {
        const char* pszWhat;
        std::vector<std::pair<int, int>> events; // type, key or character; IME text is "Rad"
        const char* pszText;
        int bSelected;
    };
    const std::string full(32, 'k');
    const SCase cases[] = {
        {"a letter", {{kDown, 17}, {kChar, 'W'}}, "W", 0},
        {"an umlaut", {{kChar, 0xDC}}, "\xDC", 0},
        {"Backspace", {{kDown, 14}}, "", 0},
        {"Delete", {{kDown, 211}}, "", 0},
        {"input method text", {{kIme, 0}}, "Rad", 0},
        {"a refused character", {{kChar, '/'}}, "Kugelbahn", 1},
        {"Left, then a letter", {{kDown, 203}, {kChar, 's'}}, "Kugelbahns", 0},
        {"End, then Backspace", {{kDown, 207}, {kDown, 14}}, "Kugelbah", 0},
        {"Home", {{kDown, 199}}, "Kugelbahn", 0},
        {"Return", {{kDown, 28}}, "Kugelbahn", 1},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        CNotifyRecorder parent;
        CEditString* pEdit = new CEditString();
        parent.AddChild(pEdit, 1);
        pEdit->SetText("Kugelbahn");
        pEdit->SelectAll();
        ASSERT_TRUE(pEdit->IsSelected());
        for (const auto& e : c.events) {
            CInputEvent event(e.first, e.second);
            if (e.first == kIme) event.m_text = "Rad";
            pEdit->OnKey(event);
        }
        EXPECT_STREQ(c.pszText, pEdit->GetText());
        EXPECT_EQ(c.bSelected, pEdit->IsSelected());
    }
    // A name as long as the field takes is replaced, not refused as full.
    CNotifyRecorder parent;
    CEditString* pEdit = new CEditString();
    parent.AddChild(pEdit, 1);
    pEdit->SetText(full.c_str());
    pEdit->SelectAll();
    pEdit->OnKey(CInputEvent(kInputChar, 'a'));
    EXPECT_STREQ("a", pEdit->GetText());
    EXPECT_TRUE(parent.m_seen.empty());
    // Nothing to select in an empty field; a new text is not selected.
    pEdit->SetText("");
    pEdit->SelectAll();
    EXPECT_FALSE(pEdit->IsSelected());
    pEdit->SetText("Rad");
    pEdit->SelectAll();
    pEdit->SetText("Wippe");
    EXPECT_FALSE(pEdit->IsSelected());
}

TEST(SkinEdits, InputBoxCopyLagsOneKeyBehind)
{
    CStr name;
    CNotifyRecorder parent;
    CEditInput* pEdit = new CEditInput(&name);
    parent.AddChild(pEdit, 1);
    for (char c : std::string("Tom")) {
        pEdit->OnKey(CInputEvent(kInputKeyDown, 20));
        pEdit->OnKey(CInputEvent(kInputChar, c));
    }
    EXPECT_STREQ("To", name.GetText());
    pEdit->OnKey(CInputEvent(kInputKeyDown, 28)); // Return brings the last key over
    EXPECT_STREQ("Tom", name.GetText());
    EXPECT_EQ(std::vector<std::string>{"1:10"}, parent.m_seen);
}

// Drawing against the recording device, with the block font and, where the
// test asks for them, the generated GUI textures of the game's run folder.
class SkinDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(m_device.Create(nullptr, 640, 480, 32, 0, 0, 0, 64, 64, 256, nullptr, 0), 1);
        ASSERT_EQ(LoadBlockFont(&m_font, &m_device), 1);
        m_app.SetRenderDevice(&m_device);
        m_app.m_pFont = &m_font;
        m_app.m_scale.fScaleX = m_app.m_scale.fScaleY = 2.0f;
    }
    void TearDown() override { CWnd::SetFocusWindow(nullptr); }

    void LoadGuiTextures()
    {
        testsupport::CWorkingDir runDir(testsupport::RunDir());
        m_gui.Init(&m_device);
        ASSERT_EQ(1, m_gui.Load("scripts/gfx/gui.vsc"));
        m_app.m_pGuiGfx = &m_gui;
    }
    CTexture2D* Texture(const char* pszName)
    {
        const CGfx* pGfx = m_gui.FindByName(pszName);
        return pGfx && pGfx->GetTexture() ? pGfx->GetTexture()->GetTexture2D() : nullptr;
    }
    // The first recorded rectangle with that texture.
    skintest::SRect RectWith(CTexture2D* pTexture)
    {
        for (const auto& rect : Rects(m_device))
            if (rect.pTexture == pTexture) return rect;
        ADD_FAILURE() << "no rectangle with that texture";
        return {};
    }

    CRenderDeviceRecording m_device;
    CVectorFont m_font;
    CGfxHandler m_gui;
    CSkinTestApplication m_app;
};

TEST_F(SkinDrawTest, CaretStandsBehindTheTextOnlyWhileFocused)
{
    CEditString edit;
    edit.SetOwner(&m_app);
    edit.SetBaseRect(100, 50, 300, 75);
    m_app.m_fNow = 0.1;
    auto Caret = [&]() {
        m_device.ClearRecord();
        EXPECT_EQ(1, edit.Draw(&m_app));
        const auto rects = Rects(m_device);
        return rects.back().nColour == CSkinPainter::kTextColour && rects.back().w == 4.0f ? rects.back().x : -1.0f;
    };
    EXPECT_EQ(-1.0f, Caret());
    CWnd::SetFocusWindow(&edit);
    EXPECT_EQ(208.0f, Caret()); // (L + 4) x 2: the empty edit's caret
    edit.SetText("Gr\xF6\xDF" "e");
    EXPECT_EQ(208.0f + 5 * 5 * 2, Caret()); // five characters 5 units wide at size 0.5
    m_app.m_fNow = 0.4;
    EXPECT_EQ(-1.0f, Caret());
}

TEST_F(SkinDrawTest, DialogFramePiecesAndCaption)
{
    SKIP_WITHOUT_RUN_DATA();
    LoadGuiTextures();
    m_app.SetStrings("dlg_demo\r\n{\r\nWerkstatt\r\n}\r\n");
    m_app.m_scale.fScaleX = m_app.m_scale.fScaleY = 1.0f;
    CDlgSkinWood dialog;
    dialog.SetOwner(&m_app);
    dialog.SetBaseRect(10, 20, 110, 120);
    dialog.SetName("dlg_demo");
    ASSERT_EQ(1, dialog.Draw(&m_app));
    // A dialog of 100 x 100: top border 16 wide, left border 16 high.
    EXPECT_FLOAT_EQ(16.0f, RectWith(Texture("TEXTURE_GUI_BORDER_TOP")).w);
    EXPECT_FLOAT_EQ(16.0f, RectWith(Texture("TEXTURE_GUI_BORDER_LEFT")).h);
    const auto board = RectWith(Texture("TEXTURE_GUI_TOP_BKGND"));
    EXPECT_FLOAT_EQ(18.0f, board.x);
    EXPECT_FLOAT_EQ(84.0f, board.w);
    // The caption is the table's text: 9 characters of 6 units, plate 86 wide.
    EXPECT_EQ(std::vector<int>{9}, TextLengths(m_device));
    const float fPlateLeft = 10 + (100 - 86) * 0.5f + 4;
    EXPECT_FLOAT_EQ(fPlateLeft, RectWith(Texture("TEXTURE_GUI_CAPTION")).x);
    // A name that is no key shows itself; an empty one gives a plate of 32.
    m_device.ClearRecord();
    dialog.SetName("Optionen");
    dialog.Draw(&m_app);
    EXPECT_EQ(std::vector<int>{8}, TextLengths(m_device));
    m_device.ClearRecord();
    dialog.SetName("");
    dialog.Draw(&m_app);
    EXPECT_FLOAT_EQ(10 + (100 - 32) * 0.5f + 4, RectWith(Texture("TEXTURE_GUI_CAPTION")).x);
    // Without a render device nothing is drawn.
    m_app.SetRenderDevice(nullptr);
    EXPECT_EQ(0, dialog.Draw(&m_app));
}

// A brass button's label keeps its size while it fits between the rounded
// ends (12 units each); a longer one is drawn smaller, centred, clear of them.
TEST_F(SkinDrawTest, ButtonLabelShrinksToStayClearOfTheEnds)
{
    CBtnMessageBox button;
    button.SetOwner(&m_app);
    button.SetBaseRect(100, 50, 200, 82);
    // The x extent of the label's glyphs in window pixels (scale 2).
    auto LabelSpan = [&](const char* pszLabel) {
        button.SetLiteralName(pszLabel);
        m_device.ClearRecord();
        EXPECT_EQ(1, button.Draw(&m_app));
        float fLeft = 1e9f, fRight = -1e9f;
        for (const auto& draw : m_device.GetDraws()) {
            if (draw.nType != PT_TRIANGLELIST) continue;
            for (int i = 0; i < draw.GetVertexCount(); ++i) {
                fLeft = std::min(fLeft, draw.Vertex<SVertexPCT2>(i).x);
                fRight = std::max(fRight, draw.Vertex<SVertexPCT2>(i).x);
            }
        }
        return std::make_pair(fLeft, fRight);
    };
    // "Abbrechen": 9 characters of 6 units at the label size 0.6, room 76.
    const auto fits = LabelSpan("Abbrechen");
    EXPECT_NEAR(9 * 6 * 2.0f, fits.second - fits.first, 0.5f);
    // 20 characters would be 120 units: shrunk to the room between the ends.
    const auto shrunk = LabelSpan("Experimentierkasten!");
    EXPECT_NEAR(76 * 2.0f, shrunk.second - shrunk.first, 0.5f);
    EXPECT_GE(shrunk.first, (100 + 12 - 2) * 2.0f - 0.5f);
    EXPECT_LE(shrunk.second, (200 - 12) * 2.0f + 0.5f);
}

// The scroll button is a small brass plate like the other buttons: rounded
// ends as wide as half its height, the middle between them, the pressed
// plate while held with the label sunk a pixel, the label centred in height.
TEST_F(SkinDrawTest, ScrollButtonIsABrassPlateThatSinksWhileHeld)
{
    SKIP_WITHOUT_RUN_DATA();
    LoadGuiTextures();
    m_app.m_scale.fScaleX = m_app.m_scale.fScaleY = 1.0f;
    CBtnScroll button;
    button.SetOwner(&m_app);
    button.SetBaseRect(100, 50, 260, 76);
    button.SetLiteralName("Hoch");
    auto Draw = [&]() {
        m_device.ClearRecord();
        EXPECT_EQ(1, button.Draw(&m_app));
    };
    // The label's glyphs: their top and bottom in window pixels.
    auto LabelSpan = [&]() {
        float fTop = 1e9f, fBottom = -1e9f;
        for (const auto& draw : m_device.GetDraws()) {
            if (draw.nType != PT_TRIANGLELIST) continue;
            for (int i = 0; i < draw.GetVertexCount(); ++i) {
                fTop = std::min(fTop, draw.Vertex<SVertexPCT2>(i).y);
                fBottom = std::max(fBottom, draw.Vertex<SVertexPCT2>(i).y);
            }
        }
        return std::make_pair(fTop, fBottom);
    };
    Draw();
    const auto middle = RectWith(Texture("TEXTURE_GUI_BUTTON_MIDDLE"));
    EXPECT_FLOAT_EQ(113.0f, middle.x);
    EXPECT_FLOAT_EQ(134.0f, middle.w);
    EXPECT_FLOAT_EQ(26.0f, middle.h);
    std::vector<float> ends;
    for (const auto& rect : Rects(m_device)) {
        EXPECT_NE(Texture("TEXTURE_GUI_CONTROL_BLUE"), rect.pTexture) << "no blue field any more";
        if (rect.pTexture == Texture("TEXTURE_GUI_BUTTON")) ends.push_back(rect.x);
    }
    EXPECT_EQ((std::vector<float>{100.0f, 247.0f}), ends);
    EXPECT_EQ(std::vector<int>{4}, TextLengths(m_device));
    const auto idle = LabelSpan();
    EXPECT_NEAR(63.0f, (idle.first + idle.second) * 0.5f, 2.0f);
    // Held: the pressed plate, the label one pixel lower.
    CWnd::SetFocusWindow(&button);
    button.OnMouse(CInputEvent(kInputButtonDown, 0));
    Draw();
    EXPECT_FLOAT_EQ(113.0f, RectWith(Texture("TEXTURE_GUI_BUTTON_PRESSED_MIDDLE")).x);
    EXPECT_FLOAT_EQ(100.0f, RectWith(Texture("TEXTURE_GUI_BUTTON_PRESSED")).x);
    EXPECT_FLOAT_EQ(idle.first + 1.0f, LabelSpan().first);
}

// Labels set by code (a path, a text already looked up) are shown as they
// stand, even where a key of the table occurs inside them.
TEST_F(SkinDrawTest, LabelsAreLookedUpUnlessSetLiterally)
{
    m_app.SetStrings("lab\r\n{\r\nLabor\r\n}\r\n");
    CStaticText label;
    label.SetOwner(&m_app);
    label.SetBaseRect(0, 0, 200, 20);
    label.SetName("lab");
    ASSERT_EQ(1, label.Draw(&m_app));
    label.SetLiteralName("labs/meine_bahn.cml");
    ASSERT_EQ(1, label.Draw(&m_app));
    label.SetName("labs/meine_bahn.cml"); // a script name: looked up (the key occurs in it)
    ASSERT_EQ(1, label.Draw(&m_app));
    EXPECT_EQ((std::vector<int>{5, 19, 5}), TextLengths(m_device));
}

// Every texture the skin looks up is an entry of the GUI gfx script, loaded
// from the generated files, and the glow loads from the game's graphics.
TEST_F(SkinDrawTest, GuiScriptHoldsEveryNameTheSkinLooksUp)
{
    SKIP_WITHOUT_RUN_DATA();
    LoadGuiTextures();
    std::vector<const char*> names = {"FONT_MENU_FONT", "FONT_MENU_TEXTURE", "MOUSE_POINTER_TEXTURE"};
    auto AddAll = [&names](const char* const* pNames, int nCount) { names.insert(names.end(), pNames, pNames + nCount); };
    AddAll(CDlgSkinWood::kTextureNames, 9);
    AddAll(CEditSkinWood::kTextureNames, 2);
    AddAll(CBtnMessageBox::kTextureNames, 4);
    AddAll(CBtnChoose::kTextureNames, 2);
    AddAll(CBtnChooseScroll::kTextureNames, 1);
    AddAll(CBtnScroll::kTextureNames, 4);
    AddAll(CSlider::kTextureNames, 3);
    AddAll(CMemo::kTextureNames, 3);
    AddAll(CListBoxSkinWood::kTextureNames, 3);
    for (const char* pszName : names) {
        const CGfx* pGfx = m_gui.FindByName(pszName);
        ASSERT_NE(nullptr, pGfx) << pszName;
        EXPECT_TRUE(pGfx->IsLoaded()) << pszName;
    }
    const CGfx* pFont = m_gui.FindByName("FONT_MENU_FONT");
    ASSERT_NE(nullptr, pFont->GetFont());
    for (unsigned char c : std::string("Gr\xF6\xDF" "e \xC4\xD6\xDC\xE4\xFC"))
        EXPECT_TRUE(pFont->GetFont()->HasGlyph(c)) << static_cast<int>(c);
    testsupport::CWorkingDir runDir(testsupport::RunDir());
    CGfxHandler game;
    game.Init(&m_device);
    EXPECT_NE(nullptr, game.GetTexture(CSkinPainter::kGlowFile, GFX_TEXTURE));
}

} // namespace

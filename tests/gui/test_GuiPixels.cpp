// The wood skin drawn for real: a dialog with its caption plate, labels, an
// edit field holding "Größe" with the caret, a list, a chooser, a slider and
// two brass buttons, drawn by the OpenGL device with the generated GUI
// textures and the menu font from the game's run folder. The picture is left
// in the build folder (screenshots/gui_dialog.png) for a person to look at.
// Needs a display (Xvfb); skipped without one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "SkinTestApplication.h"
#include "graphics/CGfxHandler.h"
#include "graphics/CRenderDeviceGL.h"
#include "gui/CBtnChoose.h"
#include "gui/CBtnMessageBox.h"
#include "gui/CDlgSkinWood.h"
#include "gui/CEditString.h"
#include "gui/CListBoxSkinWood.h"
#include "gui/CSlider.h"
#include "gui/CStaticText.h"
#include "support/GLTestWindow.h"
#include "support/PixelShots.h"
#include "support/TestPaths.h"

using testsupport::Blue;
using testsupport::Brightness;
using testsupport::CGLTestWindow;
using testsupport::Red;

namespace {

constexpr int kWidth = 512;
constexpr int kHeight = 384;
constexpr uint32_t kBackdrop = 0xFF3E6A8Cu; // the scene behind the dialog: a dusky blue

// Wood and brass as the skin's checks see them.
constexpr int kWarmSpread = 40;
bool IsWarm(uint32_t c) { return testsupport::IsWarm(c, kWarmSpread); }

const char kStrings[] = "gui_test_caption\r\n{\r\nMeine Werkstatt\r\n}\r\n"
                        "OK\r\n{\r\nLos!\r\n}\r\n";

class GuiPixels : public ::testing::Test {
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_RUN_DATA();
        m_pRunDir = std::make_unique<testsupport::CWorkingDir>(testsupport::RunDir());
        if (!CGLTestWindow::HasDisplay()) GTEST_SKIP() << "no DISPLAY: pixel tests need a window";
        ASSERT_TRUE(m_window.Open(kWidth, kHeight));
        m_pDevice = m_window.Device();
        m_gui.Init(m_pDevice);
        ASSERT_EQ(1, m_gui.Load("scripts/gfx/gui.vsc"));
        m_game.Init(m_pDevice);
        m_app.SetStrings(kStrings);
        m_app.SetRenderDevice(m_pDevice);
        m_app.m_pGuiGfx = &m_gui;
        m_app.m_pGameGfx = &m_game;
        m_app.m_scale = {static_cast<float>(kWidth), static_cast<float>(kHeight), 1.0f, 1.0f};
        m_app.m_fNow = 0.1; // the caret is on
        ASSERT_NE(nullptr, m_app.GetMenuFont());
    }

    void TearDown() override
    {
        delete m_pDialog;
        CWnd::SetFocusWindow(nullptr);
    }

    template <typename T> T* Add(T* pChild, int nId, const char* pszName, float l, float t, float r, float b)
    {
        pChild->SetName(pszName);
        pChild->SetBaseRect(l, t, r, b);
        pChild->SetScreenRect(static_cast<int>(l), static_cast<int>(t), static_cast<int>(r), static_cast<int>(b));
        m_pDialog->AddChild(pChild, nId);
        return pChild;
    }

    void BuildDialog()
    {
        m_pDialog = new CDlgSkinWood();
        m_pDialog->SetName("gui_test_caption");
        m_pDialog->SetBaseRect(16, 16, 496, 368);
        Add(new CStaticText(), 1, "Name:", 52, 66, 150, 88);
        m_pEdit = Add(new CEditString(), 2, "", 164, 62, 330, 87);
        m_pEdit->SetText("Gr\xF6\xDF" "e");
        Add(new CStaticText(), 3, "Lautst\xE4rke:", 52, 104, 150, 126);
        m_pSlider = Add(new CSlider(), 4, "", 164, 100, 330, 125);
        CBtnChoose* pChooser = Add(new CBtnChoose(), 5, "", 346, 62, 466, 87);
        pChooser->OnCreate();
        pChooser->AddChoice("leicht", 1, 0);
        pChooser->AddChoice("mittel", 2, 1);
        pChooser->AddChoice("schwer", 3, 2);
        pChooser->SelectByText("mittel");
        Add(new CStaticText(), 6, "Experimente", 52, 144, 330, 166);
        m_pList = Add(new CListBoxSkinWood(), 7, "", 60, 190, 330, 282);
        m_pList->SetRowHeight(22);
        for (const char* pszItem : {"Murmelbahn", "Dominosteine", "Zahnr\xE4" "der", "Seilbahn"})
            m_pList->AddItem(CListBox::Pos(), pszItem, 0, 0);
        m_pList->SetSelection(m_pList->GetItems().GetPosAt(1));
        Add(new CBtnMessageBox(), 8, "OK", 346, 200, 470, 232);
        Add(new CBtnMessageBox(), 9, "Abbrechen", 346, 246, 470, 278);
        m_pDialog->SetOwner(&m_app);
        m_pDialog->Show();
        m_pDialog->SetScale(1.0f, 1.0f);
        m_pSlider->SetValue(60);
        m_pSlider->PlaceThumb(static_cast<float>(m_pSlider->GetValue() - m_pSlider->GetMin()));
        CWnd::SetFocusWindow(m_pEdit);
    }

    // Draws the dialog over the backdrop and reads the frame back.
    std::vector<uint32_t> DrawFrame()
    {
        EXPECT_TRUE(m_pDevice->BeginScene());
        EXPECT_TRUE(m_pDevice->Clear(CLEAR_TARGET | CLEAR_ZBUFFER, kBackdrop, 1.0f, 0));
        m_pDevice->SetRenderState(RS_ZENABLE, DEPTH_OFF);
        m_pDevice->SetRenderState(RS_LIGHTING, 0);
        m_pDevice->SetRenderState(RS_CULLMODE, CULL_NONE);
        EXPECT_EQ(1, m_pDialog->Draw(&m_app));
        EXPECT_TRUE(m_pDevice->EndScene());
        std::vector<uint32_t> pixels;
        EXPECT_TRUE(m_pDevice->ReadPixels(0, 0, kWidth, kHeight, pixels));
        return pixels;
    }

    uint32_t At(const std::vector<uint32_t>& pixels, int x, int y) const
    {
        return pixels[static_cast<size_t>(y) * kWidth + x] & 0xFFFFFFu;
    }

    // The brightest pixel of a rectangle.
    int Brightest(const std::vector<uint32_t>& pixels, int x0, int y0, int x1, int y1) const
    {
        int nBest = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) nBest = std::max(nBest, Brightness(At(pixels, x, y)));
        return nBest;
    }

    std::unique_ptr<testsupport::CWorkingDir> m_pRunDir;
    CGLTestWindow m_window;
    CRenderDeviceGL* m_pDevice = nullptr;
    CGfxHandler m_gui;
    CGfxHandler m_game;
    CSkinTestApplication m_app;
    CDlgSkinWood* m_pDialog = nullptr;
    CEditString* m_pEdit = nullptr;
    CSlider* m_pSlider = nullptr;
    CListBoxSkinWood* m_pList = nullptr;
};

TEST_F(GuiPixels, WoodDialogWithControlsIsDrawnAndKeptAsAScreenshot)
{
    SKIP_WITHOUT_RUN_DATA();
    BuildDialog();
    const std::vector<uint32_t> pixels = DrawFrame();
    ASSERT_EQ(pixels.size(), static_cast<size_t>(kWidth * kHeight));

    testsupport::SaveScreenshot("gui_dialog.png", kWidth, kHeight, pixels);

    // Outside the dialog the backdrop is untouched; its rounded corner lets it show.
    EXPECT_EQ(At(pixels, 4, 4), kBackdrop & 0xFFFFFFu);
    EXPECT_EQ(At(pixels, 17, 17), kBackdrop & 0xFFFFFFu);
    // The board and the frame are warm wood, the frame darker than the board.
    const uint32_t board = At(pixels, 200, 330);
    const uint32_t frame = At(pixels, 250, 360);
    EXPECT_TRUE(IsWarm(board)) << std::hex << board;
    EXPECT_TRUE(IsWarm(frame)) << std::hex << frame;
    EXPECT_LT(Brightness(frame), Brightness(board));
    // The edit field is a dark inset holding light letters ("Größe").
    EXPECT_LT(Brightness(At(pixels, 320, 76)), 90);
    EXPECT_GT(Brightest(pixels, 166, 66, 240, 84), 180);
    // The brass buttons are warm and carry light lettering.
    EXPECT_TRUE(IsWarm(At(pixels, 356, 216))) << std::hex << At(pixels, 356, 216);
    EXPECT_GT(Brightest(pixels, 380, 204, 430, 228), 180);
    // The slider's thumb is blue enamel at 60 % of the track.
    const int nThumbX = m_pSlider->GetThumb().nLeft + 8;
    const uint32_t thumb = At(pixels, nThumbX, 112);
    EXPECT_GT(Blue(thumb), Red(thumb) + 40) << std::hex << thumb;
    // The selected list row lies on a brass bar.
    EXPECT_TRUE(IsWarm(At(pixels, 320, 223))) << std::hex << At(pixels, 320, 223);
}

// A row's text wider than the list is cut inside the box: letters reach the
// row's right end, and the wood beside the list is the same as with short texts.
TEST_F(GuiPixels, AListRowTooWideForTheBoxIsCutInsideIt)
{
    SKIP_WITHOUT_RUN_DATA();
    BuildDialog();
    const std::vector<uint32_t> shortRows = DrawFrame();
    // The first row (unselected, 190 to 212) gets a text three times the list's width.
    m_pList->GetItems().GetPosAt(0).Get()->m_text = std::string(60, 'W').c_str();
    const std::vector<uint32_t> longRow = DrawFrame();
    testsupport::SaveScreenshot("gui_list_long_row.png", kWidth, kHeight, longRow);
    EXPECT_LT(Brightest(shortRows, 290, 192, 326, 210), 150) << "a short text leaves the row's end dark";
    EXPECT_GT(Brightest(longRow, 290, 192, 326, 210), 150) << "the long text reaches the row's end";
    int nDiffering = 0;
    for (int y = 190; y < 212; ++y)
        for (int x = 331; x < 346; ++x) nDiffering += At(shortRows, x, y) != At(longRow, x, y);
    EXPECT_EQ(0, nDiffering) << "nothing of the text lies beside the list";
}

// A name longer than the edit field (the file dialog's names may be long)
// stays inside it: the field shows the name's end with the caret, and the
// wood and the chooser beside the field look as with a short name.
TEST_F(GuiPixels, ANameTooLongForTheEditFieldShowsItsEndInsideTheField)
{
    SKIP_WITHOUT_RUN_DATA();
    BuildDialog();
    const std::vector<uint32_t> shortName = DrawFrame();
    m_pEdit->SetMaxLength(80);
    m_pEdit->SetText((std::string(50, 'W') + "Ende").c_str());
    const std::vector<uint32_t> longName = DrawFrame();
    testsupport::SaveScreenshot("gui_edit_long_name.png", kWidth, kHeight, longName);
    EXPECT_LT(Brightest(shortName, 290, 66, 326, 84), 150) << "a short name leaves the field's end dark";
    EXPECT_GT(Brightest(longName, 290, 66, 326, 84), 180) << "the long name's end and its caret show";
    int nDiffering = 0;
    for (int y = 62; y < 88; ++y)
        for (int x = 331; x < kWidth; ++x) nDiffering += At(shortName, x, y) != At(longName, x, y);
    EXPECT_EQ(0, nDiffering) << "nothing of the name lies beside the field";
}

} // namespace

// The focused button stands out at a glance: its brass is lit far brighter
// than when another control has the focus, its label turns dark on it, and
// the light stays on the button (the wood a little beside it keeps its look).
TEST_F(GuiPixels, TheFocusedButtonIsClearlyLitAndTheLightSitsOnIt)
{
    SKIP_WITHOUT_RUN_DATA();
    BuildDialog();
    const std::vector<uint32_t> unfocused = DrawFrame();
    CWnd::SetFocusWindow(m_pDialog->GetChild(8));
    const std::vector<uint32_t> focused = DrawFrame();
    testsupport::SaveScreenshot("gui_button_focus.png", kWidth, kHeight, focused);
    // The brightness of a rectangle's pixels, sorted.
    const auto sorted = [&](const std::vector<uint32_t>& pixels, int x0, int y0, int x1, int y1) {
        std::vector<int> values;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) values.push_back(Brightness(At(pixels, x, y)));
        std::sort(values.begin(), values.end());
        return values;
    };
    // The "OK" button spans (346, 200) to (470, 232): its brass is most of it.
    const std::vector<int> on = sorted(focused, 352, 204, 464, 228);
    const std::vector<int> off = sorted(unfocused, 352, 204, 464, 228);
    const size_t nMedian = on.size() / 2;
    EXPECT_GT(on[nMedian], off[nMedian] + 40) << "the focused brass is hardly brighter";
    // Its label: the darkest pixels are far darker than the lit brass.
    EXPECT_LT(on[on.size() / 50], on[nMedian] - 80) << "no dark label on the lit button";
    // Eight pixels beside it, left and right, the wood barely changes.
    for (const int x0 : {330, 478}) {
        const std::vector<int> besideOn = sorted(focused, x0, 204, x0 + 6, 228);
        const std::vector<int> besideOff = sorted(unfocused, x0, 204, x0 + 6, 228);
        EXPECT_LT(besideOn[besideOn.size() / 2], besideOff[besideOff.size() / 2] + 8)
            << "the light spills beside the button at x " << x0;
    }
}

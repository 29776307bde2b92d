// The wood skin drawn for real: a dialog with its caption plate, labels, an
// edit field holding "Größe" with the caret, a list, a chooser, a slider and
// two brass buttons, drawn by the OpenGL device with the generated GUI
// textures and the menu font from the game's run folder. The picture is left
// in the build folder (screenshots/gui_dialog.png) for a person to look at.
// Needs a display (Xvfb); skipped without one.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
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
#include "support/TestPaths.h"

using testsupport::CGLTestWindow;

namespace {

constexpr int kWidth = 512;
constexpr int kHeight = 384;
constexpr uint32_t kBackdrop = 0xFF3E6A8Cu; // the scene behind the dialog: a dusky blue

// --- A PNG writer of our own: stored (uncompressed) deflate blocks ---------------

uint32_t Crc32(const uint8_t* p, size_t n, uint32_t crc = 0)
{
    crc = ~crc;
    for (size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void PutBigEndian(std::vector<uint8_t>& out, uint32_t n)
{
    for (int nShift = 24; nShift >= 0; nShift -= 8) out.push_back(static_cast<uint8_t>(n >> nShift));
}

void PutChunk(std::vector<uint8_t>& out, const char* pszType, const std::vector<uint8_t>& data)
{
    PutBigEndian(out, static_cast<uint32_t>(data.size()));
    std::vector<uint8_t> typed(pszType, pszType + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    out.insert(out.end(), typed.begin(), typed.end());
    PutBigEndian(out, Crc32(typed.data(), typed.size()));
}

// An RGB PNG of ARGB words, rows top to bottom.
std::vector<uint8_t> EncodePng(int nWidth, int nHeight, const std::vector<uint32_t>& argb)
{
    std::vector<uint8_t> raw;
    for (int y = 0; y < nHeight; ++y) {
        raw.push_back(0); // no filter
        for (int x = 0; x < nWidth; ++x) {
            const uint32_t c = argb[static_cast<size_t>(y) * nWidth + x];
            raw.push_back(static_cast<uint8_t>(c >> 16));
            raw.push_back(static_cast<uint8_t>(c >> 8));
            raw.push_back(static_cast<uint8_t>(c));
        }
    }
    std::vector<uint8_t> z = {0x78, 0x01};
    uint32_t a = 1, b = 0;
    for (uint8_t v : raw) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    for (size_t nAt = 0; nAt < raw.size() || nAt == 0; nAt += 65535) {
        const size_t nLength = std::min<size_t>(65535, raw.size() - nAt);
        z.push_back(nAt + nLength >= raw.size() ? 1 : 0);
        z.push_back(static_cast<uint8_t>(nLength));
        z.push_back(static_cast<uint8_t>(nLength >> 8));
        z.push_back(static_cast<uint8_t>(~nLength));
        z.push_back(static_cast<uint8_t>(~nLength >> 8));
        z.insert(z.end(), raw.begin() + static_cast<long>(nAt), raw.begin() + static_cast<long>(nAt + nLength));
    }
    PutBigEndian(z, (b << 16) | a);
    std::vector<uint8_t> header;
    PutBigEndian(header, static_cast<uint32_t>(nWidth));
    PutBigEndian(header, static_cast<uint32_t>(nHeight));
    header.insert(header.end(), {8, 2, 0, 0, 0}); // 8 bits, RGB
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", z);
    PutChunk(png, "IEND", {});
    return png;
}

// --- Colour tests ---------------------------------------------------------------------

int Red(uint32_t c) { return static_cast<int>((c >> 16) & 255); }
int Green(uint32_t c) { return static_cast<int>((c >> 8) & 255); }
int Blue(uint32_t c) { return static_cast<int>(c & 255); }
int Brightness(uint32_t c) { return (Red(c) + Green(c) + Blue(c)) / 3; }
// Warm: red over green over blue, as wood and brass are.
bool IsWarm(uint32_t c) { return Red(c) > Green(c) && Green(c) > Blue(c) && Red(c) - Blue(c) > 40; }

const char kStrings[] = "gui_test_caption\r\n{\r\nMeine Werkstatt\r\n}\r\n"
                        "OK\r\n{\r\nLos!\r\n}\r\n";

class GuiPixels : public ::testing::Test {
protected:
    GuiPixels() : m_runDir(GAME_RUN_DIR) {}

    void SetUp() override
    {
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

    testsupport::CWorkingDir m_runDir;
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
    BuildDialog();
    const std::vector<uint32_t> pixels = DrawFrame();
    ASSERT_EQ(pixels.size(), static_cast<size_t>(kWidth * kHeight));

    const std::filesystem::path shots = std::filesystem::path(TEST_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(shots);
    const std::vector<uint8_t> png = EncodePng(kWidth, kHeight, pixels);
    std::ofstream((shots / "gui_dialog.png").string(), std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));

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

} // namespace

// Each of the game's dialogs drawn for real over the game board: the game
// logic on the OpenGL device with the shipped scripts, models and textures,
// the board in level mode seen by the game's camera, and over it the desktop
// with one dialog (or box) open, built from its GUI script with the German
// texts in the menu font. Every picture is left in the build folder
// (screenshots/dialog_<name>.png) for a person to look at; the checks make
// sure the wood stands where the dialog is, the board shows around it, and
// the dialog's texts are drawn. Needs a display (Xvfb); skipped without one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../gui/SkinTestApplication.h"
#include "TIMGameFixture.h"
#include "core/CLogFile.h"
#include "game/CTIMGame.h"
#include "game/CWorldContent.h"
#include "game/dialogs/CDlgChooseLevel.h"
#include "game/dialogs/CDlgCreditsMenu.h"
#include "game/dialogs/CDlgFileOpen.h"
#include "game/dialogs/CDlgInputBox.h"
#include "game/dialogs/CDlgLabChoose.h"
#include "game/dialogs/CDlgLevelDone.h"
#include "game/dialogs/CDlgLevelProperty.h"
#include "game/dialogs/CDlgMemoBox.h"
#include "game/dialogs/CDlgMessageBox.h"
#include "game/dialogs/CDlgOptionMenu.h"
#include "game/dialogs/CDlgStartLevel.h"
#include "simulation/CWorldChunk.h"
#include "game/dialogs/CGameDialogs.h"
#include "game/dialogs/CListBoxLevelChoose.h"
#include "gui/CEditInput.h"
#include "gui/CSkinPainter.h"
#include "gui/CStaticText.h"
#include "platform/CInputEvent.h"
#include "game/dialogs/IDialogApplication.h"
#include "graphics/CCamera.h"
#include "graphics/CGfxHandler.h"
#include "graphics/CVectorFont.h"
#include "graphics/CRenderDeviceGL.h"
#include "graphics/CShaderHandler.h"
#include "gui/CWndDesktop.h"
#include "platform/CSoundDeviceNull.h"
#include "platform/CSoundHandler.h"
#include "scene/M3DOM.h"
#include "scene/M3DOMScene.h"
#include "support/GLTestWindow.h"
#include "support/PixelShots.h"
#include "support/TestPaths.h"

using testsupport::Brightness;
using testsupport::CGLTestWindow;

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr uint32_t kClear = 0xFF203040u;

// Wood and brass as the dialogs' checks see them.
constexpr int kWarmSpread = 30;
bool IsWarm(uint32_t c) { return testsupport::IsWarm(c, kWarmSpread); }

// The application for the pixel test: the GUI look from the shipped gfx
// script, the game's string table, and settings for the options menu.
class CPixelApp : public CSkinTestApplication, public IDialogApplication {
public:
    const CStringTable* GetStringTable() const override { return m_pGame ? &m_pGame->GetStrings() : nullptr; }
    CTIMGame* GetGameLogic() override { return m_pGame; }
    CWndDesktop* GetDesktop() override { return m_pDesktop; }
    void Quit(int) override {}
    void HoldLeftButton() override {}
    int RunLevelCommand(int) override { return 0; }
    void AskRenameExperiment(int) override {}
    int GetSetting(ESetting eSetting) const override { return m_aSettings[eSetting]; }
    void SetSetting(ESetting eSetting, int nValue) override { m_aSettings[eSetting] = nValue; }
    const char* GetImportExportPath() const override { return m_path.c_str(); }
    std::string GetExportsFolder() const override { return m_path; }
    void SetGameLabName(const char*) override {}
    int GetDisplayModeCount() const override { return 3; }
    void GetDisplayModeSize(int nIndex, int* pnWidth, int* pnHeight) const override
    {
        static const int kModes[3][2] = {{800, 600}, {1024, 768}, {1280, 960}};
        *pnWidth = kModes[nIndex][0];
        *pnHeight = kModes[nIndex][1];
    }
    SDisplayMode GetCurrentDisplayMode() const override
    {
        SDisplayMode mode;
        mode.nWidth = 1024;
        mode.nHeight = 768;
        return mode;
    }
    void ChangeDisplayMode(const SDisplayMode&) override {}
    void SetTextureLevelOfDetail(int) override {}
    void SetTextureFilter(int) override {}
    void UpdateCursor() override {}
    CSoundDevice* GetSoundDevice() override { return nullptr; }
    CSoundHandler* GetSoundFXHandler() override { return nullptr; }
    void SetCDVolume(int) override {}
    int IsCDPlaying() override { return 0; }
    void StopCD() override {}
    void PlayCDTrack(int) override {}

    CTIMGame* m_pGame = nullptr;
    CWndDesktop* m_pDesktop = nullptr;
    std::string m_path;
    int m_aSettings[kSettingCount] = {1, 0, 1, 1, 1, 1, -1500, 1, -500, 1, -2000, 0, 0, 80, 1, 1};
};

class DialogPixels : public ::testing::Test {
protected:
    DialogPixels() : m_dir("dialog_pixels"), m_cwd(m_dir.Path()) {}

    void SetUp() override
    {
        SKIP_WITHOUT_RUN_DATA();
        if (!CGLTestWindow::HasDisplay()) GTEST_SKIP() << "no DISPLAY: pixel tests need a window";
        const fs::path run(testsupport::RunDir());
        fs::create_directory_symlink(run / "scripts", "scripts");
        fs::create_directories("data/labs");
        for (const char* pszFolder : {"models", "textures", "fonts", "sounds"})
            if (fs::exists(run / "data" / pszFolder))
                fs::create_directory_symlink(run / "data" / pszFolder, fs::path("data") / pszFolder);
        ASSERT_TRUE(m_window.Open(kWidth, kHeight));
        m_pDevice = m_window.Device();
        m_log.Open("game.log");
        m_gui.Init(m_pDevice);
        ASSERT_EQ(1, m_gui.Load("scripts/gfx/gui.vsc"));
        m_gfx.Init(m_pDevice);
        ASSERT_EQ(1, m_gfx.Load("scripts/gfx/gfx.vsc"));
        m_shaders.SetDevice(m_pDevice);
        m_shaders.Load("scripts/shaders/shaders.shd", &m_gfx);
        m_pManager = std::make_unique<M3DOM>(&m_log, m_pDevice, &m_gfx, &m_shaders);
        m_pManager->SetSharedValues(&m_dTimeStep, &m_fake.m_dClock);
        m_sound.Init(0, nullptr, 0, 2, 22050, 16, &m_log);
        m_soundHandler.Init(&m_sound);
        m_fake.m_pLog = &m_log;
        m_fake.m_pManager = m_pManager.get();
        m_fake.m_pSoundDevice = &m_sound;
        m_fake.m_pSoundHandler = &m_soundHandler;
        m_pGame = std::make_unique<CTIMGame>(&m_fake);
        ASSERT_EQ(1, m_pGame->Init());

        m_app.m_pGame = m_pGame.get();
        m_app.m_pGuiGfx = &m_gui;
        m_app.m_pGameGfx = &m_gfx;
        m_app.SetRenderDevice(m_pDevice);
        m_app.m_scale = {1024.0f, 768.0f, 1.0f, 1.0f};
        m_app.m_fNow = 0.1; // carets on
        m_pDesktop = new CWndDesktop();
        m_pDesktop->SetName("Desktop");
        m_pDesktop->SetBaseRect(0, 0, 1024, 768);
        m_pDesktop->SetOwner(&m_app);
        m_app.m_pDesktop = m_pDesktop;
        ASSERT_EQ(1, CGameDialogs::Create(m_pDesktop, &m_app, &m_log));
        m_pDesktop->Show();
        m_pDesktop->SetScale(1.0f, 1.0f);
        for (CWnd* pChild : m_pDesktop->GetChildren()) pChild->Hide();

        // A lab of a few experiments, played in level mode: the board.
        for (const char* pszName :
             {"Murmelbahn", "Dominosteine",
              "Zahnr\xE4"
              "der",
              "Seilbahn",
              "Die gro\xDF"
              "e Wippe",
              "Kerzenlicht", "Dampfmaschine", "Flaschenzug", "Luftballon", "Kettenreaktion", "Magnetisch",
              "Lampenfieber", "Katapult", "Schiefe Ebene", "Uhrwerk"})
            m_pGame->GetContent()->AddChunk(pszName);
        m_pGame->EnterLevelMode(0);
        m_camera = CCamera(10.0f, 10.0f, -100.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.1f, 1000.0f, 40.0f, 0.5235988f,
                           4.0f / 3.0f, 0);
        m_camera.SetPosition(CVector3(0.0f, 0.0f, -12.8f));
        m_camera.SetTarget(CVector3(0.0f, 0.0f, 0.0f));
        m_pDevice->SetCamera(&m_camera);
    }

    void TearDown() override
    {
        delete m_pDesktop;
        CWnd::SetFocusWindow(nullptr);
        if (m_pDevice) m_pDevice->SetCamera(nullptr);
        m_pGame.reset();
        m_pManager.reset();
        m_shaders.Clear();
        m_gfx.Clear();
        m_gui.Clear();
        m_log.Close();
    }

    // The board, then the desktop with what is open; read back and kept.
    std::vector<uint32_t> Shoot(const char* pszName)
    {
        EXPECT_TRUE(m_pDevice->BeginScene());
        EXPECT_TRUE(m_pDevice->Clear(CLEAR_TARGET | CLEAR_ZBUFFER | CLEAR_STENCIL, kClear, 1.0f, 0));
        m_camera.Apply(m_pDevice);
        CRenderLight light = {};
        light.nType = LIGHT_DIRECTIONAL;
        light.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
        light.Specular = {1.0f, 1.0f, 1.0f, 1.0f};
        light.Ambient = {1.0f, 1.0f, 1.0f, 1.0f};
        light.Direction = CVector3(0.4f, -0.5f, 1.0f);
        m_pDevice->SetLight(0, &light);
        m_pDevice->LightEnable(0, 1);
        m_pDevice->SetRenderState(RS_LIGHTING, 1);
        m_pDevice->SetRenderState(RS_ZENABLE, DEPTH_ON);
        M3DOMScene* pScene = m_pManager->GetScene();
        pScene->Update();
        pScene->Draw(0.0f);
        m_pDevice->SetRenderState(RS_ZENABLE, DEPTH_OFF);
        m_pDevice->SetRenderState(RS_LIGHTING, 0);
        m_pDevice->SetRenderState(RS_CULLMODE, CULL_NONE);
        m_pDesktop->Draw(&m_app);
        EXPECT_TRUE(m_pDevice->EndScene());
        std::vector<uint32_t> pixels;
        EXPECT_TRUE(m_pDevice->ReadPixels(0, 0, kWidth, kHeight, pixels));
        testsupport::SaveScreenshot(std::string("dialog_") + pszName + ".png", kWidth, kHeight, pixels);
        return pixels;
    }

    uint32_t At(const std::vector<uint32_t>& pixels, int x, int y) const
    {
        return pixels[static_cast<size_t>(y) * kWidth + x] & 0xFFFFFFu;
    }

    // The dialog's board is wood, its caption plate carries letters, and the
    // game board shows beside it.
    void ExpectDialogOverBoard(const std::vector<uint32_t>& pixels, const CWnd* pDialog, const char* pszName)
    {
        const CWndRect& r = pDialog->GetScreenRect();
        const int nLeft = static_cast<int>(r.left), nTop = static_cast<int>(r.top);
        const int nRight = static_cast<int>(r.right), nBottom = static_cast<int>(r.bottom);
        // Wood between the frame and the first controls.
        int nWarm = 0, nSamples = 0;
        for (int y = nTop + 36; y < nBottom - 36; y += 7)
            for (int x = nLeft + 36; x < nRight - 36; x += 7, ++nSamples) nWarm += IsWarm(At(pixels, x, y));
        EXPECT_GT(nWarm * 3, nSamples) << pszName << ": the dialog is mostly wood";
        // The caption plate's letters: dark strokes on the brass plate.
        int nDarkest = 255;
        for (int x = (nLeft + nRight) / 2 - 30; x < (nLeft + nRight) / 2 + 30; ++x)
            for (int y = nTop + 8; y < nTop + 26; ++y)
                nDarkest = std::min(nDarkest, Brightness(At(pixels, x, y)));
        EXPECT_LT(nDarkest, 90) << pszName << ": the caption is drawn";
        // Beside the dialog the frame drawn before it shows, not the clear colour alone.
        int nOther = 0;
        for (int y = 4; y < kHeight; y += 16)
            for (int x = 4; x < kWidth; x += 16)
                if ((x < nLeft || x > nRight || y < nTop || y > nBottom) &&
                    At(pixels, x, y) != (kClear & 0xFFFFFFu))
                    ++nOther;
        EXPECT_GT(nOther, 100) << pszName << ": the game board shows around the dialog";
    }

    // The rows of solved experiments (the first two) show green letters,
    // the mark at the end of the row among them; the third row shows none.
    void ExpectSolvedMarks(const std::vector<uint32_t>& pixels, const CDlgStartLevel* pStart)
    {
        const CListBox* pList = pStart->GetList();
        const CWndRect& r = pList->GetScreenRect();
        auto greenIn = [&](int nRow, int nFromX) {
            int nGreen = 0;
            const int nTop = static_cast<int>(r.top) + nRow * pList->GetRowHeight();
            for (int y = nTop; y < nTop + pList->GetRowHeight(); ++y)
                for (int x = nFromX; x < static_cast<int>(r.right); ++x) {
                    const uint32_t c = At(pixels, x, y);
                    const int red = (c >> 16) & 0xFF, green = (c >> 8) & 0xFF, blue = c & 0xFF;
                    nGreen += green > red + 40 && green > blue + 40;
                }
            return nGreen;
        };
        const int nRightThird = static_cast<int>(r.left + (r.right - r.left) * 2 / 3);
        EXPECT_GT(greenIn(0, nRightThird), 5) << "the selected solved row keeps its mark";
        EXPECT_GT(greenIn(1, static_cast<int>(r.left)), 20) << "a solved row";
        EXPECT_EQ(greenIn(2, static_cast<int>(r.left)), 0) << "a row not solved yet";
    }

    template <typename T> T* Dialog() const { return m_pDesktop->GetChildAs<T>(T::kDesktopId); }

    testsupport::CScratchDir m_dir;
    testsupport::CWorkingDir m_cwd;
    CGLTestWindow m_window;
    CRenderDeviceGL* m_pDevice = nullptr;
    CLogFile m_log;
    CGfxHandler m_gui;
    CGfxHandler m_gfx;
    CShaderHandler m_shaders;
    std::unique_ptr<M3DOM> m_pManager;
    double m_dTimeStep = 0.0;
    CSoundDeviceNull m_sound;
    CSoundHandler m_soundHandler;
    gametest::CFakeApplication m_fake;
    std::unique_ptr<CTIMGame> m_pGame;
    CPixelApp m_app;
    CWndDesktop* m_pDesktop = nullptr;
    CCamera m_camera;
};

} // namespace

TEST_F(DialogPixels, EachDialogOverTheGameBoard)
{
    CTIMGame* pGame = m_pGame.get();
    struct SShot {
        const char* pszName;
        CWnd* pDialog;
    };
    std::vector<SShot> shots;

    Dialog<CDlgLevelDone>()->Open(0, 1);
    shots.push_back({"leveldone", Dialog<CDlgLevelDone>()});

    Dialog<CDlgOptionMenu>()->Open();
    shots.push_back({"options", Dialog<CDlgOptionMenu>()});

    // The first two experiments were solved: their rows carry the mark.
    pGame->GetContent()->GetChunk(0)->SetPassed(1);
    pGame->GetContent()->GetChunk(1)->SetPassed(1);
    CDlgStartLevel* pStart = Dialog<CDlgStartLevel>();
    pStart->FillList();
    pStart->GetList()->SelectFirst();
    pStart->Show();
    shots.push_back({"startlevel", pStart});

    CDlgChooseLevel* pChoice = Dialog<CDlgChooseLevel>();
    pChoice->Open();
    pChoice->GetList()->SetSelection(pChoice->GetList()->GetItems().GetPosAt(2));
    shots.push_back({"chooselevel", pChoice});

    CDlgLabChoose* pLabs = Dialog<CDlgLabChoose>();
    pLabs->Open();
    for (const char* pszLab : {"morv", "Mein Labor", "Ferienlabor"})
        pLabs->GetList()->AddItem(CListBox::Pos(), pszLab, 0, 0);
    pLabs->GetList()->SelectFirst();
    shots.push_back({"labchoose", pLabs});

    CDlgLevelProperty* pSheet = Dialog<CDlgLevelProperty>();
    pSheet->SetMemoText("Bringe die gro\xDF"
                        "e Kugel in den Korb. Benutze daf\xFC"
                        "r die Wippe und zwei Zahnr\xE4"
                        "der.\n"
                        "Achtung: Die Kerze darf nicht ausgehen!");
    pSheet->SetTime(120);
    pSheet->Open(3, 0);
    shots.push_back({"levelproperty", pSheet});

    CDlgMemoBox* pMemo = Dialog<CDlgMemoBox>();
    pMemo->Open("Hallo! Heute bauen wir eine Murmelbahn.\n\nDie Kugel soll ganz unten im Korb landen. "
                "Lege die Bretter so, dass sie sanft hinunterrollt. Wenn du fertig bist, dr\xFC"
                "cke auf Start.");
    shots.push_back({"memobox", pMemo});

    const fs::path tree = fs::absolute("Experimente");
    fs::create_directories(tree / "Alte Versuche");
    for (const char* pszFile : {"Murmelbahn.cme", "Wippe.cme", "Seilbahn.cme"})
        std::ofstream(tree / pszFile) << "x";
    CDlgFileOpen* pFiles = Dialog<CDlgFileOpen>();
    pFiles->SetFilter("cme");
    pFiles->Open(pGame->LookupString("Importing_experiment"), pGame->LookupString("Import"),
                 tree.string().c_str(), "Wippe");
    shots.push_back({"fileopen", pFiles});

    Dialog<CDlgCreditsMenu>()->Open();
    shots.push_back({"credits", Dialog<CDlgCreditsMenu>()});

    const int nMessage = CDlgMessageBox::Open(
        &m_app, m_pDesktop, pGame->LookupString("want_to_delete_level_q"), "delete_experiment_q", 22);
    shots.push_back({"messagebox", m_pDesktop->GetChild(nMessage)});

    const int nInput =
        CDlgInputBox::Open(&m_app, m_pDesktop, pGame->LookupString("want_to_save_experiment_as_q"),
                           "save_experiment_as", 22, "Meine Murmelbahn", 24, nullptr);
    shots.push_back({"inputbox", m_pDesktop->GetChild(nInput)});

    // One at a time: every other dialog is hidden while one is shot.
    for (const SShot& shot : shots) {
        ASSERT_NE(nullptr, shot.pDialog) << shot.pszName;
        for (const SShot& other : shots) {
            if (other.pDialog != shot.pDialog) {
                if (other.pDialog->IsShown()) other.pDialog->Hide();
            }
        }
        if (!shot.pDialog->IsShown()) shot.pDialog->Show();
        const std::vector<uint32_t> pixels = Shoot(shot.pszName);
        ExpectDialogOverBoard(pixels, shot.pDialog, shot.pszName);
        if (shot.pDialog == pStart) ExpectSolvedMarks(pixels, pStart);
    }
}

// The name box opens with its preset name on a blue band, so the child sees
// that typing replaces it; the first letter typed clears the band with the
// name.
TEST_F(DialogPixels, TheNameBoxShowsItsPresetNameSelectedUntilTheFirstLetter)
{
    const int nInput = CDlgInputBox::Open(&m_app, m_pDesktop, m_pGame->LookupString("new_experiment_name_q"),
                                          "rename", 18, "Meine Murmelbahn", 24, nullptr);
    CDlgInputBox* pBox = dynamic_cast<CDlgInputBox*>(m_pDesktop->GetChild(nInput));
    ASSERT_NE(nullptr, pBox);
    const CWndRect& field = pBox->GetEdit()->GetScreenRect();
    // Blue pixels in the field's left half, where the name stands.
    const auto blueInField = [&](const std::vector<uint32_t>& pixels) {
        int nBlue = 0;
        for (int y = static_cast<int>(field.top) + 4; y < static_cast<int>(field.bottom) - 3; ++y)
            for (int x = static_cast<int>(field.left) + 4; x < static_cast<int>((field.left + field.right) / 2); ++x) {
                const uint32_t c = At(pixels, x, y);
                const int red = (c >> 16) & 0xFF, green = (c >> 8) & 0xFF, blue = c & 0xFF;
                nBlue += blue > red + 40 && blue > green + 15;
            }
        return nBlue;
    };
    EXPECT_GT(blueInField(Shoot("namebox_selected")), 400);
    pBox->GetEdit()->OnKey(CInputEvent(kInputChar, 'W'));
    EXPECT_STREQ("W", pBox->GetEdit()->GetText());
    EXPECT_EQ(0, blueInField(Shoot("namebox_typed")));
}

// Tab in the name box lights "Ja" on its brass and takes the caret out of the
// field; the level-done dialog's leave question shows alone.
TEST_F(DialogPixels, TabLightsTheFirstButtonAndTheLeaveQuestionStandsAlone)
{
    const int nInput = CDlgInputBox::Open(&m_app, m_pDesktop, m_pGame->LookupString("new_experiment_name_q"),
                                          "rename", 18, "Murmelbahn", 24, nullptr);
    CDlgInputBox* pBox = dynamic_cast<CDlgInputBox*>(m_pDesktop->GetChild(nInput));
    ASSERT_NE(nullptr, pBox);
    m_pDesktop->DispatchEvent(CInputEvent(kInputKeyDown, 15));
    const std::vector<uint32_t> tabbed = Shoot("namebox_tab");
    // The lit button's brass shines: far fewer dark pixels than on a dull one.
    const auto darkPixels = [&](const std::vector<uint32_t>& pixels, const CWnd* pButton) {
        const CWndRect& r = pButton->GetScreenRect();
        int nDark = 0;
        for (int y = static_cast<int>(r.top) + 6; y < static_cast<int>(r.bottom) - 6; ++y)
            for (int x = static_cast<int>(r.left) + 8; x < static_cast<int>(r.right) - 8; ++x) {
                const uint32_t c = At(pixels, x, y);
                nDark += Brightness(c) < 80;
            }
        return nDark;
    };
    const int nYesDark = darkPixels(tabbed, pBox->GetChild(CDlgMessageBox::kYes));
    const int nCancelDark = darkPixels(tabbed, pBox->GetChild(CDlgMessageBox::kCancel));
    EXPECT_LT(nYesDark * 3, nCancelDark) << nYesDark << " " << nCancelDark;

    CDlgLevelDone* pDone = Dialog<CDlgLevelDone>();
    m_pDesktop->DispatchEvent(CInputEvent(kInputKeyDown, 1)); // Escape: the box goes
    pDone->Open(0, 1);
    pDone->OnNotify(CDlgLevelDone::kIdLeave, CButton::kNotifyReleased);
    Shoot("leveldone_leave_question");
    for (int nId : {CDlgLevelDone::kIdNext, CDlgLevelDone::kIdRunAgain, CDlgLevelDone::kIdLeave})
        EXPECT_FALSE(pDone->GetChild(nId)->IsShown());
}

// Every label of the options stands clear of the control beside it, and the
// comments slider's label says whose talk it sets and that it sets how often.
TEST_F(DialogPixels, OptionLabelsFitBesideTheirControlsAndTheCommentsSliderNamesTheProfessor)
{
    CDlgOptionMenu* pOptions = Dialog<CDlgOptionMenu>();
    pOptions->Open();
    Shoot("options_labels");
    const CWnd* pSlider = pOptions->GetChild(CDlgOptionMenu::kIdCommentFrequency);
    ASSERT_NE(nullptr, pSlider);
    const CWnd* pCommentLabel = nullptr;
    for (const CWnd* pLabel : pOptions->GetChildren()) {
        if (!dynamic_cast<const CStaticText*>(pLabel)) continue;
        const CWndRect& r = pLabel->GetBaseRect();
        CSkinPainter painter(pLabel, &m_app);
        const float fRight = r.left + painter.TextWidth(pLabel->GetLabel(), CStaticText::kTextSize);
        for (const CWnd* pControl : pOptions->GetChildren()) {
            const CWndRect& c = pControl->GetBaseRect();
            const bool bSameRow = c.top < r.bottom && c.bottom > r.top;
            if (pControl == pLabel || !bSameRow || c.left <= r.left) continue;
            EXPECT_LT(fRight, c.left) << pLabel->GetLabel() << " runs into control " << pControl->GetId();
            if (pControl == pSlider) pCommentLabel = pLabel;
        }
    }
    ASSERT_NE(nullptr, pCommentLabel);
    const std::string text = pCommentLabel->GetLabel();
    EXPECT_NE(std::string::npos, text.find("Professor")) << text;
    EXPECT_NE(std::string::npos, text.find("oft")) << text;
}

// The experiment list's chosen row lies on a steel-blue bar; the rows above
// and below it keep the dark field, and its text is the rows' pale green.
TEST_F(DialogPixels, TheExperimentListShowsItsChoiceOnASteelBlueBar)
{
    CDlgChooseLevel* pChoice = Dialog<CDlgChooseLevel>();
    pChoice->Open();
    CListBoxLevelChoose* pList = pChoice->GetList();
    ASSERT_GE(pList->GetItems().GetCount(), 3);
    pList->SetSelection(pList->GetItems().GetPosAt(1));
    const std::vector<uint32_t> pixels = Shoot("chooselevel_choice");
    const CWndRect& r = pList->GetScreenRect();
    const int nRow = pList->GetRowHeight();
    // Far right in a row, past the end of its text.
    const int x = static_cast<int>(r.right) - 12;
    const int yChosen = static_cast<int>(r.top) + nRow + nRow / 2;
    EXPECT_LT(testsupport::ColourDistance(At(pixels, x, yChosen), CListBoxLevelChoose::kChoiceBarColour & 0xFFFFFFu), 12)
        << std::hex << At(pixels, x, yChosen);
    for (const int y : {yChosen - nRow, yChosen + nRow}) {
        EXPECT_GT(testsupport::ColourDistance(At(pixels, x, y), CListBoxLevelChoose::kChoiceBarColour & 0xFFFFFFu), 60)
            << std::hex << At(pixels, x, y);
    }
    // The chosen row's letters: its palest pixel is the list's text colour, not white.
    int nPalest = 0;
    uint32_t nPale = 0;
    for (int xi = static_cast<int>(r.left) + 4; xi < static_cast<int>(r.left) + 120; ++xi) {
        const uint32_t c = At(pixels, xi, yChosen);
        if (Brightness(c) > nPalest) nPalest = Brightness(c), nPale = c;
    }
    EXPECT_LT(testsupport::ColourDistance(nPale, CSkinPainter::kTextColour & 0xFFFFFFu), 24) << std::hex << nPale;
}

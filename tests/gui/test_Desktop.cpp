// The desktop's routing of box answers and file choices to the game logic,
// its focus and certificate handling, and the delayed tooltip.
#include "GuiTestApp.h"
#include "graphics/CRenderDeviceRecording.h"
#include "graphics/CTexture2D.h"
#include "graphics/CVectorFont.h"
#include "gui/CToolTip.h"
#include "gui/CWndDesktop.h"
#include "gui/IDesktopHost.h"
#include "gui/IFileChooser.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using guitest::CNotifyRecorder;
using guitest::CTestApplication;

namespace {

// The game logic as the desktop sees it: records every call.
class CFakeHost : public IDesktopHost {
public:
    // Each setter and action appends a line to m_calls; the getters return the fields the tests
    // set.
    int GetWaitingState() const override { return m_nWaiting; }
    void SetWaitingState(int nState) override
    {
        m_nWaiting = nState;
        Add("wait " + std::to_string(nState));
    }
    void InitNextLevel() override { Add("next level"); }
    int IsLabMode() const override { return m_bLab; }
    int IsImportMode() const override { return m_bImport; }
    // The transfers and the replace all answer 1, so every path goes on as after success.
    int ImportExperiment(const char* pszPath) override
    {
        Add(std::string("import ") + pszPath);
        return 1;
    }
    int ExportExperiment(const char* pszPath) override
    {
        Add(std::string("export ") + pszPath);
        return 1;
    }
    void SetImportExportPath(const char* pszFolder) override { Add(std::string("IEPath ") + pszFolder); }
    void ShowStartMenu() override { Add("start menu"); }
    int GetRenameState() const override { return m_nRename; }
    void SetRenameState(int nState) override
    {
        m_nRename = nState;
        Add("rename " + std::to_string(nState));
    }
    int ReplaceExistingExperiment() override
    {
        Add("replace");
        return 1;
    }
    void FillExperimentList() override { Add("fill list"); }
    void ContinuePendingCommand(int bYes) override { Add(bYes ? "continue yes" : "continue no"); }

    void Add(const std::string& call) { m_calls.push_back(call); }
    std::vector<std::string> m_calls;
    int m_nWaiting = 0;
    int m_bLab = 0;
    int m_bImport = 0;
    int m_nRename = 0;
};

// The desktop reads the chosen path and folder through IFileChooser from its child under
// kFileDialogId; this one gives fixed paths.
class CFakeFileDialog : public CWnd, public IFileChooser {
public:
    const char* GetChosenPath() const override { return "C:/labs/old/run"; }
    const char* GetCurrentFolder() const override { return "C:/labs/old"; }
};

const int kYes = 2, kNo = 4, kCancel = 16;
// Sets the top bit over the flag; the desktop acts on the flag with or without it, as question 13
// shows.
int Answer(int nFlag) { return static_cast<int>(0x80000000u | static_cast<unsigned int>(nFlag)); }

class DesktopTest : public ::testing::Test {
protected:
    // The desktop sits under m_root at 1024 × 768, with the recorder as child 6 and the fake
    // dialog under kFileDialogId; question 11 is open at the start of every test.
    void SetUp() override
    {
        m_pDesktop = new CWndDesktop();
        m_pDesktop->SetName("Desktop");
        m_pDesktop->SetBaseRect(0, 0, 1024, 768);
        m_root.AddChild(m_pDesktop, 0);
        m_pRefresh = new CNotifyRecorder();
        m_pDesktop->AddChild(m_pRefresh, 6);
        m_pDesktop->AddChild(new CFakeFileDialog(), CWndDesktop::kFileDialogId);
        m_root.SetOwner(&m_app);
        m_root.SetScale(1.0f, 1.0f);
        m_pDesktop->Show();
        m_pDesktop->SetHost(&m_host);
        m_pDesktop->SetOpenQuestionId(11);
    }
    void TearDown() override { CWnd::SetFocusWindow(nullptr); }

    CTestApplication m_app;
    CFakeHost m_host;
    CWnd m_root;
    CWndDesktop* m_pDesktop = nullptr;
    CNotifyRecorder* m_pRefresh = nullptr;
};

TEST_F(DesktopTest, IsARegisteredWindow)
{
    // The class registry finds the desktop by name, and its parent class is CWnd.
    CClass* pClass = CClass::FindClass("CWndDesktop");
    ASSERT_NE(pClass, nullptr);
    EXPECT_EQ(pClass->GetParent(), CWnd::GetClass());
}

TEST_F(DesktopTest, ActsOnlyOnTheAnswerToItsOpenQuestionAndOnlyOnce)
{
    // Only an answer from the window whose id is the open question counts.
    m_pDesktop->OnNotify(12, Answer(kYes));
    EXPECT_TRUE(m_host.m_calls.empty()) << "another box's answer";
    EXPECT_EQ(m_pDesktop->GetOpenQuestionId(), 11);
    // Yes outside the lab shows the start menu and closes question 11.
    m_pDesktop->OnNotify(11, Answer(kYes));
    EXPECT_EQ(m_host.m_calls, std::vector<std::string>{"start menu"});
    EXPECT_EQ(m_pDesktop->GetOpenQuestionId(), 0) << "the question is answered";
    m_pDesktop->OnNotify(11, Answer(kYes));
    EXPECT_EQ(m_host.m_calls.size(), 1u) << "a second answer with the same id is not acted on";

    // The top bit does not matter for the answer.
    m_pDesktop->SetOpenQuestionId(13);
    m_pDesktop->OnNotify(13, kYes);
    EXPECT_EQ(m_host.m_calls.size(), 2u);

    // No owner or no host: nothing.
    m_pDesktop->SetOpenQuestionId(14);
    // Without an owner, or without a host, the answer is dropped and the question stays open.
    m_pDesktop->SetOwner(nullptr);
    m_pDesktop->OnNotify(14, Answer(kYes));
    m_pDesktop->SetOwner(&m_app);
    m_pDesktop->SetHost(nullptr);
    m_pDesktop->OnNotify(14, Answer(kYes));
    EXPECT_EQ(m_host.m_calls.size(), 2u);
    EXPECT_EQ(m_pDesktop->GetOpenQuestionId(), 14);
}

TEST_F(DesktopTest, AnswersInTheLab)
{
    struct SCase {
        int nAnswer;
        int nRename;
        std::vector<std::string> calls;
    };
    // In the lab, Yes with a rename pending replaces the experiment, refills the list and ends the
    // rename before continuing; No ends the wait and then either the rename or the command; Cancel
    // only ends the wait; flag 8 does nothing.
    const std::vector<SCase> cases = {
        {kYes, 1, {"replace", "fill list", "rename 0", "continue yes"}},
        {kYes, 0, {"continue yes"}},
        {kNo, 1, {"wait 0", "rename 0"}},
        {kNo, 0, {"wait 0", "continue no"}},
        {kCancel, 1, {"wait 0"}},
        {8, 0, {}},
    };
    m_host.m_bLab = 1;
    m_pDesktop->SetDialogToRefresh(6);
    for (const SCase& c : cases) {
        m_host.m_calls.clear();
        m_host.m_nRename = c.nRename;
        m_pRefresh->m_seen.clear();
        m_pDesktop->SetOpenQuestionId(11);
        m_pDesktop->OnNotify(11, Answer(c.nAnswer));
        EXPECT_EQ(m_host.m_calls, c.calls) << "answer " << c.nAnswer << ", rename " << c.nRename;
        // Only the replacing path notifies window 6, which records it as "16:6".
        const bool bRefreshed = c.nAnswer == kYes && c.nRename == 1;
        EXPECT_EQ(m_pRefresh->m_seen,
                  bRefreshed ? std::vector<std::string>{"16:6"} : std::vector<std::string>{});
    }
}

TEST_F(DesktopTest, AnswerNoInTheLevelModeOnlyEndsTheWait)
{
    // Outside the lab, No only resets the waiting state 2 to 0.
    m_host.m_nWaiting = 2;
    m_pDesktop->OnNotify(11, Answer(kNo));
    EXPECT_EQ(m_host.m_calls, std::vector<std::string>{"wait 0"});
}

TEST_F(DesktopTest, AChosenFileIsImportedOrExported)
{
    // The file dialog reports 1: an import in import mode, else an export, each followed by
    // storing the folder; -1 does nothing.
    m_host.m_bImport = 1;
    m_pDesktop->OnNotify(CWndDesktop::kFileDialogId, 1);
    m_host.m_bImport = 0;
    m_pDesktop->OnNotify(CWndDesktop::kFileDialogId, 1);
    m_pDesktop->OnNotify(CWndDesktop::kFileDialogId, -1);
    EXPECT_EQ(m_host.m_calls, (std::vector<std::string>{"import C:/labs/old/run", "IEPath C:/labs/old",
                                                        "export C:/labs/old/run", "IEPath C:/labs/old"}));
    // File choices leave the open question as it was.
    EXPECT_EQ(m_pDesktop->GetOpenQuestionId(), 11);

    // Child 9 of another class is not read as a file dialog.
    m_pDesktop->GetChild(CWndDesktop::kFileDialogId)->Destroy();
    m_pDesktop->AddChild(new CWnd(), CWndDesktop::kFileDialogId);
    m_host.m_calls.clear();
    m_pDesktop->OnNotify(CWndDesktop::kFileDialogId, 1);
    EXPECT_TRUE(m_host.m_calls.empty());
}

TEST_F(DesktopTest, PointerTakesTheFocusBackAndAClickEndsTheCertificate)
{
    CWnd* pDialog = new CWnd();
    pDialog->SetBaseRect(100, 100, 200, 200);
    m_pDesktop->AddChild(pDialog, 1);
    m_root.SetScale(1.0f, 1.0f);
    pDialog->Show();
    // The dialog keeps the focus after Hide; moving the pointer over its old place hands the focus
    // to the desktop beneath.
    CWnd::SetFocusWindow(pDialog);
    pDialog->Hide();
    m_app.Input().MoveCursorTo(150, 150);
    m_app.Pump(&m_root);
    EXPECT_EQ(CWnd::GetFocusWindow(), m_pDesktop) << "the hidden dialog is not hit";

    // With waiting state 0 a click asks nothing of the host.
    m_app.Input().Click(0);
    m_app.Pump(&m_root);
    EXPECT_TRUE(m_host.m_calls.empty()) << "no certificate shown";
    // In this waiting state a click ends the wait and starts the next level.
    m_host.m_nWaiting = IDesktopHost::kWaitClickAfterCertificate;
    m_app.Input().Click(0);
    m_app.Pump(&m_root);
    EXPECT_EQ(m_host.m_calls, (std::vector<std::string>{"wait 0", "next level"}));
    m_host.m_nWaiting = IDesktopHost::kWaitClickAfterCertificate;
    // Space, scan code 57, in the same state adds the same two calls: 4 in all.
    m_app.Input().TapKey(57, ' ');
    m_app.Pump(&m_root);
    EXPECT_EQ(m_host.m_calls.size(), 4u) << "a key does the same, once";
}

// --- Tooltip ----------------------------------------------------------------------

class ToolTipTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each entry is a key line followed by its text between braces; the text of "tmo_fan"
        // holds a line break.
        m_app.SetStrings("on\r\n{\r\nan\r\n}\r\ntmo_candle\r\n{\r\nKerze\r\n}\r\ntmo_fan\r\n{\r\nFirst line\nSecond\r\n}\r\n");
    }
    CTestApplication m_app;
};

TEST_F(ToolTipTest, ShowsTheTextAfterTheKeyRestedForMoreThanTheDelay)
{
    CToolTip tip(m_app.GetStringTable());
    EXPECT_EQ(tip.SetText("tmo_candle", 0, 10.0), 0);
    EXPECT_EQ(tip.SetText("tmo_candle", 0, 11.0), 0) << "exactly the delay is not enough";
    // 1.01 s after the start at 10.0, past the 1 s delay that 11.0 only reached.
    EXPECT_EQ(tip.SetText("tmo_candle", 0, 11.01), 1);
    EXPECT_STREQ(tip.GetCurrentText(), "Kerze");
    EXPECT_EQ(tip.GetStartTime(), 10.0) << "the same key does not restart";

    // A key kept in a reused buffer is compared by its characters.
    char buffer[32] = "tmo_candle";
    // The tooltip keeps its own copy of the key, so rewriting the caller's buffer counts as a new
    // key and restarts the delay at 12.5.
    tip.SetText(buffer, 0, 12.0);
    std::snprintf(buffer, sizeof(buffer), "tmo_fan");
    EXPECT_EQ(tip.SetText(buffer, 0, 12.5), 0);
    EXPECT_EQ(tip.GetStartTime(), 12.5);
    EXPECT_EQ(tip.SetText(buffer, 0, 13.6), 1);

    EXPECT_EQ(tip.SetText("", 0, 20.0), 0);
    EXPECT_EQ(tip.GetCurrentText(), nullptr) << "an empty key clears at once";
    tip.SetText("tmo_candle", 0, 30.0);
    // The second argument 1 restarts the delay: 1.5 s after 30, but none since the restart at
    // 31.5.
    EXPECT_EQ(tip.SetText("tmo_candle", 1, 31.5), 0) << "a restart starts the delay again";
    EXPECT_EQ(tip.SetText("tmo_unknown_thing", 0, 40.0), 0);
    EXPECT_EQ(tip.SetText("tmo_unknown_thing", 0, 45.0), 0) << "no entry: nothing shown";
    // A node whose name merely holds an entry's name ("on") has no text of its own.
    tip.SetText("mo_button_reset", 0, 50.0);
    EXPECT_EQ(tip.SetText("mo_button_reset", 0, 55.0), 0);
    EXPECT_EQ(tip.GetCurrentText(), nullptr);

    // An over-long key is kept cut and still counts as unchanged.
    const std::string longKey(300, 'k');
    // 300 characters are cut to kMaxKeyLength; the second call matches the cut key, so the start
    // stays at 50.
    tip.SetText(longKey.c_str(), 0, 50.0);
    tip.SetText(longKey.c_str(), 0, 52.0);
    EXPECT_EQ(tip.GetStartTime(), 50.0);
    EXPECT_EQ(std::string(tip.GetKey()).size(), static_cast<size_t>(CToolTip::kMaxKeyLength));

    CToolTip noTable(nullptr);
    // Without a string table nothing is ever shown.
    noTable.SetText("tmo_candle", 0, 0.0);
    EXPECT_EQ(noTable.SetText("tmo_candle", 0, 5.0), 0);
}

class ToolTipDraw : public ToolTipTest {
protected:
    void SetUp() override
    {
        ToolTipTest::SetUp();
        ASSERT_EQ(m_device.Create(nullptr, 1024, 768, 32, 0, 0, 0, 64, 64, 1024, nullptr, 0), 1);
        const std::vector<uint8_t> table = guitest::BitmapFontTable();
        ASSERT_EQ(m_font.LoadFromMemory(table.data(), table.size(), &m_device, "tooltip"), 1);
        ASSERT_EQ(m_texture.Create(128, 256, 1, FMT_A8R8G8B8, POOL_MANAGED, 0, &m_device), 1);
        m_scale.fScaleX = m_scale.fScaleY = 1.0f;
    }
    // Shows the key and draws at the pointer; answers the box's top-left corner.
    std::pair<float, float> DrawAt(CToolTip* pTip, int nX, int nY, const char* pszExtra = nullptr)
    {
        // Clearing first makes draw 0 the box and draw 1 the first text line.
        m_device.ClearRecord();
        pTip->SetText("tmo_candle", 0, 0.0);
        // 2 s after the start at 0, past the delay.
        pTip->SetText("tmo_candle", 0, 2.0);
        EXPECT_EQ(pTip->Draw(nX, nY, pszExtra, m_scale, &m_device, nullptr, &m_font, &m_texture, 0.5f, 0.5f),
                  1);
        const auto box = m_device.GetDraws().at(0).Vertex<SVertexPRC2T1>(0);
        return {box.x, box.y};
    }

    CRenderDeviceRecording m_device;
    CVectorFont m_font;
    CTexture2D m_texture;
    CScreenScale m_scale;
};

TEST_F(ToolTipDraw, BoxBelowThePointerFlipsNearTheEdges)
{
    CToolTip tip(m_app.GetStringTable());
    EXPECT_EQ(tip.Draw(0, 0, nullptr, m_scale, &m_device, nullptr, &m_font, &m_texture, 0.5f, 0.5f), 0)
        << "nothing to show";
    // "Kerze": 5 glyphs of 8 pixels at size 0.5 = 20 wide, one line 12 high.
    std::pair<float, float> corner = DrawAt(&tip, 100, 100);
    // The box starts 4 left of the pointer, half of the 8 added to the text width.
    EXPECT_FLOAT_EQ(corner.first, 100.0f - 4.0f);
    // It starts 48 below the pointer less 2, half of the 4 added to the line height.
    EXPECT_FLOAT_EQ(corner.second, 100.0f + 48.0f - 2.0f);
    ASSERT_EQ(m_device.GetDraws().size(), 2u);
    const auto& box = m_device.GetDraws()[0];
    // The box is drawn untextured, with blending on and the depth test off.
    EXPECT_EQ(box.apTextures[0], nullptr);
    EXPECT_EQ(box.Vertex<SVertexPRC2T1>(0).color, 0x80101010u);
    EXPECT_FLOAT_EQ(box.Vertex<SVertexPRC2T1>(3).x - box.Vertex<SVertexPRC2T1>(0).x, 20.0f + 8.0f);
    EXPECT_FLOAT_EQ(box.Vertex<SVertexPRC2T1>(3).y - box.Vertex<SVertexPRC2T1>(0).y, 12.0f + 4.0f);
    EXPECT_EQ(box.aRenderStates[RS_ZENABLE], 0u);
    EXPECT_EQ(box.aRenderStates[RS_ALPHABLENDENABLE], 1u);
    const auto& text = m_device.GetDraws()[1];
    EXPECT_EQ(text.apTextures[0], &m_texture);
    EXPECT_FLOAT_EQ(text.Vertex<SVertexPRC2T1>(0).y, 148.0f - 4.0f);
    // After drawing, the texture is unbound, blending is off and the depth test and writes are on
    // again.
    EXPECT_EQ(m_device.GetBoundTexture(0), nullptr);
    EXPECT_EQ(m_device.GetRenderState(RS_ALPHABLENDENABLE), 0u);
    EXPECT_EQ(m_device.GetRenderState(RS_ZENABLE), 1u);
    EXPECT_EQ(m_device.GetRenderState(RS_ZWRITEENABLE), 1u);

    // The anchor stays where the first draw after the restart put it.
    EXPECT_EQ(tip.Draw(300, 300, nullptr, m_scale, &m_device, nullptr, &m_font, &m_texture, 0.5f, 0.5f), 1);
    EXPECT_EQ(tip.GetAnchorX(), 100);

    CToolTip right(m_app.GetStringTable());
    corner = DrawAt(&right, 1010, 100);
    // Below the pointer at x = 1010 the 28-wide box would pass 1024; flipped, it runs from 986 to
    // 1014.
    EXPECT_FLOAT_EQ(corner.first, 1010.0f - 20.0f - 4.0f) << "flipped to the left of the pointer";
    CToolTip bottom(m_app.GetStringTable());
    corner = DrawAt(&bottom, 100, 760);
    // Below, its top would be 806, already past 768; above, it runs from 746 to 762.
    EXPECT_FLOAT_EQ(corner.second, 760.0f - 12.0f - 2.0f) << "flipped above the pointer";
}

TEST_F(ToolTipDraw, ExtraTextAddsLinesUpToTheLimit)
{
    CToolTip tip(m_app.GetStringTable());
    std::string extra;
    // The "Kerze" line and 14 extra lines make 15, more than the limit; each drawn line is a draw
    // of its own.
    for (int i = 0; i < 14; ++i) extra += "\n(1/2)";
    DrawAt(&tip, 100, 100, extra.c_str());
    EXPECT_EQ(m_device.GetDraws().size(), 1u + CToolTip::kMaxLines);
    const auto& box = m_device.GetDraws()[0];
    // Box height 12 × 10 + 4: ten lines of 12 are drawn.
    EXPECT_FLOAT_EQ(box.Vertex<SVertexPRC2T1>(3).y - box.Vertex<SVertexPRC2T1>(0).y, 12.0f * 10 + 4.0f);
    const std::string longLine(2000, 'w');
    DrawAt(&tip, 100, 100, longLine.c_str());
    const auto& wide = m_device.GetDraws()[0];
    // 255 glyphs of 4 pixels, 8 at size 0.5, plus the 8 of padding.
    EXPECT_FLOAT_EQ(wide.Vertex<SVertexPRC2T1>(1).x - wide.Vertex<SVertexPRC2T1>(0).x, 255 * 4.0f + 8.0f)
        << "a line holds at most 255 characters";
}

} // namespace

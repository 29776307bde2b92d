// The message box and the input box over the real game logic: the button
// rows of each flag set, the box's height from its wrapped lines, ids on a
// parent, the answer reported after the box left the tree (also when its
// button is clicked through the input device), the input box's preset,
// length and characters, renaming and storing under a name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TestPaths.h"
#include "DialogFixture.h"
#include "game/dialogs/CDlgInputBox.h"
#include "game/dialogs/CDlgLevelProperty.h"
#include "game/dialogs/CDlgMemoBox.h"
#include "game/dialogs/CDlgMessageBox.h"
#include "game/dialogs/CTIMDialogs.h"
#include "gui/CEditInput.h"
#include "platform/CInputEvent.h"

namespace {

using dialogtest::CDialogWorld;

// Records the answers a parent receives, checking each time that the box
// has left the parent and the modal stack before it reported.
class CAnswerRecorder : public CWnd {
public:
    void OnNotify(int nId, int nCode) override
    {
        m_answers.push_back({nId, nCode});
        m_bBoxGone.push_back(GetChild(nId) == nullptr && CWnd::GetModalDepth() == 0);
    }
    std::vector<std::pair<int, int>> m_answers;
    std::vector<bool> m_bBoxGone;
};

class BoxTest : public ::testing::Test {
protected:
    BoxTest() : m_world("dialog_boxes")
    {
        m_parent.SetOwner(&m_world.m_app);
        m_parent.SetBaseRect(0, 0, 1024, 768);
        m_parent.SetScreenRect(0, 0, 1024, 768);
        m_parent.Show();
    }
    ~BoxTest() override
    {
        while (m_parent.GetChildCount() > 0) m_parent.GetChildren().GetPosAt(0).Get()->Destroy();
    }

    CDlgMessageBox* Box(int nId) const { return dynamic_cast<CDlgMessageBox*>(m_parent.GetChild(nId)); }

    CDialogWorld m_world;
    CAnswerRecorder m_parent;
};

std::vector<int> ButtonIds(const CWnd& box)
{
    std::vector<int> ids;
    for (CWnd* pChild : box.GetChildren()) ids.push_back(pChild->GetId());
    return ids;
}

} // namespace

TEST_F(BoxTest, ButtonRowsOfEachFlagSetStandCentredAboveTheBottom)
{
    SKIP_WITHOUT_RUN_DATA();
    ASSERT_TRUE(m_world.IsReady());
    struct SCase {
        int nFlags;
        std::vector<int> ids;
        std::vector<float> offsets; // left edges from the box's centre
    };
    const SCase cases[] = {
        {22, {2, 4, 16}, {-200, -60, 80}},
        {6, {2, 4}, {-130, 10}},
        {8, {8}, {-60}},
        {30, {2, 4, 8}, {-200, -60, 80}}, // all four: Cancel is left out
    };
    for (const SCase& c : cases) {
        const int nId = CDlgMessageBox::Open(&m_world.m_app, &m_parent, "Frage", "exit_q", c.nFlags);
        CDlgMessageBox* pBox = Box(nId);
        ASSERT_NE(nullptr, pBox) << c.nFlags;
        EXPECT_EQ(c.ids, ButtonIds(*pBox)) << c.nFlags;
        const CWndRect& box = pBox->GetBaseRect();
        const float fCentre = (box.left + box.right) * 0.5f;
        for (size_t i = 0; i < c.ids.size(); ++i) {
            const CWndRect& button = pBox->GetChild(c.ids[i])->GetBaseRect();
            EXPECT_FLOAT_EQ(fCentre + c.offsets[i], button.left) << c.nFlags << " button " << i;
            EXPECT_FLOAT_EQ(120.0f, button.right - button.left);
            EXPECT_FLOAT_EQ(30.0f, button.bottom - button.top);
            EXPECT_FLOAT_EQ(box.bottom - CDlgMessageBox::kButtonsAboveBottom, button.top);
        }
        pBox->OnNotify(CDlgMessageBox::kNo, 0);
        pBox = nullptr;
        ASSERT_EQ(nullptr, Box(nId));
    }
    // No flags, or no parent: no box.
    EXPECT_EQ(0, CDlgMessageBox::Open(&m_world.m_app, &m_parent, "Frage", "exit_q", 0));
    EXPECT_EQ(0, CDlgMessageBox::Open(&m_world.m_app, nullptr, "Frage", "exit_q", 8));
    EXPECT_EQ(0, m_parent.GetChildCount());
}

TEST_F(BoxTest, TheBoxIsAsHighAsItsWrappedLinesAndLaidOutInBaseUnits)
{
    SKIP_WITHOUT_RUN_DATA();
    ASSERT_TRUE(m_world.IsReady());
    // The test font: 5 units a character and 20 a line at the box's size 0.5.
    const float fLine = 20.0f * CDlgMessageBox::kLineSpacing;
    const int nShort = CDlgMessageBox::Open(&m_world.m_app, &m_parent, "Kurz.", "exit_q", 8);
    const CWndRect& shortBox = Box(nShort)->GetBaseRect();
    EXPECT_EQ(1, Box(nShort)->GetTextBlock().GetLineCount());
    EXPECT_FLOAT_EQ(fLine + CDlgMessageBox::kChromeHeight, shortBox.bottom - shortBox.top);
    EXPECT_FLOAT_EQ(512.0f - 230.0f, shortBox.left);
    EXPECT_FLOAT_EQ(460.0f, shortBox.right - shortBox.left);

    // 1200 units of text in words of four letters: three wrapped lines.
    std::string text;
    for (int i = 0; i < 48; ++i) text += "Wort ";
    const int nLong = CDlgMessageBox::Open(&m_world.m_app, &m_parent, text.c_str(), "exit_q", 8);
    CDlgMessageBox* pLong = Box(nLong);
    const int nLines = pLong->GetTextBlock().GetLineCount();
    EXPECT_EQ(3, nLines);
    EXPECT_FLOAT_EQ(nLines * fLine + CDlgMessageBox::kChromeHeight,
                    pLong->GetBaseRect().bottom - pLong->GetBaseRect().top);
    for (int i = 0; i < nLines; ++i) EXPECT_LE(pLong->GetTextBlock().GetLine(i).m_fWidth, 400.0f);

    // At twice the screen size the base layout stays, the screen doubles.
    m_world.m_app.m_scale.fScaleX = m_world.m_app.m_scale.fScaleY = 2.0f;
    const int nScaled = CDlgMessageBox::Open(&m_world.m_app, &m_parent, "Kurz.", "exit_q", 6);
    CDlgMessageBox* pScaled = Box(nScaled);
    EXPECT_FLOAT_EQ(282.0f, pScaled->GetBaseRect().left);
    EXPECT_FLOAT_EQ(564.0f, pScaled->GetScreenRect().left);
    EXPECT_FLOAT_EQ(920.0f, pScaled->GetScreenRect().right - pScaled->GetScreenRect().left);
    const CWndRect& yes = pScaled->GetChild(CDlgMessageBox::kYes)->GetScreenRect();
    EXPECT_FLOAT_EQ(240.0f, yes.right - yes.left);
}

TEST_F(BoxTest, AnswersComeAfterTheBoxLeftTheTreeAndIdsCountOn)
{
    SKIP_WITHOUT_RUN_DATA();
    ASSERT_TRUE(m_world.IsReady());
    m_parent.AddChild(new CWnd(), 10);
    const int nFirst = CDlgMessageBox::Open(&m_world.m_app, &m_parent, "Eins", "exit_q", 6);
    const int nSecond = CDlgMessageBox::Open(&m_world.m_app, &m_parent, "Zwei", "exit_q", 6);
    EXPECT_EQ(11, nFirst);
    EXPECT_EQ(12, nSecond);
    EXPECT_EQ(2u, CWnd::GetModalDepth());
    EXPECT_EQ(Box(nSecond), CWnd::GetModalWindow());
    // The Yes button has the focus.
    EXPECT_EQ(Box(nSecond)->GetChild(CDlgMessageBox::kYes), CWnd::GetFocusWindow());

    Box(nSecond)->OnNotify(CDlgMessageBox::kNo, 6);
    Box(nFirst)->OnNotify(CDlgMessageBox::kYes, 6);
    ASSERT_EQ(2u, m_parent.m_answers.size());
    EXPECT_EQ(nSecond, m_parent.m_answers[0].first);
    EXPECT_EQ(static_cast<int>(0x80000004u), m_parent.m_answers[0].second);
    EXPECT_EQ(nFirst, m_parent.m_answers[1].first);
    EXPECT_EQ(static_cast<int>(0x80000002u), m_parent.m_answers[1].second);
    EXPECT_FALSE(m_parent.m_bBoxGone[0]); // the first box was still open then
    EXPECT_TRUE(m_parent.m_bBoxGone[1]);
    EXPECT_EQ(1, m_parent.GetChildCount());
    // Ids go on counting from the last child's id.
    EXPECT_EQ(13, CDlgMessageBox::Open(&m_world.m_app, &m_parent, "Drei", "exit_q", 8));
}

TEST_F(BoxTest, AClickedButtonClosesTheBoxWhileItsOwnEventIsDispatched)
{
    SKIP_WITHOUT_RUN_DATA();
    ASSERT_TRUE(m_world.IsReady());
    const int nId = CDlgMessageBox::Open(&m_world.m_app, &m_parent, "Fertig?", "exit_q", 8);
    const CWndRect& ok = Box(nId)->GetChild(CDlgMessageBox::kOk)->GetScreenRect();
    m_world.m_app.Input().MoveCursorTo(static_cast<int>(ok.left) + 10, static_cast<int>(ok.top) + 10);
    m_world.m_app.Pump(&m_parent);
    m_world.m_app.Input().Click(0);
    m_world.m_app.Pump(&m_parent);
    ASSERT_EQ(1u, m_parent.m_answers.size());
    EXPECT_EQ(nId, m_parent.m_answers[0].first);
    EXPECT_EQ(static_cast<int>(0x80000008u), m_parent.m_answers[0].second);
    EXPECT_TRUE(m_parent.m_bBoxGone[0]);
    EXPECT_EQ(0, m_parent.GetChildCount());
}

// Keys as a player uses a question box: each Tab tap moves the focus one
// button on (wrapping), Enter presses the focused button, Escape answers the
// box's cancel button; the focus then returns to the window below.
TEST_F(BoxTest, TabEnterAndEscapeAnswerTheBoxAsTheButtonsStand)
{
    SKIP_WITHOUT_RUN_DATA();
    ASSERT_TRUE(m_world.IsReady());
    const int kTab = 15, kReturn = 28, kEscape = 1;
    struct SCase {
        int nFlags;
        std::vector<int> keys;
        int nAnswer;
    };
    const SCase cases[] = {
        {6, {kReturn}, CDlgMessageBox::kYes},
        {6, {kTab, kReturn}, CDlgMessageBox::kNo},
        {6, {kTab, kTab, kReturn}, CDlgMessageBox::kYes}, // round the row once
        {22, {kTab, kTab, kReturn}, CDlgMessageBox::kCancel},
        {6, {kEscape}, CDlgMessageBox::kNo},
        {22, {kTab, kEscape}, CDlgMessageBox::kCancel},
        {8, {kEscape}, CDlgMessageBox::kOk},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.nFlags);
        m_parent.m_answers.clear();
        m_parent.m_bBoxGone.clear();
        CWnd::SetFocusWindow(nullptr);
        const int nId = CDlgMessageBox::Open(&m_world.m_app, &m_parent, "Weiter?", "exit_q", c.nFlags);
        for (int nKey : c.keys) {
            m_world.m_app.Input().TapKey(nKey);
            m_world.m_app.Pump(&m_parent);
        }
        ASSERT_EQ(1u, m_parent.m_answers.size());
        EXPECT_EQ(nId, m_parent.m_answers[0].first);
        EXPECT_EQ(static_cast<int>(c.nAnswer | CDlgMessageBox::kAnswerBit), m_parent.m_answers[0].second);
        EXPECT_EQ(&m_parent, CWnd::GetFocusWindow()) << "the keys go on to the window below";
    }
    // In the input box Escape cancels from the edit field too.
    m_parent.m_answers.clear();
    CDlgInputBox::Open(&m_world.m_app, &m_parent, "Name?", "rename", CDlgMessageBox::kYes | CDlgMessageBox::kCancel,
                       "Versuch", 24, nullptr);
    m_world.m_app.Input().TapKey(kEscape);
    m_world.m_app.Pump(&m_parent);
    ASSERT_EQ(1u, m_parent.m_answers.size());
    EXPECT_EQ(static_cast<int>(CDlgMessageBox::kCancel | CDlgMessageBox::kAnswerBit), m_parent.m_answers[0].second);
}

TEST_F(BoxTest, TheInputBoxTakesPresetLengthAndCharacters)
{
    SKIP_WITHOUT_RUN_DATA();
    ASSERT_TRUE(m_world.IsReady());
    const int nId =
        CDlgInputBox::Open(&m_world.m_app, &m_parent, "Name?", "rename", 6, "Murmelbahn", 12, "abcM ");
    CDlgInputBox* pBox = dynamic_cast<CDlgInputBox*>(m_parent.GetChild(nId));
    ASSERT_NE(nullptr, pBox);
    CEditInput* pEdit = pBox->GetEdit();
    ASSERT_NE(nullptr, pEdit);
    EXPECT_STREQ("Murmelbahn", pEdit->GetText());
    EXPECT_EQ(12, pEdit->GetMaxLength());
    EXPECT_STREQ("abcM ", pEdit->GetAllowedChars());
    EXPECT_EQ(pEdit, CWnd::GetFocusWindow());
    // The field lies 40 above the buttons, inside the box's margins.
    const CWndRect& field = pEdit->GetBaseRect();
    EXPECT_FLOAT_EQ(pBox->GetBaseRect().left + 30.0f, field.left);
    EXPECT_FLOAT_EQ(pBox->GetBaseRect().right - 30.0f, field.right);
    EXPECT_FLOAT_EQ(pBox->GetChild(CDlgMessageBox::kYes)->GetBaseRect().top - 40.0f, field.top);
    // The name characters by default: letters, digits, umlauts, sharp s,
    // hyphen, blank; nothing else.
    const int nNamed = CDlgInputBox::Open(&m_world.m_app, &m_parent, "Name?", "rename", 6, "", 24, nullptr);
    CEditInput* pNamed = dynamic_cast<CDlgInputBox*>(m_parent.GetChild(nNamed))->GetEdit();
    EXPECT_STREQ(CDlgInputBox::kNameCharacters, pNamed->GetAllowedChars());
    CInputEvent typed;
    typed.m_nType = kInputChar;
    for (int c : {0x52, 0xFC, 0x2D, 0xDF, 0x2F, 0x2E, 0x62, 0x20, 0x32}) {
        typed.m_nParam = c;
        pNamed->OnKey(typed);
    }
    EXPECT_STREQ("R\xFC-\xDF"
                 "b 2",
                 pNamed->GetText());
}

TEST_F(BoxTest, RenamingToAnotherExperimentsNameKeepsTheBoxOpen)
{
    SKIP_WITHOUT_RUN_DATA();
    ASSERT_TRUE(m_world.IsReady());
    m_world.MakeLab(3, 1);
    CTIMGame* pGame = m_world.m_pGame;

    CDlgChooseLevel* pChoice = m_world.Dialog<CDlgChooseLevel>();
    pChoice->Open();
    pChoice->GetList()->SetSelection(pChoice->GetList()->GetItems().GetPosAt(1));
    pChoice->OnNotify(CDlgChooseLevel::kIdRename, 6);
    const int nBox = m_world.m_app.m_nInputBoxId;
    CDlgInputBox* pBox = dynamic_cast<CDlgInputBox*>(m_world.m_pDesktop->GetChild(nBox));
    ASSERT_NE(nullptr, pBox);
    EXPECT_STREQ("e2", pBox->GetEdit()->GetText());

    // "e3" is taken: the player is told, the box and the rename stay.
    pBox->GetEdit()->SetText("e3");
    pBox->OnNotify(CDlgInputBox::kIdEdit, CEdit::kNotifyReturn); // Return acts as Yes
    ASSERT_EQ(pBox, m_world.m_pDesktop->GetChild(nBox));
    EXPECT_EQ(std::string(pGame->LookupString("experiment_named")) + " 'e3' " +
                  pGame->LookupString("already_exsists"),
              m_world.LastMessage());
    EXPECT_EQ(CTIMGame::kRenameRunning, pGame->GetRenameState());
    EXPECT_STREQ("e2", pGame->GetContent()->GetChunk(1)->GetName());

    // A free name: the experiment, its list entry and the lab file follow.
    pBox->GetEdit()->SetText("Wippe");
    pBox->OnNotify(CDlgMessageBox::kYes, 6);
    EXPECT_EQ(nullptr, m_world.m_pDesktop->GetChild(nBox));
    EXPECT_STREQ("Wippe", pGame->GetContent()->GetChunk(1)->GetName());
    EXPECT_STREQ("2. Wippe", pChoice->GetList()->GetItemText(pChoice->GetList()->GetItems().GetPosAt(1)));
    EXPECT_EQ(pGame->LookupString("lab_saved"), m_world.LastMessage());
    EXPECT_EQ(CTIMGame::kRenameNone, pGame->GetRenameState());
    pGame->LoadLab();
    EXPECT_STREQ("Wippe", pGame->GetContent()->GetChunk(1)->GetName());
    EXPECT_TRUE(m_world.m_app.m_continued.empty());
}

TEST_F(BoxTest, StoringUnderANameAddsTheExperimentOrAsksToOverwrite)
{
    SKIP_WITHOUT_RUN_DATA();
    ASSERT_TRUE(m_world.IsReady());
    m_world.MakeLab(2, 1);
    CTIMGame* pGame = m_world.m_pGame;
    pGame->EnterLabMode();
    CWndDesktop* pDesktop = m_world.m_pDesktop;
    auto ask = [&] {
        return CDlgInputBox::Open(&m_world.m_app, pDesktop, "Speichern?", "save_experiment_as", 22, "", 24,
                                  nullptr);
    };

    // No name (blanks only): the player is told, nothing is stored, the box stays.
    int nBox = ask();
    auto* pBox = dynamic_cast<CDlgInputBox*>(pDesktop->GetChild(nBox));
    pBox->GetEdit()->SetText("   ");
    pBox->OnNotify(CDlgMessageBox::kYes, 6);
    EXPECT_EQ(pBox, pDesktop->GetChild(nBox));
    EXPECT_EQ(2, pGame->GetContent()->GetChunkCount());
    EXPECT_STREQ(pGame->LookupString("name_empty"), m_world.LastMessage().c_str());
    EXPECT_TRUE(m_world.m_app.m_continued.empty());

    // A new name: a new experiment, stored and saved (without the blanks
    // around it); the command goes on.
    pBox->GetEdit()->SetText(" Neu ");
    pBox->OnNotify(CDlgMessageBox::kYes, 6);
    EXPECT_EQ(nullptr, pDesktop->GetChild(nBox));
    EXPECT_EQ(3, pGame->GetContent()->GetChunkCount());
    EXPECT_STREQ("Neu", pGame->GetLevel()->GetExperimentName());
    EXPECT_EQ(pGame->GetContent()->FindChunk("Neu"), pGame->GetContent()->GetCurrent());
    EXPECT_EQ(std::vector<int>{1}, m_world.m_app.m_continued);

    // The name of another experiment: the question first, on the input box.
    nBox = ask();
    pBox = dynamic_cast<CDlgInputBox*>(pDesktop->GetChild(nBox));
    pBox->GetEdit()->SetText("e1");
    pBox->OnNotify(CDlgMessageBox::kYes, 6);
    ASSERT_NE(0, pBox->GetQuestionId());
    EXPECT_EQ(CTIMGame::kRenameAwaitsOverwrite, pGame->GetRenameState());
    EXPECT_EQ(pGame->GetContent()->FindChunk("e1"), pGame->GetReplaceTarget());
    CDlgMessageBox* pQuestion = dynamic_cast<CDlgMessageBox*>(pBox->GetChild(pBox->GetQuestionId()));
    ASSERT_NE(nullptr, pQuestion);
    EXPECT_EQ(std::string(pGame->LookupString("experiment_named")) + " 'e1' " +
                  pGame->LookupString("already_exsists_overwrite_q"),
              pQuestion->GetText());
    // No: another name may be tried.
    pQuestion->OnNotify(CDlgMessageBox::kNo, 6);
    EXPECT_EQ(pBox, pDesktop->GetChild(nBox));
    EXPECT_EQ(CTIMGame::kRenameNone, pGame->GetRenameState());
    EXPECT_EQ(0, m_world.m_app.m_nReplacements);
    // Yes: the desktop replaces and goes on; the input box closes.
    pBox->OnNotify(CDlgMessageBox::kYes, 6);
    dynamic_cast<CDlgMessageBox*>(pBox->GetChild(pBox->GetQuestionId()))->OnNotify(CDlgMessageBox::kYes, 6);
    EXPECT_EQ(1, m_world.m_app.m_nReplacements);
    EXPECT_EQ((std::vector<int>{1, 1}), m_world.m_app.m_continued);
    EXPECT_EQ(nullptr, pDesktop->GetChild(nBox));
    EXPECT_EQ(0u, CWnd::GetModalDepth());

    // No continues the pending command with no; Cancel does nothing more.
    nBox = ask();
    dynamic_cast<CDlgInputBox*>(pDesktop->GetChild(nBox))->OnNotify(CDlgMessageBox::kNo, 6);
    nBox = ask();
    dynamic_cast<CDlgInputBox*>(pDesktop->GetChild(nBox))->OnNotify(CDlgMessageBox::kCancel, 6);
    EXPECT_EQ((std::vector<int>{1, 1, 0}), m_world.m_app.m_continued);
    EXPECT_EQ(nullptr, pDesktop->GetChild(nBox));
}

// The game's questions and dialogs come one at a time: a question may stand
// over the dialog it asks about, but a second question waits for the first
// answer, and a dialog waits until nothing is shown; each waiting one opens
// in the order asked, from the desktop's next update.
TEST(DialogQueue, OneBoxAtATimeAndNoDialogOverAnother)
{
    SKIP_WITHOUT_RUN_DATA();
    CDialogWorld world("dialog_queue");
    ASSERT_TRUE(world.IsReady());
    CWndDesktop* pDesktop = world.m_pDesktop;
    CTIMDialogs dialogs(&world.m_app, pDesktop, nullptr);
    auto shownBoxes = [&]() {
        std::vector<std::string> texts;
        for (CWnd* pChild : pDesktop->GetChildren()) {
            CDlgMessageBox* pBox = dynamic_cast<CDlgMessageBox*>(pChild);
            if (pBox && pBox->IsShown()) texts.push_back(pBox->GetText());
        }
        return texts;
    };
    auto answerWithEscape = [&]() {
        world.m_app.Input().TapKey(1);
        world.m_app.Pump(pDesktop);
        pDesktop->Update(0.01);
    };
    CDlgMemoBox* pMemo = world.Dialog<CDlgMemoBox>();
    CDlgLevelProperty* pProperties = world.Dialog<CDlgLevelProperty>();

    dialogs.ShowMemo("Aufgabe");
    ASSERT_TRUE(pMemo->IsShown());
    EXPECT_NE(0, dialogs.OpenMessageBox("Frage 1", "exit_q", 6)) << "a question over a dialog opens at once";
    EXPECT_EQ(0, dialogs.OpenMessageBox("Frage 2", "exit_q", 6));
    dialogs.ShowLevelProperties("Beschreibung", 60, 0, 0);
    pDesktop->Update(0.01);
    EXPECT_EQ(std::vector<std::string>{"Frage 1"}, shownBoxes());
    EXPECT_FALSE(pProperties->IsShown());

    answerWithEscape();
    EXPECT_EQ(std::vector<std::string>{"Frage 2"}, shownBoxes());
    answerWithEscape();
    EXPECT_TRUE(shownBoxes().empty());
    EXPECT_FALSE(pProperties->IsShown()) << "the memo box is still open";
    pMemo->Hide();
    pDesktop->Update(0.01);
    EXPECT_TRUE(pProperties->IsShown());
    EXPECT_EQ(0, pDesktop->GetWaitingCount());
}

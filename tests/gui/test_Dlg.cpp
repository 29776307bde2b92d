// Dialogs built from GUI scripts: placement, children by class name, ids,
// offsets, skipped sections and files that are missing or empty.
#include "GuiTestApp.h"
#include "gui/CButton.h"
#include "gui/CDlg.h"
#include "gui/CEdit.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using guitest::CTestApplication;
using testsupport::CScratchDir;
using testsupport::WriteFileBytes;

// A window class that counts its OnCreate calls (registered, so that a
// script can name it).
class CGuiTestCountingWnd : public CWnd {
    DECLARE_CLASS()
public:
    void OnCreate() override { ++m_nCreated; }
    int m_nCreated = 0;
};
// The script's section E names this class by its registered name and expects one child of it, with
// m_nCreated at 1 after loading.
IMPLEMENT_CLASS(CGuiTestCountingWnd, CWnd)

namespace {

// Records the child count at the moment OnCreate runs, so the tests can tell whether the dialog's
// own OnCreate comes before or after its children are built.
class CCountingDlg : public CDlg {
public:
    void OnCreate() override
    {
        ++m_nCreated;
        m_nChildrenAtCreate = GetChildCount();
    }
    int m_nCreated = 0;
    // -1 means OnCreate never ran, which differs from the real count of 0 seen with a script that
    // has no child sections.
    int m_nChildrenAtCreate = -1;
};

// Every script the tests write starts with this header line, followed by the sections.
std::string Script(const std::string& body) { return "# MORV Software Value Script\r\n" + body; }

// The dialog sits at (100, 50) and is 300 x 200, so its right edge is 400 and its bottom 250;
// child rectangles are offset from the corner (100, 50).
const char kDialogSection[] = "[Dialog]\r\nRectX = 100\r\nRectY = 50\r\nRectW = 300\r\nRectH = 200\r\n"
                              "Name = \"Optionen\"\r\n";

class DlgScript : public ::testing::Test {
protected:
    // The file name is the same on every call, so each Write overwrites the previous script.
    std::string Write(const std::string& body)
    {
        const std::string path = m_dir.File("dialog.vsc");
        WriteFileBytes(path, Script(body));
        return path;
    }

    CScratchDir m_dir{"dlg_script"};
    CTestApplication m_app;
    // Members are destroyed in reverse order, so the dialog goes before m_app, which it holds as
    // its owner.
    CCountingDlg m_dialog;
};

TEST_F(DlgScript, IsARegisteredDraggableTabStopKeepingItsOrder)
{
    CClass* pClass = CClass::FindClass("CDlg");
    ASSERT_NE(pClass, nullptr);
    EXPECT_EQ(pClass->GetParent(), CWnd::GetClass());
    CObject* pObject = pClass->CreateObject();
    CDlg* pDialog = dynamic_cast<CDlg*>(pObject);
    ASSERT_NE(pDialog, nullptr);
    // The whole flag word is compared, so a change to any default bit fails this check.
    EXPECT_EQ(pDialog->GetFlags(), 0x15u);
    EXPECT_FALSE(pDialog->IsShown());
    // The object from CreateObject belongs to the test and is deleted through its CObject pointer.
    delete pObject;
}

TEST_F(DlgScript, BuildsChildrenByClassNameAndSkipsWhatIsNoWindow)
{
    const std::string path = Write(std::string(kDialogSection) +
                                   "[A]\r\nClass = \"CButton\"\r\nID = 1\r\nRectX = 10.9\r\nRectY = 5\r\n"
                                   "RectW = 20\r\nRectH = 10\r\nName = \"OK\"\r\n"
                                   "[B]\r\nClass = \"CEdit\"\r\nID = 2.7\r\n"
                                   "[C]\r\nClass = \"CNoSuchWindow\"\r\nID = 3\r\n"
                                   "[D]\r\nClass = \"CButton\"\r\n"
                                   "[E]\r\nClass = \"CGuiTestCountingWnd\"\r\nID = 0\r\n"
                                   "[F]\r\nClass = \"CButton\"\r\nID = -4\r\n"
                                   "[G]\r\nClass = \"CObject\"\r\nID = 5\r\n"
                                   "[H]\r\nClass = \"CInputDevice\"\r\nID = 6\r\n"
                                   "[I]\r\nClass = \"cbutton\"\r\nID = 7\r\n"
                                   "[J]\r\nClass = \"CButton\"\r\nID = 1\r\nName = \"Second\"\r\n");
    m_dialog.SetOwner(&m_app);
    // LoadScript returns 1 on success and 0 on failure, as the later tests show.
    ASSERT_EQ(m_dialog.LoadScript(path.c_str()), 1);

    EXPECT_STREQ(m_dialog.GetName(), "Optionen");
    EXPECT_FLOAT_EQ(m_dialog.GetScreenRect().right, 400.0f);
    EXPECT_FLOAT_EQ(m_dialog.GetBaseRect().bottom, 250.0f);
    ASSERT_EQ(m_dialog.GetChildCount(), 4) << "A, B, E and J; the others are skipped";
    EXPECT_EQ(m_dialog.m_nCreated, 1);
    EXPECT_EQ(m_dialog.m_nChildrenAtCreate, 4) << "after all children exist";

    std::vector<int> ids;
    for (CWnd* pChild : m_dialog.GetChildren()) ids.push_back(pChild->GetId());
    // B's 2.7 is truncated to 2, and J keeps the duplicate 1.
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 0, 1})) << "script order; 2.7 gives 2";
    // Lookup by id returns the first match in child order, which is A rather than J.
    EXPECT_STREQ(m_dialog.GetChild(1)->GetName(), "OK") << "the earlier of two equal ids";
    EXPECT_NE(m_dialog.GetChildAs<CEdit>(2), nullptr);
    EXPECT_EQ(m_dialog.GetChildAs<CEdit>(1), nullptr);
    // B has no Name key, so it gets "<unnamed>".
    EXPECT_STREQ(m_dialog.GetChild(2)->GetName(), "<unnamed>");
    auto* pCounting = m_dialog.GetChildAs<CGuiTestCountingWnd>(0);
    ASSERT_NE(pCounting, nullptr);
    EXPECT_EQ(pCounting->m_nCreated, 1);
    EXPECT_EQ(pCounting->GetObjectClass(), CGuiTestCountingWnd::GetClass());

    // Children share the owner, start hidden and are placed from the
    // dialog's corner: screen truncated, base as read.
    CWnd* pOk = m_dialog.GetChild(1);
    EXPECT_EQ(pOk->GetOwner(), &m_app);
    EXPECT_EQ(pOk->GetParent(), &m_dialog);
    EXPECT_FALSE(pOk->IsShown());
    // The base left is 100 + 10.9 = 110.9 and the screen left is truncated to 110. The right edge
    // is 110.9 + 20 = 130.9, which gives 130; the top is 50 + 5 = 55 and the bottom 65.
    EXPECT_FLOAT_EQ(pOk->GetScreenRect().left, 110.0f);
    EXPECT_FLOAT_EQ(pOk->GetBaseRect().left, 110.9f);
    EXPECT_FLOAT_EQ(pOk->GetScreenRect().right, 130.0f);
    EXPECT_FLOAT_EQ(pOk->GetBaseRect().right, 130.9f);
    EXPECT_FLOAT_EQ(pOk->GetScreenRect().top, 55.0f);
    EXPECT_FLOAT_EQ(pOk->GetScreenRect().bottom, 65.0f);
    CWnd* pEdit = m_dialog.GetChild(2);
    EXPECT_FLOAT_EQ(pEdit->GetBaseRect().left, 100.0f) << "no rectangle: zero size at the corner";
    EXPECT_FLOAT_EQ(pEdit->GetBaseRect().right, 100.0f);

    // The last child id is the last one created; boxes count on from it.
    CWnd* pBox = new CWnd();
    m_dialog.AddChildNextId(pBox);
    // The next id is the last created child's id plus one: J's 1 gives 2, which equals B's id, not
    // the highest id + 1.
    EXPECT_EQ(pBox->GetId(), 2);

    // Showing the dialog shows its children; clicks keep the script order.
    m_dialog.Show();
    EXPECT_TRUE(pOk->IsShown());
    m_dialog.BringToFront(pEdit);
    // BringToFront leaves the child order alone, so A is still first.
    EXPECT_EQ(m_dialog.GetChildren().Begin().Get(), pOk);
}

TEST_F(DlgScript, SectionsOfTheSameNameStayApart)
{
    const std::string path =
        Write(std::string(kDialogSection) + "[Button]\r\nClass = \"CButton\"\r\nID = 1\r\nName = \"Yes\"\r\n"
                                            "[Button]\r\nClass = \"CButton\"\r\nID = 2\r\nName = \"No\"\r\n");
    ASSERT_EQ(m_dialog.LoadScript(path.c_str()), 1);
    ASSERT_EQ(m_dialog.GetChildCount(), 2);
    // Equal section names are not merged: the second [Button] becomes its own child with id 2.
    EXPECT_STREQ(m_dialog.GetChild(2)->GetName(), "No");
}

TEST_F(DlgScript, OnlyTheDialogSectionGivesNoChildren)
{
    const std::string path = Write(kDialogSection);
    ASSERT_EQ(m_dialog.LoadScript(path.c_str()), 1);
    EXPECT_EQ(m_dialog.GetChildCount(), 0);
    // With no child sections, OnCreate still runs once and sees 0 children.
    EXPECT_EQ(m_dialog.m_nCreated, 1);
    EXPECT_EQ(m_dialog.m_nChildrenAtCreate, 0);
}

TEST_F(DlgScript, MissingOrEmptyFilesFailAndChangeNothing)
{
    // This load succeeds with one child; each failing load below must return 0 and leave that
    // state as it is.
    ASSERT_EQ(m_dialog.LoadScript(
                  Write(std::string(kDialogSection) + "[A]\r\nClass = \"CButton\"\r\nID = 1\r\n").c_str()),
              1);
    // Neither the file nor its folders exist; the next two checks show the loader creates neither.
    const std::string missing = m_dir.File("scripts/gui/missing.vsc");
    EXPECT_EQ(m_dialog.LoadScript(missing.c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(missing)) << "a missing GUI script is never created";
    EXPECT_FALSE(std::filesystem::exists(m_dir.File("scripts"))) << "nor its folder";
    // This overwrites dialog.vsc with a header and a line outside any section.
    EXPECT_EQ(m_dialog.LoadScript(Write("no section here\r\n").c_str()), 0);
    EXPECT_EQ(m_dialog.LoadScript(m_dir.Path().string().c_str()), 0) << "a folder";
    EXPECT_EQ(m_dialog.LoadScript(nullptr), 0);
    EXPECT_EQ(m_dialog.LoadScript(""), 0);
    EXPECT_EQ(m_dialog.GetChildCount(), 1);
    EXPECT_STREQ(m_dialog.GetName(), "Optionen");
    EXPECT_FLOAT_EQ(m_dialog.GetBaseRect().left, 100.0f);
    EXPECT_EQ(m_dialog.m_nCreated, 1);
}

TEST_F(DlgScript, NumbersOutsideAnyScreenAreRefused)
{
    const std::string path = Write("[Dialog]\r\nRectX = nan\r\nRectY = 1e30\r\nRectW = -inf\r\nRectH = 20\r\n"
                                   "[A]\r\nClass = \"CButton\"\r\nID = 1e30\r\n"
                                   "[B]\r\nClass = \"CButton\"\r\nID = nan\r\n"
                                   "[C]\r\nClass = \"CButton\"\r\nID = 4\r\nRectX = 3e9\r\nRectW = 1e38\r\n");
    ASSERT_EQ(m_dialog.LoadScript(path.c_str()), 1);
    // RectX = nan and RectY = 1e30 are refused and stay 0. RectH = 20 is kept, so the bottom is 0
    // + 20.
    EXPECT_FLOAT_EQ(m_dialog.GetBaseRect().left, 0.0f);
    EXPECT_FLOAT_EQ(m_dialog.GetBaseRect().top, 0.0f);
    EXPECT_FLOAT_EQ(m_dialog.GetBaseRect().bottom, 20.0f);
    // Only C survives, because IDs of 1e30 and nan are refused.
    ASSERT_EQ(m_dialog.GetChildCount(), 1);
    // C's RectX = 3e9 and RectW = 1e38 are refused, so its right edge stays at the dialog's left,
    // 0.
    EXPECT_FLOAT_EQ(m_dialog.GetChild(4)->GetScreenRect().right, 0.0f);
}

} // namespace

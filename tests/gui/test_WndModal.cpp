// The window tree's modal stack, destruction during dispatch, the Tab step,
// labels and typed child lookup.
#include "GuiTestApp.h"
#include "gui/CButton.h"
#include "gui/CDlg.h"
#include "gui/CEdit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using guitest::CNotifyRecorder;
using guitest::CTestApplication;

namespace {

// Scan code the tests feed to the input device as the Tab key.
const int kScanTab = 15;

// Counts live windows and records the key and mouse events it receives.
class CLiveWnd : public CWnd {
public:
    // Adds the given flags and counts the window in s_nLive; with a null pSeen the window records
    // nothing.
    explicit CLiveWnd(unsigned int nFlags = 0, std::vector<std::string>* pSeen = nullptr) : m_pSeen(pSeen)
    {
        AddFlags(nFlags);
        ++s_nLive;
    }
    // Undoing the count here lets a test see exactly when the tree really deletes a window, not
    // just when it detaches it.
    ~CLiveWnd() override { --s_nLive; }
    void OnMouse(const CInputEvent& event) override { Record("mouse", event); }
    void OnKey(const CInputEvent& event) override { Record("key", event); }
    // A test sets m_bOwnTab to make this window claim Tab, which stops the common Tab step from
    // moving the focus away from it.
    int HandlesTabKey() const override { return m_bOwnTab; }
    using CWnd::AddFlags;

    int m_bOwnTab = 0;
    // Shared by every CLiveWnd and subclass; tests read it before and after an action to count
    // deletions.
    static int s_nLive;

private:
    void Record(const char* pszKind, const CInputEvent& event)
    {
        // Each entry is the kind followed by the event's numeric type, such as "mouse 8"; the
        // tests compare these exact strings.
        if (m_pSeen) m_pSeen->push_back(std::string(pszKind) + " " + std::to_string(event.m_nType));
    }
    std::vector<std::string>* m_pSeen;
};
int CLiveWnd::s_nLive = 0;

// A tree on the test application: root > desktop (full screen) with a
// dialog; boxes are added by the tests.
class WndModal : public ::testing::Test {
protected:
    // The desktop spans 0..1024 by 0..768 and the dialog 100..400 on both axes, and both record
    // into m_seen. The dialog keeps its child order, which the raise test relies on. The root gets
    // its owner and is shown after both children are attached.
    void SetUp() override
    {
        m_pDesktop = Add(&m_root, new CLiveWnd(0, &m_seen), 0, 0, 1024, 768);
        m_pDialog = Add(m_pDesktop, new CLiveWnd(CWnd::kFlagKeepOrder, &m_seen), 100, 100, 400, 400);
        m_root.SetOwner(&m_app);
        m_root.Show();
    }
    // Focus and capture are static CWnd state shared by all tests, so they are cleared here to
    // keep one test's state out of the next.
    void TearDown() override
    {
        CWnd::SetFocusWindow(nullptr);
        CWnd::ReleaseCapture();
    }
    template <typename T>
    T* Add(CWnd* pParent, T* pChild, float fLeft, float fTop, float fRight, float fBottom)
    {
        pChild->SetBaseRect(fLeft, fTop, fRight, fBottom);
        pChild->SetOwner(&m_app);
        pParent->AddChildNextId(pChild);
        pChild->SetScale(1.0f, 1.0f);
        return pChild;
    }
    // m_seen is cleared after the click is queued but before the pump, so afterwards it holds only
    // the events this click delivered.
    void ClickAt(int nX, int nY)
    {
        m_app.Input().MoveCursorTo(nX, nY);
        m_app.Input().Click(0);
        m_seen.clear();
        m_app.Pump(&m_root);
    }

    CTestApplication m_app;
    CWnd m_root;
    std::vector<std::string> m_seen;
    CLiveWnd* m_pDesktop = nullptr;
    CLiveWnd* m_pDialog = nullptr;
};

TEST_F(WndModal, NestedBoxesRestoreDepthAndActivity)
{
    CLiveWnd* pOuter = Add(m_pDialog, new CLiveWnd(CWnd::kFlagModal, &m_seen), 150, 150, 250, 250);
    // The inner box hangs on the root, not on the outer box: closing it must
    // give the modality back to the outer box, not to the inner box's parent.
    CLiveWnd* pInner = Add(&m_root, new CLiveWnd(CWnd::kFlagModal, &m_seen), 500, 500, 600, 600);
    pOuter->Show();
    pInner->Show();
    EXPECT_EQ(CWnd::GetModalDepth(), 2u);
    EXPECT_EQ(CWnd::GetModalWindow(), pInner);
    EXPECT_EQ(pOuter->GetActive(), 0);

    pInner->Hide();
    EXPECT_EQ(CWnd::GetModalDepth(), 1u);
    EXPECT_EQ(CWnd::GetModalWindow(), pOuter);
    EXPECT_EQ(pOuter->GetActive(), 1);
    EXPECT_EQ(m_pDialog->GetActive(), 0);
    EXPECT_EQ(m_pDesktop->GetActive(), 0);
    // (50,50) lies on the desktop alone, outside the outer box's 150..250 square; (200,200) lies
    // inside it.
    ClickAt(50, 50);
    EXPECT_TRUE(m_seen.empty()) << "outside the outer box: still locked out";
    ClickAt(200, 200);
    EXPECT_FALSE(m_seen.empty());

    pOuter->Hide();
    EXPECT_EQ(CWnd::GetModalDepth(), 0u);
    EXPECT_EQ(CWnd::GetModalWindow(), nullptr);
    EXPECT_EQ(CWnd::GetFocusWindow(), nullptr);
    ClickAt(50, 50);
    EXPECT_FALSE(m_seen.empty()) << "no modal window: the desktop is hit again";
}

TEST_F(WndModal, ShowAndHideAreIdempotent)
{
    // These boxes are built without a recorder, so their events are not recorded.
    CLiveWnd* pFirst = Add(m_pDesktop, new CLiveWnd(CWnd::kFlagModal), 0, 0, 10, 10);
    CLiveWnd* pSecond = Add(m_pDesktop, new CLiveWnd(CWnd::kFlagModal), 0, 0, 10, 10);
    pFirst->Show();
    // Showing a box that is already shown must not push it onto the modal stack a second time.
    pFirst->Show();
    EXPECT_EQ(CWnd::GetModalDepth(), 1u);
    pSecond->Show();
    pFirst->Hide();
    pFirst->Hide();
    EXPECT_EQ(CWnd::GetModalDepth(), 1u) << "a second Hide must not end the other box";
    EXPECT_EQ(CWnd::GetModalWindow(), pSecond);
    EXPECT_EQ(pSecond->GetActive(), 1);
    pSecond->Hide();
    EXPECT_EQ(CWnd::GetModalDepth(), 0u);
}

TEST_F(WndModal, ModalBoxIsRaisedEvenInAParentThatKeepsItsOrder)
{
    // The tab stop is added first, so the box starts behind it. After Show the box must come first
    // in the dialog's children even with kFlagKeepOrder.
    Add(m_pDialog, new CLiveWnd(CWnd::kFlagTabStop), 110, 110, 120, 120);
    CLiveWnd* pBox = Add(m_pDialog, new CLiveWnd(CWnd::kFlagModal), 150, 150, 250, 250);
    pBox->Show();
    EXPECT_EQ(m_pDialog->GetChildren().Begin().Get(), pBox);
    pBox->Hide();
}

TEST_F(WndModal, DestroyClearsFocusCaptureAndModalStateInsideTheSubtree)
{
    CLiveWnd* pEdit = Add(m_pDialog, new CLiveWnd(CWnd::kFlagTabStop), 110, 110, 200, 130);
    CLiveWnd* pOther = Add(m_pDesktop, new CLiveWnd(CWnd::kFlagTabStop), 500, 10, 600, 30);
    // Counted after both windows exist; destroying the dialog takes both the dialog and pEdit,
    // hence the drop of 2.
    const int nLiveBefore = CLiveWnd::s_nLive;

    // Not modal: a focus outside the subtree stays, a capture inside goes.
    CWnd::SetFocusWindow(pOther);
    CWnd::SetCapture(pEdit);
    m_pDialog->Destroy();
    EXPECT_EQ(CWnd::GetFocusWindow(), pOther);
    EXPECT_EQ(CWnd::GetCaptureWindow(), nullptr);
    EXPECT_EQ(CLiveWnd::s_nLive, nLiveBefore - 2);
    EXPECT_EQ(m_pDesktop->GetChild(1), nullptr);

    // A dialog holding an open box: destroying the dialog ends the box's
    // modal state and gives the modality back to the box below it.
    CLiveWnd* pLower = Add(m_pDesktop, new CLiveWnd(CWnd::kFlagModal), 0, 0, 50, 50);
    CLiveWnd* pDialog = Add(m_pDesktop, new CLiveWnd(), 100, 100, 400, 400);
    CLiveWnd* pBox = Add(pDialog, new CLiveWnd(CWnd::kFlagModal), 150, 150, 250, 250);
    pLower->Show();
    pBox->Show();
    // This focus lies inside the destroyed subtree, unlike pOther above, so it must be cleared.
    CWnd::SetFocusWindow(pBox);
    pDialog->Destroy();
    EXPECT_EQ(CWnd::GetModalDepth(), 1u);
    EXPECT_EQ(CWnd::GetModalWindow(), pLower);
    EXPECT_EQ(pLower->GetActive(), 1);
    EXPECT_EQ(CWnd::GetFocusWindow(), nullptr);
    // Destroying the last modal window empties the stack.
    pLower->Destroy();
    EXPECT_EQ(CWnd::GetModalDepth(), 0u);
}

// A box that closes itself from its own event handling, then reports to
// the parent it remembered (as message boxes do).
class CSelfClosingBox : public CLiveWnd {
public:
    // Modal, and built with no recorder.
    CSelfClosingBox() : CLiveWnd(CWnd::kFlagModal) {}
    void OnMouse(const CInputEvent& event) override
    {
        // Only the button-up of a click closes the box; every other mouse event is ignored.
        if (event.m_nType != kInputButtonUp) return;
        // The parent is read before Destroy, because afterwards the box is already out of the
        // tree; the notify sees a child count of 0.
        CWnd* pParent = GetParent();
        Destroy();
        Destroy(); // a second Destroy does nothing
        m_nAnswer = 0x80000002;
        // The id still answers after Destroy; the test expects the report as "1:" followed by the
        // code.
        if (pParent) pParent->OnNotify(GetId(), m_nAnswer);
    }
    int Update(double fDt) override
    {
        // CWnd::Update still runs on the detached box after Destroy, so the box must stay alive
        // until the tree's update has returned.
        if (m_bCloseOnUpdate) Destroy();
        return CWnd::Update(fDt);
    }
    int m_nAnswer = 0;
    int m_bCloseOnUpdate = 0;
};

class CCountingParent : public CNotifyRecorder {
public:
    // Takes a snapshot of the live count and this parent's child count at the moment the report
    // arrives.
    void OnNotify(int nId, int nCode) override
    {
        // The box is out of the tree but still alive while it reports.
        m_nLiveWhenNotified = CLiveWnd::s_nLive;
        m_nChildrenWhenNotified = GetChildCount();
        CNotifyRecorder::OnNotify(nId, nCode);
    }
    // Stays at -1 if no report ever comes, which the equality checks would then catch.
    int m_nLiveWhenNotified = -1;
    int m_nChildrenWhenNotified = -1;
};

TEST_F(WndModal, WindowDestroyedInItsOwnHandlerIsDeletedAfterTheDispatch)
{
    // The parent covers the whole desktop; the box spans 300..400, so the click at 350 hits its
    // centre.
    CCountingParent* pParent = Add(m_pDesktop, new CCountingParent(), 0, 0, 1024, 768);
    CSelfClosingBox* pBox = Add(pParent, new CSelfClosingBox(), 300, 300, 400, 400);
    pParent->Show();
    pBox->Show();
    const int nLive = CLiveWnd::s_nLive;
    ClickAt(350, 350);
    EXPECT_EQ(pParent->m_seen, std::vector<std::string>{"1:" + std::to_string(static_cast<int>(0x80000002))});
    // An unchanged live count means the box is not deleted yet, while 0 children means it is
    // already detached.
    EXPECT_EQ(pParent->m_nLiveWhenNotified, nLive);
    EXPECT_EQ(pParent->m_nChildrenWhenNotified, 0);
    EXPECT_EQ(CLiveWnd::s_nLive, nLive - 1) << "deleted once the dispatch returned";
    EXPECT_EQ(CWnd::GetModalDepth(), 0u);

    // The same during the tree's update.
    CSelfClosingBox* pClosing = Add(pParent, new CSelfClosingBox(), 300, 300, 400, 400);
    pClosing->m_bCloseOnUpdate = 1;
    // The tree's update still returns 1 even though a child destroyed itself during it.
    EXPECT_EQ(m_root.Update(0.01), 1);
    EXPECT_EQ(CLiveWnd::s_nLive, nLive - 1);
    EXPECT_EQ(pParent->GetChildCount(), 0);
}

TEST_F(WndModal, TabStepsOnItsOwnReleaseUnlessTheWindowStepsItself)
{
    // Three tab stops in the order A, B, C.
    CLiveWnd* pA = Add(m_pDialog, new CLiveWnd(CWnd::kFlagTabStop), 110, 110, 120, 120);
    CLiveWnd* pB = Add(m_pDialog, new CLiveWnd(CWnd::kFlagTabStop), 130, 110, 140, 120);
    CLiveWnd* pC = Add(m_pDialog, new CLiveWnd(CWnd::kFlagTabStop), 150, 110, 160, 120);
    m_pDialog->Show();
    CWnd::SetFocusWindow(pA);
    m_app.Input().TapKey(kScanTab);
    m_app.Pump(&m_root);
    EXPECT_EQ(CWnd::GetFocusWindow(), pB) << "one step per Tab";

    // Another key released while Tab is held is no Tab.
    m_app.Input().PressKey(kScanTab);
    m_app.Input().TapKey(30, 'a');
    m_app.Pump(&m_root);
    EXPECT_EQ(CWnd::GetFocusWindow(), pB);
    m_app.Input().ReleaseKey(kScanTab);
    m_app.Pump(&m_root);
    EXPECT_EQ(CWnd::GetFocusWindow(), pC);

    // A window that steps on Tab itself is left alone by the common step.
    pC->m_bOwnTab = 1;
    // pC now claims Tab, so this tap leaves the focus on C.
    m_app.Input().TapKey(kScanTab);
    m_app.Pump(&m_root);
    EXPECT_EQ(CWnd::GetFocusWindow(), pC);
    m_app.Input().TapKey(kScanTab);
    // The Tab is queued while C has the focus, but the focus moves to B before the pump; the step
    // then starts from B and lands on C.
    CWnd::SetFocusWindow(pB);
    m_app.Pump(&m_root);
    EXPECT_EQ(CWnd::GetFocusWindow(), pC) << "wraps from the last";
}

TEST_F(WndModal, CaptureGetsEveryEventAndAClickFocusesAnyWindow)
{
    // Has no kFlagTabStop and records into m_seen.
    CLiveWnd* pPlain = Add(m_pDialog, new CLiveWnd(0, &m_seen), 110, 110, 120, 120);
    m_pDialog->Show();
    ClickAt(115, 115);
    EXPECT_EQ(CWnd::GetFocusWindow(), pPlain) << "no tab stop, still focused by a click";
    CWnd::SetCapture(pPlain);
    // (900,700) lies outside the dialog, yet the capture routes the click to pPlain.
    ClickAt(900, 700);
    m_app.Input().TapKey(30, 'a');
    m_app.Pump(&m_root);
    // ClickAt clears m_seen, so the list holds this click's mouse events and then the tap's key
    // events, in the order they were delivered.
    EXPECT_EQ(m_seen, (std::vector<std::string>{"mouse 8", "mouse 9", "mouse 5", "mouse 6", "key 0", "key 2",
                                                "key 1"}))
        << "far outside the window, and keys too";
}

TEST_F(WndModal, LabelsAreLookedUpUnlessTheyAreLiteral)
{
    // Each name line is followed by its text in braces: "Yes" maps to "Ja" and "lab" to "Labor".
    m_app.SetStrings("Yes\r\n{\r\nJa\r\n}\r\nlab\r\n{\r\nLabor\r\n}\r\n");
    CWnd* pButton = Add(m_pDialog, new CWnd(), 0, 0, 1, 1);
    pButton->SetName("Yes");
    EXPECT_STREQ(pButton->GetLabel(), "Ja");
    // A name the table lacks is shown as it is.
    pButton->SetName("Nothing here");
    EXPECT_STREQ(pButton->GetLabel(), "Nothing here");
    // A path holds "lab": looked up it would show "Labor".
    pButton->SetLiteralName("C:/data/labs/old");
    EXPECT_STREQ(pButton->GetLabel(), "C:/data/labs/old");
    pButton->SetName("lab");
    EXPECT_STREQ(pButton->GetLabel(), "Labor") << "SetName ends the literal state";
    // Lives on the stack with no owner and is never added to the tree.
    CWnd orphan;
    orphan.SetName("Yes");
    EXPECT_STREQ(orphan.GetLabel(), "Yes") << "no owner, no table";
}

TEST_F(WndModal, ChildrenAreFoundByIdAndClass)
{
    // Added with the explicit id 3 rather than through AddChildNextId.
    CButton* pButton = new CButton();
    m_pDialog->AddChild(pButton, 3);
    EXPECT_EQ(m_pDialog->GetChildAs<CButton>(3), pButton);
    // Same id but another class: GetChildAs gives null instead of a miscast pointer.
    EXPECT_EQ(m_pDialog->GetChildAs<CEdit>(3), nullptr);
    // No child has the id 4.
    EXPECT_EQ(m_pDialog->GetChildAs<CWnd>(4), nullptr);
}

} // namespace

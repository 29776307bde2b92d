// The window base class as the base game uses it: the owned tree, scaling,
// event routing through the root, focus stepping and modal state.
#include "game/BaseGameHarness.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace coretest;
using testsupport::CScratchDir;
using testsupport::CWorkingDir;
using testsupport::WriteFileBytes;

namespace {

// Counts live windows and records what reaches each by name.
class CProbeWnd : public CWnd {
public:
    // Each probe counts itself in s_nLive so the ownership tests can see that deleting a parent
    // deletes its whole subtree; with a null pSeen the probe still counts but records nothing.
    CProbeWnd(const char* pszName, std::vector<std::string>* pSeen, unsigned int nFlags = 0) : m_pSeen(pSeen)
    {
        SetName(pszName);
        AddFlags(nFlags);
        ++s_nLive;
    }
    ~CProbeWnd() override { --s_nLive; }
    void OnKey(const CInputEvent& event) override
    {
        // Entries read "name key type", with the event's numeric type, so the routing tests can
        // compare whole sequences such as "a key 2".
        if (m_pSeen) m_pSeen->push_back(std::string(GetName()) + " key " + std::to_string(event.m_nType));
    }
    void OnMouse(const CInputEvent& event) override
    {
        if (m_pSeen) m_pSeen->push_back(std::string(GetName()) + " mouse " + std::to_string(event.m_nType));
    }
    using CWnd::AddFlags;
    // The count is static and shared by every test, so the exact values checked in
    // IsRegisteredAndOwnsItsChildren assume that no earlier test left a probe alive.
    static int s_nLive;

private:
    std::vector<std::string>* m_pSeen;
};
int CProbeWnd::s_nLive = 0;

class WndTree : public ::testing::Test {
protected:
    // Focus and capture are static, so a window still focused or capturing when its test ends
    // would be held into the next test; clearing both here prevents that.
    void TearDown() override
    {
        CWnd::SetFocusWindow(nullptr);
        CWnd::ReleaseCapture();
    }
};

// A started game at window 640 x 480 over a base of 320 x 240 (scale 2).
class WndRouting : public WndTree {
protected:
    // The config is written into the scratch folder before Init, and it sets the base to 320 x
    // 240. Against the 640 x 480 window this gives the scale of 2 the routing tests depend on.
    void SetUp() override
    {
        std::filesystem::create_directories("scripts/config");
        WriteFileBytes("scripts/config/sysinit.vsc",
                       "# MORV Software Value Script\r\n[System]\r\nResBaseX = 320\r\nResBaseY = 240\r\n");
        ASSERT_EQ(m_game.Init(), 1);
        m_pRoot = m_game.GetRootWindow();
    }
    // Ids follow the child count (1, 2, ...). The scale is set by hand so that screen rect = base
    // rect x 2, e.g. base (50, 50, 150, 150) covers window pixels 100..300.
    CProbeWnd* AddWindow(const char* pszName, float fLeft, float fTop, float fRight, float fBottom,
                         unsigned int nFlags = 0)
    {
        CProbeWnd* pWindow = new CProbeWnd(pszName, &m_seen, nFlags);
        pWindow->SetBaseRect(fLeft, fTop, fRight, fBottom);
        pWindow->SetOwner(&m_game);
        m_pRoot->AddChild(pWindow, m_pRoot->GetChildCount() + 1);
        pWindow->SetScale(2.0f, 2.0f);
        pWindow->Show();
        return pWindow;
    }

    // Members initialise in declaration order: the scratch folder must exist before m_cwd enters
    // it, and m_trace must exist before m_game takes its address.
    CScratchDir m_dir{"wnd_routing"};
    CWorkingDir m_cwd{m_dir.Path()};
    STrace m_trace;
    CTestGame m_game{&m_trace};
    CWnd* m_pRoot = nullptr;
    std::vector<std::string> m_seen;
};

} // namespace

TEST_F(WndTree, IsRegisteredAndOwnsItsChildren)
{
    // CWnd is found in the class registry by name, its parent class is CObject, and CreateObject
    // yields an object whose class is CWnd.
    CClass* pClass = CClass::FindClass("CWnd");
    ASSERT_NE(pClass, nullptr);
    EXPECT_EQ(pClass->GetParent(), CObject::GetClass());
    CObject* pObject = pClass->CreateObject();
    EXPECT_EQ(pObject->GetObjectClass(), CWnd::GetClass());
    delete pObject;

    CWnd* pRoot = new CWnd();
    CProbeWnd* pA = new CProbeWnd("a", nullptr);
    CProbeWnd* pB = new CProbeWnd("b", nullptr);
    CProbeWnd* pGrandChild = new CProbeWnd("c", nullptr);
    pRoot->AddChild(pA, 5);
    // With only id 5 in use, the next id handed out is 6.
    pRoot->AddChildNextId(pB);
    pA->AddChild(pGrandChild, 1);
    EXPECT_EQ(pB->GetId(), 6);
    EXPECT_EQ(pRoot->GetChild(6), pB);
    // GetChild looks only at direct children, so the grandchild's id 1 is not found from the root.
    EXPECT_EQ(pRoot->GetChild(1), nullptr) << "no deeper search";
    EXPECT_EQ(pB->GetParent(), pRoot);

    // The list head (Begin) is the front window, and BringToFront moves a child there.
    pRoot->BringToFront(pB);
    EXPECT_EQ(pRoot->GetChildren().Begin().Get(), pB);
    CWnd::SetFocusWindow(pGrandChild);
    CWnd::SetCapture(pA);
    // Deleting pA also deletes its grandchild and clears focus (held by the grandchild) and
    // capture (held by pA), so the live count drops from 3 to 1.
    delete pA; // leaves the parent's list and clears what pointed at the subtree
    EXPECT_EQ(pRoot->GetChildCount(), 1);
    EXPECT_EQ(CWnd::GetFocusWindow(), nullptr);
    EXPECT_EQ(CWnd::GetCaptureWindow(), nullptr);
    EXPECT_EQ(CProbeWnd::s_nLive, 1);
    delete pRoot;
    EXPECT_EQ(CProbeWnd::s_nLive, 0);
}

TEST_F(WndTree, KeepOrderAndRemoveChild)
{
    CWnd root;
    // Under kFlagKeepOrder, BringToFront leaves the children's order alone except for a modal
    // child.
    CProbeWnd* pDialog = new CProbeWnd("dialog", nullptr, CWnd::kFlagKeepOrder);
    root.AddChild(pDialog, 1);
    CProbeWnd* pFirst = new CProbeWnd("first", nullptr);
    CProbeWnd* pModal = new CProbeWnd("modal", nullptr, CWnd::kFlagModal);
    pDialog->AddChild(pFirst, 1);
    pDialog->AddChild(pModal, 2);
    pDialog->BringToFront(pModal);
    EXPECT_EQ(pDialog->GetChildren().Begin().Get(), pModal) << "a modal child is raised anyway";
    pDialog->BringToFront(pFirst);
    EXPECT_EQ(pDialog->GetChildren().Begin().Get(), pModal) << "the order is kept";

    // This removes the head, pModal, without deleting it; removing at End() changes nothing.
    pDialog->RemoveChild(pDialog->GetChildren().Begin());
    EXPECT_EQ(pDialog->GetChildCount(), 1);
    pDialog->RemoveChild(pDialog->GetChildren().End());
    EXPECT_EQ(pDialog->GetChildCount(), 1);
    delete pModal; // unlinked before: must not touch the list again
    EXPECT_EQ(pDialog->GetChildCount(), 1);
}

TEST_F(WndTree, DrawsShownChildrenBottomFirstAndUpdateStopsAtAFailure)
{
    // CDrawWnd logs each Draw and Update; m_bResult lets the test make one Update fail.
    struct CDrawWnd : CWnd {
        CDrawWnd(const char* pszName, std::vector<std::string>* pDrawn) : m_pDrawn(pDrawn)
        {
            SetName(pszName);
        }
        int Draw(IWndApplication* pApplication) override
        {
            m_pDrawn->push_back(GetName());
            return CWnd::Draw(pApplication);
        }
        int Update(double fDt) override
        {
            m_pDrawn->push_back(std::string("update ") + GetName());
            CWnd::Update(fDt);
            return m_bResult;
        }
        std::vector<std::string>* m_pDrawn;
        int m_bResult = 1;
    };
    std::vector<std::string> drawn;
    CWnd root;
    CDrawWnd* pTop = new CDrawWnd("top", &drawn);
    CDrawWnd* pHidden = new CDrawWnd("hidden", &drawn);
    CDrawWnd* pBottom = new CDrawWnd("bottom", &drawn);
    root.AddChild(pTop, 1);
    root.AddChild(pHidden, 2);
    root.AddChild(pBottom, 3);
    pBottom->AddChild(new CDrawWnd("inner", &drawn), 1);
    pTop->Show();
    pBottom->Show();
    // Draw runs from the tail of the list to the head, so the front window is drawn last. Hidden
    // windows are skipped, and a child is drawn right after its parent.
    EXPECT_EQ(root.Draw(nullptr), 1);
    EXPECT_EQ(drawn, (std::vector<std::string>{"bottom", "inner", "top"}));

    drawn.clear();
    pHidden->m_bResult = 0;
    // Update runs from the head and stops at the first window that returns 0, so bottom is never
    // updated.
    EXPECT_EQ(root.Update(0.01), 0);
    EXPECT_EQ(drawn, (std::vector<std::string>{"update top", "update hidden"}))
        << "hidden windows update too";
}

TEST_F(WndTree, ScaleMoveAndHitTest)
{
    CWnd root;
    CWnd* pChild = new CWnd();
    pChild->SetBaseRect(10.0f, 20.0f, 30.0f, 40.0f);
    root.AddChild(pChild, 1);
    // The scale reaches the child's screen rect: x 10..30 times 2 gives 20..60, and y 20..40 times
    // 0.5 gives 10..20.
    root.SetScale(2.0f, 0.5f);
    EXPECT_FLOAT_EQ(pChild->GetScreenRect().left, 20.0f);
    EXPECT_FLOAT_EQ(pChild->GetScreenRect().right, 60.0f);
    EXPECT_FLOAT_EQ(pChild->GetScreenRect().top, 10.0f);
    EXPECT_FLOAT_EQ(pChild->GetScreenRect().bottom, 20.0f);
    // HitTest uses screen coordinates, and edges count as inside.
    EXPECT_EQ(pChild->HitTest(60, 20), CWnd::kHitInside) << "edges belong to the window";
    EXPECT_EQ(pChild->HitTest(61, 20), CWnd::kHitOutside);
    EXPECT_EQ(pChild->HitTest(20, 9), CWnd::kHitOutside);
    // Move shifts the base rects of the children (10 + 5 = 15, 40 - 5 = 35), while screen rects
    // keep their old values until SetScale recomputes them.
    root.Move(5.0f, -5.0f);
    EXPECT_FLOAT_EQ(pChild->GetBaseRect().left, 15.0f);
    EXPECT_FLOAT_EQ(pChild->GetBaseRect().bottom, 35.0f);
    EXPECT_FLOAT_EQ(pChild->GetScreenRect().left, 20.0f) << "until the next SetScale";
}

TEST_F(WndTree, FocusSteppingWraps)
{
    CWnd parent;
    CProbeWnd* pA = new CProbeWnd("a", nullptr, CWnd::kFlagTabStop);
    CProbeWnd* pPlain = new CProbeWnd("plain", nullptr);
    CProbeWnd* pB = new CProbeWnd("b", nullptr, CWnd::kFlagTabStop);
    parent.AddChild(pA, 1);
    parent.AddChild(pPlain, 2);
    parent.AddChild(pB, 3);
    parent.Show();
    // Only tab stops take focus, so pPlain is passed over in both directions.
    parent.FocusFirst();
    EXPECT_EQ(CWnd::GetFocusWindow(), pA);
    parent.FocusNext();
    EXPECT_EQ(CWnd::GetFocusWindow(), pB);
    parent.FocusNext();
    EXPECT_EQ(CWnd::GetFocusWindow(), pA) << "wraps to the first";
    parent.FocusPrev();
    EXPECT_EQ(CWnd::GetFocusWindow(), pB) << "wraps to the last";
    CWnd::SetFocusWindow(pPlain);
    parent.FocusNext();
    EXPECT_EQ(CWnd::GetFocusWindow(), pB) << "steps on from a window that is no tab stop";

    CWnd single;
    single.AddChild(new CProbeWnd("only", nullptr, CWnd::kFlagTabStop), 1);
    CWnd::SetFocusWindow(nullptr);
    // With no focus and a single tab stop, FocusNext leaves focus empty; only FocusFirst would set
    // it.
    single.FocusNext();
    EXPECT_EQ(CWnd::GetFocusWindow(), nullptr) << "one child: nothing happens";
}

TEST_F(WndTree, ModalDepthNeverDropsBelowZero)
{
    CWnd root;
    CProbeWnd* pBox = new CProbeWnd("box", nullptr, CWnd::kFlagModal);
    CProbeWnd* pOther = new CProbeWnd("other", nullptr);
    root.AddChild(pOther, 1);
    root.AddChild(pBox, 2);
    // Showing a modal window raises the modal depth, makes the window the modal one and moves it
    // to the front; every other window becomes inactive.
    pBox->Show();
    EXPECT_EQ(CWnd::GetModalDepth(), 1u);
    EXPECT_EQ(CWnd::GetModalWindow(), pBox);
    EXPECT_EQ(pBox->GetActive(), 1);
    EXPECT_EQ(pOther->GetActive(), 0);
    EXPECT_EQ(root.GetChildren().Begin().Get(), pBox);
    pBox->Hide();
    EXPECT_EQ(CWnd::GetModalDepth(), 0u);
    EXPECT_EQ(CWnd::GetModalWindow(), nullptr);
    EXPECT_EQ(CWnd::GetFocusWindow(), nullptr);
    // Hiding the box a second time leaves the depth at 0 rather than lowering it further.
    pBox->Hide();
    EXPECT_EQ(CWnd::GetModalDepth(), 0u);
}

TEST_F(WndRouting, KeysGoToCaptureThenFocusAndAreDroppedOtherwise)
{
    CProbeWnd* pA = AddWindow("a", 0, 0, 100, 100);
    CProbeWnd* pB = AddWindow("b", 0, 0, 100, 100);
    CWnd::SetFocusWindow(nullptr);
    // Keys go to the capture window if there is one, otherwise to the focus window, and are
    // dropped when neither is set.
    m_pRoot->DispatchEvent(CInputEvent(kInputKeyDown, 30));
    EXPECT_TRUE(m_seen.empty()) << "no focus window: dropped";
    CWnd::SetFocusWindow(pA);
    m_pRoot->DispatchEvent(CInputEvent(kInputChar, 'a'));
    CWnd::SetCapture(pB);
    m_pRoot->DispatchEvent(CInputEvent(kInputKeyUp, 30));
    EXPECT_EQ(m_seen, (std::vector<std::string>{"a key 2", "b key 1"}));
}

TEST_F(WndRouting, ClickRaisesAndFocusesTheWindowUnderTheCursor)
{
    CProbeWnd* pBack = AddWindow("back", 0, 0, 100, 100);
    CProbeWnd* pFront = AddWindow("front", 50, 50, 150, 150);
    m_pRoot->BringToFront(pFront);
    // (120, 120) in window pixels is base (60, 60): inside both; the head is hit first.
    m_game.Input()->MoveCursorTo(120, 120);
    m_game.Input()->Click(0);
    m_game.Frame();
    EXPECT_EQ(CWnd::GetFocusWindow(), pFront);
    m_seen.clear();
    m_game.Input()->MoveCursorTo(20, 20);
    m_game.Input()->Click(0);
    m_game.Frame();
    EXPECT_EQ(CWnd::GetFocusWindow(), pBack);
    EXPECT_EQ(m_pRoot->GetChildren().Begin().Get(), pBack) << "raised";
    EXPECT_EQ(m_seen.back(), "back mouse 6");

    // Outside every window: dropped.
    m_seen.clear();
    // (630, 470) is base (315, 235), outside both windows, which end at 150.
    m_game.Input()->MoveCursorTo(630, 470);
    m_game.Input()->Click(0);
    m_game.Frame();
    EXPECT_TRUE(m_seen.empty());
}

TEST_F(WndRouting, DraggingMovesByDistanceOverScale)
{
    CProbeWnd* pDialog = AddWindow("dialog", 10, 10, 40, 40, CWnd::kFlagDraggable);
    // (30, 30) is base (15, 15), inside the dialog, so the press captures it. A 10-pixel move then
    // moves it 10 / 2 = 5 base units: left 10 -> 15, and screen left 15 x 2 = 30.
    m_game.Input()->MoveCursorTo(30, 30);
    m_game.Input()->PressButton(0);
    m_game.Frame();
    EXPECT_EQ(CWnd::GetCaptureWindow(), pDialog);
    m_game.Input()->MoveMouse(10, 0);
    m_game.Frame();
    EXPECT_FLOAT_EQ(pDialog->GetBaseRect().left, 15.0f);
    EXPECT_FLOAT_EQ(pDialog->GetScreenRect().left, 30.0f);
    m_game.Input()->ReleaseButton(0);
    m_game.Frame();
    EXPECT_EQ(CWnd::GetCaptureWindow(), nullptr);
}

TEST_F(WndRouting, ModalWindowLocksOutTheRest)
{
    AddWindow("desk", 0, 0, 320, 240);
    CProbeWnd* pBox = new CProbeWnd("box", &m_seen, CWnd::kFlagModal);
    pBox->SetBaseRect(100, 100, 150, 150);
    pBox->SetOwner(&m_game);
    // The box covers base 100..150, so a click at (20, 20) lands on the desk and is dropped, while
    // (250, 250) is base 125, inside the box.
    m_pRoot->AddChild(pBox, 9);
    pBox->SetScale(2.0f, 2.0f);
    pBox->Show();
    m_game.Input()->MoveCursorTo(20, 20);
    m_game.Input()->Click(0);
    m_game.Frame();
    EXPECT_TRUE(m_seen.empty()) << "outside the modal box: dropped";
    m_game.Input()->MoveCursorTo(250, 250);
    m_game.Input()->Click(0);
    m_game.Frame();
    EXPECT_FALSE(m_seen.empty());
    EXPECT_EQ(m_seen.front().rfind("box", 0), 0u);
    // Hiding the box returns the static modal depth to 0 before the next test.
    pBox->Hide();
}

TEST_F(WndRouting, TheBaseGameGivesWindowsItsLogAndClock)
{
    IWndApplication* pApplication = &m_game;
    EXPECT_EQ(pApplication->GetLog(), m_game.GetLog());
    EXPECT_NE(pApplication->GetLog(), nullptr);
    const double fBefore = pApplication->GetGameTime();
    // GetGameTime follows the harness clock m_fNow directly, so a step of 2 shows up as exactly 2.
    m_game.m_fNow += 2.0;
    EXPECT_DOUBLE_EQ(pApplication->GetGameTime(), fBefore + 2.0);
    EXPECT_EQ(pApplication->GetStringTable(), nullptr) << "the engine frame has no string table";
}

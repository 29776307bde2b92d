#pragma once
// The root of every on-screen window: the base game's root window, the game's
// desktop, every dialog and every control. Windows form a tree in which each
// window owns its children (head of the child list = topmost: hit first,
// drawn last).
//
// The base game hands every input event to the root's DispatchEvent, calls
// the root's Update once a frame and its Draw once a frame after the scene.
// Routing: the capture window gets every event; otherwise key, character and
// IME events go to the focus window and mouse events to the topmost shown
// window under the cursor. Focus, capture and modal state are shared by the
// whole program (one thread, one window tree).
//
// Coordinates: the base rectangle is laid out in base-resolution units
// ("ResBaseX" x "ResBaseY"); SetScale turns it into the screen rectangle in
// window pixels.
//
// Modal windows are kept on a stack: the top is the current modal window, and
// when one hides or is destroyed the top remaining one becomes current again.
// A window destroyed while an event is dispatched or the tree updates (a box
// that closes itself from its own button's notification) leaves the tree at
// once but is deleted only when that dispatch or update has returned, so the
// code still running in it stays valid.
//
// Labels: a window's name is looked up in the owner's string table when it
// is shown (GetLabel); a name set with SetLiteralName (a path, a text already
// translated) is shown as it stands.
#include "core/CList.h"
#include "core/CObject.h"
#include "core/CStr.h"

#include <vector>

class IWndApplication;
class CInputEvent;

struct CWndRect {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
};

class CWnd : public CObject {
    DECLARE_CLASS()
public:
    // Flag bits.
    enum {
        kFlagDraggable = 0x01, // button 0 captures the mouse and drags the window
        kFlagShown = 0x02,
        kFlagKeepOrder = 0x04, // pressing a non-modal child does not raise it
        kFlagTabStop = 0x10,
        kFlagModal = 0x20,
    };
    // HitTest answers.
    enum { kHitOutside = 1, kHitInside = 2 };

    CWnd();
    // Deletes every descendant, leaves the parent's child list and clears the
    // focus, capture and modal references to this window.
    ~CWnd() override;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    // --- Virtual operations, in slot order ----------------------------------

    // Called when a GUI script created the window (a dialog: once all its
    // children exist). Base: nothing.
    virtual void OnCreate() {}
    // Moves the base rectangle (base units) and every child's; the screen
    // rectangle follows at the next SetScale.
    virtual void Move(float fDx, float fDy);
    // Updates every child (shown or not) from the head; the first 0 stops the
    // walk and answers 0.
    virtual int Update(double fDt);
    // Draws the shown children from the tail to the head; subclasses draw
    // themselves first and then call the base. Answers 1.
    virtual int Draw(IWndApplication* pApplication);
    // After SetScale recomputed the screen rectangle. Base: nothing.
    virtual void OnScale(float fScaleX, float fScaleY) { (void)fScaleX, (void)fScaleY; }
    // 1 for windows that take typed text (edit fields).
    virtual int WantsTextInput() { return 0; }
    virtual void OnMouse(const CInputEvent& event) { (void)event; }
    virtual void OnKey(const CInputEvent& event) { (void)event; }
    // kHitInside when the point (window pixels) lies in the screen rectangle,
    // edges included; else kHitOutside.
    virtual int HitTest(int nX, int nY);
    // A child reports to its parent. Base: nothing.
    virtual void OnNotify(int nId, int nCode) { (void)nId, (void)nCode; }
    // 1 for windows whose own key handling steps the focus on Tab; the common
    // key step then leaves Tab to them (else the focus would step twice).
    virtual int HandlesTabKey() const { return 0; }
    // Escape pressed on this window or on one of its descendants: a window
    // that answers it (a question box takes its cancel button) returns 1 and
    // the focused control does not see the key. Base: 0, asked further up.
    virtual int OnEscape() { return 0; }

    // --- Placement and naming ------------------------------------------------

    CWnd* SetScreenRect(int nLeft, int nTop, int nRight, int nBottom);
    CWnd* SetBaseRect(float fLeft, float fTop, float fRight, float fBottom);
    // A name that is looked up in the string table when shown.
    CWnd* SetName(const char* pszName);
    // A name shown literally (paths, texts already looked up).
    CWnd* SetLiteralName(const char* pszName);
    CWnd* SetId(int nId);
    CWnd* SetParent(CWnd* pParent);
    // Sets the owner of this window and every descendant.
    CWnd* SetOwner(IWndApplication* pOwner);
    int GetId() const { return m_nId; }
    CWnd* GetParent() const { return m_pParent; }
    IWndApplication* GetOwner() const { return m_pOwner; }
    const char* GetName() const { return m_name.GetText(); }
    int IsNameLiteral() const { return m_bLiteralName; }
    // What the window shows for its name: the owner's string-table text for
    // it, or the name itself when it is literal, no table answers or there
    // is no owner.
    const char* GetLabel() const;
    // The owner's string-table text for a key, or the key itself when no
    // table answers or there is no owner.
    const char* LookUpText(const char* pszKey) const;
    const CWndRect& GetScreenRect() const { return m_screenRect; }
    const CWndRect& GetBaseRect() const { return m_baseRect; }
    unsigned int GetFlags() const { return m_nFlags; }
    int IsShown() const { return (m_nFlags & kFlagShown) != 0; }
    int IsTabStop() const { return (m_nFlags & kFlagTabStop) != 0; }
    int IsModal() const { return (m_nFlags & kFlagModal) != 0; }
    int IsDraggable() const { return (m_nFlags & kFlagDraggable) != 0; }
    int HasFocus() const { return s_pFocusWindow == this; }
    int GetActive() const { return m_nActive; }
    int GetCursorShape() const { return m_nCursorShape; }
    void SetCursorShape(int nShape) { m_nCursorShape = nShape; }

    // --- Tree ------------------------------------------------------------------

    // Appends the child (which this window then owns) with the given id.
    void AddChild(CWnd* pChild, int nId);
    // AddChild with the id after the last child id.
    void AddChildNextId(CWnd* pChild);
    // First direct child with the id, or null.
    CWnd* GetChild(int nId) const;
    // The child with the id when it is of the class the caller expects, else
    // null (a script may give an id to a window of another class).
    template <typename T> T* GetChildAs(int nId) const { return dynamic_cast<T*>(GetChild(nId)); }
    // Unlinks the node at a valid position of this window's child list (the
    // child is not deleted; the caller takes it over).
    void RemoveChild(const CListPos<CWnd*>& pos);
    // Moves the child to the head (top), unless the child is null or this
    // window keeps its order and the child is not modal.
    void BringToFront(CWnd* pChild);
    // BringToFront of this window and then of each ancestor, up to the root.
    void RaiseToTop();
    const CList<CWnd*>& GetChildren() const { return m_children; }
    int GetChildCount() const { return m_children.GetCount(); }
    // Leaves the parent, ends the modal state of every modal window of the
    // subtree, clears focus and capture inside the subtree and deletes the
    // window with its descendants: at once, or, while an event is dispatched
    // or the tree updates, as soon as that has returned. A second Destroy
    // of the same window does nothing.
    void Destroy();
    int IsDestroyed() const { return m_bDestroyed; }
    // Calls the parent's OnNotify with this window's id and the code.
    void NotifyParent(int nCode);

    // --- Routing and frame ---------------------------------------------------

    // Routes an event from the root (capture, focus or window under the cursor).
    void DispatchEvent(const CInputEvent& event);
    // The topmost shown window (depth first) under the owner's cursor that may
    // be hit now; null when none.
    CWnd* FindWindowAt(const CInputEvent& event);
    // Screen rectangle = base rectangle x scale, then OnScale, then the children.
    void SetScale(float fScaleX, float fScaleY);

    // --- Visibility, focus stepping, modality --------------------------------

    void Show();
    void Hide();
    void SetActive(int nValue, CWnd* pExcept, int bUpward);
    void FocusFirst();
    void FocusNext();
    void FocusPrev();

    // --- Program-wide state ----------------------------------------------------

    static CWnd* SetFocusWindow(CWnd* pWindow);
    static CWnd* GetFocusWindow() { return s_pFocusWindow; }
    static void SetCapture(CWnd* pWindow) { s_pCaptureWindow = pWindow; }
    static void ReleaseCapture() { s_pCaptureWindow = nullptr; }
    static CWnd* GetCaptureWindow() { return s_pCaptureWindow; }
    // Number of modal windows shown and not yet hidden or destroyed.
    static unsigned int GetModalDepth() { return static_cast<unsigned int>(s_modalStack.size()); }
    // The top of the modal stack, or null.
    static CWnd* GetModalWindow() { return s_modalStack.empty() ? nullptr : s_modalStack.back(); }
    // 1 while windows destroyed now are kept until the dispatch returns.
    static int IsDeferringDeletes() { return s_nDispatchDepth > 0; }
    // 1 when pWindow is this window or one of its descendants.
    int Contains(const CWnd* pWindow) const;

protected:
    void SetFlags(unsigned int nFlags) { m_nFlags = nFlags; }
    void AddFlags(unsigned int nFlags) { m_nFlags |= nFlags; }

private:
    void KeyStep(const CInputEvent& event);
    static int AnswerEscape(CWnd* pTarget, const CInputEvent& event);
    // Answers 0 when the event ends here (a move that may not drag).
    int MouseStep(const CInputEvent& event);
    // Enters a stretch of code in which Destroy defers its deletes; the last
    // leave deletes what was destroyed meanwhile.
    static void EnterDispatch() { ++s_nDispatchDepth; }
    static void LeaveDispatch();
    // Takes the windows of the subtree off the modal stack; 1 when one was on it.
    int LeaveModalStack();
    // After the modal stack shrank: the top becomes current and active, or,
    // when none is left, pLeaving's branch is made inactive again.
    static void ActivateModalTop(CWnd* pLeaving);
    void ForgetSubtreeReferences();
    int QualifiesForFocus() const { return IsShown() && IsTabStop(); }

    IWndApplication* m_pOwner = nullptr;
    CList<CWnd*> m_children;
    CWndRect m_screenRect;
    CWndRect m_baseRect;
    CStr m_name;
    int m_nId = 0;
    CWnd* m_pParent = nullptr;
    CListPos<CWnd*> m_listPos;
    unsigned int m_nFlags = 0;
    int m_nActive = 0;
    int m_nCursorShape = 0;
    int m_nLastChildId = 0;
    int m_bLiteralName = 0;
    int m_bDestroyed = 0;

    static CWnd* s_pFocusWindow;
    static CWnd* s_pCaptureWindow;
    static std::vector<CWnd*> s_modalStack;
    static int s_nDispatchDepth;
    static std::vector<CWnd*> s_pendingDeletes;
};

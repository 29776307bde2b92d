/*
 * Implements the window tree: each parent owns its children through a list, and each child keeps
 * its own node position so it can unlink itself in O(1). Placement, scaling, owner and activity
 * changes recurse down the tree, while input enters at the root's DispatchEvent and goes to the
 * capture window, the focus window or the window hit under the cursor. Focus, capture, the modal
 * stack, the dispatch depth and the pending-delete list are statics shared by every window.
 * Destroy unlinks at once but only deletes when no dispatch or update is running; LeaveDispatch
 * deletes the rest after the outermost one returns.
 */
#include "gui/CWnd.h"

#include "core/CStringTable.h"
#include "gui/IWndApplication.h"
#include "gui/SkinKeys.h"
#include "platform/CInputDevice.h"
#include "platform/CInputEvent.h"

#include <algorithm>

IMPLEMENT_CLASS(CWnd, CObject)

CWnd* CWnd::s_pFocusWindow = nullptr;
CWnd* CWnd::s_pCaptureWindow = nullptr;
std::vector<CWnd*> CWnd::s_modalStack;
int CWnd::s_nDispatchDepth = 0;
std::vector<CWnd*> CWnd::s_pendingDeletes;

namespace {

// Every type from kInputKeyDown through kInputImeResult counts as a key event, so the order of
// those constants decides routing; anything else goes the mouse way.
bool IsKeyEvent(int nType) { return nType >= kInputKeyDown && nType <= kInputImeResult; }
bool IsMoveEvent(int nType) { return nType == kInputMoveX || nType == kInputMoveY; }

void Step(CListPos<CWnd*>& pos, bool bForward)
{
    if (bForward)
        pos.Next();
    else
        pos.Prev();
}

// The first child behind pos in the direction that takes the focus (shown and
// a tab stop), wrapping around once through the whole list; null when none.
CWnd* FindFocusStep(const CList<CWnd*>& children, CListPos<CWnd*> pos, bool bForward)
{
    // The first pass starts one step past pos, so the current focus is reached only in the wrap
    // pass. Example, forward over A (tab stop), B (focus), C (hidden): C fails, the wrap reaches
    // A, so A is returned.
    for (Step(pos, bForward); pos.IsValid(); Step(pos, bForward)) {
        if (pos.Get()->IsShown() && pos.Get()->IsTabStop()) return pos.Get();
    }
    for (pos = bForward ? children.Begin() : children.Last(); pos.IsValid(); Step(pos, bForward)) {
        if (pos.Get()->IsShown() && pos.Get()->IsTabStop()) return pos.Get();
    }
    return nullptr;
}

// Moves the focus among the parent's children, from the focus window on.
void StepFocus(CWnd* pParent, bool bForward)
{
    const CList<CWnd*>& children = pParent->GetChildren();
    // With fewer than two children there is nothing to step to, and the focus stays as it is.
    if (children.GetCount() < 2) return;
    if (!CWnd::GetFocusWindow()) {
        pParent->FocusFirst();
        return;
    }
    CListPos<CWnd*> focus = children.Find(CWnd::GetFocusWindow());
    // When the focus window is not a direct child of pParent (a grandchild, say), Find fails and
    // the focus is cleared rather than stepped.
    CWnd::SetFocusWindow(focus.IsValid() ? FindFocusStep(children, focus, bForward) : nullptr);
}

} // namespace

CWnd::CWnd() { m_children.InitPreallocated(1, 1); }

CWnd::~CWnd()
{
    while (!m_children.IsEmpty()) {
        CWnd* pChild = m_children.GetHead();
        m_children.RemoveHead();
        // Detached first, so the child's own destructor finds no parent to unlink from and leaves
        // this list alone while it is being emptied.
        pChild->m_pParent = nullptr;
        pChild->m_listPos = CListPos<CWnd*>();
        delete pChild;
    }
    // Destroy already unlinked and invalidated m_listPos, so this only runs for a window deleted
    // directly while still in a tree.
    if (m_pParent && m_listPos.IsValid()) m_pParent->m_children.RemoveAt(m_listPos);
    m_pParent = nullptr;
    // Nothing may keep pointing at a deleted window. Only the stack entry is
    // dropped here: the rest of the tree may be half torn down, so no other
    // window is touched (Destroy and Hide restore activity).
    if (s_pFocusWindow == this) s_pFocusWindow = nullptr;
    if (s_pCaptureWindow == this) s_pCaptureWindow = nullptr;
    s_modalStack.erase(std::remove(s_modalStack.begin(), s_modalStack.end(), this), s_modalStack.end());
    // A child destroyed earlier and still pending is deleted here with its parent; dropping it
    // from the list keeps LeaveDispatch from deleting it a second time.
    s_pendingDeletes.erase(std::remove(s_pendingDeletes.begin(), s_pendingDeletes.end(), this),
                           s_pendingDeletes.end());
}

// --- Placement ---------------------------------------------------------------

CWnd* CWnd::SetScreenRect(int nLeft, int nTop, int nRight, int nBottom)
{
    // Written directly; the next SetScale overwrites it from the base rectangle.
    m_screenRect.left = static_cast<float>(nLeft);
    m_screenRect.top = static_cast<float>(nTop);
    m_screenRect.right = static_cast<float>(nRight);
    m_screenRect.bottom = static_cast<float>(nBottom);
    return this;
}

CWnd* CWnd::SetBaseRect(float fLeft, float fTop, float fRight, float fBottom)
{
    m_baseRect.left = fLeft;
    m_baseRect.top = fTop;
    m_baseRect.right = fRight;
    m_baseRect.bottom = fBottom;
    return this;
}

CWnd* CWnd::SetName(const char* pszName)
{
    m_name = pszName ? pszName : "";
    m_bLiteralName = 0;
    return this;
}

CWnd* CWnd::SetLiteralName(const char* pszName)
{
    // SetName clears the literal flag, so it must run before the flag is set.
    SetName(pszName);
    m_bLiteralName = 1;
    return this;
}

const char* CWnd::GetLabel() const
{
    // An empty name is returned as it is, without a lookup.
    if (m_bLiteralName || m_name.IsEmpty()) return m_name.GetText();
    return LookUpText(m_name.GetText());
}

const char* CWnd::LookUpText(const char* pszKey) const
{
    const CStringTable* pTable = m_pOwner ? m_pOwner->GetStringTable() : nullptr;
    const char* pszText = pTable && pszKey ? pTable->GetString(pszKey) : nullptr;
    return pszText ? pszText : pszKey;
}

CWnd* CWnd::SetId(int nId)
{
    m_nId = nId;
    return this;
}

CWnd* CWnd::SetParent(CWnd* pParent)
{
    // Only the pointer is set: the window is not put in the parent's child list and m_listPos
    // stays as it was, unlike AddChild.
    m_pParent = pParent;
    return this;
}

CWnd* CWnd::SetOwner(IWndApplication* pOwner)
{
    m_pOwner = pOwner;
    for (CWnd* pChild : m_children) pChild->SetOwner(pOwner);
    return this;
}

void CWnd::Move(float fDx, float fDy)
{
    m_baseRect.left += fDx;
    m_baseRect.right += fDx;
    m_baseRect.top += fDy;
    m_baseRect.bottom += fDy;
    for (CWnd* pChild : m_children) pChild->Move(fDx, fDy);
}

void CWnd::SetScale(float fScaleX, float fScaleY)
{
    // Each edge is the base edge times the scale, e.g. base left 100 at scale 1.25 gives screen
    // left 125.
    m_screenRect.left = m_baseRect.left * fScaleX;
    m_screenRect.right = m_baseRect.right * fScaleX;
    m_screenRect.top = m_baseRect.top * fScaleY;
    m_screenRect.bottom = m_baseRect.bottom * fScaleY;
    OnScale(fScaleX, fScaleY);
    for (CWnd* pChild : m_children) pChild->SetScale(fScaleX, fScaleY);
}

int CWnd::HitTest(int nX, int nY)
{
    const float fX = static_cast<float>(nX);
    const float fY = static_cast<float>(nY);
    // Edges count as inside: with left 10 and right 20, x = 20 still hits.
    if (fX < m_screenRect.left || fX > m_screenRect.right || fY < m_screenRect.top ||
        fY > m_screenRect.bottom) {
        return kHitOutside;
    }
    return kHitInside;
}

// --- Tree --------------------------------------------------------------------

void CWnd::AddChild(CWnd* pChild, int nId)
{
    if (!pChild || pChild == this) return;
    // Reparenting first unlinks the child from its old parent's list, so a window is never in two
    // lists.
    if (pChild->m_pParent && pChild->m_listPos.IsValid())
        pChild->m_pParent->m_children.RemoveAt(pChild->m_listPos);
    pChild->m_pParent = this;
    pChild->m_nId = nId;
    pChild->m_listPos = m_children.AddTail(pChild);
    // Records the last id given, not the largest: after ids 5 and then 2, AddChildNextId uses 3.
    m_nLastChildId = nId;
}

void CWnd::AddChildNextId(CWnd* pChild) { AddChild(pChild, m_nLastChildId + 1); }

CWnd* CWnd::GetChild(int nId) const
{
    for (CWnd* pChild : m_children) {
        // Searches direct children from the head, so with duplicate ids the topmost one wins.
        if (pChild->m_nId == nId) return pChild;
    }
    return nullptr;
}

void CWnd::RemoveChild(const CListPos<CWnd*>& pos)
{
    // A position from another window's list is ignored.
    if (!pos.IsValid() || pos.GetList() != &m_children) return;
    CWnd* pChild = pos.Get();
    m_children.RemoveAt(pos);
    // The node is free now: the child must never unlink it again.
    pChild->m_listPos = CListPos<CWnd*>();
}

void CWnd::BringToFront(CWnd* pChild)
{
    if (!pChild) return;
    if ((m_nFlags & kFlagKeepOrder) && !pChild->IsModal()) return;
    CListPos<CWnd*> pos = m_children.Find(pChild);
    if (!pos.IsValid()) return;
    m_children.RemoveAt(pos);
    // The child's stored position is updated to the new head node, so a later unlink frees the
    // right one.
    pChild->m_listPos = m_children.AddHead(pChild);
}

void CWnd::RaiseToTop()
{
    for (CWnd* pWindow = this; pWindow->m_pParent; pWindow = pWindow->m_pParent) {
        pWindow->m_pParent->BringToFront(pWindow);
    }
}

int CWnd::Contains(const CWnd* pWindow) const
{
    // Walks up the parents from pWindow, so this window itself also counts.
    for (; pWindow; pWindow = pWindow->m_pParent) {
        if (pWindow == this) return 1;
    }
    return 0;
}

void CWnd::NotifyParent(int nCode)
{
    if (m_pParent) m_pParent->OnNotify(m_nId, nCode);
}

void CWnd::Destroy()
{
    if (m_bDestroyed) return;
    m_bDestroyed = 1;
    // Kept because the parent is needed for reactivation after it has been unlinked.
    CWnd* pParent = m_pParent;
    if (m_pParent && m_listPos.IsValid()) m_pParent->RemoveChild(m_listPos);
    m_pParent = nullptr;
    // When no parent is left, this window itself is passed, so its own branch is made inactive if
    // no modal remains.
    if (LeaveModalStack()) {
        // As hiding a modal window does: the focus goes too.
        ActivateModalTop(pParent ? pParent : this);
        SetFocusWindow(nullptr);
    }
    // Cleared now because the window may stay alive on the pending list until the dispatch
    // returns.
    ForgetSubtreeReferences();
    if (s_nDispatchDepth > 0)
        s_pendingDeletes.push_back(this);
    else
        delete this;
}

void CWnd::ForgetSubtreeReferences()
{
    if (Contains(s_pFocusWindow)) s_pFocusWindow = nullptr;
    if (Contains(s_pCaptureWindow)) s_pCaptureWindow = nullptr;
}

int CWnd::LeaveModalStack()
{
    const size_t nBefore = s_modalStack.size();
    s_modalStack.erase(std::remove_if(s_modalStack.begin(), s_modalStack.end(),
                                      [this](CWnd* pModal) { return Contains(pModal); }),
                       s_modalStack.end());
    return s_modalStack.size() != nBefore;
}

void CWnd::ActivateModalTop(CWnd* pLeaving)
{
    if (CWnd* pTop = GetModalWindow()) {
        // Activates the top's subtree and, walking upward, makes every ancestor and their other
        // children inactive, so only the modal branch can be hit.
        pTop->SetActive(1, nullptr, 1);
        return;
    }
    // No modal window left: activity is not consulted while the depth is 0.
    if (pLeaving) pLeaving->SetActive(0, nullptr, 1);
}

void CWnd::LeaveDispatch()
{
    // Nested dispatches only count down; only the outermost leave deletes.
    if (--s_nDispatchDepth > 0) return;
    // One at a time from the list itself: a destructor that deletes another
    // waiting window takes it off the list, so nothing is deleted twice.
    while (!s_pendingDeletes.empty()) {
        CWnd* pWindow = s_pendingDeletes.back();
        s_pendingDeletes.pop_back();
        delete pWindow;
    }
}

// --- Routing -------------------------------------------------------------------

void CWnd::DispatchEvent(const CInputEvent& event)
{
    const bool bKey = IsKeyEvent(event.m_nType);
    // Capture overrides both key and mouse routing.
    CWnd* pTarget = s_pCaptureWindow;
    if (!pTarget) pTarget = bKey ? s_pFocusWindow : FindWindowAt(event);
    if (!pTarget) return;
    // Entered before any handler runs, so a handler that destroys pTarget only queues it and
    // pTarget stays valid to the end.
    EnterDispatch();
    if (bKey) {
        pTarget->KeyStep(event);
        // KeyStep runs first; OnKey is skipped when the target was destroyed meanwhile or an
        // ancestor answered Escape.
        if (!pTarget->m_bDestroyed && !AnswerEscape(pTarget, event)) pTarget->OnKey(event);
    } else {
        pTarget->MouseStep(event);
        // OnMouse runs after MouseStep whatever MouseStep answered, unless the target was
        // destroyed.
        if (!pTarget->m_bDestroyed) pTarget->OnMouse(event);
    }
    LeaveDispatch();
}

CWnd* CWnd::FindWindowAt(const CInputEvent& event)
{
    // Children are searched from the head before the window itself, so the deepest topmost window
    // under the cursor is found first.
    for (CWnd* pChild : m_children) {
        if (CWnd* pFound = pChild->FindWindowAt(event)) return pFound;
    }
    // While any modal window is up, only windows activated through the modal branch can be hit;
    // children were already searched above, so an active child of an inactive window still can.
    if (!s_modalStack.empty() && m_nActive == 0) return nullptr;
    if (!IsShown()) return nullptr;
    CInputDevice* pInput = m_pOwner ? m_pOwner->GetInputDevice() : nullptr;
    if (!pInput) return nullptr;
    int nX = 0, nY = 0;
    // The position comes from the input device, not from the event.
    pInput->GetMousePos(&nX, &nY);
    // Any answer other than kHitOutside counts as a hit, so an override may return other values.
    return HitTest(nX, nY) != kHitOutside ? this : nullptr;
}

// Escape goes to the nearest window around the target that answers it, so
// that a box closes whichever of its controls has the focus.
int CWnd::AnswerEscape(CWnd* pTarget, const CInputEvent& event)
{
    if (event.m_nType != kInputKeyDown || event.m_nParam != skinkeys::kEscape) return 0;
    // Walks from the target up to the root; the first window that answers ends the walk.
    for (CWnd* pWindow = pTarget; pWindow; pWindow = pWindow->m_pParent) {
        if (pWindow->OnEscape()) return 1;
    }
    return 0;
}

// The Tab key's own release steps the focus among the target's siblings,
// unless the target steps on Tab itself.
void CWnd::KeyStep(const CInputEvent& event)
{
    if (event.m_nType != kInputKeyUp || event.m_nParam != skinkeys::kTab) return;
    // The parent steps its children, so the focus moves among the target's siblings.
    if (!HandlesTabKey() && m_pParent) m_pParent->FocusNext();
}

// Raise and focus on a press, capture and drag for draggable windows, the
// cursor shape on moves. A move that may not drag ends the step early.
int CWnd::MouseStep(const CInputEvent& event)
{
    // For button events the parameter is the button; for moves it is the distance in pixels.
    const bool bButton0 = event.m_nParam == 0;
    if (event.m_nType == kInputButtonDown && bButton0) {
        RaiseToTop();
        SetFocusWindow(this);
    }
    if (IsDraggable()) {
        if (event.m_nType == kInputButtonDown && bButton0) SetCapture(this);
        if (event.m_nType == kInputButtonUp && bButton0) ReleaseCapture();
        if (IsMoveEvent(event.m_nType)) {
            CInputDevice* pInput = m_pOwner ? m_pOwner->GetInputDevice() : nullptr;
            // Dragging needs button 0 held, this window holding the capture and the owner allowing
            // drags.
            if (!pInput || !pInput->GetMouseButton(0) || s_pCaptureWindow != this ||
                !m_pOwner->AllowWindowDrag()) {
                return 0;
            }
            CScreenScale scale;
            m_pOwner->GetScreenScale(&scale);
            // Pixels become base units by dividing by the scale, then SetScale rebuilds the screen
            // rectangle: 10 pixels at scale 2 move the base 5 units and the screen 10 pixels. A
            // zero scale skips the move.
            const float fDistance = static_cast<float>(event.m_nParam);
            if (event.m_nType == kInputMoveX && scale.fScaleX != 0.0f) Move(fDistance / scale.fScaleX, 0.0f);
            if (event.m_nType == kInputMoveY && scale.fScaleY != 0.0f) Move(0.0f, fDistance / scale.fScaleY);
            SetScale(scale.fScaleX, scale.fScaleY);
        }
    }
    if (IsMoveEvent(event.m_nType) && m_pOwner) m_pOwner->SetCursorShape(m_nCursorShape);
    return 1;
}

// --- Frame ---------------------------------------------------------------------

int CWnd::Update(double fDt)
{
    if (s_pFocusWindow && m_pOwner && m_pOwner->GetInputDevice()) {
        // The IME follows the focus window every frame; each recursive Update repeats this.
        m_pOwner->GetInputDevice()->SetImeEnabled(s_pFocusWindow->WantsTextInput());
    }
    // A child may destroy windows while it updates: walk a copy of the list
    // and keep every window alive until the walk is over.
    EnterDispatch();
    std::vector<CWnd*> children;
    children.reserve(static_cast<size_t>(m_children.GetCount()));
    for (CWnd* pChild : m_children) children.push_back(pChild);
    int nResult = 1;
    for (CWnd* pChild : children) {
        // Skips children that were unlinked, moved to another parent or destroyed by an earlier
        // child's update.
        if (pChild->m_pParent != this || pChild->m_bDestroyed) continue;
        if (!pChild->Update(fDt)) {
            nResult = 0;
            // Later children are not updated this frame.
            break;
        }
    }
    LeaveDispatch();
    return nResult;
}

int CWnd::Draw(IWndApplication* pApplication)
{
    // Tail to head, so the head (topmost) is drawn last and ends up on top; a hidden child's whole
    // subtree is skipped.
    for (CListPos<CWnd*> pos = m_children.Last(); pos.IsValid(); pos.Prev()) {
        if (pos.Get()->IsShown()) pos.Get()->Draw(pApplication);
    }
    return 1;
}

// --- Visibility, modality, focus ----------------------------------------------

void CWnd::Show()
{
    // Every Show clears the focus, including the recursive Show of each child.
    SetFocusWindow(nullptr);
    m_nFlags |= kFlagShown;
    for (CWnd* pChild : m_children) pChild->Show();
    // A modal window already on the stack is shown already: no second entry.
    if (!IsModal() || std::find(s_modalStack.begin(), s_modalStack.end(), this) != s_modalStack.end()) return;
    s_modalStack.push_back(this);
    // BringToFront exempts modal windows from kFlagKeepOrder, so a modal window always comes to
    // the top of its parent.
    if (m_pParent) m_pParent->BringToFront(this);
    m_nActive = 1;
    if (m_pOwner) m_pOwner->SetCursorShape(0);
    SetActive(1, nullptr, 1);
}

void CWnd::Hide()
{
    // The cast is needed because the enum is int and ~ on it would be signed.
    m_nFlags &= ~static_cast<unsigned int>(kFlagShown);
    for (CWnd* pChild : m_children) pChild->Hide();
    if (IsModal()) {
        auto it = std::find(s_modalStack.begin(), s_modalStack.end(), this);
        if (it != s_modalStack.end()) {
            s_modalStack.erase(it);
            // A modal window that never reached the stack changes no activity.
            ActivateModalTop(this);
        }
    }
    SetFocusWindow(nullptr);
}

void CWnd::SetActive(int nValue, CWnd* pExcept, int bUpward)
{
    m_nActive = nValue;
    // The parent gets 0 with this window excepted, so every sibling branch goes inactive on each
    // level up to the root, while this branch keeps its value.
    if (bUpward && m_pParent) m_pParent->SetActive(0, this, bUpward);
    for (CWnd* pChild : m_children) {
        // Downward calls pass bUpward 0 so they never climb back up.
        if (pChild != pExcept) pChild->SetActive(nValue, nullptr, 0);
    }
}

CWnd* CWnd::SetFocusWindow(CWnd* pWindow)
{
    // Only the pointer changes; neither the old nor the new focus window is told.
    s_pFocusWindow = pWindow;
    return pWindow;
}

void CWnd::FocusFirst()
{
    // With no children the focus is left as it is.
    if (m_children.IsEmpty()) return;
    for (CWnd* pChild : m_children) {
        if (pChild->QualifiesForFocus()) {
            SetFocusWindow(pChild);
            return;
        }
    }
    SetFocusWindow(nullptr);
}

// Forward means toward the tail, away from the topmost child.
void CWnd::FocusNext() { StepFocus(this, true); }

void CWnd::FocusPrev() { StepFocus(this, false); }

/*
 * Keeps heap items in a list of raw pointers, with a top index and a selected position. Every
 * geometric question goes through WalkRows, which lays the rows out from the top index down the
 * window's screen rectangle. Hit tests and the draw walk both use it, so clicks and drawing agree
 * on the rows. Input handlers change the selection or the top index and notify the parent. Clear
 * deletes the items and also runs from the destructor, because the list itself only holds pointers
 * created in AddItem.
 */
#include "gui/CListBox.h"

#include "gui/IWndApplication.h"
#include "gui/SkinKeys.h"
#include "platform/CInputDevice.h"
#include "platform/CInputEvent.h"

IMPLEMENT_CLASS(CListBox, CWnd)

CListBox::CListBox() { m_items.InitPreallocated(kPreallocatedItems, 1); }

CListBox::~CListBox() { Clear(); }

// --- Rows ----------------------------------------------------------------------

// Rows are the items from the top index on, each a row height lower than the
// one before; the row whose bottom reaches the window's bottom is clipped to it
// and is the last one.
template <typename Visitor> int CListBox::WalkRows(Visitor visit) const
{
    const CWndRect& rect = GetScreenRect();
    // The bottom is cut to whole pixels in the same way as the row edges, so the clipping
    // comparison below works on equal terms.
    const int nWindowBottom = static_cast<int>(rect.bottom);
    CListBoxRow row;
    row.nLeft = static_cast<int>(rect.left);
    row.nRight = static_cast<int>(rect.right);
    row.nTop = static_cast<int>(rect.top);
    for (Pos pos = m_items.GetPosAt(m_nTopIndex); pos.IsValid(); pos.Next()) {
        row.nBottom = row.nTop + m_nRowHeight;
        // Example: top 100, bottom 150, row height 16 gives rows 100-116, 116-132 and 132-148,
        // then 148-164 clipped to 148-150 as the last row, 2 pixels high.
        const bool bLast = row.nBottom >= nWindowBottom;
        if (bLast) row.nBottom = nWindowBottom;
        if (!visit(pos, row)) return 0;
        if (bLast) break;
        row.nTop = row.nBottom;
    }
    return 1;
}

int CListBox::GetVisibleRowCount() const
{
    // In whole pixels, as the rows are laid out.
    const CWndRect& rect = GetScreenRect();
    const int nHeight = static_cast<int>(rect.bottom) - static_cast<int>(rect.top);
    // Example: a height of 50 with rows of 16 gives 3; the 2 pixels left over do not count. A
    // window with no height gives 0.
    return nHeight > 0 ? nHeight / m_nRowHeight : 0;
}

CListBox::Pos CListBox::FindRowAtCursor() const
{
    // With no owner or no input device, no row is under the cursor.
    CInputDevice* pInput = GetOwner() ? GetOwner()->GetInputDevice() : nullptr;
    if (!pInput) return Pos();
    int nX = 0, nY = 0;
    pInput->GetMousePos(&nX, &nY);
    Pos found;
    WalkRows([&](const Pos& pos, const CListBoxRow& row) {
        if (!row.Contains(nX, nY)) return 1;
        found = pos;
        // Answering 0 stops the walk at the first row that contains the point.
        return 0;
    });
    return found;
}

// --- Input ---------------------------------------------------------------------

void CListBox::OnMouse(const CInputEvent& event)
{
    const bool bLeft = event.m_nParam == skinkeys::kMouseLeft;
    if (event.m_nType == kInputButtonDown && bLeft) {
        // A click below every row leaves an invalid position, which clears the selection;
        // EnsureSelectionVisible then sees index -1 and leaves the top index alone.
        m_selection = FindRowAtCursor();
        // A click on the clipped last row scrolls it into full view.
        EnsureSelectionVisible();
        NotifyParent(kNotifyClick);
    } else if (event.m_nType == kInputDoubleClick && bLeft) {
        NotifyParent(kNotifyDoubleClick);
    } else if (event.m_nType == kInputMoveX || event.m_nType == kInputMoveY) {
        Pos pos = FindRowAtCursor();
        // The shape is set only while the pointer is over a row; moving off the rows keeps the
        // last shape.
        if (pos.IsValid() && GetOwner()) GetOwner()->SetCursorShape(pos.Get()->m_nCursor);
    } else if (event.m_nType == kInputWheel) {
        // Whole notches only; what a finer wheel sends in between is dropped.
        const int nRows = event.m_nParam / kWheelNotch * kWheelRows;
        for (int i = 0; i < (nRows < 0 ? -nRows : nRows); ++i) Scroll(nRows < 0);
    }
}

void CListBox::OnKey(const CInputEvent& event)
{
    // Only key-downs count; key repeats and releases of these keys do nothing here.
    if (event.m_nType != kInputKeyDown) return;
    if (event.m_nParam == skinkeys::kReturn) NotifyParent(kNotifyReturn);
    if (event.m_nParam == skinkeys::kDelete) NotifyParent(kNotifyDelete);
    if (event.m_nParam == skinkeys::kPageUp || event.m_nParam == skinkeys::kPageDown)
        ScrollPage(event.m_nParam == skinkeys::kPageDown);
}

// --- Items -----------------------------------------------------------------------

CListBox::Pos CListBox::AddItem(const Pos& after, const char* pszText, intptr_t nData, int nCursor)
{
    CListBoxItem* pItem = new CListBoxItem();
    // A null text is stored as an empty one.
    pItem->m_text = pszText ? pszText : "";
    pItem->m_nData = nData;
    pItem->m_nCursor = nCursor;
    // A position of another list counts as none: the item goes to the tail.
    const bool bOurs = after.IsValid() && after.GetList() == &m_items;
    return m_items.Insert(pItem, bOurs ? after : m_items.Last(), 1);
}

void CListBox::Clear()
{
    while (!m_items.IsEmpty()) {
        // The head is read before it is removed so that it can still be deleted.
        CListBoxItem* pItem = m_items.GetHead();
        m_items.RemoveHead();
        delete pItem;
    }
    m_nTopIndex = 0;
    // The top index and selection pointed into the deleted items, so both are reset.
    m_selection = Pos();
}

CListBox::Pos CListBox::FindItemByData(const Pos& start, intptr_t nData) const
{
    // The search includes the start position itself; to find the next match, pass the position
    // after the last match.
    Pos pos = start.IsValid() && start.GetList() == &m_items ? start : m_items.Begin();
    for (; pos.IsValid(); pos.Next()) {
        if (pos.Get()->m_nData == nData) return pos;
    }
    return Pos();
}

intptr_t CListBox::GetItemData(const Pos& pos) const
{
    return pos.IsValid() && pos.GetList() == &m_items ? pos.Get()->m_nData : 0;
}

const char* CListBox::GetItemText(const Pos& pos) const
{
    return pos.IsValid() && pos.GetList() == &m_items ? pos.Get()->m_text.GetText() : "";
}

void CListBox::SetTopIndex(int nIndex)
{
    // On an empty list nLast is -1, so any index clamps to 0.
    const int nLast = m_items.GetCount() - 1;
    if (nIndex > nLast) nIndex = nLast;
    m_nTopIndex = nIndex > 0 ? nIndex : 0;
}

// --- Selection -------------------------------------------------------------------

void CListBox::SetSelection(const Pos& pos)
{
    // A position from another list clears the selection instead of being kept.
    m_selection = pos.IsValid() && pos.GetList() == &m_items ? pos : Pos();
}

void CListBox::SelectFirst()
{
    // On an empty list the current selection is left unchanged.
    if (!m_items.IsEmpty()) m_selection = m_items.Begin();
}

CListBoxItem* CListBox::GetSelectedItem() const
{
    return m_selection.IsValid() ? m_selection.Get() : nullptr;
}

int CListBox::GetSelectedIndex() const
{
    int nIndex = 0;
    // The index is found by walking from the head and comparing positions, so an invalid selection
    // matches nothing and gives -1.
    for (Pos pos = m_items.Begin(); pos.IsValid(); pos.Next(), ++nIndex) {
        if (pos == m_selection) return nIndex;
    }
    return -1;
}

// --- Scrolling -------------------------------------------------------------------

int CListBox::Scroll(int bDown)
{
    const int nCount = m_items.GetCount();
    if (!bDown) {
        if (m_nTopIndex <= 0) return 0;
        --m_nTopIndex;
        return 1;
    }
    // Scrolling down stops once the items from the top onward all fit, or the top is the last
    // item. Example: with 10 items and 4 full rows, the top can reach 6 but no further.
    if (GetVisibleRowCount() >= nCount - m_nTopIndex || m_nTopIndex >= nCount - 1) return 0;
    ++m_nTopIndex;
    return 1;
}

int CListBox::ScrollPage(int bDown)
{
    // Example: 5 full rows scroll 4 steps; with 1 or 0 full rows the page is still 1 step.
    const int nRows = GetVisibleRowCount() > 1 ? GetVisibleRowCount() - 1 : 1;
    int bMoved = 0;
    // Each step checks its own bound, so a page stops at either end; the OR reports 1 if any step
    // moved.
    for (int i = 0; i < nRows; ++i) bMoved |= Scroll(bDown);
    return bMoved;
}

// The selection must end in a fully drawn row: above the rows shown it
// becomes the top row; below them it becomes the last full row.
void CListBox::EnsureSelectionVisible()
{
    const int nSelected = GetSelectedIndex();
    if (nSelected < 0) return;
    const int nFullRows = GetVisibleRowCount();
    // If the window cannot show one full row, the selection simply becomes the top row.
    if (nSelected < m_nTopIndex || nFullRows <= 0) {
        m_nTopIndex = nSelected;
        return;
    }
    if (nSelected < m_nTopIndex + nFullRows) return;
    // Example: 4 full rows, top 0, selected index 5 gives top 2, so rows 2 to 5 are shown, with
    // the selection last.
    m_nTopIndex = nSelected - nFullRows + 1;
}

int CListBox::DrawItems(CRenderDevice* pDevice)
{
    return WalkRows([&](const Pos& pos, const CListBoxRow& row) {
        // Answering 1 skips the clipped row without ending the walk, which stops there anyway.
        if (row.GetHeight() < m_nRowHeight) return 1; // the clipped last row is not drawn
        return DrawItem(pDevice, *pos.Get(), row, pos == m_selection ? 1 : 0);
    });
}

int CListBox::DrawItem(CRenderDevice* pDevice, const CListBoxItem& item, const CListBoxRow& row,
                       int bSelected)
{
    (void)pDevice, (void)item, (void)row, (void)bSelected;
    // The base draws nothing but answers 1, so the walk goes on through every row.
    return 1;
}

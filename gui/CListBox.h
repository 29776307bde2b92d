#pragma once
// The list: rows of items from the top index on, each row kRowHeight window
// pixels high (SetRowHeight), a row clipped by the window's bottom being the
// last one considered. Behaviour only: subclasses draw each row in DrawItem,
// called by DrawItems for every fully visible row.
//
// An item holds its text, the caller's data (an index or other integer, as
// wide as a pointer) and the cursor shape shown while the pointer is over it.
// Texts are shown as given (they are not looked up in the string table).
//
// The selection is a position in the item list (invalid: none). A click
// selects the row under the cursor; a click on the clipped last row selects
// it and scrolls it into full view, so the selection is always in a drawn row.
//
// Notifications to the parent: kNotifyClick (button 0 pressed, after the
// selection was updated, also when no row was hit), kNotifyDoubleClick,
// kNotifyReturn and kNotifyDelete (key down of Return and Delete).
//
// Scrolling: the mouse wheel moves the rows kWheelRows per notch (120 units,
// away from the player scrolls up); Page Up and Page Down move by a page.
#include "core/CStr.h"
#include "gui/CWnd.h"

#include <cstdint>

class CRenderDevice;

struct CListBoxItem {
    CStr m_text;
    intptr_t m_nData = 0;
    int m_nCursor = 0;
    // Marked rows stand out (an experiment already solved).
    int m_bMarked = 0;
};

// A row's rectangle in whole window pixels; a point is inside when
// left <= x < right and top <= y < bottom.
struct CListBoxRow {
    int nLeft = 0;
    int nTop = 0;
    int nRight = 0;
    int nBottom = 0;
    int Contains(int nX, int nY) const { return nX >= nLeft && nX < nRight && nY >= nTop && nY < nBottom; }
    int GetHeight() const { return nBottom - nTop; }
};

class CListBox : public CWnd {
    DECLARE_CLASS()
public:
    typedef CListPos<CListBoxItem*> Pos;

    enum {
        kNotifyClick = 5,
        kNotifyDoubleClick = 7,
        kNotifyReturn = 10,
        kNotifyDelete = 14,
    };
    static constexpr int kDefaultRowHeight = 16;
    static constexpr int kWheelNotch = 120;
    static constexpr int kWheelRows = 3;
    static constexpr int kPreallocatedItems = 64;

    CListBox();
    ~CListBox() override;

    void OnMouse(const CInputEvent& event) override;
    void OnKey(const CInputEvent& event) override;
    // Draws one row; the base draws nothing and answers 1 (0 ends the walk).
    virtual int DrawItem(CRenderDevice* pDevice, const CListBoxItem& item, const CListBoxRow& row,
                         int bSelected);

    // Inserts after a valid position of this list, else at the tail; answers
    // the new item's position.
    Pos AddItem(const Pos& after, const char* pszText, intptr_t nData, int nCursor);
    // Deletes every item; top index 0, no selection.
    void Clear();
    // The first item from pStart (from the head when pStart is invalid) whose
    // data equals nData; invalid when none.
    Pos FindItemByData(const Pos& start, intptr_t nData) const;
    // Data and text of a valid position (0 and "" otherwise).
    intptr_t GetItemData(const Pos& pos) const;
    const char* GetItemText(const Pos& pos) const;
    int GetCount() const { return m_items.GetCount(); }
    int GetTopIndex() const { return m_nTopIndex; }
    // Sets the first visible row (clamped to the items).
    void SetTopIndex(int nIndex);
    const CList<CListBoxItem*>& GetItems() const { return m_items; }

    Pos GetSelection() const { return m_selection; }
    // A position of this list, or an invalid one for no selection.
    void SetSelection(const Pos& pos);
    void SelectFirst();
    // The selected item; null when nothing is selected.
    CListBoxItem* GetSelectedItem() const;
    // Index of the selection in the list; -1 when none.
    int GetSelectedIndex() const;

    // One row down (bDown) or up; 1 when the list moved.
    int Scroll(int bDown);
    // Scrolls by a page (the full rows shown, less one kept for orientation,
    // at least one row); answers 1 when the list moved.
    int ScrollPage(int bDown);
    // Moves the top index so that the selection lies in a fully drawn row.
    void EnsureSelectionVisible();
    // The row walk for a subclass's draw: DrawItem per fully visible row;
    // 0 when a DrawItem answered 0, else 1.
    int DrawItems(CRenderDevice* pDevice);

    int GetRowHeight() const { return m_nRowHeight; }
    void SetRowHeight(int nHeight) { m_nRowHeight = nHeight > 0 ? nHeight : 1; }
    // Rows that fit whole into the window's height.
    int GetVisibleRowCount() const;

private:
    // Calls visit(position, row rectangle) for each row from the top index
    // until it answers 0 or the clipped last row was visited; answers 0 when
    // the visitor stopped the walk.
    template <typename Visitor> int WalkRows(Visitor visit) const;
    // The item under the cursor, or an invalid position.
    Pos FindRowAtCursor() const;

    int m_nTopIndex = 0;
    Pos m_selection;
    CList<CListBoxItem*> m_items;
    int m_nRowHeight = kDefaultRowHeight;
};

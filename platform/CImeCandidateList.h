#pragma once
// The IME's candidate list as the text-input windows show it: one page of up
// to 9 candidates out of the input method's whole list.
//
// Platforms without candidate notifications (SDL) leave it empty.

class CImeCandidateList {
public:
    enum {
        kMaxEntries = 32,  // slots for candidates
        kEntryLength = 32, // UTF-16 units per slot, terminator included
        kPageSize = 9,     // candidates shown per page
    };

    CImeCandidateList();

    // Empties every slot and zeroes count, selections and page.
    void Clear();
    // Copies pText into slot nIndex (cut at 31 units, zero-terminated). 0 for
    // an index outside 0..31 or a null text, else 1. Count is not touched.
    int SetEntry(int nIndex, const char16_t* pText);
    // The zero-terminated text of slot nIndex; null outside 0..31.
    const char16_t* GetEntry(int nIndex) const;

    int GetCount() const { return m_nCount; }
    // Number of filled slots, clamped to 0..kPageSize.
    void SetCount(int nCount);
    int GetSelection() const { return m_nSelection; }
    void SetSelection(int nSelection) { m_nSelection = nSelection; }
    int GetPageIndex() const { return m_nPageIndex; }
    void SetPageIndex(int nPageIndex) { m_nPageIndex = nPageIndex; }
    int GetTotalSelection() const { return m_nTotalSelection; }
    void SetTotalSelection(int nSelection) { m_nTotalSelection = nSelection; }

private:
    char16_t m_aEntries[kMaxEntries][kEntryLength];
    int m_nCount = 0;          // entries filled on the shown page (at most 9)
    int m_nSelection = 0;      // selection within the shown page
    int m_nPageIndex = 0;      // page shown (page size 9)
    int m_nTotalSelection = 0; // selection over the whole list
};

#pragma once
// The buffer between a platform's input events and the input device's frame:
// entries in the shape of buffered device data (an offset naming the key or
// mouse object, and its data), read at most kReadSize at a time per frame.
//
// A full buffer never loses a key or button transition: on a mouse ring, the
// movement entries between two transitions are merged into one entry per
// axis; what still does not fit waits for the next frame. Only beyond
// kBacklogLimit unread entries is a new entry refused.
#include <cstddef>
#include <deque>

struct SInputEntry {
    int m_nOffset = 0; // keyboard: scan code; mouse: 0 x, 4 y, 8 wheel, 12..15 buttons
    int m_nData = 0;   // keys and buttons: 0x80 down, 0 up; axes: signed distance
    int m_nChar = 0;   // keyboard: the character the key down typed (0 none)
};

class CInputDeviceRing {
public:
    enum {
        kReadSize = 8,
        kBacklogLimit = 256,
        kMouseX = 0,
        kMouseY = 4,
        kMouseWheel = 8,
        kMouseButton0 = 12,
    };

    // bMouse: entries at offsets 0, 4 and 8 are axes that may be merged.
    explicit CInputDeviceRing(int bMouse);

    // Appends the entry; merges movement when more than kReadSize entries
    // wait. 0 when the entry was refused (backlog full), else 1.
    int Push(const SInputEntry& entry);
    // Moves up to nMax (at most kReadSize) of the oldest entries into pOut;
    // answers how many.
    int Read(SInputEntry* pOut, int nMax);
    // Gives the newest key down still waiting its character, unless it has
    // one already. 1 when the character was attached.
    int AttachCharacter(int nChar);
    void Clear();
    int GetCount() const { return static_cast<int>(m_entries.size()); }
    // Entries refused since construction.
    int GetRefusedCount() const { return m_nRefused; }
    const SInputEntry& GetAt(int nIndex) const { return m_entries[static_cast<std::size_t>(nIndex)]; }

private:
    int IsAxis(const SInputEntry& entry) const;
    void MergeMotion();

    std::deque<SInputEntry> m_entries;
    int m_bMouse;
    int m_nRefused = 0;
};

/*
 * Implements the buffer as a deque with the oldest entry at the front. Push appends and, on a
 * mouse ring, merges movement whenever the queue reaches kReadSize, refusing only once
 * kBacklogLimit entries wait. Read drains the oldest entries in batches of at most kReadSize.
 * AttachCharacter writes a typed character onto the newest waiting key down.
 */
#include "platform/CInputDeviceRing.h"

CInputDeviceRing::CInputDeviceRing(int bMouse) : m_bMouse(bMouse ? 1 : 0) {}

int CInputDeviceRing::IsAxis(const SInputEntry& entry) const
{
    return m_bMouse &&
           (entry.m_nOffset == kMouseX || entry.m_nOffset == kMouseY || entry.m_nOffset == kMouseWheel);
}

int CInputDeviceRing::Push(const SInputEntry& entry)
{
    // Merging before the limit check lets a backlog made of movement shrink, so a new entry is
    // refused only when merging cannot make room.
    if (static_cast<int>(m_entries.size()) >= kReadSize) MergeMotion();
    if (static_cast<int>(m_entries.size()) >= kBacklogLimit) {
        ++m_nRefused;
        return 0;
    }
    m_entries.push_back(entry);
    if (static_cast<int>(m_entries.size()) > kReadSize) MergeMotion();
    return 1;
}

// Every run of axis entries between two transitions becomes at most one entry
// per axis (in the order the axes first appear in the run); an axis whose
// movement sums to zero disappears. Transitions keep their order and place.
void CInputDeviceRing::MergeMotion()
{
    if (!m_bMouse) return;
    std::deque<SInputEntry> merged;
    SInputEntry run[3];
    int nRun = 0;
    auto flush = [&]() {
        for (int i = 0; i < nRun; ++i) {
            if (run[i].m_nData != 0) merged.push_back(run[i]);
        }
        nRun = 0;
    };
    for (const SInputEntry& entry : m_entries) {
        if (!IsAxis(entry)) {
            flush();
            merged.push_back(entry);
            continue;
        }
        int i = 0;
        while (i < nRun && run[i].m_nOffset != entry.m_nOffset) ++i;
        if (i == nRun) {
            run[nRun++] = entry;
        } else {
            // Example: x+3, y+1, x-3, then a button down gives run x 0 and y 1; the flush drops x,
            // so y+1 and then the button remain.
            run[i].m_nData += entry.m_nData;
        }
    }
    flush();
    m_entries.swap(merged);
}

int CInputDeviceRing::Read(SInputEntry* pOut, int nMax)
{
    if (!pOut || nMax <= 0) return 0;
    // Caps the request at kReadSize, so a frame reads at most 8 entries however large pOut is.
    if (nMax > kReadSize) nMax = kReadSize;
    int n = 0;
    while (n < nMax && !m_entries.empty()) {
        pOut[n++] = m_entries.front();
        m_entries.pop_front();
    }
    return n;
}

int CInputDeviceRing::AttachCharacter(int nChar)
{
    if (m_bMouse) return 0;
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it) {
        // Key ups are skipped. The newest key down decides alone: if it already has a character,
        // older key downs are not tried.
        if (!(it->m_nData & 0x80)) continue;
        if (it->m_nChar != 0) return 0;
        it->m_nChar = nChar;
        return 1;
    }
    return 0;
}

void CInputDeviceRing::Clear() { m_entries.clear(); }

/*
 * Keeps 32 fixed-size UTF-16 candidate slots plus page counters; texts are cut to fit a slot.
 */
#include "platform/CImeCandidateList.h"

#include <cstring>

CImeCandidateList::CImeCandidateList() { Clear(); }

void CImeCandidateList::Clear()
{
    std::memset(m_aEntries, 0, sizeof(m_aEntries));
    m_nCount = 0;
    m_nSelection = 0;
    m_nPageIndex = 0;
    m_nTotalSelection = 0;
}

int CImeCandidateList::SetEntry(int nIndex, const char16_t* pText)
{
    if (nIndex < 0 || nIndex >= kMaxEntries || !pText) return 0;
    char16_t* pEntry = m_aEntries[nIndex];
    int i = 0;
    for (; i < kEntryLength - 1 && pText[i]; ++i) pEntry[i] = pText[i];
    // The rest of the slot is zeroed, so a shorter text leaves nothing of the one before.
    for (; i < kEntryLength; ++i) pEntry[i] = 0;
    return 1;
}

const char16_t* CImeCandidateList::GetEntry(int nIndex) const
{
    if (nIndex < 0 || nIndex >= kMaxEntries) return nullptr;
    return m_aEntries[nIndex];
}

void CImeCandidateList::SetCount(int nCount)
{
    // SetCount(12) keeps 9 and SetCount(-1) keeps 0.
    m_nCount = nCount < 0 ? 0 : (nCount > kPageSize ? kPageSize : nCount);
}

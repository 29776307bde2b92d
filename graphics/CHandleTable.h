#pragma once
// The render devices' resource tables: entries addressed by handles that are
// the entry's index plus one (0 meaning none), with released indices reused
// first from a free list. TEntry is a plain record with an int bInUse that the
// table sets while its handle is given out; every other field is the user's.
#include <cstddef>
#include <vector>

template <typename TEntry> class CHandleTable {
public:
    // A fresh entry (value-initialised, in use) and its handle.
    int Reserve(TEntry** ppEntry)
    {
        int nIndex;
        if (!m_aFree.empty()) {
            nIndex = m_aFree.back();
            m_aFree.pop_back();
        } else {
            nIndex = static_cast<int>(m_aEntries.size());
            m_aEntries.emplace_back();
        }
        TEntry& entry = m_aEntries[static_cast<size_t>(nIndex)];
        entry = TEntry();
        entry.bInUse = 1;
        if (ppEntry) *ppEntry = &entry;
        return nIndex + 1;
    }

    // The entry of a handle in use, or null.
    TEntry* Find(int nHandle)
    {
        if (nHandle <= 0 || nHandle > static_cast<int>(m_aEntries.size())) return nullptr;
        TEntry& entry = m_aEntries[static_cast<size_t>(nHandle - 1)];
        return entry.bInUse ? &entry : nullptr;
    }
    const TEntry* Find(int nHandle) const { return const_cast<CHandleTable*>(this)->Find(nHandle); }

    // Clears the entry and puts its index on the free list; 0 for a handle not in use.
    int Free(int nHandle)
    {
        TEntry* pEntry = Find(nHandle);
        if (!pEntry) return 0;
        *pEntry = TEntry();
        m_aFree.push_back(nHandle - 1);
        return 1;
    }

    // Forgets every entry (the caller has released what they hold).
    void Clear()
    {
        m_aEntries.clear();
        m_aFree.clear();
    }

    // Every entry, in use or not; entry i has handle i + 1.
    std::vector<TEntry>& Entries() { return m_aEntries; }
    const std::vector<TEntry>& Entries() const { return m_aEntries; }
    int CountInUse() const
    {
        int n = 0;
        for (const TEntry& entry : m_aEntries) n += entry.bInUse ? 1 : 0;
        return n;
    }

private:
    std::vector<TEntry> m_aEntries;
    std::vector<int> m_aFree;
};

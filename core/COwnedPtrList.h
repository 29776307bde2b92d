#pragma once
// A list of pointers that owns what they point at: removing through the owner
// and destroying the owner deletes the elements.
#include "core/CList.h"

template <typename T> class COwnedPtrList {
public:
    // nPreallocated nodes are allocated up front; later nodes come one per block.
    explicit COwnedPtrList(int nPreallocated = 20) { m_list.InitPreallocated(nPreallocated, 1); }
    virtual ~COwnedPtrList() { DeleteAll(); }
    COwnedPtrList(const COwnedPtrList&) = delete;
    COwnedPtrList& operator=(const COwnedPtrList&) = delete;

    CListPos<T*> Add(T* pElement) { return m_list.AddTail(pElement); }
    // Deletes the element at pos and unlinks it; a position of another list
    // does nothing (its element is not ours to delete).
    void DeleteAt(const CListPos<T*>& pos)
    {
        if (!pos.IsValid() || pos.GetList() != &m_list) return;
        T* pElement = pos.Get();
        m_list.RemoveAt(pos);
        delete pElement;
    }
    // Hands the element back to the caller without deleting it.
    T* Detach(T* pElement) { return m_list.Remove(pElement) ? pElement : nullptr; }
    void DeleteAll()
    {
        while (!m_list.IsEmpty()) {
            T* pElement = m_list.GetHead();
            m_list.RemoveHead();
            delete pElement;
        }
    }
    CList<T*>& GetList() { return m_list; }
    const CList<T*>& GetList() const { return m_list; }
    int GetCount() const { return m_list.GetCount(); }
    typename CList<T*>::Iterator begin() const { return m_list.begin(); }
    typename CList<T*>::Iterator end() const { return m_list.end(); }

private:
    CList<T*> m_list;
};

#pragma once
// The engine's growable array of plain values: count, capacity and a grow step.
#include <cstdlib>
#include <cstring>
#include <type_traits>

template <typename T> class CArray {
    static_assert(std::is_trivially_copyable<T>::value, "array elements are plain values");

public:
    CArray() = default;
    explicit CArray(int nGrowStep) : m_nGrowStep(nGrowStep) {}
    ~CArray() { RemoveAll(); }
    CArray(const CArray&) = delete;
    CArray& operator=(const CArray&) = delete;

    // Adds n zeroed elements; answers the index of the first one.
    int Extend(int n)
    {
        int nFirst = m_nCount;
        if (n <= 0) return nFirst;
        m_nCount += n;
        if (m_nCount > m_nCapacity) {
            m_nCapacity = m_nCount + m_nGrowStep;
            T* pNew = static_cast<T*>(std::calloc(static_cast<size_t>(m_nCapacity), sizeof(T)));
            if (m_pData) {
                std::memcpy(pNew, m_pData, sizeof(T) * static_cast<size_t>(nFirst));
                std::free(m_pData);
            }
            m_pData = pNew;
        } else {
            std::memset(m_pData + nFirst, 0, sizeof(T) * static_cast<size_t>(n));
        }
        return nFirst;
    }
    int Add(const T& value)
    {
        int n = Extend(1);
        m_pData[n] = value;
        return n;
    }
    // No bound check: the caller keeps i below the count.
    T* GetAt(int i) const { return m_pData + i; }
    T& operator[](int i) const { return m_pData[i]; }
    int GetCount() const { return m_nCount; }
    int GetCapacity() const { return m_nCapacity; }
    void SetGrowStep(int nGrowStep) { m_nGrowStep = nGrowStep; }
    void RemoveAll()
    {
        std::free(m_pData);
        m_pData = nullptr;
        m_nCount = m_nCapacity = 0;
    }
    // Index 0, or -1 when empty.
    int Begin() const { return m_nCount > 0 ? 0 : -1; }
    T* begin() const { return m_pData; }
    T* end() const { return m_pData + m_nCount; }

private:
    int m_nCount = 0;
    int m_nCapacity = 0;
    int m_nGrowStep = 0;
    T* m_pData = nullptr;
};

// A position in an array: the array and an index, -1 being the end position.
// Walks an array as CListPos walks a list: for (CArrayPos<T> pos(&a, a.Begin());
// pos.IsValid(); pos.Next()).
template <typename T> class CArrayPos {
public:
    CArrayPos() = default;
    CArrayPos(const CArray<T>* pArray, int nIndex) : m_pArray(pArray), m_nIndex(nIndex) {}

    // 1 while the index lies in 0 .. count - 1.
    bool IsValid() const { return m_pArray && m_nIndex >= 0 && m_nIndex < m_pArray->GetCount(); }
    // The next element; behind the last one the end position (-1).
    void Next()
    {
        if (!IsValid()) return;
        ++m_nIndex;
        if (m_nIndex >= m_pArray->GetCount()) m_nIndex = -1;
    }
    int GetIndex() const { return m_nIndex; }
    // The element; only for a valid position.
    T& Get() const { return *m_pArray->GetAt(m_nIndex); }

private:
    const CArray<T>* m_pArray = nullptr;
    int m_nIndex = -1;
};

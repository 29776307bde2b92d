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

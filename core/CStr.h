#pragma once
// The engine's string: an owned, zero-terminated 8-bit buffer that grows in
// blocks (20 characters unless set otherwise). The bytes behind the text up to
// the capacity are always zero, and the buffer is never null.

class CStr {
public:
    static constexpr int kDefaultBlockSize = 20;

    CStr();
    // Takes nLength characters of pszText; 0 takes the whole text.
    explicit CStr(const char* pszText, int nLength = 0);
    CStr(const CStr& other);
    CStr(CStr&& other) noexcept;
    virtual ~CStr();

    CStr& operator=(const CStr& other);
    CStr& operator=(CStr&& other) noexcept;
    CStr& operator=(const char* pszText);
    // Appending and inserting only ever grow the buffer: room reserved
    // beforehand is kept, so text built piece by piece is not reallocated
    // for every piece.
    CStr& operator+=(const char* pszText);
    CStr& operator+=(const CStr& other);
    CStr& operator+=(char c);

    // nLength 0 clears, a negative length does nothing; pszText may point into
    // this string's own buffer.
    void Set(const char* pszText, int nLength);
    // Capacity becomes the smallest multiple of the block size >= n (at least
    // one block); may shrink, cutting the text to capacity - 1.
    void Reserve(int n);
    // Shrinks to one zero-filled block.
    void Clear();
    // Inserts at nIndex (0..length; appends at length); other indices do nothing.
    void Insert(int nIndex, const char* pszText);
    // Removes nCount characters at nIndex, or cuts at nIndex when the range
    // reaches the end; nothing for a negative index or count, or an index
    // at or past the end.
    void Delete(int nIndex, int nCount);
    // First occurrence at or after nStart; -1 when none or nStart is outside the text.
    int Find(const char* pszText, int nStart = 0) const;
    // Byte comparison: 0 equal, -1 or 1 otherwise.
    int Compare(const char* pszText) const;
    void MakeLower();
    // printf-style with the engine's formatter; answers the new length.
    int Format(const char* pszFormat, ...);

    int GetLength() const;
    const char* GetText() const { return m_pBuffer; }
    char* GetBufferAt(int nIndex) { return m_pBuffer + nIndex; }
    int GetCapacity() const { return m_nCapacity; }
    void SetBlockSize(int nBlockSize) { m_nBlockSize = nBlockSize > 0 ? nBlockSize : kDefaultBlockSize; }
    bool IsEmpty() const { return m_pBuffer[0] == 0; }

    bool operator==(const char* pszText) const { return Compare(pszText) == 0; }
    bool operator!=(const char* pszText) const { return Compare(pszText) != 0; }
    bool operator==(const CStr& other) const { return Compare(other.m_pBuffer) == 0; }
    bool operator!=(const CStr& other) const { return Compare(other.m_pBuffer) != 0; }

private:
    void Append(const char* pszText, int nLength);

    char* m_pBuffer = nullptr;
    int m_nCapacity = 0;
    int m_nBlockSize = kDefaultBlockSize;
};

/*
 * Keeps an owned, zero-terminated text in a heap buffer whose capacity is a whole number of
 * blocks. Every change keeps the bytes from the text's end up to the capacity zero, so Append and
 * Insert never write a terminator and GetLength can simply count up to the first zero. Reserve is
 * the only place that allocates, and its new buffer starts zero-filled. Text that is passed in is
 * copied before any reallocation or shift, so it may point into this string's own buffer.
 */
#include "core/CStr.h"

#include "core/StrUtil.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>

CStr::CStr() { Reserve(1); }

CStr::CStr(const char* pszText, int nLength)
{
    Reserve(1);
    Set(pszText, nLength == 0 ? StrLength(pszText) : nLength);
}

CStr::CStr(const CStr& other) : m_nBlockSize(other.m_nBlockSize)
{
    Reserve(1);
    Set(other.m_pBuffer, other.GetLength());
}

CStr::CStr(CStr&& other) noexcept
    : m_pBuffer(other.m_pBuffer), m_nCapacity(other.m_nCapacity), m_nBlockSize(other.m_nBlockSize)
{
    // The moved-from string gets a fresh zeroed block of its own block size, so its buffer stays
    // non-null and it reads as empty.
    other.m_pBuffer = static_cast<char*>(std::calloc(static_cast<size_t>(other.m_nBlockSize), 1));
    other.m_nCapacity = other.m_nBlockSize;
}

CStr::~CStr() { std::free(m_pBuffer); }

CStr& CStr::operator=(const CStr& other)
{
    if (this != &other) Set(other.m_pBuffer, other.GetLength());
    return *this;
}

CStr& CStr::operator=(CStr&& other) noexcept
{
    if (this != &other) {
        // The old buffer is freed before ownership is taken; the self-check above keeps a
        // self-move from freeing the buffer it would then take.
        std::free(m_pBuffer);
        m_pBuffer = other.m_pBuffer;
        m_nCapacity = other.m_nCapacity;
        m_nBlockSize = other.m_nBlockSize;
        other.m_pBuffer = static_cast<char*>(std::calloc(static_cast<size_t>(other.m_nBlockSize), 1));
        other.m_nCapacity = other.m_nBlockSize;
    }
    return *this;
}

CStr& CStr::operator=(const char* pszText)
{
    Set(pszText, StrLength(pszText));
    return *this;
}

CStr& CStr::operator+=(const char* pszText)
{
    Append(pszText, StrLength(pszText));
    return *this;
}

CStr& CStr::operator+=(const CStr& other)
{
    Append(other.m_pBuffer, other.GetLength());
    return *this;
}

CStr& CStr::operator+=(char c)
{
    Append(&c, 1);
    return *this;
}

void CStr::Append(const char* pszText, int nLength)
{
    if (!pszText || nLength <= 0) return;
    const int nOld = GetLength();
    const int nNeeded = nOld + nLength + 1;
    if (nNeeded <= m_nCapacity) {
        // Room enough: no reallocation, and a source inside our own text lies
        // before the end it is copied to.
        std::memmove(m_pBuffer + nOld, pszText, static_cast<size_t>(nLength));
        return;
    }
    // The source may lie in our own buffer: take it before reallocating.
    std::string source(pszText, static_cast<size_t>(nLength));
    Reserve(nNeeded);
    std::memcpy(m_pBuffer + nOld, source.data(), source.size());
}

void CStr::Set(const char* pszText, int nLength)
{
    if (nLength < 0) return;
    if (nLength == 0 || !pszText) {
        Clear();
        return;
    }
    // Taken before Reserve, which may free the buffer that pszText points into.
    std::string source(pszText, static_cast<size_t>(nLength));
    Reserve(nLength + 1);
    std::memcpy(m_pBuffer, source.data(), source.size());
    // Clears the rest of the capacity, because Reserve may have kept old text beyond nLength when
    // the capacity did not change.
    std::memset(m_pBuffer + nLength, 0, static_cast<size_t>(m_nCapacity - nLength));
}

void CStr::Reserve(int n)
{
    // Smallest multiple of the block size >= n, at least one block (computed,
    // not stepped, so a large request costs no loop).
    long long nBlocks = n > m_nBlockSize ? (static_cast<long long>(n) + m_nBlockSize - 1) / m_nBlockSize : 1;
    // For example, with a block size of 20, n = 45 gives (45 + 19) / 20 = 3 blocks, so the
    // capacity is 60; any n up to 20 gives one block.
    int nCapacity = static_cast<int>(nBlocks * m_nBlockSize);
    if (nCapacity == m_nCapacity && m_pBuffer) return;
    char* pNew = static_cast<char*>(std::calloc(static_cast<size_t>(nCapacity), 1));
    if (m_pBuffer) {
        int nKeep = GetLength();
        // The kept text is cut to capacity - 1 bytes, so the zeroed last byte still ends it.
        if (nKeep > nCapacity - 1) nKeep = nCapacity - 1;
        std::memcpy(pNew, m_pBuffer, static_cast<size_t>(nKeep));
        std::free(m_pBuffer);
    }
    m_pBuffer = pNew;
    m_nCapacity = nCapacity;
}

void CStr::Clear()
{
    Reserve(m_nBlockSize);
    // Needed because Reserve returns early when the capacity is already one block, which would
    // leave the old text in place.
    std::memset(m_pBuffer, 0, static_cast<size_t>(m_nCapacity));
}

void CStr::Insert(int nIndex, const char* pszText)
{
    int nOld = GetLength();
    int nLength = StrLength(pszText);
    if (nIndex < 0 || nIndex > nOld || nLength == 0) return;
    std::string source(pszText, static_cast<size_t>(nLength));
    if (nOld + nLength + 1 > m_nCapacity) Reserve(nOld + nLength + 1);
    // The tail moves right first and the copied source fills the gap. The byte behind the new end
    // is already zero, because the capacity exceeds nOld + nLength.
    std::memmove(m_pBuffer + nIndex + nLength, m_pBuffer + nIndex, static_cast<size_t>(nOld - nIndex));
    std::memcpy(m_pBuffer + nIndex, source.data(), source.size());
}

void CStr::Delete(int nIndex, int nCount)
{
    int nLength = GetLength();
    if (nIndex < 0 || nIndex >= nLength || nCount < 0) return;
    // The sum is computed in long long so that a large nCount cannot overflow. For example,
    // "abcdef" with Delete(1, 2) moves "def" to index 1 and then zeroes the last 2 bytes, giving
    // "adef".
    if (nIndex + static_cast<long long>(nCount) >= nLength) {
        std::memset(m_pBuffer + nIndex, 0, static_cast<size_t>(nLength - nIndex));
        return;
    }
    std::memmove(m_pBuffer + nIndex, m_pBuffer + nIndex + nCount,
                 static_cast<size_t>(nLength - nIndex - nCount));
    std::memset(m_pBuffer + nLength - nCount, 0, static_cast<size_t>(nCount));
}

int CStr::Find(const char* pszText, int nStart) const
{
    int nLength = GetLength();
    if (!pszText || nStart < 0 || nStart >= nLength) return -1;
    const char* pFound = std::strstr(m_pBuffer + nStart, pszText);
    return pFound ? static_cast<int>(pFound - m_pBuffer) : -1;
}

int CStr::Compare(const char* pszText) const
{
    if (!pszText) return 0;
    int nResult = std::strcmp(m_pBuffer, pszText);
    return nResult == 0 ? 0 : (nResult < 0 ? -1 : 1);
}

void CStr::MakeLower()
{
    for (char* p = m_pBuffer; *p; ++p) {
        if (*p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p - 'A' + 'a');
    }
}

int CStr::Format(const char* pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    const std::string out = FormatToString(pszFormat, args);
    va_end(args);
    const int nLength = static_cast<int>(out.size());
    Set(out.data(), nLength);
    return nLength;
}

int CStr::GetLength() const { return static_cast<int>(std::strlen(m_pBuffer)); }

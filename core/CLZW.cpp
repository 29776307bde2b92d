#include "core/CLZW.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// A malloc'd byte buffer handed to the caller at the end. It starts at 100
// bytes and doubles when full, so long data stays linear in time.
class CLZW::COutput {
public:
    COutput() = default;
    ~COutput() { std::free(m_pData); }
    COutput(const COutput&) = delete;
    COutput& operator=(const COutput&) = delete;

    int IsValid() const { return !m_bFailed; }
    int GetSize() const { return m_nSize; }

    void Put(uint8_t nByte)
    {
        if (m_bFailed) return;
        if (m_nSize == m_nCapacity && !Grow(static_cast<int64_t>(m_nSize) + 1)) return;
        m_pData[m_nSize++] = nByte;
    }
    // Copies bytes backwards from pLast down to pFirst (the decoding stack).
    void PutReversed(const uint8_t* pFirst, const uint8_t* pLast)
    {
        if (m_bFailed) return;
        int nCount = static_cast<int>(pLast - pFirst) + 1;
        if (m_nCapacity - m_nSize < nCount && !Grow(static_cast<int64_t>(m_nSize) + nCount)) return;
        for (const uint8_t* p = pLast; p >= pFirst; --p) m_pData[m_nSize++] = *p;
    }
    // Adds the zero byte behind the data (not counted in the size).
    void Terminate()
    {
        if (m_bFailed) return;
        if (m_nSize == m_nCapacity && !Grow(static_cast<int64_t>(m_nSize) + 1)) return;
        m_pData[m_nSize] = 0;
    }
    uint8_t* Release()
    {
        uint8_t* pData = m_pData;
        m_pData = nullptr;
        m_nSize = m_nCapacity = 0;
        return pData;
    }

private:
    // Sizes are summed in 64 bits: a small stream can expand past 2 GB, which
    // fails here instead of wrapping the size around.
    int Grow(int64_t nNeeded)
    {
        int64_t nCapacity = m_nCapacity > 0 ? m_nCapacity : 100;
        while (nCapacity < nNeeded) nCapacity *= 2;
        if (nCapacity > INT32_MAX) nCapacity = INT32_MAX;
        if (nCapacity < nNeeded) {
            m_bFailed = 1;
            return 0;
        }
        void* pNew = std::realloc(m_pData, static_cast<size_t>(nCapacity));
        if (!pNew) {
            m_bFailed = 1;
            return 0;
        }
        m_pData = static_cast<uint8_t*>(pNew);
        m_nCapacity = static_cast<int>(nCapacity);
        return 1;
    }

    uint8_t* m_pData = nullptr;
    int m_nSize = 0;
    int m_nCapacity = 0;
    int m_bFailed = 0;
};

CLZW::CLZW() : m_anCodes(kHashSize, -1), m_anPrefixes(kHashSize, 0), m_anChars(kHashSize, 0) {}

CLZW::~CLZW() = default;

int CLZW::FindSlot(int nPrefix, int nChar) const
{
    int nIndex = (nChar << 4) ^ nPrefix;
    int nStep = nIndex == 0 ? 1 : kHashSize - nIndex;
    while (m_anCodes[nIndex] != -1 && (m_anPrefixes[nIndex] != nPrefix || m_anChars[nIndex] != nChar)) {
        nIndex -= nStep;
        if (nIndex < 0) nIndex += kHashSize;
    }
    return nIndex;
}

void CLZW::WriteCode(SOutputBits& bits, COutput& output, int nCode)
{
    bits.nBits |= static_cast<uint32_t>(nCode) << (20 - bits.nValidBits);
    bits.nValidBits += 12;
    while (bits.nValidBits > 7) {
        output.Put(static_cast<uint8_t>(bits.nBits >> 24));
        bits.nBits <<= 8;
        bits.nValidBits -= 8;
    }
}

int CLZW::Compress(uint8_t** ppOutput, const uint8_t* pData, int nLength)
{
    if (!ppOutput) return -1;
    *ppOutput = nullptr;
    if (nLength < 0 || (nLength > 0 && !pData)) return -1;

    COutput output;
    SOutputBits bits;
    if (nLength > 0) {
        std::fill(m_anCodes.begin(), m_anCodes.end(), -1);
        int nNextCode = kFirstFreeCode;
        int nString = pData[0];
        for (int i = 1; i < nLength; ++i) {
            int nChar = pData[i];
            int nSlot = FindSlot(nString, nChar);
            if (m_anCodes[nSlot] != -1) {
                nString = m_anCodes[nSlot];
                continue;
            }
            if (nNextCode <= kLastCode) {
                m_anCodes[nSlot] = nNextCode++;
                m_anPrefixes[nSlot] = nString;
                m_anChars[nSlot] = static_cast<uint8_t>(nChar);
            }
            WriteCode(bits, output, nString);
            nString = nChar;
        }
        WriteCode(bits, output, nString);
    }
    WriteCode(bits, output, kEndCode);
    // Fewer than 8 bits of this final 0 remain: they are not written.
    WriteCode(bits, output, 0);

    if (!output.IsValid()) return -1;
    int nSize = output.GetSize();
    *ppOutput = output.Release();
    return nSize;
}

int CLZW::ReadCode(SInput& input, int* pnCode)
{
    while (input.nValidBits <= 24 && input.nPosition < input.nLength) {
        input.nBits |= static_cast<uint32_t>(input.pData[input.nPosition++]) << (24 - input.nValidBits);
        input.nValidBits += 8;
    }
    if (input.nValidBits < 12) return 0;
    *pnCode = static_cast<int>(input.nBits >> 20);
    input.nBits <<= 12;
    input.nValidBits -= 12;
    return 1;
}

// Writes the string of nCode; the code equal to the next free one (not in the
// table yet) is old's string plus its own first byte, *pnFirst on entry. On
// return *pnFirst is the string's first byte. 0 when the prefix walk runs
// away (it cannot for tables this codec built; the bound guards the stack).
int CLZW::PutString(COutput& output, int nCode, int nNextCode, int nOld, uint8_t* pnFirst) const
{
    // One string is at most 4096 - 255 bytes long (each code adds one byte to
    // an older one); the stack has room for that and the extra byte.
    uint8_t aStack[kEndCode + 2];
    int nTop = 0;
    int nWalk = nCode;
    if (nCode == nNextCode) {
        aStack[nTop++] = *pnFirst;
        nWalk = nOld;
    }
    while (nWalk > 255) {
        if (nTop >= kEndCode + 1) return 0;
        aStack[nTop++] = m_anChars[nWalk];
        nWalk = m_anPrefixes[nWalk];
    }
    aStack[nTop] = static_cast<uint8_t>(nWalk);
    *pnFirst = aStack[nTop];
    output.PutReversed(aStack, aStack + nTop);
    return 1;
}

int CLZW::Expand(uint8_t** ppOutput, const uint8_t* pStream, int nLength)
{
    if (!ppOutput) return -1;
    *ppOutput = nullptr;
    if (nLength < 0 || (nLength > 0 && !pStream)) return -1;

    SInput input = {pStream, nLength, 0, 0, 0};
    COutput output;
    int nOld = 0;
    if (!ReadCode(input, &nOld)) return -1;
    if (nOld != kEndCode) {
        if (nOld > 255) return -1;
        uint8_t nFirst = static_cast<uint8_t>(nOld);
        output.Put(nFirst);
        int nNextCode = kFirstFreeCode;
        for (;;) {
            int nCode = 0;
            if (!ReadCode(input, &nCode)) return -1; // ended before the end code
            if (nCode == kEndCode) break;
            if (nCode > nNextCode) return -1; // a code that cannot exist yet
            if (!PutString(output, nCode, nNextCode, nOld, &nFirst)) return -1;
            if (nNextCode <= kLastCode) {
                m_anPrefixes[nNextCode] = nOld;
                m_anChars[nNextCode] = nFirst;
                ++nNextCode;
            }
            nOld = nCode;
        }
    }
    output.Terminate();
    if (!output.IsValid()) return -1;
    int nSize = output.GetSize();
    *ppOutput = output.Release();
    return nSize;
}

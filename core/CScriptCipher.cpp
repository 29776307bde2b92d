#include "core/CScriptCipher.h"

#include <cstddef>
#include <cstring>
#include <sys/types.h>
#include <vector>

namespace {

enum EOperation { kOpReverse = 0, kOpAdd = 1, kOpChain = 2 };

// The operations work on the block where it lies, so that a large field is
// never copied to be scrambled or unscrambled.

void Reverse(uint8_t* pBlock, size_t n)
{
    for (size_t i = 0; i < n / 2; ++i) {
        uint8_t t = pBlock[i];
        pBlock[i] = pBlock[n - 1 - i];
        pBlock[n - 1 - i] = t;
    }
}

// B[i] += k + n + i (mod 256), or its inverse.
void Add(uint8_t* pBlock, size_t n, unsigned k, bool bScramble)
{
    for (size_t i = 0; i < n; ++i) {
        uint8_t offset = static_cast<uint8_t>(k + n + i);
        pBlock[i] = static_cast<uint8_t>(bScramble ? pBlock[i] + offset : pBlock[i] - offset);
    }
}

// Running sum from the front, or its inverse (differences of the old values,
// taken from the back so that each B[i-1] is still the old one).
void Chain(uint8_t* pBlock, size_t n, bool bScramble)
{
    if (n < 2) return;
    if (bScramble) {
        for (size_t i = 1; i < n; ++i) pBlock[i] = static_cast<uint8_t>(pBlock[i] + pBlock[i - 1]);
    } else {
        for (size_t i = n - 1; i >= 1; --i) pBlock[i] = static_cast<uint8_t>(pBlock[i] - pBlock[i - 1]);
    }
}

void Apply(uint8_t* pBlock, size_t n, uint8_t parameter, uint8_t selector, bool bScramble)
{
    switch (selector % 3) {
    case kOpReverse:
        Reverse(pBlock, n);
        break;
    case kOpAdd:
        Add(pBlock, n, parameter, bScramble);
        break;
    default:
        Chain(pBlock, n, bScramble);
        break;
    }
}

// Scrambles the block of key and data (n bytes, the key's m first) in place.
void ScrambleBlock(uint8_t* pBlock, size_t n, const uint8_t* pKey, size_t m)
{
    for (size_t j = 0; j < m; j += 2) Apply(pBlock, n, pKey[j], pKey[j + 1], true);
    Chain(pBlock, n, true);
}

// Unscrambles n stored bytes in place; 1 when the result begins with the key.
int UnscrambleBlock(uint8_t* pBlock, size_t n, const uint8_t* pKey, size_t m)
{
    Chain(pBlock, n, false);
    for (size_t j = m; j >= 2; j -= 2) Apply(pBlock, n, pKey[j - 2], pKey[j - 1], false);
    return std::memcmp(pBlock, pKey, m) == 0;
}

} // namespace

int CScriptCipher::IsValidKey(const void* pKey, int nKeyLength)
{
    return pKey != nullptr && nKeyLength > 0 && nKeyLength % 2 == 0;
}

int CScriptCipher::HasBytesLeft(FILE* pFile, int64_t nCount)
{
    if (!pFile || nCount < 0) return 0;
    off_t position = ftello(pFile);
    if (position < 0) return 0;
    if (fseeko(pFile, 0, SEEK_END) != 0) return 0;
    off_t end = ftello(pFile);
    if (fseeko(pFile, position, SEEK_SET) != 0) return 0;
    if (end < position) return 0;
    return static_cast<int64_t>(end) - static_cast<int64_t>(position) >= nCount;
}

int CScriptCipher::Transform(EDirection eDirection, const uint8_t* pInput, int nInLength, uint8_t* pOutput,
                             const uint8_t* pKey, int nKeyLength) const
{
    if (!IsValidKey(pKey, nKeyLength) || nInLength < 0 || (nInLength > 0 && !pInput)) return -1;
    const size_t m = static_cast<size_t>(nKeyLength);
    const size_t n = static_cast<size_t>(nInLength);

    if (eDirection == kScramble) {
        if (static_cast<int64_t>(nInLength) + nKeyLength > INT32_MAX) return -1;
        // The output holds key and data; moved first, since it may be the input.
        if (n > 0) std::memmove(pOutput + m, pInput, n);
        std::memcpy(pOutput, pKey, m);
        ScrambleBlock(pOutput, n + m, pKey, m);
        return static_cast<int>(n + m);
    }
    if (nInLength < nKeyLength) return -1;
    // Worked on a copy: a failed key check must leave the output untouched.
    std::vector<uint8_t> buffer(pInput, pInput + n);
    if (!UnscrambleBlock(buffer.data(), n, pKey, m)) return -1;
    if (n > m) std::memcpy(pOutput, buffer.data() + m, n - m);
    return static_cast<int>(n - m);
}

int CScriptCipher::Transform(EDirection eDirection, const char* pInput, int nInLength, char* pOutput,
                             const char* pKey, int nKeyLength) const
{
    return Transform(eDirection, reinterpret_cast<const uint8_t*>(pInput), nInLength,
                     reinterpret_cast<uint8_t*>(pOutput), reinterpret_cast<const uint8_t*>(pKey), nKeyLength);
}

int CScriptCipher::ReadDeciphered(uint8_t* pOutput, int nDataLength, const uint8_t* pKey, int nKeyLength,
                                  FILE* pFile) const
{
    if (nDataLength > 0 && !pOutput) return -1;
    std::vector<uint8_t> field;
    if (ReadDeciphered(&field, nDataLength, pKey, nKeyLength, pFile) != nDataLength) return -1;
    // Copied only once the key check has passed: a failed read leaves pOutput untouched.
    if (nDataLength > 0) std::memcpy(pOutput, field.data(), field.size());
    return nDataLength;
}

int CScriptCipher::ReadDeciphered(std::vector<uint8_t>* pOutput, int nDataLength, const uint8_t* pKey,
                                  int nKeyLength, FILE* pFile) const
{
    if (!pOutput) return -1;
    pOutput->clear();
    if (!IsValidKey(pKey, nKeyLength) || nDataLength < 0 || !pFile) return -1;
    const int64_t nStored = static_cast<int64_t>(nDataLength) + nKeyLength;
    if (nStored > INT32_MAX || !HasBytesLeft(pFile, nStored)) return -1;

    // The stored bytes are read into the output and unscrambled there; the
    // key in front is then moved out, so the field takes its size once.
    std::vector<uint8_t>& field = *pOutput;
    field.resize(static_cast<size_t>(nStored));
    const size_t m = static_cast<size_t>(nKeyLength);
    if (std::fread(field.data(), 1, field.size(), pFile) != field.size() ||
        !UnscrambleBlock(field.data(), field.size(), pKey, m)) {
        std::vector<uint8_t>().swap(field);
        return -1;
    }
    field.erase(field.begin(), field.begin() + static_cast<ptrdiff_t>(m));
    return nDataLength;
}

int CScriptCipher::ReadDeciphered(char* pOutput, int nDataLength, const char* pKey, int nKeyLength,
                                  FILE* pFile) const
{
    return ReadDeciphered(reinterpret_cast<uint8_t*>(pOutput), nDataLength,
                          reinterpret_cast<const uint8_t*>(pKey), nKeyLength, pFile);
}

int CScriptCipher::WriteEnciphered(const uint8_t* pData, int nDataLength, const uint8_t* pKey, int nKeyLength,
                                   FILE* pFile) const
{
    if (!IsValidKey(pKey, nKeyLength) || nDataLength < 0 || !pFile) return -1;
    if (static_cast<int64_t>(nDataLength) + nKeyLength > INT32_MAX) return -1;
    std::vector<uint8_t> scrambled(static_cast<size_t>(nDataLength) + static_cast<size_t>(nKeyLength));
    int nLength = Transform(kScramble, pData, nDataLength, scrambled.data(), pKey, nKeyLength);
    if (nLength < 0) return -1;
    if (std::fwrite(scrambled.data(), 1, scrambled.size(), pFile) != scrambled.size()) return -1;
    return nLength;
}

int CScriptCipher::WriteEnciphered(const char* pData, int nDataLength, const char* pKey, int nKeyLength,
                                   FILE* pFile) const
{
    return WriteEnciphered(reinterpret_cast<const uint8_t*>(pData), nDataLength,
                           reinterpret_cast<const uint8_t*>(pKey), nKeyLength, pFile);
}

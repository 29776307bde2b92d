#include "core/CScriptCipher.h"

#include <cstddef>
#include <cstring>
#include <sys/types.h>
#include <vector>

namespace {

enum EOperation { kOpReverse = 0, kOpAdd = 1, kOpChain = 2 };

void Reverse(std::vector<uint8_t>& buffer)
{
    size_t n = buffer.size();
    for (size_t i = 0; i < n / 2; ++i) {
        uint8_t t = buffer[i];
        buffer[i] = buffer[n - 1 - i];
        buffer[n - 1 - i] = t;
    }
}

// B[i] += k + n + i (mod 256), or its inverse.
void Add(std::vector<uint8_t>& buffer, unsigned k, bool bScramble)
{
    size_t n = buffer.size();
    for (size_t i = 0; i < n; ++i) {
        uint8_t offset = static_cast<uint8_t>(k + n + i);
        buffer[i] = static_cast<uint8_t>(bScramble ? buffer[i] + offset : buffer[i] - offset);
    }
}

// Running sum from the front, or its inverse (differences of the old values,
// taken from the back so that each B[i-1] is still the old one).
void Chain(std::vector<uint8_t>& buffer, bool bScramble)
{
    size_t n = buffer.size();
    if (n < 2) return;
    if (bScramble) {
        for (size_t i = 1; i < n; ++i) buffer[i] = static_cast<uint8_t>(buffer[i] + buffer[i - 1]);
    } else {
        for (size_t i = n - 1; i >= 1; --i) buffer[i] = static_cast<uint8_t>(buffer[i] - buffer[i - 1]);
    }
}

void Apply(std::vector<uint8_t>& buffer, uint8_t parameter, uint8_t selector, bool bScramble)
{
    switch (selector % 3) {
    case kOpReverse:
        Reverse(buffer);
        break;
    case kOpAdd:
        Add(buffer, parameter, bScramble);
        break;
    default:
        Chain(buffer, bScramble);
        break;
    }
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
    std::vector<uint8_t> buffer;

    if (eDirection == kScramble) {
        if (static_cast<int64_t>(nInLength) + nKeyLength > INT32_MAX) return -1;
        buffer.assign(pKey, pKey + m);
        buffer.insert(buffer.end(), pInput, pInput + nInLength);
        for (size_t j = 0; j < m; j += 2) Apply(buffer, pKey[j], pKey[j + 1], true);
        Chain(buffer, true);
    } else {
        if (nInLength < nKeyLength) return -1;
        buffer.assign(pInput, pInput + nInLength);
        Chain(buffer, false);
        for (size_t j = m; j >= 2; j -= 2) Apply(buffer, pKey[j - 2], pKey[j - 1], false);
        if (std::memcmp(buffer.data(), pKey, m) != 0) return -1;
        buffer.erase(buffer.begin(), buffer.begin() + static_cast<ptrdiff_t>(m));
    }

    if (!buffer.empty()) std::memcpy(pOutput, buffer.data(), buffer.size());
    return static_cast<int>(buffer.size());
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
    if (!IsValidKey(pKey, nKeyLength) || nDataLength < 0 || !pFile) return -1;
    if (nDataLength > 0 && !pOutput) return -1;
    const int64_t nStored = static_cast<int64_t>(nDataLength) + nKeyLength;
    if (nStored > INT32_MAX || !HasBytesLeft(pFile, nStored)) return -1;

    std::vector<uint8_t> stored(static_cast<size_t>(nStored));
    if (std::fread(stored.data(), 1, stored.size(), pFile) != stored.size()) return -1;
    // Transform writes exactly nDataLength bytes, and only once the key check
    // has passed: a failed read leaves pOutput untouched.
    const int nResult =
        Transform(kUnscramble, stored.data(), static_cast<int>(nStored), pOutput, pKey, nKeyLength);
    return nResult == nDataLength ? nDataLength : -1;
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

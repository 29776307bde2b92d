// Fuzzes the descrambler. The first byte gives the key length (2..32, even),
// the next bytes the key, the rest is unscrambled as it stands and also read
// as a field from a file. Whatever unscrambles must scramble back to the very
// same bytes, and scrambling then unscrambling any data gives it back.
#include "core/CScriptCipher.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 1 << 20) return 0;
    const int nKeyLength = 2 * (data[0] % 16 + 1);
    if (size < 1 + static_cast<size_t>(nKeyLength)) return 0;
    const uint8_t* pKey = data + 1;
    const uint8_t* pInput = pKey + nKeyLength;
    const int nInput = static_cast<int>(size - 1 - static_cast<size_t>(nKeyLength));
    CScriptCipher cipher;

    std::vector<uint8_t> plain(static_cast<size_t>(nInput) + 1);
    int nPlain = cipher.Transform(CScriptCipher::kUnscramble, pInput, nInput, plain.data(), pKey, nKeyLength);
    if (nPlain >= 0) {
        if (nPlain != nInput - nKeyLength) std::abort();
        std::vector<uint8_t> again(static_cast<size_t>(nInput) + 1);
        if (cipher.Transform(CScriptCipher::kScramble, plain.data(), nPlain, again.data(), pKey,
                             nKeyLength) != nInput ||
            std::memcmp(again.data(), pInput, static_cast<size_t>(nInput)) != 0) {
            std::abort();
        }
    }

    std::vector<uint8_t> scrambled(static_cast<size_t>(nInput) + static_cast<size_t>(nKeyLength));
    if (cipher.Transform(CScriptCipher::kScramble, pInput, nInput, scrambled.data(), pKey, nKeyLength) !=
        nInput + nKeyLength) {
        std::abort();
    }
    std::vector<uint8_t> back(scrambled.size() + 1);
    if (cipher.Transform(CScriptCipher::kUnscramble, scrambled.data(), static_cast<int>(scrambled.size()),
                         back.data(), pKey, nKeyLength) != nInput ||
        (nInput > 0 && std::memcmp(back.data(), pInput, static_cast<size_t>(nInput)) != 0)) {
        std::abort();
    }

    // The input as a file of fields: a length taken from its first bytes must
    // never be trusted beyond what the file holds.
    if (nInput >= 4) {
        FILE* pFile = fmemopen(const_cast<uint8_t*>(pInput), static_cast<size_t>(nInput), "rb");
        if (pFile) {
            int32_t nLength = static_cast<int32_t>(pInput[0] | pInput[1] << 8 | pInput[2] << 16 |
                                                   static_cast<uint32_t>(pInput[3]) << 24);
            std::fseek(pFile, 4, SEEK_SET);
            if (nLength >= 0 && nLength <= nInput) {
                std::vector<uint8_t> field(static_cast<size_t>(nLength) + 1);
                cipher.ReadDeciphered(field.data(), nLength, pKey, nKeyLength, pFile);
            } else {
                // More than the file holds: refused before anything is read
                // into the (deliberately tiny) buffer.
                uint8_t tiny[1];
                if (cipher.ReadDeciphered(tiny, nLength, pKey, nKeyLength, pFile) != -1) std::abort();
            }
            std::fclose(pFile);
        }
    }
    return 0;
}

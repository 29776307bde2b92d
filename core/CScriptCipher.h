#pragma once
// The engine's own keyed, reversible scrambling of data. Scrambled blocks are
// the key followed by the data, run through a sequence of byte operations the
// key's characters choose; unscrambling runs the inverse sequence and checks
// that the result begins with the key, which tells a wrong key or damaged data
// from good data.
//
// A key is read in pairs of bytes (parameter, selector), so its length must be
// even and not 0; every operation refuses any other key. All bytes, the key's
// included, are unsigned.
#include <cstdint>
#include <cstdio>
#include <vector>

class CScriptCipher {
public:
    enum EDirection {
        kUnscramble = 0,
        kScramble = 1,
    };

    CScriptCipher() = default;
    virtual ~CScriptCipher() = default;

    // Scrambles (output nInLength + nKeyLength bytes) or unscrambles (output
    // nInLength - nKeyLength bytes) the input into pOutput, which may be the
    // input buffer itself. Answers the output length, or -1 when the key is
    // refused, the input is shorter than the key or the key check fails; on
    // failure pOutput is not written.
    int Transform(EDirection eDirection, const uint8_t* pInput, int nInLength, uint8_t* pOutput,
                  const uint8_t* pKey, int nKeyLength) const;
    int Transform(EDirection eDirection, const char* pInput, int nInLength, char* pOutput, const char* pKey,
                  int nKeyLength) const;

    // Reads nDataLength + nKeyLength bytes from the open file and unscrambles
    // them into pOutput (room for nDataLength bytes). Answers nDataLength (0 for
    // an empty field) or -1 when the key is refused, the file holds fewer bytes
    // than that, or the key check fails. The file's size is checked before any
    // buffer is allocated, so a damaged length cannot exhaust memory.
    int ReadDeciphered(uint8_t* pOutput, int nDataLength, const uint8_t* pKey, int nKeyLength,
                       FILE* pFile) const;
    int ReadDeciphered(char* pOutput, int nDataLength, const char* pKey, int nKeyLength, FILE* pFile) const;
    // The same into *pOutput, which ends up holding exactly the nDataLength
    // bytes: they are read into it and unscrambled where they lie, so a large
    // field is held once, in its final place (with nKeyLength bytes of spare
    // capacity). On failure *pOutput is empty.
    int ReadDeciphered(std::vector<uint8_t>* pOutput, int nDataLength, const uint8_t* pKey, int nKeyLength,
                       FILE* pFile) const;

    // Scrambles nDataLength bytes and writes the nDataLength + nKeyLength bytes
    // to the open file. Answers the number written, or -1 when the key is
    // refused or the write fails.
    int WriteEnciphered(const uint8_t* pData, int nDataLength, const uint8_t* pKey, int nKeyLength,
                        FILE* pFile) const;
    int WriteEnciphered(const char* pData, int nDataLength, const char* pKey, int nKeyLength,
                        FILE* pFile) const;

    // 1 when the key can be used: not null, length even and above 0.
    static int IsValidKey(const void* pKey, int nKeyLength);
    // 1 when at least nCount bytes remain between the file's position and its
    // end (the position is kept). Readers check a stored length with it before
    // allocating for it.
    static int HasBytesLeft(FILE* pFile, int64_t nCount);
};

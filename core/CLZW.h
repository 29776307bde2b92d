#pragma once
// The engine's 12-bit LZW codec. Level records keep their scene text
// compressed with it inside lab and experiment files, so the code stream is a
// stored format and must stay bit for bit as it is:
//
//   - codes are 12 bits wide, written most significant bit first and packed
//     without gaps across byte boundaries;
//   - codes 0-255 are the single bytes, 256 is the first free code and 4094
//     the last one assigned (a full table is kept, never reset);
//   - the data ends with the end code 4095 followed by one code 0 that pushes
//     the end code out completely; the last bits of that 0 are dropped when
//     fewer than 8 remain.
//
// Compressing zero bytes writes only the end code (and its 0), which expands
// back to zero bytes. Each codec object owns its tables, so several may be in
// use at once; one object is not meant for use from two threads.
#include <cstdint>
#include <vector>

class CLZW {
public:
    static constexpr int kHashSize = 5021; // a prime above 4096
    static constexpr int kFirstFreeCode = 256;
    static constexpr int kLastCode = 4094;
    static constexpr int kEndCode = 4095;

    CLZW();
    virtual ~CLZW();
    CLZW(const CLZW&) = delete;
    CLZW& operator=(const CLZW&) = delete;

    // Compresses nLength bytes into a new buffer allocated with std::malloc
    // (*ppOutput; the caller frees it with std::free) and answers the stream's
    // length in bytes. Answers -1 with *ppOutput null for a negative length,
    // null data of a non-zero length or when memory runs out.
    int Compress(uint8_t** ppOutput, const uint8_t* pData, int nLength);

    // Expands a code stream into a new buffer allocated with std::malloc
    // (*ppOutput; the caller frees it with std::free) and answers the number of
    // bytes produced. The buffer holds one more byte, a terminating zero, so
    // that an expanded text can be read as a string.
    // Nothing in the stream is trusted: a first code above 255, a code above
    // the next free code, a stream that ends before the end code, or one that
    // expands to 2 GB or more (or more than memory holds) makes the expansion
    // fail with -1 and *ppOutput null.
    int Expand(uint8_t** ppOutput, const uint8_t* pStream, int nLength);

private:
    // Output buffer that grows as codes are written.
    class COutput;

    // The slot of the pair (prefix code, appended byte): the slot holding it,
    // or the free slot where it belongs.
    int FindSlot(int nPrefix, int nChar) const;

    // Compression's bit buffer: pending bits at the top, and their count.
    struct SOutputBits {
        uint32_t nBits = 0;
        int nValidBits = 0;
    };
    static void WriteCode(SOutputBits& bits, COutput& output, int nCode);
    int PutString(COutput& output, int nCode, int nNextCode, int nOld, uint8_t* pnFirst) const;

    // Input side of Expand: the 32-bit bit buffer and the read position.
    struct SInput {
        const uint8_t* pData;
        int nLength;
        int nPosition;
        uint32_t nBits;
        int nValidBits;
    };
    // Reads the next 12-bit code; 0 when the stream ends before a whole code.
    static int ReadCode(SInput& input, int* pnCode);

    // Compression's hash table: code of each slot (-1 free), its prefix code
    // and appended byte. Expansion uses the prefix and byte tables indexed by
    // code.
    std::vector<int> m_anCodes;
    std::vector<int> m_anPrefixes;
    std::vector<uint8_t> m_anChars;
};

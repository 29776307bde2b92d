// Fuzz target for the lab and experiment readers. The first byte chooses the
// reader and how the rest is taken:
//   bit 0: 0 lab reader, 1 experiment reader (import, with replace);
//   bit 1: 0 the rest is a file as it is;
//          1 the rest describes a file field by field, each field scrambled
//            with the script key before it is read, so that fuzzing reaches
//            the counts, sizes and names behind the key check: a byte 0xFE
//            puts the plain mark FE FF, any other byte b starts a field of
//            b bytes (b = 0xFF: the next two bytes give the length).
// A lab that reads well is also converted between the description modes.
#include "core/CScriptCipher.h"
#include "core/GameKeys.h"
#include "simulation/CWorldChunk.h"
#include "game/CWorldContent.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

std::vector<uint8_t> BuildFieldedFile(const uint8_t* data, size_t size)
{
    static const CScriptCipher s_cipher;
    const int nKeyLength = static_cast<int>(sizeof(kScriptKey) - 1);
    std::vector<uint8_t> file;
    size_t pos = 0;
    while (pos < size) {
        uint8_t nTag = data[pos++];
        if (nTag == 0xFE) {
            file.push_back(0xFE);
            file.push_back(0xFF);
            continue;
        }
        size_t nLength = nTag;
        if (nTag == 0xFF) {
            if (pos + 2 > size) break;
            nLength = data[pos] | static_cast<size_t>(data[pos + 1]) << 8;
            pos += 2;
        }
        if (nLength > size - pos) nLength = size - pos;
        std::vector<uint8_t> out(nLength + static_cast<size_t>(nKeyLength));
        const int n =
            s_cipher.Transform(CScriptCipher::kScramble, data + pos, static_cast<int>(nLength), out.data(),
                               reinterpret_cast<const uint8_t*>(kScriptKey), nKeyLength);
        if (n != static_cast<int>(out.size())) std::abort();
        file.insert(file.end(), out.begin(), out.end());
        pos += nLength;
    }
    return file;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 20)) return 0;
    const uint8_t nMode = data[0];
    std::vector<uint8_t> file =
        (nMode & 2) ? BuildFieldedFile(data + 1, size - 1) : std::vector<uint8_t>(data + 1, data + size);
    if (file.empty()) return 0;
    FILE* pFile = fmemopen(file.data(), file.size(), "rb");
    if (!pFile) return 0;

    CWorldContent lab;
    char header[CWorldContent::kHeaderSize];
    if (nMode & 1) {
        lab.AddChunk("Versuch")->AppendData("x", 1);
        CWorldChunk* pChunk = nullptr;
        const int nResult = lab.ImportFrom(pFile, &pChunk, header, sizeof(header), kScriptKey, 1);
        if (nResult > 0 && (!pChunk || lab.GetCurrent() != pChunk)) std::abort();
        if (nResult <= 0 && (pChunk || lab.GetChunkCount() != 1)) std::abort();
    } else {
        const int nResult = lab.ReadFrom(pFile, header, sizeof(header), kScriptKey);
        if (nResult <= 0 && (lab.GetChunkCount() != 0 || !lab.IsWriteBlocked())) std::abort();
        for (int i = 0; i < lab.GetChunkCount(); ++i) {
            CWorldChunk* pChunk = lab.GetChunk(i);
            const int bWide = pChunk->IsWideText();
            if (pChunk->ConvertWideText(!bWide)) pChunk->ConvertWideText(bWide);
        }
    }
    std::fclose(pFile);
    return 0;
}

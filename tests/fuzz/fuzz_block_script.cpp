// Fuzz target of the block-script reader: loading (plain, UTF-16 or scrambled
// with the script key, chosen by the first input byte), block scanning,
// vectors, token search, caller separator tables and the text writer.
#include "core/CScript.h"
#include "core/CStr.h"
#include "core/GameKeys.h"

#include <cstddef>
#include <cstdint>

namespace {

// Reads the blocks of a range, and the blocks inside each "{" group, to a
// bounded depth, exercising the vector reader and the writer on the way.
void ReadBlocks(CScript& script, const char* pPos, const char* pEnd, int nDepth, CStr* pOut)
{
    CScript::CRange range;
    for (int i = 0; i < 10000; ++i) {
        if (!script.GetNextBlock(&range, &pPos, pEnd)) return;
        if (range.pStart == range.pEnd && pPos >= pEnd) return;
        const char* pInner = range.pStart;
        CVector3 vector;
        if (script.ReadVector(&vector, &pInner, range.pEnd)) {
            CStr line;
            CScript::FormatVector(&line, vector);
            CScript::WriteIndentedLine(pOut, line.GetText(), nDepth);
        }
        if (nDepth < 8 && range.pStart != range.pEnd)
            ReadBlocks(script, range.pStart, range.pEnd, nDepth + 1, pOut);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const bool bScrambled = (data[0] & 1) != 0;
    CScript script;
    script.LoadFromBytes(data + 1, size - 1, bScrambled ? kScriptKey : nullptr,
                         bScrambled ? static_cast<int>(sizeof(kScriptKey) - 1) : 0);
    const char* pText = script.GetText();
    if (!pText) return 0;
    const char* pEnd = script.GetTextEnd();

    CStr out;
    ReadBlocks(script, pText, pEnd, 0, &out);

    const char* pPos = pText;
    script.FindToken("TEMPLATES", &pPos, pEnd);

    const char* const separators[] = {"(", ")", "\r\n", " ", "//"};
    char szToken[8];
    pPos = pText;
    for (int i = 0; i < 100000 && script.ReadToken(szToken, sizeof(szToken), &pPos, pEnd, separators, 5);
         ++i) {
    }
    return 0;
}

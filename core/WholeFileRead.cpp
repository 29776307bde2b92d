/*
 * Reads a whole file into a byte vector or a string, measuring it by seeking to its end so that a
 * file over the limit is refused before anything is allocated; both overloads share one template.
 */
#include "core/WholeFileRead.h"

#include <cstdio>
#include <sys/types.h>

namespace {

template <class TBytes>
int ReadInto(const char* pszPath, int64_t nMaxBytes, TBytes* pBytes)
{
    if (!pszPath || !pBytes) return 0;
    FILE* pFile = std::fopen(pszPath, "rb");
    if (!pFile) return 0;
    int bOk = 0;
    if (fseeko(pFile, 0, SEEK_END) == 0) {
        const off_t nSize = ftello(pFile);
        // A negative size means ftello failed, and the rewind to the start must succeed before
        // reading.
        if (nSize >= 0 && static_cast<int64_t>(nSize) <= nMaxBytes && fseeko(pFile, 0, SEEK_SET) == 0) {
            pBytes->resize(static_cast<size_t>(nSize));
            // An empty file succeeds without reading, so element 0 of an empty container is never
            // taken; a short read answers 0 but leaves *pBytes resized.
            bOk = nSize == 0 || std::fread(&(*pBytes)[0], 1, pBytes->size(), pFile) == pBytes->size();
        }
    }
    std::fclose(pFile);
    return bOk;
}

} // namespace

int ReadWholeFile(const char* pszPath, int64_t nMaxBytes, std::vector<uint8_t>* pBytes)
{
    return ReadInto(pszPath, nMaxBytes, pBytes);
}

int ReadWholeFile(const char* pszPath, int64_t nMaxBytes, std::string* pBytes)
{
    return ReadInto(pszPath, nMaxBytes, pBytes);
}

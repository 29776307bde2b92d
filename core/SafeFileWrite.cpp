#include "core/SafeFileWrite.h"

#include <cstdio>
#include <string>
#include <unistd.h>

const char* GetSafeWriteSuffix() { return ".tmp"; }

int WriteFileSafely(const char* pszPath, const void* pData, size_t nBytes)
{
    if (!pszPath || !*pszPath || (nBytes > 0 && !pData)) return 0;
    const std::string tempPath = std::string(pszPath) + GetSafeWriteSuffix();
    FILE* pFile = std::fopen(tempPath.c_str(), "wb");
    if (!pFile) return 0;
    bool bOk = std::fwrite(pData, 1, nBytes, pFile) == nBytes;
    bOk = std::fflush(pFile) == 0 && bOk;
    bOk = !std::ferror(pFile) && bOk;
    // The data must be on disk before the rename makes it the file: a power
    // cut right after the rename must not leave an empty lab behind.
    bOk = ::fsync(::fileno(pFile)) == 0 && bOk;
    bOk = std::fclose(pFile) == 0 && bOk;
    if (bOk) bOk = std::rename(tempPath.c_str(), pszPath) == 0;
    if (!bOk) std::remove(tempPath.c_str());
    return bOk ? 1 : 0;
}

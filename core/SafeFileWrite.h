#pragma once
// Replacing a file without ever losing it: the new content goes to a temporary
// file beside the target, is flushed and checked, and only then renamed over
// the old file. A failed write leaves the old file exactly as it was.
#include <cstddef>

// Writes nBytes of pData as the whole content of pszPath. Answers 1, or 0 when
// the temporary file cannot be written completely or the rename fails (the
// temporary file is removed then).
int WriteFileSafely(const char* pszPath, const void* pData, size_t nBytes);

// The temporary file WriteFileSafely uses for pszPath (pszPath + ".tmp"), so
// that callers and tests know which name is taken.
const char* GetSafeWriteSuffix();

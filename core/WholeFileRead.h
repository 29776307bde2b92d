#pragma once
// Reading a whole file into memory with a size limit, so that a huge or
// endless file is refused before anything is allocated for it.
#include <cstdint>
#include <string>
#include <vector>

// Replaces *pBytes with the whole content of pszPath. Answers 1, or 0 when the
// file cannot be opened or read completely, or holds more than nMaxBytes.
int ReadWholeFile(const char* pszPath, int64_t nMaxBytes, std::vector<uint8_t>* pBytes);
int ReadWholeFile(const char* pszPath, int64_t nMaxBytes, std::string* pBytes);

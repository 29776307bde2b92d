#pragma once
// The run's text log. Lines end in CR LF on disk; every write is flushed so
// that the log is complete up to a crash. Writes while closed do nothing.
#include <cstdio>

class CLogFile {
public:
    CLogFile() = default;
    virtual ~CLogFile();
    CLogFile(const CLogFile&) = delete;
    CLogFile& operator=(const CLogFile&) = delete;

    // Creates (truncates) the file; 1 on success.
    int Open(const char* pszFileName);
    void Close();
    int IsOpen() const { return m_pFile != nullptr; }

    void Write(const char* pszText);
    // Formats with the engine's formatter, then writes.
    void Printf(const char* pszFormat, ...);

private:
    FILE* m_pFile = nullptr;
};

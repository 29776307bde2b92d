/*
 * Writes the run log through one stdio handle: Open closes any earlier file first, and Printf
 * formats into a string that Write converts and flushes.
 */
#include "core/CLogFile.h"

#include "core/StrUtil.h"

#include <cstdarg>
#include <string>

CLogFile::~CLogFile() { Close(); }

int CLogFile::Open(const char* pszFileName)
{
    Close();
    if (!pszFileName) return 0;
    // Binary mode stops the C library from translating newlines, so each line ends with only the
    // CR that Write adds.
    m_pFile = std::fopen(pszFileName, "wb");
    return m_pFile != nullptr;
}

void CLogFile::Close()
{
    if (m_pFile) std::fclose(m_pFile);
    m_pFile = nullptr;
}

void CLogFile::Write(const char* pszText)
{
    if (!m_pFile || !pszText) return;
    // The log is a text file of this system: "\n" becomes CR LF.
    for (const char* p = pszText; *p; ++p) {
        if (*p == '\n') std::fputc('\r', m_pFile);
        std::fputc(*p, m_pFile);
    }
    std::fflush(m_pFile);
}

void CLogFile::Printf(const char* pszFormat, ...)
{
    if (!m_pFile) return;
    va_list args;
    va_start(args, pszFormat);
    const std::string out = FormatToString(pszFormat, args);
    va_end(args);
    Write(out.c_str());
}

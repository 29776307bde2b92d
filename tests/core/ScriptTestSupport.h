#pragma once
// Helpers of the block-script and string-table tests: a log file in a scratch
// folder whose contents they read back (line ends as "\n"), and UTF-16 files.
#include "core/CLogFile.h"
#include "support/TestPaths.h"

#include <string>

namespace scripttest {

class CCapturedLog {
public:
    explicit CCapturedLog(const std::string& name) : m_dir(name)
    {
        m_log.Open(m_dir.File("test.log").c_str());
    }
    CLogFile* Get() { return &m_log; }
    // Everything written so far, CR LF turned back into "\n".
    std::string Text() const
    {
        std::string raw = testsupport::ReadFileBytes(m_dir.File("test.log"));
        std::string out;
        for (size_t i = 0; i < raw.size(); ++i)
            if (!(raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n')) out += raw[i];
        return out;
    }
    const testsupport::CScratchDir& Dir() const { return m_dir; }

private:
    testsupport::CScratchDir m_dir;
    CLogFile m_log;
};

// The text as a UTF-16LE file: the mark FF FE, then each byte as one unit.
inline std::string Utf16(const std::string& text)
{
    std::string out = "\xFF\xFE";
    for (char c : text) {
        out += c;
        out += '\0';
    }
    return out;
}

} // namespace scripttest

#pragma once
// Helpers shared by the test programs: scratch folders and file fixtures.
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

// The built run folder (build/run): the variable CONTRAPTIONS_TEST_RUN_DIR
// when set (the check that tests skip without the run folder points it at a
// folder that is not there), else the build's own.
const std::string& RunDir();
// Why a test that reads the run folder cannot run: empty when the run folder
// holds the file or folder (relative to it; null: the run folder itself).
std::string MissingRunData(const char* pszRelative = nullptr);

// A fresh, empty folder under the build tree; removed when the object goes.
class CScratchDir {
public:
    explicit CScratchDir(const std::string& name);
    ~CScratchDir();
    CScratchDir(const CScratchDir&) = delete;
    CScratchDir& operator=(const CScratchDir&) = delete;
    const std::filesystem::path& Path() const { return m_path; }
    std::string File(const std::string& relative) const { return (m_path / relative).string(); }

private:
    std::filesystem::path m_path;
};

// Changes the working directory for the object's lifetime (the engine opens
// its configuration and data relative to the working directory).
class CWorkingDir {
public:
    explicit CWorkingDir(const std::filesystem::path& path);
    ~CWorkingDir();
    CWorkingDir(const CWorkingDir&) = delete;
    CWorkingDir& operator=(const CWorkingDir&) = delete;

private:
    std::filesystem::path m_previous;
};

std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);
void WriteFileBytes(const std::string& path, const std::vector<unsigned char>& bytes);

} // namespace testsupport

// Skips the current test with the reason when the run folder lacks what it
// reads (in a test body or SetUp).
#define SKIP_WITHOUT_RUN_DATA(...)                                                                            \
    do {                                                                                                       \
        const std::string missingRunData_ = ::testsupport::MissingRunData(__VA_ARGS__);                        \
        if (!missingRunData_.empty()) GTEST_SKIP() << missingRunData_;                                         \
    } while (0)

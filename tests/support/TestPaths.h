#pragma once
// Helpers shared by the test programs: scratch folders and file fixtures.
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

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

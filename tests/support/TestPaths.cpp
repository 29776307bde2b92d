/*
 * Provides file helpers for tests: locating the run folder, per-process scratch folders, a scoped
 * working directory, and whole-file read and write.
 */
#include "TestPaths.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace testsupport {

const std::string& RunDir()
{
    // Computed once per process, so later changes to the variable are not seen. An empty value
    // falls back to the built folder.
    static const std::string s_runDir = [] {
        const char* pszOverride = std::getenv("CONTRAPTIONS_TEST_RUN_DIR");
        return std::string(pszOverride && *pszOverride ? pszOverride : BUILT_RUN_DIR);
    }();
    return s_runDir;
}

std::string MissingRunData(const char* pszRelative)
{
    const std::filesystem::path path =
        pszRelative ? std::filesystem::path(RunDir()) / pszRelative : std::filesystem::path(RunDir());
    // With an error code, an error while checking (such as missing permission) counts as absent
    // instead of throwing.
    std::error_code error;
    if (std::filesystem::exists(path, error)) return std::string();
    return "the built run folder lacks " + path.string() + " (build the target gamedata first)";
}

CScratchDir::CScratchDir(const std::string& name)
{
    // The process id suffix keeps test programs that run at the same time from sharing a folder.
    m_path = std::filesystem::path(TEST_BINARY_DIR) / "scratch" /
             (name + "_" + std::to_string(static_cast<long>(::getpid())));
    std::error_code ec;
    // Clears anything left by an earlier run with the same id. Creating the folder throws on
    // failure.
    std::filesystem::remove_all(m_path, ec);
    std::filesystem::create_directories(m_path);
}

CScratchDir::~CScratchDir()
{
    std::error_code ec;
    // Restores owner permissions first, so folders a test made read-only can still be removed.
    // Errors are ignored.
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(m_path, ec);
}

CWorkingDir::CWorkingDir(const std::filesystem::path& path) : m_previous(std::filesystem::current_path())
{
    // Throws if the path cannot be entered, and the object is then not constructed.
    std::filesystem::current_path(path);
}

CWorkingDir::~CWorkingDir()
{
    std::error_code ec;
    std::filesystem::current_path(m_previous, ec);
}

std::string ReadFileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    // A file that cannot be opened yields an empty string.
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void WriteFileBytes(const std::string& path, const std::vector<unsigned char>& bytes)
{
    WriteFileBytes(path, std::string(bytes.begin(), bytes.end()));
}

} // namespace testsupport

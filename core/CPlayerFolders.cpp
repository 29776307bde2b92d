/*
 * Works out the player's config and data folders from the environment and gets them ready. Resolve
 * prefers CONTRAPTIONS_HOME, then the XDG variables, then HOME, and stores both folders through
 * Set, so each ends in a slash. Prepare only acts after a successful Resolve or Set, because it
 * returns 0 while the config folder is empty. It creates the config, labs and experiments folders,
 * then copies in each shipped settings file the player lacks.
 */
#include "core/CPlayerFolders.h"

#include "core/CLogFile.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The null entry ends the list for the loop in Prepare and for callers of SettingsFiles.
const char* const kSettingsFiles[] = {"config.vsc", "labs.vsc", "3dinit.vsc", nullptr};

void LogLine(CLogFile* pLog, const char* pszFormat, const std::string& a, const std::string& b = std::string())
{
    if (pLog) pLog->Printf(pszFormat, a.c_str(), b.c_str());
}

int MakeFolder(const std::string& folder, CLogFile* pLog)
{
    std::error_code error;
    fs::create_directories(folder, error);
    // An existing folder gives no error; is_directory then rejects a plain file that stands under
    // that name.
    if (!error && fs::is_directory(folder, error)) return 1;
    LogLine(pLog, "Player folders: '%s' cannot be made (%s)\n", folder, error.message());
    return 0;
}

} // namespace

const char* const* CPlayerFolders::SettingsFiles() { return kSettingsFiles; }

std::string CPlayerFolders::WithSlash(const std::string& folder)
{
    // An empty text stays empty, so an unresolved folder never becomes "/".
    if (folder.empty() || folder.back() == '/') return folder;
    return folder + "/";
}

std::string CPlayerFolders::BaseFolder(const char* pszVariable, const char* pszFallback)
{
    // The base-directory convention ignores relative values.
    const char* pszValue = std::getenv(pszVariable);
    if (pszValue && pszValue[0] == '/') return WithSlash(pszValue);
    const char* pszHome = std::getenv("HOME");
    if (!pszHome || !pszHome[0]) return std::string();
    // With the variable unset and HOME "/home/p", this gives "/home/p/.config/"; Resolve then
    // appends the app folder name.
    return WithSlash(pszHome) + pszFallback;
}

int CPlayerFolders::Resolve(CLogFile* pLog)
{
    const char* pszHome = std::getenv(kHomeVariable);
    if (pszHome && pszHome[0]) {
        std::error_code error;
        const fs::path home = fs::absolute(pszHome, error);
        // If the path cannot be made absolute, the raw value is used. With the working directory
        // "/tmp" and a value of "play", root becomes "/tmp/play/" and the config folder
        // "/tmp/play/config/".
        const std::string root = WithSlash(error ? std::string(pszHome) : home.lexically_normal().string());
        Set(root + "config", root + "data");
        return 1;
    }
    const std::string config = BaseFolder("XDG_CONFIG_HOME", ".config/");
    const std::string data = BaseFolder("XDG_DATA_HOME", ".local/share/");
    // Either folder missing is a failure; both are cleared so IsResolved reports 0.
    if (config.empty() || data.empty()) {
        if (pLog) pLog->Printf("Player folders: neither %s nor HOME is set: the player's files have no place\n",
                               kHomeVariable);
        m_configFolder.clear();
        m_dataFolder.clear();
        return 0;
    }
    Set(config + kAppFolder, data + kAppFolder);
    return 1;
}

void CPlayerFolders::Set(const std::string& configFolder, const std::string& dataFolder)
{
    m_configFolder = WithSlash(configFolder);
    m_dataFolder = WithSlash(dataFolder);
}

std::string CPlayerFolders::ConfigFile(const char* pszName) const
{
    return m_configFolder + (pszName ? pszName : "");
}

int CPlayerFolders::Prepare(CLogFile* pLog) const
{
    if (!IsResolved()) return 0;
    if (!MakeFolder(m_configFolder, pLog) || !MakeFolder(GetLabFolder(), pLog) ||
        !MakeFolder(GetExperimentFolder(), pLog))
        return 0;
    for (const char* const* ppName = kSettingsFiles; *ppName; ++ppName) {
        const std::string target = ConfigFile(*ppName);
        const std::string shipped = std::string(kShippedConfigFolder) + *ppName;
        std::error_code error;
        // An existing target is kept, so the player's changes survive every later start. A missing
        // shipped file is skipped without a log line.
        if (fs::exists(target, error) || !fs::is_regular_file(shipped, error)) continue;
        // Copied beside the target first, so that a cut-off copy is never
        // taken for the player's settings.
        const std::string temporary = target + ".tmp";
        fs::copy_file(shipped, temporary, fs::copy_options::overwrite_existing, error);
        if (!error) fs::rename(temporary, target, error);
        if (error) {
            // The message is taken before remove reuses the error object.
            const std::string reason = error.message();
            fs::remove(temporary, error);
            LogLine(pLog, "Player folders: the default '%s' could not be copied (%s)\n", shipped, reason);
        }
    }
    return 1;
}

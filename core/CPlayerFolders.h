#pragma once
// Where the player's own files live, apart from the data the game ships.
//
// The shipped data (scripts, models, the game's own lab) is read from the
// working directory and never written. The player's files go to two folders
// of their own, so that a rebuild, a fresh copy of the shipped data or a
// clean of the build folder never touches them:
//   - settings ("config.vsc", "labs.vsc", "3dinit.vsc") in the config folder,
//     $XDG_CONFIG_HOME/contraptions (default ~/.config/contraptions);
//   - own labs ("labs/") and exported experiments ("experiments/") in the
//     data folder, $XDG_DATA_HOME/contraptions (default ~/.local/share/contraptions).
// The variable CONTRAPTIONS_HOME, when set, replaces both with one folder
// holding "config/" and "data/" (tests and play tests point it at a scratch
// folder; a relative value is taken from the working directory at Resolve).
//
// Prepare makes the folders and copies each shipped settings file the player
// does not have yet, so the first start begins from the shipped defaults and
// every later start keeps what the player changed. Folder texts end in "/".
#include <string>

class CLogFile;

class CPlayerFolders {
public:
    static constexpr const char* kHomeVariable = "CONTRAPTIONS_HOME";
    static constexpr const char* kAppFolder = "contraptions";
    // Where the shipped defaults of the settings lie, below the working directory.
    static constexpr const char* kShippedConfigFolder = "scripts/config/";
    static constexpr const char* kShippedLabFolder = "data/labs/";
    static constexpr const char* kLabFolder = "labs/";
    static constexpr const char* kExperimentFolder = "experiments";

    // Unresolved: the folders are empty texts until Resolve or Set.
    CPlayerFolders() = default;

    // The folders from the environment as described above. 0 (folders left
    // empty, with a log line) when neither the variables nor HOME name one.
    int Resolve(CLogFile* pLog);
    // Both folders given (each gets a trailing "/").
    void Set(const std::string& configFolder, const std::string& dataFolder);
    int IsResolved() const { return !m_configFolder.empty(); }

    // Makes the folders and copies every shipped settings file that the
    // config folder lacks. 0 when a folder cannot be made (logged); a default
    // that cannot be copied is logged, and the game then starts from its
    // built-in defaults for that file.
    int Prepare(CLogFile* pLog) const;

    const std::string& GetConfigFolder() const { return m_configFolder; }
    const std::string& GetDataFolder() const { return m_dataFolder; }
    // The config folder followed by the file name.
    std::string ConfigFile(const char* pszName) const;
    // The player's own labs, "<data>/labs/".
    std::string GetLabFolder() const { return m_dataFolder + kLabFolder; }
    // Where exports go unless the player chose another folder (no trailing "/").
    std::string GetExperimentFolder() const { return m_dataFolder + kExperimentFolder; }

    // The names of the settings files the player owns, null-terminated.
    static const char* const* SettingsFiles();

private:
    static std::string WithSlash(const std::string& folder);
    // An XDG base folder: the variable when it holds an absolute path, else
    // HOME followed by the fallback. Empty when neither is there.
    static std::string BaseFolder(const char* pszVariable, const char* pszFallback);

    std::string m_configFolder;
    std::string m_dataFolder;
};

#pragma once
// The player's settings: section [Config] of "config.vsc" (sixteen numbers,
// the experiment folder, the user name and the CD drive) and section [Labs]
// of "labs.vsc" (the names of the game's lab and the editor's lab). Both
// files lie in the player's config folder once UseFolders named it (see
// CPlayerFolders), else below the working directory as shipped.
//
// Load reads every key in table order with its default, so that a key the
// file lacks is added and written back by the next Save; numbers are read as
// floats and truncated. Texts are held to their field size minus one
// character. A section that failed to load is never written back: Save
// answers 1 without touching the file and reports it through IsConfigLoaded /
// IsLabsLoaded, so that a damaged file is not replaced by defaults.
#include <string>

#include "core/CPlayerFolders.h"
#include "core/CValueScript.h"
#include "game/dialogs/CSettingIndex.h"

class CGameSettings : public CSettingIndex {
public:
    static constexpr const char* kConfigFile = "scripts/config/config.vsc";
    static constexpr const char* kLabsFile = "scripts/config/labs.vsc";
    static constexpr const char* kConfigSection = "Config";
    static constexpr const char* kLabsSection = "Labs";


    // Sizes of the text fields, terminator included.
    static constexpr int kLabNameSize = 128;
    static constexpr int kPathSize = 512;
    static constexpr int kUserNameSize = 64;
    static constexpr int kDriveSize = 256;
    static constexpr const char* kDefaultUserName = "USER";
    static constexpr const char* kDefaultGameLab = "morv";
    static constexpr const char* kDefaultEditorLab = "Mein Labor";
    // Appended to the working directory for the default experiment folder.
    static constexpr const char* kExperimentFolder = "/data/experiments";

    CGameSettings();

    // Reads and writes the files of the player's config folder from now on,
    // and makes the player's experiments folder the default "IEPath".
    // Unresolved folders change nothing.
    void UseFolders(const CPlayerFolders& folders);
    const char* GetConfigFile() const { return m_configFile.c_str(); }
    const char* GetLabsFile() const { return m_labsFile.c_str(); }
    CGameSettings(const CGameSettings&) = delete;
    CGameSettings& operator=(const CGameSettings&) = delete;

    // The key and default of a setting (null and 0 outside the table).
    static const char* GetKey(int nSetting);
    static int GetDefault(int nSetting);

    // Reads [Config]: the numbers in table order, then "IEPath" (an empty
    // value becomes the default folder), "UserName" and "CDDrive". 0 when the
    // file cannot be read; every setting keeps its default then.
    // A null file is GetConfigFile().
    int LoadConfig(const char* pszFile = nullptr);
    // Reads [Labs]: "LabNameGame" and "LabNameEditor". 0 when the file cannot
    // be read. A null file is GetLabsFile().
    int LoadLabs(const char* pszFile = nullptr);
    // Writes the settings into the section and saves it. 1 when written, or
    // when the section never loaded (then nothing is written); 0 when the
    // write failed.
    int SaveConfig(const char* pszFile = nullptr);
    int SaveLabs(const char* pszFile = nullptr);
    int IsConfigLoaded() const { return m_config.IsLoaded(); }
    int IsLabsLoaded() const { return m_labs.IsLoaded(); }

    // A number of the table (0 outside it); Set ignores a setting outside it.
    int Get(int nSetting) const;
    void Set(int nSetting, int nValue);

    const char* GetExperimentPath() const { return m_experimentPath.c_str(); }
    void SetExperimentPath(const char* pszPath);
    const char* GetUserName() const { return m_userName.c_str(); }
    void SetUserName(const char* pszName);
    const char* GetLabNameGame() const { return m_labNameGame.c_str(); }
    void SetLabNameGame(const char* pszName);
    const char* GetLabNameEditor() const { return m_labNameEditor.c_str(); }
    void SetLabNameEditor(const char* pszName);
    // The CD drive or image the CD player opens ("" for the default drive).
    const char* GetCDDrive() const { return m_cdDrive.c_str(); }

    // The working directory followed by kExperimentFolder, backslashes
    // turned into "/": the default before UseFolders.
    static std::string DefaultExperimentPath();
    // The folder an empty "IEPath" stands for.
    const std::string& GetDefaultExperimentPath() const { return m_defaultExperimentPath; }

private:
    // The text held to nSize - 1 characters (null counts as empty).
    static std::string Fit(const char* pszText, int nSize);

    std::string m_configFile = kConfigFile;
    std::string m_labsFile = kLabsFile;
    std::string m_defaultExperimentPath;
    CValueScript m_config;
    CValueScript m_labs;
    int m_anSettings[kSettingCount] = {};
    std::string m_experimentPath;
    std::string m_userName;
    std::string m_labNameGame;
    std::string m_labNameEditor;
    std::string m_cdDrive;
};

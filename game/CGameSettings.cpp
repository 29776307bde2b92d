/*
 * Keeps the numeric settings in an array indexed by setting number, filled from a static table of
 * keys and defaults, plus text fields each held to their field size minus one. Loading reads each
 * value through a CValueScript with the default as fallback and converts numbers within the int
 * range. Saving writes them back into the same script object and saves it, and it does nothing for
 * a section that never loaded. UseFolders moves both file names and the default experiment folder,
 * so calling it before LoadConfig makes an empty IEPath resolve to the player's folder.
 */
#include "game/CGameSettings.h"

#include "core/CheckedConvert.h"

#include <unistd.h>

#include <climits>
#include <vector>

namespace {

// One row of the table: the [Config] key and the value used when the file lacks the key.
struct SSettingSpec {
    const char* pszKey;
    int nDefault;
};

// [Config] numbers in the order of CGameSettings::ESetting.
const SSettingSpec kSettings[CGameSettings::kSettingCount] = {
    {"GraphicsPreset", 1}, {"TextureQuality", 0}, {"TextureFilter", 1},     {"Shadows", 0},
    {"SoftwareCursor", 1}, {"SoundFX", 1},        {"SoundFXVol", 0},        {"Speech", 1},
    {"SpeechVol", 0},      {"Music", 1},          {"MusicGameVol", 0},      {"MusicCDVol", 0},
    {"MusicCDOrder", 0},   {"CommentFrequency", 100}, {"Professor", 1},     {"ToolTips", 1},
};

constexpr const char* kPathKey = "IEPath";
constexpr const char* kUserKey = "UserName";
constexpr const char* kDriveKey = "CDDrive";
constexpr const char* kGameLabKey = "LabNameGame";
constexpr const char* kEditorLabKey = "LabNameEditor";

// Guards every table lookup; negative numbers and numbers from kSettingCount upward are outside.
int InTable(int nSetting) { return nSetting >= 0 && nSetting < CGameSettings::kSettingCount; }


} // namespace

// Starts from the defaults, so a failed LoadConfig leaves usable values. The experiment path
// starts as the folder below the working directory, cut to kPathSize - 1 characters.
CGameSettings::CGameSettings()
{
    for (int i = 0; i < kSettingCount; ++i) m_anSettings[i] = kSettings[i].nDefault;
    m_defaultExperimentPath = DefaultExperimentPath();
    m_experimentPath = Fit(m_defaultExperimentPath.c_str(), kPathSize);
    m_userName = kDefaultUserName;
    m_labNameGame = kDefaultGameLab;
    m_labNameEditor = kDefaultEditorLab;
}

const char* CGameSettings::GetKey(int nSetting) { return InTable(nSetting) ? kSettings[nSetting].pszKey : nullptr; }

int CGameSettings::GetDefault(int nSetting) { return InTable(nSetting) ? kSettings[nSetting].nDefault : 0; }

// For example, with nSize 64 at most 63 characters are kept, leaving room for the terminator of a
// fixed field.
std::string CGameSettings::Fit(const char* pszText, int nSize)
{
    std::string text = pszText ? pszText : "";
    if (static_cast<int>(text.size()) > nSize - 1) text.resize(static_cast<size_t>(nSize - 1));
    return text;
}

// If getcwd fails, the base is "." and the result is "./data/experiments". The buffer is
// zero-filled with one byte beyond PATH_MAX.
std::string CGameSettings::DefaultExperimentPath()
{
    std::vector<char> buffer(PATH_MAX + 1, '\0');
    std::string path = getcwd(buffer.data(), buffer.size()) ? buffer.data() : ".";
    path += kExperimentFolder;
    for (char& c : path) {
        if (c == '\\') c = '/';
    }
    return path;
}

void CGameSettings::UseFolders(const CPlayerFolders& folders)
{
    if (!folders.IsResolved()) return;
    m_configFile = folders.ConfigFile("config.vsc");
    m_labsFile = folders.ConfigFile("labs.vsc");
    // A folder the player chose stays; the default moves with the folders.
    const std::string experiments = folders.GetExperimentFolder();
    if (m_experimentPath == m_defaultExperimentPath) m_experimentPath = Fit(experiments.c_str(), kPathSize);
    m_defaultExperimentPath = experiments;
}

int CGameSettings::LoadConfig(const char* pszFile)
{
    if (!pszFile) pszFile = m_configFile.c_str();
    if (!m_config.Load(pszFile, kConfigSection)) return 0;
    // Each number is read as a float, with its default as fallback, and converted to int within
    // INT_MIN to INT_MAX; the file and key names go along to the conversion.
    for (int i = 0; i < kSettingCount; ++i)
        m_anSettings[i] = ScriptNumberToInt(m_config.GetValue(kSettings[i].pszKey, static_cast<float>(kSettings[i].nDefault)),
                                            kSettings[i].nDefault, INT_MIN, INT_MAX, pszFile, kSettings[i].pszKey);
    const std::string& defaultPath = m_defaultExperimentPath;
    const char* pszPath = m_config.GetString(kPathKey, defaultPath.c_str());
    // An empty string from the file counts as unset, so the current default folder is taken.
    SetExperimentPath(pszPath && *pszPath ? pszPath : defaultPath.c_str());
    SetUserName(m_config.GetString(kUserKey, kDefaultUserName));
    m_cdDrive = Fit(m_config.GetString(kDriveKey, ""), kDriveSize);
    return 1;
}

int CGameSettings::LoadLabs(const char* pszFile)
{
    if (!pszFile) pszFile = m_labsFile.c_str();
    if (!m_labs.Load(pszFile, kLabsSection)) return 0;
    SetLabNameGame(m_labs.GetString(kGameLabKey, kDefaultGameLab));
    SetLabNameEditor(m_labs.GetString(kEditorLabKey, kDefaultEditorLab));
    return 1;
}

int CGameSettings::SaveConfig(const char* pszFile)
{
    if (!pszFile) pszFile = m_configFile.c_str();
    if (!m_config.IsLoaded()) return 1;
    // Numbers go back as floats, the form LoadConfig reads them in.
    for (int i = 0; i < kSettingCount; ++i)
        m_config.SetValue(kSettings[i].pszKey, static_cast<float>(m_anSettings[i]));
    m_config.SetString(kPathKey, m_experimentPath.c_str());
    m_config.SetString(kUserKey, m_userName.c_str());
    m_config.SetString(kDriveKey, m_cdDrive.c_str());
    return m_config.Save(pszFile);
}

int CGameSettings::SaveLabs(const char* pszFile)
{
    if (!pszFile) pszFile = m_labsFile.c_str();
    if (!m_labs.IsLoaded()) return 1;
    m_labs.SetString(kGameLabKey, m_labNameGame.c_str());
    m_labs.SetString(kEditorLabKey, m_labNameEditor.c_str());
    return m_labs.Save(pszFile);
}

int CGameSettings::Get(int nSetting) const { return InTable(nSetting) ? m_anSettings[nSetting] : 0; }

// Only the index is checked; any int value is stored as given.
void CGameSettings::Set(int nSetting, int nValue)
{
    if (InTable(nSetting)) m_anSettings[nSetting] = nValue;
}

void CGameSettings::SetExperimentPath(const char* pszPath) { m_experimentPath = Fit(pszPath, kPathSize); }

void CGameSettings::SetUserName(const char* pszName) { m_userName = Fit(pszName, kUserNameSize); }

void CGameSettings::SetLabNameGame(const char* pszName) { m_labNameGame = Fit(pszName, kLabNameSize); }

void CGameSettings::SetLabNameEditor(const char* pszName) { m_labNameEditor = Fit(pszName, kLabNameSize); }

// The player's folders: where the environment puts them, the first start
// made from the shipped defaults, and the build's copy of the shipped data
// never taking a changed setting back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/CPlayerFolders.h"
#include "game/CGameSettings.h"
#include "support/TestPaths.h"

namespace fs = std::filesystem;

namespace {

// Sets (or, with null, removes) the variables for the object's lifetime.
class CEnvironment {
public:
    CEnvironment(const char* pszHome, const char* pszConfig, const char* pszData, const char* pszOverride)
    {
        Put("HOME", pszHome);
        Put("XDG_CONFIG_HOME", pszConfig);
        Put("XDG_DATA_HOME", pszData);
        Put(CPlayerFolders::kHomeVariable, pszOverride);
    }
    ~CEnvironment()
    {
        for (const SSaved& saved : m_saved) {
            if (saved.bSet)
                setenv(saved.name.c_str(), saved.value.c_str(), 1);
            else
                unsetenv(saved.name.c_str());
        }
    }

private:
    struct SSaved {
        std::string name, value;
        bool bSet;
    };
    void Put(const char* pszName, const char* pszValue)
    {
        const char* pszOld = std::getenv(pszName);
        m_saved.push_back({pszName, pszOld ? pszOld : "", pszOld != nullptr});
        if (pszValue)
            setenv(pszName, pszValue, 1);
        else
            unsetenv(pszName);
    }
    std::vector<SSaved> m_saved;
};

// Runs the build's own copy step of the data tree.
int RunBuildCopy(const fs::path& source, const fs::path& target)
{
    const std::string command = std::string("\"") + CMAKE_PROGRAM + "\" -DSOURCE=\"" + source.string() +
                                "\" -DTARGET=\"" + target.string() + "\" -P \"" + GAMEDATA_COPY_SCRIPT + "\"";
    return std::system(command.c_str());
}

constexpr const char* kShippedConfig = "# MORV Software Value Script\r\n[Config]\r\nShadows = 0\r\nIEPath = \"\"\r\n";

} // namespace

TEST(PlayerFolders, TheEnvironmentNamesTheFolders)
{
    testsupport::CScratchDir dir("player_folders_env");
    testsupport::CWorkingDir cwd(dir.Path());
    const std::string here = fs::current_path().lexically_normal().string();
    struct SCase {
        const char *pszHome, *pszConfig, *pszData, *pszOverride;
        std::string config, data;
    };
    const SCase cases[] = {
        {"/home/kim", nullptr, nullptr, nullptr, "/home/kim/.config/contraptions/",
         "/home/kim/.local/share/contraptions/"},
        {"/home/kim/", "/cfg", "/share/", nullptr, "/cfg/contraptions/", "/share/contraptions/"},
        // A relative base folder is not one: the default takes its place.
        {"/home/kim", "cfg", "", nullptr, "/home/kim/.config/contraptions/", "/home/kim/.local/share/contraptions/"},
        // The one setting for tests: both below one folder, relative to the working directory.
        {"/home/kim", "/cfg", "/share", "/tmp/scratch", "/tmp/scratch/config/", "/tmp/scratch/data/"},
        {"/home/kim", nullptr, nullptr, ".", here + "/config/", here + "/data/"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.config);
        CEnvironment env(c.pszHome, c.pszConfig, c.pszData, c.pszOverride);
        CPlayerFolders folders;
        ASSERT_EQ(1, folders.Resolve(nullptr));
        EXPECT_EQ(c.config, folders.GetConfigFolder());
        EXPECT_EQ(c.data, folders.GetDataFolder());
        EXPECT_EQ(c.data + "labs/", folders.GetLabFolder());
        EXPECT_EQ(c.data + "experiments", folders.GetExperimentFolder());
    }
    // Nowhere to put them: unresolved, and nothing is made.
    CEnvironment env(nullptr, nullptr, nullptr, nullptr);
    CPlayerFolders folders;
    EXPECT_EQ(0, folders.Resolve(nullptr));
    EXPECT_EQ(0, folders.Prepare(nullptr));
}

TEST(PlayerFolders, AChangedSettingOutlivesTheBuildsCopyAndTheShippedFilesStayAsShipped)
{
    testsupport::CScratchDir dir("player_folders_copy");
    const fs::path source = dir.Path() / "gamedata";
    const fs::path run = dir.Path() / "run";
    fs::create_directories(source / "scripts" / "config");
    testsupport::WriteFileBytes((source / "scripts/config/config.vsc").string(), kShippedConfig);
    testsupport::WriteFileBytes((source / "scripts/config/labs.vsc").string(),
                                "# MORV Software Value Script\r\n[Labs]\r\n");
    CEnvironment env("/nonexistent", (dir.Path() / "xdg-config").c_str(), (dir.Path() / "xdg-data").c_str(),
                     nullptr);
    ASSERT_EQ(0, RunBuildCopy(source, run));
    testsupport::CWorkingDir cwd(run);

    // The first start: the folders made, the shipped settings copied.
    CPlayerFolders folders;
    ASSERT_EQ(1, folders.Resolve(nullptr));
    ASSERT_EQ(1, folders.Prepare(nullptr));
    const fs::path config = dir.Path() / "xdg-config/contraptions/config.vsc";
    EXPECT_EQ(kShippedConfig, testsupport::ReadFileBytes(config.string()));
    EXPECT_TRUE(fs::is_directory(dir.Path() / "xdg-data/contraptions/labs"));
    EXPECT_TRUE(fs::is_directory(dir.Path() / "xdg-data/contraptions/experiments"));
    {
        CGameSettings settings;
        settings.UseFolders(folders);
        ASSERT_EQ(1, settings.LoadConfig());
        EXPECT_EQ((dir.Path() / "xdg-data/contraptions/experiments").string(), settings.GetExperimentPath());
        settings.Set(CGameSettings::kShadows, 1);
        ASSERT_EQ(1, settings.SaveConfig());
    }

    // The next build copies the data tree again; the next start keeps the change.
    ASSERT_EQ(0, RunBuildCopy(source, run));
    ASSERT_EQ(1, folders.Prepare(nullptr));
    CGameSettings settings;
    settings.UseFolders(folders);
    ASSERT_EQ(1, settings.LoadConfig());
    EXPECT_EQ(1, settings.Get(CGameSettings::kShadows));
    EXPECT_EQ(kShippedConfig, testsupport::ReadFileBytes((run / "scripts/config/config.vsc").string()))
        << "the shipped default is never written";
}

// The player's settings in config.vsc and labs.vsc: defaults for what the
// files lack (and written back), the experiment folder's default, texts held
// to their fields, and a file that failed to load is never replaced.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/CLogFile.h"
#include "core/CheckedConvert.h"
#include "game/CGameSettings.h"
#include "support/TestPaths.h"

namespace {

// Every file these tests write starts with this header line ahead of its section; only the
// broken-file test leaves it out.
constexpr const char* kHeader = "# MORV Software Value Script\r\n";

// Each test gets its own scratch folder, which is also the working directory while the test runs.
// The experiment-path test builds its expected value from current_path for this reason.
class GameSettings : public ::testing::Test {
protected:
    // Members are built in declaration order, so the folder exists before m_cwd makes it the
    // working directory. They are destroyed in reverse, so the old working directory comes back
    // before the folder goes.
    GameSettings() : m_dir("game_settings"), m_cwd(m_dir.Path()) {}
    // Returns the full path, so loads and saves name the same file that Read later reads back.
    std::string Write(const std::string& name, const std::string& text)
    {
        testsupport::WriteFileBytes(m_dir.File(name), text);
        return m_dir.File(name);
    }
    std::string Read(const std::string& name) { return testsupport::ReadFileBytes(m_dir.File(name)); }

    testsupport::CScratchDir m_dir;
    testsupport::CWorkingDir m_cwd;
};

} // namespace

TEST_F(GameSettings, EmptyFilesGetEveryKeyWithItsDefaultWrittenBack)
{
    const std::string config = Write("config.vsc", std::string(kHeader) + "[Config]\r\n");
    const std::string labs = Write("labs.vsc", std::string(kHeader) + "[Labs]\r\n");
    CGameSettings settings;
    ASSERT_EQ(1, settings.LoadConfig(config.c_str()));
    ASSERT_EQ(1, settings.LoadLabs(labs.c_str()));
    // Walks every index from 0 to kSettingCount - 1 and streams the key's name, so a failure shows
    // which default differs.
    for (int i = 0; i < CGameSettings::kSettingCount; ++i)
        EXPECT_EQ(CGameSettings::GetDefault(i), settings.Get(i)) << CGameSettings::GetKey(i);
    EXPECT_STREQ("USER", settings.GetUserName());
    EXPECT_STREQ("morv", settings.GetLabNameGame());
    EXPECT_STREQ("Mein Labor", settings.GetLabNameEditor());
    // Saving writes back every key, including those the file lacked. Numbers appear with six
    // decimals and texts in quotes, as the expected lines show.
    ASSERT_EQ(1, settings.SaveConfig(config.c_str()));
    ASSERT_EQ(1, settings.SaveLabs(labs.c_str()));
    const std::string written = Read("config.vsc");
    const char* apLines[] = {"GraphicsPreset = 1.000000", "TextureFilter = 1.000000", "SoftwareCursor = 1.000000",
                             "CommentFrequency = 100.000000", "ToolTips = 1.000000", "UserName = \"USER\""};
    for (const char* pszLine : apLines) EXPECT_NE(std::string::npos, written.find(pszLine)) << pszLine;
    EXPECT_NE(std::string::npos, Read("labs.vsc").find("LabNameEditor = \"Mein Labor\""));
}

TEST_F(GameSettings, AnEmptyExperimentFolderBecomesTheGamesOwnWithForwardSlashes)
{
    const std::string config = Write("config.vsc", std::string(kHeader) + "[Config]\r\nIEPath = \"\"\r\n");
    CGameSettings settings;
    ASSERT_EQ(1, settings.LoadConfig(config.c_str()));
    // The working directory is the scratch folder, so the default is that folder plus
    // "/data/experiments". The next check also requires that no backslash remains anywhere in the
    // path.
    const std::string expected = std::filesystem::current_path().string() + "/data/experiments";
    EXPECT_EQ(expected, settings.GetExperimentPath());
    EXPECT_EQ(std::string::npos, std::string(settings.GetExperimentPath()).find('\\'));
}

TEST_F(GameSettings, NumbersAreTruncatedAndTextsHeldToTheirFields)
{
    const std::string longName(200, 'a');
    // 1.9 becomes 1 and -2500.7 becomes -2500, so fractions are cut toward zero rather than
    // floored, which would give -2501. 1e30 is too large for an int and yields the key's default.
    const std::string config = Write("config.vsc", std::string(kHeader) + "[Config]\r\nShadows = 1.9\r\nSoundFXVol = "
                                                                         "-2500.7\r\nUserName = \"" +
                                                                         longName + "\"\r\nMusic = 1e30\r\n");
    const std::string labs = Write("labs.vsc", std::string(kHeader) + "[Labs]\r\nLabNameGame = \"" +
                                                   std::string(300, 'b') + "\"\r\n");
    CGameSettings settings;
    ASSERT_EQ(1, settings.LoadConfig(config.c_str()));
    ASSERT_EQ(1, settings.LoadLabs(labs.c_str()));
    EXPECT_EQ(1, settings.Get(CGameSettings::kShadows));
    EXPECT_EQ(-2500, settings.Get(CGameSettings::kSoundFXVol));
    // A number no int holds is bad content: the key's default.
    EXPECT_EQ(CGameSettings::GetDefault(CGameSettings::kMusic), settings.Get(CGameSettings::kMusic));
    // The 200-character name keeps only its first 63 characters; the 300-character lab name keeps
    // 127.
    EXPECT_EQ(std::string(63, 'a'), settings.GetUserName());
    EXPECT_EQ(std::string(127, 'b'), settings.GetLabNameGame());
    // Outside the table nothing is read or changed.
    settings.Set(CGameSettings::kSettingCount, 5);
    EXPECT_EQ(0, settings.Get(CGameSettings::kSettingCount));
    EXPECT_EQ(0, settings.Get(-1));
}

TEST_F(GameSettings, NumbersNoIntHoldsFallBackToTheirDefaultWithALogLineNamingFileAndKey)
{
    struct SCase {
        const char* pszText;
        const char* pszShown;
    };
    // Each case pairs the file's text with how the log prints the parsed value. 3e9 fits a double
    // but exceeds 2147483647, so it falls back like the infinities and nan.
    const SCase cases[] = {{"1e40", "inf"}, {"-1e40", "-inf"}, {"nan", "nan"}, {"3e9", "3e+09"}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.pszText);
        // Shadows follows the bad key, showing that the load carries on after it.
        const std::string config = Write("config.vsc", std::string(kHeader) + "[Config]\r\nCommentFrequency = " +
                                                           c.pszText + "\r\nShadows = 1\r\n");
        CLogFile log;
        log.Open(m_dir.File("settings.log").c_str());
        // The log is attached only around LoadConfig and detached before Close, so no later load
        // writes to a closed log.
        SetScriptNumberLog(&log);
        CGameSettings settings;
        ASSERT_EQ(1, settings.LoadConfig(config.c_str()));
        SetScriptNumberLog(nullptr);
        log.Close();
        EXPECT_EQ(100, settings.Get(CGameSettings::kCommentFrequency));
        EXPECT_EQ(1, settings.Get(CGameSettings::kShadows)) << "the other keys are read as written";
        // The expected line is a tab, the file's path, a colon, the quoted key, and then the value
        // as shown.
        EXPECT_NE(std::string::npos, Read("settings.log").find("\t" + config + ": \"CommentFrequency\" = " +
                                                                 c.pszShown + " is not a number in "))
            << Read("settings.log");
    }
}

TEST_F(GameSettings, AFileThatFailedToLoadIsLeftAsItWas)
{
    // Content with no header line, so LoadConfig returns 0.
    const std::string broken(80, '\x7f');
    const std::string config = Write("config.vsc", broken);
    CGameSettings settings;
    EXPECT_EQ(0, settings.LoadConfig(config.c_str()));
    EXPECT_FALSE(settings.IsConfigLoaded());
    settings.Set(CGameSettings::kShadows, 1);
    // Save still reports 1, yet the bytes on disk stay as they were, even though Set changed the
    // value held in memory.
    EXPECT_EQ(1, settings.SaveConfig(config.c_str()));
    EXPECT_EQ(broken, Read("config.vsc"));
    // The defaults stay in force meanwhile.
    EXPECT_EQ(CGameSettings::GetDefault(CGameSettings::kToolTips), settings.Get(CGameSettings::kToolTips));
}

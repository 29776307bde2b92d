// The one checked conversion of script numbers to integers, alone and in the
// base game's configuration reader.
#include "game/BaseGameHarness.h"
#include "core/CLogFile.h"
#include "core/CheckedConvert.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>

using testsupport::CScratchDir;
using testsupport::ReadFileBytes;

namespace {

// The conversions' log, written to a scratch file while the object lives.
class CNumberLogCapture {
public:
    // Registers the opened file as the conversions' log, so each warning ScriptNumberToInt writes
    // while this object lives lands in the file at path.
    explicit CNumberLogCapture(const std::string& path) : m_path(path)
    {
        m_log.Open(path.c_str());
        SetScriptNumberLog(&m_log);
    }
    // The destructor body runs before m_log is destroyed, so the global registration is cleared
    // while the log it names still exists.
    ~CNumberLogCapture() { SetScriptNumberLog(nullptr); }
    // Reads the raw bytes, so the CR LF line ends stay as written, which is why the expected lines
    // below end in CR LF.
    std::string Text() const { return ReadFileBytes(m_path); }

private:
    std::string m_path;
    CLogFile m_log;
};

} // namespace

TEST(CheckedConvert, InRangeValuesAreTruncatedOthersGiveTheDefaultWithALogLine)
{
    const float fInf = std::numeric_limits<float>::infinity();
    const float fNaN = std::numeric_limits<float>::quiet_NaN();
    struct SCase {
        float fValue;
        int nMin, nMax;
        int nExpected;
        const char* pszShown; // the value as logged; null: no log line
    };
    const SCase cases[] = {
        {12.9f, 0, 100, 12, nullptr},
        {-12.9f, -100, 0, -12, nullptr},
        {-0.9f, 0, 10, 0, nullptr}, // truncated toward zero, then inside
        {0.0f, 0, 0, 0, nullptr},
        {100.0f, 0, 100, 100, nullptr},
        {100.5f, 0, 100, 100, nullptr},
        {101.0f, 0, 100, 7, "101"},
        {-1.0f, 0, 100, 7, "-1"},
        {-2147483648.0f, INT_MIN, INT_MAX, INT_MIN, nullptr},
        // The float nearest INT_MAX is 2^31, one past it.
        {2147483648.0f, INT_MIN, INT_MAX, 7, "2.14748e+09"},
        {3e9f, 0, 192000, 7, "3e+09"},
        {fInf, INT_MIN, INT_MAX, 7, "inf"},
        {-fInf, INT_MIN, INT_MAX, 7, "-inf"},
        {fNaN, INT_MIN, INT_MAX, 7, "nan"},
    };
    CScratchDir dir("checked_convert");
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.fValue);
        const std::string path = dir.File("convert.log");
        std::string text;
        {
            // The capture lives only in this block, so its log is unregistered before the next
            // case registers a new one on the same path.
            CNumberLogCapture log(path);
            EXPECT_EQ(c.nExpected, ScriptNumberToInt(c.fValue, 7, c.nMin, c.nMax, "a.vsc", "Key"));
            text = log.Text();
        }
        // For 101 in 0..100 this is a tab, then a.vsc: "Key" = 101 is not a number in 0..100, 7
        // used, then CR LF; cases inside the range expect an empty file.
        const std::string expected = c.pszShown ? "\ta.vsc: \"Key\" = " + std::string(c.pszShown) +
                                                      " is not a number in " + std::to_string(c.nMin) + ".." +
                                                      std::to_string(c.nMax) + ", 7 used\r\n"
                                                : std::string();
        EXPECT_EQ(expected, text);
    }
    // Without names or a log the conversion still answers.
    {
        CNumberLogCapture log(dir.File("unnamed.log"));
        // Null file and key names are shown as "?" in the log line.
        EXPECT_EQ(3, ScriptNumberToInt(fNaN, 3, 0, 10, nullptr, nullptr));
        EXPECT_EQ("\t?: \"?\" = nan is not a number in 0..10, 3 used\r\n", log.Text());
    }
    // With the capture gone no log is registered, and the conversion still falls back to its
    // default without writing anywhere.
    EXPECT_EQ(nullptr, GetScriptNumberLog());
    EXPECT_EQ(3, ScriptNumberToInt(fInf, 3, 0, 10, "a.vsc", "Key"));
}

// Invalid values fall back to each key's own default while valid keys keep theirs: Width 1e40
// gives 640, yet Height keeps 600 in the viewport and render traces.
TEST(CheckedConvert, TheBaseGameConfigurationFallsBackPerKey)
{
    CScratchDir dir("checked_convert_base_game");
    // The game's config folder and Game.log are used by relative path, so the scratch folder is
    // made current first.
    testsupport::CWorkingDir cwd(dir.Path());
    std::filesystem::create_directories("scripts/config");
    const std::string header = "# MORV Software Value Script\r\n";
    testsupport::WriteFileBytes("scripts/config/sysinit.vsc",
                                header + "[System]\r\nInputExclusive = nan\r\nResBaseX = 1e40\r\n[Sound]\r\nChannels = 3e9\r\n");
    testsupport::WriteFileBytes("scripts/config/3dinit.vsc",
                                header + "[3DInit]\r\nWidth = 1e40\r\nHeight = 600\r\nBPP = -1e40\r\n");
    coretest::STrace trace;
    {
        coretest::CTestGame game(&trace);
        ASSERT_EQ(1, game.Init());
        EXPECT_EQ(GetScriptNumberLog(), game.GetLog()) << "the game's log takes the warnings";
        EXPECT_TRUE(trace.Has("viewport Create 640 600 0"));
        EXPECT_TRUE(trace.Has("render Create 640 600 32"));
        EXPECT_TRUE(trace.Has("sound Init 1 2 22050 16"));
        EXPECT_EQ(1, game.Input()->GetExclusiveFlag());
        CScreenScale scale;
        game.GetScreenScale(&scale);
        EXPECT_EQ(640.0f, scale.fBaseWidth) << "the interface's base width falls back as well";
        game.Exit();
        EXPECT_EQ(nullptr, GetScriptNumberLog()) << "cleared before the log goes";
    }
    const std::string log = ReadFileBytes("Game.log");
    // The keys are checked over the whole int range; 1e40 and -1e40 do not fit a float and show as
    // inf and -inf, while 3e9 is finite but above INT_MAX.
    const std::string range = " is not a number in -2147483648..2147483647, ";
    // The 3D keys are read from the player's copy, made from the shipped file.
    const std::string own3D = "\t" + (std::filesystem::current_path() / "config" / "3dinit.vsc").string();
    for (const std::string& line :
         {own3D + ": \"Width\" = inf" + range + "640 used\r\n",
          own3D + ": \"BPP\" = -inf" + range + "32 used\r\n",
          "\tscripts/config/sysinit.vsc: \"InputExclusive\" = nan" + range + "1 used\r\n",
          "\tscripts/config/sysinit.vsc: \"ResBaseX\" = inf" + range + "640 used\r\n",
          "\tscripts/config/sysinit.vsc: \"Channels\" = 3e+09" + range + "2 used\r\n"}) {
        // Each line is searched anywhere in the log, so other lines and their order do not matter.
        EXPECT_NE(std::string::npos, log.find(line)) << line << " in\n" << log;
    }
}

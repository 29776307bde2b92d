// The base game's start-up, loop, frame and shut-down against the headless
// devices of the harness.
#include "BaseGameHarness.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace coretest;
using testsupport::CScratchDir;
using testsupport::CWorkingDir;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

namespace {

// The script contents expected below are built by appending to this header, so an empty script
// reads as the header followed by one more blank CRLF line.
const std::string kHeader = "# MORV Software Value Script\r\n";

// This is the log Init writes when each step succeeds: one Ok line per step, in order. The failure
// cases cut it off at the failing step.
const char kStartLines[] = "CBaseGame::Init - Start\r\n"
                           "\tLoading System-Init-Script .. \tOk\r\n"
                           "\tLoading 3D-Init-Script ..\tOk\r\n"
                           "\tLoading System-Sound-Script .. \tOk\r\n"
                           "\tCreating Viewport .. \tOk\r\n"
                           "\tCreating Devices .. \tOk\r\n";

// Each test runs in a fresh scratch folder that is made the working directory, so relative paths
// such as Game.log and config/3dinit.vsc resolve inside it. m_trace gathers the lines reported by
// the harness devices and hooks.
class BaseGame : public ::testing::Test {
protected:
    CScratchDir m_dir{"base_game"};
    // m_cwd is declared after m_dir, so it is built after the folder exists and destroyed before
    // the folder is.
    CWorkingDir m_cwd{m_dir.Path()};
    STrace m_trace;
};

} // namespace

TEST_F(BaseGame, StartsInAnEmptyFolderWithEveryDefault)
{
    {
        // The inner scope destroys the game before the file checks after it, so those checks see
        // everything Exit and the destructor wrote.
        CTestGame game(&m_trace);
        ASSERT_EQ(game.Init(), 1);
        EXPECT_EQ(ReadFileBytes("Game.log"), kStartLines);
        // In an empty folder both scripts are created holding only the header. The 3D one goes
        // under config/, not scripts/config/.
        EXPECT_EQ(ReadFileBytes("scripts/config/sysinit.vsc"), kHeader + "\r\n");
        EXPECT_EQ(ReadFileBytes("config/3dinit.vsc"), kHeader + "\r\n") << "the player's copy, made empty";

        EXPECT_EQ(game.Viewport()->GetTitle(), std::string("Game"));
        EXPECT_EQ(game.Viewport()->GetWidth(), 640);
        EXPECT_EQ(game.Viewport()->GetHeight(), 480);
        EXPECT_EQ(game.Input()->GetExclusiveFlag(), 1);
        EXPECT_EQ(game.IsDeviceReady(), 1);
        // With no base resolution configured, the base is the 640x480 window, so each scale factor
        // is 640/640 = 1.
        CScreenScale scale;
        game.GetScreenScale(&scale);
        EXPECT_FLOAT_EQ(scale.fBaseWidth, 640.0f);
        EXPECT_FLOAT_EQ(scale.fBaseHeight, 480.0f);
        EXPECT_FLOAT_EQ(scale.fScaleX, 1.0f);
        EXPECT_FLOAT_EQ(scale.fScaleY, 1.0f);
        ASSERT_NE(game.GetRootWindow(), nullptr);
        EXPECT_EQ(game.GetRootWindow()->GetObjectClass(), CWnd::GetClass());
        EXPECT_EQ(game.GetRootWindow()->GetOwner(), &game);
        EXPECT_EQ(game.GetSoundDevice()->GetObjectClass(), nullptr) << "the application's own device stays";

        // In ReadsTheConfiguration, 3DPossible = 0, Channels = 1, 44100 Hz and 8 bits give "sound
        // Init 0 1 44100 8". The default "1 2 22050 16" therefore means 3D possible, 2 channels,
        // 22050 Hz, 16 bit.
        const std::vector<std::string> expected = {
            "viewport Create 640 480 0", "render Create 640 480 32", "render counts 8192 2048 8192",
            "render flags 0 0 0",        "sound Init 1 2 22050 16",
        };
        EXPECT_EQ(m_trace.lines, expected);

        // Clearing the trace leaves only shutdown in it. Exit first shuts each device down in the
        // order render, sound, input, viewport, and only then deletes them in that same order.
        m_trace.lines.clear();
        EXPECT_EQ(game.Exit(), 1);
        const std::vector<std::string> shutdown = {
            "render Destroy", "sound Shutdown", "input Shutdown", "viewport Destroy",
            "render deleted", "sound deleted",  "input deleted",  "viewport deleted",
        };
        EXPECT_EQ(m_trace.lines, shutdown);
        EXPECT_EQ(game.GetRenderDevice(), nullptr);
        EXPECT_EQ(game.GetTimer(), nullptr);
        EXPECT_EQ(game.Exit(), 1) << "a second Exit does nothing";
    }
    EXPECT_EQ(ReadFileBytes("Game.log"), kStartLines) << "Exit adds no line when all went well";
    EXPECT_EQ(ReadFileBytes("scripts/config/sysinit.vsc"), kHeader + "\r\n") << "[System] is never written";
    // Exit writes back the whole [3DInit] section in a fixed key order, with every value as a
    // float with six decimals. This includes keys the folder never held, such as FrameRateLimit 60
    // and IdleFrameRateLimit 10.
    EXPECT_EQ(ReadFileBytes("config/3dinit.vsc"),
              kHeader +
                  "\r\n[3DInit]\r\nWidth = 640.000000\r\nHeight = 480.000000\r\nFullscreen = 0.000000\r\n"
                  "LockableBackBuffer = 0.000000\r\nPRC2T1Count = 8192.000000\r\nPCT2Count = 2048.000000\r\n"
                  "PNT1Count = 8192.000000\r\nVSync = 0.000000\r\nMultiSampleType = 0.000000\r\n"
                  "BPP = 32.000000\r\nFrameRateLimit = 60.000000\r\nIdleFrameRateLimit = 10.000000\r\n\r\n");
}

TEST_F(BaseGame, ReadsTheConfiguration)
{
    // Only scripts/config is seeded here; config/ does not exist before Init.
    std::filesystem::create_directories("scripts/config");
    // ResBaseX = 0 exercises the zero-base case. ResBaseY = 240 gives a vertical scale of 600 /
    // 240 = 2.5.
    WriteFileBytes(
        "scripts/config/sysinit.vsc",
        kHeader + "[System]\r\nAppName = \"Lab\"\r\nInputExclusive = 0\r\nResBaseX = 0\r\nResBaseY = 240\r\n"
                  "[Sound]\r\nBitsPerSample = 8\r\nSamplesPerSecond = 44100\r\nChannels = 1\r\n"
                  "3DPossible = 0\r\n");
    // Height 600.9 reaches the devices as 600, so the value is truncated. PNT1Count = 100 shows up
    // in the first slot of "render counts"; the other two slots keep their defaults.
    WriteFileBytes("scripts/config/3dinit.vsc",
                   kHeader + "[3DInit]\r\nWidth = 800\r\nHeight = 600.9\r\nBPP = 16\r\n"
                             "Fullscreen = 1\r\nVSync = 1\r\nPNT1Count = 100\r\n");
    CTestGame game(&m_trace);
    ASSERT_EQ(game.Init(), 1);
    // AppName sets both the window title and the log's file name, so the log is Lab.log rather
    // than Game.log.
    EXPECT_EQ(ReadFileBytes("Lab.log"), kStartLines);
    EXPECT_EQ(game.Viewport()->GetTitle(), std::string("Lab"));
    EXPECT_EQ(game.Input()->GetExclusiveFlag(), 0);
    EXPECT_TRUE(m_trace.Has("viewport Create 800 600 1"));
    EXPECT_TRUE(m_trace.Has("render Create 800 600 16"));
    EXPECT_TRUE(m_trace.Has("render counts 100 2048 8192"));
    EXPECT_TRUE(m_trace.Has("render flags 1 0 10"));
    EXPECT_TRUE(m_trace.Has("sound Init 0 1 44100 8"));

    // A base width of 0 counts as the window width: no division by zero.
    CScreenScale scale;
    game.GetScreenScale(&scale);
    EXPECT_FLOAT_EQ(scale.fBaseWidth, 800.0f);
    EXPECT_FLOAT_EQ(scale.fScaleX, 1.0f);
    EXPECT_FLOAT_EQ(scale.fScaleY, 2.5f);
    // Once added, the child belongs to the root window's tree. Its base bottom of 20 is what the
    // screen rect scales.
    CWnd* pChild = new CWnd();
    pChild->SetBaseRect(10.0f, 10.0f, 20.0f, 20.0f);
    game.GetRootWindow()->AddChild(pChild, 1);
    EXPECT_EQ(game.ChangeMode(800, 600, 16, 1, 0, 1), 1);
    // The vertical scale stays 600 / 240 = 2.5 after ChangeMode, so the screen bottom is 20 * 2.5
    // = 50.
    EXPECT_FLOAT_EQ(pChild->GetScreenRect().bottom, 50.0f) << "the tree follows the new scale";
}

TEST_F(BaseGame, EachFailingStepEndsTheStart)
{
    // failures chooses which harness device call fails. pszFolderInstead places a directory at a
    // script's file path so that reading or writing that file fails.
    struct Case {
        const char* pszWhat;
        SFailures failures;
        const char* pszFolderInstead; // a folder where this file should be
        std::string expectedLog;
    };
    const std::string upTo3D = "CBaseGame::Init - Start\r\n\tLoading System-Init-Script .. \tOk\r\n"
                               "\tLoading 3D-Init-Script ..";
    // Dropping the last 5 characters removes the closing "\tOk\r\n" of the devices line, which the
    // devices case replaces with Failed.
    const std::string upToDevices = std::string(kStartLines);
    // The cases follow the order of Init's steps. In the input case the device's own line ends
    // without CRLF. In the render case nothing is added after the devices Ok line.
    const Case cases[] = {
        {"system script",
         {},
         "scripts/config/sysinit.vsc",
         "CBaseGame::Init - Start\r\n\tLoading System-Init-Script .. \tFailed\r\n"},
        {"3D script", {}, "config/3dinit.vsc", upTo3D + "\tFailed\r\n"},
        {"viewport",
         {1, 0, 0, 0, 0},
         nullptr,
         upTo3D + "\tOk\r\n\tLoading System-Sound-Script .. \tOk\r\n\tCreating Viewport .. \tFailed\r\n"},
        {"devices", {0, 1, 0, 0, 0}, nullptr, upToDevices.substr(0, upToDevices.size() - 5) + "\tFailed\r\n"},
        {"input device (logs its own line)",
         {0, 0, 1, 0, 0},
         nullptr,
         upToDevices + "Scripted input device: Init failed"},
        {"render device (logs its own lines)", {0, 0, 0, 1, 0}, nullptr, upToDevices},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        // Every case starts from the same layout. remove_all also clears the directory planted by
        // the previous case.
        std::filesystem::remove_all("scripts");
        std::filesystem::remove_all("config");
        std::filesystem::create_directories("scripts/config");
        if (c.pszFolderInstead) std::filesystem::create_directories(c.pszFolderInstead);
        {
            CTestGame game(&m_trace, c.failures);
            // Run returns 0 when Init fails.
            EXPECT_EQ(game.Run(nullptr, "ab123456", ""), 0);
            EXPECT_EQ(ReadFileBytes("Game.log"), c.expectedLog);
            EXPECT_FALSE(m_trace.Has("start")) << "nothing runs after a failed start";
        }
        // A 3D section that did not load is never written back.
        if (c.pszFolderInstead) {
            // The planted directory is still there, so nothing replaced it. When the system script
            // fails, config/3dinit.vsc is never created at all.
            EXPECT_TRUE(std::filesystem::is_directory(c.pszFolderInstead));
            if (std::string(c.pszFolderInstead).find("sysinit") != std::string::npos) {
                EXPECT_FALSE(std::filesystem::exists("config/3dinit.vsc"));
            }
        }
        m_trace.lines.clear();
    }
}

TEST_F(BaseGame, SilentSoundDeviceTakesOver)
{
    // bSound makes the harness sound device fail its Init. The trace shows it was asked with the
    // usual parameters and then deleted.
    SFailures failures;
    failures.bSound = 1;
    CTestGame game(&m_trace, failures);
    ASSERT_EQ(game.Init(), 1);
    EXPECT_TRUE(m_trace.Has("sound Init 1 2 22050 16"));
    EXPECT_TRUE(m_trace.Has("sound deleted"));
    ASSERT_NE(game.GetSoundDevice(), nullptr);
    // Instead of failing start-up, the game installs the null sound device, and the log still
    // reads all Ok.
    EXPECT_EQ(game.GetSoundDevice()->GetObjectClass(), CSoundDeviceNull::GetClass());
    // Nothing ever plays on it, so nobody waits for a sound to end.
    EXPECT_EQ(game.GetSoundDevice()->Play(CSoundDevice::kAnyChannel, nullptr, 0, 0), -1);
    EXPECT_EQ(game.GetSoundDevice()->FindChannel(nullptr), -1);
    EXPECT_EQ(game.GetSoundDevice()->IsPlaying(0), 0);
    EXPECT_EQ(game.GetSoundDevice()->IsSoundPlaying(nullptr), 0);
    EXPECT_EQ(ReadFileBytes("Game.log"), kStartLines);
}

TEST_F(BaseGame, FrameStepsAndFramesPerSecond)
{
    CTestGame game(&m_trace);
    ASSERT_EQ(game.Init(), 1);

    // m_fNow is the harness clock. Setting it before each Frame fixes the time that frame sees.
    game.m_fNow = 0.0;
    game.Frame();
    game.m_fNow = 0.016;
    game.Frame();
    game.SkipFrameTime(); // a long load happened here
    game.m_fNow = 5.0;
    game.Frame();
    game.m_fNow = 5.02;
    game.Frame();
    // Each step is the time since the previous frame: 0.016 - 0 = 0.016, and later 5.02 - 5.0 =
    // 0.02. The 4.984 s gap before 5.0 never appears as a step.
    ASSERT_EQ(game.m_steps.size(), 4u);
    EXPECT_FLOAT_EQ(game.m_steps[0], 0.0f) << "the first frame has no step";
    EXPECT_FLOAT_EQ(game.m_steps[1], 0.016f);
    EXPECT_FLOAT_EQ(game.m_steps[2], 0.016f) << "after SkipFrameTime the previous step repeats";
    EXPECT_NEAR(game.m_steps[3], 0.02f, 1e-6f);
    EXPECT_EQ(game.RenderDevice()->CountCalls("Present"), 4);
}

TEST_F(BaseGame, FramesPerSecondAfterTheFirstSecond)
{
    CTestGame game(&m_trace);
    ASSERT_EQ(game.Init(), 1);
    // During the first second the rate stays 0, across five frames at 0, 0.25, 0.5, 0.75 and 1.0.
    for (double fNow : {0.0, 0.25, 0.5, 0.75, 1.0}) {
        game.m_fNow = fNow;
        game.Frame();
        EXPECT_EQ(game.GetFramesPerSecond(), 0.0f) << "at " << fNow;
    }
    game.m_fNow = 1.25;
    game.Frame();
    EXPECT_FLOAT_EQ(game.GetFramesPerSecond(), 4.0f); // 5 frames in 1.25 s
    game.m_fNow = 2.0;
    game.Frame();
    // At 2.0 only 0.75 s have passed since the rate was computed at 1.25, so it keeps its old
    // value.
    EXPECT_FLOAT_EQ(game.GetFramesPerSecond(), 4.0f) << "recomputed only once a second";
    game.m_fNow = 2.5;
    game.Frame();
    // At 2.5, 1.25 s after the last computation, the frames at 2.0 and 2.5 are counted: 2 / 1.25 =
    // 1.6.
    EXPECT_FLOAT_EQ(game.GetFramesPerSecond(), 2.0f / 1.25f);
}

TEST_F(BaseGame, MessagesGoBeforeFrames)
{
    // The two messages posted during the first Update are handled before the second frame, as the
    // expected order shows.
    class CPostingWnd : public CWnd {
    public:
        explicit CPostingWnd(CTestGame* pGame) : m_pGame(pGame) {}
        int Update(double) override
        {
            // During the first frame, two messages arrive.
            if (m_nFrames++ == 0) {
                m_pGame->Viewport()->PostMessage(CViewportNull::kMessagePlain);
                m_pGame->Viewport()->PostMessage(CViewportNull::kMessagePlain);
            }
            return 1;
        }

    private:
        CTestGame* m_pGame;
        int m_nFrames = 0;
    };
    struct CStarter : CTestGame {
        using CTestGame::CTestGame;
        // Start posts one message before the loop and has the viewport quit after 3 idle passes.
        // That is why exactly three frames run before stop.
        void Start() override
        {
            CTestGame::Start();
            GetRootWindow()->AddChild(new CPostingWnd(this), 1);
            Viewport()->PostMessage(CViewportNull::kMessagePlain);
            Viewport()->SetQuitAfterIdle(3);
        }
    };
    STrace trace;
    CStarter starter(&trace);
    EXPECT_EQ(starter.Run(nullptr, "ab123456", "-x"), 1);
    EXPECT_STREQ(starter.GetCommandLine(), "-x");
    std::vector<std::string> loop;
    // Only the hook lines are kept; the device lines are filtered out.
    for (const std::string& line : trace.lines) {
        if (line == "start" || line == "message" || line == "frame" || line == "stop") loop.push_back(line);
    }
    const std::vector<std::string> expected = {"start",   "message", "frame", "message",
                                               "message", "frame",   "frame", "stop"};
    EXPECT_EQ(loop, expected);
}

TEST_F(BaseGame, DeviceStateHooks)
{
    CTestGame game(&m_trace);
    ASSERT_EQ(game.Init(), 1);
    // Tracing one state per frame: 0 reports lost once and clears readiness until 1 reports ready.
    // -1 reports reset and leaves the device ready, and when it comes after lost (frame 7) ready
    // is reported first.
    game.RenderDevice()->ScriptStates({1, 0, 0, 1, -1, 0, -1});
    m_trace.lines.clear();
    std::vector<int> ready;
    for (int i = 0; i < 7; ++i) {
        game.Frame();
        ready.push_back(game.IsDeviceReady());
    }
    std::vector<std::string> hooks;
    for (const std::string& line : m_trace.lines) {
        if (line == "ready" || line == "lost" || line == "reset") hooks.push_back(line);
    }
    const std::vector<std::string> expected = {"lost", "ready", "reset", "lost", "ready", "reset"};
    EXPECT_EQ(hooks, expected);
    EXPECT_EQ(ready, (std::vector<int>{1, 0, 0, 1, 1, 0, 1}));
}

TEST_F(BaseGame, EventsReachTheWindowTreeAndAFailingUpdateQuits)
{
    CTestGame game(&m_trace);
    ASSERT_EQ(game.Init(), 1);
    CTraceWnd* pWindow = new CTraceWnd(&m_trace);
    game.GetRootWindow()->AddChild(pWindow, 7);
    CWnd::SetFocusWindow(pWindow);
    // Both key events reach the focused window before its update in the same frame, giving two
    // "key 28" lines after "frame".
    game.Input()->QueueEvent(CInputEvent(kInputKeyDown, 28));
    game.Input()->QueueEvent(CInputEvent(kInputKeyUp, 28));
    game.Frame();
    std::vector<std::string> seen(m_trace.lines.end() - 4, m_trace.lines.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"frame", "key 28", "key 28", "window update"}));
    EXPECT_EQ(game.Viewport()->IsQuitRequested(), 0);

    // When a window's Update returns 0, the frame requests a quit.
    pWindow->m_bUpdateResult = 0;
    game.Frame();
    EXPECT_EQ(game.Viewport()->IsQuitRequested(), 1);
    EXPECT_EQ(game.RenderDevice()->CountCalls("Present"), 2) << "the frame still presents";
}

TEST_F(BaseGame, ChangeModeIsWrittenIntoThe3DScript)
{
    {
        CTestGame game(&m_trace);
        ASSERT_EQ(game.Init(), 1);
        // A 0x0 mode is refused, and ChangeMode passes on the 0.
        EXPECT_EQ(game.ChangeMode(0, 0, 32, 0, 0, 0), 0) << "the render device refuses";
        m_trace.lines.clear();
        EXPECT_EQ(game.ChangeMode(1024, 768, 16, 1, 2, 1), 1);
        EXPECT_TRUE(m_trace.Has("reset"));
        EXPECT_EQ(game.Viewport()->GetWidth(), 1024);
        EXPECT_EQ(game.Viewport()->IsFullscreen(), 1);
        CScreenScale scale;
        game.GetScreenScale(&scale);
        // Against the default 640x480 base: 1024 / 640 = 1.6 and 768 / 480 = 1.6.
        EXPECT_FLOAT_EQ(scale.fScaleX, 1.6f);
        EXPECT_FLOAT_EQ(scale.fScaleY, 1.6f);
        EXPECT_EQ(game.Exit(), 1);
    }
    // Once Exit has run, the script holds the new mode, including multisample 2 and vsync.
    const std::string text = ReadFileBytes("config/3dinit.vsc");
    for (const char* pszLine : {"\r\nWidth = 1024.000000\r\n", "\r\nHeight = 768.000000\r\n",
                                "\r\nBPP = 16.000000\r\n", "\r\nFullscreen = 1.000000\r\n",
                                "\r\nMultiSampleType = 2.000000\r\n", "\r\nVSync = 1.000000\r\n"}) {
        EXPECT_NE(text.find(pszLine), std::string::npos) << pszLine;
    }
}

TEST_F(BaseGame, ExitGoesOnWhenThe3DScriptCannotBeWritten)
{
    CTestGame game(&m_trace);
    ASSERT_EQ(game.Init(), 1);
    const std::string path = game.Get3DInitPath();
    // Get3DInitPath is absolute and lies under the working folder.
    EXPECT_EQ(std::filesystem::current_path() / "config" / "3dinit.vsc", std::filesystem::path(path));
    const std::string before = ReadFileBytes(path);
    // A directory at path + ".tmp" makes Exit's write fail. Exit then returns 0, logs one line,
    // and leaves the script as it was.
    std::filesystem::create_directory(path + ".tmp");
    m_trace.lines.clear();
    EXPECT_EQ(game.Exit(), 0);
    EXPECT_EQ(ReadFileBytes("Game.log"), std::string(kStartLines) + "CBaseGame::Exit - writing " + path + " failed\r\n");
    EXPECT_EQ(ReadFileBytes(path), before);
    // The write failure does not stop shutdown: every device is still deleted.
    for (const char* pszLine : {"render deleted", "sound deleted", "input deleted", "viewport deleted"}) {
        EXPECT_TRUE(m_trace.Has(pszLine)) << pszLine;
    }
    // The log and the viewport are released as well, so a later Exit has nothing left to do.
    EXPECT_EQ(game.GetLog(), nullptr);
    EXPECT_EQ(game.GetViewport(), nullptr);
    EXPECT_EQ(game.Exit(), 1) << "the destructor's Exit finds nothing left to do";
}

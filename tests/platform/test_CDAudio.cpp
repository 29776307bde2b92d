// The CD audio player over its command layer: the command strings it sends,
// how it reads the answers, and the layer of a machine without a drive.
#include "platform/CCDAudio.h"
#include "platform/CCDCommandLayerNoDrive.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// A drive that answers from a table and records every command.
class CScriptedCDLayer : public CCDCommandLayer {
public:
    // Records the command and its window, then answers from m_answers; an unknown command gets an
    // empty answer and kErrorUnknownCommand. At most nAnswerSize bytes are copied.
    int SendCommand(const char* pszCommand, char* pszAnswer, int nAnswerSize, void* hNotifyWindow) override
    {
        m_commands.push_back(pszCommand);
        m_windows.push_back(hNotifyWindow);
        auto it = m_answers.find(pszCommand);
        if (it == m_answers.end()) {
            pszAnswer[0] = 0;
            return kErrorUnknownCommand;
        }
        std::strncpy(pszAnswer, it->second.c_str(), static_cast<size_t>(nAnswerSize));
        return kOk;
    }
    // Each m_cdLines entry stands for one mixer.
    int GetMixerCount() override { return static_cast<int>(m_cdLines.size()); }
    // A mixer with a nonzero entry has a CD line whose control id is 100 plus its index; mixer 3
    // gives 103, which the volume checks read back.
    int FindCDVolumeControl(int nMixer, uint32_t* pnControl) override
    {
        if (!m_cdLines[static_cast<size_t>(nMixer)]) return 0;
        *pnControl = 100u + static_cast<uint32_t>(nMixer);
        return 1;
    }
    // An unset value reads as 0, because map operator[] inserts a default.
    int GetControlValue(int nMixer, uint32_t nControl, uint32_t* pnValue) override
    {
        *pnValue = m_values[{nMixer, nControl}];
        return 1;
    }
    int SetControlValue(int nMixer, uint32_t nControl, uint32_t nValue) override
    {
        m_values[{nMixer, nControl}] = nValue;
        return 1;
    }

    std::vector<std::string> m_commands;
    std::vector<void*> m_windows;
    // Keyed by the exact command string; an empty answer serves commands that only need to
    // succeed.
    std::map<std::string, std::string> m_answers = {
        {"open cdaudio", ""},
        {"set cdaudio time format tmsf", ""},
        {"status cdaudio number of tracks", "12"},
        {"status cdaudio mode", "playing"},
        {"status cdaudio length track 3", "04:12:30"},
        {"play cdaudio from 3 to 4 notify", ""},
        {"play cdaudio from 12 notify", ""},
        {"stop cdaudio", ""},
        {"close cdaudio", ""},
    };
    std::vector<int> m_cdLines;
    std::map<std::pair<int, uint32_t>, uint32_t> m_values;
};

} // namespace

TEST(CDAudioTest, CommandStringsAndAnswersOfADrive)
{
    CScriptedCDLayer layer;
    // Mixers 1 and 3 have CD lines, so the player counts 2.
    layer.m_cdLines = {0, 1, 0, 1};
    {
        // The constructor alone opens the device and sets the tmsf time format.
        CCDAudio cd(&layer);
        EXPECT_EQ((std::vector<std::string>{"open cdaudio", "set cdaudio time format tmsf"}),
                  layer.m_commands);
        EXPECT_EQ(2, cd.GetMixerCount());
        layer.m_commands.clear();

        EXPECT_EQ(12, cd.GetTrackCount());
        EXPECT_EQ(1, cd.IsPlaying());
        CStr length;
        EXPECT_EQ(1, cd.GetTrackLength(length, 3));
        EXPECT_STREQ("04:12:30", length.GetText());
        // Track 40 has no answer, so the call returns 0 and empties length.
        EXPECT_EQ(0, cd.GetTrackLength(length, 40));
        EXPECT_STREQ("", length.GetText());

        // Every Play asks for the track count first; Play(3, 1) then sends "from 3 to 4".
        EXPECT_EQ(1, cd.Play(3, 1));
        EXPECT_EQ(3, cd.GetTrack());
        EXPECT_EQ(1, cd.GetLooping());
        // The last track (or beyond) plays to the end of the disc.
        EXPECT_EQ(1, cd.Play(12, 0));
        // 13 is past the 12 tracks: the command is still sent, gets no answer and fails.
        EXPECT_EQ(0, cd.Play(13, 0));
        EXPECT_EQ(0, cd.Stop());
        EXPECT_EQ((std::vector<std::string>{
                      "status cdaudio number of tracks", "status cdaudio mode",
                      "status cdaudio length track 3", "status cdaudio length track 40",
                      "status cdaudio number of tracks", "play cdaudio from 3 to 4 notify",
                      "status cdaudio number of tracks", "play cdaudio from 12 notify",
                      "status cdaudio number of tracks", "play cdaudio from 13 notify", "stop cdaudio"}),
                  layer.m_commands);

        // IsPlaying reads the mode from the drive on every call, so changing the answer changes
        // the result.
        layer.m_answers["status cdaudio mode"] = "stopped";
        EXPECT_EQ(0, cd.IsPlaying());

        // The volume goes to every CD line; it is read from the first.
        EXPECT_EQ(2, cd.SetVolume(40000));
        EXPECT_EQ(40000, cd.GetVolume());
        EXPECT_EQ(40000u, (layer.m_values[{1, 101u}]));
        EXPECT_EQ(40000u, (layer.m_values[{3, 103u}]));
        EXPECT_EQ(2, cd.SetVolume(70000));
        // After setting 70000, the volume reads back as 65535.
        EXPECT_EQ(65535, cd.GetVolume());
        layer.m_commands.clear();
    }
    // The destructor stops the disc, then closes the device.
    EXPECT_EQ((std::vector<std::string>{"stop cdaudio", "close cdaudio"}), layer.m_commands);
}

TEST(CDAudioTest, OddAnswersAreReadSafely)
{
    CScriptedCDLayer layer;
    // Fourteen mixers with CD lines, but the count is capped at kMaxMixerEntries.
    layer.m_cdLines = std::vector<int>(14, 1);
    CCDAudio cd(&layer);
    EXPECT_EQ(CCDAudio::kMaxMixerEntries, cd.GetMixerCount());
    // Empty, non-numeric, negative and overflowing answers must never give a negative track count.
    for (const char* pszAnswer : {"", "abc", "-5", "99999999999999999999"}) {
        SCOPED_TRACE(pszAnswer);
        layer.m_answers["status cdaudio number of tracks"] = pszAnswer;
        int nTracks = cd.GetTrackCount();
        EXPECT_GE(nTracks, 0);
    }
    // An answer as long as the buffer stays terminated.
    layer.m_answers["status cdaudio mode"] = std::string(400, 'x');
    // An answer of 400 'x' characters is not "playing".
    EXPECT_EQ(0, cd.IsPlaying());
    EXPECT_EQ(CCDAudio::kAnswerSize - 1, static_cast<int>(std::strlen(cd.GetAnswer())));
}

TEST(CDAudioTest, MachineWithoutADriveHasNoTracksNothingPlayingAndVolume0)
{
    // No layer is passed; every query answers 0, and only Stop reports nonzero.
    CCDAudio cd;
    EXPECT_EQ(0, cd.GetTrackCount());
    EXPECT_EQ(0, cd.IsPlaying());
    CStr length("old");
    EXPECT_EQ(0, cd.GetTrackLength(length, 1));
    EXPECT_EQ(0, cd.Play(1, 1));
    EXPECT_NE(0, cd.Stop());
    EXPECT_EQ(0, cd.GetMixerCount());
    EXPECT_EQ(0, cd.SetVolume(30000));
    EXPECT_EQ(0, cd.GetVolume());

    CCDCommandLayerNoDrive layer;
    // Filled beforehand so the check below shows that the layer clears the answer.
    char szAnswer[8] = "junk";
    EXPECT_EQ(CCDCommandLayer::kErrorNoDevice, layer.SendCommand("open cdaudio", szAnswer, 8, nullptr));
    EXPECT_STREQ("", szAnswer);
    // Only "open cdaudio" gets kErrorNoDevice; any other command, or a null one, gets
    // kErrorUnknownCommand.
    EXPECT_EQ(CCDCommandLayer::kErrorUnknownCommand,
              layer.SendCommand("open waveaudio", szAnswer, 8, nullptr));
    EXPECT_EQ(CCDCommandLayer::kErrorUnknownCommand, layer.SendCommand("cdaudio", szAnswer, 8, nullptr));
    EXPECT_EQ(CCDCommandLayer::kErrorUnknownCommand, layer.SendCommand(nullptr, szAnswer, 8, nullptr));
}

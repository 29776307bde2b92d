// The game's sound effects as the build makes them: the sound script in the
// run folder names every sound the element rules play, loads whole through
// the sound handler, loops exactly the sounds the rules keep running, and
// each file is an audible, seamless (where looped) sound whose material can
// be heard: steel rings longer than glass, glass longer than wood, rubber is
// the lowest and glass the highest.
#include "platform/CScriptSound.h"
#include "platform/CSoundDeviceNull.h"
#include "platform/CSoundHandler.h"
#include "platform/CSoundOgg.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

const char* const kPlayedNames[] = {"SOUND_FX_BALLOON",
                                    "SOUND_FX_BALL_BASKET",
                                    "SOUND_FX_BALL_BEACH",
                                    "SOUND_FX_BALL_BILLARD",
                                    "SOUND_FX_BALL_STEEL",
                                    "SOUND_FX_BALL_TABLETENNIS",
                                    "SOUND_FX_BALL_TENNIS",
                                    "SOUND_FX_BELLOW",
                                    "SOUND_FX_BELLRING",
                                    "SOUND_FX_BOMB",
                                    "SOUND_FX_BUCKET",
                                    "SOUND_FX_CABLE_PLUG",
                                    "SOUND_FX_CAGE",
                                    "SOUND_FX_CANNON",
                                    "SOUND_FX_CATAPULT",
                                    "SOUND_FX_CRATE",
                                    "SOUND_FX_CROSSBOW",
                                    "SOUND_FX_DOMINO",
                                    "SOUND_FX_EXPLOSION",
                                    "SOUND_FX_EXPLOSION_BOMB",
                                    "SOUND_FX_EXPLOSION_NITRO",
                                    "SOUND_FX_FLASK",
                                    "SOUND_FX_FROG",
                                    "SOUND_FX_FUZE",
                                    "SOUND_FX_GRAVITATION",
                                    "SOUND_FX_HAMMER",
                                    "SOUND_FX_HOOVER",
                                    "SOUND_FX_LAMPCLICK",
                                    "SOUND_FX_MOTOR",
                                    "SOUND_FX_MOUSE",
                                    "SOUND_FX_POWER_LIGHTNING",
                                    "SOUND_FX_POWER_SWITCH",
                                    "SOUND_FX_PUSH_BUTTON",
                                    "SOUND_FX_ROBOT",
                                    "SOUND_FX_ROCKET_EXPLODE",
                                    "SOUND_FX_ROCKET_FIRE",
                                    "SOUND_FX_SCISSORS",
                                    "SOUND_FX_SPRING",
                                    "SOUND_FX_STEAM_WHISTLE",
                                    "SOUND_FX_TRAP_DOOR",
                                    "SOUND_FX_WEIGHT",
                                    "SOUND_FX_ZEPPELIN"};
// The sounds the rules start once, keep on the element's channel and stop.
const std::set<std::string> kLooped = {"SOUND_FX_BELLRING",     "SOUND_FX_FLASK", "SOUND_FX_FUZE",
                                       "SOUND_FX_HOOVER",       "SOUND_FX_MOTOR", "SOUND_FX_ROBOT",
                                       "SOUND_FX_STEAM_WHISTLE"};

std::filesystem::path RunDir() { return std::filesystem::path(testsupport::RunDir()); }

// The decoded mono samples of a generated effect, -1..1.
std::vector<double> Decode(const std::string& relative)
{
    CSoundOgg ogg;
    std::vector<double> samples;
    if (!ogg.Open((RunDir() / relative).string().c_str(), 1)) return samples;
    std::vector<uint8_t> pcm(static_cast<size_t>(ogg.GetSize()));
    if (ogg.Read(pcm.data(), 0, -1) != ogg.GetSize()) return samples;
    for (size_t i = 0; i + 1 < pcm.size(); i += 2)
        samples.push_back(static_cast<int16_t>(pcm[i] | pcm[i + 1] << 8) / 32768.0);
    return samples;
}

// Seconds until the level (10 ms windows) has fallen 30 dB below its loudest window for good.
double RingTime(const std::vector<double>& x)
{
    const size_t nWindow = 220;
    std::vector<double> levels;
    for (size_t i = 0; i + nWindow <= x.size(); i += nWindow) {
        double dSum = 0;
        for (size_t j = i; j < i + nWindow; ++j) dSum += x[j] * x[j];
        levels.push_back(std::sqrt(dSum / nWindow));
    }
    double dPeak = *std::max_element(levels.begin(), levels.end());
    size_t nLast = 0;
    for (size_t i = 0; i < levels.size(); ++i)
        if (levels[i] > dPeak * 0.0316) nLast = i;
    return (nLast + 1) * 0.01;
}

// Zero crossings per second over the first 0.1 s: a rough pitch of the strike.
double Brightness(const std::vector<double>& x)
{
    size_t nEnd = std::min<size_t>(x.size(), 2205), nCrossings = 0;
    for (size_t i = 1; i < nEnd; ++i)
        if ((x[i - 1] < 0) != (x[i] < 0)) ++nCrossings;
    return nCrossings / 0.1;
}

class SoundEffectsGeneratedTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists(RunDir() / "data/sounds/fx/explosion.ogg"))
            GTEST_SKIP() << "sounds not generated yet";
    }
};

} // namespace

TEST_F(SoundEffectsGeneratedTest, ScriptNamesEveryPlayedSoundAndLoopsTheRunningOnes)
{
    testsupport::CWorkingDir cwd(RunDir());
    CSoundDeviceNull device;
    CSoundHandler handler;
    handler.Init(&device);
    ASSERT_EQ(1, handler.Load("scripts/sound/soundfx.vsc"));
    EXPECT_EQ(static_cast<int>(std::size(kPlayedNames)), handler.GetSoundCount());
    for (const char* pszName : kPlayedNames) {
        SCOPED_TRACE(pszName);
        CScriptSound* pSound = handler.FindSound(pszName);
        ASSERT_NE(nullptr, pSound);
        EXPECT_EQ(CScriptSound::kKindEffect, pSound->GetKind());
        EXPECT_EQ(kLooped.count(pszName) ? 1 : 0, pSound->GetLoop());
        EXPECT_EQ(0, pSound->GetFrequency());
        ASSERT_NE(nullptr, dynamic_cast<CSoundOgg*>(pSound->GetSound()));
        EXPECT_EQ(22050, pSound->GetSound()->GetFrequency());
    }
}

TEST_F(SoundEffectsGeneratedTest, EveryEffectIsAudibleAndEveryLoopIsSeamless)
{
    for (const char* pszName : kPlayedNames) {
        SCOPED_TRACE(pszName);
        std::string file = "data/sounds/fx/" + std::string(pszName + 9) + ".ogg";
        std::transform(file.begin(), file.end(), file.begin(), [](char c) { return std::tolower(c); });
        std::vector<double> x = Decode(file);
        ASSERT_GT(x.size(), 2205u);
        EXPECT_LT(x.size(), 22050u * 4);
        double dPeak = 0;
        for (double d : x) dPeak = std::max(dPeak, std::fabs(d));
        EXPECT_GT(dPeak, 0.6);
        if (!kLooped.count(pszName)) continue;
        // The step from the last sample back to the first is of the size of
        // the steps the sound makes anyway (the codec blurs the seam a little),
        // and the level goes on: the 10 ms before the end and after the start
        // are about as loud.
        std::vector<double> steps;
        for (size_t i = 1; i < x.size(); ++i) steps.push_back(std::fabs(x[i] - x[i - 1]));
        std::sort(steps.begin(), steps.end());
        EXPECT_LE(std::fabs(x.front() - x.back()), 2.0 * steps[steps.size() * 99 / 100]);
        std::vector<double> head(x.begin(), x.begin() + 220), tail(x.end() - 220, x.end());
        double dHead = 0, dTail = 0;
        for (size_t i = 0; i < 220; ++i) dHead += head[i] * head[i], dTail += tail[i] * tail[i];
        EXPECT_LT(std::fabs(10.0 * std::log10(dHead / dTail)), 4.0);
        // A loop runs at an even level: no fade at either end.
        EXPECT_GT(RingTime(x), x.size() / 22050.0 - 0.05);
    }
}

TEST_F(SoundEffectsGeneratedTest, ImpactsSoundLikeTheirMaterials)
{
    std::vector<double> steel = Decode("data/sounds/fx/ball_steel.ogg");
    std::vector<double> glass = Decode("data/sounds/fx/ball_billard.ogg");
    std::vector<double> wood = Decode("data/sounds/fx/domino.ogg");
    std::vector<double> crate = Decode("data/sounds/fx/crate.ogg");
    std::vector<double> rubber = Decode("data/sounds/fx/ball_beach.ogg");
    ASSERT_FALSE(steel.empty() || glass.empty() || wood.empty() || crate.empty() || rubber.empty());
    EXPECT_GT(RingTime(steel), RingTime(glass));
    EXPECT_GT(RingTime(glass), RingTime(wood));
    EXPECT_GT(RingTime(glass), RingTime(crate));
    EXPECT_LT(Brightness(rubber), Brightness(wood));
    EXPECT_LT(Brightness(wood), Brightness(glass));
    EXPECT_LT(Brightness(crate), Brightness(wood));
}

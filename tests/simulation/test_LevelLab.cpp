// The level and the lab: saving into the lab's current experiment, loading
// one, and starting a new one.
#include <gtest/gtest.h>

#include <string>

#include "simulation/LevelTestWorld.h"
#include "support/TestPaths.h"

using namespace leveltest;

namespace {

class LevelLabTest : public ::testing::Test {
protected:
    LevelLabTest() : m_dir("level_lab"), m_world(m_dir.Path().string()) {}

    CTIMLevel* Level() { return m_world.Level(); }
    CFakeHost& Host() { return m_world.Host(); }
    // Counts only top-level elements, not their children.
    int PlacedCount() { return m_world.Elements()->GetChildCount(); }

    testsupport::CScratchDir m_dir;
    CLevelWorld m_world;
};

TEST_F(LevelLabTest, SavingMakesAnExperimentWritesTheLabAndTellsThePlayer)
{
    m_world.Place("tmo_ball", 0.0f, 0.0f);
    Level()->SetExperimentName("Kugelbahn");
    Level()->SetChanged(1);
    Level()->SetEdited(1);
    // A successful save returns a positive value that equals the size of the chunk written.
    const int nResult = Level()->SaveLab();
    EXPECT_GT(nResult, 0);
    // The first save creates the experiment's chunk and makes it the host's current chunk.
    ASSERT_EQ(1u, Host().m_chunks.size());
    CWorldChunk* pChunk = Host().m_chunks[0].get();
    EXPECT_EQ(pChunk, Host().GetCurrentChunk());
    EXPECT_STREQ("Kugelbahn", pChunk->GetName());
    EXPECT_EQ(nResult, pChunk->GetSize());
    EXPECT_EQ(1, Host().m_nLabWrites);
    // One notice names what was saved.
    EXPECT_EQ((std::vector<std::string>{"'Kugelbahn' Gespeichert."}), Host().m_messages);
    // Both flags are cleared only after the lab write succeeds; the failure test below shows them
    // kept.
    EXPECT_EQ(0, Level()->IsChanged());
    EXPECT_EQ(0, Level()->IsEdited());

    // Saved again into the same experiment, and loaded back from it.
    EXPECT_GT(Level()->SaveLab(), 0);
    EXPECT_EQ(1u, Host().m_chunks.size());
    m_world.Place("tmo_ball", 1.0f, 0.0f);
    Level()->SetChanged(1);
    // The ball placed after saving is gone after loading, which leaves the one saved ball and
    // clears the changed flag.
    EXPECT_GT(Level()->LoadCurrent(pChunk), 0);
    EXPECT_EQ(1, PlacedCount());
    EXPECT_EQ(0, Level()->IsChanged());
    EXPECT_EQ(1, Host().m_nLoadTimes);
}

TEST_F(LevelLabTest, AFailedLabWriteIsReportedAndKeepsTheChangeFlags)
{
    // A write result of 0 makes the host's lab write fail.
    Host().m_nWriteResult = 0;
    Level()->SetExperimentName("Kugelbahn");
    Level()->SetChanged(1);
    Level()->SetEdited(1);
    EXPECT_EQ(0, Level()->SaveLab());
    EXPECT_EQ(1, Level()->IsChanged());
    EXPECT_EQ(1, Level()->IsEdited());
    ASSERT_FALSE(Host().m_notices.empty());
    EXPECT_EQ("lab_not_saved", Host().m_notices.back());
    // The failure is all the player reads: no word of saving.
    EXPECT_EQ((std::vector<std::string>{"lab_not_saved"}), Host().m_messages);
}

TEST_F(LevelLabTest, ALongExperimentNameIsCutToTheExperimentsNameField)
{
    // Twenty characters longer than the experiment name field.
    const std::string name(CTIMLevel::kExperimentNameSize + 20, 'x');
    Level()->SetExperimentName(name.c_str());
    // The name keeps kExperimentNameSize - 1 characters, one fewer than the field size.
    EXPECT_EQ(std::string(CTIMLevel::kExperimentNameSize - 1, 'x'), Level()->GetExperimentName());
    EXPECT_GT(Level()->SaveLab(), 0);
    const std::string stored(CWorldChunk::kNameSize - 1, 'x');
    // Saving cuts the name again to fit the chunk's name field, and the level's experiment name
    // then matches the stored one.
    EXPECT_EQ(stored, Host().GetCurrentChunk()->GetName());
    EXPECT_EQ(stored, Level()->GetExperimentName());
}

TEST_F(LevelLabTest, InGameModeTheLabKeepsTheExperimentAsItWasLoaded)
{
    m_world.Place("tmo_ball", 0.0f, 0.0f);
    // The one-ball level is stored as the level start record.
    ASSERT_GT(Level()->Store(Level()->GetLevelStartChunk()), 0);
    m_world.Place("tmo_ball", 1.0f, 0.0f); // the player's work
    Host().m_bGameMode = 1;
    // In game mode a save puts the level back as its start record had it, so only one ball
    // remains.
    EXPECT_GT(Level()->SaveLab(), 0);
    EXPECT_EQ(1, PlacedCount());
    CWorldChunk copy;
    // The saved bytes are copied before a third ball is placed, so restoring the copy shows what
    // the save wrote: one ball.
    copy.AppendData(Host().GetCurrentChunk()->GetData(), Host().GetCurrentChunk()->GetSize());
    m_world.Place("tmo_ball", 2.0f, 0.0f);
    ASSERT_GT(Level()->Restore(&copy), 0);
    EXPECT_EQ(1, PlacedCount());
}

TEST_F(LevelLabTest, InGameModeNothingIsSavedWithoutALevelStartRecord)
{
    m_world.Place("tmo_ball", 0.0f, 0.0f);
    Host().m_bGameMode = 1;
    // With no start record stored, the save fails without writing the lab or touching the placed
    // element.
    EXPECT_EQ(0, Level()->SaveLab());
    EXPECT_EQ(0, Host().m_nLabWrites);
    EXPECT_EQ("lab_not_saved", Host().m_notices.back());
    EXPECT_EQ(1, PlacedCount());
}

TEST_F(LevelLabTest, TheLevelStartRecordIsReadInTheLevelsTextMode)
{
    // Stored while the lab was narrow; the game then read a wide lab.
    Level()->SetDescription("W\xe4rme");
    ASSERT_GT(Level()->Store(Level()->GetLevelStartChunk()), 0);
    // Switching to wide text after storing means the record must be read in the narrow mode it was
    // written in.
    Level()->SetUnicode(1);
    Level()->SetDescription("");
    Host().m_bGameMode = 1;
    EXPECT_GT(Level()->SaveLab(), 0);
    // The description comes back byte for byte; afterwards the start chunk reports wide text.
    EXPECT_STREQ("W\xe4rme", Level()->GetDescription().GetText());
    EXPECT_EQ(1, Level()->GetLevelStartChunk()->IsWideText());
}

TEST_F(LevelLabTest, LoadingAnUnsoundExperimentKeepsTheName)
{
    Level()->SetExperimentName("Alt");
    CWorldChunk broken;
    broken.SetName("Kaputt");
    // Four bytes that do not form a sound record: loading fails, the old name stays and the host's
    // load count stays at zero.
    broken.AppendData("\x05\x00\x00\x00", 4);
    EXPECT_EQ(0, Level()->LoadCurrent(&broken));
    EXPECT_STREQ("Alt", Level()->GetExperimentName());
    EXPECT_EQ(0, Host().m_nLoadTimes);
}

TEST_F(LevelLabTest, ANewExperimentStartsFromTheDefaults)
{
    // Only bar entries: the level is cleared all the same.
    m_world.AddToBar("tmo_ball", 2);
    // A current chunk is set so that the reset can be seen to drop it.
    Host().SetCurrentChunk(Host().AddChunk("Alt"));
    Level()->SetTimeValue(30);
    Level()->SetGravityMode(2);
    Level()->SetPartsBonus(100);
    Level()->SetDescription("alt");
    Level()->SetChanged(1);
    // Every value set above is replaced by a default: time 100, gravity mode 0, no bonus, no
    // description, unchanged but edited.
    Level()->NewExperiment();
    EXPECT_EQ(0, m_world.Bar()->GetChildCount());
    EXPECT_STREQ("Neues Experiment", Level()->GetExperimentName());
    EXPECT_EQ(nullptr, Host().GetCurrentChunk());
    EXPECT_EQ(100u, Level()->GetTimeValue());
    EXPECT_EQ(0u, Level()->GetGravityMode());
    EXPECT_FLOAT_EQ(-9.81f, CTIMLevel::GetGravity(Level()->GetGravityMode()));
    EXPECT_EQ(0, Level()->GetPartsBonus());
    EXPECT_EQ(0, Level()->IsChanged());
    EXPECT_EQ(1, Level()->IsEdited());
    EXPECT_TRUE(Level()->GetDescription().IsEmpty());
    EXPECT_EQ(1, Host().m_nExperimentResets);
}

TEST_F(LevelLabTest, GravityModesOutsideTheTableAreRefused)
{
    const float aGravity[] = {-9.81f, -1.7f, 0.0f};
    for (uint32_t i = 0; i < 3; ++i) {
        // Modes 0 to 2 are accepted, and each maps to the gravity in aGravity.
        EXPECT_EQ(1, Level()->SetGravityMode(i));
        EXPECT_FLOAT_EQ(aGravity[i], CTIMLevel::GetGravity(i));
    }
    // Mode 3 is refused with 0, and the mode set last, 2, is kept.
    EXPECT_EQ(0, Level()->SetGravityMode(3));
    EXPECT_EQ(2u, Level()->GetGravityMode());
}

} // namespace

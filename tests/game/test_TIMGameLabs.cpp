// The game's lab operations: which file may be written when, the maker's
// labs, the backups of unreadable editor labs, experiments kept from a lab
// damaged part way, and imported experiments whose mark and record disagree.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "support/TestPaths.h"
#include "EditorTestWorld.h"
#include "LevelRecordFixture.h"
#include "ExperimentRun.h"
#include "TIMGameFixture.h"
#include "core/CStringTable.h"
#include "core/GameKeys.h"
#include "game/CLabFiles.h"
#include "game/CWorldContent.h"
#include "game/ITIMDialogs.h"
#include "game/dialogs/CDlgInputBox.h"
#include "gui/CEditInput.h"
#include "platform/CInputEvent.h"
#include "gui/CMessageList.h"
#include "simulation/CRecordSeal.h"
#include "simulation/CTIMLevel.h"
#include "simulation/CWorldChunk.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFileBytes;

class LabFilesTest : public ::testing::Test {
protected:
    LabFilesTest() : m_dir("labfiles"), m_cwd(m_dir.Path()), m_messages(10, 5.0f, &m_dClock)
    {
        fs::create_directories("data/labs");
        m_content.SetDirectory("data/labs/");
        m_content.SetExtension(".cml");
        m_pLabs = std::make_unique<CLabFiles>(&m_content, nullptr, &m_messages, nullptr);
        m_pLabs->SetLabNames("morv", "Mein Labor");
    }

    // Writes a lab file of experiments "e1".."eN" with the author and tag.
    static void WriteLab(const char* pszName, int nCount, const char* pszAuthor = "USER",
                         const char* pszTag = "0.02dravinel", int bWide = 0)
    {
        CWorldContent content;
        content.SetDirectory("data/labs/");
        content.SetExtension(".cml");
        content.SetUnicode(bWide);
        for (int i = 1; i <= nCount; ++i) {
            CWorldChunk* pChunk = content.AddChunk(("e" + std::to_string(i)).c_str());
            const std::vector<uint8_t> record = gametest::MakeRecord("stream" + std::to_string(i), "Text", bWide);
            pChunk->AppendData(record.data(), static_cast<int>(record.size()));
            pChunk->SetWideText(bWide);
        }
        gametest::SHeader header(pszTag, pszAuthor);
        ASSERT_GT(content.Write(pszName, header.bytes, CWorldContent::kHeaderSize, kScriptKey), 0);
    }

    static std::string LabPath(const char* pszName) { return std::string("data/labs/") + pszName + ".cml"; }

    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (int i = 0; i < m_content.GetChunkCount(); ++i) names.push_back(m_content.GetChunk(i)->GetName());
        return names;
    }

    int HasMessage(const std::string& text) const
    {
        for (int i = 0; i < m_messages.GetCount(); ++i)
            if (m_messages.GetMessage(i)->m_text.GetText() == text) return 1;
        return 0;
    }

    testsupport::CScratchDir m_dir;
    testsupport::CWorkingDir m_cwd;
    double m_dClock = 0.0;
    CMessageList m_messages;
    CWorldContent m_content;
    std::unique_ptr<CLabFiles> m_pLabs;
};

} // namespace

TEST_F(LabFilesTest, EachLabIsWrittenOnlyToTheFileItCameFrom)
{
    WriteLab("morv", 2);
    WriteLab("Mein Labor", 1);
    const std::string game = ReadFileBytes(LabPath("morv"));

    // Nothing held yet: neither write goes anywhere.
    EXPECT_EQ(0, m_pLabs->WriteLabFile());
    EXPECT_EQ(0, m_pLabs->RewriteLabFile());

    ASSERT_EQ(1, m_pLabs->ReloadLab());
    EXPECT_EQ(CLabFiles::kGameLab, m_pLabs->GetHeldLab());
    // The game lab never lands in the editor lab, nor is an experiment of it
    // deleted or imported into it.
    EXPECT_EQ(0, m_pLabs->WriteLabFile());
    EXPECT_EQ(0, m_pLabs->DeleteExperiment(m_content.GetChunk(0)));
    EXPECT_EQ(2, m_content.GetChunkCount());
    EXPECT_EQ(0, m_pLabs->ImportExperiment("whatever"));
    // It is written back to itself with the header it was read with.
    m_content.GetChunk(0)->SetPassed(1);
    EXPECT_EQ(1, m_pLabs->RewriteLabFile());
    EXPECT_NE(game, ReadFileBytes(LabPath("morv")));

    ASSERT_EQ(1, m_pLabs->LoadLab());
    EXPECT_EQ(CLabFiles::kEditorLab, m_pLabs->GetHeldLab());
    EXPECT_EQ(0, m_pLabs->RewriteLabFile());
    EXPECT_EQ(1, m_pLabs->WriteLabFile());
}

TEST_F(LabFilesTest, ThePlayersLabsLiveInTheirOwnFolderAndTheShippedLabIsNeverWritten)
{
    WriteLab("morv", 2);
    WriteLab("Werkstatt", 1);
    const std::string shipped = ReadFileBytes(LabPath("morv"));
    fs::create_directories("player/labs");
    m_pLabs->SetLabFolders("data/labs/", "player/labs/");

    // The game lab comes from the shipped folder; written back with a
    // passed mark, it goes to the player's folder, whose copy is read next.
    ASSERT_EQ(1, m_pLabs->ReloadLab());
    m_content.GetChunk(1)->SetPassed(1);
    ASSERT_EQ(1, m_pLabs->RewriteLabFile());
    EXPECT_EQ(shipped, ReadFileBytes(LabPath("morv")));
    ASSERT_TRUE(fs::exists("player/labs/morv.cml"));
    ASSERT_EQ(1, m_pLabs->ReloadLab());
    EXPECT_TRUE(m_content.GetChunk(1)->IsPassed());

    // The editor lab is made and kept in the player's folder only.
    EXPECT_EQ("player/labs/Mein Labor.cml", m_pLabs->GetEditorLabPath());
    m_pLabs->LoadLab();
    EXPECT_TRUE(fs::exists("player/labs/Mein Labor.cml"));
    EXPECT_FALSE(fs::exists(LabPath("Mein Labor")));

    // The lab choice lists both folders, each name once.
    std::vector<std::string> names;
    EXPECT_EQ(3, m_pLabs->ListLabs(&names));
    EXPECT_EQ((std::vector<std::string>{"Mein Labor", "Werkstatt", "morv"}), names);
}

// A player's lab that an older version kept among the shipped labs is
// copied into the player's folder when it is opened, and from then on saved
// there; the maker's labs stay where they are.
TEST_F(LabFilesTest, AnOldOwnLabAmongTheShippedOnesMovesIntoThePlayersFolder)
{
    fs::create_directories("player/labs");
    m_pLabs->SetLabFolders("data/labs/", "player/labs/");
    const struct {
        const char* pszAuthor;
        int bTakenOver;
    } aCases[] = {{"Anna", 1}, {"MORV team", 0}};
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.pszAuthor);
        fs::remove("player/labs/Mein Labor.cml");
        WriteLab("Mein Labor", 2, c.pszAuthor);
        const std::string old = ReadFileBytes(LabPath("Mein Labor"));
        m_pLabs->SetUserName("Anna");
        const int nLoaded = m_pLabs->LoadLab();
        // Else the player's folder gets a new, empty lab as on a first visit.
        const bool bCopied = fs::exists("player/labs/Mein Labor.cml") &&
                             ReadFileBytes("player/labs/Mein Labor.cml") == old;
        EXPECT_EQ(c.bTakenOver != 0, bCopied);
        EXPECT_EQ(old, ReadFileBytes(LabPath("Mein Labor"))) << "the old file stays as it was";
        if (!c.bTakenOver) continue;
        ASSERT_EQ(1, nLoaded);
        EXPECT_EQ((std::vector<std::string>{"e1", "e2"}), Names());
        m_content.GetChunk(0)->SetName("Wippe");
        ASSERT_EQ(1, m_pLabs->WriteLabFile());
        EXPECT_EQ(old, ReadFileBytes(LabPath("Mein Labor")));
        ASSERT_EQ(1, m_pLabs->LoadLab());
        EXPECT_EQ((std::vector<std::string>{"Wippe", "e2"}), Names()) << "the player's copy is read next";
    }
    // A lab of the player's chosen to play is taken over as well, the maker's game lab never.
    WriteLab("morv", 1, "MORV team");
    WriteLab("Zweites", 3, "Anna");
    for (const char* pszLab : {"morv", "Zweites"}) {
        m_pLabs->SetLabNames(pszLab, "Mein Labor");
        ASSERT_EQ(1, m_pLabs->ReloadLab()) << pszLab;
    }
    EXPECT_FALSE(fs::exists("player/labs/morv.cml"));
    EXPECT_EQ(ReadFileBytes(LabPath("Zweites")), ReadFileBytes("player/labs/Zweites.cml"));
}

TEST(TIMGameLabs, ASolvedExperimentIsWrittenBackWhenTheGameEnds)
{
    SKIP_WITHOUT_RUN_DATA("data/labs/morv.cml");
    gametest::CExperimentRun run(0);
    ASSERT_NE(run.Game(), nullptr);
    ASSERT_TRUE(run.PlaceSolution());
    ASSERT_GT(run.RunUntilSolved(run.Level()->GetTimeValue() * gametest::kTicksPerSecond), 0);
    ASSERT_TRUE(run.Level()->IsSolved());
    // The game ends before the level-done dialog is answered.
    run.EndGame();
    CWorldContent lab;
    lab.SetDirectory((fs::path(run.LabFile()).parent_path().string() + "/").c_str());
    lab.SetExtension(".cml");
    char aHeader[CWorldContent::kHeaderSize];
    ASSERT_GT(lab.Read(gametest::kLabName, aHeader, CWorldContent::kHeaderSize, kScriptKey), 0);
    EXPECT_TRUE(lab.GetChunk(0)->IsPassed());
    EXPECT_FALSE(lab.GetChunk(1)->IsPassed());
}

TEST_F(LabFilesTest, MakersLabOpensInTheEditorOnlyUnderTheMakersName)
{
    WriteLab("Mein Labor", 1, "MORV team");
    const std::string before = ReadFileBytes(LabPath("Mein Labor"));
    m_pLabs->SetUserName("Anna");
    EXPECT_EQ(0, m_pLabs->LoadLab());
    EXPECT_TRUE(HasMessage("changing_lab_forbidden"));
    EXPECT_EQ(0, m_pLabs->WriteLabFile());
    EXPECT_EQ(before, ReadFileBytes(LabPath("Mein Labor")));

    m_pLabs->SetUserName("MORV-Anna");
    EXPECT_EQ(1, m_pLabs->LoadLab());
    // A lab of anyone else opens for everyone.
    WriteLab("Mein Labor", 1, "Ben");
    m_pLabs->SetUserName("Anna");
    EXPECT_EQ(1, m_pLabs->LoadLab());
}

TEST_F(LabFilesTest, UnreadableEditorLabIsKeptAsBackupBeforeANewOneIsWritten)
{
    // A file that is no lab, then one with a tag that is not accepted: each
    // is moved aside under its own free backup name, never overwritten.
    testsupport::WriteFileBytes(LabPath("Mein Labor"), std::string("not a lab at all"));
    EXPECT_EQ(0, m_pLabs->LoadLab());
    EXPECT_EQ(LabPath("Mein Labor") + ".bak", m_pLabs->GetLastBackup());
    EXPECT_EQ("not a lab at all", ReadFileBytes(LabPath("Mein Labor") + ".bak"));
    EXPECT_TRUE(HasMessage("'Mein Labor' could_not_be_load"));
    EXPECT_TRUE(HasMessage("new_lab_created"));
    EXPECT_TRUE(HasMessage("lab_kept_as_backup"));
    // The new lab is written and opens next time.
    EXPECT_STREQ("USER", m_pLabs->GetUserName());
    EXPECT_EQ(1, m_pLabs->LoadLab());

    // A tag that is not accepted used to drop every experiment for what may
    // be one damaged byte: now the experiments that read are rescued like
    // after any other damage to the lab's own fields, and the player gets the
    // short notices, not the developer's line with the tag in it (that one is
    // for the log).
    for (int bWide : {0, 1}) {
        SCOPED_TRACE(bWide ? "wide lab" : "narrow lab");
        m_messages.Clear();
        WriteLab("Mein Labor", 2, "USER", "9.99other", bWide);
        const std::string tagged = ReadFileBytes(LabPath("Mein Labor"));
        EXPECT_EQ(0, m_pLabs->LoadLab());
        EXPECT_EQ(tagged, ReadFileBytes(m_pLabs->GetLastBackup()));
        EXPECT_EQ("not a lab at all", ReadFileBytes(LabPath("Mein Labor") + ".bak"));
        std::vector<std::string> shown;
        for (int i = 0; i < m_messages.GetCount(); ++i) shown.push_back(m_messages.GetMessage(i)->m_text.GetText());
        EXPECT_EQ((std::vector<std::string>{"lab_was_damaged", "lab_experiments_rescued 2", "lab_kept_as_backup"}),
                  shown);
        ASSERT_EQ(1, m_pLabs->LoadLab());
        EXPECT_EQ((std::vector<std::string>{"e1", "e2"}), Names());
        EXPECT_EQ(bWide, m_content.IsUnicode());
        EXPECT_EQ(gametest::MakeRecord("stream2", "Text", bWide), gametest::Payload(*m_content.GetChunk(1)));
    }
}

// The shipped lab with a tag not accepted is never played nor written; the
// child reads the German line, the tag goes to the log only.
TEST_F(LabFilesTest, GameLabOfAnotherFormatIsToldInGerman)
{
    WriteLab("morv", 1, "USER", "9.99other");
    const std::string before = ReadFileBytes(LabPath("morv"));
    EXPECT_EQ(0, m_pLabs->ReloadLab());
    EXPECT_TRUE(HasMessage("'morv' could_not_be_load"));
    EXPECT_EQ(1, m_messages.GetCount());
    EXPECT_EQ(0, m_content.GetChunkCount());
    EXPECT_EQ(0, m_pLabs->RewriteLabFile());
    EXPECT_EQ(before, ReadFileBytes(LabPath("morv")));
}

TEST_F(LabFilesTest, MissingEditorLabIsCreatedWithoutBackup)
{
    EXPECT_EQ(0, m_pLabs->LoadLab());
    EXPECT_TRUE(m_pLabs->GetLastBackup().empty());
    // The first visit is no failure: the new lab comes without a word.
    EXPECT_EQ(0, m_messages.GetCount());
    EXPECT_TRUE(fs::exists(LabPath("Mein Labor")));
    EXPECT_EQ(1, m_pLabs->LoadLab());
}

TEST_F(LabFilesTest, EditorLabThatCannotBeMovedAsideIsNotOverwritten)
{
    testsupport::WriteFileBytes(LabPath("Mein Labor"), std::string("broken"));
    // Every backup name is taken by a folder, so the file cannot be moved.
    fs::create_directory(LabPath("Mein Labor") + ".bak");
    for (int i = 1; i < 100; ++i) fs::create_directory(LabPath("Mein Labor") + "." + std::to_string(i) + ".bak");
    EXPECT_EQ(0, m_pLabs->LoadLab());
    EXPECT_EQ("broken", ReadFileBytes(LabPath("Mein Labor")));
    EXPECT_TRUE(HasMessage("lab_not_written"));
    EXPECT_EQ(0, m_pLabs->WriteLabFile());
    EXPECT_EQ("broken", ReadFileBytes(LabPath("Mein Labor")));
}

TEST_F(LabFilesTest, DamagedLabKeepsTheExperimentsBeforeTheDamage)
{
    for (int bWide : {0, 1}) {
        SCOPED_TRACE(bWide ? "wide lab" : "narrow lab");
        WriteLab("morv", 3, "USER", "0.02dravinel", bWide);
        std::string bytes = ReadFileBytes(LabPath("morv"));
        bytes.resize(bytes.size() - 10); // into the last experiment's payload
        testsupport::WriteFileBytes(LabPath("morv"), bytes);

        // The game lab: two experiments can be played, the file stays as it is.
        EXPECT_EQ(0, m_pLabs->ReloadLab());
        EXPECT_EQ((std::vector<std::string>{"e1", "e2"}), Names());
        EXPECT_EQ(bWide, m_content.IsUnicode());
        EXPECT_EQ(bWide, m_content.GetChunk(1)->IsWideText());
        EXPECT_EQ(gametest::MakeRecord("stream2", "Text", bWide), gametest::Payload(*m_content.GetChunk(1)));
        EXPECT_TRUE(HasMessage("lab_partly_read"));
        EXPECT_EQ(0, m_pLabs->RewriteLabFile());
        EXPECT_EQ(bytes, ReadFileBytes(LabPath("morv")));

        // The same damage in the editor lab: the original goes aside, the new
        // lab holds what could be read.
        fs::remove_all("data/labs");
        fs::create_directories("data/labs");
        testsupport::WriteFileBytes(LabPath("Mein Labor"), bytes);
        EXPECT_EQ(0, m_pLabs->LoadLab());
        EXPECT_EQ(bytes, ReadFileBytes(LabPath("Mein Labor") + ".bak"));
        ASSERT_EQ(1, m_pLabs->LoadLab());
        EXPECT_EQ((std::vector<std::string>{"e1", "e2"}), Names());
        EXPECT_EQ(gametest::MakeRecord("stream1", "Text", bWide), gametest::Payload(*m_content.GetChunk(0)));
    }
}

// Bytes flipped in the lab's own structure (its count, name, score, header, format tag,
// reserved value, an experiment's passed mark, size or name): every
// experiment the damage does not hit is rescued on both sides of it, with its
// record as saved; the one hit is left out or kept with its seal broken,
// never played changed. The damaged file is kept aside byte for byte, and
// the player is told how many experiments were rescued, not that the lab is new.
TEST_F(LabFilesTest, DamageToTheLabsStructureLosesOnlyTheExperimentItHits)
{
    constexpr int K = sizeof(kScriptKey) - 1;
    constexpr int kCount = 4;
    for (int bWide : {0, 1}) {
        SCOPED_TRACE(bWide ? "wide lab" : "narrow lab");
        // Sealed records, as the level stores them.
        std::vector<std::vector<uint8_t>> records;
        {
            CWorldContent content;
            content.SetDirectory("data/labs/");
            content.SetExtension(".cml");
            content.SetUnicode(bWide);
            for (int i = 1; i <= kCount; ++i) {
                std::vector<uint8_t> record = gametest::MakeRecord(std::string(10 * i, 's'), "Text", bWide);
                const std::vector<uint8_t> seal = CRecordSeal::Make(record.data(), static_cast<int64_t>(record.size()));
                record.insert(record.end(), seal.begin(), seal.end());
                CWorldChunk* pChunk = content.AddChunk(("e" + std::to_string(i)).c_str());
                pChunk->AppendData(record.data(), static_cast<int>(record.size()));
                pChunk->SetWideText(bWide);
                records.push_back(record);
            }
            gametest::SHeader header;
            ASSERT_GT(content.Write("Muster", header.bytes, CWorldContent::kHeaderSize, kScriptKey), 0);
        }
        const std::string saved = ReadFileBytes(LabPath("Muster"));
        fs::remove(LabPath("Muster"));
        // Where the fields begin: the lab's, then each record's passed mark, size and name.
        const size_t nLab = bWide ? 2 : 0;
        const size_t nNameField = K + (bWide ? 160 : 80);
        std::vector<size_t> aRecord;
        size_t nAt = nLab + 5 * K + 4 + 80 + 4 + 64 + 4;
        for (const auto& r : records) {
            aRecord.push_back(nAt);
            nAt += (K + 1) + (K + 4) + nNameField + (K + r.size());
        }
        ASSERT_EQ(saved.size(), nAt);
        const size_t nSize = K + 1, nName = K + 1 + K + 4;
        const size_t nTag = nLab + 4 * K + 88 + CWorldContent::kTagOffset + 2;
        const struct {
            const char* pszField;
            std::vector<size_t> flips;
            int nHit; // the experiment hit (0-based), -1 for none
        } aCases[] = {
            {"count", {nLab, nLab + K + 1}, -1},
            {"lab name and score", {nLab + K + 4 + 3, nLab + 2 * K + 84 + 2}, -1},
            {"header and reserved value", {nLab + 3 * K + 88 + 5, nLab + 4 * K + 152 + 1}, -1},
            {"format tag", {nTag}, -1},
            {"format tag and size of the second", {nTag + 3, aRecord[1] + nSize + K + 2}, 1},
            {"passed mark of the first", {aRecord[0], aRecord[0] + K}, 0},
            {"size of the second", {aRecord[1] + nSize, aRecord[1] + nSize + K + 2}, 1},
            {"name of the third", {aRecord[2] + nName + 2, aRecord[2] + nName + K + 1}, 2},
            {"size of the last", {aRecord[3] + nSize + 1, aRecord[3] + nSize + K + 3}, 3},
        };
        for (const auto& c : aCases) {
            SCOPED_TRACE(c.pszField);
            for (const auto& entry : fs::directory_iterator("data/labs")) fs::remove(entry.path());
            m_messages.Clear();
            std::string damaged = saved;
            for (size_t n : c.flips) damaged[n] = static_cast<char>(damaged[n] ^ 0x5A);
            testsupport::WriteFileBytes(LabPath("Mein Labor"), damaged);

            const int bNoticed = m_pLabs->LoadLab() != 1;
            if (bNoticed) {
                EXPECT_EQ(damaged, ReadFileBytes(LabPath("Mein Labor") + ".bak"));
                EXPECT_TRUE(HasMessage("lab_kept_as_backup"));
                EXPECT_TRUE(HasMessage("lab_was_damaged"));
                EXPECT_TRUE(HasMessage("lab_experiments_rescued " + std::to_string(m_content.GetChunkCount())));
                EXPECT_FALSE(HasMessage("new_lab_created"));
                EXPECT_FALSE(HasMessage("'Mein Labor' could_not_be_load"));
                // The new lab holds what was rescued, and opens for editing.
                ASSERT_EQ(1, m_pLabs->LoadLab());
            }
            size_t nNext = 0;
            for (int i = 0; i < kCount; ++i) {
                const CWorldChunk* pChunk = nNext < static_cast<size_t>(m_content.GetChunkCount())
                                                ? m_content.GetChunk(static_cast<int>(nNext))
                                                : nullptr;
                const int bSame = pChunk && pChunk->GetName() == "e" + std::to_string(i + 1) &&
                                  gametest::Payload(*pChunk) == records[static_cast<size_t>(i)];
                if (i != c.nHit) {
                    EXPECT_TRUE(bSame) << "experiment " << i + 1 << " lost";
                    ++nNext;
                    continue;
                }
                // The one hit: rescued unchanged, kept broken, or left out,
                // which the player is told and the damaged file kept for.
                const int bBroken =
                    pChunk && CRecordSeal::Check(pChunk->GetData(), pChunk->GetSize()) == CRecordSeal::kBroken;
                if (bSame || bBroken)
                    ++nNext;
                else
                    EXPECT_TRUE(bNoticed) << "experiment " << i + 1 << " left out without a word";
            }
            EXPECT_EQ(nNext, static_cast<size_t>(m_content.GetChunkCount()));
        }
    }
}

TEST_F(LabFilesTest, ImportTakesTheDescriptionWidthFromTheRecord)
{
    // Experiment files whose FE FF mark says the opposite of their record,
    // imported into a narrow and into a wide editor lab.
    for (int bLabWide : {0, 1}) {
        for (int bRecordWide : {0, 1}) {
            SCOPED_TRACE(std::string(bLabWide ? "wide lab, " : "narrow lab, ") +
                         (bRecordWide ? "wide record" : "narrow record"));
            fs::remove_all("data/labs");
            fs::create_directories("data/labs");
            WriteLab("Mein Labor", 1, "USER", "0.02dravinel", bLabWide);
            ASSERT_EQ(1, m_pLabs->LoadLab());
            CWorldContent other;
            CWorldChunk* pChunk = other.AddChunk("imported");
            const std::vector<uint8_t> record = gametest::MakeRecord("s", "Öl", bRecordWide);
            pChunk->AppendData(record.data(), static_cast<int>(record.size()));
            pChunk->SetWideText(!bRecordWide); // the mark will disagree
            gametest::SHeader header;
            ASSERT_GT(other.ExportChunk("exp.cme", pChunk, header.bytes, CWorldContent::kHeaderSize, kScriptKey), 0);

            CWorldChunk* pNew = nullptr;
            ASSERT_EQ(1, m_pLabs->ImportExperiment("exp", &pNew));
            ASSERT_NE(nullptr, pNew);
            EXPECT_EQ(bLabWide, pNew->IsWideText());
            EXPECT_EQ(gametest::MakeRecord("s", "Öl", bLabWide), gametest::Payload(*pNew));
            EXPECT_EQ(nullptr, m_content.GetCurrent());
        }
    }
}

TEST_F(LabFilesTest, ImportRefusesARecordThatCannotTakeTheLabsWidth)
{
    WriteLab("Mein Labor", 1);
    ASSERT_EQ(1, m_pLabs->LoadLab());
    CWorldContent other;
    CWorldChunk* pChunk = other.AddChunk("odd");
    const uint8_t aJunk[] = {1, 2, 3, 4, 5, 6, 7};
    pChunk->AppendData(aJunk, sizeof(aJunk));
    pChunk->SetWideText(1);
    gametest::SHeader header;
    ASSERT_GT(other.ExportChunk("odd.cme", pChunk, header.bytes, CWorldContent::kHeaderSize, kScriptKey), 0);
    const std::string lab = ReadFileBytes(LabPath("Mein Labor"));
    EXPECT_EQ(0, m_pLabs->ImportExperiment("odd"));
    EXPECT_EQ((std::vector<std::string>{"e1"}), Names());
    EXPECT_TRUE(HasMessage("'odd' importing_failed"));
    EXPECT_EQ(lab, ReadFileBytes(LabPath("Mein Labor")));
}

TEST_F(LabFilesTest, ImportReplacesInPlaceAppendsNewAndRefusesOtherTags)
{
    WriteLab("Mein Labor", 3);
    ASSERT_EQ(1, m_pLabs->LoadLab());
    CWorldContent other;
    gametest::SHeader header;
    auto exportNamed = [&](const char* pszName, const char* pszFile, const gametest::SHeader& h) {
        CWorldChunk* pChunk = other.AddChunk(pszName);
        const std::vector<uint8_t> record = gametest::MakeRecord("new", "Neu", 0);
        pChunk->AppendData(record.data(), static_cast<int>(record.size()));
        ASSERT_GT(other.ExportChunk(pszFile, pChunk, h.bytes, CWorldContent::kHeaderSize, kScriptKey), 0);
    };
    exportNamed("e2", "same.cme", header);
    exportNamed("e9", "fresh.cme", header);
    exportNamed("e1", "old.cme", gametest::SHeader("0.02rk"));

    EXPECT_EQ(1, m_pLabs->ImportExperiment("same"));
    EXPECT_EQ((std::vector<std::string>{"e1", "e2", "e3"}), Names());
    EXPECT_EQ(gametest::MakeRecord("new", "Neu", 0), gametest::Payload(*m_content.GetChunk(1)));
    EXPECT_TRUE(HasMessage("'e2' successfully_imported"));
    EXPECT_EQ(1, m_pLabs->ImportExperiment("fresh"));
    EXPECT_EQ((std::vector<std::string>{"e1", "e2", "e3", "e9"}), Names());
    // The editor lab on disk has the new experiments.
    ASSERT_EQ(1, m_pLabs->LoadLab());
    EXPECT_EQ(4, m_content.GetChunkCount());

    // A file of another format: the child reads that the import failed, the
    // developer's line with the tag goes to the log only.
    m_messages.Clear();
    EXPECT_EQ(0, m_pLabs->ImportExperiment("old"));
    EXPECT_TRUE(HasMessage("'old' importing_failed"));
    EXPECT_FALSE(HasMessage("Laboratory 'old' has wrong format: \"0.02rk\" !!!"));
    EXPECT_EQ(gametest::MakeRecord("stream1", "Text", 0), gametest::Payload(*m_content.GetChunk(0)));
    EXPECT_EQ(0, m_pLabs->ImportExperiment("missing"));
    EXPECT_TRUE(HasMessage("'missing' importing_failed"));
    EXPECT_EQ(4, m_content.GetChunkCount());
}

TEST_F(LabFilesTest, ExportListsAndDelete)
{
    WriteLab("Mein Labor", 2);
    ASSERT_EQ(1, m_pLabs->LoadLab());
    EXPECT_EQ(0, m_pLabs->ExportExperiment("nothing", nullptr));
    EXPECT_EQ(1, m_pLabs->ExportExperiment("out", m_content.GetChunk(1)));
    EXPECT_TRUE(HasMessage("'e2' successfully_exported"));
    EXPECT_TRUE(fs::exists("out.cme"));

    std::vector<CLabFiles::SExperimentItem> items;
    ASSERT_EQ(2, m_pLabs->FillExperimentList(&items));
    EXPECT_EQ("1. e1", items[0].text);
    EXPECT_EQ("2. e2", items[1].text);
    EXPECT_EQ(m_content.GetChunk(1), items[1].pChunk);

    EXPECT_EQ(1, m_pLabs->DeleteExperiment(m_content.GetChunk(0)));
    EXPECT_TRUE(HasMessage("experiment_deleted"));
    ASSERT_EQ(1, m_pLabs->LoadLab());
    EXPECT_EQ((std::vector<std::string>{"e2"}), Names());

    WriteLab("zeta", 1);
    std::vector<std::string> labs;
    EXPECT_EQ(2, m_pLabs->ListLabs(&labs));
    EXPECT_EQ((std::vector<std::string>{"Mein Labor", "zeta"}), labs);
}

TEST_F(LabFilesTest, RecordWidthIsReadFromTheRecord)
{
    const struct {
        std::vector<uint8_t> payload;
        int nWidth;
    } aCases[] = {
        {gametest::MakeRecord("abc", "hello", 0), 0},
        {gametest::MakeRecord("abc", "hello", 1), 1},
        {gametest::MakeRecord("", "", 1), 1},
        {std::vector<uint8_t>{1, 2, 3}, -1},
        {std::vector<uint8_t>(40, 0xFF), -1},
    };
    for (const auto& c : aCases) {
        CWorldChunk chunk;
        chunk.AppendData(c.payload.data(), static_cast<int>(c.payload.size()));
        EXPECT_EQ(c.nWidth, CLabFiles::ProbeRecordWidth(chunk));
    }
    EXPECT_EQ(-1, CLabFiles::ProbeRecordWidth(CWorldChunk()));
}

// A save killed before its rename leaves "<lab>.cml.tmp": a complete lab in
// it is kept as a backup and the player told where; a cut one goes. Either
// way the lab itself is read as it was and no temporary file is left.
TEST_F(LabFilesTest, AnUnfinishedSaveIsKeptWhenWholeAndRemovedWhenCut)
{
    WriteLab("Neuer", 3);
    const std::string newer = ReadFileBytes(LabPath("Neuer"));
    const struct {
        const char* pszName;
        std::string bytes;
        int bKept;
    } aCases[] = {{"complete newer lab", newer, 1}, {"cut lab", newer.substr(0, newer.size() / 2), 0}};
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.pszName);
        for (const auto& entry : fs::directory_iterator("data/labs")) fs::remove(entry.path());
        WriteLab("Mein Labor", 1);
        testsupport::WriteFileBytes(LabPath("Mein Labor") + ".tmp", c.bytes);
        ASSERT_EQ(1, m_pLabs->LoadLab());
        EXPECT_EQ((std::vector<std::string>{"e1"}), Names());
        EXPECT_FALSE(fs::exists(LabPath("Mein Labor") + ".tmp"));
        EXPECT_EQ(c.bKept, fs::exists(LabPath("Mein Labor") + ".bak") ? 1 : 0);
        if (c.bKept) {
            EXPECT_TRUE(HasMessage("lab_unfinished_save_kept Mein Labor.cml.bak"));
            EXPECT_EQ(newer, ReadFileBytes(LabPath("Mein Labor") + ".bak"));
        }
    }
    // The game lab is settled the same way when it is read.
    testsupport::WriteFileBytes(LabPath("morv") + ".tmp", std::string("cut"));
    WriteLab("morv", 1);
    m_pLabs->ReloadLab();
    EXPECT_FALSE(fs::exists(LabPath("morv") + ".tmp"));
}

// The free name an imported experiment takes beside one of its name is a
// name the child can type again: typed key by key into a field that takes
// what the name box takes (its characters, its length), it comes back whole.
TEST_F(LabFilesTest, AFreeNameForAnImportCanBeTypedIntoTheNameField)
{
    WriteLab("Mein Labor", 0);
    ASSERT_EQ(1, m_pLabs->LoadLab());
    const std::string kLong = "Abcdefghijklmnopqrstuvwx"; // as long as the field
    for (const std::string& name : {std::string("Kugelbahn"), std::string("Kugelbahn 2"), kLong,
                                    std::string("\xD6ltank")})
        m_content.AddChunk(name.c_str());
    const struct {
        std::string clash, free;
    } aCases[] = {{"Kugelbahn", "Kugelbahn 3"}, {kLong, kLong.substr(0, 22) + " 2"}, {"\xD6ltank", "\xD6ltank 2"}};
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.clash);
        const std::string name = m_pLabs->FreeName(c.clash.c_str());
        EXPECT_EQ(c.free, name);
        CEditInput field(nullptr);
        field.SetAllowedChars(CDlgInputBox::kNameCharacters);
        field.SetMaxLength(CTIMGame::kExperimentNameLength);
        CInputEvent typed;
        typed.m_nType = kInputChar;
        for (char ch : name) {
            typed.m_nParam = static_cast<unsigned char>(ch);
            field.OnKey(typed);
        }
        EXPECT_EQ(name, field.GetText());
    }
}

// At start every lab's left-over save is settled: a cut one is removed; a
// whole one newer than its lab (a killed save's temporary file, or the
// recovery copy of an unanswered end) is offered back, an older one kept as a
// backup. Taking an offer keeps the lab as it was beside it and makes the
// offered file the lab; refusing keeps the offered file as a backup. Every
// notice names files without their folder, so that it fits the window.
TEST_F(LabFilesTest, LeftOverSavesOfEveryLabAreSettledAtStartAndNewerOnesOffered)
{
    for (const char* pszName : {"Alpha", "Beta", "Gamma", "Delta"}) WriteLab(pszName, 1);
    WriteLab("Neu", 3);
    const std::string newer = ReadFileBytes(LabPath("Neu"));
    fs::remove(LabPath("Neu"));
    const std::string alpha = ReadFileBytes(LabPath("Alpha"));
    testsupport::WriteFileBytes(LabPath("Alpha") + ".tmp", newer);
    testsupport::WriteFileBytes(LabPath("Beta") + ".tmp", newer.substr(0, newer.size() - 5));
    testsupport::WriteFileBytes(LabPath("Gamma") + ".recovery", newer);
    testsupport::WriteFileBytes(LabPath("Delta") + ".tmp", newer);
    fs::last_write_time(LabPath("Delta") + ".tmp", fs::last_write_time(LabPath("Delta")) - std::chrono::hours(1));
    // A lab that is gone: its whole left-over save is offered too.
    testsupport::WriteFileBytes(LabPath("Epsilon") + ".tmp", newer);

    ASSERT_EQ(3, m_pLabs->SettleLeftOverSaves());
    EXPECT_FALSE(fs::exists(LabPath("Beta") + ".tmp"));
    EXPECT_FALSE(fs::exists(LabPath("Beta") + ".bak"));
    EXPECT_EQ(newer, ReadFileBytes(LabPath("Delta") + ".bak"));
    EXPECT_TRUE(HasMessage("lab_unfinished_save_kept Delta.cml.bak"));

    const struct {
        const char* pszLab;
        CLabFiles::EOfferKind eKind;
        int bTake;
        const char* pszNotice;
    } aAnswers[] = {
        {"Alpha", CLabFiles::kUnfinishedSave, 1, "'Alpha' lab_offer_taken"},
        {"Epsilon", CLabFiles::kUnfinishedSave, 1, "'Epsilon' lab_offer_taken"},
        {"Gamma", CLabFiles::kRecoveredWork, 0, "lab_offer_kept Gamma.cml.bak"},
    };
    for (const auto& a : aAnswers) {
        SCOPED_TRACE(a.pszLab);
        const CLabFiles::SOffer* pOffer = m_pLabs->GetOffer();
        ASSERT_NE(nullptr, pOffer);
        EXPECT_EQ(a.pszLab, pOffer->lab);
        EXPECT_EQ(a.eKind, pOffer->eKind);
        ASSERT_EQ(1, m_pLabs->AnswerOffer(a.bTake));
        EXPECT_TRUE(HasMessage(a.pszNotice));
    }
    EXPECT_EQ(nullptr, m_pLabs->GetOffer());
    EXPECT_EQ(newer, ReadFileBytes(LabPath("Alpha")));
    EXPECT_EQ(alpha, ReadFileBytes(LabPath("Alpha") + ".bak"));
    EXPECT_EQ(newer, ReadFileBytes(LabPath("Epsilon")));
    EXPECT_EQ(newer, ReadFileBytes(LabPath("Gamma") + ".bak"));
    EXPECT_FALSE(fs::exists(LabPath("Gamma") + ".recovery"));
    // Nothing is left over for the next start.
    EXPECT_EQ(0, m_pLabs->SettleLeftOverSaves());
}

// Through the game logic: deleting the experiment in the level clears the
// level, and reading a lab gives the level the lab's width.
TEST(TIMGameLabs, DeletingTheCurrentExperimentClearsTheLevel)
{
    SKIP_WITHOUT_RUN_DATA();
    gametest::CGameWorld world("timgame_labs");
    CTIMGame* pGame = world.StartGame();
    ASSERT_NE(nullptr, pGame);
    ASSERT_EQ(0, pGame->LoadLab()); // a new, empty editor lab
    ASSERT_EQ(1, pGame->LoadLab());
    ASSERT_EQ(1, pGame->EnterLabMode());
    CTIMLevel* pLevel = pGame->GetLevel();
    M3DOMNode* pElement = new M3DOMNode(world.Manager()->GetScene(), "tmo_test_element");
    pLevel->GetElements()->AddChild(pElement);
    CWorldChunk* pChunk = pGame->GetContent()->AddChunk("mine");
    ASSERT_GT(pLevel->Store(pChunk), 0);
    pGame->GetElementReferences().pHovered = pElement;
    ASSERT_EQ(pChunk, pGame->GetContent()->GetCurrent());

    EXPECT_EQ(1, pGame->DeleteExperiment(pChunk));
    EXPECT_EQ(0, pLevel->GetElements() ? pLevel->GetElements()->GetChildCount() : 0);
    EXPECT_EQ(nullptr, pGame->GetElementReferences().pHovered);
    EXPECT_EQ(0, pGame->GetContent()->GetChunkCount());
    // Not an experiment of the lab: nothing happens.
    CWorldChunk stray;
    EXPECT_EQ(0, pGame->DeleteExperiment(&stray));
}

// The game's own lab is shown under the string table's German name; other
// labs, and the own lab without that entry, under their file names.
TEST(LabNames, TheGameLabIsShownUnderItsGermanName)
{
    const std::string withName = "game_lab_name\r\n{\r\nLabor des Professors\r\n}\r\n";
    const std::string without = "other\r\n{\r\nText\r\n}\r\n";
    CStringTable named, unnamed;
    named.LoadStringsFromBytes(reinterpret_cast<const uint8_t*>(withName.data()), withName.size());
    unnamed.LoadStringsFromBytes(reinterpret_cast<const uint8_t*>(without.data()), without.size());
    EXPECT_STREQ("Labor des Professors", CLabFiles::ShownLabName(&named, CLabFiles::kDefaultGameLab));
    EXPECT_STREQ("Zweites", CLabFiles::ShownLabName(&named, "Zweites"));
    EXPECT_STREQ(CLabFiles::kDefaultGameLab, CLabFiles::ShownLabName(&unnamed, CLabFiles::kDefaultGameLab));
    EXPECT_STREQ(CLabFiles::kDefaultGameLab, CLabFiles::ShownLabName(nullptr, CLabFiles::kDefaultGameLab));
}

namespace {

// The dialogs as the game logic sees them: message boxes are remembered.
class CRecordingDialogs : public ITIMDialogs {
public:
    int OpenMessageBox(const char* pszText, const char*, int) override
    {
        m_boxes.push_back(pszText ? pszText : "");
        return 1;
    }
    int OpenInputBox(const char*, const char*, const char*, int, int, const char*) override { return 1; }
    void ShowDialog(EDialog) override {}
    void HideDialog(EDialog) override {}
    void SetListItems(EDialog, const std::vector<SListItem>&) override {}
    void SelectListItem(EDialog, int) override {}
    void ShowMemo(const char*) override {}
    void ShowLevelProperties(const char*, unsigned, int, unsigned) override {}

    std::vector<std::string> m_boxes;
};

std::vector<uint8_t> PayloadOf(const CWorldChunk* pChunk)
{
    return pChunk && pChunk->GetData() ? std::vector<uint8_t>(pChunk->GetData(), pChunk->GetData() + pChunk->GetSize())
                                       : std::vector<uint8_t>();
}

// The experiments of a lab file as a fresh container reads them.
std::vector<std::vector<uint8_t>> PayloadsOnDisk(const char* pszLab)
{
    CWorldContent content;
    content.SetDirectory("data/labs/");
    content.SetExtension(".cml");
    char header[CWorldContent::kHeaderSize];
    content.Read(pszLab, header, sizeof(header), kScriptKey);
    std::vector<std::vector<uint8_t>> payloads;
    for (int i = 0; i < content.GetChunkCount(); ++i) payloads.push_back(PayloadOf(content.GetChunk(i)));
    return payloads;
}

} // namespace

// One byte flipped anywhere in a saved lab: every experiment either opens
// exactly as it was saved, or the player is told and it stays in the lab as
// it was on disk, also after the next save; damage that breaks the lab's
// frame keeps the whole file as a backup.
TEST(TIMGameLabs, AFlippedByteNeverLoadsChangedContentNorIsSavedOver)
{
    SKIP_WITHOUT_RUN_DATA();
    edittest::CEditorWorld world("timgame_flips");
    CTIMGame* pGame = world.Game();
    ASSERT_NE(nullptr, pGame);
    CRecordingDialogs dialogs;
    pGame->SetDialogs(&dialogs);
    ASSERT_EQ(0, pGame->LoadLab()); // a new editor lab
    pGame->EnterLabMode();
    CTIMLevel* pLevel = pGame->GetLevel();
    const int kExperiments = 3;
    for (int i = 0; i < kExperiments; ++i) {
        pLevel->NewExperiment();
        for (int n = 0; n <= i; ++n) world.Put("tmo_ball", -2.0f + n, 1.0f);
        pLevel->SetDescription(("Versuch mit " + std::to_string(i + 1) + " Kugeln").c_str());
        pLevel->SetExperimentName(("Kugeln " + std::to_string(i + 1)).c_str());
        ASSERT_GT(pLevel->SaveLab(), 0);
    }
    const std::string path = "data/labs/Mein Labor.cml";
    const std::string saved = ReadFileBytes(path);
    const std::vector<std::vector<uint8_t>> original = PayloadsOnDisk("Mein Labor");
    ASSERT_EQ(static_cast<size_t>(kExperiments), original.size());

    const size_t kStep = saved.size() / 97 + 1;
    int nRefused = 0, nLoaded = 0, nLabsKept = 0;
    for (size_t nAt = 0; nAt < saved.size(); nAt += kStep) {
        SCOPED_TRACE("byte " + std::to_string(nAt));
        std::string flipped = saved;
        flipped[nAt] = static_cast<char>(flipped[nAt] ^ 0x24);
        for (const auto& entry : fs::directory_iterator("data/labs")) fs::remove(entry.path());
        testsupport::WriteFileBytes(path, flipped);
        dialogs.m_boxes.clear();
        if (pGame->LoadLab() != 1) {
            // The frame of the lab is broken: the file is kept whole beside the new lab.
            ASSERT_FALSE(pGame->GetLabFiles()->GetLastBackup().empty());
            EXPECT_EQ(flipped, ReadFileBytes(pGame->GetLabFiles()->GetLastBackup()));
            ++nLabsKept;
            continue;
        }
        CWorldContent* pContent = pGame->GetContent();
        ASSERT_EQ(kExperiments, pContent->GetChunkCount());
        std::vector<int> aDamaged;
        for (int i = 0; i < kExperiments; ++i) {
            CWorldChunk* pChunk = pContent->GetChunk(i);
            const size_t nBoxes = dialogs.m_boxes.size();
            pGame->SetChosenExperiment(pChunk);
            pGame->RunLevelCommand(CTIMGame::kCommandLoadChosen);
            if (pContent->GetCurrent() == pChunk) {
                EXPECT_EQ(original[static_cast<size_t>(i)], PayloadOf(pChunk)) << i;
                EXPECT_EQ(i + 1, pLevel->GetElements()->GetChildCount()) << i;
                ++nLoaded;
                continue;
            }
            ASSERT_EQ(nBoxes + 1, dialogs.m_boxes.size()) << i;
            EXPECT_EQ(pGame->LookupString("experiment_damaged"), dialogs.m_boxes.back());
            aDamaged.push_back(i);
            ++nRefused;
        }
        // The player saves a new experiment: what was damaged stays on disk byte for byte.
        const std::vector<std::vector<uint8_t>> before = PayloadsOnDisk("Mein Labor");
        pLevel->NewExperiment();
        world.Put("tmo_ball", 0.0f, 1.0f);
        pLevel->SetExperimentName("Neu");
        ASSERT_GT(pLevel->SaveLab(), 0);
        const std::vector<std::vector<uint8_t>> after = PayloadsOnDisk("Mein Labor");
        ASSERT_EQ(before.size() + 1, after.size());
        for (int i : aDamaged) EXPECT_EQ(before[static_cast<size_t>(i)], after[static_cast<size_t>(i)]) << i;
    }
    // The sweep met all three outcomes.
    EXPECT_GT(nRefused, 0);
    EXPECT_GT(nLoaded, 0);
    EXPECT_GT(nLabsKept, 0);
}

// Importing an experiment whose name the lab already has asks first: yes
// replaces it in its place (one entry of that name), no keeps both, the
// imported one under a free name. A new name is added without a question.
TEST(TIMGameLabs, ImportingASameNamedExperimentAsksFirst)
{
    SKIP_WITHOUT_RUN_DATA();
    gametest::CGameWorld world("timgame_import");
    CTIMGame* pGame = world.StartGame();
    ASSERT_NE(nullptr, pGame);
    CRecordingDialogs dialogs;
    pGame->SetDialogs(&dialogs);
    ASSERT_EQ(0, pGame->LoadLab()); // a new editor lab
    ASSERT_EQ(1, pGame->EnterLabMode());
    CWorldContent* pContent = pGame->GetContent();
    const std::vector<uint8_t> newer = gametest::MakeRecord("newer", "Neu", 0);
    const std::vector<uint8_t> older = gametest::MakeRecord("older", "Alt", 0);
    auto Names = [&]() {
        std::vector<std::string> names;
        for (int i = 0; i < pContent->GetChunkCount(); ++i) names.push_back(pContent->GetChunk(i)->GetName());
        return names;
    };
    const struct {
        int bYes;
        std::vector<std::string> names;
        const char* pszImported;
    } aCases[] = {{1, {"Kugelbahn", "Turm"}, "Kugelbahn"}, {0, {"Kugelbahn", "Turm", "Kugelbahn 2"}, "Kugelbahn 2"}};
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.bYes ? "yes" : "no");
        pContent->Clear();
        for (const char* pszName : {"Kugelbahn", "Turm"}) {
            pContent->AddChunk(pszName)->AppendData(newer.data(), static_cast<int>(newer.size()));
        }
        ASSERT_EQ(1, pGame->WriteLabFile());
        CWorldChunk copy;
        copy.SetName("Kugelbahn");
        copy.AppendData(older.data(), static_cast<int>(older.size()));
        gametest::SHeader header;
        ASSERT_GT(pContent->ExportChunk("old.cme", &copy, header.bytes, CWorldContent::kHeaderSize, kScriptKey), 0);
        dialogs.m_boxes.clear();

        ASSERT_EQ(1, pGame->ImportExperiment("old"));
        // Nothing changed yet: the question is open.
        ASSERT_EQ(1u, dialogs.m_boxes.size());
        EXPECT_NE(std::string::npos, dialogs.m_boxes[0].find("'Kugelbahn'"));
        EXPECT_EQ((std::vector<std::string>{"Kugelbahn", "Turm"}), Names());
        EXPECT_EQ(newer, gametest::Payload(*pContent->GetChunk(0)));
        pGame->ContinuePendingCommand(c.bYes);
        EXPECT_EQ(c.names, Names());
        EXPECT_FALSE(pGame->HasPendingImport());
        EXPECT_EQ(c.bYes ? older : newer, gametest::Payload(*pContent->GetChunk(0)));
        if (!c.bYes) {
            EXPECT_EQ(older, gametest::Payload(*pContent->GetChunk(2)));
        }
        // The lab on disk holds the same.
        ASSERT_EQ(1, pGame->LoadLab());
        EXPECT_EQ(c.names, Names());
        const CMessageList* pMessages = pGame->GetMessages();
        EXPECT_EQ(std::string("'") + c.pszImported + "' " + pGame->LookupString("successfully_imported"),
                  pMessages->GetMessage(pMessages->GetCount() - 1)->m_text.GetText());
    }
    // A new name joins at the end without a question.
    CWorldChunk fresh;
    fresh.SetName("Neu");
    fresh.AppendData(older.data(), static_cast<int>(older.size()));
    gametest::SHeader header;
    ASSERT_GT(pContent->ExportChunk("fresh.cme", &fresh, header.bytes, CWorldContent::kHeaderSize, kScriptKey), 0);
    dialogs.m_boxes.clear();
    ASSERT_EQ(1, pGame->ImportExperiment("fresh"));
    EXPECT_TRUE(dialogs.m_boxes.empty());
    EXPECT_EQ("Neu", Names().back());
}

// A damaged experiment of the game lab starts as an empty board with a word
// why, never as the experiment played before; the next one plays.
TEST(TIMGameLabs, ADamagedGameLabExperimentStartsEmptyAndTheNextPlays)
{
    SKIP_WITHOUT_RUN_DATA();
    gametest::CGameWorld world("timgame_damaged_level");
    CTIMGame* pGame = world.StartGame();
    ASSERT_NE(nullptr, pGame);
    CRecordingDialogs dialogs;
    pGame->SetDialogs(&dialogs);
    CTIMLevel* pLevel = pGame->GetLevel();
    CWorldChunk good(nullptr, 0);
    M3DOMNode* pElement = new M3DOMNode(world.Manager()->GetScene(), "tmo_test_element");
    pLevel->GetElements()->AddChild(pElement);
    ASSERT_GT(pLevel->Store(&good), 0);
    std::vector<uint8_t> damaged = gametest::Payload(good);
    damaged[damaged.size() / 2] ^= 0x01;
    CWorldContent* pContent = pGame->GetContent();
    pContent->Reset();
    pContent->AddChunk("Kaputt")->AppendData(damaged.data(), static_cast<int>(damaged.size()));
    const std::vector<uint8_t> whole = gametest::Payload(good);
    pContent->AddChunk("Heil")->AppendData(whole.data(), static_cast<int>(whole.size()));
    const gametest::SHeader header;
    ASSERT_GT(pContent->Write("morv", header.bytes, CWorldContent::kHeaderSize, kScriptKey), 0);
    ASSERT_EQ(1, pGame->ReloadLab());

    pGame->EnterLevelMode(1); // the whole one first: its board is on show
    ASSERT_EQ(pContent->GetChunk(1), pContent->GetCurrent());
    ASSERT_EQ(1, pLevel->GetElements()->GetChildCount());
    pGame->EnterLevelMode(0);
    ASSERT_EQ(1u, dialogs.m_boxes.size());
    EXPECT_EQ(pGame->LookupString("experiment_damaged"), dialogs.m_boxes[0]);
    EXPECT_NE(pContent->GetChunk(0), pContent->GetCurrent());
    EXPECT_EQ(0, pLevel->GetElements()->GetChildCount());
    EXPECT_EQ(damaged, gametest::Payload(*pContent->GetChunk(0)));
    pGame->EnterLevelMode(1);
    EXPECT_EQ(pContent->GetChunk(1), pContent->GetCurrent());
    EXPECT_EQ(1, pLevel->GetElements()->GetChildCount());
    EXPECT_EQ(1u, dialogs.m_boxes.size());
}

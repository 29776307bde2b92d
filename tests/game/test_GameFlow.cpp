// The game flow: the level list in blocks of 25, the continue index, the
// certificates, the level commands answered yes and no (a failed save keeps
// the player's level), and the professor's speech and the music on their
// own channels.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "EditorTestWorld.h"
#include "core/GameKeys.h"
#include "game/CWorldContent.h"
#include "gui/CMessageList.h"
#include "platform/CSoundDeviceNull.h"
#include "platform/CSoundOggWriter.h"
#include "scene/C3DObject.h"
#include "simulation/CTIMLevel.h"
#include "simulation/CWorldChunk.h"

using edittest::CEditorWorld;
using gametest::CGameWorld;

namespace {

constexpr int kKeyLength = sizeof(kScriptKey) - 1;

// Writes the game lab "morv" with n empty experiments by an author.
void WriteGameLab(CTIMGame* pGame, int nCount, const char* pszAuthor, int nPassed = -1)
{
    CWorldContent* pContent = pGame->GetContent();
    pContent->Reset();
    CWorldChunk record(nullptr, 0);
    pGame->GetLevel()->Store(&record);
    std::vector<uint8_t> bytes(static_cast<size_t>(record.GetSize()));
    record.Seek(0);
    record.ReadData(bytes.data(), record.GetSize());
    for (int i = 0; i < nCount; ++i) {
        CWorldChunk* pChunk = pContent->AddChunk(("Versuch " + std::to_string(i + 1)).c_str());
        pChunk->AppendData(bytes.data(), static_cast<int>(bytes.size()));
        pChunk->SetPassed(i <= nPassed);
    }
    char header[CWorldContent::kHeaderSize] = {};
    std::snprintf(header, 40, "%s", pszAuthor);
    std::snprintf(header + 50, 14, "%s", "0.02dravinel");
    ASSERT_GT(pContent->Write("morv", header, CWorldContent::kHeaderSize, kScriptKey), 0);
    ASSERT_EQ(1, pGame->ReloadLab());
}

// A sound device with sixteen channels that play until stopped.
class CChannelDevice : public CSoundDeviceNull {
public:
    int Play(int nChannel, CSound* pSound, int, int) override
    {
        if (nChannel == kAnyChannel) nChannel = m_nNext++;
        m_channels[nChannel] = {pSound, 1};
        return nChannel;
    }
    int Stop(int nChannel, int) override
    {
        m_channels[nChannel].bPlaying = 0;
        return 1;
    }
    int StopSound(CSound* pSound, int) override
    {
        for (auto& c : m_channels) c.second.bPlaying &= c.second.pSound != pSound;
        return 1;
    }
    void ReleaseSound(CSound* pSound) override
    {
        for (auto& c : m_channels)
            if (c.second.pSound == pSound) c.second = SChannel();
    }
    int IsPlaying(int nChannel) override { return m_channels[nChannel].bPlaying; }
    int IsSoundPlaying(CSound* pSound) override
    {
        for (auto& c : m_channels)
            if (c.second.pSound == pSound && c.second.bPlaying) return 1;
        return 0;
    }
    CSound* GetChannelSound(int nChannel) override { return m_channels[nChannel].pSound; }
    void FinishAll()
    {
        for (auto& c : m_channels) c.second.bPlaying = 0;
    }

    struct SChannel {
        CSound* pSound = nullptr;
        int bPlaying = 0;
    };
    std::map<int, SChannel> m_channels;
    int m_nNext = 0;
};

void WriteOgg(const std::string& path)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::vector<int16_t> samples(2205, 0);
    ASSERT_EQ(1, CSoundOggWriter::WriteFile(path.c_str(), samples.data(), 2205, 1, 22050, 0.3f));
}

} // namespace

TEST(GameFlowLevels, ListInBlocksOf25AndTheContinueIndex)
{
    struct {
        int nCount, nLastPassed, nListed;
    } aCases[] = {{25, -1, 25}, {26, -1, 25}, {26, 23, 25}, {26, 24, 26}, {100, 48, 50}, {100, 49, 75}, {3, -1, 3}};
    for (const auto& c : aCases)
        EXPECT_EQ(c.nListed, CTIMGame::LevelListLength(c.nCount, c.nLastPassed)) << c.nCount << " " << c.nLastPassed;

    CGameWorld world("flow_continue");
    CTIMGame* pGame = world.StartGame();
    ASSERT_NE(nullptr, pGame);
    WriteGameLab(pGame, 5, "MORV");
    EXPECT_EQ(0, pGame->GetContinueIndex());
    WriteGameLab(pGame, 5, "MORV", 2);
    EXPECT_EQ(3, pGame->GetContinueIndex());
    WriteGameLab(pGame, 5, "MORV", 4);
    EXPECT_EQ(4, pGame->GetContinueIndex());
    std::vector<ITIMDialogs::SListItem> items;
    EXPECT_EQ(5, pGame->FillLevelList(&items));
    EXPECT_EQ("1. Versuch 1", items[0].text);
    pGame->OnStartScreenNote("mo_startscreen_note_continue");
    EXPECT_TRUE(pGame->IsLevelMode());
    EXPECT_EQ(4, pGame->GetLevelIndex());
}

TEST(GameFlowCertificates, FourRanksOnlyForTheMakersLabAndOnlyOnAFirstSolve)
{
    for (int i = 0; i < 100; ++i) {
        const int nRank = CTIMGame::CertificateRank(i, 100);
        const int nExpected = i == 23 ? 0 : i == 48 ? 1 : i == 73 ? 2 : i == 98 ? 3 : -1;
        EXPECT_EQ(nExpected, nRank) << i;
    }
    CGameWorld world("flow_certificates");
    CTIMGame* pGame = world.StartGame();
    ASSERT_NE(nullptr, pGame);
    WriteGameLab(pGame, 100, "MORV");
    const char* aKeys[] = {"certificate_status_trainee", "certificate_status_assistant", "certificate_status_doctor",
                           "certificate_status_professor"};
    const int aIndices[] = {23, 48, 73, 98};
    for (int r = 0; r < 4; ++r) {
        pGame->EnterLevelMode(aIndices[r]);
        pGame->SetCertificatesEnabled(1);
        pGame->GameLevelDoneContinue();
        EXPECT_STREQ(aKeys[r], pGame->GetCertificateKey());
        EXPECT_EQ(CTIMGame::kScreenCertificate, pGame->GetScreenState());
        EXPECT_TRUE(pGame->GetNode("mo_certificate")->m_bVisible);
        EXPECT_EQ(aIndices[r], pGame->GetLevelIndex());
        pGame->SetScreenState(CTIMGame::kScreenNormal);
    }
    // A second solve (certificates off) goes straight on.
    pGame->EnterLevelMode(23);
    pGame->SetCertificatesEnabled(0);
    pGame->GameLevelDoneContinue();
    EXPECT_EQ(24, pGame->GetLevelIndex());
    // Not the maker's lab: never a certificate.
    for (const char* pszAuthor : {"USER", "MORVX", "morv"}) {
        WriteGameLab(pGame, 100, pszAuthor);
        pGame->EnterLevelMode(23);
        pGame->SetCertificatesEnabled(1);
        pGame->SetScreenState(CTIMGame::kScreenNormal);
        pGame->GameLevelDoneContinue();
        EXPECT_EQ(24, pGame->GetLevelIndex()) << pszAuthor;
        EXPECT_EQ(CTIMGame::kScreenNormal, pGame->GetScreenState()) << pszAuthor;
    }
    // After the last experiment the start menu follows.
    WriteGameLab(pGame, 100, "USER");
    pGame->EnterLevelMode(99);
    pGame->GameLevelDoneContinue();
    EXPECT_TRUE(pGame->IsStartMenu());
}

TEST(GameFlowCommands, EveryPendingCommandAnsweredYesAndNo)
{
    CEditorWorld world("flow_commands");
    CTIMGame* pGame = world.Game();
    ASSERT_NE(nullptr, pGame);
    ASSERT_EQ(0, pGame->LoadLab()); // a new editor lab
    pGame->EnterLabMode();
    CTIMLevel* pLevel = pGame->GetLevel();
    auto Edit = [&]() {
        world.Put("tmo_ball", -1.0f, 1.0f);
        pLevel->SetChanged(1);
    };
    // New experiment: yes saves first, no does not; both clear the level.
    for (int bYes : {0, 1}) {
        Edit();
        const int nChunks = pGame->GetContent()->GetChunkCount();
        EXPECT_EQ(1, pGame->RunLevelCommand(CTIMGame::kCommandNewExperiment));
        EXPECT_EQ(CTIMGame::kCommandNewExperiment, pGame->GetPendingCommand());
        pGame->ContinuePendingCommand(bYes);
        EXPECT_EQ(0, world.Placed()->GetChildCount()) << bYes;
        EXPECT_EQ(nChunks + bYes, pGame->GetContent()->GetChunkCount()) << bYes;
        EXPECT_EQ(0, pGame->GetPendingCommand());
    }
    // An unchanged level performs the command at once.
    EXPECT_EQ(0, pGame->RunLevelCommand(CTIMGame::kCommandNewExperiment));
    // Clear: yes clears and marks changed, no keeps.
    Edit();
    pLevel->SetChanged(0);
    pGame->AskLevelCommand(CTIMGame::kCommandClearExperiment, "clearing_experiement_q", "clearing_q");
    pGame->ContinuePendingCommand(0);
    EXPECT_EQ(1, world.Placed()->GetChildCount());
    pGame->AskLevelCommand(CTIMGame::kCommandClearExperiment, "clearing_experiement_q", "clearing_q");
    pGame->ContinuePendingCommand(1);
    EXPECT_EQ(0, world.Placed()->GetChildCount());
    EXPECT_TRUE(pLevel->IsChanged());
    // Delete: yes deletes the remembered experiment, no keeps it.
    CWorldChunk* pChunk = pGame->GetContent()->GetChunk(0);
    ASSERT_NE(nullptr, pChunk);
    const int nChunks = pGame->GetContent()->GetChunkCount();
    pGame->AskLevelCommand(CTIMGame::kCommandDeleteExperiment, "q", "c", pChunk);
    pGame->ContinuePendingCommand(0);
    EXPECT_EQ(nChunks, pGame->GetContent()->GetChunkCount());
    pGame->AskLevelCommand(CTIMGame::kCommandDeleteExperiment, "q", "c", pChunk);
    pGame->ContinuePendingCommand(1);
    EXPECT_EQ(nChunks - 1, pGame->GetContent()->GetChunkCount());

    // A save that fails keeps the level and the player's edits and says so.
    Edit();
    std::filesystem::remove_all(world.World().File("data/labs"));
    { std::FILE* p = std::fopen(world.World().File("data/labs").c_str(), "wb"); std::fclose(p); }
    pGame->RunLevelCommand(CTIMGame::kCommandNewExperiment);
    pGame->ContinuePendingCommand(1);
    EXPECT_EQ(1, world.Placed()->GetChildCount());
    EXPECT_TRUE(pLevel->IsChanged());
    EXPECT_EQ(0, pGame->GetPendingCommand());
    const CMessageList* pMessages = pGame->GetMessages();
    EXPECT_STREQ(pGame->LookupString("experiment_not_saved_kept"),
                 pMessages->GetMessage(pMessages->GetCount() - 1)->m_text.GetText());
    // The same for leaving through the restored level-start chunk.
    pGame->RunLevelCommand(CTIMGame::kCommandStartMenuRestored);
    pGame->ContinuePendingCommand(1);
    EXPECT_FALSE(pGame->IsStartMenu());
    EXPECT_EQ(1, world.Placed()->GetChildCount());
    // Leaving to the start menu answered no leaves without saving.
    pGame->RunLevelCommand(CTIMGame::kCommandStartMenu);
    pGame->ContinuePendingCommand(0);
    EXPECT_TRUE(pGame->IsStartMenu());
}

// A store takes the boards off the bar's entries; a level that stays on show
// after saving in the editor or turning to the other side gets them back.
TEST(GameFlowBarBoards, BarEntriesStandOnTheirBoardsAfterSavingAndSwitchingSides)
{
    CEditorWorld world("flow_bar_boards");
    CTIMGame* pGame = world.Game();
    ASSERT_NE(nullptr, pGame);
    ASSERT_EQ(0, pGame->LoadLab()); // a new editor lab
    pGame->EnterLabMode();
    CTIMLevel* pLevel = pGame->GetLevel();
    ASSERT_EQ(1, pLevel->ReturnToBar(world.Put("tmo_ball", -1.0f, 1.0f)));
    ASSERT_EQ(1, pLevel->ReturnToBar(world.Put("tmo_plank", 1.0f, 1.0f)));
    auto ExpectBoards = [&](const char* pszWhen) {
        M3DOMNode* pBar = pLevel->GetBar();
        ASSERT_EQ(2, pBar->GetChildCount()) << pszWhen;
        for (M3DOMNode* pEntry : *pBar) {
            const C3DObject* pLast = pEntry->GetObjectAt(pEntry->GetObjectCount() - 1);
            ASSERT_NE(nullptr, pLast) << pszWhen;
            EXPECT_STREQ(CTIMLevel::kBarBoardName, pLast->GetName()) << pszWhen << " " << pEntry->GetName();
        }
    };
    ExpectBoards("in the bar");
    pLevel->SetExperimentName("Brett");
    ASSERT_GT(pLevel->SaveLab(), 0);
    ExpectBoards("saved in the editor");
    pGame->SwitchEditorGame();
    ASSERT_TRUE(pGame->IsGameSide());
    ExpectBoards("on the game side");
    pGame->SwitchEditorGame();
    ExpectBoards("back on the editor side");
}

TEST(GameFlowSpeech, CommentsPlayOnTheirOwnChannelAndNeverFromAnEmptyFolder)
{
    CChannelDevice device; // outlives the game
    CGameWorld world("flow_speech");
    world.App().m_pSoundDevice = &device;
    world.App().m_nCommentFrequency = 100;
    CTIMGame* pGame = world.StartGame();
    ASSERT_NE(nullptr, pGame);
    // Nothing to say from a folder that is missing or empty.
    std::filesystem::create_directories(world.File("data/sounds/result_02"));
    EXPECT_EQ(0, pGame->PlayResultComment(2));
    EXPECT_EQ(0, pGame->PlayResultComment(3));
    // A rating beyond the scale is held to the last folder.
    WriteOgg(world.File("data/sounds/result_04/00.ogg"));
    WriteOgg(world.File("data/sounds/result_04/01.ogg"));
    world.App().m_dClock = 4.0e9; // milliseconds far beyond 32 bits
    EXPECT_EQ(1, pGame->PlayResultComment(99));
    const int nChannel = pGame->GetSpeechChannel();
    ASSERT_GE(nChannel, 0);
    EXPECT_EQ(-3.0f, pGame->GetNode("mo_prof")->m_vTargetPosRel.x);
    // While he speaks nothing new opens; afterwards the same channel is used again.
    EXPECT_EQ(-1, pGame->OpenOggFromDirByID(world.File("data/sounds/result_04").c_str(), 1));
    device.FinishAll();
    EXPECT_EQ(1, pGame->PlayResultComment(-5 + 9));
    EXPECT_EQ(nChannel, pGame->GetSpeechChannel());
    // Speech off: -1 and no professor; no device: 0.
    device.FinishAll();
    world.App().m_nSpeech = 0;
    EXPECT_EQ(-1, pGame->OpenOggFromDirByID(world.File("data/sounds/result_04").c_str(), 0));
    world.App().m_nSpeech = 1;
    world.App().m_pSoundDevice = nullptr;
    EXPECT_EQ(0, pGame->OpenOggFromDirByID(world.File("data/sounds/result_04").c_str(), 0));
    world.App().m_pSoundDevice = &device;

    // Music: a theme change keeps the music's channel; a first theme takes one.
    WriteOgg(world.File("data/music/theme00.ogg"));
    WriteOgg(world.File("data/music/theme01.ogg"));
    EXPECT_EQ(1, pGame->PlayMusicTheme(0));
    const int nMusic = pGame->GetMusicChannel();
    EXPECT_NE(nChannel, nMusic);
    const int nNext = device.m_nNext;
    EXPECT_EQ(1, pGame->PlayMusicTheme(1));
    EXPECT_EQ(nMusic, pGame->GetMusicChannel());
    EXPECT_EQ(nNext, device.m_nNext);
    EXPECT_EQ(1, pGame->GetMusicTheme());
}

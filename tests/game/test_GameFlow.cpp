// The game flow: the level list in blocks of 25, the continue index, the
// certificates, the level commands answered yes and no (a failed save keeps
// the player's level), and the professor's speech and the music on their
// own channels. Then the flow as a player takes it on the built game lab:
// an experiment reached after leaving starts unsolved, S and the lever
// agree, the score survives leaving and becomes the high score, a second
// solve gives no second certificate, the level-done switch reads what it
// offers, the time bonus waits for the task text, and every hidden goal zone
// has a star a child can see. Boxes answer as a child expects: a name box
// opens with its name selected, the save button asks only for the name, the
// task text shows no caret, and the run light rests facing the front.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "support/TestPaths.h"
#include "EditorTestWorld.h"
#include "HeadlessGameFixture.h"
#include "core/GameKeys.h"
#include "game/CFlipCounter.h"
#include "game/CLabFiles.h"
#include "game/CWorldContent.h"
#include "game/dialogs/CDlgChooseLevel.h"
#include "game/dialogs/CDlgInputBox.h"
#include "game/dialogs/CDlgLabChoose.h"
#include "game/dialogs/CDlgLevelDone.h"
#include "game/dialogs/CDlgMemoBox.h"
#include "game/dialogs/CDlgMessageBox.h"
#include "game/dialogs/CDlgOptionMenu.h"
#include "game/dialogs/CDlgStartLevel.h"
#include "game/dialogs/CListBoxLevelChoose.h"
#include "gui/CEditInput.h"
#include "gui/CMessageList.h"
#include "gui/CSkinPainter.h"
#include "gui/SkinTestDraws.h"
#include "gui/CWndDesktop.h"
#include "platform/CSoundDeviceNull.h"
#include "platform/CSoundOggWriter.h"
#include "scene/M3DOM.h"
#include "scene/M3DOMNode.h"
#include "scene/M3DOMScene.h"
#include "simulation/CLevelGoals.h"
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
    SKIP_WITHOUT_RUN_DATA();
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
    SKIP_WITHOUT_RUN_DATA();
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
    SKIP_WITHOUT_RUN_DATA();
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
    SKIP_WITHOUT_RUN_DATA();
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
    SKIP_WITHOUT_RUN_DATA();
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

// --- The flow as a player takes it ----------------------------------------------------------
// The real application on its headless twins with the built game lab: the
// scripted mouse clicks the start menu's notes, the parts bar, the board's
// lever and the dialogs' buttons where the 1024 x 768 window shows them, and
// the keyboard presses S; every frame is the game's own.

namespace {

constexpr int kScanS = 31;
constexpr int kScanRight = 205;
constexpr int kScanLeft = 203;
constexpr int kScanBackspace = 14;
constexpr int kScanReturn = 28;
constexpr int kScanEscape = 1;
constexpr int kScanTab = 15;
constexpr int kScanShift = 42;
constexpr float kMenuEyeZ = -6.8f;
constexpr float kBoardEyeZ = -12.8f;
// Frames of 0.02 s: a run solves within 30 s of game time.
constexpr int kSolveFrames = 1500;
constexpr int kSettleFrames = 60;

struct SPoint {
    int x, y;
};

// The keyboard's scan code of a letter (either case).
int LetterScanCode(char c)
{
    static const char kRows[] = "qwertyuiop\0asdfghjkl\0zxcvbnm";
    static const int kRowStarts[] = {16, 30, 44};
    const char lower = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    for (int nRow = 0, nAt = 0; nRow < 3; ++nRow, ++nAt) {
        for (int k = 0; kRows[nAt] != '\0'; ++k, ++nAt)
            if (kRows[nAt] == lower) return kRowStarts[nRow] + k;
    }
    return 0;
}

// Where the camera (eye at z looking along +z at the origin, 30 degrees of
// view from top to bottom, 4:3) shows a point in the 1024 x 768 window.
SPoint Project(float fEyeZ, float fX, float fY, float fZ)
{
    const float fHalfHeight = (fZ - fEyeZ) * std::tan(0.5235988f / 2.0f);
    const float fHalfWidth = fHalfHeight * 4.0f / 3.0f;
    return {static_cast<int>((fX / fHalfWidth + 1.0f) * 0.5f * 1024.0f),
            static_cast<int>((1.0f - fY / fHalfHeight) * 0.5f * 768.0f)};
}
SPoint Board(float fX, float fY) { return Project(kBoardEyeZ, fX, fY, 0.0f); }
// The middle of a note's card lies 0.24 below its pin.
const SPoint kNewGameNote = Project(kMenuEyeZ, -1.59f, 1.17f, -0.1f);
const SPoint kEditorNote = Project(kMenuEyeZ, -0.61f, 1.17f, -0.1f);
const SPoint kContinueNote = Project(kMenuEyeZ, -1.59f, 0.63f, -0.1f);
const SPoint kStartLevelNote = Project(kMenuEyeZ, -1.59f, 0.09f, -0.1f);
const SPoint kChooseLabNote = Project(kMenuEyeZ, -1.59f, -0.45f, -0.1f);
// The parts bar's entry k (the bar at (4, 2.2), 0.9 between entries).
SPoint PartsBarEntry(int k) { return Board(4.0f, 2.2f - 0.9f * static_cast<float>(k)); }

// One part of a solution: the parts-bar entry, where it goes, its turns
// (positive to the right).
struct SPlacement {
    int nEntry;
    float fX, fY;
    int nTurns;
};

class CPlayer {
public:
    explicit CPlayer(const char* pszName) : m_run(pszName) { m_bHasLab = m_run.CopyGameLab(); }
    // Starts the game and waits for its start menu.
    bool Start()
    {
        if (!m_bHasLab || !m_run.Start()) return false;
        m_run.Input().SetFocus(1);
        Frames(kSettleFrames);
        return Logic().IsStartMenu() != 0;
    }
    bool HasLab() const { return m_bHasLab; }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i) m_run.Frame(0.02);
    }
    void Click(SPoint at)
    {
        m_run.Input().MoveCursorTo(at.x, at.y);
        Frames(20);
        m_run.Input().PressButton(0);
        Frames(3);
        m_run.Input().ReleaseButton(0);
        Frames(10);
    }
    void Key(int nScanCode)
    {
        m_run.Input().PressKey(nScanCode);
        Frames(3);
        m_run.Input().ReleaseKey(nScanCode);
        Frames(5);
    }
    // One key typed (with the character it makes).
    void Type(int nScanCode, char c)
    {
        m_run.Input().TapKey(nScanCode, static_cast<unsigned char>(c));
        Frames(1);
    }
    // A click on the middle of a window as the window shows it.
    void ClickWindow(const CWnd* pWnd)
    {
        ASSERT_NE(nullptr, pWnd);
        ASSERT_TRUE(pWnd->IsShown()) << pWnd->GetName();
        const CWndRect& r = pWnd->GetScreenRect();
        Click({static_cast<int>((r.left + r.right) / 2), static_cast<int>((r.top + r.bottom) / 2)});
    }
    // Row n of a list box (rows of 22 pixels from its top).
    void ClickListRow(const CWnd* pList, int nRow)
    {
        const CWndRect& r = pList->GetScreenRect();
        Click({static_cast<int>((r.left + r.right) / 2), static_cast<int>(r.top) + 11 + 22 * nRow});
    }
    CWnd* Dialog(int nId) { return m_run.Game().GetDialog(nId); }
    CWnd* Control(int nDialog, int nId) { return Dialog(nDialog) ? Dialog(nDialog)->GetChild(nId) : nullptr; }
    M3DOMNode* SceneNode(const char* pszName)
    {
        return m_run.Game().GetModelManager()->GetScene()->FindByName(pszName);
    }
    // The lever of the board, where the camera shows it.
    SPoint Lever()
    {
        M3DOMNode* pLever = SceneNode("mo_switch_start_stop");
        const CVector3 v = pLever ? pLever->m_vPos : CVector3();
        return Project(kBoardEyeZ, v.x, v.y, v.z);
    }
    // The new-game note: the game lab's first experiment starts.
    void StartNewGame()
    {
        Click(kNewGameNote);
        ASSERT_TRUE(Logic().IsLevelMode()) << m_run.Log();
    }
    // Row n of the start-level list, which its note opens, chosen.
    void ChooseInTheStartLevelList(int nRow)
    {
        Click(kStartLevelNote);
        CWnd* pList = Control(CGame::kDialogStartLevel, CDlgStartLevel::kIdList);
        ASSERT_NE(nullptr, pList);
        ClickListRow(pList, nRow);
    }
    // The experiment of row n started by the list's start button.
    void StartFromTheStartLevelList(int nRow)
    {
        ASSERT_NO_FATAL_FAILURE(ChooseInTheStartLevelList(nRow));
        ClickWindow(Control(CGame::kDialogStartLevel, CDlgStartLevel::kIdStart));
        ASSERT_TRUE(Logic().IsLevelMode()) << m_run.Log();
        ASSERT_EQ(nRow, Logic().GetLevelIndex()) << m_run.Log();
    }
    // Closes the task text that opens with an experiment; the board has the
    // keyboard again at once, before the mouse moves.
    void CloseTaskText() { ClickWindow(Control(CGame::kDialogMemoBox, CDlgMemoBox::kIdClose)); }
    void Place(const SPlacement& part)
    {
        Click(PartsBarEntry(part.nEntry));
        const SPoint at = Board(part.fX, part.fY);
        m_run.Input().MoveCursorTo(at.x, at.y);
        Frames(20);
        for (int i = 0; i < std::abs(part.nTurns); ++i) Key(part.nTurns > 0 ? kScanRight : kScanLeft);
        Click(at);
        m_run.Input().MoveCursorTo(300, 600);
        Frames(10);
    }
    // Frames until the level-done dialog shows; false when it never does.
    bool WaitForLevelDone(int nFrames = kSolveFrames)
    {
        for (int i = 0; i < nFrames && !m_run.Game().IsLevelDoneShown(); ++i) m_run.Frame(0.02);
        return m_run.Game().IsLevelDoneShown() != 0;
    }
    // The experiment's task text closed, its parts laid, S: solved.
    void Solve(const std::vector<SPlacement>& parts)
    {
        CloseTaskText();
        for (const SPlacement& part : parts) Place(part);
        Key(kScanS);
        ASSERT_TRUE(WaitForLevelDone()) << "experiment " << Logic().GetLevelIndex() + 1 << "\n"
                                        << m_run.Log();
    }
    void LevelDoneButton(int nId) { ClickWindow(Control(CGame::kDialogLevelDone, nId)); }
    // "AufhÃ¶ren", then "Ja" in the question over the dialog.
    void LeaveFromLevelDone()
    {
        LevelDoneButton(CDlgLevelDone::kIdLeave);
        CWnd* pDone = Dialog(CGame::kDialogLevelDone);
        CWnd* pBox = pDone ? pDone->GetChild(CDlgLevelDone::GetQuestionId()) : nullptr;
        ASSERT_NE(nullptr, pBox);
        ClickWindow(pBox->GetChild(CDlgMessageBox::kYes));
        Frames(kSettleFrames);
    }
    // The board's exit button, then "Ja" in its question.
    void LeaveByExitButton()
    {
        M3DOMNode* pExit = SceneNode("mo_button_exit_game");
        ASSERT_NE(nullptr, pExit);
        Click(Project(kBoardEyeZ, pExit->m_vPos.x, pExit->m_vPos.y, pExit->m_vPos.z));
        CWndDesktop* pDesktop = m_run.Game().GetDesktop();
        CWnd* pBox = pDesktop->GetChild(pDesktop->GetOpenQuestionId());
        ASSERT_NE(nullptr, pBox) << m_run.Log();
        ClickWindow(pBox->GetChild(CDlgMessageBox::kYes));
        Frames(kSettleFrames);
    }
    // The number a flip counter shows once its flaps have settled.
    int Shown(int nCounter)
    {
        const CFlipCounter* pCounter = Logic().GetCounter(nCounter);
        int nNumber = 0;
        for (int i = 0; pCounter && i < pCounter->GetDigitCount(); ++i)
            nNumber = nNumber * 10 + pCounter->GetDigitState(i);
        return nNumber;
    }
    int IsRunning() { return Logic().GetLevel()->IsRunning(); }
    // The input box on the screen, if one is.
    CDlgInputBox* InputBox()
    {
        for (CWnd* pChild : m_run.Game().GetDesktop()->GetChildren()) {
            CDlgInputBox* pBox = dynamic_cast<CDlgInputBox*>(pChild);
            if (pBox && pBox->IsShown()) return pBox;
        }
        return nullptr;
    }
    // A board button clicked where the camera shows it.
    void ClickBoardButton(const char* pszButton)
    {
        M3DOMNode* pButton = SceneNode(pszButton);
        ASSERT_NE(nullptr, pButton) << pszButton;
        Click(Project(kBoardEyeZ, pButton->m_vPos.x, pButton->m_vPos.y, pButton->m_vPos.z));
    }
    // What is in the field cleared, the name typed, and Return.
    void TypeName(const char* pszName)
    {
        for (int i = 0; i < 30; ++i) Type(kScanBackspace, 0);
        for (const char* p = pszName; *p; ++p) Type(LetterScanCode(*p), *p);
        Type(kScanReturn, '\r');
        Frames(10);
    }

    CTIMGame& Logic() { return m_run.Logic(); }
    gametest::CHeadlessRun& Run() { return m_run; }

private:
    gametest::CHeadlessRun m_run;
    bool m_bHasLab = false;
};

// Starts the player's game on the built game lab and waits for its start
// menu; without the lab the test skips.
#define START_ON_THE_GAME_LAB(player)                                    \
    if (!(player).HasLab()) GTEST_SKIP() << "the game lab is not built"; \
    ASSERT_TRUE((player).Start()) << (player).Run().Log()

// The solutions of the game lab's first three experiments and of its eleventh.
const std::vector<SPlacement> kSolution1 = {{0, -2.0f, -1.1f, 1}};
const std::vector<SPlacement> kSolution2 = {{0, -2.25f, -2.02f, 0}, {0, -2.0f, -2.02f, 0}};
const std::vector<SPlacement> kSolution3 = {{0, -1.5f, 1.0f, 0}};
const std::vector<SPlacement> kSolution11 = {{0, 0.32f, 0.05f, -3}};

} // namespace

// After "AufhÃ¶ren" and "Ja" the start menu's "Weiterspielen" starts the next
// experiment unsolved: S starts and stops its run, the lever does the same,
// and the lever during a run that reached no goal stops it without a
// "Geschafft!".
TEST(GameFlowPlay, AfterLeavingTheNextExperimentStartsUnsolvedAndSAndTheLeverAgree)
{
    SKIP_WITHOUT_RUN_DATA();
    CPlayer player("flow_play_leave");
    START_ON_THE_GAME_LAB(player);
    ASSERT_NO_FATAL_FAILURE(player.StartNewGame());
    ASSERT_NO_FATAL_FAILURE(player.Solve(kSolution1));
    ASSERT_NO_FATAL_FAILURE(player.LeaveFromLevelDone());
    ASSERT_TRUE(player.Logic().IsStartMenu());

    player.Click(kContinueNote);
    ASSERT_TRUE(player.Logic().IsLevelMode()) << player.Run().Log();
    EXPECT_EQ(1, player.Logic().GetLevelIndex());
    player.CloseTaskText();
    EXPECT_STREQ("gui_switch_simu_button_play", player.Logic().GetStartStopShown());

    struct SToggle {
        const char* pszHow;
        bool bLever;
    } aToggles[] = {{"S", false}, {"lever", true}};
    for (const SToggle& toggle : aToggles) {
        SCOPED_TRACE(toggle.pszHow);
        const auto press = [&] { toggle.bLever ? player.Click(player.Lever()) : player.Key(kScanS); };
        press();
        EXPECT_TRUE(player.IsRunning());
        EXPECT_STREQ("gui_switch_simu_button_pause", player.Logic().GetStartStopShown());
        player.Frames(50);
        press();
        EXPECT_FALSE(player.IsRunning());
        EXPECT_STREQ("gui_switch_simu_button_play", player.Logic().GetStartStopShown());
        // No goal was reached: nothing calls it a success.
        player.Frames(150);
        EXPECT_FALSE(player.Run().Game().IsLevelDoneShown());
        EXPECT_EQ(0, player.Logic().GetLevel()->GetSolveCount());
    }
    EXPECT_TRUE(player.Run().Stop());
}

// "Aufhören" in the level-done dialog asks its question alone: while the
// question shows, nothing of the dialog is drawn outside it and none of its
// buttons shows; "Nein" brings the dialog back with the keys on one of its
// buttons, "Ja" closes it and leaves to the start menu.
TEST(GameFlowPlay, TheLeaveQuestionShowsAloneAndNeinBringsTheLevelDoneDialogBack)
{
    SKIP_WITHOUT_RUN_DATA();
    CPlayer player("flow_play_leave_alone");
    START_ON_THE_GAME_LAB(player);
    ASSERT_NO_FATAL_FAILURE(player.StartNewGame());
    ASSERT_NO_FATAL_FAILURE(player.Solve(kSolution1));
    CWnd* pDone = player.Dialog(CGame::kDialogLevelDone);
    ASSERT_NE(nullptr, pDone);
    const int aButtons[] = {CDlgLevelDone::kIdNext, CDlgLevelDone::kIdRunAgain, CDlgLevelDone::kIdLeave,
                            CDlgLevelDone::kIdSolution};
    // Rectangles of one frame that start inside the dialog but outside the box.
    const auto drawnBesideTheBox = [&](const CWnd* pBox) {
        player.Run().Device().ClearRecord();
        player.Frames(1);
        const CWndRect& d = pDone->GetScreenRect();
        const CWndRect& b = pBox->GetScreenRect();
        int nCount = 0;
        for (const skintest::SRect& rect : skintest::Rects(player.Run().Device())) {
            const bool bInDialog = rect.x >= d.left && rect.x < d.right && rect.y >= d.top && rect.y < d.bottom;
            const bool bInBox = rect.x >= b.left - 20 && rect.x < b.right && rect.y >= b.top - 20 && rect.y < b.bottom;
            if (bInDialog && !bInBox) ++nCount;
        }
        return nCount;
    };
    for (const bool bYes : {false, true}) {
        SCOPED_TRACE(bYes ? "Ja" : "Nein");
        player.LevelDoneButton(CDlgLevelDone::kIdLeave);
        CWnd* pBox = pDone->GetChild(CDlgLevelDone::GetQuestionId());
        ASSERT_NE(nullptr, pBox);
        ASSERT_TRUE(pBox->IsShown());
        EXPECT_EQ(0, drawnBesideTheBox(pBox));
        for (int nId : aButtons) EXPECT_FALSE(pDone->GetChild(nId)->IsShown()) << "button " << nId;
        player.ClickWindow(pBox->GetChild(bYes ? CDlgMessageBox::kYes : CDlgMessageBox::kNo));
        player.Frames(kSettleFrames);
        if (bYes) break;
        ASSERT_TRUE(player.Run().Game().IsLevelDoneShown());
        for (int nId : aButtons) EXPECT_TRUE(pDone->GetChild(nId)->IsShown()) << "button " << nId;
        const CWnd* pFocus = CWnd::GetFocusWindow();
        EXPECT_TRUE(pFocus && pFocus != pDone && pDone->Contains(pFocus)) << "the keys are on a button";
        EXPECT_TRUE(player.Logic().IsLevelMode());
    }
    EXPECT_FALSE(player.Run().Game().IsLevelDoneShown());
    EXPECT_TRUE(player.Logic().IsStartMenu());
    EXPECT_TRUE(player.Run().Stop());
}

// A dialog shown when the run reaches its goal (no board button opens one
// during a run, so the game's own opener shows the options here) keeps the
// screen: the level-done dialog waits behind it and comes once the child
// has closed it, never both at once.
TEST(GameFlowPlay, TheLevelDoneDialogWaitsForTheDialogShownBeforeIt)
{
    CPlayer player("flow_play_done_waits");
    START_ON_THE_GAME_LAB(player);
    ASSERT_NO_FATAL_FAILURE(player.StartNewGame());
    player.CloseTaskText();
    for (const SPlacement& part : kSolution1) player.Place(part);
    player.Key(kScanS);
    for (int i = 0; i < kSolveFrames && !player.Logic().GetLevel()->IsSolved(); ++i) player.Frames(1);
    ASSERT_TRUE(player.Logic().GetLevel()->IsSolved()) << player.Run().Log();
    ASSERT_FALSE(player.Run().Game().IsLevelDoneShown());
    player.Run().Game().ShowDialog(CGame::kDialogOptions);
    CWnd* pOptions = player.Dialog(CGame::kDialogOptions);
    ASSERT_NE(nullptr, pOptions);

    player.Frames(250); // well past the level-done dialog's delay
    EXPECT_TRUE(pOptions->IsShown());
    EXPECT_FALSE(player.Run().Game().IsLevelDoneShown());
    player.ClickWindow(player.Control(CGame::kDialogOptions, CDlgOptionMenu::kIdCancel));
    player.Frames(5);
    EXPECT_FALSE(pOptions->IsShown());
    EXPECT_TRUE(player.Run().Game().IsLevelDoneShown());
    EXPECT_TRUE(player.Run().Stop());
}

// Three experiments solved in a row: the total the board shows survives
// "AufhÃ¶ren", the start menu's high score shows it, the lab file keeps it,
// and "Weiterspielen" goes on from it; another game lab starts its own, and
// the first one chosen again goes on from the total its file keeps.
TEST(GameFlowPlay, TheScoreOfThreeExperimentsSurvivesLeavingAndBecomesTheHighScore)
{
    SKIP_WITHOUT_RUN_DATA();
    CPlayer player("flow_play_score");
    START_ON_THE_GAME_LAB(player);
    ASSERT_NO_FATAL_FAILURE(player.StartNewGame());
    int nLast = 0;
    for (const std::vector<SPlacement>* pSolution : {&kSolution1, &kSolution2, &kSolution3}) {
        SCOPED_TRACE(player.Logic().GetLevelIndex() + 1);
        ASSERT_NO_FATAL_FAILURE(player.Solve(*pSolution));
        player.Frames(kSettleFrames);
        const int nTotal = player.Shown(CTIMGame::kScore);
        EXPECT_GT(nTotal, nLast);
        nLast = nTotal;
        if (pSolution != &kSolution3) player.LevelDoneButton(CDlgLevelDone::kIdNext);
    }
    ASSERT_NO_FATAL_FAILURE(player.LeaveFromLevelDone());
    ASSERT_TRUE(player.Logic().IsStartMenu());
    player.Frames(200);
    EXPECT_EQ(nLast, player.Shown(CTIMGame::kHighScore));
    // Read back from the file, as the next start of the game reads it.
    CWorldContent stored;
    std::vector<char> header(CWorldContent::kHeaderSize);
    stored.SetDirectory(player.Run().File("data/labs/").c_str());
    stored.SetExtension(".cml");
    ASSERT_GT(stored.Read("morv", header.data(), CWorldContent::kHeaderSize, kScriptKey), 0);
    EXPECT_EQ(nLast, stored.GetScore());

    player.Click(kContinueNote);
    ASSERT_TRUE(player.Logic().IsLevelMode()) << player.Run().Log();
    EXPECT_EQ(3, player.Logic().GetLevelIndex());
    player.Frames(200);
    EXPECT_EQ(nLast, player.Shown(CTIMGame::kScore));

    // Another game lab chosen on the start menu keeps its own score.
    player.CloseTaskText();
    ASSERT_NO_FATAL_FAILURE(player.LeaveByExitButton());
    std::filesystem::copy_file(std::filesystem::path(testsupport::RunDir()) / "data/labs/morv.cml",
                               player.Run().File("data/labs/zweites.cml"));
    const auto chooseLab = [&](const std::string& shown) {
        player.Click(kChooseLabNote);
        CListBox* pLabs = dynamic_cast<CListBox*>(player.Control(CGame::kDialogLabChoose, CDlgLabChoose::kIdList));
        ASSERT_NE(nullptr, pLabs);
        int nRow = 0;
        for (auto pos = pLabs->GetItems().GetPosAt(0); pos.IsValid(); pos.Next(), ++nRow) {
            if (shown == pLabs->GetItemText(pos)) break;
        }
        ASSERT_LT(nRow, pLabs->GetCount()) << shown;
        player.ClickListRow(pLabs, nRow);
        player.ClickWindow(player.Control(CGame::kDialogLabChoose, CDlgLabChoose::kIdOpen));
        player.Click(kContinueNote);
        ASSERT_TRUE(player.Logic().IsLevelMode()) << player.Run().Log();
        player.Frames(200);
    };
    ASSERT_NO_FATAL_FAILURE(chooseLab("zweites"));
    EXPECT_EQ(0, player.Logic().GetLevelIndex());
    EXPECT_EQ(0, player.Shown(CTIMGame::kScore));
    // Back in the first lab, as after a restart of the game: its total goes on.
    player.CloseTaskText();
    ASSERT_NO_FATAL_FAILURE(player.LeaveByExitButton());
    ASSERT_NO_FATAL_FAILURE(chooseLab(player.Logic().GetShownLabName("morv")));
    EXPECT_EQ(3, player.Logic().GetLevelIndex());
    EXPECT_EQ(nLast, player.Shown(CTIMGame::kScore));
    EXPECT_TRUE(player.Run().Stop());
}

// The eleventh experiment gives the first certificate when it is passed for
// the first time; chosen again in the level list and solved again, "Weiter"
// goes straight on to the twelfth.
TEST(GameFlowPlay, ASecondSolveGivesNoSecondCertificate)
{
    SKIP_WITHOUT_RUN_DATA();
    CPlayer player("flow_play_certificate");
    START_ON_THE_GAME_LAB(player);
    const auto playEleventh = [&] {
        ASSERT_NO_FATAL_FAILURE(player.StartFromTheStartLevelList(10));
        ASSERT_NO_FATAL_FAILURE(player.Solve(kSolution11));
        player.LevelDoneButton(CDlgLevelDone::kIdNext);
    };
    ASSERT_NO_FATAL_FAILURE(playEleventh());
    EXPECT_EQ(CTIMGame::kScreenCertificate, player.Logic().GetScreenState());
    EXPECT_STREQ("certificate_status_trainee", player.Logic().GetCertificateKey());
    EXPECT_TRUE(player.Logic().GetNode("mo_certificate")->m_bVisible);
    // A click on the certificate goes on to the twelfth experiment; leave from there.
    player.Click({512, 384});
    EXPECT_EQ(11, player.Logic().GetLevelIndex());
    EXPECT_FALSE(player.Logic().GetNode("mo_certificate")->m_bVisible);
    player.CloseTaskText();
    ASSERT_NO_FATAL_FAILURE(player.LeaveByExitButton());
    ASSERT_TRUE(player.Logic().IsStartMenu());

    ASSERT_NO_FATAL_FAILURE(playEleventh());
    EXPECT_NE(CTIMGame::kScreenCertificate, player.Logic().GetScreenState());
    EXPECT_FALSE(player.Logic().GetNode("mo_certificate")->m_bVisible);
    EXPECT_EQ(11, player.Logic().GetLevelIndex());
    EXPECT_TRUE(player.Run().Stop());
}

// A goal zone is hidden on the game side, so a child cannot see it: every
// experiment of the game lab with a goal zone shows a star over it when it
// starts, and its task text never asks for the green field no one sees.
TEST(GameFlowGoals, EveryHiddenGoalZoneHasAVisibleStarWhenTheExperimentStarts)
{
    SKIP_WITHOUT_RUN_DATA();
    CPlayer player("flow_goal_stars");
    START_ON_THE_GAME_LAB(player);
    CTIMGame& logic = player.Logic();
    const int nCount = logic.GetContent()->GetChunkCount();
    ASSERT_GT(nCount, 0);
    int nWithZones = 0;
    for (int i = 0; i < nCount; ++i) {
        SCOPED_TRACE(i + 1);
        logic.EnterLevelMode(i);
        player.Frames(2);
        std::vector<M3DOMNode*> zones, stars;
        for (M3DOMNode* pElement : *logic.GetLevel()->GetElements()) {
            if (pElement->m_nID == CLevelGoals::kGoalZoneKind) zones.push_back(pElement);
            if (pElement->m_nID == CLevelGoals::kMarkerKind) stars.push_back(pElement);
        }
        nWithZones += !zones.empty();
        for (M3DOMNode* pZone : zones) {
            EXPECT_FALSE(pZone->m_bVisible);
            const bool bMarked = std::any_of(stars.begin(), stars.end(), [&](const M3DOMNode* pStar) {
                return pStar->m_bVisible && std::hypot(pStar->m_vPos.x - pZone->m_vPos.x,
                                                       pStar->m_vPos.y - pZone->m_vPos.y) < 0.25f;
            });
            EXPECT_TRUE(bMarked) << "no star over the zone at " << pZone->m_vPos.x << ", " << pZone->m_vPos.y;
        }
        const std::string text = logic.GetLevel()->GetDescription().GetText();
        EXPECT_EQ(std::string::npos, text.find("Feld")) << text;
    }
    EXPECT_GE(nWithZones, 10);
    EXPECT_TRUE(player.Run().Stop());
}

// The level-done dialog's switch names what it offers: over the player's own
// solution it offers the stored one ("Spoiler"), over the stored one the
// player's own ("Own_solution"); either board comes back with its goal zone
// hidden and its star shown.
TEST(GameFlowPlay, TheSolutionSwitchReadsWhatItOffersAndKeepsTheGoalZoneHidden)
{
    SKIP_WITHOUT_RUN_DATA();
    CPlayer player("flow_play_switch");
    START_ON_THE_GAME_LAB(player);
    ASSERT_NO_FATAL_FAILURE(player.StartFromTheStartLevelList(2));
    ASSERT_NO_FATAL_FAILURE(player.Solve(kSolution3));
    CWnd* pSwitch = player.Control(CGame::kDialogLevelDone, CDlgLevelDone::kIdSolution);
    ASSERT_NE(nullptr, pSwitch);
    const auto elementOfKind = [&](int nKind) -> M3DOMNode* {
        for (M3DOMNode* pElement : *player.Logic().GetLevel()->GetElements()) {
            if (pElement->m_nID == nKind) return pElement;
        }
        return nullptr;
    };
    // The solved run is still on show at first; the switch stops it.
    const char* const aOffered[] = {"Spoiler", "Own_solution", "Spoiler"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(aOffered[i], pSwitch->GetName());
        M3DOMNode* pZone = elementOfKind(CLevelGoals::kGoalZoneKind);
        M3DOMNode* pStar = elementOfKind(CLevelGoals::kMarkerKind);
        ASSERT_NE(nullptr, pZone);
        ASSERT_NE(nullptr, pStar);
        EXPECT_FALSE(pZone->m_bVisible);
        EXPECT_TRUE(i == 0 || pStar->m_bVisible);
        player.ClickWindow(pSwitch);
    }
    EXPECT_TRUE(player.Run().Stop());
}

// The time bonus counts down only once the child has read the task: while
// the task text is open the board's time counter stays at the experiment's
// time; closed, it runs down.
TEST(GameFlowPlay, TheTimeBonusWaitsUntilTheTaskTextIsClosed)
{
    SKIP_WITHOUT_RUN_DATA();
    CPlayer player("flow_play_time");
    START_ON_THE_GAME_LAB(player);
    ASSERT_NO_FATAL_FAILURE(player.StartNewGame());
    const int nTime = static_cast<int>(player.Logic().GetLevel()->GetTimeValue());
    ASSERT_GT(nTime, 5);
    player.Frames(500); // ten seconds of reading
    EXPECT_TRUE(player.Dialog(CGame::kDialogMemoBox)->IsShown());
    EXPECT_EQ(nTime, player.Shown(CTIMGame::kLevelScore));
    player.CloseTaskText();
    player.Frames(250);
    EXPECT_LT(player.Shown(CTIMGame::kLevelScore), nTime);
    EXPECT_GE(player.Shown(CTIMGame::kLevelScore), nTime - 6);
    EXPECT_TRUE(player.Run().Stop());
}

// The task text that opens with an experiment answers the keys a child
// tries first: Return and Escape each close it (its text has the focus, not
// its button), and the board plays on: S starts the run.
TEST(GameFlowPlay, ReturnAndEscapeCloseTheTaskText)
{
    for (const int nKey : {kScanReturn, kScanEscape}) {
        SCOPED_TRACE(nKey);
        CPlayer player(nKey == kScanReturn ? "flow_play_task_return" : "flow_play_task_escape");
        START_ON_THE_GAME_LAB(player);
        ASSERT_NO_FATAL_FAILURE(player.StartNewGame());
        ASSERT_TRUE(player.Dialog(CGame::kDialogMemoBox)->IsShown());
        player.Key(nKey);
        EXPECT_FALSE(player.Dialog(CGame::kDialogMemoBox)->IsShown());
        player.Key(kScanS);
        EXPECT_TRUE(player.IsRunning());
        EXPECT_TRUE(player.Run().Stop());
    }
}

// "Noch einmal" after a solve, then "Aufhören" and "Ja": the experiment that
// starts next, from "Weiterspielen" or from the chooser, opens with its task
// text, which the run again of the one before does not skip.
TEST(GameFlowPlay, AfterRunAgainAndLeavingTheNextExperimentShowsItsTaskText)
{
    CPlayer player("flow_play_run_again_leave");
    START_ON_THE_GAME_LAB(player);
    player.Click(kNewGameNote);
    ASSERT_NO_FATAL_FAILURE(player.Solve(kSolution1));
    player.LevelDoneButton(CDlgLevelDone::kIdRunAgain);
    ASSERT_TRUE(player.WaitForLevelDone()) << player.Run().Log();
    ASSERT_NO_FATAL_FAILURE(player.LeaveFromLevelDone());
    ASSERT_TRUE(player.Logic().IsStartMenu());
    player.Click(kContinueNote);
    ASSERT_TRUE(player.Logic().IsLevelMode()) << player.Run().Log();
    EXPECT_EQ(1, player.Logic().GetLevelIndex());
    EXPECT_TRUE(player.Dialog(CGame::kDialogMemoBox)->IsShown());
    EXPECT_TRUE(player.Run().Stop());
}

// In the experiment chooser a row clicked and Return start that experiment,
// as "Los geht's!" does.
TEST(GameFlowPlay, ReturnInTheChooserStartsTheChosenExperiment)
{
    CPlayer player("flow_play_chooser_return");
    START_ON_THE_GAME_LAB(player);
    ASSERT_NO_FATAL_FAILURE(player.ChooseInTheStartLevelList(2));
    player.Key(kScanReturn);
    EXPECT_FALSE(player.Dialog(CGame::kDialogStartLevel)->IsShown());
    ASSERT_TRUE(player.Logic().IsLevelMode()) << player.Run().Log();
    EXPECT_EQ(2, player.Logic().GetLevelIndex());
    EXPECT_TRUE(player.Run().Stop());
}

// In the editor, an experiment stored under the name of another one
// replaces it: after "Ja" the lab and the experiment list hold that name
// once.
TEST(GameFlowPlay, StoringOverAnExistingNameLeavesOneEntry)
{
    SKIP_WITHOUT_RUN_DATA();
    CPlayer player("flow_play_overwrite");
    START_ON_THE_GAME_LAB(player);
    player.Click(kEditorNote);
    ASSERT_TRUE(player.Logic().IsLabMode()) << player.Run().Log();
    CWndDesktop* pDesktop = player.Run().Game().GetDesktop();
    const auto inputBox = [&]() -> CDlgInputBox* {
        for (CWnd* pChild : pDesktop->GetChildren()) {
            CDlgInputBox* pBox = dynamic_cast<CDlgInputBox*>(pChild);
            if (pBox && pBox->IsShown()) return pBox;
        }
        return nullptr;
    };
    // A board button that asks for a name; the name typed, "Ja", and "Ja"
    // to the question whether to replace.
    const auto storeBy = [&](const char* pszButton, const char* pszName) {
        M3DOMNode* pButton = player.SceneNode(pszButton);
        ASSERT_NE(nullptr, pButton);
        player.Click(Project(kBoardEyeZ, pButton->m_vPos.x, pButton->m_vPos.y, pButton->m_vPos.z));
        CDlgInputBox* pBox = inputBox();
        ASSERT_NE(nullptr, pBox) << player.Run().Log();
        for (int i = 0; i < 30; ++i) player.Type(kScanBackspace, 0);
        for (const char* p = pszName; *p; ++p) player.Type(LetterScanCode(*p), *p);
        player.ClickWindow(pBox->GetChild(CDlgMessageBox::kYes));
        if (inputBox() == pBox && pBox->GetQuestionId() != 0)
            player.ClickWindow(pBox->GetChild(pBox->GetQuestionId())->GetChild(CDlgMessageBox::kYes));
        player.Frames(10);
    };
    // A new experiment, then the load button: the input box asks for a name.
    const auto storeNewAs = [&](const char* pszName) {
        player.ClickWindow(player.Control(CGame::kDialogChooseLevel, CDlgChooseLevel::kIdNew));
        storeBy("mo_button_load", pszName);
    };
    ASSERT_NO_FATAL_FAILURE(storeNewAs("Eins"));
    ASSERT_NO_FATAL_FAILURE(storeNewAs("Zwei"));
    ASSERT_NO_FATAL_FAILURE(storeNewAs("Eins"));
    CWorldContent* pLab = player.Logic().GetContent();
    std::vector<std::string> names;
    for (int i = 0; i < pLab->GetChunkCount(); ++i) names.push_back(pLab->GetChunk(i)->GetName());
    EXPECT_EQ((std::vector<std::string>{"Eins", "Zwei"}), names);
    CDlgChooseLevel* pChoice = dynamic_cast<CDlgChooseLevel*>(player.Dialog(CGame::kDialogChooseLevel));
    ASSERT_NE(nullptr, pChoice);
    EXPECT_TRUE(pChoice->IsShown());
    EXPECT_EQ(2, pChoice->GetList()->GetCount());

    // "Eins" opened and stored by the save button as "Zwei": the old "Zwei"
    // gives way, and "Eins", about which no one was asked, stays.
    player.ClickListRow(pChoice->GetList(), 0);
    player.ClickWindow(player.Control(CGame::kDialogChooseLevel, CDlgChooseLevel::kIdOpen));
    ASSERT_STREQ("Eins", player.Logic().GetLevel()->GetExperimentName()) << player.Run().Log();
    ASSERT_NO_FATAL_FAILURE(storeBy("mo_button_save", "Zwei"));
    names.clear();
    for (int i = 0; i < pLab->GetChunkCount(); ++i) names.push_back(pLab->GetChunk(i)->GetName());
    EXPECT_EQ((std::vector<std::string>{"Eins", "Zwei"}), names);
    EXPECT_STREQ("Zwei", player.Logic().GetLevel()->GetExperimentName());
    EXPECT_TRUE(player.Run().Stop());
}

// The title names the experiment and, apart from it, its place in the lab.
TEST(GameFlowPlay, TheTitleNamesTheExperimentAndItsPlaceApart)
{
    SKIP_WITHOUT_RUN_DATA();
    CPlayer player("flow_play_title");
    START_ON_THE_GAME_LAB(player);
    player.Click(kNewGameNote);
    ASSERT_TRUE(player.Logic().IsLevelMode()) << player.Run().Log();
    const int nCount = player.Logic().GetContent()->GetChunkCount();
    EXPECT_EQ("Ball in den Eimer (1/" + std::to_string(nCount) + ")", player.Logic().GetTitleText());
    EXPECT_TRUE(player.Run().Stop());
}

// The board's rename button asks for the experiment's new name; the box
// takes the keyboard at once, also while the pointer rests on the board, and
// the new name is the experiment's, in the lab and in the title.
TEST(GameFlowPlay, TheRenameButtonAsksTheNewNameAndTheBoxTakesTheKeysAtOnce)
{
    SKIP_WITHOUT_RUN_DATA();
    CPlayer player("flow_play_rename");
    START_ON_THE_GAME_LAB(player);
    player.Click(kEditorNote);
    ASSERT_TRUE(player.Logic().IsLabMode()) << player.Run().Log();
    // A new experiment, not yet stored, is stored under the name it is given.
    player.ClickWindow(player.Control(CGame::kDialogChooseLevel, CDlgChooseLevel::kIdNew));
    CWorldContent* pLab = player.Logic().GetContent();
    ASSERT_EQ(0, pLab->GetChunkCount());
    ASSERT_NO_FATAL_FAILURE(player.ClickBoardButton("mo_button_rename"));
    ASSERT_NE(nullptr, player.InputBox()) << player.Run().Log();
    player.TypeName("Eins");
    EXPECT_EQ(nullptr, player.InputBox());
    ASSERT_EQ(1, pLab->GetChunkCount());
    EXPECT_STREQ("Eins", pLab->GetChunk(0)->GetName());
    EXPECT_EQ("Eins (1/1)", player.Logic().GetTitleText());

    // The stored experiment is renamed in its place.
    ASSERT_NO_FATAL_FAILURE(player.ClickBoardButton("mo_button_rename"));
    ASSERT_NE(nullptr, player.InputBox()) << player.Run().Log();
    // The pointer wanders over the board before the child types.
    player.Run().Input().MoveCursorTo(200, 300);
    player.Frames(10);
    player.TypeName("Zwei");
    EXPECT_EQ(nullptr, player.InputBox());
    ASSERT_EQ(1, pLab->GetChunkCount());
    EXPECT_STREQ("Zwei", pLab->GetChunk(0)->GetName());
    EXPECT_STREQ("Zwei", player.Logic().GetLevel()->GetExperimentName());
    EXPECT_EQ("Zwei (1/1)", player.Logic().GetTitleText());

    // The list's rename button: its box has the keys as well.
    ASSERT_NO_FATAL_FAILURE(player.ClickBoardButton("mo_button_load"));
    CDlgChooseLevel* pChoice = dynamic_cast<CDlgChooseLevel*>(player.Dialog(CGame::kDialogChooseLevel));
    ASSERT_NE(nullptr, pChoice);
    ASSERT_TRUE(pChoice->IsShown()) << player.Run().Log();
    player.ClickListRow(pChoice->GetList(), 0);
    player.ClickWindow(player.Control(CGame::kDialogChooseLevel, CDlgChooseLevel::kIdRename));
    ASSERT_NE(nullptr, player.InputBox()) << player.Run().Log();
    player.TypeName("Drei");
    EXPECT_EQ(nullptr, player.InputBox());
    EXPECT_STREQ("Drei", pLab->GetChunk(0)->GetName());
    EXPECT_TRUE(player.Run().Stop());
}

// The player's own lab damaged in an experiment's size field: the click on
// the editor note opens the editor at once, its list shows every experiment
// that could be read (on both sides of the damaged one), the notices say what
// happened, and the damaged file lies untouched beside the new lab.
TEST(GameFlowPlay, TheEditorNoteOpensADamagedLabWithTheRescuedExperiments)
{
    CPlayer player("flow_damaged_lab");
    START_ON_THE_GAME_LAB(player);
    const std::string path = player.Logic().GetLabFiles()->GetEditorLabPath();
    std::string bytes;
    {
        // Three of the game lab's experiments under names of the player's.
        CWorldContent game;
        game.SetDirectory(player.Run().File("data/labs/").c_str());
        game.SetExtension(".cml");
        char aHeader[CWorldContent::kHeaderSize];
        ASSERT_GT(game.Read("morv", aHeader, sizeof(aHeader), kScriptKey), 0);
        CWorldContent own;
        own.SetDirectory((std::filesystem::path(path).parent_path().string() + "/").c_str());
        own.SetExtension(".cml");
        own.SetUnicode(game.IsUnicode());
        for (int i = 0; i < 3; ++i) {
            const CWorldChunk* pFrom = game.GetChunk(i);
            CWorldChunk* pChunk = own.AddChunk(("Versuch " + std::to_string(i + 1)).c_str());
            pChunk->SetWideText(pFrom->IsWideText());
            pChunk->AppendData(pFrom->GetData(), pFrom->GetSize());
        }
        CWorldContent::MakeHeader(aHeader, "USER", "V1.16dv", "0.02dravinel");
        ASSERT_GT(own.Write("Mein Labor", aHeader, sizeof(aHeader), kScriptKey), 0);
        bytes = testsupport::ReadFileBytes(path);
        // The second experiment's size field: behind the lab's fields and
        // the first record, behind its passed mark.
        constexpr size_t K = sizeof(kScriptKey) - 1;
        const size_t nName = own.IsUnicode() ? 160 : 80;
        const size_t nSecond = (own.IsUnicode() ? 2 : 0) + 5 * K + 156 + 4 * K + 5 + nName +
                               static_cast<size_t>(game.GetChunk(0)->GetSize());
        for (size_t n : {nSecond + K + 1 + 1, nSecond + K + 1 + K + 2})
            bytes[n] = static_cast<char>(bytes[n] ^ 0x5A);
        testsupport::WriteFileBytes(path, bytes);
    }

    player.Click(kEditorNote);
    ASSERT_TRUE(player.Logic().IsLabMode()) << player.Run().Log();
    CListBox* pList = dynamic_cast<CListBox*>(player.Control(CGame::kDialogChooseLevel, CDlgChooseLevel::kIdList));
    ASSERT_NE(nullptr, pList);
    EXPECT_TRUE(player.Dialog(CGame::kDialogChooseLevel)->IsShown());
    std::vector<std::string> rows;
    for (auto pos = pList->GetItems().GetPosAt(0); pos.IsValid(); pos.Next()) rows.push_back(pList->GetItemText(pos));
    EXPECT_EQ((std::vector<std::string>{"1. Versuch 1", "2. Versuch 3"}), rows);

    const std::string backup = player.Logic().GetLabFiles()->GetLastBackup();
    ASSERT_FALSE(backup.empty());
    EXPECT_EQ(bytes, testsupport::ReadFileBytes(backup));
    std::vector<std::string> notices;
    const CMessageList* pMessages = player.Logic().GetMessages();
    for (int i = 0; i < pMessages->GetCount(); ++i) notices.push_back(pMessages->GetMessage(i)->m_text.GetText());
    const auto Shown = [&](const std::string& text) {
        return std::find(notices.begin(), notices.end(), text) != notices.end();
    };
    EXPECT_TRUE(Shown(std::string(player.Logic().LookupString("lab_experiments_rescued")) + " 2"));
    EXPECT_TRUE(Shown(player.Logic().LookupString("lab_was_damaged")));
    EXPECT_TRUE(Shown(player.Logic().LookupString("lab_kept_as_backup")));
    // Rescued experiments are no lab that failed to load, nor a new one.
    EXPECT_FALSE(Shown(std::string("'Mein Labor' ") + player.Logic().LookupString("could_not_be_load")));
    EXPECT_FALSE(Shown(player.Logic().LookupString("new_lab_created")));
}

// --- Boxes and lights that answer as a child expects ------------------------------------------

namespace {

constexpr int kScanHome = 199;
constexpr int kScanEnd = 207;

// The first recorded rectangle of that colour inside the window's screen
// rectangle, as drawn since the record was cleared; -1 when none.
float RectOfColourIn(const CRenderDeviceRecording& device, uint32_t nColour, const CWnd* pWnd, float fMaxWidth)
{
    const CWndRect& r = pWnd->GetScreenRect();
    for (const skintest::SRect& rect : skintest::Rects(device)) {
        if (rect.nColour != nColour || rect.w > fMaxWidth) continue;
        if (rect.x >= r.left - 4 && rect.x <= r.right && rect.y >= r.top - 4 && rect.y <= r.bottom) return rect.x;
    }
    return -1.0f;
}

// Editor of a fresh player with one stored experiment of that name.
void EnterEditorWithExperiment(CPlayer& player, const char* pszName)
{
    ASSERT_TRUE(player.Start()) << player.Run().Log();
    player.Click(kEditorNote);
    ASSERT_TRUE(player.Logic().IsLabMode()) << player.Run().Log();
    player.ClickWindow(player.Control(CGame::kDialogChooseLevel, CDlgChooseLevel::kIdNew));
    ASSERT_NO_FATAL_FAILURE(player.ClickBoardButton("mo_button_rename"));
    ASSERT_NE(nullptr, player.InputBox()) << player.Run().Log();
    player.TypeName(pszName);
    ASSERT_EQ(1, player.Logic().GetContent()->GetChunkCount());
    ASSERT_STREQ(pszName, player.Logic().GetContent()->GetChunk(0)->GetName());
}

} // namespace

// The rename box opens with the name shown selected, as name boxes do: the
// first letter typed replaces the whole name, Backspace clears it, and End,
// an arrow or a click into the field keep it to be added to.
TEST(GameFlowPlay, TheRenameBoxOpensWithTheNameSelectedAndTheFirstLetterReplacesIt)
{
    SKIP_WITHOUT_RUN_DATA();
    CPlayer player("flow_play_name_selected");
    if (!player.HasLab()) GTEST_SKIP() << "the game lab is not built";
    ASSERT_NO_FATAL_FAILURE(EnterEditorWithExperiment(player, "Kugel"));
    CWorldContent* pLab = player.Logic().GetContent();
    struct SCase {
        const char* pszFirst; // what the child does before typing
        int nScanCode;        // that key, 0 for none
        bool bClickField;
        const char* pszTyped;
        const char* pszName;
    };
    const SCase cases[] = {
        {"nothing", 0, false, "Wippe", "Wippe"},
        {"Backspace", kScanBackspace, false, "Rad", "Rad"},
        {"End", kScanEnd, false, "lager", "Radlager"},
        {"Right", kScanRight, false, "s", "Radlagers"},
        {"Home", kScanHome, false, "", "Radlagers"},
        {"a click into the field", 0, true, "t", "Radlagerst"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.pszFirst);
        const std::string before = pLab->GetChunk(0)->GetName();
        ASSERT_NO_FATAL_FAILURE(player.ClickBoardButton("mo_button_rename"));
        CDlgInputBox* pBox = player.InputBox();
        ASSERT_NE(nullptr, pBox) << player.Run().Log();
        CEditInput* pEdit = pBox->GetEdit();
        EXPECT_EQ(before, pEdit->GetText());
        // The name stands on the selection's band.
        player.Run().Device().ClearRecord();
        player.Frames(1);
        EXPECT_GE(RectOfColourIn(player.Run().Device(), CEditSkinWood::kSelectionColour, pEdit, 1e6f), 0.0f);
        if (c.nScanCode) player.Type(c.nScanCode, 0);
        if (c.bClickField) player.ClickWindow(pEdit);
        for (const char* p = c.pszTyped; *p; ++p) player.Type(LetterScanCode(*p), *p);
        // Once typed into or moved in, the band is gone.
        player.Run().Device().ClearRecord();
        player.Frames(1);
        EXPECT_LT(RectOfColourIn(player.Run().Device(), CEditSkinWood::kSelectionColour, pEdit, 1e6f), 0.0f);
        player.Type(kScanReturn, '\r');
        player.Frames(10);
        EXPECT_EQ(nullptr, player.InputBox());
        EXPECT_STREQ(c.pszName, pLab->GetChunk(0)->GetName());
    }
    EXPECT_TRUE(player.Run().Stop());
}

// The ids of the box's buttons that show the focus look: the glow lit
// around a button stands centred on it.
namespace {
std::vector<int> LitButtons(const CRenderDeviceRecording& device, const CWnd* pBox)
{
    std::vector<int> lit;
    for (int nId : {CDlgMessageBox::kYes, CDlgMessageBox::kNo, CDlgMessageBox::kOk, CDlgMessageBox::kCancel}) {
        const CWnd* pButton = pBox->GetChild(nId);
        if (!pButton) continue;
        const CWndRect& r = pButton->GetScreenRect();
        for (const skintest::SRect& rect : skintest::Rects(device)) {
            const float fMiddleX = rect.x + rect.w / 2, fMiddleY = rect.y + rect.h / 2;
            if (rect.nColour == CSkinPainter::kFocusGlowColour && fMiddleX > r.left && fMiddleX < r.right &&
                fMiddleY > r.top - rect.h && fMiddleY < r.bottom + rect.h) {
                lit.push_back(nId);
                break;
            }
        }
    }
    return lit;
}
} // namespace

// In a name box Tab takes the focus out of the field: over a whole blink no
// caret shows in it and the next button has the focus look; Shift+Tab brings
// the focus (and the caret) back, and Enter answers the button that is lit.
TEST(GameFlowPlay, TabLeavesTheNameFieldForTheButtonsAndEnterAnswersTheLitOne)
{
    SKIP_WITHOUT_RUN_DATA();
    CPlayer player("flow_play_name_tab");
    if (!player.HasLab()) GTEST_SKIP() << "the game lab is not built";
    ASSERT_NO_FATAL_FAILURE(EnterEditorWithExperiment(player, "Kugel"));
    CWorldContent* pLab = player.Logic().GetContent();
    CRenderDeviceRecording& device = player.Run().Device();
    struct SLook {
        bool bCaret = false;
        std::vector<int> lit;
    };
    // Frames of 0.03 s over a whole blink (on for 0.25 s of every 0.5 s).
    const auto look = [&](CDlgInputBox* pBox) {
        SLook seen;
        for (int i = 0; i < 18; ++i) {
            device.ClearRecord();
            player.Run().Frame(0.03);
            seen.bCaret = seen.bCaret || RectOfColourIn(device, CSkinPainter::kTextColour, pBox->GetEdit(), 4.0f) >= 0;
            for (int nId : LitButtons(device, pBox))
                if (std::find(seen.lit.begin(), seen.lit.end(), nId) == seen.lit.end()) seen.lit.push_back(nId);
        }
        return seen;
    };
    const auto shiftTab = [&] {
        player.Run().Input().PressKey(kScanShift);
        player.Frames(2);
        player.Key(kScanTab);
        player.Run().Input().ReleaseKey(kScanShift);
        player.Frames(2);
    };
    const std::vector<int> kNone;
    const std::vector<int> kYesLit = {CDlgMessageBox::kYes};

    ASSERT_NO_FATAL_FAILURE(player.ClickBoardButton("mo_button_rename"));
    CDlgInputBox* pBox = player.InputBox();
    ASSERT_NE(nullptr, pBox) << player.Run().Log();
    SLook seen = look(pBox);
    EXPECT_TRUE(seen.bCaret) << "the field has the keys as the box opens";
    EXPECT_EQ(kNone, seen.lit);
    const int nSecond = pBox->GetChild(CDlgMessageBox::kNo) ? CDlgMessageBox::kNo : CDlgMessageBox::kCancel;
    ASSERT_NE(nullptr, pBox->GetChild(nSecond));

    player.Key(kScanTab);
    seen = look(pBox);
    EXPECT_FALSE(seen.bCaret) << "Tab took the focus out of the field";
    EXPECT_EQ(kYesLit, seen.lit);
    shiftTab();
    seen = look(pBox);
    EXPECT_TRUE(seen.bCaret) << "Shift+Tab brought the focus back";
    EXPECT_EQ(kNone, seen.lit);
    player.Key(kScanTab);
    player.Key(kScanTab);
    seen = look(pBox);
    EXPECT_FALSE(seen.bCaret);
    EXPECT_EQ(std::vector<int>{nSecond}, seen.lit);
    // Enter answers the lit button: the box goes and the name stays.
    player.Key(kScanReturn);
    player.Frames(10);
    EXPECT_EQ(nullptr, player.InputBox());
    EXPECT_STREQ("Kugel", pLab->GetChunk(0)->GetName());

    // A new name typed, Tab to the lit "Ja" and Enter: renamed.
    ASSERT_NO_FATAL_FAILURE(player.ClickBoardButton("mo_button_rename"));
    pBox = player.InputBox();
    ASSERT_NE(nullptr, pBox) << player.Run().Log();
    for (const char* p = "Ball"; *p; ++p) player.Type(LetterScanCode(*p), *p);
    player.Key(kScanTab);
    EXPECT_EQ(kYesLit, look(pBox).lit);
    player.Key(kScanReturn);
    player.Frames(10);
    EXPECT_EQ(nullptr, player.InputBox());
    EXPECT_STREQ("Ball", pLab->GetChunk(0)->GetName());
    EXPECT_TRUE(player.Run().Stop());
}

// A new experiment of the editor bears the word every other text uses: its
// rename box offers "Neues Experiment".
TEST(GameFlowPlay, ANewExperimentIsCalledNeuesExperiment)
{
    SKIP_WITHOUT_RUN_DATA();
    CPlayer player("flow_play_new_name");
    START_ON_THE_GAME_LAB(player);
    player.Click(kEditorNote);
    ASSERT_TRUE(player.Logic().IsLabMode()) << player.Run().Log();
    player.ClickWindow(player.Control(CGame::kDialogChooseLevel, CDlgChooseLevel::kIdNew));
    ASSERT_NO_FATAL_FAILURE(player.ClickBoardButton("mo_button_rename"));
    ASSERT_NE(nullptr, player.InputBox()) << player.Run().Log();
    EXPECT_STREQ("Neues Experiment", player.InputBox()->GetEdit()->GetText());
    player.Key(kScanEscape);
    EXPECT_EQ(nullptr, player.InputBox());
    EXPECT_TRUE(player.Run().Stop());
}

// The save button saves on purpose: its box asks only under which name, and
// answers with "Speichern" or "Abbrechen" (a "Nein" would do what "Abbrechen"
// does). When a command waits behind a changed experiment, the box asks
// whether to save first, with Ja, Nein and Abbrechen.
TEST(GameFlowPlay, TheSaveButtonAsksUnderWhichNameWithSpeichernAndAbbrechen)
{
    SKIP_WITHOUT_RUN_DATA();
    CPlayer player("flow_play_save_button");
    if (!player.HasLab()) GTEST_SKIP() << "the game lab is not built";
    ASSERT_NO_FATAL_FAILURE(EnterEditorWithExperiment(player, "Kugel"));
    CTIMGame& game = player.Logic();
    CWorldContent* pLab = game.GetContent();
    const auto buttonIds = [](const CWnd* pBox) {
        std::vector<int> ids;
        for (int nId : {CDlgMessageBox::kYes, CDlgMessageBox::kNo, CDlgMessageBox::kOk, CDlgMessageBox::kCancel})
            if (pBox->GetChild(nId)) ids.push_back(nId);
        return ids;
    };

    ASSERT_NO_FATAL_FAILURE(player.ClickBoardButton("mo_button_save"));
    CDlgInputBox* pBox = player.InputBox();
    ASSERT_NE(nullptr, pBox) << player.Run().Log();
    EXPECT_STREQ(game.LookupString("save_experiment_name_q"), pBox->GetText());
    EXPECT_EQ(std::string::npos, std::string(pBox->GetText()).find("ge\xE4ndert"));
    EXPECT_EQ((std::vector<int>{CDlgMessageBox::kYes, CDlgMessageBox::kCancel}), buttonIds(pBox));
    EXPECT_STREQ("Speichern", game.LookupString(pBox->GetChild(CDlgMessageBox::kYes)->GetName()));
    EXPECT_STREQ("Kugel", pBox->GetEdit()->GetText());
    player.ClickWindow(pBox->GetChild(CDlgMessageBox::kCancel));
    EXPECT_EQ(nullptr, player.InputBox());
    EXPECT_EQ(1, pLab->GetChunkCount());

    // Typed over the selected name and saved: a second experiment, and the notice.
    const int nMessages = game.GetMessages()->GetCount();
    ASSERT_NO_FATAL_FAILURE(player.ClickBoardButton("mo_button_save"));
    pBox = player.InputBox();
    ASSERT_NE(nullptr, pBox) << player.Run().Log();
    for (const char* p = "Rampe"; *p; ++p) player.Type(LetterScanCode(*p), *p);
    player.ClickWindow(pBox->GetChild(CDlgMessageBox::kYes));
    EXPECT_EQ(nullptr, player.InputBox());
    ASSERT_EQ(2, pLab->GetChunkCount());
    EXPECT_STREQ("Rampe", pLab->GetChunk(1)->GetName());
    std::vector<std::string> told;
    for (int i = nMessages; i < game.GetMessages()->GetCount(); ++i)
        told.push_back(game.GetMessages()->GetMessage(i)->m_text.GetText());
    EXPECT_NE(told.end(), std::find(told.begin(), told.end(), std::string("'Rampe' ") + game.LookupString("saved")))
        << ::testing::PrintToString(told);

    // A part laid, then the load button: the box asks whether to save first.
    player.Place({0, 0.0f, 0.0f, 0});
    ASSERT_TRUE(game.GetLevel()->IsChanged()) << player.Run().Log();
    ASSERT_NO_FATAL_FAILURE(player.ClickBoardButton("mo_button_load"));
    pBox = player.InputBox();
    ASSERT_NE(nullptr, pBox) << player.Run().Log();
    EXPECT_STREQ(game.LookupString("want_to_save_experiment_as_q"), pBox->GetText());
    EXPECT_EQ((std::vector<int>{CDlgMessageBox::kYes, CDlgMessageBox::kNo, CDlgMessageBox::kCancel}),
              buttonIds(pBox));
    EXPECT_STREQ("Yes", pBox->GetChild(CDlgMessageBox::kYes)->GetName());
    EXPECT_TRUE(player.Run().Stop());
}

// The task text that opens with an experiment is only read: it has the
// keyboard (Return closes it) but shows no caret at any time of the blink.
TEST(GameFlowPlay, TheTaskTextShowsNoCaret)
{
    SKIP_WITHOUT_RUN_DATA();
    CPlayer player("flow_play_task_caret");
    if (!player.HasLab()) GTEST_SKIP() << "the game lab is not built";
    ASSERT_TRUE(player.Start()) << player.Run().Log();
    player.Click(kNewGameNote);
    ASSERT_TRUE(player.Logic().IsLevelMode()) << player.Run().Log();
    const CWnd* pMemo = player.Control(CGame::kDialogMemoBox, CDlgMemoBox::kIdMemo);
    ASSERT_NE(nullptr, pMemo);
    ASSERT_TRUE(pMemo->IsShown());
    ASSERT_EQ(pMemo, CWnd::GetFocusWindow());
    // Frames of 0.03 s over two blinks (on for 0.25 s of every 0.5 s).
    for (int i = 0; i < 34; ++i) {
        player.Run().Device().ClearRecord();
        player.Run().Frame(0.03);
        EXPECT_LT(RectOfColourIn(player.Run().Device(), CSkinPainter::kWhite, pMemo, 4.0f), 0.0f)
            << "a caret at " << player.Run().Now();
    }
    EXPECT_TRUE(player.Run().Stop());
}

// The run light spins while the experiment runs; stopped at any point of its
// turn, it comes to rest facing the front, never half turned or showing its
// white back.
TEST(GameFlowPlay, TheRunLightComesToRestFacingTheFront)
{
    SKIP_WITHOUT_RUN_DATA();
    CPlayer player("flow_play_run_light");
    if (!player.HasLab()) GTEST_SKIP() << "the game lab is not built";
    ASSERT_TRUE(player.Start()) << player.Run().Log();
    player.Click(kNewGameNote);
    ASSERT_TRUE(player.Logic().IsLevelMode()) << player.Run().Log();
    player.CloseTaskText();
    M3DOMNode* pLight = player.SceneNode("tmo_element_bars_signal");
    ASSERT_NE(nullptr, pLight);
    const float kTurn = 6.2831855f;
    // Runs of different lengths stop the light at different angles.
    for (int nRunFrames : {40, 77, 123, 181}) {
        SCOPED_TRACE(nRunFrames);
        player.Key(kScanS);
        ASSERT_TRUE(player.IsRunning());
        player.Frames(nRunFrames);
        EXPECT_GT(pLight->m_vAngularVelocity.y, 1.0f) << "it spins while running";
        player.Key(kScanS);
        ASSERT_FALSE(player.IsRunning());
        player.Frames(600); // 12 s
        const float fAngle = std::fmod(std::fmod(pLight->m_vRot.y, kTurn) + kTurn, kTurn);
        EXPECT_LT(std::min(fAngle, kTurn - fAngle), 0.01f) << "at rest at " << fAngle;
        EXPECT_EQ(0.0f, pLight->m_vAngularVelocity.y);
    }
    EXPECT_TRUE(player.Run().Stop());
}

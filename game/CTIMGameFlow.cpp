// The game flow around the levels: the start-menu notes, starting an
// experiment and going on after a solved one, the certificates, the editor's
// level commands with their questions, the professor's speech and the music.
#include "game/CTIMGame.h"

#include "core/CLogFile.h"
#include "core/MathUtil.h"
#include "core/CRandom.h"
#include "core/StrUtil.h"
#include "game/CLabFiles.h"
#include "game/CWorldContent.h"
#include "game/ITIMApplication.h"
#include "gui/CMessageList.h"
#include "platform/CSoundDevice.h"
#include "platform/CSoundOgg.h"
#include "scene/M3DOM.h"
#include "scene/M3DOMNode.h"
#include "scene/M3DOMScene.h"
#include "simulation/CTIMLevel.h"
#include "simulation/CWorldChunk.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

// Runs the game outside the level itself: the start-menu notes, the offered level list, starting
// and continuing experiments, the certificate shown between levels, the editor's level commands,
// and the professor's speech and the music. A level command first passes through RunLevelCommand;
// if the experiment is changed, a save question records the command in m_nPendingCommand, and
// ContinuePendingCommand later runs it by the Yes or No answer. InitLevel loads a chunk, snapshots
// it into the level-start chunk and clears any earlier solve. Speech and music each keep one
// stream object and reuse their own sound channel through ReusableChannel.
constexpr const char* kLevelIntroFolder = "data/sounds/level_intro/";
// Unlike the intro folder, this path has no trailing slash, because OpenOggFromDirByID adds "/"
// itself; the intro folder gets the lab name appended directly.
constexpr const char* kLevelStartFolder = "data/sounds/level_start";
// Filled with the clamped rating, two digits wide: rating 3 gives "data/sounds/result_03".
constexpr const char* kResultPattern = "data/sounds/result_%02d";
constexpr const char* kAdvancementFolder = "data/sounds/advancement";
constexpr const char* kSpeechExtension = "ogg";
// Random draws are reduced modulo this, so they can be compared with the application's comment
// frequency.
constexpr int kPercent = 100;
// A level-start comment needs more parts than this.
constexpr int kFewestPartsForComment = 3;
// The characters of an experiment's name: letters, digits, the umlauts and
// the sharp s (code page 1252), the hyphen and the blank.
constexpr const char* kAllowedNameCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789\xC4\xE4\xD6\xF6\xDC\xFC\xDF- ";

// The lab's free names for imported experiments fit the name field.
static_assert(CLabFiles::kNameFieldLength == CTIMGame::kExperimentNameLength, "one name field length");

// Indexed by the rank from CertificateRank; CertificateKey falls back to the first entry for any
// rank outside the table.
const char* const kCertificateKeys[CTIMGame::kCertificateCount] = {
    "certificate_status_trainee", "certificate_status_assistant", "certificate_status_doctor",
    "certificate_status_professor"};

// Each folder is paired with a number that GetSpeechFolders hands out with it. The result folders
// carry 0, and PlayResultComment counts their files at run time instead. The advancement folder
// holds one recording per certificate rank.
const CTIMGame::SSpeechFolder kSpeechFolders[] = {
    {"data/sounds/level_start", 9},      {"data/sounds/result_00", 0},        {"data/sounds/result_01", 0},
    {"data/sounds/result_02", 0},        {"data/sounds/result_03", 0},        {"data/sounds/result_04", 0},
    {"data/sounds/advancement", CTIMGame::kCertificateCount},
    {"data/sounds/menu", 6},             {"data/sounds/idle", 10},            {"data/sounds/simulation_start", 8},
    {"data/sounds/simulation_stop", 6}};

// The words in template names that make a level-start comment.
const char* const kExplosiveWords[] = {"dynamite", "c4", "nitro", "bomb"};
const char* const kMechanicWords[] = {"belt", "steam_machine", "hammer"};

// Lower-case letters A to Z of a lab name (everything else left out).
std::string IntroFolderName(const char* pszLab)
{
    // Example: "Lab 2-A" gives "laba", because the blank, the digit and the hyphen are dropped. A
    // null name gives an empty string.
    std::string name;
    for (const char* p = pszLab ? pszLab : ""; *p; ++p) {
        const char c = *p;
        if (c >= 'A' && c <= 'Z')
            name += static_cast<char>(c - 'A' + 'a');
        else if (c >= 'a' && c <= 'z')
            name += c;
    }
    return name;
}

// The number of "*.ogg" entries of a folder (0 when it cannot be read).
int CountSpeechFiles(const char* pszFolder)
{
    // Passing an error_code keeps the iterator from throwing. A missing folder sets ec, the loop
    // never runs, and the result is 0.
    std::error_code ec;
    int nCount = 0;
    for (std::filesystem::directory_iterator it(pszFolder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string extension = it->path().extension().string();
        // extension() keeps the leading dot, which substr(1) strips. The comparison is
        // case-sensitive, so ".OGG" is not counted.
        if (extension.size() > 1 && extension.substr(1) == kSpeechExtension) ++nCount;
    }
    return nCount;
}

} // namespace

// The count comes from the array size, which is 11 entries here; pnCount must not be null.
const CTIMGame::SSpeechFolder* CTIMGame::GetSpeechFolders(int* pnCount)
{
    *pnCount = static_cast<int>(sizeof(kSpeechFolders) / sizeof(kSpeechFolders[0]));
    return kSpeechFolders;
}

// --- Start menu ------------------------------------------------------------------------

void CTIMGame::OnStartScreenNote(const char* pszNote)
{
    if (!pszNote || !m_bInitialised) return;
    const std::string note = pszNote;
    if (note == "mo_startscreen_note_new_game") {
        // Without any chunk there is nothing to start, so the note is ignored.
        if (m_pContent->GetChunkCount() == 0) return;
        // The flag is set before EnterLevelMode, which starts at experiment 0.
        m_bNewGame = 1;
        // Level mode starts the experiment itself (InitLevel).
        EnterLevelMode(0);
    } else if (note == "mo_startscreen_note_start_level") {
        std::vector<ITIMDialogs::SListItem> items;
        // A list of length zero means nothing can be offered: the dialog stays closed and
        // m_bNewGame keeps its value.
        if (FillLevelList(&items) == 0) return;
        m_bNewGame = 0;
        if (m_pDialogs) m_pDialogs->ShowDialog(ITIMDialogs::kStartLevel);
    } else if (note == "mo_startscreen_note_continue") {
        if (m_pContent->GetChunkCount() == 0) return;
        m_bNewGame = 0;
        // Continue opens the experiment after the last passed one (see GetContinueIndex).
        EnterLevelMode(GetContinueIndex());
    } else if (note == "mo_startscreen_note_choose_lab") {
        std::vector<std::string> names;
        ListLabs(&names);
        std::vector<ITIMDialogs::SListItem> items;
        // Lab entries carry no chunk, only their name.
        for (const std::string& name : names) items.push_back({name, nullptr});
        if (m_pDialogs) {
            m_pDialogs->SetListItems(ITIMDialogs::kLabChoice, items);
            m_pDialogs->ShowDialog(ITIMDialogs::kLabChoice);
        }
        // The screen state changes even when there are no dialogs.
        m_nScreenState = kScreenLabChooser;
    } else if (note == "mo_startscreen_note_editor") {
        // The first start has no editor lab yet: EnterEditor makes one.
        if (!EnterEditor()) return;
        OpenExperimentChooser();
    } else if (note == "mo_startscreen_note_options") {
        if (m_pDialogs) m_pDialogs->ShowDialog(ITIMDialogs::kOptions);
    } else if (note == "mo_startscreen_note_quit") {
        // The credits page offers to quit; a game without dialogs quits at once.
        if (m_pDialogs)
            m_pDialogs->ShowDialog(ITIMDialogs::kCredits);
        else
            m_pApp->Quit(0);
    }
}

// Offers whole blocks of kLevelBlock levels, one block past the block of the last passed level.
// With block size B, last passed index B-2 gives (B-1)/B+1 = 1 block; index B-1 gives 2 blocks, so
// passing the last level of a block opens the next one. A negative index counts as 0. The result
// never exceeds nCount.
int CTIMGame::LevelListLength(int nCount, int nLastPassed)
{
    const int nLast = nLastPassed < 0 ? 0 : nLastPassed;
    // The product is computed in 64 bits, so a large passed index cannot overflow before the cap
    // is applied.
    const int64_t nOffered = static_cast<int64_t>(kLevelBlock) * ((nLast + 1) / kLevelBlock + 1);
    return static_cast<int>(nOffered < nCount ? nOffered : nCount);
}

int CTIMGame::FillLevelList(std::vector<ITIMDialogs::SListItem>* pItems)
{
    pItems->clear();
    const int nCount = m_pContent->GetChunkCount();
    const int nLength = LevelListLength(nCount, m_pContent->IndexOf(m_pContent->GetLastPassedChunk()));
    for (int i = 0; i < nLength; ++i) {
        CWorldChunk* pChunk = m_pContent->GetChunk(i);
        char szNumber[16];
        // Entries are numbered from 1: index 0 shows as "1. " followed by the chunk's name.
        std::snprintf(szNumber, sizeof(szNumber), "%d. ", i + 1);
        pItems->push_back({std::string(szNumber) + pChunk->GetName(), pChunk});
    }
    // The caller gets the same items back; the returned length is what the start-menu note checks.
    if (m_pDialogs) m_pDialogs->SetListItems(ITIMDialogs::kStartLevel, *pItems);
    return nLength;
}

int CTIMGame::GetContinueIndex() const
{
    const int nCount = m_pContent->GetChunkCount();
    const CWorldChunk* pPassed = m_pContent->GetLastPassedChunk();
    // With nothing passed, or an empty lab, play starts at the first experiment.
    if (!pPassed || nCount == 0) return 0;
    const int nNext = m_pContent->IndexOf(pPassed) + 1;
    // After the last experiment is passed, continue stays on it: index nCount-1 gives nNext =
    // nCount, which is capped to nCount-1.
    return nNext < nCount ? nNext : nCount - 1;
}

// --- Starting and continuing --------------------------------------------------------------

void CTIMGame::InitLevel(int nIndex)
{
    if (!m_bInitialised) return;
    CWorldChunk* pChunk = m_pContent->GetChunk(nIndex);
    // The index is set before loading, so even a failed load keeps this number, and InitNextLevel
    // counts on from it.
    m_nLevelIndex = nIndex;
    // A result above zero means the chunk loaded; any other result takes the branch below.
    if (pChunk && m_pLevel->LoadCurrent(pChunk) > 0) {
        ReturnUnlockedToBar();
    } else if (pChunk) {
        // Never the previous experiment under this one's number: an empty board and a word why.
        m_pLevel->NewExperiment();
        TellExperimentDamaged(pChunk);
    }
    // The board is turned toward the angle pi at the board-turn speed.
    m_fBoardTarget = kPi;
    m_fBoardSpeed = kBoardTurnSpeed;
    ShowButtonGroup(1);
    // Store snapshots the freshly loaded board into the level-start chunk. SaveKeepingEdits(1)
    // later restores from that snapshot, so this must happen before the player changes anything.
    m_pLevel->GetLevelStartChunk()->SetWideText(m_pLevel->IsUnicode());
    m_pLevel->Store(m_pLevel->GetLevelStartChunk());
    m_pLevel->ArrangeLevelBar();
    // Locking comes after the bar is arranged, so the parts placed by the level are the ones
    // locked.
    LockLevelElements();
    HideLevelGoalZones();
    m_dLevelStartTime = Now();
    ForgetLastVisit();
    // A replay or a suppressed intro gets neither speech nor memo; the memo is shown only where
    // the intro was allowed.
    if (!m_bIntroSuppressed && !m_bReplay) {
        PlayLevelIntro(nIndex);
        if (!m_bDescriptionSuppressed && m_pDialogs) m_pDialogs->ShowMemo(m_pLevel->GetDescription().GetText());
    }
    // The replay flag lasts for one start only.
    m_bReplay = 0;
    // Each start begins stopped, with the play button shown.
    m_pLevel->SetRunning(0);
    SetStartStopShown(kPlayShown);
    // The log numbers experiments from 1.
    Log("Game: experiment %d \"%s\" starts\n", nIndex + 1, m_pLevel->GetExperimentName());
}

// The run toggle is closed only in level mode once the experiment is solved.
int CTIMGame::IsRunToggleOpen() const { return !(m_bLevelMode && m_pLevel->IsSolved()); }

void CTIMGame::ForgetLastVisit()
{
    // However the experiment was reached (next, start menu, continue, the
    // level list), nothing of an earlier visit may count as solved here:
    // a stale solve count would lock S and let the lever call an unsolved
    // run a success.
    m_pLevel->SetSolved(0);
    m_pLevel->SetSolveCount(0);
    m_pLevel->SetOwnSolution(0);
}

int CTIMGame::IsMakerLab() const
{
    // The stored author is a fixed field that need not end in a zero: read
    // within its bounds only.
    const std::string author = CWorldContent::GetHeaderText(m_pLabs->GetReadHeader(), CWorldContent::kHeaderSize,
                                                            CWorldContent::kUserNameOffset,
                                                            CWorldContent::kUserNameSize);
    // Certificates depend on this: only a lab whose header author equals kMakerName awards them.
    return author == kMakerName;
}

// Returns the rank whose certificate follows experiment nIndex, or -1. With four certificates, as
// the key table lists, and 20 levels, the quarter is 5. Index 3 gives fmod(5, 5) = 0, so rank 3/5
// = 0. Indices 8, 13 and 18 give ranks 1, 2 and 3. Index 4 gives fmod(6, 5) = 1, which is not
// below 1, so no certificate.
int CTIMGame::CertificateRank(int nIndex, int nCount)
{
    // A lab with fewer levels than certificates awards none.
    if (nCount < kCertificateCount || nIndex < 0) return -1;
    const float fQuarter = static_cast<float>(nCount) / static_cast<float>(kCertificateCount);
    // Only indices where nIndex+2 falls on a multiple of the quarter, to within 1, qualify.
    if (std::fmod(static_cast<float>(nIndex + 2), fQuarter) >= 1.0f) return -1;
    const int nRank = static_cast<int>(static_cast<float>(nIndex) / fQuarter);
    return nRank >= 0 && nRank < kCertificateCount ? nRank : -1;
}

const char* CTIMGame::CertificateKey(int nRank)
{
    // A rank outside the table gets the first key rather than an out-of-bounds read.
    return nRank >= 0 && nRank < kCertificateCount ? kCertificateKeys[nRank] : kCertificateKeys[0];
}

void CTIMGame::GameLevelDoneContinue()
{
    if (!m_bInitialised) return;
    // Certificates appear only for the maker's lab, and only when they are enabled.
    if (IsMakerLab() && m_bCertificatesEnabled) {
        const int nRank = CertificateRank(m_nLevelIndex, m_pContent->GetChunkCount());
        if (nRank >= 0) {
            m_certificateKey = CertificateKey(nRank);
            PlayAdvancementComment(nRank);
            SetNodeVisible(m_pCertificate, 1);
            // Returning here leaves the next level unstarted until InitNextLevel runs, which also
            // hides the certificate again.
            m_nScreenState = kScreenCertificate;
            Log("Game: the certificate \"%s\" is shown\n", m_certificateKey.c_str());
            return;
        }
    }
    InitNextLevel();
}

void CTIMGame::InitNextLevel()
{
    if (!m_bInitialised) return;
    // The solve count is cleared before moving on, so the next level does not inherit it.
    m_pLevel->SetSolveCount(0);
    SetNodeVisible(m_pCertificate, 0);
    m_bReplay = 0;
    ++m_nLevelIndex;
    // Past the last experiment, the game goes back to the start menu.
    if (m_nLevelIndex < m_pContent->GetChunkCount())
        InitLevel(m_nLevelIndex);
    else
        ShowStartMenu();
}

// --- Level commands -------------------------------------------------------------------------

int CTIMGame::RunLevelCommand(int nCommand)
{
    if (!m_bInitialised) return 0;
    // A changed experiment is not left silently. The command waits in the save question, and
    // returning 1 tells the caller that it has not run yet.
    if (m_pLevel->IsChanged()) {
        AskSaveExperimentAs(nCommand);
        return 1;
    }
    PerformLevelCommand(nCommand);
    return 0;
}

void CTIMGame::PerformLevelCommand(int nCommand)
{
    // Commands not listed here do nothing.
    switch (nCommand) {
    case kCommandLoadChosen:
        m_nScreenState = kScreenNormal;
        LoadChosenExperiment();
        break;
    case kCommandNewExperiment:
        // Positions are fixed before the selection is dropped, and element references are
        // forgotten only after the new experiment replaces the old one.
        FixSelectionPositions();
        m_pLevel->DropSelection();
        m_pLevel->NewExperiment();
        ForgetElementReferences();
        break;
    case kCommandStartMenu:
    // Here the restored variant behaves like the plain one; only ContinueWithYes saves it from the
    // level-start chunk.
    case kCommandStartMenuRestored:
        ShowStartMenu();
        break;
    case kCommandChooser:
        OpenExperimentChooser();
        break;
    default:
        break;
    }
}

void CTIMGame::LoadChosenExperiment()
{
    // The chosen chunk may have been deleted since it was picked; if it is no longer in the
    // content, nothing happens.
    if (!m_pChosenChunk || m_pContent->IndexOf(m_pChosenChunk) < 0) return;
    // The refused marker is cleared before each attempt, so it only ever names the last chunk that
    // failed.
    m_pRefusedChunk = nullptr;
    ForgetElementReferences();
    if (m_pLevel->LoadCurrent(m_pChosenChunk) <= 0) {
        m_pRefusedChunk = m_pChosenChunk;
        // The level and the lab stay as they were; the list stays open for another choice.
        TellExperimentDamaged(m_pChosenChunk);
        return;
    }
    // The chooser closes only after a successful load.
    if (m_pDialogs) m_pDialogs->HideDialog(ITIMDialogs::kLevelChoice);
}

void CTIMGame::TellExperimentDamaged(const CWorldChunk* pChunk)
{
    // A null chunk is logged with an empty name.
    Log("Game: experiment \"%s\" cannot be read; it is left as it is\n", pChunk ? pChunk->GetName() : "");
    if (m_pDialogs)
        m_pDialogs->OpenMessageBox(LookupString("experiment_damaged"), LookupString("experiment_damaged_caption"),
                                   ITIMDialogs::kOk);
}

void CTIMGame::AskSaveExperimentAs(int nCommand)
{
    // The command is kept so that it can be continued once the name is given.
    m_nPendingCommand = nCommand;
    m_nInputBoxKind = kInputSaveAs;
    // The input box stores under the name and continues the pending command.
    m_nRenameState = kRenameNone;
    if (!m_pDialogs) return;
    // Saved on purpose, the experiment is not "changed" behind the player's
    // back: the box only asks for the name to save under.
    const int bDeliberate = nCommand == kCommandNone;
    m_pDialogs->OpenInputBox(LookupString("save_experiment_as"),
                             LookupString(bDeliberate ? "save_experiment_name_q" : "want_to_save_experiment_as_q"),
                             m_pLevel->GetExperimentName(), kExperimentNameLength,
                             bDeliberate ? kSaveMode : kSaveAsMode, kAllowedNameCharacters);
}

int CTIMGame::AskBeforeQuit()
{
    // Returns 0 when quitting may go on, and 1 when a save question was opened instead.
    if (!m_bInitialised || !m_bLabMode) return 0;
    // What is being carried or turned counts as placed, as for the save button.
    EndEditAction();
    FixSelectionPositions();
    m_pLevel->DropSelection();
    if (!m_pLevel->IsChanged()) return 0;
    // Quitting becomes the pending command, so a Yes saves first and a No quits without saving.
    AskSaveExperimentAs(kCommandQuitGame);
    return 1;
}

int CTIMGame::WriteRecoveryCopy()
{
    // Returns 1 when there is nothing to write: the game is uninitialised, not in lab mode, or the
    // experiment is unchanged.
    if (!m_bInitialised || !m_bLabMode) return 1;
    EndEditAction();
    FixSelectionPositions();
    m_pLevel->DropSelection();
    if (!m_pLevel->IsChanged()) return 1;
    // A temporary chunk uses the content's cipher and text width, so the copy is written the way
    // the lab writes its own chunks.
    CWorldChunk stored(&m_pContent->GetCipher(), m_pContent->IsUnicode());
    const char* pszName = m_pLevel->GetExperimentName();
    // An unnamed experiment is saved under the localised "new_experiment" name.
    stored.SetName(pszName && pszName[0] ? pszName : LookupString("new_experiment"));
    // A failed Store returns 0 without touching the recovery file.
    if (!m_pLevel->Store(&stored)) return 0;
    return m_pLabs->WriteRecovery(stored, m_pContent->GetCurrent());
}

void CTIMGame::AskRenameExperiment(CWorldChunk* pChunk)
{
    // A rename continues no command afterwards.
    m_nPendingCommand = kCommandNone;
    m_nInputBoxKind = kInputRename;
    m_pRenameChunk = pChunk;
    // The input box renames while this state holds.
    m_nRenameState = pChunk ? kRenameRunning : kRenameNone;
    if (m_pDialogs && pChunk)
        m_pDialogs->OpenInputBox(LookupString("rename"), LookupString("new_experiment_name_q"), pChunk->GetName(),
                                 kExperimentNameLength, kRenameMode, kAllowedNameCharacters);
}

void CTIMGame::RenameCurrentExperiment()
{
    // Experiments are not renamed in level mode.
    if (m_bLevelMode) return;
    CWorldChunk* pCurrent = m_pContent->GetCurrent();
    // Only a chunk that is actually in the content can be renamed in place.
    if (pCurrent && m_pContent->IndexOf(pCurrent) >= 0) {
        AskRenameExperiment(pCurrent);
        return;
    }
    // An experiment not yet stored has no entry to rename: the same question
    // asks its name, and it is stored under it.
    EndEditAction();
    FixSelectionPositions();
    m_pLevel->DropSelection();
    // These are the same settings as a deliberate save-as; only the question's wording and the
    // rename mode differ.
    m_nPendingCommand = kCommandNone;
    m_nInputBoxKind = kInputSaveAs;
    m_nRenameState = kRenameNone;
    if (m_pDialogs)
        m_pDialogs->OpenInputBox(LookupString("rename"), LookupString("new_experiment_name_q"),
                                 m_pLevel->GetExperimentName(), kExperimentNameLength, kRenameMode,
                                 kAllowedNameCharacters);
}

void CTIMGame::AskLevelCommand(int nCommand, const char* pszQuestionKey, const char* pszCaptionKey,
                               CWorldChunk* pChunk)
{
    // The command and chunk wait here for ContinuePendingCommand. Without dialogs no question
    // opens, so they stay pending.
    SetPendingCommand(nCommand, pChunk);
    if (m_pDialogs)
        m_pDialogs->OpenMessageBox(LookupString(pszQuestionKey), LookupString(pszCaptionKey),
                                   ITIMDialogs::kYes | ITIMDialogs::kNo);
}

int CTIMGame::SaveKeepingEdits(int bFromLevelStart)
{
    // Saving may rebuild the level (in game mode from the level-start
    // chunk); when the lab cannot be written the player's level comes back
    // as it was, still marked changed, and the command does not go on.
    CWorldChunk backup(nullptr, m_pLevel->IsUnicode());
    // The backup only counts if Store succeeded; without it, a failed save cannot bring the edits
    // back.
    const int bBackedUp = m_pLevel->Store(&backup) > 0;
    // In the restored variant the level is first rebuilt from the level-start snapshot, and it is
    // relocked only if that rebuild succeeds.
    if (bFromLevelStart) {
        ForgetElementReferences();
        if (m_pLevel->Restore(m_pLevel->GetLevelStartChunk()) > 0) LockLevelElements();
    }
    // A positive SaveLab result means the lab was written and the command may go on.
    if (m_pLevel->SaveLab() > 0) return 1;
    // On failure, the player's board comes back and stays marked changed, so a later attempt asks
    // again.
    if (bBackedUp) m_pLevel->Restore(&backup);
    ForgetElementReferences();
    m_pLevel->SetChanged(1);
    PushNotice("experiment_not_saved_kept");
    return 0;
}

void CTIMGame::ContinuePendingCommand(int bYes)
{
    // Level mode never continues editor commands.
    if (m_bLevelMode) return;
    const int nCommand = m_nPendingCommand;
    CWorldChunk* pChunk = m_pPendingChunk;
    if (nCommand == kCommandNone) return;
    // The pending fields are cleared before dispatching, so a continuation that asks again
    // (through RunLevelCommand) can record a new command without it being wiped.
    m_nPendingCommand = kCommandNone;
    m_pPendingChunk = nullptr;
    if (bYes)
        ContinueWithYes(nCommand, pChunk);
    else
        ContinueWithNo(nCommand);
}

void CTIMGame::ContinueWithYes(int nCommand, CWorldChunk* pChunk)
{
    switch (nCommand) {
    case kCommandLoadChosen:
        // If the save fails, the command is dropped, because it was already cleared from the
        // pending fields.
        if (!SaveKeepingEdits()) return;
        m_nScreenState = kScreenNormal;
        LoadChosenExperiment();
        break;
    case kCommandNewExperiment:
    case kCommandStartMenu:
    case kCommandChooser:
        if (!SaveKeepingEdits()) return;
        PerformLevelCommand(nCommand);
        break;
    case kCommandStartMenuRestored:
        // The restored variant saves the experiment rebuilt from the level-start chunk.
        if (!SaveKeepingEdits(1)) return;
        ShowStartMenu();
        break;
    case kCommandDeleteExperiment:
        DeletePendingExperiment(pChunk);
        break;
    case kCommandLeaveLab:
        // Leaving goes through RunLevelCommand, which asks once more if the experiment is still
        // changed.
        RunLevelCommand(kCommandStartMenu);
        break;
    case kCommandLeaveLabRestored:
        RunLevelCommand(kCommandStartMenuRestored);
        break;
    case kCommandQuitGame:
        // A lab that could not be written keeps the game open with the work.
        if (!SaveKeepingEdits()) return;
        m_pApp->Quit(0);
        break;
    case kCommandClearExperiment:
        // The board is marked changed before clearing, so clearing counts as an edit.
        m_pLevel->SetChanged(1);
        ForgetElementReferences();
        m_pLevel->Clear();
        break;
    case kCommandImportSameName:
        FinishImport(CLabFiles::kReplaceSameName);
        break;
    case kCommandTakeBackSave: {
        // The game lab behind the start menu may be the one taken back.
        const int bGameLab = m_pLabs->GetHeldLab() == CLabFiles::kGameLab;
        m_pLabs->AnswerOffer(1);
        // If the game lab was taken back and no lab is held afterwards, the lab is reloaded.
        if (bGameLab && m_pLabs->GetHeldLab() == CLabFiles::kNoLab) ReloadLab();
        // Offers are answered one after another, so each answer moves on to the next.
        AskNextOffer();
        break;
    }
    default:
        break;
    }
}

void CTIMGame::ContinueWithNo(int nCommand)
{
    switch (nCommand) {
    case kCommandLoadChosen:
        // No means load without saving: the chooser closes first and the changes are dropped.
        if (m_pDialogs) m_pDialogs->HideDialog(ITIMDialogs::kLevelChoice);
        LoadChosenExperiment();
        break;
    case kCommandNewExperiment:
    case kCommandStartMenu:
    case kCommandStartMenuRestored:
        if (m_pDialogs) m_pDialogs->HideDialog(ITIMDialogs::kLevelChoice);
        PerformLevelCommand(nCommand);
        break;
    case kCommandChooser:
        // No on the chooser deletes the current experiment if it was edited, before the list
        // reopens.
        if (m_pLevel->IsEdited() && m_pContent->GetCurrent()) DeleteExperiment(m_pContent->GetCurrent());
        OpenExperimentChooser();
        break;
    // No quits without saving.
    case kCommandQuitGame:
        m_pApp->Quit(0);
        break;
    case kCommandImportSameName:
        // The import keeps both experiments instead of replacing the one with the same name.
        FinishImport(CLabFiles::kKeepBoth);
        break;
    case kCommandTakeBackSave:
        m_pLabs->AnswerOffer(0);
        AskNextOffer();
        break;
    default:
        break;
    }
}

void CTIMGame::DeletePendingExperiment(CWorldChunk* pChunk)
{
    const int nIndex = m_pContent->IndexOf(pChunk);
    // A chunk that is no longer in the content is not deleted twice.
    if (nIndex < 0) return;
    // The selection moves to the entry before the deleted one: deleting index 3 selects 2, and
    // deleting index 0 selects 0.
    const int nRemembered = nIndex > 0 ? nIndex - 1 : 0;
    DeleteExperiment(pChunk);
    RefillExperimentList();
    if (m_pDialogs && m_pContent->GetChunkCount() > 0)
        m_pDialogs->SelectListItem(ITIMDialogs::kLevelChoice, nRemembered);
    // No experiment stays current after a delete.
    m_pContent->SetCurrent(nullptr);
}

void CTIMGame::RefillExperimentList()
{
    std::vector<CLabFiles::SExperimentItem> items;
    FillExperimentList(&items);
    // The list is filled even without dialogs; only handing it over needs them.
    if (!m_pDialogs) return;
    std::vector<ITIMDialogs::SListItem> list;
    for (const CLabFiles::SExperimentItem& item : items) list.push_back({item.text, item.pChunk});
    m_pDialogs->SetListItems(ITIMDialogs::kLevelChoice, list);
}

void CTIMGame::OpenExperimentChooser()
{
    // Flags are reset before the board is cleared, so clearing it does not count as a change.
    m_pLevel->SetChanged(0);
    m_pLevel->SetEdited(0);
    m_nScreenState = kScreenExperimentChooser;
    ForgetElementReferences();
    m_pLevel->Clear();
    m_pLevel->SetExperimentName("");
    if (m_pDialogs) m_pDialogs->ShowDialog(ITIMDialogs::kLevelChoice);
    RefillExperimentList();
    // The current experiment is looked up for the selection before it is cleared below.
    if (m_pDialogs) m_pDialogs->SelectListItem(ITIMDialogs::kLevelChoice, m_pContent->IndexOf(m_pContent->GetCurrent()));
    m_pContent->SetCurrent(nullptr);
}

// --- Speech --------------------------------------------------------------------------------------

int CTIMGame::IsSpeechOn() const { return m_pApp->GetSpeech() != 0; }

int CTIMGame::OpenOggFromDirByID(const char* pszFolder, int n)
{
    // Returns -1 when speech is off or still playing, 0 when there is no device or the file fails
    // to open, and 1 when it opened. Callers treat any result of 0 or less as nothing to play.
    if (!IsSpeechOn()) return -1;
    CSoundDevice* pDevice = m_pApp->GetSoundDevice();
    if (!pDevice) return 0;
    // Speech that is still playing is not interrupted by a new comment.
    if (pDevice->IsSoundPlaying(m_pSpeech.get())) return -1;
    char szPath[256];
    // The number is two digits wide: 7 opens "folder/07.ogg", so the folder must not end in a
    // slash.
    std::snprintf(szPath, sizeof(szPath), "%s/%02d.ogg", pszFolder, n);
    // The channel keeps no hold on the old recording while the new one opens.
    pDevice->StopSound(m_pSpeech.get(), 1);
    pDevice->ReleaseSound(m_pSpeech.get());
    // m_bSpeechOpen records the outcome, and StartSpeech and PlaySpeech check it.
    m_bSpeechOpen = m_pSpeech->Open(szPath, 0) ? 1 : 0;
    if (!m_bSpeechOpen) Log("Game: speech '%s' could not be opened\n", szPath);
    return m_bSpeechOpen;
}

void CTIMGame::StartSpeech()
{
    if (!IsSpeechOn() || !m_bSpeechOpen) return;
    PlaySpeech();
    if (m_pProfessor) {
        // The professor walks to the talking position while the speech plays.
        m_pProfessor->m_vTargetPosRel.x = kProfessorTalkX;
        m_pProfessor->m_bAtTarget = 0;
    }
}

int CTIMGame::ReusableChannel(int nChannel, CSound* pSound) const
{
    // A channel is the stream's own again when it holds the stream or
    // nothing plays on it; else a sound effect took it over.
    CSoundDevice* pDevice = m_pApp->GetSoundDevice();
    // Without a device or a known channel, the device may pick any channel.
    if (!pDevice || nChannel < 0) return CSoundDevice::kAnyChannel;
    if (pDevice->GetChannelSound(nChannel) == pSound || !pDevice->IsPlaying(nChannel)) return nChannel;
    return CSoundDevice::kAnyChannel;
}

void CTIMGame::PlaySpeech()
{
    CSoundDevice* pDevice = m_pApp->GetSoundDevice();
    // Speech that is already playing is not started again.
    if (!pDevice || !m_bSpeechOpen || pDevice->IsSoundPlaying(m_pSpeech.get())) return;
    const int nChannel = pDevice->Play(ReusableChannel(m_nSpeechChannel, m_pSpeech.get()), m_pSpeech.get(), 0, 1);
    // A failed play keeps the previously remembered channel.
    if (nChannel < 0) return;
    m_nSpeechChannel = nChannel;
    // The speech volume is set on each start, so it follows the current setting.
    pDevice->SetVolume(nChannel, m_pApp->GetSpeechVolume());
}

int CTIMGame::PlayLevelIntro(int nIndex)
{
    // The folder name is made from the game lab's name: "Lab 2-A" gives
    // "data/sounds/level_intro/laba".
    const std::string folder = kLevelIntroFolder + IntroFolderName(m_pLabs->GetGameLabName());
    std::error_code ec;
    // If the folder has a 00.ogg, the lab has per-level intros. Then file nIndex plays regardless
    // of the comment frequency.
    if (std::filesystem::exists(folder + "/00.ogg", ec)) {
        CSoundDevice* pDevice = m_pApp->GetSoundDevice();
        // The speech channel is stopped first, because OpenOggFromDirByID refuses to open while
        // speech still plays.
        if (pDevice && m_nSpeechChannel >= 0) pDevice->Stop(m_nSpeechChannel, 1);
        const int nResult = OpenOggFromDirByID(folder.c_str(), nIndex);
        if (nResult > 0) StartSpeech();
        return nResult;
    }
    // A draw from 0 to 99 above the frequency skips the comment. With frequency 30, draws 0 to 30
    // play, which is 31 in 100; frequency 100 always plays.
    if (static_cast<int>(CRandom::Next() % kPercent) > m_pApp->GetCommentFrequency()) return 0;
    const int nComment = ChooseLevelStartComment();
    if (nComment < 0) return 0;
    if (OpenOggFromDirByID(kLevelStartFolder, nComment) <= 0) return 0;
    StartSpeech();
    return 1;
}

int CTIMGame::ChooseLevelStartComment()
{
    // n counts the parts on the board and in the bar together, in 64 bits for the percentages
    // below.
    const int64_t n = static_cast<int64_t>(m_pLevel->GetElements() ? m_pLevel->GetElements()->GetChildCount() : 0) +
                      (m_pLevel->GetBar() ? m_pLevel->GetBar()->GetChildCount() : 0);
    // Three parts or fewer get no comment.
    if (n <= kFewestPartsForComment) return -1;
    int64_t e = 0, m = 0;
    for (const char* pszWord : kExplosiveWords) e += m_pLevel->CountAllByName(pszWord, 1);
    for (const char* pszWord : kMechanicWords) m += m_pLevel->CountAllByName(pszWord, 1);
    const int64_t p = m_pLevel->CountAllByName("power", 1);
    const int64_t b = m_pLevel->CountAllByName("ball_", 1);
    // A random comment from 0 to 2 is the default. The later tests override it in order, so the
    // last match wins. Example: n = 8 with m = 7 gives 100*7/8 = 87, which is at least 75 with m
    // above 2, so comment 6. If b = 5 as well, comment 7. Any e above 4 ends at 5.
    int nComment = static_cast<int>(CRandom::Next() % 3);
    if (100 * m / n >= 75 && m > 2) nComment = 6;
    if (n > 10) nComment = 3 + static_cast<int>(CRandom::Next() % 2);
    if (b > 4) nComment = 7;
    if (100 * p / n >= 75 && p > 4) nComment = 8;
    if (e > 4) nComment = 5;
    return nComment;
}

int CTIMGame::PlayResultComment(int nRating)
{
    // The same chance applies as for level-start comments.
    if (static_cast<int>(CRandom::Next() % kPercent) > m_pApp->GetCommentFrequency()) return 0;
    // Ratings outside the range are clamped: -1 becomes 0, and anything from kRatingCount upward
    // becomes the last rating.
    const int nClamped = nRating < 0 ? 0 : (nRating >= kRatingCount ? kRatingCount - 1 : nRating);
    char szFolder[64];
    std::snprintf(szFolder, sizeof(szFolder), kResultPattern, nClamped);
    const int nCount = CountSpeechFiles(szFolder);
    // An empty or missing folder has nothing to say.
    if (nCount <= 0) return 0;
    // The clock's milliseconds pick the file: with 3 files and 1000 ms, 1000 mod 3 = 1. Adding
    // nCount before the second modulo keeps a negative time from giving a negative index.
    const int64_t nMilliseconds = static_cast<int64_t>(Now() * 1000.0);
    const int nComment = static_cast<int>(((nMilliseconds % nCount) + nCount) % nCount);
    if (OpenOggFromDirByID(szFolder, nComment) <= 0) return 0;
    StartSpeech();
    return 1;
}

int CTIMGame::PlayAdvancementComment(int nRank)
{
    // Each rank has its own recording: rank 2 opens "data/sounds/advancement/02.ogg".
    if (OpenOggFromDirByID(kAdvancementFolder, nRank) <= 0) return 0;
    StartSpeech();
    return 1;
}

// --- Music -----------------------------------------------------------------------------------------

void CTIMGame::StopMusic()
{
    CSoundDevice* pDevice = m_pApp->GetSoundDevice();
    if (pDevice) {
        pDevice->StopSound(m_pMusic.get(), 1);
        pDevice->ReleaseSound(m_pMusic.get());
    }
    // The stream is closed and the theme forgotten even without a sound device.
    m_pMusic->Close();
    m_nMusicTheme = -1;
}

int CTIMGame::PlayMusicTheme(int nTheme)
{
    // The old theme always stops first, so a failed new theme leaves silence with m_nMusicTheme at
    // -1.
    StopMusic();
    CSoundDevice* pDevice = m_pApp->GetSoundDevice();
    // Themes outside 0 to kMusicThemeCount-1 are refused.
    if (!pDevice || nTheme < 0 || nTheme >= kMusicThemeCount) return 0;
    char szPath[64];
    std::snprintf(szPath, sizeof(szPath), kMusicPattern, nTheme);
    if (!m_pMusic->Open(szPath, 0)) {
        Log("Game: music '%s' could not be opened\n", szPath);
        return 0;
    }
    // The theme is recorded once the file opens, even if no channel plays it.
    m_nMusicTheme = nTheme;
    // The music keeps its channel: a theme change never takes a second one.
    const int nChannel = pDevice->Play(ReusableChannel(m_nMusicChannel, m_pMusic.get()), m_pMusic.get(), 1, 1);
    // A failed play keeps the old channel number for the next reuse.
    if (nChannel >= 0) m_nMusicChannel = nChannel;
    return nChannel >= 0;
}

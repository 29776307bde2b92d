/*
 * CDialogWorld holds a game world and, declared after it, a CDialogApp bound to that world. Its
 * constructor starts the game, builds the desktop, links the desktop and the app to each other,
 * and creates the dialogs hidden. CDialogApp sends the desktop-host calls straight to the running
 * CTIMGame. It records every other request (quits, level commands, display, texture and CD
 * changes, replacements, continued answers) in public fields that tests read afterwards. Tests
 * should check IsReady before they touch a dialog.
 */
#pragma once
// The game's dialogs over the real game logic on the headless devices: the
// game world of TIMGameFixture.h, the desktop with the nine dialogs built
// from the shipped GUI scripts, and an application that stands where CGame
// will: the window owner (a font of equal widths on a recording device), the
// dialogs' application (settings, display, sound, the game-flow steps it
// asks through its boxes) and the desktop's host over the game logic.
#include <memory>
#include <string>
#include <vector>

#include "../gui/SkinTestApplication.h"
#include "../gui/SkinTestFont.h"
#include "LevelRecordFixture.h"
#include "TIMGameFixture.h"
#include "core/CStringTable.h"
#include "core/GameKeys.h"
#include "game/CGameSettings.h"
#include "game/CTIMGame.h"
#include "game/CWorldContent.h"
#include "game/dialogs/CDlgChooseLevel.h"
#include "game/dialogs/CDlgInputBox.h"
#include "game/dialogs/CGameDialogs.h"
#include "game/dialogs/CListBoxLevelChoose.h"
#include "game/dialogs/IDialogApplication.h"
#include "graphics/CRenderDeviceRecording.h"
#include "graphics/CVectorFont.h"
#include "gui/CMessageList.h"
#include "gui/CWndDesktop.h"
#include "gui/IDesktopHost.h"
#include "simulation/CTIMLevel.h"
#include "simulation/CWorldChunk.h"

namespace dialogtest {

class CDialogApp : public CSkinTestApplication, public IDialogApplication, public IDesktopHost {
public:
    explicit CDialogApp(gametest::CGameWorld* pWorld) : m_pWorld(pWorld)
    {
        // The device is created before the font because the font is loaded onto it. The arguments
        // follow the render Create order: viewport, width, height, bits, fullscreen, multisample,
        // vsync, three counts, log, lockable.
        m_device.Create(nullptr, 1024, 768, 32, 0, 0, 0, 256, 64, 64, nullptr, 0);
        LoadBlockFont(&m_font, &m_device);
        m_pFont = &m_font;
        SetRenderDevice(&m_device);
        // Settings not listed here stay 0 from the member initializer. GetSetting returns these
        // values until a dialog calls SetSetting.
        m_aSettings[kCommentFrequency] = 100;
        m_aSettings[kGraphicsPreset] = 1;
        m_aSettings[kTextureFilter] = 1;
        m_aSettings[kSoundFX] = 1;
        m_aSettings[kSpeech] = 1;
        m_aSettings[kToolTips] = 1;
        m_aSettings[kSoftwareCursor] = 1;
        // Valid indices for GetDisplayModeSize are 0 to 2; the current mode, 1024x768, matches the
        // third entry.
        m_modes = {{640, 480}, {800, 600}, {1024, 768}};
        m_current.nWidth = 1024;
        m_current.nHeight = 768;
    }

    // --- IWndApplication ---------------------------------------------------------
    const CStringTable* GetStringTable() const override
    {
        // Returns null while the world has no started game.
        return m_pWorld->Game() ? &m_pWorld->Game()->GetStrings() : nullptr;
    }

    // --- IDialogApplication ------------------------------------------------------
    CTIMGame* GetGameLogic() override { return m_pWorld->Game(); }
    CWndDesktop* GetDesktop() override { return m_pDesktop; }
    // Only records the code; nothing exits, so a test can check m_quits and carry on.
    void Quit(int nCode) override { m_quits.push_back(nCode); }
    void HoldLeftButton() override { ++m_nHolds; }
    int RunLevelCommand(int nCommand) override
    {
        m_commands.push_back(nCommand);
        // Records the command and returns 0 without running anything.
        return 0;
    }
    // As the game flow asks it: the rename box for the item's experiment.
    void AskRenameExperiment(int nListIndex) override
    {
        // The list index gives a position, and that position's item data is cast back to a
        // CWorldChunk. The index must name an existing entry, and the choose-level dialog must
        // exist.
        CDlgChooseLevel* pChoice = m_pDesktop->GetChildAs<CDlgChooseLevel>(CDlgChooseLevel::kDesktopId);
        CWorldChunk* pChunk = reinterpret_cast<CWorldChunk*>(
            pChoice->GetList()->GetItemData(pChoice->GetList()->GetItems().GetPosAt(nListIndex)));
        CTIMGame* pGame = GetGameLogic();
        // The pending command is cleared and the rename marked as running on that chunk. The input
        // box opens prefilled with the chunk's name, and its id is kept in m_nInputBoxId so a test
        // can find the box.
        pGame->SetPendingCommand(0);
        pGame->SetRenameState(CTIMGame::kRenameRunning);
        pGame->SetRenameChunk(pChunk);
        m_nInputBoxId = CDlgInputBox::Open(this, m_pDesktop, pGame->LookupString("new_experiment_name_q"),
                                           "rename", CDlgMessageBox::kYes | CDlgMessageBox::kNo,
                                           pChunk->GetName(), CDlgInputBox::kNameLength, nullptr);
    }
    // ESetting indexes the array directly, so it must lie below kSettingCount.
    int GetSetting(ESetting eSetting) const override { return m_aSettings[eSetting]; }
    void SetSetting(ESetting eSetting, int nValue) override { m_aSettings[eSetting] = nValue; }
    const char* GetImportExportPath() const override { return m_importExportPath.c_str(); }
    const char* GetExperimentsFolder() const override { return m_experimentsFolder.c_str(); }
    void SetGameLabName(const char* pszName) override { m_gameLab = pszName; }
    int GetDisplayModeCount() const override { return static_cast<int>(m_modes.size()); }
    void GetDisplayModeSize(int nIndex, int* pnWidth, int* pnHeight) const override
    {
        *pnWidth = m_modes[static_cast<size_t>(nIndex)].first;
        *pnHeight = m_modes[static_cast<size_t>(nIndex)].second;
    }
    SDisplayMode GetCurrentDisplayMode() const override { return m_current; }
    void ChangeDisplayMode(const SDisplayMode& mode) override
    {
        m_current = mode;
        ++m_nModeChanges;
    }
    void SetTextureLevelOfDetail(int nLevel) override { m_nLevelOfDetail = nLevel; }
    void SetTextureFilter(int nFilter) override { m_nFilter = nFilter; }
    void UpdateCursor() override { ++m_nCursorUpdates; }
    CSoundDevice* GetSoundDevice() override { return m_pSound ? m_pSound : m_pWorld->App().m_pSoundDevice; }
    CSoundHandler* GetSoundFXHandler() override { return m_pWorld->App().m_pSoundHandler; }
    void SetCDVolume(int nVolume) override { m_nCDVolume = nVolume; }
    // The CD is only simulated: PlayCDTrack sets playing and the track, while StopCD clears
    // playing and keeps the last track.
    int IsCDPlaying() override { return m_bCDPlaying; }
    void StopCD() override { m_bCDPlaying = 0; }
    void PlayCDTrack(int nTrack) override
    {
        m_bCDPlaying = 1;
        m_nCDTrack = nTrack;
    }

    // --- IDesktopHost -------------------------------------------------------------
    int GetWaitingState() const override { return m_pWorld->Game()->GetScreenState(); }
    void SetWaitingState(int nState) override { m_pWorld->Game()->SetScreenState(nState); }
    void InitNextLevel() override { m_pWorld->Game()->InitNextLevel(); }
    int IsLabMode() const override { return m_pWorld->Game()->IsLabMode(); }
    int IsImportMode() const override { return m_pWorld->Game()->IsImportMode(); }
    int ImportExperiment(const char* pszPath) override { return m_pWorld->Game()->ImportExperiment(pszPath); }
    int ExportExperiment(const char* pszPath) override
    {
        // Exports whichever experiment the game reports as chosen, to the path the dialog passes.
        return m_pWorld->Game()->ExportExperiment(pszPath, m_pWorld->Game()->GetChosenExperiment());
    }
    void SetImportExportPath(const char* pszFolder) override { m_importExportPath = pszFolder; }
    void ShowStartMenu() override { m_pWorld->Game()->ShowStartMenu(); }
    int GetRenameState() const override { return m_pWorld->Game()->GetRenameState(); }
    void SetRenameState(int nState) override { m_pWorld->Game()->SetRenameState(nState); }
    int ReplaceExistingExperiment() override
    {
        // Counts the request and always answers 1 without touching any file.
        ++m_nReplacements;
        return 1;
    }
    void FillExperimentList() override
    {
        // Assumes the choose-level dialog is on the desktop.
        m_pDesktop->GetChildAs<CDlgChooseLevel>(CDlgChooseLevel::kDesktopId)->FillList();
    }
    // Records each answer in order, so answers of 1 and then 0 leave m_continued as {1, 0}; no
    // command is run.
    void ContinuePendingCommand(int bYes) override { m_continued.push_back(bYes); }

    gametest::CGameWorld* m_pWorld;
    CRenderDeviceRecording m_device;
    CVectorFont m_font;
    CWndDesktop* m_pDesktop = nullptr;
    CSoundDevice* m_pSound = nullptr; // in place of the world's silent device
    int m_aSettings[kSettingCount] = {};
    std::vector<std::pair<int, int>> m_modes;
    SDisplayMode m_current;
    std::vector<int> m_quits;
    std::vector<int> m_commands;
    std::vector<int> m_continued;
    std::string m_importExportPath;
    std::string m_experimentsFolder = CGameSettings::DefaultExperimentPath();
    std::string m_gameLab;
    int m_nHolds = 0;
    int m_nInputBoxId = 0;
    int m_nModeChanges = 0;
    // The -1 starts let a test tell a call with 0 apart from no call at all.
    int m_nLevelOfDetail = -1;
    int m_nFilter = -1;
    int m_nCursorUpdates = 0;
    int m_nCDVolume = -1;
    int m_bCDPlaying = 0;
    int m_nCDTrack = 0;
    int m_nReplacements = 0;
};

// The game world, its started game logic, the desktop with the nine dialogs.
class CDialogWorld {
public:
    // m_world is declared before m_app, so it is built first and the pointer the app receives is
    // valid.
    explicit CDialogWorld(const std::string& name) : m_world(name), m_app(&m_world)
    {
        // StartGame may fail; IsReady then reports 0, but the desktop and dialogs are still built.
        m_pGame = m_world.StartGame();
        m_pDesktop = new CWndDesktop();
        m_pDesktop->SetName("Desktop");
        m_pDesktop->SetBaseRect(0, 0, 1024, 768);
        m_pDesktop->SetScreenRect(0, 0, 1024, 768);
        // The app serves as both owner and host. It also learns the desktop through m_pDesktop
        // before the dialogs are created, so GetDesktop already answers while they are built.
        m_pDesktop->SetOwner(&m_app);
        m_pDesktop->SetHost(&m_app);
        m_app.m_pDesktop = m_pDesktop;
        // Kept for IsReady; nonzero means the dialogs were created.
        m_bDialogs = CGameDialogs::Create(m_pDesktop, &m_app, nullptr);
        m_pDesktop->Show();
        m_pDesktop->SetScale(1.0f, 1.0f);
        // Opened dialogs start hidden.
        for (CWnd* pChild : m_pDesktop->GetChildren()) pChild->Hide();
        CWnd::SetFocusWindow(m_pDesktop);
    }
    ~CDialogWorld()
    {
        // The desktop goes first, then the static focus and capture are reset, so no later test is
        // left with a pointer into the deleted windows.
        delete m_pDesktop;
        CWnd::SetFocusWindow(nullptr);
        CWnd::ReleaseCapture();
    }

    int IsReady() const { return m_pGame && m_bDialogs; }
    // Looks the dialog up by its type's desktop id and casts it to that type; the caller gets
    // whatever GetChildAs returns when the dialog is missing.
    template <typename T> T* Dialog() const { return m_pDesktop->GetChildAs<T>(T::kDesktopId); }

    // Experiments "e1".."eN" of the empty level, each with its own description,
    // written as the lab (the game lab unless bEditor) and read back.
    void MakeLab(int nCount, int bEditor = 0)
    {
        CWorldContent* pContent = m_pGame->GetContent();
        // The content is emptied first, so earlier experiments do not survive. Every chunk stores
        // the same level with a new description: MakeLab(2) gives e1 with "Aufgabe 1" and e2 with
        // "Aufgabe 2".
        pContent->Reset();
        CTIMLevel* pLevel = m_pGame->GetLevel();
        for (int i = 1; i <= nCount; ++i) {
            CWorldChunk* pChunk = pContent->AddChunk(("e" + std::to_string(i)).c_str());
            pLevel->SetDescription(("Aufgabe " + std::to_string(i)).c_str());
            pLevel->Store(pChunk);
        }
        const char* pszName =
            bEditor ? m_pGame->GetLabFiles()->GetEditorLabName() : m_pGame->GetLabFiles()->GetGameLabName();
        // Written under the chosen lab's name with the lab files' own header and the script key,
        // then read back so that the game sees what was written.
        pContent->Write(pszName, m_pGame->GetLabFiles()->GetOwnHeader(), CWorldContent::kHeaderSize,
                        kScriptKey);
        if (bEditor)
            m_pGame->LoadLab();
        else
            m_pGame->ReloadLab();
    }

    // The newest timed message, or "".
    std::string LastMessage() const
    {
        const CMessageList* pList = m_pGame->GetMessages();
        const int n = pList->GetCount();
        // Returns an empty string when the list has no messages; otherwise the entry at index n -
        // 1.
        return n ? pList->GetMessage(n - 1)->m_text.GetText() : "";
    }

    gametest::CGameWorld m_world;
    CDialogApp m_app;
    CTIMGame* m_pGame = nullptr;
    CWndDesktop* m_pDesktop = nullptr;
    int m_bDialogs = 0;
};

} // namespace dialogtest

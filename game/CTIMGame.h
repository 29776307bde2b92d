#pragma once
// The game logic of the puzzle game: one object, owned by the application,
// that owns the level, the lab container with its file operations, the
// string table, the game's physics world, the music and speech streams, the
// five flip counters and the timed message list; it knows the named nodes of
// the game scene and the start menu and holds the mode flags that the rest
// of the game reads.
//
// Modes: the start menu, level mode (playing the game lab's experiments) and
// lab mode (the editor, with its editor side and its game side). Start menu
// -> level mode or lab mode -> start menu.
//
// The level reaches the game logic only through ILevelHost, which this class
// implements. Every raw pointer the game keeps at scene nodes of the level
// (hovered, grabbed, context target, template being placed, fuse being
// drawn, target picking, selection source) is cleared in one place,
// ForgetElementReferences, whenever the level is restored, cleared or an
// element is deleted.
//
// Nodes are looked up by name in one table (GetNodeNames lists it); Init
// fails with a log line naming the first node the shipped scene lacks.
#include <memory>
#include <string>
#include <vector>

#include "core/CStringTable.h"
#include "core/CVector3.h"
#include "game/CLabFiles.h"
#include "simulation/ILevelHost.h"

class CFlipCounter;
class CMessageList;
class CPhysWorld;
class CSoundOgg;
class CTIMLevel;
class CWorldChunk;
class CWorldContent;
class ITIMApplication;
class M3DOMNode;
class C3DObject;

class CTIMGame : public ILevelHost {
public:
    static constexpr const char* kBuildTag = "kel040714";
    static constexpr float kEarthGravity = -9.81f;
    static constexpr const char* kStringsFile = "scripts/strings/main.txt";
    static constexpr const char* kElementsFile = "scripts/elements/elements.fsc";
    static constexpr const char* kMenuFile = "scripts/elements/menu_pipes.fsc";
    static constexpr const char* kLabDirectory = "data/labs/";
    static constexpr const char* kLabExtension = ".cml";
    static constexpr const char* kMusicPattern = "data/music/theme%02d.ogg";
    static constexpr const char* kInitialCertificate = "certificate_status_trainee";
    static constexpr int kMessageCount = 10;
    static constexpr float kMessageTimeout = 5.0f;
    // "Music" values: 0 off, 1..3 the themes 0..2, 4 the audio CD.
    static constexpr int kMusicThemeCount = 3;
    static constexpr int kMusicCD = 4;
    static constexpr float kMenuCameraZ = -6.8f;
    static constexpr float kGameCameraZ = -12.8f;
    // The button board's turn: from its edge (pi/2) to the editor side (0)
    // or the game side (pi), at this speed in radians per second.
    static constexpr float kBoardTurnSpeed = 7.5f;
    // Where the level-score counters go while they are out of view.
    static constexpr float kOutOfViewY = 20.0f;
    static constexpr int kCounterCount = 5;
    enum ECounter { kHighScore = 0, kScore = 1, kLevelScore = 2, kLevelBonus = 3, kElementCount = 4 };
    // Screen states.
    enum { kScreenNormal = 0, kScreenExperimentChooser = 1, kScreenCertificate = 3, kScreenLabChooser = 4 };

    explicit CTIMGame(ITIMApplication* pApp);
    ~CTIMGame() override;
    CTIMGame(const CTIMGame&) = delete;
    CTIMGame& operator=(const CTIMGame&) = delete;

    // Strings, tag kinds, the two scenes, node look-up, context ring, lab
    // folder, music, flip counters, user name, start menu. Answers 1, or 0
    // after asking the application to quit (-1) when a scene or a node is
    // missing (logged with its name).
    int Init();
    int IsInitialised() const { return m_bInitialised; }

    // --- Modes ---------------------------------------------------------------------
    void ShowStartMenu();
    // Level mode from the experiment with that index of the game lab.
    void EnterLevelMode(int nIndex);
    // The lab editor; answers 1.
    int EnterLabMode();
    // Between the editor side and the game side of the lab (not while running).
    void SwitchEditorGame();
    // Starts or stops the run (key S or the start/stop switch).
    void StartStopSimulation();

    int IsStartMenu() const { return m_bStartMenu; }
    int IsLabMode() const { return m_bLabMode; }
    int IsLevelMode() const { return m_bLevelMode; }
    int IsGameSide() const { return m_bGameSide; }
    int GetScreenState() const { return m_nScreenState; }
    void SetScreenState(int nState) { m_nScreenState = nState; }
    int GetLevelIndex() const { return m_nLevelIndex; }

    // --- Lab operations ------------------------------------------------------------
    int WriteLabFile() override;
    int RewriteLabFile();
    int LoadLab();
    int ReloadLab();
    int ExportExperiment(const char* pszName, CWorldChunk* pChunk);
    int ImportExperiment(const char* pszName);
    // Deletes an experiment of the editor lab (clearing the level first when
    // it is the one being edited).
    int DeleteExperiment(CWorldChunk* pChunk);
    int FillExperimentList(std::vector<CLabFiles::SExperimentItem>* pItems) const;
    int ListLabs(std::vector<std::string>* pNames) const;

    // Deletes one placed element through the level and forgets every
    // pointer at the level's elements.
    void DeleteElement(M3DOMNode* pElement);

    // --- State shared with the dialogs and the desktop -----------------------------
    // The level command waiting for a question's answer, and the experiment
    // it concerns (the one to delete); 0 and none when nothing waits.
    int GetPendingCommand() const { return m_nPendingCommand; }
    CWorldChunk* GetPendingChunk() const { return m_pPendingChunk; }
    void SetPendingCommand(int nCommand, CWorldChunk* pChunk = nullptr)
    {
        m_nPendingCommand = nCommand;
        m_pPendingChunk = pChunk;
    }
    // Rename states: none, waiting for the overwrite question, the rename box open.
    enum { kRenameNone = 0, kRenameAwaitsOverwrite = 1, kRenameRunning = 2 };
    int GetRenameState() const { return m_nRenameState; }
    void SetRenameState(int nState) { m_nRenameState = nState; }
    // The experiment being renamed, and the one an overwrite replaces.
    CWorldChunk* GetRenameChunk() const { return m_pRenameChunk; }
    void SetRenameChunk(CWorldChunk* pChunk) { m_pRenameChunk = pChunk; }
    CWorldChunk* GetReplaceTarget() const { return m_pReplaceTarget; }
    void SetReplaceTarget(CWorldChunk* pChunk) { m_pReplaceTarget = pChunk; }
    // 1 while the file dialog was opened to import, 0 to export.
    int IsImportMode() const { return m_bImportMode; }
    void SetImportMode(int bImport) { m_bImportMode = bImport ? 1 : 0; }
    // Set by the level-done dialog's run-again: the next level start plays no intro.
    int IsReplay() const { return m_bReplay; }
    void SetReplay(int bReplay) { m_bReplay = bReplay ? 1 : 0; }
    // The experiment chosen in the level choice (to load or export).
    CWorldChunk* GetChosenExperiment() const { return m_pChosenChunk; }
    void SetChosenExperiment(CWorldChunk* pChunk) { m_pChosenChunk = pChunk; }
    // The channel the professor speaks on; -1 when none.
    int GetSpeechChannel() const { return m_nSpeechChannel; }
    // The channel the music plays on; -1 when none.
    int GetMusicChannel() const { return m_nMusicChannel; }
    // Stops the music and plays theme n (0 to 2) looping on a free channel;
    // 1 when it plays. Theme -1 after StopMusic or a failed open.
    int PlayMusicTheme(int nTheme);
    void StopMusic();
    // The start/stop switch shows its running (pause) or its stopped (play) face.
    void SetSimulationButton(int bRunning);
    // The level's half of starting or stopping a run (what the level-done
    // dialog's run-again toggles): the level's running state flips.
    void ToggleLevelRun();
    // The level's background index, kept here until the level's backgrounds
    // keep it themselves.
    int GetLevelBackground() const { return m_nLevelBackground; }
    void SetLevelBackground(int nIndex) { m_nLevelBackground = nIndex; }
    // After a solved experiment: the next experiment, or the start menu after
    // the last. (The certificates join here with the game flow.)
    void GameLevelDoneContinue();
    void InitNextLevel();

    // --- Parts of the game -----------------------------------------------------------
    CTIMLevel* GetLevel() const { return m_pLevel.get(); }
    CWorldContent* GetContent() const { return m_pContent.get(); }
    CLabFiles* GetLabFiles() const { return m_pLabs.get(); }
    const CStringTable& GetStrings() const { return m_strings; }
    CMessageList* GetMessages() const { return m_pMessages.get(); }
    CPhysWorld* GetPhysWorld() const { return m_pPhysWorld.get(); }
    CFlipCounter* GetCounter(int nCounter) const;
    ITIMApplication* GetApplication() const { return m_pApp; }
    const char* GetBuildTag() const { return m_szBuildTag; }
    int GetMusicTheme() const { return m_nMusicTheme; }
    const char* GetCertificateKey() const { return m_certificateKey.c_str(); }
    int GetScoreTotal() const { return m_nScoreTotal; }
    int GetPlacedPartsCount() const { return m_nPlacedParts; }
    double GetLevelStartTime() const { return m_dLevelStartTime; }
    double GetSimulationStartTime() const { return m_dSimulationStartTime; }
    const char* GetStartStopShown() const { return m_pszStartStopShown; }
    // The button board's turn target and speed (animated per frame).
    float GetBoardTargetAngle() const { return m_fBoardTarget; }
    float GetBoardTurnSpeed() const { return m_fBoardSpeed; }
    int GetSelectedBarTab() const { return m_nBarTab; }

    // A node of the table by name (null when the table has none or Init has
    // not found it).
    M3DOMNode* GetNode(const char* pszName) const;
    // The node names Init looks up, the game scene's first, then the menu's.
    static std::vector<std::string> GetNodeNames();

    // --- Element references (see the class comment) ---------------------------------
    struct SElementReferences {
        M3DOMNode* pHovered = nullptr;
        M3DOMNode* pGrabbed = nullptr;
        M3DOMNode* pContextTarget = nullptr;
        M3DOMNode* pPlacingTemplate = nullptr;
        M3DOMNode* pFuseDrawn = nullptr;
        M3DOMNode* pTargetPicking = nullptr;
        M3DOMNode* pSelectionSource = nullptr;
        void* pSelectedConnection = nullptr;
    };
    SElementReferences& GetElementReferences() { return m_refs; }

    // --- ILevelHost ---------------------------------------------------------------------
    int IsGameMode() const override { return m_bGameSide; }
    const char* LookupString(const char* pszKey) override;
    void PushMessage(const char* pszText) override;
    void PushNotice(const char* pszKey) override;
    void PlaySound(const char* pszName) override;
    void StopAllSounds() override;
    void SkipFrameTime() override;
    void OnLevelDone() override;
    CWorldChunk* GetCurrentChunk() override;
    void SetCurrentChunk(CWorldChunk* pChunk) override;
    CWorldChunk* AddChunk(const char* pszName) override;
    M3DOMNode* GetSelection() override { return m_pSelection; }
    M3DOMNode* GetSelectionSource() override { return m_refs.pSelectionSource; }
    void ForgetElementReferences() override;
    void SetPlacedPartsCount(int nCount) override { m_nPlacedParts = nCount; }
    void RecordLoadTime() override;
    void ResetExperimentCounter() override { m_nExperimentCounter = 0; }
    M3DOM* GetModelManager() override;
    ILevelConnections* GetConnections() override { return nullptr; }
    void RemoveEffect(void* pEffect) override { (void)pEffect; }
    CShader* GetFuseShader() override { return nullptr; }

private:
    struct SNodeEntry;
    struct SNoteRest {
        M3DOMNode* pNode = nullptr;
        CVector3 vRestPosition;
        float fAngle = 0.0f;
        float fTargetAngle = 0.0f;
    };

    static const SNodeEntry* NodeTable(int* pnCount);
    double Now() const;
    void Log(const char* pszFormat, ...) const;
    int LoadStrings();
    void RegisterTagKinds();
    // Finds the nodes of the table from index nFirst to nEnd; 0 naming the first missing one.
    int FindNodes(int nFirst, int nEnd);
    int FindBarBoard();
    void LayContextRing();
    void StartMusic();
    void CreateCounters();
    void PrepareStartNotes();
    // Stops the sound effects and empties the physics world (each screen's start).
    void LeaveScreen();
    void SelectElementBarTab(int nTab);
    void TurnButtonBoard(float fTarget, float fSpeed);
    void ShowButtonGroup(int bGameSide);
    void SetStartStopShown(const char* pszName);
    // Removes the particle systems of a node's whole subtree.
    void RemoveParticleSystems(M3DOMNode* pNode);
    void SetNodeVisible(M3DOMNode* pNode, int bVisible);
    void MoveLevelCounters(int bInView);
    int CountGoals() const;
    // The start of a run or its stop, the game's half (see StartStopSimulation).
    void OnRunStart();
    void OnRunStop();
    void PlayComment(const char* pszBase, int nCount);
    void ClearLevel();
    M3DOMNode* CounterNode(int nCounter) const;

    ITIMApplication* m_pApp = nullptr;
    char m_szBuildTag[16] = {};
    float m_fGravity = kEarthGravity;
    CVector3 m_vPickOrigin;
    CVector3 m_vPickDirection;

    // Nodes (found by name, not owned).
    M3DOMNode* m_pCursor = nullptr;
    M3DOMNode* m_pSelection = nullptr;
    M3DOMNode* m_pCameraLookAt = nullptr;
    M3DOMNode* m_pGame = nullptr;
    M3DOMNode* m_pMenu = nullptr;
    M3DOMNode* m_pLevelNode = nullptr;
    M3DOMNode* m_pLevelElements = nullptr;
    M3DOMNode* m_pLevelBar = nullptr;
    M3DOMNode* m_pBackground = nullptr;
    M3DOMNode* m_pElementBars = nullptr;
    M3DOMNode* m_pElementBarsPult = nullptr;
    M3DOMNode* m_pElementBarsTabs = nullptr;
    M3DOMNode* m_pContextMenu = nullptr;
    M3DOMNode* m_pElementSymbol = nullptr;
    M3DOMNode* m_pButtonBoard = nullptr;
    M3DOMNode* m_pButtonsEditor = nullptr;
    M3DOMNode* m_pButtonsGame = nullptr;
    M3DOMNode* m_pOscillator = nullptr;
    M3DOMNode* m_pSignal = nullptr;
    M3DOMNode* m_pPlankBottom = nullptr;
    M3DOMNode* m_pLevelBarPlank = nullptr;
    M3DOMNode* m_pPowerPlugTemplate = nullptr;
    M3DOMNode* m_pDummyBorders = nullptr;
    M3DOMNode* m_pBeltFlag = nullptr;
    M3DOMNode* m_pSwitchEditorGame = nullptr;
    M3DOMNode* m_pSwitchStartStop = nullptr;
    M3DOMNode* m_pScrollUp = nullptr;
    M3DOMNode* m_pScrollDown = nullptr;
    M3DOMNode* m_pProfessor = nullptr;
    M3DOMNode* m_pCertificate = nullptr;
    M3DOMNode* m_pHighScoreNode = nullptr;
    M3DOMNode* m_pScoreNode = nullptr;
    M3DOMNode* m_pLevelScoreNode = nullptr;
    M3DOMNode* m_pLevelBonusNode = nullptr;
    M3DOMNode* m_pElementCountNode = nullptr;
    M3DOMNode* m_pStartGears = nullptr;
    M3DOMNode* m_pStartMenuMain = nullptr;
    M3DOMNode* m_pSteamDistributor = nullptr;
    M3DOMNode* m_pBurner = nullptr;
    C3DObject* m_pBarBoard = nullptr;

    SElementReferences m_refs;

    std::unique_ptr<CTIMLevel> m_pLevel;
    std::unique_ptr<CWorldContent> m_pContent;
    std::unique_ptr<CLabFiles> m_pLabs;
    CStringTable m_strings;
    std::unique_ptr<CMessageList> m_pMessages;
    std::unique_ptr<CPhysWorld> m_pPhysWorld;
    std::unique_ptr<CSoundOgg> m_pSpeech;
    std::unique_ptr<CSoundOgg> m_pMusic;
    std::unique_ptr<CFlipCounter> m_apCounters[kCounterCount];

    int m_nScreenState = kScreenNormal;
    int m_bNewGame = 0;
    int m_bStartMenu = 1;
    int m_bLabMode = 0;
    int m_bLevelMode = 1;
    int m_bGameSide = 0;
    int m_nLevelIndex = 0;
    int m_nPendingCommand = 0;
    CWorldChunk* m_pPendingChunk = nullptr;
    int m_nRenameState = kRenameNone;
    CWorldChunk* m_pRenameChunk = nullptr;
    CWorldChunk* m_pReplaceTarget = nullptr;
    int m_bImportMode = 0;
    int m_bReplay = 0;
    CWorldChunk* m_pChosenChunk = nullptr;
    int m_nLevelBackground = 0;
    int m_nScoreTotal = 0;
    double m_dLevelStartTime = 0.0;
    double m_dLevelStartTime2 = 0.0;
    double m_dSimulationStartTime = 0.0;
    double m_dLoadTime = 0.0;
    std::string m_certificateKey = kInitialCertificate;
    int m_bCertificatesEnabled = 1;
    int m_nSpeechChannel = -1;
    int m_nMusicTheme = -1;
    int m_nMusicChannel = -1;
    int m_nPlacedParts = 0;
    int m_nExperimentCounter = 0;
    int m_nBarTab = -1;
    float m_fBoardTarget = 0.0f;
    float m_fBoardSpeed = 0.0f;
    const char* m_pszStartStopShown = "gui_switch_simu_button_play";
    std::vector<SNoteRest> m_aNotes;
    std::vector<CVector3> m_aLevelCounterHome;
    float m_fHammerLength = 0.0f;
    int m_bInitialised = 0;
};

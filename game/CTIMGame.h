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
#include "game/CCameraZoom.h"
#include "game/CLabFiles.h"
#include "game/CMouseButtons.h"
#include "game/CShortcutKeys.h"
#include "gui/CMessageList.h"
#include "simulation/ILevelHost.h"

class CFlipCounter;
class CMessageList;
class CMessageListView;
class CPhysWorld;
class CShader;
class CSoundOgg;
class CToolTip;
class CTIMLevel;
class CWorldChunk;
class CWorldContent;
class ITIMApplication;
class M3DOMNode;
class C3DObject;

class CTIMGame : public ILevelHost, private CMouseButtons::IActions {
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

    // --- Per frame and tick (CTIMGameFrame.cpp) -----------------------------------------
    // Board regions of the cursor: the element bar right of x, the parts bar below y.
    static constexpr float kElementBarX = 3.15f;
    static constexpr float kPartsBarY = -2.2f;
    // A rectangle of window pixels.
    struct SRect {
        int nLeft = 0;
        int nTop = 0;
        int nRight = 0;
        int nBottom = 0;
    };
    // Once per drawn frame, after the ticks; dt is 0 while the game is paused
    // or its window inactive. Reads the input device directly (while the
    // desktop has the focus), moves the cursor, runs the shortcuts, picks,
    // hands the mouse buttons to the element interaction and animates.
    void Update(double fDt);
    // Once per fixed tick (the application's step, 0.01 or 0): elements,
    // start-screen machinery, counters, camera zoom and the physics steps.
    void Tick();
    // Shows element-bar tab 0..11 (-1: none).
    void SelectElementBarTab(int nTab);
    // The rectangle with left <= right and top <= bottom.
    static void NormalizeRect(SRect* pOut, const SRect& in);
    // Draws the node's and its descendants' objects once per pass of the
    // shader at the game time; the context target is left out unless the
    // shader is "selection_invalid".
    void ApplyHighlight(M3DOMNode* pNode, CShader* pShader);
    // Chooses the selection's highlight and draws the selection with it.
    void UpdateSelectionHighlight();
    // The 3D cursor in the plane z = 0 and the pick results of this frame.
    const CVector3& GetCursorPosition() const { return m_frame.vCursor; }
    const CVector3& GetPickOrigin() const { return m_vPickOrigin; }
    const CVector3& GetPickDirection() const { return m_vPickDirection; }
    M3DOMNode* GetPickedNode() const { return m_frame.pPicked; }
    M3DOMNode* GetHoveredElement() const { return m_refs.pHovered; }
    int IsCameraFollowing() const { return m_frame.bCameraFollow; }
    const CShortcutKeys& GetShortcuts() const { return m_shortcuts; }
    const CMouseButtons& GetMouseButtons() const { return m_buttons; }
    const CCameraZoom& GetCameraZoom() const { return m_zoom; }
    CToolTip* GetToolTip() const { return m_pToolTip.get(); }
    // The selection's current highlight shader (null before the first frame).
    CShader* GetSelectionShader() const { return m_frame.pSelectionShader; }
    // The music and speech streams.
    CSoundOgg* GetMusicSound() const { return m_pMusic.get(); }
    CSoundOgg* GetSpeechSound() const { return m_pSpeech.get(); }
    // The left button counts as held until it is released (the click that
    // closed a dialog does not act in the scene).
    void HoldLeftButton() { m_buttons.SetHeld(CMouseButtons::kLeft, 1); }

    // --- Drawing (CTIMGameDraw.cpp), in the order the application calls them ---------
    void PrepareDraw();
    void DrawFusesAndConnections();
    void DrawFuseShadows();
    void DrawHud();
    void DrawElementToolTip();
    // The fuse cords of the node's "tmo_fuze" children, drawn with the shader.
    void UpdateFuseSplines(M3DOMNode* pNode, CShader* pShader);
    // A target line from the element to the point; nothing when either end
    // lies outside |x| <= 5, |y| <= 4. Answers 1 when drawn.
    int DrawTargetLine(M3DOMNode* pElement, const CVector3& vOther);
    void DrawGoalMarkers(M3DOMNode* pNode);
    void DrawCertificate(const char* pszKey);
    // What the last frame's drawing drew (tests look at it).
    struct SDrawCounts {
        int nDigits = 0;
        int nTargetLines = 0;
        int nMarkers = 0;
        int nCertificateLines = 0;
    };
    const SDrawCounts& GetDrawCounts() const { return m_frame.counts; }
    // The title above the board: the lab's name on the start menu, else the
    // experiment's name with its place in the lab.
    std::string GetTitleText() const;

    // --- Element interaction (CTIMGameEditing.cpp) -------------------------------------------
    // The start-menu notes by their node names.
    void OnStartScreenNote(const char* pszNote);
    // The scene's buttons (board buttons, switches, tabs), every frame while
    // the desktop has the focus.
    void OnGuiButton();
    // The board's button group turns to its side; the bars slide.
    void UpdateModeButtons(double fDt);
    // Selection actions (1 turn, 2 flip, 3 switch, 4 unlock, 5 goal) on the
    // selected elements; 0 when nothing was done.
    int DoSelectionAction(int nAction, int nArgument);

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
    // Notes of the start menu that swing when pointed at.
    static constexpr int kMaxSwingingNotes = 16;
    // What the per-frame logic keeps between frames.
    struct SFrameState {
        CVector3 vCursor;
        M3DOMNode* pPicked = nullptr;
        M3DOMNode* pPressed = nullptr;
        void* pHoveredConnection = nullptr;
        void* pContextConnection = nullptr;
        int nContextCount = 0;
        int nContextStock = 0;
        int nLastMouseX = 0;
        int nLastMouseY = 0;
        double dLastMouseMove = 0.0;
        double dLastInput = 0.0;
        double dLastMenuComment = 0.0;
        int nWheelSteps = 0;
        int bCameraFollow = 0;
        int bCameraMoved = 0;
        int bTargetLinkTool = 0;
        int bRubberBand = 0;
        SRect rubberBand;
        int bButtonLatch = 0;
        CShader* pSelectionShader = nullptr;
        double dLastBorderTest = -1.0;
        int bBorderOverlap = 0;
        int bRestsKnown = 0;
        float fProfessorRestX = 0.0f;
        float fTabsRestY = 0.0f;
        float fBarsRestY = 0.0f;
        int bSteamOn = 0;
        float fSignalVelocity = 0.0f;
        float fSignalGlow = 0.0f;
        float fZeppelinAmplitude = 0.0f;
        float afNoteAmplitude[kMaxSwingingNotes] = {};
        int nZeppelinState = 0;
        SDrawCounts counts;
    };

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

    // Frame (CTIMGameFrame.cpp).
    void OnPress(int nButton) override;
    void OnDrag(int nButton) override;
    void OnRelease(int bLeftHeld, int bRightHeld) override;
    void CaptureRests();
    int TogglePauseByKey();
    void MoveProfessor(double fDt);
    int PlaySpeechFile(const char* pszFolder, int nNumber);
    void PlayMenuComment();
    void UpdateCursor();
    void AnimateBars(double fDt);
    void ConsiderIdleComment();
    void RunShortcuts();
    void RunShortcut(int nAction, int nArgument);
    void RunWheel();
    void StartStopByKey();
    void Pick();
    void UpdateContextTarget();
    void UpdateToolTipKey();
    void RunMouseButtons(int bFocused);
    void TurnEditorSwitch(double fDt);
    void TickStartMenu(double fDt);
    void SwingNotes(double fDt);
    void FlyZeppelin(double fDt);
    void TickBoard(double fDt);
    void TickCamera();
    void StepPhysics(double fStep);
    int IsKeyDown(int nScanCode) const;
    int IsEditView() const { return m_bLabMode && !m_bGameSide; }
    double TickLength() const;

    // Element interaction (CTIMGameEditing.cpp).
    void PressStartMenuMachine(M3DOMNode* pNode);
    M3DOMNode* FindSceneButton(M3DOMNode* pNode) const;
    void PressSceneButton(M3DOMNode* pButton);
    void UpdateBarEntries();
    int EnterEditor();

    // Drawing (CTIMGameDraw.cpp).
    void DrawPartsBarDigits();
    void DrawMessages();
    void DrawParticles();
    void DrawTargetLines();
    void DrawTitle();
    void DrawSelectionFrame();
    void DrawMarkers();
    void DrawMarker(M3DOMNode* pElement, const CVector3& vAt, CShader* pShader);
    CShader* FindShader(const char* pszName) const;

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
    std::unique_ptr<CMessageListView> m_pMessages;
    std::unique_ptr<CToolTip> m_pToolTip;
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

    // Per-frame state (CTIMGameFrame.cpp).
    CShortcutKeys m_shortcuts;
    CMouseButtons m_buttons;
    CCameraZoom m_zoom;
    SFrameState m_frame;
};

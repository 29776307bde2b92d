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
#include <set>
#include <unordered_map>
#include <string>
#include <utility>
#include <vector>

#include "core/CStringTable.h"
#include "core/CVector3.h"
#include "game/CCameraZoom.h"
#include "game/CEditorUndo.h"
#include "game/CLabFiles.h"
#include "game/CMouseButtons.h"
#include "game/CShortcutKeys.h"
#include "game/ITIMDialogs.h"
#include "gui/CMessageList.h"
#include "gui/IDesktopHost.h"
#include "simulation/ILevelHost.h"
#include "simulation/ISimulationHost.h"

class CConnection;
class CConnectionList;
class CContactRules;
class CEffectList;
class CFlipCounter;
class CFuse;
class CFuseEffectsHost;
class CGameEffects;
class CGfxHandler;
class ILevelConnections;
class CMessageList;
class CMessageListView;
class CPhysWorld;
class CShader;
class CShaderPass;
class CCloth;
class CParticleSystemEntry;
class CRenderDevice;
class CSound;
class CSoundOgg;
class CToolTip;
class CTIMLevel;
class CWorldChunk;
class CWorldContent;
class ITIMApplication;
class M3DOMNode;
class C3DObject;
class C3DObjectList;
struct C3DObjectTag;

class CTIMGame : public ILevelHost,
                 public ISimulationHost,
                 public IDesktopHost,
                 private CMouseButtons::IActions {
public:
    static constexpr const char* kBuildTag = "kel040714";
    static constexpr float kEarthGravity = -9.81f;
    static constexpr const char* kStringsFile = "scripts/strings/main.txt";
    // How many string-table texts are prepared between two draws of the loading screen.
    static constexpr int kStringsPerLoadingDraw = 8;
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
    // The professor walks in to this relative x while he speaks (and the
    // per-frame logic shows him once he is sent there).
    static constexpr float kProfessorTalkX = -3.0f;
    // What the start/stop switch shows: play while the level stands, pause while it runs.
    static constexpr const char* kPlayShown = "gui_switch_simu_button_play";
    static constexpr const char* kPauseShown = "gui_switch_simu_button_pause";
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
    void ShowStartMenu() override;
    // Level mode from the experiment with that index of the game lab.
    void EnterLevelMode(int nIndex);
    // The lab editor; answers 1.
    int EnterLabMode();
    // Between the editor side and the game side of the lab (not while running).
    void SwitchEditorGame();
    // Starts or stops the run (key S or the start/stop switch).
    void StartStopSimulation();

    // --- Element looks (the element rules', for the game's own switching) -------------
    // (SetGravitySwitchTexture is with the element bar's looks below.)
    void UpdateRobot(M3DOMNode* pRobot);
    void UpdateDirectionDrive(M3DOMNode* pZeppelin);
    void UpdatePocketLampLight(M3DOMNode* pLamp);

    int IsStartMenu() const { return m_bStartMenu; }
    int IsLabMode() const override { return m_bLabMode; }
    int IsLevelMode() const { return m_bLevelMode; }
    int IsGameSide() const { return m_bGameSide; }
    int GetScreenState() const { return m_nScreenState; }
    void SetScreenState(int nState) { m_nScreenState = nState; }
    int GetLevelIndex() const { return m_nLevelIndex; }

    // --- Lab operations ------------------------------------------------------------
    int WriteLabFile() override;
    int RewriteLabFile();
    // At the end of the game: the game lab is written back when the level's
    // solved flag is set (the destructor runs it; a second call writes again).
    void WriteBackSolvedLab();
    int LoadLab();
    int ReloadLab();
    int ExportExperiment(const char* pszName, CWorldChunk* pChunk);
    int ImportExperiment(const char* pszName) override;
    // Deletes an experiment of the editor lab (clearing the level first when
    // it is the one being edited).
    int DeleteExperiment(CWorldChunk* pChunk);
    int FillExperimentList(std::vector<CLabFiles::SExperimentItem>* pItems) const;
    int ListLabs(std::vector<std::string>* pNames) const;
    // The name a lab is shown under: the game's own lab under its German
    // name from the string table, every other lab under its file name.
    const char* GetShownLabName(const char* pszLabName) const;

    // Deletes one placed element through the level and forgets every
    // pointer at the level's elements.
    void DeleteElement(M3DOMNode* pElement);

    // --- Game flow: levels, certificates, level commands, speech, music -------------
    // (game/CTIMGameFlow.cpp)
    // A folder the professor speaks from and how many numbers the game picks
    // from it (0: as many as it holds).
    struct SSpeechFolder {
        const char* pszFolder;
        int nPicked;
    };
    static const SSpeechFolder* GetSpeechFolders(int* pnCount);
    // Pending level commands (the value kept while a question box is open).
    enum {
        kCommandNone = 0,
        kCommandLoadChosen = 1,
        kCommandNewExperiment = 2,
        kCommandStartMenu = 3,
        kCommandStartMenuRestored = 4,
        kCommandChooser = 5,
        kCommandDeleteExperiment = 7,
        kCommandLeaveLab = 9,
        kCommandLeaveLabRestored = 10,
        kCommandClearExperiment = 11,
        // The window's close request while the experiment has unsaved changes.
        kCommandQuitGame = 12,
        // Import an experiment whose name the lab already has: yes replaces it, no keeps both.
        kCommandImportSameName = 13,
        // A newer lab left over by a killed save or an unanswered end: yes takes it back.
        kCommandTakeBackSave = 14
    };
    // Input-box kinds.
    enum { kInputSaveAs = 0, kInputRename = 2 };
    static constexpr int kLevelBlock = 25;
    static constexpr int kCertificateCount = 4;
    static constexpr const char* kMakerName = "MORV";
    static constexpr int kExperimentNameLength = 24;
    static constexpr int kSaveAsMode = 22;
    // The save button's box: a name and Speichern or Abbrechen; a No would
    // only do what Abbrechen does when nothing waits behind the save.
    static constexpr int kSaveMode = ITIMDialogs::kYes | ITIMDialogs::kCancel | ITIMDialogs::kYesSaves;
    static constexpr int kRenameMode = 18;
    static constexpr int kRatingCount = 5;

    // The dialogs the flow opens (not owned; may be null).
    void SetDialogs(ITIMDialogs* pDialogs) { m_pDialogs = pDialogs; }
    // A click on a note of the start menu, by the note's name.
    void OnStartScreenNote(const char* pszNote);
    // How many experiments the level list offers: blocks of 25, the next
    // block once the last experiment of a block is passed.
    static int LevelListLength(int nCount, int nLastPassed);
    // Fills the start-level list; answers the number listed.
    int FillLevelList(std::vector<ITIMDialogs::SListItem>* pItems);
    // The experiment "continue" starts: one after the last passed, at most the last.
    int GetContinueIndex() const;
    // Starts experiment i of the lab in level mode.
    void InitLevel(int nIndex);
    // 1 while S and the start/stop lever may start or stop the run: not in
    // level mode between a solve and the level-done dialog's answer. Both
    // ask here so that they always agree.
    int IsRunToggleOpen() const;
    // The level-done dialog's continue: a certificate when one is due, else the next experiment.
    void GameLevelDoneContinue();
    void InitNextLevel() override;
    // The level's solved flag, solve count and solution switch of an earlier
    // visit forgotten: an experiment starts unsolved however it is reached.
    void ForgetLastVisit();
    // The certificate's rank due after experiment i of a lab of n (-1: none).
    static int CertificateRank(int nIndex, int nCount);
    static const char* CertificateKey(int nRank);
    int AreCertificatesEnabled() const { return m_bCertificatesEnabled; }
    void SetCertificatesEnabled(int bEnabled) { m_bCertificatesEnabled = bEnabled ? 1 : 0; }
    // 1 when the lab's stored author is exactly the game's author name.
    int IsMakerLab() const;
    // An editor level command; 1 when it asked to save first (the answer continues it).
    int RunLevelCommand(int nCommand);
    void AskSaveExperimentAs(int nCommand);
    // The player asked the window to close: with unsaved changes in the
    // editor the save question opens (saved or not, the program then ends)
    // and 1 is answered; 0 when nothing needs asking and the program may end now.
    int AskBeforeQuit();
    // The game ends where no one can answer the save question: unsaved
    // changes of the editor go with the rest of the editor lab to a recovery
    // copy beside it (the lab itself is not written). 1 when written or
    // nothing needed writing.
    int WriteRecoveryCopy();
    // At start: the left-over saves of the player's labs are settled and
    // each newer one is offered back in a yes/no question, one after the
    // other (without dialogs each is kept as a backup).
    void OfferLeftOverSaves();
    void AskRenameExperiment(CWorldChunk* pChunk);
    // A Yes/No question of a level command (the clear and exit buttons, deleting).
    void AskLevelCommand(int nCommand, const char* pszQuestionKey, const char* pszCaptionKey,
                         CWorldChunk* pChunk = nullptr);
    // The answer to the pending command's question.
    void ContinuePendingCommand(int bYes) override;
    void OpenExperimentChooser();
    int GetPendingCommand() const { return m_nPendingCommand; }
    int IsQuestionOutsideLab() const override { return m_nPendingCommand == kCommandTakeBackSave; }
    CWorldChunk* GetPendingChunk() const { return m_pPendingChunk; }
    void SetPendingCommand(int nCommand, CWorldChunk* pChunk = nullptr)
    {
        m_nPendingCommand = nCommand;
        m_pPendingChunk = pChunk;
    }
    int GetInputBoxKind() const { return m_nInputBoxKind; }
    CWorldChunk* GetChosenExperiment() const { return m_pChosenChunk; }
    void SetChosenExperiment(CWorldChunk* pChunk) { m_pChosenChunk = pChunk; }
    int IsReplay() const { return m_bReplay; }
    void SetReplay(int bReplay) { m_bReplay = bReplay ? 1 : 0; }
    int IsNewGame() const { return m_bNewGame; }
    // Suppress the intro and the description box at a level start (application flags).
    void SetIntroSuppressed(int bSuppressed) { m_bIntroSuppressed = bSuppressed ? 1 : 0; }
    void SetDescriptionSuppressed(int bSuppressed) { m_bDescriptionSuppressed = bSuppressed ? 1 : 0; }
    // Speech: -1 with "Speech" off or while the professor still speaks, 0
    // without a sound device or when the file does not open, else 1.
    int OpenOggFromDirByID(const char* pszFolder, int n);
    void StartSpeech();
    void PlaySpeech();
    int PlayLevelIntro(int nIndex);
    // The comment after a first solve; the rating is held to 0..4.
    int PlayResultComment(int nRating);
    int PlayAdvancementComment(int nRank);
    // The comment number the level start picks from the level's parts.
    int ChooseLevelStartComment();
    int GetSpeechChannel() const { return m_nSpeechChannel; }
    int GetMusicChannel() const { return m_nMusicChannel; }
    // Opens theme n (0..2) and plays it looping, on its own channel again
    // when it has one; 1 when it plays.
    int PlayMusicTheme(int nTheme);
    void StopMusic();

    // --- Element bar and element interaction (game/CTIMGameBar.cpp) -----------------
    static constexpr int kBackgroundCount = 14;
    static constexpr float kBarEntryStep = 0.9f;
    static constexpr float kScrollStep = 0.5f;
    static constexpr float kScrollTopY = 2.2f;
    static constexpr float kScrollSpeed = 5.0f;
    static constexpr float kPressDepth = 0.05f;
    // A pressed button rises back from its depth in a fifth of a second.
    static constexpr float kPressReturnSpeed = 0.25f;
    // Takes a clone of a bar entry into the hand (the selection) from a source
    // (the element bar or the parts bar); answers the clone.
    M3DOMNode* CopyElement(M3DOMNode* pTemplate, M3DOMNode* pSource);
    // Switches an element by hand (bit 0x10, not below a BKS-2 node).
    void ToggleElement(M3DOMNode* pElement);
    // A click on a three-dimensional button of the board, by its node.
    void OnGuiButton(M3DOMNode* pButton);
    void ScrollLevelBar(M3DOMNode* pButton);
    // The background number of a template name, -1 for none; and its name.
    static int GetBackgroundIndex(const char* pszName);
    static const char* GetBackgroundName(int nIndex);
    int GetCurrentBackground() const;
    void SelectBarTab(int nTab) { SelectElementBarTab(nTab); }
    // Per-frame looks.
    void UpdateBarEntries();
    void UpdateGravityDisplay();
    // The gravity sign hangs by its hook from its own arm; a new gravity sets
    // the arm swinging (a damped swing), and the sign takes the arm's angle and
    // is placed by turning its offset about the arm.
    void SwingGravitySign(double fDt);
    void HangSignFromPlank(float fAngle);
    void FindSignPlank();
    void SetSimulationButton(int bRunning);
    // Named in the element rules; the element kinds build them.
    void SetGravitySwitchTexture(M3DOMNode* pElement, int nMode);
    int GetShownGravity() const { return m_nShownGravity; }

    // --- Editor manipulation (game/CTIMGameEditor.cpp) ------------------------------
    static constexpr float kElementBarX = 3.15f;
    static constexpr float kPartsBarY = -2.2f;
    static constexpr int kMaxArrows = 20;
    static constexpr int kMaxParts = 50;
    static constexpr int kMaxZones = 20;
    static constexpr int kMaxFusePoints = 10;
    // A cord being laid takes no point closer than this to its last one, and
    // has at most this many points with the pointer's.
    static constexpr float kMinFuseStep = 0.1f;
    static constexpr int kMaxFuseCordPoints = 16;
    static constexpr float kMaxConnectionLength = 3.0f;
    static constexpr float kZoneBand = 0.1f;
    static constexpr float kMinZoneSize = 0.5f;
    static constexpr float kWallSpacing = 0.2f;
    static constexpr int kMinWallSegments = 3;
    static constexpr int kMaxWallSegments = 10;
    static constexpr float kSnapDistance = 0.2f;
    static constexpr float kSnapGap = 0.004f;
    // A carried part that snaps nowhere follows the pointer at this speed
    // (board units per second), so that it glides off a snap instead of jumping.
    static constexpr float kSelectionFollowSpeed = 10.0f;
    // A part taken from a bar and let go at least this far away (board units)
    // was dragged out, not clicked.
    static constexpr float kDragPlaceDistance = 0.1f;
    static constexpr float kNearTag = 0.125f;
    enum { kActionTurn = 1, kActionFlip = 2, kActionSwitch = 3, kActionUnlock = 4, kActionGoal = 5 };
    // Scan codes the editor reads.
    enum { kKeyLeftCtrl = 29, kKeyDelete = 211, kKeyEscape = 1 };

    // The cursor's board position (GetCursorPosition, with the frame's pick
    // results below) and the regions it is over; the per-frame logic sets it
    // from the pointer, the headless tests directly.
    void SetCursorPosition(const CVector3& vPosition);
    static int IsOverElementBar(const CVector3& v) { return v.x > kElementBarX; }
    static int IsOverPartsBar(const CVector3& v) { return v.y < kPartsBarY; }
    static int IsInLevelArea(const CVector3& v) { return v.y > kPartsBarY && v.x < kElementBarX; }
    // The keys held this frame (the per-frame logic sets them).
    void SetKeyHeld(int nScanCode, int bHeld);
    int IsKeyHeld(int nScanCode) const;
    M3DOMNode* GetCursor() const { return m_pCursor; }
    M3DOMNode* GetElementBars() const override { return m_pElementBars; }

    void GrabElement(M3DOMNode* pElement);
    // A press of the mouse button over the board (bSecondPass: the same
    // press handled again after the carried element was put back).
    void DropElement(int bSecondPass = 0);
    // The right mouse button or Escape: the carried element or cable end is
    // put down (nothing is placed) and the edit action ends.
    void CancelEditAction();
    // Whether a new element of the template from the source may be placed
    // now; the refusal's message is pushed.
    int CheckElementLimits(M3DOMNode* pTemplate, M3DOMNode* pSource);
    // The nearest tag of a kind of an element to the cursor (see the source).
    C3DObjectTag* FindNearTag(M3DOMNode* pElement, int nKind, float fMaximum, float fMinimum);
    void ConnectParts(M3DOMNode* pPart, C3DObjectTag* pTag);
    int PlugCable(M3DOMNode* pPart);
    void UnplugCable(M3DOMNode* pPart, C3DObjectTag* pTag);
    void DropCarriedCableEnd();
    int IsCarryingCableEnd() const { return m_carried.pStart != nullptr; }
    C3DObjectTag* GetCarriedStart() const { return m_carried.pStart; }
    // Where the loose end of the carried connection is: the cursor, held to
    // 3 from its start.
    CVector3 GetCarriedEnd() const;
    void* GetCarriedConnection() const { return m_carried.pConnection; }
    // One connector dummy from a bar in hand (the coil, plug or belt icon).
    int IsCarryingConnectorDummy() const;
    // Whether a press here would start or finish the carried connector's connection.
    int CanAttachCarriedConnector();
    // While dragging; bResize from the press that started a resize.
    void DragSelection();
    void SnapSelection(const CVector3& vWanted);
    // The carried parts (not a connector or fuse dummy, which stay at the pointer) glide.
    int IsSelectionGliding() const;
    // Puts a gliding selection where the pointer asked for it, so that a press
    // or release acts where the player points; 1 when it had to move.
    int SettleSelection();
    // The highlight's whole rule (other parts, the borders and the bar desk)
    // at the selection's present place, for a press that comes before the
    // next drawing has judged it; the highlight follows.
    void RecheckSelectionValid();
    int SelectionOverlapsBorders();
    // Zone handle under a point of a zone's box (0 none, 1..8 clockwise from left-top).
    static int ZoneHandleAt(float fX, float fY, float fCentreX, float fCentreY, float fWidth, float fHeight);
    int GetZoneHandle() const { return m_nZoneHandle; }
    int GetWallHandle() const { return m_nWallHandle; }
    void OnMouseRelease();
    // Puts down, where the button went up, a part dragged out of a bar by this press.
    void PlaceDraggedFromBar();
    int CheckDropPlace();
    void DeleteSelection();
    void EndEditAction();
    void FixSelectionPositions();
    void PlaceContextButtons(M3DOMNode* pElement);
    // The ring at a place for an element, or (none) for the context connection.
    void PlaceContextButtonsAt(const CVector3& vWhere, M3DOMNode* pElement);
    void OnContextButton(M3DOMNode* pButton);
    // The connection the ring belongs to, or null.
    void* GetContextConnection() const { return m_frame.pContextConnection; }
    void DoSelectionAction(int nAction, int nArgument);
    void TurnElement(M3DOMNode* pElement, int nDirection);
    void FlipElement(M3DOMNode* pElement);
    void ToggleGoal(M3DOMNode* pElement);
    void ToggleUnlocked(M3DOMNode* pElement);
    // Wall segments of a wall element.
    static int CountWallSegments(const M3DOMNode* pWall);
    M3DOMNode* GetSource() const { return m_pSource; }
    // The per-frame logic shows the selection as valid or not; placing needs it valid.
    void SetSelectionValid(int bValid) { m_bSelectionValid = bValid ? 1 : 0; }
    M3DOMNode* GetTemplate() const { return m_refs.pPlacingTemplate; }

    // --- Rename, import, replay and level background (the dialogs read them) --------
    // Rename states: none, waiting for the overwrite question, the rename box open.
    enum { kRenameNone = 0, kRenameAwaitsOverwrite = 1, kRenameRunning = 2 };
    int GetRenameState() const override { return m_nRenameState; }
    void SetRenameState(int nState) override { m_nRenameState = nState; }
    // The experiment being renamed, and the one an overwrite replaces.
    CWorldChunk* GetRenameChunk() const { return m_pRenameChunk; }
    void SetRenameChunk(CWorldChunk* pChunk) { m_pRenameChunk = pChunk; }
    CWorldChunk* GetReplaceTarget() const { return m_pReplaceTarget; }
    // The experiment whose last load was refused (damaged), or null.
    const CWorldChunk* GetRefusedExperiment() const { return m_pRefusedChunk; }
    // Is an import waiting for the player's answer?
    int HasPendingImport() const { return m_pPendingImport != nullptr; }
    void SetReplaceTarget(CWorldChunk* pChunk) { m_pReplaceTarget = pChunk; }
    // 1 while the file dialog was opened to import, 0 to export.
    int IsImportMode() const override { return m_bImportMode; }
    void SetImportMode(int bImport) { m_bImportMode = bImport ? 1 : 0; }
    // The level's half of starting or stopping a run (what the level-done
    // dialog's run-again toggles): the level's running state flips.
    void ToggleLevelRun();
    // The level's background index, kept here until the level's backgrounds
    // keep it themselves.
    int GetLevelBackground() const { return m_nLevelBackground; }
    void SetLevelBackground(int nIndex) { m_nLevelBackground = nIndex; }

    // --- Parts of the game -----------------------------------------------------------
    CTIMLevel* GetLevel() const { return m_pLevel.get(); }
    CWorldContent* GetContent() const { return m_pContent.get(); }
    CLabFiles* GetLabFiles() const { return m_pLabs.get(); }
    const CStringTable& GetStrings() const { return m_strings; }
    CMessageList* GetMessages() const { return m_pMessages.get(); }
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
    // What the last drawn tooltip showed behind its text (the "(n/m)" counts).
    const std::string& GetToolTipExtra() const { return m_toolTipExtra; }
    // The selection's current highlight shader (null before the first frame).
    CShader* GetSelectionShader() const { return m_frame.pSelectionShader; }
    // The highlight the selection was last drawn with (a refusal flashes it).
    CShader* GetShownSelectionShader() const { return m_frame.pShownSelectionShader; }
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
        int nFuses = 0;
        int nConnections = 0;
        int nParticleSystems = 0;
        int nStretchSymbols = 0;
        int nLightnings = 0;
    };
    const SDrawCounts& GetDrawCounts() const { return m_frame.counts; }
    int IsPhysicsDebugShown() const { return m_bPhysicsDebug; }
    // The rubber band's selection (the release handler's); answers the
    // elements and fuses taken into the selection.
    int SelectByRubberBand();
    int IsRubberBandShown() const { return m_frame.bRubberBand; }
    // The title above the board: the lab's name on the start menu, else the
    // experiment's name with its place in the lab.
    std::string GetTitleText() const;

    // --- Element interaction (CTIMGameEditing.cpp) -------------------------------------------
    // The scene's buttons (board buttons, switches, tabs), every frame while
    // the desktop has the focus: a new left press on one is handed to
    // OnGuiButton(button).
    void OnGuiButton();
    // The board's button group turns to its side; the bars slide.
    void UpdateModeButtons(double fDt);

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

    // --- IDesktopHost (the desktop routes the dialogs' answers here) --------------------
    // The waiting state is the screen state (3: a certificate waits for a click).
    int GetWaitingState() const override { return m_nScreenState; }
    void SetWaitingState(int nState) override { m_nScreenState = nState; }
    // Exports the experiment chosen in the level choice to the path (without extension).
    int ExportExperiment(const char* pszPath) override;
    void SetImportExportPath(const char* pszFolder) override;
    // The overwrite question of a save under an existing name was answered Yes:
    // the level is stored into that experiment and the lab saved; 1 on success.
    int ReplaceExistingExperiment() override;
    void FillExperimentList() override { RefillExperimentList(); }

    // --- Effects and connections -----------------------------------------------------
    // Makes the game's particle effects over the model manager's particle list
    // (once) and installs the fuse host over them as every new fuse's host;
    // with a gfx handler the effect textures are looked up in it. The
    // application calls it when its game gfx are loaded; Init makes the
    // effects without textures when nobody did.
    void InitEffects(CGfxHandler* pGfx);
    CFuseEffectsHost* GetFuseHost() const { return m_pFuseHost.get(); }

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
    ILevelConnections* GetConnections() override { return m_pConnections; }
    // The connection list the editor connects through (not owned here).
    void SetConnections(ILevelConnections* pConnections) { m_pConnections = pConnections; }
    void RemoveEffect(void* pEffect) override;
    // Goals and solving (the level's goal logic asks these).
    int IsCertificateShown() const override { return m_nScreenState == kScreenCertificate; }
    int IsLevelDoneShown() const override;
    int IsTaskTextShown() const override;
    void PrepareLevelDone(int bStoredShown, int nPraise) override;
    void AddScore(int nPoints) override { m_nScoreTotal += nPoints; }
    void MarkExperimentPassed() override;
    CSoundHandler* GetSoundEffects() override;
    CGameEffects* GetGameEffects() override { return m_pEffects.get(); }
    // What the level-done dialog shows: 1 while the stored solution is on the
    // board (its switch offers the own one), and the praise 0..2.
    int GetLevelDoneStoredShown() const { return m_bLevelDoneStored; }
    int GetLevelDonePraise() const { return m_nLevelDonePraise; }
    CShader* GetFuseShader() override { return nullptr; }

    // --- ISimulationHost ---------------------------------------------------------------------
    CPhysWorld* GetPhysWorld() override { return m_pPhysWorld.get(); }
    CGameEffects* GetEffects() override { return m_pEffects.get(); }
    CEffectList* GetEffectList() override { return m_pEffectList.get(); }
    // The game's own connection list (made by Init, emptied with the level)
    // while the editor connects through it, else null (ropes get their
    // chains from it).
    CConnectionList* GetConnectionList() override;
    double GetRunClock() override { return Now(); }
    // Empties the world, makes static bodies of the element bar's board and
    // of the bar's signal, builds the level's elements with their gravity.
    void BuildPhysics() override;
    int PlayLoopingSound(const char* pszName, int nChannel) override;
    void StopSoundChannel(int nChannel) override;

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
        // The ring's button drawn lit up under the pointer.
        M3DOMNode* pHoveredRingButton = nullptr;
        int nContextCount = 0;
        int nContextStock = 0;
        // Until then the selection shows as invalid: an action was refused.
        double dRefusedUntil = -1.0;
        int nLastMouseX = 0;
        int nLastMouseY = 0;
        double dLastMouseMove = 0.0;
        double dLastInput = 0.0;
        double dLastMenuComment = 0.0;
        int bCameraFollow = 0;
        int bCameraMoved = 0;
        int bRubberBand = 0;
        SRect rubberBand;
        CVector3 vBandStart;
        int bBandAllowed = 0;
        int bButtonLatch = 0;
        CShader* pSelectionShader = nullptr;
        CShader* pShownSelectionShader = nullptr;
        double dLastBorderTest = -1.0;
        int bBorderOverlap = 0;
        // This frame's time, for what follows the pointer at a speed.
        double dFrameTime = 0.0;
        // The gravity sign: the mode it last swung for (-1 before the first
        // frame), how long it has swung (-1 at rest), where it hangs from its arm.
        // A part taken out of a bar by this press, and where: let go farther
        // away over the board, it is put down there (press, drag, release).
        int bTakenByPress = 0;
        CVector3 vTakenAt;
        int nSwingGravity = -1;
        float fSignSwingTime = -1.0f;
        CVector3 vSignOffset;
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
        // The tooltip text last drawn (logged once each time it appears).
        const char* pszToolTipShown = nullptr;
        // The professor speaking: the mouth's blend toward its next shape,
        // the frame after the speech ended, the body's and the head's sway
        // targets (x and y turns) and when the head last chose new ones.
        float fMouthPhase = 0.0f;
        int nProfessorFinishing = 0;
        float afBodySway[2] = {};
        float afHeadSway[2] = {};
        double dLastHeadSway = 0.0;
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
    // A start that the level refused: the board shows editing again.
    void OnRunRefused();
    void PlayComment(const char* pszBase, int nCount);
    void ClearLevel();
    M3DOMNode* CounterNode(int nCounter) const;

    // Game flow (game/CTIMGameFlow.cpp).
    void PerformLevelCommand(int nCommand);
    void LoadChosenExperiment();
    // A message box: the experiment cannot be opened and stays as it is in the lab.
    void TellExperimentDamaged(const CWorldChunk* pChunk);
    // Adds the experiment read for import to the lab (replacing the one of
    // its name, or beside it under a free name) and shows the new list.
    int FinishImport(CLabFiles::EImportMode eMode);
    // Asks about the first left-over save still offered; nothing when none.
    void AskNextOffer();

    // Saves the lab (with bFromLevelStart the level first goes back to its
    // start, fixed parts locked); when it cannot be written the level comes
    // back as the player left it, still changed, and the answer is 0.
    int SaveKeepingEdits(int bFromLevelStart = 0);
    void ContinueWithYes(int nCommand, CWorldChunk* pChunk);
    void ContinueWithNo(int nCommand);
    void DeletePendingExperiment(CWorldChunk* pChunk);
    void RefillExperimentList();
    int IsSpeechOn() const;
    // The stream's channel when it may be used again, else any free channel.
    int ReusableChannel(int nChannel, CSound* pSound) const;
    // Element bar (game/CTIMGameBar.cpp).
    void ToggleState(M3DOMNode* pElement);
    void TestGoalAfterSwitch(M3DOMNode* pElement);
    void RaiseFlag(M3DOMNode* pElement);
    void OnGameSideButton(const char* pszName);
    void OnEditorSideButton(const char* pszName);
    void AskToExit();
    // The board's rename button: asks the new name of the current experiment.
    void RenameCurrentExperiment();
    // The level's start rules: the player's parts back to the bar, the rest
    // fixed, goal zones hidden.
    void ReturnUnlockedToBar();
    void LockLevelElements();
    void HideLevelGoalZones();
    // Editor (game/CTIMGameEditor.cpp).
    struct SCarriedEnd {
        C3DObjectTag* pStart = nullptr;
        void* pConnection = nullptr;
        int nKind = 0;
        int bFromPartsBar = 0;
        // Started by the press still held: its release may plug the end.
        int bByThisPress = 0;
        CVector3 vPressedAt;
        // Taken off a plug: the connection was there before (on the game
        // side the player's, which goes back to the parts bar when dropped).
        int bUnplugged = 0;
    };
    void MoveSelectionTo(const CVector3& vPosition);
    void TakeIntoSelection(M3DOMNode* pElement);
    void TakeOutOfSelection(M3DOMNode* pElement);
    int UnlinkTouchingTags(M3DOMNode* pElement);
    void ChooseResizeHandle(M3DOMNode* pElement);
    int IsCarryingFromBar() const;
    int SelectionOverlapsBoard() const;
    void PutBackAfterOverlap();
    void PressWithBarElement();
    void PressOnBoard(M3DOMNode* pHovered);
    int UnplugUnderCursor(M3DOMNode* pElement);
    // 1 when a connection at the tag belongs to the level on the game side:
    // the run preparation marks the tags of the level's own connections.
    int IsTagLocked(const C3DObjectTag* pTag) const;
    M3DOMNode* FindBarDummy(int nKind) const;
    // The placed part a connector of the kind would go to at the pointer, or null.
    M3DOMNode* ConnectorPartUnderCursor(int nKind);
    // The tag the carried end would plug into on the part, or null when refused.
    C3DObjectTag* FindPlugTarget(M3DOMNode* pPart);
    // The carried connection's loose end at the pointer (every frame).
    void FollowCarriedEnd();
    void LayCarriedConnection();
    void HidePlugChildren();
    void PushRefusal(const char* pszText);
    static float FuseLength(const M3DOMNode* pFuse);
    void PlaceNewElement();
    // Registers a placed clone or a new fuse with the level.
    void SettlePlacedElement(M3DOMNode* pNew);
    // Fuse laying: the first click starts a fuse (one of a parts-bar stock),
    // every later one appends a point where the player clicked.
    int IsCarryingFuseDummy() const;
    M3DOMNode* PlaceFusePoint(const CVector3& vPoint);
    M3DOMNode* StartFuse(const CVector3& vPoint);
    void AddFusePoint(M3DOMNode* pFuse, const CVector3& vPoint);
    void PutFusePoint(M3DOMNode* pPoint, M3DOMNode* pFuse, const CVector3& vPoint);
    void TakeFuseFromStock(M3DOMNode* pEntry);
    // 1 when a click may lay the next point of the fuse being laid.
    int CanLayFusePoint() const;
    // Ends the fuse being laid: kept with two points or more, else deleted
    // and its fuse given back to the parts bar's stock.
    void EndFuseDrawing();
    // A parts-bar fuse entry whose stock is laid goes.
    void RemoveEmptyFuseEntry(M3DOMNode* pEntry);
    void TakeNewFuseDummy();
    // The fuse among the node's children whose cord passes the cursor, or null.
    C3DObject* NoteBehindZeppelin(C3DObjectList* pObjects, C3DObject* pHit);
    C3DObject* PickPast(C3DObjectList* pObjects, M3DOMNode* pSkipped);
    M3DOMNode* FuseUnderCursor(M3DOMNode* pNode);
    void UseUpBarEntry(M3DOMNode* pEntry);
    void AttachPlug(M3DOMNode* pPart, C3DObjectTag* pTag);
    void RemovePlug(C3DObjectTag* pTag);
    void HoldConnectionLengths();
    void ResizeZone(M3DOMNode* pZone, const CVector3& vOffset);
    static int IsWallUpright(const M3DOMNode* pWall);
    static M3DOMNode* WallEnd(M3DOMNode* pWall, int bLast);
    void ResizeWall(M3DOMNode* pWall, const CVector3& vOffset);
    void AddWallSegment(M3DOMNode* pWall, int bLast);
    void RemoveWallSegment(M3DOMNode* pWall, int bLast);
    int IsPlaceGood(int bWithinSelection);
    void ReturnSelectionToBar();
    int IsContextButtonEnabled(const M3DOMNode* pButton, const M3DOMNode* pElement) const;
    // The button's flag and its colours, bright or grey.
    // Gives the button a fresh copy of its own look, greyed when disabled.
    void ShowContextButtonEnabled(M3DOMNode* pButton, int bEnabled, int bHovered = 0);
    static void ShowRingPassUsable(CShaderPass* pPass, int bLitPass, int bHovered);
    static void ShowRingPassGreyed(CShaderPass* pPass, int nPass);
    void UpdateContextButtonHover();
    CVector3 ContextRingPlace(const CVector3& vAt) const;
    // The ring's button the node belongs to, or null.
    M3DOMNode* ContextButtonOf(M3DOMNode* pNode) const;
    // The ring's buttons for the context connection: delete and the lock.
    void OnConnectionContextButton(M3DOMNode* pButton);
    // Unplugs both ends (their plugs go) and deletes the connection.
    void DeleteConnection(CConnection* pConnection);
    void TurnSecondPart(M3DOMNode* pElement);
    void TurnWall(M3DOMNode* pWall);
    // Delete over a parts-bar entry (edit view, nothing carried): one of its stock goes.
    void DeletePartsBarEntry();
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
    void SlideBarsTo(float fY);
    void ConsiderIdleComment();
    void RunShortcuts();
    void RunShortcut(int nAction, int nArgument);
    void RunWheel();
    void StartStopByKey();
    void Pick();
    void UpdateContextTarget();
    // The bar entry (element bar's shown tab, or the parts bar on the game
    // side) whose outline holds the board point, or null.
    M3DOMNode* FindBarEntryAt(const CVector3& vCursor) const;
    void UndoBarLook(M3DOMNode* pCopy);
    void TipFlatElementBarEntries();
    void FitElementBarEntries(M3DOMNode* pBar);
    static int OutlineHolds(M3DOMNode* pEntry, const CVector3& v);
    // The ring's node or one below it.
    int IsOnContextRing(const M3DOMNode* pNode) const;
    int MustHideContextRing() const;
    void ClearContextTarget();
    // A hovered connection becomes the ring's target (not one with a locked end).
    void ChooseContextConnection(void* pConnection);
    // "fixed_cable", "fixed_belt" or "fixed_rope" by the connection's kind.
    const char* ConnectionToolTipKey(void* pConnection);
    void UpdateToolTipKey();
    void RunMouseButtons(int bFocused);
    void FollowCursorWithSelection();
    void HoldEditorKeys(int bFocused);
    void DeleteSelectionByKey(int bFocused);
    void TurnEditorSwitch(double fDt);
    void TickStartMenu(double fDt);
    void SwingNotes(double fDt);
    void FlyZeppelin(double fDt);
    void TickBoard(double fDt);
    // The run light: spins up while a run is on; stopped, comes to rest
    // facing the front.
    void TurnSignal(double fDt);
    void TickCamera();
    // The level's elements for one tick (before the physics steps).
    void StepLevelElements();
    void StepPhysics(double fStep);
    // The rubber band: started by a left press, drawn while the left button
    // drags over nothing taken, and on release every movable element inside
    // it (and every fuse whose cord enters it) goes into the selection.
    void StartRubberBand();
    void DragRubberBand();
    int IsKeyDown(int nScanCode) const;
    int IsEditView() const { return m_bLabMode && !m_bGameSide; }
    double TickLength() const;

    // What the player sees move (CTIMGameLooks.cpp): the start menu's steam
    // and flame, the professor speaking.
    void MakeStartMenuEffects();
    void RemoveStartMenuEffects();
    void SwitchStartMenuEffects();
    void AnimateProfessor(double fDt);
    int MoveMouth(double fDt);
    C3DObject* FindProfessorFace() const;
    void ResetProfessorPose();
    // The looks of the elements under a node (its children), every frame.
    void UpdateElementVisuals(M3DOMNode* pNode);
    // ... for the selection, the parts bar, the element bars and the placed elements.
    void UpdateAllElementVisuals();
    CParticleSystemEntry* SlotEffect(const C3DObjectTag* pTag) const;
    void FollowFlame(M3DOMNode* pElement);
    void GlowCandle(M3DOMNode* pCandle, const C3DObjectTag* pHeat);
    void FollowFlagCloth(M3DOMNode* pFlag);
    void EndBalloonBurst(M3DOMNode* pBalloon);
    void GlowBulb(M3DOMNode* pBulb);
    void WaveBarFlag();
    void WaveBarEntryFlag();
    void DrawBarFlag(CRenderDevice* pDevice);

    // Element interaction (CTIMGameEditing.cpp).
    void PressStartMenuMachine(M3DOMNode* pNode);
    M3DOMNode* FindSceneButton(M3DOMNode* pNode) const;
    int EnterEditor();

    // Drawing (CTIMGameDraw.cpp).
    void DrawPartsBarDigits();
    void DrawMessages();
    void DrawParticles();
    void DrawTargetLines();
    // The bolts of the electric arcs that have power.
    void DrawLightning();
    void DrawTitle();
    void DrawSelectionFrame();
    void DrawMarkers();
    void DrawMarker(M3DOMNode* pElement, const CVector3& vAt, CShader* pShader);
    C3DObject* FindMarkerSymbol() const;
    // The fuse's spline through its segments (on to the cursor while it is laid).
    void LayFuseCord(CFuse* pFuse, int bBeingLaid);
    void DrawPlacedConnection(CConnectionList* pConnections, CShader* pShader);
    // The stretch symbol's turn over the resize handle of a zone or wall
    // under the cursor (0: the cursor is on none).
    int GetStretchTurn(M3DOMNode* pElement, float* pfAngle) const;
    void DrawStretchSymbol();
    CShader* FindShader(const char* pszName) const;
    void FindDrawShaders();

    ITIMApplication* m_pApp = nullptr;
    char m_szBuildTag[16] = {};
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
    M3DOMNode* m_pLevelFloor = nullptr;
    M3DOMNode* m_pElementBarsTabs = nullptr;
    M3DOMNode* m_pContextMenu = nullptr;
    // The ring buttons' objects and the shared looks they were read with, so
    // that a button greyed once shows its full look again when enabled.
    std::vector<std::pair<const C3DObject*, CShader*>> m_ringLooks;
    M3DOMNode* m_pElementSymbol = nullptr;
    M3DOMNode* m_pButtonBoard = nullptr;
    M3DOMNode* m_pButtonsEditor = nullptr;
    M3DOMNode* m_pButtonsGame = nullptr;
    M3DOMNode* m_pOscillator = nullptr;
    M3DOMNode* m_pSignPlank = nullptr; // the gravity sign's arm (a scene without it keeps the sign still)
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
    M3DOMNode* m_pDigitStamps = nullptr;
    M3DOMNode* m_pMenuLever = nullptr;
    M3DOMNode* m_pZeppelin = nullptr;
    C3DObject* m_pBarBoard = nullptr;
    // The first object under the element symbol (found by Init).
    C3DObject* m_pMarkerSymbol = nullptr;
    // The drawing's shaders, looked up once by Init (null where the shader
    // script has none).
    struct SDrawShaders {
        CShader* pFuse = nullptr;
        CShader* pValid = nullptr;
        CShader* pInvalid = nullptr;
        CShader* pHover = nullptr;
        CShader* pTargetLine = nullptr;
        CShader* pLightning = nullptr;
        CShader* pGoal = nullptr;
        CShader* pUnlock = nullptr;
        CShader* apStretch[2] = {nullptr, nullptr};
    };
    SDrawShaders m_shaders;
    // The physics world's bodies drawn over the board (F12 in the lab).
    int m_bPhysicsDebug = 0;

    SElementReferences m_refs;

    // Effects and connections go after the level (declared before it).
    std::unique_ptr<CGameEffects> m_pEffects;
    // The cloth flags of the running level (made by the elements, stepped each tick).
    std::unique_ptr<CEffectList> m_pEffectList;
    // The element bar's flag (not a level's: it outlives every level).
    std::unique_ptr<CCloth> m_pBarFlagCloth;
    // The wind flag's cloth in its element bar, sized to the entry's look,
    // and the entry it hangs from (found again every frame, not owned).
    std::unique_ptr<CCloth> m_pBarEntryFlagCloth;
    M3DOMNode* m_pBarEntryFlag = nullptr;
    // The element bars whose entries have been fitted to their slots (the
    // bars live as long as the scene; a fitted entry stays so).
    std::set<const M3DOMNode*> m_fittedElementBars;
    // The game's contact callback in the physics world.
    std::unique_ptr<CContactRules> m_pContactRules;
    int m_bLevelDoneStored = 0;
    int m_nLevelDonePraise = 0;
    std::unique_ptr<CFuseEffectsHost> m_pFuseHost;
    std::unique_ptr<CConnectionList> m_pConnectionList;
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
    CWorldChunk* m_pRefusedChunk = nullptr;
    // An experiment read from a file while the player is asked how it joins the lab.
    std::unique_ptr<CWorldChunk> m_pPendingImport;
    int m_bImportMode = 0;
    int m_bReplay = 0;
    CWorldChunk* m_pChosenChunk = nullptr;
    int m_nLevelBackground = 0;
    int m_nScoreTotal = 0;
    // The game lab the total was earned in: another lab starts its own.
    std::string m_scoreLab;
    double m_dLevelStartTime = 0.0;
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
    const char* m_pszStartStopShown = kPlayShown;
    std::vector<SNoteRest> m_aNotes;
    std::vector<CVector3> m_aLevelCounterHome;
    int m_bInitialised = 0;
    // Game flow.
    ITIMDialogs* m_pDialogs = nullptr;
    int m_nInputBoxKind = kInputSaveAs;
    int m_bIntroSuppressed = 0;
    int m_bDescriptionSuppressed = 0;
    int m_bSpeechOpen = 0;
    // Element bar.
    std::unordered_map<M3DOMNode*, float> m_buttonRest;
    int m_nShownGravity = -1;
    // Editor.
    ILevelConnections* m_pConnections = nullptr;
    M3DOMNode* m_pSource = nullptr;
    std::set<int> m_heldKeys;
    CVector3 m_vLastValid;
    CVector3 m_vDragStartCursor;
    CVector3 m_vDragStartPos;
    CVector3 m_vZoneStartScale;
    CVector3 m_vZoneStartPos;
    int m_nZoneHandle = 0;
    int m_nWallHandle = 0;
    int m_nWallStartCount = 0;
    int m_nWallAdded = 0;
    int m_bSelectionValid = 1;
    std::string m_toolTipExtra;
    SCarriedEnd m_carried;
    CEditorUndo m_undo;

    // Per-frame state (CTIMGameFrame.cpp).
    CShortcutKeys m_shortcuts;
    CMouseButtons m_buttons;
    CCameraZoom m_zoom;
    SFrameState m_frame;
};

#pragma once
// The experiment being played or edited. Its contents live in the live scene
// as three nodes: "level", the root of everything that belongs to the
// experiment, and below it "level_elements" (the placed elements) and
// "level_bar" (the entries of the parts bar). The level turns this tree into
// a level record, the payload of a lab chunk, and back. The same record is
// used for the lab file and for the snapshots that start and stop a run.
//
// Level record (integers 32-bit little-endian):
//   T            size of the compressed scene text in bytes
//   T bytes      LZW code stream of the "level" node's scene text written at
//                depth 0, with its terminating zero
//   L            size of the link records in bytes, a multiple of 20
//   L bytes      link records, 20 bytes each: i32 object number, i32 tag
//                index in that object's tag table, i32 object number of the
//                linked tag's object, i32 its tag index, f32 player-made flag
//                of the connection between them (1.0 or 0.0); every link is
//                recorded from both sides
//   D            description length + 1
//   D or 2D      the description with its zero: D bytes, or D UTF-16LE units
//                when the chunk's text mode is wide
//   4            time value
//   4            gravity mode (index into the gravity table)
// Object numbers are the "ID" values of the placed objects in the scene text.
//
// Restoring never trusts a record: every length is checked against what is
// there, the text is read into a detached node and swapped in only when the
// whole record is sound, so a bad record leaves the old level as it was. A
// record is sound when its lengths fit, its gravity mode is in the table, and
// its text expands to "level" at the top with "level_elements" and
// "level_bar" as its children and defines no templates. Within a sound
// record, link records that name no tag of a placed element (or join tags of
// different kinds), target indices (CONNECTED_TO) outside the placed
// elements and plug values that name no power tag are skipped and logged;
// the link count is the number of link ends actually made. The per-kind
// rules tolerate missing children, objects and tags, logging once per kind.
//
// The level reaches the game only through ILevelHost, and the running
// simulation's services (physics world, effects, clock, looping sounds)
// through ISimulationHost; it owns the helper objects it makes for its
// elements (CElementHelpers). The element rules per kind live in
// simulation/elements; the set-up, the physics, the run's start and stop and
// the parts bar are CElementSetup, CElementPhysics, CSimulationRun and
// CPartsBar, which the level's operations below hand on to.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/CStr.h"
#include "core/CVector3.h"
#include "simulation/CElementHelpers.h"
#include "simulation/CElementSounds.h"
#include "simulation/CElementStep.h"
#include "simulation/CLevelGoals.h"
#include "simulation/CPropagation.h"
#include "simulation/CWorldChunk.h"

class C3DObject;
class CAffectorCollide;
class CElementPhysics;
class CFrustum;
class CPhysBody;
class ISimulationHost;
class CFuse;
class CLogFile;
class ILevelConnections;
class ILevelHost;
class M3DOM;
class M3DOMNode;
class M3DOMScene;
struct C3DObjectTag;

class CTIMLevel {
public:
    static constexpr int kExperimentNameSize = 128;
    static constexpr uint32_t kNewTimeValue = 100;
    // Largest time value a record may set (seconds): a larger one is held
    // to it on restore, so that the counter, the time copy and the bonus stay
    // in range.
    static constexpr uint32_t kMaxTimeValue = 99999;
    static constexpr int kLinkRecordSize = 20;
    static constexpr int kPartsBonusPerPart = 50;
    static constexpr int kGravityModeCount = 3;
    // Where the parts bar sits relative to the level (z unchanged).
    static constexpr float kBarX = 4.0f;
    static constexpr float kBarY = 2.2f;
    // Steps that let ropes and cables settle after the connections are rebuilt.
    static constexpr int kSettleSteps = 100;
    static constexpr float kSettleStep = 0.01f;
    // Start distance of the snap-tag search: nothing found.
    static constexpr float kNoSnap = 99999.0f;
    // Object class value that the selection's overlap test leaves out.
    static constexpr float kOverlapExcludedClass = 3.0f;

    // Names of the level's nodes and of the elements the rules know by name.
    static constexpr const char* kLevelName = "level";
    static constexpr const char* kElementsName = "level_elements";
    static constexpr const char* kBarName = "level_bar";
    static constexpr const char* kBarBoardName = "to_level_bar_board";
    static constexpr const char* kFuseName = "tmo_fuze";
    static constexpr const char* kPlugName = "tmo_power_plug";
    // The VALF a stored plug carries when it sits on no power tag.
    static constexpr float kUnpluggedValue = -1.0f;
    static constexpr const char* kArrowName = "tmo_arrow";

    // Tag kind codes the level's rules use.
    enum {
        kTagPipe = 1,
        kTagLight = 2,
        kTagHeat = 3,
        kTagWind = 4,
        kTagGear = 5,
        kTagMagnetic = 11,
        kTagRope = 253,
        kTagPower = 254,
        kTagWheel = 255
    };

    // What CutConnection cut (each 0 or 1).
    struct SCutFlags {
        int bBelt = 0;
        int bCable = 0;
        int bRope = 0;
    };
    // What CutAllConnections cut, per kind.
    struct SCutCounts {
        int nBelts = 0;
        int nCables = 0;
        int nRopes = 0;
    };
    // The result of the snap-tag search: the dragged element's tag and the
    // free tag of another placed element nearest to it.
    struct SSnap {
        float fDistance = kNoSnap;
        C3DObjectTag* pTag = nullptr; // of the dragged element
        C3DObject* pObject = nullptr;
        M3DOMNode* pElement = nullptr;
        C3DObjectTag* pOtherTag = nullptr; // of the placed element it snaps to
        C3DObject* pOtherObject = nullptr;
        M3DOMNode* pOtherElement = nullptr;
    };

    // The host is not owned and must outlive the level.
    explicit CTIMLevel(ILevelHost* pHost);
    // Clears the level (its nodes stay in the scene, empty) and frees the
    // helper objects; the model manager must still exist. Writing the lab
    // back first is the game's business.
    virtual ~CTIMLevel();
    CTIMLevel(const CTIMLevel&) = delete;
    CTIMLevel& operator=(const CTIMLevel&) = delete;

    // The game hands over the three nodes after it has loaded the element
    // scene. The level's parent (where a restored "level" goes) is the level
    // node's parent; SetLevelParent sets it when there is no level yet.
    void SetNodes(M3DOMNode* pLevel, M3DOMNode* pElements, M3DOMNode* pBar);
    void SetLevelParent(M3DOMNode* pParent) { m_pLevelParent = pParent; }

    // --- Level record ---------------------------------------------------------
    // Writes the level record into the chunk from position 0 (the description
    // wide or narrow by the chunk's text mode). Answers the chunk's position
    // after writing, or 0 when the text could not be written.
    int Store(CWorldChunk* pChunk);
    // Rebuilds the level from the chunk's record. Answers the number of node
    // blocks read, or 0 when the record is no sound level record; then the
    // level is exactly as it was before.
    int Restore(CWorldChunk* pChunk);
    // Stops all sounds and restores from the chunk; on success makes it the
    // lab's current one, takes its name, clears the changed flag and has the
    // game record the load time. On failure the level and the current chunk
    // stay as they were. Answers the restore's result.
    int LoadCurrent(CWorldChunk* pChunk);
    // Stores the level into the lab's current chunk (a new one named after
    // the experiment when there is none) and writes the lab file, telling the
    // player either way. In game mode the level is first restored from the
    // level-start chunk, so that the lab keeps the experiment as loaded.
    // Answers the store's result when the lab was written, else 0; the change
    // flags are cleared only when it was written.
    int SaveLab();
    // An empty new experiment: the level cleared, name "new_experiment" (its
    // text), no current chunk, time value 100, gravity mode 0, no parts bonus,
    // not changed but edited, no description.
    void NewExperiment();

    // --- Contents ---------------------------------------------------------------
    // Drops the selection, cuts every connection of the placed elements and
    // deletes all placed elements and bar entries; link count 0.
    void Clear();
    // Moves the game's selection back under the placed elements and links the
    // touching tags of the placed elements (added to the link count).
    void DropSelection();
    // Cuts the connection at a tag: the tag's connection's first tag and its
    // partner are unlinked, a power cable's plugs are deleted, the connection
    // is removed. Without a partner nothing is cut (all flags 0).
    SCutFlags CutConnection(C3DObjectTag* pTag);
    // Cuts every connection of the node's elements and of their children.
    SCutCounts CutAllConnections(M3DOMNode* pNode);
    // Deletes every element of a list node with everything attached.
    void DeleteAllElements(M3DOMNode* pList);
    // Deletes one element with everything attached and its subtree.
    void DeleteElement(M3DOMNode* pElement);
    // Makes a connection for every linked connection tag (belt, cable, rope)
    // that has none yet and lets them settle. Answers the number made.
    int RebuildConnections();
    // Every "tmo_power_plug" of the placed elements gets attached to the power
    // tag whose index (among the placed elements' power tags) is its VALF;
    // kUnpluggedValue marks a plug on no cable.
    void LinkSocketNodes();

    // --- Editor support ------------------------------------------------------------
    // The free pipe or gear tag of another placed element with TAGSNAP nearest
    // to any tag of the dragged element (or its descendants).
    SSnap FindSnapTag(M3DOMNode* pDragged);
    // Rubber band: every element with a visible object inside the frustum in
    // the node's subtree goes under the target (unless FIXED, below a node of
    // BKS 6, or already there). Answers the number moved.
    int SelectInFrustum(M3DOMNode* pNode, const CFrustum& frustum, M3DOMNode* pTarget);
    // Every fuse that is not FIXED with a cord sample strictly inside the
    // rectangle of the two corners (x and y) goes under the target. Answers
    // the number moved.
    int SelectFusesInRect(const CVector3& vCornerA, const CVector3& vCornerB, M3DOMNode* pTarget);
    // 1 when two different nodes of the selection overlap.
    int SelectionOverlaps() const;

    // --- Fuses and connections (the rules live in CFuse and the connection list) ---
    // Lights a fuse element's cord near the point (CFuse::IgniteNear; a fuse
    // as the source lights only closer). 1 when a sample was near.
    int IgniteFuseAt(M3DOMNode* pFuse, M3DOMNode* pSource, const CVector3& vPoint);
    // Lights a fuse element's cord at a fraction (CFuse::IgniteAtFraction).
    int IgniteFuseAtFraction(M3DOMNode* pFuse, float fFraction, const CVector3& vPoint);
    // The first child fuse of the node, not FIXED, whose cord passes within
    // CFuse::kPickDistance of the point; null when none does.
    M3DOMNode* FindFuseAt(M3DOMNode* pNode, const CVector3& vPoint);
    // 1 when the cord of every fuse among the node's children lies within the
    // level area (x -4.56..2.94, y -2.22..3.4); 0 as soon as one does not.
    int FusesInLevelArea(M3DOMNode* pNode);
    // The x-y bounds of a fuse element's cord (CFuse::GetBounds); 0 for an
    // element without a cord.
    int GetFuseBounds(M3DOMNode* pFuse, CVector3* pMin, CVector3* pMax);
    // The connection whose path the point picks (the connection list's
    // answer), or null.
    void* FindConnectionAt(const CVector3& vPoint);

    // --- Parts bar (counting) ----------------------------------------------------------
    // Removes an entry's last object when it is the bar board.
    static void RemoveBarBoard(M3DOMNode* pEntry);
    // Sum of COUNT over the node's children whose name equals the text (or
    // contains it, with bSubstring); all children for a null text.
    static int CountByName(const M3DOMNode* pNode, const char* pszName, int bSubstring);
    // The same over the placed elements and the bar, plus the selection while
    // it was taken from the placed elements.
    int CountAllByName(const char* pszName, int bSubstring);
    // Every part placed or left in the bar except arrows.
    int CountPlacedParts();
    // 50 x the sum of COUNT over the bar entries.
    int ComputePartsBonus() const;

    // --- Element set-up (CElementSetup) ---------------------------------------------------
    // Sets up every child element of a node (placed elements or bar): the
    // per-kind helper objects, then every wheel, power and rope tag under the
    // node gets value 0 (a restore thus starts every placed one at 0).
    void SetupElements(M3DOMNode* pNode);
    // Sets up one element, as SetupElements does its children: the
    // connection values of the other elements (between runs the locks of the
    // level's own connections) stay.
    void SetupElement(M3DOMNode* pElement);
    // Counts the goals, prepares the placed elements for a run and has the
    // game build the physics (ISimulationHost::BuildPhysics).
    void PrepareSimulation();
    // Adds a wind maker's affector to the flame of every placed candle.
    void AddFlameAffectors(CAffectorCollide* pAffector);

    // --- Physics of a run (CElementPhysics) -------------------------------------------------
    // The simulation's services; without them no run starts. Not owned.
    void SetSimulationHost(ISimulationHost* pHost) { m_pSimulationHost = pHost; }
    ISimulationHost* GetSimulationHost() const { return m_pSimulationHost; }
    CElementPhysics& GetElementPhysics() { return *m_pElementPhysics; }
    // The level's half of the game's physics build: empties the world, makes
    // static bodies of the board objects given, builds the elements, sets
    // the gravity of the level's mode, records that mode as in force and
    // gives every rope between two bodies its chain.
    void BuildPhysicsWorld(const std::vector<C3DObject*>& aBoardObjects);
    // Bodies, joints and force fields of every placed element by its kind.
    void CreateElementPhysics();
    // A body for every physics object of the element (and of its parts
    // unless bOwnOnly); answers the element's last body.
    CPhysBody* CreateBodies(M3DOMNode* pElement, int bOwnOnly);
    // After every physics step: poses copied back, pose-driven rules.
    void SyncElements();

    // --- Start and stop (CSimulationRun) -------------------------------------------------------
    // Starts a run (store, rebuild, prepare, build) or stops it (rebuild from
    // the run snapshot). Answers 1 when the running flag flipped; a start that
    // cannot store or rebuild the level leaves it in editing and tells the
    // player.
    int ToggleSimulation();
    void SyncFlames();
    // The same for one element (a candle or burner switched by hand).
    void SyncFlame(M3DOMNode* pElement);
    void LockElements();
    void HideGoalZones();
    void HideStartMarkers();

    // --- Goals ---------------------------------------------------------------------------------
    // Elements with a GOAL plus elements with a target; clears every reached flag.
    int CountGoals();
    // Marks a goal of the element reached (its target goal with bTarget);
    // the last open goal solves the level (or any call with bForce). Answers
    // 1 when this call marked a new goal.
    int OnGoalReached(M3DOMNode* pElement, int bTarget = 0, int bForce = 0);
    // The goal zones that the part overlaps are reached, and the element's
    // target goal when its target is a goal zone the part overlaps.
    void CheckZoneGoals(M3DOMNode* pElement, M3DOMNode* pPart);

    // --- Cutting along a segment (scissors, crossbow bolt) ---------------------------------------
    // Burns through the first fuse spot near the segment, at most one per
    // fuse; answers the number of fuses cut.
    int CutFusesAlong(const CVector3& vFrom, const CVector3& vTo);
    // Cuts every rope and power cable whose path the segment crosses; answers
    // the number cut.
    int CutConnectionsAlong(const CVector3& vFrom, const CVector3& vTo);

    // --- Parts bar and background (CPartsBar) -----------------------------------------------------
    // Merges, rebuilds, sorts and lays out the parts bar.
    void ArrangeLevelBar();
    // Only the positions and bar boards of the entries (a store takes the
    // boards off; a level that stays on show after one needs them back).
    void LayOutLevelBar();
    // A copy of the element into the bar (COUNT 1); the bar is arranged.
    int ReturnToBar(M3DOMNode* pElement);
    void UpdateConnectorDummies(int nBelts, int nCables, int nRopes);
    // Returns the player's work to the bar; answers the elements and
    // connections returned.
    int ResetToBar();
    // The background by index 0..13; the next one of the cycle. 0 when nothing changed.
    int SetBackground(int nIndex);
    int NextBackground();

    // Logs a line the first time its key comes up.
    void WarnOnce(const std::string& key, const char* pszLine) const { LogOnce(key, pszLine); }

    // --- Fields ---------------------------------------------------------------------------
    ILevelHost* GetHost() const { return m_pHost; }
    int IsUnicode() const { return m_bUnicode; }
    void SetUnicode(int bUnicode) { m_bUnicode = bUnicode ? 1 : 0; }
    M3DOMNode* GetLevelNode() const { return m_pLevel; }
    M3DOMNode* GetElements() const { return m_pElements; }
    M3DOMNode* GetBar() const { return m_pBar; }
    M3DOMNode* GetLevelParent() const { return m_pLevelParent; }
    int GetLinkCount() const { return m_nLinkCount; }
    // The editor links and unlinks tags itself: +2 per link made, -2 per link cut.
    void ChangeLinkCount(int nDelta) { m_nLinkCount += nDelta; }
    int IsRunning() const { return m_bRunning; }
    void SetRunning(int bRunning) { m_bRunning = bRunning ? 1 : 0; }
    const char* GetExperimentName() const { return m_szExperimentName; }
    // Held to 127 characters.
    void SetExperimentName(const char* pszName);
    CWorldChunk* GetRunSnapshot() { return &m_runSnapshot; }
    CWorldChunk* GetSolutionSnapshot() { return &m_solutionSnapshot; }
    CWorldChunk* GetLevelStartChunk() { return &m_levelStartChunk; }
    const CStr& GetDescription() const { return m_description; }
    void SetDescription(const char* pszText) { m_description = pszText ? pszText : ""; }
    double GetTimeCounter() const { return m_dTimeCounter; }
    void SetTimeCounter(double dSeconds) { m_dTimeCounter = dSeconds; }
    uint32_t GetTimeValue() const { return m_nTimeValue; }
    void SetTimeValue(uint32_t nValue) { m_nTimeValue = nValue; }
    uint32_t GetGravityMode() const { return m_nGravityMode; }
    // Modes outside the table are refused (0).
    int SetGravityMode(uint32_t nMode);
    uint32_t GetGravityInForce() const { return m_nGravityInForce; }
    void SetGravityInForce(uint32_t nMode) { m_nGravityInForce = nMode < kGravityModeCount ? nMode : 0; }
    // The y component of the world gravity of a mode (mode 0 for one outside the table).
    static float GetGravity(uint32_t nMode);
    int GetPartsBonus() const { return m_nPartsBonus; }
    void SetPartsBonus(int nBonus) { m_nPartsBonus = nBonus; }
    int GetTimeCopy() const { return m_nTimeCopy; }
    void SetTimeCopy(int nValue) { m_nTimeCopy = nValue; }
    int IsSolved() const { return m_bSolved; }
    void SetSolved(int bSolved) { m_bSolved = bSolved ? 1 : 0; }
    int GetSolveCount() const { return m_nSolveCount; }
    void SetSolveCount(int nCount) { m_nSolveCount = nCount; }
    int IsChanged() const { return m_bChanged; }
    void SetChanged(int bChanged) { m_bChanged = bChanged ? 1 : 0; }
    int IsEdited() const { return m_bEdited; }
    void SetEdited(int bEdited) { m_bEdited = bEdited ? 1 : 0; }
    // Goal bookkeeping kept with the level (the goal logic writes them).
    int GetGoalCount() const { return m_nGoalCount; }
    void SetGoalCount(int nCount) { m_nGoalCount = nCount; }
    int GetReachedCount() const { return m_nReachedCount; }
    void SetReachedCount(int nCount) { m_nReachedCount = nCount; }
    double GetSolvedTime() const { return m_dSolvedTime; }
    void SetSolvedTime(double dTime) { m_dSolvedTime = dTime; }
    // The solution switch's flag: 1 while the experiment's stored solution is
    // on the board (the switch then offers the player's own, "Own_solution"),
    // 0 while the player's own solution is (the switch offers "Spoiler").
    int IsOwnSolution() const { return m_bOwnSolution; }
    void SetOwnSolution(int bOwn) { m_bOwnSolution = bOwn ? 1 : 0; }
    // The helper objects made for the elements (cones, attachments, fuses).
    CElementHelpers& GetHelpers() { return m_helpers; }
    // The fuse object of a fuse element, or null.
    CFuse* GetFuse(const M3DOMNode* pElement) const;
    // A new fuse object for a fuse element (its old one goes), its cord laid
    // through the element's points; null for any other element. A fuse laid
    // in the editor gets its own at its first point, so that its cord is
    // drawn while it is laid.
    CFuse* MakeFuse(M3DOMNode* pElement);

    // --- Goals (CLevelGoals) -----------------------------------------------------------
    // The goal logic behind CountGoals, OnGoalReached and CheckZoneGoals.
    CLevelGoals& GetGoals() { return m_goals; }
    // The walks of power, steam and rotation.
    CPropagation& GetPropagation() { return m_propagation; }
    // The element behaviour of one tick (both passes while a run is on) and
    // the actions the kinds share.
    void StepElements() { m_stepper.Step(); }
    // Once per frame: the level-done dialog two seconds after the solve, the
    // parts bonus, and the effects that follow their elements.
    void UpdateElementEffects() { m_stepper.UpdateEffects(); }
    CElementStep& GetStepper() { return m_stepper; }
    // Heat at a point (a burning fuse's front; see CElementStep::HeatAtPoint).
    void HeatAtPoint(const CVector3& vPoint, float fStrength, M3DOMNode* pSource);
    // The element rules' sound effects.
    CElementSounds& GetSounds() { return m_sounds; }
    // Logs a line about an element's data once per element name and text
    // (a tag, child, object or sound that the data names but that is missing).
    void WarnOnce(const M3DOMNode* pElement, const char* pszWhat) const;

private:
    // The parts of a record, read and checked before anything changes.
    struct SLinkRecord {
        int32_t nObject;
        int32_t nTag;
        int32_t nOtherObject;
        int32_t nOtherTag;
        float fPlayerMade;
    };
    struct SRecord {
        std::vector<uint8_t> stream;
        std::vector<SLinkRecord> links;
        std::string description;
        uint32_t nTimeValue = 0;
        uint32_t nGravityMode = 0;
    };

    M3DOM* Manager() const;
    M3DOMScene* Scene() const;
    CLogFile* Log() const;
    void LogLine(const char* pszFormat, ...) const;
    // Logs a line the first time its key comes up.
    void LogOnce(const std::string& key, const char* pszLine) const;
    static std::string FormatText(const char* pszFormat, ...);
    ILevelConnections* Connections() const;

    // Storing.
    void NumberLinkedObjects();
    void RecordPlugIndices();
    int IsPlugOfTag(const M3DOMNode* pPlug, const C3DObjectTag* pTag) const;
    void RecordTargets();
    int AppendText(CWorldChunk* pChunk);
    void AppendLinks(std::vector<uint8_t>* pOut) const;
    void BuildLinkRecord(C3DObject* pObject, C3DObjectTag* pTag, std::vector<uint8_t>* pOut) const;
    void AppendDescription(int bWide, std::vector<uint8_t>* pOut) const;

    // Restoring.
    // Each part checked against what the chunk holds; 0 (logged) when one does not fit.
    int ReadRecord(CWorldChunk* pChunk, SRecord* pRecord) const;
    int ReadStream(CWorldChunk* pChunk, SRecord* pRecord) const;
    int ReadLinks(CWorldChunk* pChunk, SRecord* pRecord) const;
    int ReadDescription(CWorldChunk* pChunk, SRecord* pRecord) const;
    int ExpandText(const SRecord& record, std::string* pText) const;
    // The text read under a new node that is linked nowhere; null (logged)
    // when it yields no block or the read failed.
    M3DOMNode* ParseDetached(const std::string& text, int* pnBlocks);
    int FindLevelNodes(M3DOMNode* pHolder, M3DOMNode** ppLevel, M3DOMNode** ppElements,
                       M3DOMNode** ppBar) const;
    void SwapInLevel(M3DOMNode* pLevel, M3DOMNode* pElements, M3DOMNode* pBar);
    void BuildRestoredLevel(const SRecord& record);
    void PlaceBar();
    void ResetDirectionDrives();
    void RelinkTags(const std::vector<SLinkRecord>& links);
    C3DObjectTag* FindLinkTag(const std::unordered_map<int, C3DObject*>& objects, int32_t nObject,
                              int32_t nTag) const;
    int CountLinkedTags() const;
    void LinkTargets();
    void MakeFuses();
    // The fuse object of a fuse element with its cord laid through the
    // element's points where they are now (the element may have been moved
    // since the cord was last laid), or null.
    CFuse* CurrentCord(M3DOMNode* pElement);
    void TakeRecordValues(const SRecord& record);

    // Saving.
    int ReportSaveFailure();

    // Deleting.
    void ForgetTargetsOf(const M3DOMNode* pElement);
    void DeleteTagAttachments(M3DOMNode* pElement);
    void DeleteKindAttachments(M3DOMNode* pElement);
    void DeleteWindAttachment(C3DObjectTag* pWind);
    void CutElementConnections(M3DOMNode* pElement);
    void DeleteKindParticles(M3DOMNode* pElement);
    // A named tag or the n-th tag of a kind of an element; a missing one is
    // logged once per element kind.
    C3DObjectTag* FindNamedTag(M3DOMNode* pElement, const char* pszName);
    C3DObjectTag* FindKindTag(M3DOMNode* pElement, int nCode, int n);
    // Frees the particle entries a tag's slots hold and clears those slots.
    void DeleteSlotParticles(C3DObjectTag* pTag);
    // Frees the helper a slot refers to (when the level owns it) and clears the slot.
    void DeleteSlotObject(void** ppSlot);
    // 1 when the entry was in the particle list and is freed now.
    int DeleteParticleEntry(void* pEntry);
    void DeletePlug(M3DOMNode* pPlug);
    C3DObjectTag* ConnectionStart(C3DObjectTag* pTag) const;
    // Marks a node as being worked through for the length of a scope.
    class CBusy {
    public:
        CBusy(std::vector<M3DOMNode*>* pBusy, M3DOMNode* pNode) : m_pBusy(pBusy) { pBusy->push_back(pNode); }
        ~CBusy() { m_pBusy->pop_back(); }
        CBusy(const CBusy&) = delete;
        CBusy& operator=(const CBusy&) = delete;

    private:
        std::vector<M3DOMNode*>* m_pBusy;
    };
    void FreeElement(M3DOMNode* pElement);

    // Connections and selection.
    int MakeConnection(C3DObjectTag* pTag);
    static void CollectInFrustum(M3DOMNode* pNode, const CFrustum& frustum,
                                 std::vector<C3DObject*>* pObjects);

    ILevelHost* m_pHost = nullptr;
    int m_bUnicode = 0;
    M3DOMNode* m_pLevel = nullptr;
    M3DOMNode* m_pElements = nullptr;
    M3DOMNode* m_pBar = nullptr;
    M3DOMNode* m_pLevelParent = nullptr;
    int m_nLinkCount = 0;
    int m_bRunning = 0;
    char m_szExperimentName[kExperimentNameSize] = {};
    CWorldChunk m_runSnapshot;
    CWorldChunk m_solutionSnapshot;
    CWorldChunk m_levelStartChunk;
    CStr m_description;
    double m_dTimeCounter = 0.0;
    uint32_t m_nTimeValue = kNewTimeValue;
    uint32_t m_nGravityMode = 0;
    uint32_t m_nGravityInForce = 0;
    int m_nPartsBonus = 0;
    int m_nTimeCopy = 0;
    int m_bSolved = 0;
    int m_nSolveCount = 0;
    int m_bChanged = 0;
    int m_bEdited = 0;
    int m_nGoalCount = 0;
    int m_nReachedCount = 0;
    double m_dSolvedTime = 0.0;
    int m_bOwnSolution = 0;
    CElementHelpers m_helpers;
    CLevelGoals m_goals{this};
    CElementSounds m_sounds{this};
    CPropagation m_propagation{this};
    CElementStep m_stepper{this};
    ISimulationHost* m_pSimulationHost = nullptr;
    std::unique_ptr<CElementPhysics> m_pElementPhysics;
    std::vector<M3DOMNode*> m_busy;                   // nodes the level is working through (see DeletePlug)
    mutable std::unordered_set<std::string> m_warned; // keys of the lines logged once
};

#pragma once
// The narrow interface through which the level (and the element simulation)
// reaches the game logic that owns it. The level lives in the simulation
// layer and never includes the game's headers; the game logic implements
// this interface and hands it to the level at construction. Tests give the
// level a small fake.
//
// Everything the level asks of the game goes through here: the mode, player
// notices and sounds, the lab container's current experiment and its file,
// the selection and the game's element references, the counters the level
// updates, and the services the game owns (model manager, connection list,
// effect list). The level's own Unicode flag is no part of this interface:
// the game sets it on the level (CTIMLevel::SetUnicode) when it reads a lab.
class CGameEffects;
class CShader;
class CSoundHandler;
class CWorldChunk;
class ILevelConnections;
class M3DOM;
class M3DOMNode;

class ILevelHost {
public:
    virtual ~ILevelHost() = default;

    // --- Mode --------------------------------------------------------------
    // 1 in game mode (level play, or the game side of the lab), 0 in the lab
    // editor.
    virtual int IsGameMode() const = 0;

    // --- Player notices and sounds ------------------------------------------
    // The string-table text of a key; the key itself when the table has none.
    // Never null.
    virtual const char* LookupString(const char* pszKey) = 0;
    // Pushes a text as it stands to the timed message list.
    virtual void PushMessage(const char* pszText) = 0;
    // Pushes the string-table text of a key to the timed message list.
    virtual void PushNotice(const char* pszKey) = 0;
    // Plays a one-shot sound effect of the game's sound-effect handler by name.
    virtual void PlaySound(const char* pszName) = 0;
    // Stops every sound effect (streamed music goes on).
    virtual void StopAllSounds() = 0;
    // The next frame reuses the previous time step (a long load follows).
    virtual void SkipFrameTime() = 0;
    // The level was solved: the game shows the level-done notice (its dialog
    // or, in the lab editor, the "task_solved" text).
    virtual void OnLevelDone() = 0;

    // --- Lab container ---------------------------------------------------------
    // The experiment being played or edited, or null.
    virtual CWorldChunk* GetCurrentChunk() = 0;
    virtual void SetCurrentChunk(CWorldChunk* pChunk) = 0;
    // A new experiment of that name appended to the lab; it becomes current.
    virtual CWorldChunk* AddChunk(const char* pszName) = 0;
    // Writes the lab file of the current lab; 0 when the write failed.
    virtual int WriteLabFile() = 0;

    // --- Selection and element references ---------------------------------------
    // The group node holding the selected elements (may be null).
    virtual M3DOMNode* GetSelection() = 0;
    // The node the selection was taken from (the placed elements, the parts
    // bar, or null).
    virtual M3DOMNode* GetSelectionSource() = 0;
    // The group of the lab editor's element bars, one child per bar and the
    // offered elements below each (null when the game has none).
    virtual M3DOMNode* GetElementBars() const { return nullptr; }
    // Forgets the game's pointers at elements of the level (the element under
    // the pointer, the selection's source and the like): the level was rebuilt.
    virtual void ForgetElementReferences() = 0;

    // --- Counters -------------------------------------------------------------------
    // The number of parts placed and left in the bar, shown by the game.
    virtual void SetPlacedPartsCount(int nCount) = 0;
    // An experiment was loaded now: the game records the time.
    virtual void RecordLoadTime() = 0;
    // A new experiment was made: the game resets its per-experiment counter.
    virtual void ResetExperimentCounter() = 0;

    // --- Services owned by the game --------------------------------------------------
    virtual M3DOM* GetModelManager() = 0;
    // The game's connection list (may be null: then no connection is made).
    virtual ILevelConnections* GetConnections() = 0;
    // Takes an effect (a cloth flag) out of the game's effect list and deletes
    // it; a pointer the list does not hold is ignored.
    virtual void RemoveEffect(void* pEffect) = 0;
    // The shader that fuse cords are drawn with (may be null).
    virtual CShader* GetFuseShader() = 0;

    // --- Goals and solving ----------------------------------------------------------
    // What the goal logic (CLevelGoals) asks of the game. Each has a default
    // that stands for a game without a level-play side, so that hosts which
    // never solve a level need not implement them.
    // 1 while the player plays a level of the game's own lab (level-play
    // mode); 0 in the lab editor and on the lab's game side.
    virtual int IsLevelMode() const { return 0; }
    // 1 while the game shows a certificate (the level-done dialog waits).
    virtual int IsCertificateShown() const { return 0; }
    // 1 while the level-done dialog is shown.
    virtual int IsLevelDoneShown() const { return 0; }
    // Prepares the level-done dialog: what its solution switch offers (with
    // bStoredShown set the stored solution is on the board and the switch
    // offers the player's own; else it offers the spoiler), the praise 0..2
    // and the focus on its first button. OnLevelDone shows it later.
    virtual void PrepareLevelDone(int /*bStoredShown*/, int /*nPraise*/) {}
    // 1 while the experiment's task text is open over the board: the time
    // bonus does not run down while the player is still reading.
    virtual int IsTaskTextShown() const { return 0; }
    // Adds points to the player's score.
    virtual void AddScore(int /*nPoints*/) {}
    // Plays the spoken comment on a result, 0 (best) .. 4; answers its channel.
    virtual int PlayResultComment(int /*nRating*/) { return -1; }
    // The current experiment was solved for the first time in this visit:
    // the lab's stored score is raised to the game's score when lower, a
    // certificate is allowed only when the experiment was not yet passed,
    // and the experiment is marked passed in the lab.
    virtual void MarkExperimentPassed() {}

    // --- Element behaviour ------------------------------------------------------------
    // The game's sound-effect handler (null: one-shot sounds go to PlaySound,
    // looping ones are not played).
    virtual CSoundHandler* GetSoundEffects() { return nullptr; }
    // Switches an element on or off as the player's click does (its state,
    // emitters, lamp and drive), for the rules that switch elements.
    virtual void ToggleElement(M3DOMNode* /*pElement*/) {}
    // The game's particle-effect factories (null: the rules make no new effects).
    virtual CGameEffects* GetGameEffects() { return nullptr; }
};

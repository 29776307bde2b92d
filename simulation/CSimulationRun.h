#pragma once
// Starting and stopping a run of the level. Starting must not change the
// experiment: the level stores itself into the run snapshot (and, until it
// has been solved, into the solution snapshot), rebuilds itself from that
// snapshot (every element from its template with exactly the stored state),
// links touching tags, prepares the elements and has the game build the
// physics. Stopping empties the physics world and rebuilds the level from
// the same snapshot, which throws away everything the run changed.
//
// A run starts only when the level could be stored and rebuilt: otherwise
// the level stays in editing, as it was, and the player is told
// ("simulation_not_started").
class CTIMLevel;
class M3DOMNode;

class CSimulationRun {
public:
    static constexpr const char* kNotStartedKey = "simulation_not_started";
    // Kind codes hidden while a run is on.
    static constexpr int kGoalZoneKind = 8;
    static constexpr int kMarkerKind = 9;

    explicit CSimulationRun(CTIMLevel& level) : m_level(level) {}

    // Starts a run when none runs, else stops it; in game mode the goal zones
    // are hidden afterwards. Answers 1 when the running flag flipped.
    int Toggle();
    // Flame elements burn by their state; every other placed element loses
    // its particle effects.
    void SyncFlames();
    // One flame element's Heat-tag emitter emits by its state.
    void SyncFlame(M3DOMNode* pElement);
    // Every placed element that is not UNLOCKED becomes FIXED with the value 1
    // on its linked connection tags; the player's own connections get 0 on
    // both tags.
    void LockElements();
    void HideGoalZones();
    void HideStartMarkers();

private:
    int Start();
    void Stop();
    int Refuse(const char* pszWhy);
    void HideKind(int nKind);
    void DropEffects(M3DOMNode* pElement);

    CTIMLevel& m_level;
};

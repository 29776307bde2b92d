#pragma once
// What the level needs of the game's connection list (drive belts, power
// cables and ropes between two tags). The game owns the list and hands it to
// the level through its host (ILevelHost::GetConnections); the connection
// list of the simulation implements this interface.
//
// A connection is an opaque handle here, the same pointer that both of its
// tags keep in C3DObjectTag::pConnection. The list owns its connections:
// RemoveConnection cuts one (both of its tags forget it) and deletes it (with
// its path and its simulation object).
class CVector3;
struct C3DObjectTag;

class ILevelConnections {
public:
    virtual ~ILevelConnections() = default;

    // A new connection from tag A to tag B (both linked to each other), drawn
    // with the named shader ("drive_belt", "power_cable" or "rope"); its kind
    // is tag A's kind code. A power cable gets its hanging rope here.
    // Answers the handle, or null when none could be made.
    virtual void* AddConnection(C3DObjectTag* pTagA, C3DObjectTag* pTagB, const char* pszShader) = 0;
    // The connection's player-made flag (1: made by the player, returned to
    // the bar on a reset; 0: part of the experiment).
    virtual void SetPlayerMade(void* pConnection, int bPlayerMade) = 0;
    virtual int IsPlayerMade(const void* pConnection) const = 0;
    // The tag where the connection starts (tag A).
    virtual C3DObjectTag* GetFirstTag(const void* pConnection) const = 0;
    // Cuts the connection (both tags forget it), takes it out of the list and
    // deletes it. A handle the list does not hold is ignored.
    virtual void RemoveConnection(void* pConnection) = 0;
    // Follows moved tags (once per tick and after a rebuild of the level).
    virtual void Update(int bRunning) = 0;
    // Advances hanging cables and followed ropes by a time step in seconds.
    virtual void Step(float fTimeStep, int bRunning) = 0;
    // The active, carrying connection whose path passes nearest to the point
    // in the x-y plane, when near enough to be picked; else null. A list that
    // cannot answer finds nothing.
    virtual void* FindConnectionAt(const CVector3& vPoint)
    {
        (void)vPoint;
        return nullptr;
    }
};

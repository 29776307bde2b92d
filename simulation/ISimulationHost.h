#pragma once
// What the running simulation needs of the game logic beyond ILevelHost: the
// physics world, the particle effects and cloth flags, the connection list,
// the run clock, the physics build of a run start and the looping sounds of
// the elements. The game logic
// implements it and hands it to the level (CTIMLevel::SetSimulationHost);
// tests give the level a small fake. Without a simulation host the level
// edits and stores as before, but no run starts.
class CConnectionList;
class CEffectList;
class CGameEffects;
class CPhysWorld;

class ISimulationHost {
public:
    virtual ~ISimulationHost() = default;

    // The game's physics world (never null while the host lives).
    virtual CPhysWorld* GetPhysWorld() = 0;
    // The game's particle effects; may be null (no effects are made then).
    virtual CGameEffects* GetEffects() = 0;
    // The game's cloth flags; may be null (no flag gets a cloth then). A
    // cloth is taken back through ILevelHost::RemoveEffect.
    virtual CEffectList* GetEffectList() = 0;
    // The game's connections (the same list as ILevelHost::GetConnections);
    // may be null: then no rope gets its chain and nothing is cut along a
    // segment.
    virtual CConnectionList* GetConnectionList() = 0;
    // The run clock in seconds ("now" of the element rules).
    virtual double GetRunClock() = 0;

    // The physics build of a run start: empties the world, adds the board's
    // own static bodies, has the level build its elements
    // (CTIMLevel::BuildPhysicsWorld), sets the gravity of the level's mode and
    // joins the ropes' chains.
    virtual void BuildPhysics() = 0;

    // Plays a looping sound effect by name on a channel: when it already
    // plays on nChannel it goes on there, else it starts on a free channel.
    // Answers the channel, or -1 when it does not play (no sound, no such
    // effect).
    virtual int PlayLoopingSound(const char* pszName, int nChannel) = 0;
    // Stops a channel that PlayLoopingSound answered; -1 does nothing.
    virtual void StopSoundChannel(int nChannel) = 0;
};

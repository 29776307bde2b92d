#pragma once
// What a burning fuse needs from the game around it: the spark that marks each
// burn front (the game's fuse-flame effect, an entry of the scene's particle
// list) and the heat that each front gives off where it burns (the level's
// rule that lights candles, bombs and other fuses and bursts balloons).
//
// The game logic implements this and installs it for every fuse
// (CFuse::SetDefaultHost). Without a host a fuse still burns, with no spark
// and no heat.
//
// The fuse removes a front's spark from the particle list itself when the
// front dies; it calls the spark operations only while the entry is still in
// the list it was given.
class CParticleSystemEntry;
class CTIMLevel;
class CVector3;
class M3DOMNode;

class IFuseHost {
public:
    virtual ~IFuseHost() = default;

    // A new, emitting fuse spark at the point, added to the scene's particle
    // list; null when none could be made.
    virtual CParticleSystemEntry* CreateFuseFlame(const CVector3& vPosition) = 0;
    // Moves a spark's emitter to the point.
    virtual void MoveFuseFlame(CParticleSystemEntry* pFlame, const CVector3& vPosition) = 0;
    // The spark emits no new particles; those alive finish their lives.
    virtual void StopFuseFlame(CParticleSystemEntry* pFlame) = 0;
    // 1 while any particle of the spark is alive.
    virtual int HasLiveParticles(const CParticleSystemEntry* pFlame) = 0;
    // Heat of strength fStrength acts at the point, coming from the source
    // element (the fuse): what burns there catches fire.
    virtual void HeatAtPoint(CTIMLevel* pLevel, const CVector3& vPoint, float fStrength,
                             M3DOMNode* pSource) = 0;
};

#pragma once
// What the element set-up asks of the game's particle effects and cloth
// flags. The game's effect factories implement it (names as the factories
// name them); tests give the level a recording fake.
//
// A factory places its effect at the tag's world position and stores it in
// the tag's slot A (the sparkle's light cone in slot B); the effect belongs
// to the element whose object carries the tag and goes with it. Each answers
// the new effect, or null when none was made.
//
// Affectors: a wind maker's cone attachment holds a collide affector that
// pushes particles along its cone; the set-up adds it to the candle flames.
// The affector is shared so that its owner need not know its type.
#include <memory>

#include "core/CVector3.h"

class CAffectorCollide;
class CLightCone;
class CParticleSystemEntry;
struct C3DObjectTag;

class IElementEffects {
public:
    virtual ~IElementEffects() = default;

    // --- Factories --------------------------------------------------------------
    // A candle's sparkle flame, off; with bWithLight also its light cone.
    virtual CParticleSystemEntry* CreateSparkleEffect(C3DObjectTag* pTag, int bWithLight) = 0;
    // A gas flame (blowtorch), off.
    virtual CParticleSystemEntry* CreateFlameEffect(C3DObjectTag* pTag) = 0;
    // The spark of a fuse at a tag (dynamite, cannon, rocket, bombs), off.
    virtual CParticleSystemEntry* AttachFuseFlame(C3DObjectTag* pTag) = 0;
    // Wind wisps, on with rate 0.
    virtual CParticleSystemEntry* CreateWindEffect(C3DObjectTag* pTag) = 0;
    // Green vapour along the tag's direction, on with rate 0.
    virtual CParticleSystemEntry* CreateSteamEffect(C3DObjectTag* pTag) = 0;

    // --- Emitters ---------------------------------------------------------------
    // Emission on or off; nothing for null.
    virtual void SetEmitting(CParticleSystemEntry* pEffect, int bEmitting) = 0;
    // Moves the emitter; nothing for null.
    virtual void SetEffectPosition(CParticleSystemEntry* pEffect, const CVector3& vPosition) = 0;
    // A collide affector along the cone (the cone is not owned).
    virtual std::shared_ptr<CAffectorCollide> CreateCollideAffector(const CLightCone* pCone) = 0;
    // Sets the affector's cone (null: it pushes nothing).
    virtual void SetAffectorCone(CAffectorCollide* pAffector, const CLightCone* pCone) = 0;
    // Adds the affector to an effect's emitter (once); nothing for null.
    virtual void AddAffector(CParticleSystemEntry* pEffect, CAffectorCollide* pAffector) = 0;

    // --- Cloth --------------------------------------------------------------------
    // A flag cloth in the game's effect list at the origin, drawn with the
    // named shader and bound to the physics world's gravity; the handle is
    // what ILevelHost::RemoveEffect takes back. Null when none was made.
    virtual void* AddCloth(const CVector3& vOrigin, const char* pszShader) = 0;
    // One step of the cloth; nothing for null.
    virtual void StepCloth(void* pCloth, float fTimeStep) = 0;
};

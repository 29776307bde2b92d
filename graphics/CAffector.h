#pragma once
// An affector changes the live particles of the emitters it is linked to,
// once per particle per update, in the order the emitter lists its affectors
// (colour over life, drift, damping, wind...).
//
// Emitters and affectors are linked many-to-many: each keeps a list of the
// other, and a link is always made and cut on both sides together
// (CParticleEmitter::AddAffector / RemoveAffector). Neither owns the other;
// whichever is destroyed first cuts its links, so no list ever holds a freed
// object.
#include "core/CList.h"
#include "graphics/CSceneNode.h"

struct CParticle;
class CParticleEmitter;

class CAffector : public CSceneNode {
public:
    static constexpr int kLinkBlockSize = 8;

    CAffector();
    // Cuts every link to an emitter.
    ~CAffector() override;

    // Changes one live particle of pEmitter, dt seconds into the update.
    virtual void Apply(CParticle& particle, float fTimeStep, CParticleEmitter* pEmitter) = 0;

    // A disabled affector is skipped by the emitters.
    void SetEnabled(int bEnabled) { m_bEnabled = bEnabled ? 1 : 0; }
    int IsEnabled() const { return m_bEnabled; }
    int GetEmitterCount() const { return m_emitters.GetCount(); }
    int IsLinkedTo(const CParticleEmitter* pEmitter) const;

private:
    friend class CParticleEmitter;
    // One side of a link; only the emitter calls these, for both sides.
    void AddEmitterSide(CParticleEmitter* pEmitter) { m_emitters.AddTail(pEmitter); }
    void RemoveEmitterSide(CParticleEmitter* pEmitter) { m_emitters.Remove(pEmitter); }

    CList<CParticleEmitter*> m_emitters;
    int m_bEnabled = 1;
};

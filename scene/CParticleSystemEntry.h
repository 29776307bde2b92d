#pragma once
// One particle system of the scene's shared particle list: a shape emitter
// (kind 1) or a spray emitter (kind 2), a value and a flag. Nodes refer to
// entries through M3DOMParticleRef; the particle list owns the entries, and an
// entry owns its emitter.
//
// Emitters are made by a factory that the particle code installs once
// (SetEmitterFactory); without one an entry holds no emitter. The standard
// factory (CreateStandardEmitter) makes the engine's particle systems
// (CParticleSystem), taking the entry's value as the drawing kind (0
// additive, 1 alpha blended).
//
// An entry made through a node (M3DOMNode::AddParticleSystem) knows that
// node as its owner: deleting the node deletes the entry, and deleting the
// entry first makes the node forget it (its reference and the tag slots of
// its objects that point at the entry or its light cone). An entry may own a
// light cone that belongs to its effect (a candle's light).
#include "scene/IParticleEmitter.h"
#include <cstdint>
#include <memory>

#include "core/COwnedPtrList.h"

class CLightCone;
class M3DOMNode;

class CParticleSystemEntry {
public:
    enum { kShapeEmitter = 1, kSprayEmitter = 2 };
    // Makes the emitter of a kind for an entry's value (null when it cannot).
    typedef IParticleEmitter* (*EmitterFactory)(int nKind, int nValue);

    // Creates the emitter of the kind (1 shape, 2 spray; others none).
    CParticleSystemEntry(int nKind, int nValue, uint8_t nFlag);
    // Makes the owner forget the entry first.
    virtual ~CParticleSystemEntry();
    CParticleSystemEntry(const CParticleSystemEntry&) = delete;
    CParticleSystemEntry& operator=(const CParticleSystemEntry&) = delete;

    IParticleEmitter* GetShapeEmitter() const { return m_pShape.get(); }
    IParticleEmitter* GetSprayEmitter() const { return m_pSpray.get(); }
    // Whichever emitter exists, or null.
    IParticleEmitter* GetEmitter() const { return m_pShape ? m_pShape.get() : m_pSpray.get(); }
    // The engine particle system behind the emitter, or null.
    CParticleSystem* GetSystem() const;
    int GetValue() const { return m_nValue; }
    uint8_t GetFlag() const { return m_nFlag; }
    void SetFlag(uint8_t nFlag) { m_nFlag = nFlag; }

    // The node that holds a reference to the entry (set by the node), or null.
    M3DOMNode* GetOwner() const { return m_pOwner; }
    void SetOwner(M3DOMNode* pOwner) { m_pOwner = pOwner; }
    // The entry owns the cone from now on (a cone held before is deleted).
    void AttachLightCone(std::unique_ptr<CLightCone> pCone);
    CLightCone* GetLightCone() const { return m_pLightCone.get(); }

    static void SetEmitterFactory(EmitterFactory pFactory);
    static EmitterFactory GetEmitterFactory();
    // The engine's emitters: a CParticleSystem of the emitter kind with the
    // value as its drawing kind; null for a kind other than 1 and 2.
    static IParticleEmitter* CreateStandardEmitter(int nKind, int nValue);

    // One fixed tick of every entry of a particle list, in list order; then
    // every entry whose emitter is finished (a run-limited system that has
    // ended) is removed from the list and deleted.
    static void UpdateAll(COwnedPtrList<CParticleSystemEntry>& list, float fTimeStep);

private:
    std::unique_ptr<IParticleEmitter> m_pShape;
    std::unique_ptr<IParticleEmitter> m_pSpray;
    int m_nValue = 0;
    uint8_t m_nFlag = 0;
    M3DOMNode* m_pOwner = nullptr;
    std::unique_ptr<CLightCone> m_pLightCone;
};

// A node's reference to a particle entry under a key.
struct M3DOMParticleRef {
    CParticleSystemEntry* pEntry;
    int nKey;
    int nReserved;
};

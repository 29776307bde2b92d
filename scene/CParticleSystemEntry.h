#pragma once
// One particle system of the scene's shared particle list: a shape emitter
// (kind 1) or a spray emitter (kind 2), a value and a flag. Nodes refer to
// entries through M3DOMParticleRef; the particle list owns the entries, and an
// entry owns its emitter.
//
// Emitters are made by a factory that the particle code installs once
// (SetEmitterFactory); without one an entry holds no emitter.
#include "scene/IParticleEmitter.h"
#include <cstdint>
#include <memory>

class CParticleSystemEntry {
public:
    enum { kShapeEmitter = 1, kSprayEmitter = 2 };
    // Makes the emitter of a kind for an entry's value (null when it cannot).
    typedef IParticleEmitter* (*EmitterFactory)(int nKind, int nValue);

    // Creates the emitter of the kind (1 shape, 2 spray; others none).
    CParticleSystemEntry(int nKind, int nValue, uint8_t nFlag);
    virtual ~CParticleSystemEntry() = default;
    CParticleSystemEntry(const CParticleSystemEntry&) = delete;
    CParticleSystemEntry& operator=(const CParticleSystemEntry&) = delete;

    IParticleEmitter* GetShapeEmitter() const { return m_pShape.get(); }
    IParticleEmitter* GetSprayEmitter() const { return m_pSpray.get(); }
    // Whichever emitter exists, or null.
    IParticleEmitter* GetEmitter() const { return m_pShape ? m_pShape.get() : m_pSpray.get(); }
    int GetValue() const { return m_nValue; }
    uint8_t GetFlag() const { return m_nFlag; }
    void SetFlag(uint8_t nFlag) { m_nFlag = nFlag; }

    static void SetEmitterFactory(EmitterFactory pFactory);
    static EmitterFactory GetEmitterFactory();

private:
    std::unique_ptr<IParticleEmitter> m_pShape;
    std::unique_ptr<IParticleEmitter> m_pSpray;
    int m_nValue = 0;
    uint8_t m_nFlag = 0;
};

// A node's reference to a particle entry under a key.
struct M3DOMParticleRef {
    CParticleSystemEntry* pEntry;
    int nKey;
    int nReserved;
};

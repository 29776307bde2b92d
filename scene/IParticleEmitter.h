#pragma once
// What the scene needs of a particle emitter. The emitters themselves (shape
// and spray emitters) implement this; the scene holds them only through it, so
// that scene code does not depend on the particle system's classes.
class CParticleSystem;
class CRenderDevice;

class IParticleEmitter {
public:
    virtual ~IParticleEmitter() = default;
    // Advances the emitter by fTimeStep seconds.
    virtual void Update(float fTimeStep) = 0;
    // Draws the particles with the device's current world transform.
    virtual void Draw(CRenderDevice* pDevice) = 0;
    // The engine's particle system behind the emitter (emitter settings,
    // drawing kind, texture, run limit), or null for an emitter that has none.
    virtual CParticleSystem* GetSystem() const { return nullptr; }
    // 1 when the emitter has run its limited time and its particles are gone:
    // the particle list then removes its entry.
    virtual int IsFinished() const { return 0; }
};

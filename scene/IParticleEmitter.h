#pragma once
// What the scene needs of a particle emitter. The emitters themselves (shape
// and spray emitters) implement this; the scene holds them only through it, so
// that scene code does not depend on the particle system's classes.
class CRenderDevice;

class IParticleEmitter {
public:
    virtual ~IParticleEmitter() = default;
    // Advances the emitter by fTimeStep seconds.
    virtual void Update(float fTimeStep) = 0;
    // Draws the particles with the device's current world transform.
    virtual void Draw(CRenderDevice* pDevice) = 0;
};

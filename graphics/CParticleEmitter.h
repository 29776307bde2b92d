#pragma once
// The base of the particle emitters: it creates particles at a rate, ages
// them, lets its affectors change them, moves them and draws them as quads
// facing the camera. The start of each particle (where, how fast, which way)
// is the derived class's InitParticle.
//
// Particles live in one array allocated by Init; nothing is allocated while
// emitting, ageing or drawing. A dead particle's slot takes the last live
// particle. All randomness comes from the emitter's own table of 1024 numbers
// in 0..1, filled by Init from the engine's generator (CRandom) reseeded with
// the given seed: two emitters initialised with the same seed and settings
// produce the same particles. Init reseeds the process-wide generator.
//
// Update takes the fixed tick's step. Rates carry their fractions from one
// update to the next, so a rate of 30 per second at ticks of 0.01 s gives 3
// particles every 10 ticks.
#include <cstdint>
#include <memory>

#include "core/CList.h"
#include "graphics/CParticle.h"
#include "graphics/CSceneNode.h"

class CAffector;
class CCamera;
class CRenderDevice;

class CParticleEmitter : public CSceneNode {
public:
    static constexpr int kRandomCount = 1024;
    static constexpr int kLinkBlockSize = 8;
    // More particles than this are refused by Init.
    static constexpr int kMaxCapacity = 1 << 20;
    // Vertices of one particle's quad (two triangles).
    static constexpr int kVerticesPerParticle = 6;

    CParticleEmitter();
    // Frees the particles and cuts every affector link.
    ~CParticleEmitter() override;

    // Starts afresh: cuts the affector links, resets position, orientation
    // and settings (emitting, life, rate, size and speed 1, their variations
    // 0), allocates nCapacity zeroed particles (none live) and fills the random
    // table from the engine's generator seeded with nSeed. 0 when the array
    // cannot be had (a capacity below 1 or above kMaxCapacity, or no memory):
    // the emitter then has no particles.
    int Init(int nCapacity, uint32_t nSeed);

    // Links both ways; an affector already linked is not added twice.
    void AddAffector(CAffector* pAffector);
    // Cuts the link on both sides; nothing when there is none.
    void RemoveAffector(CAffector* pAffector);
    void RemoveAllAffectors();
    int GetAffectorCount() const { return m_affectors.GetCount(); }

    // One fixed tick: emit when emitting, then age, affect and move every live particle.
    void Update(float fTimeStep);

    // Draws the live particles as camera-facing quads of edge size x fWidth
    // by size x fHeight through the device's shared position-colour-texture
    // buffer, in batches when the buffer holds fewer than all of them; the
    // caller sets the world transform, states and texture. The camera's
    // orientation turns the quads (none: they face -z). 1 when drawn (or
    // nothing to draw); 0 without a device or when the buffer cannot hold
    // one quad.
    int Render(CRenderDevice* pDevice, float fWidth, float fHeight, const CCamera* pCamera);

    // The next number of the random table, in 0..1 (the table repeats after 1024).
    float NextRandom();

    // Turns the emitter about z so that its sprays leave along d in the x-y
    // plane: by acos(d.x / |d|) + pi, negated when d.y is below 0. A zero or
    // non-finite direction keeps the current orientation.
    void FaceDirectionZ(const CVector3& vDirection);

    void SetLife(double dLife) { m_dLife = dLife; }
    // Kept for the settings; particles start with the plain life.
    void SetLifeVariation(double dVariation) { m_dLifeVariation = dVariation; }
    void SetRate(float fRate) { m_fRate = fRate; }
    void SetSize(float fSize) { m_fSize = fSize; }
    void SetSizeVariation(float fVariation) { m_fSizeVariation = fVariation; }
    void SetSpeed(float fSpeed) { m_fSpeed = fSpeed; }
    void SetSpeedVariation(float fVariation) { m_fSpeedVariation = fVariation; }
    // Off: no new particles (the live ones age out) and the carried fraction is dropped.
    void SetEmitting(int bEmitting) { m_bEmitting = bEmitting ? 1 : 0; }

    double GetLife() const { return m_dLife; }
    double GetLifeVariation() const { return m_dLifeVariation; }
    float GetRate() const { return m_fRate; }
    float GetSize() const { return m_fSize; }
    float GetSizeVariation() const { return m_fSizeVariation; }
    float GetSpeed() const { return m_fSpeed; }
    float GetSpeedVariation() const { return m_fSpeedVariation; }
    int IsActive() const { return m_bEmitting; }
    int GetParticleCount() const { return m_nLive; }
    int GetCapacity() const { return m_nCapacity; }
    // The particle array (capacity entries, the live ones first), or null.
    CParticle* GetParticles() { return m_pParticles.get(); }
    const CParticle* GetParticles() const { return m_pParticles.get(); }
    // Entry i of the random table (0..1023), for tests of the seeding.
    float GetRandomEntry(int i) const { return m_afRandom[i & (kRandomCount - 1)]; }

protected:
    // Sets where, how fast and with what size, life and colour a new particle
    // starts, drawing from the random table.
    virtual void InitParticle(CParticle& particle) = 0;

    // (1 - r x variation) x value, r the next random number.
    float Varied(float fValue, float fVariation) { return (1.0f - NextRandom() * fVariation) * fValue; }

private:
    void Emit(float fTimeStep);
    void AgeAndMove(float fTimeStep);
    void ApplyAffectors(CParticle& particle, float fTimeStep);
    void ResetSettings();

    CList<CAffector*> m_affectors;
    int m_nCapacity = 0;
    int m_nLive = 0;
    std::unique_ptr<CParticle[]> m_pParticles;
    float m_afRandom[kRandomCount] = {};
    int m_nRandomIndex = 0;
    int m_bEmitting = 1;
    double m_dLife = 1.0;
    double m_dLifeVariation = 0.0;
    float m_fRate = 1.0f;
    double m_dCarried = 0.0;
    float m_fSize = 1.0f;
    float m_fSizeVariation = 0.0f;
    float m_fSpeed = 1.0f;
    float m_fSpeedVariation = 0.0f;
};

#pragma once
// One particle system of the game: an emitter (shape or spray, owned), how it
// is drawn (its drawing kind and texture) and how long it runs.
//
// Drawing kinds: kDrawAdditive (kind 0: fire, sparks and glows, added to what
// lies behind) and kDrawAlphaBlended (kind 1: steam, smoke, dust and shreds,
// blended by their alpha). The game's drawing draws all systems of kind 0 in
// one pass and those of kind 1 in a second.
//
// Run limits. A system runs for ever unless RunFor limits it; the game's
// "run for 0.1 s, then off" and "run one tick and stop" are RunFor(0.1) and
// RunFor(kOneTick). A limited system emits for that long (the updates that
// start within the time), then stops emitting; its live particles finish
// their lives; then it is finished (IsFinished) and its owner removes it.
#include <memory>

class CCamera;
class CParticleEmitter;
class CParticleEmitterShape;
class CParticleEmitterSpray;
class CRenderDevice;
class CTexture2D;

class CParticleSystem {
public:
    enum { kShapeEmitter = 1, kSprayEmitter = 2 };
    enum { kDrawAdditive = 0, kDrawAlphaBlended = 1 };
    // The game's fixed tick: a system run "for one tick" emits in one update.
    static constexpr double kOneTick = 0.01;

    // A system with a new emitter of the kind (1 shape, 2 spray; another kind
    // makes no emitter) and the drawing kind.
    CParticleSystem(int nEmitterKind, int nDrawKind);
    virtual ~CParticleSystem();
    CParticleSystem(const CParticleSystem&) = delete;
    CParticleSystem& operator=(const CParticleSystem&) = delete;

    // The emitter, or null; the typed views are null for the other kind.
    CParticleEmitter* GetEmitter() const { return m_pEmitter.get(); }
    CParticleEmitterShape* GetShape() const;
    CParticleEmitterSpray* GetSpray() const;
    int GetEmitterKind() const { return m_nEmitterKind; }

    void SetDrawKind(int nDrawKind) { m_nDrawKind = nDrawKind; }
    int GetDrawKind() const { return m_nDrawKind; }
    // Not owned: the gfx handler keeps the game's textures. Null draws untextured.
    void SetTexture(CTexture2D* pTexture) { m_pTexture = pTexture; }
    CTexture2D* GetTexture() const { return m_pTexture; }

    // Switches emission on and limits it to the next dSeconds of updates.
    void RunFor(double dSeconds);
    int IsRunLimited() const { return m_bRunLimited; }
    // A limited system whose time is over and whose particles are all gone.
    int IsFinished() const;

    // One fixed tick of the emitter, keeping the run limit.
    void Update(float fTimeStep);
    // The emitter's particles as quads of their own size facing the camera
    // (CParticleEmitter::Render); 1 without an emitter.
    int Render(CRenderDevice* pDevice, const CCamera* pCamera);

private:
    // Time left to emit is treated as none below this (float steps of 0.01 s
    // are a hair short, and the shortfall adds up over the run).
    static constexpr double kTimeTolerance = 1e-6;

    std::unique_ptr<CParticleEmitter> m_pEmitter;
    int m_nEmitterKind = 0;
    int m_nDrawKind = kDrawAdditive;
    CTexture2D* m_pTexture = nullptr;
    int m_bRunLimited = 0;
    double m_dRunLeft = 0.0;
};

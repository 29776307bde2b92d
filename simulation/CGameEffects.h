#pragma once
// The game's particle effects: sparkles and candle flames, gas flames, fuse
// sparks, rocket fire and bursts, steam, explosions with their smoke, wind,
// balloon and brick bursts and contact sparks. Each effect is made by one
// factory that fixes every setting of its emitter; the effects' colours and
// sizes over their life come from seventeen affectors that this object owns
// and sets up once (fourteen gradients, a jitter, a damping and a tint).
//
// The game logic owns one CGameEffects and forwards to it; the element
// behaviour calls the factories when an element is set up, ignites, burns,
// explodes or touches.
//
// Where effects live. Every effect is an entry of the scene's shared particle
// list (CParticleSystemEntry) holding an engine particle system
// (CParticleSystem): its emitter, drawing kind (additive or alpha blended) and
// texture. Effects at a tag belong to the element whose object carries the tag
// (the entry is made through that node, M3DOMNode::AddParticleSystem), so they
// are removed with the element; the entry is also stored in the tag's slot A
// (a candle's light cone in slot B) so that the element can switch it. Effects
// at a bare position go straight into the particle list unless an owner node
// is given. The factories answer the new entry (null when it could not be
// made); CParticleSystemEntry::GetSystem reaches its settings.
//
// Run limits. The game's "run for 0.1 s, then off" and "run one tick and
// stop" are CParticleSystem::RunFor: the effect emits for that long, its
// particles finish their lives, then CParticleSystemEntry::UpdateAll removes
// it (clearing the tag slot that held it). The rocket burst and the
// explosion's smoke are made so; callers that want the same of another effect
// call RunFor(CParticleSystem::kOneTick) on it.
//
// Seeds: each emitter is initialised with CRandom::Next() % 100 (% 1000 for
// the rocket burst); initialising reseeds the engine's generator (the
// emitter's contract), so a sequence of effects replays identically.
//
// Left to the game logic: the timed message list and the connection list that
// its effect set-up also creates.
#include <cstdint>
#include <memory>

#include "core/COwnedPtrList.h"
#include "core/CVector3.h"

class CAffectorDamping;
class CAffectorGradient;
class CAffectorJitter;
class CAffectorTint;
class CCamera;
class CGfxHandler;
class CLogFile;
class CParticleEmitter;
class CParticleEmitterShape;
class CParticleEmitterSpray;
class CParticleSystem;
class CParticleSystemEntry;
class CPolyline;
class CRenderDevice;
class CTexture2D;
class M3DOMNode;
struct C3DObjectTag;

class CGameEffects {
public:
    // The effect textures, by their names in the game's gfx script.
    enum ETexture {
        kTextureSparkle,
        kTextureFlame,
        kTextureFuse,
        kTextureRocket,
        kTextureSteam,
        kTextureExplosion,
        kTextureBalloon,
        kTextureWind,
        kTextureBrick,
        kTextureContact,
        kTextureCount
    };
    static const char* const kTextureNames[kTextureCount];

    // The gradients (colour, alpha and size over a particle's life).
    enum EGradient {
        kGradientSparkle,
        kGradientFlame,
        kGradientFuse,
        kGradientGreenVapour,
        kGradientRocketExhaust,
        kGradientRocketBurst,
        kGradientSteam,
        kGradientExplosion,
        kGradientExplosionSmoke,
        kGradientWind,
        kGradientBrickBurst,
        kGradientSteamCloud,
        kGradientContactSparks,
        kGradientBalloon, // set up, used by no effect
        kGradientCount
    };

    // The emitters the factories make; one recipe each.
    enum EEffect {
        kEffectSparkle,
        kEffectRocketBurst,
        kEffectRocketExhaust,
        kEffectFuseFlame,
        kEffectSteamJet,
        kEffectSteamEffect,
        kEffectFlame,
        kEffectExplosion,
        kEffectExplosionSmoke,
        kEffectWind,
        kEffectBalloonBurst,
        kEffectBrickBurst,
        kEffectSteamCloud,
        kEffectContactSparks,
        kEffectCount
    };

    // Keys under which effects are recorded in their node: a tag's effect
    // under kTagEffectKey + the tag's index, a node's own (brick burst, owned
    // position effects) under kNodeEffectKey.
    static constexpr int kTagEffectKey = 1000;
    static constexpr int kNodeEffectKey = 999;
    // The element bar's region (x beyond this): its effects are drawn only
    // while their height lies within the bar's visible stretch.
    static constexpr float kElementBarX = 3.15f;
    static constexpr float kElementBarBottom = -2.0f;
    static constexpr float kElementBarTop = 3.0f;

    // Neither the list, the clock nor the log is owned; the clock (the game
    // time in seconds) makes the candle flame flicker. Installs the engine's
    // emitters as the particle entries' factory and sets up the affectors.
    CGameEffects(COwnedPtrList<CParticleSystemEntry>* pParticles, const double* pGameClock, CLogFile* pLog);
    ~CGameEffects();
    CGameEffects(const CGameEffects&) = delete;
    CGameEffects& operator=(const CGameEffects&) = delete;

    // Looks up the effect textures in the game's gfx handler (a name that is
    // missing is logged and its effects draw untextured). 1 when all were
    // found, else 0.
    int LoadEffectTextures(CGfxHandler* pGfx);
    CTexture2D* GetTexture(int nTexture) const;

    CAffectorGradient* GetGradient(int nGradient) const;
    CAffectorJitter* GetJitter() const { return m_pJitter.get(); }
    CAffectorDamping* GetDamping() const { return m_pDamping.get(); }
    CAffectorTint* GetTint() const { return m_pTint.get(); }

    // --- The factories -------------------------------------------------------
    // A tag argument places the effect at the tag's world position and stores
    // it in the tag's slot A.

    // The candle's sparkle flame, off; with bWithLight also its light cone
    // (strength 1, 17 degrees, length 0.2, range 0.8, upward) in slot B.
    CParticleSystemEntry* CreateSparkleEffect(C3DObjectTag* pTag, int bWithLight);
    // A firework burst in every direction, run for 0.1 s.
    CParticleSystemEntry* CreateRocketBurst(C3DObjectTag* pTag);
    // The rocket's exhaust, pointing down, off.
    CParticleSystemEntry* CreateRocketExhaust(C3DObjectTag* pTag);
    // The spark of a burning fuse at a point, on.
    CParticleSystemEntry* CreateFuseFlame(const CVector3& vPosition, M3DOMNode* pOwner = nullptr);
    // A steam jet along a direction, recorded in the node under the key, on.
    CParticleSystemEntry* CreateSteamJet(M3DOMNode* pNode, const CVector3& vPosition,
                                         const CVector3& vDirection, int nKey);
    // Green vapour along the tag's direction, on (rate 0: the element sets it).
    CParticleSystemEntry* CreateSteamEffect(C3DObjectTag* pTag);
    // The fuse spark at a tag, off.
    CParticleSystemEntry* AttachFuseFlame(C3DObjectTag* pTag);
    // A gas flame, off.
    CParticleSystemEntry* CreateFlameEffect(C3DObjectTag* pTag);
    // A fireball (on) and its smoke (one tick); answers the fireball. With an
    // owner both belong to that node.
    CParticleSystemEntry* CreateExplosionEffect(const CVector3& vPosition, M3DOMNode* pOwner = nullptr);
    // Wind wisps, on (rate 0: the element sets it).
    CParticleSystemEntry* CreateWindEffect(C3DObjectTag* pTag);
    // Turns a wind effect's emitter so that its wisps fly along vFlow, the
    // way the wind maker moves the air.
    static void AimWindEffect(CParticleEmitter* pEmitter, const CVector3& vFlow);
    // Red rubber shreds of a bursting balloon, on.
    CParticleSystemEntry* CreateBalloonBurst(C3DObjectTag* pTag);
    // Brick dust at the node's position, recorded in the node, on.
    CParticleSystemEntry* CreateBrickBurst(M3DOMNode* pNode);
    // A cloud of steam (a cannon's smoke), on.
    CParticleSystemEntry* CreateSteamCloud(C3DObjectTag* pTag);
    // Sparks that fly and fall, on.
    CParticleSystemEntry* CreateContactSparks(C3DObjectTag* pTag);
    // "Run one tick and stop" on a made effect (nothing for null): the
    // cannon's smoke, the dust of a burst brick, a closing switch's sparks.
    static void RunOneTick(CParticleSystemEntry* pEntry);

    // The candle flame's outline of seven points, flickering with the game
    // clock; size < 0 leaves the polyline empty.
    void BuildCandleFlameOutline(float fSize, const CVector3& vPosition, CPolyline* pPolyline) const;

    // The particle systems of a list in the game's two passes: additive ones
    // (depth writing off), then alpha-blended ones (depth test off), each with
    // its texture (set only when it changes) and the device's camera; effects
    // in the element bar's region are drawn only within its visible stretch.
    // The caller sets the world transform. Answers the systems drawn.
    static int DrawParticleSystems(CRenderDevice* pDevice, const COwnedPtrList<CParticleSystemEntry>& list);

private:
    struct SRecipe;
    static const SRecipe kRecipes[kEffectCount];

    void SetUpAffectors();
    // A new entry of the recipe's kinds: in the owner node's systems under
    // the key, or in the particle list without one.
    CParticleSystemEntry* MakeEntry(const SRecipe& recipe, M3DOMNode* pOwner, int nKey);
    // Initialises and configures the entry's emitter from the recipe.
    void Configure(CParticleSystem* pSystem, const SRecipe& recipe, const CVector3& vPosition) const;
    static void ConfigureSpray(CParticleEmitterSpray* pSpray, const SRecipe& recipe);
    static void ConfigureShape(CParticleEmitterShape* pShape, const SRecipe& recipe);
    void LinkAffectors(CParticleEmitter* pEmitter, const SRecipe& recipe) const;
    CParticleSystemEntry* Create(int nEffect, const CVector3& vPosition, M3DOMNode* pOwner, int nKey);
    CParticleSystemEntry* CreateAtTag(int nEffect, C3DObjectTag* pTag);
    static int DrawPass(CRenderDevice* pDevice, const COwnedPtrList<CParticleSystemEntry>& list,
                        int nDrawKind);
    static void BeginAdditivePass(CRenderDevice* pDevice);
    static void EndAdditivePass(CRenderDevice* pDevice);
    static void BeginAlphaPass(CRenderDevice* pDevice);
    static void EndAlphaPass(CRenderDevice* pDevice);

    COwnedPtrList<CParticleSystemEntry>* m_pParticles = nullptr;
    const double* m_pGameClock = nullptr;
    CLogFile* m_pLog = nullptr;
    CTexture2D* m_apTextures[kTextureCount] = {};
    std::unique_ptr<CAffectorGradient> m_apGradients[kGradientCount];
    std::unique_ptr<CAffectorJitter> m_pJitter;
    std::unique_ptr<CAffectorDamping> m_pDamping;
    std::unique_ptr<CAffectorTint> m_pTint;
};

/*
 * Builds and draws the game's particle effects from fixed tables: each effect is one row of
 * kRecipes naming its emitter kind, draw kind, texture, rates, angles, a shared gradient, an
 * optional extra affector and how emission starts. The constructor makes the shared affectors and
 * tunes them from kGradientRecipes; LoadEffectTextures fills the texture slots by name, and
 * Configure copies a row into a new entry's emitter. Entries go to the owning node under a key, or
 * to the particle list when no owner takes them. DrawParticleSystems draws additive systems, then
 * alpha-blended ones, each pass between its own state setup and restore.
 */
#include "simulation/CGameEffects.h"

#include <cmath>

#include "core/CLogFile.h"
#include "core/CRandom.h"
#include "core/MathUtil.h"
#include "graphics/CAffectorDamping.h"
#include "graphics/CGfx.h"
#include "graphics/CGfxHandler.h"
#include "graphics/CParticleEmitterShape.h"
#include "graphics/CParticleEmitterSpray.h"
#include "graphics/CParticleSystem.h"
#include "graphics/CPolyline.h"
#include "graphics/CRenderDevice.h"
#include "graphics/CTexture.h"
#include "scene/C3DObject.h"
#include "scene/CLightCone.h"
#include "scene/CParticleSystemEntry.h"
#include "scene/M3DOMNode.h"
#include "simulation/CAffectorGradient.h"
#include "simulation/CAffectorJitter.h"
#include "simulation/CAffectorTint.h"

// Indexed by the texture constants and looked up by exactly these names in the gfx script; slot i
// of m_apTextures gets the texture named at i.
const char* const CGameEffects::kTextureNames[kTextureCount] = {"TEXTURE_SPARKLE",
                                                                "TEXTURE_FLAME2",
                                                                "TEXTURE_FUZE",
                                                                "TEXTURE_ROCKET_EFFECT",
                                                                "TEXTURE_STEAM_EFFECT",
                                                                "TEXTURE_EXPLOSION_EFFECT",
                                                                "TEXTURE_BALLOON_EXPLODE_EFFECT",
                                                                "TEXTURE_WIND_EFFECT",
                                                                "TEXTURE_BRICK_EXPL_EFFECT",
                                                                "TEXTURE_CONTACT"};

namespace {

constexpr int kSpray = CParticleSystem::kSprayEmitter;
constexpr int kShape = CParticleSystem::kShapeEmitter;
constexpr int kAdd = CParticleSystem::kDrawAdditive;
constexpr int kAlpha = CParticleSystem::kDrawAlphaBlended;
// Rows using this keep a z spread equal to kPi, the same value other rows write directly.
constexpr float kDefaultSpreadZ = kPi; // a spray's z spread until it is set

// What an effect's emitter does once it is made.
enum EEmission { kOff, kOn, kRunBurst, kRunOneTick };
// How long "run for a while" lasts: a rocket burst's 0.1 s, one tick.
constexpr double kBurstSeconds = 0.1;

// The affector an effect adds after its gradient.
enum EExtra { kNoExtra, kJitter, kDamping, kTint };

// The light of a candle's sparkle flame.
constexpr float kCandleLightStrength = 1.0f;
// Handed to CLightCone::SetConeAngle in degrees as is, unlike the spray angles, which are radians.
constexpr float kCandleLightDegrees = 17.0f;
constexpr float kCandleLightLength = 0.2f;
constexpr float kCandleLightRange = 0.8f;

// One gradient of the set-up: colours (ARGB) with their mid position, the
// duration, sizes with their mid position, the alpha mode.
struct SGradientRecipe {
    uint32_t nStart, nMid, nEnd;
    float fColorMid;
    double dDuration;
    float fStartSize, fMidSize, fEndSize, fSizeMid;
    int nAlphaMode;
};

// In the order of CGameEffects::EGradient (the balloon's last, colours only).
const SGradientRecipe kGradientRecipes[CGameEffects::kGradientCount - 1] = {
    {0xFFFF3F00u, 0xFFFFFF7Fu, 0x00000000u, 0.5f, 0.3, 0.05f, 0.05f, 0.0f, 0.7f, 1},  // sparkle
    {0x004F1F1Fu, 0xFF001FAFu, 0x00000000u, 0.25f, 0.3, 0.1f, 0.15f, 0.1f, 0.15f, 1}, // flame
    {0x00FFFFAFu, 0xFFFF3F00u, 0x00000000u, 0.5f, 0.5, 0.05f, 0.06f, 0.0f, 0.15f, 1}, // fuse
    {0x0000FF00u, 0xFF00FF00u, 0x00000000u, 0.25f, 2.0, 0.2f, 0.4f, 0.5f, 0.5f, 2},   // green vapour
    {0x00FFFFAFu, 0xFFFF0000u, 0x00000000u, 0.7f, 0.3, 0.2f, 0.2f, 0.1f, 0.15f, 1},   // rocket exhaust
    {0xFFFFFFFFu, 0xFFFFFFFFu, 0x00000000u, 0.3f, 2.0, 0.3f, 0.2f, 0.0f, 0.25f, 1},   // rocket burst
    {0x007F7F7Fu, 0xFFFFFFFFu, 0x007F7F7Fu, 0.5f, 1.0, 0.1f, 0.4f, 0.6f, 0.75f, 2},   // steam
    {0xFFFFFFFFu, 0xFFFFFFCFu, 0xFFFF0000u, 0.1f, 0.3, 1.0f, 0.1f, 0.0f, 0.5f, 2},    // explosion
    {0xFF7F7F7Fu, 0xFF9F9F9Fu, 0x007F7F7Fu, 0.8f, 0.5, 0.5f, 2.0f, 3.0f, 0.5f, 2},    // explosion smoke
    {0x00FFFFFFu, 0xFF7F7F7Fu, 0x007F7F7Fu, 0.5f, 2.0, 0.1f, 0.05f, 0.0f, 0.5f, 2},   // wind
    {0xFFFFFFFFu, 0xFFFFFFFFu, 0x00FFFFFFu, 0.5f, 0.3, 0.2f, 0.4f, 0.6f, 0.5f, 2},    // brick burst
    {0xFFFFFFFFu, 0x7FFFFFFFu, 0x00FFFFFFu, 0.5f, 2.0, 1.0f, 1.5f, 2.0f, 0.5f, 2},    // steam cloud
    {0xFFFFFFFFu, 0xFFFFFFFFu, 0x00000000u, 0.5f, 0.2, 0.05f, 0.04f, 0.02f, 0.5f, 2}, // contact sparks
};
// Only the colours of the balloon gradient are set here; its duration, sizes and alpha mode are
// never set by this file. The balloon burst row links no gradient (-1), so this gradient is
// reached only through GetGradient.
constexpr uint32_t kBalloonColors[3] = {0xFFFF0000u, 0xFFFF0000u, 0x00FF0000u};
constexpr float kBalloonColorMid = 0.5f;

// The jitter affector is linked only by the sparkle row, so these values shape every candle flame
// and nothing else.
constexpr float kJitterFrequency = 10.0f;
const CVector3 kJitterAmplitude(0.0015f, 0.0f, 0.002f);
// Used only by the contact sparks row (kDamping).
constexpr float kDampingFactor = 20.0f;
// Both tint values are used only by the rocket burst row (kTint).
constexpr float kTintFactor = 0.95f;
constexpr float kTintGrowth = -0.7f;

// The candle flame's outline: inner points (at y 0.15, z 0.05) and outer
// points (z 0), blended by the flame's size.
constexpr int kFlamePoints = 7;
// The outline runs left to right and is symmetric about x 0; point 3 is the tip.
const float kFlameInnerX[kFlamePoints] = {-0.1f, -0.05f, -0.01f, 0.0f, 0.01f, 0.05f, 0.1f};
constexpr float kFlameInnerY = 0.15f;
constexpr float kFlameInnerZ = 0.05f;
// Each pair is the outer point's x and y; point 3 at (0, 0.86) is the top.
const float kFlameOuter[kFlamePoints][2] = {{-0.3f, 0.7f}, {-0.2f, 0.8f}, {-0.1f, 0.85f}, {0.0f, 0.86f},
                                            {0.1f, 0.85f}, {0.2f, 0.8f},  {0.3f, 0.7f}};
constexpr double kFlickerScale = 8123.0;
constexpr int kFlickerSteps = 100;
// Share of an inner point's reach per flicker step: at the extreme of 99 steps a point moves by
// 0.198 of its reach.
constexpr float kFlickerWeight = 0.002f;

} // namespace

// Every setting of one effect's emitter. Spray angles are radians; a spray
// with a face direction is turned toward it (CParticleEmitter::FaceDirectionZ),
// a shape emitter's particles leave along its direction.
struct CGameEffects::SRecipe {
    int nEmitterKind;
    int nDrawKind;
    int nTexture;
    int nCapacity;
    // The emitter's seed is CRandom::Next() modulo this, so every row needs a positive value.
    int nSeedRange;
    double dLife, dLifeVariation;
    float fRate;
    float fSize, fSizeVariation;
    float fSpeed, fSpeedVariation;
    float fAngleY, fAngleZ, fSpreadY, fSpreadZ; // sprays
    uint32_t nColor;
    float fExtent; // shape emitters: the sphere's radius
    int bFace;     // sprays: turn toward vDirection
    CVector3 vDirection;
    int nGradient; // -1 none
    int nExtra;    // EExtra
    int nEmission; // EEmission
};

// One row per effect, the fields in the order of SRecipe.
// clang-format off
const CGameEffects::SRecipe CGameEffects::kRecipes[kEffectCount] = {
    // Sparkle: the candle's flame, rising.
    {kSpray, kAdd, kTextureSparkle, 100, 100, 0.3, 1.0, 100.0f, 0.1f, 1.0f, 0.5f, 1.0f, kHalfPi, kHalfPi, 0.0f,
     0.0f, 0u, 0.0f, 0, CVector3(), kGradientSparkle, kJitter, kOff},
    // Rocket burst: in every direction.
    {kSpray, kAdd, kTextureRocket, 2000, 1000, 2.0, 0.0, 10000.0f, 1.0f, 0.0f, 10.0f, 0.75f, kPi, kPi, kPi, kPi,
     0u, 0.0f, 1, CVector3(0.0f, -1.0f, 0.0f), kGradientRocketBurst, kTint, kRunBurst},
    // Rocket exhaust: downward.
    {kSpray, kAdd, kTextureRocket, 2000, 100, 0.3, 0.0, 500.0f, 1.0f, 0.0f, 6.0f, 1.0f, kHalfPi, kPi, 0.0f, 0.2f,
     0u, 0.0f, 1, CVector3(0.0f, -1.0f, 0.0f), kGradientRocketExhaust, kNoExtra, kOff},
    // Fuse flame.
    {kSpray, kAdd, kTextureFuse, 1000, 100, 0.5, 0.0, 150.0f, 0.1f, 0.0f, 0.3f, 0.5f, kHalfPi, kPi, kPi, kPi, 0u,
     0.0f, 0, CVector3(), kGradientFuse, kNoExtra, kOn},
    // Steam jet: along the given direction.
    {kSpray, kAlpha, kTextureSteam, 1000, 100, 1.0, 0.0, 25.0f, 0.0f, 0.0f, 1.0f, 0.25f, kHalfPi, kPi, 0.0f, 0.1f,
     0u, 0.0f, 0, CVector3(), kGradientSteam, kNoExtra, kOn},
    // Steam effect: green vapour along the tag's direction.
    {kSpray, kAlpha, kTextureSteam, 1000, 100, 2.0, 0.0, 0.0f, 0.0f, 0.0f, 0.0f, 0.25f, kHalfPi, kPi, 0.0f,
     kDefaultSpreadZ, 0u, 0.0f, 0, CVector3(), kGradientGreenVapour, kNoExtra, kOn},
    // Flame.
    {kSpray, kAdd, kTextureFlame, 1000, 100, 0.3, 0.0, 250.0f, 0.1f, 0.0f, 1.0f, 0.1f, kHalfPi, kPi, 0.0f,
     kDefaultSpreadZ, 0u, 0.0f, 0, CVector3(), kGradientFlame, kNoExtra, kOff},
    // Explosion: the fireball.
    {kSpray, kAdd, kTextureExplosion, 1000, 100, 0.3, 1.0, 2500.0f, 0.0f, 0.0f, 4.0f, 1.0f, kHalfPi, 0.0f, 0.0f,
     kPi, 0u, 0.0f, 0, CVector3(), kGradientExplosion, kNoExtra, kOn},
    // Explosion smoke: a sphere of smoke, one tick.
    {kShape, kAlpha, kTextureSteam, 1000, 100, 0.5, 0.0, 500.0f, 0.0f, 0.0f, 0.5f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
     0xFFFFFFFFu, 0.5f, 0, CVector3(0.0f, 1.0f, 0.0f), kGradientExplosionSmoke, kNoExtra, kRunOneTick},
    // Wind.
    {kShape, kAlpha, kTextureWind, 200, 100, 2.0, 0.0, 0.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f,
     0xFFFFFFFFu, 0.5f, 0, CVector3(1.0f, 0.0f, 0.0f), kGradientWind, kNoExtra, kOn},
    // Balloon burst: red shreds, no affectors.
    {kSpray, kAlpha, kTextureBalloon, 1000, 100, 0.1, 1.0, 2500.0f, 0.3f, 1.0f, 8.0f, 1.0f, kHalfPi, 0.0f, 0.0f,
     kPi, 0x9FCF0000u, 0.0f, 0, CVector3(), -1, kNoExtra, kOn},
    // Brick burst: dust falling from a brick.
    {kShape, kAlpha, kTextureBrick, 1000, 100, 0.3, 1.0, 300.0f, 1.0f, 1.0f, 0.1f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
     0xFFFFFFFFu, 0.05f, 0, CVector3(0.0f, -1.0f, 0.0f), kGradientBrickBurst, kNoExtra, kOn},
    // Steam cloud.
    {kShape, kAlpha, kTextureSteam, 1000, 100, 2.0, 1.0, 1500.0f, 1.0f, 1.0f, 0.5f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
     0xFFFFFFFFu, 0.25f, 0, CVector3(0.0f, 1.0f, 0.0f), kGradientSteamCloud, kNoExtra, kOn},
    // Contact sparks: flying and falling.
    {kSpray, kAdd, kTextureContact, 1000, 100, 0.2, 1.0, 500.0f, 0.0f, 0.0f, 2.0f, 1.0f, kHalfPi, 0.0f, 0.0f, kPi,
     0u, 0.0f, 0, CVector3(), kGradientContactSparks, kDamping, kOn},
};
// clang-format on

CGameEffects::CGameEffects(COwnedPtrList<CParticleSystemEntry>* pParticles, const double* pGameClock,
                           CLogFile* pLog)
    : m_pParticles(pParticles), m_pGameClock(pGameClock), m_pLog(pLog)
{
    // Installs the standard emitter factory through a static setter, so it holds for every
    // CParticleSystemEntry made afterwards, including the ones MakeEntry creates and ones made
    // elsewhere.
    CParticleSystemEntry::SetEmitterFactory(&CParticleSystemEntry::CreateStandardEmitter);
    // One gradient per EGradient value, the balloon included; SetUpAffectors tunes them all before
    // any effect can link them.
    for (auto& pGradient : m_apGradients) pGradient = std::make_unique<CAffectorGradient>();
    m_pJitter = std::make_unique<CAffectorJitter>();
    m_pDamping = std::make_unique<CAffectorDamping>();
    m_pTint = std::make_unique<CAffectorTint>();
    SetUpAffectors();
}

CGameEffects::~CGameEffects() = default;

void CGameEffects::SetUpAffectors()
{
    // kGradientRecipes covers every gradient but the last (the balloon), whose colours are set
    // after the loop.
    for (int i = 0; i < kGradientCount - 1; ++i) {
        const SGradientRecipe& r = kGradientRecipes[i];
        CAffectorGradient* pGradient = m_apGradients[i].get();
        pGradient->SetColors(r.nStart, r.nMid, r.nEnd, r.fColorMid);
        pGradient->SetDuration(r.dDuration);
        pGradient->SetSizes(r.fStartSize, r.fMidSize, r.fEndSize, r.fSizeMid);
        pGradient->SetAlphaMode(r.nAlphaMode);
    }
    m_apGradients[kGradientBalloon]->SetColors(kBalloonColors[0], kBalloonColors[1], kBalloonColors[2],
                                               kBalloonColorMid);
    m_pJitter->SetParams(kJitterFrequency, kJitterAmplitude);
    m_pDamping->SetFactor(kDampingFactor);
    m_pTint->SetFactor(kTintFactor);
    m_pTint->SetGrowth(kTintGrowth);
}

int CGameEffects::LoadEffectTextures(CGfxHandler* pGfx)
{
    // bAll drops to 0 on the first missing texture, but the loop goes on so every slot is refilled
    // or cleared and each missing name is logged; a null gfx handler leaves every slot null and
    // answers 0.
    int bAll = 1;
    for (int i = 0; i < kTextureCount; ++i) {
        const CGfx* pGfxEntry = pGfx ? pGfx->FindByName(kTextureNames[i]) : nullptr;
        const CTexture* pTexture = pGfxEntry ? pGfxEntry->GetTexture() : nullptr;
        // A missing texture leaves its slot null, and Configure then hands systems of that texture
        // a null texture.
        m_apTextures[i] = pTexture ? pTexture->GetTexture2D() : nullptr;
        if (m_apTextures[i]) continue;
        bAll = 0;
        if (m_pLog)
            m_pLog->Printf("effect texture %s missing in the gfx script: drawn untextured\n",
                           kTextureNames[i]);
    }
    return bAll;
}

CTexture2D* CGameEffects::GetTexture(int nTexture) const
{
    // Null for an index outside 0..kTextureCount-1 as well as for a texture that failed to load.
    return nTexture >= 0 && nTexture < kTextureCount ? m_apTextures[nTexture] : nullptr;
}

CAffectorGradient* CGameEffects::GetGradient(int nGradient) const
{
    // The range includes the balloon gradient, which the recipe loop leaves out.
    return nGradient >= 0 && nGradient < kGradientCount ? m_apGradients[nGradient].get() : nullptr;
}

// --- Making effects ---------------------------------------------------------------

CParticleSystemEntry* CGameEffects::MakeEntry(const SRecipe& recipe, M3DOMNode* pOwner, int nKey)
{
    // An owner keeps the system under nKey; only when it gives none, or there is no owner, is a
    // new entry made and added to the particle list. With neither an owner nor a list the answer
    // is null.
    CParticleSystemEntry* pEntry =
        pOwner ? pOwner->AddParticleSystem(recipe.nEmitterKind, recipe.nDrawKind, 0, nKey) : nullptr;
    if (!pEntry && m_pParticles) {
        pEntry = new CParticleSystemEntry(recipe.nEmitterKind, recipe.nDrawKind, 0);
        m_pParticles->Add(pEntry);
    }
    return pEntry;
}

void CGameEffects::Configure(CParticleSystem* pSystem, const SRecipe& recipe, const CVector3& vPosition) const
{
    CParticleEmitter* pEmitter = pSystem->GetEmitter();
    // The seed is a random value in 0..nSeedRange-1: 0..99 for most rows, 0..999 for the rocket
    // burst.
    pEmitter->Init(recipe.nCapacity, static_cast<uint32_t>(CRandom::Next() % recipe.nSeedRange));
    pEmitter->SetLife(recipe.dLife);
    pEmitter->SetLifeVariation(recipe.dLifeVariation);
    pEmitter->SetRate(recipe.fRate);
    pEmitter->SetSize(recipe.fSize);
    pEmitter->SetSizeVariation(recipe.fSizeVariation);
    pEmitter->SetSpeed(recipe.fSpeed);
    pEmitter->SetSpeedVariation(recipe.fSpeedVariation);
    // Whichever part the system has is set, so a spray's angles are ignored for shape rows and the
    // sphere's extent for spray rows.
    if (CParticleEmitterSpray* pSpray = pSystem->GetSpray()) ConfigureSpray(pSpray, recipe);
    if (CParticleEmitterShape* pShape = pSystem->GetShape()) ConfigureShape(pShape, recipe);
    LinkAffectors(pEmitter, recipe);
    pEmitter->SetPosition(vPosition);
    // kOn, kRunBurst and kRunOneTick all start emitting; the two run modes then advance the system
    // at once, by kBurstSeconds (0.1 s) or by one tick.
    pEmitter->SetEmitting(recipe.nEmission != kOff);
    if (recipe.nEmission == kRunBurst) pSystem->RunFor(kBurstSeconds);
    if (recipe.nEmission == kRunOneTick) pSystem->RunFor(CParticleSystem::kOneTick);
    // nTexture is used unchecked, so each row must name a valid slot; a slot left null by
    // LoadEffectTextures gives an untextured system.
    pSystem->SetTexture(m_apTextures[recipe.nTexture]);
}

void CGameEffects::ConfigureSpray(CParticleEmitterSpray* pSpray, const SRecipe& recipe)
{
    pSpray->SetAngleY(recipe.fAngleY);
    pSpray->SetAngleZ(recipe.fAngleZ);
    pSpray->SetAngleYSpread(recipe.fSpreadY);
    pSpray->SetAngleZSpread(recipe.fSpreadZ);
    pSpray->SetColor(recipe.nColor);
    // Only the rocket burst and rocket exhaust rows set bFace, both toward -y; the steam jet and
    // steam effect are turned after creation instead.
    if (recipe.bFace) pSpray->FaceDirectionZ(recipe.vDirection);
}

void CGameEffects::ConfigureShape(CParticleEmitterShape* pShape, const SRecipe& recipe)
{
    // Every shape row is a sphere of radius fExtent whose particles leave along vDirection: up for
    // smoke and steam cloud, down for brick dust, +x for wind.
    pShape->SetShape(CParticleEmitterShape::kShapeSphere);
    pShape->SetExtentX(recipe.fExtent);
    pShape->SetDirection(recipe.vDirection);
    pShape->SetColor(recipe.nColor);
}

void CGameEffects::LinkAffectors(CParticleEmitter* pEmitter, const SRecipe& recipe) const
{
    // The affector objects are shared: every emitter of a row links the same gradient, jitter,
    // damping or tint object, so retuning one changes all systems using it. The gradient is added
    // before the extra affector.
    if (recipe.nGradient >= 0) pEmitter->AddAffector(m_apGradients[recipe.nGradient].get());
    if (recipe.nExtra == kJitter) pEmitter->AddAffector(m_pJitter.get());
    if (recipe.nExtra == kDamping) pEmitter->AddAffector(m_pDamping.get());
    if (recipe.nExtra == kTint) pEmitter->AddAffector(m_pTint.get());
}

CParticleSystemEntry* CGameEffects::Create(int nEffect, const CVector3& vPosition, M3DOMNode* pOwner,
                                           int nKey)
{
    // nEffect must lie in 0..kEffectCount-1; it indexes kRecipes unchecked.
    const SRecipe& recipe = kRecipes[nEffect];
    CParticleSystemEntry* pEntry = MakeEntry(recipe, pOwner, nKey);
    CParticleSystem* pSystem = pEntry ? pEntry->GetSystem() : nullptr;
    // An entry without a system or emitter is still returned, unconfigured.
    if (!pSystem || !pSystem->GetEmitter()) return pEntry;
    Configure(pSystem, recipe, vPosition);
    return pEntry;
}

CParticleSystemEntry* CGameEffects::CreateAtTag(int nEffect, C3DObjectTag* pTag)
{
    if (!pTag) return nullptr;
    // The owner object, if any, gives its scene node as the effect's owner; without one MakeEntry
    // falls back to the particle list.
    M3DOMNode* pOwner = pTag->pOwner ? pTag->pOwner->GetOwner() : nullptr;
    CParticleSystemEntry* pEntry =
        Create(nEffect, pTag->vWorldPosition, pOwner, kTagEffectKey + pTag->nIndex);
    // The tag remembers the entry in pSlotA; a failed creation leaves the slot as it was.
    if (pEntry) pTag->pSlotA = pEntry;
    return pEntry;
}

CParticleSystemEntry* CGameEffects::CreateSparkleEffect(C3DObjectTag* pTag, int bWithLight)
{
    CParticleSystemEntry* pEntry = CreateAtTag(kEffectSparkle, pTag);
    if (!pEntry || !bWithLight) return pEntry;
    // The entry takes ownership of the cone while pSlotB keeps a raw pointer to it; the cone
    // points straight up (+y) from the tag.
    auto pCone = std::make_unique<CLightCone>();
    pCone->SetStrength(kCandleLightStrength);
    pCone->SetConeAngle(kCandleLightDegrees);
    pCone->SetLength(kCandleLightLength);
    pCone->SetRange(kCandleLightRange);
    pCone->SetDirection(CVector3(0.0f, 1.0f, 0.0f));
    pCone->SetOrigin(pTag->vWorldPosition);
    pTag->pSlotB = pCone.get();
    pEntry->AttachLightCone(std::move(pCone));
    return pEntry;
}

CParticleSystemEntry* CGameEffects::CreateRocketBurst(C3DObjectTag* pTag)
{
    return CreateAtTag(kEffectRocketBurst, pTag);
}

CParticleSystemEntry* CGameEffects::CreateRocketExhaust(C3DObjectTag* pTag)
{
    return CreateAtTag(kEffectRocketExhaust, pTag);
}

CParticleSystemEntry* CGameEffects::CreateFuseFlame(const CVector3& vPosition, M3DOMNode* pOwner)
{
    // Every fuse flame of an owner is keyed by kNodeEffectKey.
    return Create(kEffectFuseFlame, vPosition, pOwner, kNodeEffectKey);
}

CParticleSystemEntry* CGameEffects::CreateSteamJet(M3DOMNode* pNode, const CVector3& vPosition,
                                                   const CVector3& vDirection, int nKey)
{
    // Unlike the other makers, a null node gives null rather than falling back to the particle
    // list.
    if (!pNode) return nullptr;
    CParticleSystemEntry* pEntry = Create(kEffectSteamJet, vPosition, pNode, nKey);
    CParticleSystem* pSystem = pEntry ? pEntry->GetSystem() : nullptr;
    // The steam jet row sets no face direction, so the given direction is applied here after
    // Configure.
    if (pSystem && pSystem->GetEmitter()) pSystem->GetEmitter()->FaceDirectionZ(vDirection);
    return pEntry;
}

CParticleSystemEntry* CGameEffects::CreateSteamEffect(C3DObjectTag* pTag)
{
    CParticleSystemEntry* pEntry = CreateAtTag(kEffectSteamEffect, pTag);
    CParticleSystem* pSystem = pEntry ? pEntry->GetSystem() : nullptr;
    // pTag cannot be null here, because CreateAtTag answers null for a null tag.
    if (pSystem && pSystem->GetEmitter()) pSystem->GetEmitter()->FaceDirectionZ(pTag->vWorldDirection);
    return pEntry;
}

CParticleSystemEntry* CGameEffects::AttachFuseFlame(C3DObjectTag* pTag)
{
    CParticleSystemEntry* pEntry = CreateAtTag(kEffectFuseFlame, pTag);
    CParticleSystem* pSystem = pEntry ? pEntry->GetSystem() : nullptr;
    // The fuse flame row starts emitting (kOn); a tag's flame is switched off at once, so it stays
    // dark until something turns emission back on.
    if (pSystem && pSystem->GetEmitter()) pSystem->GetEmitter()->SetEmitting(0);
    return pEntry;
}

CParticleSystemEntry* CGameEffects::CreateFlameEffect(C3DObjectTag* pTag)
{
    return CreateAtTag(kEffectFlame, pTag);
}

CParticleSystemEntry* CGameEffects::CreateExplosionEffect(const CVector3& vPosition, M3DOMNode* pOwner)
{
    // The fireball and the smoke share the owner and kNodeEffectKey; only the fireball is
    // returned, and the smoke entry stays with its owner or the list.
    CParticleSystemEntry* pFireball = Create(kEffectExplosion, vPosition, pOwner, kNodeEffectKey);
    Create(kEffectExplosionSmoke, vPosition, pOwner, kNodeEffectKey);
    return pFireball;
}

CParticleSystemEntry* CGameEffects::CreateWindEffect(C3DObjectTag* pTag)
{
    return CreateAtTag(kEffectWind, pTag);
}

void CGameEffects::AimWindEffect(CParticleEmitter* pEmitter, const CVector3& vFlow)
{
    // The wisps leave along +x, and FaceDirectionZ turns +x half a turn past
    // the direction it is given (it suits effects that leave along -x): so it
    // is given the reverse of the flow.
    if (pEmitter) pEmitter->FaceDirectionZ(vFlow * -1.0f);
}

CParticleSystemEntry* CGameEffects::CreateBalloonBurst(C3DObjectTag* pTag)
{
    return CreateAtTag(kEffectBalloonBurst, pTag);
}

CParticleSystemEntry* CGameEffects::CreateBrickBurst(M3DOMNode* pNode)
{
    // The dust starts at the node's own position rather than at a tag.
    return pNode ? Create(kEffectBrickBurst, pNode->m_vPos, pNode, kNodeEffectKey) : nullptr;
}

CParticleSystemEntry* CGameEffects::CreateSteamCloud(C3DObjectTag* pTag)
{
    return CreateAtTag(kEffectSteamCloud, pTag);
}

CParticleSystemEntry* CGameEffects::CreateContactSparks(C3DObjectTag* pTag)
{
    return CreateAtTag(kEffectContactSparks, pTag);
}

void CGameEffects::RunOneTick(CParticleSystemEntry* pEntry)
{
    // Does nothing for a null entry or an entry without a system.
    if (CParticleSystem* pSystem = pEntry ? pEntry->GetSystem() : nullptr) pSystem->RunFor(CParticleSystem::kOneTick);
}

// --- Candle flame outline -------------------------------------------------------

void CGameEffects::BuildCandleFlameOutline(float fSize, const CVector3& vPosition, CPolyline* pPolyline) const
{
    // A null polyline is ignored; any other is cleared first, so a negative size leaves it empty.
    if (!pPolyline) return;
    pPolyline->Clear();
    if (fSize < 0.0f) return;
    // Without a game clock the time is 0, sin times cos is 0, and the outline does not flicker.
    const double t = m_pGameClock ? *m_pGameClock : 0.0;
    // sin(t)·cos(t) lies in -0.5..0.5, so the product stays within about ±4062 and the remainder
    // within -99..99, keeping the dividend's sign. Example: t = 1 gives 0.4546 × 8123 ≈ 3693.1,
    // cast to 3693, remainder 93.
    const int nFlicker = static_cast<int>(std::sin(t) * kFlickerScale * std::cos(t)) % kFlickerSteps;
    for (int i = 0; i < kFlamePoints; ++i) {
        const CVector3 vInner(kFlameInnerX[i], kFlameInnerY, kFlameInnerZ);
        const CVector3 vOuter(kFlameOuter[i][0], kFlameOuter[i][1], 0.0f);
        const CVector3 vReach = vOuter - vInner;
        // fSize blends each point from inner (0) to outer (1). Example: point 3 at size 0.5 is (0,
        // 0.15, 0.05) + (0, 0.71, -0.05) × 0.5 = (0, 0.505, 0.025) from vPosition.
        CVector3 vPoint = vInner + vReach * fSize + vPosition;
        // The two end points stay fixed; the inner ones move along their reach, e.g. 93 steps add
        // 0.186 of it.
        if (i > 0 && i < kFlamePoints - 1) vPoint += vReach * (kFlickerWeight * static_cast<float>(nFlicker));
        pPolyline->AddPoint(vPoint);
    }
}

// --- Drawing --------------------------------------------------------------------

int CGameEffects::DrawPass(CRenderDevice* pDevice, const COwnedPtrList<CParticleSystemEntry>& list,
                           int nDrawKind)
{
    int nDrawn = 0;
    const CTexture2D* pBound = nullptr;
    // bBound forces the first drawn system to bind its texture even when that texture is null,
    // which pBound alone could not tell apart from nothing bound yet.
    int bBound = 0;
    for (CParticleSystemEntry* pEntry : list) {
        CParticleSystem* pSystem = pEntry->GetSystem();
        // Only systems of this pass's draw kind are drawn; entries without a system or emitter are
        // skipped.
        if (!pSystem || !pSystem->GetEmitter() || pSystem->GetDrawKind() != nDrawKind) continue;
        const CVector3& vAt = pSystem->GetEmitter()->GetPosition();
        // A system whose emitter lies right of kElementBarX is skipped unless its y lies within
        // kElementBarBottom..kElementBarTop.
        if (vAt.x > kElementBarX && (vAt.y < kElementBarBottom || vAt.y > kElementBarTop)) continue;
        // The texture is set only when it differs from the last bound one, so consecutive systems
        // with one texture share a single SetTexture.
        if (!bBound || pSystem->GetTexture() != pBound) {
            pDevice->SetTexture(0, pSystem->GetTexture());
            pBound = pSystem->GetTexture();
            bBound = 1;
        }
        // Only systems whose Render reports success are counted.
        if (pSystem->Render(pDevice, pDevice->GetCamera())) ++nDrawn;
    }
    return nDrawn;
}

// Pass A: added to the scene, depth writing off.
void CGameEffects::BeginAdditivePass(CRenderDevice* pDevice)
{
    // Source and destination both weigh one, so sparks add light; with depth writes off they do
    // not hide one another or what is drawn later, while the depth test stays as it was set.
    pDevice->SetRenderState(RS_ZWRITEENABLE, DEPTH_OFF);
    pDevice->SetRenderState(RS_ALPHABLENDENABLE, 1);
    pDevice->SetRenderState(RS_SRCBLEND, BLEND_ONE);
    pDevice->SetRenderState(RS_DESTBLEND, BLEND_ONE);
    pDevice->SetRenderState(RS_LIGHTING, 0);
}

void CGameEffects::EndAdditivePass(CRenderDevice* pDevice)
{
    // Unbinds the pass's last texture and turns on the depth test, depth writes and lighting, and
    // turns blending off for whatever is drawn next.
    pDevice->SetTexture(0, nullptr);
    pDevice->SetRenderState(RS_LIGHTING, 1);
    pDevice->SetRenderState(RS_ALPHABLENDENABLE, 0);
    pDevice->SetRenderState(RS_ZENABLE, DEPTH_ON);
    pDevice->SetRenderState(RS_ZWRITEENABLE, DEPTH_ON);
}

// Pass B: blended by the texture's alpha times the particle's, depth test off.
void CGameEffects::BeginAlphaPass(CRenderDevice* pDevice)
{
    // A particle's alpha is the texture's alpha times the vertex colour's, and it is blended over
    // the scene by that alpha; with the depth test off, scene depth never hides these systems.
    pDevice->SetTextureState(0, TS_ALPHAOP, TOP_MODULATE);
    pDevice->SetTextureState(0, TS_ALPHAARG1, TA_TEXTURE);
    pDevice->SetTextureState(0, TS_ALPHAARG2, TA_DIFFUSE);
    pDevice->SetRenderState(RS_ZENABLE, DEPTH_OFF);
    pDevice->SetRenderState(RS_ALPHABLENDENABLE, 1);
    pDevice->SetRenderState(RS_SRCBLEND, BLEND_SRCALPHA);
    pDevice->SetRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);
    pDevice->SetRenderState(RS_LIGHTING, 0);
}

void CGameEffects::EndAlphaPass(CRenderDevice* pDevice)
{
    pDevice->SetRenderState(RS_ALPHABLENDENABLE, 0);
    pDevice->SetRenderState(RS_ZENABLE, DEPTH_ON);
    pDevice->SetRenderState(RS_LIGHTING, 1);
    // The alpha operation goes back to SELECTARG1 along with the depth test, lighting and
    // blending.
    pDevice->SetTextureState(0, TS_ALPHAOP, TOP_SELECTARG1);
    pDevice->SetTexture(0, nullptr);
}

int CGameEffects::DrawParticleSystems(CRenderDevice* pDevice, const COwnedPtrList<CParticleSystemEntry>& list)
{
    // A null device draws nothing and answers 0.
    if (!pDevice) return 0;
    // Additive systems are drawn first, then alpha-blended ones; each pass's End call restores
    // state before the next Begin.
    BeginAdditivePass(pDevice);
    int nDrawn = DrawPass(pDevice, list, CParticleSystem::kDrawAdditive);
    EndAdditivePass(pDevice);
    BeginAlphaPass(pDevice);
    nDrawn += DrawPass(pDevice, list, CParticleSystem::kDrawAlphaBlended);
    EndAlphaPass(pDevice);
    // The total of systems drawn across both passes.
    return nDrawn;
}

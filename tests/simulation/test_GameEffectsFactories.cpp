// The game's effect factories: every setting of every effect as one table,
// the textures from the game's gfx script, the seeds, where each effect is
// kept (tag slot, owner node, particle list), the candle's light and the
// candle flame's outline.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "support/TestPaths.h"
#include "core/CRandom.h"
#include "core/MathUtil.h"
#include "graphics/CAffectorDamping.h"
#include "graphics/CGfxHandler.h"
#include "graphics/CParticleEmitterShape.h"
#include "graphics/CParticleEmitterSpray.h"
#include "graphics/CPolyline.h"
#include "graphics/CRenderDeviceRecording.h"
#include "scene/CLightCone.h"
#include "simulation/CAffectorGradient.h"
#include "simulation/CAffectorJitter.h"
#include "simulation/CAffectorTint.h"
#include "simulation/test_GameEffectsFixture.h"

using effectstest::CEffectsWorld;
using effectstest::EmitterOf;

namespace {

// These are short names for the table below.
constexpr int kSpray = CParticleSystem::kSprayEmitter;
constexpr int kShape = CParticleSystem::kShapeEmitter;
constexpr int kAdd = CParticleSystem::kDrawAdditive;
constexpr int kAlpha = CParticleSystem::kDrawAlphaBlended;
// This is the extra affector an effect carries besides its gradient.
enum { kNone, kJitter, kDamping, kTint };
// kOff means the emitter is not active. kOn means it is active. kRunning means it is active and
// its system is run-limited, as checked at the end of the table test.
enum { kOff, kOn, kRunning };
// Rows that give this facing expect the emitter's orientation to leave (-1, 0, 0) as it is.
const CVector3 kNoFacing(-1, 0, 0); // a spray's base direction: not turned

// One row of the game's effect table.
struct SExpected {
    const char* pszName;
    // This builds the effect in the given world and returns its entry.
    std::function<CParticleSystemEntry*(CEffectsWorld&)> make;
    // nSeedRange is the modulus applied to the generator's next number to give the emitter's seed;
    // nTexture indexes GetTexture.
    int nEmitterKind, nDrawKind, nTexture, nCapacity, nSeedRange;
    double dLife, dLifeVariation;
    float fRate, fSize, fSizeVariation, fSpeed, fSpeedVariation;
    float fAngleY, fAngleZ, fSpreadY, fSpreadZ; // sprays
    // This is compared with GetExtents().x of the shape emitter.
    float fExtent;                              // shapes: the sphere's radius
    CVector3 vDirection; // sprays: where the base direction (-1, 0, 0) is turned; shapes: direction
    // This is compared with the spray's or shape's GetColor.
    uint32_t nColor;
    // An nGradient of -1 means no gradient, as for the balloon burst, which then has no affectors
    // at all.
    int nGradient, nExtra, nEmission;
    // This is the emitter's expected position, for example a tag's point or the element's (1, 2,
    // 0) for the brick burst.
    CVector3 vPosition;
};

// The element stands at (1, 2, 0); its box's tag 0 "A" lies at (1, 2, -1),
// tag 2 "FirePipe" at (2, 2, 0) pointing along +x.
const CVector3 kTagA(1, 2, -1), kTagFire(2, 2, 0), kPoint(0.5f, -0.25f, 0);

// clang-format off
const SExpected kEffects[] = {
    {"sparkle", [](CEffectsWorld& w) { return w.Effects().CreateSparkleEffect(w.Tag(0), 0); }, kSpray, kAdd,
     CGameEffects::kTextureSparkle, 100, 100, 0.3, 1, 100, 0.1f, 1, 0.5f, 1, kHalfPi, kHalfPi, 0, 0, 0, kNoFacing,
     0u, CGameEffects::kGradientSparkle, kJitter, kOff, kTagA},
    {"rocket burst", [](CEffectsWorld& w) { return w.Effects().CreateRocketBurst(w.Tag(0)); }, kSpray, kAdd,
     CGameEffects::kTextureRocket, 2000, 1000, 2, 0, 10000, 1, 0, 10, 0.75f, kPi, kPi, kPi, kPi, 0,
     CVector3(0, -1, 0), 0u, CGameEffects::kGradientRocketBurst, kTint, kRunning, kTagA},
    {"rocket exhaust", [](CEffectsWorld& w) { return w.Effects().CreateRocketExhaust(w.Tag(0)); }, kSpray, kAdd,
     CGameEffects::kTextureRocket, 2000, 100, 0.3, 0, 500, 1, 0, 6, 1, kHalfPi, kPi, 0, 0.2f, 0, CVector3(0, -1, 0),
     0u, CGameEffects::kGradientRocketExhaust, kNone, kOff, kTagA},
    {"fuse flame", [](CEffectsWorld& w) { return w.Effects().CreateFuseFlame(kPoint); }, kSpray, kAdd,
     CGameEffects::kTextureFuse, 1000, 100, 0.5, 0, 150, 0.1f, 0, 0.3f, 0.5f, kHalfPi, kPi, kPi, kPi, 0, kNoFacing,
     0u, CGameEffects::kGradientFuse, kNone, kOn, kPoint},
    {"steam jet",
     [](CEffectsWorld& w) { return w.Effects().CreateSteamJet(w.Element(), kPoint, CVector3(0, 1, 0), 3); },
     kSpray, kAlpha, CGameEffects::kTextureSteam, 1000, 100, 1, 0, 25, 0, 0, 1, 0.25f, kHalfPi, kPi, 0, 0.1f, 0,
     CVector3(0, 1, 0), 0u, CGameEffects::kGradientSteam, kNone, kOn, kPoint},
    {"steam effect", [](CEffectsWorld& w) { return w.Effects().CreateSteamEffect(w.Tag(2)); }, kSpray, kAlpha,
     CGameEffects::kTextureSteam, 1000, 100, 2, 0, 0, 0, 0, 0, 0.25f, kHalfPi, kPi, 0, kPi, 0, CVector3(1, 0, 0), 0u,
     CGameEffects::kGradientGreenVapour, kNone, kOn, kTagFire},
    {"attached fuse flame", [](CEffectsWorld& w) { return w.Effects().AttachFuseFlame(w.Tag(2)); }, kSpray, kAdd,
     CGameEffects::kTextureFuse, 1000, 100, 0.5, 0, 150, 0.1f, 0, 0.3f, 0.5f, kHalfPi, kPi, kPi, kPi, 0, kNoFacing,
     0u, CGameEffects::kGradientFuse, kNone, kOff, kTagFire},
    {"flame", [](CEffectsWorld& w) { return w.Effects().CreateFlameEffect(w.Tag(0)); }, kSpray, kAdd,
     CGameEffects::kTextureFlame, 1000, 100, 0.3, 0, 250, 0.1f, 0, 1, 0.1f, kHalfPi, kPi, 0, kPi, 0, kNoFacing, 0u,
     CGameEffects::kGradientFlame, kNone, kOff, kTagA},
    {"explosion", [](CEffectsWorld& w) { return w.Effects().CreateExplosionEffect(kPoint); }, kSpray, kAdd,
     CGameEffects::kTextureExplosion, 1000, 100, 0.3, 1, 2500, 0, 0, 4, 1, kHalfPi, 0, 0, kPi, 0, kNoFacing, 0u,
     CGameEffects::kGradientExplosion, kNone, kOn, kPoint},
    {"wind", [](CEffectsWorld& w) { return w.Effects().CreateWindEffect(w.Tag(0)); }, kShape, kAlpha,
     CGameEffects::kTextureWind, 200, 100, 2, 0, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f, CVector3(1, 0, 0), 0xFFFFFFFFu,
     CGameEffects::kGradientWind, kNone, kOn, kTagA},
    {"balloon burst", [](CEffectsWorld& w) { return w.Effects().CreateBalloonBurst(w.Tag(0)); }, kSpray, kAlpha,
     CGameEffects::kTextureBalloon, 1000, 100, 0.1, 1, 2500, 0.3f, 1, 8, 1, kHalfPi, 0, 0, kPi, 0, kNoFacing,
     0x9FCF0000u, -1, kNone, kOn, kTagA},
    {"brick burst", [](CEffectsWorld& w) { return w.Effects().CreateBrickBurst(w.Element()); }, kShape, kAlpha,
     CGameEffects::kTextureBrick, 1000, 100, 0.3, 1, 300, 1, 1, 0.1f, 1, 0, 0, 0, 0, 0.05f, CVector3(0, -1, 0),
     0xFFFFFFFFu, CGameEffects::kGradientBrickBurst, kNone, kOn, CVector3(1, 2, 0)},
    {"steam cloud", [](CEffectsWorld& w) { return w.Effects().CreateSteamCloud(w.Tag(0)); }, kShape, kAlpha,
     CGameEffects::kTextureSteam, 1000, 100, 2, 1, 1500, 1, 1, 0.5f, 1, 0, 0, 0, 0, 0.25f, CVector3(0, 1, 0),
     0xFFFFFFFFu, CGameEffects::kGradientSteamCloud, kNone, kOn, kTagA},
    {"contact sparks", [](CEffectsWorld& w) { return w.Effects().CreateContactSparks(w.Tag(0)); }, kSpray, kAdd,
     CGameEffects::kTextureContact, 1000, 100, 0.2, 1, 500, 0, 0, 2, 1, kHalfPi, 0, 0, kPi, 0, kNoFacing, 0u,
     CGameEffects::kGradientContactSparks, kDamping, kOn, kTagA},
};
// clang-format on

void ExpectNear(const CVector3& expected, const CVector3& actual, const std::string& what)
{
    // Each component is checked on its own within 1e-5, naming the quantity in the failure
    // message.
    EXPECT_NEAR(expected.x, actual.x, 1e-5f) << what;
    EXPECT_NEAR(expected.y, actual.y, 1e-5f) << what;
    EXPECT_NEAR(expected.z, actual.z, 1e-5f) << what;
}

// The gfx script of the game, read from the run folder with its files found there.
class CGameGfx {
public:
    // Fatal assertions cannot be used in a constructor, so the device is only EXPECTed. The load
    // result is kept in m_bLoaded for each test to ASSERT on.
    CGameGfx()
    {
        EXPECT_EQ(1, m_device.Create(nullptr, 640, 480, 32, 0, 0, 0, 64, 64, 64, nullptr, 0));
        m_gfx.Init(&m_device);
        // The script path and the base folder for its files both come from the run folder.
        m_bLoaded = m_gfx.Load((testsupport::RunDir() + "/scripts/gfx/gfx.vsc").c_str(), (testsupport::RunDir() + "/").c_str());
    }
    CRenderDeviceRecording m_device;
    CGfxHandler m_gfx;
    // This holds the result of Load; 1 means the script was read.
    int m_bLoaded = 0;
};

} // namespace

TEST(GameEffectsFactories, EveryEffectHasTheSettingsOfTheTable)
{
    SKIP_WITHOUT_RUN_DATA();
    CGameGfx gfx;
    ASSERT_EQ(1, gfx.m_bLoaded);
    CEffectsWorld world("effects_table");
    // The effect textures come from the loaded gfx script, so every effect below is expected to
    // carry a non-null texture.
    ASSERT_EQ(1, world.Effects().LoadEffectTextures(&gfx.m_gfx));

    for (const SExpected& e : kEffects) {
        SCOPED_TRACE(e.pszName);
        // The seed: the generator's next number, within the effect's range.
        CRandom::Seed(4711);
        const uint32_t nSeed = static_cast<uint32_t>(CRandom::Next() % e.nSeedRange);
        CRandom::Seed(4711);
        CParticleSystemEntry* pEntry = e.make(world);
        ASSERT_NE(nullptr, pEntry);
        CParticleSystem* pSystem = pEntry->GetSystem();
        ASSERT_NE(nullptr, pSystem);
        CParticleEmitter* pEmitter = pSystem->GetEmitter();
        ASSERT_NE(nullptr, pEmitter);
        CParticleEmitterSpray seeded;
        // A reference emitter with the expected seed; matching its first four random entries
        // identifies the effect's seed.
        seeded.Init(1, nSeed);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(seeded.GetRandomEntry(i), pEmitter->GetRandomEntry(i));

        EXPECT_EQ(e.nEmitterKind, pSystem->GetEmitterKind());
        EXPECT_EQ(e.nDrawKind, pSystem->GetDrawKind());
        // An entry's value equals its system's drawing kind.
        EXPECT_EQ(e.nDrawKind, pEntry->GetValue()) << "the entry's value is the drawing kind";
        EXPECT_NE(nullptr, pSystem->GetTexture());
        EXPECT_EQ(world.Effects().GetTexture(e.nTexture), pSystem->GetTexture());
        EXPECT_EQ(e.nCapacity, pEmitter->GetCapacity());
        EXPECT_DOUBLE_EQ(e.dLife, pEmitter->GetLife());
        EXPECT_DOUBLE_EQ(e.dLifeVariation, pEmitter->GetLifeVariation());
        EXPECT_FLOAT_EQ(e.fRate, pEmitter->GetRate());
        EXPECT_FLOAT_EQ(e.fSize, pEmitter->GetSize());
        EXPECT_FLOAT_EQ(e.fSizeVariation, pEmitter->GetSizeVariation());
        EXPECT_FLOAT_EQ(e.fSpeed, pEmitter->GetSpeed());
        EXPECT_FLOAT_EQ(e.fSpeedVariation, pEmitter->GetSpeedVariation());
        ExpectNear(e.vPosition, pEmitter->GetPosition(), "position");
        // Spray effects check angles, spreads and facing. For example, the rocket exhaust turns
        // (-1, 0, 0) to (0, -1, 0), and the steam effect at the FirePipe tag turns it to the tag's
        // +x.
        if (CParticleEmitterSpray* pSpray = pSystem->GetSpray()) {
            EXPECT_FLOAT_EQ(e.fAngleY, pSpray->GetAngleY());
            EXPECT_FLOAT_EQ(e.fAngleZ, pSpray->GetAngleZ());
            EXPECT_FLOAT_EQ(e.fSpreadY, pSpray->GetAngleYSpread());
            EXPECT_FLOAT_EQ(e.fSpreadZ, pSpray->GetAngleZSpread());
            EXPECT_EQ(e.nColor, pSpray->GetColor());
            ExpectNear(e.vDirection, pEmitter->GetOrientation().Rotate(CVector3(-1, 0, 0)), "facing");
        } else if (CParticleEmitterShape* pShape = pSystem->GetShape()) {
            // Every shape effect in the table is a sphere, with its radius in the x extent.
            EXPECT_EQ(CParticleEmitterShape::kShapeSphere, pShape->GetShape());
            EXPECT_FLOAT_EQ(e.fExtent, pShape->GetExtents().x);
            ExpectNear(e.vDirection, pShape->GetDirection(), "direction");
            EXPECT_EQ(e.nColor, pShape->GetColor());
        }

        // Affectors: the effect's gradient, then its extra one, and no others.
        const int nAffectors = (e.nGradient >= 0 ? 1 : 0) + (e.nExtra != kNone ? 1 : 0);
        EXPECT_EQ(nAffectors, pEmitter->GetAffectorCount());
        const CAffector* pExtra = nullptr;
        if (e.nExtra == kJitter) pExtra = world.Effects().GetJitter();
        if (e.nExtra == kDamping) pExtra = world.Effects().GetDamping();
        if (e.nExtra == kTint) pExtra = world.Effects().GetTint();
        if (e.nGradient >= 0) {
            // The gradients and extra affectors are objects held by CGameEffects and linked to
            // each emitter that uses them, so one gradient serves many effects.
            EXPECT_TRUE(world.Effects().GetGradient(e.nGradient)->IsLinkedTo(pEmitter));
        }
        if (pExtra) {
            EXPECT_TRUE(pExtra->IsLinkedTo(pEmitter));
        }

        // Only kOff rows expect an inactive emitter. Only the rocket burst, the one kRunning row,
        // expects a run-limited system.
        EXPECT_EQ(e.nEmission == kOff ? 0 : 1, pEmitter->IsActive());
        EXPECT_EQ(e.nEmission == kRunning ? 1 : 0, pSystem->IsRunLimited());
        // A freshly built effect has no particles yet.
        EXPECT_EQ(0, pEmitter->GetParticleCount());
    }
}

TEST(GameEffectsFactories, TheExplosionAddsASmokeCloudThatRunsOneTick)
{
    CEffectsWorld world("effects_explosion");
    CParticleSystemEntry* pFireball = world.Effects().CreateExplosionEffect(kPoint);
    ASSERT_NE(nullptr, pFireball);
    // The explosion adds two entries: the returned fireball and a smoke system placed at the
    // list's tail.
    ASSERT_EQ(2, world.Particles().GetCount());
    CParticleSystemEntry* pSmoke = world.Particles().GetList().GetTail();
    ASSERT_NE(pFireball, pSmoke);
    CParticleSystem* pSystem = pSmoke->GetSystem();
    ASSERT_NE(nullptr, pSystem);
    CParticleEmitterShape* pShape = pSystem->GetShape();
    ASSERT_NE(nullptr, pShape);
    EXPECT_EQ(CParticleSystem::kDrawAlphaBlended, pSystem->GetDrawKind());
    EXPECT_EQ(1000, pShape->GetCapacity());
    EXPECT_DOUBLE_EQ(0.5, pShape->GetLife());
    EXPECT_FLOAT_EQ(500.0f, pShape->GetRate());
    EXPECT_FLOAT_EQ(0.5f, pShape->GetSpeed());
    EXPECT_FLOAT_EQ(1.0f, pShape->GetSpeedVariation());
    EXPECT_FLOAT_EQ(0.5f, pShape->GetExtents().x);
    EXPECT_EQ(CVector3(0, 1, 0), pShape->GetDirection());
    EXPECT_TRUE(world.Effects().GetGradient(CGameEffects::kGradientExplosionSmoke)->IsLinkedTo(pShape));
    ExpectNear(kPoint, pShape->GetPosition(), "smoke position");

    // One tick of smoke (five puffs), then none; the fireball keeps burning.
    CParticleSystemEntry::UpdateAll(world.Particles(), 0.01f);
    // The smoke's rate of 500 per second gives 500 x 0.01 = 5 puffs in one tick. The fireball's
    // 2500 gives 25.
    EXPECT_EQ(5, pShape->GetParticleCount());
    EXPECT_EQ(25, EmitterOf(pFireball)->GetParticleCount());
    CParticleSystemEntry::UpdateAll(world.Particles(), 0.01f);
    // A second tick adds no smoke, but the fireball reaches 50. No particle has died after 0.02 s.
    EXPECT_EQ(5, pShape->GetParticleCount());
    EXPECT_EQ(50, EmitterOf(pFireball)->GetParticleCount());
}

// The tests below check where each effect is kept: the tag's slot A, the owning element under a
// key, or the particle list.
TEST(GameEffectsFactories, EffectsAtTagsAreKeptInTheTagAndTheElement)
{
    CEffectsWorld world("effects_keeping");
    M3DOMNode* pElement = world.Element();
    CParticleSystemEntry* pExhaust = world.Effects().CreateRocketExhaust(world.Tag(1));
    ASSERT_NE(nullptr, pExhaust);
    // An effect made at tag 1 is stored in that tag's slot A and owned by the element.
    EXPECT_EQ(pExhaust, world.Tag(1)->pSlotA);
    EXPECT_EQ(pElement, pExhaust->GetOwner());
    // The element finds it under kTagEffectKey plus the tag's index, here + 1.
    ASSERT_NE(nullptr, pElement->FindParticleSystem(CGameEffects::kTagEffectKey + 1));
    EXPECT_EQ(pExhaust, pElement->FindParticleSystem(CGameEffects::kTagEffectKey + 1)->pEntry);

    CParticleSystemEntry* pJet = world.Effects().CreateSteamJet(pElement, kPoint, CVector3(1, 0, 0), 4);
    ASSERT_NE(nullptr, pJet);
    // A steam jet is found under the key the caller passed, here 4.
    EXPECT_EQ(pJet, pElement->FindParticleSystem(4)->pEntry);

    // Bare positions go to the particle list, or to an owner when one is given.
    CParticleSystemEntry* pLoose = world.Effects().CreateFuseFlame(kPoint);
    EXPECT_EQ(nullptr, pLoose->GetOwner());
    CParticleSystemEntry* pOwned = world.Effects().CreateFuseFlame(kPoint, pElement);
    EXPECT_EQ(pElement, pOwned->GetOwner());
    // All four effects are in the particle list: exhaust, jet, loose flame and owned flame. The
    // element holds the three with an owner.
    EXPECT_EQ(4, world.Particles().GetCount());
    EXPECT_EQ(3, pElement->GetParticleSystemCount());

    // No tag or node: nothing made.
    EXPECT_EQ(nullptr, world.Effects().CreateSparkleEffect(nullptr, 1));
    EXPECT_EQ(nullptr, world.Effects().CreateBrickBurst(nullptr));
    EXPECT_EQ(nullptr, world.Effects().CreateSteamJet(nullptr, kPoint, CVector3(1, 0, 0), 1));
    // The calls given a null tag or node added nothing to the list.
    EXPECT_EQ(4, world.Particles().GetCount());
}

TEST(GameEffectsFactories, TheCandleSparkleCarriesItsLight)
{
    CEffectsWorld world("effects_candle");
    C3DObjectTag* pTag = world.Tag(2);
    CParticleSystemEntry* pPlain = world.Effects().CreateSparkleEffect(world.Tag(0), 0);
    // With a second argument of 0, the sparkle has no light cone and leaves the tag's slot B
    // empty.
    EXPECT_EQ(nullptr, pPlain->GetLightCone());
    EXPECT_EQ(nullptr, world.Tag(0)->pSlotB);

    CParticleSystemEntry* pLit = world.Effects().CreateSparkleEffect(pTag, 1);
    CLightCone* pCone = pLit->GetLightCone();
    ASSERT_NE(nullptr, pCone);
    // With 1, the cone is kept in the tag's slot B.
    EXPECT_EQ(pCone, pTag->pSlotB);
    EXPECT_FLOAT_EQ(1.0f, pCone->GetStrength());
    // This is a 17-degree cone given in radians, with its origin at tag 2's point (2, 2, 0) facing
    // up.
    EXPECT_NEAR(17.0f / 180.0f * 3.1415927f, pCone->GetConeAngle(), 1e-6f);
    EXPECT_FLOAT_EQ(0.2f, pCone->GetAperture());
    EXPECT_NEAR(0.8f, pCone->GetRange(), 1e-5f);
    ExpectNear(CVector3(0, 1, 0), pCone->GetDirection(), "cone direction");
    ExpectNear(kTagFire, pCone->GetOrigin(), "cone origin");
    // The flame rises.
    CParticleEmitter* pEmitter = EmitterOf(pLit);
    // The sparkle is built not emitting, as in the table, so emission is switched on first.
    pEmitter->SetEmitting(1);
    pEmitter->Update(0.01f);
    // A rate of 100 per second gives one particle in a 0.01 s tick.
    ASSERT_EQ(1, pEmitter->GetParticleCount());
    EXPECT_GT(pEmitter->GetParticles()[0].vVelocity.y, 0.0f);
    EXPECT_NEAR(0.0f, pEmitter->GetParticles()[0].vVelocity.x, 1e-6f);
}

TEST(GameEffectsFactories, MissingTexturesAreReportedAndLeaveEffectsUntextured)
{
    CEffectsWorld world("effects_no_textures");
    CRenderDeviceRecording device;
    ASSERT_EQ(1, device.Create(nullptr, 640, 480, 32, 0, 0, 0, 64, 64, 64, nullptr, 0));
    CGfxHandler empty;
    empty.Init(&device);
    // A handler with nothing loaded, and a null handler, both report 0 and leave every texture
    // slot empty.
    EXPECT_EQ(0, world.Effects().LoadEffectTextures(&empty));
    EXPECT_EQ(0, world.Effects().LoadEffectTextures(nullptr));
    for (int i = 0; i < CGameEffects::kTextureCount; ++i) EXPECT_EQ(nullptr, world.Effects().GetTexture(i));
    CParticleSystemEntry* pEntry = world.Effects().CreateContactSparks(world.Tag(0));
    ASSERT_NE(nullptr, pEntry);
    // Effects are still made without textures, with a null texture.
    EXPECT_EQ(nullptr, pEntry->GetSystem()->GetTexture());
}

TEST(GameEffectsFactories, TheGameGfxScriptNamesEveryEffectTexture)
{
    SKIP_WITHOUT_RUN_DATA();
    CGameGfx gfx;
    ASSERT_EQ(1, gfx.m_bLoaded);
    // Every name in kTextureNames must be found, loaded and of texture type in the game's script.
    for (const char* pszName : CGameEffects::kTextureNames) {
        const CGfx* pEntry = gfx.m_gfx.FindByName(pszName);
        ASSERT_NE(nullptr, pEntry) << pszName;
        EXPECT_TRUE(pEntry->IsLoaded()) << pszName;
        EXPECT_EQ(GFX_TEXTURE, pEntry->GetType()) << pszName;
    }
    // The glow the controls draw is looked up by its file.
    EXPECT_NE(nullptr, gfx.m_gfx.FindByFile((testsupport::RunDir() + "/data/textures/light_glow.tga").c_str()));
}

TEST(GameEffectsFactories, TheCandleFlameOutlineFlickersWithTheClock)
{
    CEffectsWorld world("effects_outline");
    CPolyline outline;
    // A point is added first to show the call replaces the outline's points: a negative size
    // leaves none.
    outline.AddPoint(CVector3(9, 9, 9));
    world.Effects().BuildCandleFlameOutline(-0.1f, CVector3(), &outline);
    EXPECT_EQ(0, outline.GetPointCount()) << "a negative size leaves it empty";

    // At clock 0 the flicker is 0: inner + (outer - inner) x size + position.
    const CVector3 vAt(1, 2, 3);
    // There are always seven points. For point 3 at size 0.5, inner (0, 0.15, 0.05) and outer (0,
    // 0.86, 0) give (0, 0.505, 0.025) + (1, 2, 3) = (1, 2.505, 3.025).
    world.Effects().BuildCandleFlameOutline(0.5f, vAt, &outline);
    ASSERT_EQ(7, outline.GetPointCount());
    const float kInnerX[7] = {-0.1f, -0.05f, -0.01f, 0.0f, 0.01f, 0.05f, 0.1f};
    const float kOuter[7][2] = {{-0.3f, 0.7f}, {-0.2f, 0.8f}, {-0.1f, 0.85f}, {0, 0.86f},
                                {0.1f, 0.85f}, {0.2f, 0.8f},  {0.3f, 0.7f}};
    for (int i = 0; i < 7; ++i) {
        const CVector3 vInner(kInnerX[i], 0.15f, 0.05f), vOuter(kOuter[i][0], kOuter[i][1], 0);
        ExpectNear(vInner + (vOuter - vInner) * 0.5f + vAt, outline.GetPoint(i),
                   "point " + std::to_string(i));
    }

    // At clock 1: u = int(sin 1 x 8123 x cos 1) mod 100 = 3693 mod 100 = 93;
    // the five middle points move a further (outer - inner) x 0.002 x u.
    world.m_dGameClock = 1.0;
    const int u = static_cast<int>(std::sin(1.0) * 8123.0 * std::cos(1.0)) % 100;
    // This holds the test to the 93 worked out above, using this platform's sin and cos.
    ASSERT_EQ(93, u);
    world.Effects().BuildCandleFlameOutline(0.5f, vAt, &outline);
    ASSERT_EQ(7, outline.GetPointCount());
    for (int i = 0; i < 7; ++i) {
        const CVector3 vInner(kInnerX[i], 0.15f, 0.05f), vOuter(kOuter[i][0], kOuter[i][1], 0);
        // The end points 0 and 6 stay still. The middle ones use 0.5 + 0.002 x 93 = 0.686, so
        // point 3 rises to y = 2 + 0.15 + 0.71 x 0.686 ≈ 2.637.
        const float fExtra = (i > 0 && i < 6) ? 0.002f * u : 0.0f;
        ExpectNear(vInner + (vOuter - vInner) * (0.5f + fExtra) + vAt, outline.GetPoint(i),
                   "flickering point " + std::to_string(i));
    }
}

// The game's affectors: the gradient's colour, alpha and size over a
// particle's life (and its soundness at the edges), the tint's colour
// classes, the jitter and the push of a light cone.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "graphics/CParticleEmitterSpray.h"
#include "scene/CLightCone.h"
#include "simulation/CAffectorCollide.h"
#include "simulation/CAffectorGradient.h"
#include "simulation/CAffectorJitter.h"
#include "simulation/CAffectorTint.h"
#include "simulation/CGameEffects.h"

namespace {

constexpr float kTick = 0.01f;

// A particle of a gradient's duration at an age fraction t.
CParticle ParticleAt(const CAffectorGradient& gradient, double t, uint32_t nColor = 0xFFFFFFFFu)
{
    CParticle particle;
    particle.dLife = gradient.GetDuration() * (1.0 - t);
    particle.nColor = nColor;
    particle.fSize = 123.0f;
    return particle;
}

} // namespace

// Three of the game's gradients as they are set up, at birth, half way and at death.
TEST(GameEffectsGradient, ColourAlphaAndSizeAtStartMiddleAndEnd)
{
    CGameEffects effects(nullptr, nullptr, nullptr);
    struct {
        int nGradient;
        const char* pszName;
        uint32_t aColor[3]; // t = 0, 0.5, 1
        float aSize[3];
    } const kCases[] = {
        // Alpha kept: the gradient's own colours; size .05 to .05 by t .7, then to 0.
        {CGameEffects::kGradientSparkle,
         "sparkle",
         {0xFFFF3F00u, 0xFFFFFF7Fu, 0x00000000u},
         {0.05f, 0.05f, 0.0f}},
        // Alpha the mean of (1 - t)^3 x 255 and the gradient's: 127, 143, 0.
        {CGameEffects::kGradientSteam, "steam", {0x7F7F7F7Fu, 0x8FFFFFFFu, 0x007F7F7Fu}, {0.1f, 0.3f, 0.6f}},
        // Mid at 0.1: half way lies 4/9 along mid to end (green 141, blue 115).
        {CGameEffects::kGradientExplosion,
         "explosion",
         {0xFFFFFFFFu, 0x8FFF8D73u, 0x7FFF0000u},
         {1.0f, 0.1f, 0.0f}},
    };
    const double kT[3] = {0.0, 0.5, 1.0};
    for (const auto& c : kCases) {
        CAffectorGradient* pGradient = effects.GetGradient(c.nGradient);
        ASSERT_NE(nullptr, pGradient);
        for (int i = 0; i < 3; ++i) {
            CParticle particle = ParticleAt(*pGradient, kT[i]);
            pGradient->Apply(particle, kTick, nullptr);
            EXPECT_EQ(c.aColor[i], particle.nColor) << c.pszName << " at t " << kT[i] << std::hex;
            EXPECT_NEAR(c.aSize[i], particle.fSize, 1e-6f) << c.pszName << " at t " << kT[i];
        }
    }
}

TEST(GameEffectsGradient, AlphaModesFollowTheFadingCurve)
{
    // No colours set: the particle keeps its colour; mode 0 puts the curve's
    // alpha on black (255 / 8 at half life, truncated).
    CAffectorGradient gradient;
    gradient.SetDuration(2.0);
    CParticle particle = ParticleAt(gradient, 0.5, 0xFF336699u);
    gradient.Apply(particle, kTick, nullptr);
    EXPECT_EQ(0xFF336699u, particle.nColor) << "mode 1 without colours changes nothing";
    gradient.SetAlphaMode(CAffectorGradient::kAlphaCurve);
    gradient.Apply(particle, kTick, nullptr);
    EXPECT_EQ(0x1F000000u, particle.nColor);
    // Mode 2: the mean of the curve and the particle's alpha.
    gradient.SetAlphaMode(CAffectorGradient::kAlphaMean);
    particle.nColor = 0xC1336699u;
    gradient.Apply(particle, kTick, nullptr);
    EXPECT_EQ(0x70000000u, particle.nColor); // (31.875 + 193) / 2 = 112.4
}

TEST(GameEffectsGradient, EdgesAreHeldAndNeverDivideByZero)
{
    CAffectorGradient gradient;
    gradient.SetDuration(1.0);
    gradient.SetColors(0x10203040u, 0x80808080u, 0xF0E0D0C0u, 0.5f);
    gradient.SetSizes(1.0f, 2.0f, 3.0f, 0.5f);
    struct {
        const char* pszCase;
        double dLife;
        uint32_t nColor;
        float fSize;
    } const kAges[] = {
        {"longer than the duration: the start", 5.0, 0x10203040u, 1.0f},
        {"past death: the end", -0.5, 0xF0E0D0C0u, 3.0f},
        {"not a number: the start", std::numeric_limits<double>::quiet_NaN(), 0x10203040u, 1.0f},
    };
    for (const auto& c : kAges) {
        CParticle particle;
        particle.dLife = c.dLife;
        gradient.Apply(particle, kTick, nullptr);
        EXPECT_EQ(c.nColor, particle.nColor) << c.pszCase;
        EXPECT_FLOAT_EQ(c.fSize, particle.fSize) << c.pszCase;
    }

    // Mid positions at the ends (and beyond, or not a number) leave one segment of zero width.
    struct {
        float fMid;
        uint32_t aColor[3]; // t = 0, 0.5, 1
        float aSize[3];
    } const kMids[] = {
        {0.0f, {0x10203040u, 0xB8B0A8A0u, 0xF0E0D0C0u}, {1.0f, 2.5f, 3.0f}},
        {1.0f, {0x10203040u, 0x48505860u, 0x80808080u}, {1.0f, 1.5f, 2.0f}},
        {-3.0f, {0x10203040u, 0xB8B0A8A0u, 0xF0E0D0C0u}, {1.0f, 2.5f, 3.0f}},
        {7.0f, {0x10203040u, 0x48505860u, 0x80808080u}, {1.0f, 1.5f, 2.0f}},
        {std::numeric_limits<float>::quiet_NaN(),
         {0x10203040u, 0x80808080u, 0xF0E0D0C0u},
         {1.0f, 2.0f, 3.0f}},
    };
    const double kT[3] = {0.0, 0.5, 1.0};
    for (const auto& c : kMids) {
        gradient.SetColors(0x10203040u, 0x80808080u, 0xF0E0D0C0u, c.fMid);
        gradient.SetSizes(1.0f, 2.0f, 3.0f, c.fMid);
        for (int i = 0; i < 3; ++i) {
            CParticle particle = ParticleAt(gradient, kT[i]);
            gradient.Apply(particle, kTick, nullptr);
            EXPECT_EQ(c.aColor[i], particle.nColor) << "mid " << c.fMid << " t " << kT[i] << std::hex;
            EXPECT_FLOAT_EQ(c.aSize[i], particle.fSize) << "mid " << c.fMid << " t " << kT[i];
        }
    }

    // A duration of 0 shows the end at once.
    gradient.SetColors(0x10203040u, 0x80808080u, 0xF0E0D0C0u, 0.5f);
    gradient.SetDuration(0.0);
    CParticle particle;
    particle.dLife = 0.3;
    gradient.Apply(particle, kTick, nullptr);
    EXPECT_EQ(0xF0E0D0C0u, particle.nColor);
}

TEST(GameEffectsTint, SlowsDriftsAndSplitsIntoFiveColourClasses)
{
    CParticleEmitterSpray emitter;
    ASSERT_EQ(1, emitter.Init(20, 1));
    emitter.SetColor(0xFFFFFFFFu);
    emitter.SetSpeed(0.0f);
    emitter.SetRate(700.0f);
    emitter.Update(kTick); // seven white particles
    ASSERT_EQ(7, emitter.GetParticleCount());
    CAffectorTint tint;
    tint.SetFactor(0.95f);
    tint.SetGrowth(-0.7f);
    const uint32_t kExpected[7] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u,
                                   0xFF00FFFFu, 0xFFFF0000u, 0xFF00FF00u};
    for (int i = 0; i < 7; ++i) {
        CParticle& particle = emitter.GetParticles()[i];
        particle.vVelocity = CVector3(2.0f, 0.0f, -1.0f);
        const float fY = particle.vPosition.y;
        tint.Apply(particle, kTick, &emitter);
        EXPECT_EQ(kExpected[i], particle.nColor) << "slot " << i;
        EXPECT_FLOAT_EQ(1.9f, particle.vVelocity.x);
        EXPECT_FLOAT_EQ(-0.95f, particle.vVelocity.z);
        EXPECT_FLOAT_EQ(fY - 0.007f, particle.vPosition.y);
    }
    // A particle outside any emitter counts as slot 0.
    CParticle loose;
    loose.nColor = 0xFFFFFFFFu;
    tint.Apply(loose, kTick, &emitter);
    EXPECT_EQ(0xFFFF0000u, loose.nColor);
}

TEST(GameEffectsJitter, MovesByTheEmittersNextRandomNumber)
{
    CParticleEmitterSpray emitter, twin;
    ASSERT_EQ(1, emitter.Init(1, 42));
    ASSERT_EQ(1, twin.Init(1, 42));
    CAffectorJitter jitter;
    jitter.SetParams(10.0f, CVector3(0.0015f, 0.0f, 0.002f));
    CParticle particle;
    particle.dLife = 0.2;
    particle.vPosition = CVector3(1, 1, 1);
    for (int i = 0; i < 3; ++i) {
        const CVector3 vBefore = particle.vPosition;
        jitter.Apply(particle, kTick, &emitter);
        const float r = twin.NextRandom();
        const float fSwing = r * std::sin(10.0f * 0.2f * r);
        EXPECT_NEAR(vBefore.x + 0.0015f * fSwing, particle.vPosition.x, 1e-7f);
        EXPECT_FLOAT_EQ(vBefore.y, particle.vPosition.y);
        EXPECT_NEAR(vBefore.z + 0.002f * fSwing, particle.vPosition.z, 1e-7f);
    }
}

TEST(GameEffectsCollide, PushesParticlesInsideTheCone)
{
    CLightCone cone; // along +x from the origin, reaching 1.0
    cone.SetConeAngle(30.0f);
    cone.SetStrength(2.0f);
    CAffectorCollide collide;
    CParticle particle;
    particle.vPosition = CVector3(0.5f, 0.0f, 0.0f);
    particle.vVelocity = CVector3(0.0f, 1.0f, 0.0f);
    collide.Apply(particle, kTick, nullptr);
    EXPECT_EQ(CVector3(0.0f, 1.0f, 0.0f), particle.vVelocity) << "no cone: nothing";

    collide.SetLightCone(&cone);
    float fIntensity = 0.0f;
    ASSERT_TRUE(cone.GetIntensity(particle.vPosition, &fIntensity, nullptr));
    collide.Apply(particle, kTick, nullptr);
    EXPECT_FLOAT_EQ(fIntensity * 2.0f, particle.vVelocity.x);
    EXPECT_FLOAT_EQ(1.0f, particle.vVelocity.y);

    CParticle outside;
    outside.vPosition = CVector3(-0.5f, 0.0f, 0.0f);
    collide.Apply(outside, kTick, nullptr);
    EXPECT_EQ(CVector3(), outside.vVelocity);
}

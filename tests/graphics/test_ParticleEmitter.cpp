// The particle emitters: emission at a rate with carried fractions, ageing
// and death, the seeded random table, the start shapes and spray directions,
// the links to affectors, and drawing through the shared buffer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "core/CRandom.h"
#include "core/MathUtil.h"
#include "graphics/CAffectorDamping.h"
#include "graphics/CCamera.h"
#include "graphics/CParticleEmitterShape.h"
#include "graphics/CParticleEmitterSpray.h"
#include "graphics/CRenderDeviceRecording.h"

namespace {

constexpr float kTick = 0.01f;

// An affector that counts its calls and remembers the last step.
class CCountingAffector : public CAffector {
public:
    void Apply(CParticle&, float fTimeStep, CParticleEmitter*) override
    {
        ++m_nCalls;
        m_fLastStep = fTimeStep;
    }
    int m_nCalls = 0;
    float m_fLastStep = 0.0f;
};

// Builds a recording device and checks that Create returns 1. The value passed as nPCT2 acts as
// the vertex room of the PCT2 buffer in the render tests below: 64 leaves ten six-vertex quads
// with four spare. ClearRecord empties the record, so GetDraws later holds only what the emitter
// draws.
std::unique_ptr<CRenderDeviceRecording> MakeDevice(int nPCT2)
{
    auto pDevice = std::make_unique<CRenderDeviceRecording>();
    EXPECT_EQ(1, pDevice->Create(nullptr, 640, 480, 32, 0, 0, 0, 64, nPCT2, 64, nullptr, 0));
    pDevice->ClearRecord();
    return pDevice;
}

// Compares each component on its own, so a mismatch reports the exact axis that is off.
void ExpectNear(const CVector3& expected, const CVector3& actual, float fTolerance)
{
    EXPECT_NEAR(expected.x, actual.x, fTolerance);
    EXPECT_NEAR(expected.y, actual.y, fTolerance);
    EXPECT_NEAR(expected.z, actual.z, fTolerance);
}

} // namespace

// A rate of 30 per second at 0.01 s a tick is 0.3 particles a tick. Whole particles are emitted
// and the remainder is carried, so after ten ticks the sum 3.0 has produced exactly 3, and after
// every tenth tick the count is nTick / 10 × 3.
TEST(ParticleEmitter, RateCarriesFractionsAndStopsAtCapacity)
{
    CParticleEmitterSpray emitter;
    ASSERT_EQ(1, emitter.Init(1000, 1));
    emitter.SetLife(100.0);
    emitter.SetRate(30.0f);
    for (int nTick = 1; nTick <= 100; ++nTick) {
        emitter.Update(kTick);
        if (nTick % 10 == 0) {
            EXPECT_EQ(nTick / 10 * 3, emitter.GetParticleCount()) << "after tick " << nTick;
        }
    }

    // Never more than the free capacity, however high the rate.
    CParticleEmitterSpray full;
    // A rate of 10000 asks for 100 particles in one tick, but only the five free slots are filled.
    // With a life of 100 s none die, so the second update finds no free slot and the count stays
    // at 5.
    ASSERT_EQ(1, full.Init(5, 1));
    full.SetLife(100.0);
    full.SetRate(10000.0f);
    full.Update(kTick);
    EXPECT_EQ(5, full.GetParticleCount());
    full.Update(kTick);
    EXPECT_EQ(5, full.GetParticleCount());
}

// At 50 per second each tick adds 0.5, so the first update emits nothing and carries half a
// particle. Switching emission off for an update discards that half. After switching back on, the
// next update reaches only 0.5 again, and the one after that reaches 1.0 and emits.
TEST(ParticleEmitter, SwitchedOffDropsTheCarriedFraction)
{
    CParticleEmitterSpray emitter;
    ASSERT_EQ(1, emitter.Init(100, 1));
    emitter.SetLife(100.0);
    emitter.SetRate(50.0f); // half a particle a tick
    emitter.Update(kTick);
    EXPECT_EQ(0, emitter.GetParticleCount());
    emitter.SetEmitting(0);
    emitter.Update(kTick);
    emitter.SetEmitting(1);
    emitter.Update(kTick); // the half carried before was dropped
    EXPECT_EQ(0, emitter.GetParticleCount());
    emitter.Update(kTick);
    EXPECT_EQ(1, emitter.GetParticleCount());
}

TEST(ParticleEmitter, AParticleDiesInTheUpdateItsLifeDropsBelowZero)
{
    CParticleEmitterSpray emitter;
    ASSERT_EQ(1, emitter.Init(10, 1));
    emitter.SetLife(1.0);
    emitter.SetRate(100.0f); // one a tick
    emitter.Update(kTick);
    ASSERT_EQ(1, emitter.GetParticleCount());
    emitter.SetEmitting(0);

    // The life the particle has left after each update, as the emitter counts it.
    double dLife = 1.0 - kTick;
    int nUpdates = 1;
    // The particle survives while its life is at or above zero and dies in the update that takes
    // it below zero. Rounding in the repeated subtraction of 0.01 decides whether that is update
    // 100 or 101, which is why both bounds are allowed.
    while (dLife >= 0.0) {
        EXPECT_EQ(1, emitter.GetParticleCount()) << "update " << nUpdates;
        EXPECT_DOUBLE_EQ(dLife, emitter.GetParticles()[0].dLife);
        emitter.Update(kTick);
        dLife -= kTick;
        ++nUpdates;
    }
    EXPECT_EQ(0, emitter.GetParticleCount());
    EXPECT_GE(nUpdates, 100);
    EXPECT_LE(nUpdates, 101);
}

TEST(ParticleEmitter, ADeadParticleTakesTheLastLiveOne)
{
    CParticleEmitterSpray emitter;
    ASSERT_EQ(1, emitter.Init(10, 1));
    emitter.SetRate(100.0f);
    // The first particle is born and aged to 0.005. The next update takes it to −0.005, so it
    // dies. The particle born in that same update, with life 1.0, is then moved into slot 0.
    emitter.SetLife(0.015); // dies in its second update
    emitter.Update(kTick);
    emitter.SetLife(1.0);
    emitter.Update(kTick);
    // The second particle, born last, took the dead one's slot and is not
    // aged until the next update.
    ASSERT_EQ(1, emitter.GetParticleCount());
    // The moved particle still holds exactly 1.0, so the ageing pass does not go back to a slot it
    // has already passed. The test therefore depends on emission happening before ageing and on
    // the dead particle being replaced by the last live one.
    EXPECT_DOUBLE_EQ(1.0, emitter.GetParticles()[0].dLife);
    emitter.SetEmitting(0);
    emitter.Update(kTick);
    EXPECT_DOUBLE_EQ(1.0 - kTick, emitter.GetParticles()[0].dLife);
}

TEST(ParticleEmitter, OneSeedGivesTheSameParticlesTwice)
{
    // The engine's generator after a seed of 1 starts 41, 18467, 6334, 26500, 19169.
    const int kFirst[] = {41, 18467, 6334, 26500, 19169};
    // Rate 1000 gives 10 particles a tick, so 15 ticks make the 150 compared below. The variation
    // settings make the generated fields depend on the random table, so one seed must give
    // byte-identical particles and a different seed must not.
    auto run = [](uint32_t nSeed) {
        CParticleEmitterSpray emitter;
        EXPECT_EQ(1, emitter.Init(200, nSeed));
        emitter.SetRate(1000.0f);
        emitter.SetSpeedVariation(1.0f);
        emitter.SetSizeVariation(0.5f);
        emitter.SetAngleYSpread(1.0f);
        for (int i = 0; i < 15; ++i) emitter.Update(kTick);
        const CParticle* p = emitter.GetParticles();
        return std::vector<CParticle>(p, p + emitter.GetParticleCount());
    };
    const std::vector<CParticle> a = run(7), b = run(7), c = run(8);
    ASSERT_EQ(150u, a.size());
    ASSERT_EQ(a.size(), b.size());
    EXPECT_EQ(0, std::memcmp(a.data(), b.data(), a.size() * sizeof(CParticle)));
    EXPECT_NE(0, std::memcmp(a.data(), c.data(), a.size() * sizeof(CParticle)));

    CParticleEmitterSpray emitter;
    ASSERT_EQ(1, emitter.Init(1, 1));
    // Each table entry is a generator output divided by 32767, so the entries after seed 1 match
    // kFirst scaled into [0, 1].
    for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(kFirst[i] / 32767.0f, emitter.GetRandomEntry(i)) << i;
    // Init drew 1024 numbers from the reseeded process-wide generator.
    CRandom::Seed(1);
    // Seeding the shared CRandom and drawing kRandomCount numbers by hand predicts its state after
    // Init. This proves that Init reseeds the process-wide generator and consumes exactly that
    // many draws, which also shifts any other code that uses CRandom afterwards.
    for (int i = 0; i < CParticleEmitter::kRandomCount; ++i) CRandom::Next();
    const int nExpected = CRandom::Next();
    emitter.Init(1, 1);
    EXPECT_EQ(nExpected, CRandom::Next());
    // The table repeats after 1024 draws.
    for (int i = 0; i < CParticleEmitter::kRandomCount; ++i) emitter.NextRandom();
    EXPECT_FLOAT_EQ(kFirst[0] / 32767.0f, emitter.NextRandom());
}

TEST(ParticleEmitter, InitRefusesImpossibleCapacities)
{
    CParticleEmitterSpray emitter;
    // A capacity of zero, a negative one and one above kMaxCapacity each make Init return 0. The
    // emitter is then left with no capacity, no particle array and an Update that emits nothing.
    for (int nCapacity : {0, -5, CParticleEmitter::kMaxCapacity + 1}) {
        EXPECT_EQ(0, emitter.Init(nCapacity, 1)) << nCapacity;
        EXPECT_EQ(0, emitter.GetCapacity());
        EXPECT_EQ(nullptr, emitter.GetParticles());
        emitter.Update(kTick); // emits nothing, touches nothing
        EXPECT_EQ(0, emitter.GetParticleCount());
    }
}

TEST(ParticleEmitter, SpraysLeaveAlongTheirAnglesAndFacing)
{
    struct {
        const char* pszCase;
        float fAngleY, fAngleZ;
        int bFace;
        CVector3 vFace;
        CVector3 vExpected;
    } const kCases[] = {
        {"upward (the candle's sparkle)", kHalfPi, kHalfPi, 0, CVector3(), CVector3(0, 1, 0)},
        {"base of the game's sprays", kHalfPi, kPi, 0, CVector3(), CVector3(-1, 0, 0)},
        {"faced right", kHalfPi, kPi, 1, CVector3(2, 0, 0), CVector3(1, 0, 0)},
        {"faced down (rocket exhaust)", kHalfPi, kPi, 1, CVector3(0, -1, 0), CVector3(0, -1, 0)},
        {"faced up", kHalfPi, kPi, 1, CVector3(0, 3, 0), CVector3(0, 1, 0)},
        {"a zero facing keeps the orientation", kHalfPi, kPi, 1, CVector3(), CVector3(-1, 0, 0)},
        {"default angles", kPi / 8.0f, 0.0f, 0, CVector3(),
         CVector3(std::sin(kPi / 8), 0, std::cos(kPi / 8))},
    };
    // Each case emits one particle at speed 2 from (1, 2, 3), with the Z spread off so the
    // direction is exact. The angle pair picks the base direction: Y and Z at half pi point up,
    // and Y at half pi with Z at pi points along −x. FaceDirectionZ turns that base onto the
    // normalised facing, so (2, 0, 0) gives +x, and a zero facing leaves the base direction
    // unchanged.
    for (const auto& c : kCases) {
        CParticleEmitterSpray emitter;
        ASSERT_EQ(1, emitter.Init(10, 3));
        emitter.SetAngleY(c.fAngleY);
        emitter.SetAngleZ(c.fAngleZ);
        emitter.SetAngleZSpread(0.0f);
        emitter.SetSpeed(2.0f);
        emitter.SetRate(100.0f);
        emitter.SetPosition(CVector3(1, 2, 3));
        if (c.bFace) emitter.FaceDirectionZ(c.vFace);
        emitter.Update(kTick);
        ASSERT_EQ(1, emitter.GetParticleCount());
        const CParticle& p = emitter.GetParticles()[0];
        ExpectNear(c.vExpected * 2.0f, p.vVelocity, 1e-4f);
        // The birth update also moves the particle by velocity × tick, for example 1 + (−1 × 2 ×
        // 0.01) = 0.98 in x for the −x case. The colour defaults to opaque white.
        ExpectNear(CVector3(1, 2, 3) + c.vExpected * (2.0f * kTick), p.vPosition, 1e-4f);
        EXPECT_EQ(0xFFFFFFFFu, p.nColor) << c.pszCase;
    }
}

TEST(ParticleEmitter, VariationsScaleDownFromTheSetting)
{
    CParticleEmitterSpray emitter;
    ASSERT_EQ(1, emitter.Init(500, 11));
    // The rate asks for 500 particles a tick, which fills all 500 slots in one update. Variation
    // scales downward from the setting: a speed of 4 with variation 0.5 lands in [2, 4], and a
    // size of 0.3 with variation 1 lands in [0, 0.3].
    emitter.SetRate(50000.0f);
    emitter.SetSpeed(4.0f);
    emitter.SetSpeedVariation(0.5f);
    emitter.SetSize(0.3f);
    emitter.SetSizeVariation(1.0f);
    emitter.SetLife(0.7);
    emitter.SetLifeVariation(1.0); // kept, not used at the start
    emitter.Update(kTick);
    ASSERT_EQ(500, emitter.GetParticleCount());
    float fMinSpeed = 99.0f, fMaxSpeed = 0.0f;
    for (int i = 0; i < 500; ++i) {
        const CParticle& p = emitter.GetParticles()[i];
        const float fSpeed = p.vVelocity.Length();
        fMinSpeed = std::fmin(fMinSpeed, fSpeed);
        fMaxSpeed = std::fmax(fMaxSpeed, fSpeed);
        EXPECT_GE(p.fSize, 0.0f);
        EXPECT_LE(p.fSize, 0.3f + 1e-6f);
        // The life variation is stored but not applied at birth, so every particle holds 0.7 minus
        // the one tick it has aged.
        EXPECT_DOUBLE_EQ(0.7 - kTick, p.dLife);
    }
    EXPECT_GE(fMinSpeed, 2.0f - 1e-4f);
    EXPECT_LE(fMaxSpeed, 4.0f + 1e-4f);
    // The minimum below 2.2 and the maximum above 3.8 show that the whole variation range is
    // actually reached.
    EXPECT_LT(fMinSpeed, 2.2f);
    EXPECT_GT(fMaxSpeed, 3.8f);
}

TEST(ParticleEmitter, ShapesStartInsideTheirExtents)
{
    struct {
        int nShape;
        const char* pszName;
    } const kShapes[] = {{CParticleEmitterShape::kShapeBox, "box"},
                         {CParticleEmitterShape::kShapeSphere, "sphere"},
                         {CParticleEmitterShape::kShapeDisc, "disc"}};
    const CVector3 vCentre(5, -1, 2);
    for (const auto& s : kShapes) {
        CParticleEmitterShape emitter;
        ASSERT_EQ(1, emitter.Init(400, 5));
        emitter.SetShape(s.nShape);
        emitter.SetExtentX(0.8f);
        emitter.SetExtentY(0.4f);
        emitter.SetExtentZ(0.2f);
        emitter.SetDirection(CVector3(0, 0, 3));
        emitter.SetSpeed(1.5f);
        emitter.SetColor(0x80112233u);
        emitter.SetPosition(vCentre);
        emitter.SetRate(40000.0f);
        emitter.Update(kTick);
        ASSERT_EQ(400, emitter.GetParticleCount()) << s.pszName;
        float fReach = 0.0f;
        for (int i = 0; i < 400; ++i) {
            const CParticle& p = emitter.GetParticles()[i];
            const CVector3 d = p.vPosition - vCentre - CVector3(0, 0, 1.5f * kTick);
            // The box check treats the extents as full widths, giving half-sizes of 0.4, 0.2 and
            // 0.1. The sphere and disc checks only bound the offset by the full X extent of 0.8,
            // plus the Y half-size for the disc.
            if (s.nShape == CParticleEmitterShape::kShapeBox) {
                EXPECT_LE(std::fabs(d.x), 0.4f + 1e-5f);
                EXPECT_LE(std::fabs(d.y), 0.2f + 1e-5f);
                EXPECT_LE(std::fabs(d.z), 0.1f + 1e-5f);
            } else if (s.nShape == CParticleEmitterShape::kShapeSphere) {
                EXPECT_LE(d.Length(), 0.8f + 1e-5f);
            } else {
                EXPECT_LE(std::sqrt(d.x * d.x + d.z * d.z), 0.8f + 1e-5f);
                EXPECT_LE(std::fabs(d.y), 0.2f + 1e-5f);
            }
            fReach = std::fmax(fReach, d.Length());
            ExpectNear(CVector3(0, 0, 1.5f), p.vVelocity, 1e-5f);
            EXPECT_EQ(0x80112233u, p.nColor);
        }
        // A maximum reach above 0.3 shows that the start points spread over the shape rather than
        // collapsing onto the centre.
        EXPECT_GT(fReach, 0.3f) << s.pszName << ": particles spread over the shape";
    }
}

TEST(ParticleEmitter, AffectorsAreLinkedBothWaysAndCutByEitherSide)
{
    CAffectorDamping damping;
    auto pEmitterA = std::make_unique<CParticleEmitterSpray>();
    auto pEmitterB = std::make_unique<CParticleEmitterSpray>();
    ASSERT_EQ(1, pEmitterA->Init(10, 1));
    ASSERT_EQ(1, pEmitterB->Init(10, 1));
    // Linking is two-sided and free of duplicates. The second AddAffector to A changes nothing, so
    // A holds one affector while the damping affector holds both emitters.
    pEmitterA->AddAffector(&damping);
    pEmitterA->AddAffector(&damping); // already linked: not twice
    pEmitterB->AddAffector(&damping);
    EXPECT_EQ(1, pEmitterA->GetAffectorCount());
    EXPECT_EQ(2, damping.GetEmitterCount());

    // Destroying an emitter removes it from the affector's list, and calling Init again removes
    // all of an emitter's links on both sides.
    pEmitterA.reset(); // the emitter goes: the affector forgets it
    EXPECT_EQ(1, damping.GetEmitterCount());
    pEmitterB->Init(10, 1); // a fresh start cuts the links
    EXPECT_EQ(0, pEmitterB->GetAffectorCount());
    EXPECT_EQ(0, damping.GetEmitterCount());

    {
        CCountingAffector counting;
        pEmitterB->AddAffector(&counting);
        pEmitterB->SetRate(100.0f);
        // The affector is applied to the emitted particle with the update's time step. Once
        // disabled, the emitter skips it.
        pEmitterB->Update(kTick);
        EXPECT_EQ(1, counting.m_nCalls);
        EXPECT_FLOAT_EQ(kTick, counting.m_fLastStep);
        counting.SetEnabled(0);
        pEmitterB->Update(kTick);
        EXPECT_EQ(1, counting.m_nCalls) << "a disabled affector is skipped";
    } // the affector goes: the emitter forgets it
    // Destroying the affector removes it from the emitter, so the final Update must run without
    // touching the destroyed object.
    EXPECT_EQ(0, pEmitterB->GetAffectorCount());
    pEmitterB->Update(kTick);
}

TEST(ParticleEmitter, DampingPullsDownInItsFallMode)
{
    CParticle particle;
    particle.vVelocity = CVector3(1, 2, 3);
    CAffectorDamping damping;
    damping.SetFactor(20.0f);
    // In its default mode the damping lowers only y by factor × step: 2 − 20 × 0.01 = 1.8, with x
    // and z unchanged. After SetMode(0) the same call leaves the velocity as it is.
    damping.Apply(particle, kTick, nullptr);
    ExpectNear(CVector3(1, 1.8f, 3), particle.vVelocity, 1e-6f);
    damping.SetMode(0);
    damping.Apply(particle, kTick, nullptr);
    ExpectNear(CVector3(1, 1.8f, 3), particle.vVelocity, 1e-6f);
}

TEST(ParticleEmitterRender, WritesSixCameraFacingCornersPerParticle)
{
    auto pDevice = MakeDevice(600);
    CParticleEmitterSpray emitter;
    ASSERT_EQ(1, emitter.Init(10, 1));
    // With no live particles, Render still reports success and issues no draw.
    EXPECT_EQ(1, emitter.Render(pDevice.get(), 1.0f, 1.0f, nullptr)) << "nothing live: nothing to draw";
    EXPECT_TRUE(pDevice->GetDraws().empty());

    emitter.SetSpeed(0.0f);
    emitter.SetSize(0.5f);
    emitter.SetColor(0xFF102030u);
    emitter.SetPosition(CVector3(1, 2, 3));
    // At 200 per second one tick emits two particles. With zero speed they stay at (1, 2, 3), so
    // both quads share the same corners.
    emitter.SetRate(200.0f);
    emitter.Update(kTick);
    ASSERT_EQ(2, emitter.GetParticleCount());

    // A camera turned half round about y: its right is the world's -x.
    CCamera camera;
    CQuaternion qTurn;
    qTurn.FromAxisAngle(CVector3(0, 1, 0), kPi);
    camera.SetOrientation(qTurn);
    // The two scale arguments stretch the quad along the camera's right and up vectors. Each
    // corner sits at half of size × scale from the centre, which is 0.5 × 2 × 0.5 = 0.5 to the
    // right and 0.5 × 1 × 0.5 = 0.25 up. Two particles give 12 vertices, drawn as 4 triangles in
    // one call.
    ASSERT_EQ(1, emitter.Render(pDevice.get(), 2.0f, 1.0f, &camera));
    ASSERT_EQ(1u, pDevice->GetDraws().size());
    const auto& draw = pDevice->GetDraws()[0];
    EXPECT_EQ(PT_TRIANGLELIST, draw.nType);
    EXPECT_EQ(4, draw.nPrimitiveCount);
    EXPECT_EQ(static_cast<unsigned int>(VF_PCT2), draw.nFormat);
    ASSERT_EQ(12, draw.GetVertexCount());
    // Half extents: right 0.5 x 2 x 0.5 along -x, up 0.5 x 1 x 0.5 along y.
    const CVector3 vRight(-0.5f, 0, 0), vUp(0, 0.25f, 0), vAt(1, 2, 3);
    // Each quad is written as two triangles sharing the top-right and bottom-left corners. The UVs
    // run from (0, 0) at the top left to (1, 1) at the bottom right.
    const CVector3 aCorners[6] = {vAt + vUp - vRight, vAt + vUp + vRight, vAt - vUp - vRight,
                                  vAt + vUp + vRight, vAt - vUp + vRight, vAt - vUp - vRight};
    const float aUV[6][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 6; ++i) {
        const SVertexPCT2 v = draw.Vertex<SVertexPCT2>(i);
        ExpectNear(aCorners[i], CVector3(v.x, v.y, v.z), 1e-5f);
        EXPECT_EQ(0xFF102030u, v.color);
        EXPECT_EQ(aUV[i][0], v.u1);
        EXPECT_EQ(aUV[i][1], v.v1);
    }
}

TEST(ParticleEmitterRender, MoreParticlesThanTheBufferHoldsAreDrawnInBatches)
{
    // At 2500 per second one tick fills all 25 slots. With room for ten quads per batch, the quads
    // go out as 10, 10 and 5, which is 20, 20 and 10 triangles.
    auto pDevice = MakeDevice(64); // ten quads and four spare vertices
    CParticleEmitterSpray emitter;
    ASSERT_EQ(1, emitter.Init(25, 1));
    emitter.SetRate(2500.0f);
    emitter.Update(kTick);
    ASSERT_EQ(25, emitter.GetParticleCount());
    ASSERT_EQ(1, emitter.Render(pDevice.get(), 1.0f, 1.0f, nullptr));
    ASSERT_EQ(3u, pDevice->GetDraws().size());
    const int aPrimitives[3] = {20, 20, 10};
    int nVertices = 0;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(aPrimitives[i], pDevice->GetDraws()[i].nPrimitiveCount);
        nVertices += pDevice->GetDraws()[i].GetVertexCount();
    }
    EXPECT_EQ(25 * 6, nVertices);
    // The last batch ends with the last particle's quad.
    const CParticle& last = emitter.GetParticles()[24];
    // Vertex 29 is the sixth corner of the fifth quad in the last batch, the bottom-left one.
    // Without a camera, right lies along +x, so its x is the particle's x minus half its size.
    const SVertexPCT2 v = pDevice->GetDraws()[2].Vertex<SVertexPCT2>(29);
    EXPECT_NEAR(last.vPosition.x - 0.5f * last.fSize, v.x, 1e-5f);

    // A buffer that cannot hold one quad draws nothing and says so.
    auto pTiny = MakeDevice(5);
    // A buffer of five vertices cannot hold one six-vertex quad, so Render returns 0 without
    // drawing. A null device also returns 0.
    EXPECT_EQ(0, emitter.Render(pTiny.get(), 1.0f, 1.0f, nullptr));
    EXPECT_TRUE(pTiny->GetDraws().empty());
    EXPECT_EQ(0, emitter.Render(nullptr, 1.0f, 1.0f, nullptr));
}

// Cost of one game tick of a busy particle system: 2,000 live particles with
// three affectors (a colour-and-size gradient, a jitter and a tint) updated
// with the fixed tick, then written into the render device's shared buffer as
// camera-facing quads. The device is the headless one with its draw call
// reduced to a count, so that only the particle work is timed: the lock, the
// 12,000 vertices and the unlock. Aim: well under 0.5 ms per tick on one core.
#include <benchmark/benchmark.h>

#include <memory>

#include "core/CQuaternion.h"
#include "graphics/CCamera.h"
#include "graphics/CParticleEmitterSpray.h"
#include "graphics/CRenderDeviceRecording.h"
#include "simulation/CAffectorGradient.h"
#include "simulation/CAffectorJitter.h"
#include "simulation/CAffectorTint.h"

namespace {

constexpr float kTick = 0.01f;
constexpr int kParticles = 2000;
// Enough for every quad in one batch, as the game's device has it.
constexpr int kSharedVertices = kParticles * CParticleEmitter::kVerticesPerParticle;

// The headless device, its draws counted instead of recorded.
class CCountingDevice : public CRenderDeviceRecording {
public:
    int DrawPrimitive(int, int, int nPrimitiveCount) override
    {
        m_nPrimitives += nPrimitiveCount;
        return 1;
    }
    long m_nPrimitives = 0;
};

// A firework's worth of particles: life 2 s at 1,100 a second keeps the
// emitter full (a few die and are born every tick).
class CBusySystem {
public:
    CBusySystem()
    {
        m_device.Create(nullptr, 640, 480, 32, 0, 0, 0, 64, kSharedVertices, 64, nullptr, 0);
        m_emitter.Init(kParticles, 7);
        m_emitter.SetLife(2.0);
        m_emitter.SetRate(1100.0f);
        m_emitter.SetSpeed(3.0f);
        m_emitter.SetSpeedVariation(0.75f);
        m_emitter.SetAngleY(3.1415927f);
        m_emitter.SetAngleYSpread(3.1415927f);
        m_gradient.SetColors(0xFFFFFFFFu, 0xFFFFFFFFu, 0x00000000u, 0.3f);
        m_gradient.SetDuration(2.0);
        m_gradient.SetSizes(0.3f, 0.2f, 0.0f, 0.25f);
        m_jitter.SetParams(10.0f, CVector3(0.0015f, 0.0f, 0.002f));
        m_tint.SetFactor(0.95f);
        m_tint.SetGrowth(-0.7f);
        m_emitter.AddAffector(&m_gradient);
        m_emitter.AddAffector(&m_jitter);
        m_emitter.AddAffector(&m_tint);
        CQuaternion qTurn;
        qTurn.FromAxisAngle(CVector3(0.0f, 1.0f, 0.0f), 0.3f);
        m_camera.SetOrientation(qTurn);
        while (m_emitter.GetParticleCount() < kParticles) m_emitter.Update(kTick);
        for (int i = 0; i < 300; ++i) m_emitter.Update(kTick); // into the steady state
    }

    CCountingDevice m_device;
    CParticleEmitterSpray m_emitter;
    CAffectorGradient m_gradient;
    CAffectorJitter m_jitter;
    CAffectorTint m_tint;
    CCamera m_camera;
};

void BM_ParticleTick(benchmark::State& state)
{
    CBusySystem system;
    for (auto _ : state) {
        system.m_emitter.Update(kTick);
        system.m_emitter.Render(&system.m_device, 1.0f, 1.0f, &system.m_camera);
        benchmark::DoNotOptimize(system.m_device.m_nPrimitives);
    }
    state.counters["live"] = system.m_emitter.GetParticleCount();
}
BENCHMARK(BM_ParticleTick)->Unit(benchmark::kMicrosecond);

void BM_ParticleUpdateOnly(benchmark::State& state)
{
    CBusySystem system;
    for (auto _ : state) {
        system.m_emitter.Update(kTick);
        benchmark::DoNotOptimize(system.m_emitter.GetParticles());
    }
    state.counters["live"] = system.m_emitter.GetParticleCount();
}
BENCHMARK(BM_ParticleUpdateOnly)->Unit(benchmark::kMicrosecond);

void BM_ParticleWriteOnly(benchmark::State& state)
{
    CBusySystem system;
    for (auto _ : state) {
        system.m_emitter.Render(&system.m_device, 1.0f, 1.0f, &system.m_camera);
        benchmark::DoNotOptimize(system.m_device.m_nPrimitives);
    }
    state.counters["live"] = system.m_emitter.GetParticleCount();
}
BENCHMARK(BM_ParticleWriteOnly)->Unit(benchmark::kMicrosecond);

} // namespace

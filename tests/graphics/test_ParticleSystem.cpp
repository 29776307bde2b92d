// The engine particle system: its emitter kinds, drawing kind and texture,
// and the run limit (emit for a while, let the particles finish, finish).
#include <gtest/gtest.h>

#include "graphics/CParticleEmitterShape.h"
#include "graphics/CParticleEmitterSpray.h"
#include "graphics/CParticleSystem.h"
#include "graphics/CRenderDeviceRecording.h"

namespace {

constexpr float kTick = 0.01f;

// A system of the kind whose emitter makes one particle a tick of the given life.
void Prepare(CParticleSystem* pSystem, double dLife)
{
    ASSERT_NE(nullptr, pSystem->GetEmitter());
    ASSERT_EQ(1, pSystem->GetEmitter()->Init(1000, 1));
    pSystem->GetEmitter()->SetRate(100.0f);
    pSystem->GetEmitter()->SetLife(dLife);
}

} // namespace

TEST(ParticleSystem, MakesTheEmitterOfItsKind)
{
    CParticleSystem shape(CParticleSystem::kShapeEmitter, CParticleSystem::kDrawAlphaBlended);
    CParticleSystem spray(CParticleSystem::kSprayEmitter, CParticleSystem::kDrawAdditive);
    CParticleSystem none(7, CParticleSystem::kDrawAdditive);
    EXPECT_NE(nullptr, shape.GetShape());
    EXPECT_EQ(nullptr, shape.GetSpray());
    EXPECT_EQ(shape.GetShape(), shape.GetEmitter());
    EXPECT_NE(nullptr, spray.GetSpray());
    EXPECT_EQ(nullptr, spray.GetShape());
    EXPECT_EQ(nullptr, none.GetEmitter());
    EXPECT_EQ(CParticleSystem::kDrawAlphaBlended, shape.GetDrawKind());
    EXPECT_EQ(CParticleSystem::kDrawAdditive, spray.GetDrawKind());
    EXPECT_EQ(nullptr, spray.GetTexture());

    // Without an emitter nothing happens and nothing fails.
    none.Update(kTick);
    CRenderDeviceRecording device;
    ASSERT_EQ(1, device.Create(nullptr, 640, 480, 32, 0, 0, 0, 64, 64, 64, nullptr, 0));
    EXPECT_EQ(1, none.Render(&device, nullptr));
    EXPECT_EQ(0, none.IsFinished());
}

TEST(ParticleSystem, RunForEmitsForThatLongThenFinishesWhenTheParticlesAreGone)
{
    struct {
        const char* pszCase;
        double dSeconds;
        int nEmittingUpdates;
    } const kCases[] = {
        {"one tick", CParticleSystem::kOneTick, 1},
        {"a rocket burst's 0.1 s", 0.1, 10},
        {"half a tick still runs one", 0.005, 1},
    };
    for (const auto& c : kCases) {
        // Long-lived particles count the updates that emitted.
        CParticleSystem counting(CParticleSystem::kSprayEmitter, CParticleSystem::kDrawAdditive);
        Prepare(&counting, 100.0);
        counting.GetEmitter()->SetEmitting(0);
        counting.RunFor(c.dSeconds);
        EXPECT_EQ(1, counting.GetEmitter()->IsActive()) << c.pszCase << ": RunFor switches emission on";
        for (int i = 0; i < 30; ++i) counting.Update(kTick);
        EXPECT_EQ(c.nEmittingUpdates, counting.GetEmitter()->GetParticleCount()) << c.pszCase;
        EXPECT_EQ(0, counting.GetEmitter()->IsActive()) << c.pszCase;
        EXPECT_EQ(0, counting.IsFinished()) << c.pszCase << ": particles still live";

        // Short-lived ones (0.05 s, about five updates; a particle moved into
        // a dead one's slot ages an update later): finished exactly when the
        // emission is over and the last particle has gone.
        CParticleSystem system(CParticleSystem::kSprayEmitter, CParticleSystem::kDrawAdditive);
        Prepare(&system, 0.05);
        system.RunFor(c.dSeconds);
        int nUpdates = 0;
        while (!system.IsFinished() && nUpdates < 1000) {
            system.Update(kTick);
            ++nUpdates;
            const int bGone = system.GetEmitter()->GetParticleCount() == 0;
            EXPECT_EQ(bGone, system.IsFinished()) << c.pszCase << ", update " << nUpdates;
        }
        EXPECT_GE(nUpdates, c.nEmittingUpdates + 5) << c.pszCase;
        EXPECT_LE(nUpdates, c.nEmittingUpdates + 10) << c.pszCase;
    }
}

TEST(ParticleSystem, AnUnlimitedSystemNeverFinishes)
{
    CParticleSystem system(CParticleSystem::kShapeEmitter, CParticleSystem::kDrawAlphaBlended);
    Prepare(&system, 0.02);
    system.GetEmitter()->SetEmitting(0); // off and empty: a candle that is out
    for (int i = 0; i < 10; ++i) system.Update(kTick);
    EXPECT_EQ(0, system.IsRunLimited());
    EXPECT_EQ(0, system.IsFinished());

    // A second RunFor starts the time again.
    system.RunFor(CParticleSystem::kOneTick);
    system.Update(kTick);
    EXPECT_EQ(1, system.GetEmitter()->GetParticleCount());
    EXPECT_EQ(0, system.IsFinished());
    for (int i = 0; i < 3; ++i) system.Update(kTick);
    EXPECT_EQ(1, system.IsFinished());
    system.RunFor(CParticleSystem::kOneTick);
    EXPECT_EQ(0, system.IsFinished());
    system.Update(kTick);
    EXPECT_EQ(1, system.GetEmitter()->GetParticleCount());
}

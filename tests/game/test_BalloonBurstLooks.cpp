// A balloon that bursts in a run throws its shreds once: played as the
// player plays the balloon experiment, through the game's real frame on the
// headless devices: the nail from the parts bar, turned point down above the
// balloon, S to start. The burst's emitter must stop once its shreds are out
// and they fade away, not spray on for as long as the burst balloon lies there.
#include <gtest/gtest.h>

#include "LevelPlayFixture.h"
#include "graphics/CParticleEmitter.h"
#include "scene/C3DObject.h"
#include "simulation/elements/CElementContext.h"

namespace {

constexpr int kBalloonExperiment = 19; // the game lab's twentieth experiment
constexpr int kScanLeft = 203;
constexpr int kNailTurns = 16; // left turns that point the nail down
constexpr int kBurst = 2;      // the balloon's state once it has burst
constexpr int kMaxRunFrames = 3000; // the experiment's whole minute
constexpr int kFadeFrames = 300;

class BalloonBurstLooks : public gametest::CLevelPlay {};

} // namespace

TEST_F(BalloonBurstLooks, TheShredsFlyOnceAndFade)
{
    StartExperiment(kBalloonExperiment);
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(TakeFromPartsBar("tmo_rope_nail"));
    const CVector3 vNail(-1.0f, 1.5f, 0.0f);
    MoveTo(vNail);
    for (int i = 0; i < kNailTurns; ++i) Key(kScanLeft);
    Click(vNail);
    Key(gametest::kScanS);
    ASSERT_TRUE(Level()->IsRunning());
    M3DOMNode* pBalloon = Level()->GetElements()->FindByName("tmo_balloon");
    ASSERT_NE(nullptr, pBalloon);

    int nFrames = 0;
    while (pBalloon->m_nValN != kBurst && nFrames++ < kMaxRunFrames) Frames(1);
    ASSERT_EQ(kBurst, pBalloon->m_nValN) << "the balloon never burst on the nail";
    C3DObjectTag* pExplode = pBalloon->FindTag("Explode");
    ASSERT_NE(nullptr, pExplode);
    CElementContext context(*Level());
    Frames(5);
    CParticleEmitter* pBurst = context.SlotEmitter(pExplode);
    ASSERT_NE(nullptr, pBurst) << "the burst throws no shreds";
    EXPECT_GT(pBurst->GetParticleCount(), 0) << "the burst throws no shreds";
    EXPECT_EQ(0, pBurst->IsActive()) << "the burst goes on throwing shreds";
    Frames(kFadeFrames);
    pBurst = context.SlotEmitter(pExplode);
    EXPECT_TRUE(!pBurst || pBurst->GetParticleCount() == 0) << "the shreds never fade";
}

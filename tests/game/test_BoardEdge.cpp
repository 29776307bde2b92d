// What is on the board stays in view: a ball sent left along the floor or
// thrown up-left against the board's left frame comes to rest inside the
// view (which ends at x -4.57) instead of rolling off on a floor that once
// reached on beyond it. Run in a real experiment of the built game lab.
#include <gtest/gtest.h>

#include <cstring>

#include "support/TestPaths.h"
#include "ExperimentRun.h"
#include "scene/CPhysBody.h"

using gametest::CExperimentRun;

namespace {

constexpr int kBatteryAndLamp = 20; // the experiment holding a billiard ball
constexpr float kViewLeft = -4.57f;
constexpr int kTicks = 400;

M3DOMNode* FindPlaced(CTIMLevel* pLevel, const char* pszName)
{
    for (M3DOMNode* pElement : *pLevel->GetElements())
        if (std::strcmp(pElement->GetName(), pszName) == 0) return pElement;
    return nullptr;
}

} // namespace

TEST(BoardEdge, ABallSentLeftStaysInView)
{
    SKIP_WITHOUT_RUN_DATA();
    struct SThrow {
        const char* pszName;
        float x, y, vx, vy;
    };
    for (const SThrow& t : {SThrow{"rolling along the floor", -3.8f, -2.1f, -4.0f, 0.0f},
                            SThrow{"thrown up-left", -3.5f, -1.0f, -6.0f, 4.0f}}) {
        SCOPED_TRACE(t.pszName);
        CExperimentRun run(kBatteryAndLamp);
        if (!run.Game()) GTEST_SKIP() << "the game lab was not built";
        ASSERT_EQ(-1, run.RunUntilSolved(0));
        M3DOMNode* pBall = FindPlaced(run.Level(), "tmo_ball_billard");
        ASSERT_TRUE(pBall && pBall->GetBody());
        pBall->GetBody()->SetPosition(CVector3(t.x, t.y, 0.0f));
        pBall->GetBody()->SetLinearVelocity(CVector3(t.vx, t.vy, 0.0f));
        float fLeftmost = t.x;
        for (int i = 0; i < kTicks; ++i) {
            run.Step(1);
            fLeftmost = std::min(fLeftmost, pBall->m_vPos.x);
        }
        EXPECT_GT(fLeftmost, kViewLeft) << "the ball left the view";
        EXPECT_GT(pBall->m_vPos.y, -2.3f) << "the ball fell off the board";
    }
}

// Experiment 25 "Die Dampfmaschine" played as a child plays it, through the
// game's real frame on the headless devices: the valve comes from the parts
// bar lying flat, is carried along a path into the upright gap between the
// two pipe corners and put down there a little off its middle, as a hand puts
// it; clicked and turned a quarter with the arrow key where it lies, it stands
// in the gap on both pipe ends, and the run brings the steam to the engine.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "LevelPlayFixture.h"
#include "scene/C3DObject.h"

namespace {

constexpr int kScanLeft = 203;
constexpr int kSteamEngine = 24; // the experiment's index in the game lab's list, from 0
constexpr float kQuarter = 1.5707964f;
constexpr float kFullTurn = 4.0f * kQuarter;
// The gap between the corners (the stored solution's valve), the bar and an
// empty spot of the board to click away to.
const CVector3 kGap(-2.826f, -0.871f, 0.0f);
const CVector3 kFromBar(4.0f, 1.0f, 0.0f);
const CVector3 kEmptySpot(0.5f, 1.5f, 0.0f);
constexpr int kPathSteps = 30;
constexpr int kSolveFrames = 3000;

struct SDropCase {
    const char* pszWhere;
    float fDx, fDy; // off the gap's middle, where the hand lets go
};

// Off by more than the few thousandths the turned valve has to spare.
const SDropCase kDrops[] = {
    {"middle", 0.0f, 0.0f},
    {"low", 0.0f, -0.1f},
    {"lower", 0.02f, -0.2f},
    {"left", -0.1f, 0.0f},
    {"right", 0.1f, -0.05f},
};

class ExperimentValve : public gametest::CLevelPlay, public ::testing::WithParamInterface<SDropCase> {
protected:
    M3DOMNode* Placed(const char* pszName) { return Level()->GetElements()->FindByName(pszName); }
    int LinkedPipeEnds(M3DOMNode* pValve)
    {
        int nLinked = 0;
        for (int i = 0; i < 2; ++i) {
            const C3DObjectTag* pTag = pValve->GetTagOfKind(CTIMLevel::kTagPipe, i);
            if (pTag && pTag->pLinked) ++nLinked;
        }
        return nLinked;
    }
};

std::string CaseName(const ::testing::TestParamInfo<SDropCase>& info) { return info.param.pszWhere; }

} // namespace

TEST_P(ExperimentValve, TheValvePutIntoTheGapTurnsThereAndLetsTheSteamThrough)
{
    SKIP_WITHOUT_RUN_DATA();
    StartExperiment(kSteamEngine);
    TakeFromPartsBar("tmo_pipe_ventil");
    const CVector3 vDrop(kGap.x + GetParam().fDx, kGap.y + GetParam().fDy, 0.0f);
    for (int i = 1; i <= kPathSteps; ++i) MoveTo(kFromBar + (vDrop - kFromBar) * (static_cast<float>(i) / kPathSteps));
    Frames(10);
    Click(vDrop);
    Frames(10);
    M3DOMNode* pValve = Placed("tmo_pipe_ventil");
    ASSERT_NE(nullptr, pValve) << "the valve lying flat is put down in the gap";
    EXPECT_FLOAT_EQ(0.0f, pValve->m_vRot.z);

    // Clicked where it lies and turned a quarter (upright, as the gap runs).
    Click(pValve->m_vPos);
    ASSERT_EQ(1, Selection()->GetChildCount());
    Key(kScanLeft);
    Click(kEmptySpot);
    Frames(10);
    pValve = Placed("tmo_pipe_ventil");
    ASSERT_NE(nullptr, pValve);
    EXPECT_NEAR(kQuarter, std::fabs(std::remainder(pValve->m_vRot.z, kFullTurn)), 1e-4f)
        << "the turn was refused";
    EXPECT_LT(gametest::BoardDistance(pValve->m_vPos, kGap), 0.01f) << "the valve stands on both pipe ends";
    EXPECT_EQ(2, LinkedPipeEnds(pValve));

    Key(gametest::kScanS);
    for (int i = 0; i < kSolveFrames && !Level()->IsSolved(); ++i) Frames(1);
    EXPECT_TRUE(Level()->IsSolved()) << "the steam drives the engine, the dynamo lights the bulb";
}

INSTANTIATE_TEST_SUITE_P(Drops, ExperimentValve, ::testing::ValuesIn(kDrops), CaseName);

// Parts that sit off an element's middle, turned with it in the editor before
// a run, played as a child plays them through the game's real frame on the
// headless devices: the steam engine's valve turned upright in the gap between
// its pipes must show its hand wheel on the spindle, where the run's first tick
// finds it, not above the valve body on the pipe; the pocket lamp turned to
// point down (or up, or down and then flipped) must shine its beam the way it
// points, as the run's light does, not where the unturned lamp would shine.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "LevelPlayFixture.h"
#include "scene/C3DObject.h"

namespace {

constexpr int kScanLeft = 203;
constexpr int kScanRight = 205;
constexpr int kScanUp = 200;
constexpr int kSteamEngine = 24; // the experiments' indices in the game lab's list, from 0
constexpr int kSolarCell = 26;
constexpr int kBeamObject = 1;   // the pocket lamp's billboard
constexpr int kQuarterSteps = 8; // arrow presses that turn a lamp a quarter
constexpr int kMaxStartFrames = 20;
// The valve's gap, the lamp's place above the solar cell, the bar and an
// empty spot of the board to click away to.
const CVector3 kGap(-2.826f, -0.871f, 0.0f);
const CVector3 kLampSpot(-1.0f, -0.9f, 0.0f);
const CVector3 kFromBar(4.0f, 1.0f, 0.0f);
const CVector3 kEmptySpot(0.5f, 1.5f, 0.0f);
constexpr int kPathSteps = 30;
// How far the wheel stands beside the pipe's line at the least (its rim is
// 0.08 from its middle, the pipe 0.04 thick), and how near it must be to
// where the run puts it.
constexpr float kBesideThePipe = 0.15f;
constexpr float kSamePlace = 0.01f;
constexpr float kSameWay = 0.99f;

class TurnedParts : public gametest::CLevelPlay {
protected:
    M3DOMNode* Placed(const char* pszName) { return Level()->GetElements()->FindByName(pszName); }
    // Carries the part from the bar along a path, as a hand does.
    void CarryTo(const CVector3& v)
    {
        for (int i = 1; i <= kPathSteps; ++i) MoveTo(kFromBar + (v - kFromBar) * (static_cast<float>(i) / kPathSteps));
        Frames(10);
    }
    void Press(int nScanCode, int nTimes)
    {
        for (int i = 0; i < nTimes; ++i) Key(nScanCode);
    }
    // S starts the run; the frames go on until its first tick has run.
    void StartRun()
    {
        m_run.Input().PressKey(gametest::kScanS);
        for (int i = 0; i < kMaxStartFrames && !Level()->IsRunning(); ++i) Frames(1);
        m_run.Input().ReleaseKey(gametest::kScanS);
        ASSERT_TRUE(Level()->IsRunning()) << "S did not start the run";
    }
};

struct SValveCase {
    const char* pszName;
    int nScanCode; // the arrow that turns it upright
};

const SValveCase kValveTurns[] = {{"left", kScanLeft}, {"right", kScanRight}};

class TurnedValve : public TurnedParts, public ::testing::WithParamInterface<SValveCase> {};

float Cross(const CVector3& a, const CVector3& b) { return a.x * b.y - a.y * b.x; }
float Dot(const CVector3& a, const CVector3& b) { return a.x * b.x + a.y * b.y; }
CVector3 Flat(const CVector3& v) { return CVector3(v.x, v.y, 0.0f); }

} // namespace

TEST_P(TurnedValve, TheHandWheelStandsOnTheSpindleWhereTheRunFindsIt)
{
    SKIP_WITHOUT_RUN_DATA();
    StartExperiment(kSteamEngine);
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(TakeFromPartsBar("tmo_pipe_ventil"));
    CarryTo(kGap);
    Click(kGap);
    Frames(10);
    M3DOMNode* pValve = Placed("tmo_pipe_ventil");
    ASSERT_NE(nullptr, pValve);
    Click(pValve->m_vPos);
    ASSERT_EQ(1, Selection()->GetChildCount());
    Key(GetParam().nScanCode);
    Click(kEmptySpot);
    Frames(10);
    pValve = Placed("tmo_pipe_ventil");
    ASSERT_NE(nullptr, pValve);
    M3DOMNode* pWheel = pValve->FindByName("tmo_pipe_ventil_wheel");
    ASSERT_NE(nullptr, pWheel);
    const C3DObjectTag* pIn = pValve->GetTagOfKind(CTIMLevel::kTagPipe, 0);
    const C3DObjectTag* pOut = pValve->GetTagOfKind(CTIMLevel::kTagPipe, 1);
    ASSERT_TRUE(pIn && pOut);
    ASSERT_NE(nullptr, pIn->pLinked) << "the turned valve does not stand in the gap";
    ASSERT_NE(nullptr, pOut->pLinked) << "the turned valve does not stand in the gap";

    // Across the pipe's line, beside the valve's middle: on the spindle.
    CVector3 vAlong = Flat(pOut->vWorldPosition - pIn->vWorldPosition);
    vAlong.Normalize();
    const CVector3 vFromMiddle = Flat(pWheel->GetObjectAt(0)->m_vPosition - pValve->m_vPos);
    EXPECT_GT(std::fabs(Cross(vAlong, vFromMiddle)), kBesideThePipe) << "the hand wheel is drawn on the pipe";
    EXPECT_LT(std::fabs(Dot(vAlong, vFromMiddle)), kSamePlace) << "the hand wheel is off its spindle";

    const CVector3 vEdited = pWheel->GetObjectAt(0)->m_vPosition;
    ASSERT_NO_FATAL_FAILURE(StartRun());
    // The run plays on the level made again from its snapshot.
    pValve = Placed("tmo_pipe_ventil");
    ASSERT_NE(nullptr, pValve);
    pWheel = pValve->FindByName("tmo_pipe_ventil_wheel");
    ASSERT_NE(nullptr, pWheel);
    const CVector3 vRun = pWheel->GetObjectAt(0)->m_vPosition;
    EXPECT_LT(gametest::BoardDistance(vEdited, vRun), kSamePlace)
        << "edited at (" << vEdited.x << ", " << vEdited.y << "), the run has it at (" << vRun.x << ", " << vRun.y
        << ")";
}

INSTANTIATE_TEST_SUITE_P(Turns, TurnedValve, ::testing::ValuesIn(kValveTurns),
                         [](const ::testing::TestParamInfo<SValveCase>& info) { return info.param.pszName; });

namespace {

struct SLampCase {
    const char* pszName;
    int nScanCode;  // the arrow pressed a quarter's worth
    int bInHand;    // turned while carried, before it is put down
    int bFlip;      // flipped after the turn
    float fPointsY; // where the lamp then points: down -1, up 1
};

const SLampCase kLampTurns[] = {
    {"down", kScanRight, 0, 0, -1.0f},
    {"up", kScanLeft, 0, 0, 1.0f},
    {"down_in_the_hand", kScanRight, 1, 0, -1.0f},
    // Flipped about its own length, the lamp turned down points up.
    {"down_then_flipped", kScanRight, 0, 1, 1.0f},
};

class TurnedLamp : public TurnedParts, public ::testing::WithParamInterface<SLampCase> {
protected:
    void ExpectBeamAlongTheLamp(float fPointsY)
    {
        M3DOMNode* pLamp = Placed("tmo_light_pocketlamp");
        ASSERT_NE(nullptr, pLamp);
        const C3DObjectTag* pLight = pLamp->GetTagOfKind(CTIMLevel::kTagLight, 0);
        ASSERT_NE(nullptr, pLight);
        CVector3 vShines = Flat(pLight->vWorldDirection);
        vShines.Normalize();
        ASSERT_GT(vShines.y * fPointsY, kSameWay) << "the lamp itself was not turned that way";

        // The billboard lies out from the lamp the way it shines, and its
        // length (the sign of its width says which end is the lamp's) runs
        // that way too.
        const C3DObject* pBeam = pLamp->GetObjectAt(kBeamObject);
        ASSERT_NE(nullptr, pBeam);
        ASSERT_TRUE(pBeam->m_bBillboard);
        CVector3 vOut = Flat(pBeam->m_vPosition - pLamp->m_vPos);
        vOut.Normalize();
        EXPECT_GT(Dot(vOut, vShines), kSameWay) << "the beam lies at (" << vOut.x << ", " << vOut.y << ") from the lamp";
        const float fRoll = pBeam->m_vRotation.z;
        const float fLength = pBeam->m_fBillboardWidth < 0.0f ? -1.0f : 1.0f;
        const CVector3 vLength(fLength * std::cos(fRoll), fLength * std::sin(fRoll), 0.0f);
        EXPECT_GT(Dot(vLength, vShines), kSameWay)
            << "the beam is drawn along (" << vLength.x << ", " << vLength.y << ")";
    }
};

} // namespace

TEST_P(TurnedLamp, TheBeamShinesTheWayTheLampPoints)
{
    SKIP_WITHOUT_RUN_DATA();
    const SLampCase& test = GetParam();
    StartExperiment(kSolarCell);
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(TakeFromPartsBar("tmo_light_pocketlamp"));
    CarryTo(kLampSpot);
    if (test.bInHand) Press(test.nScanCode, kQuarterSteps);
    Click(kLampSpot);
    Frames(10);
    M3DOMNode* pLamp = Placed("tmo_light_pocketlamp");
    ASSERT_NE(nullptr, pLamp);
    if (!test.bInHand) {
        Click(pLamp->m_vPos);
        ASSERT_EQ(1, Selection()->GetChildCount());
        Press(test.nScanCode, kQuarterSteps);
    }
    if (test.bFlip) Key(kScanUp);
    Click(kEmptySpot);
    Frames(10);
    ASSERT_NO_FATAL_FAILURE(ExpectBeamAlongTheLamp(test.fPointsY));
    // The run starts from the level stored and made again: the beam stays.
    ASSERT_NO_FATAL_FAILURE(StartRun());
    SCOPED_TRACE("in the run");
    ExpectBeamAlongTheLamp(test.fPointsY);
}

INSTANTIATE_TEST_SUITE_P(Turns, TurnedLamp, ::testing::ValuesIn(kLampTurns),
                         [](const ::testing::TestParamInfo<SLampCase>& info) { return info.param.pszName; });

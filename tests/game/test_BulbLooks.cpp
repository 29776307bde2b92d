// A bulb looks lit only while the run's power lights it. Played as a child
// plays "Die Dampfmaschine" through the game's real frame on the headless
// devices: the bulb hangs on a cable the experiment itself lays (from the
// dynamo), and between runs such a cable holds its lock in the power value.
// Before the valve is even set in, and after a run stopped before the steam
// came, the bulb must be dark; with the valve turned into its gap the run
// lights it. In "Batterie und Lampe" the cables are the player's: laid by
// mouse, the bulb stays dark until the rolling ball throws the switch.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "LevelPlayFixture.h"
#include "graphics/CShader.h"
#include "graphics/CShaderPass.h"
#include "scene/C3DObject.h"
#include "scene/C3DObjectList.h"
#include "scene/M3DOMScene.h"

namespace {

constexpr int kScanLeft = 203;
constexpr int kSteamEngine = 24; // the experiment's index in the game lab's list, from 0
constexpr int kBatteryAndLamp = 20;
// The battery's pole to the switch, the switch's other pole to the bulb.
const CVector3 kCableEnds[][2] = {{{-2.33f, -2.08f, 0.0f}, {-1.37f, -2.14f, 0.0f}},
                                  {{-1.03f, -2.14f, 0.0f}, {0.48f, -2.17f, 0.0f}}};
const CVector3 kAbove(0.0f, 1.2f, 0.0f);
const CVector3 kGap(-2.826f, -0.871f, 0.0f);
const CVector3 kEmptySpot(0.5f, 1.5f, 0.0f);
constexpr int kRunFrames = 100;
constexpr int kSolveFrames = 3000;
// Glass and filament: the bulb's lamp objects that shine by themselves.
constexpr const char* kLampShaders[] = {"bulb_glass", "bulb_glow"};
constexpr float kSameLight = 1e-4f;

class BulbLooks : public gametest::CLevelPlay {
protected:
    M3DOMNode* Bulb() { return Level()->GetElements()->FindByName("tmo_power_bulb"); }
    // How much more red light than its unlit shader the brightest lamp object gives off.
    float ExtraGlow()
    {
        M3DOMNode* pBulb = Bulb();
        M3DOMNode* pLamp = pBulb ? pBulb->GetChild(0) : nullptr;
        if (!pLamp) return -1.0f;
        float fMost = 0.0f;
        for (int i = 0; i < 2 && i < pLamp->GetObjectCount(); ++i) {
            CShader* pOwn = pLamp->GetObjectAt(i)->GetShader();
            CShader* pUnlit = Scene()->GetObjectList()->FindShader(kLampShaders[i]);
            if (!pOwn || !pUnlit || !pOwn->GetPass(0) || !pUnlit->GetPass(0)) return -1.0f;
            const float fGlow =
                pOwn->GetPass(0)->m_aEmissive[0].Evaluate(0.0f) - pUnlit->GetPass(0)->m_aEmissive[0].Evaluate(0.0f);
            fMost = std::max(fMost, fGlow);
        }
        return fMost;
    }
};

} // namespace

TEST_F(BulbLooks, DarkBeforeTheRunAndAfterAStoppedOneLitByTheRunsPower)
{
    SKIP_WITHOUT_RUN_DATA();
    StartExperiment(kSteamEngine);
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_NE(nullptr, Bulb());
    Frames(10);
    EXPECT_NEAR(0.0f, ExtraGlow(), kSameLight) << "the bulb shines before anything has happened";

    // Run without the valve: no steam, no power; stopped, the board is back.
    Key(gametest::kScanS);
    ASSERT_TRUE(Level()->IsRunning());
    Frames(kRunFrames);
    EXPECT_NEAR(0.0f, ExtraGlow(), kSameLight) << "the bulb shines with no steam in the engine";
    Key(gametest::kScanS);
    ASSERT_FALSE(Level()->IsRunning());
    Frames(10);
    EXPECT_NEAR(0.0f, ExtraGlow(), kSameLight) << "the bulb shines after the run was stopped";

    // The valve turned upright into its gap: the steam drives the dynamo.
    TakeFromPartsBar("tmo_pipe_ventil");
    MoveTo(kGap);
    Frames(10);
    Click(kGap);
    Frames(10);
    M3DOMNode* pValve = Level()->GetElements()->FindByName("tmo_pipe_ventil");
    ASSERT_NE(nullptr, pValve);
    Click(pValve->m_vPos);
    Key(kScanLeft);
    Click(kEmptySpot);
    Frames(10);
    EXPECT_NEAR(0.0f, ExtraGlow(), kSameLight) << "the bulb shines once the valve is set in";
    Key(gametest::kScanS);
    for (int i = 0; i < kSolveFrames && !Level()->IsSolved(); ++i) Frames(1);
    ASSERT_TRUE(Level()->IsSolved()) << "the steam drives the engine, the dynamo lights the bulb";
    Frames(5);
    EXPECT_GT(ExtraGlow(), 0.1f) << "the lit bulb does not shine";
}

TEST_F(BulbLooks, TheBatterysBulbStaysDarkUntilTheBallThrowsTheSwitch)
{
    SKIP_WITHOUT_RUN_DATA();
    StartExperiment(kBatteryAndLamp);
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_NE(nullptr, Bulb());
    Frames(10);
    EXPECT_NEAR(0.0f, ExtraGlow(), kSameLight) << "the bulb shines before anything has happened";

    // The cable from the parts bar, each end clicked onto its pole.
    ASSERT_GT(Level()->GetBar()->GetChildCount(), 0);
    const std::string cable = Level()->GetBar()->GetChild(0)->GetName();
    TakeFromPartsBar(cable.c_str());
    for (const auto& ends : kCableEnds) {
        MoveTo(ends[0] + kAbove);
        Click(ends[0]);
        MoveTo(ends[0] + kAbove);
        Frames(10);
        Click(ends[1]);
    }
    MoveTo(kEmptySpot);
    Frames(10);
    EXPECT_NEAR(0.0f, ExtraGlow(), kSameLight) << "the bulb shines while the switch is still open";

    Key(gametest::kScanS);
    ASSERT_TRUE(Level()->IsRunning());
    for (int i = 0; i < kSolveFrames && !Level()->IsSolved(); ++i) Frames(1);
    ASSERT_TRUE(Level()->IsSolved()) << "the ball throws the switch, the battery lights the bulb";
    Frames(5);
    EXPECT_GT(ExtraGlow(), 0.1f) << "the lit bulb does not shine";
}

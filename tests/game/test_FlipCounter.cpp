// The flip counter on the shipped digit scripts and models: digits flip one
// step at a time in the counter's direction, frames follow the reversed
// numbering of counting-down models, hidden counters stand still, negative
// numbers show as 0, and a missing digit script leaves a harmless counter.
#include <gtest/gtest.h>

#include <vector>

#include "support/TestPaths.h"
#include "TIMGameFixture.h"
#include "game/CFlipCounter.h"
#include "scene/C3DObject.h"
#include "scene/M3DOMNode.h"
#include "scene/M3DOMScene.h"

using gametest::CGameWorld;

namespace {

constexpr float kStep = 0.02f;
constexpr const char* kUp = "scripts/elements/flipcounternumber.fsc";
constexpr const char* kDown = "scripts/elements/flipcounternumber_r.fsc";

class FlipCounterTest : public ::testing::Test {
protected:
    FlipCounterTest() : m_world("flipcounter")
    {
        // The counters' models' gfx names and shaders come from the shipped scripts.
        m_pNode = new M3DOMNode(m_world.Manager()->GetScene(), "mo_test_counter");
        m_world.Manager()->GetScene()->GetRoot()->AddChild(m_pNode);
    }

    std::unique_ptr<CFlipCounter> Make(int nDigits, int bUp, const char* pszScript = nullptr)
    {
        return std::make_unique<CFlipCounter>(m_world.Manager(), m_pNode, nDigits, 0.25f, 10.0f, bUp,
                                              pszScript ? pszScript : (bUp ? kUp : kDown));
    }

    // Updates until nothing turns any more (or a bound), recording the states
    // of digit nWatch each time it changes.
    std::vector<int> Run(CFlipCounter* pCounter, int nNumber, int nWatch = -1)
    {
        std::vector<int> states;
        if (nWatch >= 0) states.push_back(pCounter->GetDigitState(nWatch));
        for (int i = 0; i < 5000; ++i) {
            pCounter->Update(kStep, nNumber);
            if (nWatch >= 0 && pCounter->GetDigitState(nWatch) != states.back())
                states.push_back(pCounter->GetDigitState(nWatch));
            bool bTurning = false;
            for (int d = 0; d < pCounter->GetDigitCount(); ++d) bTurning |= pCounter->IsFlapTurning(d) != 0;
            if (!bTurning && i > 0) {
                bool bSettled = true;
                unsigned n = nNumber > 0 ? static_cast<unsigned>(nNumber) : 0u;
                for (int d = pCounter->GetDigitCount() - 1; d >= 0; --d, n /= 10)
                    bSettled &= pCounter->GetDigitState(d) == static_cast<int>(n % 10);
                if (bSettled) break;
            }
        }
        return states;
    }

    std::vector<int> States(const CFlipCounter& counter) const
    {
        std::vector<int> states;
        for (int d = 0; d < counter.GetDigitCount(); ++d) states.push_back(counter.GetDigitState(d));
        return states;
    }

    CGameWorld m_world;
    M3DOMNode* m_pNode = nullptr;
};

} // namespace

TEST_F(FlipCounterTest, BuildsOneDigitPerLoadSpacedAlongX)
{
    SKIP_WITHOUT_RUN_DATA();
    auto pCounter = Make(4, 1);
    ASSERT_TRUE(pCounter->IsValid());
    ASSERT_EQ(4, m_pNode->GetChildCount());
    for (int i = 0; i < 4; ++i) {
        const M3DOMNode* pDigit = m_pNode->GetChild(i);
        EXPECT_FLOAT_EQ(0.25f * static_cast<float>(i), pDigit->m_vPosRel.x) << i;
        ASSERT_EQ(3, pDigit->GetObjectCount());
        // Reset: upper 0, lower 9 (the lower half of 0), flap 0 and hidden.
        EXPECT_EQ(0, pCounter->GetShownFrame(i, 0));
        EXPECT_EQ(9, pCounter->GetShownFrame(i, 1));
        EXPECT_EQ(0, pCounter->GetShownFrame(i, 2));
        EXPECT_EQ(0, pDigit->GetObjectAt(2)->m_bVisible);
    }
}

TEST_F(FlipCounterTest, CountsUpOneFlapAtATime)
{
    SKIP_WITHOUT_RUN_DATA();
    auto pCounter = Make(6, 1);
    ASSERT_TRUE(pCounter->IsValid());
    const std::vector<int> lowest = Run(pCounter.get(), 105, 5);
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 5}), lowest);
    EXPECT_EQ((std::vector<int>{0, 0, 0, 1, 0, 5}), States(*pCounter));
    // At rest the upper half shows the digit and the lower half frame q - 1,
    // whose lower half is q's.
    EXPECT_EQ(5, pCounter->GetShownFrame(5, 0));
    EXPECT_EQ(4, pCounter->GetShownFrame(5, 1));
    EXPECT_EQ(0, pCounter->IsFlapTurning(5));
    // Digits beyond the width are ignored.
    Run(pCounter.get(), 12345678);
    EXPECT_EQ((std::vector<int>{3, 4, 5, 6, 7, 8}), States(*pCounter));
}

TEST_F(FlipCounterTest, ACountingDownCounterRunsItsFramesForward)
{
    SKIP_WITHOUT_RUN_DATA();
    auto pCounter = Make(2, 0);
    ASSERT_TRUE(pCounter->IsValid());
    EXPECT_EQ(-1, pCounter->GetDirection());
    std::vector<int> states{0};
    std::vector<int> upperFrames{pCounter->GetShownFrame(1, 0)};
    for (int i = 0; i < 2000 && pCounter->GetDigitState(1) != 7; ++i) {
        pCounter->Update(kStep, 7);
        if (pCounter->GetDigitState(1) != states.back()) states.push_back(pCounter->GetDigitState(1));
        if (pCounter->GetShownFrame(1, 0) != upperFrames.back()) upperFrames.push_back(pCounter->GetShownFrame(1, 0));
    }
    EXPECT_EQ((std::vector<int>{0, 9, 8, 7}), states);
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3}), upperFrames);
}

TEST_F(FlipCounterTest, HiddenCounterStandsStillAndGoesOnWhenShown)
{
    SKIP_WITHOUT_RUN_DATA();
    auto pCounter = Make(2, 1);
    ASSERT_TRUE(pCounter->IsValid());
    for (int i = 0; i < 30; ++i) pCounter->Update(kStep, 9);
    const std::vector<int> before = States(*pCounter);
    EXPECT_GT(before[1], 0);
    pCounter->SetVisible(0);
    EXPECT_EQ(0, m_pNode->m_bVisible);
    for (int i = 0; i < 200; ++i) pCounter->Update(kStep, 9);
    EXPECT_EQ(before, States(*pCounter));
    pCounter->SetVisible(1);
    Run(pCounter.get(), 9);
    EXPECT_EQ((std::vector<int>{0, 9}), States(*pCounter));
}

TEST_F(FlipCounterTest, NegativeNumbersShowAsZero)
{
    SKIP_WITHOUT_RUN_DATA();
    auto pCounter = Make(3, 1);
    ASSERT_TRUE(pCounter->IsValid());
    Run(pCounter.get(), 21);
    ASSERT_EQ((std::vector<int>{0, 2, 1}), States(*pCounter));
    Run(pCounter.get(), -5);
    EXPECT_EQ((std::vector<int>{0, 0, 0}), States(*pCounter));
    pCounter->Update(kStep, -2147483647 - 1);
    EXPECT_EQ((std::vector<int>{0, 0, 0}), States(*pCounter));
}

TEST_F(FlipCounterTest, DigitsTurnAtSlightlyDifferentSpeedsBelowTheCounters)
{
    SKIP_WITHOUT_RUN_DATA();
    auto pCounter = Make(6, 1);
    ASSERT_TRUE(pCounter->IsValid());
    // One step from rest starts every flap; after a second step each has
    // turned by its own speed in [v - v/8, v].
    pCounter->Update(kStep, 111111);
    pCounter->Update(kStep, 111111);
    for (int d = 0; d < 6; ++d) {
        const float fAngle = m_pNode->GetChild(d)->GetObjectAt(2)->m_vRot.x;
        EXPECT_LE(fAngle, -0.01f - (10.0f - 10.0f / 8.0f) * kStep + 1e-5f) << d;
        EXPECT_GE(fAngle, -0.01f - 10.0f * kStep - 1e-5f) << d;
    }
}

TEST_F(FlipCounterTest, MissingDigitScriptGivesAnInvalidHarmlessCounter)
{
    auto pCounter = Make(3, 1, "scripts/elements/no_such_digits.fsc");
    EXPECT_FALSE(pCounter->IsValid());
    EXPECT_EQ(0, pCounter->GetDigitCount());
    pCounter->Reset();
    pCounter->Update(kStep, 42);
    pCounter->SetVisible(0);
    EXPECT_EQ(-1, pCounter->GetDigitState(0));
    EXPECT_NE(std::string::npos, m_world.LogText().find("no_such_digits.fsc")) << m_world.LogText();
}

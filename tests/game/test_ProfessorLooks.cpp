// The professor on the real frame with the headless devices: a new game
// brings him in to speak the first experiment's introduction, and while he is
// seen his head and his hair with the spectacles sit on his body's neck tags,
// following the body as it bobs and sways.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "HeadlessGameFixture.h"
#include "scene/C3DObject.h"
#include "scene/M3DOMNode.h"
#include "support/TestPaths.h"

using gametest::CHeadlessRun;

namespace {

// The new-game note's card, where the menu camera (eye at z -6.8, 30 degrees
// high, 4:3) shows it in the 1024 x 768 window: its pin at (-1.59, 1.41, -0.1),
// the card's middle 0.24 below.
void NewGameNote(int* pnX, int* pnY)
{
    const float fHalfHeight = (-0.1f + 6.8f) * std::tan(0.5235988f / 2.0f);
    const float fHalfWidth = fHalfHeight * 4.0f / 3.0f;
    *pnX = static_cast<int>((-1.59f / fHalfWidth + 1.0f) * 0.5f * 1024.0f);
    *pnY = static_cast<int>((1.0f - 1.17f / fHalfHeight) * 0.5f * 768.0f);
}

float Distance(const CVector3& a, const CVector3& b) { return (a - b).Length(); }

} // namespace

TEST(ProfessorLooks, HisHeadSitsOnTheNeckTagsAndFollowsTheBody)
{
    SKIP_WITHOUT_RUN_DATA();
    namespace fs = std::filesystem;
    const fs::path lab = fs::path(testsupport::RunDir()) / "data/labs/morv.cml";
    if (!fs::exists(lab)) GTEST_SKIP() << "the game lab is not built";
    CHeadlessRun run("professor_head");
    fs::copy_file(lab, run.File("data/labs/morv.cml"));
    ASSERT_TRUE(run.Start()) << run.Log();
    run.Input().SetFocus(1);
    for (int i = 0; i < 60; ++i) run.Frame(0.02);
    int nX = 0, nY = 0;
    NewGameNote(&nX, &nY);
    run.Input().MoveCursorTo(nX, nY);
    for (int i = 0; i < 20; ++i) run.Frame(0.02);
    run.Input().PressButton(0);
    for (int i = 0; i < 3; ++i) run.Frame(0.02);
    run.Input().ReleaseButton(0);

    M3DOMNode* pProfessor = run.Logic().GetNode("mo_prof");
    ASSERT_NE(nullptr, pProfessor);
    M3DOMNode* pBody = pProfessor->GetChild(0);
    ASSERT_NE(nullptr, pBody);
    M3DOMNode* pHead = pBody->GetChild(0);
    ASSERT_NE(nullptr, pHead);
    C3DObject* pFigure = pBody->GetObjectAt(0);
    ASSERT_NE(nullptr, pFigure);
    ASSERT_EQ(2, pFigure->GetTagCount());
    ASSERT_EQ(2, pHead->GetObjectCount());

    // The body moves about a hundredth of a unit a frame at most: the head
    // is on its tags within that.
    int nSeen = 0;
    float fWorst = 0.0f, fHeadTravel = 0.0f;
    CVector3 vFirstHead;
    for (int i = 0; i < 500; ++i) {
        run.Frame(0.02);
        if (!pProfessor->m_bVisible) continue;
        for (int k = 0; k < 2; ++k)
            fWorst = std::max(fWorst, Distance(pHead->GetObjectAt(k)->m_vPosition, pFigure->GetTag(k)->vWorldPosition));
        const CVector3 vHead = pHead->GetObjectAt(0)->m_vPosition - pProfessor->m_vPos;
        if (nSeen++ == 0) vFirstHead = vHead;
        fHeadTravel = std::max(fHeadTravel, Distance(vHead, vFirstHead));
    }
    ASSERT_GT(nSeen, 10) << "the professor never came in\n" << run.Log();
    EXPECT_LT(fWorst, 0.01f) << "the head leaves the neck tags";
    EXPECT_GT(fHeadTravel, 0.005f) << "the head does not move with the body's bob";
    EXPECT_TRUE(run.Stop());
}

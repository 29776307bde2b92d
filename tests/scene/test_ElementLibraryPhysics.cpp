// The library's sizes and collision volumes make a child's contraption
// behave as it should: bodies built from the templates' models (with the
// materials the element rules give them) in the physics world, stepped as
// the game steps (two steps of 0.005 s per tick): a ball rolls off a tilted
// board, a row of dominoes topples to its end, a seesaw tips under a weight, a ball
// dropped into the trophy cup reaches its place.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <vector>

#include "support/TestPaths.h"
#include "ElementLibraryFixture.h"
#include "graphics/CModel.h"
#include "scene/C3DObject.h"
#include "scene/CPhysBody.h"
#include "scene/CPhysContact.h"
#include "scene/CPhysVolumes.h"
#include "scene/CPhysWorld.h"

using elementlibrary::CElementScene;
using elementlibrary::CRecordedLibrary;

namespace {

constexpr float kDegrees = 3.14159265f / 180.0f;
constexpr float kStep = 0.005f;

// Every touch makes contact joints (the game's callback does the same for
// touches that are no game event).
int KeepContact(CPhysContact*) { return 1; }

class ElementLibraryPhysics : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_pLibrary = new CRecordedLibrary("element_library_physics");
        s_pScene = s_pLibrary->Scene();
    }
    static void TearDownTestSuite()
    {
        delete s_pLibrary;
        s_pLibrary = nullptr;
        s_pScene = nullptr;
    }
    void SetUp() override
    {
        SKIP_WITHOUT_RUN_DATA();
        ASSERT_TRUE(s_pScene->Loaded());
        m_world.SetGravity(-9.81f);
        m_world.SetContactCallback(&KeepContact);
    }

    // The model of a template's part (a path of child names is not needed:
    // parts are found by name in the template scene).
    static const CModel* ModelOf(const char* pszPart, int nObject = 0)
    {
        M3DOMNode* pNode = s_pScene->Templates()->FindByName(pszPart);
        if (!pNode || !pNode->GetObjectAt(nObject)) return nullptr;
        return pNode->GetObjectAt(nObject)->GetModel();
    }

    // A body of a part's model at (x, y) turned by an angle in degrees.
    CPhysBody* Body(const char* pszPart, int bStatic, float x, float y, float fDegrees = 0.0f,
                    float fBounce = 0.1f, float fFriction = 0.3f, float fDensity = 0.3f)
    {
        const CModel* pModel = ModelOf(pszPart);
        EXPECT_NE(nullptr, pModel) << pszPart;
        if (!pModel) return nullptr;
        CMatrix turn, move;
        turn.SetRotationZ(fDegrees * kDegrees);
        move.SetTranslation(CVector3(x, y, 0.0f));
        CPhysBody* pBody =
            m_world.AddBody(CPhysVolumes::FromModel(*pModel), nullptr, bStatic, turn * move, -1, 0);
        if (pBody) {
            pBody->SetBounce(fBounce);
            pBody->SetFriction(fFriction);
            pBody->SetDensity(fDensity);
        }
        return pBody;
    }

    void Run(float fSeconds)
    {
        for (int i = 0; i < static_cast<int>(fSeconds / kStep); ++i) m_world.Step(kStep);
    }

    static CRecordedLibrary* s_pLibrary;
    static CElementScene* s_pScene;
    CPhysWorld m_world;
};

CRecordedLibrary* ElementLibraryPhysics::s_pLibrary = nullptr;
CElementScene* ElementLibraryPhysics::s_pScene = nullptr;

} // namespace

TEST_F(ElementLibraryPhysics, ABallRollsOffATiltedBoard)
{
    // The board falls 15 degrees to the right; the billiard ball starts on
    // its upper half, resting on its face.
    ASSERT_NE(nullptr, Body("tmo_board", 1, 0.0f, 0.0f, -15.0f));
    const float s = std::sin(15.0f * kDegrees), c = std::cos(15.0f * kDegrees);
    const float fLift = 0.03f + 0.08f + 0.002f;
    CPhysBody* pBall =
        Body("tmo_ball_billard", 0, -0.3f * c + fLift * s, 0.3f * s + fLift * c, 0.0f, 0.2f, 0.2f, 0.7f);
    ASSERT_NE(nullptr, pBall);
    Run(0.3f);
    CVector3 vEarly;
    pBall->GetPosition(&vEarly);
    EXPECT_GT(vEarly.x, -0.3f * c) << "the ball rolls down the slope";
    Run(1.7f);
    CVector3 vLate;
    pBall->GetPosition(&vLate);
    EXPECT_GT(vLate.x, 0.5f * c) << "the ball has left the board's lower end";
    EXPECT_LT(vLate.y, -0.5f * s) << "and fallen below it";
}

TEST_F(ElementLibraryPhysics, ARowOfDominoesToppleToItsEnd)
{
    // A floor of two boards whose top is y = 0; five dominoes 0.2 apart.
    ASSERT_NE(nullptr, Body("tmo_board", 1, 0.3f, -0.03f));
    ASSERT_NE(nullptr, Body("tmo_board", 1, 1.3f, -0.03f));
    CPhysBody* apDominoes[5] = {};
    for (int i = 0; i < 5; ++i) {
        apDominoes[i] = Body("tmo_domino", 0, 0.2f * static_cast<float>(i), 0.181f);
        ASSERT_NE(nullptr, apDominoes[i]);
    }
    Run(0.2f);
    for (CPhysBody* pDomino : apDominoes)
        EXPECT_NEAR(0.0f, pDomino->GetAngleZ(), 0.02f) << "standing dominoes stand";
    apDominoes[0]->SetAngularVelocityZ(-6.0f); // a flick to the right
    Run(3.0f);
    for (int i = 0; i < 5; ++i)
        EXPECT_LT(apDominoes[i]->GetAngleZ(), -0.4f) << "domino " << i << " has fallen";
}

TEST_F(ElementLibraryPhysics, ASeesawTipsUnderAWeight)
{
    ASSERT_NE(nullptr, Body("tmo_rope_seesaw", 1, 0.0f, 0.0f));
    CPhysBody* pBoard = Body("tmo_rope_seesaw_lever", 0, 0.0f, 0.0f);
    ASSERT_NE(nullptr, pBoard);
    ASSERT_NE(nullptr, m_world.CreateHinge(pBoard, nullptr, CVector3(0, 0, 0), 0.01f, 1, -0.4f, 0.4f));
    Run(0.5f);
    EXPECT_NEAR(0.0f, pBoard->GetAngleZ(), 0.05f) << "an empty seesaw stays level";
    ASSERT_NE(nullptr, Body("tmo_weight", 0, 0.45f, 0.4f, 0.0f, 0.1f, 0.3f, 1.0f));
    Run(2.0f);
    EXPECT_LT(pBoard->GetAngleZ(), -0.2f) << "the weighted right end went down";
}

// The trophy cup's goal is met by an element that comes within 0.1 of the
// cup's own position, inside its bowl: a ball dropped into the bowl gets
// there (a solid bowl would hold it on its rim, 0.2 above).
TEST_F(ElementLibraryPhysics, ABallDroppedIntoTheTrophyCupReachesItsPlace)
{
    struct SCase {
        const char* pszBall;
        float fBounce, fFriction, fDensity;
        float fOffset; // from above the cup's centre
    };
    const SCase aCases[] = {
        {"tmo_ball_pingpong", 0.9f, 0.01f, 0.1f, 0.0f},
        {"tmo_ball_pingpong", 0.9f, 0.01f, 0.1f, -0.04f},
        {"tmo_ball_tennis", 0.7f, 0.2f, 0.5f, 0.03f},
    };
    // One cup per case, a unit apart, each with its ball above it.
    std::vector<CPhysBody*> apBalls;
    for (size_t i = 0; i < std::size(aCases); ++i) {
        const SCase& c = aCases[i];
        const float x = static_cast<float>(i);
        ASSERT_NE(nullptr, Body("tmo_goal_cup", 1, x, 0.0f));
        apBalls.push_back(Body(c.pszBall, 0, x + c.fOffset, 0.4f, 0.0f, c.fBounce, c.fFriction, c.fDensity));
        ASSERT_NE(nullptr, apBalls.back());
    }
    std::vector<float> aNearest(apBalls.size(), 1.0f);
    for (int nStep = 0; nStep < 300; ++nStep) {
        m_world.Step(kStep);
        for (size_t i = 0; i < apBalls.size(); ++i) {
            CVector3 v;
            apBalls[i]->GetPosition(&v);
            const float dx = v.x - static_cast<float>(i);
            aNearest[i] = std::min(aNearest[i], std::sqrt(dx * dx + v.y * v.y));
        }
    }
    for (size_t i = 0; i < apBalls.size(); ++i)
        EXPECT_LT(aNearest[i], 0.1f) << aCases[i].pszBall << " dropped " << aCases[i].fOffset << " off the centre";
}

// Editing on the board: the element limits, zone handles and sizes, wall
// segments, the nearest tag, connecting and unplugging, the cable's length,
// turning with its undo, a bar entry used up while its clone is in the hand,
// and cancelling an edit action.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "support/TestPaths.h"
#include "EditorTestWorld.h"
#include "core/MathUtil.h"
#include "gui/CMessageList.h"
#include "scene/C3DObject.h"
#include "simulation/CTIMLevel.h"

using edittest::CEditorWorld;

namespace {

std::string LastMessage(const CTIMGame& game)
{
    const CMessageList* pList = game.GetMessages();
    return pList->GetCount() ? pList->GetMessage(pList->GetCount() - 1)->m_text.GetText() : std::string();
}

int CountNamed(M3DOMNode* pList, const char* pszName) { return CTIMLevel::CountByName(pList, pszName, 0); }

// Presses to place the template at a point; a part put down in the editor
// leaves the hand empty, so it is taken from the bar again first, and one
// refused stays in the hand and is carried there.
void PlaceAt(CEditorWorld& world, const char* pszName, float x, float y)
{
    if (world.Selection()->GetChildCount() == 0)
        world.Take(pszName, x, y);
    else
        world.MoveTo(x, y);
    world.Press(x, y);
}

// An angle in [0, 2 pi), with a hair below 2 pi counted as 0.
float WrapAngle(float f)
{
    f = std::fmod(f, kTwoPi);
    if (f < 0.0f) f += kTwoPi;
    return kTwoPi - f < 1e-5f ? 0.0f : f;
}

} // namespace

TEST(EditorLimits, ArrowsPartsZonesAndTheEntryCount)
{
    SKIP_WITHOUT_RUN_DATA();
    CEditorWorld world("edit_limits");
    CTIMGame* pGame = world.Game();
    ASSERT_NE(nullptr, pGame) << world.World().LogText();
    // Twenty arrows, not twenty-one; a refused press places nothing.
    for (int i = 0; i < 21; ++i) PlaceAt(world, "tmo_arrow", -2.0f, 1.0f);
    EXPECT_EQ(20, CountNamed(world.Placed(), "tmo_arrow"));
    EXPECT_EQ(pGame->LookupString("no_more_elements"), LastMessage(*pGame));
    pGame->EndEditAction();
    EXPECT_EQ(0, world.Selection()->GetChildCount());

    // Fifty parts (arrows not counted), then only zones, up to twenty. The
    // first forty-eight stand out of the way; the last presses each go to a
    // free place, so that only the count can refuse them.
    for (int i = 0; i < 48; ++i) world.Put("tmo_plank", 20.0f, 0.5f * static_cast<float>(i));
    for (int i = 0; i < 4; ++i) PlaceAt(world, "tmo_plank", -2.0f, -0.5f * static_cast<float>(i));
    EXPECT_EQ(50, pGame->GetLevel()->CountPlacedParts());
    pGame->EndEditAction();
    for (int i = 0; i < 25; ++i) PlaceAt(world, "tmo_zone", 0.0f, 0.0f);
    EXPECT_EQ(20, CountNamed(world.Placed(), "tmo_zone"));
    pGame->EndEditAction();
}

TEST(EditorLimits, CountTwoRefusesTheThirdWithTheMaximumText)
{
    SKIP_WITHOUT_RUN_DATA();
    CEditorWorld world("edit_count");
    CTIMGame* pGame = world.Game();
    ASSERT_NE(nullptr, pGame);
    for (int i = 0; i < 3; ++i) PlaceAt(world, "tmo_ball", -1.0f + static_cast<float>(i), 1.0f);
    EXPECT_EQ(2, CountNamed(world.Placed(), "tmo_ball"));
    EXPECT_EQ(std::string("2 ") + pGame->LookupString("elements_are_the_maximum"), LastMessage(*pGame));
    // The refused clone is still in the hand; right button: nothing placed, hand empty.
    EXPECT_EQ(1, world.Selection()->GetChildCount());
    pGame->CancelEditAction();
    EXPECT_EQ(0, world.Selection()->GetChildCount());
    EXPECT_EQ(2, CountNamed(world.Placed(), "tmo_ball"));
}

TEST(EditorZones, HandlesByBandAndTheMinimumSize)
{
    SKIP_WITHOUT_RUN_DATA();
    struct {
        float x, y;
        int nHandle;
    } aCases[] = {{-0.95f, 0.95f, 1}, {0.0f, 0.95f, 2}, {0.95f, 0.95f, 3}, {0.95f, 0.0f, 4}, {0.95f, -0.95f, 5},
                  {0.0f, -0.95f, 6},  {-0.95f, -0.95f, 7}, {-0.95f, 0.0f, 8}, {0.0f, 0.0f, 0}, {1.0f, 0.0f, 0},
                  {-1.0f, 0.0f, 8},   {0.89f, 0.0f, 0}};
    for (const auto& c : aCases)
        EXPECT_EQ(c.nHandle, CTIMGame::ZoneHandleAt(c.x, c.y, 0.0f, 0.0f, 2.0f, 2.0f)) << c.x << "," << c.y;

    CEditorWorld world("edit_zone");
    CTIMGame* pGame = world.Game();
    ASSERT_NE(nullptr, pGame);
    M3DOMNode* pZone = world.Put("tmo_zone", 0.0f, 1.0f);
    pZone->m_vScal = CVector3(2.0f, 2.0f, 1.0f);
    world.Press(0.95f, 1.0f, pZone); // right band
    EXPECT_EQ(4, pGame->GetZoneHandle());
    world.MoveTo(1.45f, 1.3f); // wider by 0.5; y ignored
    EXPECT_NEAR(2.5f, pZone->m_vScal.x, 1e-5f);
    EXPECT_NEAR(2.0f, pZone->m_vScal.y, 1e-5f);
    EXPECT_NEAR(0.25f, pZone->m_vPos.x, 1e-5f); // the left edge stays at -1
    world.MoveTo(-3.0f, 1.0f); // never narrower than 0.5
    EXPECT_NEAR(0.5f, pZone->m_vScal.x, 1e-5f);
    EXPECT_NEAR(-0.75f, pZone->m_vPos.x, 1e-5f);
    pGame->OnMouseRelease();
}

TEST(EditorWalls, SegmentsStayBetweenThreeAndTen)
{
    SKIP_WITHOUT_RUN_DATA();
    CEditorWorld world("edit_wall");
    CTIMGame* pGame = world.Game();
    ASSERT_NE(nullptr, pGame);
    M3DOMNode* pWall = world.Put("tmo_wall", -1.0f, 1.0f);
    const int nStart = CTIMGame::CountWallSegments(pWall);
    ASSERT_GE(nStart, 3);
    ASSERT_LE(nStart, 8);
    M3DOMNode* pLast = pWall->GetChild(nStart - 1); // the last end
    const float fEndX = -1.0f + pLast->m_vPosRel.x;
    world.Press(fEndX, 1.0f, pLast);
    ASSERT_EQ(4, pGame->GetWallHandle());
    world.MoveTo(fEndX + 0.41f, 1.0f); // two segments of 0.2 more
    EXPECT_EQ(nStart + 2, CTIMGame::CountWallSegments(pWall));
    world.MoveTo(3.0f, 1.0f);
    EXPECT_EQ(10, CTIMGame::CountWallSegments(pWall));
    world.MoveTo(-3.0f, 1.0f);
    EXPECT_EQ(3, CTIMGame::CountWallSegments(pWall));
    pGame->OnMouseRelease();
}

TEST(EditorConnections, NearTagPlugUnplugAndTheLengthLimit)
{
    SKIP_WITHOUT_RUN_DATA();
    CEditorWorld world("edit_connect");
    CTIMGame* pGame = world.Game();
    ASSERT_NE(nullptr, pGame);
    M3DOMNode* pA = world.Put("tmo_hook", -2.0f, 0.0f);
    M3DOMNode* pB = world.Put("tmo_hook", 0.0f, 0.0f);
    // FindNearTag: the rope tag sits 0.2 above the centre.
    pGame->SetCursorPosition(CVector3(-2.0f, 0.25f, 0.0f));
    C3DObjectTag* pRopeA = pGame->FindNearTag(pA, CTIMLevel::kTagRope, 0.0f, -1.0f);
    ASSERT_NE(nullptr, pRopeA);
    EXPECT_EQ(nullptr, pGame->FindNearTag(pA, CTIMLevel::kTagPower, 0.0f, -1.0f));
    EXPECT_NE(nullptr, pGame->FindNearTag(pA, CTIMLevel::kTagPower, 0.5f, -1.0f));
    EXPECT_EQ(nullptr, pGame->FindNearTag(pA, CTIMLevel::kTagRope, 0.0f, 0.1f));

    const int nLinks = pGame->GetLevel()->GetLinkCount();
    world.Take("tmo_rope_dummy", -2.0f, 0.25f);
    world.Press(-2.0f, 0.25f, pA);
    ASSERT_TRUE(pGame->IsCarryingCableEnd());
    EXPECT_EQ(pRopeA, pGame->GetCarriedStart());
    // The loose end is held at 3 from its start.
    pGame->SetCursorPosition(CVector3(4.0f, 0.25f, 0.0f));
    EXPECT_NEAR(3.0f, (pGame->GetCarriedEnd() - pRopeA->vWorldPosition).Length(), 1e-4f);
    // Held back, it cannot be plugged; near enough it plugs into B's rope tag.
    world.Press(0.0f, 0.25f, pB);
    EXPECT_FALSE(pGame->IsCarryingCableEnd());
    EXPECT_EQ(nLinks + 2, pGame->GetLevel()->GetLinkCount());
    C3DObjectTag* pRopeB = pGame->FindNearTag(pB, CTIMLevel::kTagRope, 0.0f, -1.0f);
    EXPECT_EQ(pRopeB, pRopeA->pLinked);
    ASSERT_EQ(1, world.Connections().GetCount());
    EXPECT_STREQ("rope", world.Connections().Get(0)->shader.c_str());
    // Unplugging B's end: the count falls by 2 and A's end stays as the carried start.
    pGame->EndEditAction();
    world.Press(0.0f, 0.25f, pB);
    EXPECT_TRUE(pGame->IsCarryingCableEnd());
    EXPECT_EQ(pRopeA, pGame->GetCarriedStart());
    EXPECT_EQ(nLinks, pGame->GetLevel()->GetLinkCount());
    EXPECT_EQ(nullptr, pRopeA->pLinked);
    // Escape: the loose end is dropped, the connection goes.
    pGame->CancelEditAction();
    EXPECT_FALSE(pGame->IsCarryingCableEnd());
    EXPECT_EQ(0, world.Connections().GetCount());
    EXPECT_EQ(nullptr, pRopeA->pConnection);
}

TEST(EditorTurns, AClampedRocketStaysAndAnOverlappingTurnIsUndoneExactly)
{
    SKIP_WITHOUT_RUN_DATA();
    CEditorWorld world("edit_turn");
    CTIMGame* pGame = world.Game();
    ASSERT_NE(nullptr, pGame);
    // The rocket turns in steps of pi/16 within [-pi/4, pi/4).
    M3DOMNode* pRocket = world.Put("tmo_heat_rocket", -3.0f, 2.0f);
    pRocket->m_vRot.z = 3.0f * kPi / 16.0f;
    pGame->TurnElement(pRocket, 1);
    EXPECT_NEAR(3.0f * kPi / 16.0f, pRocket->m_vRot.z, 1e-6f);
    pGame->TurnElement(pRocket, -1);
    EXPECT_NEAR(2.0f * kPi / 16.0f, pRocket->m_vRot.z, 1e-6f);

    // A plank with a ball just above its right end: turning it up runs into
    // the ball and is undone to the exact values it had.
    M3DOMNode* pPlank = world.Put("tmo_plank", 0.0f, 0.0f);
    world.Put("tmo_ball", 0.9f, 0.35f);
    world.Press(0.0f, 0.0f, pPlank);
    ASSERT_EQ(1, world.Selection()->GetChildCount());
    pGame->OnMouseRelease();
    const CVector3 vPos = pPlank->m_vPos;
    pGame->DoSelectionAction(CTIMGame::kActionTurn, 1);
    EXPECT_EQ(0.0f, pPlank->m_vRot.z);
    EXPECT_EQ(vPos, pPlank->m_vPos);
    // Turning the other way is free.
    pGame->DoSelectionAction(CTIMGame::kActionTurn, -1);
    EXPECT_NEAR(kTwoPi - kPi / 16.0f, pPlank->m_vRot.z, 1e-5f);
}

TEST(EditorTurns, TheEndPartsOfABoardAndAPipeTurnWithThem)
{
    SKIP_WITHOUT_RUN_DATA();
    CEditorWorld world("edit_turn_ends");
    CTIMGame* pGame = world.Game();
    ASSERT_NE(nullptr, pGame);
    const struct {
        const char* pszName;
        int nTurns;
        float fHalf;
        float fAngle;
    } cases[] = {{"tmo_board", 3, 0.5f, 3.0f * kPi / 16.0f},
                 {"tmo_board", -2, 0.5f, kPi - 2.0f * kPi / 16.0f},
                 {"tmo_board", 16, 0.5f, 0.0f},
                 {"tmo_pipe", 1, 0.333f, kHalfPi}};
    float fX = -3.0f;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pszName) + " " + std::to_string(c.nTurns));
        M3DOMNode* pElement = world.Put(c.pszName, fX, 1.0f);
        fX += 1.5f;
        for (int i = 0; i < std::abs(c.nTurns); ++i) pGame->TurnElement(pElement, c.nTurns < 0 ? -1 : 1);
        world.Scene()->Refresh(pElement);
        EXPECT_NEAR(c.fAngle, WrapAngle(pElement->m_vRot.z), 1e-5f);
        const CVector3 vAxis(std::cos(c.fAngle) * c.fHalf, std::sin(c.fAngle) * c.fHalf, 0.0f);
        for (int k = 0; k < 2; ++k) {
            M3DOMNode* pEnd = pElement->GetChild(k);
            const CVector3 vWanted = k == 0 ? pElement->m_vPos - vAxis : pElement->m_vPos + vAxis;
            EXPECT_NEAR(vWanted.x, pEnd->m_vPos.x, 1e-4f) << k;
            EXPECT_NEAR(vWanted.y, pEnd->m_vPos.y, 1e-4f) << k;
            EXPECT_NEAR(c.fAngle, WrapAngle(pEnd->m_vRot.z), 1e-5f) << k;
        }
    }
}

TEST(EditorTurns, ABoardTurnedInTheHandIsPlacedWithItsEndsTurned)
{
    SKIP_WITHOUT_RUN_DATA();
    CEditorWorld world("edit_turn_placed");
    CTIMGame* pGame = world.Game();
    ASSERT_NE(nullptr, pGame);
    pGame->SwitchEditorGame(); // the game side: parts come from the parts bar
    M3DOMNode* pBar = pGame->GetLevel()->GetBar();
    M3DOMNode* pEntry = world.World().Manager()->GetTemplateScene()->FindByName("tmo_board")->Clone(world.Scene(), pBar);
    pEntry->m_nCount = 3;
    world.Scene()->Refresh(pBar);
    world.Press(4.0f, 2.2f, pEntry);
    ASSERT_EQ(1, world.Selection()->GetChildCount());
    world.MoveTo(-1.0f, 1.0f);
    for (int i = 0; i < 4; ++i) pGame->TurnElement(world.Selection()->GetChild(0), 1);
    world.Press(-1.0f, 1.0f);
    ASSERT_EQ(1, CountNamed(world.Placed(), "tmo_board"));
    M3DOMNode* pBoard = world.Placed()->GetChild(0);
    world.Scene()->Refresh(pBoard);
    EXPECT_NEAR(kPi / 4.0f, pBoard->m_vRot.z, 1e-5f);
    const float fReach = 0.5f * std::cos(kPi / 4.0f);
    EXPECT_NEAR(pBoard->m_vPos.x + fReach, pBoard->GetChild(1)->m_vPos.x, 1e-4f);
    EXPECT_NEAR(pBoard->m_vPos.y + fReach, pBoard->GetChild(1)->m_vPos.y, 1e-4f);
    EXPECT_NEAR(kPi / 4.0f, pBoard->GetChild(0)->m_vRot.z, 1e-5f);
}

TEST(EditorBar, AnEntryUsedUpWhileItsCloneIsInTheHandEndsTheAction)
{
    SKIP_WITHOUT_RUN_DATA();
    CEditorWorld world("edit_bar_entry");
    CTIMGame* pGame = world.Game();
    ASSERT_NE(nullptr, pGame);
    pGame->SwitchEditorGame(); // the game side: parts come from the parts bar
    M3DOMNode* pBar = pGame->GetLevel()->GetBar();
    M3DOMNode* pEntry = world.Entry("tmo_ball")->Clone(world.Scene(), pBar);
    pEntry->m_nCount = 1;
    world.Scene()->Refresh(pBar);
    world.Press(4.0f, 2.2f, pEntry);
    ASSERT_EQ(1, world.Selection()->GetChildCount());
    EXPECT_EQ(pBar, pGame->GetSource());
    world.MoveTo(-1.0f, 1.0f);
    world.Press(-1.0f, 1.0f);
    EXPECT_EQ(1, CountNamed(world.Placed(), "tmo_ball"));
    EXPECT_EQ(1, world.Placed()->GetChild(0)->m_nUnlocked);
    // The entry is gone and so is its clone: the next press places nothing.
    EXPECT_EQ(0, pBar->GetChildCount());
    EXPECT_EQ(0, world.Selection()->GetChildCount());
    EXPECT_EQ(nullptr, pGame->GetTemplate());
    world.Press(-1.0f, 0.0f);
    EXPECT_EQ(1, CountNamed(world.Placed(), "tmo_ball"));
}

// The lab editor as a player works it: the scripted mouse and keyboard feed
// the game's own frame on the headless devices, and the tests look at what
// the player would see (the ring shown, a part turned or gone, a tooltip's
// text, a rope drawn to the pointer, the background). Nothing is chosen,
// targeted or counted by hand; parts are laid out as a loaded level would
// have them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "support/TestPaths.h"
#include "EditorFrameDriver.h"
#include "core/CMatrix.h"
#include "core/MathUtil.h"
#include "game/CGame.h"
#include "game/dialogs/CDlgLevelProperty.h"
#include "gui/CBtnChoose.h"
#include "game/CShortcutKeys.h"
#include "graphics/CModel.h"
#include "graphics/CShader.h"
#include "graphics/CShaderHandler.h"
#include "graphics/CShaderPass.h"
#include "gui/CToolTip.h"
#include "scene/C3DObject.h"
#include "scene/M3DOM.h"
#include "scene/M3DOMNode.h"
#include "scene/M3DOMScene.h"
#include "simulation/CBarEntryLook.h"
#include "simulation/CConnection.h"
#include "simulation/CConnectionList.h"
#include "simulation/CTIMLevel.h"

using gametest::CEditorFrame;
using gametest::kHoverSeconds;

namespace {

float WrapAngle(float f)
{
    f = std::fmod(f, kTwoPi);
    if (f < 0.0f) f += kTwoPi;
    return kTwoPi - f < 1e-4f ? 0.0f : f;
}

float DiffuseRed(M3DOMNode* pButton)
{
    C3DObject* pObject = pButton->GetObjectAt(0);
    CShader* pShader = pObject ? pObject->GetShader() : nullptr;
    return pShader && pShader->GetPass(0) ? pShader->GetPass(0)->EvaluateMaterial(0.0f).Diffuse.r : -1.0f;
}

// How far the part itself reaches in x as drawn, without the slot's board
// that a parts-bar entry stands on.
void GrowPartSpan(const M3DOMNode* pNode, float* pLow, float* pHigh)
{
    for (const C3DObject* pObject : pNode->GetObjects()) {
        CVector3 vLow, vHigh;
        if (std::string(pObject->GetName()) == CTIMLevel::kBarBoardName || !pObject->GetModel() ||
            !pObject->GetModel()->GetBoundingBox(&vLow, &vHigh, 0))
            continue;
        for (int nCorner = 0; nCorner < 8; ++nCorner) {
            const CVector3 vCorner((nCorner & 1) ? vHigh.x : vLow.x, (nCorner & 2) ? vHigh.y : vLow.y,
                                   (nCorner & 4) ? vHigh.z : vLow.z);
            const float fX = pObject->GetWorldMatrix().TransformPoint(vCorner).x;
            *pLow = std::min(*pLow, fX);
            *pHigh = std::max(*pHigh, fX);
        }
    }
    for (const M3DOMNode* pChild : *pNode) GrowPartSpan(pChild, pLow, pHigh);
}

float PartWidth(const M3DOMNode* pNode)
{
    float fLow = 1.0e9f, fHigh = -1.0e9f;
    GrowPartSpan(pNode, &fLow, &fHigh);
    return fHigh - fLow;
}

const CVector3 kHere(-1.0f, 0.5f, 0.0f);
const CVector3 kAway(-3.5f, -1.5f, 0.0f);

// Two parts of a kind side by side, 2 apart at the height, and where the tag
// of the name lies on each: what a connection is laid between.
struct SPartPair {
    M3DOMNode* pA = nullptr;
    M3DOMNode* pB = nullptr;
    CVector3 vA, vB;
};
void PutAPair(CEditorFrame& editor, const char* pszPart, float fY, const char* pszTag, SPartPair* pPair)
{
    pPair->pA = editor.Put(pszPart, -3.0f, fY);
    pPair->pB = editor.Put(pszPart, -1.0f, fY);
    ASSERT_TRUE(pPair->pA && pPair->pB);
    ASSERT_NE(nullptr, pPair->pA->FindTag(pszTag));
    pPair->vA = editor.TagOf(pPair->pA, pszTag);
    pPair->vB = editor.TagOf(pPair->pB, pszTag);
}

// A board on the board, as a loaded level has it, and its size as drawn
// there: seen by its edge, a thin rail.
struct SLaidBoard {
    M3DOMNode* pNode = nullptr;
    float fLength = 0.0f;
    float fRail = 0.0f;
};
void LayABoard(CEditorFrame& editor, SLaidBoard* pBoard)
{
    pBoard->pNode = editor.Put("tmo_board", kAway.x, kAway.y);
    ASSERT_NE(nullptr, pBoard->pNode);
    CVector3 vMin, vMax;
    editor.Scene()->Refresh();
    ASSERT_TRUE(CBarEntryLook::DrawnBounds(pBoard->pNode, &vMin, &vMax));
    pBoard->fLength = vMax.x - vMin.x;
    pBoard->fRail = vMax.y - vMin.y;
}

} // namespace

TEST(EditorFrameRing, HoveringAPlacedBallOpensTheRingWithItsButtonsAndCounts)
{
    SKIP_WITHOUT_RUN_DATA();
    CEditorFrame editor("frame_ring_ball");
    ASSERT_EQ(1, editor.Start()) << editor.Log();
    M3DOMNode* pBall = editor.Put("tmo_ball_tennis", kHere.x, kHere.y);
    ASSERT_NE(nullptr, pBall);
    // A moment is not enough; a still pointer opens the ring round the ball.
    editor.Hover(kHere, 0.1);
    EXPECT_FALSE(editor.Ring()->m_bVisible);
    editor.Settle(kHoverSeconds);
    ASSERT_TRUE(editor.Ring()->m_bVisible) << editor.Log();
    EXPECT_NEAR(kHere.x, editor.Ring()->m_vPos.x, 1e-4f);
    EXPECT_NEAR(kHere.y, editor.Ring()->m_vPos.y, 1e-4f);
    // The tooltip counts the balls of the level and the bar's stock.
    const int nStock = editor.Logic().GetElementBars()->FindByName("tmo_ball_tennis")->m_nCount;
    EXPECT_EQ("\n(1/" + std::to_string(nStock) + ")", editor.Logic().GetToolTipExtra());
    ASSERT_NE(nullptr, editor.Logic().GetToolTip()->GetCurrentText());
    EXPECT_STREQ("Tennisball", editor.Logic().GetToolTip()->GetCurrentText());
    // A ball may be deleted, locked, a goal and a target; it is not turned, flipped or switched.
    struct SCase {
        const char* pszButton;
        int bEnabled;
    };
    const SCase cases[] = {{"mo_button_context_delete", 1},  {"mo_button_context_lock", 1},
                           {"mo_button_context_goal", 1},    {"mo_button_context_target", 1},
                           {"mo_button_context_flip", 0},    {"mo_button_context_turn_cw", 0},
                           {"mo_button_context_turn_cc", 0}, {"mo_button_context_on_off", 0}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.pszButton);
        M3DOMNode* pButton = editor.Ring()->FindByName(c.pszButton);
        ASSERT_NE(nullptr, pButton);
        EXPECT_EQ(c.bEnabled, pButton->m_nValN);
        EXPECT_FLOAT_EQ(c.bEnabled ? 1.0f : 0.4f, DiffuseRed(pButton)) << "greyed buttons are darkened";
    }
    // The pointer leaving the ring hides it.
    editor.Hover(kAway, 0.1);
    EXPECT_FALSE(editor.Ring()->m_bVisible);
}

TEST(EditorFrameRing, EachButtonDoesItsAction)
{
    SKIP_WITHOUT_RUN_DATA();
    struct SCase {
        const char* pszButton;
        const char* pszWhat;
        // What the player sees changed, given the candle's state before.
        std::function<bool(CEditorFrame&, M3DOMNode*, float)> shows;
    };
    const SCase cases[] = {
        {"mo_button_context_delete", "the candle is gone",
         [](CEditorFrame& e, M3DOMNode*, float) { return CTIMLevel::CountByName(e.Placed(), "tmo_candle", 0) == 0; }},
        {"mo_button_context_turn_cw", "turned clockwise",
         [](CEditorFrame&, M3DOMNode* p, float) { return std::fabs(WrapAngle(p->m_vRot.z) - (kTwoPi - kPi / 16.0f)) < 1e-4f; }},
        {"mo_button_context_turn_cc", "turned counter-clockwise",
         [](CEditorFrame&, M3DOMNode* p, float) { return std::fabs(WrapAngle(p->m_vRot.z) - kPi / 16.0f) < 1e-4f; }},
        {"mo_button_context_flip", "mirrored", [](CEditorFrame&, M3DOMNode* p, float) { return p->m_vScal.x < 0.0f; }},
        {"mo_button_context_goal", "a goal", [](CEditorFrame&, M3DOMNode* p, float) { return p->m_nGoal == 1; }},
        {"mo_button_context_lock", "unlocked for the player",
         [](CEditorFrame&, M3DOMNode* p, float) { return p->m_nUnlocked == 1; }},
        {"mo_button_context_on_off", "switched",
         [](CEditorFrame&, M3DOMNode* p, float fState) { return p->m_fValF != fState; }},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.pszButton);
        CEditorFrame editor(std::string("frame_ring_") + c.pszButton);
        ASSERT_EQ(1, editor.Start()) << editor.Log();
        M3DOMNode* pCandle = editor.Put("tmo_candle", kHere.x, kHere.y);
        ASSERT_NE(nullptr, pCandle);
        editor.Hover(kHere);
        ASSERT_TRUE(editor.Ring()->m_bVisible);
        const float fState = pCandle->m_fValF;
        EXPECT_FALSE(c.shows(editor, pCandle, fState)) << "before: " << c.pszWhat;
        editor.Click(editor.ButtonOfRing(c.pszButton));
        EXPECT_TRUE(c.shows(editor, pCandle, fState)) << c.pszWhat;
    }
}

TEST(EditorFrameRing, TheTargetButtonLinksTheNextPartClicked)
{
    SKIP_WITHOUT_RUN_DATA();
    CEditorFrame editor("frame_ring_target");
    ASSERT_EQ(1, editor.Start()) << editor.Log();
    M3DOMNode* pCandle = editor.Put("tmo_candle", kHere.x, kHere.y);
    M3DOMNode* pBall = editor.Put("tmo_ball_tennis", 1.5f, 0.5f);
    ASSERT_TRUE(pCandle && pBall);
    editor.Hover(kHere);
    ASSERT_TRUE(editor.Ring()->m_bVisible);
    editor.Click(editor.ButtonOfRing("mo_button_context_target"));
    editor.Click(1.5f, 0.5f);
    EXPECT_EQ(pBall, pCandle->m_pLinkedNode);
}

TEST(EditorFrameSelection, ARubberBandThenDeleteRemovesWhatItCaught)
{
    SKIP_WITHOUT_RUN_DATA();
    CEditorFrame editor("frame_band_delete");
    ASSERT_EQ(1, editor.Start()) << editor.Log();
    ASSERT_NE(nullptr, editor.Put("tmo_ball_tennis", -2.0f, 0.5f));
    ASSERT_NE(nullptr, editor.Put("tmo_ball_tennis", -1.0f, 1.0f));
    M3DOMNode* pOutside = editor.Put("tmo_ball_tennis", 1.5f, 0.5f);
    editor.Drag(CVector3(-3.0f, 2.0f, 0.0f), CVector3(0.0f, -0.5f, 0.0f));
    ASSERT_EQ(2, editor.Selection()->GetChildCount());
    editor.Key(CTIMGame::kKeyDelete);
    EXPECT_EQ(0, editor.Selection()->GetChildCount());
    EXPECT_EQ(1, CTIMLevel::CountByName(editor.Placed(), "tmo_ball_tennis", 0));
    EXPECT_TRUE(editor.Placed()->HasChild(pOutside));
}

TEST(EditorFrameSelection, BChangesTheBackground)
{
    SKIP_WITHOUT_RUN_DATA();
    CEditorFrame editor("frame_background");
    ASSERT_EQ(1, editor.Start()) << editor.Log();
    const int nBefore = editor.Logic().GetCurrentBackground();
    editor.Key(CShortcutKeys::kKeyB);
    const int nAfter = editor.Logic().GetCurrentBackground();
    EXPECT_NE(nBefore, nAfter);
    EXPECT_GE(nAfter, 0);
}

TEST(EditorFrameSelection, APartPutDownLeavesTheHandEmpty)
{
    SKIP_WITHOUT_RUN_DATA();
    CEditorFrame editor("frame_empty_hand");
    ASSERT_EQ(1, editor.Start()) << editor.Log();
    editor.Click(editor.BarEntry("tmo_ball_tennis"));
    ASSERT_EQ(1, editor.Selection()->GetChildCount());
    editor.Hover(kHere, 0.5);
    editor.Click(kHere);
    EXPECT_EQ(1, CTIMLevel::CountByName(editor.Placed(), "tmo_ball_tennis", 0));
    EXPECT_EQ(0, editor.Selection()->GetChildCount());
    // A candle taken and then a tab clicked: the candle goes back, nothing
    // is left on the tab or in the hand.
    editor.Click(editor.BarEntry("tmo_candle"));
    ASSERT_EQ(1, editor.Selection()->GetChildCount());
    editor.Scene()->Refresh();
    M3DOMNode* pTab = editor.Logic().GetNode("element_bars_tabs")->FindByName("mo_tab_00");
    ASSERT_NE(nullptr, pTab);
    editor.Click(pTab->m_vPos);
    editor.Settle(0.5);
    EXPECT_EQ(0, editor.Selection()->GetChildCount());
    EXPECT_EQ(0, CTIMLevel::CountByName(editor.Placed(), "tmo_candle", 0));
    EXPECT_EQ(1, CTIMLevel::CountByName(editor.Placed(), "tmo_ball_tennis", 0));
    // The tab was chosen: its ball is there to take.
    editor.Click(editor.Logic().GetElementBars()->GetChild(0)->GetChild(0)->m_vPos);
    EXPECT_EQ(1, editor.Selection()->GetChildCount());
}

TEST(EditorFrameSelection, ATurnIntoAnotherPartIsRefusedWithAFlash)
{
    SKIP_WITHOUT_RUN_DATA();
    CEditorFrame editor("frame_turn_refused");
    ASSERT_EQ(1, editor.Start()) << editor.Log();
    M3DOMNode* pCrate = editor.Put("tmo_crate", kHere.x, kHere.y);
    // Crates of half size 0.18: 0.38 apart they are clear, but a turn of
    // pi/16 widens one to 0.21.
    ASSERT_NE(nullptr, editor.Put("tmo_crate", kHere.x + 0.38f, kHere.y));
    ASSERT_NE(nullptr, pCrate);
    editor.Click(kHere);
    ASSERT_EQ(pCrate, editor.Selection()->GetChild(0));
    const float fBefore = pCrate->m_vRot.z;
    editor.Key(CShortcutKeys::kKeyRight);
    EXPECT_FLOAT_EQ(fBefore, pCrate->m_vRot.z);
    EXPECT_EQ(editor.Shader("selection_invalid"), editor.Logic().GetShownSelectionShader());
    editor.Settle(1.0);
    EXPECT_NE(editor.Shader("selection_invalid"), editor.Logic().GetShownSelectionShader());
}

TEST(EditorFrameConnections, ARopeIsLaidByMouseDrawnToThePointerAndItsRingDeletesIt)
{
    SKIP_WITHOUT_RUN_DATA();
    CEditorFrame editor("frame_rope");
    ASSERT_EQ(1, editor.Start()) << editor.Log();
    SPartPair nails;
    ASSERT_NO_FATAL_FAILURE(PutAPair(editor, "tmo_rope_nail", 1.5f, "Rope", &nails));
    auto& [pNailA, pNailB, vA, vB] = nails;
    // The bar's coil says what it is.
    const CVector3 vEntry = editor.BarEntry("tmo_rope_dummy");
    editor.Hover(vEntry);
    ASSERT_NE(nullptr, editor.Logic().GetToolTip()->GetCurrentText());
    EXPECT_STREQ(editor.Logic().LookupString("tmo_rope_dummy"), editor.Logic().GetToolTip()->GetCurrentText());
    EXPECT_NE(std::string("tmo_rope_dummy"), editor.Logic().GetToolTip()->GetCurrentText());
    editor.Click(vEntry);
    ASSERT_EQ(1, editor.Selection()->GetChildCount());
    // Beside the nails the coil shows it cannot attach; over a nail it can.
    editor.Hover(CVector3(-2.0f, 0.0f, 0.0f), 0.1);
    EXPECT_EQ(editor.Shader("selection_invalid"), editor.Logic().GetShownSelectionShader());
    editor.Hover(vA, 0.1);
    EXPECT_EQ(editor.Shader("selection_valid"), editor.Logic().GetShownSelectionShader());
    editor.Click(vA);
    ASSERT_TRUE(editor.Logic().IsCarryingCableEnd()) << editor.Log();
    // The rope runs from the nail to the pointer while it is carried.
    editor.MoveTo(-2.0f, 0.5f);
    CConnection* pCarried = editor.Connections()->Find(editor.Logic().GetCarriedConnection());
    ASSERT_NE(nullptr, pCarried);
    ASSERT_EQ(2, pCarried->GetPath().GetPointCount());
    EXPECT_NEAR(-2.0f, pCarried->GetPath().GetPoint(1).x, 0.05f);
    EXPECT_NEAR(0.5f, pCarried->GetPath().GetPoint(1).y, 0.05f);
    EXPECT_GE(editor.Logic().GetDrawCounts().nConnections, 1);
    // A click on the empty board keeps the rope in hand.
    editor.Click(-2.0f, 0.5f);
    EXPECT_TRUE(editor.Logic().IsCarryingCableEnd());
    editor.Click(vB);
    EXPECT_FALSE(editor.Logic().IsCarryingCableEnd());
    C3DObjectTag* pTagA = pNailA->FindTag("Rope");
    ASSERT_NE(nullptr, pTagA);
    EXPECT_EQ(pNailB->FindTag("Rope"), pTagA->pLinked);
    EXPECT_EQ(0, editor.Selection()->GetChildCount());

    // Hovering the rope: its tooltip key and its ring.
    const CVector3 vMiddle = (vA + vB) * 0.5f;
    editor.Hover(vMiddle);
    EXPECT_STREQ("fixed_rope", editor.Logic().GetToolTip()->GetKey());
    ASSERT_TRUE(editor.Ring()->m_bVisible);
    ASSERT_NE(nullptr, editor.Logic().GetContextConnection());
    EXPECT_EQ(1, editor.Ring()->FindByName("mo_button_context_delete")->m_nValN);
    EXPECT_EQ(0, editor.Ring()->FindByName("mo_button_context_turn_cw")->m_nValN);
    editor.Click(editor.ButtonOfRing("mo_button_context_delete"));
    EXPECT_EQ(nullptr, pTagA->pLinked);
    EXPECT_EQ(0, editor.Connections()->GetCount());
}

TEST(EditorFrameConnections, ABeltIsLaidByPressDragAndRelease)
{
    SKIP_WITHOUT_RUN_DATA();
    CEditorFrame editor("frame_belt");
    ASSERT_EQ(1, editor.Start()) << editor.Log();
    SPartPair gears;
    ASSERT_NO_FATAL_FAILURE(PutAPair(editor, "tmo_belt_gear", 1.0f, "Wheel", &gears));
    auto& [pGearA, pGearB, vA, vB] = gears;
    editor.Click(editor.BarEntry("tmo_belt_dummy"));
    editor.Hover(vA, 0.1);
    editor.Drag(vA, vB);
    C3DObjectTag* pTagA = pGearA->FindTag("Wheel");
    ASSERT_NE(nullptr, pTagA);
    EXPECT_EQ(pGearB->FindTag("Wheel"), pTagA->pLinked) << editor.Log();
    EXPECT_FALSE(editor.Logic().IsCarryingCableEnd());
}

// Each kind of connection laid by mouse tells what it is when the pointer
// rests on it: the string table's own text, never its key.
TEST(EditorFrameConnections, EachLaidConnectionTellsItsKindInItsTooltip)
{
    SKIP_WITHOUT_RUN_DATA();
    struct SKind {
        const char* pszEnd;   // the parts the connection joins
        const char* pszTag;
        const char* pszEntry; // the bar's coil
        bool bDrag;           // laid by a drag, else by two clicks
        const char* pszKey;
    } aKinds[] = {
        {"tmo_rope_nail", "Rope", "tmo_rope_dummy", false, "fixed_rope"},
        {"tmo_belt_gear", "Wheel", "tmo_belt_dummy", true, "fixed_belt"},
        {"tmo_power_battery", "Power", "tmo_power_plug_dummy", false, "fixed_cable"},
    };
    for (const SKind& kind : aKinds) {
        SCOPED_TRACE(kind.pszKey);
        CEditorFrame editor((std::string("frame_tip_") + kind.pszKey).c_str());
        ASSERT_EQ(1, editor.Start()) << editor.Log();
        SPartPair ends;
        ASSERT_NO_FATAL_FAILURE(PutAPair(editor, kind.pszEnd, 1.0f, kind.pszTag, &ends));
        const CVector3& vA = ends.vA;
        const CVector3& vB = ends.vB;
        editor.Click(editor.BarEntry(kind.pszEntry));
        if (kind.bDrag) {
            editor.Hover(vA, 0.1);
            editor.Drag(vA, vB);
        } else {
            editor.Click(vA);
            editor.Click(vB);
        }
        ASSERT_EQ(1, editor.Connections()->GetCount()) << editor.Log();
        ASSERT_FALSE(editor.Logic().IsCarryingCableEnd());
        // A cable sags into its hang first. Then its middle, where the ring
        // opens; a belt's middle lies between its two runs, so there the
        // middle of a piece of its path.
        editor.Hover(kAway, 2.0);
        const CConnection* pLaid = *editor.Connections()->begin();
        CVector3 vRest = pLaid->GetMiddle();
        const CPolyline& path = pLaid->GetPath();
        for (int i = 1; editor.Connections()->FindAt(vRest) != pLaid && i < path.GetPointCount(); ++i)
            vRest = (path.GetPoint(i) + path.GetPoint(i - 1)) * 0.5f;
        ASSERT_EQ(pLaid, editor.Connections()->FindAt(vRest));
        editor.Hover(CVector3(vRest.x, vRest.y, 0.0f));
        EXPECT_STREQ(kind.pszKey, editor.Logic().GetToolTip()->GetKey());
        const char* pszShown = editor.Logic().GetToolTip()->GetCurrentText();
        ASSERT_NE(nullptr, pszShown);
        EXPECT_STREQ(editor.Logic().LookupString(kind.pszKey), pszShown);
        EXPECT_STRNE(kind.pszKey, pszShown);
    }
}

TEST(EditorFrameBar, AnEntryIsHitAnywhereInItsShapeAndTellsItsName)
{
    SKIP_WITHOUT_RUN_DATA();
    // The magnet's middle is the open space between its poles.
    CEditorFrame editor("frame_bar_magnet");
    ASSERT_EQ(1, editor.Start()) << editor.Log();
    const CVector3 vMagnet = editor.BarEntry("tmo_magnet");
    editor.Hover(vMagnet);
    ASSERT_NE(nullptr, editor.Logic().GetToolTip()->GetCurrentText());
    EXPECT_STREQ(editor.Logic().LookupString("tmo_magnet"), editor.Logic().GetToolTip()->GetCurrentText());
    editor.Click(vMagnet);
    ASSERT_EQ(1, editor.Selection()->GetChildCount());
    EXPECT_STREQ("tmo_magnet", editor.Selection()->GetChild(0)->GetName());
}

TEST(EditorFrameConnections, AClickOnAPluggedEndTakesItOffAndTheNextClickPlugsItElsewhere)
{
    SKIP_WITHOUT_RUN_DATA();
    CEditorFrame editor("frame_rope_replug");
    ASSERT_EQ(1, editor.Start()) << editor.Log();
    SPartPair nails;
    ASSERT_NO_FATAL_FAILURE(PutAPair(editor, "tmo_rope_nail", 1.5f, "Rope", &nails));
    auto& [pNailA, pNailB, vA, vB] = nails;
    M3DOMNode* pNailC = editor.Put("tmo_rope_nail", -1.0f, -0.5f);
    ASSERT_NE(nullptr, pNailC);
    const CVector3 vC = editor.TagOf(pNailC, "Rope");
    editor.Click(editor.BarEntry("tmo_rope_dummy"));
    editor.Click(vA);
    editor.Click(vB);
    C3DObjectTag* pTagA = pNailA->FindTag("Rope");
    ASSERT_EQ(pNailB->FindTag("Rope"), pTagA->pLinked);
    // Taken off B: the click's own release does not plug it back there.
    editor.Click(vB);
    EXPECT_TRUE(editor.Logic().IsCarryingCableEnd());
    EXPECT_EQ(nullptr, pTagA->pLinked);
    editor.Click(vC);
    EXPECT_FALSE(editor.Logic().IsCarryingCableEnd());
    EXPECT_EQ(pNailC->FindTag("Rope"), pTagA->pLinked);
    EXPECT_EQ(nullptr, pNailB->FindTag("Rope")->pLinked);
}

TEST(EditorFrameBar, ABoardInTheElementBarShowsItsFaceAndIsPutDownAsABoard)
{
    SKIP_WITHOUT_RUN_DATA();
    CEditorFrame editor("frame_element_bar_board");
    ASSERT_EQ(1, editor.Start()) << editor.Log();
    // A board as it lies on the board: seen by its edge, a thin rail.
    SLaidBoard board;
    ASSERT_NO_FATAL_FAILURE(LayABoard(editor, &board));
    auto& [pLaid, fLength, fRail] = board;
    CVector3 vMin, vMax;
    // The first tab's board shows its broad face.
    M3DOMNode* pEntry = editor.Logic().GetElementBars()->GetChild(0)->FindByName("tmo_board");
    ASSERT_NE(nullptr, pEntry);
    ASSERT_TRUE(pEntry->m_bVisible);
    ASSERT_TRUE(CBarEntryLook::DrawnBounds(pEntry, &vMin, &vMax));
    EXPECT_GT(vMax.y - vMin.y, 2.0f * fRail);
    // Taken and put down, it lies as a board does.
    editor.Click(pEntry->m_vPos);
    ASSERT_EQ(1, editor.Selection()->GetChildCount()) << editor.Log();
    editor.Hover(kHere, 0.5);
    editor.Click(kHere);
    ASSERT_EQ(2, CTIMLevel::CountByName(editor.Placed(), "tmo_board", 0)) << editor.Log();
    M3DOMNode* pPlaced = nullptr;
    for (M3DOMNode* pElement : *editor.Placed()) {
        if (pElement != pLaid && std::string(pElement->GetName()) == "tmo_board") pPlaced = pElement;
    }
    ASSERT_NE(nullptr, pPlaced);
    editor.Scene()->Refresh();
    ASSERT_TRUE(CBarEntryLook::DrawnBounds(pPlaced, &vMin, &vMax));
    EXPECT_NEAR(fLength, vMax.x - vMin.x, 0.01f);
    EXPECT_NEAR(fRail, vMax.y - vMin.y, 0.01f);
    // The bar's entry keeps its face for the next one.
    ASSERT_TRUE(CBarEntryLook::DrawnBounds(pEntry, &vMin, &vMax));
    EXPECT_GT(vMax.y - vMin.y, 2.0f * fRail);
}

TEST(EditorFrameBar, ABoardInThePartsBarShowsItsFaceInItsSlotAndIsPutDownFullLength)
{
    SKIP_WITHOUT_RUN_DATA();
    CEditorFrame editor("frame_bar_board");
    ASSERT_EQ(1, editor.Start()) << editor.Log();
    // The experiment offers one board in its parts bar, as a stored level has it.
    SLaidBoard board;
    ASSERT_NO_FATAL_FAILURE(LayABoard(editor, &board));
    auto& [pLaid, fLength, fRail] = board;
    CVector3 vMin, vMax;
    CTIMLevel* pLevel = editor.Logic().GetLevel();
    ASSERT_EQ(1, pLevel->ReturnToBar(pLaid));
    pLevel->DeleteElement(pLaid);
    // The game side, by the board's switch; the bar's lid opens.
    editor.Scene()->Refresh();
    editor.Click(editor.Logic().GetNode("mo_switch_editor_game")->m_vPos);
    editor.Settle(2.0);
    ASSERT_TRUE(editor.Logic().IsGameSide());
    ASSERT_FALSE(editor.Logic().GetElementBars()->m_bVisible) << editor.Logic().GetElementBars()->m_vPosRel.y;
    ASSERT_EQ(1, pLevel->GetBar()->GetChildCount());
    M3DOMNode* pEntry = pLevel->GetBar()->GetChild(0);
    ASSERT_TRUE(pEntry->m_bVisible);
    ASSERT_TRUE(CBarEntryLook::DrawnBounds(pEntry, &vMin, &vMax));
    // In its slot: its face shows, and it is no longer than the slot.
    EXPECT_GT(vMax.y - vMin.y, 2.0f * fRail);
    EXPECT_LE(PartWidth(pEntry), CBarEntryLook::kSlotSize + 0.01f);
    // Taken and put down, it lies as long and as thin as a board on the board.
    editor.Click(pEntry->m_vPos);
    ASSERT_EQ(1, editor.Selection()->GetChildCount());
    editor.Hover(kHere, 0.5);
    editor.Click(kHere);
    ASSERT_EQ(1, CTIMLevel::CountByName(editor.Placed(), "tmo_board", 0)) << editor.Log();
    M3DOMNode* pPlaced = editor.Placed()->FindByName("tmo_board");
    editor.Scene()->Refresh();
    ASSERT_TRUE(CBarEntryLook::DrawnBounds(pPlaced, &vMin, &vMax));
    EXPECT_NEAR(fLength, vMax.x - vMin.x, 0.01f);
    EXPECT_NEAR(fRail, vMax.y - vMin.y, 0.01f);
    EXPECT_EQ(0, pLevel->GetBar()->GetChildCount());
}

// The moving part of a mirrored and turned catapult, trap door or mounted bar
// is drawn mirrored and turned with its element before any run, where the
// run will start it, not unflipped and level.
TEST(EditorFrameLooks, AMovingPartIsDrawnFlippedAndTurnedWithItsElement)
{
    SKIP_WITHOUT_RUN_DATA();
    struct SCase {
        const char* pszTemplate;
        const char* pszPart;
    };
    const SCase cases[] = {{"tmo_catapult", "tmo_catapult_sling"},
                           {"tmo_trap_door", "tmo_trap_door_board"},
                           {"tmo_trap_door", "tmo_trap_door_lever"},
                           {"tmo_mounted_bar", "tmo_mounted_bar_bar"}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.pszPart);
        CEditorFrame editor(std::string("frame_moving_part_") + c.pszPart);
        ASSERT_EQ(1, editor.Start()) << editor.Log();
        M3DOMNode* pElement = editor.Put(c.pszTemplate, kHere.x, kHere.y);
        ASSERT_NE(nullptr, pElement);
        M3DOMNode* pPart = pElement->FindByName(c.pszPart);
        ASSERT_NE(nullptr, pPart);
        ASSERT_EQ(1, pPart->m_bRelativePosition);
        const CVector3 vOffset = pPart->m_vPosRel;
        C3DObject* pObject = pPart->GetObjectAt(0);
        ASSERT_NE(nullptr, pObject);
        const float fOwnTurn = pObject->m_vRotation.z - pElement->m_vRot.z;
        editor.Click(kHere);
        ASSERT_EQ(pElement, editor.Selection()->GetChild(0));
        editor.Key(CShortcutKeys::kKeyUp);
        editor.Key(CShortcutKeys::kKeyLeft);
        editor.Click(kAway);
        editor.Settle(0.2);
        ASSERT_LT(pElement->m_vScal.x, 0.0f) << "the element is mirrored";
        const float fTurn = pElement->m_vRot.z;
        ASSERT_GT(std::fabs(std::sin(fTurn)), 0.1f) << "the element is turned";
        // Mirrored, then turned about the element's origin.
        const float c0 = std::cos(fTurn), s0 = std::sin(fTurn);
        const CVector3 vWant(pElement->m_vPos.x - c0 * vOffset.x - s0 * vOffset.y,
                             pElement->m_vPos.y - s0 * vOffset.x + c0 * vOffset.y, 0.0f);
        // As drawn: the object's world matrix.
        const CMatrix& world = pObject->GetWorldMatrix();
        const CVector3 vDrawn = world.TransformPoint(CVector3(0.0f, 0.0f, 0.0f));
        const CVector3 vAt(vDrawn.x - pObject->m_vPosRel.x * pObject->m_vScale.x,
                           vDrawn.y - pObject->m_vPosRel.y * pObject->m_vScale.y, 0.0f);
        EXPECT_NEAR(vWant.x, vAt.x, 1e-4f);
        EXPECT_NEAR(vWant.y, vAt.y, 1e-4f);
        // Its own x axis mirrored, then turned with the element.
        const CVector3 vAxis = world.TransformVector(CVector3(1.0f, 0.0f, 0.0f));
        const float fPartTurn = fTurn - fOwnTurn;
        EXPECT_NEAR(-std::cos(fPartTurn), vAxis.x / vAxis.Length(), 1e-3f);
        EXPECT_NEAR(-std::sin(fPartTurn), vAxis.y / vAxis.Length(), 1e-3f);
    }
}

// A dragged part that snaps nowhere glides after the pointer at 10 units a
// second and is put down where the pointer lets go; near a pipe end it
// snaps there at once.
TEST(EditorFrameSelection, ADraggedPartGlidesAfterThePointerButSnapsAtOnce)
{
    SKIP_WITHOUT_RUN_DATA();
    CEditorFrame editor("frame_glide");
    ASSERT_EQ(1, editor.Start()) << editor.Log();
    M3DOMNode* pBall = editor.Put("tmo_ball_tennis", kHere.x, kHere.y);
    ASSERT_NE(nullptr, pBall);
    editor.MoveTo(kHere);
    editor.Press();
    ASSERT_EQ(pBall, editor.Selection()->GetChild(0));
    const CVector3 vThere = kHere + CVector3(2.0f, 0.0f, 0.0f);
    editor.MoveTo(vThere);
    const float fStep = pBall->m_vPos.x - kHere.x;
    EXPECT_GT(fStep, 0.0f) << "it follows";
    EXPECT_LE(fStep, 10.0f * static_cast<float>(gametest::kFrame) + 1e-4f) << "no faster than 10 a second";
    editor.Release();
    EXPECT_NEAR(vThere.x, pBall->m_vPos.x, 1e-3f) << "put down where the pointer let go";
    EXPECT_NEAR(vThere.y, pBall->m_vPos.y, 1e-3f);
    editor.Settle(0.2);
    EXPECT_NEAR(vThere.x, pBall->m_vPos.x, 1e-3f) << "and it stays there";

    // A pipe tee pulled near a corner's free end jumps onto it in the same frame.
    M3DOMNode* pFixed = editor.Put("tmo_pipe_corner", 1.0f, 0.0f);
    M3DOMNode* pPulled = editor.Put("tmo_pipe_distributor", -1.0f, -1.0f);
    ASSERT_TRUE(pFixed && pPulled);
    editor.MoveTo(-1.0f, -1.0f);
    editor.Press();
    ASSERT_EQ(pPulled, editor.Selection()->GetChild(0));
    // Its left end (0.27 left of its middle) a few hundredths from the corner's right end.
    editor.MoveTo(1.59f, 0.03f);
    const CVector3 vGap = editor.TagOf(pPulled, "Pipe01") - editor.TagOf(pFixed, "Pipe01");
    EXPECT_LT(vGap.Length(), 0.01f) << pPulled->m_vPos.x << ", " << pPulled->m_vPos.y;
    editor.Release();
}

// The gravity sign hangs by its hook from its own arm on the bottom panel.
// Given another gravity (through the level's properties), the arm swings
// and the sign swings with it, hanging from the arm all the while, then
// rests again showing the new gravity.
TEST(EditorFrameLooks, TheGravitySignSwingsOnItsArmWhenTheGravityChanges)
{
    SKIP_WITHOUT_RUN_DATA();
    CEditorFrame editor("frame_gravity_sign");
    ASSERT_EQ(1, editor.Start()) << editor.Log();
    M3DOMNode* pSign = editor.Logic().GetNode("tmo_element_bars_oscillator");
    M3DOMNode* pArm = editor.Scene()->FindByName("mo_gravity_sign_plank");
    ASSERT_TRUE(pSign && pArm);
    editor.Scene()->Refresh();
    const CVector3 vRest = pSign->m_vPos;
    const float fHang = (pSign->m_vPos - pArm->m_vPos).Length();
    ASSERT_GT(fHang, 0.1f);
    EXPECT_NEAR(pArm->m_vPos.x, pSign->m_vPos.x, 1e-4f) << "straight below its arm";
    EXPECT_LT(pSign->m_vPos.y, pArm->m_vPos.y);

    M3DOMNode* pButton = editor.Scene()->FindByName("mo_button_level_properties");
    ASSERT_NE(nullptr, pButton);
    editor.Click(pButton->m_vPos);
    editor.Settle(0.3);
    auto* pSheet = dynamic_cast<CDlgLevelProperty*>(editor.Game().GetLevelPropertyDialog());
    ASSERT_TRUE(pSheet && pSheet->IsShown()) << editor.Log();
    const CWndRect rect = pSheet->GetGravityChooser()->GetScreenRect();
    const unsigned nBefore = editor.Logic().GetLevel()->GetGravityMode();
    editor.ClickPixel(static_cast<int>((rect.left + rect.right) / 2.0f), static_cast<int>((rect.top + rect.bottom) / 2.0f));
    ASSERT_NE(nBefore, editor.Logic().GetLevel()->GetGravityMode());

    float fWidest = 0.0f;
    for (int i = 0; i < 50; ++i) {
        editor.Settle(gametest::kFrame);
        editor.Scene()->Refresh();
        const float fAngle = pArm->m_vRot.z;
        fWidest = std::max(fWidest, std::fabs(fAngle));
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(fAngle, pSign->m_vRot.z) << "the sign turns with its arm";
        EXPECT_NEAR(fHang, (pSign->m_vPos - pArm->m_vPos).Length(), 1e-4f) << "and hangs from it";
        EXPECT_NEAR(fHang * std::sin(fAngle), pSign->m_vPos.x - pArm->m_vPos.x, 1e-4f);
    }
    EXPECT_GT(fWidest, 0.2f) << "it swings";
    editor.Settle(5.0);
    editor.Scene()->Refresh();
    EXPECT_FLOAT_EQ(0.0f, pSign->m_vRot.z) << "and comes to rest";
    EXPECT_NEAR(vRest.x, pSign->m_vPos.x, 1e-4f);
    EXPECT_NEAR(vRest.y, pSign->m_vPos.y, 1e-4f);
    const char* const kPictures[] = {"power_gravity_earth", "power_gravity_moon", "power_gravity_non"};
    EXPECT_EQ(editor.Shader(kPictures[editor.Logic().GetLevel()->GetGravityMode()]), pSign->GetObjectAt(0)->GetShader());
}

// A mirrored blowtorch is mirrored whole: its nozzle's glow and its pump
// knob stand on the mirrored side, and a second flip brings both back.
TEST(EditorFrameLooks, AFlippedBlowtorchCarriesItsPumpAndGlowOnTheMirroredSide)
{
    SKIP_WITHOUT_RUN_DATA();
    CEditorFrame editor("frame_blowtorch_flip");
    ASSERT_EQ(1, editor.Start()) << editor.Log();
    M3DOMNode* pTorch = editor.Put("tmo_heat_blowtorch", kHere.x, kHere.y);
    ASSERT_NE(nullptr, pTorch);
    M3DOMNode* pPump = pTorch->FindByName("tmo_heat_blowtorch_pump");
    C3DObject* pGlow = pTorch->FindObjectByName("to_heat_blowtorch_glow");
    ASSERT_TRUE(pPump && pPump->GetObjectAt(0) && pGlow);
    const auto Offsets = [&](float* pfPump, float* pfGlow) {
        editor.Scene()->Refresh();
        *pfPump = pPump->GetObjectAt(0)->m_vPosition.x - pTorch->m_vPos.x;
        *pfGlow = pGlow->m_vPosition.x - pTorch->m_vPos.x;
    };
    float fPump = 0.0f, fGlow = 0.0f;
    Offsets(&fPump, &fGlow);
    ASSERT_GT(std::fabs(fPump), 0.005f);
    ASSERT_GT(fGlow, 0.1f);
    editor.Click(kHere);
    ASSERT_EQ(pTorch, editor.Selection()->GetChild(0));
    editor.Key(CShortcutKeys::kKeyUp);
    editor.Click(kAway);
    float fPumpFlipped = 0.0f, fGlowFlipped = 0.0f;
    Offsets(&fPumpFlipped, &fGlowFlipped);
    EXPECT_NEAR(-fPump, fPumpFlipped, 1e-4f);
    EXPECT_NEAR(-fGlow, fGlowFlipped, 1e-4f);
    editor.Click(kHere);
    editor.Key(CShortcutKeys::kKeyUp);
    editor.Click(kAway);
    float fPumpBack = 0.0f, fGlowBack = 0.0f;
    Offsets(&fPumpBack, &fGlowBack);
    EXPECT_NEAR(fPump, fPumpBack, 1e-4f);
    EXPECT_NEAR(fGlow, fGlowBack, 1e-4f);
}

namespace {

// How far the ring's buttons reach as drawn: their lowest and rightmost points.
void RingReach(M3DOMNode* pRing, float* pfLowest, float* pfRightmost)
{
    *pfLowest = 1.0e9f;
    *pfRightmost = -1.0e9f;
    for (M3DOMNode* pButton : *pRing) {
        for (const C3DObject* pObject : pButton->GetObjects()) {
            CVector3 vLow, vHigh;
            if (!pObject->GetModel() || !pObject->GetModel()->GetBoundingBox(&vLow, &vHigh, 0)) continue;
            for (int nCorner = 0; nCorner < 8; ++nCorner) {
                const CVector3 vCorner((nCorner & 1) ? vHigh.x : vLow.x, (nCorner & 2) ? vHigh.y : vLow.y,
                                       (nCorner & 4) ? vHigh.z : vLow.z);
                const CVector3 v = pObject->GetWorldMatrix().TransformPoint(vCorner);
                *pfLowest = std::min(*pfLowest, v.y);
                *pfRightmost = std::max(*pfRightmost, v.x);
            }
        }
    }
}

} // namespace

// Over a part near the floor or beside the element bar the ring moves so
// that every button stays on the visible board, clear of the bottom panel
// (y -2.2) and the element bar (x 3.15) that stand in front of it.
TEST(EditorFrameRing, TheRingStaysOnTheVisibleBoardNearTheFloorAndTheBar)
{
    SKIP_WITHOUT_RUN_DATA();
    const CVector3 kPlaces[] = {{0.0f, -1.95f, 0.0f}, {2.95f, 0.5f, 0.0f}, {2.8f, -1.85f, 0.0f}};
    for (const CVector3& vAt : kPlaces) {
        SCOPED_TRACE(std::to_string(vAt.x) + ", " + std::to_string(vAt.y));
        CEditorFrame editor("frame_ring_edges");
        ASSERT_EQ(1, editor.Start()) << editor.Log();
        ASSERT_NE(nullptr, editor.Put("tmo_ball_tennis", vAt.x, vAt.y));
        editor.Hover(vAt);
        M3DOMNode* pHovered = editor.Logic().GetElementReferences().pHovered;
        ASSERT_TRUE(editor.Ring()->m_bVisible) << (pHovered ? pHovered->GetName() : "nothing");
        editor.Scene()->Refresh();
        float fLowest = 0.0f, fRightmost = 0.0f;
        RingReach(editor.Ring(), &fLowest, &fRightmost);
        EXPECT_GT(fLowest, -2.2f);
        EXPECT_LT(fRightmost, 3.15f);
        // The pointer is still on the ball: the ring stays open for it.
        editor.Settle(0.5);
        M3DOMNode* pNow = editor.Logic().GetElementReferences().pHovered;
        EXPECT_TRUE(editor.Ring()->m_bVisible) << editor.Ring()->m_vPos.x << "," << editor.Ring()->m_vPos.y << " "
                                               << (pNow ? pNow->GetName() : "nothing");
    }
}

// The game's drawing over the scene: the parts-bar stock digits, target
// lines, the title and the 3D cursor on the board.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "EditorFrameDriver.h"
#include "support/TestPaths.h"
#include "HeadlessGameFixture.h"
#include "game/CPartsBarDigits.h"
#include "scene/C3DObject.h"
#include "graphics/CCamera.h"
#include "scene/M3DOM.h"
#include "scene/M3DOMNode.h"
#include "scene/M3DOMScene.h"
#include "simulation/CTIMLevel.h"

using gametest::CHeadlessRun;

TEST(HudDigits, StockShowsOnesAndTensOfItsLastTwoDigitsAndNoneBelowZero)
{
    const int aTable[][3] = {{7, 7, 0}, {42, 2, 4}, {123, 3, 2}, {99, 9, 9}, {100, 0, 0}, {0, 0, 0}, {-5, 0, 0},
                             {-123, 0, 0}};
    for (const auto& row : aTable) {
        int nOnes = -1, nTens = -1;
        CPartsBarDigits::Split(row[0], &nOnes, &nTens);
        EXPECT_EQ(row[1], nOnes) << row[0];
        EXPECT_EQ(row[2], nTens) << row[0];
    }
    // A stamp's lower half shows the frame before its digit.
    EXPECT_EQ(9, CPartsBarDigits::LowerHalfFrame(0));
    EXPECT_EQ(6, CPartsBarDigits::LowerHalfFrame(7));
}

namespace {

// A parts-bar entry at a board height with a stock.
M3DOMNode* AddEntry(CTIMLevel* pLevel, float fY, int nCount)
{
    M3DOMNode* pBar = pLevel->GetBar();
    M3DOMNode* pEntry = pBar->GetScene()->CreateNode("tmo_test_part");
    pBar->AddChild(pEntry);
    pEntry->m_bRelativePosition = 0;
    pEntry->m_vPos = CVector3(1.0f, fY, 0.0f);
    pEntry->m_vTargetPos = pEntry->m_vPos;
    pEntry->m_nCount = nCount;
    return pEntry;
}

} // namespace

TEST(HudDigits, EntriesOfTheOpenPartsBarShowTwoStampsAndThoseOutOfViewAreHidden)
{
    SKIP_WITHOUT_RUN_DATA();
    CHeadlessRun run("hud_digits");
    ASSERT_EQ(1, run.Start()) << run.Log();
    ASSERT_EQ(1, run.Logic().EnterLabMode());
    run.Logic().SwitchEditorGame();
    ASSERT_TRUE(run.Logic().IsGameSide());
    M3DOMNode* pSeven = AddEntry(run.Logic().GetLevel(), 1.0f, 7);
    M3DOMNode* pFortyTwo = AddEntry(run.Logic().GetLevel(), -1.0f, 42);
    M3DOMNode* pAbove = AddEntry(run.Logic().GetLevel(), 3.2f, 123);
    // The plank opens over some frames; then both entries in view get their digits.
    for (int i = 0; i < 30; ++i) run.Frame(0.05);
    EXPECT_EQ(4, run.Logic().GetDrawCounts().nDigits);
    // Each digit is stamped whole: the last one drawn, the 4 of 42, left its
    // upper half on frame 4 and its lower half on frame 3.
    M3DOMNode* pStamps = run.Logic().GetNode("mo_number_small");
    EXPECT_EQ(4, pStamps->GetObjectAt(0)->m_nFrameStart);
    EXPECT_EQ(3, pStamps->GetObjectAt(1)->m_nFrameStart);
    EXPECT_TRUE(pSeven->m_bVisible);
    EXPECT_TRUE(pFortyTwo->m_bVisible);
    EXPECT_FALSE(pAbove->m_bVisible);
    // Back in the editor (the level as it was stored, without these entries)
    // the plank closes and no digit is drawn.
    run.Logic().SwitchEditorGame();
    AddEntry(run.Logic().GetLevel(), 0.0f, 5);
    for (int i = 0; i < 30; ++i) run.Frame(0.05);
    EXPECT_EQ(0, run.Logic().GetDrawCounts().nDigits);
    EXPECT_FALSE(run.Logic().GetLevel()->GetBar()->GetChild(0)->m_bVisible);
}

TEST(HudDrawing, TargetLinesNeedBothEndsOnTheBoard)
{
    SKIP_WITHOUT_RUN_DATA();
    CHeadlessRun run("hud_target_lines");
    ASSERT_EQ(1, run.Start()) << run.Log();
    ASSERT_EQ(1, run.Logic().EnterLabMode());
    run.Frame();
    M3DOMNode* pElement = run.Logic().GetLevel()->GetElements()->GetScene()->CreateNode("tmo_test_part");
    run.Logic().GetLevel()->GetElements()->AddChild(pElement);
    pElement->m_vPos = CVector3(1.0f, 1.0f, 0.0f);
    const struct {
        CVector3 vOther;
        int bDrawn;
    } cases[] = {{CVector3(4.9f, -3.9f, 0.0f), 1}, {CVector3(5.5f, 0.0f, 0.0f), 0}, {CVector3(0.0f, -4.2f, 0.0f), 0}};
    for (const auto& c : cases) EXPECT_EQ(c.bDrawn, run.Logic().DrawTargetLine(pElement, c.vOther)) << c.vOther.x;
    pElement->m_vPos = CVector3(-5.01f, 0.0f, 0.0f);
    EXPECT_EQ(0, run.Logic().DrawTargetLine(pElement, CVector3()));
    // Drawn through the frame, the depth test is on again afterwards.
    run.Frame();
    EXPECT_EQ(static_cast<uint32_t>(DEPTH_ON), run.Device().GetRenderState(RS_ZENABLE));
}

TEST(HudDrawing, TitleNamesTheGameLabOnTheMenuAndTheExperimentsPlaceOnTheBoard)
{
    SKIP_WITHOUT_RUN_DATA();
    CHeadlessRun run("hud_title");
    ASSERT_EQ(1, run.Start()) << run.Log();
    // The game's own lab under its German name, not its file name.
    EXPECT_EQ("Labor des Professors", run.Logic().GetTitleText());
    ASSERT_EQ(1, run.Logic().EnterLabMode());
    run.Logic().GetLevel()->SetExperimentName("Kugelbahn");
    // A lab without a current experiment: no place.
    EXPECT_EQ("Kugelbahn (-/0)", run.Logic().GetTitleText());
    run.Logic().GetLevel()->SetExperimentName("");
    EXPECT_EQ("(-/0)", run.Logic().GetTitleText());
    // A name of the longest kind is cut to the level's field, never past the buffer.
    run.Logic().GetLevel()->SetExperimentName(std::string(400, 'x').c_str());
    EXPECT_EQ(std::string(127, 'x') + " (-/0)", run.Logic().GetTitleText());
}

TEST(HudDrawing, TheCursorStaysWhenThePickRayRunsAlongTheBoard)
{
    SKIP_WITHOUT_RUN_DATA();
    CHeadlessRun run("hud_cursor");
    ASSERT_EQ(1, run.Start()) << run.Log();
    ASSERT_EQ(1, run.Logic().EnterLabMode());
    run.Input().MoveCursorTo(600, 300);
    run.Frame();
    run.Frame();
    const CVector3 vCursor = run.Logic().GetCursorPosition();
    EXPECT_EQ(0.0f, vCursor.z);
    EXPECT_GT(vCursor.x, 0.0f);
    // The eye in the board's plane, looking along it.
    run.Game().SetCamera(CVector3(0.0f, 0.0f, 0.0f), CVector3(10.0f, 0.0f, 0.0f));
    run.Game().GetCamera()->Apply(run.Game().GetRenderDevice());
    run.Input().MoveCursorTo(512, 384);
    run.Frame();
    const CVector3 vAfter = run.Logic().GetCursorPosition();
    EXPECT_TRUE(std::isfinite(vAfter.x) && std::isfinite(vAfter.y));
    EXPECT_EQ(vCursor.x, vAfter.x);
    EXPECT_EQ(vCursor.y, vAfter.y);
    M3DOMNode* pCursor = run.Logic().GetNode("cursor");
    EXPECT_TRUE(std::isfinite(pCursor->m_vPos.x) && std::isfinite(pCursor->m_vPos.y));
}

TEST(HudDrawing, PickingATargetDrawsALineFromTheSelectionToTheCursorAndHidesTheRing)
{
    SKIP_WITHOUT_RUN_DATA();
    gametest::CEditorFrame editor("hud_target_picking");
    ASSERT_EQ(1, editor.Start()) << editor.Log();
    CTIMGame& logic = editor.Logic();
    // A candle may have a target (bit 8): its ring opens under the still
    // pointer, and its target button starts the choice.
    const CVector3 vCandle(1.0f, 1.0f, 0.0f);
    ASSERT_NE(nullptr, editor.Put("tmo_candle", vCandle.x, vCandle.y));
    editor.Hover(vCandle);
    ASSERT_TRUE(editor.Ring()->m_bVisible);
    editor.Click(editor.ButtonOfRing("mo_button_context_target"));
    editor.MoveTo(-1.0f, 0.0f);
    EXPECT_EQ(1, logic.GetDrawCounts().nTargetLines);
    EXPECT_FALSE(editor.Ring()->m_bVisible);
    // A click on nothing ends the picking, and with it the line.
    editor.Click(-3.0f, -1.0f);
    editor.MoveTo(-2.0f, 0.0f);
    EXPECT_EQ(0, logic.GetDrawCounts().nTargetLines);
}


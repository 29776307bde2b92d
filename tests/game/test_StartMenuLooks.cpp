// The start menu's machinery on the real frame with the headless devices and
// the scripted mouse: the steam jet and the burner flame are there whenever
// the menu shows (once, however often it shows) and gone with it, the valve
// lever pushed down lets the jet blow and pushed up stops it, and the
// zeppelin flies its legs across the sky, leg after leg, without hiding the
// notes it passes in front of from the pointer.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "HeadlessGameFixture.h"
#include "support/TestPaths.h"
#include "graphics/CModel.h"
#include "graphics/CParticleEmitter.h"
#include "graphics/CParticleSystem.h"
#include "scene/C3DObject.h"
#include "scene/CParticleSystemEntry.h"
#include "scene/M3DOMNode.h"

using gametest::CHeadlessRun;

namespace {

constexpr int kMenuSteamKey = 2;

// The menu's steam jet (the distributor's system under its key), or null.
CParticleEmitter* SteamJet(CHeadlessRun& run)
{
    M3DOMNode* pDistributor = run.Logic().GetNode("mo_pipe_distributor_steam");
    M3DOMParticleRef* pRef = pDistributor ? pDistributor->FindParticleSystem(kMenuSteamKey) : nullptr;
    CParticleSystem* pSystem = pRef && pRef->pEntry ? pRef->pEntry->GetSystem() : nullptr;
    return pSystem ? pSystem->GetEmitter() : nullptr;
}

// How many particle systems a node holds (a second jet would be a double).
int SystemsOf(CHeadlessRun& run, const char* pszNode)
{
    M3DOMNode* pNode = run.Logic().GetNode(pszNode);
    int n = 0;
    for (int nKey = 0; pNode && nKey < 4000; ++nKey) n += pNode->FindParticleSystem(nKey) != nullptr;
    return n;
}

// A point of the menu where the camera (eye at z -6.8, 30 degrees high) shows
// it in the headless window.
void PixelOf(CHeadlessRun& run, float fX, float fY, float fZ, int* pnX, int* pnY)
{
    const float fWidth = static_cast<float>(run.Viewport().GetWidth());
    const float fHeight = static_cast<float>(run.Viewport().GetHeight());
    const float fHalfHeight = (fZ + 6.8f) * std::tan(0.5235988f / 2.0f);
    const float fHalfWidth = fHalfHeight * fWidth / fHeight;
    *pnX = static_cast<int>((fX / fHalfWidth + 1.0f) * 0.5f * fWidth);
    *pnY = static_cast<int>((1.0f - fY / fHalfHeight) * 0.5f * fHeight);
}

bool RunFolderBuilt() { return std::filesystem::exists(std::filesystem::path(testsupport::RunDir()) / "scripts"); }

} // namespace

TEST(StartMenuLooks, SteamAndFlameComeWithTheMenuOnceAndGoWithIt)
{
    if (!RunFolderBuilt()) GTEST_SKIP() << "the run folder is not built";
    CHeadlessRun run("menu_effects");
    ASSERT_TRUE(run.Start()) << run.Log();
    run.Frame();
    ASSERT_NE(nullptr, SteamJet(run));
    // The lever starts up: the jet is there but does not blow.
    EXPECT_FALSE(SteamJet(run)->IsActive());
    EXPECT_EQ(1, SystemsOf(run, "mo_startmenu_bt"));
    run.Logic().OnStartScreenNote("mo_startscreen_note_editor");
    run.Frame();
    ASSERT_FALSE(run.Logic().IsStartMenu());
    EXPECT_EQ(0, SystemsOf(run, "mo_pipe_distributor_steam"));
    EXPECT_EQ(0, SystemsOf(run, "mo_startmenu_bt"));
    run.Logic().RunLevelCommand(3);
    run.Frame();
    ASSERT_TRUE(run.Logic().IsStartMenu());
    EXPECT_EQ(1, SystemsOf(run, "mo_pipe_distributor_steam"));
    EXPECT_EQ(1, SystemsOf(run, "mo_startmenu_bt"));
    run.Stop();
}

TEST(StartMenuLooks, TheValveLeverSwitchesTheSteamJet)
{
    if (!RunFolderBuilt()) GTEST_SKIP() << "the run folder is not built";
    CHeadlessRun run("menu_lever");
    ASSERT_TRUE(run.Start()) << run.Log();
    run.Frame();
    int nX = 0, nY = 0;
    PixelOf(run, 0.45f, -1.3f, -0.25f, &nX, &nY);
    const auto Click = [&] {
        run.Input().MoveCursorTo(nX, nY);
        run.Frame();
        run.Input().PressButton(0);
        run.Frame();
        run.Input().ReleaseButton(0);
        for (int i = 0; i < 50; ++i) run.Frame();
    };
    // Down: the jet blows and its particles fly.
    Click();
    ASSERT_NE(nullptr, SteamJet(run));
    EXPECT_TRUE(SteamJet(run)->IsActive());
    EXPECT_GT(SteamJet(run)->GetParticleCount(), 0);
    // Up: it stops, and once the last puff has gone none is left.
    Click();
    EXPECT_FALSE(SteamJet(run)->IsActive());
    for (int i = 0; i < 60; ++i) run.Frame();
    EXPECT_EQ(0, SteamJet(run)->GetParticleCount());
    run.Stop();
}

TEST(StartMenuLooks, TheZeppelinCrossesTheSkyLegAfterLeg)
{
    if (!RunFolderBuilt()) GTEST_SKIP() << "the run folder is not built";
    CHeadlessRun run("menu_zeppelin");
    ASSERT_TRUE(run.Start()) << run.Log();
    M3DOMNode* pZeppelin = run.Logic().GetNode("mo_startscreen_zeppelin");
    ASSERT_NE(nullptr, pZeppelin);
    const C3DObject* pHull = pZeppelin->GetObjectAt(0);
    ASSERT_NE(nullptr, pHull);
    ASSERT_NE(nullptr, pHull->GetModel());
    CVector3 vMin, vMax;
    ASSERT_TRUE(pHull->GetModel()->GetBoundingBox(&vMin, &vMax, 0));
    // Each leg starts wholly beyond the right edge and ends wholly beyond the
    // left one; in between the zeppelin is seen over the middle of the menu,
    // and its hull never rises out of the top of the view.
    int nLegs = 0, nInView = 0, nCutAtTop = 0;
    float fLastX = pZeppelin->m_vPos.x;
    for (int i = 0; i < 6000 && nLegs < 4; ++i) {
        run.Frame(0.02);
        const float x = pZeppelin->m_vPos.x;
        const CVector3 vScale(pHull->m_vScale.x * pHull->m_vScal.x, pHull->m_vScale.y * pHull->m_vScal.y, 1.0f);
        const float fHalfHeight = (pHull->m_vPosition.z + 6.8f) * std::tan(0.5235988f / 2.0f);
        const float fHalfWidth = fHalfHeight * static_cast<float>(run.Viewport().GetWidth()) /
                                 static_cast<float>(run.Viewport().GetHeight());
        if (x > fLastX + 4.0f) {
            // (The first jump leaves the place the menu script gives it.)
            EXPECT_TRUE(nLegs == 0 || fLastX + vMax.x * vScale.x < -fHalfWidth) << "a leg ends inside the view";
            EXPECT_GT(pHull->m_vPosition.x + vMin.x * vScale.x, fHalfWidth) << "a leg starts inside the view";
            ++nLegs;
        }
        const float fTop = pHull->m_vPosition.y + vMax.y * vScale.y;
        const int bAcross = std::fabs(pHull->m_vPosition.x) < fHalfWidth;
        nCutAtTop += bAcross && fTop > fHalfHeight;
        if (std::fabs(x) < 1.5f && pZeppelin->m_vPos.y > -1.5f && pZeppelin->m_vPos.y < 2.0f) ++nInView;
        fLastX = x;
    }
    EXPECT_GE(nLegs, 4);
    EXPECT_GT(nInView, 100);
    EXPECT_EQ(0, nCutAtTop) << "frames with the zeppelin's hull above the view";
    run.Stop();
}

// The zeppelin drifts in front of the notes; a note it covers is still the
// one under the pointer (it swings, and a press chooses it), not the zeppelin.
TEST(StartMenuLooks, ANoteBehindTheZeppelinIsStillTheOneThePointerChooses)
{
    if (!RunFolderBuilt()) GTEST_SKIP() << "the run folder is not built";
    CHeadlessRun run("menu_zeppelin_note");
    ASSERT_TRUE(run.Start()) << run.Log();
    run.Input().SetFocus(1);
    M3DOMNode* pZeppelin = run.Logic().GetNode("mo_startscreen_zeppelin");
    M3DOMNode* pNotes = run.Logic().GetNode("tmo_startscreen_menu_main");
    ASSERT_NE(nullptr, pZeppelin);
    ASSERT_NE(nullptr, pNotes);
    int nCovered = 0;
    for (int i = 0; i < 6000 && nCovered < 3; ++i) {
        run.Frame(0.02);
        for (M3DOMNode* pNote : *pNotes) {
            // The middle of a note's card lies 0.24 below its pin; the ray
            // from the eye (z -6.8) through it meets the zeppelin's depth
            // nearer the middle of the view. The hull covers that point when
            // the zeppelin is within a third of its length and half its height.
            const CVector3 vCard(pNote->m_vPos.x, pNote->m_vPos.y - 0.24f, pNote->m_vPos.z);
            const float fToZeppelin = (pZeppelin->m_vPos.z + 6.8f) / (vCard.z + 6.8f);
            if (std::fabs(pZeppelin->m_vPos.x - vCard.x * fToZeppelin) > 0.3f ||
                std::fabs(pZeppelin->m_vPos.y - vCard.y * fToZeppelin) > 0.08f)
                continue;
            int nX = 0, nY = 0;
            PixelOf(run, vCard.x, vCard.y, vCard.z, &nX, &nY);
            run.Input().MoveCursorTo(nX, nY);
            run.Frame(0.02);
            const M3DOMNode* pPicked = run.Logic().GetPickedNode();
            EXPECT_EQ(pNote, pPicked) << pNote->GetName() << " covered, picked "
                                      << (pPicked ? pPicked->GetName() : "nothing");
            ++nCovered;
            break;
        }
    }
    EXPECT_GT(nCovered, 0) << "the zeppelin never crossed a note";
    run.Stop();
}

// The shipped element bars, as the game loads them: the lab editor offers
// every element of the library (each category's elements, the fuse through
// its dummy) in exactly one tab, each with a stock, each in the bar's column
// and within its visible stretch; in the editor only the chosen tab's bar is
// in view, and the star marker it offers pulses there.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/TestPaths.h"
#include "game/CTIMGame.h"
#include "simulation/CBarEntryLook.h"
#include "simulation/CEffectList.h"
#include "simulation/CTIMLevel.h"
#include "scene/C3DObject.h"
#include "scene/M3DOM.h"
#include "scene/M3DOMNode.h"
#include "scene/M3DOMScene.h"

#include "EditorFrameDriver.h"
#include "HeadlessGameFixture.h"

namespace {

using gametest::CEditorFrame;
using gametest::CHeadlessRun;

constexpr int kBarCount = 12;
constexpr int kScanS = 31; // the start and stop key
constexpr int kCategoryBks = 2;
// The fuse is laid point by point: the bar offers its dummy.
constexpr const char* kLaidByDummy = "tmo_fuze";
// The bar shown stands 0.4 low; its entries stay in the column (x > 3.15)
// and within the stretch where the bar's effects are drawn (y -2..3).
constexpr float kShownBarY = -0.4f;
constexpr float kColumnX = 3.15f;
constexpr float kLowest = -2.0f;
constexpr float kHighest = 3.0f;

// Every element of the library: the children of the template scene's categories.
std::set<std::string> LibraryElements(M3DOMScene* pTemplates)
{
    std::set<std::string> names;
    for (M3DOMNode* pCategory : *pTemplates->GetRoot()) {
        if (pCategory->m_nBks != kCategoryBks) continue;
        for (M3DOMNode* pElement : *pCategory) names.insert(pElement->GetName());
    }
    return names;
}

TEST(ElementBars, OfferEveryLibraryElementOnceWithAStockInTheBarsColumn)
{
    SKIP_WITHOUT_RUN_DATA();
    CHeadlessRun run("element_bars");
    ASSERT_TRUE(run.Start()) << run.Log();
    M3DOM* pManager = run.Game().GetModelManager();
    const std::set<std::string> library = LibraryElements(pManager->GetTemplateScene());
    ASSERT_GT(library.size(), 80u);
    M3DOMNode* pBars = run.Logic().GetElementBars();
    ASSERT_EQ(pBars->GetChildCount(), kBarCount);

    std::map<std::string, int> offered;
    for (M3DOMNode* pBar : *pBars) {
        EXPECT_GT(pBar->GetChildCount(), 0) << pBar->GetName() << " is empty";
        for (M3DOMNode* pEntry : *pBar) {
            ++offered[pEntry->GetName()];
            EXPECT_GE(pEntry->m_nCount, 1) << pEntry->GetName();
            const float fX = pBars->m_vPosRel.x + pBar->m_vPosRel.x + pEntry->m_vPosRel.x;
            const float fY = pBars->m_vPosRel.y + kShownBarY + pEntry->m_vPosRel.y;
            EXPECT_GT(fX, kColumnX) << pEntry->GetName();
            EXPECT_GE(fY, kLowest) << pEntry->GetName();
            EXPECT_LE(fY, kHighest) << pEntry->GetName();
        }
    }
    for (const std::string& name : library) {
        if (name == kLaidByDummy) {
            EXPECT_EQ(offered.count(name), 0u) << name;
            EXPECT_EQ(offered["tmo_fuze_dummy"], 1);
            continue;
        }
        EXPECT_EQ(offered[name], 1) << name << " is offered " << offered[name] << " times";
    }
    for (const auto& entry : offered) EXPECT_EQ(library.count(entry.first), 1u) << entry.first << " is no library element";
    EXPECT_TRUE(run.Stop());
}

TEST(ElementBars, OnlyTheChosenTabsBarIsShownInTheEditor)
{
    SKIP_WITHOUT_RUN_DATA();
    CHeadlessRun run("element_bars_tabs");
    ASSERT_TRUE(run.Start()) << run.Log();
    CTIMGame& game = run.Logic();
    ASSERT_TRUE(game.EnterLabMode());
    game.SelectElementBarTab(3);
    for (int i = 0; i < 100; ++i) run.Frame(0.02);
    M3DOMNode* pBars = game.GetElementBars();
    ASSERT_TRUE(pBars->m_bVisible);
    for (int i = 0; i < pBars->GetChildCount(); ++i) {
        M3DOMNode* pBar = pBars->GetChild(i);
        EXPECT_EQ(pBar->m_bVisible, i == 3 ? 1 : 0) << pBar->GetName();
        for (M3DOMNode* pEntry : *pBar) EXPECT_EQ(pEntry->m_bVisible, i == 3 ? 1 : 0) << pEntry->GetName();
    }
    EXPECT_TRUE(run.Stop());
}

// The star marker the editor offers pulses in its bar as a placed one does:
// its display value swings between 0.5 and 0.7 with the clock.
TEST(ElementBars, TheOfferedMarkerPulsesInItsBar)
{
    SKIP_WITHOUT_RUN_DATA();
    CHeadlessRun run("element_bars_marker");
    ASSERT_TRUE(run.Start()) << run.Log();
    CTIMGame& game = run.Logic();
    ASSERT_TRUE(game.EnterLabMode());
    M3DOMNode* pMarker = nullptr;
    int nTab = 0;
    for (M3DOMNode* pBar : *game.GetElementBars()) {
        if ((pMarker = pBar->FindByName("tmo_marker")) != nullptr) break;
        ++nTab;
    }
    ASSERT_NE(nullptr, pMarker);
    game.SelectElementBarTab(nTab);
    const C3DObject* pSign = pMarker->GetObjectAt(0);
    float fLow = 1.0f, fHigh = 0.0f;
    for (int i = 0; i < 60; ++i) {
        run.Frame(0.02);
        fLow = std::min(fLow, pSign->m_fFrameBlend);
        fHigh = std::max(fHigh, pSign->m_fFrameBlend);
    }
    EXPECT_NEAR(0.5f, fLow, 0.02f);
    EXPECT_NEAR(0.7f, fHigh, 0.02f);
    EXPECT_NE(pSign->m_nFrameStart, pSign->m_nFrameEnd) << "the pulse blends two frames";
    EXPECT_TRUE(run.Stop());
}

// A run in the lab editor lowers the bars out of the column: they slide all
// the way down and are gone, not one of their parts left half way over the
// bottom panel while the run goes on; stopped, the chosen bar comes back.
TEST(ElementBars, ARunLowersTheBarsAllTheWayAndStoppedTheyComeBack)
{
    SKIP_WITHOUT_RUN_DATA();
    CHeadlessRun run("element_bars_run");
    ASSERT_TRUE(run.Start()) << run.Log();
    CTIMGame& game = run.Logic();
    ASSERT_TRUE(game.EnterLabMode());
    run.Input().SetFocus(1);
    for (int i = 0; i < 100; ++i) run.Frame(0.02);
    M3DOMNode* pBars = game.GetElementBars();
    const float fRestY = pBars->m_vPosRel.y;
    const auto VisibleParts = [pBars] {
        std::vector<std::string> parts;
        for (M3DOMNode* pBar : *pBars)
            for (M3DOMNode* pEntry : *pBar)
                for (C3DObject* pObject : pEntry->GetObjects())
                    if (pObject->m_bVisible) parts.push_back(pEntry->GetName());
        return parts;
    };
    ASSERT_FALSE(VisibleParts().empty());
    const auto PressS = [&run] {
        run.Input().PressKey(kScanS);
        run.Frame();
        run.Frame();
        run.Input().ReleaseKey(kScanS);
        run.Frame();
    };
    PressS();
    ASSERT_TRUE(game.GetLevel()->IsRunning());
    float fLowestSeen = fRestY;
    for (int i = 0; i < 100; ++i) {
        run.Frame(0.02);
        if (pBars->m_bVisible) fLowestSeen = std::min(fLowestSeen, pBars->m_vPosRel.y);
    }
    EXPECT_LT(fLowestSeen, fRestY - 1.0f) << "the bars vanish instead of sliding down";
    const std::vector<std::string> left = VisibleParts();
    EXPECT_TRUE(left.empty()) << left.size() << " parts left in the column during the run, the first "
                              << (left.empty() ? "" : left.front());
    PressS();
    ASSERT_FALSE(game.GetLevel()->IsRunning());
    for (int i = 0; i < 100; ++i) run.Frame(0.02);
    EXPECT_FLOAT_EQ(fRestY, pBars->m_vPosRel.y);
    EXPECT_FALSE(VisibleParts().empty()) << "the chosen bar does not come back";
    EXPECT_TRUE(run.Stop());
}


// What the board's camera (on the axis, 12.8 before the level plane) shows
// of a box, as the box it would be on the level plane.
constexpr float kCameraDistance = 12.8f;
struct SSeen {
    float fLeft, fRight, fBottom, fTop;
};
SSeen SeenOnThePlane(const CVector3& vMin, const CVector3& vMax)
{
    SSeen seen = {1.0e9f, -1.0e9f, 1.0e9f, -1.0e9f};
    for (int nCorner = 0; nCorner < 8; ++nCorner) {
        const float z = (nCorner & 4) ? vMax.z : vMin.z;
        const float f = kCameraDistance / (kCameraDistance + z);
        const float x = ((nCorner & 1) ? vMax.x : vMin.x) * f;
        const float y = ((nCorner & 2) ? vMax.y : vMin.y) * f;
        seen = {std::min(seen.fLeft, x), std::max(seen.fRight, x), std::min(seen.fBottom, y), std::max(seen.fTop, y)};
    }
    return seen;
}
SSeen SeenOf(const M3DOMNode* pNode)
{
    CVector3 vMin, vMax;
    if (!CBarEntryLook::DrawnBounds(pNode, &vMin, &vMax)) return {0.0f, 0.0f, 0.0f, 0.0f};
    return SeenOnThePlane(vMin, vMax);
}
bool Overlap(const SSeen& a, const SSeen& b)
{
    return a.fLeft < b.fRight && b.fLeft < a.fRight && a.fBottom < b.fTop && b.fBottom < a.fTop;
}

// Every entry of every tab, its tab chosen by its key as a player does, is
// seen whole in the column between the parts bar's dark lid above and the
// opened bottom plank below, and the bar's waving flag (its pole and its
// cloth, blown out to the right of the pole's top and hanging down from it)
// covers none of them.
TEST(ElementBars, EveryEntryOfEveryTabIsSeenWholeAndClearOfTheFlag)
{
    SKIP_WITHOUT_RUN_DATA();
    CEditorFrame editor("element_bars_whole");
    ASSERT_EQ(1, editor.Start()) << editor.Log();
    M3DOMNode* pBars = editor.Logic().GetElementBars();
    M3DOMNode* pRoot = editor.Scene()->GetRoot();
    const M3DOMNode* pLid = pRoot->FindByName("mo_level_bar_plank");
    const M3DOMNode* pPlank = pRoot->FindByName("mo_element_bars_plank_bottom");
    M3DOMNode* pFlag = pRoot->FindByName("tmo_belt_flag");
    ASSERT_TRUE(pLid && pPlank && pFlag);
    // Some wave room around the cloth's resting square.
    constexpr float kWave = 0.08f;
    constexpr float kCloth = CEffectList::kClothSpacing * (CEffectList::kClothColumns - 1);
    constexpr float kShrunk = 0.99f;
    constexpr float kFilled = 0.45f;
    for (int nTab = 0; nTab < kBarCount; ++nTab) {
        editor.Key(CShortcutKeys::kKeyFirstTab + nTab);
        editor.Settle(1.5);
        editor.Scene()->Refresh();
        ASSERT_TRUE(pFlag->m_bVisible) << "the flag waves over the opened plank";
        const C3DObjectTag* pTop = pFlag->FindTag("Flag");
        ASSERT_NE(nullptr, pTop);
        const CVector3& vTop = pTop->vWorldPosition;
        const SSeen flag = SeenOnThePlane(CVector3(vTop.x - kWave, vTop.y - kCloth - kWave, vTop.z),
                                          CVector3(vTop.x + kCloth + kWave, vTop.y + kWave, vTop.z));
        const SSeen pole = SeenOf(pFlag);
        const float fCeiling = SeenOf(pLid).fBottom;
        const float fFloor = SeenOf(pPlank).fTop;
        M3DOMNode* pBar = pBars->GetChild(nTab);
        const int nEntries = pBar->GetChildCount();
        ASSERT_GT(nEntries, 1);
        const float fPitch =
            (pBar->GetChild(0)->m_vPosRel.y - pBar->GetChild(nEntries - 1)->m_vPosRel.y) / static_cast<float>(nEntries - 1);
        const M3DOMNode* pAbove = nullptr;
        for (M3DOMNode* pEntry : *pBar) {
            const SSeen seen = SeenOf(pEntry);
            if (pAbove) {
                EXPECT_FALSE(Overlap(seen, SeenOf(pAbove)))
                    << pBar->GetName() << ": " << pEntry->GetName() << " reaches into the slot of " << pAbove->GetName() << " (" << seen.fTop << " over " << SeenOf(pAbove).fBottom << ")";
            }
            pAbove = pEntry;
            // A part shrunk to fit is shrunk no further than its slot asks: it
            // still fills a good part of its slot (off its middle, less than all).
            const M3DOMNode* pTemplate = editor.Logic().GetModelManager()->GetTemplateScene()->FindByName(pEntry->GetName());
            ASSERT_NE(nullptr, pTemplate);
            if (pEntry->m_vScal.x < pTemplate->m_vScal.x * kShrunk) {
                EXPECT_TRUE(seen.fTop - seen.fBottom > kFilled * fPitch ||
                            seen.fRight - seen.fLeft > kFilled * CBarEntryLook::kSlotSize)
                    << pBar->GetName() << ": " << pEntry->GetName() << " is shrunk to a speck, "
                    << seen.fTop - seen.fBottom << " high in a slot of " << fPitch;
            }
            EXPECT_LE(seen.fTop, fCeiling) << pBar->GetName() << ": the top of " << pEntry->GetName()
                                           << " hides behind the lid (" << seen.fTop << " over " << fCeiling << ")";
            EXPECT_GE(seen.fBottom, fFloor) << pBar->GetName() << ": the foot of " << pEntry->GetName()
                                            << " hides behind the plank";
            EXPECT_GT(seen.fLeft, kColumnX) << pBar->GetName() << ": " << pEntry->GetName();
            EXPECT_FALSE(Overlap(seen, flag)) << pBar->GetName() << ": the flag's cloth covers " << pEntry->GetName();
            EXPECT_FALSE(Overlap(seen, pole)) << pBar->GetName() << ": the flag's pole covers " << pEntry->GetName();
        }
    }
}

} // namespace

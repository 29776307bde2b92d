// Parts-bar entries drawn by the OpenGL device from the shipped element
// library, seen as the board's camera sees the bar's column (from straight
// in front, 12.8 units away), with the pixels read back: what an entry
// covers is where the picture differs from the empty stage. A board laid as
// it lies on the board is a rail a few pixels high; in the bar it shows its
// broad face and fits its slot. Round and boxy parts keep their shape, and
// a part larger than the slot is shrunk into it. Needs a display (Xvfb) and
// the built run folder; skipped without them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "support/TestPaths.h"
#include "graphics/CCamera.h"
#include "graphics/CRenderDeviceGL.h"
#include "scene/ElementLibraryFixture.h"
#include "scene/ElementStage.h"
#include "simulation/CBarEntryLook.h"
#include "support/GLTestWindow.h"

using elementlibrary::CElementStageSuite;

namespace {

constexpr int kSize = 128;
// The board camera's distance; the view is narrowed to one slot.
constexpr float kEyeDistance = 12.8f;
constexpr float kViewHeight = 1.2f;
constexpr float kPixelsPerUnit = kSize / kViewHeight;
constexpr int kColourStep = 6;

// The screen rectangle of the pixels that differ between two pictures.
struct SFootprint {
    int x0 = kSize, y0 = kSize, x1 = -1, y1 = -1;
    int Width() const { return x1 >= x0 ? x1 - x0 + 1 : 0; }
    int Height() const { return y1 >= y0 ? y1 - y0 + 1 : 0; }
};

SFootprint Footprint(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    SFootprint f;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const size_t i = static_cast<size_t>(y) * kSize + static_cast<size_t>(x);
            if (testsupport::ColourDistance(a[i] & 0xFFFFFF, b[i] & 0xFFFFFF) <= kColourStep) continue;
            f.x0 = std::min(f.x0, x);
            f.y0 = std::min(f.y0, y);
            f.x1 = std::max(f.x1, x);
            f.y1 = std::max(f.y1, y);
        }
    }
    return f;
}

class BarEntryLookPixels : public CElementStageSuite<BarEntryLookPixels> {
public:
    static constexpr const char* kStageFolder = "bar_entry_look_pixels";
    static constexpr int kStageSize = kSize;
    static constexpr const char* kStageBackdrop = "";

protected:
    // The part at the origin, drawn once with and once without it.
    SFootprint Draw(M3DOMNode* pEntry)
    {
        M3DOMScene* pScene = s_pScene->Manager()->GetScene();
        pScene->Refresh(nullptr);
        std::vector<uint32_t> shown, empty;
        DrawStage(&shown);
        pEntry->SetVisible(0);
        DrawStage(&empty);
        pEntry->SetVisible(1);
        return Footprint(shown, empty);
    }

    // From the board camera's distance, one slot's height seen.
    void DrawStage(std::vector<uint32_t>* pPixels)
    {
        const float fFieldOfView = 2.0f * std::atan(0.5f * kViewHeight / kEyeDistance);
        DrawFacing(CVector3(0.0f, 0.0f, 0.0f), 0.5f * kViewHeight, fFieldOfView, pPixels);
    }

    M3DOMNode* Place(const char* pszTemplate)
    {
        M3DOM* pManager = s_pScene->Manager();
        M3DOMNode* pTemplate = pManager->GetTemplateScene()->FindByName(pszTemplate);
        if (!pTemplate) return nullptr;
        M3DOMScene* pScene = pManager->GetScene();
        M3DOMNode* pEntry = pManager->CloneTree(pTemplate, pScene);
        pScene->Reparent(pEntry, pScene->GetRoot());
        pEntry->m_bRelativePosition = 0;
        pEntry->m_vPos = CVector3(0.0f, 0.0f, 0.0f);
        return pEntry;
    }

    // The entry is taken out of the stage again, whatever the test found.
    void Remove(M3DOMNode* pEntry) { s_pScene->Manager()->GetScene()->GetRoot()->RemoveChild(pEntry, 1); }
};

} // namespace

TEST_F(BarEntryLookPixels, AFlatPartShowsItsFaceAndEveryPartFitsItsSlot)
{
    struct SCase {
        const char* pszTemplate;
        int bFlat; // drawn as a rail where it lies on the board
    };
    const SCase aCases[] = {
        {"tmo_board", 1},
        {"tmo_ball_billard", 0},
        {"tmo_crate", 0},
        {"tmo_bucket", 0},
    };
    const int nSlotPixels = static_cast<int>(CBarEntryLook::kSlotSize * kPixelsPerUnit) + 2;
    for (const SCase& c : aCases) {
        SCOPED_TRACE(c.pszTemplate);
        M3DOMNode* pEntry = Place(c.pszTemplate);
        ASSERT_NE(nullptr, pEntry);
        const SFootprint laid = Draw(pEntry);
        CBarEntryLook::Apply(s_pScene->Manager()->GetScene(), pEntry);
        const SFootprint shown = Draw(pEntry);
        Remove(pEntry);
        ASSERT_GT(laid.Width(), 0);
        ASSERT_GT(shown.Width(), 0) << "the entry is not to be seen";
        EXPECT_LE(shown.Width(), nSlotPixels);
        EXPECT_LE(shown.Height(), nSlotPixels);
        const float fLaidShape = static_cast<float>(laid.Height()) / laid.Width();
        const float fShownShape = static_cast<float>(shown.Height()) / shown.Width();
        if (c.bFlat) {
            // A rail where it lies; in the bar a face at least twice as tall
            // for its length, and no thinner than a tenth of the slot.
            EXPECT_LT(fLaidShape, CBarEntryLook::kFlatShare);
            EXPECT_GE(fShownShape, 2.0f * fLaidShape) << laid.Height() << " to " << shown.Height() << " pixels high";
            EXPECT_GE(shown.Height(), nSlotPixels / 10);
        } else {
            EXPECT_NEAR(fShownShape, fLaidShape, 0.15f) << "a part that is not flat keeps its shape";
        }
    }
}

TEST_F(BarEntryLookPixels, APartLargerThanTheSlotIsShrunkIntoItAndRestoredForPlacing)
{
    M3DOMNode* pTemplate = s_pScene->Manager()->GetTemplateScene()->FindByName("tmo_board");
    M3DOMNode* pEntry = Place("tmo_board");
    ASSERT_NE(nullptr, pEntry);
    const float fFactor = CBarEntryLook::Apply(s_pScene->Manager()->GetScene(), pEntry);
    // The board is longer than the slot.
    EXPECT_LT(fFactor, 1.0f);
    EXPECT_NE(pTemplate->m_vRot.x, pEntry->m_vRot.x);
    M3DOMNode* pCopy = s_pScene->Manager()->CloneTree(pEntry, s_pScene->Manager()->GetScene());
    CBarEntryLook::Restore(pCopy, pTemplate);
    s_pScene->Manager()->GetScene()->Reparent(pCopy, s_pScene->Manager()->GetScene()->GetRoot());
    pCopy->m_bRelativePosition = 0;
    pCopy->m_vPos = CVector3(0.0f, 0.0f, 0.0f);
    pEntry->SetVisible(0);
    const SFootprint restored = Draw(pCopy);
    Remove(pCopy);
    Remove(pEntry);
    // Laid again as on the board: a rail as long as the board itself.
    EXPECT_LT(static_cast<float>(restored.Height()) / restored.Width(), CBarEntryLook::kFlatShare);
    EXPECT_GT(restored.Width(), static_cast<int>(CBarEntryLook::kSlotSize * kPixelsPerUnit));
}

// Parts off an element's middle drawn by the OpenGL device after the element
// was turned in place as the editor turns it (its turn changed, then its
// parts' offsets carried): where the part shows on screen is found as the
// pixels that change when only that part is hidden, and must lie from the
// element's middle the way the turned model puts it: the valve's red hand
// wheel beside the pipe on its spindle, the pocket lamp's beam (a billboard,
// drawn rolled with the lamp) below the lamp turned to point down. Needs a
// display (Xvfb); skipped without one. The frames are kept in
// build/screenshots/turned_<part>.png.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "graphics/CCamera.h"
#include "graphics/CRenderDeviceGL.h"
#include "scene/C3DObject.h"
#include "scene/ElementLibraryFixture.h"
#include "scene/ElementStage.h"
#include "scene/M3DOMNode.h"
#include "support/GLTestWindow.h"
#include "support/PixelShots.h"
#include "support/TestPaths.h"

using elementlibrary::CElementStageSuite;

namespace {

constexpr int kSize = 200;
constexpr float kHalfView = 0.7f;          // of the board plane, across the picture
constexpr float kQuarter = 1.5707964f;
constexpr int kChanged = 24;               // a pixel changed by more than this in a colour
constexpr int kLeastPartPixels = 30;
constexpr float kSameWay = 0.95f;

// One turned element: the part hidden to find it (a child node, or one of the
// element's own objects), the turn, and the way from the element's middle
// in which the part must then show on screen (x right, y up).
struct STurnedCase {
    const char* pszElement;
    const char* pszChild; // null: the element's own object below
    int nObject;
    float fTurn;
    float fWayX, fWayY;
    int bLong; // a beam: drawn longer along the way than across it
};

struct SSpot {
    int nPixels = 0;
    float x = 0.0f, y = 0.0f;
    float fSpreadX = 0.0f, fSpreadY = 0.0f; // mean squared distances from the middle
};

SSpot ChangedSpot(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    using namespace testsupport;
    const auto changed = [&](int x, int y) {
        const size_t i = static_cast<size_t>(y) * kSize + static_cast<size_t>(x);
        return std::abs(Red(a[i]) - Red(b[i])) + std::abs(Green(a[i]) - Green(b[i])) + std::abs(Blue(a[i]) - Blue(b[i])) >
               kChanged;
    };
    SSpot spot;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            if (!changed(x, y)) continue;
            ++spot.nPixels;
            spot.x += static_cast<float>(x);
            spot.y += static_cast<float>(y);
        }
    }
    if (spot.nPixels == 0) return spot;
    spot.x /= static_cast<float>(spot.nPixels);
    spot.y /= static_cast<float>(spot.nPixels);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            if (!changed(x, y)) continue;
            spot.fSpreadX += (static_cast<float>(x) - spot.x) * (static_cast<float>(x) - spot.x);
            spot.fSpreadY += (static_cast<float>(y) - spot.y) * (static_cast<float>(y) - spot.y);
        }
    }
    spot.fSpreadX /= static_cast<float>(spot.nPixels);
    spot.fSpreadY /= static_cast<float>(spot.nPixels);
    return spot;
}

void SetPartVisible(M3DOMNode* pElement, const STurnedCase& test, int bVisible)
{
    if (test.pszChild) {
        pElement->FindByName(test.pszChild)->SetVisible(bVisible);
    } else {
        pElement->GetObjectAt(test.nObject)->m_bVisible = bVisible;
    }
}

class TurnedPartsPixels : public CElementStageSuite<TurnedPartsPixels> {
public:
    static constexpr const char* kStageFolder = "turned_parts_pixels";
    static constexpr int kStageSize = kSize;
    static constexpr const char* kStageBackdrop = elementlibrary::kBoardBackdrop;

protected:
    // Draws the scene from straight in front with the point in the middle.
    void Draw(const CVector3& vCentre, std::vector<uint32_t>* pPixels)
    {
        DrawFacing(vCentre, kHalfView, elementlibrary::kGameFieldOfView, pPixels);
    }
};

} // namespace

TEST_F(TurnedPartsPixels, APartTurnedWithItsElementShowsWhereTheTurnedModelPutsIt)
{
    const STurnedCase aCases[] = {
        // Upright in a gap: the spindle points to the left or to the right.
        {"tmo_pipe_ventil", "tmo_pipe_ventil_wheel", 0, kQuarter, -1.0f, 0.0f, 0},
        {"tmo_pipe_ventil", "tmo_pipe_ventil_wheel", 0, -kQuarter, 1.0f, 0.0f, 0},
        // The lamp points along its x: turned a quarter back, it shines down.
        {"tmo_light_pocketlamp", nullptr, 1, -kQuarter, 0.0f, -1.0f, 1},
        {"tmo_light_pocketlamp", nullptr, 1, kQuarter, 0.0f, 1.0f, 1},
    };
    M3DOM* pManager = s_pScene->Manager();
    M3DOMScene* pScene = pManager->GetScene();
    int nCase = 0;
    for (const STurnedCase& test : aCases) {
        SCOPED_TRACE(std::string(test.pszElement) + " turned " + std::to_string(test.fTurn));
        M3DOMNode* pTemplate = nullptr;
        s_pScene->ForEachTemplate([&](M3DOMNode* pNode) {
            if (!pTemplate && std::string(pNode->GetName()) == test.pszElement) pTemplate = pNode;
        });
        ASSERT_NE(nullptr, pTemplate);
        M3DOMNode* pElement = pManager->CloneTree(pTemplate, pScene);
        pScene->Reparent(pElement, pScene->GetRoot());
        pElement->m_vRot.z = test.fTurn;
        pElement->CarryPartOffsets(0.0f, pElement->m_vScal, 1);
        pScene->Refresh(nullptr);
        const CVector3 vCentre = pElement->m_vPos;

        std::vector<uint32_t> shown, hidden;
        Draw(vCentre, &shown);
        SetPartVisible(pElement, test, 0);
        Draw(vCentre, &hidden);
        pScene->GetRoot()->RemoveChild(pElement, 1);
        if (HasFatalFailure()) return;
        testsupport::SaveScreenshot("turned_" + std::string(test.pszElement) + "_" + std::to_string(nCase++) + ".png",
                                    kSize, kSize, shown);

        const SSpot part = ChangedSpot(shown, hidden);
        ASSERT_GE(part.nPixels, kLeastPartPixels) << "the part is not to be seen";
        const float fWayX = part.x - 0.5f * kSize, fWayY = 0.5f * kSize - part.y;
        const float fLength = std::hypot(fWayX, fWayY);
        ASSERT_GT(fLength, 0.0f);
        EXPECT_GT((fWayX * test.fWayX + fWayY * test.fWayY) / fLength, kSameWay)
            << "the part shows at (" << fWayX << ", " << fWayY << ") pixels from the middle";
        if (test.bLong) {
            const float fAlong = test.fWayX != 0.0f ? part.fSpreadX : part.fSpreadY;
            const float fAcross = test.fWayX != 0.0f ? part.fSpreadY : part.fSpreadX;
            EXPECT_GT(fAlong, fAcross) << "the beam is drawn across the way the lamp points";
        }
    }
}

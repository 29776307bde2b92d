// The moving parts a player watches, drawn by the OpenGL device from the
// game's camera direction (straight at the board from -z) and read back:
// before and after the part turning moves them, a coloured mark on the part
// (the power switch lever's knob, the red arm on a motor's or dynamo's
// pulley) must have moved clearly on screen. A lever that only tips about
// the view direction, or a pulley that looks the same after half a turn,
// fails here although its turn is right. Needs a display (Xvfb); skipped
// without one. The frames are kept in build/screenshots/moving_<part>_*.png.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "graphics/CCamera.h"
#include "graphics/CRenderDeviceGL.h"
#include "scene/ElementLibraryFixture.h"
#include "scene/ElementStage.h"
#include "scene/M3DOMNode.h"
#include "simulation/CPartTurning.h"
#include "support/GLTestWindow.h"
#include "support/PixelShots.h"
#include "support/TestPaths.h"

using elementlibrary::CElementStageSuite;

namespace {

constexpr int kSize = 160;
constexpr float kTick = 0.01f;
constexpr float kPi = 3.14159265f;
constexpr int kLeastMarkPixels = 12;

bool IsYellow(uint32_t c)
{
    using namespace testsupport;
    return Red(c) > 120 && Green(c) > 100 && Blue(c) < Green(c) / 2;
}

bool IsRed(uint32_t c)
{
    using namespace testsupport;
    return Red(c) > 90 && Red(c) > 2 * Green(c) && Red(c) > 2 * Blue(c);
}

// One moving part: the element, its part, the speeds the rules give it and
// the ticks they run, the mark's colour and how far (in screen pixels, over
// the element's view) the mark must move at the least.
struct SMovingCase {
    const char* pszElement;
    const char* pszPart;
    float fAngularSpeed;
    float fRotationSpeed;
    int nTicks;
    std::function<bool(uint32_t)> isMark;
    float fLeastShift;
};

struct SMark {
    int nPixels = 0;
    float x = 0.0f, y = 0.0f;
};

SMark FindMark(const std::vector<uint32_t>& pixels, const std::function<bool(uint32_t)>& isMark)
{
    SMark mark;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            if (!isMark(pixels[static_cast<size_t>(y) * kSize + static_cast<size_t>(x)])) continue;
            ++mark.nPixels;
            mark.x += static_cast<float>(x);
            mark.y += static_cast<float>(y);
        }
    }
    if (mark.nPixels > 0) {
        mark.x /= static_cast<float>(mark.nPixels);
        mark.y /= static_cast<float>(mark.nPixels);
    }
    return mark;
}

class MovingPartsPixels : public CElementStageSuite<MovingPartsPixels> {
public:
    static constexpr const char* kStageFolder = "moving_parts_pixels";
    static constexpr int kStageSize = kSize;
    static constexpr const char* kStageBackdrop = elementlibrary::kBoardBackdrop;

protected:
    // Draws the scene from straight in front, the element's origin in the
    // middle, half a unit of the board plane seen across.
    void Draw(const CVector3& vCentre, std::vector<uint32_t>* pPixels)
    {
        DrawFacing(vCentre, 0.3f, elementlibrary::kGameFieldOfView, pPixels);
    }
};

} // namespace

TEST_F(MovingPartsPixels, TheMarkOfEveryMovingPartMovesOnScreen)
{
    // The lever rests at 1 and a hit turns it at -10 to -1 (20 ticks); the
    // pulleys turn half a turn, which a pulley without a one-sided mark
    // does not show.
    const SMovingCase aCases[] = {
        {"tmo_power_switch", "tmo_power_switch_lever", -10.0f, 0.0f, 20, IsYellow, 25.0f},
        {"tmo_power_motor", "tmo_power_motor_rotor", 0.0f, 5.0f, 0, IsRed, 15.0f},
        {"tmo_power_dynamo", "tmo_power_dynamo_rotor", 0.0f, 5.0f, 0, IsRed, 15.0f},
    };
    M3DOM* pManager = s_pScene->Manager();
    M3DOMScene* pScene = pManager->GetScene();
    for (const SMovingCase& test : aCases) {
        SCOPED_TRACE(test.pszPart);
        M3DOMNode* pTemplate = nullptr;
        s_pScene->ForEachTemplate([&](M3DOMNode* pNode) {
            if (!pTemplate && std::string(pNode->GetName()) == test.pszElement) pTemplate = pNode;
        });
        ASSERT_NE(nullptr, pTemplate);
        M3DOMNode* pElement = pManager->CloneTree(pTemplate, pScene);
        pScene->Reparent(pElement, pScene->GetRoot());
        pScene->Refresh(nullptr);
        M3DOMNode* pPart = pElement->FindByName(test.pszPart);
        ASSERT_NE(nullptr, pPart);
        const CVector3 vCentre = pElement->m_vPos;

        std::vector<uint32_t> before, after;
        Draw(vCentre, &before);
        pPart->m_fAngularSpeed = test.fAngularSpeed;
        pPart->m_fRotationSpeed = test.fRotationSpeed;
        // Half a turn at the rotation speed, or the given ticks.
        const int nTicks = test.nTicks > 0 ? test.nTicks
                                           : static_cast<int>(std::lround(kPi / test.fRotationSpeed / kTick));
        for (int i = 0; i < nTicks; ++i) CPartTurning::TurnNode(pPart, kTick);
        pScene->Refresh(nullptr);
        Draw(vCentre, &after);
        pScene->GetRoot()->RemoveChild(pElement, 1);
        if (HasFatalFailure()) return;
        testsupport::SaveScreenshot(std::string("moving_") + test.pszPart + "_before.png", kSize, kSize, before);
        testsupport::SaveScreenshot(std::string("moving_") + test.pszPart + "_after.png", kSize, kSize, after);

        const SMark from = FindMark(before, test.isMark), to = FindMark(after, test.isMark);
        ASSERT_GE(from.nPixels, kLeastMarkPixels) << "the mark is not to be seen before the turn";
        ASSERT_GE(to.nPixels, kLeastMarkPixels) << "the mark is not to be seen after the turn";
        const float fShift = std::hypot(to.x - from.x, to.y - from.y);
        EXPECT_GE(fShift, test.fLeastShift) << "the mark moved only " << fShift << " pixels on screen";
    }
}

// Every element of the library drawn alone by the OpenGL device, in front of
// a paper backdrop as far behind the board plane as the game's background
// and lit from the upper left as in the game: the element is visible (pixels
// inside its screen box differ from the empty stage) and casts a stencil
// shadow onto the backdrop. Needs a display (Xvfb); skipped without one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "support/TestPaths.h"
#include "ElementLibraryFixture.h"
#include "ElementStage.h"
#include "graphics/CCamera.h"
#include "graphics/CModel.h"
#include "graphics/CRenderDeviceGL.h"
#include "scene/C3DObject.h"
#include "scene/C3DObjectList.h"
#include "support/GLTestWindow.h"
#include "support/StencilShadowStates.h"

using elementlibrary::CElementStageSuite;

namespace {

constexpr int kSize = 96;
constexpr int kLeastElementPixels = 20;
constexpr int kLeastShadowPixels = 8;
constexpr int kColourStep = 6; // a pixel counts as changed beyond this channel distance

struct SBox {
    CVector3 vMin = CVector3(1e9f, 1e9f, 1e9f);
    CVector3 vMax = CVector3(-1e9f, -1e9f, -1e9f);
    void Include(const CVector3& p)
    {
        for (int k = 0; k < 3; ++k) {
            vMin.At(k) = std::min(vMin.At(k), p.At(k));
            vMax.At(k) = std::max(vMax.At(k), p.At(k));
        }
    }
};

// The world box of every visible model object of a subtree.
void IncludeSubtree(const M3DOMNode* pNode, SBox* pBox)
{
    for (int i = 0; i < pNode->GetObjectCount(); ++i) {
        const C3DObject* pObject = pNode->GetObjectAt(i);
        CVector3 a, b;
        if (!pObject->m_bVisible || !pObject->GetModel() || !pObject->GetModel()->GetBoundingBox(&a, &b, 0))
            continue;
        for (int c = 0; c < 8; ++c)
            pBox->Include(pObject->GetWorldMatrix().TransformPoint(
                CVector3(c & 1 ? b.x : a.x, c & 2 ? b.y : a.y, c & 4 ? b.z : a.z)));
    }
    for (int i = 0; i < pNode->GetChildCount(); ++i) IncludeSubtree(pNode->GetChild(i), pBox);
}

int Changed(uint32_t a, uint32_t b)
{
    return testsupport::ColourDistance(a & 0xFFFFFF, b & 0xFFFFFF) > kColourStep;
}

class ElementLibraryPixels : public CElementStageSuite<ElementLibraryPixels> {
public:
    static constexpr const char* kStageFolder = "element_library_pixels";
    static constexpr int kStageSize = kSize;
    static constexpr const char* kStageBackdrop = elementlibrary::kBoardBackdrop;

protected:
    // Draws the live scene with the camera on the box; the picture before
    // and after the pixels of stencil count 1 or more are darkened.
    void DrawStage(const SBox& box, std::vector<uint32_t>* pLit, std::vector<uint32_t>* pShaded)
    {
        CRenderDeviceGL* pDevice = s_pWindow->Device();
        const CVector3 vCentre = (box.vMin + box.vMax) * 0.5f;
        const float fHalf =
            std::max(0.12f, 0.5f * std::max(box.vMax.x - box.vMin.x, box.vMax.y - box.vMin.y));
        m_camera = CCamera(0, 0, 0, 0, 0, 0, 1, 0.1f, 100.0f, 0, elementlibrary::kGameFieldOfView, 1.0f, 0);
        m_camera.SetPosition(
            CVector3(vCentre.x, vCentre.y, box.vMin.z - fHalf * 1.2f / std::tan(0.5f * elementlibrary::kGameFieldOfView)));
        m_camera.SetTarget(CVector3(vCentre.x, vCentre.y, 0.0f));
        ASSERT_NO_FATAL_FAILURE(s_pStage->BeginDrawing(m_camera));
        ASSERT_TRUE(pDevice->ReadPixels(0, 0, kSize, kSize, *pLit));
        testsupport::ApplyShadowDarkeningStates(pDevice, CMP_LESSEQUAL);
        pDevice->DrawRect(CVector3(0, 0, 0.5f), kSize, kSize, 0x80000000u, 0, 0, 1, 1);
        pDevice->SetRenderState(RS_STENCILENABLE, 0);
        pDevice->SetRenderState(RS_ZENABLE, DEPTH_ON);
        pDevice->SetRenderState(RS_ALPHABLENDENABLE, 0);
        ASSERT_TRUE(pDevice->ReadPixels(0, 0, kSize, kSize, *pShaded));
        pDevice->EndScene();
    }

    // The screen rectangle of a world box through the camera's last matrices.
    void ScreenBox(const SBox& box, int* pnX0, int* pnY0, int* pnX1, int* pnY1) const
    {
        const CMatrix viewProjection = m_camera.GetViewMatrix() * m_camera.GetProjectionMatrix();
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (int c = 0; c < 8; ++c) {
            const CVector3 p(c & 1 ? box.vMax.x : box.vMin.x, c & 2 ? box.vMax.y : box.vMin.y,
                             c & 4 ? box.vMax.z : box.vMin.z);
            float w = 1.0f;
            const CVector3 clip = viewProjection.TransformPointW(p, &w);
            const float sx = (clip.x / w + 1.0f) * 0.5f * kSize, sy = (1.0f - clip.y / w) * 0.5f * kSize;
            x0 = std::min(x0, sx);
            y0 = std::min(y0, sy);
            x1 = std::max(x1, sx);
            y1 = std::max(y1, sy);
        }
        *pnX0 = std::max(0, static_cast<int>(std::floor(x0)));
        *pnY0 = std::max(0, static_cast<int>(std::floor(y0)));
        *pnX1 = std::min(kSize, static_cast<int>(std::ceil(x1)) + 1);
        *pnY1 = std::min(kSize, static_cast<int>(std::ceil(y1)) + 1);
    }

    CCamera m_camera;
};

} // namespace

TEST_F(ElementLibraryPixels, EveryElementIsVisibleAndCastsAStencilShadow)
{
    M3DOM* pManager = s_pScene->Manager();
    M3DOMScene* pScene = pManager->GetScene();
    int nElements = 0;
    s_pScene->ForEachTemplate([&](M3DOMNode* pTemplate) {
        SCOPED_TRACE(pTemplate->GetName());
        ++nElements;
        M3DOMNode* pClone = pManager->CloneTree(pTemplate, pScene);
        pScene->Reparent(pClone, pScene->GetRoot());
        pScene->Refresh(nullptr);
        SBox box;
        IncludeSubtree(pClone, &box);
        ASSERT_LT(box.vMin.x, box.vMax.x) << "no visible model";
        std::vector<uint32_t> lit, shaded, empty, emptyShaded;
        DrawStage(box, &lit, &shaded);
        EXPECT_GE(pScene->GetObjectList()->GetShadowCount(), 1) << "no shadow volume was built";
        pClone->SetVisible(0);
        DrawStage(box, &empty, &emptyShaded);
        pScene->GetRoot()->RemoveChild(pClone, 1);
        if (HasFatalFailure() || lit.size() != empty.size()) return;

        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        ScreenBox(box, &x0, &y0, &x1, &y1);
        int nElementPixels = 0, nShadowPixels = 0;
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                const size_t i = static_cast<size_t>(y) * kSize + static_cast<size_t>(x);
                const bool bElement = Changed(lit[i], empty[i]);
                if (bElement && x >= x0 && x < x1 && y >= y0 && y < y1) ++nElementPixels;
                // Darkened where the element's volume counted, on the bare backdrop.
                if (!bElement && Changed(shaded[i], lit[i])) ++nShadowPixels;
            }
        }
        EXPECT_GE(nElementPixels, kLeastElementPixels) << "the element is not to be seen in its box";
        EXPECT_GE(nShadowPixels, kLeastShadowPixels) << "no shadow falls on the backdrop";
    });
    EXPECT_GT(nElements, 90);
}

#include "simulation/CBarEntryLook.h"

#include <algorithm>

#include "core/CMatrix.h"
#include "core/CVector3.h"
#include "graphics/CModel.h"
#include "scene/C3DObject.h"
#include "scene/M3DOMNode.h"
#include "scene/M3DOMScene.h"

float CBarEntryLook::Apply(M3DOMScene* pScene, M3DOMNode* pEntry)
{
    TipIfFlat(pScene, pEntry);
    CVector3 vMin, vMax;
    if (!DrawnBounds(pEntry, &vMin, &vMax)) return 1.0f;
    const float fSize = std::max(vMax.x - vMin.x, vMax.y - vMin.y);
    if (fSize <= kSlotSize) return 1.0f;
    const float fFactor = kSlotSize / fSize;
    Shrink(pEntry, fFactor);
    pScene->Refresh(pEntry);
    return fFactor;
}

int CBarEntryLook::TipIfFlat(M3DOMScene* pScene, M3DOMNode* pEntry)
{
    CVector3 vMin, vMax;
    pScene->Refresh(pEntry);
    if (!DrawnBounds(pEntry, &vMin, &vMax) || vMax.y - vMin.y >= kFlatShare * (vMax.x - vMin.x)) return 0;
    Tip(pEntry, kFlatTip);
    pScene->Refresh(pEntry);
    return 1;
}

float CBarEntryLook::FitSlot(M3DOMScene* pScene, M3DOMNode* pEntry, float fHalfWidth, float fUp, float fDown)
{
    CVector3 vMin, vMax;
    if (!DrawnBounds(pEntry, &vMin, &vMax)) return 1.0f;
    const CVector3& vOrigin = pEntry->m_vPos;
    const float aReach[] = {vOrigin.x - vMin.x, vMax.x - vOrigin.x, vMax.y - vOrigin.y, vOrigin.y - vMin.y};
    const float aRoom[] = {fHalfWidth, fHalfWidth, fUp, fDown};
    float fFactor = 1.0f;
    for (int i = 0; i < 4; ++i) {
        if (aReach[i] > aRoom[i]) fFactor = std::min(fFactor, aRoom[i] / aReach[i]);
    }
    if (!(fFactor < 1.0f) || fFactor <= 0.0f) return 1.0f;
    // The entry keeps its place in the bar while it shrinks about it.
    pEntry->m_bUnscaledOffsets = 1;
    Shrink(pEntry, fFactor);
    pScene->Refresh(pEntry);
    return fFactor;
}

// Parts that take their turn from their owner follow it by themselves.
void CBarEntryLook::Tip(M3DOMNode* pNode, float fAngle)
{
    pNode->m_vRot.x += fAngle;
    for (M3DOMNode* pChild : *pNode) {
        if (!pChild->m_bRelativeRotation) Tip(pChild, fAngle);
    }
}

// Every node scales its own offset and objects, so each takes the factor.
void CBarEntryLook::Shrink(M3DOMNode* pNode, float fFactor)
{
    pNode->m_vScal = pNode->m_vScal * fFactor;
    for (M3DOMNode* pChild : *pNode) Shrink(pChild, fFactor);
}

// The look is undone as it was done: the root tells the factor and the tip,
// measured against the template's root.
void CBarEntryLook::Restore(M3DOMNode* pCopy, const M3DOMNode* pTemplate)
{
    if (!pCopy || !pTemplate || pTemplate->m_vScal.x == 0.0f) return;
    const float fFactor = pCopy->m_vScal.x / pTemplate->m_vScal.x;
    if (fFactor > 0.0f && fFactor != 1.0f) Shrink(pCopy, 1.0f / fFactor);
    const float fTip = pCopy->m_vRot.x - pTemplate->m_vRot.x;
    if (fTip != 0.0f) Tip(pCopy, -fTip);
}

int CBarEntryLook::DrawnBounds(const M3DOMNode* pNode, CVector3* pMin, CVector3* pMax)
{
    *pMin = CVector3(kNoBounds, kNoBounds, kNoBounds);
    *pMax = CVector3(-kNoBounds, -kNoBounds, -kNoBounds);
    GrowDrawnBounds(pNode, pMin, pMax);
    return pMin->x <= pMax->x;
}

// The corners of each model's box as the object is drawn: scaled, turned, placed.
void CBarEntryLook::GrowDrawnBounds(const M3DOMNode* pNode, CVector3* pMin, CVector3* pMax)
{
    for (const C3DObject* pObject : pNode->GetObjects()) {
        CVector3 vLow, vHigh;
        if (!pObject->GetModel() || !pObject->GetModel()->GetBoundingBox(&vLow, &vHigh, 0)) continue;
        for (int nCorner = 0; nCorner < 8; ++nCorner) {
            const CVector3 vCorner((nCorner & 1) ? vHigh.x : vLow.x, (nCorner & 2) ? vHigh.y : vLow.y,
                                   (nCorner & 4) ? vHigh.z : vLow.z);
            const CVector3 v = pObject->GetWorldMatrix().TransformPoint(vCorner);
            for (int i = 0; i < 3; ++i) {
                pMin->At(i) = std::min(pMin->At(i), v.At(i));
                pMax->At(i) = std::max(pMax->At(i), v.At(i));
            }
        }
    }
    for (const M3DOMNode* pChild : *pNode) GrowDrawnBounds(pChild, pMin, pMax);
}

/*
 * Gives the moving parts of a catapult, trap door or mounted bar the pose that their element's
 * mirror and z turn would give them, and draws their objects there. FindParts picks the parts by
 * kind code, and NeedsPose tells whether any work is needed. Compute turns a part's stored offset
 * and turn into a board pose. PlaceObjects writes that pose into each part's objects.
 */
#include "simulation/elements/CMovingPartPose.h"

#include <cmath>
#include <cstring>

#include "scene/C3DObject.h"
#include "scene/M3DOMNode.h"

namespace {

enum { kCatapult = 3, kTrapDoor = 11, kMountedBar = 66 };

constexpr const char* kSlingName = "tmo_catapult_sling";
constexpr const char* kBoardName = "tmo_trap_door_board";
constexpr const char* kLeverName = "tmo_trap_door_lever";
constexpr const char* kBarName = "tmo_mounted_bar_bar";

CVector3 Scaled(const CVector3& a, const CVector3& b) { return CVector3(a.x * b.x, a.y * b.y, a.z * b.z); }

int AddPart(M3DOMNode* pPart, M3DOMNode* pElement, M3DOMNode** apParts, int n)
{
    // A missing part, or a search that found the element itself, adds nothing and leaves the count
    // at n.
    if (!pPart || pPart == pElement) return n;
    apParts[n] = pPart;
    return n + 1;
}

} // namespace

int CMovingPartPose::FindParts(M3DOMNode* pElement, M3DOMNode* apParts[kMaxParts])
{
    if (!pElement) return 0;
    switch (pElement->m_nID) {
    case kCatapult:
        return AddPart(pElement->FindByName(kSlingName), pElement, apParts, 0);
    case kTrapDoor:
        // The inner call stores the board first, then the lever at the next index. Either may be
        // missing, so the count runs from 0 to 2.
        return AddPart(pElement->FindByName(kLeverName), pElement, apParts,
                       AddPart(pElement->FindByName(kBoardName), pElement, apParts, 0));
    case kMountedBar: {
        // Only a first child named exactly as the bar counts; any other element of this kind
        // yields no part.
        M3DOMNode* pBar = pElement->GetChild(0);
        return pBar && std::strcmp(pBar->GetName(), kBarName) == 0 ? AddPart(pBar, pElement, apParts, 0) : 0;
    }
    default:
        return 0;
    }
}

int CMovingPartPose::NeedsPose(const M3DOMNode* pElement)
{
    return pElement && (pElement->m_vScal.x < 0.0f || pElement->m_vRot.z != 0.0f);
}

CMovingPartPose::SPose CMovingPartPose::Compute(const M3DOMNode* pElement, const M3DOMNode* pPart)
{
    const float fFlip = pElement->m_vScal.x < 0.0f ? -1.0f : 1.0f;
    const float fTurn = pElement->m_vRot.z;
    const float c = std::cos(fTurn), s = std::sin(fTurn);
    // Worked case: element at (2,0,0), mirrored (flip -1), turned by a z angle with c=0 and s=1,
    // part offset (1,0.5,0). Then fX=-1 and the position is (2-0.5, 0-1, 0) = (1.5,-1,0).
    const CVector3 vOffset = pPart->m_bRelativePosition ? pPart->m_vPosRel : pPart->m_vPos - pElement->m_vPos;
    const float fX = fFlip * vOffset.x;
    SPose pose;
    pose.vPos = CVector3(pElement->m_vPos.x + c * fX - s * vOffset.y, pElement->m_vPos.y + s * fX + c * vOffset.y,
                         pElement->m_vPos.z + vOffset.z);
    const float fOwn = pPart->m_bRelativeRotation ? pPart->m_vRotRel.z : pPart->m_vRot.z;
    // The mirror reverses the part's own turn, and scale x takes the element's flip sign whatever
    // sign the part stored.
    pose.fTurnZ = fTurn + fFlip * fOwn;
    pose.vScale = pPart->m_vScal;
    pose.vScale.x = fFlip * std::fabs(pose.vScale.x);
    return pose;
}

void CMovingPartPose::PlaceObjects(M3DOMNode* pElement)
{
    if (!NeedsPose(pElement)) return;
    M3DOMNode* apParts[kMaxParts] = {};
    const int nParts = FindParts(pElement, apParts);
    for (int i = 0; i < nParts; ++i) {
        const SPose pose = Compute(pElement, apParts[i]);
        CVector3 vRot = apParts[i]->m_vRot;
        vRot.z = pose.fTurnZ;
        // As the scene places a node's objects, from the posed node.
        for (C3DObject* pObject : apParts[i]->GetObjects()) {
            // Each object's stored relative offset is scaled by the posed scale, so a mirrored
            // part's objects also move to the other side.
            pObject->m_vPosition = pose.vPos + Scaled(pObject->m_vPosRel, pose.vScale);
            pObject->m_vRotation = vRot + pObject->m_vRot;
            pObject->m_vScale = pose.vScale;
            pObject->UpdateTransform();
            pObject->UpdateTags();
        }
    }
}

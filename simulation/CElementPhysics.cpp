#include "simulation/CElementPhysics.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/CMatrix.h"
#include "graphics/CModel.h"
#include "scene/C3DObject.h"
#include "scene/CPhysBody.h"
#include "scene/CPhysVolumes.h"
#include "scene/CPhysWorld.h"
#include "scene/M3DOM.h"
#include "scene/M3DOMNode.h"
#include "scene/M3DOMScene.h"
#include "simulation/CTIMLevel.h"
#include "simulation/ILevelHost.h"
#include "simulation/ISimulationHost.h"
#include "simulation/elements/CElementContext.h"
#include "simulation/elements/CElementRules.h"

namespace {

// The physics classes of the objects' VALUE.
constexpr int kNoBody = -1;
constexpr int kCategoryTwo = 2;

std::vector<M3DOMNode*> ChildrenOf(const M3DOMNode* pNode)
{
    std::vector<M3DOMNode*> aChildren;
    for (M3DOMNode* pChild : *pNode) aChildren.push_back(pChild);
    return aChildren;
}

// The volumes of an object in the frame of another object's world matrix.
int AppendVolumesIn(const C3DObject* pObject, const CMatrix& toFrame, CPhysVolumes* pVolumes)
{
    const CPhysVolumes own = CPhysVolumes::FromModel(*pObject->GetModel());
    const CMatrix placement = pObject->GetWorldMatrix() * toFrame;
    for (const CModelSphere& sphere : own.aSpheres) pVolumes->aSpheres.push_back(sphere.Transformed(placement));
    for (const COrientedBox& box : own.aBoxes) pVolumes->aBoxes.push_back(box.Transformed(placement));
    return own.GetCount();
}

} // namespace

CPhysWorld* CElementPhysics::World() const
{
    ISimulationHost* pSim = m_level.GetSimulationHost();
    return pSim ? pSim->GetPhysWorld() : nullptr;
}

int CElementPhysics::BodyClass(const C3DObject* pObject)
{
    if (!pObject || pObject->m_bBillboard || !pObject->GetModel()) return kNoBody;
    const float f = pObject->m_fValue;
    if (f == C3DObject::kStaticBody || f == C3DObject::kDynamicBody || f == C3DObject::kDynamicIgnoresStatic)
        return static_cast<int>(f);
    return kNoBody;
}

// --- Build -------------------------------------------------------------------------------------

void CElementPhysics::CreateElementPhysics()
{
    M3DOMNode* pElements = m_level.GetElements();
    M3DOM* pManager = m_level.GetHost()->GetModelManager();
    if (!pElements || !pManager || !World()) return;
    pManager->GetScene()->Refresh();
    m_poses.clear();
    CElementContext context(m_level);
    for (M3DOMNode* pElement : ChildrenOf(pElements)) {
        const SElementRules* pRules = CElementRules::Get().Find(pElement);
        if (pRules && pRules->pfnBuild) pRules->pfnBuild(context, pElement);
    }
}

CPhysBody* CElementPhysics::CreateBodies(M3DOMNode* pNode, int bOwnOnly, std::vector<CPhysBody*>* pMade)
{
    if (!pNode) return nullptr;
    if (!bOwnOnly) {
        for (M3DOMNode* pChild : *pNode) CreateBodies(pChild, 0, pMade);
    }
    // One body per class, in the order the classes first appear.
    std::vector<int> aClasses;
    for (C3DObject* pObject : pNode->GetObjects()) {
        const int nClass = BodyClass(pObject);
        if (nClass != kNoBody && std::find(aClasses.begin(), aClasses.end(), nClass) == aClasses.end())
            aClasses.push_back(nClass);
    }
    CPhysBody* pLast = nullptr;
    for (int nClass : aClasses) {
        std::vector<C3DObject*> aObjects;
        for (C3DObject* pObject : pNode->GetObjects()) {
            if (BodyClass(pObject) == nClass) aObjects.push_back(pObject);
        }
        CPhysBody* pBody = AddBody(pNode, aObjects, nClass == C3DObject::kStaticBody,
                                   nClass == C3DObject::kDynamicIgnoresStatic ? kCategoryTwo : -1);
        if (!pBody) continue;
        pLast = pBody;
        if (pMade) pMade->push_back(pBody);
    }
    return pLast;
}

CPhysBody* CElementPhysics::CreateFreeBody(M3DOMNode* pNode)
{
    if (!pNode) return nullptr;
    std::vector<C3DObject*> aObjects;
    int bDynamic = 0;
    int nCategory = -1;
    for (C3DObject* pObject : pNode->GetObjects()) {
        const int nClass = BodyClass(pObject);
        if (nClass == kNoBody) continue;
        aObjects.push_back(pObject);
        bDynamic |= nClass != C3DObject::kStaticBody;
        if (nClass == C3DObject::kDynamicIgnoresStatic) nCategory = kCategoryTwo;
    }
    return AddBody(pNode, aObjects, !bDynamic, nCategory);
}

CPhysBody* CElementPhysics::CreateObjectBody(M3DOMNode* pNode, C3DObject* pObject, int bStatic, int nForceFieldMask)
{
    if (!pObject || pObject->m_bBillboard || !pObject->GetModel()) return nullptr;
    CPhysBody* pBody = AddBody(pNode, {pObject}, bStatic, -1);
    if (pBody) pBody->SetForceFieldMask(nForceFieldMask);
    return pBody;
}

CPhysBody* CElementPhysics::AddBody(M3DOMNode* pNode, const std::vector<C3DObject*>& aObjects, int bStatic,
                                    int nCategory)
{
    CPhysWorld* pWorld = World();
    if (!pWorld || aObjects.empty()) return nullptr;
    CMatrix toFrame = aObjects[0]->GetWorldMatrix();
    const int bInvertible = toFrame.Inverse();
    CPhysVolumes volumes;
    for (C3DObject* pObject : aObjects) {
        if (pObject != aObjects[0] && !bInvertible) break; // a flat first object takes no others
        AppendVolumesIn(pObject, pObject == aObjects[0] ? CMatrix::Identity() : toFrame, &volumes);
    }
    CElementContext context(m_level);
    if (aObjects.size() > 1 && !bInvertible) context.Warn(pNode, "a first body object of full rank");
    if (volumes.GetCount() == 0) {
        context.Warn(pNode, ("collision volumes on \"" + std::string(aObjects[0]->GetName()) + "\"").c_str());
        return nullptr;
    }
    CPhysBody* pBody = pWorld->AddBody(volumes, pNode, bStatic, aObjects[0]->GetWorldMatrix(), nCategory, 0);
    if (!pBody) return nullptr;
    pNode->SetBody(pBody);
    RecordPose(pBody, pNode);
    return pBody;
}

void CElementPhysics::RecordPose(CPhysBody* pBody, const M3DOMNode* pNode)
{
    CVector3 vPosition = pNode->m_vPos;
    pBody->GetPosition(&vPosition);
    SPoseOffset pose;
    pose.vOffset = CVector3(vPosition.x - pNode->m_vPos.x, vPosition.y - pNode->m_vPos.y, 0.0f);
    pose.fTurn = pBody->GetAngleZ() - pNode->m_vRot.z;
    m_poses[pBody] = pose;
}

// --- Materials and joints ----------------------------------------------------------------------

void CElementPhysics::SetMaterial(CPhysBody* pBody, float fBounce, float fFriction, float fDensity)
{
    if (!pBody) return;
    pBody->SetBounce(fBounce);
    pBody->SetFriction(fFriction);
    pBody->SetDensity(fDensity);
}

void CElementPhysics::SetMaterial(const std::vector<CPhysBody*>& aBodies, float fBounce, float fFriction,
                                  float fDensity)
{
    for (CPhysBody* pBody : aBodies) SetMaterial(pBody, fBounce, fFriction, fDensity);
}

void CElementPhysics::SetForceFieldMask(const std::vector<CPhysBody*>& aBodies, int nMask)
{
    for (CPhysBody* pBody : aBodies) pBody->SetForceFieldMask(nMask);
}

void CElementPhysics::SetDynamic(M3DOMNode* pNode, int bDynamic)
{
    CPhysBody* pBody = pNode ? pNode->GetBody() : nullptr;
    if (pBody && pBody->IsStatic() == bDynamic) pBody->Rebuild(!bDynamic, nullptr);
}

dJointID CElementPhysics::CreateHinge(CPhysBody* pA, CPhysBody* pB, const CVector3& vAnchor, float fMaxForce,
                                      int bStops, float fLowStop, float fHighStop)
{
    CPhysWorld* pWorld = World();
    return pWorld ? pWorld->CreateHinge(pA, pB, vAnchor, fMaxForce, bStops, fLowStop, fHighStop) : nullptr;
}

// --- Pose sync -----------------------------------------------------------------------------------

void CElementPhysics::SyncElements()
{
    M3DOMNode* pElements = m_level.GetElements();
    if (!pElements) return;
    CElementContext context(m_level);
    // A rule may delete elements (a cut cable takes its plugs): each is
    // looked at only while it is still placed.
    for (M3DOMNode* pElement : ChildrenOf(pElements)) {
        if (!pElements->HasChild(pElement)) continue;
        const SElementRules* pRules = CElementRules::Get().Find(pElement);
        if (!pRules) continue;
        if (pRules->bFree && PoseCopy(pElement)) m_level.CheckZoneGoals(pElement, pElement);
        if (pRules->pfnSync) pRules->pfnSync(context, pElement);
    }
}

int CElementPhysics::PoseCopy(M3DOMNode* pNode)
{
    CPhysBody* pBody = pNode ? pNode->GetBody() : nullptr;
    if (!pBody || pBody->GetGeomCount() == 0) return 0;
    CVector3 vPosition = pNode->m_vPos;
    pBody->GetPosition(&vPosition);
    const float fTurn = pBody->GetAngleZ();
    if (!std::isfinite(vPosition.x) || !std::isfinite(vPosition.y) || !std::isfinite(fTurn)) return 0;
    SPoseOffset pose;
    auto it = m_poses.find(pBody);
    if (it != m_poses.end()) pose = it->second;
    pNode->m_bRelativePosition = 0;
    pNode->m_bRelativeRotation = 0;
    pNode->m_vPos.x = vPosition.x - pose.vOffset.x;
    pNode->m_vPos.y = vPosition.y - pose.vOffset.y;
    pNode->m_vRot.z = fTurn - pose.fTurn;
    pNode->m_vTargetPos = pNode->m_vPos;
    return 1;
}

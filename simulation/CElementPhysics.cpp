/*
 * Builds and syncs the physics of the placed elements. CreateElementPhysics hands each element to
 * its kind's build rule, which calls back into CreateBodies, CreateFreeBody or CreateObjectBody.
 * All three go through AddBody, which joins the objects' collision volumes into one world body,
 * gives it to the node and records the node's offset from it in m_poses. After each step,
 * SyncElements runs PoseCopy, which subtracts those offsets, and then each kind's sync rule. The
 * cutting methods turn a segment into evenly spaced points and test fuse samples and connection
 * paths against them in the xy plane.
 */
#include "simulation/CElementPhysics.h"
#include "simulation/CPropagation.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/CMatrix.h"
#include "graphics/CModel.h"
#include "scene/C3DObject.h"
#include "scene/CPhysBody.h"
#include "scene/C3DObjectList.h"
#include "scene/CPhysVolumes.h"
#include "scene/CPhysWorld.h"
#include "scene/M3DOM.h"
#include "scene/M3DOMNode.h"
#include "scene/M3DOMScene.h"
#include "simulation/CConnection.h"
#include "simulation/CConnectionList.h"
#include "simulation/CFuse.h"
#include "simulation/CTIMLevel.h"
#include "simulation/ILevelHost.h"
#include "simulation/ISimulationHost.h"
#include "simulation/NodeWalk.h"
#include "simulation/elements/CElementContext.h"
#include "simulation/elements/CElementRules.h"

namespace {

// The physics classes of the objects' VALUE.
constexpr int kNoBody = -1;
// Passed as the collision category only for class kDynamicIgnoresStatic; every other body gets -1.
constexpr int kCategoryTwo = 2;

// The volumes of an object placed by a matrix (from its model's frame into
// the frame of the body it joins).
int AppendVolumes(const C3DObject* pObject, const CMatrix& placement, CPhysVolumes* pVolumes)
{
    // The model's volumes come in the object's own frame; each sphere and box is moved by the
    // placement before joining the body. The count answered covers this object's volumes only.
    const CPhysVolumes own = CPhysVolumes::FromModel(*pObject->GetModel());
    for (const CModelSphere& sphere : own.aSpheres) pVolumes->aSpheres.push_back(sphere.Transformed(placement));
    for (const COrientedBox& box : own.aBoxes) pVolumes->aBoxes.push_back(box.Transformed(placement));
    return own.GetCount();
}

// Cutting: the segment is walked in steps of this; a cord sample this near
// to a step point is cut, with a gap of this much cord each way; a path
// closer than this (squared) to a step point is cut.
constexpr float kCutStep = 0.01f;
// Compared squared with DistanceSquaredXY, so a cord sample within 0.05 in x and y of a segment
// point counts as near.
constexpr float kFuseCutDistance = 0.05f;
constexpr float kFuseGap = 0.05f;
// Compared directly with CPolyline::DistanceTo, with no squaring here.
constexpr float kPathCutSquared = 0.0001f;

// The points of the segment every kCutStep, both ends included.
std::vector<CVector3> SegmentPoints(const CVector3& vFrom, const CVector3& vTo)
{
    std::vector<CVector3> aPoints;
    const CVector3 d = vTo - vFrom;
    const float fLength = d.Length();
    // A segment with infinite or NaN length gives no points, so nothing is cut.
    if (!std::isfinite(fLength)) return aPoints;
    // Example: a segment 1.0 long gives int(1.0/0.01)+1 = 101 steps, so 102 points. The cap of
    // kMaxSamples spreads the points of a long segment wider than kCutStep, and a zero-length
    // segment still gives two equal points.
    const int nSteps = std::min(static_cast<int>(fLength / kCutStep) + 1, CFuse::kMaxSamples);
    for (int i = 0; i <= nSteps; ++i) aPoints.push_back(vFrom + d * (static_cast<float>(i) / nSteps));
    return aPoints;
}

// z is ignored, so cuts work in the plane regardless of depth.
float DistanceSquaredXY(const CVector3& a, const CVector3& b)
{
    const float x = a.x - b.x, y = a.y - b.y;
    return x * x + y * y;
}

} // namespace

CPhysWorld* CElementPhysics::World() const
{
    ISimulationHost* pSim = m_level.GetSimulationHost();
    // Without a simulation host there is no world, and every builder then answers null.
    return pSim ? pSim->GetPhysWorld() : nullptr;
}

int CElementPhysics::BodyClass(const C3DObject* pObject)
{
    // The class is matched by exact float equality on m_fValue. Any other value, as well as a
    // billboard or an object without a model, gets no body.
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
    // Nothing is built unless the elements, the model manager and the world all exist.
    if (!pElements || !pManager || !World()) return;
    // AddBody reads world matrices, so transforms are refreshed before any rule builds.
    pManager->GetScene()->Refresh();
    // Offsets recorded by an earlier build must not be applied to the new bodies.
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
        // Children are built first, so pMade lists descendants' bodies before the node's own.
        for (M3DOMNode* pChild : *pNode) CreateBodies(pChild, 0, pMade);
    }
    // One body per class, in the order the classes first appear.
    std::vector<int> aClasses;
    // Example: objects of classes 1, 0, 1 give the class list [1, 0]. That yields one dynamic body
    // of both class-1 objects, then one static body of the class-0 object, which is answered as
    // pLast.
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
    // A single dynamic object makes the whole joined body dynamic, and a single class-4 object
    // gives it category 2.
    int bDynamic = 0;
    int nCategory = -1;
    for (C3DObject* pObject : pNode->GetObjects()) {
        const int nClass = BodyClass(pObject);
        if (nClass == kNoBody) continue;
        aObjects.push_back(pObject);
        bDynamic |= nClass != C3DObject::kStaticBody;
        if (nClass == C3DObject::kDynamicIgnoresStatic) nCategory = kCategoryTwo;
    }
    // A node with no body objects passes an empty list, and AddBody answers null.
    return AddBody(pNode, aObjects, !bDynamic, nCategory);
}

CPhysBody* CElementPhysics::CreateObjectBody(M3DOMNode* pNode, C3DObject* pObject, int bStatic, int nForceFieldMask)
{
    // The object's class is not checked here; the caller's bStatic decides the body type.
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
    // The body is placed by its first object; the others' volumes join it in
    // that object's model frame.
    CMatrix toFrame = aObjects[0]->GetWorldMatrix();
    // If the first object's matrix cannot be inverted, only its own volumes go into the body and a
    // warning is logged.
    const int bInvertible = toFrame.Inverse();
    CPhysVolumes volumes;
    // The first object's volumes are already in the body's frame, so they need no move.
    AppendVolumes(aObjects[0], CMatrix::Identity(), &volumes);
    for (size_t i = 1; i < aObjects.size() && bInvertible; ++i)
        AppendVolumes(aObjects[i], aObjects[i]->GetWorldMatrix() * toFrame, &volumes);
    CElementContext context(m_level);
    if (aObjects.size() > 1 && !bInvertible) context.Warn(pNode, "a first body object of full rank");
    // Without any volume, no body is made and the node keeps whatever body it had.
    if (volumes.GetCount() == 0) {
        context.Warn(pNode, ("collision volumes on \"" + std::string(aObjects[0]->GetName()) + "\"").c_str());
        return nullptr;
    }
    CPhysBody* pBody = pWorld->AddBody(volumes, pNode, bStatic, aObjects[0]->GetWorldMatrix(), nCategory, 0);
    if (!pBody) return nullptr;
    // The node is given each new body in turn, so a node with several classes ends up holding the
    // last.
    pNode->SetBody(pBody);
    RecordPose(pBody, pNode);
    return pBody;
}

void CElementPhysics::RecordPose(CPhysBody* pBody, const M3DOMNode* pNode)
{
    // The position starts as the node's, so the offset's z is 0 whatever GetPosition fills in.
    // Example: node at (1, 2), body at (1.5, 2) gives offset (0.5, 0); a later body x of 3 puts
    // the node at x 2.5.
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
    // Entries must be non-null: unlike SetMaterial, nothing is skipped here.
    for (CPhysBody* pBody : aBodies) pBody->SetForceFieldMask(nMask);
}

void CElementPhysics::SetDynamic(M3DOMNode* pNode, int bDynamic)
{
    CPhysBody* pBody = pNode ? pNode->GetBody() : nullptr;
    // A rebuild happens only when the current state differs from the request. Example: a static
    // body (IsStatic 1) with bDynamic 1 is rebuilt dynamic. bDynamic must be 0 or 1 for this
    // comparison to hold.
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
        // An element removed by an earlier rule in this pass is skipped.
        if (!pElements->HasChild(pElement)) continue;
        const SElementRules* pRules = CElementRules::Get().Find(pElement);
        if (!pRules) continue;
        // Zone goals are checked only when the pose was actually copied.
        if (pRules->bFree && PoseCopy(pElement)) m_level.CheckZoneGoals(pElement, pElement);
        // The sync rule runs after the pose copy, so it sees this step's pose.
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
    // A body with non-finite position or angle leaves the node untouched and answers 0.
    if (!std::isfinite(vPosition.x) || !std::isfinite(vPosition.y) || !std::isfinite(fTurn)) return 0;
    SPoseOffset pose;
    auto it = m_poses.find(pBody);
    // A body not recorded by RecordPose is copied with zero offsets.
    if (it != m_poses.end()) pose = it->second;
    // From here on the node's position and rotation are read as absolute values, not relative to
    // the parent.
    pNode->m_bRelativePosition = 0;
    pNode->m_bRelativeRotation = 0;
    pNode->m_vPos.x = vPosition.x - pose.vOffset.x;
    pNode->m_vPos.y = vPosition.y - pose.vOffset.y;
    pNode->m_vRot.z = fTurn - pose.fTurn;
    pNode->m_vTargetPos = pNode->m_vPos;
    return 1;
}

// --- Ropes and cutting ---------------------------------------------------------------------------

CPhysBody* CElementPhysics::BodyOfTag(const C3DObjectTag* pTag)
{
    // The element root is checked before the climb stops, so a body of an enclosing element is
    // never answered.
    for (M3DOMNode* pNode = CElementContext::TagNode(pTag); pNode; pNode = pNode->GetParent()) {
        if (pNode->GetBody()) return pNode->GetBody();
        if (pNode->m_nBks == 1) break;
    }
    return nullptr;
}

int CElementPhysics::CreateRopeChains()
{
    ISimulationHost* pSim = m_level.GetSimulationHost();
    CConnectionList* pList = pSim ? pSim->GetConnectionList() : nullptr;
    CPhysWorld* pWorld = World();
    if (!pList || !pWorld) return 0;
    int nBuilt = 0;
    for (CConnection* pConnection : *pList) {
        if (!pConnection->IsRope()) continue;
        CPhysBody* pBodyA = BodyOfTag(pConnection->GetTagA());
        CPhysBody* pBodyB = BodyOfTag(pConnection->GetTagB());
        // A rope is chained only when both ends have a body; the count adds what CreateChain
        // answers.
        if (pBodyA && pBodyB) nBuilt += pConnection->CreateChain(pWorld, pBodyA, pBodyB);
    }
    return nBuilt;
}

int CElementPhysics::CutFusesAlong(const CVector3& vFrom, const CVector3& vTo)
{
    M3DOMNode* pElements = m_level.GetElements();
    if (!pElements) return 0;
    const std::vector<CVector3> aSegment = SegmentPoints(vFrom, vTo);
    int nCut = 0;
    for (M3DOMNode* pElement : ChildrenOf(pElements)) {
        CFuse* pFuse = m_level.GetFuse(pElement);
        if (pFuse && CutFuseAlong(pFuse, aSegment)) {
            // The goal is reached once for each fuse that gets a new gap.
            m_level.OnGoalReached(pElement, 0, 0);
            ++nCut;
        }
    }
    return nCut;
}

int CElementPhysics::CutFuseAlong(CFuse* pFuse, const std::vector<CVector3>& aSegment)
{
    std::vector<CVector3> aSamples;
    std::vector<float> aFractions;
    pFuse->SampleWithFractions(CFuse::kSampleStep, &aSamples, &aFractions);
    // The gap as a fraction of the cord (a cord shorter than a sample step
    // burns through whole).
    const float fGap = aFractions.size() > 1 && aFractions[1] > 0.0f ? kFuseGap * aFractions[1] / CFuse::kSampleStep
                                                                     : 1.0f;
    const float fNear = kFuseCutDistance * kFuseCutDistance;
    for (size_t i = 0; i < aSamples.size(); ++i) {
        const int bNear = std::any_of(aSegment.begin(), aSegment.end(), [&](const CVector3& v) {
            return DistanceSquaredXY(v, aSamples[i]) < fNear;
        });
        if (!bNear) continue;
        const float fFrom = aFractions[i] - fGap, fTo = aFractions[i] + fGap;
        // A sample whose gap would start or end inside an existing burnt gap is passed over, and
        // the next near sample is tried.
        if (pFuse->FindBurnt(std::max(fFrom, 0.0f)) || pFuse->FindBurnt(std::min(fTo, 1.0f))) continue;
        // Only the first usable sample is cut, so each call adds at most one gap. The stored ends
        // are not clamped to 0 and 1.
        return pFuse->AddBurnt(fFrom, fTo) != nullptr;
    }
    return 0;
}

int CElementPhysics::CutConnectionsAlong(const CVector3& vFrom, const CVector3& vTo)
{
    ISimulationHost* pSim = m_level.GetSimulationHost();
    CConnectionList* pList = pSim ? pSim->GetConnectionList() : nullptr;
    if (!pList) return 0;
    const std::vector<CVector3> aSegment = SegmentPoints(vFrom, vTo);
    std::vector<CConnection*> aConnections;
    // The list is copied first because cutting removes records from it during the loop.
    for (CConnection* pConnection : *pList) aConnections.push_back(pConnection);
    int nCut = 0;
    for (CConnection* pConnection : aConnections) {
        // A cut cable takes its plugs along, never another connection; still
        // each record is looked at only while the list holds it.
        if (!pList->Find(pConnection) || !pConnection->IsActive() || pConnection->IsBelt()) continue;
        CPolyline& path = pConnection->GetPath();
        path.UpdateBounds();
        // A bounding-box test against the segment's ends skips most paths before the per-point
        // distance test.
        if (!path.OverlapsRect(vFrom, vTo)) continue;
        const int bCrossed = std::any_of(aSegment.begin(), aSegment.end(), [&](const CVector3& v) {
            return path.DistanceTo(v.x, v.y) < kPathCutSquared;
        });
        if (!bCrossed) continue;
        if (pConnection->IsCable()) {
            CutCable(pConnection);
        } else if (C3DObjectTag* pTag = pConnection->GetTagA()) {
            // Through the level's cut, which unlinks both hooks before the
            // record goes: a tag must never keep pointing at a removed record.
            m_level.CutConnection(pTag);
        } else {
            // A rope with no tag A leaves the list directly.
            pList->RemoveConnection(pConnection);
        }
        ++nCut;
    }
    return nCut;
}

// Nothing passes a cut cable any more; the level then cuts it with its plugs.
void CElementPhysics::CutCable(CConnection* pCable)
{
    C3DObjectTag* pTagA = pCable->GetTagA();
    C3DObjectTag* pTagB = pCable->GetTagB();
    for (C3DObjectTag* pTag : {pTagA, pTagB}) {
        if (!pTag) continue;
        // Both ends are marked cut and set to 0 before propagating, so the walk carries 0 from
        // each end.
        pTag->bCut = 1;
        pTag->fValue = 0.0f;
    }
    pCable->SetActive(0);
    for (M3DOMNode* pElement : ChildrenOf(m_level.GetElements())) pElement->m_nDriveMark = 0;
    // What the cable fed has no power from it any more: both ends walk their 0 on.
    for (C3DObjectTag* pTag : {pTagA, pTagB})
        if (pTag) m_level.GetPropagation().PropagatePower(pTag, pTag);
    // The level's cut goes through tag A; without tag A the cable stays in the list, inactive.
    if (pTagA) m_level.CutConnection(pTagA);
}

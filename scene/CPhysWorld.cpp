/*
 * Owns the game's single physics world: the library world, a hashed collision space, one joint
 * group for each step's contacts and one for hinges, and the wrapped bodies, hinges, force fields
 * and registered chains. Step applies the force fields, runs the collision pass with
 * PhysNearCallback and carries out removals deferred during that pass. It then advances the
 * library with its iterative stepper, drops the contact joints and pins every moving body to the z
 * = 0 plane. A static flag marks the collision pass, so that adding bodies, clearing and hinge
 * creation are refused and removals are queued while it runs.
 */
#include "scene/CPhysWorld.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdarg>

#include <ode/ode.h>

#include "core/CLogFile.h"
#include "core/StrUtil.h"
#include "graphics/CRenderDevice.h"
#include "scene/CPhysBody.h"
#include "scene/CPhysChain.h"
#include "scene/CPhysConvert.h"
#include "scene/CLightCone.h"

using namespace physconvert;

// These statics are shared by every instance. The flag is set only around dSpaceCollide in Step,
// and the count backs the one-world assert.
int CPhysWorld::s_bInCollision = 0;
int CPhysWorld::s_nLiveWorlds = 0;

namespace {

// The library's warnings are of no use to the player; they are dropped.
void DiscardMessage(int, const char*, va_list) {}

} // namespace

CPhysWorld::CPhysWorld()
{
    // The library is initialised here and closed in the destructor, so two live worlds would share
    // one library state and then tear it down. The assert catches this only in debug builds.
    assert(s_nLiveWorlds == 0 && "one physics world at a time");
    ++s_nLiveWorlds;
    dInitODE2(0);
    dAllocateODEDataForThread(dAllocateMaskAll);
    dSetMessageHandler(&DiscardMessage);
    // The iterative stepper reorders its constraints with the library's own
    // random numbers, which live for the whole process: starting them afresh
    // makes every run of a level replay exactly, whatever ran before it.
    dRandSetSeed(kRandomSeed);

    m_world = dWorldCreate();
    dWorldSetCFM(m_world, kWorldCFM);
    m_space = dHashSpaceCreate(nullptr);
    m_contactGroup = dJointGroupCreate(0);
    m_jointGroup = dJointGroupCreate(0);
    // SetGravity also stores m_fGravity, which its refusal message reports.
    SetGravity(kDefaultGravity);
}

CPhysWorld::~CPhysWorld()
{
    assert(!s_bInCollision && "the world is not destroyed from its own contact callback");
    // Chains first: their joints reach into the bodies, and their link
    // bodies must go before the library world does.
    while (!m_aChains.empty()) m_aChains.back()->Release();
    // Both joint groups are destroyed before the body wrappers are cleared, so no joint outlives a
    // body it joins.
    dJointGroupDestroy(m_contactGroup);
    dJointGroupDestroy(m_jointGroup);
    m_aHinges.clear();
    m_aPendingRemovals.clear();
    m_aBodies.clear();
    m_aRetired.clear();
    m_aForceFields.clear();
    dSpaceDestroy(m_space);
    dWorldDestroy(m_world);
    // This pairs with dInitODE2 in the constructor and runs after every library object is gone.
    dCloseODE();
    --s_nLiveWorlds;
}

void CPhysWorld::LogLine(const char* pszFormat, ...) const
{
    if (!m_pLog) return;
    char acLine[512];
    va_list args;
    va_start(args, pszFormat);
    FormatString(acLine, static_cast<int>(sizeof(acLine)), pszFormat, args);
    va_end(args);
    m_pLog->Write(acLine);
}

// --- Bodies ------------------------------------------------------------------------

CPhysBody* CPhysWorld::AddBody(const CPhysVolumes& volumes, M3DOMNode* pOwner, int bStatic,
                               const CMatrix& transform, int nCategory, int nForceFieldMask)
{
    // Adding a body would change the space that dSpaceCollide is walking, so the call is logged
    // and refused.
    if (s_bInCollision) {
        LogLine("CPhysWorld::AddBody - refused inside the collision pass\n");
        return nullptr;
    }
    std::unique_ptr<CPhysBody> pBody(new CPhysBody());
    pBody->SetWorld(this); // before Init, so that its complaints reach the log
    pBody->Init(volumes, pOwner, bStatic, transform, m_world, m_space, nCategory);
    pBody->SetForceFieldMask(nForceFieldMask);
    // Step does nothing until a moving body exists, so adding one sets the flag here.
    if (!pBody->IsStatic()) m_bDynamic = 1;
    m_aBodies.push_back(std::move(pBody));
    return m_aBodies.back().get();
}

CPhysBody* CPhysWorld::GetBody(int i) const
{
    return i >= 0 && i < GetBodyCount() ? m_aBodies[static_cast<size_t>(i)].get() : nullptr;
}

void CPhysWorld::RemoveBody(CPhysBody* pBody)
{
    if (!pBody) return;
    // During the collision pass the body is only queued, once however often it is named.
    // RunPendingRemovals removes it after dSpaceCollide returns.
    if (s_bInCollision) {
        if (std::find(m_aPendingRemovals.begin(), m_aPendingRemovals.end(), pBody) ==
            m_aPendingRemovals.end())
            m_aPendingRemovals.push_back(pBody);
        return;
    }
    RemoveLiveBody(pBody);
}

void CPhysWorld::RemoveLiveBody(CPhysBody* pBody)
{
    auto it = std::find_if(m_aBodies.begin(), m_aBodies.end(),
                           [pBody](const std::unique_ptr<CPhysBody>& p) { return p.get() == pBody; });
    if (it == m_aBodies.end()) return;
    // ReleaseOwner and DestroyODE run at once, but the wrapper is moved to m_aRetired rather than
    // deleted. Pointers the game still holds therefore stay valid until Clear or the destructor.
    pBody->ReleaseOwner();
    pBody->DestroyODE();
    m_aRetired.push_back(std::move(*it));
    m_aBodies.erase(it);
    // Removing the last moving body clears m_bDynamic, which stops Step.
    UpdateDynamicFlag();
}

void CPhysWorld::RunPendingRemovals()
{
    std::vector<CPhysBody*> aPending;
    // Swapping empties the queue before any removal runs, so the loop walks a list that nothing
    // else changes.
    aPending.swap(m_aPendingRemovals);
    for (CPhysBody* pBody : aPending) RemoveLiveBody(pBody);
}

void CPhysWorld::Clear()
{
    if (s_bInCollision) {
        LogLine("CPhysWorld::Clear - refused inside the collision pass\n");
        return;
    }
    // Hinges are made in this group, so it is emptied, and the hinge list cleared, before the
    // bodies they join are released.
    dJointGroupEmpty(m_jointGroup);
    m_aHinges.clear();
    m_aPendingRemovals.clear();
    m_aBodies.clear();
    m_aRetired.clear();
    m_bDynamic = 0;
    m_aForceFields.clear();
    // The game keeps one world for all its runs: a cleared world starts its
    // random numbers afresh too, as a new one does.
    dRandSetSeed(kRandomSeed);
}

void CPhysWorld::UpdateDynamicFlag()
{
    m_bDynamic = 0;
    for (const std::unique_ptr<CPhysBody>& pBody : m_aBodies)
        if (!pBody->IsStatic()) m_bDynamic = 1;
}

void CPhysWorld::SetGravity(float fGravity)
{
    // A non-finite value leaves both the stored gravity and the library's gravity as they were.
    if (!std::isfinite(fGravity)) {
        LogLine("CPhysWorld::SetGravity - gravity not finite, kept %f\n", static_cast<double>(m_fGravity));
        return;
    }
    m_fGravity = fGravity;
    // Gravity acts along y only.
    dWorldSetGravity(m_world, 0.0, fGravity, 0.0);
}

// --- Stepping ------------------------------------------------------------------------

void CPhysWorld::Step(float fTimeStep)
{
    // Nothing happens for a zero, negative or non-finite step, when there is no moving body, or
    // when Step is reached again while a step runs.
    if (!(fTimeStep > 0.0f) || !std::isfinite(fTimeStep) || !m_bDynamic || m_bStepping) return;
    m_bStepping = 1;
    ApplyForceFields();

    // The flag spans exactly the collision pass, so contact callbacks always see it set.
    s_bInCollision = 1;
    dSpaceCollide(m_space, this, &PhysNearCallback);
    s_bInCollision = 0;
    RunPendingRemovals();

    dWorldSetQuickStepNumIterations(m_world, kQuickStepIterations);
    dWorldQuickStep(m_world, fTimeStep);
    // Contact joints hold only for the step they were made in, and the next collision pass makes
    // new ones.
    dJointGroupEmpty(m_contactGroup);
    // The plane is enforced after the library step, so any drift in z or turn out of plane is
    // removed before the game reads positions.
    HoldInPlane(fTimeStep);
    m_bStepping = 0;
}

void CPhysWorld::HoldInPlane(float fTimeStep)
{
    for (const std::unique_ptr<CPhysBody>& pBody : m_aBodies) {
        dBodyID body = pBody->GetODEBody();
        if (pBody->IsStatic() || !body) continue;
        const dReal* p = dBodyGetPosition(body);
        dBodySetPosition(body, p[0], p[1], 0.0);

        // Keep only the turn about z: quaternion (w, x, y, z) -> (w, 0, 0, z),
        // normalised. A body turned half way round a horizontal axis has no
        // such part left and goes back to no turn.
        const dReal* q = dBodyGetQuaternion(body);
        dQuaternion planar = {q[0], 0.0, 0.0, q[3]};
        const double dLength = std::sqrt(planar[0] * planar[0] + planar[3] * planar[3]);
        if (dLength > 0.0 && std::isfinite(dLength)) {
            planar[0] /= dLength;
            planar[3] /= dLength;
        } else {
            planar[0] = 1.0;
            planar[3] = 0.0;
        }
        dBodySetQuaternion(body, planar);

        // Angular velocity keeps only its z part, matching the turn kept above.
        const dReal* w = dBodyGetAngularVel(body);
        const dReal wz = w[2];
        dBodySetAngularVel(body, 0.0, 0.0, wz);

        // Drag, acting in the next step. Applied explicitly, a drag stronger
        // than the body's mass (or inertia) per step would throw the motion
        // back harder than it came and grow without bound: it is held to what
        // stops the body in one step.
        const dReal* v = dBodyGetLinearVel(body);
        dMass mass;
        dBodyGetMass(body, &mass);
        // Example: mass 2 and a step of 0.01 cap the drag at 200, so a damping of 500 acts as 200.
        // mass.I[10] is the zz entry of the library's 3 × 4 inertia storage and caps the turning
        // drag the same way.
        const double k = std::min<double>(pBody->GetDamping(), mass.mass / fTimeStep);
        const double kTurn = std::min<double>(pBody->GetAngularDamping(), mass.I[10] / fTimeStep);
        dBodyAddForce(body, -k * v[0], -k * v[1], 0.0);
        dBodyAddTorque(body, 0.0, 0.0, -kTurn * wz);
    }
}

// --- Force fields and pushes ---------------------------------------------------------

void CPhysWorld::AddForceField(CLightCone* pCone, float fStrength, int nBodyMask)
{
    CPhysForceField field;
    field.pCone = pCone;
    // A non-finite strength becomes 0, so the field is kept but pushes nothing.
    field.fStrength = std::isfinite(fStrength) ? fStrength : 0.0f;
    field.nBodyMask = nBodyMask;
    m_aForceFields.push_back(field);
}

void CPhysWorld::RemoveForceField(const CLightCone* pCone)
{
    // Every field using the cone is removed, not only the first.
    m_aForceFields.erase(
        std::remove_if(m_aForceFields.begin(), m_aForceFields.end(),
                       [pCone](const CPhysForceField& field) { return field.pCone == pCone; }),
        m_aForceFields.end());
}

void CPhysWorld::SetForceFieldStrength(const CLightCone* pCone, float fStrength)
{
    if (!std::isfinite(fStrength)) return;
    // Only the first field with the cone is changed, and a cone without a field is ignored.
    for (CPhysForceField& field : m_aForceFields) {
        if (field.pCone == pCone) {
            field.fStrength = fStrength;
            return;
        }
    }
}

const CPhysForceField* CPhysWorld::GetForceField(int i) const
{
    return i >= 0 && i < GetForceFieldCount() ? &m_aForceFields[static_cast<size_t>(i)] : nullptr;
}

void CPhysWorld::ApplyForceFields()
{
    for (const CPhysForceField& field : m_aForceFields) {
        if (!field.pCone) continue;
        // The strength is scaled by the cone's force factor, which is read afresh on every step.
        const float fScale = field.fStrength * field.pCone->GetForceFactor();
        for (const std::unique_ptr<CPhysBody>& pBody : m_aBodies) {
            // Static bodies, bodies without geometry and bodies outside the field's mask are
            // skipped.
            if (pBody->IsStatic() || !pBody->TestMask(field.nBodyMask) || pBody->GetGeomCount() == 0)
                continue;
            CVector3 vPosition;
            pBody->GetPosition(&vPosition);
            float fIntensity = 0.0f;
            CVector3 vDirection;
            // A position the cone does not reach gets no force.
            if (!field.pCone->GetIntensityFlat(vPosition, &fIntensity, &vDirection)) continue;
            pBody->AddForce(vDirection * (fIntensity * fScale));
        }
    }
}

void CPhysWorld::ApplyRadialForce(const CVector3& vCentre, float fStrength, float fRadius)
{
    // The flag is recomputed first, so nothing is pushed once no moving body is left.
    UpdateDynamicFlag();
    if (!m_bDynamic || !IsFinite(vCentre) || !std::isfinite(fStrength) || !(fRadius > 0.0f)) return;
    for (const std::unique_ptr<CPhysBody>& pBody : m_aBodies) {
        if (pBody->IsStatic() || pBody->GetGeomCount() == 0) continue;
        CVector3 vPosition;
        pBody->GetPosition(&vPosition);
        const CVector3 d = vPosition - vCentre;
        const float fDistance = d.Length();
        CVector3 vDirection;
        // Falloff is linear. With radius 2, a body 0.5 away gets 1 − 0.25 = 0.75 of the strength,
        // and one 2 or more away gets none. A body exactly at the centre keeps a zero direction
        // and is not pushed.
        float f = 1.0f;
        if (fDistance > 0.0f) {
            vDirection = d / fDistance;
            f = 1.0f - fDistance / fRadius;
        }
        f = std::min(1.0f, std::max(0.0f, f));
        pBody->AddForceAtPosition(vDirection * (fStrength * f), vPosition);
    }
}

// --- Hinges ------------------------------------------------------------------------------

dJointID CPhysWorld::CreateHinge(CPhysBody* pBodyA, CPhysBody* pBodyB, const CVector3& vAnchor,
                                 float fMaxForce, int bStops, float fLowStop, float fHighStop)
{
    if (s_bInCollision) {
        LogLine("CPhysWorld::CreateHinge - refused inside the collision pass\n");
        return nullptr;
    }
    // A missing wrapper gives a null body, which the library takes as the static world.
    dBodyID bodyA = pBodyA ? pBodyA->GetAttachBody() : nullptr;
    dBodyID bodyB = pBodyB ? pBodyB->GetAttachBody() : nullptr;
    // This also refuses a hinge whose ends are both on the static world.
    if (bodyA == bodyB) {
        LogLine("CPhysWorld::CreateHinge - both ends are the same body, no hinge\n");
        return nullptr;
    }
    if (!IsUsable(vAnchor)) {
        LogLine("CPhysWorld::CreateHinge - anchor not usable, no hinge\n");
        return nullptr;
    }
    dJointID joint = dJointCreateHinge(m_world, m_jointGroup);
    dJointAttach(joint, bodyA, bodyB);
    dJointSetHingeAnchor(joint, vAnchor.x, vAnchor.y, vAnchor.z);
    // The axis is always z, so the hinge turns in the board's plane.
    dJointSetHingeAxis(joint, 0.0, 0.0, 1.0);
    // A non-finite or negative maximum force becomes 0.
    dJointSetHingeParam(joint, dParamFMax, std::isfinite(fMaxForce) ? std::max(0.0f, fMaxForce) : 0.0f);
    if (bStops && std::isfinite(fLowStop) && std::isfinite(fHighStop)) {
        // Stops given in the wrong order are swapped rather than refused.
        if (fLowStop > fHighStop) std::swap(fLowStop, fHighStop);
        dJointSetHingeParam(joint, dParamLoStop, fLowStop);
        dJointSetHingeParam(joint, dParamHiStop, fHighStop);
    }
    // The motor and angle calls accept only hinges in this list, and Clear empties it together
    // with the joint group.
    m_aHinges.push_back(joint);
    return joint;
}

int CPhysWorld::IsLiveHinge(dJointID joint) const
{
    return joint && std::find(m_aHinges.begin(), m_aHinges.end(), joint) != m_aHinges.end();
}

void CPhysWorld::SetHingeMotor(dJointID joint, float fMaxForce, float fVelocity)
{
    if (!IsLiveHinge(joint)) return;
    dJointSetHingeParam(joint, dParamFMax, std::isfinite(fMaxForce) ? std::max(0.0f, fMaxForce) : 0.0f);
    dJointSetHingeParam(joint, dParamVel, std::isfinite(fVelocity) ? fVelocity : 0.0f);
}

float CPhysWorld::GetHingeAngle(dJointID joint) const
{
    if (!IsLiveHinge(joint)) return 0.0f;
    return static_cast<float>(dJointGetHingeAngle(joint));
}

// --- Chains --------------------------------------------------------------------------------

void CPhysWorld::AttachChain(CPhysChain* pChain)
{
    // A chain already registered is not added twice.
    if (pChain && std::find(m_aChains.begin(), m_aChains.end(), pChain) == m_aChains.end())
        m_aChains.push_back(pChain);
}

void CPhysWorld::DetachChain(CPhysChain* pChain)
{
    m_aChains.erase(std::remove(m_aChains.begin(), m_aChains.end(), pChain), m_aChains.end());
}

// --- Debug drawing --------------------------------------------------------------------------

void CPhysWorld::DrawDebug(CRenderDevice* pDevice) const
{
    if (!pDevice) return;
    // The device's world transform is saved and restored, and lighting is switched back on, around
    // drawing in world coordinates with lighting off.
    CMatrix previousWorld = CMatrix::Identity();
    pDevice->GetTransform(TRANSFORM_WORLD, &previousWorld);
    pDevice->SetTransform(TRANSFORM_WORLD, CMatrix::Identity());
    pDevice->SetRenderState(RS_LIGHTING, 0);
    for (const std::unique_ptr<CPhysBody>& pBody : m_aBodies) pBody->DrawDebug(pDevice, kDebugColor);
    for (const CPhysForceField& field : m_aForceFields)
        if (field.pCone) field.pCone->Draw(pDevice);
    pDevice->SetRenderState(RS_LIGHTING, 1);
    pDevice->SetTransform(TRANSFORM_WORLD, previousWorld);
}

#include "scene/CPhysContact.h"

#include <utility>

#include <ode/ode.h>

#include "scene/CPhysBody.h"
#include "scene/CPhysConvert.h"
#include "scene/CPhysWorld.h"

using namespace physconvert;

namespace {

// Surface of every contact: friction pyramid in both directions, surface
// motion along the first friction direction (conveyors), bounce. Bits 0x3024.
constexpr int kContactMode = dContactApprox1_1 | dContactApprox1_2 | dContactMotion1 | dContactBounce;
constexpr double kBounceVelocity = 0.01;

// Static things never touch each other; category 2 touches moving things and
// other category-2 things, never static ones.
bool IsFilteredPair(unsigned long a, unsigned long b)
{
    return (a == 0 && b == 0) || (a == 0 && b == 2) || (a == 2 && b == 0);
}

// The record the game sees for the pair, from the contact points found.
void FillRecord(CPhysBody* pFirst, CPhysBody* pSecond, dBodyID first, dBodyID second,
                const dContact* pContacts, int nCount, CPhysContact* pRecord)
{
    pRecord->pFirst = pFirst;
    pRecord->pSecond = pSecond;
    const dReal* n = pContacts[0].geom.normal;
    pRecord->vNormal = CVector3(static_cast<float>(n[0]), static_cast<float>(n[1]), 0.0f);
    double dX = 0.0, dY = 0.0;
    for (int i = 0; i < nCount; ++i) {
        dX += pContacts[i].geom.pos[0];
        dY += pContacts[i].geom.pos[1];
    }
    pRecord->vPoint = CVector3(static_cast<float>(dX / nCount), static_cast<float>(dY / nCount), 0.0f);
    if (second) {
        const dReal* v = dBodyGetLinearVel(second);
        pRecord->vSecondVelocity = CVector3(static_cast<float>(v[0]), static_cast<float>(v[1]), 0.0f);
    }
    const dReal* v = dBodyGetLinearVel(first);
    pRecord->vFirstVelocity = CVector3(static_cast<float>(v[0]), static_cast<float>(v[1]), 0.0f);
    pRecord->fNormalSpeed = static_cast<float>(v[0] * n[0] + v[1] * n[1]);
    dVector3 vPointVelocity;
    dBodyGetPointVel(first, pRecord->vPoint.x, pRecord->vPoint.y, 0.0, vPointVelocity);
    pRecord->fPointSpeedSq =
        static_cast<float>(vPointVelocity[0] * vPointVelocity[0] + vPointVelocity[1] * vPointVelocity[1] +
                           vPointVelocity[2] * vPointVelocity[2]);
    pFirst->GetMass(&pRecord->firstMass);
    pSecond->GetMass(&pRecord->secondMass);
}

// The contact surface of a pair: the first body's friction and bounce, the
// second body's surface speed.
void PrepareSurface(const CPhysBody& first, const CPhysBody& second, dSurfaceParameters* pSurface)
{
    pSurface->mode = kContactMode;
    pSurface->mu = first.GetFriction();
    pSurface->mu2 = 0.0;
    pSurface->bounce = first.GetBounce();
    pSurface->bounce_vel = kBounceVelocity;
    pSurface->motion1 = second.GetSurfaceSpeed();
}

} // namespace

void PhysNearCallback(void* pData, dGeomID geomA, dGeomID geomB)
{
    CPhysWorld* pWorld = static_cast<CPhysWorld*>(pData);
    CPhysBody* pFirst = static_cast<CPhysBody*>(dGeomGetData(geomA));
    CPhysBody* pSecond = static_cast<CPhysBody*>(dGeomGetData(geomB));
    if (!pWorld || !pFirst || !pSecond) return;
    dBodyID first = dGeomGetBody(geomA), second = dGeomGetBody(geomB);
    if (!first && !second) return;
    if (!first) {
        // The first of the pair is always the one that moves.
        std::swap(geomA, geomB);
        std::swap(pFirst, pSecond);
        std::swap(first, second);
    }
    if (IsFilteredPair(dGeomGetCategoryBits(geomA), dGeomGetCategoryBits(geomB))) return;

    dContact aContacts[kPhysMaxContacts] = {};
    for (dContact& contact : aContacts) PrepareSurface(*pFirst, *pSecond, &contact.surface);
    const int nCount = dCollide(geomA, geomB, kPhysMaxContacts, &aContacts[0].geom, sizeof(dContact));
    if (nCount <= 0) return;

    CPhysContact record;
    FillRecord(pFirst, pSecond, first, second, aContacts, nCount, &record);
    PhysContactCallback pfnCallback = pWorld->GetContactCallback();
    if (!pfnCallback || !pfnCallback(&record)) return;

    for (int i = 0; i < nCount; ++i) {
        dJointID joint = dJointCreateContact(pWorld->GetODEWorld(), pWorld->GetContactGroup(), &aContacts[i]);
        dJointAttach(joint, first, second);
    }
}

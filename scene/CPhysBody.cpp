/*
 * Builds and drives a planar ODE body from an element's collision volumes. Init creates the
 * library body, and BuildGeometry wraps each usable sphere or box in a transform geometry in the
 * space while summing mass and inertia. Dynamic bodies get body-local geometries bound to the
 * body. Static ones keep world coordinates and a disabled body. Rebuild and SetDensity tear the
 * geometry down and rebuild it, but are refused while the collision pass runs. Queries and pushes
 * check HasGeometry and CanMove first.
 */
#include "scene/CPhysBody.h"

#include <cmath>

#include <ode/ode.h>

#include "graphics/CRenderDevice.h"
#include "scene/CPhysConvert.h"
#include "scene/CPhysWorld.h"
#include "scene/M3DOMNode.h"

using namespace physconvert;

namespace {

constexpr double kPiD = 3.14159265358979323846;
// Height of every collision box: the boards are flat, boxes are as deep as
// the play field needs.
constexpr double kBoxDepth = 1.0;

// Turns (x, y) about z by the angle.
void TurnAboutZ(float fAngle, float* pX, float* pY)
{
    // This is the plain 2-D rotation. An angle of π/2 turns (1, 0) into (0, 1).
    const double c = std::cos(static_cast<double>(fAngle)), s = std::sin(static_cast<double>(fAngle));
    const double x = *pX, y = *pY;
    *pX = static_cast<float>(c * x - s * y);
    *pY = static_cast<float>(s * x + c * y);
}

// A world point made body-local: minus the body origin, turned back by the body's turn.
void MakeLocal(const CVector3& vOrigin, float fTurn, CVector3* pPoint)
{
    pPoint->x -= vOrigin.x;
    pPoint->y -= vOrigin.y;
    // Turning by -fTurn undoes the body's own turn, so a point on the body's turned y axis lands
    // on the local y axis.
    TurnAboutZ(-fTurn, &pPoint->x, &pPoint->y);
}

// Zero passes, so a zero-radius sphere or a zero-width box is kept. Negative, NaN and over-range
// lengths are refused.
bool IsUsableLength(double d) { return std::isfinite(d) && d >= 0.0 && d <= kMaxCoordinate; }

} // namespace

CPhysBody::CPhysBody() = default;

CPhysBody::~CPhysBody()
{
    // The owner is unlinked before the library objects are destroyed.
    ReleaseOwner();
    DestroyODE();
}

void CPhysBody::ReleaseOwner()
{
    // The owner's pointer is cleared only when it still names this body, so a node already holding
    // another body keeps it.
    if (m_pOwner && m_pOwner->GetBody() == this) m_pOwner->SetBody(nullptr);
    m_pOwner = nullptr;
}

float CPhysBody::Finite(float f) { return std::isfinite(f) ? f : 0.0f; }

int CPhysBody::Init(const CPhysVolumes& volumes, M3DOMNode* pOwner, int bStatic, const CMatrix& transform,
                    dWorldID world, dSpaceID space, int nCategory)
{
    // A second Init is refused and keeps the existing library body.
    if (m_body || !world || !space) return 0;
    m_volumes = volumes;
    m_pOwner = pOwner;
    m_bStatic = bStatic ? 1 : 0;
    m_transform = transform;
    m_world = world;
    m_space = space;
    m_nCategory = nCategory;
    // The body must exist before BuildGeometry, which returns early without one.
    m_body = dBodyCreate(world);
    BuildGeometry();
    return 1;
}

int CPhysBody::Rebuild(int bStatic, const CMatrix* pTransform)
{
    // Geometries are not destroyed while the collision pass runs. Without a library body there is
    // nothing to rebuild.
    if (CPhysWorld::IsCollisionRunning() || !m_body) return 0;
    DestroyGeometry();
    m_bStatic = bStatic ? 1 : 0;
    if (pTransform) m_transform = *pTransform;
    // This runs after m_bStatic changes, so the world sees the new flag.
    if (m_pWorld) m_pWorld->UpdateDynamicFlag();
    BuildGeometry();
    return 1;
}

int CPhysBody::SetDensity(float fDensity)
{
    // Zero or negative densities pass. They give a total mass that SetBodyMass refuses, so the
    // library's default mass stays and GetMass reads zero.
    if (CPhysWorld::IsCollisionRunning() || !std::isfinite(fDensity)) return 0;
    DestroyGeometry();
    m_fDensity = fDensity;
    BuildGeometry();
    return 1;
}

void CPhysBody::BuildGeometry()
{
    // This is cleared first so GetMass reads zero until SetBodyMass succeeds for this build.
    m_bMassSet = 0;
    if (!m_body) return;
    // The image of the origin is the body position. The image of (0, 1, 0) minus it is the turned
    // y axis, whose angle becomes the body turn.
    const CVector3 vOrigin = m_transform.TransformPoint(CVector3(0.0f, 0.0f, 0.0f));
    // A non-finite transform or unusable origin adds no geometries, so HasGeometry stays false and
    // queries and pushes do nothing.
    if (IsFinite(m_transform) && IsUsable(vOrigin)) {
        const CVector3 vUp = m_transform.TransformPoint(CVector3(0.0f, 1.0f, 0.0f)) - vOrigin;
        const float fTurn = TurnOfYAxis(vUp.x, vUp.y);
        double dTotal = 0.0, aInertia[3] = {0.0, 0.0, 0.0};
        int nSkipped = 0;
        for (const CModelSphere& sphere : m_volumes.aSpheres)
            if (!AddSphereGeom(sphere, vOrigin, fTurn, &dTotal, aInertia)) ++nSkipped;
        for (const COrientedBox& box : m_volumes.aBoxes)
            if (!AddBoxGeom(box, vOrigin, fTurn, &dTotal, aInertia)) ++nSkipped;
        if (nSkipped > 0 && m_pWorld)
            m_pWorld->LogLine("CPhysBody - %d collision volume(s) with unusable numbers skipped\n", nSkipped);

        // z is forced to 0 for the plane, whatever height the transform gives.
        dBodySetPosition(m_body, vOrigin.x, vOrigin.y, 0.0);
        dMatrix3 rotation;
        dRFromAxisAndAngle(rotation, 0.0, 0.0, 1.0, fTurn);
        dBodySetRotation(m_body, rotation);
        SetBodyMass(dTotal, aInertia);
    } else if (m_pWorld) {
        m_pWorld->LogLine("CPhysBody - transform not usable, body built without geometry\n");
    }

    // The value goes through long before unsigned long, so a negative category such as -2 becomes
    // a value with all high bits set.
    const unsigned long nCategory = static_cast<unsigned long>(static_cast<long>(GetEffectiveCategory()));
    for (dGeomID placed : m_aPlacedGeoms) {
        dGeomSetData(placed, this);
        // Static geometries carry no body and stay at their world placement. Dynamic ones follow
        // the body, which is why their positions were made local.
        if (!m_bStatic) dGeomSetBody(placed, m_body);
        dGeomSetCategoryBits(placed, nCategory);
    }
    if (m_bStatic)
        dBodyDisable(m_body);
    else
        dBodyEnable(m_body);
}

int CPhysBody::AddSphereGeom(const CModelSphere& sphere, const CVector3& vOrigin, float fTurn, double* pMass,
                             double aInertia[3])
{
    // Only the world x and y of the centre are used. The z coordinate is dropped.
    const CModelSphere placed = sphere.Transformed(m_transform);
    CVector3 vCentre = placed.vCentre;
    const double r = placed.fRadius;
    if (!IsUsable(vCentre) || !IsUsableLength(r)) return 0;

    // This is the mass of a solid ball. Density 1 and r 1 give about 4.19, and each inertia axis
    // then gains 0.4·m·r², about 1.68.
    const double m = static_cast<double>(m_fDensity) * 4.0 / 3.0 * kPiD * r * r * r;
    *pMass += m;
    for (int i = 0; i < 3; ++i) aInertia[i] += 0.4 * m * r * r;

    // The sphere is created outside any space. Only its wrapping transform joins the space.
    dGeomID inner = dCreateSphere(nullptr, r);
    // Static spheres stay in world coordinates because their geometry has no body to be relative
    // to.
    if (!m_bStatic) MakeLocal(vOrigin, fTurn, &vCentre);
    dGeomSetPosition(inner, vCentre.x, vCentre.y, 0.0);
    PlaceGeom(inner);
    return 1;
}

int CPhysBody::AddBoxGeom(const COrientedBox& box, const CVector3& vOrigin, float fTurn, double* pMass,
                          double aInertia[3])
{
    const COrientedBox placed = box.Transformed(m_transform);
    CVector3 vCentre = placed.vCentre;
    // Lengths are twice the half extents. The height is always kBoxDepth, so the model box's z
    // extent is ignored.
    const double lx = 2.0 * placed.vHalfExtents.x, ly = 2.0 * placed.vHalfExtents.y, lz = kBoxDepth;
    if (!IsUsable(vCentre) || !IsUsableLength(lx) || !IsUsableLength(ly) || !IsFinite(placed.aAxes[1]))
        return 0;

    // This uses solid-box mass and inertia. With lx 2, ly 4 and density 1, m is 8 and the inertias
    // are about 11.33, 3.33 and 13.33.
    const double m = static_cast<double>(m_fDensity) * lx * ly * lz;
    *pMass += m;
    aInertia[0] += m / 12.0 * (ly * ly + lz * lz);
    aInertia[1] += m / 12.0 * (lx * lx + lz * lz);
    aInertia[2] += m / 12.0 * (lx * lx + ly * ly);

    // The box turn comes from its own y axis. A dynamic body subtracts its turn so the box keeps
    // its world orientation once the body rotation applies.
    float fBoxTurn = TurnOfYAxis(placed.aAxes[1].x, placed.aAxes[1].y);
    if (!m_bStatic) {
        MakeLocal(vOrigin, fTurn, &vCentre);
        fBoxTurn -= fTurn;
    }
    dGeomID inner = dCreateBox(nullptr, lx, ly, lz);
    dGeomSetPosition(inner, vCentre.x, vCentre.y, 0.0);
    dMatrix3 rotation;
    dRFromAxisAndAngle(rotation, 0.0, 0.0, 1.0, fBoxTurn);
    dGeomSetRotation(inner, rotation);
    PlaceGeom(inner);
    return 1;
}

void CPhysBody::PlaceGeom(dGeomID inner)
{
    // The transform destroys its inner geometry with it (cleanup on). The
    // library marks geometry transforms deprecated in favour of geometry
    // offsets, but an offset needs a body, and a static body's geometries
    // have none; transforms place both kinds alike, so only that warning is
    // silenced, here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    dGeomID placed = dCreateGeomTransform(m_space);
    // With cleanup on, destroying the placed transform also destroys the inner geometry. That is
    // why DestroyGeometry destroys only the placed ones.
    dGeomTransformSetCleanup(placed, 1);
    dGeomTransformSetGeom(placed, inner);
#pragma GCC diagnostic pop
    // Both vectors grow together, so index i of each names the same volume. DrawDebug and the
    // index accessors rely on this.
    m_aInnerGeoms.push_back(inner);
    m_aPlacedGeoms.push_back(placed);
}

void CPhysBody::SetBodyMass(double dTotal, const double aInertia[3])
{
    // The library requires a positive mass with a positive definite inertia
    // and the centre of mass at the body origin. The volumes' masses are
    // added about their own centres (the centre is taken as the origin); a
    // body whose volumes weigh nothing keeps the library's default mass.
    if (!(dTotal > 0.0) || !std::isfinite(dTotal)) return;
    for (int i = 0; i < 3; ++i)
        if (!(aInertia[i] > 0.0) || !std::isfinite(aInertia[i])) return;
    dMass mass;
    dMassSetZero(&mass);
    mass.mass = dTotal;
    mass.c[0] = mass.c[1] = mass.c[2] = 0.0;
    // Indices 0, 5 and 10 are the diagonal of the library's row-padded 3×4 inertia matrix. The
    // off-diagonal products stay zero from dMassSetZero.
    mass.I[0] = aInertia[0];
    mass.I[5] = aInertia[1];
    mass.I[10] = aInertia[2];
    dBodySetMass(m_body, &mass);
    m_bMassSet = 1;
}

void CPhysBody::DestroyGeometry()
{
    // Inner geometries go with their transforms through cleanup. Clearing the inner list only
    // drops their handles.
    for (dGeomID placed : m_aPlacedGeoms) dGeomDestroy(placed);
    m_aPlacedGeoms.clear();
    m_aInnerGeoms.clear();
    m_bMassSet = 0;
}

void CPhysBody::DestroyWorldJoint()
{
    if (m_worldJoint) dJointDestroy(m_worldJoint);
    // Resetting to null makes a repeated call, such as from the destructor after DestroyODE, do
    // nothing.
    m_worldJoint = nullptr;
}

void CPhysBody::DestroyODE()
{
    // The joint goes first, then the geometries, then the body they refer to.
    DestroyWorldJoint();
    DestroyGeometry();
    if (m_body) dBodyDestroy(m_body);
    // With a null body, HasGeometry is false and the wrapper answers as a body without geometry.
    m_body = nullptr;
}

int CPhysBody::GetEffectiveCategory() const
{
    // -1 picks the category by the static flag. Any other value is used as given.
    if (m_nCategory == -1) return m_bStatic ? 0 : 1;
    return m_nCategory;
}

dGeomID CPhysBody::GetPlacedGeom(int i) const
{
    // An index out of range answers null.
    return i >= 0 && i < GetGeomCount() ? m_aPlacedGeoms[static_cast<size_t>(i)] : nullptr;
}

dGeomID CPhysBody::GetInnerGeom(int i) const
{
    return i >= 0 && i < GetGeomCount() ? m_aInnerGeoms[static_cast<size_t>(i)] : nullptr;
}

// --- Queries ------------------------------------------------------------------

void CPhysBody::GetPosition(CVector3* pPosition) const
{
    // Without geometry the output is left untouched, not zeroed.
    if (!pPosition || !HasGeometry()) return;
    *pPosition = ToVector(dBodyGetPosition(m_body));
}

void CPhysBody::GetRotation(CMatrix* pRotation) const
{
    if (!pRotation) return;
    *pRotation = HasGeometry() ? ToMatrix(dBodyGetRotation(m_body)) : CMatrix::Identity();
}

float CPhysBody::GetAngleZ() const
{
    if (!HasGeometry()) return 0.0f;
    // The turned y axis is the rotation's second column.
    const dReal* r = dBodyGetRotation(m_body);
    // r[1] and r[5] are the x and y of that column in the row-padded layout.
    return TurnOfYAxis(static_cast<float>(r[1]), static_cast<float>(r[5]));
}

void CPhysBody::GetLinearVelocity(CVector3* pVelocity) const
{
    if (!pVelocity || !HasGeometry()) return;
    *pVelocity = ToVector(dBodyGetLinearVel(m_body));
}

float CPhysBody::GetAngularVelocityZ() const
{
    return HasGeometry() ? static_cast<float>(dBodyGetAngularVel(m_body)[2]) : 0.0f;
}

void CPhysBody::GetMass(CPhysMass* pMass) const
{
    if (!pMass) return;
    // The mass also reads as default when SetBodyMass refused the volumes, even though the library
    // body then has its own default mass.
    if (!HasGeometry() || !m_bMassSet) {
        *pMass = CPhysMass();
        return;
    }
    dMass mass;
    dBodyGetMass(m_body, &mass);
    *pMass = ToMass(mass);
}

dBodyID CPhysBody::GetAttachBody() const
{
    // A static attachable body offers its body even though that body is disabled.
    if (!m_bStatic || m_bAttachable) return m_body;
    return nullptr;
}

// --- Moves and pushes -------------------------------------------------------------

void CPhysBody::SetPosition(const CVector3& vPosition)
{
    if (!CanMove() || !IsUsable(vPosition)) return;
    dBodySetPosition(m_body, vPosition.x, vPosition.y, 0.0);
}

void CPhysBody::SetAngleZ(float fTurn)
{
    if (!CanMove() || !std::isfinite(fTurn)) return;
    dMatrix3 rotation;
    dRFromAxisAndAngle(rotation, 0.0, 0.0, 1.0, fTurn);
    dBodySetRotation(m_body, rotation);
}

void CPhysBody::SetLinearVelocity(const CVector3& vVelocity)
{
    if (!CanMove() || !IsFinite(vVelocity)) return;
    // Unlike forces, the velocity's z part is passed on. The world holds bodies in the plane after
    // each step.
    dBodySetLinearVel(m_body, vVelocity.x, vVelocity.y, vVelocity.z);
}

void CPhysBody::SetAngularVelocityZ(float fSpeed)
{
    if (!CanMove() || !std::isfinite(fSpeed)) return;
    // Spin is set only about z, keeping the body planar.
    dBodySetAngularVel(m_body, 0.0, 0.0, fSpeed);
}

void CPhysBody::SetGravityMode(int bPulled)
{
    // This needs only a library body, so it also works on static bodies and bodies without
    // geometry.
    if (m_body) dBodySetGravityMode(m_body, bPulled ? 1 : 0);
}

void CPhysBody::AddForce(const CVector3& vForce)
{
    if (!CanMove() || !IsFinite(vForce)) return;
    // The force's z part is dropped, keeping the push in the plane.
    dBodyAddForce(m_body, vForce.x, vForce.y, 0.0);
}

void CPhysBody::AddForceAtPosition(const CVector3& vForce, const CVector3& vPoint)
{
    if (!CanMove() || !IsFinite(vForce) || !IsUsable(vPoint)) return;
    dBodyAddForceAtPos(m_body, vForce.x, vForce.y, 0.0, vPoint.x, vPoint.y, 0.0);
}

void CPhysBody::EnableGeoms(int bEnable)
{
    // Disabled geometries stay in the space and in both lists, so enabling them again needs no
    // rebuild.
    for (dGeomID placed : m_aPlacedGeoms) {
        if (bEnable)
            dGeomEnable(placed);
        else
            dGeomDisable(placed);
    }
}

// --- World joint ------------------------------------------------------------------

int CPhysBody::SetWorldJoint(int bJoin, const CVector3* pAnchor)
{
    // Even removing the joint is refused while the collision pass runs.
    if (CPhysWorld::IsCollisionRunning()) return 0;
    if (!bJoin) {
        // Removal answers 1 even when no joint or body exists.
        DestroyWorldJoint();
        return 1;
    }
    if (!m_body || !m_world || (pAnchor && !IsUsable(*pAnchor))) return 0;
    // The old joint goes before a new one is made, so at most one exists.
    DestroyWorldJoint();
    if (pAnchor) {
        // A pivot: turns about z by at most a hundredth of a radian either way.
        m_worldJoint = dJointCreateHinge(m_world, nullptr);
        // Attaching to null as the second body joins the body to the static world.
        dJointAttach(m_worldJoint, m_body, nullptr);
        dJointSetHingeAnchor(m_worldJoint, pAnchor->x, pAnchor->y, pAnchor->z);
        dJointSetHingeAxis(m_worldJoint, 0.0, 0.0, 1.0);
        // The stops of ±0.01 radians let the pivot turn only slightly.
        dJointSetHingeParam(m_worldJoint, dParamLoStop, -0.01);
        dJointSetHingeParam(m_worldJoint, dParamHiStop, 0.01);
    } else {
        m_worldJoint = dJointCreateFixed(m_world, nullptr);
        dJointAttach(m_worldJoint, m_body, nullptr);
        // The body is fixed at the pose it has now.
        dJointSetFixed(m_worldJoint);
    }
    return 1;
}

// --- Debug drawing -----------------------------------------------------------------

int CPhysBody::DrawDebug(CRenderDevice* pDevice, uint32_t nColor) const
{
    if (!pDevice) return 0;
    int bOk = 1;
    for (size_t i = 0; i < m_aPlacedGeoms.size(); ++i) {
        // The inner geometry sits at its offset inside its placed transform.
        const dReal* pPlacedPos = dGeomGetPosition(m_aPlacedGeoms[i]);
        const dReal* pPlacedRot = dGeomGetRotation(m_aPlacedGeoms[i]);
        dGeomID inner = m_aInnerGeoms[i];
        dVector3 vCentre;
        // The world centre is the transform position plus the transform rotation applied to the
        // inner offset.
        dMultiply0_331(vCentre, pPlacedRot, dGeomGetPosition(inner));
        for (int k = 0; k < 3; ++k) vCentre[k] += pPlacedPos[k];
        // Anything that is not a sphere is drawn as a box, since only spheres and boxes are
        // placed.
        if (dGeomGetClass(inner) == dSphereClass) {
            bOk &= pDevice->DrawWireSphere(ToVector(vCentre), static_cast<float>(dGeomSphereGetRadius(inner)),
                                           nColor, CPhysWorld::kDebugSphereSegments);
        } else {
            dMatrix3 axes;
            dMultiply0_333(axes, pPlacedRot, dGeomGetRotation(inner));
            dVector3 vLengths;
            dGeomBoxGetLengths(inner, vLengths);
            CVector3 aAxis[3];
            // Column a of the combined row-padded rotation is box axis a.
            for (int a = 0; a < 3; ++a)
                aAxis[a] = CVector3(static_cast<float>(axes[a]), static_cast<float>(axes[4 + a]),
                                    static_cast<float>(axes[8 + a]));
            bOk &= pDevice->DrawWireBox(
                ToVector(vCentre), static_cast<float>(vLengths[0] / 2), static_cast<float>(vLengths[1] / 2),
                static_cast<float>(vLengths[2] / 2), aAxis[0], aAxis[1], aAxis[2], nColor);
        }
    }
    // This is 1 only when every draw call succeeded. A body without geometry answers 1.
    return bOk;
}

#pragma once
// One body of the physics bridge: the moving (or static) thing an element
// becomes while a run is prepared or running. Its collision shape is built
// from the collision volumes of the element's model: one sphere or box per
// volume, each wrapped in a placed geometry that is a member of the world's
// collision space. The simulation is planar: bodies live in z = 0 and turn
// only about z (the world holds them there after every step).
//
// A static body never moves: its library body is disabled and its
// geometries carry no body (they stay where they were put, in world
// coordinates). A static body that is "attachable" still offers its library
// body to joints.
//
// Queries and pushes on a body without geometry do nothing (reads leave their
// output unchanged, the mass reads zero); pushes and moves on static bodies do
// nothing. Non-finite or absurdly large numbers are refused before they reach
// the library.
#include <cstdint>
#include <vector>

#include <ode/common.h>

#include "core/CMatrix.h"
#include "core/CVector3.h"
#include "scene/CPhysContact.h"
#include "scene/CPhysVolumes.h"

class CPhysWorld;
class CRenderDevice;
class M3DOMNode;

class CPhysBody {
public:
    CPhysBody();
    // Releases the owner, then destroys the world joint, the geometries and
    // the library body.
    virtual ~CPhysBody();
    CPhysBody(const CPhysBody&) = delete;
    CPhysBody& operator=(const CPhysBody&) = delete;

    // Stores the volumes (a copy), the owner, the static flag and the
    // transform (the element object's world matrix), creates the library body
    // in the world and builds geometry and mass in the space. Category -1
    // means 1 for a dynamic body, 0 for a static one. Answers 1; 0 when the
    // body was already initialised or the world or space is missing.
    int Init(const CPhysVolumes& volumes, M3DOMNode* pOwner, int bStatic, const CMatrix& transform,
             dWorldID world, dSpaceID space, int nCategory);
    // Rebuilds with a new static flag (and transform when given); the world
    // refreshes its dynamic flag. 0 (nothing done) while the collision pass runs.
    int Rebuild(int bStatic, const CMatrix* pTransform);
    // Density of every volume; rebuilds. 0 (nothing done) while the collision
    // pass runs or for a non-finite density.
    int SetDensity(float fDensity);

    // Body position; unchanged without geometry.
    void GetPosition(CVector3* pPosition) const;
    // The body's rotation as an engine matrix; identity without geometry.
    void GetRotation(CMatrix* pRotation) const;
    // The turn about z (radians, counter-clockwise from +x towards +y); 0
    // without geometry.
    float GetAngleZ() const;
    // Moves the body to (x, y, 0).
    void SetPosition(const CVector3& vPosition);
    // Turns the body to fTurn about z (radians, as GetAngleZ answers).
    void SetAngleZ(float fTurn);
    void SetLinearVelocity(const CVector3& vVelocity);
    void GetLinearVelocity(CVector3* pVelocity) const;
    // The angular velocity about z (the only turn a planar body has).
    void SetAngularVelocityZ(float fSpeed);
    float GetAngularVelocityZ() const;
    // Whether the world's gravity pulls the body (1, the default) or not (0).
    void SetGravityMode(int bPulled);
    // Adds (x, y, 0) at the centre of mass.
    void AddForce(const CVector3& vForce);
    // Adds (fx, fy, 0) at (px, py, 0).
    void AddForceAtPosition(const CVector3& vForce, const CVector3& vPoint);
    // The body's mass; zeroed without geometry or when the volumes weigh nothing.
    void GetMass(CPhysMass* pMass) const;
    // Takes part in collision (1) or not (0).
    void EnableGeoms(int bEnable);
    // The library body for joints: the body when dynamic, or when static and
    // attachable; else null (the static world).
    dBodyID GetAttachBody() const;

    // bJoin 0: destroys the world joint. bJoin 1 with an anchor: a pivot
    // about z at the anchor that turns at most 0.01 radians either way; without
    // an anchor: a fixed joint at the present pose. A new joint replaces an
    // existing one. Answers 1; 0 when refused (collision pass running, no
    // library body, non-finite anchor).
    int SetWorldJoint(int bJoin, const CVector3* pAnchor);
    dJointID GetWorldJoint() const { return m_worldJoint; }

    // Wire outlines of the collision volumes where they are now, in world
    // coordinates (the caller sets the world transform).
    int DrawDebug(CRenderDevice* pDevice, uint32_t nColor) const;

    // --- Accessors -----------------------------------------------------------

    // Contact bounce and friction when this body is the first of a pair.
    void SetBounce(float f) { m_fBounce = Finite(f); }
    float GetBounce() const { return m_fBounce; }
    void SetFriction(float f) { m_fFriction = Finite(f); }
    float GetFriction() const { return m_fFriction; }
    // Surface motion along the first friction direction when this body is the
    // second of a pair (conveyor belts).
    void SetSurfaceSpeed(float f) { m_fSurfaceSpeed = Finite(f); }
    float GetSurfaceSpeed() const { return m_fSurfaceSpeed; }
    // Linear drag k (force -k v after each step) and turning drag.
    void SetDamping(float f) { m_fDamping = Finite(f); }
    float GetDamping() const { return m_fDamping; }
    void SetAngularDamping(float f) { m_fAngularDamping = Finite(f); }
    float GetAngularDamping() const { return m_fAngularDamping; }
    void SetForceFieldMask(int nMask) { m_nForceFieldMask = nMask; }
    int GetForceFieldMask() const { return m_nForceFieldMask; }
    // Mask AND value.
    int TestMask(int nValue) const { return m_nForceFieldMask & nValue; }
    void SetAttachable(int bAttachable) { m_bAttachable = bAttachable; }
    int IsAttachable() const { return m_bAttachable; }
    void SetWorld(CPhysWorld* pWorld) { m_pWorld = pWorld; }
    CPhysWorld* GetWorld() const { return m_pWorld; }
    int IsStatic() const { return m_bStatic; }
    float GetDensity() const { return m_fDensity; }
    M3DOMNode* GetOwner() const { return m_pOwner; }
    // Called by an owner that goes away while the body may live on (a removal
    // asked for during the collision pass waits until after it).
    void ClearOwner() { m_pOwner = nullptr; }
    // Unlinks body and owner both ways: the owner's body pointer (when it is
    // this body) and the body's owner. Called when the body leaves the run
    // (retired or deleted).
    void ReleaseOwner();
    int GetGeomCount() const { return static_cast<int>(m_aPlacedGeoms.size()); }
    // The category given at creation (-1 stays -1) and the one in effect.
    int GetCategory() const { return m_nCategory; }
    int GetEffectiveCategory() const;
    const CPhysVolumes& GetVolumes() const { return m_volumes; }
    dBodyID GetODEBody() const { return m_body; }
    // Placed geometry i (a member of the space) and the sphere or box it holds.
    dGeomID GetPlacedGeom(int i) const;
    dGeomID GetInnerGeom(int i) const;
    // Destroys the geometries and the library body (the world retires the
    // wrapper); the wrapper stays valid and answers as a body without geometry.
    void DestroyODE();

private:
    static float Finite(float f);
    void BuildGeometry();
    void DestroyGeometry();
    void DestroyWorldJoint();
    // Adds one sphere / box; answers 0 when the volume's numbers are unusable.
    int AddSphereGeom(const CModelSphere& sphere, const CVector3& vOrigin, float fTurn, double* pMass,
                      double aInertia[3]);
    int AddBoxGeom(const COrientedBox& box, const CVector3& vOrigin, float fTurn, double* pMass,
                   double aInertia[3]);
    void PlaceGeom(dGeomID inner);
    void SetBodyMass(double dTotal, const double aInertia[3]);
    int HasGeometry() const { return m_body && !m_aPlacedGeoms.empty(); }
    int CanMove() const { return HasGeometry() && !m_bStatic; }

    CPhysVolumes m_volumes;
    M3DOMNode* m_pOwner = nullptr;
    int m_bStatic = 0;
    CMatrix m_transform = CMatrix::Identity();
    dWorldID m_world = nullptr;
    dSpaceID m_space = nullptr;
    float m_fDensity = 1.0f;
    dBodyID m_body = nullptr;
    std::vector<dGeomID> m_aInnerGeoms;  // one sphere or box per usable volume
    std::vector<dGeomID> m_aPlacedGeoms; // the transforms holding them; members of the space
    int m_bMassSet = 0;
    float m_fBounce = 0.0f;
    float m_fFriction = 0.0f;
    float m_fDamping = 0.0f;
    float m_fAngularDamping = 0.0f;
    float m_fSurfaceSpeed = 0.0f;
    int m_nCategory = -1;
    CPhysWorld* m_pWorld = nullptr;
    int m_nForceFieldMask = 0;
    dJointID m_worldJoint = nullptr;
    int m_bAttachable = 0;
};

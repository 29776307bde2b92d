#pragma once
// The physics bridge's world: the only place where the game steps the
// rigid-body library. It owns the library world with one hash space, the
// contact joints of one step, the hinges it made, the bodies of the run and
// the force fields. The simulation is planar: after every step each moving
// body is put back into z = 0 and keeps only its turn about z.
//
// One world exists at a time: creating it initialises the library (with the
// per-thread data of the calling thread) and destroying it closes the
// library. The library's warnings are discarded; every number that reaches it
// from the game is checked first, so that none of its argument checks (which
// end the program) can be reached from data.
//
// Nothing may create or destroy bodies, geometry or joints while the
// collision pass of a step runs (the game's contact callback runs inside it):
// such calls are refused, except RemoveBody, which is carried out right after
// the pass.
#include <cstdint>
#include <memory>
#include <vector>

#include <ode/common.h>

#include "core/CVector3.h"
#include "scene/CPhysContact.h"
#include "scene/CPhysVolumes.h"

class CLightCone;
class CLogFile;
class CMatrix;
class CPhysBody;
class CPhysChain;
class CRenderDevice;
class M3DOMNode;

// A push applied before every step to the bodies inside a light cone whose
// force-field mask shares a bit with the body mask.
struct CPhysForceField {
    CLightCone* pCone = nullptr; // not owned
    float fStrength = 0.0f;
    int nBodyMask = 0;
};

class CPhysWorld {
public:
    static constexpr float kDefaultGravity = -9.81f;
    static constexpr int kQuickStepIterations = 20;
    // The world's constraint force mixing: the value the game was tuned with
    // in single precision.
    static constexpr double kWorldCFM = 1.0e-5;
    // Where the library's random numbers start for every new world.
    static constexpr unsigned long kRandomSeed = 0;
    static constexpr uint32_t kDebugColor = 0xff7f7fffu;
    static constexpr int kDebugSphereSegments = 16;

    CPhysWorld();
    // Destroys the joint groups, every body (live and retired), releases the
    // chains still built in it, destroys space and world and closes the library.
    virtual ~CPhysWorld();
    CPhysWorld(const CPhysWorld&) = delete;
    CPhysWorld& operator=(const CPhysWorld&) = delete;

    // Where refusals are logged (may be null).
    void SetLog(CLogFile* pLog) { m_pLog = pLog; }

    // A new body built from the volumes and placed by the transform, owned by
    // the world. Category -1: 1 for a dynamic body, 0 for a static one. Null
    // while the collision pass runs.
    CPhysBody* AddBody(const CPhysVolumes& volumes, M3DOMNode* pOwner, int bStatic, const CMatrix& transform,
                       int nCategory, int nForceFieldMask);
    // Destroys a live body's geometry and library body and retires the
    // wrapper (it stays valid until Clear or the world's end). Nothing for a
    // body that is not live. During the collision pass the removal is carried
    // out right after the pass.
    void RemoveBody(CPhysBody* pBody);
    // Deletes every body (live and retired), empties the hinge group, clears
    // the dynamic flag, forgets the force fields and starts the library's
    // random numbers afresh. Refused while the collision pass runs.
    void Clear();
    // Dynamic flag = 1 when any live body is not static.
    void UpdateDynamicFlag();
    int IsDynamic() const { return m_bDynamic; }

    // One step of fTimeStep seconds: force fields, collision pass (contact
    // callback), the library's iterative stepper, then the plane projection
    // and the drag forces for the next step. Nothing for a step that is not a
    // positive finite number, without dynamic bodies, or inside a step.
    void Step(float fTimeStep);

    // Gravity (0, g, 0); a non-finite value is refused.
    void SetGravity(float fGravity);
    float GetGravity() const { return m_fGravity; }
    // Where the gravity lives, for what follows it (a cloth flag).
    const float* GetGravityValue() const { return &m_fGravity; }
    void SetContactCallback(PhysContactCallback pfnCallback) { m_pfnContactCallback = pfnCallback; }
    PhysContactCallback GetContactCallback() const { return m_pfnContactCallback; }

    // Force fields shaped by light cones (the cones are not owned).
    void AddForceField(CLightCone* pCone, float fStrength, int nBodyMask);
    // Forgets every field of that cone: whoever deletes a cone that shapes a
    // field unlinks it here first.
    void RemoveForceField(const CLightCone* pCone);
    // The first field of that cone gets the strength.
    void SetForceFieldStrength(const CLightCone* pCone, float fStrength);
    int GetForceFieldCount() const { return static_cast<int>(m_aForceFields.size()); }
    const CPhysForceField* GetForceField(int i) const;
    // Pushes every moving body away from the centre: strength x (1 - distance
    // / radius), clamped to 0..1, at the body's position; a body exactly at
    // the centre gets no push. Nothing for a radius that is not positive.
    void ApplyRadialForce(const CVector3& vCentre, float fStrength, float fRadius);

    // A hinge about z at the anchor between the attach bodies of A and B (a
    // null body, or one without attach body, is the static world), in the
    // world's hinge group; the motor's maximum force, and the stops when
    // bStops is set (swapped when given the wrong way round). Null when both
    // ends are the same library body (also both the static world), for a
    // non-finite anchor, or while the collision pass runs.
    dJointID CreateHinge(CPhysBody* pBodyA, CPhysBody* pBodyB, const CVector3& vAnchor, float fMaxForce,
                         int bStops, float fLowStop, float fHighStop);
    // The hinge motor's maximum force and target angular velocity. Nothing
    // for null or for a joint that is not a live hinge of this world.
    void SetHingeMotor(dJointID joint, float fMaxForce, float fVelocity);
    // The hinge angle; 0 for null or a joint that is not a live hinge of this world.
    float GetHingeAngle(dJointID joint) const;
    int GetHingeCount() const { return static_cast<int>(m_aHinges.size()); }

    // Wire spheres and boxes of every live body's volumes, then the outline
    // of every force field's cone; lighting off meanwhile, in world
    // coordinates (the world transform is restored).
    void DrawDebug(CRenderDevice* pDevice) const;

    // --- Access for the bridge's own parts and for tests ----------------------

    int GetBodyCount() const { return static_cast<int>(m_aBodies.size()); }
    CPhysBody* GetBody(int i) const;
    int GetRetiredCount() const { return static_cast<int>(m_aRetired.size()); }
    dWorldID GetODEWorld() const { return m_world; }
    dSpaceID GetODESpace() const { return m_space; }
    dJointGroupID GetContactGroup() const { return m_contactGroup; }
    dJointGroupID GetJointGroup() const { return m_jointGroup; }
    // Writes a line to the log (when one is set).
    void LogLine(const char* pszFormat, ...) const;

    // Chains register themselves while built, so that a world that goes
    // first can release their library objects.
    void AttachChain(CPhysChain* pChain);
    void DetachChain(CPhysChain* pChain);

    // 1 while the collision pass of a step runs (the contact callback is
    // called from inside it); creating or destroying library objects is
    // refused meanwhile.
    static int IsCollisionRunning() { return s_bInCollision; }

private:
    void ApplyForceFields();
    void HoldInPlane(float fTimeStep);
    void RunPendingRemovals();
    void RemoveLiveBody(CPhysBody* pBody);
    int IsLiveHinge(dJointID joint) const;

    dWorldID m_world = nullptr;
    dSpaceID m_space = nullptr;
    dJointGroupID m_contactGroup = nullptr;
    dJointGroupID m_jointGroup = nullptr;
    std::vector<std::unique_ptr<CPhysBody>> m_aBodies;
    std::vector<std::unique_ptr<CPhysBody>> m_aRetired;
    std::vector<CPhysBody*> m_aPendingRemovals;
    std::vector<dJointID> m_aHinges;
    std::vector<CPhysChain*> m_aChains;
    int m_bDynamic = 0;
    int m_bStepping = 0;
    PhysContactCallback m_pfnContactCallback = nullptr;
    std::vector<CPhysForceField> m_aForceFields;
    float m_fGravity = kDefaultGravity;
    CLogFile* m_pLog = nullptr;

    static int s_bInCollision;
    static int s_nLiveWorlds;
};

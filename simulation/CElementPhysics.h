#pragma once
// The physics of the placed elements during a run: the build at the start
// (bodies, materials, hinges and force fields per kind, through the rules of
// simulation/elements) and the pose sync after every physics step (poses
// copied back, pose-driven rules).
//
// Bodies. An element part's 3D objects carry a physics class (VALUE): 0 a
// static body, 1 a dynamic one, 4 a dynamic one of collision category 2;
// other classes and billboards get none. Each node gets one body per class
// that its own objects carry, its objects' collision volumes joined in the
// frame of the first of them, so that a part never falls apart into bodies
// that the pose copy does not follow; the node keeps the last body made. A
// free element (a ball, a crate) is exactly one body: its own objects joined
// into one, its sub-parts riding along without bodies.
//
// Pose copy: the body's x, y and turn about z become the node's position and
// rotation z (z kept), less the offsets the node had from its body when the
// body was made, so that an object placed off the node's origin does not
// shift the node; the node's position and rotation become absolute from then
// on (the body rules them). A node without a body (or whose body lost its
// geometry) is left as it is.
#include <unordered_map>
#include <vector>

#include <ode/common.h>

#include "core/CVector3.h"

class C3DObject;
class CConnection;
class CFuse;
class CPhysBody;
class CPhysWorld;
class CTIMLevel;
class M3DOMNode;
struct C3DObjectTag;

class CElementPhysics {
public:
    explicit CElementPhysics(CTIMLevel& level) : m_level(level) {}
    CElementPhysics(const CElementPhysics&) = delete;
    CElementPhysics& operator=(const CElementPhysics&) = delete;

    // Refreshes the scene's transforms and builds every placed element by its
    // kind's rules. Kinds without a build get no body.
    void CreateElementPhysics();
    // Once after every physics step while the level runs.
    void SyncElements();
    // Forgets what the last build recorded (the world was cleared).
    void Forget() { m_poses.clear(); }
    // Every rope whose two ends lie on bodies gets its physics chain.
    // Answers the number of chains built.
    int CreateRopeChains();

    // Cutting along a segment (scissors, crossbow bolt). A fuse gets one
    // burnt gap at the first cord sample near the segment where no gap is
    // yet, and its goal is reached; answers the fuses cut.
    int CutFusesAlong(const CVector3& vFrom, const CVector3& vTo);
    // Every active rope and power cable whose path the segment touches is
    // cut: a rope leaves the connection list, a cable is marked cut on both
    // tags, goes inactive, carries nothing, and is cut by the level (with its
    // plugs). Answers the connections cut.
    int CutConnectionsAlong(const CVector3& vFrom, const CVector3& vTo);
    // The body that carries a tag: that of the tag's node or of the nearest
    // node above it within the element; null when none has one.
    static CPhysBody* BodyOfTag(const C3DObjectTag* pTag);

    // Bodies for the node's objects (its children's first, recursively,
    // unless bOwnOnly); appends each body made to pMade. Answers the node's
    // last body, or null.
    CPhysBody* CreateBodies(M3DOMNode* pNode, int bOwnOnly, std::vector<CPhysBody*>* pMade = nullptr);
    // One body from all of the node's own body objects (its sub-parts get
    // none); static only when none of them is dynamic. Null without any.
    CPhysBody* CreateFreeBody(M3DOMNode* pNode);
    // A body from one object of the node, kept by the node. Null when the
    // object has no model with collision volumes.
    CPhysBody* CreateObjectBody(M3DOMNode* pNode, C3DObject* pObject, int bStatic, int nForceFieldMask = 0);

    // Pose copy of a node from its body; 1 when copied.
    int PoseCopy(M3DOMNode* pNode);

    // Bounce, friction and density (the density rebuilds the geometry).
    static void SetMaterial(CPhysBody* pBody, float fBounce, float fFriction, float fDensity);
    static void SetMaterial(const std::vector<CPhysBody*>& aBodies, float fBounce, float fFriction,
                            float fDensity);
    static void SetForceFieldMask(const std::vector<CPhysBody*>& aBodies, int nMask);
    // Rebuilds the node's body dynamic or static at its place; nothing without a body.
    static void SetDynamic(M3DOMNode* pNode, int bDynamic);
    // A hinge about z between two bodies (null: the static world) at the
    // anchor; null without a world.
    dJointID CreateHinge(CPhysBody* pA, CPhysBody* pB, const CVector3& vAnchor, float fMaxForce, int bStops,
                         float fLowStop = 0.0f, float fHighStop = 0.0f);

    CPhysWorld* World() const;

private:
    struct SPoseOffset {
        CVector3 vOffset; // body position - node position at the build
        float fTurn = 0.0f; // body turn - node rotation z at the build
    };
    CPhysBody* AddBody(M3DOMNode* pNode, const std::vector<C3DObject*>& aObjects, int bStatic, int nCategory);
    void RecordPose(CPhysBody* pBody, const M3DOMNode* pNode);
    static int BodyClass(const C3DObject* pObject);
    int CutFuseAlong(CFuse* pFuse, const std::vector<CVector3>& aSegment);
    void CutCable(CConnection* pCable);

    CTIMLevel& m_level;
    std::unordered_map<const CPhysBody*, SPoseOffset> m_poses;
};

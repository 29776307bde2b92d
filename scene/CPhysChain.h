#pragma once
// A rope of the physics bridge: a chain of small bodies joined by ball
// joints, hung between two anchors that may sit on element bodies or on the
// static world. The links have mass but no geometry, so they never collide.
// The rope is drawn from the chain's curve: a spline through the links,
// sampled into a polyline.
//
// The chain registers with its world while built, so that whichever of the
// two goes first releases the chain's library objects while the library
// world still exists.
#include <cstdint>
#include <vector>

#include <ode/common.h>

#include "core/CVector3.h"
#include "graphics/CSpline.h"

class CPhysBody;
class CPhysWorld;
class CPolyline;
class CRenderDevice;

class CPhysChain {
public:
    // Links are boxes of this density and size (they only carry mass).
    static constexpr double kLinkDensity = 0.25;
    static constexpr double kLinkSizeX = 0.25, kLinkSizeY = 0.25, kLinkSizeZ = 0.1;
    // Samples per curve segment.
    static constexpr int kCurveSamples = 8;
    // Most joints between neighbours a chain may have.
    static constexpr int kMaxJoints = 1024;

    CPhysChain();
    virtual ~CPhysChain();
    CPhysChain(const CPhysChain&) = delete;
    CPhysChain& operator=(const CPhysChain&) = delete;

    // Builds n + 1 links evenly along the line from the start anchor to the
    // end anchor (all at the start anchor when the two coincide), a ball
    // joint from the start body's attach body (or the static world) to the
    // first link at the start anchor, one between each pair of neighbours, and
    // one from the last link to the end body's attach body (or the static
    // world) at the end anchor. A chain built before is released first.
    // Answers 1; 0 (nothing built) without a world, for n outside
    // 0..kMaxJoints, unusable anchors, or while the collision pass runs.
    int Create(CPhysWorld* pWorld, const CVector3& vStart, const CVector3& vEnd, CPhysBody* pStartBody,
               CPhysBody* pEndBody, int n);
    // Fills the polyline with the rope's curve at height fZ: the start anchor
    // (when the chain has a start body), every link's position, the end anchor
    // (when it has an end body), joined by a spline with tangents from the
    // neighbours, 8 samples per segment. 0 without a polyline.
    int BuildCurve(CPolyline* pPolyline, const CVector3& vStart, const CVector3& vEnd, float fZ);
    // Destroys the links and joints and leaves the world.
    void Release();

    // Small wire spheres at the links.
    int DrawDebug(CRenderDevice* pDevice, uint32_t nColor) const;

    int GetLinkCount() const { return static_cast<int>(m_aLinks.size()); }
    // Link i's position; 0 (output unchanged) out of range.
    int GetLinkPosition(int i, CVector3* pPosition) const;
    dBodyID GetLink(int i) const;
    // Joint slot i: 0 start, 1..n between neighbours, n + 1 end.
    int GetJointCount() const { return static_cast<int>(m_aJoints.size()); }
    dJointID GetJoint(int i) const;
    const CVector3& GetStartAnchor() const { return m_vStart; }
    const CVector3& GetEndAnchor() const { return m_vEnd; }
    // The end bodies given at creation. They are never dereferenced after
    // Create (the world may delete them first); they only tell whether the
    // rope's ends hang on elements.
    CPhysBody* GetStartBody() const { return m_pStartBody; }
    CPhysBody* GetEndBody() const { return m_pEndBody; }
    CSpline& GetCurve() { return m_curve; }
    CPhysWorld* GetWorld() const { return m_pWorld; }

private:
    dBodyID CreateLink(const CVector3& vPosition);
    dJointID CreateBallJoint(dBodyID bodyA, dBodyID bodyB, const CVector3& vAnchor);

    std::vector<dBodyID> m_aLinks;
    std::vector<dJointID> m_aJoints;
    dJointGroupID m_group = nullptr;
    CVector3 m_vStart;
    CVector3 m_vEnd;
    CPhysBody* m_pStartBody = nullptr;
    CPhysBody* m_pEndBody = nullptr;
    CSpline m_curve;
    CPhysWorld* m_pWorld = nullptr;
};

/*
 * Builds and tears down a rope of library bodies. Create lays n + 1 mass-only links along the
 * anchor line and joins them with ball joints made in one joint group. Release destroys that
 * group, the links and the world's registration, and the destructor calls it. BuildCurve and
 * DrawDebug read the link positions the world's steps have moved.
 */
#include "scene/CPhysChain.h"

#include <ode/ode.h>

#include "graphics/CPolyline.h"
#include "graphics/CRenderDevice.h"
#include "scene/CPhysBody.h"
#include "scene/CPhysConvert.h"
#include "scene/CPhysWorld.h"

using namespace physconvert;

namespace {

constexpr float kDebugLinkRadius = 0.05f;
constexpr int kDebugLinkSegments = 8;

} // namespace

CPhysChain::CPhysChain() = default;

CPhysChain::~CPhysChain()
{
    Release();
}

int CPhysChain::Create(CPhysWorld* pWorld, const CVector3& vStart, const CVector3& vEnd, CPhysBody* pStartBody,
                       CPhysBody* pEndBody, int n)
{
    // The checks come before Release, so a refused call leaves any chain built earlier intact.
    if (!pWorld || CPhysWorld::IsCollisionRunning()) return 0;
    if (n < 0 || n > kMaxJoints || !IsUsable(vStart) || !IsUsable(vEnd)) {
        pWorld->LogLine("CPhysChain::Create - refused: %d joints, or anchors not usable\n", n);
        return 0;
    }
    // Release runs before m_pWorld is replaced, so the old links, joints and registration go to
    // the world that made them.
    Release();
    m_pWorld = pWorld;
    pWorld->AttachChain(this);
    m_vStart = vStart;
    m_vEnd = vEnd;
    m_pStartBody = pStartBody;
    m_pEndBody = pEndBody;
    dBodyID startAttach = pStartBody ? pStartBody->GetAttachBody() : nullptr;
    dBodyID endAttach = pEndBody ? pEndBody->GetAttachBody() : nullptr;

    const CVector3 d = vEnd - vStart;
    const float fLength = d.Length();
    // Example: start (0,0,0), end (3,0,0) and n = 2 give length 3 and segment 1, so links sit at x
    // 0.5, 1.5 and 2.5, and the inner joints at x 1 and 2.
    const float fSegment = fLength / static_cast<float>(n + 1);
    // Coincident anchors give a zero direction rather than a division by zero, so every link is
    // placed at vStart.
    const CVector3 vDirection = fLength > 0.0f ? d / fLength : CVector3();

    for (int i = 0; i <= n; ++i)
        m_aLinks.push_back(CreateLink(vStart + vDirection * (fSegment / 2.0f + static_cast<float>(i) * fSegment)));

    // The group must exist before any CreateBallJoint call, since every joint is made in it, and
    // Release destroys them all at once.
    m_group = dJointGroupCreate(0);
    m_aJoints.assign(static_cast<size_t>(n) + 2, nullptr);
    m_aJoints[0] = CreateBallJoint(startAttach, m_aLinks[0], vStart);
    m_aJoints[static_cast<size_t>(n) + 1] = CreateBallJoint(m_aLinks[static_cast<size_t>(n)], endAttach, vEnd);
    for (int k = 1; k <= n; ++k)
        m_aJoints[static_cast<size_t>(k)] =
            CreateBallJoint(m_aLinks[static_cast<size_t>(k) - 1], m_aLinks[static_cast<size_t>(k)],
                            vStart + vDirection * (static_cast<float>(k) * fSegment));
    return 1;
}

dBodyID CPhysChain::CreateLink(const CVector3& vPosition)
{
    dBodyID link = dBodyCreate(m_pWorld->GetODEWorld());
    dBodySetPosition(link, vPosition.x, vPosition.y, vPosition.z);
    dMass mass;
    // dMassSetBox takes a density, so each link weighs 0.25 × 0.25 × 0.25 × 0.1 = 0.0015625.
    dMassSetBox(&mass, kLinkDensity, kLinkSizeX, kLinkSizeY, kLinkSizeZ);
    dBodySetMass(link, &mass);
    return link;
}

dJointID CPhysChain::CreateBallJoint(dBodyID bodyA, dBodyID bodyB, const CVector3& vAnchor)
{
    // A joint between a body and itself is never made.
    if (bodyA == bodyB) return nullptr;
    dJointID joint = dJointCreateBall(m_pWorld->GetODEWorld(), m_group);
    dJointAttach(joint, bodyA, bodyB);
    dJointSetBallAnchor(joint, vAnchor.x, vAnchor.y, vAnchor.z);
    return joint;
}

void CPhysChain::Release()
{
    // The joints go before the links they join. The null checks let a second Release, or one on a
    // chain never built, do nothing beyond clearing.
    if (m_group) dJointGroupDestroy(m_group);
    m_group = nullptr;
    m_aJoints.clear();
    for (dBodyID link : m_aLinks) dBodyDestroy(link);
    m_aLinks.clear();
    if (m_pWorld) m_pWorld->DetachChain(this);
    m_pWorld = nullptr;
}

int CPhysChain::BuildCurve(CPolyline* pPolyline, const CVector3& vStart, const CVector3& vEnd, float fZ)
{
    if (!pPolyline) return 0;
    // Points go in with zero tangents, which ComputeTangents then replaces from their neighbours.
    const CVector3 vZero;
    m_curve.Clear();
    // Anchor points are added only for ends on element bodies, so a rope hung from the static
    // world ends at its outer links. Every point takes fZ in place of its own z.
    if (m_pStartBody) m_curve.AddPoint(CVector3(vStart.x, vStart.y, fZ), vZero, vZero);
    for (dBodyID link : m_aLinks) {
        const dReal* p = dBodyGetPosition(link);
        m_curve.AddPoint(CVector3(static_cast<float>(p[0]), static_cast<float>(p[1]), fZ), vZero, vZero);
    }
    if (m_pEndBody) m_curve.AddPoint(CVector3(vEnd.x, vEnd.y, fZ), vZero, vZero);
    m_curve.ComputeTangents();
    m_curve.ToPolyline(pPolyline, kCurveSamples);
    return 1;
}

int CPhysChain::GetLinkPosition(int i, CVector3* pPosition) const
{
    if (!pPosition || i < 0 || i >= GetLinkCount()) return 0;
    *pPosition = ToVector(dBodyGetPosition(m_aLinks[static_cast<size_t>(i)]));
    return 1;
}

dBodyID CPhysChain::GetLink(int i) const
{
    return i >= 0 && i < GetLinkCount() ? m_aLinks[static_cast<size_t>(i)] : nullptr;
}

dJointID CPhysChain::GetJoint(int i) const
{
    return i >= 0 && i < GetJointCount() ? m_aJoints[static_cast<size_t>(i)] : nullptr;
}

int CPhysChain::DrawDebug(CRenderDevice* pDevice, uint32_t nColor) const
{
    if (!pDevice) return 0;
    int bOk = 1;
    // The results are combined with a bitwise and, so a zero from any sphere draw makes the answer
    // 0. A chain without links answers 1.
    for (dBodyID link : m_aLinks)
        bOk &= pDevice->DrawWireSphere(ToVector(dBodyGetPosition(link)), kDebugLinkRadius, nColor,
                                       kDebugLinkSegments);
    return bOk;
}

/*
 * Simulates a hanging grid of cloth particles. Init builds the particle array and each particle's
 * neighbour index lists. Step then makes its passes over that array in order: forces, a midpoint
 * move into vNewPosition, spring corrections on those new positions, and last the velocities and
 * positions taken from the corrected move. Step never moves a pinned particle; only MoveTo does.
 */
#include "simulation/CCloth.h"

#include <cmath>

#include "graphics/CRenderDevice.h"

namespace {

// Smallest distance with a direction to push along.
constexpr float kMinDistance = 1e-7f;

} // namespace

CCloth::CCloth(const float* pGravity) : m_pGravity(pGravity) {}

CCloth::~CCloth() = default;

CClothParticle* CCloth::GetParticle(int k) { return k >= 0 && k < m_nCount ? &m_pParticles[k] : nullptr; }

const CClothParticle* CCloth::GetParticle(int k) const
{
    return k >= 0 && k < m_nCount ? &m_pParticles[k] : nullptr;
}

int CCloth::Init(const CVector3& vOrigin, int nColumns, int nRows, float fSpacing)
{
    m_pParticles.reset();
    m_nCount = m_nColumns = m_nRows = 0;
    m_vOrigin = vOrigin;
    // Dividing instead of multiplying keeps the product from overflowing: 64 x 64 = 4096 passes,
    // while 65 columns by 64 rows fails because 65 > 4096 / 64. A refused size leaves an empty
    // cloth.
    if (nColumns < 1 || nRows < 1 || nColumns > kMaxParticles / nRows) return 0;
    m_nColumns = nColumns;
    m_nRows = nRows;
    m_fSpacing = fSpacing;
    m_fShearLength = std::sqrt(2.0f * fSpacing * fSpacing);
    m_fBendLength = 2.0f * fSpacing;
    m_nCount = nColumns * nRows;
    // The trailing () zeroes every record, so neighbour counts, velocities and forces all start at
    // 0.
    m_pParticles.reset(new CClothParticle[static_cast<size_t>(m_nCount)]());
    for (int r = 0; r < nRows; ++r) {
        for (int s = 0; s < nColumns; ++s) {
            const int k = nColumns * r + s;
            CClothParticle& p = m_pParticles[k];
            // The pole column stays at z 0, and the other particles step back by index: k = 5
            // gives -0.05.
            const float z = s == 0 ? 0.0f : kDepthStep * static_cast<float>(k);
            p.vPosition =
                CVector3(vOrigin.x + fSpacing * s, vOrigin.y + fSpacing * r - fSpacing * (nRows - 1), z);
            p.vNewPosition = p.vPosition;
            p.fMass = kMass;
            p.fInverseMass = 1.0f / kMass;
            p.bPinned = s == 0;
            LinkNeighbours(s, r);
        }
    }
    return 1;
}

void CCloth::LinkNeighbours(int s, int r)
{
    CClothParticle& p = m_pParticles[m_nColumns * r + s];
    // Offsets that leave the grid are skipped, so edge and corner particles get fewer than four
    // neighbours in a family.
    auto add = [this](int* aList, int* pnCount, int ds, int dr, int s0, int r0) {
        const int sn = s0 + ds, rn = r0 + dr;
        if (sn >= 0 && sn < m_nColumns && rn >= 0 && rn < m_nRows) aList[(*pnCount)++] = m_nColumns * rn + sn;
    };
    const int kStructural[4][2] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}};
    const int kShear[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    const int kBend[4][2] = {{-2, 0}, {0, -2}, {2, 0}, {0, 2}};
    for (int i = 0; i < 4; ++i) {
        add(p.aStructural, &p.nStructural, kStructural[i][0], kStructural[i][1], s, r);
        add(p.aShear, &p.nShear, kShear[i][0], kShear[i][1], s, r);
        add(p.aBend, &p.nBend, kBend[i][0], kBend[i][1], s, r);
    }
}

void CCloth::Step(float fTimeStep)
{
    if (m_nCount == 0) return;
    GatherForces();
    Integrate(fTimeStep);
    ApplySprings();
    UpdateVelocities(fTimeStep);
}

void CCloth::GatherForces()
{
    const float fGravity = m_pGravity ? *m_pGravity : 0.0f;
    for (int k = 0; k < m_nCount; ++k) m_pParticles[k].vForce = CVector3();
    for (int k = 0; k < m_nCount; ++k) {
        CClothParticle& p = m_pParticles[k];
        if (p.bPinned) continue;
        // With gravity -9.81 and mass 0.1 this gives -9.81 x 0.1 x 10 = -9.81.
        p.vForce.y += fGravity * p.fMass * kGravityScale;
        p.vForce += p.vVelocity * kDrag;
        AddWind(p);
    }
}

// Each small triangle at the particle (two structural neighbours in turn with
// the shear neighbour of the same index) is pushed along its normal by the
// wind's share through its area vector.
void CCloth::AddWind(CClothParticle& p)
{
    // Triangle j needs structural neighbours j and j + 1 and shear neighbour j, so edge particles
    // take fewer triangles.
    for (int j = 0; j + 1 < p.nStructural && j < p.nShear; ++j) {
        const CVector3 vShear = m_pParticles[p.aShear[j]].vPosition - p.vPosition;
        for (int e = 0; e < 2; ++e) {
            const CVector3 vEdge = m_pParticles[p.aStructural[j + e]].vPosition - p.vPosition;
            const CVector3 vArea = vEdge.Cross(vShear);
            CVector3 vNormal = vArea;
            vNormal.Normalize();
            // The area vector's length is twice the triangle's area, so the push grows with the
            // area and with how squarely the wind meets it.
            p.vForce += vNormal * vArea.Dot(m_vWind);
        }
    }
}

void CCloth::Integrate(float fTimeStep)
{
    for (int k = 0; k < m_nCount; ++k) {
        CClothParticle& p = m_pParticles[k];
        if (p.bPinned) continue;
        const CVector3 vEnd = p.vVelocity + p.vForce * (p.fInverseMass * fTimeStep);
        // A particle starting at rest with force -9.81 (inverse mass 10) and dt 0.01 ends at
        // velocity -0.981 and moves (0 - 0.981) x 0.005 = -0.0049.
        p.vNewPosition = p.vPosition + (p.vVelocity + vEnd) * (0.5f * fTimeStep);
    }
}

void CCloth::ApplySprings()
{
    // Corrections land in vNewPosition at once, so later springs see the earlier ones. A spring
    // between two free particles is met from both of its ends.
    for (int k = 0; k < m_nCount; ++k) {
        CClothParticle& p = m_pParticles[k];
        if (p.bPinned) continue;
        for (int j = 0; j < p.nStructural; ++j)
            ApplySpring(p, p.aStructural[j], kStructuralStiffness, m_fSpacing);
        for (int j = 0; j < p.nShear; ++j) ApplySpring(p, p.aShear[j], kShearStiffness, m_fShearLength);
        for (int j = 0; j < p.nBend; ++j) ApplySpring(p, p.aBend[j], kBendStiffness, m_fBendLength);
    }
}

void CCloth::ApplySpring(CClothParticle& p, int nOther, float fStiffness, float fRest)
{
    CClothParticle& q = m_pParticles[nOther];
    const CVector3 d = q.vNewPosition - p.vNewPosition;
    const float fLength = d.Length();
    if (!(fLength > kMinDistance)) return;
    float fExcess = 0.0f;
    // At rest length 1 and stiffness 0.4, a length of 1.5 gives excess 0.3, moving each end 0.12
    // closer; a length of 0.8 gives -0.2, pushing each end 0.08 apart.
    if (fLength > fRest * kBandHigh)
        fExcess = fLength - fRest * kBandHigh;
    else if (fLength < fRest * kBandLow)
        fExcess = fLength - fRest;
    else
        return;
    const CVector3 vUnit = d / fLength;
    // A pinned partner cannot move, so p takes the whole excess, not scaled by the stiffness.
    if (q.bPinned) {
        p.vNewPosition += vUnit * fExcess;
        return;
    }
    p.vNewPosition += vUnit * (fStiffness * fExcess);
    q.vNewPosition -= vUnit * (fStiffness * fExcess);
}

void CCloth::UpdateVelocities(float fTimeStep)
{
    for (int k = 0; k < m_nCount; ++k) {
        CClothParticle& p = m_pParticles[k];
        if (p.bPinned) continue;
        p.vVelocity = (p.vNewPosition - p.vPosition) * fTimeStep;
        p.vPosition = p.vNewPosition;
    }
}

int CCloth::Draw(CRenderDevice* pDevice) const
{
    if (!pDevice || m_nCount == 0) return 0;
    // Returns 1 only when both faces draw; the two calls differ only in their last argument.
    const int bFront = pDevice->DrawGrid(m_pParticles.get(), kParticleStride, m_nColumns, m_nRows, 1, 0);
    const int bBack = pDevice->DrawGrid(m_pParticles.get(), kParticleStride, m_nColumns, m_nRows, 1, 1);
    return bFront && bBack;
}

void CCloth::MoveTo(const CVector3& vOrigin)
{
    const CVector3 vOffset = vOrigin - m_vOrigin;
    for (int k = 0; k < m_nCount; ++k) {
        CClothParticle& p = m_pParticles[k];
        // Free particles stay where they are and follow through the springs in later steps.
        if (!p.bPinned) continue;
        p.vPosition += vOffset;
        p.vNewPosition += vOffset;
    }
    m_vOrigin = vOrigin;
}

void CCloth::Settle()
{
    // 200 steps of 0.01 s simulate two seconds.
    for (int i = 0; i < kSettleSteps; ++i) Step(kSettleStep);
}

#pragma once
// The wind flag's cloth: a grid of a columns by b rows of particles, pinned
// along its first column (the pole), pulled by gravity, damped, pushed by the
// wind through the normals of its small triangles, moved with a midpoint step
// and held together by three families of one-sided springs (structural,
// shear, bend) that act only when a distance leaves its band of 1.0 to 1.2
// rest lengths.
//
// The particle record is what the render device's grid drawing reads: three
// floats of position at the start of each 120-byte record (checked at compile
// time). Velocities are the step's displacement times the step (not divided
// by it): the flag's heavy damping was tuned with this.
//
// Soundness: a spring between coincident particles (no direction to push
// along) does nothing; grids of more than kMaxParticles are refused.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/CVector3.h"

class CRenderDevice;

// One particle of the cloth (120 bytes).
struct CClothParticle {
    static constexpr int kMaxNeighbours = 4;

    CVector3 vPosition;
    CVector3 vNewPosition;
    CVector3 vVelocity;
    CVector3 vForce;
    int bPinned;
    float fMass;
    float fInverseMass;
    int nStructural;
    int nShear;
    int nBend;
    int aStructural[kMaxNeighbours];
    int aShear[kMaxNeighbours];
    int aBend[kMaxNeighbours];
};

class CCloth {
public:
    // Bytes from one particle to the next, as the grid drawing steps.
    static constexpr int kParticleStride = 120;
    static constexpr int kMaxParticles = 4096;
    static constexpr float kMass = 0.1f;
    static constexpr float kGravityScale = 10.0f;
    static constexpr float kDrag = -2.5f;
    static constexpr float kStructuralStiffness = 0.4f;
    static constexpr float kShearStiffness = 0.01f;
    static constexpr float kBendStiffness = 0.08f;
    // The band within which a spring is slack, in rest lengths.
    static constexpr float kBandLow = 1.0f;
    static constexpr float kBandHigh = 1.2f;
    // The z step between particles off the pole, so the faces never coincide.
    static constexpr float kDepthStep = -0.01f;

    // The gravity value (the physics world's, -9.81 on earth) is read at each
    // step and not owned; none means no gravity.
    explicit CCloth(const float* pGravity);
    virtual ~CCloth();
    CCloth(const CCloth&) = delete;
    CCloth& operator=(const CCloth&) = delete;

    // A grid of nColumns x nRows particles spaced fSpacing: column 0 pinned
    // at the origin's x, the top row at the origin's y. 0 (and no particles)
    // for a size below 1 or above kMaxParticles.
    int Init(const CVector3& vOrigin, int nColumns, int nRows, float fSpacing);
    // One step of dt seconds (nothing without particles).
    void Step(float fTimeStep);
    // Hangs a new cloth out before it is first drawn (a fixed number of small steps).
    void Settle();
    static constexpr int kSettleSteps = 200;
    static constexpr float kSettleStep = 0.01f;
    // The grid twice, once for each face. 0 without particles or device.
    int Draw(CRenderDevice* pDevice) const;
    void SetWind(const CVector3& vWind) { m_vWind = vWind; }
    // Moves the pinned column with the origin.
    void MoveTo(const CVector3& vOrigin);

    int GetParticleCount() const { return m_nCount; }
    int GetColumns() const { return m_nColumns; }
    int GetRows() const { return m_nRows; }
    float GetSpacing() const { return m_fSpacing; }
    const CVector3& GetOrigin() const { return m_vOrigin; }
    const CVector3& GetWind() const { return m_vWind; }
    // Particle k = columns x row + column; null out of range.
    CClothParticle* GetParticle(int k);
    const CClothParticle* GetParticle(int k) const;

private:
    void LinkNeighbours(int s, int r);
    void GatherForces();
    void AddWind(CClothParticle& p);
    void Integrate(float fTimeStep);
    void ApplySprings();
    void ApplySpring(CClothParticle& p, int nOther, float fStiffness, float fRest);
    void UpdateVelocities(float fTimeStep);

    CVector3 m_vOrigin;
    int m_nColumns = 0;
    int m_nRows = 0;
    float m_fSpacing = 0.0f;
    float m_fShearLength = 0.0f;
    float m_fBendLength = 0.0f;
    int m_nCount = 0;
    std::unique_ptr<CClothParticle[]> m_pParticles;
    CVector3 m_vWind;
    const float* m_pGravity = nullptr;
};

static_assert(sizeof(CClothParticle) == CCloth::kParticleStride,
              "the grid drawing steps 120 bytes a particle");
static_assert(offsetof(CClothParticle, vPosition) == 0, "the grid drawing reads the position first");
static_assert(sizeof(CVector3) == 3 * sizeof(float), "the grid drawing reads three floats");

/*
 * Emitter mechanics shared by the shape and spray emitters. Update runs Emit, which appends new
 * particles after the live ones through the derived InitParticle, and then AgeAndMove, which ages,
 * affects and moves every live particle, the new ones included. Render turns the live prefix of
 * the array into camera-facing quads, writing them into the device's shared buffer one batch at a
 * time. The affector list holds links that both sides keep, so adding and removing always goes
 * through AddAffector and RemoveAffector.
 */
#include "graphics/CParticleEmitter.h"

#include <cmath>
#include <new>

#include "core/CMatrix.h"
#include "core/CRandom.h"
#include "core/MathUtil.h"
#include "graphics/CAffector.h"
#include "graphics/CCamera.h"
#include "graphics/CRenderDevice.h"
#include "graphics/CVertexBuffer.h"

namespace {

// A due count this little short of a whole particle (relative to the count,
// for large ones) emits it: a float tick of 0.01 s is a hair below 0.01, so
// 30 particles a second would otherwise come a tick late every tenth tick.
// The carried fraction never goes below 0, so the shortfall cannot build up
// from one particle to the next.
constexpr double kEmitTolerance = 1e-6;

// The six corners of a particle's quad as multiples of the two half-diagonals
// a = up - right and b = up + right, with their texture coordinates: top left,
// top right, bottom left; top right, bottom right, bottom left.
struct SCorner {
    float fA, fB, u, v;
};
// Worked example: the first corner (1, 0) is position + a = position + up - right, the top left;
// (-1, 0) gives right - up, the bottom right. The two triangles share the top right and bottom
// left corners.
const SCorner kCorners[CParticleEmitter::kVerticesPerParticle] = {{1, 0, 0, 0}, {0, 1, 1, 0},  {0, -1, 0, 1},
                                                                  {0, 1, 1, 0}, {-1, 0, 1, 1}, {0, -1, 0, 1}};

// Writes kVerticesPerParticle vertices from pOut on, which must have room for them; the
// half-diagonals are scaled by the particle's size, so its edge is size x the width given to
// Render. The second texture pair is always zero.
void WriteQuad(const CParticle& particle, const CVector3& vA, const CVector3& vB, SVertexPCT2* pOut)
{
    const CVector3 a = vA * particle.fSize, b = vB * particle.fSize;
    for (const SCorner& corner : kCorners) {
        const CVector3 p = particle.vPosition + a * corner.fA + b * corner.fB;
        *pOut++ = SVertexPCT2{p.x, p.y, p.z, particle.nColor, corner.u, corner.v, 0.0f, 0.0f};
    }
}

} // namespace

CParticleEmitter::CParticleEmitter() { m_affectors.InitPreallocated(0, kLinkBlockSize); }

// Goes through RemoveAllAffectors so each affector also drops its side of the link; the particle
// array is freed with the unique_ptr.
CParticleEmitter::~CParticleEmitter() { RemoveAllAffectors(); }

int CParticleEmitter::Init(int nCapacity, uint32_t nSeed)
{
    // Everything is cleared and the table is refilled before the capacity check, so a refused Init
    // still leaves default settings, no links, no particles and a filled table.
    RemoveAllAffectors();
    m_pParticles.reset();
    m_nCapacity = m_nLive = 0;
    ResetSettings();
    CRandom::Seed(nSeed);
    for (float& f : m_afRandom) f = static_cast<float>(CRandom::Next()) / static_cast<float>(kRandMax);
    m_nRandomIndex = 0;
    if (nCapacity < 1 || nCapacity > kMaxCapacity) return 0;
    m_pParticles.reset(new (std::nothrow) CParticle[static_cast<size_t>(nCapacity)]());
    if (!m_pParticles) return 0;
    m_nCapacity = nCapacity;
    return 1;
}

void CParticleEmitter::ResetSettings()
{
    m_vPosition = CVector3();
    m_qOrientation.SetIdentity();
    m_bEmitting = 1;
    m_dLife = 1.0;
    m_dLifeVariation = 0.0;
    m_fRate = 1.0f;
    m_dCarried = 0.0;
    m_fSize = m_fSpeed = 1.0f;
    m_fSizeVariation = m_fSpeedVariation = 0.0f;
}

void CParticleEmitter::AddAffector(CAffector* pAffector)
{
    if (!pAffector || pAffector->IsLinkedTo(this)) return;
    m_affectors.AddTail(pAffector);
    pAffector->AddEmitterSide(this);
}

void CParticleEmitter::RemoveAffector(CAffector* pAffector)
{
    if (!m_affectors.Remove(pAffector)) return;
    pAffector->RemoveEmitterSide(this);
}

void CParticleEmitter::RemoveAllAffectors()
{
    while (!m_affectors.IsEmpty()) RemoveAffector(m_affectors.GetHead());
}

float CParticleEmitter::NextRandom()
{
    // Wraps before reading, so the index stays in 0..1023: the call after entry 1023 answers entry
    // 0 again.
    if (m_nRandomIndex >= kRandomCount) m_nRandomIndex = 0;
    return m_afRandom[m_nRandomIndex++];
}

void CParticleEmitter::Update(float fTimeStep)
{
    // Emit runs before AgeAndMove, so a new particle is aged and moved in the same tick: with life
    // 1 and a step of 0.01 it has about 0.99 left after its first update.
    if (m_bEmitting)
        Emit(fTimeStep);
    else
        m_dCarried = 0.0;
    AgeAndMove(fTimeStep);
}

void CParticleEmitter::Emit(float fTimeStep)
{
    // Worked example: rate 30 at a step of 0.01 adds about 0.3 per tick; 0.3, 0.6 and 0.9 emit
    // nothing, then 1.2 emits one and carries 0.2. A due of 0.9999995 becomes 1 with the tolerance
    // and carries 0.
    const double dDue = static_cast<double>(m_fRate) * static_cast<double>(fTimeStep) + m_dCarried;
    const double dWhole = std::floor(dDue + kEmitTolerance * std::fmax(1.0, dDue));
    m_dCarried = std::fmax(0.0, dDue - dWhole);
    // The cap keeps the conversion to int in range; a due count of 0 or below emits nothing.
    int nNew = dWhole > 0.0 ? static_cast<int>(std::fmin(dWhole, static_cast<double>(kMaxCapacity))) : 0;
    // Particles beyond the free slots are dropped, not carried: only the fraction below one is
    // kept. After a refused Init both counts are 0, so nothing is written to the null array.
    if (nNew > m_nCapacity - m_nLive) nNew = m_nCapacity - m_nLive;
    for (int i = 0; i < nNew; ++i) InitParticle(m_pParticles[m_nLive + i]);
    m_nLive += nNew;
}

void CParticleEmitter::AgeAndMove(float fTimeStep)
{
    for (int i = 0; i < m_nLive; ++i) {
        CParticle& particle = m_pParticles[i];
        // A particle whose life falls to exactly 0 lives on for one more tick, as only a value
        // below 0 kills it.
        particle.dLife -= fTimeStep;
        if (particle.dLife < 0.0) {
            // The last live particle takes the slot; it moves on in the next update.
            particle = m_pParticles[--m_nLive];
            continue;
        }
        // Affectors run before the move, so a velocity they change already counts in this tick's
        // step.
        ApplyAffectors(particle, fTimeStep);
        particle.vPosition += particle.vVelocity * fTimeStep;
    }
}

void CParticleEmitter::ApplyAffectors(CParticle& particle, float fTimeStep)
{
    for (CAffector* pAffector : m_affectors)
        if (pAffector->IsEnabled()) pAffector->Apply(particle, fTimeStep, this);
}

int CParticleEmitter::Render(CRenderDevice* pDevice, float fWidth, float fHeight, const CCamera* pCamera)
{
    if (!pDevice) return 0;
    // Nothing live answers 1 before the device's buffer is looked at.
    if (m_nLive == 0) return 1;
    CVertexBuffer* pBuffer = pDevice->GetPCT2Buffer();
    // Worked example: a buffer of 1000 vertices draws 166 particles per batch.
    const int nPerBatch = pDevice->GetPCT2Count() / kVerticesPerParticle;
    if (!pBuffer || nPerBatch < 1) return 0;

    CMatrix rotation = CMatrix::Identity();
    if (pCamera) rotation.FromQuaternion(pCamera->GetOrientation().Conjugated());
    const CVector3 vRight = rotation.TransformVector(CVector3(fWidth * 0.5f, 0.0f, 0.0f));
    const CVector3 vUp = rotation.TransformVector(CVector3(0.0f, fHeight * 0.5f, 0.0f));
    // Worked example: width and height 2, no camera: right (1, 0, 0), up (0, 1, 0), so a = (-1, 1,
    // 0) and b = (1, 1, 0).
    const CVector3 vA = vUp - vRight, vB = vUp + vRight;

    for (int nFirst = 0; nFirst < m_nLive; nFirst += nPerBatch) {
        const int nCount = m_nLive - nFirst < nPerBatch ? m_nLive - nFirst : nPerBatch;
        const int nBytes = nCount * kVerticesPerParticle * static_cast<int>(sizeof(SVertexPCT2));
        void* pData = nullptr;
        // Each batch locks from offset 0 with discard and is drawn before the next batch
        // overwrites it; a failure answers 0, leaving the earlier batches already drawn.
        if (!pBuffer->Lock(0, nBytes, &pData, LOCK_DISCARD) || !pData) return 0;
        SVertexPCT2* pOut = static_cast<SVertexPCT2*>(pData);
        for (int i = 0; i < nCount; ++i)
            WriteQuad(m_pParticles[nFirst + i], vA, vB, pOut + i * kVerticesPerParticle);
        pBuffer->Unlock();
        if (!pDevice->SetVertexBuffer(0, pBuffer, 0)) return 0;
        // Two triangles for each particle.
        if (!pDevice->DrawPrimitive(PT_TRIANGLELIST, 0, nCount * 2)) return 0;
    }
    return 1;
}

void CParticleEmitter::FaceDirectionZ(const CVector3& vDirection)
{
    const float fLength = vDirection.Length();
    // The negated comparison also turns away a NaN length.
    if (!(fLength > 0.0f) || !std::isfinite(fLength)) return;
    // Worked example: d = (1, 0, 0) gives acos(1) + pi = pi; d = (0, -1, 0) gives pi/2 + pi,
    // negated to -3pi/2.
    float fAngle = FloatAcos(vDirection.x / fLength) + kPi;
    if (vDirection.y < 0.0f) fAngle = -fAngle;
    m_qOrientation.FromAxisAngle(CVector3(0.0f, 0.0f, 1.0f), fAngle);
}

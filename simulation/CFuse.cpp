/*
 * Models a burning fuse cord as a spline through the element's child positions. Fronts burn along
 * the spline, and burnt intervals record which stretches are gone. Positions are fractions 0..1 of
 * the cord's length; each front owns one interval and widens it as it moves. A front stops at a
 * cord end or on reaching another burnt stretch, and is removed once its flame has no live
 * particles; frontless intervals merge when they overlap, and Draw renders only the stretches
 * between them. Flames and heat go through the IFuseHost taken from the static default at
 * construction, and BuildCurveFromChildren must run before sampling, lighting or drawing give
 * results.
 */
#include "simulation/CFuse.h"

#include <algorithm>
#include <cmath>

#include "graphics/CCamera.h"
#include "graphics/CRenderDevice.h"
#include "graphics/CShader.h"
#include "scene/CParticleSystemEntry.h"
#include "scene/M3DOMNode.h"
#include "simulation/IFuseHost.h"

namespace {

// Fuses built after SetDefaultHost take the new host; ones already built keep the host they took.
IFuseHost* s_pDefaultHost = nullptr;

float Clamp01(float f) { return f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f); }

float DistanceXY(const CVector3& a, const CVector3& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

// The ends are closed, so intervals that only touch, such as 0.2..0.5 and 0.5..0.8, count as
// overlapping.
bool Overlap(const CBurntInterval& a, const CBurntInterval& b)
{
    return a.fFrom <= b.fTo && b.fFrom <= a.fTo;
}

} // namespace

CFuse::CFuse(CTIMLevel* pLevel, COwnedPtrList<CParticleSystemEntry>* pParticles, M3DOMNode* pElement,
             CShader* pShader)
    : COwnedPtrList<CBurnFront>(kPreallocated), m_pLevel(pLevel), m_pParticles(pParticles),
      m_pElement(pElement), m_pShader(pShader), m_pHost(s_pDefaultHost)
{
}

// Each front goes through RemoveFront, so its flame entry also leaves the particle list.
CFuse::~CFuse()
{
    while (GetCount() > 0) RemoveFront(GetList().GetHead());
}

void CFuse::SetDefaultHost(IFuseHost* pHost) { s_pDefaultHost = pHost; }

IFuseHost* CFuse::GetDefaultHost() { return s_pDefaultHost; }

// --- The cord -----------------------------------------------------------------------------

void CFuse::BuildCurveFromChildren(const CVector3* pLooseEnd)
{
    m_spline.Clear();
    if (!m_pElement) return;
    const CVector3 vZero;
    // Points follow child order, and the optional loose end is appended last.
    for (M3DOMNode* pChild : *m_pElement) m_spline.AddPoint(pChild->m_vPos, vZero, vZero);
    if (pLooseEnd) m_spline.AddPoint(*pLooseEnd, vZero, vZero);
    // Only inner points get tangents, from the chord between their neighbours scaled by
    // kTangentScale; both ends keep zero tangents, and with fewer than 3 points none is set.
    for (int i = 1; i + 1 < m_spline.GetCount(); ++i) {
        const CVector3 vTangent =
            (m_spline.GetPoint(i + 1).vPosition - m_spline.GetPoint(i - 1).vPosition) * kTangentScale;
        m_spline.SetTangentIn(i, vTangent);
        m_spline.SetTangentOut(i, vTangent);
    }
}

void CFuse::Sample(float fStep, std::vector<CVector3>* pPoints)
{
    std::vector<float> aFractions;
    SampleWithFractions(fStep, pPoints, &aFractions);
}

void CFuse::SampleWithFractions(float fStep, std::vector<CVector3>* pPoints, std::vector<float>* pFractions)
{
    pPoints->clear();
    pFractions->clear();
    // A step that is zero, negative or NaN, or an empty spline, gives no samples.
    if (!(fStep > 0.0f) || m_spline.GetCount() == 0) return;
    const float fLength = m_spline.GetLength();
    // A cord of zero or non-finite length gives a single sample: its first point, at fraction 0.
    if (!(fLength > 0.0f) || !std::isfinite(fLength)) {
        pPoints->push_back(m_spline.GetPoint(0).vPosition);
        pFractions->push_back(0.0f);
        return;
    }
    // Counted in whole steps, so that rounding never adds or drops a sample.
    for (int i = 0; i < kMaxSamples; ++i) {
        // E.g. length 1.0 and step 0.3 sample 0, 0.3, 0.6 and 0.9; the cord's end itself is never
        // sampled, and no more than kMaxSamples points are taken.
        const float fAt = static_cast<float>(i) * fStep;
        if (fAt >= fLength) break;
        pFractions->push_back(fAt / fLength);
        pPoints->push_back(m_spline.GetPointAt(fAt / fLength));
    }
}

int CFuse::GetBounds(CVector3* pMin, CVector3* pMax)
{
    std::vector<CVector3> aPoints;
    Sample(kSampleStep, &aPoints);
    // Only x and y are bounded and z stays 0; with no samples min stays at kNoBounds and max at
    // -kNoBounds, and the answered count of 0 tells the caller.
    CVector3 vMin(kNoBounds, kNoBounds, 0.0f);
    CVector3 vMax(-kNoBounds, -kNoBounds, 0.0f);
    for (const CVector3& v : aPoints) {
        vMin.x = std::min(vMin.x, v.x);
        vMin.y = std::min(vMin.y, v.y);
        vMax.x = std::max(vMax.x, v.x);
        vMax.y = std::max(vMax.y, v.y);
    }
    if (pMin) *pMin = vMin;
    if (pMax) *pMax = vMax;
    return static_cast<int>(aPoints.size());
}

int CFuse::IsNear(const CVector3& vPoint, float fDistance)
{
    std::vector<CVector3> aPoints;
    Sample(kSampleStep, &aPoints);
    for (const CVector3& v : aPoints) {
        // Strictly closer in x and y, tested at the sampled points only.
        if (DistanceXY(v, vPoint) < fDistance) return 1;
    }
    return 0;
}

float CFuse::BurnLength()
{
    const float fLength = m_spline.GetLength();
    // Never less than kMinLength, so dividing by it in Ignite stays finite.
    return fLength > kMinLength && std::isfinite(fLength) ? fLength : kMinLength;
}

// --- Lighting ------------------------------------------------------------------------------

CBurnFront* CFuse::Ignite(float fFraction, float fSpeed, const CVector3& vPoint)
{
    // Nothing is lit once kMaxFronts fronts exist, or when the fraction or speed is not finite.
    if (GetCount() >= kMaxFronts || !std::isfinite(fFraction) || !std::isfinite(fSpeed)) return nullptr;
    // The interval is found first: without one no front (and no spark) is made.
    CBurntInterval* pInterval = FreeInterval();
    if (!pInterval) return nullptr;
    const float fAt = Clamp01(fFraction);
    CBurnFront* pFront = new CBurnFront;
    pFront->fPosition = fAt;
    // Speed in cord length per time unit becomes fractions per time unit: speed 0.1 on a cord 2
    // long gives 0.05, so the whole cord takes 20 units to burn.
    pFront->fSpeed = fSpeed / BurnLength();
    pFront->pInterval = pInterval;
    pFront->pFlame = m_pHost ? m_pHost->CreateFuseFlame(vPoint) : nullptr;
    // The interval starts empty at the lit point and belongs to the front until RemoveFront
    // unlinks it.
    pInterval->fFrom = fAt;
    pInterval->fTo = fAt;
    pInterval->pFront = pFront;
    pInterval->bUsed = 1;
    Add(pFront);
    return pFront;
}

int CFuse::IgniteAtFraction(float fFraction, const CVector3& vPoint)
{
    // A point already in a burnt interval, ends included, lights nothing and answers 0.
    if (!std::isfinite(fFraction) || FindBurnt(fFraction)) return 0;
    // Two fronts burn away from the point in opposite directions; at 0 only the forward one is
    // made and at 1 only the backward one. The answer is 1 even if Ignite made none.
    if (fFraction < 1.0f) Ignite(fFraction, kBurnSpeed, vPoint);
    if (fFraction > 0.0f) Ignite(fFraction, -kBurnSpeed, vPoint);
    return 1;
}

int CFuse::IgniteNear(const CVector3& vPoint, int bSourceIsFuse)
{
    std::vector<CVector3> aPoints;
    std::vector<float> aFractions;
    SampleWithFractions(kSampleStep, &aPoints, &aFractions);
    const float fDistance = bSourceIsFuse ? kIgniteDistanceFromFuse : kIgniteDistance;
    // Only the first sample in cord order within reach is lit; a fuse source uses
    // kIgniteDistanceFromFuse instead of kIgniteDistance.
    for (size_t i = 0; i < aPoints.size(); ++i) {
        if (DistanceXY(aPoints[i], vPoint) < fDistance) {
            IgniteAtFraction(aFractions[i], aPoints[i]);
            return 1;
        }
    }
    return 0;
}

CBurntInterval* CFuse::AddBurnt(float fFrom, float fTo)
{
    if (!std::isfinite(fFrom) || !std::isfinite(fTo)) return nullptr;
    CBurntInterval* pInterval = FreeInterval();
    if (!pInterval) return nullptr;
    // Reversed ends are swapped and both clamped, e.g. 1.2..0.7 becomes 0.7..1; with no front,
    // MergeIntervals may merge the interval.
    pInterval->fFrom = Clamp01(std::min(fFrom, fTo));
    pInterval->fTo = Clamp01(std::max(fFrom, fTo));
    pInterval->pFront = nullptr;
    pInterval->bUsed = 1;
    return pInterval;
}

// --- Burning -------------------------------------------------------------------------------

void CFuse::Step(float fTimeStep)
{
    // Negative, NaN and infinite time steps leave everything as it is.
    if (!(fTimeStep >= 0.0f) || !std::isfinite(fTimeStep)) return;
    // A copy: fronts are removed on the way.
    std::vector<CBurnFront*> aFronts;
    for (CBurnFront* pFront : *this) aFronts.push_back(pFront);
    for (CBurnFront* pFront : aFronts) {
        if (pFront->fSpeed != 0.0f) Advance(pFront, fTimeStep);
        // A stopped front stays while its flame exists and has live particles, and is removed
        // after that.
        if (pFront->fSpeed != 0.0f) continue;
        const int bGlowing =
            IsLiveFlame(pFront->pFlame) && m_pHost && m_pHost->HasLiveParticles(pFront->pFlame);
        if (!bGlowing) RemoveFront(pFront);
    }
    // Merging runs after the fronts have moved, on intervals whose front is gone.
    MergeIntervals();
}

void CFuse::Advance(CBurnFront* pFront, float fTimeStep)
{
    CBurntInterval* pInterval = pFront->pInterval;
    pFront->fPosition += pFront->fSpeed * fTimeStep;
    // The same bounds stop the front and close its interval, so that a front
    // landing exactly on an end burns the cord to that end.
    if (pFront->fPosition <= 0.0f) {
        pFront->fPosition = 0.0f;
        pInterval->fFrom = 0.0f;
        StopFront(pFront);
        return;
    }
    if (pFront->fPosition >= 1.0f) {
        pFront->fPosition = 1.0f;
        pInterval->fTo = 1.0f;
        StopFront(pFront);
        return;
    }
    const CVector3 vPoint = m_spline.GetPointAt(pFront->fPosition);
    // A forward front moves its interval's upper end, a backward one its lower end.
    if (pFront->fSpeed > 0.0f) {
        pInterval->fTo = pFront->fPosition;
    } else {
        pInterval->fFrom = pFront->fPosition;
    }
    // Entering another burnt interval stops the front where it stands; the test is half open, so
    // the other interval's upper end does not count.
    if (IntervalHolding(pFront->fPosition, pInterval)) {
        StopFront(pFront);
        return;
    }
    if (!m_pHost) return;
    if (IsLiveFlame(pFront->pFlame)) m_pHost->MoveFuseFlame(pFront->pFlame, vPoint);
    // Heat comes from the fuse element, at strength 1, at every step a front moves.
    m_pHost->HeatAtPoint(m_pLevel, vPoint, 1.0f, m_pElement);
}

void CFuse::StopFront(CBurnFront* pFront)
{
    pFront->fSpeed = 0.0f;
    // The flame is only told to stop and stays in the particle list, so Step keeps the front until
    // its particles are gone.
    if (m_pHost && IsLiveFlame(pFront->pFlame)) m_pHost->StopFuseFlame(pFront->pFlame);
}

void CFuse::RemoveFront(CBurnFront* pFront)
{
    const CListPos<CBurnFront*> pos = GetList().Find(pFront);
    if (!pos.IsValid()) return;
    if (IsLiveFlame(pFront->pFlame)) m_pParticles->DeleteAt(m_pParticles->GetList().Find(pFront->pFlame));
    // The interval stays used but loses its front, which makes it mergeable.
    if (pFront->pInterval && pFront->pInterval->pFront == pFront) pFront->pInterval->pFront = nullptr;
    DeleteAt(pos);
}

int CFuse::IsLiveFlame(const CParticleSystemEntry* pFlame) const
{
    if (!pFlame || !m_pParticles) return 0;
    // Membership test, because the flame entry may already have left the particle list.
    for (CParticleSystemEntry* pEntry : *m_pParticles) {
        if (pEntry == pFlame) return 1;
    }
    return 0;
}

void CFuse::MergeIntervals()
{
    // Repeated until nothing merges: a merge may make an interval reach
    // a third one.
    for (int bMerged = 1; bMerged;) {
        bMerged = 0;
        for (CBurntInterval& a : m_aIntervals) {
            // An interval still held by a front never merges, so a moving front keeps its own.
            if (!a.bUsed || a.pFront) continue;
            for (CBurntInterval& b : m_aIntervals) {
                if (&b == &a || !b.bUsed || b.pFront || !Overlap(a, b)) continue;
                a.fFrom = std::min(a.fFrom, b.fFrom);
                a.fTo = std::max(a.fTo, b.fTo);
                // E.g. 0.1..0.3, 0.3..0.6 and 0.55..0.9 end as one interval 0.1..0.9, with two
                // slots reset to a default CBurntInterval.
                b = CBurntInterval();
                bMerged = 1;
            }
        }
    }
}

// --- Burnt intervals ------------------------------------------------------------------------

CBurntInterval* CFuse::FreeInterval()
{
    for (CBurntInterval& interval : m_aIntervals) {
        // The first unused slot; with all kMaxIntervals in use, Ignite and AddBurnt make nothing.
        if (!interval.bUsed) return &interval;
    }
    return nullptr;
}

CBurntInterval* CFuse::IntervalHolding(float fPosition, const CBurntInterval* pExcluded)
{
    for (CBurntInterval& interval : m_aIntervals) {
        // Half open: a position at an interval's upper end is not held by it.
        if (interval.bUsed && &interval != pExcluded && interval.fFrom <= fPosition &&
            fPosition < interval.fTo)
            return &interval;
    }
    return nullptr;
}

CBurntInterval* CFuse::FindBurnt(float fFraction)
{
    for (CBurntInterval& interval : m_aIntervals) {
        // Closed at both ends, unlike IntervalHolding.
        if (interval.bUsed && interval.fFrom <= fFraction && fFraction <= interval.fTo) return &interval;
    }
    return nullptr;
}

float CFuse::NextBurntStart(float fFraction, const CBurntInterval* pExcluded) const
{
    float fNext = 1.0f;
    for (const CBurntInterval& interval : m_aIntervals) {
        // The lowest start among intervals ending after the fraction, or 1 if none does; e.g. with
        // 0.2..0.4 and 0.7..0.8, fraction 0.4 gives 0.7 and fraction 0 gives 0.2.
        if (interval.bUsed && &interval != pExcluded && interval.fTo > fFraction)
            fNext = std::min(fNext, interval.fFrom);
    }
    return fNext;
}

CBurntInterval* CFuse::FindOverlap(const CBurntInterval* pInterval)
{
    if (!pInterval) return nullptr;
    for (CBurntInterval& interval : m_aIntervals) {
        if (interval.bUsed && &interval != pInterval && Overlap(interval, *pInterval)) return &interval;
    }
    return nullptr;
}

// Indexes outside 0..kMaxIntervals-1 answer nullptr; a valid index answers its slot, used or not.
CBurntInterval* CFuse::GetInterval(int i) { return i >= 0 && i < kMaxIntervals ? &m_aIntervals[i] : nullptr; }

int CFuse::GetUsedIntervalCount() const
{
    int n = 0;
    for (const CBurntInterval& interval : m_aIntervals) n += interval.bUsed;
    return n;
}

// --- Drawing ---------------------------------------------------------------------------------

int CFuse::Draw()
{
    m_nStretches = 0;
    // Fewer than two points, or a cord shorter than kMinLength (or of NaN length), draws nothing.
    if (m_spline.GetCount() < 2 || !(m_spline.GetLength() >= kMinLength)) return 0;
    // An unburnt stretch starts at 0 or at the upper end of a burnt one and
    // runs to the next burnt start. Every upper end is tried once: one that
    // lies in (or at the start of) another burnt stretch starts nothing, so
    // burnt stretches that touch (two fronts burning away from one lit
    // point) still leave the cord beyond them drawn.
    std::vector<float> aStarts(1, 0.0f);
    for (const CBurntInterval& interval : m_aIntervals) {
        if (interval.bUsed) aStarts.push_back(interval.fTo);
    }
    std::sort(aStarts.begin(), aStarts.end());
    aStarts.erase(std::unique(aStarts.begin(), aStarts.end()), aStarts.end());
    // E.g. with 0.2..0.4 and 0.4..0.6 the starts are 0, 0.4 and 0.6: 0..0.2 and 0.6..1 are drawn,
    // while 0.4 finds the burnt start 0.4 and draws nothing, giving 2.
    for (float fStart : aStarts) m_nStretches += DrawStretch(fStart);
    return m_nStretches;
}

int CFuse::DrawStretch(float fFrom)
{
    const float fTo = NextBurntStart(fFrom, nullptr);
    // A start inside, or at the start of, a burnt stretch leaves no room and draws nothing.
    if (!(fTo > fFrom)) return 0;
    m_spline.ToPolylineRange(&m_polyline, kDrawSamples, fFrom, fTo);
    DrawPolyline();
    return 1;
}

void CFuse::DrawPolyline()
{
    CRenderDevice* pDevice = m_pShader ? m_pShader->GetDevice() : nullptr;
    if (!pDevice) return;
    const CCamera* pCamera = pDevice->GetCamera();
    // Without a camera the ribbon faces the origin.
    const CVector3 vViewer = pCamera ? pCamera->GetPosition() : CVector3();
    for (int nPass = 0; nPass < m_pShader->GetPassCount(); ++nPass) {
        m_pShader->BeginPass(nPass, 0.0f);
        // The ribbon is rebuilt for every shader pass, facing the viewer.
        m_polyline.BuildRibbon(pDevice, vViewer, kRibbonWidth, kRibbonColor);
        m_pShader->EndPass(nPass);
    }
}

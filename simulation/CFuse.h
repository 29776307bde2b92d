#pragma once
// The behaviour object of a fuse element ("tmo_fuze"): a burning cord laid
// along a spline through the element's children. The level makes one for
// every fuse when it restores a level record and owns it (CElementHelpers);
// the element refers to it as its behaviour object.
//
// Burning. Positions on the cord are fractions 0..1 of its arc length. The
// fuse keeps the burnt stretches as up to kMaxIntervals intervals and moves up
// to kMaxFronts burn fronts (the list's elements), each extending its own
// interval in its direction of travel. A front carries a spark (the game's
// fuse flame, through IFuseHost) and heats the point it reaches, so a fuse
// lights what lies along it. A front stops at either end of the cord (its
// interval then reaches exactly 0 or 1) or where it runs into another burnt
// stretch; its spark stops emitting, and once the spark's last particle is
// gone the front is removed and touching burnt stretches merge.
//
// The level's rule lights a fuse with a front each way from the lit point at
// kBurnSpeed length units per second (IgniteAtFraction): only forward at the
// start, only backward at the end.
//
// A cord shorter than kMinLength (all its points at one place, or a single
// point) burns as one of that length: a front crosses it within a tick, and no
// speed is ever divided by a zero length.
#include <vector>

#include "core/COwnedPtrList.h"
#include "core/CVector3.h"
#include "graphics/CPolyline.h"
#include "graphics/CSpline.h"

class CParticleSystemEntry;
class CShader;
class CTIMLevel;
class IFuseHost;
class M3DOMNode;
struct CBurntInterval;

// One burn front, owned by its fuse.
struct CBurnFront {
    float fPosition = 0.0f;                 // fraction of the cord's length
    float fSpeed = 0.0f;                    // fraction per second, signed; 0: burnt out
    CParticleSystemEntry* pFlame = nullptr; // the spark, an entry of the particle list (or none)
    CBurntInterval* pInterval = nullptr;    // the burnt stretch it extends
};

// One burnt stretch of the cord.
struct CBurntInterval {
    float fFrom = 0.0f;           // lower end, fraction
    float fTo = 0.0f;             // upper end, fraction
    CBurnFront* pFront = nullptr; // the front that extends it, or none
    int bUsed = 0;
};

class CFuse : public COwnedPtrList<CBurnFront> {
public:
    static constexpr int kPreallocated = 20;
    static constexpr int kMaxFronts = 16;
    static constexpr int kMaxIntervals = 20;
    // Arc length between two samples of the cord.
    static constexpr float kSampleStep = 0.05f;
    // Tangents of inner points: the neighbours' difference times this. The
    // game lays every cord each frame by the same rule, so that a burning
    // cord keeps the shape it was built with.
    static constexpr float kTangentScale = 0.3f;
    // Samples one call gives at most: a cord of the board is a few hundred
    // samples long; a damaged record may lay one across any distance.
    static constexpr int kMaxSamples = 20000;
    // The level's burning speed in length units per second.
    static constexpr float kBurnSpeed = 0.3f;
    // A point lights the cord within this x-y distance of a sample (a burning
    // fuse lights another only within the closer distance).
    static constexpr float kIgniteDistance = 0.1f;
    static constexpr float kIgniteDistanceFromFuse = 0.05f;
    // The pointer finds a fuse within this x-y distance of a sample.
    static constexpr float kPickDistance = 0.05f;
    // Shortest length a cord burns as (see above).
    static constexpr float kMinLength = 0.001f;
    // Drawing: samples per spline segment of a stretch, ribbon width, colour.
    static constexpr int kDrawSamples = 32;
    static constexpr float kRibbonWidth = 0.03f;
    static constexpr unsigned int kRibbonColor = 0xffffffffu;
    // Start values of the bounds (no sample yet).
    static constexpr float kNoBounds = 9999.0f;

    // None of the pointers is owned; the element is only remembered. Every
    // interval is free, no front exists; the host is the default host.
    CFuse(CTIMLevel* pLevel, COwnedPtrList<CParticleSystemEntry>* pParticles, M3DOMNode* pElement,
          CShader* pShader);
    // Removes every front with its spark.
    ~CFuse() override;
    CFuse(const CFuse&) = delete;
    CFuse& operator=(const CFuse&) = delete;

    // The host of every fuse made from now on (null: none). Not owned.
    static void SetDefaultHost(IFuseHost* pHost);
    static IFuseHost* GetDefaultHost();
    void SetHost(IFuseHost* pHost) { m_pHost = pHost; }
    IFuseHost* GetHost() const { return m_pHost; }

    // --- The cord ----------------------------------------------------------------
    // The cord through the element's children: one point at the position of
    // each child with zero tangents (and, when given, one more at the end:
    // the pointer while the cord is laid), then every inner point i gets the
    // in and out tangent (point i+1 - point i-1) x kTangentScale.
    void BuildCurveFromChildren(const CVector3* pLooseEnd = nullptr);
    // The points of the cord every fStep of its arc length from 0, the end
    // not included, at most kMaxSamples (an empty cord gives nothing, a cord
    // of zero or no finite length its first point). A step that is not
    // positive gives nothing.
    void Sample(float fStep, std::vector<CVector3>* pPoints);
    // The same with the fraction of each sample.
    void SampleWithFractions(float fStep, std::vector<CVector3>* pPoints, std::vector<float>* pFractions);
    // The x-y bounds of the samples every kSampleStep, starting from kNoBounds
    // and -kNoBounds. Answers the number of samples.
    int GetBounds(CVector3* pMin, CVector3* pMax);
    // 1 when a sample every kSampleStep lies within the x-y distance of the point.
    int IsNear(const CVector3& vPoint, float fDistance);

    // --- Burning --------------------------------------------------------------------
    // A new front at the fraction (clamped to 0..1) moving at the speed in
    // length units per second (negative: backward), with a spark at the
    // point, and the first free interval as [fraction, fraction]. Null (nothing
    // made) with kMaxFronts fronts, without a free interval, or for values
    // that are not finite.
    CBurnFront* Ignite(float fFraction, float fSpeed, const CVector3& vPoint);
    // The level's lighting: nothing (0) when the fraction lies in a burnt
    // stretch; else a front at kBurnSpeed forward when it is below 1 and one
    // backward when it is above 0; answers 1.
    int IgniteAtFraction(float fFraction, const CVector3& vPoint);
    // Lights the cord at the first sample (every kSampleStep) within
    // kIgniteDistance of the point (kIgniteDistanceFromFuse when the source is
    // a fuse) with IgniteAtFraction. Answers 1 when a sample was near, else 0.
    int IgniteNear(const CVector3& vPoint, int bSourceIsFuse);
    // Moves every front by dt seconds (see the source for the steps), removes
    // the fronts whose sparks have died, and merges the burnt stretches that
    // touch without a front. Nothing for a step that is negative or not
    // finite; a step of 0 (a paused game) still lets dead sparks go.
    void Step(float fTimeStep);
    // Deletes a front of this fuse and its spark; its interval stays burnt.
    void RemoveFront(CBurnFront* pFront);
    // A burnt stretch without a front from one fraction to the other (in
    // either order, clamped to 0..1), as a cut leaves it. Null when no
    // interval is free.
    CBurntInterval* AddBurnt(float fFrom, float fTo);

    // The used interval with from <= fraction <= to, or null.
    CBurntInterval* FindBurnt(float fFraction);
    // The smallest lower end among the used intervals other than the excluded
    // one whose upper end exceeds the fraction; 1 when there is none.
    float NextBurntStart(float fFraction, const CBurntInterval* pExcluded) const;
    // Another used interval that overlaps the given one (ends touching
    // count), or null.
    CBurntInterval* FindOverlap(const CBurntInterval* pInterval);
    CBurntInterval* GetInterval(int i);
    int GetUsedIntervalCount() const;
    int HasFront() const { return GetCount() > 0; }

    // --- Drawing --------------------------------------------------------------------------
    // Draws the unburnt stretches as ribbons facing the device's camera, once
    // per pass of the shader (the device is the shader's). Answers the number
    // of stretches, also kept as the stretch count; 0 for a cord without
    // length.
    int Draw();
    int GetStretchCount() const { return m_nStretches; }
    CPolyline& GetPolyline() { return m_polyline; }

    CSpline& GetSpline() { return m_spline; }
    M3DOMNode* GetElement() const { return m_pElement; }
    CTIMLevel* GetLevel() const { return m_pLevel; }
    CShader* GetShader() const { return m_pShader; }
    void SetShader(CShader* pShader) { m_pShader = pShader; }
    COwnedPtrList<CParticleSystemEntry>* GetParticles() const { return m_pParticles; }

private:
    // The cord's length, at least kMinLength.
    float BurnLength();
    CBurntInterval* FreeInterval();
    // 1 when the spark is still an entry of the particle list.
    int IsLiveFlame(const CParticleSystemEntry* pFlame) const;
    // Moves one burning front (step 1 of Step).
    void Advance(CBurnFront* pFront, float fTimeStep);
    void StopFront(CBurnFront* pFront);
    CBurntInterval* IntervalHolding(float fPosition, const CBurntInterval* pExcluded);
    void MergeIntervals();
    int DrawStretch(float fFrom);
    void DrawPolyline();

    CTIMLevel* m_pLevel = nullptr;
    COwnedPtrList<CParticleSystemEntry>* m_pParticles = nullptr;
    CSpline m_spline;
    M3DOMNode* m_pElement = nullptr;
    CPolyline m_polyline;
    CShader* m_pShader = nullptr;
    CBurntInterval m_aIntervals[kMaxIntervals];
    int m_nStretches = 0;
    IFuseHost* m_pHost = nullptr;
};

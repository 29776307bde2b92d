#pragma once
// The behaviour object of a fuse element ("tmo_fuze"): the burning cord laid
// along a spline through the element's children. The level makes one for
// every fuse when it restores a level record and owns it (CElementHelpers);
// the element refers to it as its behaviour object.
//
// This class holds the cord: its spline, its element, the particle list its
// flames will live in and the shader it is drawn with, and the sampling that
// the level's selection and the fuse rules share. The burning (fronts,
// burnt stretches, drawing) is added by the fuse simulation.
#include <vector>

#include "core/COwnedPtrList.h"
#include "core/CVector3.h"
#include "graphics/CSpline.h"

class CParticleSystemEntry;
class CShader;
class CTIMLevel;
class M3DOMNode;

class CFuse {
public:
    // Arc length between two samples of the cord.
    static constexpr float kSampleStep = 0.05f;
    // Tangents of inner points: the neighbours' difference times this.
    static constexpr float kTangentScale = 0.5f;
    // Samples one call gives at most: a cord of the board is a few hundred
    // samples long; a damaged record may lay one across any distance.
    static constexpr int kMaxSamples = 20000;

    // None of the pointers is owned; the element is only remembered.
    CFuse(CTIMLevel* pLevel, COwnedPtrList<CParticleSystemEntry>* pParticles, M3DOMNode* pElement,
          CShader* pShader);
    virtual ~CFuse();
    CFuse(const CFuse&) = delete;
    CFuse& operator=(const CFuse&) = delete;

    // The cord through the element's children: one point at the position of
    // each child with zero tangents, then every inner point i gets the in and
    // out tangent (point i+1 - point i-1) x 0.5.
    void BuildCurveFromChildren();
    // The points of the cord every fStep of its arc length from 0, the end
    // not included, at most kMaxSamples (an empty cord gives nothing, a cord
    // of zero or no finite length its first point). A step that is not
    // positive gives nothing.
    void Sample(float fStep, std::vector<CVector3>* pPoints);

    CSpline& GetSpline() { return m_spline; }
    M3DOMNode* GetElement() const { return m_pElement; }
    CTIMLevel* GetLevel() const { return m_pLevel; }
    CShader* GetShader() const { return m_pShader; }
    COwnedPtrList<CParticleSystemEntry>* GetParticles() const { return m_pParticles; }

private:
    CTIMLevel* m_pLevel = nullptr;
    COwnedPtrList<CParticleSystemEntry>* m_pParticles = nullptr;
    CSpline m_spline;
    M3DOMNode* m_pElement = nullptr;
    CShader* m_pShader = nullptr;
};

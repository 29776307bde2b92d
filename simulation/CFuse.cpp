#include "simulation/CFuse.h"

#include "scene/M3DOMNode.h"

CFuse::CFuse(CTIMLevel* pLevel, COwnedPtrList<CParticleSystemEntry>* pParticles, M3DOMNode* pElement,
             CShader* pShader)
    : m_pLevel(pLevel), m_pParticles(pParticles), m_pElement(pElement), m_pShader(pShader)
{
}

CFuse::~CFuse() = default;

void CFuse::BuildCurveFromChildren()
{
    m_spline.Clear();
    if (!m_pElement) return;
    const CVector3 vZero;
    for (M3DOMNode* pChild : *m_pElement) m_spline.AddPoint(pChild->m_vPos, vZero, vZero);
    for (int i = 1; i + 1 < m_spline.GetCount(); ++i) {
        const CVector3 vTangent =
            (m_spline.GetPoint(i + 1).vPosition - m_spline.GetPoint(i - 1).vPosition) * kTangentScale;
        m_spline.SetTangentIn(i, vTangent);
        m_spline.SetTangentOut(i, vTangent);
    }
}

void CFuse::Sample(float fStep, std::vector<CVector3>* pPoints)
{
    pPoints->clear();
    if (!(fStep > 0.0f) || m_spline.GetCount() == 0) return;
    const float fLength = m_spline.GetLength();
    if (!(fLength > 0.0f)) {
        pPoints->push_back(m_spline.GetPoint(0).vPosition);
        return;
    }
    // Counted in whole steps, so that rounding never adds or drops a sample.
    for (int i = 0; i < kMaxSamples; ++i) {
        const float fAt = static_cast<float>(i) * fStep;
        if (fAt >= fLength) break;
        pPoints->push_back(m_spline.GetPointAt(fAt / fLength));
    }
}

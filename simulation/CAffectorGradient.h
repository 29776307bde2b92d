#pragma once
// Colour, alpha and size of a particle over its life. The particle's age
// fraction t runs from 0 at birth (life = duration) to 1 at death (life 0).
// Colours and sizes each follow two straight segments: start to mid up to the
// mid position, then mid to end.
//
// Colours are ARGB words. Until SetColors is called (colour mode 1) the
// particle keeps its colour; afterwards (colour mode 2) it takes the
// gradient's. Alpha modes: 0 the alpha follows the fading curve (1 - t)^3 x
// 255; 1 the alpha is left as the colour step made it; 2 the mean of the curve
// and that alpha. Modes 0 and 2 put that alpha on the gradient's colour
// channels (black before SetColors).
//
// Soundness: t is held to 0..1 (a particle that lives longer than the
// duration stays at the start; a duration of 0 shows the end), each channel
// to 0..255, mid positions to 0..1, and a segment of zero width is never
// divided by.
#include <cstdint>

#include "graphics/CAffector.h"

class CAffectorGradient : public CAffector {
public:
    enum { kColorModeKeep = 1, kColorModeGradient = 2 };
    enum { kAlphaCurve = 0, kAlphaKeep = 1, kAlphaMean = 2 };

    void Apply(CParticle& particle, float fTimeStep, CParticleEmitter* pEmitter) override;

    // Seconds a particle's gradient lasts.
    void SetDuration(double dSeconds);
    void SetColors(uint32_t nStart, uint32_t nMid, uint32_t nEnd, float fMidPosition);
    void SetSizes(float fStart, float fMid, float fEnd, float fMidPosition);
    void SetAlphaMode(int nMode) { m_nAlphaMode = nMode; }

    double GetDuration() const { return m_dDuration; }
    uint32_t GetStartColor() const { return m_nStart; }
    uint32_t GetMidColor() const { return m_nMid; }
    uint32_t GetEndColor() const { return m_nEnd; }
    float GetColorMidPosition() const { return m_colorSegments.fMid; }
    float GetStartSize() const { return m_fStartSize; }
    float GetMidSize() const { return m_fMidSize; }
    float GetEndSize() const { return m_fEndSize; }
    float GetSizeMidPosition() const { return m_sizeSegments.fMid; }
    int GetColorMode() const { return m_nColorMode; }
    int GetAlphaMode() const { return m_nAlphaMode; }

    // What Apply gives at an age fraction t (0 birth, 1 death) to a particle
    // of colour nCurrent.
    uint32_t ColorAt(double t, uint32_t nCurrent) const;
    float SizeAt(double t) const;

private:
    // Two segments split at a mid position, with the inverse of each width
    // (0 for a segment of zero width).
    struct SSegments {
        float fMid = 0.5f;
        double dInvFirst = 2.0;
        double dInvSecond = 2.0;
        void Set(float fMid);
        // Which segment t lies in (0 first, 1 second) and the weight along it (0..1).
        int Locate(double t, double* pdWeight) const;
    };

    // The gradient's own ARGB at t.
    uint32_t GradientColorAt(double t) const;

    double m_dDuration = 1.0;
    double m_dInvDuration = 1.0;
    uint32_t m_nStart = 0;
    uint32_t m_nMid = 0;
    uint32_t m_nEnd = 0;
    SSegments m_colorSegments;
    int m_nColorMode = kColorModeKeep;
    int m_nAlphaMode = kAlphaKeep;
    float m_fStartSize = 1.0f;
    float m_fMidSize = 1.0f;
    float m_fEndSize = 1.0f;
    SSegments m_sizeSegments;
};

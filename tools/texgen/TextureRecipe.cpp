#include "TextureRecipe.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "GuiTextureKinds.h"
#include "core/CRandom.h"
#include "core/CodePage1252.h"

namespace {

constexpr int kMaxSide = 2048;
constexpr float kPi = 3.14159265358979f;

int IsPowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

struct SColour {
    float r, g, b, a;
};

SColour Unpack(uint32_t nArgb)
{
    return {((nArgb >> 16) & 255) / 255.0f, ((nArgb >> 8) & 255) / 255.0f, (nArgb & 255) / 255.0f,
            ((nArgb >> 24) & 255) / 255.0f};
}

SColour Mix(const SColour& a, const SColour& b, float t)
{
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

SColour Shade(const SColour& c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }

// Value noise on a wrapping lattice of random values from the engine's generator.
class CTileNoise {
public:
    explicit CTileNoise(uint32_t nSeed)
    {
        CRandom::Seed(nSeed);
        for (float& f : m_afValues) f = CRandom::NextUnit();
    }

    // Smoothly interpolated noise in 0..1 at (x, y), repeating every nPeriod
    // lattice cells in both directions.
    float At(float x, float y, int nPeriodX, int nPeriodY) const
    {
        const int x0 = static_cast<int>(std::floor(x));
        const int y0 = static_cast<int>(std::floor(y));
        const float fx = Smooth(x - static_cast<float>(x0));
        const float fy = Smooth(y - static_cast<float>(y0));
        const float a = Lattice(x0, y0, nPeriodX, nPeriodY);
        const float b = Lattice(x0 + 1, y0, nPeriodX, nPeriodY);
        const float c = Lattice(x0, y0 + 1, nPeriodX, nPeriodY);
        const float d = Lattice(x0 + 1, y0 + 1, nPeriodX, nPeriodY);
        return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
    }

    // Octaves of noise over the unit square (u, v in 0..1), tiling, in 0..1.
    float Fractal(float u, float v, float fScale, int nOctaves) const
    {
        return Stretched(u, v, fScale, fScale, nOctaves);
    }

    // As Fractal with separate feature counts across u and v (a small count
    // along v stretches the features along v).
    float Stretched(float u, float v, float fScaleU, float fScaleV, int nOctaves) const
    {
        float fSum = 0.0f, fWeight = 1.0f, fTotal = 0.0f;
        int nPeriodU = std::max(1, static_cast<int>(fScaleU));
        int nPeriodV = std::max(1, static_cast<int>(fScaleV));
        for (int i = 0; i < nOctaves; ++i) {
            fSum +=
                At(u * static_cast<float>(nPeriodU), v * static_cast<float>(nPeriodV), nPeriodU, nPeriodV) *
                fWeight;
            fTotal += fWeight;
            fWeight *= 0.5f;
            nPeriodU *= 2;
            nPeriodV *= 2;
        }
        return fTotal > 0.0f ? fSum / fTotal : 0.0f;
    }

private:
    static float Smooth(float t) { return t * t * (3.0f - 2.0f * t); }
    float Lattice(int x, int y, int nPeriodX, int nPeriodY) const
    {
        x = ((x % nPeriodX) + nPeriodX) % nPeriodX;
        y = ((y % nPeriodY) + nPeriodY) % nPeriodY;
        const unsigned nHash = static_cast<unsigned>(x) * 73856093u ^ static_cast<unsigned>(y) * 19349663u;
        return m_afValues[nHash % kTableSize];
    }

    static constexpr unsigned kTableSize = 4096;
    float m_afValues[kTableSize];
};

// --- Shapes with an alpha outline (gear wheels, the mouse pointer) ---------

// 1 when (u, v) lies on a gear wheel of nTeeth teeth about the centre.
int InsideGear(float u, float v, int nTeeth)
{
    const float du = u - 0.5f, dv = v - 0.5f;
    const float fRadius = std::sqrt(du * du + dv * dv);
    if (fRadius < 0.12f || fRadius > 0.48f) return 0;
    const float fTurn = (std::atan2(dv, du) / (2.0f * kPi) + 1.0f) * static_cast<float>(nTeeth);
    const float f = fTurn - std::floor(fTurn);
    // A tooth tapers from the root circle (0.39) to the tip circle (0.48).
    const float fTooth = std::clamp(1.0f - std::fabs(f - 0.5f) * 4.0f + 0.5f, 0.0f, 1.0f);
    return fRadius <= 0.39f + 0.09f * fTooth;
}

// The pointer's outline, an arrow with its tip near the top-left corner.
const float kArrow[][2] = {{0.08f, 0.05f}, {0.08f, 0.80f}, {0.26f, 0.64f}, {0.38f, 0.92f},
                           {0.50f, 0.87f}, {0.38f, 0.60f}, {0.62f, 0.60f}};
constexpr int kArrowPoints = static_cast<int>(sizeof(kArrow) / sizeof(kArrow[0]));

int InsideArrow(float u, float v)
{
    int bInside = 0;
    for (int i = 0, j = kArrowPoints - 1; i < kArrowPoints; j = i++) {
        const float* a = kArrow[i];
        const float* b = kArrow[j];
        if ((a[1] > v) != (b[1] > v) && u < (b[0] - a[0]) * (v - a[1]) / (b[1] - a[1]) + a[0])
            bInside = !bInside;
    }
    return bInside;
}

// Distance from (u, v) to the arrow's outline.
float ArrowEdgeDistance(float u, float v)
{
    float fBest = 1.0f;
    for (int i = 0, j = kArrowPoints - 1; i < kArrowPoints; j = i++) {
        const float ax = kArrow[j][0], ay = kArrow[j][1];
        const float ex = kArrow[i][0] - ax, ey = kArrow[i][1] - ay;
        const float t = std::clamp(((u - ax) * ex + (v - ay) * ey) / (ex * ex + ey * ey), 0.0f, 1.0f);
        const float dx = u - (ax + t * ex), dy = v - (ay + t * ey);
        fBest = std::min(fBest, std::sqrt(dx * dx + dy * dy));
    }
    return fBest;
}

// Share of a texel (centre u, v; size du x dv) inside a shape, from 4 x 4 samples.
template <typename F> float Coverage(float u, float v, float du, float dv, F inside)
{
    int nInside = 0;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            nInside += inside(u + du * ((static_cast<float>(x) + 0.5f) / 4.0f - 0.5f),
                              v + dv * ((static_cast<float>(y) + 0.5f) / 4.0f - 0.5f))
                           ? 1
                           : 0;
        }
    }
    return static_cast<float>(nInside) / 16.0f;
}

// What every kind's texel function reads: the recipe, its noise, the texel's
// centre (u, v) and size (du, dv), and the recipe's two colours.
struct STexel {
    const STextureRecipe& r;
    const CTileNoise& noise;
    float u, v, du, dv;
    SColour a, b;
};

SColour SolidTexel(const STexel& t)
{
    return Shade(t.a, 0.94f + 0.06f * t.noise.Fractal(t.u, t.v, 16.0f, 2));
}

SColour NoiseTexel(const STexel& t)
{
    return Mix(t.a, t.b, t.noise.Fractal(t.u, t.v, t.r.m_fScale, t.r.m_nOctaves));
}

SColour WoodTexel(const STexel& t)
{
    // Growth rings cut lengthwise: bands across v, bent by noise that
    // changes slowly along u, so that the grain runs along u (the length
    // of a plank); fine pores on top.
    const float fDistort = t.noise.Stretched(t.u, t.v, 1.0f, t.r.m_fScale, 3) * 1.2f;
    const float fRing = std::fmod((t.v + fDistort) * t.r.m_fRings, 1.0f);
    const float fPores = t.noise.At(t.u * 8.0f, t.v * 128.0f, 8, 128);
    return Mix(t.a, t.b, std::pow(fRing, 2.5f) * 0.75f + fPores * 0.25f);
}

SColour MetalTexel(const STexel& t)
{
    const float fStreak = t.noise.At(t.u * 4.0f, t.v * 256.0f, 4, 256) * 0.6f +
                          t.noise.At(t.u * 2.0f, t.v * 64.0f, 2, 64) * 0.4f;
    const float fSheen =
        0.5f + 0.5f * std::cos((t.v + t.noise.Fractal(t.u, t.v, t.r.m_fScale, 2) * 0.3f) * 2.0f * kPi);
    return Mix(t.a, t.b, fStreak * 0.5f + fSheen * 0.5f);
}

SColour BrickTexel(const STexel& t)
{
    const float fRow = t.v * static_cast<float>(t.r.m_nRows);
    const int nRow = static_cast<int>(fRow);
    const float fShift = (nRow % 2) ? 0.5f : 0.0f;
    const float fColumn = t.u * static_cast<float>(t.r.m_nColumns) + fShift;
    const float fy = fRow - std::floor(fRow);
    const float fx = fColumn - std::floor(fColumn);
    const float fMortarX =
        0.04f * static_cast<float>(t.r.m_nColumns) / static_cast<float>(t.r.m_nRows) * 2.0f;
    if (fy < 0.08f || fx < fMortarX) return Shade(t.b, 0.9f + 0.1f * t.noise.Fractal(t.u, t.v, 32.0f, 2));
    const int nBrick = nRow * 131 + static_cast<int>(std::floor(fColumn)) * 17;
    const float fTint = t.noise.At(static_cast<float>(nBrick % 61), 0.5f, 61, 1);
    return Shade(t.a, 0.75f + 0.25f * fTint + 0.1f * (t.noise.Fractal(t.u, t.v, 16.0f, 3) - 0.5f));
}

SColour PaperTexel(const STexel& t)
{
    const float fGrain = t.noise.Fractal(t.u, t.v, t.r.m_fScale, 4);
    const float fFibre = std::pow(t.noise.At(t.u * 8.0f + t.v * 2.0f, t.v * 96.0f, 8, 96), 8.0f);
    return Mix(t.a, t.b, fGrain * 0.35f + fFibre * 0.5f);
}

SColour GlowTexel(const STexel& t)
{
    const float du = t.u - 0.5f, dv = t.v - 0.5f;
    const float d = std::min(1.0f, std::sqrt(du * du + dv * dv) * 2.0f);
    const float fAlpha = std::pow(1.0f - d, t.r.m_fFalloff);
    SColour c = Mix(t.a, SColour{1.0f, 1.0f, 1.0f, t.a.a}, std::pow(1.0f - d, 4.0f) * 0.6f);
    c.a = t.a.a * fAlpha;
    return c;
}

// A glowing line along u (a lightning bolt drawn as a ribbon): white at the
// middle of v, the colour around it, fading to nothing at both edges; the
// core wanders a little along u, so that a long ribbon looks jagged. It
// tiles along u.
SColour BeamTexel(const STexel& t)
{
    const float fWander = (t.noise.Fractal(t.u, 0.5f, 4.0f, 2) - 0.5f) * 0.2f;
    const float d = std::min(1.0f, std::fabs(t.v - 0.5f - fWander) * 2.0f);
    const float fCore = std::exp(-(d * d) / (0.12f * 0.12f));
    SColour c = Mix(t.a, SColour{1.0f, 1.0f, 1.0f, t.a.a}, fCore);
    c.a = t.a.a * std::min(1.0f, std::pow(1.0f - d, t.r.m_fFalloff) + fCore);
    return c;
}

SColour GearTexel(const STexel& t)
{
    const int nTeeth = t.r.m_nCells;
    const float fCover =
        Coverage(t.u, t.v, t.du, t.dv, [nTeeth](float x, float y) { return InsideGear(x, y, nTeeth); });
    const float du0 = t.u - 0.5f, dv0 = t.v - 0.5f;
    const float fRadius = std::sqrt(du0 * du0 + dv0 * dv0);
    // Lit from the upper left, with a darker hub (color2) round the hole.
    SColour c = fRadius < 0.2f ? t.b : Shade(t.a, 1.05f - 0.3f * (t.u + t.v - 1.0f) * 0.5f);
    c = Shade(c, 0.92f + 0.08f * t.noise.Fractal(t.u, t.v, 8.0f, 2));
    c.a *= fCover;
    return c;
}

SColour PointerTexel(const STexel& t)
{
    const float fCover = Coverage(t.u, t.v, t.du, t.dv, InsideArrow);
    SColour c = ArrowEdgeDistance(t.u, t.v) < t.r.m_fWidth ? t.b : t.a;
    c.a *= fCover;
    return c;
}

SColour CheckerTexel(const STexel& t)
{
    const int x = static_cast<int>(t.u * static_cast<float>(t.r.m_nCells));
    const int y = static_cast<int>(t.v * static_cast<float>(t.r.m_nCells));
    return ((x + y) % 2) ? t.b : t.a;
}

SColour StripesTexel(const STexel& t)
{
    const float f = std::fmod((t.u + t.v) * static_cast<float>(t.r.m_nCells), 1.0f);
    return f < 0.5f ? t.a : t.b;
}

SColour GridTexel(const STexel& t)
{
    const float fx = std::fmod(t.u * static_cast<float>(t.r.m_nCells), 1.0f);
    const float fy = std::fmod(t.v * static_cast<float>(t.r.m_nCells), 1.0f);
    const float w = t.r.m_fWidth * 0.5f;
    const int bLine = fx < w || fx > 1.0f - w || fy < w || fy > 1.0f - w;
    return bLine ? t.b : Shade(t.a, 0.95f + 0.05f * t.noise.Fractal(t.u, t.v, 8.0f, 3));
}

// --- Effect sprites (particles): transparent around, premultiplied -----------
//
// Particles are drawn either added to the scene (fire, sparks, glows: only the
// colour counts, so it must fade to black where the sprite ends) or blended by
// alpha (smoke, steam, shreds). Every sprite here fades both colour and alpha
// to zero before the edge, so it works either way, and is white or pale: the
// effect's own colour comes from the particle (the texture is modulated).

float Smoothstep(float e0, float e1, float x)
{
    const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// Distance from the centre, 0 there and 1 at the middle of an edge.
float CentreDistance(float u, float v)
{
    const float du = u - 0.5f, dv = v - 0.5f;
    return std::sqrt(du * du + dv * dv) * 2.0f;
}

// A colour at an intensity, premultiplied: both colour and alpha scale with it.
SColour Premultiplied(const SColour& c, float fIntensity)
{
    const float i = std::clamp(fIntensity, 0.0f, 1.0f);
    return {c.r * i, c.g * i, c.b * i, i};
}

// A soft round glow with a white-hot core: the candle's sparkle, rocket fire, lamp glow.
SColour SoftGlowTexel(const STexel& t)
{
    const float d = CentreDistance(t.u, t.v);
    const float fGlow = std::pow(std::max(0.0f, 1.0f - d), t.r.m_fFalloff);
    const float fCore = std::exp(-(d * d) / (0.18f * 0.18f));
    const SColour c = Mix(t.a, SColour{1.0f, 1.0f, 1.0f, 1.0f}, fCore);
    return Premultiplied(c, std::min(1.0f, fGlow * 0.85f + fCore * 0.6f));
}

// A star of thin rays (cells of them) round a small glow: sparks of fuses and contacts.
SColour SparkTexel(const STexel& t)
{
    const float du = t.u - 0.5f, dv = t.v - 0.5f;
    const float d = CentreDistance(t.u, t.v);
    const float fAngle = std::atan2(dv, du);
    const float fRays = static_cast<float>(t.r.m_nCells);
    // Each ray's own length, from the noise, so that the star is not too regular.
    const int nRay = static_cast<int>(std::floor((fAngle / (2.0f * kPi) + 0.5f) * fRays + 0.5f)) %
                     std::max(1, t.r.m_nCells);
    const float fLength = 0.55f + 0.45f * t.noise.At(static_cast<float>(nRay) + 0.5f, 0.5f, 97, 1);
    const float fAlong = std::pow(std::fabs(std::cos(fAngle * fRays * 0.5f)), 1.0f / t.r.m_fWidth);
    const float fRay = fAlong * std::pow(std::max(0.0f, 1.0f - d / fLength), 1.5f);
    const float fGlow = std::pow(std::max(0.0f, 1.0f - d), t.r.m_fFalloff);
    const float fCore = std::exp(-(d * d) / (0.1f * 0.1f));
    const SColour c = Mix(t.a, SColour{1.0f, 1.0f, 1.0f, 1.0f}, fCore + fRay * 0.5f);
    return Premultiplied(c, fRay * 0.9f + fGlow * 0.45f + fCore);
}

// A licking flame tongue: round at the base, narrowing to a tip at the top,
// its edges torn by noise that grows toward the tip; a hot core (color) in a
// cooler rim (color2).
SColour FlameTexel(const STexel& t)
{
    const float y = 1.0f - t.v; // 0 at the bottom, 1 at the top
    const float fTurb = t.noise.Stretched(t.u, t.v, t.r.m_fScale, t.r.m_fScale * 0.5f, 3) - 0.5f;
    const float x = (t.u - 0.5f) + fTurb * 0.28f * y * y + 0.04f * std::sin(y * 7.0f) * y;
    // Half width: a round base below y 0.3, then tapering to the tip at 0.95.
    const float fBase = std::sqrt(std::max(0.0f, 1.0f - std::pow((0.3f - y) / 0.26f, 2.0f))) * 0.34f;
    const float fTaper = 0.34f * std::pow(std::max(0.0f, (0.95f - y) / 0.65f), 0.8f);
    const float fHalf = y < 0.3f ? fBase : fTaper;
    if (fHalf <= 0.0f) return {0.0f, 0.0f, 0.0f, 0.0f};
    const float fAcross = std::fabs(x) / fHalf;
    const float fBody = 1.0f - Smoothstep(0.55f, 1.0f, fAcross + fTurb * 0.4f);
    const float fCore = (1.0f - Smoothstep(0.0f, 0.6f, fAcross)) * (1.0f - Smoothstep(0.25f, 0.75f, y));
    const float fFade = 1.0f - Smoothstep(0.55f, 0.95f, y) * 0.6f;
    const SColour c = Mix(t.b, t.a, fCore * 0.8f + (1.0f - fAcross) * 0.3f);
    return Premultiplied(c, std::pow(fBody, t.r.m_fFalloff) * fFade);
}


// A cloud of round billows (cells of them) about the centre, each lit from
// the upper left: its density (0..1) and its light (0..1, density-weighted).
void Billows(const STexel& t, int nBillows, float* pfDensity, float* pfLight)
{
    float fClear = 1.0f, fLightSum = 0.0f, fWeight = 0.0f;
    const float fRough = t.noise.Fractal(t.u, t.v, t.r.m_fScale, t.r.m_nOctaves) - 0.5f;
    for (int i = 0; i < nBillows; ++i) {
        const float fAngle =
            2.0f * kPi * (static_cast<float>(i) / nBillows + 0.3f * TextureHash01(t.r.m_nSeed, i, 0));
        const float fRadius = i == 0 ? 0.26f : 0.13f + 0.08f * TextureHash01(t.r.m_nSeed, i, 1);
        const float fOut =
            i == 0 ? 0.0f : std::min(0.44f - fRadius, 0.16f + 0.1f * TextureHash01(t.r.m_nSeed, i, 2));
        const float dx = (t.u - 0.5f - std::cos(fAngle) * fOut) / fRadius;
        const float dy = (t.v - 0.52f - std::sin(fAngle) * fOut * 0.8f) / fRadius;
        const float r2 = dx * dx + dy * dy;
        const float fDensity = 1.0f - Smoothstep(0.55f, 1.0f, std::sqrt(r2) + fRough * 0.35f);
        fClear *= 1.0f - fDensity;
        // A ball's light from the upper left and in front: (-0.5, -0.5, 0.7), normalised.
        const float nz = std::sqrt(std::max(0.0f, 1.0f - std::min(r2, 1.0f)));
        const float fLambert = std::clamp((-dx * 0.5f - dy * 0.5f + nz * 0.7f) / 1.0247f, 0.0f, 1.0f);
        fLightSum += fDensity * fDensity * fLambert;
        fWeight += fDensity * fDensity;
    }
    *pfDensity = 1.0f - fClear;
    *pfLight = std::clamp((fWeight > 0.0f ? fLightSum / fWeight : 0.5f) + fRough * 0.5f, 0.0f, 1.0f);
}

// A puff of smoke or steam: a billowy cloud lit from the upper left (color)
// and shaded below (color2), soft at its rim.
SColour PuffTexel(const STexel& t)
{
    float fDensity = 0.0f, fLight = 0.0f;
    Billows(t, 7, &fDensity, &fLight);
    const float fFalloff =
        std::pow(std::max(0.0f, 1.0f - CentreDistance(t.u, t.v) * 0.9f), t.r.m_fFalloff * 0.3f);
    SColour c = Mix(t.b, t.a, fLight);
    c.a = t.a.a * std::clamp(fDensity * fFalloff * 0.92f, 0.0f, 1.0f);
    return c;
}

// A fireball: a turbulent ball, white-hot (color) inside, cooler (color2) at
// its ragged rim, premultiplied.
SColour FireballTexel(const STexel& t)
{
    const float fTurb = t.noise.Fractal(t.u, t.v, t.r.m_fScale, t.r.m_nOctaves);
    const float d = CentreDistance(t.u, t.v) * (0.8f + (1.0f - fTurb) * 0.45f);
    const float fHeat = std::pow(std::max(0.0f, 1.0f - d), t.r.m_fFalloff) * (0.6f + fTurb * 0.7f);
    const SColour c = Mix(t.b, t.a, Smoothstep(0.15f, 0.8f, fHeat));
    return Premultiplied(c, fHeat);
}

constexpr float kHalfTurn = kPi * 0.5f;

// Torn shreds (cells of them) of thin rubber scattered over the sprite: each
// a curved strip at its own angle, cut ragged by noise and shaded across.
SColour ShredsTexel(const STexel& t)
{
    float fBest = 0.0f, fShade = 1.0f;
    const float fTorn = t.noise.Fractal(t.u, t.v, t.r.m_fScale, 3) - 0.5f;
    for (int i = 0; i < t.r.m_nCells; ++i) {
        // Spread round the centre, each at its own distance and angle.
        const float fAround = 2.0f * kPi * (static_cast<float>(i) + 0.6f * TextureHash01(t.r.m_nSeed, i, 0)) /
                              static_cast<float>(t.r.m_nCells);
        const float fOut = i == 0 ? 0.0f : 0.16f + 0.12f * TextureHash01(t.r.m_nSeed, i, 1);
        const float cx = 0.5f + std::cos(fAround) * fOut, cy = 0.5f + std::sin(fAround) * fOut;
        const float fTurn = fAround + kHalfTurn * (TextureHash01(t.r.m_nSeed, i, 2) - 0.5f);
        const float fLength = 0.1f + 0.07f * TextureHash01(t.r.m_nSeed, i, 3);
        const float fBend = (TextureHash01(t.r.m_nSeed, i, 4) - 0.5f) * 2.0f;
        const float du = t.u - cx, dv = t.v - cy;
        const float a = du * std::cos(fTurn) + dv * std::sin(fTurn);
        const float b = -du * std::sin(fTurn) + dv * std::cos(fTurn) - fBend * a * a;
        const float fWidth = 0.06f * (1.0f - 0.4f * std::fabs(a) / fLength);
        const float fEdge = std::max(std::fabs(a) / fLength, std::fabs(b) / fWidth) + fTorn * 0.6f;
        const float fInside = 1.0f - Smoothstep(0.8f, 1.0f, fEdge);
        if (fInside > fBest) {
            fBest = fInside;
            fShade = 0.7f + 0.3f * (1.0f - std::fabs(b) / fWidth);
        }
    }
    SColour c = Shade(t.a, std::clamp(fShade, 0.0f, 1.0f));
    c.a = fBest * t.a.a;
    return c;
}

// A wisp of air: a soft streak along u, gently curved, thin at both ends.
SColour WispTexel(const STexel& t)
{
    const float x = t.u - 0.5f;
    const float fCurve =
        0.12f * std::sin(x * 2.0f * kPi * 0.9f) + (t.noise.Fractal(t.u, 0.5f, t.r.m_fScale, 2) - 0.5f) * 0.1f;
    const float fWidth = 0.05f + 0.1f * (1.0f - std::fabs(x) * 2.0f);
    const float dy = (t.v - 0.5f - fCurve) / fWidth;
    const float fAcross = std::exp(-dy * dy);
    const float fAlong = 1.0f - Smoothstep(0.25f, 0.48f, std::fabs(x));
    const float fStreaks = 0.7f + 0.3f * t.noise.At(t.u * 4.0f, t.v * 32.0f, 4, 32);
    SColour c = t.a;
    c.a = t.a.a * std::clamp(fAcross * fAlong * fStreaks, 0.0f, 1.0f);
    return c;
}

// Brick dust: a billowy puff of color2 with a few chips of color (small
// angular fragments) flying in it.
SColour DustTexel(const STexel& t)
{
    SColour c = PuffTexel(STexel{t.r, t.noise, t.u, t.v, t.du, t.dv, t.b, Shade(t.b, 0.65f)});
    c.a *= 0.8f;
    for (int i = 0; i < 6; ++i) {
        const float cx = 0.22f + 0.56f * TextureHash01(t.r.m_nSeed, i, 7),
                    cy = 0.22f + 0.56f * TextureHash01(t.r.m_nSeed, i, 8);
        const float fSize = 0.04f + 0.035f * TextureHash01(t.r.m_nSeed, i, 9);
        const float fTurn = kPi * TextureHash01(t.r.m_nSeed, i, 10);
        const float du = t.u - cx, dv = t.v - cy;
        const float a = du * std::cos(fTurn) + dv * std::sin(fTurn);
        const float b = -du * std::sin(fTurn) + dv * std::cos(fTurn);
        // A rough quadrilateral: the larger of the two axis distances, tilted.
        const float fChip = std::fabs(a) / fSize + std::fabs(b) / (fSize * 0.7f);
        if (fChip < 1.0f) {
            const float fLit = 0.75f + 0.25f * (a - b) / fSize;
            const SColour chip = Shade(t.a, std::clamp(fLit, 0.5f, 1.1f));
            const float fCover = 1.0f - Smoothstep(0.8f, 1.0f, fChip);
            c = Mix(c, SColour{chip.r, chip.g, chip.b, 1.0f}, fCover);
        }
    }
    return c;
}

// The kinds of texture and how each paints a texel.
struct SKind {
    const char* pszName;
    SColour (*pfnTexel)(const STexel&);
};
const SKind kKinds[] = {{"solid", SolidTexel}, {"noise", NoiseTexel},     {"wood", WoodTexel},
                        {"metal", MetalTexel}, {"brick", BrickTexel},     {"paper", PaperTexel},
                        {"glow", GlowTexel},   {"checker", CheckerTexel}, {"stripes", StripesTexel},
                        {"grid", GridTexel},   {"gear", GearTexel},       {"pointer", PointerTexel},
                        {"beam", BeamTexel}};
// The particle effects' sprites.
const SKind kEffectKinds[] = {
    {"softglow", SoftGlowTexel}, {"spark", SparkTexel},   {"flame", FlameTexel}, {"puff", PuffTexel},
    {"fireball", FireballTexel}, {"shreds", ShredsTexel}, {"wisp", WispTexel},   {"dust", DustTexel}};

const SKind* FindKind(const std::string& name)
{
    for (const SKind& kind : kKinds)
        if (name == kind.pszName) return &kind;
    for (const SKind& kind : kEffectKinds)
        if (name == kind.pszName) return &kind;
    return nullptr;
}

uint8_t ToByte(float f) { return static_cast<uint8_t>(std::lround(std::clamp(f, 0.0f, 1.0f) * 255.0f)); }

int ParseColour(const std::string& text, uint32_t* pnColour)
{
    if (text.size() != 6 && text.size() != 8) return 0;
    char* pEnd = nullptr;
    const unsigned long n = std::strtoul(text.c_str(), &pEnd, 16);
    if (*pEnd != 0) return 0;
    *pnColour = static_cast<uint32_t>(n) | (text.size() == 6 ? 0xFF000000u : 0u);
    return 1;
}

int ParseNumber(const std::string& text, float fMin, float fMax, float* pfValue)
{
    char* pEnd = nullptr;
    const double d = std::strtod(text.c_str(), &pEnd);
    if (text.empty() || *pEnd != 0 || !(d >= fMin && d <= fMax)) return 0;
    *pfValue = static_cast<float>(d);
    return 1;
}

} // namespace

namespace {

int ReadSize(const std::string& value, STextureRecipe* pRecipe)
{
    const size_t nX = value.find('x');
    float w = 0.0f, h = 0.0f;
    if (nX == std::string::npos || !ParseNumber(value.substr(0, nX), 1, kMaxSide, &w) ||
        !ParseNumber(value.substr(nX + 1), 1, kMaxSide, &h))
        return 0;
    pRecipe->m_nWidth = static_cast<int>(w);
    pRecipe->m_nHeight = static_cast<int>(h);
    return IsPowerOfTwo(pRecipe->m_nWidth) && IsPowerOfTwo(pRecipe->m_nHeight) &&
           static_cast<float>(pRecipe->m_nWidth) == w && static_cast<float>(pRecipe->m_nHeight) == h;
}

// The numeric keys: their range, whether they take whole numbers only, and
// the field they fill.
struct SNumberKey {
    const char* pszKey;
    const char* pszRange;
    float fMin, fMax;
    float STextureRecipe::*pfField; // a number field, or
    int STextureRecipe::*pnField;   // a whole-number field
};
const SNumberKey kNumberKeys[] = {
    {"scale", "1..256", 1, 256, &STextureRecipe::m_fScale, nullptr},
    {"rings", "1..64", 1, 64, &STextureRecipe::m_fRings, nullptr},
    {"width", "0..1", 0, 1, &STextureRecipe::m_fWidth, nullptr},
    {"falloff", "0.1..16", 0.1f, 16, &STextureRecipe::m_fFalloff, nullptr},
    {"octaves", "1..8", 1, 8, nullptr, &STextureRecipe::m_nOctaves},
    {"rows", "1..256", 1, 256, nullptr, &STextureRecipe::m_nRows},
    {"columns", "1..256", 1, 256, nullptr, &STextureRecipe::m_nColumns},
    {"cells", "1..256", 1, 256, nullptr, &STextureRecipe::m_nCells},
    {"fontsize", "4..1024", 4, 1024, &STextureRecipe::m_fFontSize, nullptr},
    {"textwidth", "0.25..4", 0.25f, 4, &STextureRecipe::m_fTextWidth, nullptr},
};

constexpr size_t kMaxLabelCharacters = 64;

// A label: well-formed UTF-8 of printable characters, not too long.
int ReadLabel(const std::string& value, STextureRecipe* pRecipe, std::string* pMessage)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(value.data());
    const unsigned char* pEnd = p + value.size();
    size_t nCharacters = 0;
    while (p < pEnd) {
        uint32_t nCodePoint = 0;
        p += DecodeUtf8(p, pEnd, &nCodePoint);
        if (nCodePoint == kInvalidCodePoint || nCodePoint < 0x20 || nCodePoint == 0x7F) {
            *pMessage = "label: printable UTF-8 text expected";
            return 0;
        }
        ++nCharacters;
    }
    if (nCharacters == 0 || nCharacters > kMaxLabelCharacters) {
        *pMessage = "label: 1 to " + std::to_string(kMaxLabelCharacters) + " characters expected";
        return 0;
    }
    pRecipe->m_label = value;
    return 1;
}

// A font: a plain file name inside the font folder.
int ReadFont(const std::string& value, STextureRecipe* pRecipe, std::string* pMessage)
{
    if (value.empty() || value[0] == '.' || value.find('/') != std::string::npos ||
        value.find('\\') != std::string::npos) {
        *pMessage = "font: a file name of the font folder expected";
        return 0;
    }
    pRecipe->m_font = value;
    return 1;
}

int ReadNumberKey(const SNumberKey& entry, const std::string& value, STextureRecipe* pRecipe,
                  std::string* pMessage)
{
    float f = 0.0f;
    if (!ParseNumber(value, entry.fMin, entry.fMax, &f)) {
        *pMessage = std::string(entry.pszKey) + ": " + entry.pszRange + " expected";
        return 0;
    }
    if (entry.pfField)
        pRecipe->*entry.pfField = f;
    else
        pRecipe->*entry.pnField = static_cast<int>(f);
    return 1;
}

// Reads one key=value of a recipe; 0 with the complaint in *pMessage.
int ReadRecipeKey(const std::string& key, const std::string& value, STextureRecipe* pRecipe,
                  std::string* pMessage)
{
    for (const SNumberKey& entry : kNumberKeys)
        if (key == entry.pszKey) return ReadNumberKey(entry, value, pRecipe, pMessage);
    if (key == "label") return ReadLabel(value, pRecipe, pMessage);
    if (key == "font") return ReadFont(value, pRecipe, pMessage);
    float f = 0.0f;
    if (key == "kind") {
        if (FindKind(value) || IsGuiTextureKind(value))
            pRecipe->m_kind = value;
        else
            *pMessage = "unknown kind \"" + value + "\"";
    } else if (key == "size") {
        if (!ReadSize(value, pRecipe)) *pMessage = "size: <width>x<height> expected, sides powers of two";
    } else if (key == "seed") {
        if (ParseNumber(value, 0, 4294967295.0f, &f))
            pRecipe->m_nSeed = static_cast<uint32_t>(std::strtoul(value.c_str(), nullptr, 10));
        else
            *pMessage = "seed: whole number expected";
    } else if (key == "color" || key == "color2" || key == "ink") {
        uint32_t* pnColour = key == "color" ? &pRecipe->m_nColor
                             : key == "color2" ? &pRecipe->m_nColor2
                                               : &pRecipe->m_nInk;
        if (!ParseColour(value, pnColour)) *pMessage = key + ": RRGGBB or AARRGGBB expected";
    } else {
        *pMessage = "unknown key \"" + key + "\"";
    }
    return pMessage->empty();
}

// Splits a line into words at blanks; a double-quoted run belongs to its
// word whole, blanks included, without the quotes. 0 with the complaint when
// a quote is not closed.
int SplitRecipeWords(const std::string& line, std::vector<std::string>* pWords, std::string* pMessage)
{
    std::string word;
    int bInWord = 0, bQuoted = 0;
    for (char c : line) {
        if (c == '"') {
            bQuoted = !bQuoted;
            bInWord = 1;
        } else if (!bQuoted && (c == ' ' || c == '\t')) {
            if (bInWord) pWords->push_back(word);
            word.clear();
            bInWord = 0;
        } else {
            word += c;
            bInWord = 1;
        }
    }
    if (bQuoted) {
        *pMessage = "closing '\"' missing";
        return 0;
    }
    if (bInWord) pWords->push_back(word);
    return 1;
}

// Reads the words of one "texture" line after the keyword; 0 with the complaint.
int ReadRecipeLine(const std::vector<std::string>& words, STextureRecipe* pRecipe, std::string* pMessage)
{
    if (words.size() < 2 || words[1].empty()) {
        *pMessage = "file name expected";
        return 0;
    }
    pRecipe->m_fileName = words[1];
    if (pRecipe->m_fileName.find("..") != std::string::npos || pRecipe->m_fileName[0] == '/') {
        *pMessage = "file name must stay inside the output folder";
        return 0;
    }
    for (size_t i = 2; i < words.size(); ++i) {
        const std::string& word = words[i];
        const size_t nEquals = word.find('=');
        if (nEquals == std::string::npos) {
            *pMessage = "key=value expected, found \"" + word + "\"";
            return 0;
        }
        if (!ReadRecipeKey(word.substr(0, nEquals), word.substr(nEquals + 1), pRecipe, pMessage)) return 0;
    }
    if (pRecipe->m_kind.empty())
        *pMessage = "kind missing";
    else if (pRecipe->m_nWidth == 0)
        *pMessage = "size missing";
    return pMessage->empty();
}

} // namespace

int ParseTextureRecipes(const std::string& text, const std::string& fileName,
                        std::vector<STextureRecipe>& recipes, std::string& error)
{
    std::istringstream lines(text);
    std::string line;
    int nLine = 0;
    while (std::getline(lines, line)) {
        ++nLine;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t nFirst = line.find_first_not_of(" \t");
        if (nFirst == std::string::npos || line[nFirst] == '#') continue;
        std::vector<std::string> words;
        std::string message;
        STextureRecipe recipe;
        recipe.m_nLine = nLine;
        if (SplitRecipeWords(line, &words, &message)) {
            if (words.empty() || words[0] != "texture")
                message = "\"texture\" expected, found \"" + (words.empty() ? std::string() : words[0]) + "\"";
            else
                ReadRecipeLine(words, &recipe, &message);
        }
        if (!message.empty()) {
            error = fileName + ":" + std::to_string(nLine) + ": " + message;
            return 0;
        }
        recipes.push_back(recipe);
    }
    return 1;
}

std::vector<uint8_t> RenderTextureRecipe(const STextureRecipe& recipe)
{
    if (IsGuiTextureKind(recipe.m_kind)) return RenderGuiTexture(recipe);
    const CTileNoise noise(recipe.m_nSeed);
    const SKind* pKind = FindKind(recipe.m_kind);
    SColour (*pfnTexel)(const STexel&) = pKind ? pKind->pfnTexel : GridTexel;
    const SColour a = Unpack(recipe.m_nColor), b = Unpack(recipe.m_nColor2);
    const float du = 1.0f / static_cast<float>(recipe.m_nWidth),
                dv = 1.0f / static_cast<float>(recipe.m_nHeight);
    std::vector<uint8_t> rgba(static_cast<size_t>(recipe.m_nWidth) * static_cast<size_t>(recipe.m_nHeight) *
                              4);
    size_t i = 0;
    for (int y = 0; y < recipe.m_nHeight; ++y) {
        for (int x = 0; x < recipe.m_nWidth; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(recipe.m_nWidth);
            const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(recipe.m_nHeight);
            const SColour c = pfnTexel(STexel{recipe, noise, u, v, du, dv, a, b});
            rgba[i++] = ToByte(c.r);
            rgba[i++] = ToByte(c.g);
            rgba[i++] = ToByte(c.b);
            rgba[i++] = ToByte(c.a);
        }
    }
    return rgba;
}

std::vector<uint8_t> EncodeTga32(int nWidth, int nHeight, const std::vector<uint8_t>& rgba)
{
    std::vector<uint8_t> bytes(18, 0);
    bytes[2] = 2; // uncompressed true colour
    bytes[12] = static_cast<uint8_t>(nWidth & 255);
    bytes[13] = static_cast<uint8_t>(nWidth >> 8);
    bytes[14] = static_cast<uint8_t>(nHeight & 255);
    bytes[15] = static_cast<uint8_t>(nHeight >> 8);
    bytes[16] = 32;
    bytes[17] = 0x28; // top-left origin, 8 alpha bits
    bytes.reserve(18 + rgba.size());
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        bytes.push_back(rgba[i + 2]); // blue, green, red, alpha
        bytes.push_back(rgba[i + 1]);
        bytes.push_back(rgba[i]);
        bytes.push_back(rgba[i + 3]);
    }
    return bytes;
}

float TextureHash01(uint32_t nSeed, int i, int k)
{
    uint32_t n =
        nSeed * 747796405u + static_cast<uint32_t>(i) * 2891336453u + static_cast<uint32_t>(k) * 277803737u;
    n ^= n >> 16;
    n *= 2246822519u;
    n ^= n >> 13;
    n *= 3266489917u;
    n ^= n >> 16;
    return static_cast<float>(n & 0xFFFFFFu) / static_cast<float>(0xFFFFFF);
}

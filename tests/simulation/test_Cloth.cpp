// The flag's cloth: the grid, its pinned pole, the neighbour families, the
// one-sided springs, wind and gravity, and drawing through the grid drawing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "graphics/CRenderDeviceRecording.h"
#include "simulation/CCloth.h"

namespace {

constexpr float kTick = 0.01f;
constexpr float kSpacing = 0.07f;

bool IsFinite(const CVector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

} // namespace

TEST(Cloth, ASevenBySevenGridHangsFromItsPole)
{
    const float fGravity = -9.81f;
    CCloth cloth(&fGravity);
    const CVector3 vOrigin(1.0f, 2.0f, 0.5f);
    ASSERT_EQ(1, cloth.Init(vOrigin, 7, 7, kSpacing));
    ASSERT_EQ(49, cloth.GetParticleCount());
    for (int r = 0; r < 7; ++r) {
        for (int s = 0; s < 7; ++s) {
            const int k = 7 * r + s;
            const CClothParticle* p = cloth.GetParticle(k);
            ASSERT_NE(nullptr, p);
            EXPECT_EQ(s == 0 ? 1 : 0, p->bPinned) << k;
            EXPECT_FLOAT_EQ(1.0f + kSpacing * s, p->vPosition.x) << k;
            EXPECT_FLOAT_EQ(2.0f + kSpacing * r - kSpacing * 6, p->vPosition.y) << k;
            EXPECT_FLOAT_EQ(s == 0 ? 0.0f : -0.01f * k, p->vPosition.z) << k;
            EXPECT_EQ(p->vPosition, p->vNewPosition);
            EXPECT_FLOAT_EQ(0.1f, p->fMass);
            EXPECT_FLOAT_EQ(10.0f, p->fInverseMass);
        }
    }
    // The top row at the origin's y, the pole at its x.
    EXPECT_FLOAT_EQ(2.0f, cloth.GetParticle(42)->vPosition.y);
    EXPECT_FLOAT_EQ(1.0f, cloth.GetParticle(21)->vPosition.x);
    EXPECT_EQ(nullptr, cloth.GetParticle(49));
    EXPECT_EQ(nullptr, cloth.GetParticle(-1));
}

TEST(Cloth, NeighbourFamiliesInTheirOrder)
{
    CCloth cloth(nullptr);
    ASSERT_EQ(1, cloth.Init(CVector3(), 7, 7, kSpacing));
    struct {
        int k;
        int nStructural, nShear, nBend;
        int aStructural[4], aShear[4], aBend[4];
    } const kCases[] = {
        // Bottom-left corner (s 0, r 0): right, above; (1, 1); (2, 0), (0, 2).
        {0, 2, 1, 2, {1, 7}, {8}, {2, 14}},
        // Inside (s 3, r 3): left, below, right, above; the four diagonals; two away each way.
        {24, 4, 4, 4, {23, 17, 25, 31}, {16, 30, 18, 32}, {22, 10, 26, 38}},
        // Top-right corner (s 6, r 6).
        {48, 2, 1, 2, {47, 41}, {40}, {46, 34}},
        // Bottom edge next to the corner (s 1, r 0).
        {1, 3, 2, 2, {0, 2, 8}, {7, 9}, {3, 15}},
    };
    for (const auto& c : kCases) {
        const CClothParticle* p = cloth.GetParticle(c.k);
        ASSERT_EQ(c.nStructural, p->nStructural) << c.k;
        ASSERT_EQ(c.nShear, p->nShear) << c.k;
        ASSERT_EQ(c.nBend, p->nBend) << c.k;
        for (int i = 0; i < c.nStructural; ++i) EXPECT_EQ(c.aStructural[i], p->aStructural[i]) << c.k;
        for (int i = 0; i < c.nShear; ++i) EXPECT_EQ(c.aShear[i], p->aShear[i]) << c.k;
        for (int i = 0; i < c.nBend; ++i) EXPECT_EQ(c.aBend[i], p->aBend[i]) << c.k;
    }
}

TEST(Cloth, PinnedParticlesMoveOnlyWithTheOrigin)
{
    const float fGravity = -9.81f;
    CCloth cloth(&fGravity);
    ASSERT_EQ(1, cloth.Init(CVector3(0, 0, 0), 7, 7, kSpacing));
    cloth.SetWind(CVector3(3.0f, 0.0f, 2.0f));
    const CVector3 vPole = cloth.GetParticle(14)->vPosition;
    const CVector3 vFree = cloth.GetParticle(17)->vPosition;
    for (int i = 0; i < 50; ++i) cloth.Step(kTick);
    EXPECT_EQ(vPole, cloth.GetParticle(14)->vPosition);
    EXPECT_NE(vFree, cloth.GetParticle(17)->vPosition) << "the free cloth moved";
    for (int k = 0; k < 49; ++k) EXPECT_TRUE(IsFinite(cloth.GetParticle(k)->vPosition)) << k;

    cloth.MoveTo(CVector3(0.5f, -0.25f, 0.0f));
    EXPECT_EQ(vPole + CVector3(0.5f, -0.25f, 0.0f), cloth.GetParticle(14)->vPosition);
    EXPECT_EQ(cloth.GetParticle(14)->vPosition, cloth.GetParticle(14)->vNewPosition);
    EXPECT_EQ(CVector3(0.5f, -0.25f, 0.0f), cloth.GetOrigin());
}

TEST(Cloth, SpringsActOnlyOutsideTheirBand)
{
    // A strip of two: a pinned particle and a free one, no gravity, no wind.
    // With no speed the free one only feels the spring to the pole (rest c).
    struct {
        const char* pszCase;
        float fDistance;
        float fExpected;
    } const kCases[] = {
        {"inside the band (1.1 rest lengths): no spring", 1.1f * kSpacing, 1.1f * kSpacing},
        {"at the band's top: none", 1.2f * kSpacing, 1.2f * kSpacing},
        {"stretched to 1.5: pulled back to 1.2 (the pole takes nothing)", 1.5f * kSpacing, 1.2f * kSpacing},
        {"squeezed to 0.5: pushed out to 1.0", 0.5f * kSpacing, kSpacing},
    };
    for (const auto& c : kCases) {
        CCloth cloth(nullptr);
        ASSERT_EQ(1, cloth.Init(CVector3(), 2, 1, kSpacing));
        CClothParticle* pFree = cloth.GetParticle(1);
        pFree->vPosition = pFree->vNewPosition = CVector3(c.fDistance, 0.0f, 0.0f);
        cloth.Step(kTick);
        EXPECT_NEAR(c.fExpected, pFree->vPosition.x, 1e-6f) << c.pszCase;
        EXPECT_NEAR(0.0f, pFree->vPosition.y, 1e-6f) << c.pszCase;
    }

    // Between two free particles each moves by the stiffness times the excess.
    CCloth cloth(nullptr);
    ASSERT_EQ(1, cloth.Init(CVector3(), 3, 1, kSpacing));
    CClothParticle* pA = cloth.GetParticle(1);
    CClothParticle* pB = cloth.GetParticle(2);
    pA->vPosition = pA->vNewPosition = CVector3(kSpacing, 0.0f, 0.0f);
    pB->vPosition = pB->vNewPosition = CVector3(kSpacing * 3.0f, 0.0f, 0.0f); // 2 c from A: excess 0.8 c
    cloth.Step(kTick);
    // A first meets the pole (inside the band), then B: A += 0.4 x 0.8 c, B -= the same.
    // Then B meets A (now 1.36 c away): both move 0.4 x 0.16 c; last B's bend
    // spring to the pole (rest 2 c, 2.616 c away) pulls it all the way to 2.4 c.
    const float fFirst = 0.4f * 0.8f * kSpacing;
    EXPECT_NEAR(kSpacing + fFirst + 0.4f * 0.16f * kSpacing, pA->vPosition.x, 1e-6f);
    EXPECT_NEAR(2.4f * kSpacing, pB->vPosition.x, 1e-6f);
}

TEST(Cloth, CoincidentParticlesGiveNoNotANumber)
{
    const float fGravity = -9.81f;
    CCloth cloth(&fGravity);
    ASSERT_EQ(1, cloth.Init(CVector3(), 4, 4, kSpacing));
    cloth.SetWind(CVector3(1, 1, 1));
    // Fold the free cloth onto one point.
    for (int k = 0; k < 16; ++k) {
        CClothParticle* p = cloth.GetParticle(k);
        if (!p->bPinned) p->vPosition = p->vNewPosition = CVector3(0.1f, 0.1f, 0.0f);
    }
    for (int i = 0; i < 20; ++i) cloth.Step(kTick);
    for (int k = 0; k < 16; ++k) {
        EXPECT_TRUE(IsFinite(cloth.GetParticle(k)->vPosition)) << k;
        EXPECT_TRUE(IsFinite(cloth.GetParticle(k)->vVelocity)) << k;
    }
}

TEST(Cloth, GravityAndWindPushTheFreeParticles)
{
    const float fGravity = -9.81f;
    CCloth still(nullptr), falling(&fGravity), blown(nullptr);
    for (CCloth* p : {&still, &falling, &blown}) ASSERT_EQ(1, p->Init(CVector3(), 7, 7, kSpacing));
    // The cloth's faces are tilted (z steps of -0.01 per particle), so wind along z pushes them.
    blown.SetWind(CVector3(0.0f, 0.0f, 50.0f));
    const int k = 7 * 3 + 4;
    const CVector3 vBefore = falling.GetParticle(k)->vPosition;
    still.Step(kTick);
    falling.Step(kTick);
    blown.Step(kTick);
    EXPECT_LT(falling.GetParticle(k)->vPosition.y, still.GetParticle(k)->vPosition.y - 1e-5f);
    EXPECT_NE(blown.GetParticle(k)->vPosition, still.GetParticle(k)->vPosition);
    // Velocities are the displacement times the step (not divided by it).
    const CClothParticle* p = falling.GetParticle(k);
    const CVector3 vExpected = (p->vPosition - vBefore) * kTick;
    EXPECT_FLOAT_EQ(vExpected.x, p->vVelocity.x);
    EXPECT_FLOAT_EQ(vExpected.y, p->vVelocity.y);
    EXPECT_FLOAT_EQ(vExpected.z, p->vVelocity.z);
}

TEST(Cloth, RefusesImpossibleGrids)
{
    CCloth cloth(nullptr);
    EXPECT_EQ(0, cloth.Init(CVector3(), 0, 7, kSpacing));
    EXPECT_EQ(0, cloth.Init(CVector3(), 7, -1, kSpacing));
    EXPECT_EQ(0, cloth.Init(CVector3(), 100000, 100000, kSpacing));
    EXPECT_EQ(0, cloth.GetParticleCount());
    cloth.Step(kTick); // nothing to do
    CRenderDeviceRecording device;
    ASSERT_EQ(1, device.Create(nullptr, 640, 480, 32, 0, 0, 0, 512, 64, 64, nullptr, 0));
    EXPECT_EQ(0, cloth.Draw(&device));
}

TEST(Cloth, DrawsBothFacesFromTheParticlePositions)
{
    CRenderDeviceRecording device;
    ASSERT_EQ(1, device.Create(nullptr, 640, 480, 32, 0, 0, 0, 512, 64, 64, nullptr, 0));
    device.ClearRecord();
    CCloth cloth(nullptr);
    ASSERT_EQ(1, cloth.Init(CVector3(1, 1, 0), 3, 2, kSpacing));
    ASSERT_EQ(1, cloth.Draw(&device));
    ASSERT_EQ(2u, device.GetDraws().size());
    for (const auto& draw : device.GetDraws()) {
        EXPECT_EQ(PT_TRIANGLELIST, draw.nType);
        EXPECT_EQ(static_cast<unsigned int>(VF_PNT1), draw.nFormat);
        ASSERT_EQ(2 * 2 * 3, draw.GetVertexCount()); // two cells, two triangles each
        // Every vertex is one of the particles' positions.
        for (int i = 0; i < draw.GetVertexCount(); ++i) {
            const SVertexPNT1 v = draw.Vertex<SVertexPNT1>(i);
            int bFound = 0;
            for (int k = 0; k < 6; ++k) bFound |= cloth.GetParticle(k)->vPosition == CVector3(v.x, v.y, v.z);
            EXPECT_TRUE(bFound) << i;
        }
    }
    // The two faces are wound opposite ways.
    const SVertexPNT1 a = device.GetDraws()[0].Vertex<SVertexPNT1>(0);
    const SVertexPNT1 b = device.GetDraws()[1].Vertex<SVertexPNT1>(0);
    EXPECT_FALSE(a.x == b.x && a.y == b.y && a.z == b.z && a.nz == b.nz);
}

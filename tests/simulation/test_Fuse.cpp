// Burning fuses: fronts along the cord in both directions at the level's
// speed, burnt stretches that stop fronts and merge, the limits on fronts and
// stretches, sparks and heat through the host, cords without length, drawing,
// and the level's fuse queries.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "graphics/CCamera.h"
#include "graphics/CRenderDeviceRecording.h"
#include "graphics/CShaderHandler.h"
#include "scene/CParticleSystemEntry.h"
#include "scene/M3DOMNode.h"
#include "simulation/CFuse.h"
#include "simulation/IFuseHost.h"
#include "simulation/LevelTestWorld.h"
#include "support/TestPaths.h"

namespace {

constexpr float kTick = 0.01f;

bool IsFinite(float f) { return std::isfinite(f); }

// The game's side of a fuse: sparks as entries of the particle list that
// glow on for a set number of checks after they stop, and the heat given off.
class CFakeFuseHost : public IFuseHost {
public:
    struct SFlame {
        CVector3 vPosition;
        int bEmitting = 1;
        int nAfterglow = 0;
    };
    struct SHeat {
        CVector3 vPoint;
        float fStrength;
        M3DOMNode* pSource;
    };

    explicit CFakeFuseHost(COwnedPtrList<CParticleSystemEntry>* pParticles) : m_pParticles(pParticles) {}

    CParticleSystemEntry* CreateFuseFlame(const CVector3& vPosition) override
    {
        auto* pEntry = new CParticleSystemEntry(CParticleSystemEntry::kSprayEmitter, 0, 0);
        m_pParticles->Add(pEntry);
        m_flames[pEntry] = SFlame{vPosition, 1, m_nAfterglow};
        ++m_nCreated;
        return pEntry;
    }
    void MoveFuseFlame(CParticleSystemEntry* pFlame, const CVector3& vPosition) override
    {
        ExpectListed(pFlame);
        m_flames[pFlame].vPosition = vPosition;
    }
    void StopFuseFlame(CParticleSystemEntry* pFlame) override
    {
        ExpectListed(pFlame);
        m_flames[pFlame].bEmitting = 0;
    }
    int HasLiveParticles(const CParticleSystemEntry* pFlame) override
    {
        ExpectListed(pFlame);
        SFlame& flame = m_flames[pFlame];
        if (flame.bEmitting) return 1;
        return flame.nAfterglow-- > 0 ? 1 : 0;
    }
    void HeatAtPoint(CTIMLevel*, const CVector3& vPoint, float fStrength, M3DOMNode* pSource) override
    {
        m_heat.push_back(SHeat{vPoint, fStrength, pSource});
    }

    // The fuse never hands over a spark that is no longer in the list.
    void ExpectListed(const CParticleSystemEntry* pFlame) const
    {
        EXPECT_TRUE(m_pParticles->GetList().Find(const_cast<CParticleSystemEntry*>(pFlame)).IsValid());
    }
    const SFlame& Flame(const CParticleSystemEntry* pFlame) { return m_flames[pFlame]; }

    COwnedPtrList<CParticleSystemEntry>* m_pParticles;
    std::map<const CParticleSystemEntry*, SFlame> m_flames;
    std::vector<SHeat> m_heat;
    int m_nCreated = 0;
    int m_nAfterglow = 0;
};

class FuseTest : public ::testing::Test {
protected:
    FuseTest()
    {
        m_fuse.SetHost(&m_host);
        LayStraight(&m_fuse, 3.0f);
    }

    // A straight cord along x from the origin, three points evenly spaced.
    static void LayStraight(CFuse* pFuse, float fLength)
    {
        const CVector3 vTangent(0.5f * fLength, 0.0f, 0.0f);
        for (int i = 0; i < 3; ++i)
            pFuse->GetSpline().AddPoint(CVector3(0.5f * fLength * static_cast<float>(i), 0.0f, 0.0f),
                                        vTangent, vTangent);
    }

    void StepFor(int nTicks)
    {
        for (int i = 0; i < nTicks; ++i) m_fuse.Step(kTick);
    }

    std::vector<CBurnFront*> Fronts()
    {
        std::vector<CBurnFront*> a;
        for (CBurnFront* p : m_fuse) a.push_back(p);
        return a;
    }

    // The used intervals in slot order.
    std::vector<CBurntInterval> Used()
    {
        std::vector<CBurntInterval> a;
        for (int i = 0; i < CFuse::kMaxIntervals; ++i) {
            if (m_fuse.GetInterval(i)->bUsed) a.push_back(*m_fuse.GetInterval(i));
        }
        return a;
    }

    COwnedPtrList<CParticleSystemEntry> m_particles;
    CFakeFuseHost m_host{&m_particles};
    M3DOMNode m_element{nullptr, "tmo_fuze"};
    CFuse m_fuse{nullptr, &m_particles, &m_element, nullptr};
};

// --- Lighting and burning ---------------------------------------------------------------

TEST_F(FuseTest, LitAtTheStartItBurnsForwardOnly)
{
    ASSERT_EQ(1, m_fuse.IgniteAtFraction(0.0f, CVector3(0, 0, 0)));
    ASSERT_EQ(1, m_fuse.GetCount());
    CBurnFront* pFront = Fronts()[0];
    EXPECT_NEAR(0.1f, pFront->fSpeed, 1e-6f); // 0.3 per second over a length of 3
    ASSERT_NE(nullptr, pFront->pFlame);
    EXPECT_EQ(1, m_particles.GetCount());
    StepFor(100);
    ASSERT_EQ(1, Used().size());
    EXPECT_EQ(0.0f, Used()[0].fFrom);
    EXPECT_NEAR(0.1f, Used()[0].fTo, 1e-4f);
    EXPECT_EQ(pFront, Used()[0].pFront);
    // The spark is at the front and every step heated the point there, from the fuse.
    EXPECT_NEAR(0.3f, m_host.Flame(pFront->pFlame).vPosition.x, 1e-3f);
    ASSERT_EQ(100u, m_host.m_heat.size());
    EXPECT_NEAR(0.3f, m_host.m_heat.back().vPoint.x, 1e-3f);
    EXPECT_EQ(1.0f, m_host.m_heat.back().fStrength);
    EXPECT_EQ(&m_element, m_host.m_heat.back().pSource);
    // Steps backward in time or not numbers move nothing.
    m_fuse.Step(-1.0f);
    m_fuse.Step(std::nanf(""));
    EXPECT_NEAR(0.1f, Used()[0].fTo, 1e-4f);
    EXPECT_EQ(100u, m_host.m_heat.size());
}

TEST_F(FuseTest, LitInTheMiddleItBurnsBothWaysAtTheLevelsSpeed)
{
    ASSERT_EQ(1, m_fuse.IgniteAtFraction(0.5f, CVector3(1.5f, 0, 0)));
    ASSERT_EQ(2, m_fuse.GetCount());
    EXPECT_NEAR(0.1f, Fronts()[0]->fSpeed, 1e-6f);
    EXPECT_NEAR(-0.1f, Fronts()[1]->fSpeed, 1e-6f);
    StepFor(100);
    const std::vector<CBurntInterval> aUsed = Used();
    ASSERT_EQ(2u, aUsed.size());
    EXPECT_NEAR(0.5f, aUsed[0].fFrom, 1e-6f);
    EXPECT_NEAR(0.6f, aUsed[0].fTo, 1e-4f);
    EXPECT_NEAR(0.4f, aUsed[1].fFrom, 1e-4f);
    EXPECT_NEAR(0.5f, aUsed[1].fTo, 1e-6f);
    EXPECT_NEAR(1.8f, m_host.Flame(Fronts()[0]->pFlame).vPosition.x, 1e-3f);
    EXPECT_NEAR(1.2f, m_host.Flame(Fronts()[1]->pFlame).vPosition.x, 1e-3f);
    // The cord is left on both sides of the burning stretch.
    EXPECT_EQ(2, m_fuse.Draw());
    EXPECT_EQ(2, m_fuse.GetStretchCount());
}

TEST_F(FuseTest, APointNearTheCordLightsItAtTheNearestEarlierSample)
{
    // Just beyond the end (fraction 1 is never sampled) it is lit at the
    // last sample, 2.95 along, and burns both ways.
    EXPECT_EQ(1, m_fuse.IgniteNear(CVector3(3.01f, 0.0f, 0.0f), 0));
    ASSERT_EQ(2, m_fuse.GetCount());
    EXPECT_NEAR(2.95f / 3.0f, Fronts()[0]->fPosition, 1e-5f);
    EXPECT_GT(Fronts()[0]->fSpeed, 0.0f);
    EXPECT_LT(Fronts()[1]->fSpeed, 0.0f);
    // A flame 0.07 beside the cord lights it, another fuse that far does not.
    CFuse other(nullptr, &m_particles, &m_element, nullptr);
    LayStraight(&other, 3.0f);
    EXPECT_EQ(0, other.IgniteNear(CVector3(1.0f, 0.07f, 0.0f), 1));
    EXPECT_EQ(0, other.GetCount());
    EXPECT_EQ(0, other.IgniteNear(CVector3(1.0f, 0.5f, 0.0f), 0));
    // The first sample near enough is the one 0.95 along (0.086 away).
    EXPECT_EQ(1, other.IgniteNear(CVector3(1.0f, 0.07f, 0.0f), 0));
    EXPECT_EQ(2, other.GetCount());
    EXPECT_NEAR(0.95f / 3.0f, other.GetInterval(0)->fFrom, 1e-5f);
    // A lit point on a burnt stretch lights nothing more.
    EXPECT_EQ(0, other.IgniteAtFraction(0.95f / 3.0f, CVector3(1, 0, 0)));
    EXPECT_EQ(2, other.GetCount());
}

TEST_F(FuseTest, ACordOfKnownLengthIsBurntToItsEndAtTheTimeTheSpeedGives)
{
    m_host.m_nAfterglow = 3;
    m_fuse.IgniteAtFraction(0.0f, CVector3());
    CBurnFront* pFront = Fronts()[0];
    CParticleSystemEntry* pFlame = pFront->pFlame;
    int nTicks = 0;
    while (pFront->fSpeed != 0.0f && nTicks < 2000) {
        m_fuse.Step(kTick);
        ++nTicks;
    }
    // 3 units at 0.3 per second take 10 s.
    EXPECT_GE(nTicks, 998);
    EXPECT_LE(nTicks, 1002);
    // At the end: the stretch reaches exactly 1 (no unburnt stub), the spark
    // has stopped and no more heat comes.
    EXPECT_EQ(1.0f, Used()[0].fTo);
    EXPECT_EQ(1.0f, pFront->fPosition);
    EXPECT_EQ(0, m_host.Flame(pFlame).bEmitting);
    const size_t nHeat = m_host.m_heat.size();
    EXPECT_EQ(0, m_fuse.Draw());
    // The spark's last particles die away (three checks, the first in the
    // step that stopped it), then the front and its spark go.
    StepFor(2);
    EXPECT_EQ(1, m_fuse.GetCount());
    StepFor(1);
    EXPECT_EQ(0, m_fuse.GetCount());
    EXPECT_EQ(0, m_particles.GetCount());
    EXPECT_EQ(nHeat, m_host.m_heat.size());
    ASSERT_EQ(1u, Used().size());
    EXPECT_EQ(0.0f, Used()[0].fFrom);
    EXPECT_EQ(1.0f, Used()[0].fTo);
    EXPECT_EQ(nullptr, Used()[0].pFront);
}

TEST_F(FuseTest, AFrontLandingExactlyOnAnEndBurnsTheCordToIt)
{
    CFuse cord(nullptr, &m_particles, &m_element, nullptr);
    LayStraight(&cord, 1.0f);
    // 0.75 + 1 x 0.25 and 0.25 - 1 x 0.25 land on 1 and 0 exactly.
    cord.Ignite(0.75f, 1.0f, CVector3());
    cord.Ignite(0.25f, -1.0f, CVector3());
    cord.Step(0.25f);
    EXPECT_EQ(1.0f, cord.GetInterval(0)->fTo);
    EXPECT_EQ(0.0f, cord.GetInterval(1)->fFrom);
    EXPECT_EQ(0, cord.GetCount()); // no host: no sparks to wait for
    // Only the middle is left.
    EXPECT_EQ(1, cord.Draw());
    EXPECT_EQ(0.75f, cord.NextBurntStart(0.25f, nullptr));
}

TEST_F(FuseTest, FrontsMeetingABurntStretchStopThereAndTheStretchesMerge)
{
    m_host.m_nAfterglow = 2;
    ASSERT_NE(nullptr, m_fuse.AddBurnt(0.6f, 0.5f)); // a cut, given in either order
    m_fuse.IgniteAtFraction(0.0f, CVector3());
    CBurnFront* pFront = Fronts()[0];
    int nTicks = 0;
    while (pFront->fSpeed != 0.0f && nTicks < 2000) {
        m_fuse.Step(kTick);
        ++nTicks;
    }
    // Stopped on reaching the cut, which lies at 1.5 of the cord.
    EXPECT_NEAR(500, nTicks, 2);
    EXPECT_GE(pFront->fPosition, 0.5f);
    EXPECT_LT(pFront->fPosition, 0.6f);
    for (const auto& heat : m_host.m_heat) EXPECT_LT(heat.vPoint.x, 1.5f);
    EXPECT_EQ(0, m_host.Flame(pFront->pFlame).bEmitting);
    // While the spark still glows the stretches stay apart.
    EXPECT_EQ(2u, Used().size());
    StepFor(3);
    EXPECT_EQ(0, m_fuse.GetCount());
    ASSERT_EQ(1u, Used().size());
    EXPECT_EQ(0.0f, Used()[0].fFrom);
    EXPECT_NEAR(0.6f, Used()[0].fTo, 1e-6f);
    EXPECT_EQ(1, m_fuse.Draw());
}

TEST_F(FuseTest, FrontsBurningTowardsEachOtherLeaveOneBurntCord)
{
    m_fuse.IgniteAtFraction(0.2f, CVector3(0.6f, 0, 0));
    m_fuse.IgniteAtFraction(0.8f, CVector3(2.4f, 0, 0));
    EXPECT_EQ(4, m_fuse.GetCount());
    // The outer fronts reach the ends after 2 s; the inner ones have 0.3 of
    // the cord between them and meet after 3 s.
    StepFor(290);
    EXPECT_EQ(2, m_fuse.GetCount());
    EXPECT_EQ(1, m_fuse.Draw()); // the gap between the inner fronts
    StepFor(20);
    EXPECT_EQ(0, m_fuse.GetCount());
    EXPECT_EQ(0, m_particles.GetCount());
    ASSERT_EQ(1u, Used().size());
    EXPECT_EQ(0.0f, Used()[0].fFrom);
    EXPECT_EQ(1.0f, Used()[0].fTo);
    EXPECT_EQ(0, m_fuse.Draw());
}

// --- Limits -----------------------------------------------------------------------------

TEST_F(FuseTest, TheSeventeenthFrontAndTheTwentyFirstStretchAreRefused)
{
    for (int i = 1; i <= 8; ++i)
        ASSERT_EQ(1, m_fuse.IgniteAtFraction(0.1f * static_cast<float>(i), CVector3()));
    EXPECT_EQ(16, m_fuse.GetCount());
    EXPECT_EQ(nullptr, m_fuse.Ignite(0.95f, 0.3f, CVector3()));
    EXPECT_EQ(16, m_fuse.GetCount());
    EXPECT_EQ(16, m_host.m_nCreated); // no spark for the refused front
    EXPECT_EQ(16, m_fuse.GetUsedIntervalCount());

    CFuse cut(nullptr, &m_particles, &m_element, nullptr);
    cut.SetHost(&m_host);
    LayStraight(&cut, 3.0f);
    for (int i = 0; i < CFuse::kMaxIntervals; ++i) {
        const float fAt = 0.05f * static_cast<float>(i);
        ASSERT_NE(nullptr, cut.AddBurnt(fAt, fAt + 0.01f)) << i;
    }
    EXPECT_EQ(nullptr, cut.AddBurnt(0.995f, 0.999f));
    EXPECT_EQ(nullptr, cut.Ignite(0.03f, 0.3f, CVector3()));
    EXPECT_EQ(0, cut.GetCount());
    EXPECT_EQ(16, m_host.m_nCreated);
    // Values that are not numbers make no front.
    CFuse fresh(nullptr, &m_particles, &m_element, nullptr);
    EXPECT_EQ(nullptr, fresh.Ignite(std::nanf(""), 0.3f, CVector3()));
    EXPECT_EQ(nullptr, fresh.Ignite(0.5f, INFINITY, CVector3()));
    EXPECT_EQ(0, fresh.IgniteAtFraction(std::nanf(""), CVector3()));
    EXPECT_EQ(nullptr, fresh.AddBurnt(std::nanf(""), 0.5f));
    EXPECT_EQ(0, fresh.GetUsedIntervalCount());
}

// --- Cords without length ----------------------------------------------------------------

TEST_F(FuseTest, ACordWithoutLengthBurnsAtOnceWithoutDividingByIt)
{
    const struct {
        const char* pszName;
        int nPoints;
    } aCases[] = {{"no points", 0}, {"one point", 1}, {"two equal points", 2}, {"three equal points", 3}};
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.pszName);
        CFuse cord(nullptr, &m_particles, &m_element, nullptr);
        for (int i = 0; i < c.nPoints; ++i)
            cord.GetSpline().AddPoint(CVector3(1, 1, 0), CVector3(), CVector3());
        ASSERT_EQ(1, cord.IgniteAtFraction(0.0f, CVector3(1, 1, 0)));
        ASSERT_EQ(1, cord.GetCount());
        EXPECT_TRUE(IsFinite(cord.GetList().GetHead()->fSpeed));
        cord.Step(kTick);
        EXPECT_EQ(0, cord.GetCount());
        ASSERT_EQ(1, cord.GetUsedIntervalCount());
        EXPECT_EQ(0.0f, cord.GetInterval(0)->fFrom);
        EXPECT_EQ(1.0f, cord.GetInterval(0)->fTo);
        EXPECT_EQ(0, cord.Draw());
        EXPECT_EQ(c.nPoints > 0 ? 1 : 0, cord.IgniteNear(CVector3(1, 1, 0), 0));
    }
}

// --- Queries ---------------------------------------------------------------------------------

TEST_F(FuseTest, BurntStretchQueries)
{
    CBurntInterval* pLow = m_fuse.AddBurnt(0.2f, 0.4f);
    CBurntInterval* pHigh = m_fuse.AddBurnt(0.4f, 0.7f);
    CBurntInterval* pApart = m_fuse.AddBurnt(0.8f, 0.9f);
    EXPECT_EQ(pLow, m_fuse.FindBurnt(0.2f));
    EXPECT_EQ(pLow, m_fuse.FindBurnt(0.4f)); // ends belong to the stretch; the first one answers
    EXPECT_EQ(pApart, m_fuse.FindBurnt(0.9f));
    EXPECT_EQ(nullptr, m_fuse.FindBurnt(0.75f));
    EXPECT_EQ(0.2f, m_fuse.NextBurntStart(0.0f, nullptr));
    EXPECT_EQ(0.4f, m_fuse.NextBurntStart(0.0f, pLow));
    EXPECT_EQ(0.8f, m_fuse.NextBurntStart(0.7f, nullptr));
    EXPECT_EQ(1.0f, m_fuse.NextBurntStart(0.9f, nullptr));
    EXPECT_EQ(pHigh, m_fuse.FindOverlap(pLow)); // touching counts
    EXPECT_EQ(nullptr, m_fuse.FindOverlap(pApart));
    EXPECT_EQ(nullptr, m_fuse.FindOverlap(nullptr));
    // Stretches without fronts merge on the next step.
    m_fuse.Step(kTick);
    EXPECT_EQ(2, m_fuse.GetUsedIntervalCount());
    EXPECT_EQ(0.2f, m_fuse.FindBurnt(0.5f)->fFrom);
    EXPECT_EQ(0.7f, m_fuse.FindBurnt(0.5f)->fTo);
    EXPECT_EQ(3, m_fuse.Draw()); // 0-0.2, 0.7-0.8, 0.9-1
}

TEST_F(FuseTest, RemovingAFrontDeletesItsSparkAndKeepsItsStretch)
{
    m_fuse.IgniteAtFraction(0.5f, CVector3());
    StepFor(10);
    CBurnFront* pFront = Fronts()[0];
    CBurntInterval* pInterval = pFront->pInterval;
    m_fuse.RemoveFront(pFront);
    EXPECT_EQ(1, m_fuse.GetCount());
    EXPECT_EQ(1, m_particles.GetCount());
    EXPECT_EQ(1, pInterval->bUsed);
    EXPECT_EQ(nullptr, pInterval->pFront);
    // A front of another fuse is not this fuse's to remove.
    CFuse other(nullptr, &m_particles, &m_element, nullptr);
    other.RemoveFront(Fronts()[0]);
    EXPECT_EQ(1, m_fuse.GetCount());
}

TEST_F(FuseTest, SparksTakenAwayByOthersAreNeverTouchedAgain)
{
    m_fuse.IgniteAtFraction(0.5f, CVector3());
    StepFor(5);
    // The scene's particles go (a level rebuild, say): the fuse burns on
    // without them and its fronts end as fronts without sparks do.
    m_particles.DeleteAll();
    StepFor(1000);
    EXPECT_EQ(0, m_fuse.GetCount());
    EXPECT_EQ(1, m_fuse.GetUsedIntervalCount());
}

TEST(FuseLifetimeTest, ABurningFuseTakesItsSparksWithItAndTakesTheDefaultHost)
{
    COwnedPtrList<CParticleSystemEntry> particles;
    CFakeFuseHost host(&particles);
    CFuse::SetDefaultHost(&host);
    auto pFuse = std::make_unique<CFuse>(nullptr, &particles, nullptr, nullptr);
    CFuse::SetDefaultHost(nullptr);
    EXPECT_EQ(&host, pFuse->GetHost());
    pFuse->GetSpline().AddPoint(CVector3(), CVector3(), CVector3());
    pFuse->GetSpline().AddPoint(CVector3(2, 0, 0), CVector3(), CVector3());
    pFuse->IgniteAtFraction(0.5f, CVector3(1, 0, 0));
    particles.Add(new CParticleSystemEntry(CParticleSystemEntry::kShapeEmitter, 0, 0)); // someone else's
    EXPECT_EQ(3, particles.GetCount());
    pFuse.reset();
    EXPECT_EQ(1, particles.GetCount());
    // Without a host a fuse burns without sparks or heat.
    CFuse quiet(nullptr, &particles, nullptr, nullptr);
    EXPECT_EQ(nullptr, quiet.GetHost());
    quiet.GetSpline().AddPoint(CVector3(), CVector3(), CVector3());
    quiet.GetSpline().AddPoint(CVector3(2, 0, 0), CVector3(), CVector3());
    quiet.IgniteAtFraction(0.0f, CVector3());
    for (int i = 0; i < 800; ++i) quiet.Step(kTick);
    EXPECT_EQ(0, quiet.GetCount());
    EXPECT_EQ(1.0f, quiet.GetInterval(0)->fTo);
    EXPECT_EQ(1, particles.GetCount());
}

// --- Drawing ---------------------------------------------------------------------------------

TEST(FuseDrawTest, UnburntStretchesAreDrawnAsRibbonsFacingTheCamera)
{
    CRenderDeviceRecording device;
    ASSERT_EQ(1, device.Create(nullptr, 640, 480, 32, 0, 0, 0, 256, 1024, 64, nullptr, 0));
    CCamera camera;
    camera.SetPosition(CVector3(0, 0, -10));
    device.SetCamera(&camera);
    CShaderHandler shaders;
    shaders.SetDevice(&device);
    const char kShaders[] = "fuze {\r\npass {\r\n}\r\n}\r\n";
    shaders.LoadFromText(kShaders, sizeof(kShaders) - 1, nullptr);
    CFuse fuse(nullptr, nullptr, nullptr, shaders.FindShader("fuze"));
    const CVector3 vZero;
    fuse.GetSpline().AddPoint(CVector3(0, 0, 0), vZero, vZero);
    fuse.GetSpline().AddPoint(CVector3(1, 1, 0), CVector3(1, 0, 0), CVector3(1, 0, 0));
    fuse.GetSpline().AddPoint(CVector3(2, 0, 0), vZero, vZero);
    device.ClearRecord();
    EXPECT_EQ(1, fuse.Draw());
    ASSERT_EQ(1u, device.GetDraws().size());
    // Two segments of 32 samples and the last point, two vertices each.
    EXPECT_EQ(2 * (2 * CFuse::kDrawSamples + 1), device.GetDraws()[0].GetVertexCount());
    fuse.IgniteAtFraction(0.5f, vZero);
    for (int i = 0; i < 50; ++i) fuse.Step(kTick);
    device.ClearRecord();
    EXPECT_EQ(2, fuse.Draw());
    EXPECT_EQ(2u, device.GetDraws().size());
    // The stretch up to the burnt part ends where it begins.
    const CVector3 vBurntStart = fuse.GetSpline().GetPointAt(fuse.NextBurntStart(0.0f, nullptr));
    const CPolyline& last = fuse.GetPolyline();
    EXPECT_LT((last.GetPoint(last.GetPointCount() - 1) - CVector3(2, 0, 0)).Length(), 1e-4f);
    EXPECT_LT(vBurntStart.x, 1.0f);
    // A cord of two equal points draws nothing.
    CFuse dot(nullptr, nullptr, nullptr, shaders.FindShader("fuze"));
    dot.GetSpline().AddPoint(CVector3(1, 1, 0), vZero, vZero);
    dot.GetSpline().AddPoint(CVector3(1, 1, 0), vZero, vZero);
    device.ClearRecord();
    EXPECT_EQ(0, dot.Draw());
    EXPECT_EQ(0u, device.GetDraws().size());
}

// --- The level's fuse queries ---------------------------------------------------------------

class FuseLevelTest : public ::testing::Test {
protected:
    FuseLevelTest() : m_dir("fuse_level"), m_world(m_dir.Path().string()) {}

    // A fuse element with points at the positions and its cord.
    M3DOMNode* PlaceFuse(const std::vector<CVector3>& aPoints)
    {
        M3DOMNode* pFuse = m_world.Place("tmo_fuze", aPoints[0].x, aPoints[0].y);
        for (const CVector3& v : aPoints) m_world.Place("tmo_fuze_point", v.x, v.y, pFuse);
        CTIMLevel* pLevel = m_world.Level();
        CFuse* pCord = pLevel->GetHelpers().Adopt(
            std::make_unique<CFuse>(pLevel, &m_world.Particles(), pFuse, nullptr), pFuse);
        pFuse->SetBehaviour(pCord);
        pCord->BuildCurveFromChildren();
        return pFuse;
    }

    testsupport::CScratchDir m_dir;
    leveltest::CLevelWorld m_world;
};

TEST_F(FuseLevelTest, TheLevelLightsFindsAndBoundsFusesThroughTheirCords)
{
    CTIMLevel* pLevel = m_world.Level();
    M3DOMNode* pFuse = PlaceFuse({CVector3(0, 0, 0), CVector3(1, 0, 0), CVector3(2, 0, 0)});
    M3DOMNode* pOtherFuse = PlaceFuse({CVector3(0, 1, 0), CVector3(1, 1, 0)});
    M3DOMNode* pPart = m_world.Place("tmo_part", -3.0f, -1.0f);
    CFuse* pCord = pLevel->GetFuse(pFuse);
    ASSERT_NE(nullptr, pCord);

    // Another fuse 0.07 away does not light it; a flame does, in the middle.
    EXPECT_EQ(0, pLevel->IgniteFuseAt(pFuse, pOtherFuse, CVector3(1.0f, 0.07f, 0.0f)));
    EXPECT_EQ(0, pCord->GetCount());
    EXPECT_EQ(1, pLevel->IgniteFuseAt(pFuse, pPart, CVector3(1.0f, 0.07f, 0.0f)));
    EXPECT_EQ(2, pCord->GetCount());
    EXPECT_EQ(0, pLevel->IgniteFuseAt(pPart, pPart, CVector3())); // no fuse
    EXPECT_EQ(1, pLevel->IgniteFuseAtFraction(pOtherFuse, 0.0f, CVector3(0, 1, 0)));
    EXPECT_EQ(1, pLevel->GetFuse(pOtherFuse)->GetCount());

    // Finding: the first fuse that is not FIXED near the point.
    EXPECT_EQ(pFuse, pLevel->FindFuseAt(m_world.Elements(), CVector3(1.5f, 0.03f, 0.0f)));
    EXPECT_EQ(pOtherFuse, pLevel->FindFuseAt(m_world.Elements(), CVector3(0.5f, 0.98f, 0.0f)));
    pFuse->m_nFixed = 1;
    EXPECT_EQ(nullptr, pLevel->FindFuseAt(m_world.Elements(), CVector3(1.5f, 0.03f, 0.0f)));
    EXPECT_EQ(nullptr, pLevel->FindFuseAt(m_world.Elements(), CVector3(1.5f, 0.5f, 0.0f)));

    // Bounds and the level area.
    CVector3 vMin, vMax;
    ASSERT_EQ(1, pLevel->GetFuseBounds(pFuse, &vMin, &vMax));
    EXPECT_EQ(0.0f, vMin.x);
    // The last sample, 1.95 along; the cord's ends have no tangent, so the
    // point a fraction gives runs ahead near the end.
    EXPECT_GT(vMax.x, 1.9f);
    EXPECT_LT(vMax.x, 2.0f);
    EXPECT_EQ(0, pLevel->GetFuseBounds(pPart, &vMin, &vMax));
    EXPECT_EQ(1, pLevel->FusesInLevelArea(m_world.Elements()));
    M3DOMNode* pOutside = PlaceFuse({CVector3(2.5f, 0, 0), CVector3(3.5f, 0, 0)});
    EXPECT_EQ(0, pLevel->FusesInLevelArea(m_world.Elements()));
    pLevel->DeleteElement(pOutside);
    EXPECT_EQ(1, pLevel->FusesInLevelArea(m_world.Elements()));
    PlaceFuse({CVector3(0, -2.0f, 0), CVector3(0, -2.5f, 0)});
    EXPECT_EQ(0, pLevel->FusesInLevelArea(m_world.Elements()));
}

} // namespace

// The game's drawing of the particle list on the headless device: additive
// systems first, then alpha-blended ones, each pass with its states; a
// texture is bound only when it changes; effects in the element bar show only
// within its visible stretch.
#include <gtest/gtest.h>

#include <string>

#include "graphics/CParticleEmitter.h"
#include "graphics/CParticleSystem.h"
#include "graphics/CRenderDeviceRecording.h"
#include "graphics/CTexture2D.h"
#include "scene/CParticleSystemEntry.h"
#include "simulation/CGameEffects.h"

namespace {

// Each test fills m_list with particle systems, clears the device's record and calls
// CGameEffects::DrawParticleSystems, so the recorded draws, calls and states come from that
// drawing alone.
class GameEffectsDrawing : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here stops the test body from running. The device must exist first,
        // because both textures are created on it.
        ASSERT_EQ(1, m_device.Create(nullptr, 640, 480, 32, 0, 0, 0, 64, 600, 64, nullptr, 0));
        // Fire and smoke get separate textures so each draw's bound texture shows which pass drew
        // it.
        ASSERT_EQ(1, m_fire.Create(4, 4, 1, FMT_A8R8G8B8, POOL_MANAGED, 0, &m_device));
        ASSERT_EQ(1, m_smoke.Create(4, 4, 1, FMT_A8R8G8B8, POOL_MANAGED, 0, &m_device));
        // The standard emitter factory is installed before any Add builds an entry.
        CParticleSystemEntry::SetEmitterFactory(&CParticleSystemEntry::CreateStandardEmitter);
    }

    // A system with live particles at a position (2 per 0.01 s tick).
    CParticleSystem* Add(int nDrawKind, CTexture2D* pTexture, const CVector3& vAt)
    {
        // Each entry gets a spray emitter and the drawing kind under test; m_list keeps it until
        // DeleteAll.
        CParticleSystemEntry* pEntry = new CParticleSystemEntry(CParticleSystem::kSprayEmitter, nDrawKind, 0);
        m_list.Add(pEntry);
        CParticleSystem* pSystem = pEntry->GetSystem();
        pSystem->SetTexture(pTexture);
        CParticleEmitter* pEmitter = pSystem->GetEmitter();
        // Each emitter is given a capacity of 10 and a seed of 1.
        EXPECT_EQ(1, pEmitter->Init(10, 1));
        pEmitter->SetPosition(vAt);
        // A speed of 0 keeps every particle at vAt, so a draw's first vertex tells which system it
        // came from.
        pEmitter->SetSpeed(0.0f);
        pEmitter->SetRate(200.0f);
        // One tick at a rate of 200 per second gives 200 x 0.01 = 2 live particles, so every
        // system has something to draw.
        pEmitter->Update(0.01f);
        return pSystem;
    }

    // This counts the recorded calls whose text starts with the prefix. Each match adds one, since
    // compare returns 0 for an equal leading stretch.
    int CountCalls(const std::string& prefix) const
    {
        int n = 0;
        for (const std::string& call : m_device.GetCalls()) n += call.compare(0, prefix.size(), prefix) == 0;
        return n;
    }

    CRenderDeviceRecording m_device;
    CTexture2D m_fire;
    CTexture2D m_smoke;
    COwnedPtrList<CParticleSystemEntry> m_list;
};

} // namespace

// The systems are added in the order alpha, additive, additive, alpha at x = 0, 1, 2, 3. The
// expected draw order of x = 1, 2, 0, 3 means the additive pass runs first, then the alpha-blended
// pass, each in list order.
TEST_F(GameEffectsDrawing, AdditiveSystemsFirstThenAlphaBlendedOnes)
{
    Add(CParticleSystem::kDrawAlphaBlended, &m_smoke, CVector3(0, 0, 0));
    Add(CParticleSystem::kDrawAdditive, &m_fire, CVector3(1, 0, 0));
    Add(CParticleSystem::kDrawAdditive, &m_fire, CVector3(2, 0, 0));
    Add(CParticleSystem::kDrawAlphaBlended, &m_smoke, CVector3(3, 0, 0));
    // Clearing here drops the calls made by SetUp and Add.
    m_device.ClearRecord();
    EXPECT_EQ(4, CGameEffects::DrawParticleSystems(&m_device, m_list));

    const auto& draws = m_device.GetDraws();
    ASSERT_EQ(4u, draws.size());
    const float aX[4] = {1, 2, 0, 3};
    for (int i = 0; i < 4; ++i) {
        const auto& draw = draws[i];
        // The first two draws belong to the additive pass.
        const int bAdditive = i < 2;
        EXPECT_NEAR(aX[i], draw.Vertex<SVertexPCT2>(0).x, 0.6f) << i;
        EXPECT_EQ(bAdditive ? &m_fire : &m_smoke, draw.apTextures[0]) << i;
        EXPECT_EQ(1u, draw.aRenderStates[RS_ALPHABLENDENABLE]) << i;
        EXPECT_EQ(0u, draw.aRenderStates[RS_LIGHTING]) << i;
        // Additive systems blend ONE/ONE; alpha-blended ones use SRCALPHA/INVSRCALPHA.
        EXPECT_EQ(bAdditive ? BLEND_ONE : BLEND_SRCALPHA, static_cast<int>(draw.aRenderStates[RS_SRCBLEND]))
            << i;
        EXPECT_EQ(bAdditive ? BLEND_ONE : BLEND_INVSRCALPHA,
                  static_cast<int>(draw.aRenderStates[RS_DESTBLEND]))
            << i;
        // In the additive pass, depth testing is on and depth writes are off; the alpha-blended
        // pass does the reverse.
        EXPECT_EQ(bAdditive ? 0u : 1u, draw.aRenderStates[RS_ZWRITEENABLE]) << i;
        EXPECT_EQ(bAdditive ? 1u : 0u, draw.aRenderStates[RS_ZENABLE]) << i;
    }
    // Same texture twice in a row: bound once per pass; none bound at the end.
    EXPECT_EQ(4, CountCalls("SetTexture 0"));
    // After drawing, texture stage 0 is empty. Blending and lighting, the depth states and the
    // stage's alpha op are left as checked below.
    EXPECT_EQ(nullptr, m_device.GetBoundTexture(0));
    EXPECT_EQ(0u, m_device.GetRenderState(RS_ALPHABLENDENABLE));
    EXPECT_EQ(1u, m_device.GetRenderState(RS_ZENABLE));
    EXPECT_EQ(1u, m_device.GetRenderState(RS_ZWRITEENABLE));
    EXPECT_EQ(1u, m_device.GetRenderState(RS_LIGHTING));
    EXPECT_EQ(static_cast<uint32_t>(TOP_SELECTARG1), m_device.GetTextureState(0, TS_ALPHAOP));
}

// Going by the cases, a point at x = 3.0 is drawn at any height. At x = 3.5 it is drawn only for y
// from -2 to 3, both ends included.
TEST_F(GameEffectsDrawing, ElementBarEffectsShowOnlyWithinItsVisibleStretch)
{
    struct {
        CVector3 vAt;
        int bShown;
    } const kCases[] = {
        {CVector3(3.0f, 5.0f, 0.0f), 1},                                   // left of the bar: always
        {CVector3(3.5f, 0.0f, 0.0f), 1},                                   // in the bar, within its stretch
        {CVector3(3.5f, -2.0f, 0.0f), 1},                                  // at its ends
        {CVector3(3.5f, 3.0f, 0.0f), 1},  {CVector3(3.5f, 3.2f, 0.0f), 0}, // scrolled out
        {CVector3(3.5f, -2.5f, 0.0f), 0},
    };
    for (const auto& c : kCases) {
        // The list is emptied so each case draws only its own two systems. Both are expected to
        // show or neither.
        m_list.DeleteAll();
        Add(CParticleSystem::kDrawAdditive, &m_fire, c.vAt);
        Add(CParticleSystem::kDrawAlphaBlended, &m_smoke, c.vAt);
        m_device.ClearRecord();
        EXPECT_EQ(c.bShown ? 2 : 0, CGameEffects::DrawParticleSystems(&m_device, m_list))
            << c.vAt.x << " " << c.vAt.y;
    }
    // Without a device nothing is drawn, and 0 is returned.
    EXPECT_EQ(0, CGameEffects::DrawParticleSystems(nullptr, m_list));
}

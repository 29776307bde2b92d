// The game's effects drawn by the OpenGL device with the generated textures
// over a scene, read back: additive fire is brighter than what lies behind
// it, alpha-blended smoke lies between the background and its own colour,
// and a burning candle glows warm. Needs a display (Xvfb); skipped without one.
//
// With EFFECTS_SCREENSHOT set to a file name, the combined frame is also
// written there as a PPM image, to look at.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "support/TestPaths.h"
#include "core/CRandom.h"
#include "graphics/CCamera.h"
#include "graphics/CGfxHandler.h"
#include "graphics/CParticleEmitter.h"
#include "graphics/CParticleSystem.h"
#include "graphics/CRenderDeviceGL.h"
#include "scene/C3DObject.h"
#include "scene/CParticleSystemEntry.h"
#include "simulation/CGameEffects.h"
#include "support/GLTestWindow.h"

using testsupport::CGLTestWindow;

namespace {

constexpr int kWidth = 192;
constexpr int kHeight = 144;
constexpr float kTick = 0.01f;
// The scene behind the effects: a blue-grey wall over a brown floor.
constexpr uint32_t kWall = 0xFF284068u;
constexpr uint32_t kFloor = 0xFF5A4632u;
constexpr int kHorizon = kHeight * 2 / 3;
const CVector3 kExplosionAt(-0.45f, 0.1f, 0.0f);
const CVector3 kCandleAt(0.6f, -0.1f, 0.0f);
// The combined frame: the fireball grown and turning red, the candle burning.
constexpr int kScreenshotTicks = 15;
constexpr uint32_t kSeed = 2024;

struct SRGB {
    int r, g, b;
};

SRGB Split(uint32_t n)
{
    return {static_cast<int>((n >> 16) & 255), static_cast<int>((n >> 8) & 255), static_cast<int>(n & 255)};
}

class GameEffectsPixels : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!CGLTestWindow::HasDisplay()) GTEST_SKIP() << "no DISPLAY: pixel tests need a window";
        SKIP_WITHOUT_RUN_DATA();
        ASSERT_TRUE(std::filesystem::exists((testsupport::RunDir() + "/data/textures/fx_explosion.tga")))
            << "the generated textures are missing: build the target game_textures";
        ASSERT_TRUE(m_window.Open(kWidth, kHeight));
        m_pDevice = m_window.Device();
        m_gfx.Init(m_pDevice);
        ASSERT_EQ(1, m_gfx.Load((testsupport::RunDir() + "/scripts/gfx/gfx.vsc").c_str(), (testsupport::RunDir() + "/").c_str()));
        m_pEffects = std::make_unique<CGameEffects>(&m_particles, &m_dClock, nullptr);
        ASSERT_EQ(1, m_pEffects->LoadEffectTextures(&m_gfx));

        // The game's view: looking along +z at the board plane z = 0.
        m_camera = CCamera(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.1f, 100.0f, 0.0f, 0.7853982f,
                           static_cast<float>(kWidth) / static_cast<float>(kHeight), 0);
        m_camera.SetPosition(CVector3(0.0f, 0.0f, -2.0f));
        m_camera.SetTarget(CVector3(0.0f, 0.0f, 0.0f));
        ASSERT_EQ(1, m_camera.Apply(m_pDevice));
        m_pDevice->SetCamera(&m_camera);
        // The effects' seeds come from the engine's generator: the same
        // particles whatever ran before in this process.
        CRandom::Seed(kSeed);
    }

    void TearDown() override
    {
        m_particles.DeleteAll();
        m_pEffects.reset();
        m_gfx.Clear();
    }

    // The window pixel of a world point.
    void Project(const CVector3& vWorld, int* px, int* py) const
    {
        const CVector3 v = (m_camera.GetViewMatrix() * m_camera.GetProjectionMatrix()).TransformPoint(vWorld);
        *px = static_cast<int>((v.x + 1.0f) * 0.5f * kWidth);
        *py = static_cast<int>((1.0f - v.y) * 0.5f * kHeight);
    }

    void Run(int nTicks)
    {
        for (int i = 0; i < nTicks; ++i) CParticleSystemEntry::UpdateAll(m_particles, kTick);
    }

    // The scene, then every particle system as the game draws them.
    void DrawFrame()
    {
        ASSERT_TRUE(m_pDevice->BeginScene());
        ASSERT_TRUE(m_pDevice->Clear(CLEAR_TARGET | CLEAR_ZBUFFER | CLEAR_STENCIL, kWall, 1.0f, 0));
        m_pDevice->SetTexture(0, nullptr);
        m_pDevice->DrawRect(CVector3(0, static_cast<float>(kHorizon), 0.999f), static_cast<float>(kWidth),
                            static_cast<float>(kHeight - kHorizon), kFloor, 0, 0, 1, 1);
        m_pDevice->SetTransform(TRANSFORM_WORLD, CMatrix::Identity());
        CGameEffects::DrawParticleSystems(m_pDevice, m_particles);
        m_pDevice->EndScene();
    }

    uint32_t PixelAt(const CVector3& vWorld) const
    {
        int x = 0, y = 0;
        Project(vWorld, &x, &y);
        return m_window.Pixel(x, y);
    }

    void SaveScreenshot() const
    {
        const char* pszPath = std::getenv("EFFECTS_SCREENSHOT");
        if (!pszPath || !*pszPath) return;
        std::vector<uint32_t> argb;
        ASSERT_TRUE(m_pDevice->ReadPixels(0, 0, kWidth, kHeight, argb));
        FILE* pFile = std::fopen(pszPath, "wb");
        ASSERT_NE(nullptr, pFile);
        std::fprintf(pFile, "P6\n%d %d\n255\n", kWidth, kHeight);
        for (uint32_t n : argb) {
            const unsigned char rgb[3] = {static_cast<unsigned char>(n >> 16),
                                          static_cast<unsigned char>(n >> 8), static_cast<unsigned char>(n)};
            std::fwrite(rgb, 1, 3, pFile);
        }
        std::fclose(pFile);
    }

    CGLTestWindow m_window;
    CRenderDeviceGL* m_pDevice = nullptr;
    CGfxHandler m_gfx;
    CCamera m_camera;
    COwnedPtrList<CParticleSystemEntry> m_particles;
    std::unique_ptr<CGameEffects> m_pEffects;
    double m_dClock = 0.0;
};

} // namespace

TEST_F(GameEffectsPixels, TheFireballIsAddedOverTheScene)
{
    CParticleSystemEntry* pFireball = m_pEffects->CreateExplosionEffect(kExplosionAt);
    ASSERT_NE(nullptr, pFireball);
    delete m_particles.Detach(m_particles.GetList().GetTail()); // the smoke is the next test's
    Run(4);
    ASSERT_EQ(100, pFireball->GetSystem()->GetEmitter()->GetParticleCount())
        << "more than one batch of the buffer";
    DrawFrame();

    const SRGB wall = Split(kWall), centre = Split(PixelAt(kExplosionAt));
    EXPECT_GT(centre.r, wall.r + 60);
    EXPECT_GT(centre.g, wall.g + 60);
    EXPECT_GE(centre.b, wall.b);
    // Far from it the scene is untouched.
    EXPECT_LE(testsupport::ColourDistance(kWall & 0xFFFFFF, m_window.Pixel(kWidth - 3, 3)), 2);
    EXPECT_LE(testsupport::ColourDistance(kFloor & 0xFFFFFF, m_window.Pixel(kWidth - 3, kHeight - 3)), 2);
}

TEST_F(GameEffectsPixels, TheSmokeIsBlendedByItsAlpha)
{
    ASSERT_NE(nullptr, m_pEffects->CreateExplosionEffect(kExplosionAt));
    delete m_particles.Detach(m_particles.GetList().GetHead()); // the fireball was the last test's
    CParticleSystemEntry* pSmoke = m_particles.GetList().GetHead();
    Run(10);
    ASSERT_EQ(5, pSmoke->GetSystem()->GetEmitter()->GetParticleCount());
    DrawFrame();

    // The smoke's colour is its grey (0x7F..0x9F) times the puff's own shade:
    // where it covers the wall most, the wall's red rises toward it, but no
    // channel passes the grey (added to the wall's blue it would pass 0xD0).
    const SRGB wall = Split(kWall);
    SRGB smoke = wall;
    for (float dx = -0.2f; dx <= 0.2f; dx += 0.05f) {
        for (float dy = -0.2f; dy <= 0.2f; dy += 0.05f) {
            const SRGB p = Split(PixelAt(kExplosionAt + CVector3(dx, dy, 0.0f)));
            if (p.r > smoke.r) smoke = p;
        }
    }
    EXPECT_GT(smoke.r, wall.r + 20) << "the smoke covers the wall";
    EXPECT_LE(smoke.r, 0xA0);
    EXPECT_LE(smoke.g, 0xA0);
    EXPECT_LE(smoke.b, 0xA0);
    EXPECT_GE(smoke.b, 0x40);
    EXPECT_LE(testsupport::ColourDistance(kWall & 0xFFFFFF, m_window.Pixel(kWidth - 3, 3)), 2);
}

TEST_F(GameEffectsPixels, ABurningCandleGlowsWarm)
{
    C3DObjectTag heat;
    heat.vWorldPosition = kCandleAt;
    CParticleSystemEntry* pFlame = m_pEffects->CreateSparkleEffect(&heat, 1);
    ASSERT_NE(nullptr, pFlame);
    pFlame->GetSystem()->GetEmitter()->SetEmitting(1); // the candle is lit
    Run(40);
    DrawFrame();

    // Just above the wick: brighter than the wall, and more red than blue added.
    const SRGB wall = Split(kWall);
    int nBest = 0;
    SRGB best = wall;
    for (float fUp = 0.0f; fUp <= 0.1f; fUp += 0.01f) {
        const SRGB p = Split(PixelAt(kCandleAt + CVector3(0.0f, fUp, 0.0f)));
        const int nGain = (p.r - wall.r) + (p.g - wall.g);
        if (nGain > nBest) {
            nBest = nGain;
            best = p;
        }
    }
    EXPECT_GT(best.r, wall.r + 80);
    EXPECT_GT(best.r - wall.r, best.b - wall.b + 40);
    // Below the candle nothing is drawn.
    const SRGB below = Split(PixelAt(kCandleAt + CVector3(0.0f, -0.08f, 0.0f)));
    EXPECT_LE(std::abs(below.r - wall.r), 2);
}

TEST_F(GameEffectsPixels, ExplosionAndCandleTogether)
{
    m_pEffects->CreateExplosionEffect(kExplosionAt);
    C3DObjectTag heat;
    heat.vWorldPosition = kCandleAt;
    m_pEffects->CreateSparkleEffect(&heat, 1)->GetSystem()->GetEmitter()->SetEmitting(1);
    Run(kScreenshotTicks);
    DrawFrame();
    SaveScreenshot();
    const SRGB wall = Split(kWall), centre = Split(PixelAt(kExplosionAt));
    EXPECT_GT(centre.r + centre.g + centre.b, wall.r + wall.g + wall.b + 100);
}

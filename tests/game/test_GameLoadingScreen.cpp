// The loading screen on the recording device: the portal picture for the
// first half of the minimum time, the splash for the second, then the
// blueprint with the three turning gears.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "game/CLoadingScreen.h"
#include "graphics/CGfx.h"
#include "graphics/CGfxHandler.h"
#include "graphics/CRenderDeviceRecording.h"
#include "graphics/CTexture.h"
#include "gui/IWndApplication.h"
#include "support/TestPaths.h"

namespace {

class GameLoadingScreen : public ::testing::Test {
protected:
    GameLoadingScreen() : m_dir("game_loading"), m_cwd(m_dir.Path())
    {
        namespace fs = std::filesystem;
        const fs::path run(testsupport::RunDir());
        fs::create_directories(m_dir.Path() / "scripts");
        fs::create_directory_symlink(run / "scripts" / "gfx", m_dir.Path() / "scripts" / "gfx");
        fs::create_directories(m_dir.Path() / "data");
        fs::create_directory_symlink(run / "data" / "textures", m_dir.Path() / "data" / "textures");
        m_device.Create(nullptr, 1024, 768, 32, 0, 0, 0, 64, 64, 64, nullptr, 0);
        m_gfx.Init(&m_device);
        m_gfx.Load("scripts/gfx/loading.vsc");
        m_screen.SetDevice(&m_device, &m_gfx);
        m_scale.fBaseWidth = 1024.0f;
        m_scale.fBaseHeight = 768.0f;
        m_scale.fScaleX = m_scale.fScaleY = 1.0f;
    }
    CTexture2D* Texture(const char* pszName)
    {
        return m_gfx.FindByName(pszName)->GetTexture()->GetTexture2D();
    }
    // The textures of the draws of one picture at the time.
    std::vector<CTexture2D*> Draw(double fNow)
    {
        m_device.ClearRecord();
        EXPECT_EQ(1, m_screen.Draw(fNow, m_scale));
        std::vector<CTexture2D*> textures;
        for (const auto& draw : m_device.GetDraws()) textures.push_back(draw.apTextures[0]);
        return textures;
    }

    testsupport::CScratchDir m_dir;
    testsupport::CWorkingDir m_cwd;
    CRenderDeviceRecording m_device;
    CGfxHandler m_gfx;
    CLoadingScreen m_screen;
    CScreenScale m_scale;
};

} // namespace

TEST_F(GameLoadingScreen, PortalThenSplashThenTheBlueprintWithItsGears)
{
    SKIP_WITHOUT_RUN_DATA();
    ASSERT_EQ(5, m_gfx.GetCount());
    // The clock starts at the first picture, whenever that is.
    EXPECT_EQ(std::vector<CTexture2D*>{Texture("TEXTURE_SPLASH_PORTAL")}, Draw(100.0));
    EXPECT_EQ(std::vector<CTexture2D*>{Texture("TEXTURE_SPLASH_PORTAL")}, Draw(102.5));
    EXPECT_EQ(std::vector<CTexture2D*>{Texture("TEXTURE_SPALSH")}, Draw(102.6));
    EXPECT_FALSE(m_screen.IsMinimumTimeOver());
    const std::vector<CTexture2D*> gears = {Texture("TEXTURE_LOADING"), Texture("TEXTURE_GEAR_BIG"),
                                            Texture("TEXTURE_GEAR_SMALL"), Texture("TEXTURE_GEAR_SMALL")};
    EXPECT_EQ(gears, Draw(105.0));
    EXPECT_TRUE(m_screen.IsMinimumTimeOver());
    // Each picture is presented and turns the gears a step further.
    EXPECT_EQ(1, m_device.CountCalls("Present"));
    EXPECT_NEAR(4 * CLoadingScreen::kBigGearStep, m_screen.GetBigGearAngle(), 1e-6);
    EXPECT_NEAR(4 * CLoadingScreen::kSmallGearStep, m_screen.GetSmallGearAngle(), 1e-6);
    // Places and sizes are 1024 x 768 units times the screen scale.
    m_scale.fScaleX = 2.0f;
    Draw(106.0);
    const auto& blueprint = m_device.GetDraws().front();
    EXPECT_FLOAT_EQ(512.0f, blueprint.Vertex<SVertexPRC2T1>(0).x);
    EXPECT_FLOAT_EQ(64.0f, blueprint.Vertex<SVertexPRC2T1>(0).y);
    EXPECT_FLOAT_EQ(1024.0f, blueprint.Vertex<SVertexPRC2T1>(1).x - blueprint.Vertex<SVertexPRC2T1>(0).x);
}

TEST_F(GameLoadingScreen, MissingPicturesLeaveAClearedScreen)
{
    CGfxHandler empty;
    empty.Init(&m_device);
    CLoadingScreen screen;
    screen.SetDevice(&m_device, &empty);
    m_device.ClearRecord();
    EXPECT_EQ(1, screen.Draw(0.0, m_scale));
    EXPECT_EQ(0u, m_device.GetDraws().size());
    EXPECT_EQ(2, m_device.CountCalls("Clear")); // black, then the splash's white
    EXPECT_EQ(1, m_device.CountCalls("Present"));
}

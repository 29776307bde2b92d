// Gfx scripts: named models, textures and fonts, their lookups, and what
// happens to entries that fail.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/TestPaths.h"
#include "test_TgaFixtures.h"
#include "core/CLogFile.h"
#include "core/CValueScript.h"
#include "graphics/CGfx.h"
#include "graphics/CGfxHandler.h"
#include "graphics/CModel.h"
#include "graphics/CRenderDeviceRecording.h"
#include "graphics/CTexture.h"
#include "graphics/CVectorFont.h"
#include "graphics/FontFormat.h"
#include "graphics/ModelFile.h"

namespace {

using tgatest::SolidTga;

// Writes a one-frame, one-triangle model file. ASSERT_EQ in a void helper only returns from the
// helper, so a failed write is reported but the fixture constructor carries on.
void WriteTriangleModel(const std::string& path)
{
    CModelFileData data;
    data.nFrames = 1;
    data.nTriangles = 1;
    data.nVerticesPerFrame = 3;
    data.aIndices = {0, 1, 2};
    // Each vertex is a position, a normal and texture coordinates in the SVertexPNT1 order, and
    // all three normals are (0, 0, -1).
    data.aVertices = {{0, 0, 0, 0, 0, -1, 0, 0}, {1, 0, 0, 0, 0, -1, 1, 0}, {0, 1, 0, 0, 0, -1, 0, 1}};
    std::string error;
    ASSERT_EQ(1, WriteModelFile(path.c_str(), data, &error)) << error;
}

// Serialises a plain font (outline off, bitmap height 16) with WriteFontFile and stores the bytes,
// so font sections have a file that reads as a font.
void WriteBitmapFont(const std::string& path)
{
    CFontFile font;
    font.bOutline = 0;
    font.nBitmapHeight = 16;
    testsupport::WriteFileBytes(path, WriteFontFile(font));
}

// Builds one script section with CRLF line ends. A null type or file leaves that key out, which is
// how the failure table makes sections that lack "Type" or "File".
std::string Section(const char* pszName, const char* pszType, const char* pszFile)
{
    std::string text = std::string("[") + pszName + "]\r\n";
    if (pszType) text += std::string("Type = \"") + pszType + "\"\r\n";
    if (pszFile) text += std::string("File = \"") + pszFile + "\"\r\n";
    return text;
}

// Puts the same header line before the sections of every script the tests write.
std::string Script(const std::string& sections)
{
    return std::string("# MORV Software Value Script\r\n") + sections;
}

// Progress callback that receives the pointer given to SetProgressCallback. Here that pointer is
// an int, incremented once per call so the tests can compare it with the number of entries loaded.
void CountProgress(void* pArgument)
{
    ++*static_cast<int*>(pArgument);
}

// Members are built in declaration order, so the scratch directory exists and is the working
// directory before the log opens and the fixture files are written with relative names. The
// handler is declared after the device, so it is destroyed before the device.
class GfxHandlerTest : public ::testing::Test {
protected:
    GfxHandlerTest() : m_dir("gfx_handler"), m_cwd(m_dir.Path())
    {
        m_log.Open("test.log");
        // The log passed here is the file that ReadLog later searches for the handler's messages.
        EXPECT_EQ(1, m_device.Create(nullptr, 640, 480, 32, 0, 0, 0, 16, 16, 16, &m_log, 0));
        // wood.tga is the texture whose width the first test expects to be 4; glow.tga is a second
        // texture for the accumulation and failure tests.
        testsupport::WriteFileBytes("wood.tga", SolidTga(4, 200, 120, 40));
        testsupport::WriteFileBytes("glow.tga", SolidTga(8, 255, 255, 0));
        WriteTriangleModel("plank.ucm");
        WriteBitmapFont("menu.vfn");
        m_handler.Init(&m_device);
        // Records the vertex buffers the device already holds after setup, so later checks compare
        // against this baseline rather than against zero.
        m_nSharedBuffers = m_device.GetLiveVertexBuffers();
    }
    // Clear runs in the destructor body, before any member is destroyed, so the entries release
    // their device objects while the device still exists.
    ~GfxHandlerTest() override { m_handler.Clear(); }

    // Closes the log before reading so that everything written so far is in the file.
    std::string ReadLog()
    {
        m_log.Close();
        return testsupport::ReadFileBytes("test.log");
    }

    testsupport::CScratchDir m_dir;
    testsupport::CWorkingDir m_cwd;
    CLogFile m_log;
    CRenderDeviceRecording m_device;
    CGfxHandler m_handler;
    int m_nSharedBuffers = 0; // the device's own
};

} // namespace

TEST_F(GfxHandlerTest, LoadsModelsTexturesAndFontsByName)
{
    testsupport::WriteFileBytes("gfx.vsc", Script(Section("TEX_WOOD", "MORV3D_GFX_TEXTURE", "wood.tga") +
                                                  Section("MDL_PLANK", "MORV3D_GFX_MODEL", "plank.ucm") +
                                                  Section("FONT_MENU", "MORV3D_GFX_FONT", "menu.vfn")));
    // Progress is reported once per loaded entry, so three sections give a count of three.
    int nProgress = 0;
    m_handler.SetProgressCallback(CountProgress, &nProgress);
    ASSERT_EQ(1, m_handler.Load("gfx.vsc"));
    EXPECT_EQ(3, m_handler.GetCount());
    EXPECT_EQ(3, nProgress);

    CGfx* pTexture = m_handler.FindByName("TEX_WOOD");
    ASSERT_NE(nullptr, pTexture);
    EXPECT_EQ(GFX_TEXTURE, pTexture->GetType());
    ASSERT_NE(nullptr, pTexture->GetTexture());
    EXPECT_EQ(4, pTexture->GetTexture()->GetWidth());
    EXPECT_EQ(nullptr, pTexture->GetModel());
    EXPECT_EQ(nullptr, pTexture->GetFont());
    // The entry's owner is the device passed to Init.
    EXPECT_EQ(&m_device, pTexture->GetOwner());

    // FindByFile matches the file name exactly as the script wrote it, since no prefix was given.
    CGfx* pModel = m_handler.FindByFile("plank.ucm");
    ASSERT_NE(nullptr, pModel);
    EXPECT_STREQ("MDL_PLANK", pModel->GetName());
    ASSERT_NE(nullptr, pModel->GetModel());
    EXPECT_EQ(1, pModel->GetModel()->GetTriangleCount());
    EXPECT_EQ(nullptr, pModel->GetTexture());

    CGfx* pFont = m_handler.FindByName("FONT_MENU");
    ASSERT_NE(nullptr, pFont);
    EXPECT_NE(nullptr, pFont->GetFont());

    // Names compare case-sensitively.
    EXPECT_EQ(nullptr, m_handler.FindByName("tex_wood"));
    EXPECT_EQ(nullptr, m_handler.FindByName("NO_SUCH"));
    // File lookup is case-sensitive as well.
    EXPECT_EQ(nullptr, m_handler.FindByFile("WOOD.TGA"));

    // Entries of a second script accumulate.
    testsupport::WriteFileBytes("more.vsc", Script(Section("TEX_GLOW", "MORV3D_GFX_TEXTURE", "glow.tga")));
    // A second Load adds to the entries already held rather than replacing them, so the count goes
    // from 3 to 4.
    ASSERT_EQ(1, m_handler.Load("more.vsc"));
    EXPECT_EQ(4, m_handler.GetCount());
    EXPECT_NE(nullptr, m_handler.FindByName("TEX_WOOD"));

    // After Clear the device holds no textures and no index buffers, and only its baseline vertex
    // buffers, so every entry released what it created.
    m_handler.Clear();
    EXPECT_EQ(0, m_handler.GetCount());
    EXPECT_EQ(0, m_device.GetLiveTextures());
    EXPECT_EQ(m_nSharedBuffers, m_device.GetLiveVertexBuffers());
    EXPECT_EQ(0, m_device.GetLiveIndexBuffers());
}

// An unrecognised type does not fail the load. The entry is kept as GFX_NONE with nothing loaded,
// and loading goes on to the next section.
TEST_F(GfxHandlerTest, UnknownTypeIsLoggedAndAccepted)
{
    testsupport::WriteFileBytes("gfx.vsc", Script(Section("SND_BELL", "MORV3D_GFX_SOUND", "bell.ogg") +
                                                  Section("TEX_WOOD", "MORV3D_GFX_TEXTURE", "wood.tga")));
    ASSERT_EQ(1, m_handler.Load("gfx.vsc"));
    ASSERT_EQ(2, m_handler.GetCount());
    CGfx* pUnknown = m_handler.FindByName("SND_BELL");
    ASSERT_NE(nullptr, pUnknown);
    EXPECT_EQ(GFX_NONE, pUnknown->GetType());
    EXPECT_FALSE(pUnknown->IsLoaded());
    EXPECT_EQ(nullptr, pUnknown->GetTexture());
    // The log message quotes the unknown type string.
    EXPECT_NE(std::string::npos, ReadLog().find("unknown type \"MORV3D_GFX_SOUND\""));
}

// Each bad section sits between two good ones. The checks show that loading stops at the first
// failure: FIRST stays, BAD and LAST are both absent, and Load returns 0.
TEST_F(GfxHandlerTest, FailingSectionsStopTheLoadAndAreNotKept)
{
    struct {
        const char* pszType;
        const char* pszFile;
    } const kFailures[] = {
        {"MORV3D_GFX_TEXTURE", nullptr},       // no "File"
        {nullptr, "wood.tga"},                 // no "Type"
        {"MORV3D_GFX_TEXTURE", "missing.tga"}, // the file is not there
        {"MORV3D_GFX_TEXTURE", "plank.ucm"},   // not a texture
        {"MORV3D_GFX_MODEL", "wood.tga"},      // not a model
        {"MORV3D_GFX_FONT", "wood.tga"},       // not a font
    };
    for (const auto& failure : kFailures) {
        // Clearing first makes each round start from an empty handler, so a count of 1 means only
        // FIRST is held.
        m_handler.Clear();
        testsupport::WriteFileBytes("gfx.vsc", Script(Section("FIRST", "MORV3D_GFX_TEXTURE", "glow.tga") +
                                                      Section("BAD", failure.pszType, failure.pszFile) +
                                                      Section("LAST", "MORV3D_GFX_TEXTURE", "wood.tga")));
        EXPECT_EQ(0, m_handler.Load("gfx.vsc")) << (failure.pszFile ? failure.pszFile : "no file");
        // What loaded before stays; the failed entry and what follows are not there.
        EXPECT_EQ(1, m_handler.GetCount());
        EXPECT_NE(nullptr, m_handler.FindByName("FIRST"));
        EXPECT_EQ(nullptr, m_handler.FindByName("BAD"));
        EXPECT_EQ(nullptr, m_handler.FindByName("LAST"));
        // Nothing of the failed object is left on the device.
        EXPECT_EQ(1, m_device.GetLiveTextures());
        EXPECT_EQ(m_nSharedBuffers, m_device.GetLiveVertexBuffers());
        EXPECT_EQ(0, m_device.GetLiveIndexBuffers());
    }
    // A missing script fails and is not created.
    EXPECT_EQ(0, m_handler.Load("no_such_script.vsc"));
    EXPECT_FALSE(std::filesystem::exists("no_such_script.vsc"));
}

// The prefix is joined to each file name by plain concatenation, and GetFileName returns the
// joined path.
TEST_F(GfxHandlerTest, PrefixIsPutBeforeEveryFileWithoutSeparator)
{
    std::filesystem::create_directories("data/textures");
    testsupport::WriteFileBytes("data/textures/wood.tga", SolidTga(4, 1, 2, 3));
    testsupport::WriteFileBytes("gfx.vsc", Script(Section("TEX_WOOD", "MORV3D_GFX_TEXTURE", "wood.tga")));
    ASSERT_EQ(1, m_handler.Load("gfx.vsc", "data/textures/"));
    CGfx* pGfx = m_handler.FindByName("TEX_WOOD");
    ASSERT_NE(nullptr, pGfx);
    EXPECT_STREQ("data/textures/wood.tga", pGfx->GetFileName());

    // Without a separator in the prefix, none is added.
    m_handler.Clear();
    // With "data/textures" the path becomes "data/textureswood.tga", which does not exist, so the
    // load fails and the log names that joined path.
    EXPECT_EQ(0, m_handler.Load("gfx.vsc", "data/textures"));
    EXPECT_NE(std::string::npos, ReadLog().find("loading data/textureswood.tga... failed"));
}

// Only MDL_PLANK comes from the script. The progress counter is attached after that load, so it
// counts only what GetTexture loads.
TEST_F(GfxHandlerTest, GetTextureFindsOrLoadsByFileAndType)
{
    testsupport::WriteFileBytes("gfx.vsc", Script(Section("MDL_PLANK", "MORV3D_GFX_MODEL", "plank.ucm")));
    ASSERT_EQ(1, m_handler.Load("gfx.vsc"));
    int nProgress = 0;
    m_handler.SetProgressCallback(CountProgress, &nProgress);

    // Loaded once, found afterwards.
    CGfx* pWood = m_handler.GetTexture("wood.tga", GFX_TEXTURE);
    ASSERT_NE(nullptr, pWood);
    EXPECT_STREQ("wood.tga", pWood->GetName());
    EXPECT_EQ(pWood, m_handler.GetTexture("wood.tga", GFX_TEXTURE));
    EXPECT_EQ(2, m_handler.GetCount());
    EXPECT_EQ(1, nProgress);

    // The model's entry answers for its type; another type makes a second
    // entry of the same file (of a type that loads nothing here, since the
    // file is no texture).
    EXPECT_EQ(m_handler.FindByName("MDL_PLANK"), m_handler.GetTexture("plank.ucm", GFX_MODEL));
    // Asking for the model file as a texture fails and leaves no entry, so the count stays 2.
    EXPECT_EQ(nullptr, m_handler.GetTexture("plank.ucm", GFX_TEXTURE));
    EXPECT_EQ(2, m_handler.GetCount());
    // A type value other than the two above still yields a new entry, distinct from the model's
    // entry, and the count rises to 3.
    CGfx* pOther = m_handler.GetTexture("plank.ucm", 7);
    ASSERT_NE(nullptr, pOther);
    EXPECT_NE(m_handler.FindByName("MDL_PLANK"), pOther);
    EXPECT_EQ(3, m_handler.GetCount());

    // A file loaded as a texture, then asked for as a model, then as a
    // texture again, still finds its texture entry.
    EXPECT_EQ(nullptr, m_handler.GetTexture("wood.tga", GFX_MODEL));
    EXPECT_EQ(pWood, m_handler.GetTexture("wood.tga", GFX_TEXTURE));
    // None of the failed requests adds an entry or a device texture: the count stays 3 and only
    // wood.tga's texture is live.
    EXPECT_EQ(nullptr, m_handler.GetTexture("missing.tga", GFX_TEXTURE));
    EXPECT_EQ(3, m_handler.GetCount());
    EXPECT_EQ(1, m_device.GetLiveTextures());
}

// CGfx::Load returns 0 and leaves the entry unloaded when the device is null, and also when both
// the section and the device are null.
TEST(Gfx, AnEntryWithoutDeviceFailsCleanly)
{
    CValueScript section;
    section.Parse("[X]\r\nType = \"MORV3D_GFX_TEXTURE\"\r\nFile = \"x.tga\"\r\n", "X");
    CGfx gfx;
    EXPECT_EQ(0, gfx.Load(&section, nullptr));
    EXPECT_FALSE(gfx.IsLoaded());
    EXPECT_EQ(0, gfx.Load(nullptr, nullptr));
}

// The game's own gfx scripts, run from the game's folder: every entry the
// application looks up is there and loaded from the generated assets.
TEST_F(GfxHandlerTest, GameGfxScriptsLoadWhole)
{
    SKIP_WITHOUT_RUN_DATA();
    // The scripts are opened by relative path, so the working directory is switched to the run
    // folder for this test.
    testsupport::CWorkingDir runDir(testsupport::RunDir());
    struct {
        const char* pszScript;
        std::vector<const char*> names;
    } const kScripts[] = {
        {"scripts/gfx/gui.vsc", {"FONT_MENU_FONT", "FONT_MENU_TEXTURE", "MOUSE_POINTER_TEXTURE"}},
        {"scripts/gfx/loading.vsc",
         {"TEXTURE_LOADING", "TEXTURE_GEAR_BIG", "TEXTURE_GEAR_SMALL", "TEXTURE_SPALSH", "TEXTURE_SPLASH_PORTAL"}},
        {"scripts/gfx/gfx.vsc", {"MODEL_BALL", "MODEL_BOX", "MODEL_GEAR", "MODEL_PLANK"}},
    };
    for (const auto& script : kScripts) {
        // Each script gets a fresh handler that shares the fixture's device, so each name list is
        // checked against its own script only.
        CGfxHandler handler;
        handler.Init(&m_device);
        ASSERT_EQ(1, handler.Load(script.pszScript)) << script.pszScript;
        for (const char* pszName : script.names) {
            const CGfx* pGfx = handler.FindByName(pszName);
            ASSERT_NE(nullptr, pGfx) << pszName;
            EXPECT_TRUE(pGfx->IsLoaded()) << pszName;
        }
    }
}

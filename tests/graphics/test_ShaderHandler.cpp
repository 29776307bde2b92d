// Shader scripts: the parser, lookups by name, BeginPass / EndPass against the
// device's base state, and the deep copy.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/CLogFile.h"
#include "graphics/CGfxHandler.h"
#include "graphics/CRenderDeviceRecording.h"
#include "graphics/CShader.h"
#include "graphics/CShaderHandler.h"
#include "graphics/CTexture.h"
#include "graphics/CTexture2D.h"
#include "support/TestPaths.h"
#include "test_TgaFixtures.h"

namespace {

// Mid grey, half transparent.
std::vector<unsigned char> SolidTga(int nSide)
{
    return tgatest::SolidTga(nSide, 0x80, 0x80, 0x80, 0x80);
}

// Everything BeginPass may touch, as the device holds it.
struct SDeviceState {
    uint32_t aRender[RS_COUNT];
    uint32_t aTexture[MAX_TEXTURE_STAGES][TS_COUNT];
    CTexture2D* apBound[MAX_TEXTURE_STAGES];
    CMatrix aTransforms[MAX_TEXTURE_STAGES];
    CRenderMaterial material;

    static SDeviceState Of(CRenderDeviceRecording& device)
    {
        SDeviceState state;
        for (int i = 0; i < RS_COUNT; ++i) state.aRender[i] = device.GetRenderState(i);
        for (int s = 0; s < MAX_TEXTURE_STAGES; ++s) {
            for (int i = 0; i < TS_COUNT; ++i) state.aTexture[s][i] = device.GetTextureState(s, i);
            state.apBound[s] = device.GetBoundTexture(s);
            device.GetTransform(TRANSFORM_TEXTURE0 + s, &state.aTransforms[s]);
        }
        state.material = device.GetMaterial();
        return state;
    }
    // The first difference as text; empty when the states are equal.
    std::string Difference(const SDeviceState& other) const
    {
        for (int i = 0; i < RS_COUNT; ++i) {
            if (aRender[i] != other.aRender[i]) return "render state " + std::to_string(i);
        }
        for (int s = 0; s < MAX_TEXTURE_STAGES; ++s) {
            for (int i = 0; i < TS_COUNT; ++i) {
                if (aTexture[s][i] != other.aTexture[s][i])
                    return "stage " + std::to_string(s) + " state " + std::to_string(i);
            }
            if (apBound[s] != other.apBound[s]) return "texture of stage " + std::to_string(s);
            if (std::memcmp(&aTransforms[s], &other.aTransforms[s], sizeof(CMatrix)) != 0)
                return "transform of stage " + std::to_string(s);
        }
        if (std::memcmp(&material, &other.material, sizeof(material)) != 0) return "material";
        return std::string();
    }
};

class ShaderTest : public ::testing::Test {
protected:
    ShaderTest() : m_dir("shader_handler"), m_cwd(m_dir.Path())
    {
        m_log.Open("test.log");
        EXPECT_EQ(1, m_device.Create(nullptr, 640, 480, 32, 0, 0, 0, 16, 16, 16, &m_log, 0));
        testsupport::WriteFileBytes("wood.tga", SolidTga(4));
        testsupport::WriteFileBytes("glow.tga", SolidTga(8));
        m_textures.Init(&m_device);
        m_shaders.SetDevice(&m_device);
    }
    ~ShaderTest() override
    {
        m_shaders.Clear();
        m_textures.Clear();
    }

    CShader* Parse(const std::string& text, const char* pszName)
    {
        m_shaders.LoadFromText(text.data(), text.size(), &m_textures);
        return m_shaders.FindShader(pszName);
    }

    // Begins and ends every pass of every shader of m_shaders, checking that
    // each pass changes the device and that its end restores the base state.
    void ExpectEveryPassReturnsToTheBaseState()
    {
        // EndPass leaves the material of a lit pass at diffuse white, power 1.
        CRenderMaterial base = {};
        base.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
        base.Power = 1.0f;
        m_device.SetMaterial(&base);
        const SDeviceState baseState = SDeviceState::Of(m_device);
        for (int i = 0; i < m_shaders.GetCount(); ++i) {
            CShader* pShader = m_shaders.GetShader(i);
            for (int nPass = 0; nPass < pShader->GetPassCount(); ++nPass) {
                m_device.ClearRecord();
                ASSERT_EQ(1, pShader->BeginPass(nPass, 1.25f));
                const bool bChanged = !SDeviceState::Of(m_device).Difference(baseState).empty();
                ASSERT_EQ(1, pShader->EndPass(nPass));
                EXPECT_EQ("", SDeviceState::Of(m_device).Difference(baseState))
                    << m_shaders.GetName(i) << " pass " << nPass;
                // Every pass changes something (at least the material of a lit pass).
                EXPECT_TRUE(bChanged) << m_shaders.GetName(i);
            }
        }
    }

    CTexture2D* TextureOf(const char* pszFile)
    {
        CGfx* pGfx = m_textures.FindByFile(pszFile);
        return pGfx && pGfx->GetTexture() ? pGfx->GetTexture()->GetTexture2D() : nullptr;
    }

    testsupport::CScratchDir m_dir;
    testsupport::CWorkingDir m_cwd;
    CLogFile m_log;
    CRenderDeviceRecording m_device;
    CGfxHandler m_textures;
    CShaderHandler m_shaders;
};

} // namespace

TEST_F(ShaderTest, DefaultsOfPassesAndStages)
{
    CShader* pShader = Parse("s { pass { stage { } stage { } } }\r\n", "s");
    ASSERT_NE(nullptr, pShader);
    ASSERT_EQ(1, pShader->GetPassCount());
    const CShaderPass* pPass = pShader->GetPass(0);
    EXPECT_EQ(0, pPass->m_bBlend);
    EXPECT_EQ(1u, pPass->m_nSrcBlend);
    EXPECT_EQ(0u, pPass->m_nDestBlend);
    EXPECT_EQ(2u, pPass->m_nFillMode);
    EXPECT_EQ(1u, pPass->m_nShadeMode);
    EXPECT_EQ(1, pPass->m_bLighting);
    const CRenderMaterial material = pPass->EvaluateMaterial(3.0f);
    EXPECT_FLOAT_EQ(0.5f, material.Diffuse.r);
    EXPECT_FLOAT_EQ(1.0f, material.Diffuse.a);
    EXPECT_FLOAT_EQ(0.0f, material.Specular.g);
    EXPECT_FLOAT_EQ(0.0f, material.Power);

    // Stage 0 modulates and selects the texture's alpha; stage 1 is disabled.
    ASSERT_EQ(2, pPass->GetStageCount());
    const CShaderStage* pFirst = pPass->GetStage(0);
    const CShaderStage* pSecond = pPass->GetStage(1);
    EXPECT_EQ(static_cast<uint32_t>(TOP_MODULATE), pFirst->m_nColorOp);
    EXPECT_EQ(static_cast<uint32_t>(TOP_SELECTARG1), pFirst->m_nAlphaOp);
    EXPECT_EQ(static_cast<uint32_t>(TOP_DISABLE), pSecond->m_nColorOp);
    EXPECT_EQ(static_cast<uint32_t>(TOP_DISABLE), pSecond->m_nAlphaOp);
    for (const CShaderStage* pStage : {pFirst, pSecond}) {
        EXPECT_EQ(static_cast<uint32_t>(TA_TEXTURE), pStage->m_nColorArg1);
        EXPECT_EQ(static_cast<uint32_t>(TA_CURRENT), pStage->m_nColorArg2);
        EXPECT_EQ(nullptr, pStage->m_pTexture);
        EXPECT_EQ(0u, pStage->m_nAddressU);
        EXPECT_EQ(0u, pStage->m_nTexCoordGen);
        EXPECT_EQ(0, pStage->m_bAnimated);
    }
}

TEST_F(ShaderTest, ReadsEveryEntry)
{
    ASSERT_EQ(1,
              m_shaders.Load(TEST_SOURCE_DIR "/tests/graphics/fixtures/shaders/features.shd", &m_textures));
    EXPECT_EQ(4, m_shaders.GetCount());

    const CShaderPass* pBlended = m_shaders.FindShader("blended")->GetPass(0);
    EXPECT_EQ(1, pBlended->m_bBlend);
    EXPECT_EQ(static_cast<uint32_t>(BLEND_SRCALPHA), pBlended->m_nSrcBlend);
    EXPECT_EQ(static_cast<uint32_t>(BLEND_INVSRCALPHA), pBlended->m_nDestBlend);
    EXPECT_EQ(0, pBlended->m_bLighting);

    // Four plain numbers make a constant colour; "sin" animates a channel.
    const CShaderPass* pWire = m_shaders.FindShader("wire")->GetPass(0);
    EXPECT_EQ(static_cast<uint32_t>(FILL_WIREFRAME), pWire->m_nFillMode);
    EXPECT_EQ(static_cast<uint32_t>(SHADE_FLAT), pWire->m_nShadeMode);
    const CRenderMaterial material = pWire->EvaluateMaterial(0.5f);
    EXPECT_FLOAT_EQ(1.0f, material.Diffuse.r);
    EXPECT_FLOAT_EQ(0.0f, material.Diffuse.g);
    EXPECT_FLOAT_EQ(0.0f, material.Diffuse.b);
    EXPECT_FLOAT_EQ(1.0f, material.Diffuse.a);
    EXPECT_FLOAT_EQ(0.2f, material.Ambient.r);
    EXPECT_FLOAT_EQ(16.0f, material.Power);
    EXPECT_NEAR(0.0f, pWire->EvaluateMaterial(0.0f).Emissive.r, 1e-6f);
    EXPECT_NEAR(0.5f, pWire->EvaluateMaterial(0.5f).Emissive.r, 1e-6f);
    EXPECT_NEAR(1.0f, pWire->EvaluateMaterial(1.0f).Emissive.r, 1e-6f);

    const CShader* pTextured = m_shaders.FindShader("textured");
    ASSERT_EQ(2, pTextured->GetPassCount());
    const CShaderStage* pWood = pTextured->GetPass(0)->GetStage(0);
    EXPECT_EQ(TextureOf("wood.tga"), pWood->m_pTexture);
    EXPECT_NE(nullptr, pWood->m_pTexture);
    EXPECT_EQ(static_cast<uint32_t>(ADDRESS_CLAMP), pWood->m_nAddressU);
    EXPECT_EQ(static_cast<uint32_t>(ADDRESS_MIRROR), pWood->m_nAddressV);
    EXPECT_EQ(static_cast<uint32_t>(TOP_MODULATE2X), pWood->m_nColorOp);
    EXPECT_EQ(static_cast<uint32_t>(TA_DIFFUSE), pWood->m_nColorArg2);
    EXPECT_EQ(static_cast<uint32_t>(TOP_SELECTARG2), pWood->m_nAlphaOp);

    const CShaderStage* pGlow = pTextured->GetPass(0)->GetStage(1);
    EXPECT_EQ(TextureOf("glow.tga"), pGlow->m_pTexture);
    EXPECT_EQ(static_cast<uint32_t>(TCI_CAMERASPACEREFLECTIONVECTOR), pGlow->m_nTexCoordGen);
    EXPECT_EQ(1, pGlow->m_bAnimated);
    EXPECT_FLOAT_EQ(0.25f, pGlow->m_translateU.Evaluate(9.0f));
    EXPECT_EQ(WAVE_TRIANGLE, pGlow->m_translateV.m_nFunction);
    EXPECT_EQ(static_cast<uint32_t>(TOP_ADD), pGlow->m_nColorOp);

    const CShaderPass* pSecond = pTextured->GetPass(1);
    EXPECT_EQ(static_cast<uint32_t>(TCI_CAMERASPACEPOSITION), pSecond->GetStage(0)->m_nTexCoordGen);
    EXPECT_EQ(static_cast<uint32_t>(ADDRESS_BORDER), pSecond->GetStage(0)->m_nAddressU);
    EXPECT_EQ(static_cast<uint32_t>(TOP_BLENDCURRENTALPHA), pSecond->GetStage(1)->m_nColorOp);
    EXPECT_EQ(static_cast<uint32_t>(TA_TFACTOR), pSecond->GetStage(1)->m_nColorArg1);
    EXPECT_EQ(static_cast<uint32_t>(TA_TEMP), pSecond->GetStage(1)->m_nColorArg2);
    EXPECT_EQ(static_cast<uint32_t>(TA_SPECULAR), pSecond->GetStage(1)->m_nAlphaArg1);
    EXPECT_EQ(3u, pSecond->GetStage(2)->m_nTexCoordGen);
    // One texture entry per file, shared by the stages that name it.
    EXPECT_EQ(2, m_textures.GetCount());
}

TEST_F(ShaderTest, SecondShaderOfOneNameReplacesTheFirstAndLookupIgnoresCase)
{
    Parse("Glass { pass { fill point } }\r\nother { }\r\nGLASS { pass { } pass { fill wireframe } }\r\n",
          "glass");
    ASSERT_EQ(2, m_shaders.GetCount());
    EXPECT_STREQ("other", m_shaders.GetName(0));
    EXPECT_STREQ("GLASS", m_shaders.GetName(1));
    CShader* pGlass = m_shaders.FindShader("glass");
    ASSERT_NE(nullptr, pGlass);
    EXPECT_EQ(pGlass, m_shaders.FindShader("gLaSs"));
    ASSERT_EQ(2, pGlass->GetPassCount());
    EXPECT_EQ(static_cast<uint32_t>(FILL_WIREFRAME), pGlass->GetPass(1)->m_nFillMode);
    EXPECT_EQ(nullptr, m_shaders.FindShader("glas"));
    EXPECT_EQ(nullptr, m_shaders.FindShader(nullptr));
}

TEST_F(ShaderTest, TokensSeparatorsAndComments)
{
    struct {
        const char* pszText;
        const char* pszName;
        int nPasses;
        uint32_t nFill; // of the last pass
    } const kCases[] = {
        // Commas, brackets and tabs separate; words compare without case.
        {"a\t{ PASS { FILL(Wireframe) } }", "a", 1, FILL_WIREFRAME},
        // A comment token runs to the end of its line.
        {"b { // pass { fill point }\r\n pass { fill point } }", "b", 1, FILL_POINT},
        // A lone line feed ends a line as CR LF does; a lone CR is no separator.
        {"c { pass {\nfill point } }", "c", 1, FILL_POINT},
        {"c { pass { fill\rpoint } }", "c", 1, FILL_SOLID},
        // Unknown words are skipped one at a time; words outside a list leave the field.
        {"d { pass { glow 1 2 fill solidish } pass { fill point } }", "d", 2, FILL_POINT},
        // The last token of the text counts even without a separator behind it.
        {"e { pass { fill point", "e", 1, FILL_POINT},
        // A text ending inside a block keeps what was read.
        {"f { pass { fill wireframe } pass {", "f", 2, FILL_SOLID},
        // A block keyword without "{" keeps its defaults, and the token is read again.
        {"g { pass fill pass { fill point } }", "g", 2, FILL_POINT},
    };
    for (const auto& c : kCases) {
        m_shaders.Clear();
        CShader* pShader = Parse(c.pszText, c.pszName);
        ASSERT_NE(nullptr, pShader) << c.pszText;
        ASSERT_EQ(c.nPasses, pShader->GetPassCount()) << c.pszText;
        EXPECT_EQ(c.nFill, pShader->GetPass(c.nPasses - 1)->m_nFillMode) << c.pszText;
    }
    // A name without "{" behind it makes an empty shader; the token after the
    // next one is the next name.
    m_shaders.Clear();
    Parse("lonely x next { pass { } }", "lonely");
    EXPECT_NE(nullptr, m_shaders.FindShader("lonely"));
    EXPECT_EQ(0, m_shaders.FindShader("lonely")->GetPassCount());
    EXPECT_NE(nullptr, m_shaders.FindShader("next"));
    EXPECT_EQ(nullptr, m_shaders.FindShader("x"));
}

// The same script saved by other programs (LF line ends, a UTF-8 mark before
// the text) gives the same shaders as the CR LF file; a file that gives no
// shader, or ends inside a block, is logged with its name.
TEST_F(ShaderTest, LineEndsOfOtherSystemsAndDamageIsLogged)
{
    const std::string crlf =
        testsupport::ReadFileBytes(TEST_SOURCE_DIR "/tests/graphics/fixtures/shaders/features.shd");
    std::string lf;
    for (char c : crlf)
        if (c != '\r') lf += c;
    ASSERT_EQ(1, m_shaders.Load(TEST_SOURCE_DIR "/tests/graphics/fixtures/shaders/features.shd", &m_textures));
    ASSERT_GE(m_shaders.GetCount(), 4);
    for (const std::string& variant : {lf, "\xEF\xBB\xBF" + lf, "\xEF\xBB\xBF" + crlf}) {
        testsupport::WriteFileBytes("variant.shd", variant);
        CShaderHandler other;
        other.SetDevice(&m_device);
        ASSERT_EQ(1, other.Load("variant.shd", &m_textures));
        ASSERT_EQ(m_shaders.GetCount(), other.GetCount());
        for (int i = 0; i < m_shaders.GetCount(); ++i) {
            ASSERT_STREQ(m_shaders.GetName(i), other.GetName(i));
            CShader* pExpected = m_shaders.GetShader(i);
            CShader* pShader = other.GetShader(i);
            ASSERT_EQ(pExpected->GetPassCount(), pShader->GetPassCount()) << m_shaders.GetName(i);
            for (int nPass = 0; nPass < pShader->GetPassCount(); ++nPass) {
                pExpected->BeginPass(nPass, 0.75f);
                const SDeviceState expected = SDeviceState::Of(m_device);
                pExpected->EndPass(nPass);
                pShader->BeginPass(nPass, 0.75f);
                EXPECT_EQ("", SDeviceState::Of(m_device).Difference(expected)) << m_shaders.GetName(i);
                pShader->EndPass(nPass);
            }
        }
    }

    testsupport::WriteFileBytes("comments.shd", std::string("// nothing but a comment\n"));
    EXPECT_EQ(1, m_shaders.Load("comments.shd", &m_textures));
    testsupport::WriteFileBytes("cut.shd", std::string("cut {\n  pass {\n    fill point\n"));
    EXPECT_EQ(1, m_shaders.Load("cut.shd", &m_textures));
    ASSERT_NE(nullptr, m_shaders.FindShader("cut"));
    EXPECT_EQ(static_cast<uint32_t>(FILL_POINT), m_shaders.FindShader("cut")->GetPass(0)->m_nFillMode);
    m_log.Close();
    const std::string log = testsupport::ReadFileBytes("test.log");
    EXPECT_NE(std::string::npos, log.find("CShaderHandler::Load - WARNING: no shader found in comments.shd\r\n"))
        << log;
    EXPECT_NE(std::string::npos,
              log.find("CShaderHandler::Load - WARNING: a block is not closed at the end in cut.shd\r\n"))
        << log;
    EXPECT_EQ(std::string::npos, log.find("variant.shd")) << log;
    EXPECT_EQ(std::string::npos, log.find("features.shd")) << log;
}

TEST_F(ShaderTest, LongNamesAreKeptWhole)
{
    const std::string name(100, 'n');
    // A path of more than 260 characters, in folders of legal name length.
    const std::string part(100, 'd');
    const std::string folder = part + "/" + part + "/" + part;
    std::filesystem::create_directories(folder);
    testsupport::WriteFileBytes(folder + "/wood.tga", SolidTga(4));
    const std::string file = folder + "/wood.tga";
    Parse(name + " { pass { stage { texture " + file + " } } }\r\n", name.c_str());
    CShader* pShader = m_shaders.FindShader(name.c_str());
    ASSERT_NE(nullptr, pShader);
    EXPECT_EQ(nullptr, m_shaders.FindShader(name.substr(0, 63).c_str()));
    EXPECT_NE(nullptr, pShader->GetPass(0)->GetStage(0)->m_pTexture);
    EXPECT_NE(nullptr, m_textures.FindByFile(file.c_str()));
}

TEST_F(ShaderTest, MissingTexturesAndFilesFailSoftly)
{
    CShader* pShader = Parse("s { pass { stage { texture missing.tga colorop add } } }", "s");
    ASSERT_NE(nullptr, pShader);
    EXPECT_EQ(nullptr, pShader->GetPass(0)->GetStage(0)->m_pTexture);
    EXPECT_EQ(static_cast<uint32_t>(TOP_ADD), pShader->GetPass(0)->GetStage(0)->m_nColorOp);
    EXPECT_EQ(0, m_textures.GetCount());
    // Without a gfx handler there are no textures at all.
    m_shaders.Clear();
    pShader = Parse("s { pass { stage { texture wood.tga } } }", "s");
    ASSERT_NE(nullptr, pShader);
    EXPECT_NE(nullptr, pShader->GetPass(0)->GetStage(0)->m_pTexture);
    m_shaders.Clear();
    const std::string text = "s { pass { stage { texture wood.tga } } }";
    m_shaders.LoadFromText(text.data(), text.size(), nullptr);
    EXPECT_EQ(nullptr, m_shaders.FindShader("s")->GetPass(0)->GetStage(0)->m_pTexture);

    EXPECT_EQ(0, m_shaders.Load("no_such.shd", &m_textures));
    testsupport::WriteFileBytes("empty.shd", std::string());
    EXPECT_EQ(1, m_shaders.Load("empty.shd", &m_textures));

    // The device's load says which texture failed; the handler which script.
    m_log.Close();
    const std::string log = testsupport::ReadFileBytes("test.log");
    EXPECT_NE(std::string::npos, log.find("loading missing.tga... failed\r\n")) << log;
    EXPECT_NE(std::string::npos, log.find("CShaderHandler::Load - cannot read no_such.shd\r\n")) << log;
}

TEST_F(ShaderTest, BeginPassThenEndPassReturnsToTheBaseState)
{
    ASSERT_EQ(1,
              m_shaders.Load(TEST_SOURCE_DIR "/tests/graphics/fixtures/shaders/features.shd", &m_textures));
    ExpectEveryPassReturnsToTheBaseState();
    CShader* pPlain = m_shaders.FindShader("plain");
    EXPECT_EQ(0, pPlain->BeginPass(1, 0.0f));
    EXPECT_EQ(0, pPlain->EndPass(-1));
}

// The game's own shader script, run from the game's folder: every texture it
// names is generated, every shader the game logic looks up is there, and
// every pass returns to the base state.
TEST_F(ShaderTest, GameShaderScriptLoadsWhole)
{
    SKIP_WITHOUT_RUN_DATA();
    {
        testsupport::CWorkingDir runDir(testsupport::RunDir());
        ASSERT_EQ(1, m_shaders.Load("scripts/shaders/shaders.shd", &m_textures));
    }
    m_log.Close();
    const std::string text = testsupport::ReadFileBytes("test.log");
    EXPECT_EQ(std::string::npos, text.find("failed")) << text;
    EXPECT_GT(m_textures.GetCount(), 0);
    for (const char* pszName :
         {"selection_valid", "selection_invalid", "selected_element", "target_line", "lightning", "fuze",
          "symbol_goal", "symbol_unlock", "symbol_stretch_1", "symbol_stretch_2"}) {
        EXPECT_NE(nullptr, m_shaders.FindShader(pszName)) << pszName;
    }
    ExpectEveryPassReturnsToTheBaseState();
}

TEST_F(ShaderTest, BeginPassSetsWhatThePassSays)
{
    ASSERT_EQ(1,
              m_shaders.Load(TEST_SOURCE_DIR "/tests/graphics/fixtures/shaders/features.shd", &m_textures));
    CShader* pBlended = m_shaders.FindShader("blended");
    ASSERT_EQ(1, pBlended->BeginPass(0, 0.0f));
    EXPECT_EQ(1u, m_device.GetRenderState(RS_ALPHABLENDENABLE));
    EXPECT_EQ(static_cast<uint32_t>(BLEND_SRCALPHA), m_device.GetRenderState(RS_SRCBLEND));
    EXPECT_EQ(static_cast<uint32_t>(BLEND_INVSRCALPHA), m_device.GetRenderState(RS_DESTBLEND));
    EXPECT_EQ(0u, m_device.GetRenderState(RS_LIGHTING));
    pBlended->EndPass(0);

    CShader* pTextured = m_shaders.FindShader("textured");
    const float fTime = 2.0f;
    ASSERT_EQ(1, pTextured->BeginPass(0, fTime));
    EXPECT_EQ(TextureOf("wood.tga"), m_device.GetBoundTexture(0));
    EXPECT_EQ(TextureOf("glow.tga"), m_device.GetBoundTexture(1));
    EXPECT_EQ(static_cast<uint32_t>(TOP_MODULATE2X), m_device.GetTextureState(0, TS_COLOROP));
    EXPECT_EQ(static_cast<uint32_t>(TA_DIFFUSE), m_device.GetTextureState(0, TS_COLORARG2));
    EXPECT_EQ(static_cast<uint32_t>(ADDRESS_CLAMP), m_device.GetTextureState(0, TS_ADDRESSU));
    EXPECT_EQ(static_cast<uint32_t>(TCI_CAMERASPACEREFLECTIONVECTOR),
              m_device.GetTextureState(1, TS_TEXCOORDINDEX));
    EXPECT_EQ(static_cast<uint32_t>(TTF_COUNT2), m_device.GetTextureState(1, TS_TEXTURETRANSFORMFLAGS));
    EXPECT_EQ(static_cast<uint32_t>(TOP_ADD), m_device.GetTextureState(1, TS_COLOROP));

    // The texture transform turns about the texture's centre: at t = 2 the
    // rotation is a quarter turn (sawtooth 2 pi over 8), scale v is 1.5
    // (sine of amplitude 0.5, base 1, period 4, at its top), translation
    // (0.25, 1) (triangle of amplitude 1, period 2, at its peak... f = 0 -> 0).
    CMatrix transform;
    m_device.GetTransform(TRANSFORM_TEXTURE0 + 1, &transform);
    const CShaderStage* pGlow = pTextured->GetPass(0)->GetStage(1);
    const float fScaleV = pGlow->m_scaleV.Evaluate(fTime);
    const float fTranslateV = pGlow->m_translateV.Evaluate(fTime);
    EXPECT_NEAR(1.5f, fScaleV, 1e-5f);
    EXPECT_NEAR(0.0f, fTranslateV, 1e-5f);
    // The centre (0.5, 0.5) is scaled and turned about itself, then moved.
    const CVector3 vCentre = transform.TransformPoint(CVector3(0.5f, 0.5f, 0.0f));
    EXPECT_NEAR(0.75f, vCentre.x, 1e-5f);
    EXPECT_NEAR(0.5f + fTranslateV, vCentre.y, 1e-5f);
    // (1, 0.5) lies half a unit right of the centre; a quarter turn takes it
    // half a unit up (scale u is 1).
    const CVector3 vRight = transform.TransformPoint(CVector3(1.0f, 0.5f, 0.0f));
    EXPECT_NEAR(0.75f, vRight.x, 1e-5f);
    EXPECT_NEAR(1.0f, vRight.y, 1e-5f);
    pTextured->EndPass(0);
}

TEST_F(ShaderTest, AssignMakesADeepCopy)
{
    ASSERT_EQ(1,
              m_shaders.Load(TEST_SOURCE_DIR "/tests/graphics/fixtures/shaders/features.shd", &m_textures));
    CShader* pTextured = m_shaders.FindShader("textured");
    CShader copy(&m_device);
    copy.AddPass();
    copy.Assign(*pTextured);
    ASSERT_EQ(2, copy.GetPassCount());
    EXPECT_NE(pTextured->GetPass(0), copy.GetPass(0));
    EXPECT_NE(pTextured->GetPass(0)->GetStage(1), copy.GetPass(0)->GetStage(1));
    EXPECT_EQ(pTextured->GetPass(0)->GetStage(1)->m_pTexture, copy.GetPass(0)->GetStage(1)->m_pTexture);
    EXPECT_EQ(3, copy.GetPass(1)->GetStageCount());

    // Changing the copy leaves the original alone.
    copy.GetPass(0)->m_aDiffuse[0].SetConstant(0.2f);
    copy.GetPass(0)->GetStage(1)->m_rotation.SetConstant(5.0f);
    copy.GetPass(1)->AddStage();
    EXPECT_FLOAT_EQ(0.5f, pTextured->GetPass(0)->m_aDiffuse[0].Evaluate(0.0f));
    EXPECT_EQ(WAVE_SAWTOOTH, pTextured->GetPass(0)->GetStage(1)->m_rotation.m_nFunction);
    EXPECT_EQ(3, pTextured->GetPass(1)->GetStageCount());
    EXPECT_EQ(&m_device, copy.GetDevice());

    // The copy draws alike.
    m_device.ClearRecord();
    pTextured->BeginPass(1, 0.5f);
    pTextured->EndPass(1);
    const std::vector<std::string> original = m_device.GetCalls();
    m_device.ClearRecord();
    copy.BeginPass(1, 0.5f);
    copy.EndPass(1);
    EXPECT_EQ(original, m_device.GetCalls());
}

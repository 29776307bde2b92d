#pragma once
// A small world for the scene tests: a recording render device, a gfx
// handler with models written by the test (a box with the tags "b", "A" and
// "FirePipe", a pipe piece with two facing-out pipe tags, a plain ball), a
// shader handler, a log and the model manager with the tag kinds "Pipe" and
// "Fire" registered in that order.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/CLogFile.h"
#include "core/CStr.h"
#include "core/MathUtil.h"
#include "graphics/CGfxHandler.h"
#include "graphics/CRenderDeviceRecording.h"
#include "graphics/CShaderHandler.h"
#include "graphics/ModelFile.h"
#include "scene/C3DObject.h"
#include "scene/M3DOM.h"
#include "scene/M3DOMScripter.h"
#include "support/TestPaths.h"

namespace scenetest {

constexpr int kPipeCode = 1;
constexpr int kFireCode = 3;

inline SVertexPNT1 Vertex(float x, float y, float z)
{
    return SVertexPNT1{x, y, z, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};
}

// A tag matrix at a position whose z axis (the tag direction) is d (unit, not z itself).
inline CMatrix TagMatrix(const CVector3& p, const CVector3& d)
{
    CVector3 up = FloatAbs(d.z) > 0.9f ? CVector3(1.0f, 0.0f, 0.0f) : CVector3(0.0f, 0.0f, 1.0f);
    CVector3 x = up.Cross(d);
    x.Normalize();
    CVector3 y = d.Cross(x);
    CMatrix m = CMatrix::Identity();
    const CVector3 rows[4] = {x, y, d, p};
    for (int r = 0; r < 4; ++r) {
        m.m[r][0] = rows[r].x;
        m.m[r][1] = rows[r].y;
        m.m[r][2] = rows[r].z;
    }
    return m;
}

struct STag {
    const char* pszName;
    CVector3 vPosition;
    CVector3 vDirection;
};

// A closed tetrahedron-like box of two frames (frame 1 moved by 1 in x) with
// tags and a collision sphere of the radius about the origin.
inline CModelFileData MakeModel(const std::vector<STag>& aTags, float fRadius)
{
    CModelFileData data;
    const SVertexPNT1 frame[4] = {Vertex(-1, -1, -1), Vertex(1, -1, -1), Vertex(0, 1, -1), Vertex(0, 0, 1)};
    data.aIndices = {0, 2, 1, 0, 1, 3, 1, 2, 3, 2, 0, 3};
    data.nFrames = 2;
    data.nTriangles = 4;
    data.nVerticesPerFrame = 4;
    for (int f = 0; f < 2; ++f) {
        for (SVertexPNT1 v : frame) {
            v.x += static_cast<float>(f);
            data.aVertices.push_back(v);
        }
    }
    data.nTags = static_cast<uint32_t>(aTags.size());
    for (int f = 0; f < 2; ++f) {
        for (const STag& tag : aTags) data.aTagMatrices.push_back(TagMatrix(tag.vPosition, tag.vDirection));
    }
    for (const STag& tag : aTags) {
        CModelTagName name;
        name.Set(tag.pszName);
        data.aTagNames.push_back(name);
    }
    CModelSphere sphere;
    sphere.fRadius = fRadius;
    data.aSpheres.push_back(sphere);
    data.SetText("scene test model");
    return data;
}

inline std::string Section(const char* pszName, const char* pszFile)
{
    return std::string("[") + pszName + "]\r\nType = \"MORV3D_GFX_MODEL\"\r\nFile = \"" + pszFile + "\"\r\n";
}

class CSceneWorld {
public:
    explicit CSceneWorld(const char* pszName) : m_dir(pszName), m_cwd(m_dir.Path())
    {
        m_pDevice = std::make_unique<CRenderDeviceRecording>();
        EXPECT_EQ(1, m_pDevice->Create(nullptr, 640, 480, 32, 0, 0, 0, 256, 64, 64, nullptr, 0));
        std::string error;
        const CVector3 vX(1.0f, 0.0f, 0.0f);
        const CVector3 vZ(0.0f, 0.0f, 1.0f);
        EXPECT_EQ(1, WriteModelFile("box.ucm",
                                    MakeModel({{"b", CVector3(0, 0, 1), vZ},
                                               {"A", CVector3(0, 0, -1), vZ * -1.0f},
                                               {"FirePipe", CVector3(1, 0, 0), vX}},
                                              1.0f),
                                    &error))
            << error;
        EXPECT_EQ(1, WriteModelFile("pipe.ucm",
                                    MakeModel({{"Pipe_in", CVector3(-1, 0, 0), vX * -1.0f},
                                               {"Pipe_out", CVector3(1, 0, 0), vX}},
                                              1.0f),
                                    &error))
            << error;
        EXPECT_EQ(1, WriteModelFile("ball.ucm", MakeModel({}, 0.5f), &error)) << error;
        testsupport::WriteFileBytes(
            "gfx.vsc", std::string("# MORV Software Value Script\r\n") + Section("MDL_BOX", "box.ucm") +
                           Section("MDL_PIPE", "pipe.ucm") + Section("MDL_BALL", "ball.ucm"));
        m_gfx.Init(m_pDevice.get());
        EXPECT_EQ(1, m_gfx.Load("gfx.vsc"));
        m_shaders.SetDevice(m_pDevice.get());
        const char kShaders[] = "shader_plain {\r\npass {\r\n}\r\n}\r\n";
        m_shaders.LoadFromText(kShaders, sizeof(kShaders) - 1, nullptr);
        m_log.Open("scene.log");
        m_pDom = std::make_unique<M3DOM>(&m_log, m_pDevice.get(), &m_gfx, &m_shaders);
        m_pDom->AddTagKind("Pipe", kPipeCode, 0);
        m_pDom->AddTagKind("Fire", kFireCode, 0);
        m_pDom->SetSharedValues(&m_dTimeStep, &m_dClock);
        m_pDevice->ClearRecord();
    }

    ~CSceneWorld()
    {
        m_pDom.reset();
        m_log.Close();
    }

    M3DOM* Dom() const { return m_pDom.get(); }
    M3DOMScene* Scene() const { return m_pDom->GetScene(); }
    M3DOMScripter* Scripter() const { return m_pDom->GetScripter(); }
    CRenderDeviceRecording* Device() const { return m_pDevice.get(); }

    // Reads text (CR LF lines) under a parent in a mode; answers the blocks read.
    int Read(const std::string& text, M3DOMNode* pParent = nullptr, int nMode = M3DOMScripter::kModeAdd)
    {
        return Scripter()->AddMOsFromText(pParent, text.c_str(), static_cast<int>(text.size()), nMode);
    }

    std::string Write(const M3DOMNode* pNode) const
    {
        CStr text;
        Scripter()->WriteMOs(pNode, &text, 0);
        return text.GetText();
    }

    // Every line written to the log so far, with LF line ends.
    std::string LogText() const
    {
        std::string text = testsupport::ReadFileBytes(m_dir.File("scene.log"));
        std::string out;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
            out += text[i];
        }
        return out;
    }

    double m_dTimeStep = 0.01;
    double m_dClock = 0.0;

private:
    testsupport::CScratchDir m_dir;
    testsupport::CWorkingDir m_cwd;
    std::unique_ptr<CRenderDeviceRecording> m_pDevice;
    CGfxHandler m_gfx;
    CShaderHandler m_shaders;
    CLogFile m_log;
    std::unique_ptr<M3DOM> m_pDom;
};

// Text with LF line ends turned into CR LF.
inline std::string Crlf(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

} // namespace scenetest

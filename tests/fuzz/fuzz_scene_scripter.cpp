// Fuzz target of the scene scripter: the input is scene text (the first byte
// chooses add or modify mode), read into a scene whose gfx handler knows a
// model with pipe tags; the tree is then written, read back in modify mode,
// refreshed, connected and drawn on the recording device; last a linked child
// is deleted and the links left are followed.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

#include "core/CStr.h"
#include "graphics/CGfxHandler.h"
#include "graphics/CRenderDeviceRecording.h"
#include "graphics/CShaderHandler.h"
#include "graphics/ModelFile.h"
#include "scene/C3DObject.h"
#include "scene/M3DOM.h"
#include "scene/M3DOMNode.h"
#include "scene/M3DOMScene.h"
#include "scene/M3DOMScripter.h"

namespace {

constexpr int kMaxConnectedNodes = 1000;

// The folder of the model files, removed when the process ends.
struct SScratch {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("fuzz_scene_scripter_" + std::to_string(::getpid()));
    ~SScratch()
    {
        std::error_code error;
        std::filesystem::remove_all(dir, error);
    }
};

// A small model with two pipe tags pointing out along x, written once.
std::string WriteModelOnce()
{
    static std::string s_script;
    static SScratch s_scratch;
    if (!s_script.empty()) return s_script;
    const std::filesystem::path& dir = s_scratch.dir;
    std::filesystem::create_directories(dir);
    CModelFileData data;
    const SVertexPNT1 frame[4] = {{-1, -1, -1, 0, 0, 1, 0, 0},
                                  {1, -1, -1, 0, 0, 1, 0, 0},
                                  {0, 1, -1, 0, 0, 1, 0, 0},
                                  {0, 0, 1, 0, 0, 1, 0, 0}};
    data.aIndices = {0, 2, 1, 0, 1, 3, 1, 2, 3, 2, 0, 3};
    data.nFrames = 1;
    data.nTriangles = 4;
    data.nVerticesPerFrame = 4;
    data.aVertices.assign(frame, frame + 4);
    data.nTags = 2;
    const char* apszNames[2] = {"Pipe_in", "Pipe_out"};
    for (int i = 0; i < 2; ++i) {
        CMatrix m = CMatrix::Identity();
        const float s = i ? 1.0f : -1.0f;
        // z axis along +-x, position +-1 on x.
        m.m[0][0] = 0;
        m.m[0][2] = -s;
        m.m[2][0] = s;
        m.m[2][2] = 0;
        m.m[3][0] = s;
        data.aTagMatrices.push_back(m);
        CModelTagName name;
        name.Set(apszNames[i]);
        data.aTagNames.push_back(name);
    }
    CModelSphere sphere;
    sphere.fRadius = 1.0f;
    data.aSpheres.push_back(sphere);
    const std::string model = (dir / "pipe.ucm").string();
    WriteModelFile(model.c_str(), data, nullptr);
    s_script = (dir / "gfx.vsc").string();
    std::ofstream(s_script, std::ios::binary)
        << "[MDL_PIPE]\r\nType = \"MORV3D_GFX_MODEL\"\r\nFile = \"" << model << "\"\r\n";
    return s_script;
}

// Links every child of the parent to the one before it (node link and first
// tag's attachment), deletes the first child and follows every link left: a
// pointer at the deleted node is a use after free under the sanitizers.
void DeleteALinkedChild(M3DOMNode* pParent)
{
    M3DOMNode* pPrevious = nullptr;
    for (M3DOMNode* pChild : *pParent) {
        pChild->m_pLinkedNode = pPrevious;
        C3DObject* pObject = pChild->GetObjectAt(0);
        if (C3DObjectTag* pTag = pObject ? pObject->GetTag(0) : nullptr) pTag->pAttached = pPrevious;
        pPrevious = pChild;
    }
    if (pParent->GetChildCount() == 0) return;
    pParent->RemoveChild(pParent->GetChild(0), 1);
    size_t nLength = 0;
    for (M3DOMNode* pChild : *pParent) {
        if (pChild->m_pLinkedNode) nLength += std::strlen(pChild->m_pLinkedNode->GetName());
        C3DObject* pObject = pChild->GetObjectAt(0);
        C3DObjectTag* pTag = pObject ? pObject->GetTag(0) : nullptr;
        if (pTag && pTag->pAttached) nLength += std::strlen(pTag->pAttached->GetName());
    }
    (void)nLength;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    static CRenderDeviceRecording* s_pDevice = nullptr;
    static CGfxHandler* s_pGfx = nullptr;
    static CShaderHandler* s_pShaders = nullptr;
    if (!s_pDevice) {
        s_pDevice = new CRenderDeviceRecording();
        s_pDevice->Create(nullptr, 640, 480, 32, 0, 0, 0, 256, 64, 64, nullptr, 0);
        s_pGfx = new CGfxHandler();
        s_pGfx->Init(s_pDevice);
        s_pGfx->Load(WriteModelOnce().c_str());
        s_pShaders = new CShaderHandler();
        s_pShaders->SetDevice(s_pDevice);
        const char kShaders[] = "shader_plain {\r\npass {\r\n}\r\n}\r\n";
        s_pShaders->LoadFromText(kShaders, sizeof(kShaders) - 1, nullptr);
    }
    double dTimeStep = 0.01;
    double dClock = 0.0;
    M3DOM dom(nullptr, s_pDevice, s_pGfx, s_pShaders);
    dom.AddTagKind("Pipe", 1, 0);
    dom.AddTagKind("Rope", 253, 1);
    dom.SetSharedValues(&dTimeStep, &dClock);
    M3DOMScene* pScene = dom.GetScene();
    M3DOMNode* pParent = pScene->CreateNode("parent");
    pScene->GetRoot()->AddChild(pParent);

    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    const int nMode = (data[0] & 1) ? M3DOMScripter::kModeAdd : M3DOMScripter::kModeModify;
    M3DOMScripter* pScripter = dom.GetScripter();
    pScripter->AddMOsFromText((data[0] & 2) ? pParent : nullptr, text.data(), static_cast<int>(text.size()),
                              nMode);

    CStr written;
    pScripter->WriteMOs(pScene->GetRoot(), &written, 0);
    pScripter->AddMOsFromText(pParent, written.GetText(), written.GetLength(), M3DOMScripter::kModeModify);
    pScene->Update();
    // Connecting costs the square of the tree's size: only for trees a level may hold.
    if (pParent->CountDescendants() <= kMaxConnectedNodes) M3DOMNode::ConnectTouchingTags(pParent, pParent);
    pParent->DisconnectBks3Links();
    pScene->Draw(0.0f);
    s_pDevice->ClearRecord();
    DeleteALinkedChild(pParent);
    pScene->Clear();
    return 0;
}

#pragma once
// The shipped element scene loaded as the game loads it: a scratch folder
// linked to the run folder's scripts, models and textures, a recording render
// device, the gfx and shader handlers, the model manager with the game's tag
// kinds, and "scripts/elements/elements.fsc" read through the scene scripter.
// The element library's tests read the templates from its template scene.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/CLogFile.h"
#include "core/GameKeys.h"
#include "graphics/CGfxHandler.h"
#include "graphics/CRenderDevice.h"
#include "graphics/CRenderDeviceRecording.h"
#include "graphics/CShaderHandler.h"
#include "scene/M3DOM.h"
#include "scene/M3DOMNode.h"
#include "scene/M3DOMScene.h"
#include "scene/M3DOMScripter.h"
#include "support/TestPaths.h"

namespace elementlibrary {

constexpr const char* kElementsFile = "scripts/elements/elements.fsc";

// The tag kinds in the order the game registers them: a tag belongs to the
// first kind whose name it contains.
struct STagKindSpec {
    const char* pszName;
    int nCode;
};
constexpr STagKindSpec kGameTagKinds[] = {{"Pipe", 1},   {"Gear", 5},    {"Mechanic", 10}, {"Magnetic", 11},
                                          {"Fire", 253}, {"Power", 254}, {"Rope", 253},    {"Wheel", 255},
                                          {"Light", 2},  {"Heat", 3},    {"Wind", 4},      {"Force", 12}};

// Links the run folder's scripts and generated data into a scratch folder
// and makes it the working folder.
class CRunFolder {
public:
    explicit CRunFolder(const std::string& name) : m_dir(name), m_cwd(m_dir.Path())
    {
        namespace fs = std::filesystem;
        const fs::path run(testsupport::RunDir());
        fs::create_directory_symlink(run / "scripts", m_dir.Path() / "scripts");
        fs::create_directories(m_dir.Path() / "data");
        for (const char* pszFolder : {"models", "textures"})
            fs::create_directory_symlink(run / "data" / pszFolder, m_dir.Path() / "data" / pszFolder);
    }
    std::string File(const std::string& relative) const { return m_dir.File(relative); }

private:
    testsupport::CScratchDir m_dir;
    testsupport::CWorkingDir m_cwd;
};

// The model manager with the element scene on a given device.
class CElementScene {
public:
    // Loads gfx, shaders and the element scene; Loaded() tells whether all went well.
    explicit CElementScene(CRenderDevice* pDevice)
    {
        m_log.Open("elements.log");
        m_gfx.Init(pDevice);
        int bOk = m_gfx.Load("scripts/gfx/gfx.vsc") != 0;
        m_shaders.SetDevice(pDevice);
        bOk = m_shaders.Load("scripts/shaders/shaders.shd", &m_gfx) != 0 && bOk;
        m_pManager = std::make_unique<M3DOM>(&m_log, pDevice, &m_gfx, &m_shaders);
        m_pManager->SetSharedValues(&m_dTimeStep, &m_dClock);
        for (const STagKindSpec& kind : kGameTagKinds) m_pManager->AddTagKind(kind.pszName, kind.nCode, 0);
        bOk = m_pManager->GetScripter()->LoadMOs(nullptr, kElementsFile, kScriptKey,
                                                 static_cast<int>(sizeof(kScriptKey) - 1)) != 0 &&
              bOk;
        m_bLoaded = bOk;
    }
    ~CElementScene()
    {
        m_pManager.reset();
        m_shaders.Clear();
        m_gfx.Clear();
        m_log.Close();
    }

    int Loaded() const { return m_bLoaded; }
    M3DOM* Manager() const { return m_pManager.get(); }
    M3DOMScene* Templates() const { return m_pManager->GetTemplateScene(); }
    CGfxHandler* Gfx() { return &m_gfx; }

    // Every element template (a node with BKS 1 that is no part of another element).
    void ForEachTemplate(const std::function<void(M3DOMNode*)>& visit) const
    {
        Visit(Templates()->GetRoot(), visit);
    }

    // Every node of an element, the element first, each before its children.
    static void ForEachNode(M3DOMNode* pElement, const std::function<void(M3DOMNode*)>& visit)
    {
        std::vector<M3DOMNode*> stack = {pElement};
        while (!stack.empty()) {
            M3DOMNode* pNode = stack.back();
            stack.pop_back();
            for (int i = 0; i < pNode->GetChildCount(); ++i) stack.push_back(pNode->GetChild(i));
            visit(pNode);
        }
    }

    // The first element template with a kind code, or null.
    M3DOMNode* FindByCode(int nCode) const
    {
        M3DOMNode* pFound = nullptr;
        ForEachTemplate([&](M3DOMNode* pNode) {
            if (!pFound && pNode->m_nID == nCode) pFound = pNode;
        });
        return pFound;
    }

private:
    static void Visit(M3DOMNode* pNode, const std::function<void(M3DOMNode*)>& visit)
    {
        for (int i = 0; i < pNode->GetChildCount(); ++i) {
            M3DOMNode* pChild = pNode->GetChild(i);
            if (pChild->m_nBks == 1)
                visit(pChild);
            else
                Visit(pChild, visit);
        }
    }

    CLogFile m_log;
    CGfxHandler m_gfx;
    CShaderHandler m_shaders;
    std::unique_ptr<M3DOM> m_pManager;
    double m_dTimeStep = 0.0;
    double m_dClock = 0.0;
    int m_bLoaded = 0;
};

// The element scene on a recording render device in its own run folder, for
// the suites that need no pixels (made once per suite: loading is slow).
class CRecordedLibrary {
public:
    explicit CRecordedLibrary(const std::string& name) : m_folder(name)
    {
        m_device.Create(nullptr, 640, 480, 32, 0, 0, 0, 256, 64, 64, nullptr, 0);
        m_pScene = std::make_unique<CElementScene>(&m_device);
    }
    ~CRecordedLibrary() { m_pScene.reset(); }

    CElementScene* Scene() const { return m_pScene.get(); }
    const CRunFolder& Folder() const { return m_folder; }

private:
    CRunFolder m_folder;
    CRenderDeviceRecording m_device;
    std::unique_ptr<CElementScene> m_pScene;
};

} // namespace elementlibrary

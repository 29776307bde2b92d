#include "CElementStudio.h"

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/GameKeys.h"
#include "graphics/CModel.h"
#include "graphics/CRenderDeviceGL.h"
#include "graphics/CRenderDeviceRecording.h"
#include "platform/CViewportSDL.h"
#include "scene/C3DObject.h"
#include "scene/C3DObjectList.h"
#include "scene/M3DOM.h"
#include "scene/M3DOMNode.h"
#include "scene/M3DOMScene.h"
#include "scene/M3DOMScripter.h"

namespace {

constexpr const char* kElementsFile = "scripts/elements/elements.fsc";
constexpr float kFieldOfView = 0.5235988f; // 30 degrees: little perspective
constexpr float kMargin = 1.2f;            // the element fills 1 / 1.2 of the picture
constexpr float kSmallestHalfSize = 0.12f; // tiny parts are not blown up beyond this
constexpr float kShadowRoom = 0.06f;       // board units of shadow kept in the picture
constexpr uint32_t kClearColour = 0xFF6E7E8Cu;
constexpr uint32_t kShadowShade = 0x5A000000u;
// The shared vertex buffers as large as the game makes them by default:
// models drawn between two frames are blended through the PNT1 buffer.
constexpr int kPNT1Count = 8192;
constexpr int kPCT2Count = 2048;
constexpr int kPRC2T1Count = 8192;

// The tag kinds in the order the game registers them.
struct STagKindSpec {
    const char* pszName;
    int nCode;
};
constexpr STagKindSpec kTagKinds[] = {{"Pipe", 1},   {"Gear", 5},    {"Mechanic", 10}, {"Magnetic", 11},
                                      {"Fire", 253}, {"Power", 254}, {"Rope", 253},    {"Wheel", 255},
                                      {"Light", 2},  {"Heat", 3},    {"Wind", 4},      {"Force", 12}};

// The game board covered with paper behind the stage, its face as far behind
// the board plane as the game's background (z = 0.55), so that shadows fall
// on it as they do in the game. The board is not scaled: the devices light
// scaled models with unnormalised normals.
constexpr char kBackdrop[] = "studio_backdrop\r\n{\r\n\tPOS 0, 0, -0.05\r\n"
                             "\t3DO studio_backdrop_paper\r\n\t{\r\n\t\tMODEL MODEL_GAME_BOARD\r\n"
                             "\t\tSHADER paper\r\n\t\tNO_SHADOW\r\n\t}\r\n}\r\n";

// Mesa unloads its driver when the display closes and leaves blocks the leak
// checker cannot read; every library loaded so far stays until exit.
int PinLibrary(struct dl_phdr_info* pInfo, size_t, void*)
{
    if (pInfo->dlpi_name && *pInfo->dlpi_name)
        dlopen(pInfo->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    return 0;
}

template <typename F> void VisitSubtree(M3DOMNode* pNode, F&& visit)
{
    visit(pNode);
    for (int i = 0; i < pNode->GetChildCount(); ++i) VisitSubtree(pNode->GetChild(i), visit);
}

void CollectTemplates(M3DOMNode* pNode, const std::string& category,
                      std::vector<CElementStudio::SEntry>* pList)
{
    for (int i = 0; i < pNode->GetChildCount(); ++i) {
        M3DOMNode* pChild = pNode->GetChild(i);
        if (pChild->m_nBks == 1)
            pList->push_back({pChild, category});
        else
            CollectTemplates(pChild, pChild->m_nBks == 2 ? pChild->GetName() : category, pList);
    }
}

} // namespace

CElementStudio::CElementStudio() = default;

CElementStudio::~CElementStudio()
{
    m_pManager.reset();
    m_shaders.Clear();
    m_gfx.Clear();
    if (m_pDeviceGL) dl_iterate_phdr(PinLibrary, nullptr);
    m_pDeviceGL.reset();
    m_pViewport.reset();
    m_pRecording.reset();
}

int CElementStudio::Open(int bUseGL, int nPictureSize, std::string* pError)
{
    m_nSize = nPictureSize;
    if (bUseGL) {
        // Mesa's software renderer without worker threads or a disk cache.
        setenv("LP_NUM_THREADS", "0", 0);
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
        m_pViewport = std::make_unique<CViewportSDL>();
        m_pDeviceGL = std::make_unique<CRenderDeviceGL>();
        if (!m_pViewport->Create(nullptr, m_nSize, m_nSize, 0) ||
            !m_pDeviceGL->Create(m_pViewport.get(), m_nSize, m_nSize, 32, 0, 0, 0, kPNT1Count, kPCT2Count,
                                 kPRC2T1Count, nullptr, 0)) {
            *pError = "no OpenGL window could be opened";
            return 0;
        }
        dl_iterate_phdr(PinLibrary, nullptr);
        m_pDevice = m_pDeviceGL.get();
    } else {
        m_pRecording = std::make_unique<CRenderDeviceRecording>();
        m_pRecording->Create(nullptr, m_nSize, m_nSize, 32, 0, 0, 0, 256, 64, 64, nullptr, 0);
        m_pDevice = m_pRecording.get();
    }
    m_gfx.Init(m_pDevice);
    m_shaders.SetDevice(m_pDevice);
    if (!m_gfx.Load("scripts/gfx/gfx.vsc") || !m_shaders.Load("scripts/shaders/shaders.shd", &m_gfx)) {
        *pError = "the gfx or shader script could not be loaded";
        return 0;
    }
    m_pManager = std::make_unique<M3DOM>(nullptr, m_pDevice, &m_gfx, &m_shaders);
    m_pManager->SetSharedValues(&m_dTimeStep, &m_dClock);
    for (const STagKindSpec& kind : kTagKinds) m_pManager->AddTagKind(kind.pszName, kind.nCode, 0);
    if (!m_pManager->GetScripter()->LoadMOs(nullptr, kElementsFile, kScriptKey,
                                            static_cast<int>(sizeof(kScriptKey) - 1))) {
        *pError = std::string("the element script ") + kElementsFile + " could not be loaded";
        return 0;
    }
    // The live scene holds the game's frame; the stage starts empty.
    m_pManager->GetScene()->Clear();
    SetUpStage();
    return 1;
}

void CElementStudio::SetUpStage()
{
    m_pManager->GetScripter()->AddMOsFromText(nullptr, kBackdrop, static_cast<int>(sizeof(kBackdrop) - 1),
                                              M3DOMScripter::kModeAdd);
    m_pBackdrop = m_pManager->GetScene()->FindByName("studio_backdrop");
    m_camera = CCamera(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.1f, 100.0f, 0.0f, kFieldOfView, 1.0f, 0);
}

std::vector<CElementStudio::SEntry> CElementStudio::ListTemplates() const
{
    std::vector<SEntry> list;
    CollectTemplates(m_pManager->GetTemplateScene()->GetRoot(), std::string(), &list);
    return list;
}

void CElementStudio::FrameElement(M3DOMNode* pElement)
{
    CVector3 vMin(1e9f, 1e9f, 1e9f), vMax(-1e9f, -1e9f, -1e9f);
    auto include = [&](const CVector3& p) {
        for (int k = 0; k < 3; ++k) {
            vMin.At(k) = std::min(vMin.At(k), p.At(k));
            vMax.At(k) = std::max(vMax.At(k), p.At(k));
        }
    };
    VisitSubtree(pElement, [&](M3DOMNode* pNode) {
        for (int i = 0; i < pNode->GetObjectCount(); ++i) {
            const C3DObject* pObject = pNode->GetObjectAt(i);
            CVector3 a, b;
            if (!pObject->m_bVisible || !pObject->GetModel() ||
                !pObject->GetModel()->GetBoundingBox(&a, &b, 0))
                continue;
            for (int c = 0; c < 8; ++c)
                include(pObject->GetWorldMatrix().TransformPoint(
                    CVector3(c & 1 ? b.x : a.x, c & 2 ? b.y : a.y, c & 4 ? b.z : a.z)));
        }
    });
    if (vMin.x > vMax.x) vMin = vMax = CVector3();
    // Room for a little of the shadow, which falls to the lower right.
    vMax.x += kShadowRoom;
    vMin.y -= kShadowRoom;
    const CVector3 vCentre = (vMin + vMax) * 0.5f;
    const float fHalf = std::max(kSmallestHalfSize, 0.5f * std::max(vMax.x - vMin.x, vMax.y - vMin.y));
    // Measured from the element's nearest face, so that deep elements fit too.
    const float fDistance = fHalf * kMargin / std::tan(0.5f * kFieldOfView);
    m_camera.SetPosition(CVector3(vCentre.x, vCentre.y, vMin.z - fDistance));
    m_camera.SetTarget(CVector3(vCentre.x, vCentre.y, 0.0f));
}

void CElementStudio::DarkenShadows()
{
    m_pDevice->SetRenderState(RS_STENCILENABLE, 1);
    m_pDevice->SetRenderState(RS_ZENABLE, DEPTH_OFF);
    m_pDevice->SetRenderState(RS_ALPHABLENDENABLE, 1);
    m_pDevice->SetRenderState(RS_SRCBLEND, BLEND_SRCALPHA);
    m_pDevice->SetRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);
    m_pDevice->SetTextureState(0, TS_ALPHAARG1, TA_TEXTURE);
    m_pDevice->SetTextureState(0, TS_ALPHAARG2, TA_DIFFUSE);
    m_pDevice->SetTextureState(0, TS_ALPHAOP, TOP_MODULATE);
    m_pDevice->SetRenderState(RS_STENCILREF, 1);
    m_pDevice->SetRenderState(RS_STENCILFUNC, CMP_LESSEQUAL);
    m_pDevice->SetRenderState(RS_STENCILPASS, STENCILOP_KEEP);
    const float fSize = static_cast<float>(m_nSize);
    m_pDevice->DrawRect(CVector3(0.0f, 0.0f, 0.5f), fSize, fSize, kShadowShade, 0.0f, 0.0f, 1.0f, 1.0f);
    m_pDevice->SetRenderState(RS_STENCILENABLE, 0);
    m_pDevice->SetRenderState(RS_ZENABLE, DEPTH_ON);
    m_pDevice->SetRenderState(RS_ALPHABLENDENABLE, 0);
}

int CElementStudio::Draw(const M3DOMNode* pTemplate, std::vector<uint32_t>* pPixels)
{
    pPixels->clear();
    M3DOMScene* pScene = m_pManager->GetScene();
    M3DOMNode* pClone = m_pManager->CloneTree(pTemplate, pScene);
    pScene->Reparent(pClone, pScene->GetRoot());
    pScene->Refresh(nullptr);
    FrameElement(pClone);

    CRenderLight light = {};
    light.nType = LIGHT_DIRECTIONAL;
    light.Diffuse = {1.0f, 0.97f, 0.9f, 1.0f};
    light.Ambient = {0.42f, 0.42f, 0.45f, 1.0f};
    light.Direction = CVector3(0.4f, -0.5f, 1.0f);
    light.Direction.Normalize();
    m_pDevice->BeginScene();
    m_pDevice->Clear(7, kClearColour, 1.0f, 0);
    m_camera.Apply(m_pDevice);
    m_pDevice->SetLight(0, &light);
    m_pDevice->LightEnable(0, 1);
    pScene->Draw(0.0f);
    const int nDrawn = pScene->GetObjectList()->GetDrawCount() - (m_pBackdrop ? 1 : 0);
    DarkenShadows();
    if (m_pDeviceGL) m_pDeviceGL->ReadPixels(0, 0, m_nSize, m_nSize, *pPixels);
    m_pDevice->EndScene();

    pScene->GetRoot()->RemoveChild(pClone, 1);
    return std::max(0, nDrawn);
}

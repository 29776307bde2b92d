#pragma once
// A headless world for the level: recording render device, gfx handler with
// two models written here, the model manager with the game's tag kinds, the
// element templates and the game board's nodes ("mo_game" > "level" >
// "level_elements" and "level_bar", and the "selection" group), a real
// physics world, a silent sound device, and fakes of the game logic (host)
// and of its connection list. Free of the test framework, so that the fuzz
// target and the benchmark build the same world as the tests.
//
// Models: "MDL_ALL" carries one tag of every kind the level's rules look at
// plus the named tags of the per-kind rules; "MDL_BALL" has none.
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/CLogFile.h"
#include "core/MathUtil.h"
#include "core/SafeFileWrite.h"
#include "core/WholeFileRead.h"
#include "graphics/CGfxHandler.h"
#include "graphics/CRenderDeviceRecording.h"
#include "graphics/CShaderHandler.h"
#include "graphics/ModelFile.h"
#include "platform/CSoundDeviceNull.h"
#include "platform/CSoundHandler.h"
#include "scene/C3DObject.h"
#include "scene/CParticleSystemEntry.h"
#include "scene/CPhysWorld.h"
#include "scene/M3DOM.h"
#include "scene/M3DOMNode.h"
#include "scene/M3DOMScene.h"
#include "scene/M3DOMScripter.h"
#include "simulation/CTIMLevel.h"
#include "simulation/CWorldChunk.h"
#include "simulation/ILevelConnections.h"
#include "simulation/ILevelHost.h"

namespace leveltest {

// --- Fakes ---------------------------------------------------------------------

// The connection list as the level sees it: records kept in order.
class CFakeConnections : public ILevelConnections {
public:
    struct SConnection {
        C3DObjectTag* pA = nullptr;
        C3DObjectTag* pB = nullptr;
        std::string shader;
        int bPlayerMade = 0;
    };

    void* AddConnection(C3DObjectTag* pTagA, C3DObjectTag* pTagB, const char* pszShader) override
    {
        auto p = std::make_unique<SConnection>();
        p->pA = pTagA;
        p->pB = pTagB;
        p->shader = pszShader ? pszShader : "";
        m_list.push_back(std::move(p));
        return m_list.back().get();
    }
    void SetPlayerMade(void* pConnection, int bPlayerMade) override
    {
        if (SConnection* p = Find(pConnection)) p->bPlayerMade = bPlayerMade;
    }
    int IsPlayerMade(const void* pConnection) const override
    {
        const SConnection* p = Find(pConnection);
        return p ? p->bPlayerMade : 0;
    }
    C3DObjectTag* GetFirstTag(const void* pConnection) const override
    {
        const SConnection* p = Find(pConnection);
        return p ? p->pA : nullptr;
    }
    void RemoveConnection(void* pConnection) override
    {
        m_list.erase(
            std::remove_if(m_list.begin(), m_list.end(),
                           [&](const std::unique_ptr<SConnection>& p) { return p.get() == pConnection; }),
            m_list.end());
        ++m_nRemoved;
    }
    void Update(int) override { ++m_nUpdates; }
    void Step(float, int) override { ++m_nSteps; }

    // A connection made the way the editor makes one: tags linked, both
    // pointing at the new record.
    SConnection* Connect(C3DObjectTag* pA, C3DObjectTag* pB, const char* pszShader, int bPlayerMade)
    {
        C3DObject::LinkTags(pA, pB);
        void* p = AddConnection(pA, pB, pszShader);
        SetPlayerMade(p, bPlayerMade);
        pA->pConnection = p;
        pB->pConnection = p;
        return static_cast<SConnection*>(p);
    }

    int GetCount() const { return static_cast<int>(m_list.size()); }
    SConnection* Get(int i) const { return m_list[static_cast<size_t>(i)].get(); }
    SConnection* Find(const void* p) const
    {
        for (const auto& pConnection : m_list) {
            if (pConnection.get() == p) return pConnection.get();
        }
        return nullptr;
    }

    int m_nUpdates = 0;
    int m_nSteps = 0;
    int m_nRemoved = 0;

private:
    std::vector<std::unique_ptr<SConnection>> m_list;
};

// A cloth flag of the fake effect list (only its address matters).
struct SFakeCloth {
    int nValue = 0;
};

// The game logic as the level sees it.
class CFakeHost : public ILevelHost {
public:
    CFakeHost()
    {
        m_sounds.Init(&m_soundDevice);
        m_strings["saved"] = "Gespeichert.";
        m_strings["lab_saved"] = "Das Labor ist gespeichert.";
        m_strings["new_experiment"] = "Neues Experiment";
    }

    int IsGameMode() const override { return m_bGameMode; }
    const char* LookupString(const char* pszKey) override
    {
        auto it = m_strings.find(pszKey ? pszKey : "");
        return it == m_strings.end() ? pszKey : it->second.c_str();
    }
    void PushMessage(const char* pszText) override { m_messages.push_back(pszText ? pszText : ""); }
    void PushNotice(const char* pszKey) override
    {
        m_notices.push_back(pszKey ? pszKey : "");
        PushMessage(LookupString(pszKey));
    }
    void PlaySound(const char* pszName) override { m_playedSounds.push_back(pszName ? pszName : ""); }
    void StopAllSounds() override
    {
        m_sounds.StopAll(0);
        ++m_nSoundStops;
    }
    void SkipFrameTime() override { ++m_nFrameTimeSkips; }
    void OnLevelDone() override { ++m_nLevelDone; }

    CWorldChunk* GetCurrentChunk() override { return m_pCurrent; }
    void SetCurrentChunk(CWorldChunk* pChunk) override { m_pCurrent = pChunk; }
    CWorldChunk* AddChunk(const char* pszName) override
    {
        m_chunks.push_back(std::make_unique<CWorldChunk>(nullptr, m_bWideLab));
        m_chunks.back()->SetName(pszName);
        m_pCurrent = m_chunks.back().get();
        return m_pCurrent;
    }
    int WriteLabFile() override
    {
        ++m_nLabWrites;
        return m_nWriteResult;
    }

    M3DOMNode* GetSelection() override { return m_pSelection; }
    M3DOMNode* GetSelectionSource() override { return m_pSelectionSource; }
    void ForgetElementReferences() override { ++m_nReferenceResets; }

    void SetPlacedPartsCount(int nCount) override { m_nPlacedParts = nCount; }
    void RecordLoadTime() override { ++m_nLoadTimes; }
    void ResetExperimentCounter() override { ++m_nExperimentResets; }

    M3DOM* GetModelManager() override { return m_pDom; }
    ILevelConnections* GetConnections() override { return m_pConnections; }
    void RemoveEffect(void* pEffect) override
    {
        for (auto it = m_effects.begin(); it != m_effects.end(); ++it) {
            if (it->get() == pEffect) {
                m_effects.erase(it);
                return;
            }
        }
    }
    CShader* GetFuseShader() override { return nullptr; }

    // Goals and solving.
    int IsLevelMode() const override { return m_bLevelPlay; }
    int IsCertificateShown() const override { return m_bCertificate; }
    int IsLevelDoneShown() const override { return m_nLevelDone > 0; }
    void PrepareLevelDone(int bOwnSolution, int nPraise) override
    {
        m_nPreparedOwn = bOwnSolution;
        m_nPraise = nPraise;
        ++m_nLevelDonePrepared;
    }
    void AddScore(int nPoints) override { m_nScore += nPoints; }
    int PlayResultComment(int nRating) override
    {
        m_comments.push_back(nRating);
        return -1;
    }
    void MarkExperimentPassed() override { ++m_nPassed; }

    // Element behaviour: switching flips the state and is recorded.
    void ToggleElement(M3DOMNode* pElement) override
    {
        pElement->m_fValF = pElement->m_fValF != 0.0f ? 0.0f : 1.0f;
        m_toggled.push_back(pElement);
    }
    CSoundHandler* GetSoundEffects() override { return m_pSoundEffects; }

    // A cloth in the fake effect list.
    SFakeCloth* AddCloth()
    {
        m_effects.push_back(std::make_unique<SFakeCloth>());
        return m_effects.back().get();
    }

    M3DOM* m_pDom = nullptr;
    ILevelConnections* m_pConnections = nullptr;
    M3DOMNode* m_pSelection = nullptr;
    M3DOMNode* m_pSelectionSource = nullptr;
    CWorldChunk* m_pCurrent = nullptr;
    std::vector<std::unique_ptr<CWorldChunk>> m_chunks;
    std::vector<std::unique_ptr<SFakeCloth>> m_effects;
    std::map<std::string, std::string> m_strings;
    std::vector<std::string> m_messages;
    std::vector<std::string> m_notices;
    std::vector<std::string> m_playedSounds;
    int m_bGameMode = 0;
    int m_bWideLab = 0;
    int m_nWriteResult = 1;
    int m_nLabWrites = 0;
    int m_nSoundStops = 0;
    int m_nFrameTimeSkips = 0;
    int m_nLevelDone = 0;
    int m_nReferenceResets = 0;
    int m_nPlacedParts = -1;
    int m_nLoadTimes = 0;
    int m_nExperimentResets = 0;
    int m_bLevelPlay = 0;
    int m_bCertificate = 0;
    int m_nPreparedOwn = -1;
    int m_nPraise = -1;
    int m_nLevelDonePrepared = 0;
    int m_nScore = 0;
    std::vector<int> m_comments;
    int m_nPassed = 0;
    std::vector<M3DOMNode*> m_toggled;
    CSoundHandler* m_pSoundEffects = nullptr;

private:
    CSoundDeviceNull m_soundDevice;
    CSoundHandler m_sounds;
};

// --- Models ---------------------------------------------------------------------

struct STag {
    const char* pszName;
    CVector3 vPosition;
    CVector3 vDirection;
};

// A tag matrix at a position whose z axis is the unit direction d.
inline CMatrix TagMatrix(const CVector3& p, const CVector3& d)
{
    const CVector3 up = FloatAbs(d.z) > 0.9f ? CVector3(1.0f, 0.0f, 0.0f) : CVector3(0.0f, 0.0f, 1.0f);
    CVector3 x = up.Cross(d);
    x.Normalize();
    const CVector3 y = d.Cross(x);
    CMatrix m = CMatrix::Identity();
    const CVector3 rows[4] = {x, y, d, p};
    for (int r = 0; r < 4; ++r) {
        m.m[r][0] = rows[r].x;
        m.m[r][1] = rows[r].y;
        m.m[r][2] = rows[r].z;
    }
    return m;
}

// The tags of a model, each at its position with its direction.
inline void AddTags(CModelFileData* pData, const std::vector<STag>& aTags)
{
    pData->nTags = static_cast<uint32_t>(aTags.size());
    for (const STag& tag : aTags) {
        pData->aTagMatrices.push_back(TagMatrix(tag.vPosition, tag.vDirection));
        CModelTagName name;
        name.Set(tag.pszName);
        pData->aTagNames.push_back(name);
    }
}

// A closed four-sided model of one frame with the tags and a collision sphere.
inline CModelFileData MakeModel(const std::vector<STag>& aTags, float fRadius)
{
    CModelFileData data;
    data.aIndices = {0, 2, 1, 0, 1, 3, 1, 2, 3, 2, 0, 3};
    data.nFrames = 1;
    data.nTriangles = 4;
    data.nVerticesPerFrame = 4;
    const float s = fRadius;
    data.aVertices = {{-s, -s, -s, 0, 0, 1, 0, 0},
                      {s, -s, -s, 0, 0, 1, 0, 0},
                      {0, s, -s, 0, 0, 1, 0, 0},
                      {0, 0, s, 0, 0, 1, 0, 0}};
    AddTags(&data, aTags);
    CModelSphere sphere;
    sphere.fRadius = fRadius;
    data.aSpheres.push_back(sphere);
    data.SetText("level test model");
    return data;
}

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

// The element templates and the game board, as an element script would hold them.
inline std::string BoardScript()
{
    return Crlf(
        "TEMPLATES\n{\n"
        "3DO to_all\n{\nMODEL MDL_ALL\n}\n"
        "3DO to_ball\n{\nMODEL MDL_BALL\n}\n"
        "3DO to_level_bar_board\n{\nMODEL MDL_BALL\n}\n"
        "tmo_part\n{\nBKS 1\nID 6\n3DO to_all\n{\n}\n}\n"
        "tmo_ball\n{\nBKS 1\nID 13\nVELOCITY 2.5\n3DO to_ball\n{\n}\n}\n"
        "tmo_arrow\n{\nBKS 1\nID 5\n3DO to_ball\n{\n}\n}\n"
        "tmo_zeppelin\n{\nBKS 1\nID 62\n3DO to_ball\n{\n}\ntmo_zeppelin_screw\n{\nROT xyz 0.5, 0, 0\n}\n}\n"
        "tmo_nested\n{\nBKS 1\nID 49\n3DO to_all\n{\n}\ntmo_barrel\n{\nPOSREL 0 1 0\n3DO to_all\n{\n}\n}\n}\n"
        "tmo_fuze\n{\nBKS 1\n}\n"
        "tmo_fuze_point\n{\n}\n"
        "tmo_power_plug\n{\nBKS 1\nID 34\n3DO to_ball\n{\n}\n}\n"
        "}\n"
        "mo_game\n{\nlevel\n{\nlevel_elements\n{\n}\nlevel_bar\n{\nPOSREL 4, 2.2, 0\n}\n}\n}\n"
        "selection\n{\n}\n");
}

// --- Parts the level's, the elements' and the behaviour's worlds share ---------------

// The game's tag kinds in the game's order: a tag belongs to the first kind
// whose name it contains.
inline void RegisterTagKinds(M3DOM* pDom)
{
    const struct {
        const char* pszName;
        int nCode;
    } aKinds[] = {{"Pipe", 1},   {"Gear", 5},    {"Mechanic", 10}, {"Magnetic", 11},
                  {"Fire", 253}, {"Power", 254}, {"Rope", 253},    {"Wheel", 255},
                  {"Light", 2},  {"Heat", 3},    {"Wind", 4},      {"Force", 12}};
    for (const auto& kind : aKinds) pDom->AddTagKind(kind.pszName, kind.nCode, 0);
}

// The gfx script's section of a model file.
inline std::string ModelSection(const char* pszName, const std::string& file)
{
    return std::string("[") + pszName + "]\r\nType = \"MORV3D_GFX_MODEL\"\r\nFile = \"" + file + "\"\r\n";
}

// A clone of a template placed under a parent at an absolute position, as
// the game places what the player drops (null for an unknown template).
inline M3DOMNode* PlaceClone(M3DOM* pDom, M3DOMNode* pParent, const char* pszTemplate, float fX, float fY)
{
    M3DOMNode* pTemplate = pDom->GetTemplateScene()->FindByName(pszTemplate);
    if (!pTemplate) return nullptr;
    M3DOMNode* pElement = pTemplate->Clone(pDom->GetScene(), pParent);
    pElement->m_bRelativePosition = 0;
    pElement->m_vPos = CVector3(fX, fY, 0.0f);
    pElement->SetTargetToPosition();
    pDom->GetScene()->Refresh(pElement);
    return pElement;
}

// The n-th child of that name of the placed elements (null when there are fewer).
inline M3DOMNode* FindPlaced(const M3DOMNode* pElements, const char* pszName, int n)
{
    for (M3DOMNode* pElement : *pElements) {
        if (std::strcmp(pElement->GetName(), pszName) == 0 && n-- == 0) return pElement;
    }
    return nullptr;
}

// The level over the scene's "level" nodes, its host pointed at the model
// manager, the connections and the scene's "selection" group.
inline std::unique_ptr<CTIMLevel> MakeLevel(CFakeHost* pHost, M3DOM* pDom, ILevelConnections* pConnections)
{
    pHost->m_pDom = pDom;
    pHost->m_pConnections = pConnections;
    pHost->m_pSelection = pDom->GetScene()->FindByName("selection");
    auto pLevel = std::make_unique<CTIMLevel>(pHost);
    M3DOMNode* pNode = pDom->GetScene()->FindByName(CTIMLevel::kLevelName);
    pLevel->SetNodes(pNode, pNode->FindByName(CTIMLevel::kElementsName), pNode->FindByName(CTIMLevel::kBarName));
    return pLevel;
}

// --- The world ------------------------------------------------------------------------

class CLevelWorld {
public:
    // Writes its model files and log into the folder, which must exist.
    explicit CLevelWorld(const std::string& folder)
    {
        WriteModels(folder);
        m_device.Create(nullptr, 640, 480, 32, 0, 0, 0, 256, 64, 64, nullptr, 0);
        m_gfx.Init(&m_device);
        m_gfx.Load((folder + "/gfx.vsc").c_str());
        m_shaders.SetDevice(&m_device);
        const char kShaders[] = "rope {\r\npass {\r\n}\r\n}\r\n";
        m_shaders.LoadFromText(kShaders, sizeof(kShaders) - 1, nullptr);
        m_log.Open((folder + "/level.log").c_str());
        m_logPath = folder + "/level.log";
        m_pDom = std::make_unique<M3DOM>(&m_log, &m_device, &m_gfx, &m_shaders);
        RegisterTagKinds(m_pDom.get());
        m_pDom->SetSharedValues(&m_dTimeStep, &m_dClock);
        const std::string board = BoardScript();
        m_pDom->GetScripter()->AddMOsFromText(nullptr, board.c_str(), static_cast<int>(board.size()),
                                              M3DOMScripter::kModeAdd);
        m_pLevel = MakeLevel(&m_host, m_pDom.get(), &m_connections);
        m_physics.SetLog(&m_log);
        Scene()->Refresh();
        m_device.ClearRecord();
    }

    ~CLevelWorld()
    {
        m_pLevel.reset();
        m_pDom.reset();
        m_log.Close();
    }

    CTIMLevel* Level() const { return m_pLevel.get(); }
    CFakeHost& Host() { return m_host; }
    CFakeConnections& Connections() { return m_connections; }
    M3DOM* Dom() const { return m_pDom.get(); }
    M3DOMScene* Scene() const { return m_pDom->GetScene(); }
    M3DOMNode* Elements() const { return m_pLevel->GetElements(); }
    M3DOMNode* Bar() const { return m_pLevel->GetBar(); }
    M3DOMNode* Selection() const { return m_host.m_pSelection; }
    CPhysWorld& Physics() { return m_physics; }
    COwnedPtrList<CParticleSystemEntry>& Particles() { return m_pDom->GetParticles(); }
    CRenderDeviceRecording& Device() { return m_device; }
    CGfxHandler& Gfx() { return m_gfx; }
    // More templates (and nodes), read as an element script would be.
    void AddScript(const std::string& text)
    {
        const std::string script = Crlf(text);
        m_pDom->GetScripter()->AddMOsFromText(nullptr, script.c_str(), static_cast<int>(script.size()),
                                              M3DOMScripter::kModeAdd);
    }

    // A clone of a template placed under a parent (the placed elements by
    // default) at an absolute position.
    M3DOMNode* Place(const char* pszTemplate, float fX, float fY, M3DOMNode* pParent = nullptr)
    {
        return PlaceClone(m_pDom.get(), pParent ? pParent : Elements(), pszTemplate, fX, fY);
    }

    // A parts-bar entry of a template with a stock.
    M3DOMNode* AddToBar(const char* pszTemplate, int nCount)
    {
        M3DOMNode* pEntry = Place(pszTemplate, 0.0f, 0.0f, Bar());
        if (pEntry) pEntry->m_nCount = nCount;
        return pEntry;
    }

    // A particle entry of the scene's list, as the element set-up makes one.
    CParticleSystemEntry* NewParticles()
    {
        CParticleSystemEntry* pEntry = new CParticleSystemEntry(CParticleSystemEntry::kSprayEmitter, 0, 0);
        m_pDom->GetParticles().Add(pEntry);
        return pEntry;
    }

    // Every line written to the log so far.
    std::string LogText() const
    {
        std::string text;
        ReadWholeFile(m_logPath.c_str(), kMaxLogBytes, &text);
        return text;
    }

    double m_dTimeStep = 0.01;
    double m_dClock = 0.0;

private:
    // More than any test's log holds.
    static constexpr int64_t kMaxLogBytes = 64 * 1024 * 1024;

    static void WriteModels(const std::string& folder)
    {
        const CVector3 vX(1, 0, 0), vY(0, 1, 0), vZ(0, 0, 1);
        // Names are sorted without regard to case in the tag table.
        const std::vector<STag> aTags = {{"Engine", CVector3(0, 0.2f, 0), vY},
                                         {"Explode", CVector3(0, 0.3f, 0), vY},
                                         {"Flag", CVector3(0, 0.4f, 0), vY},
                                         {"Gas", CVector3(0, 0.5f, 0), vY},
                                         {"Gear_a", CVector3(-0.5f, 0, 0), vX * -1},
                                         {"Heat_a", CVector3(0, 0.6f, 0), vY},
                                         {"Light_a", CVector3(0.1f, 0, 0), vX},
                                         {"Magnetic_a", CVector3(0.2f, 0, 0), vX},
                                         {"Magnetic_b", CVector3(-0.2f, 0, 0), vX * -1},
                                         {"Pipe_a", CVector3(0.5f, 0, 0), vX},
                                         {"Power_a", CVector3(0, -0.5f, 0), vY * -1},
                                         {"Rope_a", CVector3(0, 0.5f, 0), vY},
                                         {"Smoke", CVector3(0, 0.7f, 0), vY},
                                         {"Spark01", CVector3(0, 0.8f, 0), vY},
                                         {"Spark02", CVector3(0, 0.9f, 0), vY},
                                         {"Wheel_a", CVector3(0, 0, 0.5f), vZ},
                                         {"Wind_a", CVector3(0.3f, 0, 0), vX},
                                         {"Wind_b", CVector3(-0.3f, 0, 0), vX * -1}};
        std::string error;
        WriteModelFile((folder + "/all.ucm").c_str(), MakeModel(aTags, 0.5f), &error);
        WriteModelFile((folder + "/ball.ucm").c_str(), MakeModel({}, 0.25f), &error);
        const std::string script = "# MORV Software Value Script\r\n" +
                                   ModelSection("MDL_ALL", folder + "/all.ucm") +
                                   ModelSection("MDL_BALL", folder + "/ball.ucm");
        WriteFileSafely((folder + "/gfx.vsc").c_str(), script.data(), script.size());
    }

    CRenderDeviceRecording m_device;
    CGfxHandler m_gfx;
    CShaderHandler m_shaders;
    CLogFile m_log;
    std::string m_logPath;
    CPhysWorld m_physics;
    CFakeConnections m_connections;
    CFakeHost m_host;
    std::unique_ptr<M3DOM> m_pDom;
    std::unique_ptr<CTIMLevel> m_pLevel;
};

// The tag of an element's first object whose name contains the text.
inline C3DObjectTag* Tag(M3DOMNode* pElement, const char* pszName)
{
    return pElement ? pElement->FindTag(pszName) : nullptr;
}

} // namespace leveltest

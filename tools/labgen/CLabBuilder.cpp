/*
 * Builds game lab files from experiment descriptions by driving the game's own logic with no
 * window and no sound. CWorld owns the headless engine: a recording render device, the gfx and
 * shader handlers, the model manager, a null sound device, a tool application that answers the
 * game's service calls, the connection list and the game itself. Open must succeed before anything
 * else. After that, each Build places one experiment through CExperimentBuild and stores it as a
 * new chunk of the world content. WriteLab then writes all chunks stored so far as one lab file.
 */
#include "CLabBuilder.h"

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>

#include "core/CLogFile.h"
#include "core/CValueScript.h"
#include "core/CodePage1252.h"
#include "core/GameKeys.h"
#include "game/CLabFiles.h"
#include "game/CTIMGame.h"
#include "game/CWorldContent.h"
#include "game/ITIMApplication.h"
#include "graphics/CGfxHandler.h"
#include "graphics/CRenderDeviceRecording.h"
#include "graphics/CShaderHandler.h"
#include "platform/CSoundDeviceNull.h"
#include "platform/CSoundHandler.h"
#include "scene/C3DObject.h"
#include "scene/CTagKind.h"
#include "scene/M3DOM.h"
#include "scene/M3DOMNode.h"
#include "scene/M3DOMScene.h"
#include "simulation/CConnectionList.h"
#include "simulation/CTIMLevel.h"
#include "simulation/CWorldChunk.h"

namespace {

// Relative to the run folder, because CWorld::Open changes into that folder before opening the
// log.
constexpr const char* kLogFile = "labgen.log";
constexpr const char* kLabsConfig = "scripts/config/labs.vsc";
// Capability bits of an element (BITS).
constexpr int kBitTarget = 0x08;
constexpr int kBitGoal = 0x20;
// Place refuses a turn or a flip when the clone's m_nValB lacks the matching bit; Target does the
// same with kBitTarget.
constexpr int kBitTurn = 0x40;
constexpr int kBitFlip = 0x80;
// Template accepts a node only when its m_nBks has this value. Any other node is reported as "no
// element template", both for placed elements and for bar entries.
constexpr int kElementBks = 1;
// How far the end of a connection may be from its start (the editor's limit).
constexpr float kMaxConnectionLength = CTIMGame::kMaxConnectionLength;

// Names and descriptions arrive as UTF-8 and are converted to code page 1252 before they are
// handed to the level.
std::string Narrow(const std::string& utf8) { return Utf8ToCodePage1252(utf8.data(), utf8.size()); }

// Yields 0 for a null tag or a tag without a kind, so such a tag can only match a kind code of 0.
int TagCode(const C3DObjectTag* pTag) { return pTag && pTag->pKind ? pTag->pKind->GetCode() : 0; }

// Only "rope" and "cable" are recognised by name; any other word, a misspelt one included, gets
// the wheel tag kind.
int KindCode(const std::string& kind)
{
    if (kind == "rope") return CTIMLevel::kTagRope;
    if (kind == "cable") return CTIMLevel::kTagPower;
    return CTIMLevel::kTagWheel;
}

// The application the game logic asks for its services: headless devices,
// the game lab's name, no dialogs.
class CToolApplication : public ITIMApplication {
public:
    CLogFile* GetLog() override { return m_pLog; }
    M3DOM* GetModelManager() override { return m_pManager; }
    CSoundDevice* GetSoundDevice() override { return m_pSound; }
    CSoundHandler* GetSoundFXHandler() override { return m_pSoundHandler; }
    CBaseGame* GetBaseGame() override { return nullptr; }
    CVectorFont* GetGameFont() override { return nullptr; }
    int GetMusic() override { return 0; }
    int GetCommentFrequency() override { return 0; }
    int GetSpeech() override { return 0; }
    // The same author constant that WriteLab puts in the lab header.
    const char* GetUserName() override { return CLabBuilder::kAuthor; }
    const char* GetLabNameGame() override { return m_labName.c_str(); }
    const char* GetLabNameEditor() override { return m_labName.c_str(); }
    void DrawLoadingScreen() override {}
    // Only records the code in m_nQuit; the process keeps running.
    void Quit(int nCode) override { m_nQuit = nCode; }
    // The same double is registered with the model manager as its clock in Open, so the game and
    // the scenes share one clock value.
    const double* GetClock() override { return &m_dClock; }
    void SkipFrameTime() override {}
    void ResetSimulationTime() override {}
    void SetCamera(const CVector3&, const CVector3&) override {}
    void ShowLevelDoneDialog() override {}

    CLogFile* m_pLog = nullptr;
    M3DOM* m_pManager = nullptr;
    CSoundDevice* m_pSound = nullptr;
    CSoundHandler* m_pSoundHandler = nullptr;
    // Stays the default name unless ReadLabName finds a non-empty name in the labs config.
    std::string m_labName = CLabBuilder::kDefaultLabName;
    int m_nQuit = 0;
    double m_dClock = 0.0;
};

} // namespace

class CLabBuilder::CWorld {
public:
    CLogFile m_log;
    CRenderDeviceRecording m_device;
    CGfxHandler m_gfx;
    CShaderHandler m_shaders;
    double m_dTimeStep = 0.0;
    std::unique_ptr<M3DOM> m_pManager;
    CSoundDeviceNull m_sound;
    CSoundHandler m_soundHandler;
    CToolApplication m_app;
    std::unique_ptr<CConnectionList> m_pConnections;
    std::unique_ptr<CTIMGame> m_pGame;

    // Destroys the game first, then its connection list, then the model manager, and only then
    // closes the log that the manager was given.
    ~CWorld()
    {
        m_pGame.reset();
        m_pConnections.reset();
        m_pManager.reset();
        m_log.Close();
    }

    // Valid only after Open has created the game.
    CTIMLevel* Level() const { return m_pGame->GetLevel(); }

    int Open(const std::string& runFolder, std::string* pError)
    {
        // chdir changes the whole process's working directory. Every relative path used later
        // (log, scripts, labs config, lab directory in WriteLab) therefore resolves inside the run
        // folder.
        if (chdir(runFolder.c_str()) != 0) {
            *pError = "cannot enter the run folder " + runFolder;
            return 0;
        }
        m_log.Open(kLogFile);
        // Read before the game exists, since the tool application answers GetLabNameGame and
        // GetLabNameEditor from this name.
        m_app.m_labName = ReadLabName();
        m_device.Create(nullptr, 640, 480, 32, 0, 0, 0, 256, 64, 64, nullptr, 0);
        m_gfx.Init(&m_device);
        m_shaders.SetDevice(&m_device);
        if (!m_gfx.Load("scripts/gfx/gfx.vsc") || !m_shaders.Load("scripts/shaders/shaders.shd", &m_gfx)) {
            *pError = "the gfx or shader script of the run folder could not be loaded";
            return 0;
        }
        // The manager takes the log, device, gfx and shader handlers, so these are set up first;
        // its time step is m_dTimeStep.
        m_pManager = std::make_unique<M3DOM>(&m_log, &m_device, &m_gfx, &m_shaders);
        m_pManager->SetSharedValues(&m_dTimeStep, &m_app.m_dClock);
        m_sound.Init(0, nullptr, 0, 2, 22050, 16, &m_log);
        m_soundHandler.Init(&m_sound);
        m_app.m_pLog = &m_log;
        m_app.m_pManager = m_pManager.get();
        m_app.m_pSound = &m_sound;
        m_app.m_pSoundHandler = &m_soundHandler;
        // The list is handed to the game before Init.
        m_pConnections = std::make_unique<CConnectionList>(nullptr, nullptr, &m_shaders);
        m_pGame = std::make_unique<CTIMGame>(&m_app);
        m_pGame->SetConnections(m_pConnections.get());
        if (!m_pGame->Init()) {
            *pError = "the game could not start on the run folder (see " + runFolder + "/" + kLogFile + ")";
            return 0;
        }
        // Lab mode is entered before the content is reset, so the reset empty lab is what the
        // later Build calls add chunks to.
        m_pGame->EnterLabMode();
        // The start menu tried to read the lab that is about to be made; a
        // new, empty lab takes its place.
        m_pGame->GetContent()->Reset();
        return 1;
    }

    // Falls back to kDefaultLabName when the config cannot be loaded or its LabNameGame is null or
    // empty.
    static std::string ReadLabName()
    {
        CValueScript labs;
        if (!labs.Load(kLabsConfig, "Labs")) return kDefaultLabName;
        const char* pszName = labs.GetString("LabNameGame", kDefaultLabName);
        return pszName && *pszName ? pszName : kDefaultLabName;
    }
};

namespace {

// Places the elements, connections and bar of one description.
class CExperimentBuild {
public:
    // Keeps a reference to the experiment, so the experiment must outlive the build.
    CExperimentBuild(const SExperiment& e, CTIMGame* pGame, M3DOM* pManager)
        : m_e(e), m_pGame(pGame), m_pLevel(pGame->GetLevel()), m_pManager(pManager)
    {
    }

    // All elements are placed before any target is set, so a target label may name an element
    // listed later. The scene is refreshed before connecting, and Connect reads the tags' world
    // positions. The first failing step stops the run with *pError already set.
    int Run(std::string* pError)
    {
        m_pError = pError;
        m_pLevel->NewExperiment();
        m_pLevel->SetExperimentName(Narrow(m_e.name).c_str());
        m_pLevel->SetDescription(Narrow(m_e.Description()).c_str());
        m_pLevel->SetTimeValue(m_e.nTime);
        m_pLevel->SetGravityMode(m_e.nGravity);
        for (const SElementSpec& spec : m_e.elements) {
            if (!Place(spec)) return 0;
        }
        for (const SElementSpec& spec : m_e.elements) {
            if (!spec.target.empty() && !Target(spec)) return 0;
        }
        m_pManager->GetScene()->Refresh();
        for (const SConnectionSpec& spec : m_e.connections) {
            if (!Connect(spec)) return 0;
        }
        for (const SBarSpec& spec : m_e.bar) {
            if (!AddToBar(spec)) return 0;
        }
        m_pManager->GetScene()->Refresh();
        return 1;
    }

private:
    // Formats "file:line: message", for example "a.txt:12: no element template 'x'", and returns 0
    // so callers can return its result directly.
    int Fail(int nLine, const std::string& message)
    {
        *m_pError = m_e.file + ":" + std::to_string(nLine) + ": " + message;
        return 0;
    }

    M3DOMNode* Template(const std::string& name) const
    {
        M3DOMNode* pTemplate = m_pManager->GetTemplateScene()->FindByName(name.c_str());
        return pTemplate && pTemplate->m_nBks == kElementBks ? pTemplate : nullptr;
    }

    int Place(const SElementSpec& spec)
    {
        M3DOMNode* pTemplate = Template(spec.templ);
        if (!pTemplate) return Fail(spec.nLine, "no element template '" + spec.templ + "'");
        // A template whose name contains "_dummy" is refused even though the template exists.
        if (std::strstr(spec.templ.c_str(), "_dummy")) return Fail(spec.nLine, "a stand-in is no element to place");
        M3DOMNode* pElement = pTemplate->Clone(m_pManager->GetScene(), m_pLevel->GetElements());
        // The position is absolute, taken from the spec's x and y with z fixed at 0.
        pElement->m_bRelativePosition = 0;
        pElement->m_vPos = CVector3(spec.x, spec.y, 0.0f);
        pElement->SetTargetToPosition();
        if (spec.nTurns && !(pElement->m_nValB & kBitTurn)) return Fail(spec.nLine, spec.templ + " cannot be turned");
        // The sign gives the direction and the count gives the steps: nTurns -3 turns three times
        // by -1.
        for (int i = 0; i < std::abs(spec.nTurns); ++i) m_pGame->TurnElement(pElement, spec.nTurns < 0 ? -1 : 1);
        if (spec.bFlip) {
            if (!(pElement->m_nValB & kBitFlip)) return Fail(spec.nLine, spec.templ + " cannot be flipped");
            m_pGame->FlipElement(pElement);
        }
        if (spec.bHasState) pElement->m_fValF = spec.fState;
        if (spec.fScaleX > 0.0f) {
            // Keeps the sign of the current x scale, so an element flipped above stays flipped.
            // For example, x scale -1 with fScaleX 2 becomes -2.
            pElement->m_vScal.x = spec.fScaleX * (pElement->m_vScal.x < 0.0f ? -1.0f : 1.0f);
            pElement->m_vScal.y = spec.fScaleY;
        }
        if (spec.nSegments && !SetSegments(pElement, spec)) return 0;
        if (!spec.points.empty() && !SetFusePoints(pElement, spec)) return 0;
        if (spec.bGoal) {
            m_pGame->ToggleGoal(pElement);
            // ToggleGoal may leave the element without a goal, so m_nGoal is checked afterwards.
            if (!pElement->m_nGoal) return Fail(spec.nLine, spec.templ + " cannot carry a goal");
        }
        if (spec.bSolution) m_pGame->ToggleUnlocked(pElement);
        // Set again after the turns, flip and scale have changed the element.
        pElement->SetTargetToPosition();
        m_pManager->GetScene()->Refresh(pElement);
        // Labels are kept in placement order; with duplicate labels, Placed finds the first.
        m_placed.push_back({spec.label, pElement});
        return 1;
    }

    // A wall of n segments 0.2 apart around its middle.
    int SetSegments(M3DOMNode* pWall, const SElementSpec& spec)
    {
        // At least two children are needed, because child 1 is the one cloned when segments are
        // added.
        if (pWall->GetChildCount() < 2) return Fail(spec.nLine, spec.templ + " has no segments");
        while (pWall->GetChildCount() > spec.nSegments) pWall->RemoveChild(pWall->GetChild(pWall->GetChildCount() - 1), 1);
        while (pWall->GetChildCount() < spec.nSegments) pWall->GetChild(1)->Clone(m_pManager->GetScene(), pWall);
        const int n = pWall->GetChildCount();
        for (int i = 0; i < n; ++i) {
            M3DOMNode* pSegment = pWall->GetChild(i);
            // Centred on the element: n = 3 gives x of -0.2, 0 and 0.2; n = 4 gives -0.3, -0.1,
            // 0.1 and 0.3.
            pSegment->m_vPosRel = CVector3(0.2f * (static_cast<float>(i) - 0.5f * static_cast<float>(n - 1)), 0.0f, 0.0f);
            pSegment->m_bRelativePosition = 1;
            pSegment->SetTargetToPosition();
        }
        return 1;
    }

    // The cord's points relative to the element, which sits at the first one.
    int SetFusePoints(M3DOMNode* pFuse, const SElementSpec& spec)
    {
        // Only the fuse template takes points, and it needs child 1 to clone from.
        if (spec.templ != CTIMLevel::kFuseName || pFuse->GetChildCount() < 2)
            return Fail(spec.nLine, "points belong to a fuse");
        // The points are x,y pairs, so an odd trailing value is ignored. The cord is grown to n
        // children but never shrunk.
        const int n = static_cast<int>(spec.points.size() / 2);
        while (pFuse->GetChildCount() < n) pFuse->GetChild(1)->Clone(m_pManager->GetScene(), pFuse);
        for (int i = 0; i < n; ++i) {
            M3DOMNode* pPoint = pFuse->GetChild(i);
            // Relative to the element's own position, so a first point equal to (x, y) becomes (0,
            // 0).
            pPoint->m_vPosRel = CVector3(spec.points[2 * i] - spec.x, spec.points[2 * i + 1] - spec.y, 0.0f);
            pPoint->m_bRelativePosition = 1;
            pPoint->SetTargetToPosition();
        }
        return 1;
    }

    M3DOMNode* Placed(const std::string& label) const
    {
        for (const auto& entry : m_placed) {
            if (entry.first == label) return entry.second;
        }
        return nullptr;
    }

    int Target(const SElementSpec& spec)
    {
        M3DOMNode* pElement = Placed(spec.label);
        if (!(pElement->m_nValB & kBitTarget)) return Fail(spec.nLine, spec.templ + " cannot have a target");
        // Links to the element placed under the target label.
        pElement->m_pLinkedNode = Placed(spec.target);
        return 1;
    }

    // The named tag, or the first free tag of the connection's kind.
    C3DObjectTag* FindEnd(M3DOMNode* pElement, const std::string& tag, int nCode) const
    {
        if (!tag.empty()) {
            C3DObjectTag* pTag = pElement->FindTag(tag.c_str());
            // A named tag must also be of the connection's kind.
            return TagCode(pTag) == nCode ? pTag : nullptr;
        }
        for (int i = 0; i < pElement->CountTagsOfKind(nCode); ++i) {
            C3DObjectTag* pTag = pElement->GetTagOfKind(nCode, i);
            // A free tag is one with neither a linked tag nor a connection.
            if (pTag && !pTag->pLinked && !pTag->pConnection) return pTag;
        }
        return nullptr;
    }

    // Plugs a connection as the editor does: the first end taken, the
    // pointer moved to the second end, plugged there.
    int Connect(const SConnectionSpec& spec)
    {
        const int nCode = KindCode(spec.kind);
        M3DOMNode* pA = Placed(spec.labelA);
        M3DOMNode* pB = Placed(spec.labelB);
        C3DObjectTag* pTagA = FindEnd(pA, spec.tagA, nCode);
        C3DObjectTag* pTagB = FindEnd(pB, spec.tagB, nCode);
        if (!pTagA || !pTagB) {
            M3DOMNode* pMissing = pTagA ? pB : pA;
            return Fail(spec.nLine, "no free " + spec.kind + " tag at '" + (pTagA ? spec.labelB : spec.labelA) + "' (" +
                                        std::to_string(pMissing->CountTagsOfKind(nCode)) + " of that kind)");
        }
        const CVector3 d = pTagB->vWorldPosition - pTagA->vWorldPosition;
        // The length is measured in the x-y plane only, between the two tags' world positions.
        if (std::hypot(d.x, d.y) > kMaxConnectionLength)
            return Fail(spec.nLine, "the " + spec.kind + " is longer than the editor allows");
        m_pGame->ConnectParts(pA, pTagA);
        m_pGame->SetCursorPosition(pTagB->vWorldPosition);
        // The editor plugs into the tag of that kind nearest to the pointer,
        // which may be one of the element's own parts (a detonator's plug).
        if (!m_pGame->PlugCable(pB) || !pTagA->pLinked) {
            // Drops a cable end still carried after a failed plug, so it is not held into the next
            // connection.
            if (m_pGame->IsCarryingCableEnd()) m_pGame->DropCarriedCableEnd();
            return Fail(spec.nLine, "the editor does not plug the " + spec.kind + " there");
        }
        // The game keeps the connections in its own list (the one its level
        // stores the player-made flag from).
        ILevelConnections* pList = m_pGame->GetConnections();
        // Marked only for solution connections, through the game's list.
        if (spec.bSolution && pTagA->pConnection && pList) pList->SetPlayerMade(pTagA->pConnection, 1);
        return 1;
    }

    int AddToBar(const SBarSpec& spec)
    {
        M3DOMNode* pTemplate = Template(spec.templ);
        if (!pTemplate) return Fail(spec.nLine, "no element template '" + spec.templ + "'");
        M3DOMNode* pEntry = pTemplate->Clone(m_pManager->GetScene(), m_pLevel->GetBar());
        // The bar entry is a clone of the template in the level's bar, carrying the spec's count.
        pEntry->m_nCount = spec.nCount;
        return 1;
    }

    const SExperiment& m_e;
    CTIMGame* m_pGame;
    CTIMLevel* m_pLevel;
    M3DOM* m_pManager;
    std::string* m_pError = nullptr;
    std::vector<std::pair<std::string, M3DOMNode*>> m_placed;
};

} // namespace

// The world is created here but stays inert until Open.
CLabBuilder::CLabBuilder() : m_pWorld(std::make_unique<CWorld>()) {}

CLabBuilder::~CLabBuilder() = default;

int CLabBuilder::Open(const std::string& runFolder, std::string* pError) { return m_pWorld->Open(runFolder, pError); }

std::string CLabBuilder::GetLabName() const { return m_pWorld->m_app.m_labName; }

CTIMGame* CLabBuilder::GetGame() const { return m_pWorld->m_pGame.get(); }

CWorldContent* CLabBuilder::GetContent() const { return m_pWorld->m_pGame->GetContent(); }

int CLabBuilder::Build(const SExperiment& experiment, std::string* pError)
{
    CExperimentBuild build(experiment, GetGame(), m_pWorld->m_pManager.get());
    if (!build.Run(pError)) return 0;
    CTIMLevel* pLevel = m_pWorld->Level();
    // Each successful Build adds one chunk named after the experiment; the level's current state
    // is stored into it.
    CWorldChunk* pChunk = GetContent()->AddChunk(pLevel->GetExperimentName());
    // The chunk is marked as not holding wide text, matching the code page 1252 strings set by
    // Narrow.
    pChunk->SetWideText(0);
    if (!pLevel->Store(pChunk)) {
        *pError = experiment.file + ": the level record could not be stored";
        return 0;
    }
    GetContent()->SetCurrent(nullptr);
    return 1;
}

int CLabBuilder::WriteLab(const std::string& labName, std::string* pError)
{
    char aHeader[CWorldContent::kHeaderSize];
    // The header carries the builder's author and the lab files' own version and tag.
    CWorldContent::MakeHeader(aHeader, kAuthor, CLabFiles::kOwnVersion, CLabFiles::kOwnTag);
    CWorldContent* pContent = GetContent();
    pContent->SetName(labName.c_str());
    std::error_code ec;
    // Errors from creating the directory are not reported here; a missing directory shows up as a
    // failure of Write.
    std::filesystem::create_directories(CTIMGame::kLabDirectory, ec);
    if (!pContent->Write(labName.c_str(), aHeader, CWorldContent::kHeaderSize, kScriptKey)) {
        *pError = "the lab file of '" + labName + "' could not be written";
        return 0;
    }
    return 1;
}

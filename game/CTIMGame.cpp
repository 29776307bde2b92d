/*
 * Runs the game's top level. The constructor builds the level, content, messages, tooltip, lab
 * files, sounds, physics world and contact rules. Init then loads the string table and the element
 * scene, binds the named scene nodes, and loads the start menu. The mode methods switch between
 * the start menu, level mode and lab mode, and StartStopSimulation drives a run's start and stop
 * through the level. The frame data and the element references hold raw pointers into the level,
 * so ForgetElementReferences runs wherever elements or the level may go.
 */
#include "game/CTIMGame.h"

#include "core/CLogFile.h"
#include "core/CRandom.h"
#include "core/GameKeys.h"
#include "core/MathUtil.h"
#include "core/StrUtil.h"
#include "game/CFlipCounter.h"
#include "game/CWorldContent.h"
#include "game/ITIMApplication.h"
#include "graphics/CVectorFont.h"
#include "gui/CMessageList.h"
#include "gui/CToolTip.h"
#include "platform/CScriptSound.h"
#include "platform/CSoundDevice.h"
#include "platform/CSoundHandler.h"
#include "platform/CSoundOgg.h"
#include "scene/C3DObject.h"
#include "scene/C3DObjectList.h"
#include "scene/CPhysWorld.h"
#include "scene/M3DOM.h"
#include "scene/M3DOMNode.h"
#include "scene/M3DOMScene.h"
#include "scene/M3DOMScripter.h"
#include "simulation/CConnectionList.h"
#include "simulation/CContactRules.h"
#include "simulation/CEffectList.h"
#include "simulation/CFuse.h"
#include "simulation/CFuseEffectsHost.h"
#include "simulation/CGameEffects.h"
#include "simulation/CTIMLevel.h"
#include "simulation/CWorldChunk.h"
#include "simulation/elements/CElementContext.h"
#include "simulation/elements/ElementFamilies.h"

#include <cmath>
#include <cstdarg>
#include <cstring>
#include <ctime>

namespace {

// sizeof of a character array counts its closing zero, so subtracting one gives the key's length
// handed to LoadMOs.
constexpr int kKeyLength = sizeof(kScriptKey) - 1;
constexpr const char* kStartComments = "data/sounds/simulation_start";
constexpr const char* kStopComments = "data/sounds/simulation_stop";
// PlayComment picks file index CRandom::Next() % count, so start comments are 0..7 and stop
// comments are 0..5.
constexpr int kStartCommentCount = 8;
constexpr int kStopCommentCount = 6;
constexpr int kPercent = 100;
// The start menu's gears: the first turns forward, the second back at half speed.
constexpr float kFirstGearTurn = 2.0f;
constexpr float kSecondGearTurn = -1.0f;
// Start notes hang at a random slant in [-pi/8, pi/8).
constexpr float kNoteSlant = kPi / 8.0f;
// TurnButtonBoard always starts the board on its edge, so every switch of side is a quarter turn:
// toward pi at positive speed, or toward 0 at negative speed.
constexpr float kBoardEdgeAngle = kHalfPi;
constexpr float kEditorSideAngle = 0.0f;
constexpr float kGameSideAngle = kPi;
constexpr int kFirstBarTab = 0;
// Relative y targets that SelectElementBarTab gives to the chosen bar and tab, and to all the
// others.
constexpr float kBarShownY = -0.4f;
constexpr float kBarHiddenY = -2.0f;
constexpr float kTabShownY = 0.0f;
constexpr float kTabHiddenY = -0.05f;
// The element counter follows the element it counts.
constexpr float kElementCounterFollow = 10.0f;

// Digit scripts of the counters.
constexpr const char* kDigitsUp = "scripts/elements/flipcounternumber.fsc";
constexpr const char* kDigitsDown = "scripts/elements/flipcounternumber_r.fsc";
constexpr const char* kDigitsSmall = "scripts/elements/flipcounternumber_small.fsc";

// One row per counter, handed field by field to CFlipCounter's constructor in CreateCounters.
// nCounter is both the slot in m_apCounters and the index CounterNode resolves.
struct SCounterSpec {
    int nCounter;
    int nDigits;
    float fSpacing;
    float fSpeed;
    int bUp;
    const char* pszScript;
};

// Each counter index appears once here; the mode methods call through the m_apCounters slots
// without checking them.
const SCounterSpec kCounterSpecs[] = {
    {CTIMGame::kHighScore, 6, 0.125f, 10.0f, 1, kDigitsSmall},
    {CTIMGame::kLevelScore, 4, 0.25f, 10.0f, 0, kDigitsDown},
    {CTIMGame::kLevelBonus, 4, 0.25f, 10.0f, 0, kDigitsDown},
    {CTIMGame::kScore, 6, 0.25f, 10.0f, 1, kDigitsUp},
    {CTIMGame::kElementCount, 2, 0.25f, 20.0f, 0, kDigitsDown},
};

// A category name and the code it is registered with through AddTagKind.
struct STagKindSpec {
    const char* pszName;
    int nCode;
};

// The part categories in the order their names are matched against tags.
const STagKindSpec kTagKinds[] = {{"Pipe", 1},   {"Gear", 5},   {"Mechanic", 10}, {"Magnetic", 11},
                                  {"Fire", 253}, {"Power", 254}, {"Rope", 253},    {"Wheel", 255},
                                  {"Light", 2},  {"Heat", 3},    {"Wind", 4},      {"Force", 12}};

// Visits a subtree, the node first.
template <typename F> void VisitSubtree(M3DOMNode* pNode, F&& visit)
{
    // Null-safe and recursive; the recursion is as deep as the subtree.
    if (!pNode) return;
    visit(pNode);
    for (int i = 0; i < pNode->GetChildCount(); ++i) VisitSubtree(pNode->GetChild(i), visit);
}

void SetRelativeTarget(M3DOMNode* pNode, float fY)
{
    // Only y changes; x and z of the relative target keep their values.
    pNode->m_vTargetPosRel.y = fY;
}

} // namespace

// --- Node table ------------------------------------------------------------------------

struct CTIMGame::SNodeEntry {
    const char* pszName;
    // A pointer to member, so the one table both fills the fields (FindNodes) and reads them by
    // name (GetNode).
    M3DOMNode* CTIMGame::*pMember;
    int bTemplate; // looked up in the template scene
    int bMenu;     // looked up after the start menu was read
};

const CTIMGame::SNodeEntry* CTIMGame::NodeTable(int* pnCount)
{
    // Every row with bMenu 0 must come before the rows with bMenu 1. Init splits the table at the
    // first menu row and looks the two halves up at different times.
    static const SNodeEntry kNodes[] = {
        {"cursor", &CTIMGame::m_pCursor, 0, 0},
        {"selection", &CTIMGame::m_pSelection, 0, 0},
        {"camera_look_at", &CTIMGame::m_pCameraLookAt, 0, 0},
        {"mo_game", &CTIMGame::m_pGame, 0, 0},
        {"mo_menu", &CTIMGame::m_pMenu, 0, 0},
        {"level", &CTIMGame::m_pLevelNode, 0, 0},
        {"level_elements", &CTIMGame::m_pLevelElements, 0, 0},
        {"level_bar", &CTIMGame::m_pLevelBar, 0, 0},
        {"mo_background", &CTIMGame::m_pBackground, 0, 0},
        {"element_bars", &CTIMGame::m_pElementBars, 0, 0},
        {"tmo_element_bars_pult", &CTIMGame::m_pElementBarsPult, 0, 0},
        {"mo_level_floor", &CTIMGame::m_pLevelFloor, 0, 0},
        {"element_bars_tabs", &CTIMGame::m_pElementBarsTabs, 0, 0},
        {"mo_gui_menu_context", &CTIMGame::m_pContextMenu, 0, 0},
        {"mo_element_symbol", &CTIMGame::m_pElementSymbol, 0, 0},
        {"tmo_pult_buttonboard", &CTIMGame::m_pButtonBoard, 0, 0},
        {"mo_buttons_mode_editor", &CTIMGame::m_pButtonsEditor, 0, 0},
        {"mo_buttons_mode_game", &CTIMGame::m_pButtonsGame, 0, 0},
        {"tmo_element_bars_oscillator", &CTIMGame::m_pOscillator, 0, 0},
        {"tmo_element_bars_signal", &CTIMGame::m_pSignal, 0, 0},
        {"mo_element_bars_plank_bottom", &CTIMGame::m_pPlankBottom, 0, 0},
        {"mo_level_bar_plank", &CTIMGame::m_pLevelBarPlank, 0, 0},
        {"tmo_power_plug", &CTIMGame::m_pPowerPlugTemplate, 1, 0},
        {"mo_dummy_borders", &CTIMGame::m_pDummyBorders, 0, 0},
        {"tmo_belt_flag", &CTIMGame::m_pBeltFlag, 0, 0},
        {"mo_switch_editor_game", &CTIMGame::m_pSwitchEditorGame, 0, 0},
        {"mo_switch_start_stop", &CTIMGame::m_pSwitchStartStop, 0, 0},
        {"mo_button_scroll_up", &CTIMGame::m_pScrollUp, 0, 0},
        {"mo_button_scroll_down", &CTIMGame::m_pScrollDown, 0, 0},
        {"mo_prof", &CTIMGame::m_pProfessor, 0, 0},
        {"mo_certificate", &CTIMGame::m_pCertificate, 0, 0},
        {"mo_highscore", &CTIMGame::m_pHighScoreNode, 0, 0},
        {"mo_score", &CTIMGame::m_pScoreNode, 0, 0},
        {"mo_score_level", &CTIMGame::m_pLevelScoreNode, 0, 0},
        {"mo_score_level_bonus", &CTIMGame::m_pLevelBonusNode, 0, 0},
        {"mo_element_count", &CTIMGame::m_pElementCountNode, 0, 0},
        {"mo_number_small", &CTIMGame::m_pDigitStamps, 0, 0},
        {"mo_startmenu_gears", &CTIMGame::m_pStartGears, 0, 1},
        {"tmo_startscreen_menu_main", &CTIMGame::m_pStartMenuMain, 0, 1},
        {"mo_pipe_distributor_steam", &CTIMGame::m_pSteamDistributor, 0, 1},
        {"mo_startmenu_bt", &CTIMGame::m_pBurner, 0, 1},
        {"mo_pipe_ventil_lever_menu", &CTIMGame::m_pMenuLever, 0, 1},
        {"mo_startscreen_zeppelin", &CTIMGame::m_pZeppelin, 0, 1},
    };
    *pnCount = static_cast<int>(sizeof(kNodes) / sizeof(kNodes[0]));
    // The array is a function-local static, so the returned pointer stays valid for the whole
    // program.
    return kNodes;
}

std::vector<std::string> CTIMGame::GetNodeNames()
{
    int nCount = 0;
    const SNodeEntry* pNodes = NodeTable(&nCount);
    std::vector<std::string> names;
    for (int i = 0; i < nCount; ++i) names.push_back(pNodes[i].pszName);
    // The bar board is an object, not a node field, so its name is added after the table's rows.
    names.push_back(CTIMLevel::kBarBoardName);
    return names;
}

M3DOMNode* CTIMGame::GetNode(const char* pszName) const
{
    int nCount = 0;
    const SNodeEntry* pNodes = NodeTable(&nCount);
    // A linear search by name. A null name gives null, and a menu node reads null until the menu
    // has been found.
    for (int i = 0; pszName && i < nCount; ++i) {
        if (std::strcmp(pNodes[i].pszName, pszName) == 0) return this->*(pNodes[i].pMember);
    }
    return nullptr;
}

// --- Construction ------------------------------------------------------------------------

CTIMGame::CTIMGame(ITIMApplication* pApp) : m_pApp(pApp)
{
    // Seeded from the wall clock, so note slants and spoken comments differ from one start to the
    // next.
    CRandom::Seed(static_cast<uint32_t>(std::time(nullptr)));
    // Copies at most size - 1 characters, which keeps the last byte of m_szBuildTag free.
    StrCopyN(kBuildTag, m_szBuildTag, sizeof(m_szBuildTag) - 1);
    m_pLevel = std::make_unique<CTIMLevel>(this);
    m_pContent = std::make_unique<CWorldContent>();
    // A null application is tolerated here: owner, log and clock are then null.
    m_pContent->SetOwner(pApp ? pApp->GetBaseGame() : nullptr);
    m_pContent->SetLog(pApp ? pApp->GetLog() : nullptr);
    m_pMessages =
        std::make_unique<CMessageListView>(kMessageCount, kMessageTimeout, pApp ? pApp->GetClock() : nullptr);
    m_pToolTip = std::make_unique<CToolTip>(&m_strings);
    m_pLabs = std::make_unique<CLabFiles>(m_pContent.get(), &m_strings, m_pMessages.get(),
                                          pApp ? pApp->GetLog() : nullptr);
    m_pSpeech = std::make_unique<CSoundOgg>();
    m_pMusic = std::make_unique<CSoundOgg>();
    m_pPhysWorld = std::make_unique<CPhysWorld>();
    m_pLevel->SetSimulationHost(this);
    // The game's rules decide every touching pair of the level's bodies.
    m_pContactRules = std::make_unique<CContactRules>(m_pLevel.get());
    m_pContactRules->Install(m_pPhysWorld.get());
}

CTIMGame::~CTIMGame()
{
    // Runs first, while the level and the lab files it needs still exist.
    WriteBackSolvedLab();
    CSoundDevice* pDevice = m_pApp ? m_pApp->GetSoundDevice() : nullptr;
    if (pDevice) {
        // Both streams are stopped before their sounds are released.
        pDevice->StopSound(m_pMusic.get(), 1);
        pDevice->StopSound(m_pSpeech.get(), 1);
        pDevice->ReleaseSound(m_pMusic.get());
        pDevice->ReleaseSound(m_pSpeech.get());
    }
    // The level lets go of the scene before the counters and the world go;
    // its connections and the fuse host go with it. The connections first let
    // go of their end tags, which the level frees with the elements.
    ForgetElementReferences();
    if (m_pContactRules) m_pContactRules->Uninstall();
    m_pContactRules.reset();
    if (m_pConnectionList) m_pConnectionList->RemoveAll();
    m_pLevel.reset();
    // The raw alias is cleared before the list it points to is freed.
    m_pConnections = nullptr;
    m_pConnectionList.reset();
    m_pEffectList.reset();
    // The default host is cleared only while it is still this game's host, so a host set elsewhere
    // is left in place.
    if (m_pFuseHost && CFuse::GetDefaultHost() == m_pFuseHost.get()) CFuse::SetDefaultHost(nullptr);
    m_pFuseHost.reset();
    m_pEffects.reset();
}

void CTIMGame::InitEffects(CGfxHandler* pGfx)
{
    M3DOM* pManager = GetModelManager();
    if (!pManager) return;
    if (!m_pEffects) {
        // Created once; later calls only load textures.
        m_pEffects = std::make_unique<CGameEffects>(&pManager->GetParticles(), m_pApp->GetClock(), m_pApp->GetLog());
        m_pFuseHost = std::make_unique<CFuseEffectsHost>(m_pEffects.get());
        // A burning front heats what lies at it (candles, bombs, other fuses, balloons).
        m_pFuseHost->SetHeatRule([this](CTIMLevel* pLevel, const CVector3& vPoint, float fStrength,
                                        M3DOMNode* pSource) {
            // A fuse that names no level heats the game's own level.
            CTIMLevel* pTarget = pLevel ? pLevel : m_pLevel.get();
            if (pTarget) pTarget->HeatAtPoint(vPoint, fStrength, pSource);
        });
        // Every fuse made from now on sparks with the game's fuse flame.
        CFuse::SetDefaultHost(m_pFuseHost.get());
    }
    // Init passes null, so textures are loaded only by a call that has a handler.
    if (pGfx) m_pEffects->LoadEffectTextures(pGfx);
}

double CTIMGame::Now() const
{
    const double* pClock = m_pApp ? m_pApp->GetClock() : nullptr;
    // Without an application or clock, the time is 0.
    return pClock ? *pClock : 0.0;
}

void CTIMGame::Log(const char* pszFormat, ...) const
{
    CLogFile* pLog = m_pApp ? m_pApp->GetLog() : nullptr;
    if (!pLog) return;
    // The formatted line is limited to this 512-byte buffer.
    char szLine[512];
    va_list args;
    va_start(args, pszFormat);
    FormatString(szLine, sizeof(szLine), pszFormat, args);
    va_end(args);
    pLog->Write(szLine);
}

M3DOM* CTIMGame::GetModelManager() { return m_pApp ? m_pApp->GetModelManager() : nullptr; }

M3DOMNode* CTIMGame::CounterNode(int nCounter) const
{
    // The array must list the nodes in the order of the counter indices; an index out of range
    // gives null.
    M3DOMNode* const apNodes[kCounterCount] = {m_pHighScoreNode, m_pScoreNode, m_pLevelScoreNode, m_pLevelBonusNode,
                                                m_pElementCountNode};
    return nCounter >= 0 && nCounter < kCounterCount ? apNodes[nCounter] : nullptr;
}

CFlipCounter* CTIMGame::GetCounter(int nCounter) const
{
    return nCounter >= 0 && nCounter < kCounterCount ? m_apCounters[nCounter].get() : nullptr;
}

// --- Initialisation -----------------------------------------------------------------------

int CTIMGame::Init()
{
    M3DOM* pManager = GetModelManager();
    if (!pManager) return 0;
    // Effects and the fuse host exist before any scene is read; their textures come later.
    InitEffects(nullptr);
    // Made once, so a repeated Init keeps the existing list and its connections.
    if (!m_pConnectionList) {
        m_pConnectionList =
            std::make_unique<CConnectionList>(m_pApp->GetRenderDevice(), m_pApp->GetCamera(), m_pApp->GetShaderHandler());
        m_pConnections = m_pConnectionList.get();
    }
    if (!m_pEffectList) m_pEffectList = std::make_unique<CEffectList>();
    // Tag kinds are registered before either scene is read.
    LoadStrings();
    RegisterTagKinds();
    // A missing element scene ends the program with -1.
    if (!pManager->GetScripter()->LoadMOs(nullptr, kElementsFile, kScriptKey, kKeyLength)) {
        Log("Game: the element scene '%s' could not be loaded\n", kElementsFile);
        m_pApp->Quit(-1);
        return 0;
    }
    int nCount = 0;
    const SNodeEntry* pNodes = NodeTable(&nCount);
    // With the table as listed, 37 rows come before the first menu row, so nMenuStart is 37 and
    // the menu pass covers rows 37..42.
    int nMenuStart = 0;
    while (nMenuStart < nCount && !pNodes[nMenuStart].bMenu) ++nMenuStart;
    // Every node of the first pass and the bar board must exist; otherwise the program quits.
    if (!FindNodes(0, nMenuStart) || !FindBarBoard()) {
        m_pApp->Quit(-1);
        return 0;
    }
    m_pMarkerSymbol = FindMarkerSymbol();
    FindSignPlank();
    FindDrawShaders();
    m_pLevel->SetNodes(m_pLevelNode, m_pLevelElements, m_pLevelBar);
    m_pLevel->SetLevelParent(m_pLevelNode->GetParent());
    // The game part stays hidden until a mode shows it.
    SetNodeVisible(m_pGame, 0);
    LayContextRing();
    if (M3DOMNode* pPart = m_pElementSymbol->GetChild(0)) {
        pPart->m_fValF = 0.0f;
        pPart->m_nValN = 0;
    }
    SetNodeVisible(m_pSwitchEditorGame, 0);
    SetNodeVisible(m_pCertificate, 0);

    // The menu is read under m_pMenu, and only then does the second pass find its nodes.
    if (!pManager->GetScripter()->LoadMOs(m_pMenu, kMenuFile, kScriptKey, kKeyLength) || !FindNodes(nMenuStart, nCount)) {
        Log("Game: the start menu '%s' is missing or incomplete\n", kMenuFile);
        m_pApp->Quit(-1);
        return 0;
    }
    if (M3DOMNode* pGear = m_pStartGears->GetChild(0)) pGear->m_vAngularVelocity.z = kFirstGearTurn;
    if (M3DOMNode* pGear = m_pStartGears->GetChild(1)) pGear->m_vAngularVelocity.z = kSecondGearTurn;

    m_pContent->SetDirectory(kLabDirectory);
    m_pContent->SetExtension(kLabExtension);
    m_pLabs->SetLabNames(m_pApp->GetLabNameGame(), m_pApp->GetLabNameEditor());
    m_pLabs->SetLabFolders(kLabDirectory, m_pApp->GetOwnLabFolder());
    // Refreshed once all nodes are bound and placed.
    pManager->GetScene()->Refresh();
    TipFlatElementBarEntries();
    // -1 matches no index, so every bar and tab gets its hidden target.
    SelectElementBarTab(-1);
    StartMusic();
    CreateCounters();
    m_pLabs->SetUserName(m_pApp->GetUserName());
    // Set before ShowStartMenu, which returns at once while the flag is 0.
    m_bInitialised = 1;
    ShowStartMenu();
    OfferLeftOverSaves();
    m_dLoadTime = Now();
    return 1;
}

int CTIMGame::LoadStrings()
{
    // An empty table is logged but is not fatal; LookupString then shows the keys themselves.
    const int nCount = m_strings.LoadStrings(kStringsFile);
    if (nCount == 0) Log("Game: the string table '%s' could not be loaded\n", kStringsFile);
    CVectorFont* pFont = m_pApp->GetGameFont();
    for (int i = 0; i < nCount; ++i) {
        // Every glyph a text needs is prepared while the loading screen shows;
        // the screen is drawn again after every few texts, not after each.
        for (const char* p = m_strings.GetTextAt(i); pFont && p && *p; ++p)
            pFont->GetGlyph(static_cast<unsigned char>(*p), 1);
        // The loading screen is drawn at i = 0, k, 2k and so on; with a step of 10 and 25 texts,
        // at 0, 10 and 20.
        if (i % kStringsPerLoadingDraw == 0) m_pApp->DrawLoadingScreen();
    }
    return nCount;
}

void CTIMGame::RegisterTagKinds()
{
    // Both scenes share one list of kinds, so "Pipe" of the start menu is
    // the game's first kind.
    M3DOM* pManager = GetModelManager();
    // Registration follows the order of kTagKinds.
    for (const STagKindSpec& kind : kTagKinds) pManager->AddTagKind(kind.pszName, kind.nCode, 0);
}

int CTIMGame::FindNodes(int nFirst, int nEnd)
{
    int nCount = 0;
    const SNodeEntry* pNodes = NodeTable(&nCount);
    M3DOM* pManager = GetModelManager();
    for (int i = nFirst; i < nEnd && i < nCount; ++i) {
        // Template rows search the template scene; all others search the main scene.
        M3DOMScene* pScene = pNodes[i].bTemplate ? pManager->GetTemplateScene() : pManager->GetScene();
        M3DOMNode* pNode = pScene->FindByName(pNodes[i].pszName);
        // The field is written even when the lookup fails, so it becomes null rather than keeping
        // an old node.
        this->*(pNodes[i].pMember) = pNode;
        if (!pNode) {
            Log("Game: the scene has no node '%s'\n", pNodes[i].pszName);
            return 0;
        }
    }
    return 1;
}

int CTIMGame::FindBarBoard()
{
    M3DOM* pManager = GetModelManager();
    // The template scene is searched first, then the main scene.
    m_pBarBoard = pManager->GetTemplateScene()->GetObjectList()->FindByName(CTIMLevel::kBarBoardName);
    if (!m_pBarBoard) m_pBarBoard = pManager->GetScene()->GetObjectList()->FindByName(CTIMLevel::kBarBoardName);
    if (!m_pBarBoard) Log("Game: the scene has no object '%s'\n", CTIMLevel::kBarBoardName);
    return m_pBarBoard != nullptr;
}

void CTIMGame::LayContextRing()
{
    const int n = m_pContextMenu->GetChildCount();
    // The ring's radius is the value kept on the context menu node.
    const float fRadius = m_pContextMenu->m_fValF;
    for (int k = 0; k < n; ++k) {
        M3DOMNode* pButton = m_pContextMenu->GetChild(k);
        // Button k lies at 2 pi k / n from the +y axis; with n = 4, button 0 sits at (0, r) and
        // button 1 at (r, 0). With no buttons the loop is not entered, so there is no division by
        // zero.
        const float fAngle = kTwoPi * static_cast<float>(k) / static_cast<float>(n);
        // Each object's shader is remembered together with the object.
        for (C3DObject* pObject : pButton->GetObjects()) m_ringLooks.emplace_back(pObject, pObject->GetShader());
        pButton->m_bRelativePosition = 1;
        pButton->m_vPosRel.x = fRadius * std::sin(fAngle);
        pButton->m_vPosRel.y = fRadius * std::cos(fAngle);
        // The target equals the new position, so the buttons stand still instead of gliding there.
        pButton->SetTargetToPosition();
    }
    SetNodeVisible(m_pContextMenu, 0);
}

void CTIMGame::StartMusic()
{
    const int nMusic = m_pApp->GetMusic();
    // 0 is off and 4 the audio CD, which the application plays.
    if (nMusic >= 1 && nMusic <= kMusicThemeCount) PlayMusicTheme(nMusic - 1);
}

void CTIMGame::CreateCounters()
{
    for (const SCounterSpec& spec : kCounterSpecs) {
        m_apCounters[spec.nCounter] =
            std::make_unique<CFlipCounter>(GetModelManager(), CounterNode(spec.nCounter), spec.nDigits,
                                           spec.fSpacing, spec.fSpeed, spec.bUp, spec.pszScript);
    }
    m_pElementCountNode->m_fVelocity = kElementCounterFollow;
    // Homes are stored in the order LevelScore, LevelBonus, which MoveLevelCounters indexes the
    // same way.
    for (int nCounter : {kLevelScore, kLevelBonus}) m_aLevelCounterHome.push_back(CounterNode(nCounter)->m_vPos);
}

// --- Helpers of the modes -----------------------------------------------------------------

void CTIMGame::SetNodeVisible(M3DOMNode* pNode, int bVisible)
{
    if (pNode) pNode->SetVisible(bVisible);
}

void CTIMGame::LeaveScreen()
{
    // Every change of screen stops the effect sounds and empties the physics world.
    StopAllSounds();
    m_pPhysWorld->Clear();
}

void CTIMGame::RemoveParticleSystems(M3DOMNode* pNode)
{
    VisitSubtree(pNode, [](M3DOMNode* p) { p->DeleteParticleSystems(); });
}

void CTIMGame::SelectElementBarTab(int nTab)
{
    // Only the chosen bar is made visible and set moving; the others get the hidden target but
    // keep their visibility.
    m_nBarTab = nTab;
    for (int i = 0; i < m_pElementBars->GetChildCount(); ++i) {
        M3DOMNode* pBar = m_pElementBars->GetChild(i);
        pBar->m_bRelativePosition = 1;
        SetRelativeTarget(pBar, i == nTab ? kBarShownY : kBarHiddenY);
        if (i == nTab) {
            pBar->SetVisible(1);
            pBar->m_bAtTarget = 0;
        }
    }
    for (int i = 0; i < m_pElementBarsTabs->GetChildCount(); ++i) {
        M3DOMNode* pTab = m_pElementBarsTabs->GetChild(i);
        pTab->m_bRelativePosition = 1;
        SetRelativeTarget(pTab, i == nTab ? kTabShownY : kTabHiddenY);
    }
}

void CTIMGame::TurnButtonBoard(float fTarget, float fSpeed)
{
    // The board starts on its edge and turns to the side asked for; the
    // per-frame logic moves it at the speed until it reaches the target.
    m_pButtonBoard->m_vRot.y = kBoardEdgeAngle;
    // The per-frame logic reads these two to turn the board.
    m_fBoardTarget = fTarget;
    m_fBoardSpeed = fSpeed;
}

void CTIMGame::ShowButtonGroup(int bGameSide)
{
    SetNodeVisible(m_pButtonsGame, bGameSide);
    SetNodeVisible(m_pButtonsEditor, !bGameSide);
}

void CTIMGame::SetStartStopShown(const char* pszName)
{
    // The stored name is compared with kPauseShown: frame 1 for pause, 0 for anything else.
    m_pszStartStopShown = pszName;
    // The switch's lever stands left for play and right for pause.
    if (C3DObject* pSwitch = m_pSwitchStartStop ? m_pSwitchStartStop->GetObjectAt(0) : nullptr)
        pSwitch->SetFrame(std::strcmp(pszName, kPauseShown) == 0 ? 1 : 0);
}

void CTIMGame::MoveLevelCounters(int bInView)
{
    const int aCounters[] = {kLevelScore, kLevelBonus};
    // Before CreateCounters has run there are no homes, and nothing moves.
    for (size_t i = 0; i < m_aLevelCounterHome.size(); ++i) {
        M3DOMNode* pNode = CounterNode(aCounters[i]);
        pNode->m_vPos = m_aLevelCounterHome[i];
        // Out of view only y is replaced; x and z keep their home values.
        if (!bInView) pNode->m_vPos.y = kOutOfViewY;
        // The target equals the position, so the counter jumps there instead of moving.
        pNode->m_vTargetPos = pNode->m_vPos;
    }
}

void CTIMGame::PrepareStartNotes()
{
    if (m_aNotes.empty()) {
        // The rest positions are taken once, from the menu as it was read.
        for (int i = 0; i < m_pStartMenuMain->GetChildCount(); ++i) {
            SNoteRest note;
            note.pNode = m_pStartMenuMain->GetChild(i);
            // The position kept is the one the node is placed by: relative when its relative flag
            // is set.
            note.vRestPosition = note.pNode->m_bRelativePosition ? note.pNode->m_vPosRel : note.pNode->m_vPos;
            m_aNotes.push_back(note);
        }
    }
    for (SNoteRest& note : m_aNotes) {
        // Maps Next() into [-pi/8, pi/8): 0 gives -pi/8, and about kRandMax / 2 gives about 0.
        note.fAngle = static_cast<float>(CRandom::Next()) * (2.0f * kNoteSlant) / static_cast<float>(kRandMax) -
                      kNoteSlant;
        // The target starts equal to the slant, so a note does not swing when the menu appears.
        note.fTargetAngle = note.fAngle;
        note.pNode->m_bRelativeRotation = 1;
        note.pNode->m_vRotRel.z = note.fAngle;
    }
}

void CTIMGame::ClearLevel()
{
    // The connections go with the level, before its elements (a carried
    // cable end has no second tag the level's cut would find).
    if (m_pConnectionList) m_pConnectionList->RemoveAll();
    m_pLevel->Clear();
    // Effect entries go after the level's elements are cleared.
    if (m_pEffectList) m_pEffectList->RemoveAll();
    // Runs last, once nothing in the level remains for the references to point at.
    ForgetElementReferences();
}

// --- Modes ------------------------------------------------------------------------------------

void CTIMGame::ShowStartMenu()
{
    if (!m_bInitialised) return;
    LeaveScreen();
    // The board's notices (a save on the way out) stay with the board.
    m_pMessages->Clear();
    m_bStartMenu = 1;
    m_bLabMode = 0;
    m_bLevelMode = 0;
    // A run again asked for in the level-done dialog ends with the experiment:
    // the next one to start, however it is chosen, shows its task text.
    m_bReplay = 0;
    // The lab is read again before the level is cleared, on every return to the menu.
    ReloadLab();
    ClearLevel();
    m_pLevel->SetRunning(0);
    SetNodeVisible(m_pMenu, 1);
    SetNodeVisible(m_pGame, 0);
    PrepareStartNotes();
    SelectElementBarTab(-1);
    m_pCameraLookAt->m_vPos = CVector3();
    m_pApp->SetCamera(CVector3(0.0f, 0.0f, kMenuCameraZ), CVector3());
    m_apCounters[kHighScore]->SetVisible(1);
    // The high score counter starts again from its reset state each time the menu shows.
    m_apCounters[kHighScore]->Reset();
    m_pPhysWorld->SetGravity(kEarthGravity);
    SetNodeVisible(m_pCertificate, 0);
    // A pending command or remembered chunk would point into the lab that was just replaced.
    m_nPendingCommand = 0;
    // The lab was read anew: no remembered experiment survives it.
    m_pPendingChunk = m_pChosenChunk = m_pRenameChunk = m_pReplaceTarget = m_pRefusedChunk = nullptr;
    m_pPendingImport.reset();
    GetModelManager()->GetScene()->Refresh();
    // The steam jet and the burner's flame, burning.
    MakeStartMenuEffects();
}

void CTIMGame::EnterLevelMode(int nIndex)
{
    if (!m_bInitialised) return;
    LeaveScreen();
    m_bLevelMode = 1;
    m_bGameSide = 1;
    m_bLabMode = 0;
    m_bStartMenu = 0;
    SetNodeVisible(m_pGame, 1);
    SetNodeVisible(m_pMenu, 0);
    SetNodeVisible(m_pSwitchEditorGame, 0);
    RemoveStartMenuEffects();
    // Particle systems are stripped from the whole scene, not only from the level.
    RemoveParticleSystems(GetModelManager()->GetScene()->GetRoot());
    m_pApp->SetCamera(CVector3(0.0f, 0.0f, kGameCameraZ), CVector3());
    // The total belongs to the player's sequence, not to one entry: leaving
    // to the start menu and coming back keeps it; a new game starts at 0. A
    // game lab this run has not played (after a restart, or after another
    // lab) goes on from the total its file keeps.
    if (m_bNewGame)
        m_nScoreTotal = 0;
    else if (m_scoreLab != m_pLabs->GetGameLabName())
        m_nScoreTotal = m_pContent->GetScore();
    m_scoreLab = m_pLabs->GetGameLabName();
    // The level is built before the counters are shown and reset.
    InitLevel(nIndex);
    m_apCounters[kHighScore]->SetVisible(0);
    m_apCounters[kElementCount]->SetVisible(0);
    m_apCounters[kScore]->SetVisible(1);
    MoveLevelCounters(1);
    // The level score, bonus and total counters restart on every entry into level mode.
    for (int nCounter : {kLevelScore, kLevelBonus, kScore}) m_apCounters[nCounter]->Reset();
    ShowButtonGroup(1);
    TurnButtonBoard(kGameSideAngle, kBoardTurnSpeed);
    SetStartStopShown(kPlayShown);
}

int CTIMGame::EnterLabMode()
{
    if (!m_bInitialised) return 0;
    LeaveScreen();
    m_bLabMode = 1;
    m_bLevelMode = 0;
    m_bGameSide = 0;
    m_bStartMenu = 0;
    SetNodeVisible(m_pSwitchEditorGame, 1);
    SetNodeVisible(m_pGame, 1);
    SetNodeVisible(m_pMenu, 0);
    SetStartStopShown(kPlayShown);
    m_pApp->SetCamera(CVector3(0.0f, 0.0f, kGameCameraZ), CVector3());
    SelectElementBarTab(kFirstBarTab);
    ShowButtonGroup(0);
    // The negative speed turns the board back toward 0, the editor side.
    TurnButtonBoard(kEditorSideAngle, -kBoardTurnSpeed);
    RemoveStartMenuEffects();
    RemoveParticleSystems(GetModelManager()->GetScene()->GetRoot());
    m_apCounters[kHighScore]->SetVisible(0);
    m_apCounters[kScore]->SetVisible(0);
    MoveLevelCounters(0);
    // Lab mode clears the passed marks and the score kept in the content.
    m_pContent->SetAllPassed(0);
    m_pContent->SetScore(0);
    SetNodeVisible(m_pCertificate, 0);
    m_pLevel->SetRunning(0);
    m_pLevel->SetGravityInForce(0);
    m_pLevel->SetSolved(0);
    m_pLevel->SetSolveCount(0);
    // The count of placed parts is taken again whenever a mode is entered or a run is toggled.
    m_nPlacedParts = m_pLevel->CountPlacedParts();
    m_pLevel->SetUnicode(m_pContent->IsUnicode());
    return 1;
}

int CTIMGame::CountGoals() const
{
    int nGoals = 0;
    // The level's own node: a restored level has new ones.
    const M3DOMNode* pElements = m_pLevel->GetElements();
    // Each element with a non-zero m_nGoal counts once; a level without elements has 0 goals.
    for (int i = 0; pElements && i < pElements->GetChildCount(); ++i) nGoals += pElements->GetChild(i)->m_nGoal != 0;
    return nGoals;
}

void CTIMGame::SwitchEditorGame()
{
    // Sides switch only in lab mode and never during a run.
    if (!m_bLabMode || m_pLevel->IsRunning()) return;
    m_pLevel->DropSelection();
    m_bGameSide = !m_bGameSide;
    if (m_bGameSide) {
        // Going to the game side stores the editor's level in the start chunk. Going back restores
        // it from there, which drops everything done on the game side.
        m_pLevel->GetLevelStartChunk()->SetWideText(m_pLevel->IsUnicode());
        m_pLevel->Store(m_pLevel->GetLevelStartChunk());
        m_pLevel->LayOutLevelBar();
        ShowButtonGroup(1);
        m_fBoardTarget = kGameSideAngle;
        m_fBoardSpeed = kBoardTurnSpeed;
        // Only a notice: the switch still happens without a goal.
        if (CountGoals() == 0) PushNotice("no_goal_defined");
    } else {
        m_pLevel->Restore(m_pLevel->GetLevelStartChunk());
        ShowButtonGroup(0);
        m_fBoardTarget = kEditorSideAngle;
        m_fBoardSpeed = -kBoardTurnSpeed;
    }
}

void CTIMGame::PlayComment(const char* pszBase, int nCount)
{
    // Plays with a chance of (frequency + 1) in 100; with a frequency of 30, the values 0..30 of
    // 0..99 play.
    if (CRandom::Next() % kPercent > m_pApp->GetCommentFrequency()) return;
    // Speech starts only when the file was opened.
    if (OpenOggFromDirByID(pszBase, CRandom::Next() % nCount) > 0) StartSpeech();
}

void CTIMGame::OnRunStart()
{
    if (m_bLevelMode) {
        PlayComment(kStartComments, kStartCommentCount);
        // In level mode, the level timer restarts with each start.
        m_dLevelStartTime = Now();
    }
    m_refs.pSelectedConnection = nullptr;
    SetStartStopShown(kPauseShown);
    m_pApp->ResetSimulationTime();
    // The simulation clock and its start stamp are reset together.
    m_dSimulationStartTime = Now();
    m_apCounters[kElementCount]->SetVisible(0);
}

void CTIMGame::OnRunStop()
{
    // A stop comment is played only for a level that has not been solved.
    if (m_bLevelMode && m_pLevel->GetSolveCount() == 0) {
        PlayComment(kStopComments, kStopCommentCount);
        m_dLevelStartTime = Now();
    }
    SetStartStopShown(kPlayShown);
    StopAllSounds();
    m_pPhysWorld->SetGravity(kEarthGravity);
}

void CTIMGame::StartStopSimulation()
{
    if (!m_bInitialised) return;
    const int bRunning = m_pLevel->IsRunning();
    // A solved level in level mode is never stopped here; the level-done dialog is shown instead.
    if (m_bLevelMode && m_pLevel->GetSolveCount() > 0 && bRunning) {
        // A solved run stays on show; the dialog offers what comes next.
        m_pApp->ShowLevelDoneDialog();
        return;
    }
    if (bRunning)
        OnRunStop();
    else
        OnRunStart();
    // What is in the hand is put down as a right click puts it down (a fuse
    // being laid ends, a carried clone or cable end goes), so that nothing
    // carried joins the run as a part of the level.
    if (!bRunning) {
        CancelEditAction();
        FixSelectionPositions();
    }
    m_pLevel->DropSelection();
    // Toggling may change the counter; the saved value is put back unless the level ends up
    // solved.
    const double dTimeCounter = m_pLevel->GetTimeCounter();
    if (!m_pLevel->ToggleSimulation()) {
        // The level could not be stored or rebuilt: it stays in editing (the
        // level has told the player).
        OnRunRefused();
        return;
    }
    if (!m_pLevel->IsSolved()) m_pLevel->SetTimeCounter(dTimeCounter);
    // After a stop on the game side, a solved level is restored from the start chunk (level mode
    // only), marked unsolved, and its elements are locked. After a stop on the editor side, it is
    // only marked unsolved.
    if (bRunning && m_bGameSide) {
        if (m_pLevel->IsSolved()) {
            if (m_bLevelMode) m_pLevel->Restore(m_pLevel->GetLevelStartChunk());
            m_pLevel->SetSolved(0);
        }
        m_pLevel->LockElements();
    } else if (bRunning) {
        m_pLevel->SetSolved(0);
    }
    // Goal zones are hidden after every toggle on the game side.
    if (m_bGameSide) m_pLevel->HideGoalZones();
    SetNodeVisible(m_pContextMenu, 0);
    // The context target is cleared because the context menu was just hidden.
    m_refs.pContextTarget = nullptr;
    m_nPlacedParts = m_pLevel->CountPlacedParts();
}

void CTIMGame::OnRunRefused()
{
    // Puts the switch and the element counter back as they are before a start.
    SetStartStopShown(kPlayShown);
    m_apCounters[kElementCount]->SetVisible(1);
}

// --- Physics build and element looks -------------------------------------------------------

void CTIMGame::BuildPhysics()
{
    // The board's own obstacles: the level area's floor with the post at the
    // board's left frame, the element bar's desk and the bar's signal.
    std::vector<C3DObject*> aBoard;
    for (int i = 0; m_pLevelFloor && i < m_pLevelFloor->GetObjectCount(); ++i)
        aBoard.push_back(m_pLevelFloor->GetObjectAt(i));
    // The desk contributes its first object and the signal its second.
    if (m_pElementBarsPult) aBoard.push_back(m_pElementBarsPult->GetObjectAt(0));
    if (m_pSignal) aBoard.push_back(m_pSignal->GetObjectAt(1));
    m_pLevel->BuildPhysicsWorld(aBoard);
}

CConnectionList* CTIMGame::GetConnectionList()
{
    // Answers the list only while m_pConnections still points at it; after the destructor has
    // cleared the alias, it answers null.
    return m_pConnections && m_pConnections == m_pConnectionList.get() ? m_pConnectionList.get() : nullptr;
}

int CTIMGame::PlayLoopingSound(const char* pszName, int nChannel)
{
    CSoundHandler* pHandler = m_pApp ? m_pApp->GetSoundFXHandler() : nullptr;
    CScriptSound* pSound = pHandler ? pHandler->FindSound(pszName) : nullptr;
    // -1 means the sound is unknown.
    if (!pSound) return -1;
    // A channel that is still playing is kept; for example, 3 answers 3. Otherwise the sound
    // starts on any free channel, and that channel is answered.
    if (nChannel >= 0 && pSound->IsChannelPlaying(nChannel)) return nChannel;
    return pSound->Play(CSoundDevice::kAnyChannel, 0);
}

void CTIMGame::StopSoundChannel(int nChannel)
{
    CSoundDevice* pDevice = m_pApp ? m_pApp->GetSoundDevice() : nullptr;
    if (pDevice && nChannel >= 0) pDevice->Stop(nChannel, 1);
}

void CTIMGame::UpdateRobot(M3DOMNode* pRobot)
{
    // Every call builds a fresh context over the level for the element function.
    CElementContext context(*m_pLevel);
    ::UpdateRobot(context, pRobot);
}

void CTIMGame::UpdateDirectionDrive(M3DOMNode* pZeppelin)
{
    CElementContext context(*m_pLevel);
    ::UpdateDirectionDrive(context, pZeppelin);
}

void CTIMGame::SetGravitySwitchTexture(M3DOMNode* pSwitch, int nMode)
{
    CElementContext context(*m_pLevel);
    ::SetGravitySwitchTexture(context, pSwitch, nMode);
}

void CTIMGame::UpdatePocketLampLight(M3DOMNode* pLamp)
{
    CElementContext context(*m_pLevel);
    ::UpdatePocketLampLight(context, pLamp);
}

void CTIMGame::RemoveEffect(void* pEffect)
{
    if (m_pEffectList && pEffect) m_pEffectList->Remove(static_cast<CEffectListEntry*>(pEffect));
}

int CTIMGame::IsTaskTextShown() const { return m_pDialogs && m_pDialogs->IsDialogShown(ITIMDialogs::kMemo); }

int CTIMGame::IsLevelDoneShown() const { return m_pApp ? m_pApp->IsLevelDoneShown() : 0; }

void CTIMGame::PrepareLevelDone(int bStoredShown, int nPraise)
{
    m_bLevelDoneStored = bStoredShown ? 1 : 0;
    // Clamped to 0..2; for example, 5 gives 2 and -1 gives 0.
    m_nLevelDonePraise = nPraise < 0 ? 0 : (nPraise > 2 ? 2 : nPraise);
}

void CTIMGame::WriteBackSolvedLab()
{
    // An experiment solved before the level-done dialog was answered keeps
    // its passed mark: the game ends, the lab is written first.
    if (!m_bInitialised || !m_pLevel || !m_pLevel->IsSolved()) return;
    // Only the game lab is written back.
    if (m_pLabs->GetHeldLab() != CLabFiles::kGameLab) return;
    if (!RewriteLabFile()) Log("Game: the solved experiment's lab could not be written back\n");
}

void CTIMGame::MarkExperimentPassed()
{
    // The lab keeps the best total: the start menu's high score grows with it.
    if (m_pContent->GetScore() < m_nScoreTotal) m_pContent->SetScore(m_nScoreTotal);
    CWorldChunk* pChunk = m_pContent->GetCurrent();
    // A certificate only for an experiment passed now for the first time.
    m_bCertificatesEnabled = pChunk && !pChunk->IsPassed();
    if (pChunk) pChunk->SetPassed(1);
}

CSoundHandler* CTIMGame::GetSoundEffects() { return m_pApp ? m_pApp->GetSoundFXHandler() : nullptr; }

void CTIMGame::ToggleLevelRun()
{
    if (!m_bInitialised) return;
    // The level's half of a start or stop (snapshot, rebuild, bodies); a
    // level that cannot be stored or rebuilt stays in editing.
    if (!m_pLevel->ToggleSimulation()) OnRunRefused();
}

// --- Lab operations ---------------------------------------------------------------------------

int CTIMGame::WriteLabFile() { return m_pLabs->WriteLabFile(); }

int CTIMGame::RewriteLabFile() { return m_pLabs->RewriteLabFile(); }

int CTIMGame::LoadLab()
{
    const int bOk = m_pLabs->LoadLab();
    // The level's text mode follows the content that was just read.
    m_pLevel->SetUnicode(m_pContent->IsUnicode());
    return bOk;
}

int CTIMGame::ReloadLab()
{
    const int bOk = m_pLabs->ReloadLab();
    m_pLevel->SetUnicode(m_pContent->IsUnicode());
    return bOk;
}

int CTIMGame::ExportExperiment(const char* pszName, CWorldChunk* pChunk)
{
    return m_pLabs->ExportExperiment(pszName, pChunk);
}

int CTIMGame::ImportExperiment(const char* pszName)
{
    m_pPendingImport = m_pLabs->ReadImport(pszName);
    if (!m_pPendingImport) {
        // A failed read also leaves the content without a current experiment.
        m_pContent->SetCurrent(nullptr);
        return 0;
    }
    CWorldChunk* pSame = m_pContent->FindChunk(m_pPendingImport->GetName(), nullptr);
    // Without a same-named experiment, or without dialogs to ask, the import is finished at once.
    if (!pSame || !m_pDialogs) return FinishImport(CLabFiles::kReplaceSameName);
    // An older copy must never replace newer work unasked.
    Log("Game: experiment \"%s\" is in the lab already: the player is asked\n", pSame->GetName());
    // The same-named experiment is remembered for the answer to the box.
    SetPendingCommand(kCommandImportSameName, pSame);
    const std::string text = std::string(LookupString("import_same_name")) + " '" + m_pPendingImport->GetName() +
                             "'. " + LookupString("import_replace_q");
    m_pDialogs->OpenMessageBox(text.c_str(), LookupString("name_already_exsists"),
                               ITIMDialogs::kYes | ITIMDialogs::kNo);
    return 1;
}

void CTIMGame::OfferLeftOverSaves()
{
    m_pLabs->SettleLeftOverSaves();
    AskNextOffer();
}

void CTIMGame::AskNextOffer()
{
    const CLabFiles::SOffer* pOffer = m_pLabs->GetOffer();
    if (!pOffer) return;
    if (!m_pDialogs) {
        // Nobody to ask: every offer is kept as a backup, as before.
        while (m_pLabs->GetOffer()) m_pLabs->AnswerOffer(0);
        return;
    }
    const int bRecovered = pOffer->eKind == CLabFiles::kRecoveredWork;
    const std::string text = std::string(LookupString(bRecovered ? "lab_offer_recovered" : "lab_offer_unfinished")) +
                             " '" + CLabFiles::ShownLabName(&m_strings, pOffer->lab.c_str()) + "'. " +
                             LookupString(bRecovered ? "lab_offer_recovered_q" : "lab_offer_unfinished_q");
    Log("Game: the player is asked whether to take back '%s'\n", pOffer->file.c_str());
    // The pending command ties the box's answer to this offer.
    SetPendingCommand(kCommandTakeBackSave);
    m_pDialogs->OpenMessageBox(text.c_str(), LookupString("lab_offer_caption"), ITIMDialogs::kYes | ITIMDialogs::kNo);
}

int CTIMGame::FinishImport(CLabFiles::EImportMode eMode)
{
    // Moved out first, so the pending import is empty whatever happens next.
    std::unique_ptr<CWorldChunk> pRead = std::move(m_pPendingImport);
    if (!pRead) return 0;
    CWorldChunk* pCurrent = m_pContent->GetCurrent();
    const int bOk = m_pLabs->AddImported(*pRead, eMode) != nullptr;
    // A replaced experiment may have been the one in the level.
    if (bOk && pCurrent && m_pContent->IndexOf(pCurrent) < 0) ForgetElementReferences();
    RefillExperimentList();
    return bOk;
}

int CTIMGame::ExportExperiment(const char* pszPath) { return ExportExperiment(pszPath, m_pChosenChunk); }

void CTIMGame::SetImportExportPath(const char* pszFolder)
{
    if (m_pApp && pszFolder) m_pApp->SetImportExportPath(pszFolder);
}

int CTIMGame::ReplaceExistingExperiment()
{
    // The target is taken and cleared first, so it is used for one answer only.
    CWorldChunk* pTarget = m_pReplaceTarget;
    m_pReplaceTarget = nullptr;
    if (!m_bInitialised || !pTarget || m_pContent->IndexOf(pTarget) < 0) return 0;
    // The level goes into the experiment of that name, which becomes the
    // current one. The experiment it was opened from keeps its place and its
    // stored state: the question asked only about the one of that name.
    m_pContent->SetCurrent(pTarget);
    m_pLevel->SetExperimentName(pTarget->GetName());
    return m_pLevel->SaveLab() > 0;
}

int CTIMGame::DeleteExperiment(CWorldChunk* pChunk)
{
    // Deletion works only in the editor lab and only for an experiment of the content.
    if (m_pLabs->GetHeldLab() != CLabFiles::kEditorLab || m_pContent->IndexOf(pChunk) < 0) return 0;
    // Deleting the current experiment first empties the level.
    if (pChunk == m_pContent->GetCurrent()) {
        m_pLevel->DropSelection();
        ClearLevel();
    }
    return m_pLabs->DeleteExperiment(pChunk);
}

int CTIMGame::FillExperimentList(std::vector<CLabFiles::SExperimentItem>* pItems) const
{
    return m_pLabs->FillExperimentList(pItems);
}

int CTIMGame::ListLabs(std::vector<std::string>* pNames) const { return m_pLabs->ListLabs(pNames); }

const char* CTIMGame::GetShownLabName(const char* pszLabName) const
{
    return CLabFiles::ShownLabName(&m_strings, pszLabName);
}

void CTIMGame::DeleteElement(M3DOMNode* pElement)
{
    if (!pElement) return;
    // References go before the element does, so none is left pointing at it.
    ForgetElementReferences();
    m_pLevel->DeleteElement(pElement);
}

// --- ILevelHost ----------------------------------------------------------------------------------

const char* CTIMGame::LookupString(const char* pszKey)
{
    const char* pszText = m_strings.GetString(pszKey);
    // An unknown key is shown as itself, and a null key as an empty string.
    return pszText ? pszText : (pszKey ? pszKey : "");
}

void CTIMGame::PushMessage(const char* pszText) { m_pMessages->Add(pszText, 0); }

void CTIMGame::PushNotice(const char* pszKey) { PushMessage(LookupString(pszKey)); }

void CTIMGame::PlaySound(const char* pszName)
{
    CSoundHandler* pHandler = m_pApp ? m_pApp->GetSoundFXHandler() : nullptr;
    if (CScriptSound* pSound = pHandler ? pHandler->FindSound(pszName) : nullptr)
        pSound->Play(CSoundDevice::kAnyChannel, 0);
}

void CTIMGame::StopAllSounds()
{
    if (CSoundHandler* pHandler = m_pApp ? m_pApp->GetSoundFXHandler() : nullptr) pHandler->StopAll(0);
}

void CTIMGame::SkipFrameTime()
{
    if (m_pApp) m_pApp->SkipFrameTime();
}

void CTIMGame::OnLevelDone()
{
    if (m_bLevelMode)
        m_pApp->ShowLevelDoneDialog();
    else
        PushNotice("task_solved");
}

CWorldChunk* CTIMGame::GetCurrentChunk() { return m_pContent->GetCurrent(); }

void CTIMGame::SetCurrentChunk(CWorldChunk* pChunk) { m_pContent->SetCurrent(pChunk); }

CWorldChunk* CTIMGame::AddChunk(const char* pszName) { return m_pContent->AddChunk(pszName); }

void CTIMGame::ForgetElementReferences()
{
    // Resetting to a default SElementReferences clears every stored element reference at once.
    m_refs = SElementReferences();
    // The frame's pick results may point into the level as well.
    m_frame.pPicked = nullptr;
    m_frame.pPressed = nullptr;
    m_frame.pHoveredConnection = nullptr;
    m_frame.pContextConnection = nullptr;
}

// Stamps the current game time as the load time, the same way Init does at its end.
void CTIMGame::RecordLoadTime() { m_dLoadTime = Now(); }

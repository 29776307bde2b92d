// The element bar and the handling of elements by hand: taking clones out
// of the element bar and the parts bar, switching elements on and off, the
// board's three-dimensional buttons, scrolling the parts bar, backgrounds
// and the per-frame looks of the bars and the button board.
#include "game/CTIMGame.h"

#include "core/MathUtil.h"
#include "game/CWorldContent.h"
#include "game/ITIMApplication.h"
#include "scene/C3DObject.h"
#include "scene/M3DOM.h"
#include "scene/M3DOMNode.h"
#include "scene/M3DOMScene.h"
#include "simulation/CBarEntryLook.h"
#include "simulation/CTIMLevel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

const char* const kBackgrounds[CTIMGame::kBackgroundCount] = {
    "tmo_background_bricks", "tmo_background_concrete", "tmo_background_paper",   "tmo_background_wall_paper",
    "tmo_background_metal",  "tmo_background_schist",   "tmo_background_cork",    "tmo_background_pool",
    "tmo_background_dungeon", "tmo_background_ingrain", "tmo_background_marble",  "tmo_background_moon",
    "tmo_background_space",  "tmo_background_metal3"};

// The connector and fuse dummies ride at a fixed offset from the cursor.
struct SDummyOffset {
    const char* pszName;
    CVector3 vOffset;
};
const SDummyOffset kDummyOffsets[] = {{"tmo_belt_dummy", CVector3(0.3f, 0.2f, -0.1f)},
                                      {"tmo_power_plug_dummy", CVector3(0.0f, 0.0f, -0.25f)},
                                      {"tmo_rope_dummy", CVector3(0.0f, 0.0f, -0.1f)},
                                      {"tmo_fuze_dummy", CVector3(0.0f, -0.25f, -0.1f)}};

// The share of its slot an entry may fill: the rest keeps neighbours apart
// as the camera sees them, parts standing out towards it looking bigger.
constexpr float kBarSlotFill = 0.9f;

// Element kinds and states the switch rules use.
enum {
    kKindRobot = 12,
    kKindPowerSwitch = 33,
    kKindGravitySwitch = 44,
    kKindFlag = 60,
    kKindDirectionDrive = 62,
    kKindPocketLamp = 74
};
constexpr int kBitSwitchable = 0x10;
constexpr int kBksScene = 2;
constexpr int kGravityModes = 3;
constexpr float kLeverOn = 1.0f;
constexpr float kFlagRaisedY = 0.38f;
constexpr float kBarTabHiddenY = -2.0f;
constexpr float kAtTarget = 0.001f;
constexpr float kBarScrollOffset = 1.4f;
// The gravity sign's swing after a change: its first swing out (radians),
// how fast it dies down (seconds to 1/e), one swing's time, when it rests.
constexpr float kSignSwingAmplitude = 0.35f;
constexpr float kSignSwingDecay = 0.9f;
constexpr float kSignSwingPeriod = 1.1f;
constexpr float kSignSwingTime = 4.0f;
constexpr const char* kSignPlankName = "mo_gravity_sign_plank";

int IsFlameKind(int nKind)
{
    return nKind == 48 || nKind == 49 || nKind == 51 || nKind == 52 || nKind == 76 || nKind == 77 || nKind == 78;
}

int StartsWith(const char* pszName, const char* pszPrefix)
{
    return std::strncmp(pszName, pszPrefix, std::strlen(pszPrefix)) == 0;
}

} // namespace

// --- Taking elements ------------------------------------------------------------------------

M3DOMNode* CTIMGame::CopyElement(M3DOMNode* pTemplate, M3DOMNode* pSource)
{
    if (!pTemplate || !m_pSelection) return nullptr;
    M3DOMScene* pScene = GetModelManager()->GetScene();
    FixSelectionPositions();
    m_pLevel->DropSelection();
    pScene->Refresh(pTemplate);
    const CVector3 vTemplatePos = pTemplate->m_vPos;
    M3DOMNode* pClone = pTemplate->Clone(pScene, m_pSelection);
    if (pSource == m_pLevel->GetBar()) CTIMLevel::RemoveBarBoard(pClone);
    if (pSource == m_pLevel->GetBar() || pSource == m_pElementBars) UndoBarLook(pClone);
    pClone->SetVisible(1);
    pClone->m_nCount = 1;
    // The clone stays where the entry is and rides with the cursor from
    // there; the dummies ride at their fixed offset.
    pClone->m_bRelativePosition = 0;
    pClone->m_vPos = vTemplatePos;
    for (const SDummyOffset& dummy : kDummyOffsets) {
        if (std::strcmp(pClone->GetName(), dummy.pszName) == 0) pClone->m_vPos = GetCursorPosition() + dummy.vOffset;
    }
    pClone->SetTargetToPosition();
    m_pSelection->m_bRelativePosition = 0;
    m_pSelection->m_vPos = GetCursorPosition();
    m_pSelection->SetTargetToPosition();
    m_vLastValid = m_pSelection->m_vPos;
    m_pSource = pSource;
    m_refs.pSelectionSource = pSource;
    m_refs.pPlacingTemplate = pTemplate;
    pScene->Refresh(m_pSelection);
    m_pLevel->SetupElements(m_pSelection);
    return pClone;
}

// Out of the bar a part lies as its template has it, not as its slot shows it.
void CTIMGame::UndoBarLook(M3DOMNode* pCopy)
{
    CBarEntryLook::Restore(pCopy, GetModelManager()->GetTemplateScene()->FindByName(pCopy->GetName()));
}

// The element bar's slots are wide enough for every part, but a board or a
// rail seen by its edge is a thin line no child takes for a board.
void CTIMGame::TipFlatElementBarEntries()
{
    M3DOMScene* pScene = GetModelManager()->GetScene();
    for (M3DOMNode* pBar : *m_pElementBars) {
        for (M3DOMNode* pEntry : *pBar) CBarEntryLook::TipIfFlat(pScene, pEntry);
    }
}

// A tall part reaching into its neighbours' slots (or, at the ends, behind
// the lid or the plank) is seen only in part. Each entry's slot reaches half
// way to its neighbours, the end ones as far out as in. Measured as drawn
// (its moving parts posed), so only once the bar stands still in view; a
// fitted entry stays so, and each bar is measured once.
void CTIMGame::FitElementBarEntries(M3DOMNode* pBar)
{
    if (m_fittedElementBars.count(pBar)) return;
    if (!pBar->m_bVisible || !m_pElementBars->m_bVisible || !pBar->m_bAtTarget || !m_pElementBars->m_bAtTarget) return;
    m_fittedElementBars.insert(pBar);
    M3DOMScene* pScene = GetModelManager()->GetScene();
    std::vector<M3DOMNode*> entries;
    for (M3DOMNode* pEntry : *pBar) entries.push_back(pEntry);
    std::sort(entries.begin(), entries.end(),
              [](const M3DOMNode* a, const M3DOMNode* b) { return a->m_vPosRel.y > b->m_vPosRel.y; });
    for (size_t i = 0; i < entries.size(); ++i) {
        const float y = entries[i]->m_vPosRel.y;
        float fUp = i > 0 ? 0.5f * (entries[i - 1]->m_vPosRel.y - y) : -1.0f;
        float fDown = i + 1 < entries.size() ? 0.5f * (y - entries[i + 1]->m_vPosRel.y) : -1.0f;
        if (fUp < 0.0f) fUp = fDown;
        if (fDown < 0.0f) fDown = fUp;
        if (fUp < 0.0f) fUp = fDown = 0.5f * CBarEntryLook::kSlotSize;
        CBarEntryLook::FitSlot(pScene, entries[i], 0.5f * CBarEntryLook::kSlotSize, kBarSlotFill * fUp,
                               kBarSlotFill * fDown);
    }
}

// --- Switching --------------------------------------------------------------------------------------

void CTIMGame::ToggleElement(M3DOMNode* pElement)
{
    if (!pElement || !(pElement->m_nValB & kBitSwitchable)) return;
    if (pElement->m_nBks == kBksScene || pElement->FindAncestorByBks(kBksScene)) return;
    const int nKind = pElement->m_nID;
    if (std::strcmp(pElement->GetName(), "tmo_pipe_ventil") == 0) {
        if (M3DOMNode* pValve = pElement->GetChild(0)) {
            pValve->m_vRotRel.z += kHalfPi;
            if (pValve->m_vRotRel.z > kHalfPi + kAtTarget) pValve->m_vRotRel.z = 0.0f;
            pValve->m_bAtTarget = 0;
        }
    } else if (std::strcmp(pElement->GetName(), "tmo_candle") == 0 || IsFlameKind(nKind)) {
        ToggleState(pElement);
        if (C3DObject* pFlame = pElement->GetObjectAt(1)) pFlame->m_bVisible = pElement->m_fValF != 0.0f;
        // Its flame burns while it is on, in the editor as in a run.
        m_pLevel->SyncFlame(pElement);
        TestGoalAfterSwitch(pElement);
    } else if (nKind == kKindRobot || nKind == kKindDirectionDrive || nKind == kKindPocketLamp) {
        ToggleState(pElement);
        // The element shows its new state: the robot's light and drive, the
        // zeppelin's propeller, the lamp's light cone.
        if (nKind == kKindRobot) UpdateRobot(pElement);
        if (nKind == kKindDirectionDrive) UpdateDirectionDrive(pElement);
        if (nKind == kKindPocketLamp) UpdatePocketLampLight(pElement);
        TestGoalAfterSwitch(pElement);
    } else if (nKind == kKindPowerSwitch) {
        if (M3DOMNode* pLever = pElement->FindByName("tmo_power_switch_lever"))
            pLever->m_fValF = pLever->m_fValF == kLeverOn ? -kLeverOn : kLeverOn;
    } else if (nKind == kKindFlag) {
        ToggleState(pElement);
        RaiseFlag(pElement);
    } else if (nKind == kKindGravitySwitch) {
        // The state is a float in the record: round it before counting on.
        const long nState = std::lround(pElement->m_fValF);
        pElement->m_fValF = static_cast<float>(((nState % kGravityModes) + kGravityModes + 1) % kGravityModes);
        SetGravitySwitchTexture(pElement, static_cast<int>(pElement->m_fValF));
    }
    if (nKind == kKindPowerSwitch || nKind == kKindGravitySwitch) GetModelManager()->GetScene()->Refresh(pElement);
}

void CTIMGame::ToggleState(M3DOMNode* pElement) { pElement->m_fValF = pElement->m_fValF != 0.0f ? 0.0f : 1.0f; }

void CTIMGame::TestGoalAfterSwitch(M3DOMNode* pElement)
{
    // A switched goal element that now differs from its start state reaches
    // its goal through the level's goal test, which counts it and solves the
    // level with the last goal. Only a run has a start state to differ from.
    if (m_pLevel->IsRunning() && pElement->m_fValF != pElement->m_fInitialState) m_pLevel->OnGoalReached(pElement);
}

void CTIMGame::RaiseFlag(M3DOMNode* pElement)
{
    M3DOMNode* pChild = pElement->GetChild(0);
    M3DOMNode* pGrandchild = pChild ? pChild->GetChild(0) : nullptr;
    M3DOMNode* pGreat = pGrandchild ? pGrandchild->GetChild(0) : nullptr;
    const float fY = pElement->m_fValF != 0.0f ? kFlagRaisedY : 0.0f;
    for (M3DOMNode* pNode : {pGrandchild, pGreat}) {
        if (!pNode) continue;
        pNode->m_vPosRel.y = fY;
        pNode->m_vTargetPosRel.y = fY;
    }
}

// --- Buttons of the board -----------------------------------------------------------------------

void CTIMGame::OnGuiButton(M3DOMNode* pPressed)
{
    // The pressed node's button: its nearest BKS-5 ancestor, or a button of
    // the shipped scene known by its name.
    M3DOMNode* pButton = FindSceneButton(pPressed);
    if (!pButton || !m_bInitialised) return;
    const char* pszName = pButton->GetName();
    const int bRunning = m_pLevel->IsRunning();
    if (std::strcmp(pszName, "mo_switch_start_stop") == 0) {
        if (IsRunToggleOpen()) StartStopSimulation();
    } else if (std::strcmp(pszName, "mo_switch_editor_game") == 0) {
        SwitchEditorGame();
    } else if (StartsWith(pszName, "mo_button_context_")) {
        OnContextButton(pButton);
    } else if (std::strstr(pszName, "mo_tab") && !m_bGameSide) {
        M3DOMNode* pParent = pButton->GetParent();
        if (pParent) SelectElementBarTab(pParent->GetChildIndex(pButton));
    } else if (!bRunning) {
        if (m_bGameSide)
            OnGameSideButton(pszName);
        else
            OnEditorSideButton(pszName);
    }
    ScrollLevelBar(pButton);
}

void CTIMGame::OnGameSideButton(const char* pszName)
{
    const std::string name = pszName;
    if (name == "mo_button_reset") {
        const double dTime = m_pLevel->GetTimeCounter();
        ForgetElementReferences();
        if (m_pLevel->Restore(m_pLevel->GetLevelStartChunk()) > 0) ReturnUnlockedToBar();
        m_pLevel->SetTimeCounter(dTime);
        LockLevelElements();
        HideLevelGoalZones();
        PushNotice("experiment_reset");
    } else if (name == "mo_button_options") {
        if (m_pDialogs) m_pDialogs->ShowDialog(ITIMDialogs::kOptions);
    } else if (name == "mo_button_instructions") {
        PlayLevelIntro(m_nLevelIndex);
        if (m_pDialogs) m_pDialogs->ShowMemo(m_pLevel->GetDescription().GetText());
    } else if (name == "mo_button_exit_game") {
        AskToExit();
    }
}

void CTIMGame::AskToExit()
{
    if (m_bLevelMode) {
        if (m_pDialogs)
            m_pDialogs->OpenMessageBox(LookupString("want_to_exit_q"), LookupString("exit_q"),
                                       ITIMDialogs::kYes | ITIMDialogs::kNo);
        return;
    }
    AskLevelCommand(kCommandLeaveLab, "want_to_leave_your_lab_q", "exit_q");
}

void CTIMGame::OnEditorSideButton(const char* pszName)
{
    const std::string name = pszName;
    if (name == "mo_button_clear") {
        if (!m_bLevelMode) AskLevelCommand(kCommandClearExperiment, "clearing_experiement_q", "clearing_q");
    } else if (name == "mo_button_load") {
        RunLevelCommand(kCommandChooser);
    } else if (name == "mo_button_save") {
        EndEditAction();
        FixSelectionPositions();
        m_pLevel->DropSelection();
        AskSaveExperimentAs(kCommandNone);
    } else if (name == "mo_button_options") {
        if (m_pDialogs) m_pDialogs->ShowDialog(ITIMDialogs::kOptions);
    } else if (name == "mo_button_level_properties") {
        EndEditAction();
        if (m_pDialogs)
            m_pDialogs->ShowLevelProperties(m_pLevel->GetDescription().GetText(), m_pLevel->GetTimeValue(),
                                            GetCurrentBackground(), m_pLevel->GetGravityMode());
    } else if (name == "mo_button_exit") {
        AskToExit();
    } else if (name == "mo_button_rename") {
        RenameCurrentExperiment();
    }
}

void CTIMGame::ScrollLevelBar(M3DOMNode* pButton)
{
    if (!pButton || m_pLevel->IsRunning() || m_bStartMenu) return;
    if (pButton == m_pScrollDown || pButton == m_pScrollUp) {
        M3DOMNode* pBar = m_pLevel->GetBar();
        const float fY = pBar->m_vPosRel.y;
        if (pButton == m_pScrollDown) {
            const float a = static_cast<float>(pBar->GetChildCount() - 1) * kBarEntryStep - kBarScrollOffset - fY;
            if (a > 0.0f) pBar->m_vTargetPosRel.y = fY + (a < kScrollStep ? a : kScrollStep);
        } else {
            const float fTarget = fY - kScrollStep;
            pBar->m_vTargetPosRel.y = fTarget < kScrollTopY ? kScrollTopY : fTarget;
        }
        pBar->m_fVelocity = kScrollSpeed;
        pBar->m_bAtTarget = 0;
    }
    // The press animation: the button sinks in at once and rises back to
    // its rest, following its target as the scene moves every node.
    auto it = m_buttonRest.find(pButton);
    if (it == m_buttonRest.end()) it = m_buttonRest.emplace(pButton, pButton->m_vPosRel.z).first;
    pButton->m_vPosRel.z = it->second + kPressDepth;
    pButton->m_vTargetPosRel = pButton->m_vPosRel;
    pButton->m_vTargetPosRel.z = it->second;
    pButton->m_fVelocity = kPressReturnSpeed;
    pButton->m_bAtTarget = 0;
}

// --- Backgrounds ----------------------------------------------------------------------------------

int CTIMGame::GetBackgroundIndex(const char* pszName)
{
    for (int i = 0; pszName && i < kBackgroundCount; ++i) {
        if (std::strcmp(kBackgrounds[i], pszName) == 0) return i;
    }
    return -1;
}

const char* CTIMGame::GetBackgroundName(int nIndex)
{
    return nIndex >= 0 && nIndex < kBackgroundCount ? kBackgrounds[nIndex] : nullptr;
}

int CTIMGame::GetCurrentBackground() const
{
    M3DOMNode* pShown = m_pBackground ? m_pBackground->GetChild(0) : nullptr;
    const int nIndex = pShown ? GetBackgroundIndex(pShown->GetName()) : -1;
    return nIndex < 0 ? 0 : nIndex;
}

// --- Per-frame looks ---------------------------------------------------------------------------

void CTIMGame::UpdateBarEntries()
{
    // The tabs slide down out of view and up into view: hidden at the
    // bottom, shown again as soon as they rise. While the whole column is
    // lowered (a run, the game view) none of them shows.
    if (!m_pElementBars->m_bVisible) return;
    for (int i = 0; i < m_pElementBars->GetChildCount(); ++i) {
        M3DOMNode* pBar = m_pElementBars->GetChild(i);
        const int bLow = pBar->m_vPosRel.y <= kBarTabHiddenY + kAtTarget;
        if (pBar->m_bVisible && bLow)
            pBar->SetVisible(0);
        else if (!pBar->m_bVisible && !bLow)
            pBar->SetVisible(1);
    }
}

void CTIMGame::UpdateGravityDisplay()
{
    // The sign over the element bar shows the level's gravity (earth, moon,
    // none) with the gravity switch's pictures; it changes only with the mode.
    static const char* const kSignPictures[CTIMLevel::kGravityModeCount] = {
        "power_gravity_earth", "power_gravity_moon", "power_gravity_non"};
    if (!m_pOscillator || !m_pOscillator->m_bVisible) return;
    const int nMode = static_cast<int>(m_pLevel->GetGravityMode());
    if (nMode == m_nShownGravity || nMode < 0 || nMode >= CTIMLevel::kGravityModeCount) return;
    C3DObject* pSign = m_pOscillator->GetObjectAt(0);
    CShader* pPicture = FindShader(kSignPictures[nMode]);
    if (!pSign || !pPicture) return;
    pSign->SetShader(pPicture);
    m_nShownGravity = nMode;
}

void CTIMGame::SwingGravitySign(double fDt)
{
    if (!m_pSignPlank || !m_pOscillator) return;
    const int nMode = static_cast<int>(m_pLevel->GetGravityMode());
    if (nMode != m_frame.nSwingGravity) {
        // The sign of the first frame only hangs; a change swings it.
        if (m_frame.nSwingGravity >= 0) m_frame.fSignSwingTime = 0.0f;
        m_frame.nSwingGravity = nMode;
    }
    float fAngle = 0.0f;
    if (m_frame.fSignSwingTime >= 0.0f) {
        m_frame.fSignSwingTime += static_cast<float>(fDt);
        const float t = m_frame.fSignSwingTime;
        if (t < kSignSwingTime)
            fAngle = kSignSwingAmplitude * std::exp(-t / kSignSwingDecay) * std::sin(kTwoPi * t / kSignSwingPeriod);
        else
            m_frame.fSignSwingTime = -1.0f;
    }
    HangSignFromPlank(fAngle);
}

void CTIMGame::FindSignPlank()
{
    M3DOMNode* pParent = m_pOscillator ? m_pOscillator->GetParent() : nullptr;
    m_pSignPlank = pParent ? pParent->FindByName(kSignPlankName) : nullptr;
    // Both hang from the same parent by offsets, or the swing would tear them apart.
    if (m_pSignPlank && (m_pSignPlank->GetParent() != pParent || !m_pSignPlank->m_bRelativePosition ||
                         !m_pOscillator->m_bRelativePosition))
        m_pSignPlank = nullptr;
}

void CTIMGame::HangSignFromPlank(float fAngle)
{
    m_pSignPlank->m_vRot.z = fAngle;
    const float c = std::cos(fAngle), s = std::sin(fAngle);
    const CVector3& v = m_frame.vSignOffset;
    m_pOscillator->m_vPosRel = m_pSignPlank->m_vPosRel + CVector3(c * v.x - s * v.y, s * v.x + c * v.y, v.z);
    m_pOscillator->m_vTargetPosRel = m_pOscillator->m_vPosRel;
    m_pOscillator->m_vRot.z = fAngle;
}

void CTIMGame::SetSimulationButton(int bRunning)
{
    SetStartStopShown(bRunning ? kPauseShown : kPlayShown);
}

// --- The level's rules the game flow runs ------------------------------------------------------------

void CTIMGame::ReturnUnlockedToBar()
{
    FixSelectionPositions();
    // The unlocked parts go back, and so do the player's connections between
    // fixed parts: a cable of the solution must not stay plugged.
    m_pLevel->ResetToBar();
}

void CTIMGame::LockLevelElements()
{
    for (M3DOMNode* pElement : *m_pLevel->GetElements()) {
        if (pElement->m_nUnlocked) continue;
        pElement->m_nFixed = 1;
        for (int nKind : {CTIMLevel::kTagPower, CTIMLevel::kTagWheel, CTIMLevel::kTagRope})
            pElement->SetConnectedTagsValue(nKind, 1.0f);
    }
}

void CTIMGame::HideLevelGoalZones()
{
    constexpr int kKindGoalZone = 8;
    for (M3DOMNode* pElement : *m_pLevel->GetElements()) {
        if (pElement->m_nID == kKindGoalZone) pElement->SetVisible(0);
    }
}

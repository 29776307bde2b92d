// The game logic in time: the per-frame logic (input, cursor, shortcuts,
// picking, mouse buttons, animations) and the fixed tick (start-screen
// machinery, counters, camera zoom, physics steps).
//
#include "game/CTIMGame.h"

#include "core/CRandom.h"
#include "core/MathUtil.h"
#include "game/CFlipCounter.h"
#include "game/CWorldContent.h"
#include "game/ITIMApplication.h"
#include "graphics/CCamera.h"
#include "graphics/CFrustum.h"
#include "graphics/CRenderDevice.h"
#include "gui/CToolTip.h"
#include "platform/CInputDevice.h"
#include "platform/CSoundDevice.h"
#include "platform/CSoundHandler.h"
#include "platform/CSoundOgg.h"
#include "scene/C3DObject.h"
#include "scene/C3DObjectList.h"
#include "scene/CTagKind.h"
#include "scene/CPhysWorld.h"
#include "scene/M3DOM.h"
#include "scene/M3DOMNode.h"
#include "scene/M3DOMScene.h"
#include "simulation/CConnection.h"
#include "simulation/CConnectionList.h"
#include "simulation/CCloth.h"
#include "simulation/CEffectList.h"
#include "simulation/ILevelConnections.h"
#include "simulation/CTIMLevel.h"
#include "simulation/CWorldChunk.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr const char* kCheatMessage = "Cheat: All experiments set to 'already passed'.";

// A ray this close to parallel with the board never meets it.
constexpr float kParallelLimit = 1e-6f;

constexpr double kMenuCommentInterval = 20.0;
constexpr double kIdleCommentInterval = 32.0;
constexpr int kMenuCommentCount = 10;
constexpr int kMenuCommentChance = 5;
constexpr int kIdleCommentCount = 10;
constexpr const char* kMenuComments = "data/sounds/menu";
constexpr const char* kIdleComments = "data/sounds/idle";
constexpr double kContextDelay = 0.15;
constexpr float kContextHideMargin = 0.2f;

// Planks and bars outside the start menu.
constexpr float kPlankTurnSpeed = 5.0f;
constexpr float kPlankOpenAngle = -1.57f;
constexpr float kLevelPlankTurnSpeed = 4.0f;
constexpr float kTabsHiddenY = -0.3f;
constexpr float kTabsShownY = 0.0f;
constexpr float kBarsHiddenY = -2.0f;
constexpr float kSwitchLimit = 0.7853982f;

// Start-screen machinery.
constexpr float kLeverDown = kPi;
constexpr float kLeverUp = 4.712389f;
constexpr float kGearTarget = 2.0f;
constexpr float kGearResponse = 2.0f;
constexpr float kSecondGearRatio = -0.5f;
constexpr float kNoteSwing = 0.3f;
constexpr float kNoteResponse = 3.0f;
constexpr float kSwingFrequency = 5.0f;
constexpr float kZeppelinSwing = 0.3f;
constexpr float kZeppelinCalm = 0.005f;
constexpr float kZeppelinSpin = 15.0f;
constexpr int kZeppelinScatter = 3000;
constexpr float kZeppelinTargetX = -4.0f;

// Signal lamp and counters. Stopped, the lamp slows from its spin to a creep
// and then eases into its front (angle 0 of the turn), so it never rests
// showing its white back.
constexpr float kSignalSpin = 5.0f;
constexpr float kSignalCreep = 1.5f;
constexpr float kSignalSettle = 3.0f; // per second, of the angle left to the front
constexpr float kSignalRestAngle = 0.002f;
constexpr float kFullTurn = 6.2831855f;
constexpr int kFreeElements = 50;

// Physics: two half steps per tick while running, one whole on the menu.
constexpr int kRunSubSteps = 2;

// One key state read from the device.
int KeyDown(CInputDevice* pInput, int nScanCode) { return pInput && pInput->GetKeyState(nScanCode) ? 1 : 0; }

int ButtonDown(CInputDevice* pInput, int nButton) { return pInput && pInput->GetMouseButton(nButton) ? 1 : 0; }

void ReadButtons(CInputDevice* pInput, int abDown[CMouseButtons::kButtonCount])
{
    for (int i = 0; i < CMouseButtons::kButtonCount; ++i) abDown[i] = ButtonDown(pInput, i);
}

// Turns an angle toward a stop at a speed (radians per second); 1 once there.
int TurnToward(float* pfAngle, float fStop, float fSpeed, double fDt)
{
    const float fStep = static_cast<float>(std::fabs(fSpeed * fDt));
    if (std::fabs(fStop - *pfAngle) <= fStep) {
        *pfAngle = fStop;
        return 1;
    }
    *pfAngle += fStop > *pfAngle ? fStep : -fStep;
    return 0;
}

int IsNear(float a, float b) { return std::fabs(a - b) < 1e-4f; }

template <typename F> void VisitSubtree(M3DOMNode* pNode, F&& visit)
{
    if (!pNode) return;
    visit(pNode);
    for (int i = 0; i < pNode->GetChildCount(); ++i) VisitSubtree(pNode->GetChild(i), visit);
}

} // namespace

// --- Helpers ---------------------------------------------------------------------------------

int CTIMGame::IsKeyDown(int nScanCode) const { return KeyDown(m_pApp->GetInputDevice(), nScanCode); }

double CTIMGame::TickLength() const { return m_pApp ? m_pApp->GetTickStep() : 0.0; }

void CTIMGame::NormalizeRect(SRect* pOut, const SRect& in)
{
    if (!pOut) return;
    *pOut = in;
    if (pOut->nLeft > pOut->nRight) std::swap(pOut->nLeft, pOut->nRight);
    if (pOut->nTop > pOut->nBottom) std::swap(pOut->nTop, pOut->nBottom);
}

// --- Update ----------------------------------------------------------------------------------

void CTIMGame::Update(double fDt)
{
    if (!m_bInitialised) return;
    m_frame.dFrameTime = fDt;
    CaptureRests();
    if (TogglePauseByKey()) return;
    MoveProfessor(fDt);
    if (m_bStartMenu) PlayMenuComment();
    UpdateCursor();
    if (!m_bStartMenu) AnimateBars(fDt);
    if (!m_pLevel->IsRunning()) ConsiderIdleComment();
    const int bFocused = m_pApp->IsDesktopFocused();
    if (bFocused) RunShortcuts();
    Pick();
    UpdateContextTarget();
    UpdateContextButtonHover();
    if (bFocused) OnGuiButton();
    int nMouseX = 0, nMouseY = 0;
    m_pApp->GetPointer(&nMouseX, &nMouseY);
    if (nMouseX != m_frame.nLastMouseX || nMouseY != m_frame.nLastMouseY) m_frame.dLastMouseMove = Now();
    m_frame.nLastMouseX = nMouseX;
    m_frame.nLastMouseY = nMouseY;
    UpdateToolTipKey();
    if (!m_pLevel->IsRunning()) {
        FollowCursorWithSelection();
        HoldEditorKeys(bFocused);
        RunMouseButtons(bFocused);
        DeleteSelectionByKey(bFocused);
        FollowCarriedEnd();
    }
    if (m_pConnections) m_pConnections->Update(m_pLevel->IsRunning());
    m_pMessages->Expire();
    int abDown[CMouseButtons::kButtonCount];
    ReadButtons(m_pApp->GetInputDevice(), abDown);
    m_buttons.EndFrame(abDown);
    // Outside the start menu: the effects that follow their elements, the
    // level-done watch, and the looks of the elements wherever they are shown.
    if (!m_bStartMenu) {
        m_pLevel->UpdateElementEffects();
        UpdateAllElementVisuals();
    }
    TurnEditorSwitch(fDt);
    m_shortcuts.EndFrame([this](int nScanCode) { return IsKeyDown(nScanCode); });
}

void CTIMGame::CaptureRests()
{
    // Where the moving parts rest, as the scene was read.
    if (m_frame.bRestsKnown) return;
    m_frame.bRestsKnown = 1;
    m_frame.fProfessorRestX = m_pProfessor->m_vPosRel.x;
    m_frame.fTabsRestY = m_pElementBarsTabs->m_vPosRel.y;
    m_frame.fBarsRestY = m_pElementBars->m_vPosRel.y;
    if (m_pSignPlank) m_frame.vSignOffset = m_pOscillator->m_vPosRel - m_pSignPlank->m_vPosRel;
}

int CTIMGame::TogglePauseByKey()
{
    CInputDevice* pInput = m_pApp->GetInputDevice();
    if (pInput && !m_bLabMode && m_pApp->IsDesktopFocused()) {
        for (const CInputEvent& event : pInput->GetEvents()) {
            if (event.m_nType != kInputKeyUp || event.m_nParam != CShortcutKeys::kKeyP) continue;
            const int bPaused = !m_pApp->IsPaused();
            m_pApp->SetPaused(bPaused);
            if (CSoundHandler* pHandler = m_pApp->GetSoundFXHandler())
                pHandler->SetVolume(bPaused ? CSoundDevice::kVolumeSilent
                                            : m_pApp->GetSetting(CGameSettings::kSoundFXVol));
        }
    }
    return m_pApp->IsPaused();
}

void CTIMGame::MoveProfessor(double fDt)
{
    M3DOMNode* pProf = m_pProfessor;
    if (IsNear(pProf->m_vTargetPosRel.x, kProfessorTalkX) && !pProf->m_bVisible) {
        pProf->SetVisible(1);
        pProf->m_vRot = CVector3();
        pProf->m_vAngularVelocity = CVector3();
        ResetProfessorPose();
    }
    const int bAtRest = IsNear(pProf->m_vTargetPosRel.x, m_frame.fProfessorRestX);
    if (pProf->m_bAtTarget && bAtRest && pProf->m_bVisible) pProf->SetVisible(0);
    if (!m_bStartMenu && pProf->m_bVisible && pProf->m_bAtTarget && !bAtRest && !MoveMouth(fDt)) {
        // Once he stands in, he goes back when his speech has ended or speech is off.
        pProf->m_vTargetPosRel.x = m_frame.fProfessorRestX;
        pProf->m_bAtTarget = 0;
    }
    AnimateProfessor(fDt);
}

int CTIMGame::PlaySpeechFile(const char* pszFolder, int nNumber)
{
    // The game flow's speech stream (nothing while "Speech" is off or the
    // professor still speaks), played without bringing the professor in.
    if (OpenOggFromDirByID(pszFolder, nNumber) <= 0) return 0;
    PlaySpeech();
    CSoundDevice* pDevice = m_pApp->GetSoundDevice();
    return pDevice && m_nSpeechChannel >= 0 && pDevice->IsPlaying(m_nSpeechChannel);
}

void CTIMGame::PlayMenuComment()
{
    const double fNow = Now();
    if (fNow - m_frame.dLastMenuComment <= kMenuCommentInterval) return;
    const int n = static_cast<int>(CRandom::Next() % kMenuCommentCount);
    if (n <= kMenuCommentChance) PlaySpeechFile(kMenuComments, n);
    m_frame.dLastMenuComment = fNow - static_cast<double>(CRandom::Next() % 3);
}

void CTIMGame::UpdateCursor()
{
    CCamera* pCamera = m_pApp->GetCamera();
    CRenderDevice* pDevice = m_pApp->GetRenderDevice();
    if (!pCamera || !pDevice || !m_pCursor) return;
    int nX = 0, nY = 0;
    m_pApp->GetPointer(&nX, &nY);
    CVector3 vOrigin, vDirection;
    if (!pCamera->ScreenToRay(pDevice, static_cast<float>(nX), static_cast<float>(nY), &vOrigin, &vDirection))
        return;
    m_vPickOrigin = vOrigin;
    m_vPickDirection = vDirection;
    // A ray along the board never meets it: the cursor stays where it was.
    if (!(std::fabs(vDirection.z) > kParallelLimit)) return;
    const float t = -vOrigin.z / vDirection.z;
    const CVector3 vCursor(vOrigin.x + t * vDirection.x, vOrigin.y + t * vDirection.y, 0.0f);
    if (!std::isfinite(vCursor.x) || !std::isfinite(vCursor.y)) return;
    m_frame.vCursor = vCursor;
    m_pCursor->m_vPos = vCursor;
    m_pCursor->m_vTargetPos = vCursor;
    GetModelManager()->GetScene()->Refresh(m_pCursor);
}

void CTIMGame::AnimateBars(double fDt)
{
    UpdateModeButtons(fDt);
    SwingGravitySign(fDt);
    if (C3DObject* pFlag = m_pBeltFlag->FindObjectByName("Flag")) pFlag->m_bVisible = m_pBeltFlag->m_bVisible;
    m_pElementBarsTabs->SetVisible(m_pElementBarsTabs->m_bAtTarget &&
                                           IsNear(m_pElementBarsTabs->m_vPosRel.y, m_frame.fTabsRestY + kTabsHiddenY)
                                       ? 0
                                       : 1);
    const int bClosed = m_bGameSide || m_pLevel->IsRunning();
    if (bClosed) {
        if (TurnToward(&m_pPlankBottom->m_vRot.x, 0.0f, kPlankTurnSpeed, fDt)) m_pBeltFlag->SetVisible(0);
        m_pElementBarsTabs->m_vTargetPosRel.y = m_frame.fTabsRestY + kTabsHiddenY;
        SlideBarsTo(m_frame.fBarsRestY + kBarsHiddenY);
        // Lowered, the bars leave the column to the parts bar.
        if (m_pElementBars->m_bAtTarget && m_pElementBars->m_bVisible) m_pElementBars->SetVisible(0);
    } else {
        if (TurnToward(&m_pPlankBottom->m_vRot.x, kPlankOpenAngle, kPlankTurnSpeed, fDt))
            m_pBeltFlag->SetVisible(1);
        m_pElementBarsTabs->m_vTargetPosRel.y = m_frame.fTabsRestY + kTabsShownY;
        SlideBarsTo(m_frame.fBarsRestY);
        // Shown again, only the chosen tab's bar stays in view.
        if (!m_pElementBars->m_bVisible) {
            m_pElementBars->SetVisible(1);
            UpdateBarEntries();
        }
    }
    // The parts bar's plank opens in the game view while the level stands.
    const int bLevelBarOpen = m_bGameSide && !m_pLevel->IsRunning();
    if (TurnToward(&m_pLevelBarPlank->m_vRot.y, bLevelBarOpen ? kPlankOpenAngle : 0.0f, kLevelPlankTurnSpeed, fDt) &&
        bLevelBarOpen && m_pLevel->GetBar())
        m_pLevel->GetBar()->SetVisible(1);
    if (IsEditView() && !m_pLevel->IsRunning()) m_apCounters[kElementCount]->SetVisible(1);
}

void CTIMGame::SlideBarsTo(float fY)
{
    // A new target clears the arrived flag at once: the bars must slide all
    // the way before they count as lowered, not vanish on the old arrival.
    if (m_pElementBars->m_vTargetPosRel.y == fY) return;
    m_pElementBars->m_vTargetPosRel.y = fY;
    m_pElementBars->m_bAtTarget = 0;
}

void CTIMGame::ConsiderIdleComment()
{
    const double fNow = Now();
    if (!m_bLevelMode || !m_bGameSide || m_bStartMenu) return;
    if (fNow - m_frame.dLastInput <= kIdleCommentInterval) return;
    const int nFrequency = m_pApp->GetCommentFrequency();
    // Milliseconds of the clock in 64 bits: a long session must not wrap them.
    const int64_t nMilliseconds = static_cast<int64_t>(std::floor(fNow * 1000.0));
    const int64_t nChance = static_cast<int64_t>(std::floor(fNow * 1000.0 * (100.0 - nFrequency)));
    if (nFrequency < 100 && nChance % 2 == 0) {
        if (PlaySpeechFile(kIdleComments, static_cast<int>(nMilliseconds % kIdleCommentCount)) && m_pProfessor) {
            m_pProfessor->m_vTargetPosRel.x = kProfessorTalkX;
            m_pProfessor->m_bAtTarget = 0;
        }
    }
    m_frame.dLastInput = fNow;
}

// --- Shortcuts ----------------------------------------------------------------------------------

void CTIMGame::RunShortcuts()
{
    CShortcutKeys::SModes modes;
    modes.bStartMenu = m_bStartMenu;
    modes.bLevelMode = m_bLevelMode;
    modes.bEditView = IsEditView();
    modes.bRunning = m_pLevel->IsRunning();
    modes.bSolved = !IsRunToggleOpen();
    const std::vector<CShortcutKeys::SAction> actions =
        m_shortcuts.Run(modes, [this](int nScanCode) { return IsKeyDown(nScanCode); });
    for (const CShortcutKeys::SAction& action : actions) RunShortcut(action.nAction, action.nArgument);
    if (!m_bStartMenu) RunWheel();
}

void CTIMGame::RunShortcut(int nAction, int nArgument)
{
    switch (nAction) {
    case CShortcutKeys::kToggleShadows:
        m_pApp->SetSetting(CGameSettings::kShadows, !m_pApp->GetSetting(CGameSettings::kShadows));
        break;
    case CShortcutKeys::kCheat:
        m_pContent->SetAllPassed(1);
        m_pMessages->Add(kCheatMessage, 1);
        break;
    case CShortcutKeys::kCameraFollow: m_frame.bCameraFollow = !m_frame.bCameraFollow; break;
    case CShortcutKeys::kEscapePress: OnPress(CMouseButtons::kRight); break;
    case CShortcutKeys::kStartStop: StartStopByKey(); break;
    case CShortcutKeys::kSwitchView: SwitchEditorGame(); break;
    case CShortcutKeys::kFlip: DoSelectionAction(kActionFlip, 0); break;
    case CShortcutKeys::kTurn: DoSelectionAction(kActionTurn, nArgument); break;
    case CShortcutKeys::kToggleUnlock: DoSelectionAction(kActionUnlock, 0); break;
    case CShortcutKeys::kToggleGoal: DoSelectionAction(kActionGoal, 0); break;
    case CShortcutKeys::kToggleSwitch: DoSelectionAction(kActionSwitch, 0); break;
    case CShortcutKeys::kSelectTab: SelectElementBarTab(nArgument); break;
    case CShortcutKeys::kDeleteEntry: DeletePartsBarEntry(); break;
    case CShortcutKeys::kNextBackground:
        if (!m_pLevel->IsRunning() && m_pLevel->NextBackground()) m_pLevel->SetChanged(1);
        break;
    case CShortcutKeys::kPhysicsDebug: m_bPhysicsDebug = !m_bPhysicsDebug; break;
    default: break;
    }
}

void CTIMGame::StartStopByKey()
{
    // What is held is dropped without the release that would follow.
    OnRelease(m_buttons.IsHeld(CMouseButtons::kLeft), m_buttons.IsHeld(CMouseButtons::kRight));
    m_buttons.SuppressNextRelease();
    // A connection being placed is cancelled (its end put down).
    if (IsCarryingCableEnd()) DropCarriedCableEnd();
    StartStopSimulation();
}

void CTIMGame::RunWheel()
{
    CInputDevice* pInput = m_pApp->GetInputDevice();
    if (!pInput || m_pLevel->IsRunning()) return;
    for (const CInputEvent& event : pInput->GetEvents()) {
        if (event.m_nType != kInputWheel) continue;
        const int nSteps = CMouseButtons::WheelSteps(event.m_nParam);
        if (m_frame.vCursor.x > kElementBarX) {
            // Over the element bar the wheel scrolls the parts bar (up for positive).
            for (int i = 0; i < (nSteps < 0 ? -nSteps : nSteps); ++i) ScrollLevelBar(nSteps > 0 ? m_pScrollUp : m_pScrollDown);
            continue;
        }
        for (int i = 0; i < (nSteps < 0 ? -nSteps : nSteps); ++i) DoSelectionAction(kActionTurn, nSteps > 0 ? 1 : -1);
    }
}

// --- Picking, context target and tooltip -----------------------------------------------------

void CTIMGame::Pick()
{
    C3DObjectList* pObjects = GetModelManager()->GetScene()->GetObjectList();
    // What rides at the pointer from a bar (a part, a coil, a plug) is never
    // what the pointer points at: the press looks for what lies under it.
    C3DObject* pHit = PickPast(pObjects, IsCarryingFromBar() ? m_pSelection : nullptr);
    pHit = NoteBehindZeppelin(pObjects, pHit);
    m_frame.pPicked = pHit ? pHit->GetOwner() : nullptr;
    m_refs.pHovered = m_frame.pPicked ? m_frame.pPicked->FindAncestorByBks(1) : nullptr;
    // A bar's part is hit anywhere in its outline, also between a magnet's poles.
    if (!m_refs.pHovered && !FindSceneButton(m_frame.pPicked)) {
        if (M3DOMNode* pEntry = FindBarEntryAt(m_frame.vCursor)) m_frame.pPicked = m_refs.pHovered = pEntry;
    }
    // A fuse is picked by its cord, which has no solid object: first one of
    // the selection, after the connections one of the placed elements. Over
    // the ring's buttons nothing else is hovered; the connection being laid is
    // never its own hover.
    const int bOnRing = IsOnContextRing(m_frame.pPicked);
    if (!m_refs.pHovered && !bOnRing) m_refs.pHovered = FuseUnderCursor(m_pSelection);
    void* pConnection = m_pConnections && !bOnRing ? m_pConnections->FindConnectionAt(m_frame.vCursor) : nullptr;
    m_frame.pHoveredConnection = pConnection == m_carried.pConnection ? nullptr : pConnection;
    if (!m_refs.pHovered && !bOnRing) m_refs.pHovered = FuseUnderCursor(m_pLevel->GetElements());
}

// The zeppelin drifts across the start menu in front of its notes; a note
// behind it is still the child's choice, so the note wins the pick. The
// zeppelin is grabbed where no note lies behind it.
C3DObject* CTIMGame::NoteBehindZeppelin(C3DObjectList* pObjects, C3DObject* pHit)
{
    if (!pHit || !m_bStartMenu || !m_pZeppelin || pHit->GetOwner() != m_pZeppelin) return pHit;
    C3DObject* pBehind = PickPast(pObjects, m_pZeppelin);
    const M3DOMNode* pOwner = pBehind ? pBehind->GetOwner() : nullptr;
    return pOwner && pOwner->GetParent() == m_pStartMenuMain ? pBehind : pHit;
}

// The nearest object on the pick ray, the subtree's own objects left out
// (none when pSkipped is null).
C3DObject* CTIMGame::PickPast(C3DObjectList* pObjects, M3DOMNode* pSkipped)
{
    std::vector<C3DObject*> skipped;
    if (pSkipped) {
        VisitSubtree(pSkipped, [&skipped](M3DOMNode* pNode) {
            for (C3DObject* pObject : pNode->GetObjects()) {
                if (!pObject->m_bPickable) continue;
                pObject->m_bPickable = 0;
                skipped.push_back(pObject);
            }
        });
    }
    C3DObject* pHit = pObjects->PickNearest(m_vPickOrigin, m_vPickDirection);
    for (C3DObject* pObject : skipped) pObject->m_bPickable = 1;
    return pHit;
}

M3DOMNode* CTIMGame::FuseUnderCursor(M3DOMNode* pNode)
{
    // Not the fuse being laid: its cord ends at the pointer.
    M3DOMNode* pFuse = m_pLevel->FindFuseAt(pNode, m_frame.vCursor);
    return pFuse == m_refs.pFuseDrawn ? nullptr : pFuse;
}

M3DOMNode* CTIMGame::FindBarEntryAt(const CVector3& vCursor) const
{
    if (vCursor.x <= kElementBarX) return nullptr;
    M3DOMNode* apLists[] = {m_bGameSide ? m_pLevel->GetBar() : nullptr, m_bGameSide ? nullptr : m_pElementBars};
    for (M3DOMNode* pList : apLists) {
        if (!pList || !pList->m_bVisible) continue;
        for (M3DOMNode* pGroup : *pList) {
            // The element bar holds its entries in tabs; the parts bar directly.
            if (!pGroup->m_bVisible) continue;
            if (pList == m_pLevel->GetBar() && OutlineHolds(pGroup, vCursor)) return pGroup;
            if (pList != m_pElementBars) continue;
            for (M3DOMNode* pEntry : *pGroup) {
                if (pEntry->m_bVisible && OutlineHolds(pEntry, vCursor)) return pEntry;
            }
        }
    }
    return nullptr;
}

int CTIMGame::OutlineHolds(M3DOMNode* pEntry, const CVector3& v)
{
    // The box of the entry's shapes, each scaled as it is drawn.
    int bHolds = 0;
    VisitSubtree(pEntry, [&](M3DOMNode* pNode) {
        for (C3DObject* pObject : pNode->GetObjects()) {
            CVector3 vMin, vMax;
            if (bHolds || !pObject->m_bVisible || !pObject->GetBounds(&vMin, &vMax)) continue;
            const CVector3& p = pObject->m_vPosition;
            const float fScaleX = std::fabs(pObject->m_vScale.x * pObject->m_vScal.x);
            const float fScaleY = std::fabs(pObject->m_vScale.y * pObject->m_vScal.y);
            const float fLeft = p.x + (vMin.x - p.x) * fScaleX, fRight = p.x + (vMax.x - p.x) * fScaleX;
            const float fLow = p.y + (vMin.y - p.y) * fScaleY, fHigh = p.y + (vMax.y - p.y) * fScaleY;
            bHolds = v.x >= std::min(fLeft, fRight) && v.x <= std::max(fLeft, fRight) && v.y >= std::min(fLow, fHigh) &&
                     v.y <= std::max(fLow, fHigh);
        }
    });
    return bHolds;
}

int CTIMGame::IsOnContextRing(const M3DOMNode* pNode) const
{
    for (const M3DOMNode* p = pNode; p; p = p->GetParent()) {
        if (p == m_pContextMenu) return 1;
    }
    return 0;
}

M3DOMNode* CTIMGame::ContextButtonOf(M3DOMNode* pNode) const
{
    for (M3DOMNode* p = pNode; p; p = p->GetParent()) {
        if (p->GetParent() == m_pContextMenu) return p;
    }
    return nullptr;
}

void CTIMGame::ClearContextTarget()
{
    SetNodeVisible(m_pContextMenu, 0);
    m_refs.pContextTarget = nullptr;
    m_frame.pContextConnection = nullptr;
}

int CTIMGame::MustHideContextRing() const
{
    const int bLeftDown = ButtonDown(m_pApp->GetInputDevice(), CMouseButtons::kLeft);
    const int bOnButton = FindSceneButton(m_frame.pPicked) && IsOnContextRing(m_frame.pPicked);
    return m_bStartMenu || (bLeftDown && !bOnButton) || IsCarryingCableEnd() || !m_pApp->IsDesktopFocused() ||
           IsCarryingFromBar() || m_refs.pTargetPicking;
}

void CTIMGame::UpdateContextTarget()
{
    const int bHasTarget = m_refs.pContextTarget || m_frame.pContextConnection;
    if (bHasTarget) {
        const CVector3 d = m_frame.vCursor - m_pContextMenu->m_vPos;
        const float fReach = m_pContextMenu->m_fValF + kContextHideMargin;
        // A ring moved clear of the panels may lie farther off: on one of its
        // buttons the pointer still uses it.
        const int bStillHovered = (m_refs.pContextTarget && m_refs.pHovered == m_refs.pContextTarget) ||
                                  (m_frame.pContextConnection && m_frame.pHoveredConnection == m_frame.pContextConnection) ||
                                  (m_pContextMenu->m_bVisible && ContextButtonOf(m_frame.pPicked));
        if (CVector3(d.x, d.y, 0.0f).Length() > fReach && !bStillHovered) ClearContextTarget();
    } else if (m_pContextMenu->m_bVisible) {
        // A ring without a target (shown with the board it hangs on) is hidden.
        SetNodeVisible(m_pContextMenu, 0);
    }
    if (MustHideContextRing()) {
        SetNodeVisible(m_pContextMenu, 0);
        // While a connection is laid no part stands out as the ring's.
        if (IsCarryingCableEnd()) ClearContextTarget();
        return;
    }
    const int bHovered = m_refs.pHovered || m_frame.pHoveredConnection;
    if (m_pContextMenu->m_bVisible || !bHovered || Now() - m_frame.dLastMouseMove <= kContextDelay) return;
    if (m_frame.pHoveredConnection) {
        ChooseContextConnection(m_frame.pHoveredConnection);
        return;
    }
    M3DOMNode* pElement = m_refs.pHovered;
    if (m_bGameSide && !pElement->m_nUnlocked) return;
    m_frame.pContextConnection = nullptr;
    m_frame.nContextCount = m_pLevel->CountAllByName(pElement->GetName(), 0);
    // The stock is the element bar's: a placed copy counts 1.
    M3DOMNode* pEntry = m_pElementBars ? m_pElementBars->FindByName(pElement->GetName()) : nullptr;
    m_frame.nContextStock = pEntry ? pEntry->m_nCount : pElement->m_nCount;
    PlaceContextButtons(pElement);
}

void CTIMGame::ChooseContextConnection(void* pConnection)
{
    CConnectionList* pList = GetConnectionList();
    CConnection* pFound = pList ? pList->Find(pConnection) : nullptr;
    if (!pFound) return;
    // A connection of the experiment's own (a locked end) has no ring; on the
    // game side only the player's own connections have one.
    const C3DObjectTag* pTagA = pFound->GetTagA();
    const C3DObjectTag* pTagB = pFound->GetTagB();
    if ((pTagA && IsTagLocked(pTagA)) || (pTagB && IsTagLocked(pTagB))) return;
    if (m_bGameSide && !pFound->IsPlayerMade()) return;
    m_refs.pContextTarget = nullptr;
    PlaceContextButtonsAt(pFound->GetMiddle(), nullptr);
    if (m_pContextMenu->m_bVisible) m_frame.pContextConnection = pConnection;
}

const char* CTIMGame::ConnectionToolTipKey(void* pConnection)
{
    CConnectionList* pList = GetConnectionList();
    const CConnection* pFound = pList ? pList->Find(pConnection) : nullptr;
    if (!pFound) return "";
    if (pFound->IsCable()) return "fixed_cable";
    return pFound->IsBelt() ? "fixed_belt" : "fixed_rope";
}

void CTIMGame::UpdateToolTipKey()
{
    const char* pszKey = "";
    if (m_refs.pHovered)
        pszKey = m_refs.pHovered->GetName();
    else if (m_frame.pPicked)
        pszKey = m_frame.pPicked->GetName();
    if (m_frame.pHoveredConnection && !IsCarryingCableEnd()) pszKey = ConnectionToolTipKey(m_frame.pHoveredConnection);
    // A greyed ring button does nothing, so it tells nothing either.
    const M3DOMNode* pButton = m_refs.pHovered ? nullptr : ContextButtonOf(m_frame.pPicked);
    if (pButton && !pButton->m_nValN) pszKey = "";
    CInputDevice* pInput = m_pApp->GetInputDevice();
    int bAnyButton = 0;
    for (int i = 0; i < CMouseButtons::kButtonCount; ++i) bAnyButton = bAnyButton || ButtonDown(pInput, i);
    if (m_pApp->GetSetting(CGameSettings::kToolTips)) m_pToolTip->SetText(pszKey, bAnyButton, Now());
}

// --- Mouse buttons ------------------------------------------------------------------------------

void CTIMGame::RunMouseButtons(int bFocused)
{
    if (!bFocused) return;
    int abDown[CMouseButtons::kButtonCount];
    ReadButtons(m_pApp->GetInputDevice(), abDown);
    if (m_buttons.Run(abDown, this)) m_frame.dLastInput = Now();
}

void CTIMGame::OnPress(int nButton)
{
    m_frame.pPressed = m_frame.pPicked;
    if (nButton == CMouseButtons::kLeft) StartRubberBand();
    if (m_bStartMenu) {
        PressStartMenuMachine(m_frame.pPicked);
        return;
    }
    // The right button (and Escape) puts down what is carried; the left one
    // takes, places and connects, unless it pressed one of the board's buttons.
    if (nButton == CMouseButtons::kRight) {
        CancelEditAction();
        return;
    }
    if (nButton != CMouseButtons::kLeft) return;
    if (!FindSceneButton(m_frame.pPicked)) {
        const int bCarried = IsCarryingFromBar();
        DropElement();
        m_frame.bTakenByPress = !bCarried && IsCarryingFromBar();
        m_frame.vTakenAt = GetCursorPosition();
        return;
    }
    // A board button pressed with a bar's part in hand: the part goes back
    // first, so that it is not left on the button (a fuse being laid stays).
    if (IsCarryingFromBar() && !m_refs.pFuseDrawn && !IsOnContextRing(m_frame.pPicked)) {
        if (IsCarryingCableEnd()) DropCarriedCableEnd();
        EndEditAction();
    }
}

void CTIMGame::OnDrag(int nButton)
{
    if (nButton != CMouseButtons::kLeft) return;
    DragSelection();
    DragRubberBand();
}

void CTIMGame::FollowCursorWithSelection()
{
    // A clone taken from a bar rides with the cursor and snaps; a grabbed
    // element is dragged by the drag handler instead.
    const int bFromBar = m_pSource && m_pSource != m_pLevel->GetElements();
    if (m_pSelection && m_pSelection->GetChildCount() > 0 && bFromBar && !m_refs.pGrabbed)
        SnapSelection(m_frame.vCursor);
}

void CTIMGame::HoldEditorKeys(int bFocused)
{
    // The editor reads Ctrl (add to the selection) and Delete (delete what
    // is carried) as held keys; nothing is held while a dialog is open.
    for (int nKey : {static_cast<int>(kKeyLeftCtrl), static_cast<int>(kKeyDelete)})
        SetKeyHeld(nKey, bFocused && IsKeyDown(nKey));
}

void CTIMGame::DeleteSelectionByKey(int bFocused)
{
    // Delete removes what is selected, held or not: a rubber band's catch
    // as well as an element clicked and let go.
    if (!bFocused || !m_pSelection || m_pSelection->GetChildCount() == 0) return;
    // A tap shorter than a frame still counts: its event is read as well as the key's state.
    int bPressed = IsKeyDown(kKeyDelete);
    if (CInputDevice* pInput = m_pApp->GetInputDevice()) {
        for (const CInputEvent& event : pInput->GetEvents())
            bPressed = bPressed || (event.m_nType == kInputKeyDown && event.m_nParam == kKeyDelete);
    }
    if (!bPressed) return;
    if (m_pSource != m_pLevel->GetElements()) return;
    ClearContextTarget();
    DeleteSelection();
    m_refs.pGrabbed = nullptr;
}

void CTIMGame::OnRelease(int bLeftHeld, int bRightHeld)
{
    if (!bLeftHeld && !bRightHeld) return;
    M3DOMNode* pPressed = m_frame.pPressed;
    m_frame.pPressed = nullptr;
    if (m_nScreenState == kScreenLabChooser) {
        m_nScreenState = kScreenNormal;
        return;
    }
    if (m_bStartMenu && m_nScreenState == kScreenNormal && bLeftHeld && pPressed && pPressed == m_frame.pPicked) {
        OnStartScreenNote(pPressed->GetName());
        return;
    }
    if (!m_bStartMenu && bLeftHeld && m_frame.bRubberBand && !m_refs.pGrabbed) SelectByRubberBand();
    m_frame.bRubberBand = 0;
    if (!m_bStartMenu) OnMouseRelease();
}

void CTIMGame::StartRubberBand()
{
    int nX = 0, nY = 0;
    m_pApp->GetPointer(&nX, &nY);
    m_frame.rubberBand.nLeft = m_frame.rubberBand.nRight = nX;
    m_frame.rubberBand.nTop = m_frame.rubberBand.nBottom = nY;
    m_frame.vBandStart = m_frame.vCursor;
    m_frame.bRubberBand = 0;
    // A press on one of the board's buttons draws no band.
    m_frame.bBandAllowed = !FindSceneButton(m_frame.pPicked);
}

void CTIMGame::DragRubberBand()
{
    // Only a drag that took nothing into the hand draws the band.
    if (m_bStartMenu || m_refs.pGrabbed || IsCarryingFromBar() || IsCarryingCableEnd() || m_refs.pFuseDrawn) return;
    if (!m_frame.bBandAllowed) return;
    int nX = 0, nY = 0;
    m_pApp->GetPointer(&nX, &nY);
    m_frame.rubberBand.nRight = nX;
    m_frame.rubberBand.nBottom = nY;
    if (nX != m_frame.rubberBand.nLeft || nY != m_frame.rubberBand.nTop) m_frame.bRubberBand = 1;
}

int CTIMGame::SelectByRubberBand()
{
    CCamera* pCamera = m_pApp->GetCamera();
    CRenderDevice* pDevice = m_pApp->GetRenderDevice();
    if (!pCamera || !pDevice || m_pLevel->IsRunning()) return 0;
    SRect rect;
    NormalizeRect(&rect, m_frame.rubberBand);
    // A band of no area selects nothing (the frustum would have no inside).
    if (rect.nLeft == rect.nRight || rect.nTop == rect.nBottom) return 0;
    CFrustum frustum;
    if (!pCamera->GetScreenFrustum(pDevice, static_cast<float>(rect.nLeft), static_cast<float>(rect.nTop),
                                   static_cast<float>(rect.nRight), static_cast<float>(rect.nBottom), &frustum))
        return 0;
    FixSelectionPositions();
    m_pLevel->DropSelection();
    M3DOMScene* pScene = GetModelManager()->GetScene();
    pScene->Refresh(m_pLevel->GetElements());
    int nMoved = m_pLevel->SelectInFrustum(m_pLevel->GetElements(), frustum, m_pSelection);
    nMoved += m_pLevel->SelectFusesInRect(m_frame.vBandStart, m_frame.vCursor, m_pSelection);
    if (nMoved == 0) return 0;
    // The selected elements keep their places; the group stands at the cursor.
    for (M3DOMNode* pElement : *m_pSelection) {
        const CVector3 vPos = pElement->m_vPos;
        UnlinkTouchingTags(pElement);
        pElement->m_bRelativePosition = 0;
        pElement->m_vPos = vPos;
        pElement->SetTargetToPosition();
    }
    m_pSelection->m_vPos = m_frame.vCursor;
    m_pSelection->SetTargetToPosition();
    m_pSource = m_pLevel->GetElements();
    m_refs.pSelectionSource = m_pLevel->GetElements();
    m_vLastValid = m_pSelection->m_vPos;
    if (IsEditView()) m_pLevel->SetChanged(1);
    pScene->Refresh(m_pSelection);
    return nMoved;
}

void CTIMGame::TurnEditorSwitch(double fDt)
{
    M3DOMNode* pLever = m_pSwitchEditorGame->GetChild(0) ? m_pSwitchEditorGame->GetChild(0) : m_pSwitchEditorGame;
    float& fAngle = pLever->m_vRot.y;
    fAngle += pLever->m_vAngularVelocity.y * static_cast<float>(fDt);
    if (fAngle > kSwitchLimit || fAngle < -kSwitchLimit) {
        fAngle = fAngle > 0.0f ? kSwitchLimit : -kSwitchLimit;
        pLever->m_vAngularVelocity.y = 0.0f;
    }
}

// --- Tick ---------------------------------------------------------------------------------------

void CTIMGame::Tick()
{
    if (!m_bInitialised || m_pApp->IsPaused()) return;
    const double fStep = TickLength();
    if (m_bStartMenu)
        TickStartMenu(fStep);
    else
        TickBoard(fStep);
    if (!m_bStartMenu) TickCamera();
    if (m_pConnections) m_pConnections->Step(static_cast<float>(fStep), m_pLevel->IsRunning());
    if (m_pEffectList) m_pEffectList->Step(static_cast<float>(fStep));
    if (m_pBarFlagCloth) m_pBarFlagCloth->Step(static_cast<float>(fStep));
    if (m_pBarEntryFlagCloth) m_pBarEntryFlagCloth->Step(static_cast<float>(fStep));
    StepPhysics(fStep);
    // The particle systems are stepped by the application's tick, once for all.
}

void CTIMGame::TickStartMenu(double fDt)
{
    if (CFlipCounter* pCounter = m_apCounters[kHighScore].get())
        pCounter->Update(static_cast<float>(fDt), m_pContent->GetScore());
    M3DOMNode* pLever = m_pMenuLever;
    float& fAngle = pLever->m_vRot.z;
    const float fTurn = pLever->m_vAngularVelocity.z;
    // Turning down the angle falls to the lower stop, turning up it rises to the upper one.
    if (fTurn < 0.0f && fAngle <= kLeverDown) {
        fAngle = kLeverDown;
        pLever->m_vAngularVelocity.z = 0.0f;
        m_frame.bSteamOn = 1;
    } else if (fTurn > 0.0f && fAngle >= kLeverUp) {
        fAngle = kLeverUp;
        pLever->m_vAngularVelocity.z = 0.0f;
        m_frame.bSteamOn = 0;
    }
    M3DOMNode* pFirst = m_pStartGears->GetChild(0);
    M3DOMNode* pSecond = m_pStartGears->GetChild(1);
    if (pFirst) {
        const float fTarget = m_pStartGears->m_fValF != 0.0f ? kGearTarget : 0.0f;
        const float fChange = kGearResponse * (fTarget - pFirst->m_vAngularVelocity.z) * static_cast<float>(fDt);
        pFirst->m_vAngularVelocity.z += fChange;
        if (pSecond) pSecond->m_vAngularVelocity.z += kSecondGearRatio * fChange;
    }
    SwitchStartMenuEffects();
    SwingNotes(fDt);
    FlyZeppelin(fDt);
}

void CTIMGame::SwingNotes(double fDt)
{
    const float t = static_cast<float>(Now());
    const int bFocused = m_pApp->IsDesktopFocused();
    const int nCount = static_cast<int>(m_aNotes.size());
    for (int i = 0; i < nCount && i < kMaxSwingingNotes; ++i) {
        SNoteRest& note = m_aNotes[i];
        const float fTarget = bFocused && note.pNode == m_frame.pPicked ? kNoteSwing : 0.0f;
        float& fAmplitude = m_frame.afNoteAmplitude[i];
        fAmplitude += (fTarget - fAmplitude) * kNoteResponse * static_cast<float>(fDt);
        note.pNode->m_bRelativeRotation = 1;
        note.pNode->m_vRotRel.z = note.fAngle + std::sin(kSwingFrequency * t) * fAmplitude;
    }
}

void CTIMGame::FlyZeppelin(double fDt)
{
    M3DOMNode* pZeppelin = m_pZeppelin;
    if (M3DOMNode* pPropeller = pZeppelin->GetChild(0)) pPropeller->m_vAngularVelocity.x = kZeppelinSpin;
    const int bGrabbed = m_pApp->IsDesktopFocused() && m_frame.pPicked == pZeppelin &&
                         ButtonDown(m_pApp->GetInputDevice(), CMouseButtons::kLeft);
    float& fAmplitude = m_frame.fZeppelinAmplitude;
    fAmplitude += ((bGrabbed ? kZeppelinSwing : kZeppelinCalm) - fAmplitude) * static_cast<float>(fDt);
    if (C3DObject* pBody = pZeppelin->GetObjectAt(0))
        pBody->m_vRot.y = std::sin(kSwingFrequency * static_cast<float>(Now())) * fAmplitude;
    if (!pZeppelin->m_bAtTarget) return;
    if (m_frame.nZeppelinState != 1) {
        m_frame.nZeppelinState = 1;
        return;
    }
    // Another leg across the sky, from the right edge at a random height.
    const auto Scatter = [] { return static_cast<float>(CRandom::Next() % kZeppelinScatter) / 1000.0f; };
    pZeppelin->m_bRelativePosition = 1;
    pZeppelin->m_vPosRel = CVector3(5.0f + Scatter(), 2.0f - Scatter(), -0.5f);
    pZeppelin->m_vTargetPosRel = CVector3(kZeppelinTargetX, 2.0f - Scatter(), -0.5f);
    pZeppelin->m_bAtTarget = 0;
}

void CTIMGame::TickBoard(double fDt)
{
    StepLevelElements();
    TurnSignal(fDt);
    const float fStep = static_cast<float>(fDt);
    m_apCounters[kLevelScore]->Update(fStep, static_cast<int>(m_pLevel->GetTimeCounter()));
    if (IsEditView())
        m_apCounters[kElementCount]->Update(fStep, kFreeElements - m_nPlacedParts);
    if (m_bGameSide) {
        m_apCounters[kLevelBonus]->Update(fStep, m_pLevel->GetPartsBonus());
        m_apCounters[kScore]->Update(fStep, m_nScoreTotal);
    }
}

void CTIMGame::TurnSignal(double fDt)
{
    float& fVelocity = m_frame.fSignalVelocity;
    const float fStep = static_cast<float>(fDt);
    if (m_pLevel->IsRunning()) {
        fVelocity += (kSignalSpin - fVelocity) * fStep;
    } else if (fVelocity > 0.0f) {
        fVelocity -= fVelocity * fStep;
        // The angle still to turn to the front: the lamp only ever turns on.
        float& fAngle = m_pSignal->m_vRot.y;
        const float fLeft = std::fmod(kFullTurn - std::fmod(fAngle, kFullTurn), kFullTurn);
        if (fVelocity <= kSignalCreep) {
            // Slower the nearer the front, so that no step passes it.
            fVelocity = std::min(kSignalCreep, kSignalSettle * fLeft);
            if (fLeft < kSignalRestAngle) {
                fAngle = 0.0f;
                fVelocity = 0.0f;
            }
        }
    }
    m_pSignal->m_vAngularVelocity.y = fVelocity;
    m_frame.fSignalGlow = std::pow(std::fabs(std::sin(m_pSignal->m_vRot.y)), 12.0f) * fVelocity / kSignalSpin * 0.5f;
}

void CTIMGame::StepLevelElements()
{
    // Every tick, running or not: the level's time counter and its parts-bar
    // flames; while a run is on, both passes of the element rules (which
    // also burn the fuses).
    m_pLevel->StepElements();
}

void CTIMGame::TickCamera()
{
    const int bWanted = m_pApp->IsDesktopFocused() &&
                        (IsKeyDown(CShortcutKeys::kKeyY) || ButtonDown(m_pApp->GetInputDevice(), CMouseButtons::kMiddle) ||
                         m_frame.bCameraFollow);
    const CCameraZoom::SJourney journey =
        m_zoom.Update(bWanted, m_pCameraLookAt->m_bAtTarget, m_pCameraLookAt->m_vPos, m_frame.vCursor);
    if (journey.bStart) {
        m_pCameraLookAt->m_bRelativePosition = 0;
        m_pCameraLookAt->m_vTargetPos = journey.vTarget;
        m_pCameraLookAt->m_fVelocity = journey.fSpeed;
        m_pCameraLookAt->m_bAtTarget = 0;
    }
    const CVector3& vLookAt = m_pCameraLookAt->m_vPos;
    const float fRemaining = (m_pCameraLookAt->m_vTargetPos - vLookAt).Length();
    if (m_zoom.GetState() != CCameraZoom::kRest || journey.bStart || m_frame.bCameraMoved) {
        m_pApp->SetCamera(CVector3(vLookAt.x, vLookAt.y, m_zoom.GetEyeZ(fRemaining)), vLookAt);
        m_frame.bCameraMoved = m_zoom.GetState() != CCameraZoom::kRest;
    }
}

void CTIMGame::StepPhysics(double fStep)
{
    if (fStep <= 0.0) return;
    if (m_pLevel->IsRunning()) {
        for (int i = 0; i < kRunSubSteps; ++i) m_pPhysWorld->Step(static_cast<float>(fStep / kRunSubSteps));
        // The bodies' poses back into the scene, with the rules that follow them.
        m_pLevel->SyncElements();
    } else if (m_bStartMenu) {
        m_pPhysWorld->Step(static_cast<float>(fStep));
    }
}

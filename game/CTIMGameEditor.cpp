// Handling elements on the board with the mouse: taking, carrying, snapping
// and placing, the element limits, connecting belts, cables and ropes,
// resizing zones and walls, turning, flipping, the goal and lock marks and
// the undo of a selection action that leaves a bad place.
//
// The selected elements keep absolute positions under the "selection"
// group; moving the group moves them by the same step (MoveSelectionTo), so
// that an element's scale never stretches its offset.
#include "game/CTIMGame.h"

#include "core/MathUtil.h"
#include "core/StrUtil.h"
#include "game/ITIMApplication.h"
#include "gui/CMessageList.h"
#include "graphics/CShader.h"
#include "graphics/CShaderPass.h"
#include "graphics/CShaderStage.h"
#include "scene/C3DObject.h"
#include "scene/CTagKind.h"
#include "scene/M3DOM.h"
#include "scene/M3DOMNode.h"
#include "scene/M3DOMScene.h"
#include "simulation/CConnection.h"
#include "simulation/CConnectionList.h"
#include "simulation/CTIMLevel.h"
#include "simulation/ILevelConnections.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>

namespace {

constexpr int kBksLocked = -1;
constexpr int kBksScene = 2;
constexpr int kBksBarGroup = 6;
constexpr int kBitLockFixed = 0x04;
constexpr int kBitTarget = 0x08;
constexpr int kBitSwitch = 0x10;
constexpr int kBitGoal = 0x20;
constexpr int kBitTurn = 0x40;
constexpr int kBitFlip = 0x80;
constexpr float kExcludedBoard = 5.0f;
constexpr float kExcludedPlaced = 3.0f;
constexpr float kTurnStep = kPi / 16.0f;
constexpr float kDriveStep = kPi / 8.0f;
constexpr const char* kFuseDummyName = "tmo_fuze_dummy";
constexpr const char* kFusePointName = "tmo_fuze_point";
constexpr float kBeltGearMin = 0.03f, kBeltGearMax = 0.17f;
constexpr float kContextMinX = -4.0f, kContextMaxY = 2.9f, kContextZ = -0.05f;
// Room the ring keeps beyond its radius from the bottom panel and the element
// bar, which stand in front of it: a button's half width and a little air.
constexpr float kContextEdgeRoom = 0.3f;
constexpr const char* kPlugSound = "SOUND_FX_CABLE_PLUG";
// A context button that would do nothing is grey.
constexpr float kDisabledDiffuse = 0.4f, kDisabledAmbient = 0.2f;
// A usable button under the pointer lights up by this much.
constexpr float kHoveredRingLift = 1.35f;
// How long a refused turn or flip shows the selection as invalid (seconds).
constexpr double kRefusedFlash = 0.4;
// A new cable settles before it is first drawn.
constexpr int kCableRelaxSteps = 100;
constexpr float kCableRelaxStep = 0.01f;

enum { kKindGoalZone = 8, kKindTwo = 2, kKindDirectionDrive = 62, kKindPowerSwitch = 33, kKindAcid = 53, kKindPocketLamp = 74,
       kKindBlowtorch = 52 };

int HasBit(const M3DOMNode* p, int nBit) { return (p->m_nValB & nBit) != 0; }
int IsNamed(const M3DOMNode* p, const char* pszName) { return std::strcmp(p->GetName(), pszName) == 0; }

// Pipe parts turn by quarters, so that a turned one faces the pipe ends around it anew.
int HoldsPipePart(const M3DOMNode* pSelection)
{
    for (const M3DOMNode* pElement : *pSelection)
        if (std::strstr(pElement->GetName(), "tmo_pipe")) return 1;
    return 0;
}
int KindOf(const C3DObjectTag* pTag) { return pTag && pTag->pKind ? pTag->pKind->GetCode() : 0; }

float WrapTurn(float fAngle, float fTurn)
{
    float f = std::fmod(fAngle, fTurn);
    if (f < 0.0f) f += fTurn;
    return f;
}

float PlanarDistance(const CVector3& a, const CVector3& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

// Visits every tag of a node's subtree.
void ForEachTag(M3DOMNode* pNode, const std::function<void(C3DObjectTag*)>& visit)
{
    for (int i = 0; i < pNode->GetObjectCount(); ++i) {
        C3DObject* pObject = pNode->GetObjectAt(i);
        for (int t = 0; t < pObject->GetTagCount(); ++t) visit(pObject->GetTag(t));
    }
    for (int i = 0; i < pNode->GetChildCount(); ++i) ForEachTag(pNode->GetChild(i), visit);
}

const char* ConnectionShader(int nKind)
{
    return nKind == CTIMLevel::kTagPower ? "power_cable" : (nKind == CTIMLevel::kTagWheel ? "drive_belt" : "rope");
}

int DummyKind(const M3DOMNode* p)
{
    if (IsNamed(p, "tmo_power_plug_dummy")) return CTIMLevel::kTagPower;
    if (IsNamed(p, "tmo_belt_dummy")) return CTIMLevel::kTagWheel;
    if (IsNamed(p, "tmo_rope_dummy")) return CTIMLevel::kTagRope;
    return 0;
}

const char* DummyName(int nKind)
{
    return nKind == CTIMLevel::kTagPower ? "tmo_power_plug_dummy"
                                         : (nKind == CTIMLevel::kTagWheel ? "tmo_belt_dummy" : "tmo_rope_dummy");
}

// A pipe's or a board's two end parts (its first two children) at their
// distance from its middle along its axis, turned with it: a child's place
// and turn do not follow its parent's turn by themselves.
void LayEndsAlongAxis(M3DOMNode* pElement)
{
    const float fTurn = pElement->m_vRot.z;
    for (int i = 0; i < 2 && i < pElement->GetChildCount(); ++i) {
        M3DOMNode* pEnd = pElement->GetChild(i);
        const float fReach = std::hypot(pEnd->m_vPosRel.x, pEnd->m_vPosRel.y) * (i == 0 ? -1.0f : 1.0f);
        pEnd->m_vPosRel.x = fReach * std::cos(fTurn);
        pEnd->m_vPosRel.y = fReach * std::sin(fTurn);
        pEnd->m_vTargetPosRel = pEnd->m_vPosRel;
        pEnd->m_vRot.z = fTurn;
    }
}

// Offsets do not turn with their element as it is drawn: what only the turn
// moves is carried to its place on the turned model, as the run will find it.
// The ends of boards and straight pipes are laid along them apart; catapult,
// trap door and mounted bar turn their moving part as the run starts; the
// steam engine's rod and piston, the hammer's nail, the wind flag's lift and
// the lens's focus are moved or measured by their rules in the element's
// unturned frame, so their offsets stay in it.
int CarriesTurnedParts(const M3DOMNode* pElement)
{
    static const char* const s_apszOwnRule[] = {"tmo_pipe",         "tmo_board",       "tmo_catapult",
                                                "tmo_trap_door",    "tmo_mounted_bar", "tmo_steam_machine",
                                                "tmo_hammer",       "tmo_wind_flag",   "tmo_light_lens"};
    for (const char* pszOwnRule : s_apszOwnRule) {
        if (IsNamed(pElement, pszOwnRule)) return 0;
    }
    return 1;
}

void CarryTurnedParts(M3DOMNode* pElement, float fOldTurn)
{
    if (CarriesTurnedParts(pElement)) pElement->CarryPartOffsets(fOldTurn, pElement->m_vScal, 1);
}

// The places and turns below the carried element (end parts, barrels,
// second parts: what turning and flipping it in the hand changed) go with the
// placed clone; both trees come from one template.
void CopyPartPlacement(const M3DOMNode* pFrom, M3DOMNode* pTo)
{
    if (pFrom->GetChildCount() != pTo->GetChildCount()) return;
    for (int i = 0; i < pFrom->GetChildCount(); ++i) {
        const M3DOMNode* pPart = pFrom->GetChild(i);
        M3DOMNode* pCopy = pTo->GetChild(i);
        pCopy->m_vPosRel = pPart->m_vPosRel;
        pCopy->m_vTargetPosRel = pPart->m_vTargetPosRel;
        pCopy->m_vRot = pPart->m_vRot;
        pCopy->m_vRotRel = pPart->m_vRotRel;
        CopyPartPlacement(pPart, pCopy);
    }
}

// The element a node belongs to: the node itself or its ancestor directly below a list node.
M3DOMNode* TopBelow(M3DOMNode* pNode, const M3DOMNode* pList)
{
    for (M3DOMNode* p = pNode; p; p = p->GetParent()) {
        if (p->GetParent() == pList) return p;
    }
    return nullptr;
}

} // namespace

// --- Cursor, keys, regions -------------------------------------------------------------------

void CTIMGame::SetCursorPosition(const CVector3& vPosition)
{
    m_frame.vCursor = CVector3(vPosition.x, vPosition.y, 0.0f);
    if (!m_pCursor) return;
    m_pCursor->m_bRelativePosition = 0;
    m_pCursor->m_vPos = CVector3(vPosition.x, vPosition.y, 0.0f);
    m_pCursor->SetTargetToPosition();
}

void CTIMGame::SetKeyHeld(int nScanCode, int bHeld)
{
    if (bHeld)
        m_heldKeys.insert(nScanCode);
    else
        m_heldKeys.erase(nScanCode);
}

int CTIMGame::IsKeyHeld(int nScanCode) const { return m_heldKeys.count(nScanCode) ? 1 : 0; }

// --- The selection --------------------------------------------------------------------------------

void CTIMGame::MoveSelectionTo(const CVector3& vPosition)
{
    const CVector3 vStep = vPosition - m_pSelection->m_vPos;
    for (M3DOMNode* pElement : *m_pSelection) {
        pElement->m_vPos += vStep;
        pElement->m_vTargetPos += vStep;
    }
    m_pSelection->m_vPos = vPosition;
    m_pSelection->m_vTargetPos = vPosition;
    GetModelManager()->GetScene()->Refresh(m_pSelection);
}

void CTIMGame::TakeIntoSelection(M3DOMNode* pElement)
{
    M3DOMScene* pScene = GetModelManager()->GetScene();
    pScene->Refresh(pElement);
    const CVector3 vPos = pElement->m_vPos;
    pScene->Reparent(pElement, m_pSelection);
    pElement->m_bRelativePosition = 0;
    pElement->m_vPos = vPos;
    pElement->SetTargetToPosition();
}

int CTIMGame::UnlinkTouchingTags(M3DOMNode* pElement)
{
    // Pipe and gear links come back from the touching tags when the element
    // is put down; connections (belts, cables, ropes) go with it.
    int nCut = 0;
    ForEachTag(pElement, [&](C3DObjectTag* pTag) {
        const int nKind = KindOf(pTag);
        if (!pTag->pLinked || nKind == CTIMLevel::kTagRope || nKind == CTIMLevel::kTagPower ||
            nKind == CTIMLevel::kTagWheel)
            return;
        C3DObject::UnlinkTag(pTag);
        nCut += 2;
    });
    m_pLevel->ChangeLinkCount(-nCut);
    return nCut;
}

void CTIMGame::GrabElement(M3DOMNode* pElement)
{
    if (!pElement) return;
    m_pSource = m_pLevel->GetElements();
    m_refs.pSelectionSource = m_pLevel->GetElements();
    UnlinkTouchingTags(pElement);
    TakeIntoSelection(pElement);
    m_pSelection->m_vPos = GetCursorPosition();
    m_pSelection->SetTargetToPosition();
    m_refs.pGrabbed = pElement;
    m_vDragStartCursor = GetCursorPosition();
    m_vDragStartPos = m_pSelection->m_vPos;
    m_vLastValid = m_pSelection->m_vPos;
    ChooseResizeHandle(pElement);
}

void CTIMGame::ChooseResizeHandle(M3DOMNode* pElement)
{
    m_nZoneHandle = 0;
    m_nWallHandle = 0;
    m_nWallAdded = 0;
    if (m_pSelection->GetChildCount() != 1) return;
    const CVector3 vCursor = GetCursorPosition();
    if (IsNamed(pElement, "tmo_zone")) {
        m_nZoneHandle = ZoneHandleAt(vCursor.x, vCursor.y, pElement->m_vPos.x, pElement->m_vPos.y,
                                     pElement->m_vScal.x, pElement->m_vScal.y);
        m_vZoneStartScale = pElement->m_vScal;
        m_vZoneStartPos = pElement->m_vPos;
    } else if (IsNamed(pElement, "tmo_wall") && pElement->GetChildCount() > 0) {
        M3DOMNode* pFirst = WallEnd(pElement, 0);
        M3DOMNode* pLast = WallEnd(pElement, 1);
        if (PlanarDistance(vCursor, pLast->m_vPos) < kWallSpacing / 2.0f)
            m_nWallHandle = 4;
        else if (PlanarDistance(vCursor, pFirst->m_vPos) < kWallSpacing / 2.0f)
            m_nWallHandle = 8;
        m_nWallStartCount = pElement->GetChildCount();
    }
}

void CTIMGame::FixSelectionPositions()
{
    if (!m_pSelection) return;
    M3DOMScene* pScene = GetModelManager()->GetScene();
    pScene->Refresh(m_pSelection);
    for (M3DOMNode* pElement : *m_pSelection) {
        pElement->m_bRelativePosition = 0;
        pElement->SetTargetToPosition();
    }
    m_pSelection->m_vPos = CVector3();
    m_pSelection->SetTargetToPosition();
    if (m_pLevel->GetElements()) m_pLevel->ChangeLinkCount(M3DOMNode::ConnectTouchingTags(m_pLevel->GetElements(), m_pLevel->GetElements()));
}

// --- Pressing the button ------------------------------------------------------------------------------

int CTIMGame::IsCarryingFromBar() const
{
    return m_pSelection && m_pSelection->GetChildCount() > 0 &&
           (m_pSource == m_pElementBars || m_pSource == m_pLevel->GetBar());
}

int CTIMGame::SelectionOverlapsBoard() const
{
    M3DOMScene* pScene = m_pApp->GetModelManager()->GetScene();
    pScene->Refresh(m_pSelection);
    return pScene->SubtreesOverlap(m_pSelection, m_pElementBarsPult, kExcludedBoard) ||
           pScene->SubtreesOverlap(m_pSelection, m_pDummyBorders, kExcludedBoard);
}

void CTIMGame::DropElement(int bSecondPass)
{
    if (!m_bInitialised || m_pLevel->IsRunning()) return;
    M3DOMNode* pHovered = m_refs.pHovered;
    if (pHovered && (pHovered->m_nBks == kBksLocked || pHovered->FindAncestorByBks(kBksLocked))) return;
    if (bSecondPass) {
        PutBackAfterOverlap();
        return;
    }
    if (IsCarryingCableEnd()) {
        // A press beside every part keeps the end in hand (the right button
        // or Escape puts it down); over the bars it is put down.
        if (!IsInLevelArea(GetCursorPosition())) {
            DropCarriedCableEnd();
            return;
        }
        if (M3DOMNode* pPart = ConnectorPartUnderCursor(m_carried.nKind)) PlugCable(pPart);
        return;
    }
    if (IsCarryingFromBar()) {
        // The press decides by where the gliding part stands now: the
        // highlight tests the borders only now and then, and its last test
        // may be from when the part still crossed the frame on its way.
        if (IsSelectionGliding()) {
            SettleSelection();
            RecheckSelectionValid();
        }
        if (SelectionOverlapsBoard()) {
            if (m_refs.pFuseDrawn) return;
            DropElement(1);
            PressOnBoard(m_refs.pHovered);
            return;
        }
        PressWithBarElement();
        return;
    }
    PressOnBoard(pHovered);
}

void CTIMGame::PutBackAfterOverlap()
{
    if (IsCarryingCableEnd()) {
        DropCarriedCableEnd();
        return;
    }
    EndEditAction();
}

void CTIMGame::PressWithBarElement()
{
    M3DOMNode* pCarried = m_pSelection->GetChild(0);
    const int nDummyKind = DummyKind(pCarried);
    if (nDummyKind && IsInLevelArea(GetCursorPosition())) {
        M3DOMNode* pPart = ConnectorPartUnderCursor(nDummyKind);
        C3DObjectTag* pTag = pPart ? FindNearTag(pPart, nDummyKind, 0.0f, -1.0f) : nullptr;
        if (!pTag || IsTagLocked(pTag)) return;
        if (pTag->pLinked)
            UnplugCable(pPart, pTag);
        else
            ConnectParts(pPart, pTag);
        return;
    }
    if (!CheckElementLimits(m_refs.pPlacingTemplate, m_pSource)) return;
    if (!m_bSelectionValid) return;
    PlaceNewElement();
}

void CTIMGame::PressOnBoard(M3DOMNode* pHovered)
{
    M3DOMNode* pElement = pHovered ? TopBelow(pHovered, m_pLevel->GetElements()) : nullptr;
    M3DOMNode* pSelected = pHovered ? TopBelow(pHovered, m_pSelection) : nullptr;
    // A bar entry group: a BKS-6 node, or a tab of the element bar.
    M3DOMNode* pBarGroup = pHovered ? pHovered->FindAncestorByBks(kBksBarGroup) : nullptr;
    if (!pBarGroup && pHovered) pBarGroup = TopBelow(pHovered, m_pElementBars);
    if (pBarGroup == pHovered) pBarGroup = nullptr;
    const int bCtrl = IsKeyHeld(kKeyLeftCtrl);
    if (pSelected && m_pSource == m_pLevel->GetElements()) {
        if (bCtrl) {
            TakeOutOfSelection(pSelected);
        } else {
            m_refs.pGrabbed = pSelected;
            m_vDragStartCursor = GetCursorPosition();
            m_vDragStartPos = m_pSelection->m_vPos;
            ChooseResizeHandle(pSelected);
        }
        return;
    }
    if (pBarGroup || (pHovered && TopBelow(pHovered, m_pLevel->GetBar()))) {
        M3DOMNode* pEntry = pBarGroup ? TopBelow(pHovered, pBarGroup) : TopBelow(pHovered, m_pLevel->GetBar());
        FixSelectionPositions();
        m_pLevel->DropSelection();
        if (pEntry) CopyElement(pEntry, pBarGroup ? m_pElementBars : m_pLevel->GetBar());
        return;
    }
    // With empty hands a press on a plugged end of the player's takes it off,
    // also where it plugs into a part of the level's.
    if (pElement && m_pSelection->GetChildCount() == 0 && !m_refs.pTargetPicking && UnplugUnderCursor(pElement)) return;
    if (!pElement || (pElement->m_nFixed && !bCtrl)) {
        if (m_pSelection->GetChildCount() > 0 || !pElement) {
            FixSelectionPositions();
            m_pLevel->DropSelection();
            m_refs.pTargetPicking = nullptr;
        }
        if (!pElement) return;
        if (pElement->m_nFixed) return;
    }
    if (m_refs.pTargetPicking) {
        for (M3DOMNode* pSelectedElement : *m_pSelection) {
            if (HasBit(pSelectedElement, kBitTarget)) pSelectedElement->m_pLinkedNode = pElement;
        }
        pElement->m_nUnlocked = 0;
        pElement->m_pLinkedNode = nullptr;
        return;
    }
    if (bCtrl && m_pSource == m_pLevel->GetElements()) {
        UnlinkTouchingTags(pElement);
        TakeIntoSelection(pElement);
        return;
    }
    FixSelectionPositions();
    m_pLevel->DropSelection();
    if (!pElement->m_nFixed) GrabElement(pElement);
}

void CTIMGame::TakeOutOfSelection(M3DOMNode* pElement)
{
    M3DOMScene* pScene = GetModelManager()->GetScene();
    pScene->Refresh(pElement);
    const CVector3 vPos = pElement->m_vPos;
    pScene->Reparent(pElement, m_pLevel->GetElements());
    pElement->m_bRelativePosition = 0;
    pElement->m_vPos = vPos;
    pElement->SetTargetToPosition();
}

int CTIMGame::IsTagLocked(const C3DObjectTag* pTag) const
{
    if (!m_bGameSide || !pTag) return 0;
    return pTag->fValue != 0.0f || (pTag->pLinked && pTag->pLinked->fValue != 0.0f);
}

int CTIMGame::UnplugUnderCursor(M3DOMNode* pElement)
{
    // A press on a plugged end takes the end off and into the hand.
    const int aKinds[] = {CTIMLevel::kTagPower, CTIMLevel::kTagWheel, CTIMLevel::kTagRope};
    for (int nKind : aKinds) {
        const int bGear = nKind == CTIMLevel::kTagWheel && IsNamed(pElement, "tmo_belt_gear");
        C3DObjectTag* pTag = bGear ? FindNearTag(pElement, nKind, kBeltGearMax, kBeltGearMin)
                                   : FindNearTag(pElement, nKind, 0.0f, -1.0f);
        if (!pTag || !pTag->pLinked || IsTagLocked(pTag)) continue;
        UnplugCable(pElement, pTag);
        if (M3DOMNode* pDummy = FindBarDummy(nKind)) {
            CopyElement(pDummy, m_pElementBars);
            HidePlugChildren();
        }
        return 1;
    }
    return 0;
}

M3DOMNode* CTIMGame::FindBarDummy(int nKind) const
{
    M3DOMNode* pDummy = m_pElementBars->FindByName(DummyName(nKind));
    if (!pDummy) pDummy = m_pApp->GetModelManager()->GetTemplateScene()->FindByName(DummyName(nKind));
    return pDummy;
}

void CTIMGame::HidePlugChildren()
{
    M3DOMNode* pCarried = m_pSelection->GetChild(0);
    if (!pCarried || DummyKind(pCarried) != CTIMLevel::kTagPower) return;
    for (M3DOMNode* pChild : *pCarried) pChild->SetVisible(0);
}

// --- Limits and placing ---------------------------------------------------------------------------------

void CTIMGame::PushRefusal(const char* pszText) { m_pMessages->Add(pszText, 1); }

int CTIMGame::CheckElementLimits(M3DOMNode* pTemplate, M3DOMNode* pSource)
{
    if (!pTemplate) return 0;
    const char* pszName = pTemplate->GetName();
    const int bFromBar = pSource == m_pLevel->GetBar();
    const int bMaker = std::strstr(m_pLabs->GetUserName(), kMakerName) != nullptr;
    if (IsNamed(pTemplate, CTIMLevel::kArrowName) && m_pLevel->CountAllByName(CTIMLevel::kArrowName, 0) >= kMaxArrows) {
        PushRefusal(LookupString("no_more_elements"));
        return 0;
    }
    const int bZoneRoom = IsNamed(pTemplate, "tmo_zone") && m_pLevel->CountAllByName("tmo_zone", 0) < kMaxZones;
    if (!(m_pLevel->CountPlacedParts() < kMaxParts || bFromBar || bMaker || bZoneRoom)) {
        PushRefusal(LookupString("no_more_elements"));
        return 0;
    }
    if (!bFromBar && !bMaker && m_pLevel->CountAllByName(pszName, 0) >= pTemplate->m_nCount) {
        char szText[256];
        std::snprintf(szText, sizeof(szText), "%d %s", pTemplate->m_nCount, LookupString("elements_are_the_maximum"));
        PushRefusal(szText);
        return 0;
    }
    if (m_refs.pFuseDrawn && FuseLength(m_refs.pFuseDrawn) >= static_cast<float>(kMaxFusePoints)) return 0;
    return 1;
}

float CTIMGame::FuseLength(const M3DOMNode* pFuse)
{
    float fLength = 0.0f;
    for (int i = 1; i < pFuse->GetChildCount(); ++i)
        fLength += (pFuse->GetChild(i)->m_vPos - pFuse->GetChild(i - 1)->m_vPos).Length();
    return fLength;
}

void CTIMGame::PlaceNewElement()
{
    M3DOMNode* pCarried = m_pSelection->GetChild(0);
    if (IsNamed(pCarried, kFuseDummyName)) {
        PlaceFusePoint(GetCursorPosition());
        return;
    }
    M3DOMScene* pScene = GetModelManager()->GetScene();
    M3DOMNode* pTemplate = m_refs.pPlacingTemplate;
    pScene->Refresh(m_pSelection);
    M3DOMNode* pNew = pTemplate->Clone(pScene, m_pLevel->GetElements());
    CTIMLevel::RemoveBarBoard(pNew);
    if (m_pSource == m_pLevel->GetBar() || m_pSource == m_pElementBars) UndoBarLook(pNew);
    pNew->m_bRelativePosition = 0;
    pNew->m_vPos = pCarried->m_vPos;
    pNew->m_vRot = pCarried->m_vRot;
    pNew->m_vScal = pCarried->m_vScal;
    CopyPartPlacement(pCarried, pNew);
    pNew->CopyObjectOffsets(pCarried);
    pNew->SetTargetToPosition();
    pNew->m_nCount = 1;
    pNew->SetVisible(1);
    SettlePlacedElement(pNew);
    if (m_pSource == m_pLevel->GetBar()) UseUpBarEntry(pTemplate);
}

void CTIMGame::SettlePlacedElement(M3DOMNode* pNew)
{
    if (m_pSource == m_pLevel->GetBar()) pNew->m_nUnlocked = 1;
    GetModelManager()->GetScene()->Refresh(pNew);
    m_pLevel->SetupElement(pNew);
    m_pLevel->ChangeLinkCount(M3DOMNode::ConnectTouchingTags(m_pLevel->GetElements(), m_pLevel->GetElements()));
    if (!m_bGameSide) m_pLevel->SetChanged(1);
    m_nPlacedParts = m_pLevel->CountPlacedParts();
    // In the editor a part put down leaves the hand empty: a copy hidden
    // under the pointer would land wherever the child clicks next. A fuse
    // being laid keeps taking points.
    if (!m_bGameSide && !m_refs.pFuseDrawn) EndEditAction();
}

// --- Laying fuses -----------------------------------------------------------------------------------

int CTIMGame::IsCarryingFuseDummy() const
{
    return m_pSelection && m_pSelection->GetChildCount() == 1 && IsNamed(m_pSelection->GetChild(0), kFuseDummyName) &&
           IsCarryingFromBar();
}

M3DOMNode* CTIMGame::PlaceFusePoint(const CVector3& vPoint)
{
    // The point lies where the player clicked, not under the carried coil,
    // which rides below the pointer.
    if (!m_refs.pFuseDrawn) return StartFuse(vPoint);
    AddFusePoint(m_refs.pFuseDrawn, vPoint);
    return m_refs.pFuseDrawn;
}

M3DOMNode* CTIMGame::StartFuse(const CVector3& vPoint)
{
    M3DOMScene* pScene = GetModelManager()->GetScene();
    M3DOMNode* pTemplate = GetModelManager()->GetTemplateScene()->FindByName(CTIMLevel::kFuseName);
    M3DOMNode* pFuse = pTemplate ? pTemplate->Clone(pScene, m_pLevel->GetElements()) : pScene->CreateNode(CTIMLevel::kFuseName);
    if (!pFuse->GetParent()) m_pLevel->GetElements()->AddChild(pFuse);
    // The template's cord is a straight stand-in: only its first point (the
    // clip the cord starts at) stays, at the click.
    while (pFuse->GetChildCount() > 1) pFuse->RemoveChild(pFuse->GetChild(pFuse->GetChildCount() - 1), 1);
    pFuse->m_bRelativePosition = 0;
    pFuse->m_vPos = vPoint;
    pFuse->SetTargetToPosition();
    pFuse->m_nCount = 1;
    pFuse->SetVisible(1);
    if (pFuse->GetChildCount() == 0) {
        AddFusePoint(pFuse, vPoint);
    } else {
        PutFusePoint(pFuse->GetChild(0), pFuse, vPoint);
    }
    m_refs.pFuseDrawn = pFuse;
    if (m_pSource == m_pLevel->GetBar()) TakeFuseFromStock(m_refs.pPlacingTemplate);
    SettlePlacedElement(pFuse);
    m_pLevel->MakeFuse(pFuse);
    return pFuse;
}

void CTIMGame::AddFusePoint(M3DOMNode* pFuse, const CVector3& vPoint)
{
    // A plain point of the template's (the clip is the first point's only).
    M3DOMNode* pTemplate = GetModelManager()->GetTemplateScene()->FindByName(CTIMLevel::kFuseName);
    M3DOMNode* pPlain = pTemplate && pTemplate->GetChildCount() > 1 ? pTemplate->GetChild(pTemplate->GetChildCount() - 1) : nullptr;
    M3DOMScene* pScene = GetModelManager()->GetScene();
    M3DOMNode* pPoint = pPlain ? pPlain->Clone(pScene, pFuse) : pScene->CreateNode(kFusePointName);
    if (!pPoint->GetParent()) pFuse->AddChild(pPoint);
    PutFusePoint(pPoint, pFuse, vPoint);
    if (!m_bGameSide) m_pLevel->SetChanged(1);
}

void CTIMGame::PutFusePoint(M3DOMNode* pPoint, M3DOMNode* pFuse, const CVector3& vPoint)
{
    // Points lie relative to the fuse, which sits at its first one, as the
    // level's fuses do: moving the fuse moves its cord.
    pPoint->m_bRelativePosition = 1;
    pPoint->m_vPosRel = CVector3(vPoint.x - pFuse->m_vPos.x, vPoint.y - pFuse->m_vPos.y, 0.0f);
    pPoint->SetTargetToPosition();
    pPoint->m_vPos = CVector3(vPoint.x, vPoint.y, pFuse->m_vPos.z);
    GetModelManager()->GetScene()->Refresh(pFuse);
}

int CTIMGame::CanLayFusePoint() const
{
    M3DOMNode* pFuse = m_refs.pFuseDrawn;
    if (!pFuse) return 1;
    // The cord as it is drawn: the points laid and the pointer.
    const int nPoints = pFuse->GetChildCount() + 1;
    if (nPoints > kMaxFuseCordPoints || FuseLength(pFuse) >= static_cast<float>(kMaxFusePoints)) return 0;
    const M3DOMNode* pLast = pFuse->GetChild(pFuse->GetChildCount() - 1);
    return !pLast || PlanarDistance(pLast->m_vPos, GetCursorPosition()) >= kMinFuseStep;
}

void CTIMGame::TakeFuseFromStock(M3DOMNode* pEntry)
{
    // One fuse of the parts bar's stock for each fuse laid; the entry stays
    // while the fuse is laid (its coil is in the hand) and goes when the
    // drawing ends with its stock used up.
    if (pEntry && pEntry->m_nCount > 0) --pEntry->m_nCount;
}

void CTIMGame::EndFuseDrawing()
{
    M3DOMNode* pFuse = m_refs.pFuseDrawn;
    if (!pFuse) return;
    m_refs.pFuseDrawn = nullptr;
    if (pFuse->GetChildCount() >= 2) {
        m_pLevel->MakeFuse(pFuse);
        return;
    }
    // A single point is no cord: it goes, and its fuse back into the stock.
    // The coil in the hand and the entry it came from stay.
    if (m_pSource == m_pLevel->GetBar() && m_refs.pPlacingTemplate) ++m_refs.pPlacingTemplate->m_nCount;
    M3DOMNode* pTemplate = m_refs.pPlacingTemplate;
    M3DOMNode* pSelectionSource = m_refs.pSelectionSource;
    DeleteElement(pFuse);
    m_refs.pPlacingTemplate = pTemplate;
    m_refs.pSelectionSource = pSelectionSource;
    m_nPlacedParts = m_pLevel->CountPlacedParts();
}

void CTIMGame::RemoveEmptyFuseEntry(M3DOMNode* pEntry)
{
    if (!pEntry || pEntry->m_nCount > 0 || pEntry->GetParent() != m_pLevel->GetBar()) return;
    ForgetElementReferences();
    m_pLevel->DeleteElement(pEntry);
    m_pLevel->ArrangeLevelBar();
}

void CTIMGame::TakeNewFuseDummy()
{
    // Turning the coil ends the cord being laid; a new coil comes into the
    // hand from the same bar, so that the next click starts another fuse.
    M3DOMNode* pEntry = m_refs.pPlacingTemplate;
    M3DOMNode* pSource = m_pSource;
    EndFuseDrawing();
    ForgetElementReferences();
    m_pLevel->DeleteAllElements(m_pSelection);
    m_pSource = nullptr;
    if (pSource == m_pLevel->GetBar() && pEntry && pEntry->m_nCount <= 0) {
        RemoveEmptyFuseEntry(pEntry);
        return;
    }
    if (pEntry) CopyElement(pEntry, pSource);
}

void CTIMGame::UseUpBarEntry(M3DOMNode* pEntry)
{
    if (!pEntry) return;
    if (pEntry->m_nCount > 1) {
        --pEntry->m_nCount;
        return;
    }
    // The entry goes; its clone in the hand must not outlive it: the edit
    // action ends, and the next press clones nothing that is freed.
    EndEditAction();
    m_pLevel->DeleteElement(pEntry);
    m_refs.pPlacingTemplate = nullptr;
    m_pLevel->ArrangeLevelBar();
}

void CTIMGame::DeletePartsBarEntry()
{
    // Only with empty hands, over a parts-bar entry; the level is changed.
    if (!m_bInitialised || m_pLevel->IsRunning() || (m_pSelection && m_pSelection->GetChildCount() > 0)) return;
    M3DOMNode* pEntry = m_refs.pHovered ? TopBelow(m_refs.pHovered, m_pLevel->GetBar()) : nullptr;
    if (!pEntry) return;
    const int bLast = pEntry->m_nCount <= 1;
    UseUpBarEntry(pEntry);
    // The last one deleted the entry: nothing may point at it any more.
    if (bLast) ForgetElementReferences();
    m_pLevel->SetChanged(1);
}

// --- Connecting ----------------------------------------------------------------------------------------

C3DObjectTag* CTIMGame::FindNearTag(M3DOMNode* pElement, int nKind, float fMaximum, float fMinimum)
{
    if (!pElement) return nullptr;
    GetModelManager()->GetScene()->Refresh(pElement);
    const CVector3 vCursor = GetCursorPosition();
    C3DObjectTag* pFound = nullptr;
    ForEachTag(pElement, [&](C3DObjectTag* pTag) {
        if (KindOf(pTag) != nKind) return;
        const float d = PlanarDistance(pTag->vWorldPosition, vCursor);
        if (((fMaximum > 0.0f && d < fMaximum) || d <= kNearTag) && d > fMinimum) pFound = pTag;
    });
    return pFound;
}

void CTIMGame::AttachPlug(M3DOMNode* pPart, C3DObjectTag* pTag)
{
    if (!m_pPowerPlugTemplate || pTag->pAttached) return;
    M3DOMNode* pElement = TopBelow(pPart, pPart->GetParent() ? pPart->GetParent() : pPart);
    M3DOMNode* pOwner = pTag->pOwner ? pTag->pOwner->GetOwner() : pElement;
    M3DOMNode* pPlug = m_pPowerPlugTemplate->Clone(GetModelManager()->GetScene(), pOwner ? pOwner : pPart);
    pPlug->m_bRelativePosition = 0;
    pPlug->m_vPos = pTag->vWorldPosition;
    pPlug->SetTargetToPosition();
    pTag->pAttached = pPlug;
}

void CTIMGame::RemovePlug(C3DObjectTag* pTag)
{
    M3DOMNode* pPlug = pTag ? pTag->pAttached : nullptr;
    if (!pPlug) return;
    pTag->pAttached = nullptr;
    if (pPlug->GetParent()) pPlug->GetParent()->RemoveChild(pPlug, 1);
}

void CTIMGame::ConnectParts(M3DOMNode* pPart, C3DObjectTag* pTag)
{
    if (!pTag || IsCarryingCableEnd()) return;
    const int nKind = KindOf(pTag);
    ILevelConnections* pList = m_pConnections;
    void* pConnection = pList ? pList->AddConnection(pTag, nullptr, ConnectionShader(nKind)) : nullptr;
    pTag->pConnection = pConnection;
    m_carried.pStart = pTag;
    m_carried.pConnection = pConnection;
    m_carried.nKind = nKind;
    m_carried.bFromPartsBar = m_pSource == m_pLevel->GetBar();
    if (nKind == CTIMLevel::kTagPower) AttachPlug(pPart, pTag);
    PlaySound(kPlugSound);
    LayCarriedConnection();
}

CVector3 CTIMGame::GetCarriedEnd() const
{
    const CVector3 vCursor = GetCursorPosition();
    if (!m_carried.pStart) return vCursor;
    const CVector3 vStart = m_carried.pStart->vWorldPosition;
    CVector3 d(vCursor.x - vStart.x, vCursor.y - vStart.y, 0.0f);
    const float fLength = d.Length();
    if (fLength <= kMaxConnectionLength) return CVector3(vCursor.x, vCursor.y, vStart.z);
    d = d * (kMaxConnectionLength / fLength);
    return CVector3(vStart.x + d.x, vStart.y + d.y, vStart.z);
}

C3DObjectTag* CTIMGame::FindPlugTarget(M3DOMNode* pPart)
{
    if (!m_carried.pStart || !pPart) return nullptr;
    // While the length limit holds the end back it cannot be plugged.
    if (PlanarDistance(GetCursorPosition(), m_carried.pStart->vWorldPosition) > kMaxConnectionLength) return nullptr;
    M3DOMNode* pElement = TopBelow(pPart, m_pLevel->GetElements());
    if (!pElement) return nullptr;
    C3DObjectTag* pOther = m_carried.nKind == CTIMLevel::kTagWheel ? pElement->FindTag("Wheel")
                                                                   : FindNearTag(pElement, m_carried.nKind, 0.0f, -1.0f);
    C3DObjectTag* pStart = m_carried.pStart;
    M3DOMNode* pStartElement = pStart->pOwner ? TopBelow(pStart->pOwner->GetOwner(), m_pLevel->GetElements()) : nullptr;
    if (!pOther || KindOf(pOther) != m_carried.nKind || pOther == pStart || pStartElement == pElement ||
        pOther->pLinked || pOther->pConnection)
        return nullptr;
    return pOther;
}

M3DOMNode* CTIMGame::ConnectorPartUnderCursor(int nKind)
{
    // The pointed part, else a placed part with a free tag of the kind near
    // the pointer: a balloon's string or a hook's eye is thinner than a
    // child's aim.
    M3DOMNode* pPointed = m_refs.pHovered ? TopBelow(m_refs.pHovered, m_pLevel->GetElements()) : nullptr;
    if (pPointed && FindNearTag(pPointed, nKind, 0.0f, -1.0f)) return pPointed;
    if (pPointed && nKind == CTIMLevel::kTagWheel && IsCarryingCableEnd()) return pPointed;
    for (M3DOMNode* pElement : *m_pLevel->GetElements()) {
        C3DObjectTag* pTag = FindNearTag(pElement, nKind, 0.0f, -1.0f);
        if (pTag && pTag != m_carried.pStart) return pElement;
    }
    return pPointed;
}

int CTIMGame::CanAttachCarriedConnector()
{
    if (!m_pSelection || m_pSelection->GetChildCount() != 1 || !IsCarryingFromBar()) return 0;
    const int nKind = DummyKind(m_pSelection->GetChild(0));
    if (!nKind || !IsInLevelArea(GetCursorPosition())) return 0;
    M3DOMNode* pPart = ConnectorPartUnderCursor(nKind);
    if (!pPart) return 0;
    if (IsCarryingCableEnd()) return FindPlugTarget(pPart) != nullptr;
    C3DObjectTag* pTag = FindNearTag(pPart, nKind, 0.0f, -1.0f);
    return pTag && !IsTagLocked(pTag) && !pTag->pConnection;
}

int CTIMGame::IsCarryingConnectorDummy() const
{
    return m_pSelection && m_pSelection->GetChildCount() == 1 && IsCarryingFromBar() &&
           DummyKind(m_pSelection->GetChild(0)) != 0;
}

int CTIMGame::PlugCable(M3DOMNode* pPart)
{
    C3DObjectTag* pOther = FindPlugTarget(pPart);
    if (!pOther) return 0;
    C3DObjectTag* pStart = m_carried.pStart;
    ILevelConnections* pList = m_pConnections;
    if (pList && m_carried.pConnection) pList->RemoveConnection(m_carried.pConnection);
    C3DObject::LinkTags(pStart, pOther);
    void* pConnection = pList ? pList->AddConnection(pStart, pOther, ConnectionShader(m_carried.nKind)) : nullptr;
    pStart->pConnection = pConnection;
    pOther->pConnection = pConnection;
    m_pLevel->ChangeLinkCount(2);
    if (m_carried.nKind == CTIMLevel::kTagPower) {
        AttachPlug(pPart, pOther);
        PlaySound(kPlugSound);
    }
    const int bFromPartsBar = m_carried.bFromPartsBar;
    const int bUnplugged = m_carried.bUnplugged;
    m_carried = SCarriedEnd();
    // On the game side every connection the player can carry is the
    // player's: one from the parts bar's stock, or one of the player's taken
    // off its plug (paid for already; its coil, from the element bar, goes).
    if ((bFromPartsBar || (bUnplugged && m_bGameSide)) && pList && pConnection) pList->SetPlayerMade(pConnection, 1);
    if (bFromPartsBar && !bUnplugged) UseUpBarEntry(m_refs.pPlacingTemplate);
    if (bUnplugged && m_bGameSide) EndEditAction();
    if (!m_bGameSide) {
        m_pLevel->SetChanged(1);
        // Made in the editor, the connection is done: nothing stays in hand.
        EndEditAction();
    }
    return 1;
}

void CTIMGame::FollowCarriedEnd()
{
    CConnectionList* pList = m_carried.pConnection ? GetConnectionList() : nullptr;
    CConnection* pConnection = pList ? pList->Find(m_carried.pConnection) : nullptr;
    if (pConnection) pConnection->SetLooseEnd(GetCarriedEnd());
}

void CTIMGame::LayCarriedConnection()
{
    // Drawn from the first frame: a cable hangs from its plug to the
    // pointer, let settle before the player sees it.
    FollowCarriedEnd();
    CConnectionList* pList = m_carried.pConnection ? GetConnectionList() : nullptr;
    CConnection* pConnection = pList ? pList->Find(m_carried.pConnection) : nullptr;
    if (!pConnection) return;
    pConnection->Update(0);
    for (int i = 0; pConnection->IsCable() && i < kCableRelaxSteps; ++i) pConnection->Step(kCableRelaxStep, 0);
    m_carried.bByThisPress = 1;
    m_carried.vPressedAt = GetCursorPosition();
}

void CTIMGame::UnplugCable(M3DOMNode* pPart, C3DObjectTag* pTag)
{
    (void)pPart;
    if (!pTag || !pTag->pLinked) return;
    C3DObjectTag* pPeer = pTag->pLinked;
    const int nKind = KindOf(pTag);
    ILevelConnections* pList = m_pConnections;
    void* pOld = pTag->pConnection;
    C3DObject::UnlinkTag(pTag);
    pTag->pConnection = nullptr;
    pPeer->pConnection = nullptr;
    if (pList && pOld) pList->RemoveConnection(pOld);
    // The end that stays plugged is the start of the carried connection.
    void* pConnection = pList ? pList->AddConnection(pPeer, nullptr, ConnectionShader(nKind)) : nullptr;
    pPeer->pConnection = pConnection;
    m_pLevel->ChangeLinkCount(-2);
    if (nKind == CTIMLevel::kTagPower) RemovePlug(pTag);
    m_carried.pStart = pPeer;
    m_carried.pConnection = pConnection;
    m_carried.nKind = nKind;
    m_carried.bFromPartsBar = m_pSource == m_pLevel->GetBar();
    m_carried.bUnplugged = 1;
    HidePlugChildren();
    LayCarriedConnection();
    if (!m_bGameSide) m_pLevel->SetChanged(1);
}

void CTIMGame::DropCarriedCableEnd()
{
    if (!m_carried.pStart) return;
    C3DObjectTag* pStart = m_carried.pStart;
    pStart->pConnection = nullptr;
    if (m_carried.nKind == CTIMLevel::kTagPower) RemovePlug(pStart);
    if (ILevelConnections* pList = m_pConnections) {
        if (m_carried.pConnection) pList->RemoveConnection(m_carried.pConnection);
    }
    // On the game side a connection of the player's taken off its plug and
    // dropped goes back into the parts bar's stock.
    const int bBackToBar = m_carried.bUnplugged && m_bGameSide;
    const int nKind = m_carried.nKind;
    m_carried = SCarriedEnd();
    if (IsCarryingFromBar() && m_pSelection->GetChildCount() == 1) EndEditAction();
    if (!bBackToBar) return;
    // The bar's entries are laid anew: nothing may point at the old ones.
    ForgetElementReferences();
    m_pLevel->UpdateConnectorDummies(nKind == CTIMLevel::kTagWheel, nKind == CTIMLevel::kTagPower,
                                     nKind == CTIMLevel::kTagRope);
    m_pLevel->ArrangeLevelBar();
}

// --- Dragging and resizing -------------------------------------------------------------------------------

void CTIMGame::DragSelection()
{
    if (!m_refs.pGrabbed || TopBelow(m_refs.pGrabbed, m_pSelection) != m_refs.pGrabbed) return;
    if (IsKeyHeld(kKeyDelete)) {
        DeleteSelection();
        return;
    }
    const CVector3 vOffset = GetCursorPosition() - m_vDragStartCursor;
    if (m_nZoneHandle) {
        ResizeZone(m_refs.pGrabbed, vOffset);
    } else if (m_nWallHandle) {
        ResizeWall(m_refs.pGrabbed, vOffset);
    } else {
        SnapSelection(m_vDragStartPos + vOffset);
        HoldConnectionLengths();
    }
}

void CTIMGame::SnapSelection(const CVector3& vWanted)
{
    const CVector3 vFrom = m_pSelection->m_vPos;
    MoveSelectionTo(vWanted);
    CTIMLevel::SSnap best;
    for (M3DOMNode* pElement : *m_pSelection) {
        if (!pElement->m_nTagSnap) continue;
        const CTIMLevel::SSnap snap = m_pLevel->FindSnapTag(pElement);
        if (snap.pTag && snap.pOtherTag && snap.fDistance < best.fDistance) best = snap;
    }
    if (best.pTag && best.fDistance < kSnapDistance) {
        const CVector3 vGoal = best.pOtherTag->vWorldPosition + best.pOtherTag->vWorldDirection * kSnapGap;
        const CVector3 vShift(vGoal.x - best.pTag->vWorldPosition.x, vGoal.y - best.pTag->vWorldPosition.y, 0.0f);
        MoveSelectionTo(m_pSelection->m_vPos + vShift);
    } else if (IsSelectionGliding()) {
        // Back where it was, then one step toward the pointer; the group's
        // target keeps what the pointer asks for.
        // Without a frame's time (a standing window) it is put there at once.
        const CVector3 vLeft = vWanted - vFrom;
        const float fStep = kSelectionFollowSpeed * static_cast<float>(m_frame.dFrameTime);
        const float fLeft = vLeft.Length();
        MoveSelectionTo(fLeft <= fStep || fStep <= 0.0f ? vWanted : vFrom + vLeft * (fStep / fLeft));
        m_pSelection->m_vTargetPos = vWanted;
    }
    // The game glides the group itself: its children stand absolute, so the
    // scene must not move the group alone.
    m_pSelection->m_fVelocity = 0.0f;
}

int CTIMGame::IsSelectionGliding() const
{
    M3DOMNode* pCarried = m_pSelection ? m_pSelection->GetChild(0) : nullptr;
    return pCarried && !DummyKind(pCarried) && !IsCarryingFuseDummy() && !m_nZoneHandle && !m_nWallHandle;
}

int CTIMGame::SettleSelection()
{
    if (!m_pSelection || m_pSelection->GetChildCount() == 0) return 0;
    const CVector3 vWanted = m_pSelection->m_vTargetPos;
    if (PlanarDistance(vWanted, m_pSelection->m_vPos) <= 0.0f) return 0;
    MoveSelectionTo(vWanted);
    return 1;
}

void CTIMGame::HoldConnectionLengths()
{
    // No rope, cable or belt of a carried element grows past its length.
    CVector3 vBack;
    for (M3DOMNode* pElement : *m_pSelection) {
        ForEachTag(pElement, [&](C3DObjectTag* pTag) {
            const int nKind = KindOf(pTag);
            if (!pTag->pLinked || (nKind != CTIMLevel::kTagRope && nKind != CTIMLevel::kTagPower &&
                                   nKind != CTIMLevel::kTagWheel))
                return;
            const CVector3 d(pTag->vWorldPosition.x - pTag->pLinked->vWorldPosition.x,
                             pTag->vWorldPosition.y - pTag->pLinked->vWorldPosition.y, 0.0f);
            const float fLength = d.Length();
            if (fLength <= kMaxConnectionLength) return;
            const CVector3 vOver = d * ((fLength - kMaxConnectionLength) / fLength);
            if (vOver.Length() > vBack.Length()) vBack = vOver;
        });
    }
    if (vBack.Length() > 0.0f) MoveSelectionTo(m_pSelection->m_vPos - vBack);
}

int CTIMGame::ZoneHandleAt(float x, float y, float cx, float cy, float w, float h)
{
    const float fLeft = cx - w / 2.0f, fRight = cx + w / 2.0f, fBottom = cy - h / 2.0f, fTop = cy + h / 2.0f;
    if (x < fLeft || x >= fRight || y < fBottom || y >= fTop) return 0;
    const int bLeft = x < fLeft + kZoneBand;
    const int bRight = !bLeft && x >= fRight - kZoneBand;
    const int bTop = y >= fTop - kZoneBand;
    const int bBottom = !bTop && y < fBottom + kZoneBand;
    if (bLeft) return bTop ? 1 : (bBottom ? 7 : 8);
    if (bRight) return bTop ? 3 : (bBottom ? 5 : 4);
    return bTop ? 2 : (bBottom ? 6 : 0);
}

void CTIMGame::ResizeZone(M3DOMNode* pZone, const CVector3& vOffset)
{
    const int h = m_nZoneHandle;
    float dx = (h == 2 || h == 6) ? 0.0f : vOffset.x;
    float dy = (h == 4 || h == 8) ? 0.0f : vOffset.y;
    if (h == 1 || h == 7 || h == 8) dx = -dx;
    if (h == 5 || h == 6 || h == 7) dy = -dy;
    const float fWidth = std::max(kMinZoneSize, m_vZoneStartScale.x + dx);
    const float fHeight = std::max(kMinZoneSize, m_vZoneStartScale.y + dy);
    // The opposite edge stays: the centre moves by half the change, toward the dragged side.
    const float fSideX = (h == 1 || h == 7 || h == 8) ? -1.0f : 1.0f;
    const float fSideY = (h == 5 || h == 6 || h == 7) ? -1.0f : 1.0f;
    pZone->m_vScal.x = fWidth;
    pZone->m_vScal.y = fHeight;
    pZone->m_vPos.x = m_vZoneStartPos.x + fSideX * (fWidth - m_vZoneStartScale.x) / 2.0f;
    pZone->m_vPos.y = m_vZoneStartPos.y + fSideY * (fHeight - m_vZoneStartScale.y) / 2.0f;
    pZone->SetTargetToPosition();
    GetModelManager()->GetScene()->Refresh(pZone);
}

int CTIMGame::CountWallSegments(const M3DOMNode* pWall) { return pWall ? pWall->GetChildCount() : 0; }

int CTIMGame::IsWallUpright(const M3DOMNode* pWall)
{
    if (pWall->GetChildCount() < 2) return 0;
    const CVector3 a = pWall->GetChild(0)->m_vPosRel, b = pWall->GetChild(pWall->GetChildCount() - 1)->m_vPosRel;
    return std::fabs(b.y - a.y) > std::fabs(b.x - a.x);
}

M3DOMNode* CTIMGame::WallEnd(M3DOMNode* pWall, int bLast)
{
    // The ends by place along the wall (segments are appended at either end).
    const int bUpright = IsWallUpright(pWall);
    M3DOMNode* pEnd = nullptr;
    for (M3DOMNode* pSegment : *pWall) {
        const float f = bUpright ? pSegment->m_vPosRel.y : pSegment->m_vPosRel.x;
        const float fEnd = pEnd ? (bUpright ? pEnd->m_vPosRel.y : pEnd->m_vPosRel.x) : 0.0f;
        if (!pEnd || (bLast ? f > fEnd : f < fEnd)) pEnd = pSegment;
    }
    return pEnd;
}

void CTIMGame::ResizeWall(M3DOMNode* pWall, const CVector3& vOffset)
{
    const int bUpright = IsWallUpright(pWall);
    const float fAlong = bUpright ? vOffset.y : vOffset.x;
    const float fOutward = m_nWallHandle == 4 ? fAlong : -fAlong;
    const int nSteps = static_cast<int>(std::fabs(fOutward) / kWallSpacing);
    int nWanted = fOutward >= 0.0f ? m_nWallStartCount + nSteps : m_nWallStartCount - nSteps;
    nWanted = std::max(kMinWallSegments, std::min(kMaxWallSegments, nWanted));
    while (pWall->GetChildCount() < nWanted) AddWallSegment(pWall, m_nWallHandle == 4);
    while (pWall->GetChildCount() > nWanted && pWall->GetChildCount() > kMinWallSegments)
        RemoveWallSegment(pWall, m_nWallHandle == 4);
    m_nWallAdded = pWall->GetChildCount() - m_nWallStartCount;
    GetModelManager()->GetScene()->Refresh(pWall);
}

void CTIMGame::AddWallSegment(M3DOMNode* pWall, int bLast)
{
    M3DOMNode* pEnd = WallEnd(pWall, bLast);
    if (!pEnd) return;
    const int bUpright = IsWallUpright(pWall) || (pWall->GetChildCount() == 1 && pEnd->m_vRotRel.z != 0.0f);
    M3DOMNode* pSegment = pEnd->Clone(GetModelManager()->GetScene(), pWall);
    const float fStep = bLast ? kWallSpacing : -kWallSpacing;
    (bUpright ? pSegment->m_vPosRel.y : pSegment->m_vPosRel.x) += fStep;
    pSegment->m_vTargetPosRel = pSegment->m_vPosRel;
}

void CTIMGame::RemoveWallSegment(M3DOMNode* pWall, int bLast)
{
    if (M3DOMNode* pEnd = WallEnd(pWall, bLast)) pWall->RemoveChild(pEnd, 1);
}

// --- Releasing the button --------------------------------------------------------------------------------

void CTIMGame::OnMouseRelease()
{
    if (!m_bInitialised) return;
    PlaceDraggedFromBar();
    // A connection started by this press and dragged to another part is
    // plugged where the button goes up.
    if (IsCarryingCableEnd() && m_carried.bByThisPress) {
        m_carried.bByThisPress = 0;
        // Let go where it was taken, the end stays in hand (an end just
        // unplugged is not plugged back).
        const int bMoved = PlanarDistance(GetCursorPosition(), m_carried.vPressedAt) > kNearTag;
        M3DOMNode* pPart = bMoved ? ConnectorPartUnderCursor(m_carried.nKind) : nullptr;
        if (pPart) PlugCable(pPart);
    }
    if (m_refs.pGrabbed && !IsCarryingCableEnd()) {
        SettleSelection();
        const CVector3 vCursor = GetCursorPosition();
        if (IsOverElementBar(vCursor) && m_bGameSide) {
            ReturnSelectionToBar();
        } else if (IsOverPartsBar(vCursor) && !m_nZoneHandle && !m_nWallHandle) {
            DeleteSelection();
        } else {
            CheckDropPlace();
        }
    }
    m_refs.pGrabbed = nullptr;
    m_nZoneHandle = 0;
    m_nWallHandle = 0;
}

void CTIMGame::PlaceDraggedFromBar()
{
    const int bTaken = m_frame.bTakenByPress;
    m_frame.bTakenByPress = 0;
    const CVector3 vCursor = GetCursorPosition();
    if (!bTaken || !IsCarryingFromBar() || !IsInLevelArea(vCursor) ||
        PlanarDistance(vCursor, m_frame.vTakenAt) < kDragPlaceDistance)
        return;
    DropElement();
}

int CTIMGame::IsPlaceGood(int bWithinSelection)
{
    M3DOMScene* pScene = GetModelManager()->GetScene();
    pScene->Refresh(m_pSelection);
    if (SelectionOverlapsBoard()) return 0;
    if (pScene->SubtreesOverlap(m_pSelection, m_pLevel->GetElements(), kExcludedPlaced)) return 0;
    if (bWithinSelection && m_pLevel->SelectionOverlaps()) return 0;
    return m_pLevel->FusesInLevelArea(m_pSelection);
}

int CTIMGame::CheckDropPlace()
{
    if (IsPlaceGood(0)) {
        m_vLastValid = m_pSelection->m_vPos;
        m_nWallAdded = 0;
        return 1;
    }
    MoveSelectionTo(m_vLastValid);
    SetNodeVisible(m_pContextMenu, 0);
    if (m_nWallAdded > 0 && m_refs.pGrabbed) {
        for (int i = 0; i < m_nWallAdded; ++i) RemoveWallSegment(m_refs.pGrabbed, m_nWallHandle == 4);
    }
    m_nWallAdded = 0;
    return 0;
}

void CTIMGame::ReturnSelectionToBar()
{
    m_pLevel->CutAllConnections(m_pSelection);
    M3DOMScene* pScene = GetModelManager()->GetScene();
    while (m_pSelection->GetChildCount() > 0) {
        M3DOMNode* pElement = m_pSelection->GetChild(0);
        pElement->m_nUnlocked = 1;
        pScene->Reparent(pElement, m_pLevel->GetBar());
    }
    ForgetElementReferences();
    m_pLevel->ArrangeLevelBar();
    m_nPlacedParts = m_pLevel->CountPlacedParts();
}

void CTIMGame::DeleteSelection()
{
    if (m_pLevel->IsRunning()) return;
    if (m_bGameSide) {
        ReturnSelectionToBar();
        return;
    }
    ForgetElementReferences();
    m_pLevel->CutAllConnections(m_pSelection);
    m_pLevel->DeleteAllElements(m_pSelection);
    m_pLevel->SetChanged(1);
    m_nPlacedParts = m_pLevel->CountPlacedParts();
}

void CTIMGame::EndEditAction()
{
    // Every point the player clicked stays; the coil's entry goes once its
    // stock is laid.
    M3DOMNode* pFuseEntry = m_pSource == m_pLevel->GetBar() && IsCarryingFuseDummy() ? m_refs.pPlacingTemplate : nullptr;
    EndFuseDrawing();
    SetNodeVisible(m_pContextMenu, 0);
    m_refs.pContextTarget = nullptr;
    if (IsCarryingFromBar() && m_pSelection->GetChildCount() == 1) {
        // The carried clone goes; the frame's pick results (it lay under the
        // cursor) must not outlive it.
        ForgetElementReferences();
        m_pLevel->DeleteAllElements(m_pSelection);
    }
    m_refs.pPlacingTemplate = nullptr;
    if (m_pSelection && m_pSelection->GetChildCount() == 0) {
        m_pSource = nullptr;
        m_refs.pSelectionSource = nullptr;
    }
    RemoveEmptyFuseEntry(pFuseEntry);
}

void CTIMGame::CancelEditAction()
{
    if (IsCarryingCableEnd()) DropCarriedCableEnd();
    EndEditAction();
    if (m_refs.pGrabbed) MoveSelectionTo(m_vLastValid);
    m_refs.pGrabbed = nullptr;
    m_nZoneHandle = 0;
    m_nWallHandle = 0;
}

// --- Context buttons and selection actions ----------------------------------------------------------------

void CTIMGame::PlaceContextButtons(M3DOMNode* pElement)
{
    if (!pElement) return;
    GetModelManager()->GetScene()->Refresh(pElement);
    PlaceContextButtonsAt(pElement->m_vPos, pElement);
}

void CTIMGame::PlaceContextButtonsAt(const CVector3& v, M3DOMNode* pElement)
{
    if (m_pContextMenu->m_bVisible) {
        ClearContextTarget();
        return;
    }
    if ((pElement && pElement->m_nFixed) || m_pLevel->IsRunning() || !IsInLevelArea(v)) return;
    m_pContextMenu->m_bRelativePosition = 0;
    m_pContextMenu->m_vPos = ContextRingPlace(v);
    m_pContextMenu->SetTargetToPosition();
    for (M3DOMNode* pButton : *m_pContextMenu) ShowContextButtonEnabled(pButton, IsContextButtonEnabled(pButton, pElement));
    m_frame.pHoveredRingButton = nullptr;
    SetNodeVisible(m_pContextMenu, 1);
    m_refs.pContextTarget = pElement;
}

CVector3 CTIMGame::ContextRingPlace(const CVector3& v) const
{
    // The ring stays inside the visible board: over a part near the floor it
    // rises, beside the element bar it moves left, so that no button hides
    // behind the panels.
    const float fReach = m_pContextMenu->m_fValF + kContextEdgeRoom;
    const float x = std::min(std::max(kContextMinX, v.x), kElementBarX - fReach);
    const float y = std::max(std::min(kContextMaxY, v.y), kPartsBarY + fReach);
    return CVector3(x, y, kContextZ);
}

void CTIMGame::ShowContextButtonEnabled(M3DOMNode* pButton, int bEnabled, int bHovered)
{
    // Greyed when it would do nothing: the child sees which buttons work.
    pButton->m_nValN = bEnabled;
    for (C3DObject* pObject : pButton->GetObjects()) {
        for (const auto& look : m_ringLooks) {
            if (look.first == pObject && look.second) pObject->SetShader(look.second);
        }
        if (!pObject->GetShader()) continue;
        CShader* pShader = pObject->MakeOwnShader();
        for (int nPass = 0; pShader && nPass < pShader->GetPassCount(); ++nPass) {
            CShaderPass* pPass = pShader->GetPass(nPass);
            if (bEnabled)
                ShowRingPassUsable(pPass, nPass == 0, bHovered);
            else
                ShowRingPassGreyed(pPass, nPass);
        }
    }
}

void CTIMGame::ShowRingPassUsable(CShaderPass* pPass, int bLitPass, int bHovered)
{
    if (!bLitPass && pPass->m_bBlend) {
        // A metal's shine added on the small button burns it to white: laid
        // over it as a tint it shades the steel instead.
        pPass->m_nSrcBlend = BLEND_DESTCOLOR;
        pPass->m_nDestBlend = BLEND_ZERO;
    }
    if (!bLitPass || !bHovered) return;
    // The lit colour is already full: the texture itself is lifted, through a
    // doubled modulation of a dimmed light.
    for (int c = 0; c < 3; ++c) {
        pPass->m_aDiffuse[c].SetConstant(pPass->m_aDiffuse[c].Evaluate(0.0f) * kHoveredRingLift / 2.0f);
        pPass->m_aAmbient[c].SetConstant(pPass->m_aAmbient[c].Evaluate(0.0f) * kHoveredRingLift / 2.0f);
    }
    for (int nStage = 0; nStage < pPass->GetStageCount(); ++nStage) {
        CShaderStage* pStage = pPass->GetStage(nStage);
        if (pStage->m_nColorOp == TOP_MODULATE) pStage->m_nColorOp = TOP_MODULATE2X;
    }
}

void CTIMGame::ShowRingPassGreyed(CShaderPass* pPass, int nPass)
{
    for (int c = 0; c < 3; ++c) {
        pPass->m_aDiffuse[c].SetConstant(kDisabledDiffuse);
        pPass->m_aAmbient[c].SetConstant(kDisabledAmbient);
        pPass->m_aSpecular[c].SetConstant(0.0f);
    }
    // The plastic's colour is its texture: a disabled button's lit pass
    // shows its grey alone, so that it looks grey and not a darker colour;
    // a metal's shine laid on top is left off.
    for (int nStage = 0; nPass == 0 && nStage < pPass->GetStageCount(); ++nStage)
        pPass->GetStage(nStage)->m_nColorOp = TOP_SELECTARG2;
    if (nPass > 0 && pPass->m_bBlend) {
        pPass->m_nSrcBlend = BLEND_ZERO;
        pPass->m_nDestBlend = BLEND_ONE;
    }
}

void CTIMGame::UpdateContextButtonHover()
{
    M3DOMNode* pButton = m_pContextMenu->m_bVisible ? ContextButtonOf(m_frame.pPicked) : nullptr;
    if (pButton == m_frame.pHoveredRingButton) return;
    if (M3DOMNode* pLeft = m_frame.pHoveredRingButton) ShowContextButtonEnabled(pLeft, pLeft->m_nValN, 0);
    // A greyed button stays as it is under the pointer: it does nothing.
    if (pButton && pButton->m_nValN) ShowContextButtonEnabled(pButton, 1, 1);
    m_frame.pHoveredRingButton = pButton;
}

int CTIMGame::IsContextButtonEnabled(const M3DOMNode* pButton, const M3DOMNode* pElement) const
{
    const std::string name = pButton->GetName();
    const int bFixed = pElement && pElement->m_nFixed;
    if (name == "mo_button_context_delete") return !bFixed;
    if (name == "mo_button_context_lock") return !m_bGameSide && !(pElement && HasBit(pElement, kBitLockFixed));
    if (name == "mo_button_context_flip") return pElement && HasBit(pElement, kBitFlip) && !bFixed;
    if (name.rfind("mo_button_context_turn_", 0) == 0) return pElement && HasBit(pElement, kBitTurn) && !bFixed;
    if (name == "mo_button_context_goal") return pElement && HasBit(pElement, kBitGoal) && !m_bGameSide;
    if (name == "mo_button_context_target") return pElement && HasBit(pElement, kBitTarget) && !m_bGameSide;
    if (name == "mo_button_context_on_off") return pElement && HasBit(pElement, kBitSwitch) && !bFixed && !m_bGameSide;
    return 0;
}

void CTIMGame::OnContextButton(M3DOMNode* pButton)
{
    M3DOMNode* pTarget = m_refs.pContextTarget;
    if (!pButton || !IsContextButtonEnabled(pButton, pTarget)) return;
    if (!pTarget) {
        OnConnectionContextButton(pButton);
        return;
    }
    const std::string name = pButton->GetName();
    FixSelectionPositions();
    m_pLevel->DropSelection();
    GrabElement(pTarget);
    m_refs.pGrabbed = nullptr;
    if (name == "mo_button_context_delete") {
        ClearContextTarget();
        DeleteSelection();
    } else if (name == "mo_button_context_flip") {
        DoSelectionAction(kActionFlip, 0);
    } else if (name == "mo_button_context_turn_cc") {
        DoSelectionAction(kActionTurn, 1);
    } else if (name.rfind("mo_button_context_turn_", 0) == 0) {
        DoSelectionAction(kActionTurn, -1);
    } else if (name == "mo_button_context_goal") {
        DoSelectionAction(kActionGoal, 0);
    } else if (name == "mo_button_context_target") {
        if (m_pLevel->IsRunning()) return;
        for (M3DOMNode* pElement : *m_pSelection) {
            if (!HasBit(pElement, kBitTarget)) continue;
            pElement->m_pLinkedNode = nullptr;
            pElement->m_nUnlocked = 0;
        }
        m_refs.pTargetPicking = pTarget;
    } else if (name == "mo_button_context_on_off") {
        DoSelectionAction(kActionSwitch, 0);
    } else if (name == "mo_button_context_lock") {
        DoSelectionAction(kActionUnlock, 0);
    }
}

void CTIMGame::OnConnectionContextButton(M3DOMNode* pButton)
{
    CConnectionList* pList = GetConnectionList();
    CConnection* pConnection = pList ? pList->Find(m_frame.pContextConnection) : nullptr;
    if (!pConnection || m_pLevel->IsRunning()) return;
    const std::string name = pButton->GetName();
    if (name == "mo_button_context_delete") {
        ClearContextTarget();
        DeleteConnection(pConnection);
    } else if (name == "mo_button_context_lock") {
        // The player's own connection goes back to the bar on a reset; one
        // that is not is part of the experiment.
        pConnection->SetPlayerMade(!pConnection->IsPlayerMade());
        m_pLevel->SetChanged(1);
    }
}

void CTIMGame::DeleteConnection(CConnection* pConnection)
{
    C3DObjectTag* pTagA = pConnection->GetTagA();
    C3DObjectTag* pTagB = pConnection->GetTagB();
    const int nKind = pConnection->GetKind();
    const int bPlayerMade = pConnection->IsPlayerMade();
    if (pTagA && pTagB && pTagA->pLinked == pTagB) {
        C3DObject::UnlinkTag(pTagA);
        m_pLevel->ChangeLinkCount(-2);
    }
    if (nKind == CTIMLevel::kTagPower) {
        RemovePlug(pTagA);
        RemovePlug(pTagB);
    }
    m_pConnections->RemoveConnection(pConnection);
    // On the game side the player's cable, belt or rope goes back to the bar.
    if (m_bGameSide && bPlayerMade)
        m_pLevel->UpdateConnectorDummies(nKind == CTIMLevel::kTagWheel, nKind == CTIMLevel::kTagPower,
                                         nKind == CTIMLevel::kTagRope);
    if (!m_bGameSide) m_pLevel->SetChanged(1);
}

void CTIMGame::DoSelectionAction(int nAction, int nArgument)
{
    if (m_pLevel->IsRunning() || !m_pSelection) return;
    if (nAction == kActionTurn && IsCarryingFuseDummy()) {
        TakeNewFuseDummy();
        return;
    }
    m_pLevel->SetChanged(1);
    m_undo.Capture(m_pSelection, m_pLevel->GetElements(), m_pLevel->GetLinkCount());
    for (M3DOMNode* pElement : *m_pSelection) {
        if (pElement->FindAncestorByBks(kBksBarGroup) || pElement->m_nFixed) continue;
        switch (nAction) {
        case kActionTurn:
            TurnElement(pElement, nArgument);
            break;
        case kActionFlip:
            FlipElement(pElement);
            break;
        case kActionSwitch:
            if (!m_bGameSide) ToggleElement(pElement);
            break;
        case kActionUnlock:
            ToggleUnlocked(pElement);
            break;
        case kActionGoal:
            ToggleGoal(pElement);
            break;
        default:
            break;
        }
    }
    GetModelManager()->GetScene()->Refresh(m_pSelection);
    // A pipe part turned where it lies snaps to the pipe ends it now faces, as
    // it does when carried, so that a valve turned in its gap fits there
    // instead of overlapping the pipes by the little it lay off the middle.
    if (nAction == kActionTurn && HoldsPipePart(m_pSelection)) SnapSelection(m_pSelection->m_vPos);
    if (IsPlaceGood(1)) {
        m_vLastValid = m_pSelection->m_vPos;
        m_undo.Forget();
        return;
    }
    const int nLinks = m_undo.Restore();
    m_pLevel->ChangeLinkCount(nLinks - m_pLevel->GetLinkCount());
    GetModelManager()->GetScene()->Refresh(m_pSelection);
    m_frame.dRefusedUntil = Now() + kRefusedFlash;
}

void CTIMGame::TurnElement(M3DOMNode* pElement, int nDirection)
{
    if (!pElement || !HasBit(pElement, kBitTurn)) return;
    const char* pszName = pElement->GetName();
    const int bPipe = std::strstr(pszName, "tmo_pipe") != nullptr;
    if (!bPipe && pElement->FindAncestorByBks(kBksScene)) return;
    const float fSign = nDirection < 0 ? -1.0f : 1.0f;
    M3DOMNode* pFirst = pElement->GetChild(0);
    const int nKind = pElement->m_nID;
    float& fAngle = pElement->m_vRot.z;
    const float fOldTurn = fAngle;
    if (IsNamed(pElement, "tmo_pipe_whistle")) {
        pElement->m_vScal.x = -pElement->m_vScal.x;
    } else if (bPipe) {
        fAngle += fSign * kHalfPi;
        if (IsNamed(pElement, "tmo_pipe")) {
            fAngle = WrapTurn(fAngle, kPi);
            LayEndsAlongAxis(pElement);
        } else {
            fAngle = WrapTurn(fAngle, kTwoPi);
        }
        if (IsNamed(pElement, "tmo_pipe_ventil") && pFirst) pFirst->m_bAtTarget = 0;
    } else if (IsNamed(pElement, "tmo_wall")) {
        TurnWall(pElement);
    } else if (IsNamed(pElement, "tmo_power_disrupter")) {
        if (pFirst) pFirst->m_vRotRel.z = WrapTurn(pFirst->m_vRotRel.z + fSign * kHalfPi, kPi);
    } else if (IsNamed(pElement, "tmo_heat_cannon")) {
        if (pFirst) {
            const float f = pFirst->m_vRotRel.z + fSign * kTurnStep;
            const int bLeft = pElement->m_vScal.x < 0.0f;
            const float fMin = bLeft ? -2.0f * kPi / 5.0f : -kPi / 5.0f;
            const float fMax = bLeft ? kPi / 5.0f : 2.0f * kPi / 5.0f;
            if (f >= fMin && f < fMax) pFirst->m_vRotRel.z = f;
        }
    } else if (IsNamed(pElement, "tmo_board")) {
        fAngle = WrapTurn(fAngle + fSign * kTurnStep, kPi);
        LayEndsAlongAxis(pElement);
    } else if (IsNamed(pElement, "tmo_heat_rocket")) {
        const float f = fAngle + fSign * kTurnStep;
        if (f >= -kPi / 4.0f && f < kPi / 4.0f) fAngle = f;
    } else if (IsNamed(pElement, "tmo_rope_seesaw")) {
        if (pFirst) pFirst->m_vRotRel.z = WrapTurn(pFirst->m_vRotRel.z + fSign * kTurnStep, kTwoPi);
    } else if (nKind == kKindGoalZone || nKind == kKindTwo || IsNamed(pElement, CTIMLevel::kFuseName)) {
        // Not turned.
    } else if (nKind == kKindDirectionDrive) {
        if (pFirst) {
            const float f = pFirst->m_vRotRel.z + fSign * kDriveStep;
            pFirst->m_vRotRel.z = pElement->m_vScal.x < 0.0f ? std::max(0.0f, std::min(kPi, f))
                                                             : std::max(-kPi, std::min(0.0f, f));
        }
    } else {
        fAngle = WrapTurn(fAngle + fSign * kTurnStep, kTwoPi);
    }
    if (fAngle != fOldTurn) CarryTurnedParts(pElement, fOldTurn);
    TurnSecondPart(pElement);
    pElement->SetTargetToPosition();
}

void CTIMGame::TurnSecondPart(M3DOMNode* pElement)
{
    float d = 0.0f;
    switch (pElement->m_nID) {
    case 70: d = 0.1f; break;
    case 68: d = 0.05f; break;
    case 69: d = 0.1f; break;
    case 26: d = 0.15f; break;
    default: return;
    }
    M3DOMNode* pSecond = pElement->GetChild(1);
    if (!pSecond) return;
    const float a = pElement->m_vRot.z;
    pSecond->m_vPosRel = CVector3(-d * std::sin(a), d * std::cos(a), 0.0f);
    pSecond->m_vTargetPosRel = pSecond->m_vPosRel;
}

void CTIMGame::TurnWall(M3DOMNode* pWall)
{
    const int bUpright = IsWallUpright(pWall);
    const int n = pWall->GetChildCount();
    const float fStart = -static_cast<float>(n - 1) * kWallSpacing / 2.0f;
    for (int i = 0; i < n; ++i) {
        M3DOMNode* pSegment = pWall->GetChild(i);
        const float f = fStart + static_cast<float>(i) * kWallSpacing;
        pSegment->m_vPosRel = bUpright ? CVector3(f, 0.0f, pSegment->m_vPosRel.z) : CVector3(0.0f, f, pSegment->m_vPosRel.z);
        pSegment->m_vTargetPosRel = pSegment->m_vPosRel;
    }
}

void CTIMGame::FlipElement(M3DOMNode* pElement)
{
    if (!pElement || !HasBit(pElement, kBitFlip)) return;
    const int nKind = pElement->m_nID;
    M3DOMNode* pFirst = pElement->GetChild(0);
    const float fOldTurn = pElement->m_vRot.z;
    const CVector3 vOldScale = pElement->m_vScal;
    if (nKind != kKindPowerSwitch && nKind != kKindAcid) pElement->m_vScal.x = -pElement->m_vScal.x;
    if ((nKind == 45 || nKind == 59) && pFirst) pFirst->m_vAngularVelocity.z = -pFirst->m_vAngularVelocity.z;
    if (nKind == kKindDirectionDrive) pElement->m_vMotionDirection.x = -pElement->m_vMotionDirection.x;
    if (IsNamed(pElement, "tmo_heat_cannon") && pFirst) pFirst->m_vRotRel.z = -pFirst->m_vRotRel.z;
    if (nKind == kKindPowerSwitch) {
        // The base's own scale y is the lever turn at which the switch conducts.
        if (C3DObject* pPart = pElement->GetObjectAt(0)) pPart->m_vScal.y = -pPart->m_vScal.y;
        if (M3DOMNode* pLever = pElement->FindByName("tmo_power_switch_lever")) pLever->m_fValF = -pLever->m_fValF;
    }
    if (nKind == 27 && pFirst) pFirst->m_vRotRel.z = -pFirst->m_vRotRel.z;
    if (nKind == kKindAcid) {
        pElement->m_vRot.z = -pElement->m_vRot.z;
        if (M3DOMNode* pAcid = pElement->FindByName("tmo_flask_acid")) pAcid->m_vPosRel.x = -pAcid->m_vPosRel.x;
    }
    // The blowtorch's pump knob rides on its tank beside the middle: a
    // mirrored tank carries it on the mirrored side (the flame and its glow
    // follow the mirrored nozzle by themselves).
    if (nKind == kKindBlowtorch) {
        if (M3DOMNode* pPump = pElement->FindByName("tmo_heat_blowtorch_pump")) pPump->m_vPosRel.x = -pPump->m_vPosRel.x;
    }
    if (nKind == 7) pElement->m_vRot.z = WrapTurn(pElement->m_vRot.z + kHalfPi, kTwoPi);
    // The pocket lamp's beam is a billboard whose width's sign says which
    // way it shines: its set-up takes the sign from the new scale.
    if (nKind == kKindPocketLamp) m_pLevel->SetupElement(pElement);
    // A turned element mirrors about its own axis: its glows and beams too.
    if (CarriesTurnedParts(pElement)) pElement->CarryPartOffsets(fOldTurn, vOldScale, 0);
}

void CTIMGame::ToggleGoal(M3DOMNode* pElement)
{
    if (!pElement || !HasBit(pElement, kBitGoal) || m_bGameSide || m_pLevel->IsRunning() ||
        pElement->FindAncestorByBks(kBksBarGroup))
        return;
    pElement->m_nGoal = !pElement->m_nGoal;
    pElement->m_nUnlocked = 0;
}

void CTIMGame::ToggleUnlocked(M3DOMNode* pElement)
{
    if (!pElement) return;
    pElement->m_nUnlocked = !pElement->m_nUnlocked;
    pElement->m_nGoal = 0;
    pElement->m_pLinkedNode = nullptr;
    for (M3DOMNode* pPlaced : *m_pLevel->GetElements()) {
        if (pPlaced->m_pLinkedNode == pElement) pPlaced->m_pLinkedNode = nullptr;
    }
}

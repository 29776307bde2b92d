// The game logic's element interaction on the per-frame logic's side:
// entering the editor from the start menu, the start menu's machines, the
// scene's buttons as the frame polls them (handed to OnGuiButton(button) of
// the element bar) and the button board's turn. Taking, placing, carrying and
// connecting elements are the editor's (CTIMGameEditor.cpp).
#include "game/CTIMGame.h"

#include "core/MathUtil.h"
#include "game/CLabFiles.h"
#include "game/CWorldContent.h"
#include "game/ITIMApplication.h"
#include "platform/CInputDevice.h"
#include "scene/M3DOMNode.h"
#include "simulation/CTIMLevel.h"
#include "simulation/CWorldChunk.h"

#include <cmath>
#include <cstring>
#include <string>

namespace {

constexpr float kLeverTurn = 10.0f;
constexpr int kKeyPageUp = 201;
constexpr int kKeyPageDown = 209;
constexpr float kAtStop = 1e-4f;

int StartsWith(const char* pszText, const char* pszPrefix)
{
    return std::strncmp(pszText, pszPrefix, std::strlen(pszPrefix)) == 0;
}

} // namespace

// --- Start menu -------------------------------------------------------------------------------

int CTIMGame::EnterEditor()
{
    // The first start has no editor lab yet, and a damaged one is replaced
    // by a new lab with the experiments rescued from it: either way LoadLab
    // answers 0 but the container then holds the new editor lab, which opens
    // at once (its notices are shown in the editor).
    const int bLoaded = LoadLab() || m_pLabs->GetHeldLab() == CLabFiles::kEditorLab;
    return bLoaded && EnterLabMode();
}

void CTIMGame::PressStartMenuMachine(M3DOMNode* pNode)
{
    if (!pNode) return;
    if (M3DOMNode* pLever = pNode->FindAncestorByName("mo_pipe_ventil_lever_menu")) {
        if (pLever->m_vAngularVelocity.z == 0.0f) pLever->m_vAngularVelocity.z = m_frame.bSteamOn ? kLeverTurn : -kLeverTurn;
    } else if (M3DOMNode* pBurner = pNode->FindAncestorByName("mo_startmenu_bt")) {
        // The flame's emission follows the state with the effects.
        pBurner->m_fValF = pBurner->m_fValF != 0.0f ? 0.0f : 1.0f;
    } else if (M3DOMNode* pGear = pNode->FindAncestorByName("mo_gear")) {
        if (M3DOMNode* pChild = pGear->GetChild(0)) pChild->m_fValF = pChild->m_fValF != 0.0f ? 0.0f : 1.0f;
    }
}

// --- Scene buttons ----------------------------------------------------------------------------

M3DOMNode* CTIMGame::FindSceneButton(M3DOMNode* pNode) const
{
    if (!pNode) return nullptr;
    if (M3DOMNode* pButton = pNode->FindAncestorByBks(5)) return pButton;
    // Buttons of the shipped scene are known by their names.
    for (M3DOMNode* p = pNode; p; p = p->GetParent()) {
        const char* pszName = p->GetName();
        if (StartsWith(pszName, "mo_button_") || StartsWith(pszName, "mo_switch_") || StartsWith(pszName, "mo_tab"))
            return p;
    }
    return nullptr;
}

void CTIMGame::OnGuiButton()
{
    // Page Down and Page Up press the parts bar's scroll buttons.
    if (IsKeyDown(kKeyPageDown)) ScrollLevelBar(m_pScrollDown);
    if (IsKeyDown(kKeyPageUp)) ScrollLevelBar(m_pScrollUp);
    CInputDevice* pInput = m_pApp->GetInputDevice();
    const int bLeft = pInput && pInput->GetMouseButton(CMouseButtons::kLeft);
    if (!bLeft) {
        m_frame.bButtonLatch = 0;
        return;
    }
    if (m_frame.bButtonLatch || m_bStartMenu || m_refs.pHovered || IsCarryingCableEnd()) return;
    M3DOMNode* pButton = FindSceneButton(m_frame.pPicked);
    if (!pButton) return;
    m_frame.bButtonLatch = 1;
    // A part from a bar in hand goes back before the button acts, so that
    // no run starts and no tab opens with a copy riding on the pointer.
    if (IsCarryingFromBar() && !m_refs.pFuseDrawn) EndEditAction();
    OnGuiButton(pButton);
}

// --- Button board and bars ------------------------------------------------------------------

void CTIMGame::UpdateModeButtons(double fDt)
{
    float& fAngle = m_pButtonBoard->m_vRot.y;
    const float fStep = static_cast<float>(std::fabs(m_fBoardSpeed * fDt));
    if (std::fabs(m_fBoardTarget - fAngle) <= fStep + kAtStop) {
        fAngle = m_fBoardTarget;
        // The side turned away is hidden once the board has arrived.
        SetNodeVisible(m_fBoardTarget > kHalfPi ? m_pButtonsEditor : m_pButtonsGame, 0);
    } else {
        fAngle += m_fBoardTarget > fAngle ? fStep : -fStep;
    }
    UpdateBarEntries();
}


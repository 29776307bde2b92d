// The game logic's element interaction as far as the per-frame logic needs
// it now: the start-menu notes and machines, the scene's buttons, the button
// board's turn and the element-bar tabs. Taking, placing, carrying and
// connecting elements come with the editor; the places where they join are
// marked "joins here".
#include "game/CTIMGame.h"

#include "core/MathUtil.h"
#include "game/CWorldContent.h"
#include "game/ITIMApplication.h"
#include "platform/CInputDevice.h"
#include "scene/M3DOMNode.h"
#include "simulation/CTIMLevel.h"
#include "simulation/CWorldChunk.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

// Desktop dialogs the notes and buttons open.
enum { kOptionsDialog = 1, kStartLevelDialog = 2, kCreditsDialog = 3, kLevelChoiceDialog = 5, kLabChoiceDialog = 6 };

constexpr float kLeverTurn = 10.0f;
constexpr float kBarHiddenY = -2.0f;
constexpr float kAtStop = 1e-4f;

int StartsWith(const char* pszText, const char* pszPrefix)
{
    return std::strncmp(pszText, pszPrefix, std::strlen(pszPrefix)) == 0;
}

int Is(const char* pszName, const char* pszWanted) { return std::strcmp(pszName, pszWanted) == 0; }

} // namespace

// --- Start menu -------------------------------------------------------------------------------

void CTIMGame::OnStartScreenNote(const char* pszNote)
{
    if (!pszNote || !m_bInitialised) return;
    const int nCount = m_pContent->GetChunkCount();
    if (Is(pszNote, "mo_startscreen_note_new_game")) {
        if (nCount <= 0) return;
        m_bNewGame = 1;
        EnterLevelMode(0);
    } else if (Is(pszNote, "mo_startscreen_note_continue")) {
        if (nCount <= 0) return;
        m_bNewGame = 0;
        const int nLast = m_pContent->IndexOf(m_pContent->GetLastPassedChunk());
        EnterLevelMode(nLast < 0 ? 0 : nLast + 1 < nCount ? nLast + 1 : nCount - 1);
    } else if (Is(pszNote, "mo_startscreen_note_start_level")) {
        // Filling the level list joins here with the game flow.
        m_bNewGame = 0;
        m_pApp->ShowDialog(kStartLevelDialog);
    } else if (Is(pszNote, "mo_startscreen_note_choose_lab")) {
        if (m_pApp->ShowDialog(kLabChoiceDialog)) m_nScreenState = kScreenLabChooser;
    } else if (Is(pszNote, "mo_startscreen_note_editor")) {
        if (EnterEditor() && m_pApp->ShowDialog(kLevelChoiceDialog)) m_nScreenState = kScreenExperimentChooser;
    } else if (Is(pszNote, "mo_startscreen_note_options")) {
        m_pApp->ShowDialog(kOptionsDialog);
    } else if (Is(pszNote, "mo_startscreen_note_quit")) {
        // The credits page offers to quit; a program without it quits at once.
        if (!m_pApp->ShowDialog(kCreditsDialog)) m_pApp->Quit(0);
    }
}

int CTIMGame::EnterEditor()
{
    // The first start has no editor lab yet: LoadLab makes a new one, which
    // the second reading then opens.
    const std::string path = std::string(kLabDirectory) + m_pApp->GetLabNameEditor() + kLabExtension;
    std::error_code error;
    const int bExisted = std::filesystem::exists(path, error) ? 1 : 0;
    int bLoaded = LoadLab();
    if (!bLoaded && !bExisted && std::filesystem::exists(path, error)) bLoaded = LoadLab();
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
    // Page Up and Page Down pressing the scroll buttons join here with the parts bar.
    CInputDevice* pInput = m_pApp->GetInputDevice();
    const int bLeft = pInput && pInput->GetMouseButton(CMouseButtons::kLeft);
    if (!bLeft) {
        m_frame.bButtonLatch = 0;
        return;
    }
    if (m_frame.bButtonLatch || m_bStartMenu || m_refs.pHovered) return;
    M3DOMNode* pButton = FindSceneButton(m_frame.pPicked);
    if (!pButton) return;
    m_frame.bButtonLatch = 1;
    PressSceneButton(pButton);
}

void CTIMGame::PressSceneButton(M3DOMNode* pButton)
{
    const char* pszName = pButton->GetName();
    if (Is(pszName, "mo_switch_start_stop")) {
        if (!(m_bLevelMode && m_pLevel->IsSolved())) StartStopSimulation();
    } else if (Is(pszName, "mo_switch_editor_game")) {
        SwitchEditorGame();
    } else if (std::strstr(pszName, "mo_tab") && IsEditView()) {
        M3DOMNode* pParent = pButton->GetParent();
        if (pParent) SelectElementBarTab(pParent->GetChildIndex(pButton));
    } else if (m_pLevel->IsRunning()) {
        return;
    } else if (Is(pszName, "mo_button_options")) {
        m_pApp->ShowDialog(kOptionsDialog);
    } else if (Is(pszName, "mo_button_exit") || Is(pszName, "mo_button_exit_game")) {
        // The question whether to leave joins here with the message box.
        ShowStartMenu();
    }
    // Reset, instructions, clear, load, save and the level properties join
    // here with the game flow and the editor; so does the press animation.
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
    // The gravity sign on the element bar joins here with the gravity modes.
}

void CTIMGame::UpdateBarEntries()
{
    for (int i = 0; i < m_pElementBars->GetChildCount(); ++i) {
        M3DOMNode* pBar = m_pElementBars->GetChild(i);
        if (pBar->m_bVisible && pBar->m_bAtTarget && pBar->m_vPosRel.y <= kBarHiddenY + kAtStop) pBar->SetVisible(0);
    }
}

int CTIMGame::DoSelectionAction(int nAction, int nArgument)
{
    // Turning, flipping, switching and marking the selection join here with the editor.
    (void)nAction;
    (void)nArgument;
    return 0;
}

/*
 * Builds the frame's action list by asking the one shared latch key by key, in table order. The
 * latch keeps only the code that acted last, so two held shortcut keys both repeat in every frame.
 * On the start menu, only V and the cheat are asked. Otherwise the board shortcuts run and, while
 * no run is going, the editor ones, whose toggles, tabs and delete also need the edit view.
 */
#include "game/CShortcutKeys.h"

namespace {

// The hidden combination: all three held together on the start menu.
const int kCheatKeys[] = {CShortcutKeys::kKeyLeftCtrl, CShortcutKeys::kKeyLeftShift, CShortcutKeys::kKeyM};

} // namespace

void CShortcutKeys::Once(int nKey, int nAction, int nArgument, const KeyState& isDown,
                         std::vector<SAction>* pActions)
{
    if (m_latch.Acts(nKey, isDown(nKey))) pActions->push_back({nAction, nArgument});
}

std::vector<CShortcutKeys::SAction> CShortcutKeys::Run(const SModes& modes, const KeyState& isDown)
{
    std::vector<SAction> actions;
    Once(kKeyV, kToggleShadows, 0, isDown, &actions);
    if (modes.bStartMenu) {
        int bAll = 1;
        // The cheat needs all three keys down at once, and it latches on M, so holding the
        // combination acts once.
        for (int nKey : kCheatKeys) bAll = bAll && isDown(nKey);
        if (bAll) Once(kKeyM, kCheat, 0, isDown, &actions);
        return actions;
    }
    RunBoard(modes, isDown, &actions);
    if (!modes.bRunning) RunEditor(modes, isDown, &actions);
    return actions;
}

void CShortcutKeys::RunBoard(const SModes& modes, const KeyState& isDown, std::vector<SAction>* pActions)
{
    Once(kKeyX, kCameraFollow, 0, isDown, pActions);
    if (isDown(kKeyEscape)) pActions->push_back({kEscapePress, 0});
    if (!(modes.bLevelMode && modes.bSolved)) Once(kKeyS, kStartStop, 0, isDown, pActions);
    if (!modes.bLevelMode) Once(kKeyT, kSwitchView, 0, isDown, pActions);
    // A builder's tool: only in the lab, where a run's bodies can be checked.
    if (!modes.bLevelMode) Once(kKeyF12, kPhysicsDebug, 0, isDown, pActions);
}

void CShortcutKeys::RunEditor(const SModes& modes, const KeyState& isDown, std::vector<SAction>* pActions)
{
    Once(kKeyUp, kFlip, 0, isDown, pActions);
    Once(kKeyDown, kFlip, 0, isDown, pActions);
    Once(kKeyRight, kTurn, -1, isDown, pActions);
    Once(kKeyLeft, kTurn, 1, isDown, pActions);
    if (!modes.bEditView) return;
    if (!modes.bLevelMode) Once(kKeyB, kNextBackground, 0, isDown, pActions);
    Once(kKeyU, kToggleUnlock, 0, isDown, pActions);
    Once(kKeyG, kToggleGoal, 0, isDown, pActions);
    Once(kKeyO, kToggleSwitch, 0, isDown, pActions);
    // Scan codes 2..13 give tab arguments 0..11; for example, code 5 gives 3.
    for (int nKey = kKeyFirstTab; nKey <= kKeyLastTab; ++nKey)
        Once(nKey, kSelectTab, nKey - kKeyFirstTab, isDown, pActions);
    Once(kKeyDelete, kDeleteEntry, 0, isDown, pActions);
}

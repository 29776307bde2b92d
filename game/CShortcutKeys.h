#pragma once
// The game's keyboard shortcuts as a table: which held keys act in a frame
// and what they ask for, given the game's mode. Every shortcut acts once per
// press (CShortcutLatch) except Escape, which acts in every frame while held.
// The game logic asks only while the desktop has the focus (no dialog open)
// and carries the actions out; P (pause) is read from the key-up events
// instead, by the game logic itself.
//
// Scan codes are DirectInput's.
#include <functional>
#include <vector>

#include "game/CShortcutLatch.h"

class CShortcutKeys {
public:
    enum EKey {
        kKeyEscape = 1,
        kKeyFirstTab = 2, // 1 .. 0, -, = are the element-bar tabs 0 .. 11
        kKeyLastTab = 13,
        kKeyT = 20,
        kKeyY = 21,
        kKeyU = 22,
        kKeyO = 24,
        kKeyP = 25,
        kKeyLeftCtrl = 29,
        kKeyS = 31,
        kKeyG = 34,
        kKeyLeftShift = 42,
        kKeyX = 45,
        kKeyV = 47,
        kKeyB = 48,
        kKeyM = 50,
        kKeyUp = 200,
        kKeyLeft = 203,
        kKeyRight = 205,
        kKeyDown = 208,
        kKeyDelete = 211,
        kKeyF12 = 88,
    };
    enum EAction {
        kToggleShadows,  // V
        kCheat,          // the hidden combination of the start menu
        kCameraFollow,   // X
        kEscapePress,    // Escape: the right button's press
        kStartStop,      // S
        kSwitchView,     // T
        kFlip,           // Up, Down
        kTurn,           // Right (argument -1), Left (+1)
        kNextBackground, // B
        kToggleUnlock,   // U
        kToggleGoal,     // G
        kToggleSwitch,   // O
        kSelectTab,      // 1 .. = (argument: the tab)
        kDeleteEntry,    // Delete (over the parts bar)
        kPhysicsDebug,   // F12 in the lab: the physics world's bodies drawn as wire shapes
    };
    struct SAction {
        int nAction = 0;
        int nArgument = 0;
    };
    // The game's mode as the shortcuts see it.
    struct SModes {
        int bStartMenu = 0;
        int bLevelMode = 0;
        int bEditView = 0; // lab mode on its editor side
        int bRunning = 0;
        int bSolved = 0; // the run's solve holds S back (level mode), as it holds the lever
    };
    typedef std::function<int(int nScanCode)> KeyState;

    // The actions of this frame, in table order.
    std::vector<SAction> Run(const SModes& modes, const KeyState& isDown);
    // The end of the frame (also while no shortcut is asked for).
    void EndFrame(const KeyState& isDown) { m_latch.EndFrame(isDown(m_latch.GetLastKey())); }
    const CShortcutLatch& GetLatch() const { return m_latch; }

private:
    void Once(int nKey, int nAction, int nArgument, const KeyState& isDown, std::vector<SAction>* pActions);
    void RunBoard(const SModes& modes, const KeyState& isDown, std::vector<SAction>* pActions);
    void RunEditor(const SModes& modes, const KeyState& isDown, std::vector<SAction>* pActions);

    CShortcutLatch m_latch;
};

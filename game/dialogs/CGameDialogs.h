#pragma once
// The nine script-built dialogs of the game, made and joined to the desktop
// in one place (the application's start-up step "Init GameGUI").
//
// Create makes each dialog, gives it its class record and the owner, loads
// its GUI script (in the order options, credits, level choice, lab choice,
// file dialog, memo box, level properties, level done, start level), sets up
// the two memos (the owner's menu font and render device, line height 20,
// text size 0.5 x 0.5, spacing 0; the properties' memo editable), and adds
// the dialogs to the desktop with their ids: options 1, start level 2,
// credits 3, level choice 5, lab choice 6, memo box 7, level properties 8,
// file dialog 9, level done 10. A script that cannot be loaded logs
// "\tFAILED (<dialog>)\n" and ends the creation with 0 (the dialogs made so
// far are deleted; the desktop is left as it was). The caller scales the
// window tree afterwards.
//
// The owner must implement IDialogApplication beside IWndApplication for the
// dialogs to act; the desktop's host (IDesktopHost) receives the answers of
// the questions they open on the desktop.
class CLogFile;
class CWndDesktop;
class IWndApplication;

class CGameDialogs {
public:
    static constexpr const char* kFailedFormat = "\tFAILED (%s)\n";
    static int Create(CWndDesktop* pDesktop, IWndApplication* pOwner, CLogFile* pLog);
    // The memo settings the application gives both memos.
    static constexpr int kMemoLineHeight = 20;
    static constexpr float kMemoTextSize = 0.5f;
};

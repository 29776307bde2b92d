#pragma once
// The keys and mouse tests the windows share: DirectInput scan codes of the
// keys they handle, and whether the owner's cursor lies inside a window.
class CInputEvent;
class CWnd;

namespace skinkeys {

constexpr int kEscape = 1;
constexpr int kBackspace = 14;
constexpr int kTab = 15;
constexpr int kReturn = 28;
constexpr int kLeftShift = 42;
constexpr int kRightShift = 54;
constexpr int kHome = 199;
constexpr int kUp = 200;
constexpr int kPageUp = 201;
constexpr int kLeft = 203;
constexpr int kRight = 205;
constexpr int kEnd = 207;
constexpr int kDown = 208;
constexpr int kPageDown = 209;
constexpr int kDelete = 211;
constexpr int kMouseLeft = 0;

// A key-down event of that scan code.
int IsKeyDown(const CInputEvent& event, int nScanCode);
// A movement in x or y.
int IsMove(const CInputEvent& event);
int IsPress(const CInputEvent& event);
int IsRelease(const CInputEvent& event);
// 1 when the owner's cursor hits the window (its HitTest answers inside).
int IsCursorInside(CWnd* pWindow);
// 1 while the owner's input device reports mouse button 0 held.
int IsLeftButtonHeld(const CWnd* pWindow);
// 1 while either Shift key is held: Tab then steps the focus backwards.
int IsShiftHeld(const CWnd* pWindow);

} // namespace skinkeys

#pragma once
// Keeps the X window system's errors from ending the program.
//
// Xlib's own error handler prints the error and exits with status 1. When
// another program destroys the game's window (a window manager gone wrong,
// `xdotool windowclose`), the next drawing into it raises such an error
// ("BadDrawable"), and the game would end there without writing its
// settings. While a guard is installed, errors are only counted; an error
// about a window or drawable marks the window as lost, and the viewport
// then ends the game the orderly way.
//
// Xlib is reached through the library the SDL video driver loaded, so the
// program never links it. Install does nothing (and answers 0) where X is
// not in use.
class CX11ErrorGuard {
public:
    // Installs the handler when libX11 is loaded; 1 when installed.
    static int Install();
    // Puts the handler back that was there before Install.
    static void Uninstall();
    // 1 once an error named a window or drawable that is gone; Reset clears it.
    static int IsWindowLost();
    static void Reset();
    // Errors seen since Install.
    static int GetErrorCount();
};

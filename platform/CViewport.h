#pragma once
// The game's one top-level window and its message pump.
//
// The base game creates the viewport before any device, opens the window with
// Create, drives the pump from its main loop (ProcessMessage until it answers
// 0, then one frame) and leaves the loop once IsQuitRequested answers non-zero.
// The render and input devices attach to the window; the application mutes
// sound while IsActive answers 0.
//
// Closing: RequestQuit (the base game's Quit) and a close request of the
// window (after the close handler, when there is one, let it through) only
// set the quit flag, so that the frame in flight finishes and the
// devices can shut down while the window still exists; the window itself is
// destroyed by Destroy, which the base game's Exit calls after the render
// device has shut down. Destroy accepts a window that is already gone.
//
// This interface is platform-free: window and context are opaque pointers
// whose meaning belongs to the implementation (CViewportSDL: the SDL window).
#include "core/CObject.h"
#include "platform/IViewportCloseHandler.h"

#include <cstdint>

class CViewport : public CObject {
    DECLARE_ABSTRACT_CLASS()
public:
    // Destroys the window when one is still open.
    ~CViewport() override = default;

    // Opens the window with a client area of nWidth x nHeight pixels, windowed
    // or full screen, shows it, gives it the title last set and clears the quit
    // flag. 1 when the window exists afterwards, 0 (with a log line where the
    // implementation has a log) when none could be made. hInstance is kept
    // for Recreate.
    virtual int Create(void* hInstance, int nWidth, int nHeight, int bFullscreen) = 0;
    // Destroy, then Create with the stored instance.
    virtual int Recreate(int nWidth, int nHeight, int bFullscreen) = 0;
    // Makes the client area exactly nWidth x nHeight, windowed (with frame and
    // caption) or full screen (no frame). Answers 1 (also without a window).
    virtual int SetMode(int nWidth, int nHeight, int bFullscreen) = 0;
    // Destroys the window (when there still is one), forgets it and sets the
    // quit flag. Answers 1.
    virtual int Destroy() = 0;
    // Takes at most one message from the queue without waiting and handles it.
    // 1 when a message was handled, 0 when the queue was empty.
    virtual int ProcessMessage() = 0;
    // The quit flag: non-zero once a close request, a quit message,
    // RequestQuit or Destroy happened.
    virtual int IsQuitRequested() = 0;
    // Non-zero while the window exists and is enabled. Keyboard focus is not
    // asked: a window on a display without a window manager never gets it,
    // and the game must still run there.
    virtual int IsActive() = 0;
    // The window (opaque; null before Create and after Destroy).
    virtual void* GetWindowHandle() = 0;
    // The window's drawing context (opaque; null without a window).
    virtual void* GetDC() = 0;
    // Stores the title and shows it on the window. 0 for a null text, else 1.
    virtual int SetTitle(const char* pszTitle) = 0;
    // Sets the window icon; nIconId names one of the program's icons (the
    // application's icon is 100). Answers 1.
    virtual int SetIcon(int nIconId) = 0;
    // Handles one platform message (already dispatched to the listeners of
    // the implementation) and answers its result. The meaning of nMessage and
    // the two parameters belongs to the implementation.
    virtual intptr_t HandleMessage(void* pWindow, uint32_t nMessage, uintptr_t nParam1, intptr_t nParam2) = 0;
    // Sets the quit flag only: the window stays until Destroy.
    virtual void RequestQuit() = 0;
    // Shows or hides the system's mouse pointer over the window (the game
    // may draw its own). Base: nothing.
    virtual void ShowSystemCursor(int bShow) { (void)bShow; }

    // Who is asked on a close request (not owned; null: the request quits).
    void SetCloseHandler(IViewportCloseHandler* pHandler) { m_pCloseHandler = pHandler; }
    // 1 once the window was lost from outside the game (destroyed by another
    // program); the quit flag is set with it.
    virtual int IsWindowLost() { return 0; }

protected:
    // A close request: the handler may take it over, else the quit flag is set.
    void OnCloseRequest()
    {
        if (!m_pCloseHandler || !m_pCloseHandler->OnCloseRequest()) RequestQuit();
    }

private:
    IViewportCloseHandler* m_pCloseHandler = nullptr;
};

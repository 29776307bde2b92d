#pragma once
// The viewport on SDL2: one OpenGL-capable window and SDL's event queue as the
// message pump.
//
// Create sets the pixel-format attributes before the window exists (24-bit
// depth with 8-bit stencil, double buffering, and the multisample count given
// by SetMultiSampleCount), so the render device can make its GL context on
// GetWindow(). ProcessMessage takes exactly one SDL event per call and
// dispatches it to every registered listener (the input device is one), then
// handles it itself: a close request of the window and SDL_QUIT (which SDL
// also makes from SIGINT and SIGTERM) go to the close handler, and set the
// quit flag unless it takes them over. On X, a window destroyed by another
// program is noticed through the X errors it causes (CX11ErrorGuard): the
// viewport then reports the window lost and sets the quit flag, and the
// game ends the orderly way instead of being ended by Xlib.
//
// Only SDL's video and event subsystems are used, never its audio.
#include "platform/CViewport.h"

#include <SDL.h>

#include <string>
#include <vector>

class CLogFile;

class CViewportSDL : public CViewport {
    DECLARE_CLASS()
public:
    // Receives every event the pump takes, before the viewport handles it.
    class CListener {
    public:
        virtual ~CListener() = default;
        virtual void OnSDLEvent(const SDL_Event& event) = 0;
        // The viewport is being deleted: forget it (no call back into it).
        virtual void OnViewportGone() {}
    };

    // Icon number the application asks for.
    enum { kAppIconId = 100, kIconSize = 32 };

    CViewportSDL();
    // Destroys the window, tells the listeners, releases SDL's video.
    ~CViewportSDL() override;

    int Create(void* hInstance, int nWidth, int nHeight, int bFullscreen) override;
    int Recreate(int nWidth, int nHeight, int bFullscreen) override;
    int SetMode(int nWidth, int nHeight, int bFullscreen) override;
    int Destroy() override;
    int ProcessMessage() override;
    int IsQuitRequested() override;
    int IsActive() override;
    // The SDL_Window.
    void* GetWindowHandle() override;
    // SDL has no separate drawing context: the SDL_Window as well.
    void* GetDC() override;
    int SetTitle(const char* pszTitle) override;
    // Every number gives the program's own icon (see ViewportIcon), which Create
    // already sets.
    int SetIcon(int nIconId) override;
    // nMessage: the SDL event type; nParam1: the window event id for
    // SDL_WINDOWEVENT; nParam2: the address of the SDL_Event. Answers 0.
    intptr_t HandleMessage(void* pWindow, uint32_t nMessage, uintptr_t nParam1, intptr_t nParam2) override;
    void RequestQuit() override;
    // SDL hides the pointer only while it is over one of the program's windows.
    void ShowSystemCursor(int bShow) override;
    int IsWindowLost() override { return m_bWindowLost; }

    SDL_Window* GetWindow() const { return m_pWindow; }
    // SDL's id of the window; 0 without one.
    uint32_t GetWindowID() const;
    // Where Create reports SDL's errors (may be null: then standard error).
    void SetLog(CLogFile* pLog) { m_pLog = pLog; }
    // Multisample count for the next Create (0 or 1: none).
    void SetMultiSampleCount(int nSamples) { m_nMultiSamples = nSamples; }

    // Listeners are not owned; each must be removed (or told by
    // OnViewportGone) before it goes. Adding one twice has no effect.
    void AddListener(CListener* pListener);
    void RemoveListener(CListener* pListener);

    // Dispatches one event to the listeners and handles it, as ProcessMessage
    // does for an event taken from the queue.
    void DispatchEvent(const SDL_Event& event);

private:
    int InitVideo();
    SDL_Window* OpenWindow(int nWidth, int nHeight, int bFullscreen);
    void SetGLAttributes(int nSamples);
    void LogSDLError(const char* pszStep);
    // Notices a window that another program destroyed.
    void CheckWindowLost();

    SDL_Window* m_pWindow = nullptr;
    void* m_hInstance = nullptr;
    int m_bQuit = 0;
    std::string m_title;
    CLogFile* m_pLog = nullptr;
    int m_nMultiSamples = 0;
    int m_bVideoStarted = 0;
    int m_bWindowLost = 0;
    std::vector<CListener*> m_listeners;
};

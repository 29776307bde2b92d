#include "platform/CViewportSDL.h"

#include "core/CLogFile.h"
#include "platform/CX11ErrorGuard.h"
#include "platform/ViewportIcon.h"

#include <algorithm>
#include <cstdio>

IMPLEMENT_CLASS(CViewportSDL, CViewport)

CViewportSDL::CViewportSDL() = default;

CViewportSDL::~CViewportSDL()
{
    Destroy();
    std::vector<CListener*> listeners;
    listeners.swap(m_listeners);
    for (CListener* pListener : listeners) pListener->OnViewportGone();
    if (m_bVideoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    CX11ErrorGuard::Uninstall();
}

void CViewportSDL::LogSDLError(const char* pszStep)
{
    const char* pszError = SDL_GetError();
    if (m_pLog) {
        m_pLog->Printf("CViewportSDL::Create - %s: %s\n", pszStep, pszError);
    } else {
        std::fprintf(stderr, "CViewportSDL::Create - %s: %s\n", pszStep, pszError);
    }
}

int CViewportSDL::InitVideo()
{
    if (m_bVideoStarted) return 1;
    // Video brings SDL's event queue with it (and its SIGINT/SIGTERM handlers,
    // which turn those signals into SDL_QUIT).
    // The X error guard goes in first: the X driver keeps the handler it
    // finds and puts it back when it closes the display.
    CX11ErrorGuard::Install();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        LogSDLError("SDL video could not start");
        return 0;
    }
    m_bVideoStarted = 1;
    return 1;
}

void CViewportSDL::SetGLAttributes(int nSamples)
{
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, nSamples > 1 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, nSamples > 1 ? nSamples : 0);
}

// Tries the GL window as asked, then without multisampling, then (for video
// drivers without GL, such as the headless ones) a plain window; each
// fallback is logged, so a GL device that then fails is explained.
SDL_Window* CViewportSDL::OpenWindow(int nWidth, int nHeight, int bFullscreen)
{
    Uint32 nFlags = SDL_WINDOW_HIDDEN | (bFullscreen ? SDL_WINDOW_FULLSCREEN : 0);
    int w = nWidth > 0 ? nWidth : 1;
    int h = nHeight > 0 ? nHeight : 1;
    // SDL's headless "dummy" driver has no OpenGL at all: no need to ask.
    const char* pszDriver = SDL_GetCurrentVideoDriver();
    if (pszDriver && SDL_strcmp(pszDriver, "dummy") == 0) {
        SDL_Window* pWindow =
            SDL_CreateWindow(m_title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, nFlags);
        if (!pWindow) LogSDLError("no window");
        return pWindow;
    }
    SetGLAttributes(m_nMultiSamples);
    SDL_Window* pWindow = SDL_CreateWindow(m_title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w,
                                           h, nFlags | SDL_WINDOW_OPENGL);
    if (!pWindow && m_nMultiSamples > 1) {
        LogSDLError("no window with multisampling");
        SetGLAttributes(0);
        pWindow = SDL_CreateWindow(m_title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                   nFlags | SDL_WINDOW_OPENGL);
    }
    if (!pWindow) {
        LogSDLError("no OpenGL window");
        pWindow =
            SDL_CreateWindow(m_title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, nFlags);
    }
    if (!pWindow) LogSDLError("no window");
    return pWindow;
}

int CViewportSDL::Create(void* hInstance, int nWidth, int nHeight, int bFullscreen)
{
    m_hInstance = hInstance;
    if (m_pWindow) Destroy();
    // Without a window there is nothing to run in: the quit flag stays set.
    m_bQuit = 1;
    if (!InitVideo()) return 0;
    m_pWindow = OpenWindow(nWidth, nHeight, bFullscreen);
    if (!m_pWindow) return 0;
    SDL_SetWindowTitle(m_pWindow, m_title.c_str());
    // The program's icon from the start; the application's SetIcon sets the same.
    SetIcon(kAppIconId);
    SetMode(nWidth, nHeight, bFullscreen);
    SDL_ShowWindow(m_pWindow);
    const char* pszDriver = SDL_GetCurrentVideoDriver();
    if (pszDriver && SDL_strcmp(pszDriver, "x11") == 0) CX11ErrorGuard::Install();
    CX11ErrorGuard::Reset();
    m_bWindowLost = 0;
    m_bQuit = 0;
    return 1;
}

int CViewportSDL::Recreate(int nWidth, int nHeight, int bFullscreen)
{
    Destroy();
    return Create(m_hInstance, nWidth, nHeight, bFullscreen);
}

int CViewportSDL::SetMode(int nWidth, int nHeight, int bFullscreen)
{
    if (!m_pWindow || nWidth <= 0 || nHeight <= 0) return 1;
    if (bFullscreen) {
        // The display mode closest to the size; the window covers it without frame.
        SDL_DisplayMode want = {};
        want.w = nWidth;
        want.h = nHeight;
        SDL_DisplayMode closest = {};
        int nDisplay = SDL_GetWindowDisplayIndex(m_pWindow);
        if (nDisplay >= 0 && SDL_GetClosestDisplayMode(nDisplay, &want, &closest)) {
            SDL_SetWindowDisplayMode(m_pWindow, &closest);
        }
        SDL_SetWindowSize(m_pWindow, nWidth, nHeight);
        SDL_SetWindowFullscreen(m_pWindow, SDL_WINDOW_FULLSCREEN);
    } else {
        SDL_SetWindowFullscreen(m_pWindow, 0);
        SDL_SetWindowBordered(m_pWindow, SDL_TRUE);
        SDL_SetWindowResizable(m_pWindow, SDL_FALSE);
        SDL_SetWindowSize(m_pWindow, nWidth, nHeight);
    }
    return 1;
}

int CViewportSDL::Destroy()
{
    if (m_pWindow) {
        SDL_DestroyWindow(m_pWindow);
        m_pWindow = nullptr;
    }
    m_bQuit = 1;
    return 1;
}

void CViewportSDL::CheckWindowLost()
{
    if (!m_pWindow || m_bWindowLost || !CX11ErrorGuard::IsWindowLost()) return;
    m_bWindowLost = 1;
    m_bQuit = 1;
    if (m_pLog) m_pLog->Write("CViewportSDL: the window was destroyed from outside; the game ends\n");
}

int CViewportSDL::ProcessMessage()
{
    if (!m_bVideoStarted) return 0;
    CheckWindowLost();
    // Pump, then take one event. SDL_PollEvent is not used: it answers "no
    // event" once per poll cycle even while pushed events wait, and a frame
    // must never run while a message is waiting.
    SDL_PumpEvents();
    SDL_Event event;
    if (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) <= 0) return 0;
    DispatchEvent(event);
    return 1;
}

void CViewportSDL::DispatchEvent(const SDL_Event& event)
{
    // A copy: a listener may remove itself (or another) while it is called.
    std::vector<CListener*> listeners = m_listeners;
    for (CListener* pListener : listeners) {
        if (std::find(m_listeners.begin(), m_listeners.end(), pListener) != m_listeners.end()) {
            pListener->OnSDLEvent(event);
        }
    }
    uintptr_t nSub = event.type == SDL_WINDOWEVENT ? event.window.event : 0;
    HandleMessage(m_pWindow, event.type, nSub, reinterpret_cast<intptr_t>(&event));
}

intptr_t CViewportSDL::HandleMessage(void* /*pWindow*/, uint32_t nMessage, uintptr_t nParam1,
                                     intptr_t nParam2)
{
    // The window manager's close button brings both events; the handler
    // asks once and answers the second the same way.
    if (nMessage == SDL_QUIT) {
        OnCloseRequest();
    } else if (nMessage == SDL_WINDOWEVENT && nParam1 == SDL_WINDOWEVENT_CLOSE) {
        const SDL_Event* pEvent = reinterpret_cast<const SDL_Event*>(nParam2);
        // The window stays until the base game's exit destroys it.
        if (!pEvent || pEvent->window.windowID == GetWindowID()) OnCloseRequest();
    }
    return 0;
}

int CViewportSDL::IsQuitRequested() { return m_bQuit; }

int CViewportSDL::IsActive() { return m_pWindow != nullptr && !m_bWindowLost; }

void* CViewportSDL::GetWindowHandle() { return m_pWindow; }

void* CViewportSDL::GetDC() { return m_pWindow; }

int CViewportSDL::SetTitle(const char* pszTitle)
{
    if (!pszTitle) return 0;
    m_title = pszTitle;
    if (m_pWindow) SDL_SetWindowTitle(m_pWindow, m_title.c_str());
    return 1;
}

int CViewportSDL::SetIcon(int /*nIconId*/)
{
    if (!m_pWindow) return 1;
    SDL_Surface* pSurface =
        SDL_CreateRGBSurfaceWithFormat(0, kIconSize, kIconSize, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!pSurface) return 1;
    if (SDL_LockSurface(pSurface) == 0) {
        uint32_t aPixels[kIconSize * kIconSize];
        DrawViewportIcon(aPixels, kIconSize);
        for (int row = 0; row < kIconSize; ++row) {
            uint8_t* pRow = static_cast<uint8_t*>(pSurface->pixels) + row * pSurface->pitch;
            SDL_memcpy(pRow, &aPixels[row * kIconSize], kIconSize * sizeof(uint32_t));
        }
        SDL_UnlockSurface(pSurface);
        SDL_SetWindowIcon(m_pWindow, pSurface);
    }
    SDL_FreeSurface(pSurface);
    return 1;
}

void CViewportSDL::RequestQuit() { m_bQuit = 1; }

void CViewportSDL::ShowSystemCursor(int bShow)
{
    if (m_bVideoStarted) SDL_ShowCursor(bShow ? SDL_ENABLE : SDL_DISABLE);
}

uint32_t CViewportSDL::GetWindowID() const { return m_pWindow ? SDL_GetWindowID(m_pWindow) : 0; }

void CViewportSDL::AddListener(CListener* pListener)
{
    if (!pListener) return;
    if (std::find(m_listeners.begin(), m_listeners.end(), pListener) == m_listeners.end()) {
        m_listeners.push_back(pListener);
    }
}

void CViewportSDL::RemoveListener(CListener* pListener)
{
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), pListener), m_listeners.end());
}

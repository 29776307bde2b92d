#pragma once
// Shared by the SDL window and input tests: choosing SDL's video driver for
// one test and pushing events through SDL's own queue.
#include "platform/CViewportSDL.h"

#include <SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace sdltest {

// Selects SDL's video driver for the object's lifetime. SDL reads the
// variable when its video starts, so this must exist before the viewport's
// Create. An empty name selects the real display (X11 under Xvfb).
class CVideoDriver {
public:
    explicit CVideoDriver(const char* pszDriver)
    {
        const char* pszOld = std::getenv("SDL_VIDEODRIVER");
        m_bHadOld = pszOld != nullptr;
        if (pszOld) m_old = pszOld;
        if (pszDriver && pszDriver[0])
            setenv("SDL_VIDEODRIVER", pszDriver, 1);
        else
            unsetenv("SDL_VIDEODRIVER");
    }
    ~CVideoDriver()
    {
        if (m_bHadOld)
            setenv("SDL_VIDEODRIVER", m_old.c_str(), 1);
        else
            unsetenv("SDL_VIDEODRIVER");
    }
    CVideoDriver(const CVideoDriver&) = delete;
    CVideoDriver& operator=(const CVideoDriver&) = delete;

private:
    std::string m_old;
    bool m_bHadOld = false;
};

// Takes every waiting event through the viewport; answers how many.
inline int Drain(CViewportSDL& viewport)
{
    int n = 0;
    while (viewport.ProcessMessage()) ++n;
    return n;
}

inline void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }

inline SDL_Event KeyEvent(CViewportSDL& viewport, SDL_Scancode nScancode, bool bDown, int bRepeat = 0)
{
    SDL_Event event = {};
    event.type = bDown ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = viewport.GetWindowID();
    event.key.state = bDown ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = static_cast<Uint8>(bRepeat);
    event.key.keysym.scancode = nScancode;
    event.key.keysym.sym = SDL_GetKeyFromScancode(nScancode);
    return event;
}

inline SDL_Event WindowEvent(CViewportSDL& viewport, SDL_WindowEventID nId)
{
    SDL_Event event = {};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = viewport.GetWindowID();
    event.window.event = static_cast<Uint8>(nId);
    return event;
}

inline bool HasDisplay()
{
    const char* pszDisplay = std::getenv("DISPLAY");
    return pszDisplay && pszDisplay[0];
}

// The few X calls the test needs, loaded at run time so that the engine's
// programs do not link the X libraries themselves. The libraries stay loaded
// until the process ends (RTLD_NODELETE, never closed): memory they keep
// would otherwise belong to no module by the time the leak checker runs, and
// no suppression could name it.
class CXTest {
public:
    CXTest()
    {
        void* hX11 = OpenLibrary("libX11.so.6");
        void* hXtst = OpenLibrary("libXtst.so.6");
        if (!hX11 || !hXtst) return;
        m_pfnOpen = reinterpret_cast<void* (*)(const char*)>(dlsym(hX11, "XOpenDisplay"));
        m_pfnClose = reinterpret_cast<int (*)(void*)>(dlsym(hX11, "XCloseDisplay"));
        m_pfnKeysymToKeycode =
            reinterpret_cast<unsigned char (*)(void*, unsigned long)>(dlsym(hX11, "XKeysymToKeycode"));
        m_pfnSync = reinterpret_cast<int (*)(void*, int)>(dlsym(hX11, "XSync"));
        m_pfnFakeKey = reinterpret_cast<int (*)(void*, unsigned int, int, unsigned long)>(
            dlsym(hXtst, "XTestFakeKeyEvent"));
        if (!m_pfnOpen || !m_pfnClose || !m_pfnKeysymToKeycode || !m_pfnSync || !m_pfnFakeKey) {
            m_reason = "an X function is missing from libX11.so.6 or libXtst.so.6";
            return;
        }
        // A server in the middle of a reset refuses for a moment: try again.
        for (int nTry = 0; nTry < 50 && !m_pDisplay; ++nTry) {
            m_pDisplay = m_pfnOpen(nullptr);
            if (!m_pDisplay) SDL_Delay(20);
        }
        if (!m_pDisplay) m_reason = "XOpenDisplay failed for the display in DISPLAY";
    }
    ~CXTest()
    {
        if (m_pDisplay) m_pfnClose(m_pDisplay);
    }
    CXTest(const CXTest&) = delete;
    CXTest& operator=(const CXTest&) = delete;

    bool IsReady() const { return m_pDisplay != nullptr; }
    // Why IsReady is false (for the test's skip message); empty when ready.
    const std::string& Reason() const { return m_reason; }

    // Presses or releases the key with the given X keysym; 1 when sent.
    int Key(unsigned long nKeysym, bool bDown)
    {
        unsigned char nKeycode = m_pfnKeysymToKeycode(m_pDisplay, nKeysym);
        if (!nKeycode) return 0;
        m_pfnFakeKey(m_pDisplay, nKeycode, bDown ? 1 : 0, 0);
        m_pfnSync(m_pDisplay, 0);
        return 1;
    }

private:
    // Opens a library for the rest of the process; nullptr (with the reason
    // kept) when it is not installed.
    void* OpenLibrary(const char* pszName)
    {
        void* hLibrary = dlopen(pszName, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        if (!hLibrary && m_reason.empty()) {
            const char* pszError = dlerror();
            m_reason = std::string(pszName) + " cannot be loaded (" + (pszError ? pszError : "?") +
                       "); tools/setup/install-deps.sh installs it";
        }
        return hLibrary;
    }

    std::string m_reason;
    void* m_pDisplay = nullptr;
    void* (*m_pfnOpen)(const char*) = nullptr;
    int (*m_pfnClose)(void*) = nullptr;
    unsigned char (*m_pfnKeysymToKeycode)(void*, unsigned long) = nullptr;
    int (*m_pfnSync)(void*, int) = nullptr;
    int (*m_pfnFakeKey)(void*, unsigned int, int, unsigned long) = nullptr;
};

// One connection to the X server held for the whole test program. Xvfb
// resets itself when its last client leaves and refuses connections
// meanwhile; with this connection open, no window of a later test meets a
// server in reset.
inline CXTest& KeepAliveConnection()
{
    static CXTest s_connection;
    return s_connection;
}

} // namespace sdltest

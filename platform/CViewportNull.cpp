/*
 * Keeps the window as flags and counters. Create marks a window, clears the quit flag, counts the
 * call and applies the mode. Destroy counts only a window that existed, and always sets the quit
 * flag. ProcessMessage passes queued messages to HandleMessage and counts each empty answer toward
 * the idle quit.
 */
#include "platform/CViewportNull.h"

CViewportNull::~CViewportNull()
{
    // Without a window, Destroy is not called, so the destroy count stays unchanged.
    if (m_bWindow) Destroy();
}

int CViewportNull::Create(void* hInstance, int nWidth, int nHeight, int bFullscreen)
{
    m_hInstance = hInstance;
    m_bWindow = 1;
    m_bQuit = 0;
    ++m_nCreateCount;
    return SetMode(nWidth, nHeight, bFullscreen);
}

int CViewportNull::Recreate(int nWidth, int nHeight, int bFullscreen)
{
    Destroy();
    return Create(m_hInstance, nWidth, nHeight, bFullscreen);
}

int CViewportNull::SetMode(int nWidth, int nHeight, int bFullscreen)
{
    m_nWidth = nWidth;
    m_nHeight = nHeight;
    m_bFullscreen = bFullscreen ? 1 : 0;
    return 1;
}

int CViewportNull::Destroy()
{
    if (m_bWindow) ++m_nDestroyCount;
    m_bWindow = 0;
    m_bQuit = 1;
    return 1;
}

int CViewportNull::ProcessMessage()
{
    if (m_messages.empty()) {
        ++m_nIdleCount;
        // m_nQuitAfterIdle holds an absolute count: at idle count 5, SetQuitAfterIdle(3) makes it
        // 8.
        if (m_nQuitAfterIdle > 0 && m_nIdleCount >= m_nQuitAfterIdle) m_bQuit = 1;
        return 0;
    }
    int nMessage = m_messages.front();
    m_messages.pop_front();
    HandleMessage(GetWindowHandle(), static_cast<uint32_t>(nMessage), 0, 0);
    return 1;
}

int CViewportNull::IsQuitRequested() { return m_bQuit; }

int CViewportNull::IsActive() { return m_bWindow && m_bEnabled; }

void* CViewportNull::GetWindowHandle()
{
    // Any non-null token stands for the window while it exists.
    return m_bWindow ? static_cast<void*>(this) : nullptr;
}

void* CViewportNull::GetDC() { return GetWindowHandle(); }

int CViewportNull::SetTitle(const char* pszTitle)
{
    if (!pszTitle) return 0;
    m_title = pszTitle;
    return 1;
}

int CViewportNull::SetIcon(int nIconId)
{
    m_nIconId = nIconId;
    return 1;
}

intptr_t CViewportNull::HandleMessage(void* /*pWindow*/, uint32_t nMessage, uintptr_t /*nParam1*/,
                                      intptr_t /*nParam2*/)
{
    if (nMessage == kMessageQuit) m_bQuit = 1;
    // A close goes through the close handler, which may keep the quit flag clear.
    if (nMessage == kMessageClose) OnCloseRequest();
    return 0;
}

void CViewportNull::RequestQuit() { m_bQuit = 1; }

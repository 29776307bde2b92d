#pragma once
// The headless viewport: a window that exists only as a flag, for tests and
// tools that run the base game or a device without a display.
//
// Messages are scripted: PostMessage queues one, and ProcessMessage takes
// one per call (answering 1) until the queue is empty (answering 0). A posted
// quit message sets the quit flag when it is taken, as a real one does.
// SetQuitAfterIdle makes the viewport request quitting by itself after a
// number of empty-queue answers, that is after that many frames of the main
// loop.
#include "platform/CViewport.h"

#include <deque>
#include <string>

class CViewportNull : public CViewport {
public:
    // kMessageClose: the player's close request, as the window manager sends it.
    enum { kMessagePlain = 0, kMessageQuit = 1, kMessageClose = 2 };

    CViewportNull() = default;
    ~CViewportNull() override;

    int Create(void* hInstance, int nWidth, int nHeight, int bFullscreen) override;
    int Recreate(int nWidth, int nHeight, int bFullscreen) override;
    int SetMode(int nWidth, int nHeight, int bFullscreen) override;
    int Destroy() override;
    int ProcessMessage() override;
    int IsQuitRequested() override;
    int IsActive() override;
    void* GetWindowHandle() override;
    void* GetDC() override;
    int SetTitle(const char* pszTitle) override;
    int SetIcon(int nIconId) override;
    intptr_t HandleMessage(void* pWindow, uint32_t nMessage, uintptr_t nParam1, intptr_t nParam2) override;
    void RequestQuit() override;
    void ShowSystemCursor(int bShow) override { m_bCursorShown = bShow ? 1 : 0; }

    // Scripting and inspection for tests.
    void PostMessage(int nMessage) { m_messages.push_back(nMessage); }
    // After nFrames more empty-queue answers the quit flag is set (0: never).
    void SetQuitAfterIdle(int nFrames) { m_nQuitAfterIdle = nFrames > 0 ? m_nIdleCount + nFrames : 0; }
    // An existing window reads inactive while disabled.
    void SetEnabled(int bEnabled) { m_bEnabled = bEnabled ? 1 : 0; }
    int HasWindow() const { return m_bWindow; }
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    int IsFullscreen() const { return m_bFullscreen; }
    const char* GetTitle() const { return m_title.c_str(); }
    int GetIconId() const { return m_nIconId; }
    int IsCursorShown() const { return m_bCursorShown; }
    int GetCreateCount() const { return m_nCreateCount; }
    int GetDestroyCount() const { return m_nDestroyCount; }
    int GetIdleCount() const { return m_nIdleCount; }

private:
    std::deque<int> m_messages;
    std::string m_title;
    void* m_hInstance = nullptr;
    int m_bWindow = 0;
    int m_bEnabled = 1;
    int m_bQuit = 0;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_bFullscreen = 0;
    int m_nIconId = 0;
    int m_bCursorShown = 1;
    int m_nQuitAfterIdle = 0;
    int m_nIdleCount = 0;
    int m_nCreateCount = 0;
    int m_nDestroyCount = 0;
};

/*
 * Implements the scripted device. Init and Shutdown count their calls and honour the configured
 * result. The helpers turn key, button, wheel and mouse actions into the core's Feed calls and
 * track a cursor of their own. Update runs the core and then appends the events queued with
 * QueueEvent.
 */
#include "platform/CInputDeviceScripted.h"

#include "core/CLogFile.h"

CInputDeviceScripted::~CInputDeviceScripted() { Shutdown(); }

int CInputDeviceScripted::Init(void* /*hInstance*/, CViewport* pViewport, CLogFile* pLog, int bExclusive)
{
    Shutdown();
    ++m_nInitCount;
    // The flag is recorded even when Init then fails.
    m_bExclusive = bExclusive;
    if (!m_nInitResult) {
        if (pLog) pLog->Write("Scripted input device: Init failed");
        return 0;
    }
    Attach(pViewport, pLog, 1, 1);
    return 1;
}

int CInputDeviceScripted::Shutdown()
{
    // A Shutdown with nothing attached, such as the one Init starts with, is not counted.
    if (GetViewport() || GetLog()) ++m_nShutdownCount;
    Detach();
    m_scripted.clear();
    m_nCursorX = m_nCursorY = 0;
    return 0;
}

void CInputDeviceScripted::SelectImeCandidate(const char16_t* pText)
{
    if (pText) m_selected.emplace_back(pText);
}

void CInputDeviceScripted::Update(double fNow)
{
    // The core builds the frame first, so queued events always follow the fed ones.
    CInputDevice::Update(fNow);
    if (IsInputActive()) {
        for (const CInputEvent& event : m_scripted) PushEvent(event);
    }
    // Queued events are dropped while input is inactive rather than held for a later frame.
    m_scripted.clear();
}

void CInputDeviceScripted::PressKey(int nScanCode, int nChar)
{
    FeedKey(nScanCode, 1);
    if (nChar) FeedCharacter(nChar);
}

void CInputDeviceScripted::ReleaseKey(int nScanCode) { FeedKey(nScanCode, 0); }

void CInputDeviceScripted::TapKey(int nScanCode, int nChar)
{
    PressKey(nScanCode, nChar);
    ReleaseKey(nScanCode);
}

void CInputDeviceScripted::MoveMouse(int nDx, int nDy)
{
    m_nCursorX += nDx;
    m_nCursorY += nDy;
    FeedMouseMotion(nDx, nDy);
    // The cursor is fed after the motion and is the accumulated position. For example,
    // MoveCursorTo(10, 5) from (4, 5) reports a motion of (6, 0).
    FeedCursor(m_nCursorX, m_nCursorY);
}

void CInputDeviceScripted::MoveCursorTo(int nX, int nY) { MoveMouse(nX - m_nCursorX, nY - m_nCursorY); }

void CInputDeviceScripted::TurnWheel(int nNotches) { FeedMouseWheel(nNotches * 120); }

void CInputDeviceScripted::PressButton(int nButton) { FeedMouseButton(nButton, 1); }

void CInputDeviceScripted::ReleaseButton(int nButton) { FeedMouseButton(nButton, 0); }

void CInputDeviceScripted::Click(int nButton)
{
    PressButton(nButton);
    ReleaseButton(nButton);
}

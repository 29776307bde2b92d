#pragma once
// The scripted input device: the headless twin of the platform input device.
// Tests feed it keys, characters, mouse movement, buttons, cursor, focus and
// IME text as a platform would report them; each Update then builds the
// frame's events exactly as the real device does (same buffers, repeat,
// double clicks, swapped buttons, IME ordering).
//
// Init accepts any viewport (CViewportNull in tests) and never fails unless
// SetInitResult(0) asks it to; a failing Init writes
// "Scripted input device: Init failed" to the log.
#include "platform/CInputDevice.h"

#include <string>
#include <vector>

class CInputDeviceScripted : public CInputDevice {
public:
    CInputDeviceScripted() = default;
    ~CInputDeviceScripted() override;

    int Init(void* hInstance, CViewport* pViewport, CLogFile* pLog, int bExclusive) override;
    int Shutdown() override;
    void SelectImeCandidate(const char16_t* pText) override;

    // A key press as a keyboard reports it, with the character it types
    // (0 for none, e.g. arrows or Shift).
    void PressKey(int nScanCode, int nChar = 0);
    void ReleaseKey(int nScanCode);
    // Press and release in one go.
    void TapKey(int nScanCode, int nChar = 0);
    // Relative movement; the cursor follows by the same distance.
    void MoveMouse(int nDx, int nDy);
    // Moves the cursor to a client position, reporting the movement.
    void MoveCursorTo(int nX, int nY);
    // Notches of the wheel (positive away from the user).
    void TurnWheel(int nNotches);
    // Physical buttons 0 left, 1 right, 2 middle, 3 fourth.
    void PressButton(int nButton);
    void ReleaseButton(int nButton);
    void Click(int nButton);
    void SetFocus(int bFocused) { FeedFocus(bFocused); }
    void Compose(const char* pszText, int nCursor) { FeedImeComposition(pszText, nCursor); }
    void CommitIme(const char* pszText) { FeedImeResult(pszText, 0); }
    void SetSwapButtons(int bSwapped) { SetButtonsSwapped(bSwapped); }
    // An event of any kind, put at the end of the next frame's events.
    void QueueEvent(const CInputEvent& event) { m_scripted.push_back(event); }
    void SetInitResult(int nResult) { m_nInitResult = nResult; }

    void Update(double fNow) override;

    int GetInitCount() const { return m_nInitCount; }
    int GetShutdownCount() const { return m_nShutdownCount; }
    int GetExclusiveFlag() const { return m_bExclusive; }
    // Candidate texts asked for through SelectImeCandidate, oldest first.
    const std::vector<std::u16string>& GetSelectedCandidates() const { return m_selected; }

    // The feeding operations as a platform device uses them, for tests that
    // check the core directly.
    using CInputDevice::FeedCharacter;
    using CInputDevice::FeedCursor;
    using CInputDevice::FeedKey;
    using CInputDevice::FeedMouseButton;
    using CInputDevice::FeedMouseMotion;
    using CInputDevice::FeedMouseWheel;
    using CInputDevice::GetKeyboardRing;
    using CInputDevice::GetMouseRing;

private:
    std::vector<CInputEvent> m_scripted;
    std::vector<std::u16string> m_selected;
    int m_nCursorX = 0;
    int m_nCursorY = 0;
    int m_nInitResult = 1;
    int m_nInitCount = 0;
    int m_nShutdownCount = 0;
    int m_bExclusive = 0;
};

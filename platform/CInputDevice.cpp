/*
 * Collects keyboard, mouse and IME input fed in by the platform and hands it out once per frame.
 * Feed calls record live key and button states and push entries into a keyboard ring and a mouse
 * ring, while IME events wait in their own queue. Update clears the frame, drains both rings into
 * an event list, copies the live states, keeps presses released within the frame visible,
 * generates key repeats and puts pending IME events ahead of all others. Input arriving while the
 * viewport is inactive or the window unfocused is thrown away rather than delivered later.
 */
#include "platform/CInputDevice.h"

#include "platform/CViewport.h"

#include <cstring>

IMPLEMENT_ABSTRACT_CLASS(CInputDevice, CObject)

namespace {
// A button whose last down lies this far back never makes a double click.
constexpr double kNeverPressed = -1.0e9;
} // namespace

CInputDevice::CInputDevice() : m_keyboardRing(0), m_mouseRing(1)
{
    std::memset(m_abKeyState, 0, sizeof(m_abKeyState));
    std::memset(m_abButtons, 0, sizeof(m_abButtons));
    std::memset(m_abLiveKeys, 0, sizeof(m_abLiveKeys));
    std::memset(m_abLiveButtons, 0, sizeof(m_abLiveButtons));
    for (double& fTime : m_afLastButtonDown) fTime = kNeverPressed;
}

CInputDevice::~CInputDevice() = default;

const CInputEvent* CInputDevice::GetEvent(int nIndex) const
{
    if (nIndex < 0 || nIndex >= GetEventCount()) return nullptr;
    return &m_events[static_cast<size_t>(nIndex)];
}

void CInputDevice::PushEvent(const CInputEvent& event) { m_events.push_back(event); }

void CInputDevice::PushEventFront(const CInputEvent& event) { m_events.insert(m_events.begin(), event); }

int CInputDevice::HasKeyboard() { return m_bHasKeyboard; }

int CInputDevice::HasMouse() { return m_bHasMouse; }

int CInputDevice::GetKeyState(int nScanCode)
{
    if (nScanCode < 0 || nScanCode >= kKeyCount) return 0;
    // The byte is read as signed char, so a state with its top bit set reads as a negative number.
    return static_cast<signed char>(m_abKeyState[nScanCode]);
}

int CInputDevice::GetMouseButton(int nButton)
{
    if (nButton < 0 || nButton >= kButtonCount) return 0;
    // Buttons 0 and 1 trade places when swapped (0^1 is 1, 1^1 is 0); the state array holds
    // unswapped indices, so the swap happens on read.
    if (m_bButtonsSwapped && nButton < 2) nButton ^= 1;
    return m_abButtons[nButton];
}

void CInputDevice::GetMousePos(int* pX, int* pY)
{
    if (pX) *pX = m_nMouseX;
    if (pY) *pY = m_nMouseY;
}

void CInputDevice::SetImeEnabled(int bEnabled)
{
    m_bImeEnabled = bEnabled ? 1 : 0;
    // With the IME off no end-of-composition can arrive any more; a flag left
    // set would swallow every later key down.
    if (!m_bImeEnabled) m_bComposing = 0;
}

void CInputDevice::SelectImeCandidate(const char16_t* /*pText*/) {}

int CInputDevice::IsInputActive() { return m_pViewport && m_pViewport->IsActive() && m_bFocused; }

void CInputDevice::ClearFrameState()
{
    m_events.clear();
    std::memset(m_abKeyState, 0, sizeof(m_abKeyState));
    std::memset(m_abButtons, 0, sizeof(m_abButtons));
    m_nMouseX = m_nMouseY = m_nMouseWheel = 0;
}

void CInputDevice::Update(double fNow)
{
    // Events and states are rebuilt on every call, so callers see only what arrived since the
    // previous Update.
    ClearFrameState();
    if (!m_pViewport) return;
    if (!IsInputActive()) {
        // What arrived while inactive is not delivered later.
        m_keyboardRing.Clear();
        m_mouseRing.Clear();
        std::memset(m_abPressedKeys, 0, sizeof(m_abPressedKeys));
        std::memset(m_abPressedButtons, 0, sizeof(m_abPressedButtons));
        // Forgetting the held key keeps repeats from resuming when input becomes active again.
        m_nHeldKey = -1;
        return;
    }
    ReadKeyboardEvents(fNow);
    // Events are read before the live states are copied; KeepQuickPresses then forces down any key
    // pressed this frame, and only after that can RepeatHeldKey look at the held key's state.
    std::memcpy(m_abKeyState, m_abLiveKeys, sizeof(m_abKeyState));
    KeepQuickPresses(m_abKeyState, m_abPressedKeys, kKeyCount);
    RepeatHeldKey(fNow);
    ReadMouseEvents(fNow);
    std::memcpy(m_abButtons, m_abLiveButtons, sizeof(m_abButtons));
    KeepQuickPresses(m_abButtons, m_abPressedButtons, kButtonCount);
    m_nMouseX = m_nLiveX;
    m_nMouseY = m_nLiveY;
    // Done last so the IME events land ahead of every key and mouse event of the frame.
    MovePendingImeToFront();
}

void CInputDevice::KeepQuickPresses(unsigned char* pabState, unsigned char* pabPressed, int nCount)
{
    for (int i = 0; i < nCount; ++i) {
        // A key pressed and released between two Updates has live state 0 but its latch set, so it
        // reads as down for exactly this frame; the latches are cleared right after.
        if (pabPressed[i]) pabState[i] = kKeyDownBit;
    }
    std::memset(pabPressed, 0, static_cast<size_t>(nCount));
}

void CInputDevice::ReadKeyboardEvents(double fNow)
{
    SInputEntry aEntries[CInputDeviceRing::kReadSize];
    int nRead = m_keyboardRing.Read(aEntries, CInputDeviceRing::kReadSize);
    for (int i = 0; i < nRead; ++i) {
        const SInputEntry& entry = aEntries[i];
        if (!(entry.m_nData & kKeyDownBit)) {
            // Key ups always pass, so that no window misses a release.
            PushEvent(CInputEvent(kInputKeyUp, entry.m_nOffset));
            continue;
        }
        // Key downs belong to the IME while it composes or has events waiting.
        if (m_bComposing || !m_pendingIme.empty()) continue;
        // An out-of-range scan code still gives an event but sets no latch.
        if (entry.m_nOffset >= 0 && entry.m_nOffset < kKeyCount) m_abPressedKeys[entry.m_nOffset] = 1;
        PushEvent(CInputEvent(kInputKeyDown, entry.m_nOffset));
        // Each new key down restarts repeat timing for itself; an earlier held key stops
        // repeating.
        m_nHeldKey = entry.m_nOffset;
        m_nHeldChar = 0;
        m_fLastRepeatTime = fNow;
        m_nRepeatCount = 0;
        // Only characters from 32 up give a char event and repeat with the key.
        if (entry.m_nChar >= 32) {
            m_nHeldChar = entry.m_nChar;
            PushEvent(CInputEvent(kInputChar, entry.m_nChar));
        }
    }
}

void CInputDevice::RepeatHeldKey(double fNow)
{
    if (m_nHeldKey < 0 || m_nHeldKey >= kKeyCount) return;
    // A released key ends repeating; its next press must come through the ring.
    if (!m_abKeyState[m_nHeldKey]) {
        m_nHeldKey = -1;
        return;
    }
    // The first repeat waits kRepeatDelay after the press, later ones kRepeatInterval after the
    // previous repeat; an Update gives at most one repeat however long the frame was, and none at
    // exactly the delay.
    double fDelay = m_nRepeatCount == 0 ? kRepeatDelay : kRepeatInterval;
    if (fNow - m_fLastRepeatTime <= fDelay) return;
    PushEvent(CInputEvent(kInputKeyDown, m_nHeldKey));
    if (m_nHeldChar) PushEvent(CInputEvent(kInputChar, m_nHeldChar));
    m_fLastRepeatTime = fNow;
    ++m_nRepeatCount;
}

void CInputDevice::ReadMouseEvents(double fNow)
{
    SInputEntry aEntries[CInputDeviceRing::kReadSize];
    int nRead = m_mouseRing.Read(aEntries, CInputDeviceRing::kReadSize);
    for (int i = 0; i < nRead; ++i) {
        const SInputEntry& entry = aEntries[i];
        // Motion and wheel entries carry deltas; only the wheel is also summed into the frame's
        // total.
        switch (entry.m_nOffset) {
        case CInputDeviceRing::kMouseX:
            PushEvent(CInputEvent(kInputMoveX, entry.m_nData));
            continue;
        case CInputDeviceRing::kMouseY:
            PushEvent(CInputEvent(kInputMoveY, entry.m_nData));
            continue;
        case CInputDeviceRing::kMouseWheel:
            m_nMouseWheel += entry.m_nData;
            PushEvent(CInputEvent(kInputWheel, entry.m_nData));
            continue;
        default:
            break;
        }
        int nButton = entry.m_nOffset - CInputDeviceRing::kMouseButton0;
        if (nButton < 0 || nButton >= kButtonCount) continue;
        // The latch uses the unswapped index to match m_abButtons, which GetMouseButton swaps on
        // read; the events below carry the swapped index.
        if (entry.m_nData & kKeyDownBit) m_abPressedButtons[nButton] = 1;
        if (m_bButtonsSwapped && nButton < 2) nButton ^= 1;
        if (!(entry.m_nData & kKeyDownBit)) {
            PushEvent(CInputEvent(kInputButtonUp, nButton));
            continue;
        }
        PushEvent(CInputEvent(kInputButtonDown, nButton));
        // Timing is kept per swapped button: downs at 10.0 and 10.2 with kDoubleClickTime above
        // 0.2 give the second down a double click as well.
        if (fNow - m_afLastButtonDown[nButton] < kDoubleClickTime) {
            PushEvent(CInputEvent(kInputDoubleClick, nButton));
        }
        // Only downs move the time, so an up in between does not break a double click.
        m_afLastButtonDown[nButton] = fNow;
    }
}

void CInputDevice::MovePendingImeToFront()
{
    if (m_pendingIme.empty()) return;
    // Pending IME events keep their order and go before everything already in the list.
    m_events.insert(m_events.begin(), m_pendingIme.begin(), m_pendingIme.end());
    m_pendingIme.clear();
}

void CInputDevice::FeedKey(int nScanCode, int bDown)
{
    // Scan code 0 is refused as well as anything at or above kKeyCount.
    if (nScanCode <= 0 || nScanCode >= kKeyCount) return;
    // Live state is set at feed time, so Update copies the state after all of the frame's feeds.
    m_abLiveKeys[nScanCode] = bDown ? kKeyDownBit : 0;
    SInputEntry entry;
    entry.m_nOffset = nScanCode;
    entry.m_nData = bDown ? kKeyDownBit : 0;
    m_keyboardRing.Push(entry);
}

void CInputDevice::FeedCharacter(int nChar)
{
    // Characters outside 32..255 are dropped.
    if (nChar < 32 || nChar > 255) return;
    m_keyboardRing.AttachCharacter(nChar);
}

void CInputDevice::FeedMouseMotion(int nDx, int nDy)
{
    SInputEntry entry;
    // Zero deltas push nothing; X and Y go as separate entries.
    if (nDx) {
        entry.m_nOffset = CInputDeviceRing::kMouseX;
        entry.m_nData = nDx;
        m_mouseRing.Push(entry);
    }
    if (nDy) {
        entry.m_nOffset = CInputDeviceRing::kMouseY;
        entry.m_nData = nDy;
        m_mouseRing.Push(entry);
    }
}

void CInputDevice::FeedMouseWheel(int nDelta)
{
    if (!nDelta) return;
    SInputEntry entry;
    entry.m_nOffset = CInputDeviceRing::kMouseWheel;
    entry.m_nData = nDelta;
    m_mouseRing.Push(entry);
}

void CInputDevice::FeedMouseButton(int nButton, int bDown)
{
    if (nButton < 0 || nButton >= kButtonCount) return;
    m_abLiveButtons[nButton] = bDown ? kKeyDownBit : 0;
    SInputEntry entry;
    entry.m_nOffset = CInputDeviceRing::kMouseButton0 + nButton;
    entry.m_nData = bDown ? kKeyDownBit : 0;
    m_mouseRing.Push(entry);
}

void CInputDevice::FeedCursor(int nX, int nY)
{
    m_nLiveX = nX;
    m_nLiveY = nY;
}

void CInputDevice::FeedFocus(int bFocused)
{
    m_bFocused = bFocused ? 1 : 0;
    // Losing focus drops rings, live states and any composition, so nothing stays held down while
    // away.
    if (!m_bFocused) DropLiveInput();
}

void CInputDevice::DropLiveInput()
{
    m_keyboardRing.Clear();
    m_mouseRing.Clear();
    std::memset(m_abLiveKeys, 0, sizeof(m_abLiveKeys));
    std::memset(m_abLiveButtons, 0, sizeof(m_abLiveButtons));
    m_nHeldKey = -1;
    // The input method may never report the end of a composition that
    // focus interrupted; a flag left set would swallow every later key down.
    m_pendingIme.clear();
    m_bComposing = 0;
}

void CInputDevice::FeedImeComposition(const char* pszText, int nCursor)
{
    if (!m_bImeEnabled) return;
    // A non-empty text updates the composition; an empty one ends a running composition with an
    // empty result and otherwise does nothing.
    if (pszText && pszText[0]) {
        CInputEvent event(kInputImeComposition, 0);
        event.m_text = pszText;
        event.m_nCursor = nCursor;
        QueueImeEvent(event);
        m_bComposing = 1;
    } else if (m_bComposing) {
        QueueImeEvent(CInputEvent(kInputImeResult, 0));
        m_bComposing = 0;
    }
}

void CInputDevice::FeedImeResult(const char* pszText, int nCursor)
{
    if (!m_bImeEnabled) return;
    CInputEvent event(kInputImeResult, 0);
    if (pszText) event.m_text = pszText;
    event.m_nCursor = nCursor;
    QueueImeEvent(event);
    // A result always ends the composition, so key downs pass again once the pending queue is
    // empty.
    m_bComposing = 0;
}

// Kept out of m_events so they survive ClearFrameState until the next Update moves them to the
// front, blocking key downs meanwhile.
void CInputDevice::QueueImeEvent(const CInputEvent& event) { m_pendingIme.push_back(event); }

void CInputDevice::ResetState()
{
    DropLiveInput();
    m_nLiveX = m_nLiveY = 0;
    m_nHeldChar = 0;
    m_nRepeatCount = 0;
    m_candidates.Clear();
    // Button times go back far into the past so no click after a reset counts as a double click.
    for (double& fTime : m_afLastButtonDown) fTime = kNeverPressed;
    ClearFrameState();
}

void CInputDevice::Attach(CViewport* pViewport, CLogFile* pLog, int bHasKeyboard, int bHasMouse)
{
    m_pViewport = pViewport;
    m_pLog = pLog;
    m_bHasKeyboard = bHasKeyboard ? 1 : 0;
    m_bHasMouse = bHasMouse ? 1 : 0;
    // Attaching assumes the window has focus until FeedFocus says otherwise.
    m_bFocused = 1;
}

void CInputDevice::Detach()
{
    // Reset runs before the viewport is dropped; later Updates then only clear the frame and
    // return.
    ResetState();
    m_pViewport = nullptr;
    m_pLog = nullptr;
    m_bHasKeyboard = 0;
    m_bHasMouse = 0;
}

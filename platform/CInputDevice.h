#pragma once
// The input device: turns keyboard and mouse into a list of CInputEvent once
// per frame, keeps the key, button and cursor state for direct polling, and
// feeds IME text into the same list.
//
// This class holds the platform-free core: a keyboard and a mouse buffer of
// 8 entries read per frame (CInputDeviceRing), key repeat (first after 0.5 s,
// then every 0.033 s), double clicks (a down within 0.33 s of the same
// button's previous down), the swapped-buttons setting and the pending IME
// events, which each frame puts at the head of its list. A platform device
// (CInputDeviceSDL) or the scripted twin (CInputDeviceScripted) feeds it
// through the protected Feed operations as its events arrive.
//
// Use: Init once after the window exists; Update(now) at the start of every
// application update, then read GetEvents(); poll GetKeyState, GetMouseButton
// and GetMousePos at any time after Update. While the window is inactive
// (no window, window disabled, or focus lost) Update gives no events and every
// state reads zero.
#include "core/CObject.h"
#include "platform/CImeCandidateList.h"
#include "platform/CInputDeviceRing.h"
#include "platform/CInputEvent.h"

#include <vector>

class CLogFile;
class CViewport;

class CInputDevice : public CObject {
    DECLARE_ABSTRACT_CLASS()
public:
    enum {
        kKeyCount = 256,
        kButtonCount = 4,
        kKeyDownBit = 0x80,
    };

    CInputDevice();
    ~CInputDevice() override;

    // Starts the device for the viewport's window. bExclusive is accepted and
    // has no effect (access is always shared). 1 on success; on failure the
    // device logs one line and answers 0.
    virtual int Init(void* hInstance, CViewport* pViewport, CLogFile* pLog, int bExclusive) = 0;
    // Stops the device and forgets log and viewport. Answers 0.
    virtual int Shutdown() = 0;
    // Builds this frame's events; fNow is the current time in seconds (the
    // base game's timer), used for key repeat and double clicks.
    virtual void Update(double fNow);
    // 1 when a keyboard is present.
    virtual int HasKeyboard();
    // -128 while the key is down, 0 when up or nScanCode is outside 0..255.
    virtual int GetKeyState(int nScanCode);
    // 1 when a mouse is present.
    virtual int HasMouse();
    // 0x80 while the button is down, else 0 (also outside 0..3). With swapped
    // buttons 0 reads button 1 and 1 reads button 0.
    virtual int GetMouseButton(int nButton);
    // The cursor in client pixels of the window as of the last Update
    // (0, 0 while inactive). Either pointer may be null.
    virtual void GetMousePos(int* pX, int* pY);
    // Whether IME composition is honoured (on while an edit field has focus).
    // Switching it off ends a composition in progress.
    virtual void SetImeEnabled(int bEnabled);
    // Picks a shown candidate by its text; does nothing where the platform
    // gives no candidate list.
    virtual void SelectImeCandidate(const char16_t* pText);

    // This frame's events, oldest first.
    const std::vector<CInputEvent>& GetEvents() const { return m_events; }
    int GetEventCount() const { return static_cast<int>(m_events.size()); }
    // Event nIndex of this frame; null outside the list.
    const CInputEvent* GetEvent(int nIndex) const;
    // Appends a copy at the tail / inserts one at the head of this frame's events.
    void PushEvent(const CInputEvent& event);
    void PushEventFront(const CInputEvent& event);

    CViewport* GetViewport() const { return m_pViewport; }
    CLogFile* GetLog() const { return m_pLog; }
    int IsImeEnabled() const { return m_bImeEnabled; }
    int IsComposing() const { return m_bComposing; }
    int AreButtonsSwapped() const { return m_bButtonsSwapped; }
    CImeCandidateList& GetCandidateList() { return m_candidates; }
    // Number of IME events waiting for the next Update.
    int GetPendingImeCount() const { return static_cast<int>(m_pendingIme.size()); }

    // Timing (seconds).
    static constexpr double kDoubleClickTime = 0.33;
    static constexpr double kRepeatDelay = 0.5;
    static constexpr double kRepeatInterval = 0.033;

protected:
    // What the platform reports, as it happens. Scan codes are DirectInput's;
    // buttons are physical (0 left, 1 right, 2 middle, 3 fourth) before any swap.
    void FeedKey(int nScanCode, int bDown);
    // The character (code page 1252, 32..255) typed by the newest key down that
    // has not been read yet; dropped when there is none.
    void FeedCharacter(int nChar);
    void FeedMouseMotion(int nDx, int nDy);
    // nDelta in units of 120 per notch.
    void FeedMouseWheel(int nDelta);
    void FeedMouseButton(int nButton, int bDown);
    // Cursor in client pixels.
    void FeedCursor(int nX, int nY);
    // Focus lost clears buffers, held keys and buttons, pending IME events and
    // a composition in progress; gained lets input flow.
    void FeedFocus(int bFocused);
    // Honoured only while the IME is enabled: a non-empty composition queues a
    // type 3 event and starts composing; an empty one ends a composition in
    // progress with an empty type 4 event.
    void FeedImeComposition(const char* pszText, int nCursor);
    // Queues a type 4 event with the result and ends composing (IME enabled only).
    void FeedImeResult(const char* pszText, int nCursor);
    // Appends to the pending IME events that the next Update puts first.
    void QueueImeEvent(const CInputEvent& event);

    // Empties buffers, live key and button state, held key, pending IME
    // events and composing; keeps viewport, log and settings.
    void ResetState();
    // Stores viewport and log, marks the devices present, focus on.
    void Attach(CViewport* pViewport, CLogFile* pLog, int bHasKeyboard, int bHasMouse);
    // Forgets viewport and log, marks the devices absent, resets the state.
    void Detach();
    void SetButtonsSwapped(int bSwapped) { m_bButtonsSwapped = bSwapped ? 1 : 0; }

    // 1 while the device delivers input: a viewport whose window is active and
    // no focus loss reported since.
    virtual int IsInputActive();

    CInputDeviceRing& GetKeyboardRing() { return m_keyboardRing; }
    CInputDeviceRing& GetMouseRing() { return m_mouseRing; }

private:
    void ReadKeyboardEvents(double fNow);
    void RepeatHeldKey(double fNow);
    static void KeepQuickPresses(unsigned char* pabState, unsigned char* pabPressed, int nCount);
    void ReadMouseEvents(double fNow);
    void MovePendingImeToFront();
    void ClearFrameState();
    // What focus loss drops: buffers, live keys and buttons, the held key,
    // pending IME events and a composition in progress.
    void DropLiveInput();

    std::vector<CInputEvent> m_events;
    std::vector<CInputEvent> m_pendingIme;
    CLogFile* m_pLog = nullptr;
    CViewport* m_pViewport = nullptr;
    int m_bHasKeyboard = 0;
    int m_bHasMouse = 0;

    // State as of the last Update (what polling reads).
    unsigned char m_abKeyState[kKeyCount];
    int m_nMouseX = 0;
    int m_nMouseY = 0;
    int m_nMouseWheel = 0;
    unsigned char m_abButtons[kButtonCount];

    // State as the platform reports it now.
    unsigned char m_abLiveKeys[kKeyCount];
    unsigned char m_abLiveButtons[kButtonCount];
    // Pressed since the last Update: a press released before the next frame
    // still reads as down for one frame, so that a quick click or tap is seen.
    unsigned char m_abPressedKeys[kKeyCount] = {};
    unsigned char m_abPressedButtons[kButtonCount] = {};
    int m_nLiveX = 0;
    int m_nLiveY = 0;
    int m_bFocused = 1;

    CInputDeviceRing m_keyboardRing;
    CInputDeviceRing m_mouseRing;

    double m_fLastRepeatTime = 0.0;
    double m_afLastButtonDown[kButtonCount];
    int m_nHeldKey = -1;
    int m_nHeldChar = 0;
    int m_nRepeatCount = 0;
    int m_bButtonsSwapped = 0;

    int m_bImeEnabled = 0;
    int m_bComposing = 0;
    CImeCandidateList m_candidates;
};

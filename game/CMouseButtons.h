#pragma once
// How the game turns the mouse buttons of each frame into presses, drags and
// releases for the element interaction, and the wheel into whole steps.
//
// Left (0) and then right (1): a button that is down counts as input; when
// it was already held its drag runs, otherwise its press runs, but only
// while the other button is not down; either way it is held from now on.
// When neither is down the release runs once per frame (unless the
// suppression flag, set by a shortcut that dropped what was held, swallows
// it; the flag is cleared then). The middle button (2) only counts as held.
// At the end of the frame a button that is up is no longer held.
class CMouseButtons {
public:
    enum { kLeft = 0, kRight = 1, kMiddle = 2, kButtonCount = 3 };
    // Units of the wheel per step.
    static constexpr int kWheelUnit = 120;

    // What the buttons start.
    class IActions {
    public:
        virtual void OnPress(int nButton) = 0;
        virtual void OnDrag(int nButton) = 0;
        // Neither button is down; the flags tell which were held until now.
        virtual void OnRelease(int bLeftHeld, int bRightHeld) = 0;

    protected:
        ~IActions() = default;
    };

    // One frame with the buttons' states (non-zero: down). Answers 1 when
    // the left or the right button is down (the player gave input).
    int Run(const int abDown[kButtonCount], IActions* pActions);
    // Buttons that are up are no longer held.
    void EndFrame(const int abDown[kButtonCount]);
    // The next frame without a button down runs no release.
    void SuppressNextRelease() { m_bSuppressRelease = 1; }
    int IsReleaseSuppressed() const { return m_bSuppressRelease; }
    int IsHeld(int nButton) const;
    // Marks a button held without a press (the shortcut handling does this).
    void SetHeld(int nButton, int bHeld);
    void Reset();

    // Whole wheel steps of a wheel event's distance (toward zero: 119 is
    // none, 360 three, -240 minus two).
    static int WheelSteps(int nDelta) { return nDelta / kWheelUnit; }

private:
    int m_abHeld[kButtonCount] = {};
    int m_bSuppressRelease = 0;
};

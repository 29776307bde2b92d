#pragma once
// The integer slider: a value between a minimum and a maximum, changed by
// dragging the thumb with mouse button 0 or by the Left and Right keys.
// Behaviour only: the game's CSlider draws it. A tab stop.
//
// The thumb spans the control's full height and is the thumb width wide
// (the base width of 16 units times the x scale); its left edge lies at
// (value - minimum) / range of the track (control width minus thumb width).
// While dragged it follows the cursor smoothly rather than snapping to the
// value. A range of 0 ignores drags and placements.
//
// The owner sets minimum, maximum and value (SetRange, SetValue) and then
// calls PlaceThumb(value - minimum). Notification to the parent:
// kNotifyChanged when a key changed the value, and on every drag step.
#include "gui/CWnd.h"

struct CSliderThumb {
    int nLeft = 0;
    int nTop = 0;
    int nRight = 0;
    int nBottom = 0;
};

class CSliderCtrl : public CWnd {
    DECLARE_CLASS()
public:
    enum { kNotifyChanged = 0 };
    static constexpr int kDefaultThumbSize = 16;

    CSliderCtrl();
    ~CSliderCtrl() override;

    // Moves as the base does and places the thumb anew.
    void Move(float fDx, float fDy) override;
    // Thumb size = base size x scale, then the thumb is placed anew.
    void OnScale(float fScaleX, float fScaleY) override;
    void OnMouse(const CInputEvent& event) override;
    void OnKey(const CInputEvent& event) override;

    // Places the thumb for value - minimum = fOffset; nothing for a range of 0.
    void PlaceThumb(float fOffset);
    // Moves value and thumb to the owner's cursor when it lies over the track.
    void DragTo();

    int GetMin() const { return m_nMin; }
    int GetMax() const { return m_nMax; }
    int GetValue() const { return m_nValue; }
    void SetRange(int nMin, int nMax)
    {
        m_nMin = nMin;
        m_nMax = nMax;
    }
    void SetValue(int nValue) { m_nValue = nValue; }
    const CSliderThumb& GetThumb() const { return m_thumb; }
    int GetThumbWidth() const { return m_nThumbWidth; }
    int GetThumbHeight() const { return m_nThumbHeight; }
    int GetThumbBaseWidth() const { return m_nThumbBaseWidth; }
    int GetThumbBaseHeight() const { return m_nThumbBaseHeight; }

private:
    void PlaceThumbAtValue() { PlaceThumb(static_cast<float>(m_nValue - m_nMin)); }

    int m_nMin = 0;
    int m_nMax = 1;
    int m_nValue = 0;
    int m_nThumbBaseWidth = kDefaultThumbSize;
    int m_nThumbBaseHeight = kDefaultThumbSize;
    CSliderThumb m_thumb;
    int m_nThumbWidth = kDefaultThumbSize;
    int m_nThumbHeight = kDefaultThumbSize;
};

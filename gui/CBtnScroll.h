#pragma once
// The auto-repeating scroll button: a small brass plate with rounded ends
// (the message-box button's textures, sized to its own height) and its label;
// held down it shows the pressed plate with the label sunk. Held with
// button 0 while focused, it notifies kNotifyReturn once after half a second
// and then every further 0.02 seconds; a short click notifies
// kNotifyReleased on release instead, and a release after repeats sends
// nothing. Pointing away while holding cancels the press. Not a tab stop.
#include "gui/CButton.h"
#include "gui/CSkinTextures.h"

class CSkinPainter;

class CBtnScroll : public CButton {
    DECLARE_CLASS()
public:
    static const char* const kTextureNames[4];
    static constexpr float kLabelSize = 0.5f;
    // Held this long, the button starts repeating.
    static constexpr double kRepeatDelay = 0.5;
    // After each repeat the held time restarts here: 0.02 s to the next.
    static constexpr double kRepeatRestart = 0.48;

    CBtnScroll();
    ~CBtnScroll() override;

    // Counts the held time and repeats; the base update does not run. 1.
    int Update(double fDt) override;
    // 0 without a render device or menu font.
    int Draw(IWndApplication* pApplication) override;
    void OnMouse(const CInputEvent& event) override;
    void OnKey(const CInputEvent& event) override;
    // The base rule; a point outside also cancels the press.
    int HitTest(int nX, int nY) override;

    int IsPressed() const { return m_bPressed; }
    int IsRepeating() const { return m_bRepeating; }
    double GetHeldTime() const { return m_fHeldTime; }

private:
    void DrawPlate(CSkinPainter& p, int bPressed);

    int m_bPressed = 0;
    int m_bRepeating = 0;
    double m_fHeldTime = 0.0;
    CSkinTextures m_textures;
};

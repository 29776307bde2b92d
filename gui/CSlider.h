#pragma once
// The game's slider: a dark track in a wooden rim with a blue thumb, and a
// glow while focused; range 0 to 100, value 0 until the owner sets it.
// Pointing at it focuses it; Up steps the parent's focus back, Down and Tab
// on. The thumb is drawn 10 units wide, though placed and hit as the base
// thumb width of the slider control.
#include "gui/CSkinTextures.h"
#include "gui/CSliderCtrl.h"

class CSlider : public CSliderCtrl {
    DECLARE_CLASS()
public:
    static const char* const kTextureNames[3];
    enum { kTexBorder, kTexBorderMiddle, kTexBlue };
    static constexpr int kMinimum = 0;
    static constexpr int kMaximum = 100;
    static constexpr float kThumbDrawWidth = 10.0f;

    CSlider();
    ~CSlider() override;

    // Draws track, rim, thumb and glow; no children. 0 without a render device.
    int Draw(IWndApplication* pApplication) override;
    void OnMouse(const CInputEvent& event) override;
    void OnKey(const CInputEvent& event) override;
    // Tab steps the focus on its key-down here, not again on its release.
    int HandlesTabKey() const override { return 1; }

private:
    CSkinTextures m_textures;
};

#pragma once
// One of the chooser's two arrow buttons ("-" steps back, "+" forwards): a
// blue field with its name centred in the menu font. It reports to the
// chooser, its parent, and hands the focus back to it after every mouse event.
#include "gui/CButton.h"
#include "gui/CSkinTextures.h"

class CBtnChooseScroll : public CButton {
    DECLARE_CLASS()
public:
    static const char* const kTextureNames[1];
    static constexpr float kLabelSize = 0.6f;

    CBtnChooseScroll();
    ~CBtnChooseScroll() override;

    // 0 without a render device or menu font.
    int Draw(IWndApplication* pApplication) override;
    void OnMouse(const CInputEvent& event) override;

private:
    CSkinTextures m_textures;
};

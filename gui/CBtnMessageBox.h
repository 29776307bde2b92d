#pragma once
// The push button of message boxes and dialogs: a brass button with rounded
// ends and its label (the window's name, or the string table's text for it),
// drawn smaller where it would not fit between the ends.
// It looks pressed (label sunk by 2 units) while it has the focus and button
// 0 is held over it, and glows while pressed; focused, it glows brighter
// with a dark label, seen at a glance. Pointing at it focuses it;
// Tab and Down step the parent's focus on, Up and Shift+Tab back.
#include <cstdint>

#include "gui/CButton.h"
#include "gui/CSkinTextures.h"

class CSkinPainter;

class CBtnMessageBox : public CButton {
    DECLARE_CLASS()
public:
    static const char* const kTextureNames[4];
    enum { kTexEnds, kTexEndsPressed, kTexMiddle, kTexMiddlePressed };
    static constexpr float kLabelSize = 0.6f;

    CBtnMessageBox();
    ~CBtnMessageBox() override;

    // Draws the button; no children. 0 without a render device or menu font.
    int Draw(IWndApplication* pApplication) override;
    // Keeps its label size whatever the screen scale.
    void OnScale(float fScaleX, float fScaleY) override { (void)fScaleX, (void)fScaleY; }
    void OnMouse(const CInputEvent& event) override;
    void OnKey(const CInputEvent& event) override;
    // Tab steps the focus on its key-down here, not again on its release.
    int HandlesTabKey() const override { return 1; }

    // 1 when the button draws its pressed look now.
    int IsPressedLook();
    void SetLabelScale(float fScaleX, float fScaleY);

private:
    void DrawBody(CSkinPainter& painter, int bPressed);
    // The label centred, sunk by fSink; one too wide for the button is drawn
    // smaller so that it stays clear of the rounded ends.
    void DrawLabel(CSkinPainter& painter, float fSink, uint32_t nColour);

    float m_fLabelScaleX = kLabelSize;
    float m_fLabelScaleY = kLabelSize;
    CSkinTextures m_textures;
};

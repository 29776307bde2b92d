#pragma once
// The game's dialog look: a wooden board in a carved frame with rounded
// corners, and a brass caption plate on the top edge carrying the dialog's
// label (its name, or the string table's text for it), the letters carved
// into the brass. Every game dialog derives from it.
//
// Layout in base units from the dialog's rectangle: the board inset by 8,
// frame strips 32 deep along the edges, corner pieces 44 (top left) and 40
// (the others) square, the caption plate centred on the top edge and 32 high.
#include <cstdint>

#include "gui/CDlg.h"
#include "gui/CSkinTextures.h"

class CSkinPainter;

class CDlgSkinWood : public CDlg {
    DECLARE_CLASS()
public:
    static const char* const kTextureNames[9];
    enum {
        kTexBackground,
        kTexBorderTop,
        kTexBorderBottom,
        kTexBorderLeft,
        kTexBorderRight,
        kTexTopLeft,
        kTexTopRight,
        kTexCaption,
        kTexCaptionMiddle
    };
    static constexpr float kCaptionSize = 0.6f;
    static constexpr uint32_t kCaptionColour = 0xFFF0F0F0u;

    CDlgSkinWood();
    ~CDlgSkinWood() override;

    // Draws the frame and the caption, then the children; 0 without a render device.
    int Draw(IWndApplication* pApplication) override;

private:
    void DrawFrame(CSkinPainter& painter);
    void DrawCaption(CSkinPainter& painter);

    CSkinTextures m_textures;
};

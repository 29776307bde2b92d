#pragma once
// A label that shows its window name (or the string table's text for it) in
// the menu font, carved into the wood: light glyphs darken what lies beneath.
// A text set by code with SetLiteralName is shown as it stands.
#include <cstdint>

#include "gui/CWnd.h"

class CStaticText : public CWnd {
    DECLARE_CLASS()
public:
    static constexpr uint32_t kColour = 0xFFC0C0C0u;
    static constexpr float kTextSize = 0.5f;

    CStaticText() = default;
    ~CStaticText() override = default;

    // Draws the label; no children. 0 without a render device.
    int Draw(IWndApplication* pApplication) override;
};

/*
 * Draws a window's label in the menu font with carved blending.
 */
#include "gui/CStaticText.h"

#include "gui/CSkinPainter.h"

IMPLEMENT_CLASS(CStaticText, CWnd)

int CStaticText::Draw(IWndApplication* pApplication)
{
    CSkinPainter painter(this, pApplication);
    if (!painter.IsValid()) return 0;
    painter.BlendAlpha();
    // BlendAlpha enables blending; BlendCarved then replaces its blend factors.
    painter.BlendCarved();
    painter.Text(GetLabel(), painter.L(), painter.T() + 1.0f, kTextSize, kTextSize, kColour);
    painter.Unbind();
    painter.BlendOff();
    return 1;
}

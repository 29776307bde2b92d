#include "gui/CStaticText.h"

#include "gui/CSkinPainter.h"
#include "gui/SkinLabel.h"

IMPLEMENT_CLASS(CStaticText, CWnd)

void CStaticText::SetText(const char* pszText)
{
    SetName(pszText);
    m_bLiteral = 1;
}

int CStaticText::Draw(IWndApplication* pApplication)
{
    CSkinPainter painter(this, pApplication);
    if (!painter.IsValid()) return 0;
    painter.BlendAlpha();
    painter.BlendCarved();
    const char* pszLabel = SkinLabel(painter.GetResources(), GetName(), m_bLiteral);
    painter.Text(pszLabel, painter.L(), painter.T() + 1.0f, kTextSize, kTextSize, kColour);
    painter.Unbind();
    painter.BlendOff();
    return 1;
}

#include "gui/CEditSkinWood.h"

#include "gui/CSkinPainter.h"
#include "gui/SkinKeys.h"

IMPLEMENT_CLASS(CEditSkinWood, CEdit)

const char* const CEditSkinWood::kTextureNames[2] = {"TEXTURE_GUI_CONTROL_BORDER",
                                                     "TEXTURE_GUI_CONTROL_BORDER_MIDDLE_H"};

CEditSkinWood::CEditSkinWood() : m_textures(kTextureNames, 2, 0)
{
    SetMaxLength(kMaxLength);
}

CEditSkinWood::~CEditSkinWood() = default;

int CEditSkinWood::Draw(IWndApplication* pApplication)
{
    CSkinPainter p(this, pApplication);
    if (!p.IsValid()) return 0;
    m_textures.Resolve(pApplication);
    p.Field();
    if (IsSelected() && HasFocus()) DrawSelection(p);
    p.Text(GetText(), p.L() + 4, p.T() + 1, kTextSize, kTextSize, CSkinPainter::kTextColour);
    p.Rim(m_textures.Get(kTexBorderMiddle), m_textures.Get(kTexBorder));
    p.BlendOff();
    p.Unbind();
    if (HasFocus() && p.IsCaretOn())
        p.Fill(p.L() + 4 + p.TextWidth(GetText(), kTextSize), p.T() + 5, 2, 15, CSkinPainter::kTextColour);
    return 1;
}

void CEditSkinWood::DrawSelection(CSkinPainter& p)
{
    p.AlphaFromDiffuse();
    p.Fill(p.L() + 3, p.T() + 4, p.TextWidth(GetText(), kTextSize) + 2, 18, kSelectionColour);
    p.AlphaFromTexture();
}

void CEditSkinWood::OnKey(const CInputEvent& event)
{
    CEdit::OnKey(event);
    if (skinkeys::IsKeyDown(event, skinkeys::kTab) && GetParent()) GetParent()->FocusNext();
}

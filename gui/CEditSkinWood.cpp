/*
 * Draws the wood edit field with a skin painter and, after the edit's own key handling, turns a
 * Tab key-down into a focus step in the parent. Each draw resolves the textures by name, fills the
 * field, draws the selection band and the shown tail of the text, then the rim. The caret is drawn
 * last, after blending is off and textures are unbound.
 */
#include "gui/CEditSkinWood.h"

#include <string>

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
    // The width left for text is the field less a margin on each side and the caret's width, so
    // the caret still fits behind the last shown letter.
    const std::string shown = TailThatFits(p, GetText(), p.W() - 2 * kTextMargin - kCaretWidth);
    if (IsSelected() && HasFocus()) DrawSelection(p, shown.c_str());
    p.Text(shown.c_str(), p.L() + kTextMargin, p.T() + 1, kTextSize, kTextSize, CSkinPainter::kTextColour);
    p.Rim(m_textures.Get(kTexBorderMiddle), m_textures.Get(kTexBorder));
    p.BlendOff();
    p.Unbind();
    // The caret is a plain fill placed at the shown text's measured width, so it follows the cut
    // tail.
    if (HasFocus() && p.IsCaretOn())
        p.Fill(p.L() + kTextMargin + p.TextWidth(shown.c_str(), kTextSize), p.T() + 5, kCaretWidth, 15,
               CSkinPainter::kTextColour);
    return 1;
}

void CEditSkinWood::DrawSelection(CSkinPainter& p, const char* pszShown)
{
    p.AlphaFromDiffuse();
    // The band starts one unit left of the text and is two units wider than it, so it covers the
    // first and last letters.
    p.Fill(p.L() + kTextMargin - 1, p.T() + 4, p.TextWidth(pszShown, kTextSize) + 2, 18, kSelectionColour);
    p.AlphaFromTexture();
}

std::string CEditSkinWood::TailThatFits(const CSkinPainter& p, const char* pszText, float fWidth)
{
    // The caret sits behind the last letter, so a long name keeps its end in
    // view; letters differ in width, so the cut is measured, not counted.
    std::string text = pszText ? pszText : "";
    size_t nFirst = 0;
    while (nFirst < text.size() && p.TextWidth(text.c_str() + nFirst, kTextSize) > fWidth) ++nFirst;
    return text.substr(nFirst);
}

void CEditSkinWood::OnKey(const CInputEvent& event)
{
    CEdit::OnKey(event);
    // Key-up events and fields with no parent stop here after the edit's handling.
    if (!skinkeys::IsKeyDown(event, skinkeys::kTab) || !GetParent()) return;
    if (skinkeys::IsShiftHeld(this))
        GetParent()->FocusPrev();
    else
        GetParent()->FocusNext();
}

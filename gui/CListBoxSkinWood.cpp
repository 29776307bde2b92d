/*
 * Draws the wooden list: the box field, a frame of three textures, then the rows through the
 * base's DrawItems walk. DrawItem has no painter parameter, so Draw lends its painter through
 * m_pPainter for that walk only. Each row gets an optional selection band, then its text sized to
 * the row height and coloured by selection or mark. Marked items also get the mark text near the
 * right edge.
 */
#include "gui/CListBoxSkinWood.h"

#include "graphics/CVectorFont.h"
#include "gui/CSkinPainter.h"

IMPLEMENT_CLASS(CListBoxSkinWood, CListBox)

const char* const CListBoxSkinWood::kTextureNames[3] = {
    "TEXTURE_GUI_BOX_BORDER_CORNERS", "TEXTURE_GUI_BOX_BORDER_H", "TEXTURE_GUI_BOX_BORDER_V"};

CListBoxSkinWood::CListBoxSkinWood() : m_textures(kTextureNames, 3, 0) {}

CListBoxSkinWood::~CListBoxSkinWood() = default;

int CListBoxSkinWood::Draw(IWndApplication* pApplication)
{
    CSkinPainter p(this, pApplication);
    if (!p.IsValid()) return 0;
    m_textures.Resolve(pApplication);
    p.BoxField();
    p.BoxFrame(m_textures.Get(0), m_textures.Get(1), m_textures.Get(2));
    m_pPainter = &p;
    const int bResult = DrawItems(p.GetDevice());
    // The painter is a local of this call, so the pointer is cleared before it goes out of scope;
    // a DrawItem outside Draw then returns 1 without drawing.
    m_pPainter = nullptr;
    p.BlendOff();
    p.Unbind();
    return bResult;
}

int CListBoxSkinWood::DrawItem(CRenderDevice* pDevice, const CListBoxItem& item, const CListBoxRow& row,
                               int bSelected)
{
    (void)pDevice;
    CSkinPainter* p = m_pPainter;
    if (!p) return 1;
    const float fHeight = static_cast<float>(row.GetHeight());
    if (bSelected) {
        p->AlphaFromDiffuse();
        // A null texture with full texture coordinates fills the whole row with the selection
        // colour.
        p->ScreenPiece(nullptr, static_cast<float>(row.nLeft), static_cast<float>(row.nTop),
                       static_cast<float>(row.nRight - row.nLeft), fHeight, 0, 0, 1, 1, m_nSelectionColour);
        p->AlphaFromTexture();
    }
    // These checks guard the divisions below by the font height and the scales; without them, only
    // the band is drawn.
    if (!p->GetFont() || p->GetFont()->GetHeight() <= 0 || p->ScaleX() <= 0 || p->ScaleY() <= 0) return 1;
    // The row is in window pixels; the text's size follows the row, not the scale.
    const float fSize = fHeight * kTextShare / p->GetFont()->GetHeight();
    const float x = static_cast<float>(row.nLeft) / p->ScaleX() + 4;
    // The part of the row the text does not use is split evenly above and below it, so the text is
    // centred vertically.
    const float y = (static_cast<float>(row.nTop) + fHeight * (1 - kTextShare) * 0.5f) / p->ScaleY();
    // The selected-text colour wins over the mark colour, so a marked row that is selected shows
    // as selected.
    const uint32_t nColour = bSelected ? m_nSelectedTextColour : item.m_bMarked ? kMarkedColour : CSkinPainter::kTextColour;
    p->Text(item.m_text.GetText(), x, y, fSize / p->ScaleX(), fSize / p->ScaleY(), nColour);
    if (item.m_bMarked) DrawMark(p, row, fSize, y);
    return 1;
}

void CListBoxSkinWood::DrawMark(CSkinPainter* p, const CListBoxRow& row, float fSize, float y)
{
    if (m_markText.IsEmpty()) return;
    // Smaller than the row's text, on its line, clear of the right edge.
    const float fMarkSize = fSize * kMarkShare;
    const float fWidth = p->TextWidth(m_markText.GetText(), fMarkSize / p->ScaleX());
    // The mark is right-aligned 6 base units inside the row's right edge, using its measured
    // width.
    const float x = static_cast<float>(row.nRight) / p->ScaleX() - 6 - fWidth;
    // The smaller mark drops by half the height difference, so it sits centred on the row text's
    // line.
    const float fDrop = fSize * (1 - kMarkShare) * 0.5f / p->ScaleY();
    p->Text(m_markText.GetText(), x, y + fDrop, fMarkSize / p->ScaleX(), fMarkSize / p->ScaleY(), kMarkedColour);
}

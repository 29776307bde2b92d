/*
 * Draws the wooden dialog skin under the dialog's children. Draw resolves the nine named textures,
 * then DrawFrame lays the board, the four tiled edge strips and the corner pieces, and DrawCaption
 * adds the brass plate and carved label. Both helpers draw through the one shared painter and set
 * its blend and addressing state before the pieces that need it. Only then does the base dialog
 * draw the children, so they sit on top.
 */
#include "gui/CDlgSkinWood.h"

#include "graphics/CRenderDevice.h"
#include "gui/CSkinPainter.h"

IMPLEMENT_CLASS(CDlgSkinWood, CDlg)

const char* const CDlgSkinWood::kTextureNames[9] = {
    "TEXTURE_GUI_TOP_BKGND",   "TEXTURE_GUI_BORDER_TOP", "TEXTURE_GUI_BORDER_BOTTOM",
    "TEXTURE_GUI_BORDER_LEFT", "TEXTURE_GUI_BORDER_RIGHT", "TEXTURE_GUI_TOP_LEFT",
    "TEXTURE_GUI_TOP_RIGHT",   "TEXTURE_GUI_CAPTION",    "TEXTURE_GUI_CAPTION_MIDDLE"};

CDlgSkinWood::CDlgSkinWood() : m_textures(kTextureNames, 9, 0) {}

CDlgSkinWood::~CDlgSkinWood() = default;

void CDlgSkinWood::DrawFrame(CSkinPainter& p)
{
    const float L = p.L(), T = p.T(), R = p.R(), B = p.B(), W = p.W(), H = p.H();
    // The board tiles once per 256 units.
    p.Piece(m_textures.Get(kTexBackground), L + 8, T + 8, W - 16, H - 16, 0, 0, (W - 16) / 256, (H - 16) / 256);
    p.BlendAlpha();
    // Strips repeat along their length every 64 units.
    p.Address(ADDRESS_WRAP, ADDRESS_CLAMP);
    // The top strip runs from the 44-wide top-left corner to the 40-wide top-right one: for W =
    // 300 it is 216 long and tiles 3.375 times.
    p.Piece(m_textures.Get(kTexBorderTop), L + 44, T, W - 84, 32, 0, 0, (W - 84) / 64, 1);
    p.Piece(m_textures.Get(kTexBorderBottom), L + 40, B - 32, W - 80, 32, 0, 0, (W - 80) / 64, 1);
    p.Address(ADDRESS_CLAMP, ADDRESS_WRAP);
    p.Piece(m_textures.Get(kTexBorderLeft), L, T + 44, 32, H - 84, 0, 0, 1, (H - 84) / 64);
    p.Piece(m_textures.Get(kTexBorderRight), R - 32, T + 40, 32, H - 80, 0, 0, 1, (H - 80) / 64);
    p.Address(ADDRESS_CLAMP, ADDRESS_CLAMP);
    // Each corner image holds two corners at opposite ends.
    CTexture2D* pTopLeft = m_textures.Get(kTexTopLeft);
    CTexture2D* pTopRight = m_textures.Get(kTexTopRight);
    // Corner textures span 64 units: a 44-unit piece takes 0.6875 of the texture, a 40-unit piece
    // takes 0.625.
    p.Piece(pTopLeft, L, T, 44, 44, 0, 0, 0.6875f, 0.6875f);
    p.Piece(pTopLeft, R - 40, B - 40, 40, 40, 0.375f, 0.375f, 1, 1);
    p.Piece(pTopRight, R - 40, T, 40, 40, 0.375f, 0, 1, 0.625f);
    p.Piece(pTopRight, L, B - 40, 40, 40, 0, 0.375f, 0.625f, 1);
}

void CDlgSkinWood::DrawCaption(CSkinPainter& p)
{
    const char* pszCaption = GetLabel();
    const float fPlate = p.TextWidth(pszCaption, kCaptionSize) + 32;
    const float X = p.L() + (p.W() - fPlate) * 0.5f + 4, T = p.T();
    CTexture2D* pCaption = m_textures.Get(kTexCaption);
    // The caps and the middle meet without a gap: a 100-wide label gives a 132 plate, with a left
    // cap of 4, a middle of 116 and a right cap of 12.
    p.Piece(pCaption, X, T, 4, 32, 0, 0, 0.125f, 1);
    p.Piece(pCaption, X + fPlate - 12, T, 12, 32, 0.625f, 0, 1, 1);
    p.Address(ADDRESS_WRAP, ADDRESS_CLAMP);
    p.Piece(m_textures.Get(kTexCaptionMiddle), X + 4, T, fPlate - 16, 32, 0, 0, 3.125f, 1);
    p.BlendCarved();
    p.Text(pszCaption, X + 12, T, kCaptionSize, kCaptionSize, kCaptionColour);
}

int CDlgSkinWood::Draw(IWndApplication* pApplication)
{
    CSkinPainter painter(this, pApplication);
    if (!painter.IsValid()) return 0;
    m_textures.Resolve(pApplication);
    DrawFrame(painter);
    DrawCaption(painter);
    // Blending is turned off and addressing set back to wrap before the children draw.
    painter.BlendOff();
    painter.Address(ADDRESS_WRAP, ADDRESS_WRAP);
    painter.Unbind();
    return CDlg::Draw(pApplication);
}

/*
 * Draws one window's skin pieces, texts and blend settings with the application's render device.
 * The constructor keeps the window's base rectangle and, when there is an application, its device,
 * screen scale, menu font and font texture. Piece scales base units by the screen scale and hands
 * the result to ScreenPiece, which binds the texture and calls DrawRect at kDepth. Field, Rim,
 * BoxFrame, BoxField and Glow are built from such pieces. They rely on the blend and texture-stage
 * states that the Blend, Address and AlphaFrom methods set, so callers must set those states in
 * order around each piece.
 */
#include "gui/CSkinPainter.h"

#include <cmath>
#include <cstring>

#include "core/CVector3.h"
#include "graphics/CRenderDevice.h"
#include "graphics/CVectorFont.h"

namespace {

// The edit field's rim: 25 units of a 32-unit texture, the ends 16 units wide.
constexpr float kRimHeight = 25.0f;
// The bottom texture coordinate shared by the rim's middle piece and both of its ends.
constexpr float kRimV = 0.796875f;
constexpr float kRimEnd = 16.0f;

} // namespace

CSkinPainter::CSkinPainter(const CWnd* pWindow, IWndApplication* pApplication)
{
    m_base = pWindow->GetBaseRect();
    // Without an application the device stays null, so IsValid answers 0. The base rectangle is
    // still kept.
    if (!pApplication) return;
    m_pApplication = pApplication;
    m_pDevice = pApplication->GetRenderDevice();
    pApplication->GetScreenScale(&m_scale);
    m_pFont = pApplication->GetMenuFont();
    m_pFontTexture = pApplication->GetMenuFontTexture();
}

void CSkinPainter::Piece(CTexture2D* pTexture, float x, float y, float w, float h, float u0, float v0, float u1,
                         float v1, uint32_t nColour)
{
    // Example: with a screen scale of 1.5, base x 100 and width 40 become 150 and 60 pixels.
    ScreenPiece(pTexture, x * ScaleX(), y * ScaleY(), w * ScaleX(), h * ScaleY(), u0, v0, u1, v1, nColour);
}

void CSkinPainter::ScreenPiece(CTexture2D* pTexture, float x, float y, float w, float h, float u0, float v0,
                               float u1, float v1, uint32_t nColour)
{
    m_pDevice->SetTexture(0, pTexture);
    m_pDevice->DrawRect(CVector3(x, y, kDepth), w, h, nColour, u0, v0, u1, v1);
}

void CSkinPainter::Fill(float x, float y, float w, float h, uint32_t nColour)
{
    // A null texture draws a plain piece in nColour, with the full 0 to 1 texture range.
    Piece(nullptr, x, y, w, h, 0.0f, 0.0f, 1.0f, 1.0f, nColour);
}

void CSkinPainter::Text(const char* pszText, float x, float y, float fSizeX, float fSizeY, uint32_t nColour)
{
    // Without a font or a text, nothing is drawn and the bound texture is left as it was.
    if (!m_pFont || !pszText) return;
    m_pDevice->SetTexture(0, m_pFontTexture);
    // The font's texture size is passed for both the texture's width and its height.
    const int nSize = m_pFont->GetTextureSize();
    m_pDevice->DrawText(CVector3(x * ScaleX(), y * ScaleY(), kDepth), pszText,
                        static_cast<int>(std::strlen(pszText)), m_pFont, nSize, nSize, nColour, fSizeX * ScaleX(),
                        fSizeY * ScaleY(), 0.0f);
}

float CSkinPainter::TextWidth(const char* pszText, float fSize) const
{
    if (!m_pFont || !pszText) return 0.0f;
    return m_pDevice->GetTextWidth(pszText, static_cast<int>(std::strlen(pszText)), m_pFont, fSize, 0.0f);
}

int CSkinPainter::IsCaretOn() const
{
    // Example: at game time 1.1 the remainder is 0.1, which is below 0.25, so the caret is on; at
    // 1.3 it is 0.3, so it is off. Without an application the time is 0, so the caret is on.
    return std::fmod(GetGameTime(), kCaretBlinkPeriod) < kCaretOnTime;
}

void CSkinPainter::Field()
{
    BlendAlpha();
    AlphaFromDiffuse();
    // Inset 3 units on each side and 20 high, so it sits inside the 25-unit rim. Alpha comes from
    // the diffuse colour because this piece has no texture, so the colour's own alpha makes it
    // half transparent. The stage is switched back to texture alpha before the rim and texts are
    // drawn.
    Fill(L() + 3.0f, T() + 3.0f, W() - 6.0f, 20.0f, kFieldColour);
    AlphaFromTexture();
}

void CSkinPainter::Rim(CTexture2D* pMiddle, CTexture2D* pEnd)
{
    // The middle piece fills the span between the two 16-unit ends, which is W - 32 units wide.
    Piece(pMiddle, L() + kRimEnd, T(), W() - 2.0f * kRimEnd, kRimHeight, 0.0f, 0.0f, (W() - 20.0f) / 32.0f,
          kRimV);
    // The left end uses the left half of the end texture and the right end uses the right half.
    Piece(pEnd, L(), T(), kRimEnd, kRimHeight, 0.0f, 0.0f, 0.5f, kRimV);
    Piece(pEnd, R() - kRimEnd, T(), kRimEnd, kRimHeight, 0.5f, 0.0f, 1.0f, kRimV);
}

void CSkinPainter::BoxFrame(CTexture2D* pCorners, CTexture2D* pHorizontal, CTexture2D* pVertical)
{
    // The number of times the rail pictures repeat across the rectangle less its corners. Example:
    // W 96 gives (96 - 32) / 32 = 2.
    const float fRepeatsX = (W() - 32) / 32, fRepeatsY = (H() - 32) / 32;
    Piece(pCorners, L() - 3, T() - 23, 16, 16, 0.0f, 0.0f, 0.5f, 0.5f);
    Piece(pCorners, R() - 13, T() - 23, 16, 16, 0.5f, 0.0f, 1.0f, 0.5f);
    Piece(pCorners, L() - 3, B() + 7, 16, 16, 0.0f, 0.5f, 0.5f, 1.0f);
    Piece(pCorners, R() - 13, B() + 7, 16, 16, 0.5f, 0.5f, 1.0f, 1.0f);
    // The rails start at L + 13, where the top-left corner ends (L - 3 + 16), and are W - 26 wide,
    // so they end at R - 13, where the right corners begin.
    Piece(pHorizontal, L() + 13, T() - 23, W() - 26, 16, 0.0f, 0.0f, fRepeatsX, 0.5f);
    Piece(pHorizontal, L() + 13, B() + 7, W() - 26, 16, 0.0f, 0.5f, fRepeatsX, 1.0f);
    // The sides start at T - 7, where the top corners end (T - 23 + 16), and are H + 14 high, so
    // they reach B + 7, where the bottom corners start.
    Piece(pVertical, L() - 3, T() - 7, 16, H() + 14, 0.0f, 0.0f, 0.5f, fRepeatsY);
    Piece(pVertical, R() - 13, T() - 7, 16, H() + 14, 0.5f, 0.0f, 1.0f, fRepeatsY);
}

void CSkinPainter::BoxField()
{
    BlendAlpha();
    AlphaFromDiffuse();
    // The fill is 2 units larger than the base rectangle on every side.
    Fill(L() - 2, T() - 2, W() + 4, H() + 4, kFieldColour);
    AlphaFromTexture();
}

void CSkinPainter::Glow(CTexture2D* pGlow, float fHeight, uint32_t nColour)
{
    BlendAdditive();
    Piece(pGlow, L() - 16.0f, T() - 16.0f, W() + 32.0f, fHeight, 0.0f, 0.0f, 1.0f, 1.0f, nColour);
    // Only the blend factors are restored; whether alpha blending is enabled stays as the caller
    // left it.
    m_pDevice->SetRenderState(RS_SRCBLEND, BLEND_SRCALPHA);
    m_pDevice->SetRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);
}

void CSkinPainter::BlendAlpha()
{
    m_pDevice->SetRenderState(RS_ALPHABLENDENABLE, 1);
    m_pDevice->SetRenderState(RS_SRCBLEND, BLEND_SRCALPHA);
    m_pDevice->SetRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);
}

void CSkinPainter::BlendCarved()
{
    // This does not enable blending, so a caller must call BlendAlpha first, as CStaticText does.
    m_pDevice->SetRenderState(RS_SRCBLEND, BLEND_ZERO);
    m_pDevice->SetRenderState(RS_DESTBLEND, BLEND_INVSRCCOLOR);
}

void CSkinPainter::BlendAdditive()
{
    m_pDevice->SetRenderState(RS_SRCBLEND, BLEND_ONE);
    m_pDevice->SetRenderState(RS_DESTBLEND, BLEND_ONE);
}

void CSkinPainter::BlendOff()
{
    m_pDevice->SetRenderState(RS_ALPHABLENDENABLE, 0);
}

void CSkinPainter::Address(int nU, int nV)
{
    m_pDevice->SetTextureState(0, TS_ADDRESSU, static_cast<uint32_t>(nU));
    m_pDevice->SetTextureState(0, TS_ADDRESSV, static_cast<uint32_t>(nV));
}

void CSkinPainter::AlphaFromDiffuse()
{
    m_pDevice->SetTextureState(0, TS_ALPHAARG1, TA_DIFFUSE);
}

void CSkinPainter::AlphaFromTexture()
{
    m_pDevice->SetTextureState(0, TS_ALPHAARG1, TA_TEXTURE);
}

void CSkinPainter::Unbind()
{
    m_pDevice->SetTexture(0, nullptr);
}

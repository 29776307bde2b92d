#include "gui/CBtnMessageBox.h"

#include "graphics/CVectorFont.h"
#include "gui/CSkinPainter.h"
#include "gui/SkinKeys.h"
#include "platform/CInputEvent.h"

IMPLEMENT_CLASS(CBtnMessageBox, CButton)

const char* const CBtnMessageBox::kTextureNames[4] = {"TEXTURE_GUI_BUTTON", "TEXTURE_GUI_BUTTON_PRESSED",
                                                      "TEXTURE_GUI_BUTTON_MIDDLE",
                                                      "TEXTURE_GUI_BUTTON_PRESSED_MIDDLE"};

namespace {

constexpr float kEnd = 16.0f;
constexpr float kHeight = 32.0f;
// The pressed middle starts a little further in its texture.
constexpr float kPressedU0 = -0.09375f;
constexpr float kGlowHeight = 64.0f;
// Room kept free at either end for the rounded brass: a longer label shrinks.
constexpr float kLabelMargin = 12.0f;
// The label of the focused button, dark brown on its lit brass.
constexpr uint32_t kFocusLabelColour = 0xFF3A2208u;

} // namespace

CBtnMessageBox::CBtnMessageBox() : m_textures(kTextureNames, 4, 1) {}

CBtnMessageBox::~CBtnMessageBox() = default;

void CBtnMessageBox::SetLabelScale(float fScaleX, float fScaleY)
{
    m_fLabelScaleX = fScaleX;
    m_fLabelScaleY = fScaleY;
}

int CBtnMessageBox::IsPressedLook()
{
    return HasFocus() && skinkeys::IsLeftButtonHeld(this) && skinkeys::IsCursorInside(this);
}

void CBtnMessageBox::DrawBody(CSkinPainter& p, int bPressed)
{
    CTexture2D* pMiddle = m_textures.Get(bPressed ? kTexMiddlePressed : kTexMiddle);
    CTexture2D* pEnds = m_textures.Get(bPressed ? kTexEndsPressed : kTexEnds);
    p.Piece(pMiddle, p.L() + kEnd, p.T(), p.W() - 2 * kEnd, kHeight, bPressed ? kPressedU0 : 0.0f, 0,
            (p.W() - 20) / 32, 1);
    p.Piece(pEnds, p.L(), p.T(), kEnd, kHeight, 0, 0, 0.5f, 1);
    p.Piece(pEnds, p.R() - kEnd, p.T(), kEnd, kHeight, 0.5f, 0, 1, 1);
}

void CBtnMessageBox::DrawLabel(CSkinPainter& p, float fSink, uint32_t nColour)
{
    const char* pszLabel = GetLabel();
    float fScaleX = m_fLabelScaleX, fScaleY = m_fLabelScaleY;
    const float fRoom = p.W() - 2 * kLabelMargin;
    const float fWidth = p.TextWidth(pszLabel, fScaleX);
    float y = p.T() + 1 + fSink;
    if (fWidth > fRoom && fRoom > 0) {
        // Shrunk to fit, kept centred on the line it had.
        const float fShrink = fRoom / fWidth;
        y += p.GetFont()->GetHeight() * fScaleY * (1 - fShrink) * 0.5f;
        fScaleX *= fShrink;
        fScaleY *= fShrink;
    }
    const float x = p.L() + (p.W() - p.TextWidth(pszLabel, fScaleX)) * 0.5f - 2 + fSink;
    p.Text(pszLabel, x, y, fScaleX, fScaleY, nColour);
}

int CBtnMessageBox::Draw(IWndApplication* pApplication)
{
    CSkinPainter p(this, pApplication);
    if (!p.IsValid() || !p.GetFont()) return 0;
    m_textures.Resolve(pApplication);
    p.BlendAlpha();
    const int bPressed = IsPressedLook();
    DrawBody(p, bPressed);
    const int bFocusLook = !bPressed && HasFocus();
    if (bPressed)
        p.Glow(m_textures.GetGlow(), kGlowHeight);
    else if (bFocusLook)
        p.Glow(m_textures.GetGlow(), kGlowHeight, CSkinPainter::kFocusGlowColour);
    // On the lit brass a light label would fade: the focused one is dark.
    DrawLabel(p, bPressed ? 2.0f : 0.0f, bFocusLook ? kFocusLabelColour : CSkinPainter::kTextColour);
    p.Unbind();
    p.BlendOff();
    return 1;
}

// The button's notification may end with its parent destroying it (a message
// box answers and goes): nothing touches the button after the base handling
// of an event that can notify.
void CBtnMessageBox::OnMouse(const CInputEvent& event)
{
    if (!skinkeys::IsMove(event)) {
        CButton::OnMouse(event);
        return;
    }
    if (!HasFocus()) SetFocusWindow(this);
}

void CBtnMessageBox::OnKey(const CInputEvent& event)
{
    const int bTab = skinkeys::IsKeyDown(event, skinkeys::kTab);
    const int bShift = bTab && skinkeys::IsShiftHeld(this);
    const int bNext = (bTab && !bShift) || skinkeys::IsKeyDown(event, skinkeys::kDown);
    const int bPrevious = bShift || skinkeys::IsKeyDown(event, skinkeys::kUp);
    if (!bNext && !bPrevious) {
        CButton::OnKey(event);
        return;
    }
    if (!GetParent()) return;
    if (bNext)
        GetParent()->FocusNext();
    else
        GetParent()->FocusPrev();
}

#include "gui/CBtnScroll.h"

#include <algorithm>

#include "graphics/CVectorFont.h"
#include "gui/CSkinPainter.h"
#include "gui/SkinKeys.h"

IMPLEMENT_CLASS(CBtnScroll, CButton)

const char* const CBtnScroll::kTextureNames[4] = {"TEXTURE_GUI_BUTTON", "TEXTURE_GUI_BUTTON_PRESSED",
                                                  "TEXTURE_GUI_BUTTON_MIDDLE", "TEXTURE_GUI_BUTTON_PRESSED_MIDDLE"};

namespace {

enum { kTexEnds, kTexEndsPressed, kTexMiddle, kTexMiddlePressed };
// The pressed middle starts a little further in its texture (as the message-box button's).
constexpr float kPressedU0 = -0.09375f;
// How far the label sinks while the plate is held down.
constexpr float kPressedSink = 1.0f;

} // namespace

CBtnScroll::CBtnScroll() : m_textures(kTextureNames, 4, 0)
{
    SetFlags(GetFlags() & ~static_cast<unsigned int>(kFlagTabStop));
}

CBtnScroll::~CBtnScroll() = default;

int CBtnScroll::Update(double fDt)
{
    if (HasFocus() && m_bPressed) {
        m_fHeldTime += fDt;
    } else {
        m_bPressed = 0;
        m_bRepeating = 0;
    }
    if (m_bPressed && m_fHeldTime > kRepeatDelay) {
        m_fHeldTime = kRepeatRestart;
        m_bRepeating = 1;
        NotifyParent(kNotifyReturn);
    }
    return 1;
}

// The plate's rounded ends are half a texture wide each and as wide as half
// the button's height; the middle repeats every button height, so the brass
// keeps its proportions on any size.
void CBtnScroll::DrawPlate(CSkinPainter& p, int bPressed)
{
    const float fEnd = std::min(p.H() * 0.5f, p.W() * 0.5f);
    CTexture2D* pEnds = m_textures.Get(bPressed ? kTexEndsPressed : kTexEnds);
    CTexture2D* pMiddle = m_textures.Get(bPressed ? kTexMiddlePressed : kTexMiddle);
    const float fMiddle = p.W() - 2 * fEnd;
    if (fMiddle > 0)
        p.Piece(pMiddle, p.L() + fEnd, p.T(), fMiddle, p.H(), bPressed ? kPressedU0 : 0.0f, 0,
                fMiddle / std::max(p.H(), 1.0f), 1);
    p.Piece(pEnds, p.L(), p.T(), fEnd, p.H(), 0, 0, 0.5f, 1);
    p.Piece(pEnds, p.R() - fEnd, p.T(), fEnd, p.H(), 0.5f, 0, 1, 1);
}

int CBtnScroll::Draw(IWndApplication* pApplication)
{
    CSkinPainter p(this, pApplication);
    if (!p.IsValid() || !p.GetFont()) return 0;
    m_textures.Resolve(pApplication);
    p.BlendAlpha();
    const int bPressed = m_bPressed;
    DrawPlate(p, bPressed);
    const float fSink = bPressed ? kPressedSink : 0.0f;
    const char* pszLabel = GetLabel();
    const float x = p.L() + (p.W() - p.TextWidth(pszLabel, kLabelSize)) * 0.5f + fSink;
    // Centred in the plate's height (the spec'd line at the top edge sat on the brass rim).
    const float y = p.T() + (p.H() - p.GetFont()->GetHeight() * kLabelSize) * 0.5f + fSink;
    p.Text(pszLabel, x, y, kLabelSize, kLabelSize, CSkinPainter::kTextColour);
    p.BlendOff();
    p.Unbind();
    return 1;
}

void CBtnScroll::OnMouse(const CInputEvent& event)
{
    if (skinkeys::IsPress(event)) {
        m_bPressed = 1;
    } else if (skinkeys::IsRelease(event)) {
        const int bRepeated = m_bRepeating;
        m_bPressed = 0;
        m_bRepeating = 0;
        m_fHeldTime = 0.0;
        if (!bRepeated) NotifyParent(kNotifyReleased);
    }
}

void CBtnScroll::OnKey(const CInputEvent& event)
{
    const int bUp = skinkeys::IsKeyDown(event, skinkeys::kUp);
    const int bDown = skinkeys::IsKeyDown(event, skinkeys::kDown);
    if (!bUp && !bDown) {
        CButton::OnKey(event);
        return;
    }
    if (!GetParent()) return;
    if (bUp)
        GetParent()->FocusPrev();
    else
        GetParent()->FocusNext();
}

int CBtnScroll::HitTest(int nX, int nY)
{
    const int nHit = CButton::HitTest(nX, nY);
    if (nHit == kHitOutside) m_bPressed = 0;
    return nHit;
}

/*
 * Draws the slider's skin and adds focus moves to the slider control's input handling. Draw
 * resolves the textures, then draws the field and rim with alpha blending, the thumb with blending
 * off, and the glow when focused. The key and mouse handlers let the base control act first.
 */
#include "gui/CSlider.h"

#include "gui/CSkinPainter.h"
#include "gui/SkinKeys.h"

IMPLEMENT_CLASS(CSlider, CSliderCtrl)

const char* const CSlider::kTextureNames[3] = {"TEXTURE_GUI_CONTROL_BORDER", "TEXTURE_GUI_CONTROL_BORDER_MIDDLE_H",
                                               "TEXTURE_GUI_CONTROL_BLUE"};

namespace {

constexpr float kBlueWidth = 0.3125f;
constexpr float kBlueHeight = 0.609375f;

} // namespace

CSlider::CSlider() : m_textures(kTextureNames, 3, 1)
{
    SetRange(kMinimum, kMaximum);
}

CSlider::~CSlider() = default;

int CSlider::Draw(IWndApplication* pApplication)
{
    CSkinPainter p(this, pApplication);
    if (!p.IsValid()) return 0;
    m_textures.Resolve(pApplication);
    p.Field();
    p.Rim(m_textures.Get(kTexBorderMiddle), m_textures.Get(kTexBorder));
    // Blending is turned off so that the thumb is drawn opaque over the track.
    p.BlendOff();
    const CSliderThumb& thumb = GetThumb();
    // The thumb's stored position is already in screen pixels, so only the 3-unit inset and the
    // size are scaled here.
    p.ScreenPiece(m_textures.Get(kTexBlue), static_cast<float>(thumb.nLeft) + 3 * p.ScaleX(),
                  static_cast<float>(thumb.nTop) + 3 * p.ScaleY(), kThumbDrawWidth * p.ScaleX(),
                  (p.H() - 6) * p.ScaleY(), 0, 0, kBlueWidth, kBlueHeight);
    if (HasFocus()) {
        // Glow does not turn blending on, so it is enabled here and turned off again afterwards.
        p.BlendAlpha();
        p.Glow(m_textures.GetGlow(), p.H() + 32);
        p.BlendOff();
    }
    p.Unbind();
    return 1;
}

void CSlider::OnKey(const CInputEvent& event)
{
    // The base control handles Left and Right first; only the focus keys are added here.
    CSliderCtrl::OnKey(event);
    if (!GetParent()) return;
    if (skinkeys::IsKeyDown(event, skinkeys::kUp))
        GetParent()->FocusPrev();
    else if (skinkeys::IsKeyDown(event, skinkeys::kDown) || skinkeys::IsKeyDown(event, skinkeys::kTab))
        GetParent()->FocusNext();
}

void CSlider::OnMouse(const CInputEvent& event)
{
    CSliderCtrl::OnMouse(event);
    if (skinkeys::IsMove(event) && !HasFocus() && skinkeys::IsCursorInside(this)) SetFocusWindow(this);
}

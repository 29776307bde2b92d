#include "gui/CBtnScroll.h"

#include "gui/CSkinPainter.h"
#include "gui/SkinKeys.h"

IMPLEMENT_CLASS(CBtnScroll, CButton)

const char* const CBtnScroll::kTextureNames[1] = {"TEXTURE_GUI_CONTROL_BLUE"};

namespace {

constexpr float kBlueHeight = 0.609375f;

} // namespace

CBtnScroll::CBtnScroll() : m_textures(kTextureNames, 1, 0)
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

int CBtnScroll::Draw(IWndApplication* pApplication)
{
    CSkinPainter p(this, pApplication);
    if (!p.IsValid() || !p.GetFont()) return 0;
    m_textures.Resolve(pApplication);
    p.Piece(m_textures.Get(0), p.L(), p.T(), p.W(), p.H(), 0, 0, p.W() / 32, kBlueHeight);
    p.BlendAlpha();
    const char* pszLabel = GetLabel();
    const float x = p.L() + (p.W() - p.TextWidth(pszLabel, kLabelSize)) * 0.5f;
    p.Text(pszLabel, x, p.T() - 1, kLabelSize, kLabelSize, CSkinPainter::kTextColour);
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

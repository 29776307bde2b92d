#include "gui/CBtnChooseScroll.h"

#include "gui/CSkinPainter.h"

IMPLEMENT_CLASS(CBtnChooseScroll, CButton)

const char* const CBtnChooseScroll::kTextureNames[1] = {"TEXTURE_GUI_CONTROL_BLUE"};

namespace {

// The blue field's picture fills 0.609375 of its texture in both directions.
constexpr float kBlueExtent = 0.609375f;

} // namespace

CBtnChooseScroll::CBtnChooseScroll() : m_textures(kTextureNames, 1, 0) {}

CBtnChooseScroll::~CBtnChooseScroll() = default;

int CBtnChooseScroll::Draw(IWndApplication* pApplication)
{
    CSkinPainter p(this, pApplication);
    if (!p.IsValid() || !p.GetFont()) return 0;
    m_textures.Resolve(pApplication);
    p.Piece(m_textures.Get(0), p.L() + 3, p.T() + 3, p.W() - 6, p.H() - 6, 0, 0, kBlueExtent, kBlueExtent);
    p.BlendAlpha();
    // The arrow's name is a symbol, never looked up.
    const float x = p.L() + (p.W() - p.TextWidth(GetName(), kLabelSize)) * 0.5f;
    p.Text(GetName(), x, p.T() - 1, kLabelSize, kLabelSize, CSkinPainter::kTextColour);
    p.BlendOff();
    p.Unbind();
    return 1;
}

void CBtnChooseScroll::OnMouse(const CInputEvent& event)
{
    CWnd* pChooser = GetParent();
    // The release notifies the chooser first; the chooser outlives the step.
    CButton::OnMouse(event);
    if (pChooser) SetFocusWindow(pChooser);
}

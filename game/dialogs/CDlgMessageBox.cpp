/*
 * Builds, lays out, draws and answers a modal message box. Open creates a box on the heap; Layout
 * wraps the text, sizes the box around it centred on the base screen, adds one CBtnMessageBox per
 * requested flag and hangs the box under the parent. A failed build deletes the box and answers 0.
 * Each button's id is its flag, so a press reaches OnNotify with that flag, and Close takes the
 * box out of the tree, reports the flag to the parent with kAnswerBit set, then destroys the box.
 * Return presses the first button in Yes, No, OK, Cancel order; escape presses the first of
 * Cancel, No, OK.
 */
#include "game/dialogs/CDlgMessageBox.h"

#include "graphics/CRenderDevice.h"
#include "graphics/CVectorFont.h"
#include "gui/CBtnMessageBox.h"
#include "gui/CSkinPainter.h"
#include "gui/IWndApplication.h"
#include "gui/SkinKeys.h"
#include "platform/CInputEvent.h"

#include <algorithm>

IMPLEMENT_CLASS(CDlgMessageBox, CDlgSkinWood)

namespace {

// The buttons in the order they are made: Yes, No, OK, Cancel.
struct SBoxButton {
    int nFlag;
    const char* pszName;
};
const SBoxButton kButtons[] = {{CDlgMessageBox::kYes, "Yes"},
                               {CDlgMessageBox::kNo, "No"},
                               {CDlgMessageBox::kOk, "OK"},
                               {CDlgMessageBox::kCancel, "Cancel"}};

// The longest text a box shows: the box never grows beyond the base screen.
constexpr float kMaxTextHeight = 500.0f;

// Counts the requested buttons in table order. Only Cancel is checked against kMaxButtons, so with
// all four flags set Cancel is the one left out.
int CountButtons(int nFlags)
{
    int n = 0;
    for (const SBoxButton& button : kButtons) {
        if (!(nFlags & button.nFlag)) continue;
        // Cancel only joins while fewer than three buttons exist.
        if (button.nFlag == CDlgMessageBox::kCancel && n >= CDlgMessageBox::kMaxButtons) continue;
        ++n;
    }
    return n;
}

} // namespace

CDlgMessageBox::CDlgMessageBox() { AddFlags(kFlagModal); }

CDlgMessageBox::~CDlgMessageBox() = default;

float CDlgMessageBox::ButtonLeft(int nCount, int nIndex, float fCentre)
{
    // A row of n buttons kButtonGap apart, centred on the box.
    const float fRow = nCount * kButtonWidth + (nCount - 1) * kButtonGap;
    // Two buttons of width w with gap g: the row is 2w + g wide and starts half of that left of
    // the centre, and button 1 starts w + g further right.
    return fCentre - fRow * 0.5f + nIndex * (kButtonWidth + kButtonGap);
}

int CDlgMessageBox::Build(const char* pszText, const char* pszCaption, CWnd* pParent, int nFlags,
                          IWndApplication* pApp)
{
    return Layout(pszText, pszCaption, pParent, nFlags, pApp, 0.0f);
}

int CDlgMessageBox::Layout(const char* pszText, const char* pszCaption, CWnd* pParent, int nFlags,
                           IWndApplication* pApp, float fExtraHeight)
{
    // No flags, or flags matching no button in the table, build nothing and answer 0 before any
    // member changes.
    if (!pParent || !nFlags || !pApp || !pApp->GetRenderDevice()) return 0;
    if (CountButtons(nFlags) == 0) return 0;
    m_text = pszText ? pszText : "";
    m_nFlags = nFlags;
    SetName(pszCaption ? pszCaption : "");
    CScreenScale scale;
    pApp->GetScreenScale(&scale);
    m_fMarginX = kFrameMargin * scale.fScaleX;
    m_fMarginY = kFrameMargin * scale.fScaleY;

    // The text is wrapped first; the box is as high as its lines.
    CVectorFont* pFont = pApp->GetMenuFont();
    const float fLineHeight = (pFont ? pFont->GetHeight() : 0.0f) * kTextSize;
    // The extra space per line in unscaled font units: with kLineSpacing 1.2 it is a fifth of the
    // font height.
    const float fLineGap = (kLineSpacing - 1.0f) * fLineHeight / kTextSize;
    m_textBlock.WrapText(pApp->GetRenderDevice(), m_text.GetText(), pFont, kTextSize, kTextSize, 0, fLineGap,
                         kTextWidth, kMaxTextHeight);
    // An empty text still counts as one line, so the box never shrinks to its chrome alone.
    const int nLines = std::max(1, m_textBlock.GetLineCount());
    const float fTextHeight = nLines * kLineSpacing * fLineHeight;

    const float fWidth = kBoxWidth;
    const float fHeight = fTextHeight + kChromeHeight + fExtraHeight;
    // Centred on the base screen; the screen rect below takes the same values truncated to int.
    const float fLeft = scale.fBaseWidth * 0.5f - fWidth * 0.5f;
    const float fTop = scale.fBaseHeight * 0.5f - fHeight * 0.5f;
    SetBaseRect(fLeft, fTop, fLeft + fWidth, fTop + fHeight);
    SetScreenRect(static_cast<int>(fLeft), static_cast<int>(fTop), static_cast<int>(fLeft + fWidth),
                  static_cast<int>(fTop + fHeight));
    AddButtons(nFlags);
    // The box answers to the parent's owner, or to the application when the parent has none.
    SetOwner(pParent->GetOwner() ? pParent->GetOwner() : pApp);
    // This gives the box the id that Open answers and that the parent later receives as nId in the
    // answer notify.
    pParent->AddChildNextId(this);
    SetScale(scale.fScaleX, scale.fScaleY);
    return 1;
}

void CDlgMessageBox::AddControl(CWnd* pChild, int nId, const char* pszName, float l, float t, float r,
                                float b)
{
    pChild->SetName(pszName);
    pChild->SetBaseRect(l, t, r, b);
    pChild->SetScreenRect(static_cast<int>(l), static_cast<int>(t), static_cast<int>(r), static_cast<int>(b));
    pChild->SetOwner(GetOwner());
    pChild->OnCreate();
    AddChild(pChild, nId);
}

void CDlgMessageBox::AddButtons(int nFlags)
{
    const int nCount = CountButtons(nFlags);
    const CWndRect& box = GetBaseRect();
    const float fCentre = (box.left + box.right) * 0.5f;
    const float fTop = ButtonTop();
    int nIndex = 0;
    for (const SBoxButton& button : kButtons) {
        // The index is checked against the count, so a Cancel that CountButtons dropped gets no
        // button.
        if (!(nFlags & button.nFlag) || nIndex >= nCount) continue;
        const float fLeft = ButtonLeft(nCount, nIndex, fCentre);
        CBtnMessageBox* pButton = new CBtnMessageBox();
        pButton->SetLabelScale(kButtonLabelSize, kButtonLabelSize);
        AddControl(pButton, button.nFlag, button.pszName, fLeft, fTop, fLeft + kButtonWidth,
                   fTop + kButtonHeight);
        ++nIndex;
    }
}

int CDlgMessageBox::Open(IWndApplication* pApp, CWnd* pParent, const char* pszText, const char* pszCaption,
                         int nFlags)
{
    CDlgMessageBox* pBox = new CDlgMessageBox();
    pBox->SetClass(CDlgMessageBox::GetClass());
    if (!pBox->Build(pszText, pszCaption, pParent, nFlags, pApp)) {
        delete pBox;
        return 0;
    }
    pBox->Show();
    pBox->FocusFirst();
    return pBox->GetId();
}

int CDlgMessageBox::Draw(IWndApplication* pApplication)
{
    // The base draw comes first, and its result is answered whatever the text drawing does.
    const int nResult = CDlgSkinWood::Draw(pApplication);
    CSkinPainter painter(this, pApplication);
    if (!painter.IsValid() || !painter.GetFont()) return nResult;
    painter.BlendAlpha();
    painter.BlendCarved();
    CRenderDevice* pDevice = painter.GetDevice();
    pDevice->SetTexture(0, pApplication->GetMenuFontTexture());
    const int nSize = painter.GetFont()->GetTextureSize();
    const CWndRect& box = GetBaseRect();
    // The text starts kTextInset and kTextTop inside the box in base units, scaled to the screen.
    m_textBlock.DrawLines(pApplication, (box.left + kTextInset) * painter.ScaleX(),
                          (box.top + kTextTop) * painter.ScaleY(), 0.0f, nSize, nSize, CSkinPainter::kDepth,
                          kTextColour, kTextSize * painter.ScaleX(), kTextSize * painter.ScaleY());
    painter.Unbind();
    painter.BlendOff();
    return nResult;
}

void CDlgMessageBox::Close(int nPressed)
{
    // Everything the report needs is taken before the box leaves the tree.
    CWnd* pParent = GetParent();
    const int nId = GetId();
    Hide();
    // The parent is notified only after the removal, so a handler that opens a new box finds this
    // one already gone.
    if (pParent) pParent->RemoveChild(pParent->GetChildren().Find(this));
    if (pParent) pParent->OnNotify(nId, static_cast<int>(static_cast<unsigned int>(nPressed) | kAnswerBit));
    // The answer may have opened the next box, which holds the focus then.
    if (pParent && !GetFocusWindow() && pParent->IsShown()) {
        pParent->FocusFirst();
        if (!GetFocusWindow()) SetFocusWindow(pParent);
    }
    // Deleted now, or once the dispatch that pressed the button has returned.
    Destroy();
}

int CDlgMessageBox::GetCancelButton() const
{
    // Escape picks Cancel, else No, else OK; a box with only Yes answers 0.
    for (int nButton : {kCancel, kNo, kOk}) {
        if (GetChild(nButton)) return nButton;
    }
    return 0;
}

int CDlgMessageBox::GetDefaultButton() const
{
    for (const SBoxButton& button : kButtons) {
        if (GetChild(button.nFlag)) return button.nFlag;
    }
    return 0;
}

int CDlgMessageBox::OnEscape()
{
    const int nButton = GetCancelButton();
    // Answers 0 (not handled) when no such button exists or the box is hidden.
    if (!nButton || !IsShown()) return 0;
    Answer(nButton);
    return 1;
}

void CDlgMessageBox::OnKey(const CInputEvent& event)
{
    if (!skinkeys::IsKeyDown(event, skinkeys::kReturn)) return;
    if (const int nButton = GetDefaultButton()) Answer(nButton);
}

void CDlgMessageBox::OnNotify(int nId, int nCode)
{
    (void)nCode;
    if (!GetOwner()) return;
    // Only the four button ids close the box; any other id is ignored.
    if (nId == kYes || nId == kNo || nId == kOk || nId == kCancel) Close(nId);
}

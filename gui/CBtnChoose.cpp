/*
 * A button that steps through a list of text choices and shows the current one centred. OnCreate
 * adds two arrow children whose notifications step back or forward. Clicking the button steps
 * forward and wraps to the first choice. Left and right keys step without wrapping. Every step
 * notifies the parent with kNotifyStepped, even when the index did not change.
 */
#include "gui/CBtnChoose.h"

#include "core/CObject.h"
#include "gui/CBtnChooseScroll.h"
#include "gui/CSkinPainter.h"
#include "gui/SkinKeys.h"

IMPLEMENT_CLASS(CBtnChoose, CButton)

const char* const CBtnChoose::kTextureNames[2] = {"TEXTURE_GUI_CONTROL_BORDER",
                                                  "TEXTURE_GUI_CONTROL_BORDER_MIDDLE_H"};

CBtnChoose::CBtnChoose() : m_textures(kTextureNames, 2, 1) {}

CBtnChoose::~CBtnChoose() = default;

// --- Choices ---------------------------------------------------------------------

void CBtnChoose::AddChoice(const char* pszText, int nData, int nId)
{
    CBtnChoice choice;
    // A null text is stored as empty.
    choice.m_text = pszText ? pszText : "";
    choice.m_nData = nData;
    choice.m_nId = nId;
    m_choices.push_back(choice);
}

const CBtnChoice* CBtnChoose::GetCurrent() const
{
    // Null while no choice is selected (negative index).
    return m_nCurrent >= 0 ? &m_choices[static_cast<size_t>(m_nCurrent)] : nullptr;
}

void CBtnChoose::Select(int nIndex)
{
    // Out-of-range indices are ignored, keeping the current choice.
    if (nIndex >= 0 && nIndex < GetChoiceCount()) m_nCurrent = nIndex;
}

int CBtnChoose::Next()
{
    // Answers 0 at the last choice or with none selected.
    if (m_nCurrent < 0 || m_nCurrent + 1 >= GetChoiceCount()) return 0;
    ++m_nCurrent;
    return 1;
}

int CBtnChoose::Prev()
{
    if (m_nCurrent <= 0) return 0;
    --m_nCurrent;
    return 1;
}

void CBtnChoose::First()
{
    Select(0);
}

void CBtnChoose::SelectByText(const char* pszText)
{
    // The first matching choice wins; a null text or no match leaves the selection unchanged.
    for (int i = 0; pszText && i < GetChoiceCount(); ++i)
        if (m_choices[static_cast<size_t>(i)].m_text == pszText) return Select(i);
}

void CBtnChoose::SelectByData(int nData)
{
    for (int i = 0; i < GetChoiceCount(); ++i)
        if (m_choices[static_cast<size_t>(i)].m_nData == nData) return Select(i);
}

void CBtnChoose::SelectById(int nId)
{
    for (int i = 0; i < GetChoiceCount(); ++i)
        if (m_choices[static_cast<size_t>(i)].m_nId == nId) return Select(i);
}

// --- Window operations -------------------------------------------------------------

void CBtnChoose::AddArrow(int nId, const char* pszName, float fLeft, float fRight)
{
    // Created by class name; an object that is not a CWnd is deleted, and no arrow is added.
    CClass* pClass = CClass::FindClass("CBtnChooseScroll");
    CObject* pObject = pClass ? pClass->CreateObject() : nullptr;
    CWnd* pArrow = dynamic_cast<CWnd*>(pObject);
    if (!pArrow) {
        delete pObject;
        return;
    }
    const CWndRect& screen = GetScreenRect();
    pArrow->SetOwner(GetOwner());
    pArrow->SetName(pszName);
    // The arrow spans the button's full height between fLeft and fRight.
    pArrow->SetScreenRect(static_cast<int>(fLeft), static_cast<int>(screen.top), static_cast<int>(fRight),
                          static_cast<int>(screen.bottom));
    pArrow->SetBaseRect(fLeft, screen.top, fRight, screen.bottom);
    AddChild(pArrow, nId);
}

void CBtnChoose::OnCreate()
{
    const CWndRect& screen = GetScreenRect();
    // "-" on the left edge steps back and "+" on the right steps forward, each kArrowWidth wide.
    AddArrow(kIdPrevious, "-", screen.left, screen.left + kArrowWidth);
    AddArrow(kIdNext, "+", screen.right - kArrowWidth, screen.right);
}

int CBtnChoose::Draw(IWndApplication* pApplication)
{
    CSkinPainter p(this, pApplication);
    if (!p.IsValid() || !p.GetFont()) return 0;
    m_textures.Resolve(pApplication);
    p.Field();
    p.Rim(m_textures.Get(1), m_textures.Get(0));
    if (const CBtnChoice* pChoice = GetCurrent()) {
        const char* pszText = pChoice->m_text.GetText();
        // Centres the text: with width 200 and text 80 wide, x = left + 60.
        const float x = p.L() + (p.W() - p.TextWidth(pszText, kTextSize)) * 0.5f;
        p.Text(pszText, x, p.T() + 1, kTextSize, kTextSize, CSkinPainter::kTextColour);
    }
    if (HasFocus()) p.Glow(m_textures.GetGlow(), p.H() + 32);
    p.BlendOff();
    p.Unbind();
    return CWnd::Draw(pApplication);
}

void CBtnChoose::OnMouse(const CInputEvent& event)
{
    CButton::OnMouse(event);
    if (skinkeys::IsMove(event) && !HasFocus() && skinkeys::IsCursorInside(this)) SetFocusWindow(this);
    if (skinkeys::IsPress(event)) {
        // Wraps from the last choice, or from no selection, to the first.
        if (!Next()) First();
        NotifyParent(kNotifyStepped);
    }
}

void CBtnChoose::OnKey(const CInputEvent& event)
{
    if (skinkeys::IsKeyDown(event, skinkeys::kLeft)) {
        Prev();
        // The parent is notified even when Prev did not move.
        NotifyParent(kNotifyStepped);
    } else if (skinkeys::IsKeyDown(event, skinkeys::kRight)) {
        Next();
        NotifyParent(kNotifyStepped);
    } else if (skinkeys::IsKeyDown(event, skinkeys::kTab) && GetParent()) {
        GetParent()->FocusNext();
    }
}

void CBtnChoose::OnNotify(int nId, int nCode)
{
    (void)nCode;
    // The ids are those given to the arrow children in OnCreate.
    if (nId == kIdPrevious) {
        Prev();
        NotifyParent(kNotifyStepped);
    } else if (nId == kIdNext) {
        Next();
        NotifyParent(kNotifyStepped);
    }
}

/*
 * Copies the field's text into the caller's string on each key-down before the wood field handles
 * that key, and takes the focus when the pointer moves over the field.
 */
#include "gui/CEditInput.h"

#include "gui/SkinKeys.h"
#include "platform/CInputEvent.h"

CEditInput::CEditInput(CStr* pTarget) : m_pTarget(pTarget)
{
    SetMaxLength(kMaxLength);
}

CEditInput::~CEditInput() = default;

void CEditInput::OnKey(const CInputEvent& event)
{
    if (event.m_nType == kInputKeyDown && m_pTarget) *m_pTarget = GetText();
    // The wood field's handling: Tab and Shift+Tab step the box's focus.
    CEditSkinWood::OnKey(event);
}

void CEditInput::OnMouse(const CInputEvent& event)
{
    CEdit::OnMouse(event);
    // Runs after the edit's own mouse handling; only a pointer move asks for the focus, and a
    // field that already has it is not set again.
    if (skinkeys::IsMove(event) && !HasFocus() && skinkeys::IsCursorInside(this)) SetFocusWindow(this);
}

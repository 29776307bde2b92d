#include "gui/CButton.h"

#include "gui/SkinKeys.h"
#include "platform/CInputEvent.h"

IMPLEMENT_CLASS(CButton, CWnd)

CButton::CButton() { AddFlags(kFlagTabStop); }

CButton::~CButton() = default;

// The press itself does nothing: the common mouse step already raised the
// button and gave it the focus.
void CButton::OnMouse(const CInputEvent& event)
{
    if (event.m_nType == kInputButtonUp && event.m_nParam == skinkeys::kMouseLeft) NotifyParent(kNotifyReleased);
}

void CButton::OnKey(const CInputEvent& event)
{
    if (event.m_nType == kInputKeyDown && event.m_nParam == skinkeys::kReturn) NotifyParent(kNotifyReturn);
}

#include "gui/CButton.h"

#include "platform/CInputEvent.h"

IMPLEMENT_CLASS(CButton, CWnd)

namespace {
const int kScanReturn = 28;
const int kButtonLeft = 0;
} // namespace

CButton::CButton() { AddFlags(kFlagTabStop); }

CButton::~CButton() = default;

// The press itself does nothing: the common mouse step already raised the
// button and gave it the focus.
void CButton::OnMouse(const CInputEvent& event)
{
    if (event.m_nType == kInputButtonUp && event.m_nParam == kButtonLeft) NotifyParent(kNotifyReleased);
}

void CButton::OnKey(const CInputEvent& event)
{
    if (event.m_nType == kInputKeyDown && event.m_nParam == kScanReturn) NotifyParent(kNotifyReturn);
}

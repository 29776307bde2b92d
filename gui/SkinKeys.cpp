/*
 * Classifies input events by type and parameter, and reads the owner's input device for the cursor
 * position, the left button and the Shift keys. Each device test answers 0 when the window has no
 * owner or the owner has no input device.
 */
#include "gui/SkinKeys.h"

#include "gui/CWnd.h"
#include "gui/IWndApplication.h"
#include "platform/CInputDevice.h"
#include "platform/CInputEvent.h"

namespace skinkeys {

int IsKeyDown(const CInputEvent& event, int nScanCode)
{
    return event.m_nType == kInputKeyDown && event.m_nParam == nScanCode;
}

int IsMove(const CInputEvent& event)
{
    return event.m_nType == kInputMoveX || event.m_nType == kInputMoveY;
}

int IsPress(const CInputEvent& event)
{
    return event.m_nType == kInputButtonDown && event.m_nParam == kMouseLeft;
}

int IsRelease(const CInputEvent& event)
{
    return event.m_nType == kInputButtonUp && event.m_nParam == kMouseLeft;
}

int IsCursorInside(CWnd* pWindow)
{
    // The device's mouse position goes unchanged to the window's own HitTest, so the window
    // decides what counts as inside.
    CInputDevice* pInput = pWindow->GetOwner() ? pWindow->GetOwner()->GetInputDevice() : nullptr;
    if (!pInput) return 0;
    int nX = 0, nY = 0;
    pInput->GetMousePos(&nX, &nY);
    return pWindow->HitTest(nX, nY) == CWnd::kHitInside;
}

int IsLeftButtonHeld(const CWnd* pWindow)
{
    CInputDevice* pInput = pWindow->GetOwner() ? pWindow->GetOwner()->GetInputDevice() : nullptr;
    return pInput && pInput->GetMouseButton(kMouseLeft) != 0;
}

int IsShiftHeld(const CWnd* pWindow)
{
    CInputDevice* pInput = pWindow->GetOwner() ? pWindow->GetOwner()->GetInputDevice() : nullptr;
    // Left and right Shift count alike.
    return pInput && (pInput->GetKeyState(kLeftShift) != 0 || pInput->GetKeyState(kRightShift) != 0);
}

} // namespace skinkeys

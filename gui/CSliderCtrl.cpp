/*
 * Keeps an integer value between a minimum and a maximum and places a thumb for it in screen
 * pixels. Move and OnScale place the thumb again after the rectangle or the thumb size changes.
 * The mouse handler drags through DragTo while the left button is held and the control has
 * capture. The key handler steps the value by one.
 */
#include "gui/CSliderCtrl.h"

#include "gui/IWndApplication.h"
#include "gui/SkinKeys.h"
#include "platform/CInputDevice.h"
#include "platform/CInputEvent.h"

IMPLEMENT_CLASS(CSliderCtrl, CWnd)

CSliderCtrl::CSliderCtrl() { AddFlags(kFlagTabStop); }

CSliderCtrl::~CSliderCtrl() = default;

void CSliderCtrl::Move(float fDx, float fDy)
{
    CWnd::Move(fDx, fDy);
    // The thumb is stored in screen pixels, so it must follow the moved rectangle.
    PlaceThumbAtValue();
}

void CSliderCtrl::OnScale(float fScaleX, float fScaleY)
{
    // Example: a base width of 16 at an x scale of 1.5 gives a 24-pixel thumb.
    m_nThumbWidth = static_cast<int>(static_cast<float>(m_nThumbBaseWidth) * fScaleX);
    m_nThumbHeight = static_cast<int>(static_cast<float>(m_nThumbBaseHeight) * fScaleY);
    PlaceThumbAtValue();
}

void CSliderCtrl::PlaceThumb(float fOffset)
{
    const int nRange = m_nMax - m_nMin;
    // A range of 0 would divide by zero, so the thumb is left where it was.
    if (nRange == 0) return;
    const CWndRect& rect = GetScreenRect();
    const float fTrack = rect.right - rect.left - static_cast<float>(m_nThumbWidth);
    // Example: rect.left 100, width 216, thumb 16, range 100 and offset 25 give a track of 200 and
    // a left edge of 100 + 0.25 × 200 = 150, with the right edge at 166.
    const float fLeft = rect.left + fOffset / static_cast<float>(nRange) * fTrack;
    m_thumb.nLeft = static_cast<int>(fLeft);
    m_thumb.nRight = static_cast<int>(fLeft + static_cast<float>(m_nThumbWidth));
    m_thumb.nTop = static_cast<int>(rect.top);
    m_thumb.nBottom = static_cast<int>(rect.bottom);
}

// The thumb's centre follows the cursor between the track's ends; the value
// is the nearest whole step.
void CSliderCtrl::DragTo()
{
    CInputDevice* pInput = GetOwner() ? GetOwner()->GetInputDevice() : nullptr;
    if (!pInput) return;
    const CWndRect& rect = GetScreenRect();
    const int nHalf = m_nThumbWidth / 2;
    const float fTrack = rect.right - rect.left - static_cast<float>(m_nThumbWidth);
    const float fLow = rect.left + static_cast<float>(nHalf);
    const float fHigh = rect.right - static_cast<float>(nHalf);
    const int nRange = m_nMax - m_nMin;
    if (fTrack == 0.0f || nRange == 0) return;
    int nX = 0, nY = 0;
    pInput->GetMousePos(&nX, &nY);
    const float fX = static_cast<float>(nX);
    // A cursor beyond the centre's travel leaves the value and thumb unchanged.
    if (fX < fLow || fX > fHigh) return;
    // Adding 0.5 before truncation rounds to the nearest step. Example: rect.left 100, width 216,
    // thumb 16 give fLow 108 and a track of 200. A cursor at 208 with a range of 100 gives 100 /
    // 200 × 100 + 0.5 = 50.5, so the value becomes 50.
    const float fT = (fX - fLow) / fTrack * static_cast<float>(nRange) + 0.5f;
    const float fValue = static_cast<float>(m_nMin) + fT;
    if (static_cast<float>(m_nValue) != fValue) {
        m_nValue = static_cast<int>(fValue);
        NotifyParent(kNotifyChanged);
    }
    PlaceThumb(fT);
}

void CSliderCtrl::OnMouse(const CInputEvent& event)
{
    const bool bLeft = event.m_nParam == skinkeys::kMouseLeft;
    if (event.m_nType == kInputButtonDown && bLeft) {
        DragTo();
        // The move branch checks this capture before it drags.
        SetCapture(this);
    } else if (event.m_nType == kInputButtonUp && bLeft) {
        ReleaseCapture();
    } else if (event.m_nType == kInputMoveX) {
        CInputDevice* pInput = GetOwner() ? GetOwner()->GetInputDevice() : nullptr;
        // A move drags only while the left button is down and this control holds the capture; any
        // other move is ignored.
        if (!pInput || !pInput->GetMouseButton(skinkeys::kMouseLeft) || GetCaptureWindow() != this) return;
        DragTo();
        NotifyParent(kNotifyChanged);
    }
}

void CSliderCtrl::OnKey(const CInputEvent& event)
{
    if (event.m_nType != kInputKeyDown) return;
    if (event.m_nParam == skinkeys::kLeft) {
        if (m_nValue > m_nMin) {
            --m_nValue;
            NotifyParent(kNotifyChanged);
        }
        // The thumb is placed again even when the value is already at a bound and did not change.
        PlaceThumbAtValue();
    } else if (event.m_nParam == skinkeys::kRight) {
        if (m_nValue < m_nMax) {
            ++m_nValue;
            NotifyParent(kNotifyChanged);
        }
        PlaceThumbAtValue();
    }
}

/*
 * Applies one frame's button states to the held flags and the callbacks. Run must come before
 * EndFrame in each frame, because Run reads the held flags as the previous frame left them to tell
 * a drag from a press.
 */
#include "game/CMouseButtons.h"

int CMouseButtons::Run(const int abDown[kButtonCount], IActions* pActions)
{
    int bInput = 0;
    for (int nButton = kLeft; nButton <= kRight; ++nButton) {
        if (!abDown[nButton]) continue;
        bInput = 1;
        // A skipped press still marks the button held, so in the next frame it drags instead of
        // pressing.
        const int nOther = nButton == kLeft ? kRight : kLeft;
        if (m_abHeld[nButton])
            pActions->OnDrag(nButton);
        else if (!abDown[nOther])
            pActions->OnPress(nButton);
        m_abHeld[nButton] = 1;
    }
    if (!abDown[kLeft] && !abDown[kRight]) {
        if (!m_bSuppressRelease) pActions->OnRelease(m_abHeld[kLeft], m_abHeld[kRight]);
        m_bSuppressRelease = 0;
    }
    // The middle button is never cleared by Run; only EndFrame, SetHeld or Reset clear it.
    if (abDown[kMiddle]) m_abHeld[kMiddle] = 1;
    return bInput;
}

void CMouseButtons::EndFrame(const int abDown[kButtonCount])
{
    for (int i = 0; i < kButtonCount; ++i) {
        if (!abDown[i]) m_abHeld[i] = 0;
    }
}

int CMouseButtons::IsHeld(int nButton) const
{
    return nButton >= 0 && nButton < kButtonCount ? m_abHeld[nButton] : 0;
}

void CMouseButtons::SetHeld(int nButton, int bHeld)
{
    if (nButton >= 0 && nButton < kButtonCount) m_abHeld[nButton] = bHeld ? 1 : 0;
}

void CMouseButtons::Reset()
{
    for (int& bHeld : m_abHeld) bHeld = 0;
    m_bSuppressRelease = 0;
}

/*
 * Holds the single scan code that CShortcutKeys asks before each once-per-press shortcut.
 */
#include "game/CShortcutLatch.h"

int CShortcutLatch::Acts(int nScanCode, int bDown)
{
    if (!bDown || nScanCode == m_nLastKey) return 0;
    m_nLastKey = nScanCode;
    return 1;
}

void CShortcutLatch::EndFrame(int bLastKeyDown)
{
    if (!bLastKeyDown) m_nLastKey = 0;
}

#pragma once
// The guard that makes a keyboard shortcut act once per press. It keeps the
// scan code of the shortcut that acted last: a shortcut whose key is down acts
// only when its code differs from that one, and acting makes it the last.
// At the end of each frame the last code is forgotten once its key is up.
//
// So holding one key acts once; holding two shortcut keys together makes
// both act in every frame (each replaces the other's guard). Shortcuts that
// repeat while held (Escape) simply do not ask the latch.
class CShortcutLatch {
public:
    // 1 when the shortcut acts now: its key is down and it is not the last
    // one that acted (which it then becomes).
    int Acts(int nScanCode, int bDown);
    // The end of a frame: bLastKeyDown tells whether the last key is still down.
    void EndFrame(int bLastKeyDown);
    // The scan code of the shortcut that acted last, 0 when none.
    int GetLastKey() const { return m_nLastKey; }
    void Reset() { m_nLastKey = 0; }

private:
    int m_nLastKey = 0;
};

#pragma once
// One input event as the input device queues it each frame and the window
// tree consumes it. A value type: events are copied freely.
//
// Types and what the parameter holds:
//   0 key down, 1 key up            DirectInput scan code (1 Escape, 28 Return,
//                                   200/208/203/205 arrows, 211 Delete, ...)
//   2 character                     the character's code page 1252 code (low byte)
//   3 IME composition / candidates  0; m_text = composition, m_nCursor = cursor,
//                                   m_pCandidates set after a candidate update
//   4 IME result                    0; m_text = result text (may be empty)
//   5 button down, 6 button up,
//   7 double click                  button: 0 left, 1 right, 2 middle, 3 fourth
//   8, 9 movement in x, y           signed relative distance in pixels
//   10 wheel                        signed distance, 120 per notch (away from
//                                   the user is positive)
#include "core/CStr.h"

class CImeCandidateList;

enum EInputEventType {
    kInputKeyDown = 0,
    kInputKeyUp = 1,
    kInputChar = 2,
    kInputImeComposition = 3,
    kInputImeResult = 4,
    kInputButtonDown = 5,
    kInputButtonUp = 6,
    kInputDoubleClick = 7,
    kInputMoveX = 8,
    kInputMoveY = 9,
    kInputWheel = 10,
};

class CInputEvent {
public:
    CInputEvent() = default;
    CInputEvent(int nType, int nParam) : m_nType(nType), m_nParam(nParam) {}

    int m_nType = kInputKeyDown;
    int m_nParam = 0;
    // Composition text (type 3) or result text (type 4), code page 1252.
    CStr m_text;
    // The device's candidate list for a type 3 event after a candidate
    // update; null otherwise. Owned by the device.
    CImeCandidateList* m_pCandidates = nullptr;
    // Cursor within the composition (types 3 and 4), in characters.
    int m_nCursor = 0;
};

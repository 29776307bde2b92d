#pragma once
// Translation between SDL's scancodes and the DirectInput scan codes that the
// engine uses for keys everywhere (1 Escape, 28 Return, 200 Up, ...).
//
// Both sides name key positions, not labels: the key labelled Z on a German
// keyboard (where US keyboards have Y) is 21, as DirectInput reports it. Extended keys
// carry 0x80: keypad Enter 156, right Ctrl 157, AltGr 184, Pause 197,
// Home 199, Up 200, Page Up 201, Left 203, Right 205, End 207, Down 208,
// Page Down 209, Insert 210, Delete 211.

// The DirectInput scan code for an SDL scancode; 0 for a key the engine
// does not know (also for values outside SDL's range).
int ScanCodeToDirectInput(int nSdlScancode);

// The SDL scancode for a DirectInput scan code; 0 (SDL's "unknown") when no
// SDL key maps to it. Where several SDL keys share a code, the first of the
// table (the main one) is answered.
int DirectInputToScanCode(int nDirectInputCode);

// The table itself: pairs of SDL scancode and DirectInput scan code.
struct SScanCodePair {
    int m_nSdl;
    int m_nDirectInput;
};
const SScanCodePair* GetScanCodeTable(int* pCount);

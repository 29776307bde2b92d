// The SDL scancode to DirectInput scan code table.
#include "platform/ScanCodeTable.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <set>

// The keys here that take codes above 128 are the arrows, the navigation block, right Ctrl and
// Alt, keypad Enter and divide, Print Screen, Pause and the GUI and application keys.
TEST(ScanCodeTable, EveryKeyTheGameUses)
{
    struct SCase {
        SDL_Scancode m_nSdl;
        int m_nExpected;
    };
    const SCase aCases[] = {
        {SDL_SCANCODE_ESCAPE, 1},
        {SDL_SCANCODE_1, 2},
        {SDL_SCANCODE_0, 11},
        {SDL_SCANCODE_MINUS, 12},
        {SDL_SCANCODE_EQUALS, 13},
        {SDL_SCANCODE_BACKSPACE, 14},
        {SDL_SCANCODE_TAB, 15},
        {SDL_SCANCODE_T, 20},
        {SDL_SCANCODE_Y, 21},
        {SDL_SCANCODE_U, 22},
        {SDL_SCANCODE_O, 24},
        {SDL_SCANCODE_P, 25},
        {SDL_SCANCODE_RETURN, 28},
        {SDL_SCANCODE_LCTRL, 29},
        {SDL_SCANCODE_A, 30},
        {SDL_SCANCODE_S, 31},
        {SDL_SCANCODE_G, 34},
        {SDL_SCANCODE_Z, 44},
        {SDL_SCANCODE_X, 45},
        {SDL_SCANCODE_V, 47},
        {SDL_SCANCODE_B, 48},
        {SDL_SCANCODE_LSHIFT, 42},
        {SDL_SCANCODE_RSHIFT, 54},
        {SDL_SCANCODE_LALT, 56},
        {SDL_SCANCODE_SPACE, 57},
        {SDL_SCANCODE_F1, 59},
        {SDL_SCANCODE_F12, 88},
        {SDL_SCANCODE_KP_ENTER, 156},
        {SDL_SCANCODE_RCTRL, 157},
        {SDL_SCANCODE_RALT, 184},
        {SDL_SCANCODE_PAUSE, 197},
        {SDL_SCANCODE_HOME, 199},
        {SDL_SCANCODE_UP, 200},
        {SDL_SCANCODE_PAGEUP, 201},
        {SDL_SCANCODE_LEFT, 203},
        {SDL_SCANCODE_RIGHT, 205},
        {SDL_SCANCODE_END, 207},
        {SDL_SCANCODE_DOWN, 208},
        {SDL_SCANCODE_PAGEDOWN, 209},
        {SDL_SCANCODE_INSERT, 210},
        {SDL_SCANCODE_DELETE, 211},
        {SDL_SCANCODE_KP_DIVIDE, 181},
        {SDL_SCANCODE_KP_0, 82},
        {SDL_SCANCODE_KP_PERIOD, 83},
        {SDL_SCANCODE_NONUSBACKSLASH, 86},
        {SDL_SCANCODE_NONUSHASH, 43},
        {SDL_SCANCODE_GRAVE, 41},
        {SDL_SCANCODE_PRINTSCREEN, 183},
        {SDL_SCANCODE_LGUI, 219},
        {SDL_SCANCODE_APPLICATION, 221},
    };
    for (const SCase& testCase : aCases) {
        EXPECT_EQ(ScanCodeToDirectInput(testCase.m_nSdl), testCase.m_nExpected)
            << SDL_GetScancodeName(testCase.m_nSdl);
    }
}

TEST(ScanCodeTable, EveryLetterAndDigitIsMappedOnce)
{
    std::set<int> codes;
    // SDL numbers its letters and digits in one run from A to 0. Because the set ends with one
    // entry per scancode, no two of them share a code.
    for (int nSdl = SDL_SCANCODE_A; nSdl <= SDL_SCANCODE_0; ++nSdl) {
        int nCode = ScanCodeToDirectInput(nSdl);
        EXPECT_GT(nCode, 0) << SDL_GetScancodeName(static_cast<SDL_Scancode>(nSdl));
        codes.insert(nCode);
    }
    EXPECT_EQ(codes.size(), static_cast<size_t>(SDL_SCANCODE_0 - SDL_SCANCODE_A + 1));
    // Every scancode from F1 to the keypad's period must map, but here they may share codes.
    for (int nSdl = SDL_SCANCODE_F1; nSdl <= SDL_SCANCODE_KP_PERIOD; ++nSdl) {
        EXPECT_GT(ScanCodeToDirectInput(nSdl), 0) << SDL_GetScancodeName(static_cast<SDL_Scancode>(nSdl));
    }
}

TEST(ScanCodeTable, TableIsConsistent)
{
    int nCount = 0;
    const SScanCodePair* pTable = GetScanCodeTable(&nCount);
    // The table has more than 100 entries.
    ASSERT_GT(nCount, 100);
    std::set<int> sdlKeys;
    for (int i = 0; i < nCount; ++i) {
        // insert returns false in second place for a key already seen, which flags the same SDL
        // key listed twice.
        EXPECT_TRUE(sdlKeys.insert(pTable[i].m_nSdl).second) << "SDL key twice: " << pTable[i].m_nSdl;
        EXPECT_GT(pTable[i].m_nDirectInput, 0);
        EXPECT_LT(pTable[i].m_nDirectInput, 256);
        EXPECT_EQ(ScanCodeToDirectInput(pTable[i].m_nSdl), pTable[i].m_nDirectInput);
        // Back and forth lands on a key with the same code.
        int nBack = DirectInputToScanCode(pTable[i].m_nDirectInput);
        // Several SDL keys can share a code; both NONUSHASH and BACKSLASH give 43. The reverse
        // lookup returns one of them, so only the code is compared.
        EXPECT_EQ(ScanCodeToDirectInput(nBack), pTable[i].m_nDirectInput);
    }
    EXPECT_EQ(DirectInputToScanCode(197), SDL_SCANCODE_PAUSE);
    EXPECT_EQ(DirectInputToScanCode(43), SDL_SCANCODE_BACKSLASH);
}

TEST(ScanCodeTable, UnknownAndOutOfRangeGiveZero)
{
    // MODE is a valid scancode with no entry. -1, SDL_NUM_SCANCODES and 100000 lie outside the
    // scancode range.
    const int aSdl[] = {SDL_SCANCODE_UNKNOWN, -1, SDL_NUM_SCANCODES, 100000, SDL_SCANCODE_MODE};
    for (int nSdl : aSdl) EXPECT_EQ(ScanCodeToDirectInput(nSdl), 0) << nSdl;
    // 0x54 and 0xFF are inside 1 to 255 but are not in the table.
    const int aCodes[] = {0, -3, 256, 0x54, 0xFF};
    for (int nCode : aCodes) EXPECT_EQ(DirectInputToScanCode(nCode), 0) << nCode;
}

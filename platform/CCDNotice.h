#pragma once
// Completion notices of the CD audio player. A play asked "notify" posts one
// notice to the notify window when it comes to an end: an SDL user event in
// the game's event queue, of the type GetEventType answers, with
// user.windowID the window's id and user.code the result (kSuccessful: the
// played tracks ended; kFailure: the disc could not be read on). A stop, a
// pause or a new play posts none. The application sees the notice in its
// viewport listener and decides what follows.
//
// The window handle is the one the viewport hands out (an SDL_Window).
#include <cstdint>

class CCDNotice {
public:
    enum {
        kSuccessful = 1,
        kFailure = 8,
    };

    // The SDL event type of the notices, registered at the first call; 0
    // when SDL has no event type left.
    static uint32_t GetEventType();
    // Queues a notice for hWindow. 1 when queued; 0 without a window, an
    // event type or SDL's event queue.
    static int Post(void* hWindow, int nCode);
};

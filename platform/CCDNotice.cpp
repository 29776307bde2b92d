/*
 * Posts the CD player's completion notices as SDL user events of one type registered on first use.
 */
#include "platform/CCDNotice.h"

#include <SDL.h>

uint32_t CCDNotice::GetEventType()
{
    static const uint32_t s_nType = SDL_RegisterEvents(1);
    // SDL answers (Uint32)-1 when no type is left; that becomes 0, which Post treats as no type.
    return s_nType == static_cast<uint32_t>(-1) ? 0 : s_nType;
}

int CCDNotice::Post(void* hWindow, int nCode)
{
    uint32_t nType = GetEventType();
    if (!hWindow || nType == 0) return 0;
    SDL_Event event;
    SDL_zero(event);
    event.type = nType;
    event.user.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(hWindow));
    event.user.code = nCode;
    return SDL_PushEvent(&event) == 1 ? 1 : 0;
}

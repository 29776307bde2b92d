#pragma once
// Hears the CD player's completion notices among the window's events (the
// notice is an event of the SDL viewport's pump, see CCDNotice) and hands
// each one's result code to the application. Registered with the SDL
// viewport only; a headless game has no CD notices.
#include <functional>

#include "platform/CViewportSDL.h"

class CCDNoticeListener : public CViewportSDL::CListener {
public:
    typedef std::function<void(int nCode)> Handler;

    explicit CCDNoticeListener(Handler handler) : m_handler(std::move(handler)) {}
    // Leaves the viewport it listens to.
    ~CCDNoticeListener() override;
    CCDNoticeListener(const CCDNoticeListener&) = delete;
    CCDNoticeListener& operator=(const CCDNoticeListener&) = delete;

    // Listens to the viewport when it is an SDL one (any other is ignored);
    // a listener hears one viewport at a time.
    void Attach(CViewport* pViewport);
    void Detach();
    int IsAttached() const { return m_pViewport != nullptr; }

    void OnSDLEvent(const SDL_Event& event) override;
    void OnViewportGone() override { m_pViewport = nullptr; }

private:
    Handler m_handler;
    CViewportSDL* m_pViewport = nullptr;
};

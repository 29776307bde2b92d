/*
 * Passes CD notices from the SDL viewport to the handler, but only those for this listener's own
 * window. Attach and Detach keep the listener registered with one viewport at most.
 */
#include "game/CCDNoticeListener.h"

#include "platform/CCDNotice.h"

CCDNoticeListener::~CCDNoticeListener() { Detach(); }

void CCDNoticeListener::Attach(CViewport* pViewport)
{
    // Leaving the previous viewport first means a second Attach never leaves the listener
    // registered twice.
    Detach();
    m_pViewport = dynamic_cast<CViewportSDL*>(pViewport);
    if (m_pViewport) m_pViewport->AddListener(this);
}

void CCDNoticeListener::Detach()
{
    if (m_pViewport) m_pViewport->RemoveListener(this);
    m_pViewport = nullptr;
}

void CCDNoticeListener::OnSDLEvent(const SDL_Event& event)
{
    const uint32_t nType = CCDNotice::GetEventType();
    if (nType == 0 || event.type != nType || !m_pViewport) return;
    if (event.user.windowID != m_pViewport->GetWindowID()) return;
    if (m_handler) m_handler(event.user.code);
}

#include "platform/CInputDeviceSDL.h"

#include "core/CLogFile.h"
#include "platform/TextCodePage1252.h"
#include "platform/ScanCodeTable.h"

#include <string>

IMPLEMENT_CLASS(CInputDeviceSDL, CInputDevice)

namespace {
constexpr int kWheelUnit = 120;
} // namespace

CInputDeviceSDL::~CInputDeviceSDL() { Shutdown(); }

void CInputDeviceSDL::Fail(const char* pszMessage)
{
    CLogFile* pLog = GetLog();
    if (pLog && pszMessage) pLog->Printf("SDL input device: %s", pszMessage);
    Shutdown();
}

int CInputDeviceSDL::Init(void* /*hInstance*/, CViewport* pViewport, CLogFile* pLog, int /*bExclusive*/)
{
    Shutdown();
    // The system's swapped-buttons setting is already applied by the window
    // system before SDL reports a button; swapping again would undo it.
    SetButtonsSwapped(0);
    CViewportSDL* pSdlViewport = dynamic_cast<CViewportSDL*>(pViewport);
    Attach(pViewport, pLog, 1, 1);
    if (!pSdlViewport) {
        Fail("the viewport is no SDL window");
        return 0;
    }
    m_pSdlViewport = pSdlViewport;
    m_pSdlViewport->AddListener(this);
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StartTextInput();
    return 1;
}

int CInputDeviceSDL::Shutdown()
{
    if (m_pSdlViewport) m_pSdlViewport->RemoveListener(this);
    m_pSdlViewport = nullptr;
    Detach();
    return 0;
}

void CInputDeviceSDL::OnViewportGone()
{
    m_pSdlViewport = nullptr;
    Detach();
}

int CInputDeviceSDL::IsOurWindow(uint32_t nWindowID) const
{
    // Events without a window (0) come from devices that no window has
    // focused, as on a display without a window manager: they count as ours.
    return nWindowID == 0 || !m_pSdlViewport || nWindowID == m_pSdlViewport->GetWindowID();
}

void CInputDeviceSDL::OnSDLEvent(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (IsOurWindow(event.key.windowID)) OnKey(event.key);
        break;
    case SDL_TEXTINPUT:
        if (IsOurWindow(event.text.windowID)) OnTextInput(event.text);
        break;
    case SDL_TEXTEDITING:
        if (IsOurWindow(event.edit.windowID)) OnTextEditing(event.edit);
        break;
    case SDL_MOUSEMOTION:
        if (!IsOurWindow(event.motion.windowID) || event.motion.which == SDL_TOUCH_MOUSEID) break;
        FeedCursor(event.motion.x, event.motion.y);
        FeedMouseMotion(event.motion.xrel, event.motion.yrel);
        break;
    case SDL_MOUSEWHEEL: {
        if (!IsOurWindow(event.wheel.windowID) || event.wheel.which == SDL_TOUCH_MOUSEID) break;
        int nNotches = event.wheel.y;
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) nNotches = -nNotches;
        FeedMouseWheel(nNotches * kWheelUnit);
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (IsOurWindow(event.button.windowID) && event.button.which != SDL_TOUCH_MOUSEID)
            OnMouseButton(event.button);
        break;
    case SDL_WINDOWEVENT:
        if (IsOurWindow(event.window.windowID)) OnWindowEvent(event.window);
        break;
    default:
        break;
    }
}

void CInputDeviceSDL::OnKey(const SDL_KeyboardEvent& key)
{
    // SDL's repeats are dropped: the core repeats the held key itself.
    if (key.repeat) return;
    int nCode = ScanCodeToDirectInput(key.keysym.scancode);
    if (!nCode) return;
    FeedKey(nCode, key.state == SDL_PRESSED);
}

void CInputDeviceSDL::OnTextInput(const SDL_TextInputEvent& text)
{
    std::string narrowed = NarrowUtf8ToCodePage1252(text.text);
    // Some input methods clear the composition before they commit its text:
    // while IME events wait, the text is still that composition's result (the
    // key downs of the frame are held back, so a character would be lost).
    if (IsImeEnabled() && (IsComposing() || GetPendingImeCount() > 0)) {
        FeedImeResult(narrowed.c_str(), static_cast<int>(narrowed.size()));
        return;
    }
    if (!narrowed.empty()) FeedCharacter(static_cast<unsigned char>(narrowed[0]));
}

void CInputDeviceSDL::OnTextEditing(const SDL_TextEditingEvent& editing)
{
    int nCursor = editing.start;
    std::string narrowed = NarrowUtf8ToCodePage1252(editing.text, &nCursor);
    FeedImeComposition(narrowed.c_str(), nCursor);
}

void CInputDeviceSDL::OnMouseButton(const SDL_MouseButtonEvent& button)
{
    int nButton = -1;
    switch (button.button) {
    case SDL_BUTTON_LEFT:
        nButton = 0;
        break;
    case SDL_BUTTON_RIGHT:
        nButton = 1;
        break;
    case SDL_BUTTON_MIDDLE:
        nButton = 2;
        break;
    case SDL_BUTTON_X1:
        nButton = 3;
        break;
    default:
        return;
    }
    FeedCursor(button.x, button.y);
    FeedMouseButton(nButton, button.state == SDL_PRESSED);
}

void CInputDeviceSDL::OnWindowEvent(const SDL_WindowEvent& window)
{
    if (window.event == SDL_WINDOWEVENT_FOCUS_LOST)
        FeedFocus(0);
    else if (window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
        FeedFocus(1);
}

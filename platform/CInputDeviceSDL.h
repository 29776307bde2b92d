#pragma once
// The input device on SDL2. It listens to the SDL viewport's dispatch (one
// event per message call) and feeds the platform-free core of CInputDevice:
//
// - key down/up by position, translated to DirectInput scan codes
//   (ScanCodeTable); SDL's own key repeats are dropped, the core makes its own;
//   the key state is our own (SDL's keyboard state does not see pushed events);
// - SDL_TEXTINPUT narrowed to code page 1252 gives the character of the key
//   down just before it (one character per key down; unmappable ones are
//   dropped); while the IME composes and is enabled, it is the IME result
//   (event type 4);
// - SDL_TEXTEDITING is the IME composition (type 3, with its cursor), honoured
//   only while the IME is enabled. SDL gives no candidate list: it stays empty
//   and SelectImeCandidate does nothing. Text input stays started throughout;
// - mouse motion as types 8 and 9, the wheel as type 10 in units of 120, the
//   four buttons (left, right, middle, first extra), the cursor in client
//   pixels;
// - focus lost clears buffers and state until focus comes back.
//
// The viewport must be a CViewportSDL; Init fails with the log line
// "SDL input device: the viewport is no SDL window" otherwise.
#include "platform/CInputDevice.h"
#include "platform/CViewportSDL.h"

class CInputDeviceSDL : public CInputDevice, private CViewportSDL::CListener {
    DECLARE_CLASS()
public:
    CInputDeviceSDL() = default;
    ~CInputDeviceSDL() override;

    int Init(void* hInstance, CViewport* pViewport, CLogFile* pLog, int bExclusive) override;
    int Shutdown() override;

private:
    void OnSDLEvent(const SDL_Event& event) override;
    void OnViewportGone() override;

    int IsOurWindow(uint32_t nWindowID) const;
    void OnKey(const SDL_KeyboardEvent& key);
    void OnTextInput(const SDL_TextInputEvent& text);
    void OnTextEditing(const SDL_TextEditingEvent& editing);
    void OnMouseButton(const SDL_MouseButtonEvent& button);
    void OnWindowEvent(const SDL_WindowEvent& window);
    void Fail(const char* pszMessage);

    CViewportSDL* m_pSdlViewport = nullptr;
};

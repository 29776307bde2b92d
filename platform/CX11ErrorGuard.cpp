#include "platform/CX11ErrorGuard.h"

#include <X11/Xlib.h>
#include <dlfcn.h>

namespace {

using ErrorHandler = int (*)(Display*, XErrorEvent*);
using SetErrorHandler = ErrorHandler (*)(ErrorHandler);

// X's error codes for a resource that does not exist (any more).
constexpr unsigned char kBadWindow = 3;
constexpr unsigned char kBadDrawable = 9;

SetErrorHandler s_pfnSetErrorHandler = nullptr;
ErrorHandler s_pfnPrevious = nullptr;
int s_bInstalled = 0;
volatile int s_bWindowLost = 0;
volatile int s_nErrors = 0;

int OnError(Display*, XErrorEvent* pEvent)
{
    ++s_nErrors;
    if (pEvent && (pEvent->error_code == kBadWindow || pEvent->error_code == kBadDrawable)) s_bWindowLost = 1;
    return 0;
}

} // namespace

int CX11ErrorGuard::Install()
{
    if (s_bInstalled) return 1;
    // Loaded here (and kept) when the video driver has not loaded it yet: the
    // driver then keeps this handler as the one it puts back when it closes
    // the display, so that an error still on its way then is only counted.
    void* hX11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NODELETE);
    if (!hX11) return 0;
    s_pfnSetErrorHandler = reinterpret_cast<SetErrorHandler>(dlsym(hX11, "XSetErrorHandler"));
    dlclose(hX11);
    if (!s_pfnSetErrorHandler) return 0;
    s_pfnPrevious = s_pfnSetErrorHandler(&OnError);
    s_bInstalled = 1;
    return 1;
}

void CX11ErrorGuard::Uninstall()
{
    if (!s_bInstalled) return;
    // When the video driver has unloaded the library, its handler went with it.
    if (void* hX11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD)) {
        s_pfnSetErrorHandler(s_pfnPrevious);
        dlclose(hX11);
    }
    s_bInstalled = 0;
}

int CX11ErrorGuard::IsWindowLost() { return s_bWindowLost; }

void CX11ErrorGuard::Reset() { s_bWindowLost = 0; }

int CX11ErrorGuard::GetErrorCount() { return s_nErrors; }

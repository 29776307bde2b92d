/*
 * Opens an SDL viewport with an OpenGL render device on it for pixel tests, after setting Mesa
 * software-renderer options. Open builds the viewport first and then the device on it; the
 * destructor removes the device before the viewport. Open and the destructor both pin every shared
 * library loaded at that moment with RTLD_NODELETE, so later dlclose calls leave them mapped.
 * Pixel reads single pixels back through the device, and ColourDistance compares two such values
 * by their largest channel difference.
 */
#include "GLTestWindow.h"

#include <dlfcn.h>
#include <link.h>

#include <cstdlib>

#include "graphics/CRenderDeviceGL.h"
#include "platform/CViewportSDL.h"

namespace testsupport {

namespace {

int PinLibrary(struct dl_phdr_info* pInfo, size_t, void*)
{
    // The empty-named entry is skipped. RTLD_NOLOAD only touches libraries already loaded, and
    // RTLD_NODELETE keeps them mapped. Returning 0 lets the iteration continue.
    if (pInfo->dlpi_name && *pInfo->dlpi_name)
        dlopen(pInfo->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    return 0;
}

} // namespace

CGLTestWindow::CGLTestWindow() = default;

CGLTestWindow::~CGLTestWindow()
{
    // Whatever the driver loaded while drawing stays as well.
    KeepDriverLoaded();
    // The device goes first: its context lives on the viewport's window.
    m_pDevice.reset();
    m_pViewport.reset();
}

int CGLTestWindow::HasDisplay()
{
    const char* pszDisplay = std::getenv("DISPLAY");
    return pszDisplay && *pszDisplay;
}

void CGLTestWindow::PrepareSoftwareRenderer()
{
    // Settings given from outside stay.
    setenv("LP_NUM_THREADS", "0", 0);
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
}

void CGLTestWindow::KeepDriverLoaded() { dl_iterate_phdr(PinLibrary, nullptr); }

int CGLTestWindow::Open(int nWidth, int nHeight)
{
    PrepareSoftwareRenderer();
    m_pViewport = std::make_unique<CViewportSDL>();
    if (!m_pViewport->Create(nullptr, nWidth, nHeight, 0)) return 0;
    m_pDevice = std::make_unique<CRenderDeviceGL>();
    int bCreated =
        m_pDevice->Create(m_pViewport.get(), nWidth, nHeight, 32, 0, 0, 0, 256, 256, 256, nullptr, 0);
    KeepDriverLoaded();
    return bCreated;
}

uint32_t CGLTestWindow::Pixel(int nX, int nY) const
{
    std::vector<uint32_t> pixel;
    if (!m_pDevice || !m_pDevice->ReadPixels(nX, nY, 1, 1, pixel)) return 0xDEADBEEFu;
    // Only the low 24 bits are kept: the three channels that ColourDistance compares.
    return pixel[0] & 0xFFFFFFu;
}

int ColourDistance(uint32_t a, uint32_t b)
{
    int nMax = 0;
    // Largest difference over the bytes at shifts 0, 8 and 16; for example, 0x102030 against
    // 0x102A30 gives 10.
    for (int nShift = 0; nShift <= 16; nShift += 8) {
        int d = static_cast<int>((a >> nShift) & 255) - static_cast<int>((b >> nShift) & 255);
        if (d < 0) d = -d;
        if (d > nMax) nMax = d;
    }
    return nMax;
}

} // namespace testsupport

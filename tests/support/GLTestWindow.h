#pragma once
// A real window with the OpenGL render device for pixel tests: an SDL
// viewport of the given size and a CRenderDeviceGL created on it (windowed,
// 32 bits, small shared buffers). Tests draw, then read the back buffer.
// Needs a display (Xvfb in CI); HasDisplay tells whether one is set.
#include <cstdint>
#include <memory>
#include <vector>

class CRenderDeviceGL;
class CViewportSDL;

namespace testsupport {

class CGLTestWindow {
public:
    CGLTestWindow();
    ~CGLTestWindow();
    CGLTestWindow(const CGLTestWindow&) = delete;
    CGLTestWindow& operator=(const CGLTestWindow&) = delete;

    // 1 when a DISPLAY is set, so that a window can be opened.
    static int HasDisplay();

    // For tests that make their own OpenGL context (Open does both): before
    // the first context, Mesa's software renderer is set to run without
    // worker threads or shader disk cache (a thread still running at exit
    // can crash the leak checker); after a context exists, every loaded
    // library (the driver above all) is kept until exit: Mesa unloads its
    // driver when the display closes, leaving blocks it still holds
    // unreachable, their stacks unreadable and stale thread-local slots
    // that crash the leak checker's scan.
    static void PrepareSoftwareRenderer();
    static void KeepDriverLoaded();

    // Opens the window and creates the device; 1 on success.
    int Open(int nWidth, int nHeight);
    CRenderDeviceGL* Device() const { return m_pDevice.get(); }
    CViewportSDL* Viewport() const { return m_pViewport.get(); }

    // One back-buffer pixel as 0xRRGGBB (alpha dropped: the window has none).
    uint32_t Pixel(int nX, int nY) const;

private:
    std::unique_ptr<CViewportSDL> m_pViewport;
    std::unique_ptr<CRenderDeviceGL> m_pDevice;
};

// Channel-wise distance between two 0xRRGGBB colours (the largest of the three).
int ColourDistance(uint32_t a, uint32_t b);

} // namespace testsupport

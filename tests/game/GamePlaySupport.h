#pragma once
// What the play test needs to run the real game program as a player would:
// an X server of its own (so that no other test's window or pointer gets in
// the way), the game as a child process in a scratch folder with the run
// folder's data, xdotool for the mouse and keys, screenshots of the screen
// as PNG files, and the window manager's close request.
//
// The X functions are loaded at run time (as the other window tests do), so
// that the engine's programs never link the X libraries.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/TestPaths.h"

namespace playtest {

inline void Sleep(double fSeconds) { std::this_thread::sleep_for(std::chrono::duration<double>(fSeconds)); }

// A program found on the search path (empty when there is none).
inline std::string FindProgram(const char* pszName)
{
    const char* pszPath = std::getenv("PATH");
    std::string path = pszPath ? pszPath : "/usr/bin:/bin";
    size_t nStart = 0;
    while (nStart <= path.size()) {
        const size_t nEnd = path.find(':', nStart);
        const std::string dir = path.substr(nStart, nEnd == std::string::npos ? std::string::npos : nEnd - nStart);
        const std::string candidate = dir + "/" + pszName;
        if (!dir.empty() && access(candidate.c_str(), X_OK) == 0) return candidate;
        if (nEnd == std::string::npos) break;
        nStart = nEnd + 1;
    }
    return std::string();
}

// --- PNG files (stored deflate blocks) -------------------------------------------------------

inline uint32_t Crc32(const uint8_t* p, size_t n)
{
    uint32_t crc = ~0u;
    for (size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline void PutBigEndian(std::vector<uint8_t>& out, uint32_t n)
{
    for (int nShift = 24; nShift >= 0; nShift -= 8) out.push_back(static_cast<uint8_t>(n >> nShift));
}

inline void PutChunk(std::vector<uint8_t>& out, const char* pszType, const std::vector<uint8_t>& data)
{
    PutBigEndian(out, static_cast<uint32_t>(data.size()));
    std::vector<uint8_t> typed(pszType, pszType + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    out.insert(out.end(), typed.begin(), typed.end());
    PutBigEndian(out, Crc32(typed.data(), typed.size()));
}

// An RGB PNG of 0xRRGGBB words, rows top to bottom.
inline std::vector<uint8_t> EncodePng(int nWidth, int nHeight, const std::vector<uint32_t>& rgb)
{
    std::vector<uint8_t> raw;
    for (int y = 0; y < nHeight; ++y) {
        raw.push_back(0);
        for (int x = 0; x < nWidth; ++x) {
            const uint32_t c = rgb[static_cast<size_t>(y) * nWidth + x];
            raw.insert(raw.end(), {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c)});
        }
    }
    std::vector<uint8_t> z = {0x78, 0x01};
    uint32_t a = 1, b = 0;
    for (uint8_t v : raw) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    for (size_t nAt = 0; nAt < raw.size(); nAt += 65535) {
        const size_t nLength = std::min<size_t>(65535, raw.size() - nAt);
        z.push_back(nAt + nLength >= raw.size() ? 1 : 0);
        z.insert(z.end(), {static_cast<uint8_t>(nLength), static_cast<uint8_t>(nLength >> 8),
                           static_cast<uint8_t>(~nLength), static_cast<uint8_t>(~nLength >> 8)});
        z.insert(z.end(), raw.begin() + static_cast<long>(nAt), raw.begin() + static_cast<long>(nAt + nLength));
    }
    PutBigEndian(z, (b << 16) | a);
    std::vector<uint8_t> header;
    PutBigEndian(header, static_cast<uint32_t>(nWidth));
    PutBigEndian(header, static_cast<uint32_t>(nHeight));
    header.insert(header.end(), {8, 2, 0, 0, 0});
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", z);
    PutChunk(png, "IEND", {});
    return png;
}

// A picture of the screen.
struct SPicture {
    int nWidth = 0;
    int nHeight = 0;
    std::vector<uint32_t> rgb;

    uint32_t At(int x, int y) const { return rgb[static_cast<size_t>(y) * nWidth + x]; }
    // How many distinct colours a coarse grid of samples shows.
    int CountColours(int nStep = 16) const
    {
        std::vector<uint32_t> seen;
        for (int y = 0; y < nHeight; y += nStep) {
            for (int x = 0; x < nWidth; x += nStep) {
                if (std::find(seen.begin(), seen.end(), At(x, y)) == seen.end()) seen.push_back(At(x, y));
            }
        }
        return static_cast<int>(seen.size());
    }
    // The share of samples that differ from the other picture's.
    double Difference(const SPicture& other, int nStep = 8) const
    {
        if (other.nWidth != nWidth || other.nHeight != nHeight || rgb.empty()) return 1.0;
        int nDiffer = 0, nAll = 0;
        for (int y = 0; y < nHeight; y += nStep) {
            for (int x = 0; x < nWidth; x += nStep, ++nAll) nDiffer += At(x, y) != other.At(x, y);
        }
        return static_cast<double>(nDiffer) / nAll;
    }
    void WritePng(const std::string& path) const
    {
        const std::vector<uint8_t> png = EncodePng(nWidth, nHeight, rgb);
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                    static_cast<std::streamsize>(png.size()));
    }
};

// --- The X server and a client of it ------------------------------------------------------------

// An Xvfb of the test's own on a free display number.
class CXServer {
public:
    CXServer()
    {
        const std::string xvfb = FindProgram("Xvfb");
        int aPipe[2];
        if (xvfb.empty() || pipe(aPipe) != 0) return;
        m_pid = fork();
        if (m_pid == 0) {
            close(aPipe[0]);
            const int nNull = open("/dev/null", O_WRONLY);
            if (nNull >= 0) dup2(nNull, 2);
            const std::string fd = std::to_string(aPipe[1]);
            execl(xvfb.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        close(aPipe[1]);
        char szNumber[32] = {};
        ssize_t nRead = 0, n = 0;
        while (nRead < static_cast<ssize_t>(sizeof(szNumber)) - 1 &&
               (n = read(aPipe[0], szNumber + nRead, sizeof(szNumber) - 1 - nRead)) > 0) {
            nRead += n;
            if (szNumber[nRead - 1] == '\n') break;
        }
        close(aPipe[0]);
        if (nRead > 0) m_display = std::string(":") + std::to_string(std::atoi(szNumber));
    }
    ~CXServer()
    {
        if (m_pid <= 0) return;
        kill(m_pid, SIGTERM);
        int nStatus = 0;
        waitpid(m_pid, &nStatus, 0);
    }
    CXServer(const CXServer&) = delete;
    CXServer& operator=(const CXServer&) = delete;

    // ":n", or empty when the server did not start.
    const std::string& Display() const { return m_display; }

private:
    pid_t m_pid = -1;
    std::string m_display;
};

// The few X calls the test makes, loaded at run time.
class CXClient {
public:
    explicit CXClient(const std::string& display)
    {
        void* hX11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        if (!hX11) return;
        Load(hX11, "XOpenDisplay", &m_pfnOpen);
        Load(hX11, "XCloseDisplay", &m_pfnClose);
        Load(hX11, "XGetImage", &m_pfnGetImage);
        Load(hX11, "XDestroyImage", &m_pfnDestroyImage);
        Load(hX11, "XInternAtom", &m_pfnInternAtom);
        Load(hX11, "XSendEvent", &m_pfnSendEvent);
        Load(hX11, "XFlush", &m_pfnFlush);
        if (!m_pfnOpen || !m_pfnClose || !m_pfnGetImage || !m_pfnDestroyImage || !m_pfnInternAtom ||
            !m_pfnSendEvent || !m_pfnFlush)
            return;
        // A loaded server may refuse a connection for a moment (while the
        // last game's connections close): asked again before giving up.
        for (int i = 0; i < kOpenTries && !m_pDisplay; ++i) {
            m_pDisplay = m_pfnOpen(display.c_str());
            if (!m_pDisplay) usleep(kOpenRetryMicroseconds);
        }
    }
    ~CXClient()
    {
        if (m_pDisplay) m_pfnClose(m_pDisplay);
    }
    CXClient(const CXClient&) = delete;
    CXClient& operator=(const CXClient&) = delete;

    bool IsReady() const { return m_pDisplay != nullptr; }
    static constexpr int kOpenTries = 40;
    static constexpr unsigned kOpenRetryMicroseconds = 250000;

    // The whole screen (its root window) as RGB words.
    SPicture Screenshot()
    {
        SPicture picture;
        const Window root = DefaultRootWindow(m_pDisplay);
        const int nWidth = DisplayWidth(m_pDisplay, DefaultScreen(m_pDisplay));
        const int nHeight = DisplayHeight(m_pDisplay, DefaultScreen(m_pDisplay));
        XImage* pImage = m_pfnGetImage(m_pDisplay, root, 0, 0, nWidth, nHeight, AllPlanes, ZPixmap);
        if (!pImage) return picture;
        picture.nWidth = pImage->width;
        picture.nHeight = pImage->height;
        picture.rgb.resize(static_cast<size_t>(pImage->width) * pImage->height);
        const int nBytes = pImage->bits_per_pixel / 8;
        for (int y = 0; y < pImage->height; ++y) {
            const uint8_t* pRow = reinterpret_cast<const uint8_t*>(pImage->data) + static_cast<size_t>(y) * pImage->bytes_per_line;
            for (int x = 0; x < pImage->width; ++x) {
                const uint8_t* p = pRow + static_cast<size_t>(x) * nBytes;
                picture.rgb[static_cast<size_t>(y) * pImage->width + x] =
                    (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[0];
            }
        }
        m_pfnDestroyImage(pImage);
        return picture;
    }

    // What a window manager sends when the player closes the window.
    void RequestClose(unsigned long nWindow)
    {
        XEvent event = {};
        event.xclient.type = ClientMessage;
        event.xclient.window = nWindow;
        event.xclient.message_type = m_pfnInternAtom(m_pDisplay, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(m_pfnInternAtom(m_pDisplay, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        m_pfnSendEvent(m_pDisplay, nWindow, False, NoEventMask, &event);
        m_pfnFlush(m_pDisplay);
    }

private:
    template <typename F> static void Load(void* hLibrary, const char* pszName, F** ppFunction)
    {
        *ppFunction = reinterpret_cast<F*>(dlsym(hLibrary, pszName));
    }

    Display* m_pDisplay = nullptr;
    Display* (*m_pfnOpen)(const char*) = nullptr;
    int (*m_pfnClose)(Display*) = nullptr;
    XImage* (*m_pfnGetImage)(Display*, Drawable, int, int, unsigned int, unsigned int, unsigned long, int) = nullptr;
    int (*m_pfnDestroyImage)(XImage*) = nullptr;
    Atom (*m_pfnInternAtom)(Display*, const char*, Bool) = nullptr;
    Status (*m_pfnSendEvent)(Display*, Window, Bool, long, XEvent*) = nullptr;
    int (*m_pfnFlush)(Display*) = nullptr;
};

// --- The game as a child process -------------------------------------------------------------------

// The output of a command run with the display set (its trailing newline removed).
inline std::string RunOn(const std::string& display, const std::string& command)
{
    const std::string full = "DISPLAY=" + display + " " + command + " 2>/dev/null";
    std::string output;
    if (FILE* pPipe = popen(full.c_str(), "r")) {
        char szBuffer[256];
        while (std::fgets(szBuffer, sizeof(szBuffer), pPipe)) output += szBuffer;
        pclose(pPipe);
    }
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) output.pop_back();
    return output;
}

class CGameProcess {
public:
    // Starts the program in the folder with the display; the child's own
    // output goes to output.txt there.
    CGameProcess(const std::string& program, const std::string& folder, const std::string& display)
    {
        m_pid = fork();
        if (m_pid != 0) return;
        if (chdir(folder.c_str()) != 0) _exit(126);
        const int nOut = open("output.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (nOut >= 0) {
            dup2(nOut, 1);
            dup2(nOut, 2);
        }
        setenv("DISPLAY", display.c_str(), 1);
        // The player's settings and labs stay in the scratch folder.
        setenv("CONTRAPTIONS_HOME", ".", 1);
        setenv("ALSOFT_DRIVERS", "null", 1);
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        setenv("LP_NUM_THREADS", "0", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // In a sanitizer build the game's own leaks are the headless tests'
        // business; here the GL driver, unloaded with the window, would leave
        // allocations that no suppression can name.
        const char* pszAsan = std::getenv("ASAN_OPTIONS");
        const std::string asan = std::string(pszAsan ? pszAsan : "") + (pszAsan && *pszAsan ? ":" : "") + "detect_leaks=0";
        setenv("ASAN_OPTIONS", asan.c_str(), 1);
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    ~CGameProcess()
    {
        if (m_pid > 0 && !m_bExited) {
            kill(m_pid, SIGKILL);
            int nStatus = 0;
            waitpid(m_pid, &nStatus, 0);
        }
    }
    CGameProcess(const CGameProcess&) = delete;
    CGameProcess& operator=(const CGameProcess&) = delete;

    bool IsStarted() const { return m_pid > 0; }
    void Signal(int nSignal) { kill(m_pid, nSignal); }
    // Waits for the end; the exit code, -1 after the timeout or for a death by signal.
    int Wait(double fSeconds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(fSeconds);
        while (!m_bExited && std::chrono::steady_clock::now() < end) {
            int nStatus = 0;
            if (waitpid(m_pid, &nStatus, WNOHANG) == m_pid) {
                m_bExited = true;
                m_nCode = WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
            } else {
                Sleep(0.05);
            }
        }
        return m_bExited ? m_nCode : -1;
    }
    bool HasExited() { return Wait(0.0) != -1 || m_bExited; }

private:
    pid_t m_pid = -1;
    bool m_bExited = false;
    int m_nCode = -1;
};

// Waits until the file holds the text; false after the timeout.
inline bool WaitForText(const std::string& path, const std::string& text, double fSeconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(fSeconds);
    while (std::chrono::steady_clock::now() < end) {
        if (testsupport::ReadFileBytes(path).find(text) != std::string::npos) return true;
        Sleep(0.1);
    }
    return false;
}

} // namespace playtest

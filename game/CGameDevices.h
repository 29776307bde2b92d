#pragma once
// The one place that chooses the game's devices. The real ones are the SDL
// window with its input, the OpenGL render device and OpenAL sound; each
// falls back to its headless twin (CViewportNull, CInputDeviceScripted,
// CRenderDeviceRecording, CSoundDeviceNull) with a log line where the real
// one cannot start:
//
// - no window could be opened (no display): viewport, input and render
//   device are the twins, and the game runs without a picture;
// - the window exists but OpenGL cannot start on it (tried once with the
//   configured mode): the recording render device;
// - OpenAL cannot open an output: the base game puts the silent device in
//   its place; ReportSound writes the line.
//
// Headless on request (tests) takes the twins at once.
class CInputDevice;
class CLogFile;
class CRenderDevice;
class CSoundDevice;
class CValueScript;
class CViewport;

class CGameDevices {
public:
    struct SDevices {
        CViewport* pViewport = nullptr;
        CRenderDevice* pRender = nullptr;
        CSoundDevice* pSound = nullptr;
        CInputDevice* pInput = nullptr;
        int bHeadless = 0;
        int bRenderFallback = 0;
    };

    // The viewport whose window the base game opens next: the SDL one, or
    // the headless one when asked for.
    static CViewport* CreateViewport(CLogFile* pLog, int bHeadless);
    // The devices for the viewport whose window the base game has just tried
    // to open. When it has no window (or headless is asked for), the viewport
    // is replaced by a headless one (the old one deleted, the new one's
    // window opened at the configured size) and answered in the record.
    // s3D is the [3DInit] section the render device is started from.
    static SDevices CreateDevices(CViewport* pViewport, CValueScript& s3D, CLogFile* pLog, int bHeadless);
    // Writes the log line when the base game had to take the silent sound
    // device. Answers 1 when the device is the silent one.
    static int ReportSound(CSoundDevice* pSound, CLogFile* pLog);

private:
    static void Log(CLogFile* pLog, const char* pszLine);
    static CViewport* OpenHeadlessViewport(CValueScript& s3D);
    // 1 when OpenGL starts on the viewport's window with the configured mode.
    static int TryOpenGL(CRenderDevice* pDevice, CViewport* pViewport, CValueScript& s3D, CLogFile* pLog);
};

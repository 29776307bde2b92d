/*
 * Builds the viewport, input, sound and render devices from the [3DInit] values. CreateViewport
 * makes the window, or a null one when headless. CreateDevices then takes over that viewport.
 * Without a usable SDL window, it swaps in a null viewport, scripted input and a recording
 * renderer. If OpenGL cannot start on a real window, only the renderer is replaced by a recording
 * one. Sound is always the OpenAL device, and ReportSound later logs when a null sound device took
 * its place.
 */
#include "game/CGameDevices.h"

#include "core/CLogFile.h"
#include "core/CheckedConvert.h"
#include "core/CValueScript.h"
#include "game/CBaseGame.h"
#include "graphics/CRenderDeviceGL.h"
#include "graphics/CRenderDeviceRecording.h"
#include "platform/CInputDeviceSDL.h"
#include "platform/CInputDeviceScripted.h"
#include "platform/CSoundDeviceNull.h"
#include "platform/CSoundDeviceOpenAL.h"
#include "platform/CViewportNull.h"
#include "platform/CViewportSDL.h"

#include <climits>

namespace {

// The [3DInit] keys and defaults the base game starts its render device with.
int Read(CValueScript& section, const char* pszKey, int nDefault)
{
    // The default goes in as a float and the number comes back as an int, with the default as
    // fallback. For example, a missing "Width" gives 640.0, which becomes 640.
    return ScriptNumberToInt(section.GetValue(pszKey, static_cast<float>(nDefault)), nDefault, INT_MIN, INT_MAX,
                             CBaseGame::k3DInitFile, pszKey);
}

} // namespace

void CGameDevices::Log(CLogFile* pLog, const char* pszLine)
{
    // A null log is allowed; the line is then dropped.
    if (pLog) pLog->Write(pszLine);
}

CViewport* CGameDevices::CreateViewport(CLogFile* pLog, int bHeadless)
{
    if (bHeadless) return new CViewportNull();
    CViewportSDL* pViewport = new CViewportSDL();
    pViewport->SetLog(pLog);
    return pViewport;
}

CViewport* CGameDevices::OpenHeadlessViewport(CValueScript& s3D)
{
    CViewportNull* pViewport = new CViewportNull();
    pViewport->Create(nullptr, Read(s3D, "Width", 640), Read(s3D, "Height", 480), 0);
    return pViewport;
}

int CGameDevices::TryOpenGL(CRenderDevice* pDevice, CViewport* pViewport, CValueScript& s3D, CLogFile* pLog)
{
    // The same mode the base game starts the device with; the base game's
    // start then replaces this context by its own.
    return pDevice->Create(pViewport, Read(s3D, "Width", 640), Read(s3D, "Height", 480), Read(s3D, "BPP", 32),
                           Read(s3D, "Fullscreen", 0), Read(s3D, "MultiSampleType", 0), Read(s3D, "VSync", 0),
                           Read(s3D, "PNT1Count", 8192), Read(s3D, "PCT2Count", 2048),
                           Read(s3D, "PRC2T1Count", 8192), pLog, Read(s3D, "LockableBackBuffer", 0));
}

CGameDevices::SDevices CGameDevices::CreateDevices(CViewport* pViewport, CValueScript& s3D, CLogFile* pLog,
                                                   int bHeadless)
{
    SDevices devices;
    devices.pViewport = pViewport;
    devices.pSound = new CSoundDeviceOpenAL();
    devices.pSound->SetClass(CSoundDeviceOpenAL::GetClass());
    CViewportSDL* pSdl = dynamic_cast<CViewportSDL*>(pViewport);
    // This covers a headless request, a non-SDL viewport, or an SDL window that failed to open.
    // The note is logged only when headless was not asked for.
    if (bHeadless || !pSdl || !pSdl->GetWindow()) {
        if (!bHeadless) Log(pLog, "Devices: no window could be opened; the game runs headless\n");
        // The caller's viewport is deleted here, so the caller must use devices.pViewport
        // afterwards.
        delete pViewport;
        devices.pViewport = OpenHeadlessViewport(s3D);
        devices.pInput = new CInputDeviceScripted();
        devices.pRender = new CRenderDeviceRecording();
        devices.bHeadless = 1;
        return devices;
    }
    devices.pInput = new CInputDeviceSDL();
    devices.pInput->SetClass(CInputDeviceSDL::GetClass());
    devices.pRender = new CRenderDeviceGL();
    devices.pRender->SetClass(CRenderDeviceGL::GetClass());
    // On failure the window and SDL input stay; only drawing is recorded, and bRenderFallback
    // marks it.
    if (!TryOpenGL(devices.pRender, pViewport, s3D, pLog)) {
        Log(pLog, "Devices: OpenGL could not start on the window; the game draws nothing\n");
        delete devices.pRender;
        devices.pRender = new CRenderDeviceRecording();
        devices.bRenderFallback = 1;
    }
    return devices;
}

int CGameDevices::ReportSound(CSoundDevice* pSound, CLogFile* pLog)
{
    // Answers 0 for any sound device other than the null one.
    if (!dynamic_cast<CSoundDeviceNull*>(pSound)) return 0;
    Log(pLog, "Devices: OpenAL could not start; the game runs without sound\n");
    return 1;
}

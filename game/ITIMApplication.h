#pragma once
// What the game logic (CTIMGame) needs of the application that owns it: the
// devices and handlers, the configuration values, the loading screen, the
// camera, the clock and the dialogs. The application class implements it;
// tests hand the game logic a small fake with headless devices.
//
// Every pointer may be null where noted; the game logic then leaves that
// part out (no sound device: no music; no font: strings are not measured).
//
// The frame services at the end (what the per-frame logic, the tick and the
// drawing read) have defaults that give nothing: no input, no device, no
// camera, the desktop focused, not paused, every setting at its default.
#include "game/CGameSettings.h"

class CBaseGame;
class CCamera;
class CInputDevice;
class CRenderDevice;
class CTexture2D;
struct CScreenScale;
class CLogFile;
class CSoundDevice;
class CShaderHandler;
class CSoundHandler;
class CVector3;
class CVectorFont;
class M3DOM;

class ITIMApplication {
public:
    virtual ~ITIMApplication() = default;

    // --- Services ---------------------------------------------------------------
    virtual CLogFile* GetLog() = 0;
    // The model manager with the game scene, the template scene and the scripter.
    virtual M3DOM* GetModelManager() = 0;
    // May be null (no sound).
    virtual CSoundDevice* GetSoundDevice() = 0;
    // The sound-effect handler; may be null.
    virtual CSoundHandler* GetSoundFXHandler() = 0;
    // The engine object whose sound device refills its streams during long
    // lab reads; may be null.
    virtual CBaseGame* GetBaseGame() = 0;
    // The game font whose glyphs the string table's texts are prepared in; may be null.
    virtual CVectorFont* GetGameFont() = 0;

    // --- Configuration ("config.vsc" and "labs.vsc") ---------------------------------
    // "Music": 0 off, 1 to 3 the game's themes, 4 the audio CD.
    virtual int GetMusic() = 0;
    // "CommentFrequency": the professor's comments in percent.
    virtual int GetCommentFrequency() = 0;
    // "Speech": the professor speaks (1) or not (0); "SpeechVol": the
    // speech volume (-10000 silent .. 0 full).
    virtual int GetSpeech() { return 1; }
    virtual int GetSpeechVolume() { return 0; }
    virtual const char* GetUserName() = 0;
    virtual const char* GetLabNameGame() = 0;
    virtual const char* GetLabNameEditor() = 0;

    // --- Frame, camera and clock ------------------------------------------------------
    virtual void DrawLoadingScreen() = 0;
    // Asks the program to end with the code.
    virtual void Quit(int nCode) = 0;
    // The run's clock in seconds; the pointer stays valid while the game lives.
    virtual const double* GetClock() = 0;
    // The next frame repeats the previous time step (after a long load).
    virtual void SkipFrameTime() = 0;
    // The accumulated simulation time starts again from 0.
    virtual void ResetSimulationTime() = 0;
    virtual void SetCamera(const CVector3& vPosition, const CVector3& vTarget) = 0;

    // --- Dialogs -------------------------------------------------------------------------
    // Shows and focuses the level-done dialog.
    virtual void ShowLevelDoneDialog() = 0;
    // 1 while the level-done dialog is shown.
    virtual int IsLevelDoneShown() { return 0; }
    // Shows and focuses a desktop dialog by its child id; 0 when there is none.
    virtual int ShowDialog(int nId) { return (void)nId, 0; }

    // --- Frame services (per-frame logic, tick and drawing) ---------------------------
    // The input device the game polls (keys, buttons, events); may be null.
    virtual CInputDevice* GetInputDevice() const { return nullptr; }
    // The render device the game draws and picks with; may be null.
    virtual CRenderDevice* GetRenderDevice() const { return nullptr; }
    virtual CCamera* GetCamera() { return nullptr; }
    // 1 while the desktop is the focus window (no dialog open).
    virtual int IsDesktopFocused() { return 1; }
    // The pause toggle of the application.
    virtual int IsPaused() { return 0; }
    virtual void SetPaused(int bPaused) { (void)bPaused; }
    // A number of [Config] (CGameSettings::ESetting) and its change.
    virtual int GetSetting(int nSetting) { return CGameSettings::GetDefault(nSetting); }
    virtual void SetSetting(int nSetting, int nValue) { (void)nSetting, (void)nValue; }
    // The length of the current tick (0.01, or 0 while paused or inactive).
    virtual double GetTickStep() { return 0.0; }
    // The tick time since the simulation last started or stopped.
    virtual double GetRunClock() { return 0.0; }
    // The pointer in window pixels as the last tick read it.
    virtual void GetPointer(int* pX, int* pY)
    {
        if (pX) *pX = 0;
        if (pY) *pY = 0;
    }
    // The user-interface scale (zeros without a window).
    virtual void GetScreenScale(CScreenScale* pScale) const { (void)pScale; }
    // The shader handler (connections and highlights look shaders up in it); may be null.
    virtual CShaderHandler* GetShaderHandler() const { return nullptr; }
    // The player's own lab folder (ending in "/"); null: the shipped lab folder.
    virtual const char* GetOwnLabFolder() const { return nullptr; }
    // "IEPath": where the next import or export starts.
    virtual void SetImportExportPath(const char* pszFolder) { (void)pszFolder; }
    // The menu font and the texture a bitmap menu font is drawn with; may be null.
    virtual CVectorFont* GetMenuFont() const { return nullptr; }
    virtual CTexture2D* GetMenuFontTexture() const { return nullptr; }
};

#pragma once
// What the game's dialogs need of the application that owns them: the game
// logic, the desktop, the settings of "config.vsc", the display, the sound
// and CD services, and the two game-flow steps that ask through an input box
// of the application (saving before a level command, renaming).
//
// The application (CGame) implements it beside IWndApplication and is the
// owner of every dialog; a dialog finds it by casting its owner
// (DialogApplicationOf). A dialog without such an owner does nothing when
// notified.
#include "game/dialogs/CSettingIndex.h"

class CSoundDevice;
class CSoundHandler;
class CTIMGame;
class CWnd;
class CWndDesktop;

class IDialogApplication : public CSettingIndex {
public:

    // One display setting of the render device ("3dinit.vsc").
    struct SDisplayMode {
        int nWidth = 0;
        int nHeight = 0;
        int nBitsPerPixel = 32;
        int bFullscreen = 0;
        int nMultiSample = 0;
        int bVSync = 0;
    };

    // --- Game ----------------------------------------------------------------------
    virtual CTIMGame* GetGameLogic() = 0;
    virtual CWndDesktop* GetDesktop() = 0;
    // Ends the game loop with the code.
    virtual void Quit(int nCode) = 0;
    // The per-frame logic counts the left mouse button as held until it is
    // released, so that the click that closed a dialog does not act in the scene.
    virtual void HoldLeftButton() = 0;

    // --- Game flow asked through the application's boxes ------------------------
    // Performs a level command of the editor, asking first to save a changed
    // experiment (an input box); 1 when it asked.
    virtual int RunLevelCommand(int nCommand) = 0;
    // Opens the rename input box for the experiment of a list item of the
    // level choice (the game logic remembers it; the box renames).
    virtual void AskRenameExperiment(int nListIndex) = 0;

    // --- Settings ("config.vsc" and "labs.vsc") -------------------------------
    virtual int GetSetting(ESetting eSetting) const = 0;
    virtual void SetSetting(ESetting eSetting, int nValue) = 0;
    // "IEPath": where import and export start; the desktop stores it.
    virtual const char* GetImportExportPath() const = 0;
    // The player's own folder of exported experiments, the first of the file
    // dialog's places (made when the dialog opens).
    virtual const char* GetExperimentsFolder() const = 0;
    // "LabNameGame".
    virtual void SetGameLabName(const char* pszName) = 0;

    // --- Display ---------------------------------------------------------------
    // The distinct sizes of the render device's display modes.
    virtual int GetDisplayModeCount() const = 0;
    virtual void GetDisplayModeSize(int nIndex, int* pnWidth, int* pnHeight) const = 0;
    virtual SDisplayMode GetCurrentDisplayMode() const = 0;
    virtual void ChangeDisplayMode(const SDisplayMode& mode) = 0;
    // The render device's texture level of detail and filter (0 bilinear, 1
    // trilinear, 2 anisotropic).
    virtual void SetTextureLevelOfDetail(int nLevel) = 0;
    virtual void SetTextureFilter(int nFilter) = 0;
    // Shows or hides the system pointer after "SoftwareCursor" changed.
    virtual void UpdateCursor() = 0;

    // --- Sound -------------------------------------------------------------------
    // May be null (no sound: the options change only the settings).
    virtual CSoundDevice* GetSoundDevice() = 0;
    virtual CSoundHandler* GetSoundFXHandler() = 0;
    // The mixer's CD line volume, 0 to 65535.
    virtual void SetCDVolume(int nVolume) = 0;
    virtual int IsCDPlaying() = 0;
    virtual void StopCD() = 0;
    virtual void PlayCDTrack(int nTrack) = 0;

protected:
    ~IDialogApplication() = default;
};

// The dialog application of a window's owner, or null.
IDialogApplication* DialogApplicationOf(const CWnd* pWindow);

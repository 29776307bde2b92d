#pragma once
// The options: graphics preset, display mode, colour depth, full screen,
// antialiasing, vertical sync, texture quality and filter, shadows, mouse
// pointer, sound effects, speech, music and their volumes, comment
// frequency, CD order and tooltips. Desktop child 1, built from
// "scripts/gui/optionmenu.vsc"; modal.
//
// The settings live in the application (IDialogApplication). Sound settings,
// the comment frequency and the preset change at once while the menu is
// open; Cancel puts back every one of them as the menu opened with (or as
// the last Apply left them). Display settings take effect with OK or Apply.
// A chooser without a current choice leaves its setting as it is; slider
// positions are kept within 0 to 100.
//
// Volumes are hundredths of a decibel, -10000 (silent) to 0 (full); a slider
// at position p stands for p x 100 - 10000.
#include "gui/CDlgSkinWood.h"

#include "game/dialogs/IDialogApplication.h"

class CBtnChoose;
class CSlider;

class CDlgOptionMenu : public CDlgSkinWood {
    DECLARE_CLASS()
public:
    static constexpr int kDesktopId = 1;
    static constexpr const char* kScript = "scripts/gui/optionmenu.vsc";
    enum {
        kIdOk = 1,
        kIdCancel = 2,
        kIdApply = 3,
        kIdDisplayMode = 4,
        kIdColourDepth = 5,
        kIdFullscreen = 6,
        kIdVSync = 7,
        kIdAntialiasing = 8,
        kIdTextureQuality = 9,
        kIdTextureFilter = 10,
        kIdShadows = 11,
        kIdCursor = 12,
        kIdPreset = 13,
        kIdSoundFX = 40,
        kIdSoundFXVol = 41,
        kIdSpeech = 42,
        kIdSpeechVol = 43,
        kIdMusic = 44,
        kIdMusicGameVol = 45,
        kIdMusicCDVol = 46,
        kIdMusicCDOrder = 47,
        kIdToolTips = 71,
        kIdCommentFrequency = 75
    };
    enum { kPresetLow = 0, kPresetMid = 1, kPresetHigh = 2, kPresetCustom = 3 };
    // "Music": off, the three game themes, the audio CD.
    enum { kMusicOff = 0, kMusicCD = 4 };
    static constexpr int kSilent = -10000;
    static constexpr float kCDVolumeFactor = 6.5535f;

    CDlgOptionMenu();
    ~CDlgOptionMenu() override;

    // Takes the backup, fills and selects every control from the settings,
    // shows the menu and focuses its first control.
    void Open();
    void Close();
    void OnNotify(int nId, int nCode) override;
    // Sound effects, channel volumes, CD volume and the music choice, as set.
    void ApplySound();
    // The display, texture, shadow, pointer, CD order and tooltip settings
    // from the choosers.
    void ApplySettings();

    // A slider position for a volume, and back (both kept in range).
    static int VolumeToPosition(int nVolume);
    static int PositionToVolume(int nPosition);

    CBtnChoose* GetChooser(int nId) const;
    CSlider* GetSlider(int nId) const;

private:
    // The settings that change while the menu is open, and their backup.
    static const IDialogApplication::ESetting kLiveSettings[];
    static const int kLiveSettingCount;

    void TakeBackup(IDialogApplication* pHost);
    void RestoreBackup(IDialogApplication* pHost);
    void FillChoosers(IDialogApplication* pHost);
    void SetSliders(IDialogApplication* pHost);
    void ApplyPreset(int nPreset);
    // The current choice's value of the chooser, or nDefault without one.
    int Chosen(int nId, int nDefault) const;
    // The slider's position, kept within 0 to 100.
    int Position(int nId) const;
    void PlayMusicChoice(IDialogApplication* pHost);

    int m_aBackup[IDialogApplication::kSettingCount] = {};
};

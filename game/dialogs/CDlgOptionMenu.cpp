/*
 * Fills the options menu's choosers and sliders from the application's settings, writes them back
 * as the player changes them, and passes them on to the sound device, the CD player and the
 * display. Open takes a backup of the live settings before it fills the controls. OnNotify then
 * routes each control's id: sound, volume and comment-frequency controls write their setting at
 * once, and most of them then call ApplySound. The five graphics choosers switch the preset to
 * custom, while picking a preset only reselects those choosers. OK and Apply run ApplySettings,
 * and Cancel writes the backup back. The static tables below drive both the filling and the preset
 * values.
 */
#include "game/dialogs/CDlgOptionMenu.h"

#include "game/CTIMGame.h"
#include "gui/CBtnChoose.h"
#include "gui/CSlider.h"
#include "platform/CSoundDevice.h"
#include "platform/CSoundHandler.h"

#include <algorithm>
#include <cstdio>

IMPLEMENT_CLASS(CDlgOptionMenu, CDlgSkinWood)

namespace {

using S = IDialogApplication;

// One choice: its text (a string-table key when bKey) and its value.
struct SChoice {
    const char* pszText;
    int nValue;
    int bKey;
};

const SChoice kOffOn[] = {{"off", 0, 1}, {"on", 1, 1}};
const SChoice kPresets[] = {{"low", 0, 1}, {"mid", 1, 1}, {"high", 2, 1}, {"custom", 3, 1}};
const SChoice kDepths[] = {{"16 bit", 16, 0}, {"32 bit", 32, 0}};
const SChoice kAntialiasing[] = {{"off", 0, 1}, {"2x", 2, 0},   {"4x", 4, 0},  {"6x", 6, 0},
                                 {"8x", 8, 0},  {"10x", 10, 1}, {"12x", 12, 1}};
// The value is what SetTextureLevelOfDetail receives through the texture-quality setting: "low"
// carries 1 and "high" 0, as in kPresetValues, where only the low row has 1.
const SChoice kTextureQualities[] = {{"low", 1, 1}, {"high", 0, 1}};
const SChoice kFilters[] = {{"bilinear", 0, 1}, {"trilinear", 1, 1}, {"anisotropic", 2, 1}};
const SChoice kCursors[] = {{"hardware", 0, 1}, {"software", 1, 1}};
const SChoice kMusics[] = {
    {"off", 0, 1}, {"Game_music_1", 1, 1}, {"Game_music_2", 2, 1}, {"Game_music_3", 3, 1}, {"CD", 4, 1}};
const SChoice kOrders[] = {{"normal", 0, 1}, {"shuffle", 1, 1}};

// A chooser of the table: its choices and the setting it shows (none for
// the colour depth, antialiasing and vertical sync of the display mode).
struct SChooserSpec {
    int nId;
    const SChoice* pChoices;
    int nCount;
    int nSetting; // an IDialogApplication::ESetting, or -1
    int bFlag;    // any non-zero setting selects "on"
};

// Expands to the array and its element count, filling pChoices and nCount of a spec.
#define CHOICES(a) a, static_cast<int>(sizeof(a) / sizeof(a[0]))
// FillChoosers walks this table in order and skips entries whose control the script did not
// create; the -1 entries take their value from the current display mode.
const SChooserSpec kChoosers[] = {
    {CDlgOptionMenu::kIdPreset, CHOICES(kPresets), S::kGraphicsPreset, 0},
    {CDlgOptionMenu::kIdColourDepth, CHOICES(kDepths), -1, 0},
    {CDlgOptionMenu::kIdFullscreen, CHOICES(kOffOn), -1, 1},
    {CDlgOptionMenu::kIdAntialiasing, CHOICES(kAntialiasing), -1, 0},
    {CDlgOptionMenu::kIdVSync, CHOICES(kOffOn), -1, 1},
    {CDlgOptionMenu::kIdTextureQuality, CHOICES(kTextureQualities), S::kTextureQuality, 0},
    {CDlgOptionMenu::kIdTextureFilter, CHOICES(kFilters), S::kTextureFilter, 0},
    {CDlgOptionMenu::kIdShadows, CHOICES(kOffOn), S::kShadows, 1},
    {CDlgOptionMenu::kIdCursor, CHOICES(kCursors), S::kSoftwareCursor, 1},
    {CDlgOptionMenu::kIdSoundFX, CHOICES(kOffOn), S::kSoundFX, 1},
    {CDlgOptionMenu::kIdSpeech, CHOICES(kOffOn), S::kSpeech, 1},
    {CDlgOptionMenu::kIdMusic, CHOICES(kMusics), S::kMusic, 0},
    {CDlgOptionMenu::kIdMusicCDOrder, CHOICES(kOrders), S::kMusicCDOrder, 1},
    {CDlgOptionMenu::kIdToolTips, CHOICES(kOffOn), S::kToolTips, 1},
};
#undef CHOICES

// Slider ids, the settings they show and whether they are volumes.
struct SSliderSpec {
    int nId;
    S::ESetting eSetting;
    // Volumes pass through VolumeToPosition when filled and PositionToVolume when changed; the
    // comment frequency is stored as the raw slider position.
    int bVolume;
};
const SSliderSpec kSliders[] = {
    {CDlgOptionMenu::kIdSoundFXVol, S::kSoundFXVol, 1},
    {CDlgOptionMenu::kIdSpeechVol, S::kSpeechVol, 1},
    {CDlgOptionMenu::kIdMusicGameVol, S::kMusicGameVol, 1},
    {CDlgOptionMenu::kIdMusicCDVol, S::kMusicCDVol, 1},
    {CDlgOptionMenu::kIdCommentFrequency, S::kCommentFrequency, 0},
};

// Preset values: colour depth, antialiasing, texture quality, filter, shadows.
struct SPreset {
    int nDepth, nAntialiasing, nTextureQuality, nFilter, nShadows;
};
// Indexed by kPresetLow to kPresetHigh; custom has no row. E.g. the low row selects 16 bit,
// antialiasing off, low texture quality (1), bilinear and no shadows.
const SPreset kPresetValues[] = {{16, 0, 1, 0, 0}, {32, 0, 0, 1, 1}, {32, 4, 0, 2, 1}};

int ClampPosition(int nPosition)
{
    return std::min(CSlider::kMaximum, std::max(CSlider::kMinimum, nPosition));
}

} // namespace

// Each of these is written while the menu is open, so the backup covers exactly this list; the
// other settings are written only by ApplySettings.
const IDialogApplication::ESetting CDlgOptionMenu::kLiveSettings[] = {
    S::kSoundFX,      S::kSoundFXVol, S::kSpeech,           S::kSpeechVol,     S::kMusic,
    S::kMusicGameVol, S::kMusicCDVol, S::kCommentFrequency, S::kGraphicsPreset};
const int CDlgOptionMenu::kLiveSettingCount =
    static_cast<int>(sizeof(kLiveSettings) / sizeof(kLiveSettings[0]));

CDlgOptionMenu::CDlgOptionMenu()
{
    AddFlags(kFlagModal);
    SetEscapeButton(kIdCancel);
}

CDlgOptionMenu::~CDlgOptionMenu() = default;

CBtnChoose* CDlgOptionMenu::GetChooser(int nId) const { return GetChildAs<CBtnChoose>(nId); }

CSlider* CDlgOptionMenu::GetSlider(int nId) const { return GetChildAs<CSlider>(nId); }

// Shifts the silent end to 0 and divides by 100, truncating: -2500 gives 75, -2550 gives 74,
// -10000 gives 0.
int CDlgOptionMenu::VolumeToPosition(int nVolume) { return ClampPosition((nVolume - kSilent) / 100); }

// Inverse of VolumeToPosition on multiples of 100: position 75 gives -2500; the position is
// clamped first.
int CDlgOptionMenu::PositionToVolume(int nPosition) { return ClampPosition(nPosition) * 100 + kSilent; }

int CDlgOptionMenu::Chosen(int nId, int nDefault) const
{
    const CBtnChoose* pChooser = GetChooser(nId);
    const CBtnChoice* pChoice = pChooser ? pChooser->GetCurrent() : nullptr;
    // The item data is the choice's nValue, or the mode index for the display-mode chooser.
    return pChoice ? pChoice->m_nData : nDefault;
}

int CDlgOptionMenu::Position(int nId) const
{
    const CSlider* pSlider = GetSlider(nId);
    return pSlider ? ClampPosition(pSlider->GetValue()) : 0;
}

// m_aBackup is indexed by the setting itself, so only the kLiveSettings entries hold meaningful
// values.
void CDlgOptionMenu::TakeBackup(IDialogApplication* pHost)
{
    for (int i = 0; i < kLiveSettingCount; ++i)
        m_aBackup[kLiveSettings[i]] = pHost->GetSetting(kLiveSettings[i]);
}

void CDlgOptionMenu::RestoreBackup(IDialogApplication* pHost)
{
    for (int i = 0; i < kLiveSettingCount; ++i)
        pHost->SetSetting(kLiveSettings[i], m_aBackup[kLiveSettings[i]]);
}

void CDlgOptionMenu::Open()
{
    IDialogApplication* pHost = DialogApplicationOf(this);
    if (!pHost) return;
    // The backup comes before the controls are filled, so Cancel returns to the settings the menu
    // opened with.
    TakeBackup(pHost);
    FillChoosers(pHost);
    SetSliders(pHost);
    Show();
    FocusFirst();
}

void CDlgOptionMenu::Close() { Hide(); }

void CDlgOptionMenu::FillChoosers(IDialogApplication* pHost)
{
    CTIMGame* pGame = pHost->GetGameLogic();
    // The choices never change during a run: each chooser is filled once.
    if (CBtnChoose* pModes = GetChooser(kIdDisplayMode)) {
        // Each mode item's data is its mode index, which ApplySettings passes back to
        // GetDisplayModeSize.
        if (pModes->GetChoiceCount() == 0) {
            for (int i = 0; i < pHost->GetDisplayModeCount(); ++i) {
                int nWidth = 0, nHeight = 0;
                pHost->GetDisplayModeSize(i, &nWidth, &nHeight);
                char szText[32];
                std::snprintf(szText, sizeof(szText), "%i x %i", nWidth, nHeight);
                pModes->AddChoice(szText, i, i);
            }
        }
        const IDialogApplication::SDisplayMode current = pHost->GetCurrentDisplayMode();
        // Every mode whose size equals the current one is selected; with no match, SelectByData is
        // not called.
        for (int i = 0; i < pHost->GetDisplayModeCount(); ++i) {
            int nWidth = 0, nHeight = 0;
            pHost->GetDisplayModeSize(i, &nWidth, &nHeight);
            if (nWidth == current.nWidth && nHeight == current.nHeight) pModes->SelectByData(i);
        }
    }
    const IDialogApplication::SDisplayMode mode = pHost->GetCurrentDisplayMode();
    for (const SChooserSpec& spec : kChoosers) {
        CBtnChoose* pChooser = GetChooser(spec.nId);
        if (!pChooser) continue;
        // Keyed texts go through the string table only when the game logic exists; without it the
        // key itself is shown.
        if (pChooser->GetChoiceCount() == 0) {
            for (int i = 0; i < spec.nCount; ++i) {
                const SChoice& choice = spec.pChoices[i];
                pChooser->AddChoice(choice.bKey && pGame ? pGame->LookupString(choice.pszText)
                                                         : choice.pszText,
                                    choice.nValue, i);
            }
        }
        // Setting-backed choosers read the application; the four display choosers read the current
        // mode's fields.
        int nValue = 0;
        if (spec.nSetting >= 0)
            nValue = pHost->GetSetting(static_cast<IDialogApplication::ESetting>(spec.nSetting));
        else if (spec.nId == kIdColourDepth)
            nValue = mode.nBitsPerPixel;
        else if (spec.nId == kIdFullscreen)
            nValue = mode.bFullscreen;
        else if (spec.nId == kIdAntialiasing)
            nValue = mode.nMultiSample;
        else if (spec.nId == kIdVSync)
            nValue = mode.bVSync;
        // Flag choosers select data 1 for any non-zero value: a shadows setting of 2 selects "on".
        pChooser->SelectByData(spec.bFlag ? (nValue != 0) : nValue);
    }
}

void CDlgOptionMenu::SetSliders(IDialogApplication* pHost)
{
    for (const SSliderSpec& spec : kSliders) {
        CSlider* pSlider = GetSlider(spec.nId);
        if (!pSlider) continue;
        const int nSetting = pHost->GetSetting(spec.eSetting);
        // The range is set before the value; the thumb is placed at the value's offset from the
        // minimum, e.g. a volume of -2500 at 75.
        pSlider->SetRange(CSlider::kMinimum, CSlider::kMaximum);
        pSlider->SetValue(spec.bVolume ? VolumeToPosition(nSetting) : ClampPosition(nSetting));
        pSlider->PlaceThumb(static_cast<float>(pSlider->GetValue() - pSlider->GetMin()));
    }
}

void CDlgOptionMenu::ApplyPreset(int nPreset)
{
    // Custom (3) and out-of-range values change nothing, as kPresetValues has rows only for 0 to
    // 2.
    if (nPreset < kPresetLow || nPreset > kPresetHigh) return;
    const SPreset& preset = kPresetValues[nPreset];
    const int aIds[] = {kIdColourDepth, kIdAntialiasing, kIdTextureQuality, kIdTextureFilter, kIdShadows};
    const int aValues[] = {preset.nDepth, preset.nAntialiasing, preset.nTextureQuality, preset.nFilter,
                           preset.nShadows};
    // Only the choosers change here; the settings follow when ApplySettings reads them on OK or
    // Apply.
    for (int i = 0; i < 5; ++i)
        if (CBtnChoose* pChooser = GetChooser(aIds[i])) pChooser->SelectByData(aValues[i]);
}

void CDlgOptionMenu::OnNotify(int nId, int nCode)
{
    IDialogApplication* pHost = DialogApplicationOf(this);
    // Negative codes are ignored, as are notifications while the menu has no owner or application.
    if (!GetOwner() || !pHost || nCode < 0) return;
    switch (nId) {
    case kIdOk:
        // OK takes no new backup; the live settings stay as already written.
        ApplySettings();
        Close();
        break;
    case kIdCancel:
        // Writes back the live settings, then ApplySound makes the devices match them again.
        RestoreBackup(pHost);
        ApplySound();
        Close();
        break;
    case kIdApply:
        // The backup is taken first, so a later Cancel returns to the live settings as they stood
        // at this Apply.
        TakeBackup(pHost);
        ApplySettings();
        break;
    case kIdColourDepth:
    case kIdAntialiasing:
    case kIdTextureQuality:
    case kIdTextureFilter:
    case kIdShadows:
        // Any manual graphics change turns the preset to custom, in the chooser and at once in the
        // setting.
        if (CBtnChoose* pPreset = GetChooser(kIdPreset)) pPreset->SelectByData(kPresetCustom);
        pHost->SetSetting(S::kGraphicsPreset, kPresetCustom);
        break;
    case kIdPreset:
        // Without a current preset choice, Chosen answers custom and ApplyPreset does nothing.
        ApplyPreset(Chosen(kIdPreset, kPresetCustom));
        break;
    case kIdSoundFX:
        // Chosen falls back to the stored setting, so a chooser without a choice rewrites the same
        // value.
        pHost->SetSetting(S::kSoundFX, Chosen(nId, pHost->GetSetting(S::kSoundFX)));
        ApplySound();
        break;
    case kIdSpeech:
        pHost->SetSetting(S::kSpeech, Chosen(nId, pHost->GetSetting(S::kSpeech)));
        break;
    case kIdMusic:
        pHost->SetSetting(S::kMusic, Chosen(nId, pHost->GetSetting(S::kMusic)));
        ApplySound();
        break;
    case kIdSoundFXVol:
    case kIdMusicGameVol:
    case kIdMusicCDVol:
    case kIdSpeechVol:
        // Only the spec with this id writes: a slider at 75 stores -2500.
        for (const SSliderSpec& spec : kSliders)
            if (spec.nId == nId) pHost->SetSetting(spec.eSetting, PositionToVolume(Position(nId)));
        // The speech volume takes effect with the next speech.
        if (nId != kIdSpeechVol) ApplySound();
        break;
    case kIdCommentFrequency:
        pHost->SetSetting(S::kCommentFrequency, Position(nId));
        break;
    default:
        break;
    }
}

void CDlgOptionMenu::ApplySound()
{
    IDialogApplication* pHost = DialogApplicationOf(this);
    CSoundDevice* pDevice = pHost ? pHost->GetSoundDevice() : nullptr;
    // Without a sound device nothing is applied, not even the CD volume or the music choice.
    if (!pDevice) return;
    if (CSoundHandler* pHandler = pHost->GetSoundFXHandler()) {
        pHandler->SetEnabled(pHost->GetSetting(S::kSoundFX));
        pHandler->SetVolume(pHost->GetSetting(S::kSoundFXVol));
    }
    CTIMGame* pGame = pHost->GetGameLogic();
    // A channel below 0 counts as no channel, and its volume is left alone.
    if (pGame && pGame->GetMusicChannel() >= 0)
        pDevice->SetVolume(pGame->GetMusicChannel(), pHost->GetSetting(S::kMusicGameVol));
    if (pGame && pGame->GetSpeechChannel() >= 0)
        pDevice->SetVolume(pGame->GetSpeechChannel(), pHost->GetSetting(S::kSpeechVol));
    // Maps -10000..0 linearly onto 0..65535, clamped: -2500 gives 7500 x 6.5535 = 49151.25,
    // truncated to 49151; 0 gives 65535.
    const double dCD = (pHost->GetSetting(S::kMusicCDVol) - kSilent) * static_cast<double>(kCDVolumeFactor);
    pHost->SetCDVolume(static_cast<int>(std::min(65535.0, std::max(0.0, dCD))));
    PlayMusicChoice(pHost);
}

void CDlgOptionMenu::PlayMusicChoice(IDialogApplication* pHost)
{
    CTIMGame* pGame = pHost->GetGameLogic();
    const int nMusic = pHost->GetSetting(S::kMusic);
    if (nMusic == kMusicOff) {
        if (pGame) pGame->StopMusic();
        if (pHost->IsCDPlaying()) pHost->StopCD();
    } else if (nMusic >= 1 && nMusic <= CTIMGame::kMusicThemeCount) {
        if (pHost->IsCDPlaying()) pHost->StopCD();
        // A theme already playing is not restarted; a newly started one gets the game-music
        // volume.
        if (pGame && pGame->GetMusicTheme() != nMusic - 1 && pGame->PlayMusicTheme(nMusic - 1))
            pHost->GetSoundDevice()->SetVolume(pGame->GetMusicChannel(), pHost->GetSetting(S::kMusicGameVol));
    } else if (nMusic == kMusicCD) {
        // The CD choice stays set ("Music" 4), so the next start plays the CD too.
        if (pGame) pGame->StopMusic();
        if (!pHost->IsCDPlaying()) pHost->PlayCDTrack(1);
    }
}

void CDlgOptionMenu::ApplySettings()
{
    IDialogApplication* pHost = DialogApplicationOf(this);
    if (!pHost) return;
    // The preset setting is stored from its chooser only here, not when it is picked.
    pHost->SetSetting(S::kGraphicsPreset, Chosen(kIdPreset, pHost->GetSetting(S::kGraphicsPreset)));
    CSoundDevice* pDevice = pHost->GetSoundDevice();
    CTIMGame* pGame = pHost->GetGameLogic();
    const int nMusicChannel = pGame ? pGame->GetMusicChannel() : -1;
    // The game music is paused across the display change and resumed below unless music is off.
    if (pDevice && nMusicChannel >= 0) pDevice->Pause(nMusicChannel);

    IDialogApplication::SDisplayMode mode = pHost->GetCurrentDisplayMode();
    // Each field starts from the current mode; a chooser without a choice, or a mode index out of
    // range, keeps the current value.
    const int nModeIndex = Chosen(kIdDisplayMode, -1);
    if (nModeIndex >= 0 && nModeIndex < pHost->GetDisplayModeCount())
        pHost->GetDisplayModeSize(nModeIndex, &mode.nWidth, &mode.nHeight);
    mode.nBitsPerPixel = Chosen(kIdColourDepth, mode.nBitsPerPixel);
    mode.bFullscreen = Chosen(kIdFullscreen, mode.bFullscreen);
    mode.nMultiSample = Chosen(kIdAntialiasing, mode.nMultiSample);
    mode.bVSync = Chosen(kIdVSync, mode.bVSync);
    pHost->ChangeDisplayMode(mode);

    pHost->SetSetting(S::kTextureQuality, Chosen(kIdTextureQuality, pHost->GetSetting(S::kTextureQuality)));
    // Each setting is stored first and then read back for its application call, so the call sees
    // the stored value even when the chooser had no choice.
    pHost->SetTextureLevelOfDetail(pHost->GetSetting(S::kTextureQuality));
    pHost->SetSetting(S::kTextureFilter, Chosen(kIdTextureFilter, pHost->GetSetting(S::kTextureFilter)));
    pHost->SetTextureFilter(pHost->GetSetting(S::kTextureFilter));
    pHost->SetSetting(S::kShadows, Chosen(kIdShadows, pHost->GetSetting(S::kShadows)));
    pHost->SetSetting(S::kSoftwareCursor, Chosen(kIdCursor, pHost->GetSetting(S::kSoftwareCursor)));
    pHost->UpdateCursor();
    pHost->SetSetting(S::kMusicCDOrder, Chosen(kIdMusicCDOrder, pHost->GetSetting(S::kMusicCDOrder)));
    if (pDevice && nMusicChannel >= 0 && pHost->GetSetting(S::kMusic) != kMusicOff)
        pDevice->Resume(nMusicChannel);
    pHost->SetSetting(S::kToolTips, Chosen(kIdToolTips, pHost->GetSetting(S::kToolTips)));
}

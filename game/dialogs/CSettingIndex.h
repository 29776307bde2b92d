#pragma once
// The numbers of the game's settings (section [Config] of "config.vsc"), in
// the order they are read, written and shown by the options menu. The
// application's settings and the dialogs' view of the application share them.
class CSettingIndex {
public:
    enum ESetting {
        kGraphicsPreset = 0,
        kTextureQuality,
        kTextureFilter,
        kShadows,
        kSoftwareCursor,
        kSoundFX,
        kSoundFXVol,
        kSpeech,
        kSpeechVol,
        kMusic,
        kMusicGameVol,
        kMusicCDVol,
        kMusicCDOrder,
        kCommentFrequency,
        kProfessor,
        kToolTips,
        kSettingCount
    };

protected:
    ~CSettingIndex() = default;
};

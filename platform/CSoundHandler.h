#pragma once
// The sound effects of the game: loads a sound script (a value script with
// one section per sound, see CScriptSound), keeps one scripted sound per
// section and finds sounds by name. It also carries the master volume
// (-10000..0) and the effects switch: while the switch is off nothing new
// plays. The switch starts on, so that effects play before the options are
// first applied.
#include "core/CObject.h"
#include "core/COwnedPtrList.h"
#include "core/CStr.h"

class CScriptSound;
class CSoundDevice;
class CValueScript;

class CSoundHandler : public CObject {
    DECLARE_CLASS()
public:
    CSoundHandler();
    // Deletes every sound (releasing their device channels) and section.
    ~CSoundHandler() override;
    CSoundHandler(const CSoundHandler&) = delete;
    CSoundHandler& operator=(const CSoundHandler&) = delete;

    // Stores the device the sounds play on. Answers 1.
    int Init(CSoundDevice* pDevice);
    // Loads every section of the file as a sound, in file order. The first
    // sound that fails to load ends the load with 0 (the sounds before it
    // stay); 0 too when the file cannot be read; else 1.
    int Load(const char* pszFileName);
    // The first sound of that name (exact match), or null.
    CScriptSound* FindSound(const char* pszName) const;
    // Stores the master volume (clamped to -10000..0) and re-applies the
    // volume of every sound.
    void SetVolume(int nMasterVolume);
    int GetVolume() const { return m_nMasterVolume; }
    // Stops every sound; streamed ones only with bIncludeStreamed.
    void StopAll(int bIncludeStreamed);
    void SetEnabled(int bEnabled) { m_bEnabled = bEnabled; }
    int IsEnabled() const { return m_bEnabled; }
    // Deletes all sounds and sections.
    void Clear();

    // The sound script being loaded or last loaded ("" before the first Load),
    // which the sounds name in their warnings.
    const char* GetScriptFile() const { return m_scriptFile.GetText(); }
    CSoundDevice* GetDevice() const { return m_pDevice; }
    int GetSoundCount() const { return m_sounds.GetCount(); }
    const COwnedPtrList<CScriptSound>& GetSounds() const { return m_sounds; }

private:
    COwnedPtrList<CValueScript> m_sections;
    COwnedPtrList<CScriptSound> m_sounds;
    CSoundDevice* m_pDevice = nullptr;
    int m_nMasterVolume = 0;
    int m_bEnabled = 1;
    CStr m_scriptFile;
};

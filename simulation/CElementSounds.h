#pragma once
// The element rules' sound effects. Each sound is looked up by name in the
// game's sound-effect handler on its first use and kept; a name the handler
// does not know is logged once per element and stays silent. One-shot sounds
// play on a new channel; a looping sound keeps its channel in the element
// (its sound channel, -1 when none), is started again when it stopped, and is
// stopped by the rule when its condition ends or when the element goes.
// Without the game's handler, looping sounds go to the simulation host
// (ISimulationHost) and one-shot sounds to ILevelHost::PlaySound.
#include <string>
#include <unordered_map>

class CScriptSound;
class CTIMLevel;
class M3DOMNode;

class CElementSounds {
public:
    // Playback rate cap of the sounds that follow a speed (Hz).
    static constexpr int kMaxFrequency = 100000;

    explicit CElementSounds(CTIMLevel* pLevel) : m_pLevel(pLevel) {}
    CElementSounds(const CElementSounds&) = delete;
    CElementSounds& operator=(const CElementSounds&) = delete;

    // One play on a new channel at a volume factor 0..1 (clamped).
    void Play(const M3DOMNode* pElement, const char* pszName, float fVolume = 1.0f);
    // Keeps the looping sound running on the element's channel; answers the channel (-1 none).
    int KeepLooping(M3DOMNode* pElement, const char* pszName);
    // Stops the element's looping sound (if any) and clears its channel.
    void StopLooping(M3DOMNode* pElement, const char* pszName);
    // Stops whatever loops on the element's channel (the element goes).
    void StopElement(M3DOMNode* pElement);
    // The playback rate of the element's looping sound, held to 1..kMaxFrequency.
    void SetFrequency(M3DOMNode* pElement, const char* pszName, float fFrequency);
    // Forgets the looked-up sounds (the handler reloaded its script).
    void Forget() { m_sounds.clear(); }

    // The rate a rule asks for, held to 1..kMaxFrequency (non-finite: 1).
    static int ClampFrequency(float fFrequency);

private:
    CScriptSound* Find(const M3DOMNode* pElement, const char* pszName);

    CTIMLevel* m_pLevel;
    std::unordered_map<std::string, CScriptSound*> m_sounds;
};

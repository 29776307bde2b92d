#pragma once
// The sound-effect voices of the recipe language: struck bodies, frequency
// modulation and crackle, the vibrato and tremolo that any pitched layer may
// carry, and seamless loops. Kept apart from the core recipe code, which
// calls in here through a few hooks.
//
// Layer kinds (beside those of SoundRecipe.h):
//   modal    freq= ratios=1,2.76,5.4 [gains=1,0.5,0.3] [ring=0.2] [damp=1]
//            a struck body: one decaying sine per ratio; partial k rings for
//            ring / ratio^damp seconds (wood: short and damped, steel and
//            glass: long), gains default to 1 / (k + 1)
//   fm       freq= [to=] mod=1.4 index=3 [index_to=]
//            a sine carrier (gliding from freq to to) whose phase a sine at
//            mod x the carrier frequency modulates by index (gliding to
//            index_to): bells, croaks, buzzes
//   crackle  rate=40 [lowpass=] [highpass=]
//            sparse random clicks, rate per second on average, each a short
//            burst of noise of width= samples that dies away
// Keys any tone, sweep, notes or fm layer takes:
//   vibrato= (Hz) vibrato_depth= (fraction of the frequency)
//   tremolo= (Hz) tremolo_depth= (0..1 of the amplitude)
// Sound key:
//   loopfade= seconds rendered past the end and folded back over the start,
//             so that a looping sound repeats without a seam
#include <cstdint>
#include <string>
#include <vector>

struct SEffectLayerSettings {
    std::vector<double> m_ratios;
    std::vector<double> m_gains;
    double m_dRing = 0.2;
    double m_dDamp = 1.0;
    double m_dModRatio = 1.0;
    double m_dIndex = 0.0;
    double m_dIndexTo = -1.0;
    double m_dRate = 40.0;
    double m_dVibrato = 0.0;
    double m_dVibratoDepth = 0.0;
    double m_dTremolo = 0.0;
    double m_dTremoloDepth = 0.0;
};

struct SSoundLayer;

// The layer's effect kind (SSoundLayer::m_nEffectKind); 0 for the core kinds.
enum { kEffectKindNone = 0, kEffectKindModal = 1, kEffectKindFm = 2, kEffectKindCrackle = 3 };
// The effect kind a layer keyword names, or 0.
int ParseEffectKind(const std::string& word);
// A layer key of this file: 1 and the value stored, 0 with the message set
// when the key is ours but the value is wrong, -1 when the key is not ours.
int ParseEffectLayerKey(const std::string& key, const std::string& value, SEffectLayerSettings* pSettings,
                        std::string* pMessage);
// 1 when the key is a sound key of this file and the value fits (stored).
int ParseEffectSoundKey(const std::string& key, double dValue, double* pdLoopFade);

// One layer's voice: keeps the oscillator and filter state from sample to
// sample. Next answers the raw signal (-1..1 before the layer's envelope).
class CEffectVoice {
public:
    CEffectVoice(const SSoundLayer& layer, int nRate, double dLength);
    double Next(double t);
    // The factor that scales a pitched layer's frequency at time t.
    double Vibrato(double t) const;
    // The factor that scales any layer's amplitude at time t.
    double Tremolo(double t) const;

private:
    double Modal(double t);
    double Fm(double t);
    double Crackle();

    const SSoundLayer& m_layer;
    const SEffectLayerSettings& m_settings;
    int m_nRate;
    double m_dLength;
    std::vector<double> m_phases;
    double m_dPhase = 0.0;
    double m_dModPhase = 0.0;
    double m_dBurst = 0.0; // the running click's level
    double m_dLow = 0.0;
    double m_dHighIn = 0.0;
    double m_dHighOut = 0.0;
};

// Folds the nFade frames past nTotal back over the first nFade frames with an
// equal-power crossfade and drops them: the end then runs into the start.
void FoldLoopTail(std::vector<double>* pLeft, std::vector<double>* pRight, int64_t nTotal, int64_t nFade);

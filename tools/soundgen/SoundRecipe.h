#pragma once
// Sound recipes: short descriptions of synthesised sounds, parsed from a
// recipe file and rendered to 16-bit PCM.
//
// Recipe file (text, '#' at the start of a word begins a comment, values are "key=value"):
//
//   sound data/sounds/fx/click.ogg seconds=0.1 [rate=22050] [channels=1|2]
//         [quality=0.4] [seed=1] [peak=0.9] [loop=0|1]
//     <layer> key=value ...
//   end
//
// Layers are mixed by addition; every layer takes start=, length= (0: to the
// end of the sound), amp=, pan= (-1 left .. 1 right) and the envelope keys
// attack= (linear rise, seconds), decay= (exponential time constant after
// the attack, 0: none), release= (linear fade over the layer's last
// seconds), and repeat= / every= (the layer again every so many seconds).
// Kinds:
//   tone   freq= shape=sine|square|saw|triangle
//   sweep  freq= to= shape=...      (exponential glide from freq to to)
//   noise  lowpass= [lowpass_to=] highpass=   (white noise, one-pole filters in Hz, 0: off)
//   click  width=                   (a pulse of width samples up, then width down)
//   notes  seq=C4,E4,-,G4 step= shape=...  (one note per step, "-" rests)
// peak= scales the mix so that its largest sample has that height; without
// it, samples beyond full scale are clipped.
// loop=1 makes a seamless loop: whatever sounds past the end (a note's tail,
// a chord held over the last bar line) is added to the beginning, so the
// sound played over and over is one continuous signal with no click at the
// seam. Music themes use it.
#include <cstdint>
#include <string>
#include <vector>

#include "SoundEffectLayers.h"

struct SSoundLayer {
    enum EKind { kTone, kSweep, kNoise, kClick, kNotes };
    enum EShape { kSine, kSquare, kSaw, kTriangle };

    EKind m_eKind = kTone;
    EShape m_eShape = kSine;
    double m_dStart = 0;
    double m_dLength = 0;
    double m_dAmp = 0.5;
    double m_dPan = 0;
    double m_dAttack = 0;
    double m_dDecay = 0;
    double m_dRelease = 0;
    double m_dFreq = 440;
    double m_dFreqTo = 440;
    double m_dLowpass = 0;
    double m_dLowpassTo = -1;
    double m_dHighpass = 0;
    double m_dWidth = 2;
    double m_dStep = 0.25;
    double m_dRepeat = 1;
    double m_dEvery = 0;
    std::vector<double> m_notes; // frequencies; 0 is a rest
    int m_nEffectKind = kEffectKindNone; // a sound-effect voice (SoundEffectLayers.h)
    SEffectLayerSettings m_effect;
};

struct SSoundRecipe {
    std::string m_output; // relative path below the output folder
    double m_dSeconds = 0;
    int m_nRate = 22050;
    int m_nChannels = 1;
    float m_fQuality = 0.4f;
    uint32_t m_nSeed = 1;
    double m_dPeak = 0;
    int m_bLoop = 0;
    double m_dLoopFade = 0; // seconds folded back over the start (SoundEffectLayers.h)
    int m_nLine = 0;
    std::vector<SSoundLayer> m_layers;
};

// Parses the whole recipe text. On an error, false with a message naming
// the file, the line and the keyword.
bool ParseRecipes(const std::string& text, const std::string& fileName, std::vector<SSoundRecipe>& recipes,
                  std::string& error);

// Renders a recipe to interleaved 16-bit samples (frames x channels).
std::vector<int16_t> RenderRecipe(const SSoundRecipe& recipe);

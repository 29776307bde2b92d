#include "SoundRecipe.h"

#include "core/CRandom.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>

namespace {

const double kPi = 3.14159265358979323846;

std::vector<std::string> SplitWords(const std::string& line)
{
    std::vector<std::string> words;
    std::istringstream stream(line);
    std::string word;
    while (stream >> word) words.push_back(word);
    return words;
}

// A comment starts with a '#' at the start of a word, so that sharp notes
// ("C#4") stay part of their sequence.
std::string StripComment(const std::string& line)
{
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '#' && (i == 0 || std::isspace(static_cast<unsigned char>(line[i - 1]))))
            return line.substr(0, i);
    }
    return line;
}

// The whole word must be a finite number: "3x", "" and "inf" fail, while "1e3" passes.
bool ParseNumber(const std::string& text, double& value)
{
    if (text.empty()) return false;
    char* pEnd = nullptr;
    value = std::strtod(text.c_str(), &pEnd);
    return pEnd && *pEnd == 0 && std::isfinite(value);
}

// Frequency of a note name such as "A4", "C#5" or "Eb3" (equal temperament, A4 = 440 Hz).
bool ParseNote(const std::string& name, double& frequency)
{
    // A "-" is a rest with frequency 0, which RenderRecipe skips while keeping the note's time
    // slot.
    if (name == "-") {
        frequency = 0;
        return true;
    }
    static const std::map<char, int> kSteps = {{'C', -9}, {'D', -7}, {'E', -5}, {'F', -4},
                                               {'G', -2}, {'A', 0},  {'B', 2}};
    // Needs an uppercase letter C to B and at least one more character, so "A" alone or "a4"
    // fails.
    if (name.size() < 2 || !kSteps.count(name[0])) return false;
    int nSemitones = kSteps.at(name[0]);
    size_t nAt = 1;
    if (name[nAt] == '#')
        ++nSemitones, ++nAt;
    else if (name[nAt] == 'b')
        --nSemitones, ++nAt;
    // After the optional # or b, exactly one octave digit 0..8 must end the name, so "A10" and
    // "C#" fail.
    if (nAt + 1 != name.size() || name[nAt] < '0' || name[nAt] > '8') return false;
    // Letter steps count from A within octave 4. "C#5" gives -9 + 1 + 12 = 4 semitones, 440 ·
    // 2^(4/12) ≈ 554.4 Hz; "Eb3" gives -5 - 1 - 12 = -18, about 155.6 Hz.
    nSemitones += (name[nAt] - '4') * 12;
    frequency = 440.0 * std::pow(2.0, nSemitones / 12.0);
    return true;
}

class CParser {
public:
    CParser(const std::string& fileName, std::string& error) : m_fileName(fileName), m_error(error) {}

    bool Fail(int nLine, const std::string& keyword, const std::string& what)
    {
        std::ostringstream message;
        message << m_fileName << ":" << nLine << ": \"" << keyword << "\": " << what;
        m_error = message.str();
        return false;
    }

    // Splits "key=value"; false when the word has no "=".
    static bool SplitKey(const std::string& word, std::string& key, std::string& value)
    {
        size_t nEquals = word.find('=');
        // A word starting with "=" has an empty key and fails like one without "=". An empty
        // value, as in "freq=", passes here and is left to the key's own check.
        if (nEquals == std::string::npos || nEquals == 0) return false;
        key = word.substr(0, nEquals);
        value = word.substr(nEquals + 1);
        return true;
    }

    bool ParseSoundKey(int nLine, const std::string& key, const std::string& value, SSoundRecipe& recipe)
    {
        double d = 0;
        // Every sound key is numeric. Each branch below both names a key and checks its range, so
        // a known key with a bad value falls through to the same final error.
        if (!ParseNumber(value, d)) return Fail(nLine, key, "not a number");
        // rate and seed are truncated, so 44100.9 becomes 44100. channels and loop take only the
        // exact values listed, and loopfade is tried last.
        if (key == "seconds" && d > 0 && d <= 600)
            recipe.m_dSeconds = d;
        else if (key == "rate" && d >= 8000 && d <= 96000)
            recipe.m_nRate = static_cast<int>(d);
        else if (key == "channels" && (d == 1 || d == 2))
            recipe.m_nChannels = static_cast<int>(d);
        else if (key == "quality" && d >= -0.1 && d <= 1)
            recipe.m_fQuality = static_cast<float>(d);
        else if (key == "seed" && d >= 0 && d <= 4294967295.0)
            recipe.m_nSeed = static_cast<uint32_t>(d);
        else if (key == "peak" && d > 0 && d <= 1)
            recipe.m_dPeak = d;
        else if (key == "loop" && (d == 0 || d == 1))
            recipe.m_bLoop = static_cast<int>(d);
        else if (ParseEffectSoundKey(key, d, &recipe.m_dLoopFade))
            ;
        else
            return Fail(nLine, key, "unknown key or value out of range");
        return true;
    }

    bool ParseLayerKey(int nLine, const std::string& key, const std::string& value, SSoundLayer& layer)
    {
        if (key == "shape") {
            static const std::map<std::string, SSoundLayer::EShape> kShapes = {
                {"sine", SSoundLayer::kSine},
                {"square", SSoundLayer::kSquare},
                {"saw", SSoundLayer::kSaw},
                {"triangle", SSoundLayer::kTriangle}};
            if (!kShapes.count(value)) return Fail(nLine, key, "unknown shape \"" + value + "\"");
            layer.m_eShape = kShapes.at(value);
            return true;
        }
        if (key == "seq") {
            // seq=C4,-,E4 adds 261.6, 0 and 329.6 Hz; a repeated seq key appends to the notes
            // already there.
            std::istringstream stream(value);
            std::string note;
            while (std::getline(stream, note, ',')) {
                double dFrequency = 0;
                if (!ParseNote(note, dFrequency)) return Fail(nLine, key, "unknown note \"" + note + "\"");
                layer.m_notes.push_back(dFrequency);
            }
            return true;
        }
        std::string effectMessage;
        // Effect keys are tried first: 1 means stored, and 0 means a bad value, reported with the
        // effect file's message. Only -1 reaches the table below, so a key in both tables ("rate")
        // always takes the effect meaning.
        int nEffect = ParseEffectLayerKey(key, value, &layer.m_effect, &effectMessage);
        if (nEffect >= 0) return nEffect ? true : Fail(nLine, key, effectMessage);
        double d = 0;
        if (!ParseNumber(value, d)) return Fail(nLine, key, "not a number");
        struct SField {
            const char* pszKey;
            double SSoundLayer::*pField;
            double dMin, dMax;
        };
        // freq starts at 1 Hz, so a given freq is never zero in the sweep ratio. repeat starts at
        // 1, so a layer plays at least once.
        static const SField kFields[] = {
            {"start", &SSoundLayer::m_dStart, 0, 600},
            {"length", &SSoundLayer::m_dLength, 0, 600},
            {"amp", &SSoundLayer::m_dAmp, 0, 4},
            {"pan", &SSoundLayer::m_dPan, -1, 1},
            {"attack", &SSoundLayer::m_dAttack, 0, 600},
            {"decay", &SSoundLayer::m_dDecay, 0, 600},
            {"release", &SSoundLayer::m_dRelease, 0, 600},
            {"freq", &SSoundLayer::m_dFreq, 1, 48000},
            {"to", &SSoundLayer::m_dFreqTo, 1, 48000},
            {"lowpass", &SSoundLayer::m_dLowpass, 0, 48000},
            {"lowpass_to", &SSoundLayer::m_dLowpassTo, 0, 48000},
            {"highpass", &SSoundLayer::m_dHighpass, 0, 48000},
            {"width", &SSoundLayer::m_dWidth, 1, 10000},
            {"step", &SSoundLayer::m_dStep, 0.001, 600},
            {"repeat", &SSoundLayer::m_dRepeat, 1, 10000},
            {"every", &SSoundLayer::m_dEvery, 0, 600},
        };
        for (const SField& field : kFields) {
            if (key != field.pszKey) continue;
            if (d < field.dMin || d > field.dMax) return Fail(nLine, key, "value out of range");
            layer.*field.pField = d;
            return true;
        }
        return Fail(nLine, key, "unknown key");
    }

    bool Parse(const std::string& text, std::vector<SSoundRecipe>& recipes)
    {
        static const std::map<std::string, SSoundLayer::EKind> kKinds = {{"tone", SSoundLayer::kTone},
                                                                         {"sweep", SSoundLayer::kSweep},
                                                                         {"noise", SSoundLayer::kNoise},
                                                                         {"click", SSoundLayer::kClick},
                                                                         {"notes", SSoundLayer::kNotes}};
        std::istringstream stream(text);
        std::string line;
        int nLine = 0;
        SSoundRecipe* pOpen = nullptr;
        while (std::getline(stream, line)) {
            ++nLine;
            line = StripComment(line);
            std::vector<std::string> words = SplitWords(line);
            if (words.empty()) continue;
            const std::string& keyword = words[0];
            if (keyword == "sound") {
                if (pOpen) return Fail(nLine, keyword, "the previous sound has no \"end\"");
                if (words.size() < 2) return Fail(nLine, keyword, "no output path");
                const std::string& output = words[1];
                // words[1] is never empty, so output[0] is valid. An absolute path, or ".."
                // anywhere in it (even "a..b"), is refused.
                if (output[0] == '/' || output.find("..") != std::string::npos)
                    return Fail(nLine, keyword, "the output path must stay below the output folder");
                // A recipe is appended only while none is open, so the pointer taken from back()
                // is not held across a later reallocation.
                recipes.emplace_back();
                pOpen = &recipes.back();
                pOpen->m_output = output;
                pOpen->m_nLine = nLine;
                for (size_t i = 2; i < words.size(); ++i) {
                    std::string key, value;
                    if (!SplitKey(words[i], key, value)) return Fail(nLine, words[i], "expected key=value");
                    if (!ParseSoundKey(nLine, key, value, *pOpen)) return false;
                }
                // Layer lines cannot set seconds, so a sound line that leaves it at zero or below
                // is refused here.
                if (pOpen->m_dSeconds <= 0) return Fail(nLine, keyword, "no \"seconds\"");
            } else if (keyword == "end") {
                if (!pOpen) return Fail(nLine, keyword, "no sound to end");
                if (pOpen->m_layers.empty()) return Fail(nLine, keyword, "the sound has no layer");
                pOpen = nullptr;
            } else if (kKinds.count(keyword) || ParseEffectKind(keyword)) {
                if (!pOpen) return Fail(nLine, keyword, "layer outside a sound");
                SSoundLayer layer;
                layer.m_nEffectKind = ParseEffectKind(keyword);
                if (!layer.m_nEffectKind) layer.m_eKind = kKinds.at(keyword);
                for (size_t i = 1; i < words.size(); ++i) {
                    std::string key, value;
                    if (!SplitKey(words[i], key, value)) return Fail(nLine, words[i], "expected key=value");
                    if (!ParseLayerKey(nLine, key, value, layer)) return false;
                }
                if (layer.m_eKind == SSoundLayer::kNotes && layer.m_notes.empty())
                    return Fail(nLine, keyword, "no \"seq\"");
                pOpen->m_layers.push_back(layer);
            } else {
                return Fail(nLine, keyword, "unknown keyword");
            }
        }
        // A sound still open at the end of the text is reported with the last line number.
        if (pOpen) return Fail(nLine, "sound", "the last sound has no \"end\"");
        return true;
    }

private:
    std::string m_fileName;
    std::string& m_error;
};

double Waveform(SSoundLayer::EShape eShape, double dPhase)
{
    // Only the fractional part of the phase matters. The triangle gives -1, 0, 1, 0 at cycle 0,
    // 0.25, 0.5, 0.75, and the saw rises from -1 to 1 each cycle.
    double dCycle = dPhase - std::floor(dPhase);
    switch (eShape) {
    case SSoundLayer::kSquare:
        return dCycle < 0.5 ? 1.0 : -1.0;
    case SSoundLayer::kSaw:
        return 2.0 * dCycle - 1.0;
    case SSoundLayer::kTriangle:
        return dCycle < 0.5 ? 4.0 * dCycle - 1.0 : 3.0 - 4.0 * dCycle;
    default:
        return std::sin(2.0 * kPi * dCycle);
    }
}

double Envelope(const SSoundLayer& layer, double t, double dLength)
{
    double dGain = 1.0;
    // The attack ramps linearly from 0. After it, decay falls exponentially from the attack's end:
    // attack 0.01 and decay 0.1 give e^-1 ≈ 0.37 at t = 0.11. With no decay the gain holds at 1.
    if (layer.m_dAttack > 0 && t < layer.m_dAttack)
        dGain = t / layer.m_dAttack;
    else if (layer.m_dDecay > 0)
        dGain = std::exp(-(t - layer.m_dAttack) / layer.m_dDecay);
    double dLeft = dLength - t;
    // The release fades linearly to 0 at dLength over its last release seconds; the max keeps the
    // gain from turning negative past the end.
    if (layer.m_dRelease > 0 && dLeft < layer.m_dRelease) dGain *= std::max(0.0, dLeft / layer.m_dRelease);
    return dGain;
}

// One-pole filter coefficient of a cut-off frequency.
double PoleCoefficient(double dCutoff, int nRate) { return 1.0 - std::exp(-2.0 * kPi * dCutoff / nRate); }

// Adds one layer's mono signal, starting at frame nFirst and lasting nFrames.
void RenderLayer(const SSoundLayer& layer, int nRate, std::vector<double>& mono, int64_t nFirst,
                 int64_t nFrames)
{
    double dLength = static_cast<double>(nFrames) / nRate;
    double dPhase = 0;
    double dLow = 0, dHighIn = 0, dHighOut = 0;
    // The voice is built on every call, so effect state, like the local phase and filter memories,
    // starts fresh for each repeat and each note.
    CEffectVoice voice(layer, nRate, dLength);
    // Frames past the end of the buffer are dropped, so a layer running beyond the rendered length
    // is cut off.
    for (int64_t i = 0; i < nFrames && nFirst + i < static_cast<int64_t>(mono.size()); ++i) {
        double t = static_cast<double>(i) / nRate;
        double dValue = 0;
        if (layer.m_nEffectKind) dValue = voice.Next(t); // a voice of SoundEffectLayers
        else switch (layer.m_eKind) {
        case SSoundLayer::kTone:
        case SSoundLayer::kSweep: {
            double dFrequency = layer.m_dFreq;
            // An exponential sweep: 200 to 800 Hz over 1 s is at 400 Hz after 0.5 s.
            if (layer.m_eKind == SSoundLayer::kSweep && dLength > 0)
                dFrequency = layer.m_dFreq * std::pow(layer.m_dFreqTo / layer.m_dFreq, t / dLength);
            dValue = Waveform(layer.m_eShape, dPhase);
            dPhase += dFrequency * voice.Vibrato(t) / nRate;
            break;
        }
        case SSoundLayer::kNoise: {
            // Noise draws from the shared generator, so all layers and repeats take one sequence
            // in render order. The seed set in RenderRecipe makes the result repeatable.
            dValue = 2.0 * CRandom::NextUnit() - 1.0;
            if (layer.m_dLowpass > 0) {
                double dCutoff = layer.m_dLowpass;
                if (layer.m_dLowpassTo > 0 && dLength > 0)
                    dCutoff = layer.m_dLowpass * std::pow(layer.m_dLowpassTo / layer.m_dLowpass, t / dLength);
                dLow += PoleCoefficient(dCutoff, nRate) * (dValue - dLow);
                dValue = dLow;
            }
            if (layer.m_dHighpass > 0) {
                double a = 1.0 - PoleCoefficient(layer.m_dHighpass, nRate);
                dHighOut = a * (dHighOut + dValue - dHighIn);
                dHighIn = dValue;
                dValue = dHighOut;
            }
            break;
        }
        case SSoundLayer::kClick: {
            // width is in samples and truncated: width 3 gives +1, +1, +1, -1, -1, -1, then
            // silence.
            int64_t nWidth = static_cast<int64_t>(layer.m_dWidth);
            dValue = i < nWidth ? 1.0 : (i < 2 * nWidth ? -1.0 : 0.0);
            break;
        }
        // RenderRecipe expands notes layers into tone copies, so this case adds silence.
        case SSoundLayer::kNotes:
            break;
        }
        // Tremolo applies to every kind, before amp and the envelope scale the value added into
        // the buffer.
        dValue *= voice.Tremolo(t);
        mono[static_cast<size_t>(nFirst + i)] += layer.m_dAmp * Envelope(layer, t, dLength) * dValue;
    }
}

} // namespace

bool ParseRecipes(const std::string& text, const std::string& fileName, std::vector<SSoundRecipe>& recipes,
                  std::string& error)
{
    CParser parser(fileName, error);
    return parser.Parse(text, recipes);
}

std::vector<int16_t> RenderRecipe(const SSoundRecipe& recipe)
{
    // Frames of the finished sound, truncated: 1.5 s at 44100 Hz is 66150.
    const int64_t nTotal = static_cast<int64_t>(recipe.m_dSeconds * recipe.m_nRate);
    // A loop is rendered twice as long; the second half (the tails) is folded
    // onto the first below. A sound with a loop fade (SoundEffectLayers.h) is
    // rendered that much past its end instead, and the overhang crossfaded
    // over the start; loop=1 takes precedence.
    const int64_t nFade = recipe.m_bLoop ? 0 : static_cast<int64_t>(recipe.m_dLoopFade * recipe.m_nRate);
    // With loopfade 0.2 at 44100 Hz, nFade is 8820 and 74970 frames are rendered. With loop=1 the
    // 1.5 s example renders 132300 frames.
    const int64_t nRendered = recipe.m_bLoop ? 2 * nTotal : nTotal + nFade;
    // Seeding before any layer makes noise and crackle repeat exactly for the same recipe.
    CRandom::Seed(recipe.m_nSeed);
    std::vector<double> left(static_cast<size_t>(nRendered), 0.0), right(static_cast<size_t>(nRendered), 0.0);
    for (const SSoundLayer& layer : recipe.m_layers) {
        // Each layer alone, then panned into the two channels with equal power.
        std::vector<double> mono(static_cast<size_t>(nRendered), 0.0);
        // repeat is truncated. start 0.1, every 0.25 and repeat 3 start copies at 0.1, 0.35 and
        // 0.6 s, all added into the same mono buffer.
        for (int nRepeat = 0; nRepeat < static_cast<int>(layer.m_dRepeat); ++nRepeat) {
            int64_t nFirst =
                static_cast<int64_t>((layer.m_dStart + nRepeat * layer.m_dEvery) * recipe.m_nRate);
            if (layer.m_eKind == SSoundLayer::kNotes) {
                SSoundLayer note = layer;
                note.m_eKind = SSoundLayer::kTone;
                // Each note owns a slot of step seconds. Without length it lasts one slot; a
                // longer length makes neighbouring notes overlap, and a rest leaves its slot
                // silent.
                int64_t nStep = static_cast<int64_t>(layer.m_dStep * recipe.m_nRate);
                for (size_t i = 0; i < layer.m_notes.size(); ++i) {
                    if (layer.m_notes[i] <= 0) continue;
                    note.m_dFreq = layer.m_notes[i];
                    int64_t nLength =
                        layer.m_dLength > 0 ? static_cast<int64_t>(layer.m_dLength * recipe.m_nRate) : nStep;
                    RenderLayer(note, recipe.m_nRate, mono, nFirst + static_cast<int64_t>(i) * nStep,
                                nLength);
                }
            } else {
                // Without length a layer runs from its start to the end of the sound plus any loop
                // fade; a start beyond that gives a negative length, and nothing is added.
                int64_t nLength = layer.m_dLength > 0 ? static_cast<int64_t>(layer.m_dLength * recipe.m_nRate)
                                                      : nTotal + nFade - nFirst;
                RenderLayer(layer, recipe.m_nRate, mono, nFirst, nLength);
            }
        }
        // Pan -1..1 maps to an angle of 0..π/2. At pan 0 both cos and sin are 0.707, so with the
        // √2 factor a centred layer keeps gain 1 in each channel; pan -1 gives left √2 and right
        // 0.
        double dAngle = (layer.m_dPan + 1.0) * kPi / 4.0;
        double dLeft = recipe.m_nChannels == 2 ? std::cos(dAngle) * std::sqrt(2.0) : 1.0;
        double dRight = recipe.m_nChannels == 2 ? std::sin(dAngle) * std::sqrt(2.0) : 1.0;
        for (size_t i = 0; i < mono.size(); ++i) {
            left[i] += dLeft * mono[i];
            right[i] += dRight * mono[i];
        }
    }
    // loopfade folds its overhang back first. With loop=1, nFade is 0 and the whole second half is
    // added onto the first below, so a tail ringing past the end continues at the start.
    if (nFade > 0) FoldLoopTail(&left, &right, nTotal, nFade);
    if (recipe.m_bLoop) {
        for (int64_t i = nTotal; i < nRendered; ++i) {
            left[static_cast<size_t>(i - nTotal)] += left[static_cast<size_t>(i)];
            right[static_cast<size_t>(i - nTotal)] += right[static_cast<size_t>(i)];
        }
        left.resize(static_cast<size_t>(nTotal));
        right.resize(static_cast<size_t>(nTotal));
    }
    double dScale = 1.0;
    // Scales so the largest absolute sample of either channel becomes the peak; an all-silent
    // sound keeps scale 1.
    if (recipe.m_dPeak > 0) {
        double dPeak = 0;
        for (size_t i = 0; i < left.size(); ++i)
            dPeak = std::max({dPeak, std::fabs(left[i]), std::fabs(right[i])});
        if (dPeak > 0) dScale = recipe.m_dPeak / dPeak;
    }
    std::vector<int16_t> samples;
    samples.reserve(static_cast<size_t>(nTotal * recipe.m_nChannels));
    auto ToSample = [dScale](double d) {
        // Clamped to -1..1 after scaling, then rounded onto the range ±32767.
        return static_cast<int16_t>(std::lround(std::clamp(d * dScale, -1.0, 1.0) * 32767.0));
    };
    // Stereo samples are interleaved left then right; mono writes only the left buffer.
    for (size_t i = 0; i < left.size(); ++i) {
        samples.push_back(ToSample(left[i]));
        if (recipe.m_nChannels == 2) samples.push_back(ToSample(right[i]));
    }
    return samples;
}

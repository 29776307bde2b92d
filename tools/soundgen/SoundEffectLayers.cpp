/*
 * Implements the effect voices and key parsing declared in SoundEffectLayers.h. While the recipe
 * parser reads a layer line, it calls ParseEffectKind and ParseEffectLayerKey, which fill
 * SEffectLayerSettings. For each layer render, the renderer builds one CEffectVoice and, for an
 * effect layer, calls Next once per sample with the time since the layer's start. A voice keeps
 * its phases, burst level and filter memories between calls, so samples must be asked for in order
 * from time zero. Vibrato and Tremolo keep no state and also serve the core kinds; FoldLoopTail
 * works on the mixed stereo buffers afterwards.
 */
#include "SoundEffectLayers.h"

#include "SoundRecipe.h"

#include "core/CRandom.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace {

const double kPi = 3.14159265358979323846;
// Longest loop fade a sound may ask for, in seconds.
const double kMaxLoopFade = 5.0;

// Reads a comma-separated list such as "1,2.76,5.4". Every item must parse completely as a number
// above 0 and at most 1000. An empty list or an empty item, as in "1,,2", fails and leaves the
// items already read in pValues.
int ParseList(const std::string& value, std::vector<double>* pValues)
{
    std::istringstream stream(value);
    std::string item;
    pValues->clear();
    while (std::getline(stream, item, ',')) {
        char* pEnd = nullptr;
        double d = std::strtod(item.c_str(), &pEnd);
        if (item.empty() || !pEnd || *pEnd != 0 || !std::isfinite(d) || d <= 0 || d > 1000) return 0;
        pValues->push_back(d);
    }
    return pValues->empty() ? 0 : 1;
}

double Cycle(double dPhase) { return std::sin(2.0 * kPi * (dPhase - std::floor(dPhase))); }

// One-pole coefficient, the share of the step towards the input taken each sample: for 1000 Hz at
// 48000 Hz it is 1 - exp(-0.1309), about 0.123.
double PoleCoefficient(double dCutoff, int nRate) { return 1.0 - std::exp(-2.0 * kPi * dCutoff / nRate); }

} // namespace

int ParseEffectKind(const std::string& word)
{
    if (word == "modal") return kEffectKindModal;
    if (word == "fm") return kEffectKindFm;
    if (word == "crackle") return kEffectKindCrackle;
    return kEffectKindNone;
}

int ParseEffectLayerKey(const std::string& key, const std::string& value, SEffectLayerSettings* pSettings,
                        std::string* pMessage)
{
    if (key == "ratios" || key == "gains") {
        if (ParseList(value, key == "ratios" ? &pSettings->m_ratios : &pSettings->m_gains)) return 1;
        *pMessage = "expected a list of positive numbers";
        return 0;
    }
    struct SField {
        const char* pszKey;
        double SEffectLayerSettings::*pField;
        double dMin, dMax;
    };
    // A key found in this table returns 1 or 0, never -1. The recipe parser asks here before its
    // own table, so "rate" on any layer line is the crackle rate.
    static const SField kFields[] = {
        {"ring", &SEffectLayerSettings::m_dRing, 0.0005, 60},
        {"damp", &SEffectLayerSettings::m_dDamp, 0, 8},
        {"mod", &SEffectLayerSettings::m_dModRatio, 0.01, 64},
        {"index", &SEffectLayerSettings::m_dIndex, 0, 64},
        {"index_to", &SEffectLayerSettings::m_dIndexTo, 0, 64},
        {"rate", &SEffectLayerSettings::m_dRate, 0.1, 20000},
        {"vibrato", &SEffectLayerSettings::m_dVibrato, 0, 200},
        {"vibrato_depth", &SEffectLayerSettings::m_dVibratoDepth, 0, 0.9},
        {"tremolo", &SEffectLayerSettings::m_dTremolo, 0, 500},
        {"tremolo_depth", &SEffectLayerSettings::m_dTremoloDepth, 0, 1},
    };
    for (const SField& field : kFields) {
        if (key != field.pszKey) continue;
        char* pEnd = nullptr;
        double d = std::strtod(value.c_str(), &pEnd);
        if (value.empty() || !pEnd || *pEnd != 0 || !std::isfinite(d)) {
            *pMessage = "not a number";
            return 0;
        }
        if (d < field.dMin || d > field.dMax) {
            *pMessage = "value out of range";
            return 0;
        }
        pSettings->*field.pField = d;
        return 1;
    }
    return -1;
}

int ParseEffectSoundKey(const std::string& key, double dValue, double* pdLoopFade)
{
    if (key != "loopfade" || dValue < 0 || dValue > kMaxLoopFade) return 0;
    *pdLoopFade = dValue;
    return 1;
}

CEffectVoice::CEffectVoice(const SSoundLayer& layer, int nRate, double dLength)
    : m_layer(layer), m_settings(layer.m_effect), m_nRate(nRate), m_dLength(dLength)
{
    // With no ratios the voice still has one partial, at ratio 1 with gain 1, which is the 1 / (k
    // + 1) default for k = 0.
    size_t nPartials = std::max<size_t>(1, m_settings.m_ratios.size());
    m_phases.assign(nPartials, 0.0);
}

double CEffectVoice::Vibrato(double t) const
{
    // Depth is at most 0.9, so the factor stays between 0.1 and 1.9 and a phase step never turns
    // negative.
    if (m_settings.m_dVibrato <= 0 || m_settings.m_dVibratoDepth <= 0) return 1.0;
    return 1.0 + m_settings.m_dVibratoDepth * std::sin(2.0 * kPi * m_settings.m_dVibrato * t);
}

double CEffectVoice::Tremolo(double t) const
{
    if (m_settings.m_dTremolo <= 0 || m_settings.m_dTremoloDepth <= 0) return 1.0;
    double dWave = 0.5 - 0.5 * std::cos(2.0 * kPi * m_settings.m_dTremolo * t);
    return 1.0 - m_settings.m_dTremoloDepth * dWave;
}

double CEffectVoice::Next(double t)
{
    switch (m_layer.m_nEffectKind) {
    case kEffectKindModal:
        return Modal(t);
    case kEffectKindFm:
        return Fm(t);
    case kEffectKindCrackle:
        return Crackle();
    default:
        return 0.0;
    }
}

double CEffectVoice::Modal(double t)
{
    // Higher partials of a real body lose their energy sooner: each rings for
    // ring / ratio^damp, so a damped body (wood) thuds and a stiff one (steel,
    // glass) keeps singing.
    double dSum = 0.0, dGains = 0.0, dVibrato = Vibrato(t);
    for (size_t k = 0; k < m_phases.size(); ++k) {
        double dRatio = k < m_settings.m_ratios.size() ? m_settings.m_ratios[k] : 1.0;
        double dGain =
            k < m_settings.m_gains.size() ? m_settings.m_gains[k] : 1.0 / static_cast<double>(k + 1);
        // For ring 0.2, ratio 2.76 and damp 1, the partial's time constant is about 0.072 s; damp
        // 0 gives every partial the same ring.
        double dRing = m_settings.m_dRing / std::pow(dRatio, m_settings.m_dDamp);
        dSum += dGain * std::exp(-t / dRing) * Cycle(m_phases[k]);
        dGains += dGain;
        m_phases[k] += m_layer.m_dFreq * dRatio * dVibrato / m_nRate;
    }
    // Each term is at most its gain in size, so dividing by the summed gains keeps the mix within
    // -1..1.
    return dGains > 0 ? dSum / dGains : 0.0;
}

double CEffectVoice::Fm(double t)
{
    // Glide position runs from 0 at the layer's start to 1 at its end. The carrier glides
    // exponentially, so 200 to 800 Hz passes 400 Hz half way.
    double dFraction = m_dLength > 0 ? std::min(1.0, t / m_dLength) : 0.0;
    double dFrequency = m_layer.m_dFreq * std::pow(m_layer.m_dFreqTo / m_layer.m_dFreq, dFraction);
    dFrequency *= Vibrato(t);
    double dIndex = m_settings.m_dIndex;
    // index_to defaults to -1 and its range starts at 0, so the index glides linearly only when
    // index_to is given.
    if (m_settings.m_dIndexTo >= 0) dIndex += (m_settings.m_dIndexTo - m_settings.m_dIndex) * dFraction;
    double dValue = std::sin(2.0 * kPi * (m_dPhase - std::floor(m_dPhase)) + dIndex * Cycle(m_dModPhase));
    m_dPhase += dFrequency / m_nRate;
    m_dModPhase += dFrequency * m_settings.m_dModRatio / m_nRate;
    return dValue;
}

double CEffectVoice::Crackle()
{
    // Each sample starts a click with probability rate / nRate; 40 / 48000 gives about 40 per
    // second. A new click replaces a running one at a level from 0.4 to 1.
    if (CRandom::NextUnit() < m_settings.m_dRate / m_nRate) m_dBurst = 0.4 + 0.6 * CRandom::NextUnit();
    double dValue = (2.0 * CRandom::NextUnit() - 1.0) * m_dBurst;
    m_dBurst *= std::exp(-1.0 / std::max(1.0, m_layer.m_dWidth));
    if (m_layer.m_dLowpass > 0) {
        m_dLow += PoleCoefficient(m_layer.m_dLowpass, m_nRate) * (dValue - m_dLow);
        dValue = m_dLow;
    }
    if (m_layer.m_dHighpass > 0) {
        // One-pole high-pass: a = exp(-2π cutoff / rate), and each output keeps a share a of the
        // previous output plus the input's latest change.
        double a = 1.0 - PoleCoefficient(m_layer.m_dHighpass, m_nRate);
        m_dHighOut = a * (m_dHighOut + dValue - m_dHighIn);
        m_dHighIn = dValue;
        dValue = m_dHighOut;
    }
    return dValue;
}

void FoldLoopTail(std::vector<double>* pLeft, std::vector<double>* pRight, int64_t nTotal, int64_t nFade)
{
    for (std::vector<double>* pChannel : {pLeft, pRight}) {
        std::vector<double>& x = *pChannel;
        // The overhang actually present and nTotal both limit the fold, so a fade longer than
        // either folds only what exists.
        int64_t nFold = std::min<int64_t>(nFade, static_cast<int64_t>(x.size()) - nTotal);
        nFold = std::min(nFold, nTotal);
        for (int64_t i = 0; i < nFold; ++i) {
            // Equal-power weights: with nFold = 4 at i = 0, w is π/16, so the start keeps sin w ≈
            // 0.20 and the tail adds cos w ≈ 0.98. By the last frame the weights have traded
            // places, so playback passes from the tail into the original start.
            double w = (static_cast<double>(i) + 0.5) / static_cast<double>(nFold) * kPi / 2.0;
            x[static_cast<size_t>(i)] =
                std::sin(w) * x[static_cast<size_t>(i)] + std::cos(w) * x[static_cast<size_t>(nTotal + i)];
        }
        if (static_cast<int64_t>(x.size()) > nTotal) x.resize(static_cast<size_t>(nTotal));
    }
}

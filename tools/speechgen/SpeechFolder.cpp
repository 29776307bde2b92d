/*
 * Reads a sentence file's text into a list of sentences and shapes one mono 16-bit speech
 * recording for the game; the two functions share no state. ParseSentences trims each line, drops
 * empty and '#' lines, and accepts only between 1 and kMaxSentences sentences. ShapeRecording cuts
 * quiet samples off both ends, scales the rest to kSpeechPeak, ramps its edges, and pads it with
 * silence.
 */
#include "SpeechFolder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace {

// Samples quieter than this (of full scale) count as silence when trimming.
constexpr int kSilence = 300;

std::string Trim(const std::string& text)
{
    const size_t nFirst = text.find_first_not_of(" \t\r\n");
    if (nFirst == std::string::npos) return std::string();
    const size_t nLast = text.find_last_not_of(" \t\r\n");
    return text.substr(nFirst, nLast - nFirst + 1);
}

} // namespace

bool ParseSentences(const std::string& text, const std::string& fileName, std::vector<std::string>& sentences,
                    std::string& error)
{
    std::istringstream stream(text);
    std::string line;
    while (std::getline(stream, line)) {
        line = Trim(line);
        // '#' is tested after trimming, so an indented comment line is dropped too.
        if (line.empty() || line[0] == '#') continue;
        sentences.push_back(line);
    }
    if (sentences.empty()) {
        error = fileName + ": no sentence";
        return false;
    }
    if (static_cast<int>(sentences.size()) > kMaxSentences) {
        error = fileName + ": more than " + std::to_string(kMaxSentences) + " sentences";
        return false;
    }
    return true;
}

std::vector<int16_t> ShapeRecording(const std::vector<int16_t>& samples, int nRate)
{
    size_t nFirst = 0;
    size_t nEnd = samples.size();
    while (nFirst < nEnd && std::abs(samples[nFirst]) < kSilence) ++nFirst;
    while (nEnd > nFirst && std::abs(samples[nEnd - 1]) < kSilence) --nEnd;
    int nPeak = 0;
    for (size_t i = nFirst; i < nEnd; ++i) nPeak = std::max(nPeak, std::abs(static_cast<int>(samples[i])));
    // A peak of 16384 gives a gain of 0.8 * 32767 / 16384, about 1.6; silence keeps gain 0.
    const double dGain = nPeak > 0 ? kSpeechPeak * 32767.0 / nPeak : 0.0;
    const size_t nLead = static_cast<size_t>(kSpeechLead * nRate);
    const size_t nTail = static_cast<size_t>(kSpeechTail * nRate);
    // At 22050 Hz the fade is 176.4 samples; the floor of 1 keeps the division below finite.
    const double dFade = std::max(1.0, kSpeechFade * nRate);
    std::vector<int16_t> out(nLead, 0);
    const size_t nVoice = nEnd - nFirst;
    for (size_t i = 0; i < nVoice; ++i) {
        // Distance to the nearer end of the voice, so both ends ramp from 0.
        const double dEdge = std::min(static_cast<double>(i), static_cast<double>(nVoice - 1 - i));
        const double dRamp = std::min(1.0, dEdge / dFade);
        const double dValue = samples[nFirst + i] * dGain * dRamp;
        // Clamping to ±32767 keeps the result symmetric and inside int16_t.
        out.push_back(static_cast<int16_t>(std::lround(std::clamp(dValue, -32767.0, 32767.0))));
    }
    out.insert(out.end(), nTail, 0);
    return out;
}

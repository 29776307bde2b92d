#pragma once
// The professor's sentences and their recordings.
//
// A sentence file holds one German sentence a line (UTF-8, as espeak-ng
// reads it); empty lines and lines starting with '#' are left out. The n-th
// sentence (from 0) of "<folder>.txt" becomes "data/sounds/<folder>/NN.ogg"
// (two digits), the numbering the game plays from.
//
// A recording is shaped for the game: espeak-ng's output is cut to the part
// that is not silent, faded in and out over a few milliseconds (no click),
// given a short lead of silence, and brought to one peak level, so that
// every sentence sounds equally loud.
#include <cstdint>
#include <string>
#include <vector>

// The sentences of a file's text; false with a message when there are none
// or more than kMaxSentences (the numbering has two digits).
bool ParseSentences(const std::string& text, const std::string& fileName, std::vector<std::string>& sentences,
                    std::string& error);

// Shapes 16-bit mono samples as described above.
std::vector<int16_t> ShapeRecording(const std::vector<int16_t>& samples, int nRate);

constexpr int kMaxSentences = 100;
// The peak every recording is brought to (of full scale).
constexpr double kSpeechPeak = 0.8;
// Silence before the voice starts and after it ends, in seconds.
constexpr double kSpeechLead = 0.12;
constexpr double kSpeechTail = 0.2;
// Fade at both ends of the voice, in seconds.
constexpr double kSpeechFade = 0.008;

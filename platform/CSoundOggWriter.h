#pragma once
// Encodes 16-bit signed PCM (interleaved, 1 or 2 channels) as an Ogg Vorbis
// stream through libvorbisenc, at a variable bit rate of the given quality
// (-0.1 lowest .. 1.0 highest). The stream's serial number is fixed, so the
// same samples always give the same bytes.
#include <cstdint>
#include <vector>

class CSoundOggWriter {
public:
    // Appends the encoded stream to out; 1, or 0 for bad arguments or a failing encoder.
    static int Encode(const int16_t* pSamples, int64_t nFrames, int nChannels, int nRate, float fQuality,
                      std::vector<uint8_t>& out);
    // Encodes into pszPath: written to a temporary file beside it, checked,
    // then renamed over the old file, so a failed write never loses it. 1 or 0.
    static int WriteFile(const char* pszPath, const int16_t* pSamples, int64_t nFrames, int nChannels,
                         int nRate, float fQuality);
};

#pragma once
// Helpers of the sound tests: a sound device on OpenAL Soft's loopback output
// (exact sample counts rendered on demand), a sound source over PCM in
// memory, and builders for WAVE and Ogg Vorbis fixtures.
#define AL_ALEXT_PROTOTYPES
#include "platform/CSound.h"
#include "platform/CSoundDeviceOpenAL.h"
#include "platform/CSoundOggWriter.h"

#include <AL/alext.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace soundtest {

// OpenAL Soft reads its driver list once, at its first use: the tests never
// reach a sound card, and the loopback device needs none.
struct SNullDrivers {
    SNullDrivers() { setenv("ALSOFT_DRIVERS", "null", 0); }
};
inline SNullDrivers g_nullDrivers;

// The OpenAL device with its output rendered into memory as float stereo at
// the device's rate: nothing plays until Render is called.
class CLoopbackSoundDevice : public CSoundDeviceOpenAL {
public:
    int InitDefault(int nFrequency = 22050) { return Init(0, nullptr, 0, 2, nFrequency, 16, nullptr); }

    // Mixes nFrames stereo frames; left and right interleaved.
    std::vector<float> Render(int nFrames)
    {
        std::vector<float> samples(static_cast<size_t>(nFrames) * 2);
        if (nFrames > 0) alcRenderSamplesSOFT(GetOutputDevice(), samples.data(), nFrames);
        return samples;
    }

protected:
    ALCdevice* OpenOutputDevice(const char* pszName) override
    {
        if (pszName) return nullptr;
        return alcLoopbackOpenDeviceSOFT(nullptr);
    }
    ALCcontext* CreateOutputContext(ALCdevice* pDevice, int nFrequency) override
    {
        const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                     ALC_STEREO_SOFT,
                                     ALC_FORMAT_TYPE_SOFT,
                                     ALC_FLOAT_SOFT,
                                     ALC_FREQUENCY,
                                     nFrequency,
                                     ALC_HRTF_SOFT,
                                     ALC_FALSE,
                                     0};
        return alcCreateContext(pDevice, attributes);
    }
};

// A sound over PCM bytes held by the test; counts reads and rewinds.
class CMemorySound : public CSound {
public:
    CMemorySound(int nFormat, int nFrequency, std::vector<uint8_t> pcm)
        : m_nFormat(nFormat), m_nFrequency(nFrequency), m_pcm(std::move(pcm))
    {
    }
    int Open(const char*, int) override { return 1; }
    void Close() override {}
    int GetBitsPerSample() override
    {
        return (m_nFormat == kFormatMono8 || m_nFormat == kFormatStereo8) ? 8 : 16;
    }
    int GetFrequency() override { return m_nFrequency; }
    int64_t GetStoredSize() override { return static_cast<int64_t>(m_pcm.size()); }
    int64_t GetSize() override { return static_cast<int64_t>(m_pcm.size()); }
    int GetFormat() override { return m_nFormat; }
    int64_t Read(void* pBuffer, int64_t nPosition, int64_t nCount) override
    {
        ++m_nReads;
        int64_t nSize = GetSize();
        if (nPosition < 0 || nPosition > nSize) return 0;
        if (nCount == -1) nCount = nSize;
        if (nCount > nSize - nPosition) nCount = nSize - nPosition;
        if (nCount <= 0) return 0;
        std::memcpy(pBuffer, m_pcm.data() + nPosition, static_cast<size_t>(nCount));
        return nCount;
    }
    void Rewind() override { ++m_nRewinds; }

    int m_nReads = 0;
    int m_nRewinds = 0;

private:
    int m_nFormat;
    int m_nFrequency;
    std::vector<uint8_t> m_pcm;
};

inline std::vector<uint8_t> PcmBytes(const std::vector<int16_t>& samples)
{
    std::vector<uint8_t> bytes(samples.size() * 2);
    for (size_t i = 0; i < samples.size(); ++i) {
        uint16_t u = static_cast<uint16_t>(samples[i]);
        bytes[2 * i] = static_cast<uint8_t>(u & 0xFF);
        bytes[2 * i + 1] = static_cast<uint8_t>(u >> 8);
    }
    return bytes;
}

// nFrames of one constant 16-bit value (mono).
inline std::vector<uint8_t> ConstantMono16(int nFrames, int16_t nValue)
{
    return PcmBytes(std::vector<int16_t>(static_cast<size_t>(nFrames), nValue));
}

// A mono 16-bit sound whose samples never repeat within nFrames and are never 0.
inline std::vector<int16_t> DistinctMono16(int nFrames)
{
    std::vector<int16_t> samples(static_cast<size_t>(nFrames));
    for (int i = 0; i < nFrames; ++i)
        samples[static_cast<size_t>(i)] = static_cast<int16_t>(1000 + (i * 7) % 30000);
    return samples;
}

// A noisy but reproducible mono or stereo 16-bit signal.
inline std::vector<int16_t> TestSignal(int nFrames, int nChannels)
{
    std::vector<int16_t> samples(static_cast<size_t>(nFrames) * static_cast<size_t>(nChannels));
    uint32_t nState = 1;
    for (size_t i = 0; i < samples.size(); ++i) {
        nState = nState * 1664525u + 1013904223u;
        double dTone = 8000.0 * ((i / nChannels) % 50 < 25 ? 1 : -1);
        samples[i] = static_cast<int16_t>(dTone + static_cast<int>((nState >> 16) % 4000) - 2000);
    }
    return samples;
}

inline void PutU16(std::string& s, unsigned v)
{
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}
inline void PutU32(std::string& s, uint32_t v)
{
    PutU16(s, v & 0xFFFF);
    PutU16(s, v >> 16);
}

// One chunk: identifier, size (the content's size unless given), content and
// the pad byte of an odd size.
inline std::string Chunk(const std::string& id, const std::string& content, int64_t nDeclaredSize = -1)
{
    std::string s = id.substr(0, 4);
    PutU32(s,
           static_cast<uint32_t>(nDeclaredSize >= 0 ? nDeclaredSize : static_cast<int64_t>(content.size())));
    s += content;
    if (content.size() % 2) s += '\0';
    return s;
}

inline std::string FmtContent(unsigned nTag, unsigned nChannels, uint32_t nRate, unsigned nBits,
                              int nBlockAlign = -1)
{
    unsigned nAlign = nBlockAlign >= 0 ? static_cast<unsigned>(nBlockAlign) : nChannels * nBits / 8;
    std::string s;
    PutU16(s, nTag);
    PutU16(s, nChannels);
    PutU32(s, nRate);
    PutU32(s, nRate * nAlign);
    PutU16(s, nAlign);
    PutU16(s, nBits);
    return s;
}

// A RIFF WAVE file around the chunks; the RIFF size counts what follows it.
inline std::string Riff(const std::string& chunks)
{
    std::string s = "RIFF";
    PutU32(s, static_cast<uint32_t>(4 + chunks.size()));
    return s + "WAVE" + chunks;
}

inline std::string AsString(const std::vector<uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

inline std::vector<uint8_t> EncodeOgg(const std::vector<int16_t>& samples, int nChannels, int nRate)
{
    std::vector<uint8_t> out;
    CSoundOggWriter::Encode(samples.data(), static_cast<int64_t>(samples.size()) / nChannels, nChannels,
                            nRate, 0.4f, out);
    return out;
}

} // namespace soundtest

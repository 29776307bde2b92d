#pragma once
// The sound device on OpenAL: 16 channels, each one source with two buffers.
//
// A whole sound is decoded at once into buffer 1. A streamed sound is fed in
// pieces through the two buffers in turn: each piece holds
// bits per sample / 4 x frequency x 4 bytes of the device's configured format
// (four seconds of 16-bit stereo at the device rate), and UpdateStreams
// refills a buffer once the source has played it.
//
// The device borrows the CSound sources it plays: their owners call
// ReleaseSound before they close, reopen or delete a source.
#include "core/CArray.h"
#include "platform/CSoundDevice.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <cstdint>
#include <vector>

class CSoundDeviceOpenAL : public CSoundDevice {
    DECLARE_CLASS()
public:
    enum {
        kInitialScratchSize = 1048576,
        kDefaultFrequency = 22050,
        kDefaultBitsPerSample = 16,
    };

    CSoundDeviceOpenAL();
    ~CSoundDeviceOpenAL() override;
    CSoundDeviceOpenAL(const CSoundDeviceOpenAL&) = delete;
    CSoundDeviceOpenAL& operator=(const CSoundDeviceOpenAL&) = delete;

    int Init(int n3DAllowed, CViewport* pViewport, int nReserved, int16_t nChannels, int nFrequency,
             int16_t nBitsPerSample, CLogFile* pLog) override;
    void Shutdown() override;
    int Play(int nChannel, CSound* pSound, int bLoop, int bStreamed) override;
    int StopSound(CSound* pSound, int bRewind) override;
    int Stop(int nChannel, int bRewind) override;
    int Pause(int nChannel) override;
    int Resume(int nChannel) override;
    int SetFrequency(int nChannel, int nFrequency) override;
    int SetPan(int nChannel, int nPan) override;
    int SetVolume(int nChannel, int nVolume) override;
    int IsPlaying(int nChannel) override;
    int IsSoundPlaying(CSound* pSound) override;
    int IsStreamed(int nChannel) override;
    int IsSoundStreamed(CSound* pSound) override;
    int FindChannel(CSound* pSound) override;
    CSound* GetChannelSound(int nChannel) override;
    int UpdateStreams() override;
    void ReleaseSound(CSound* pSound) override;

    // State for diagnostics and tests.
    int IsOpen() const { return m_pContext != nullptr; }
    int GetChannelCount() const { return m_channels.GetCount(); }
    // The channel's OpenAL source and buffers (nIndex 0 or 1); 0 when out of range.
    ALuint GetSourceName(int nChannel) const;
    ALuint GetBufferName(int nChannel, int nIndex) const;
    // Bytes in each of the two buffers of a streamed channel.
    int64_t GetStreamPieceSize() const;
    int64_t GetScratchSize() const { return m_nScratchSize; }
    int GetFrequency() const { return m_nFrequency; }
    int GetBitsPerSample() const { return m_nBitsPerSample; }
    ALCdevice* GetOutputDevice() const { return m_pDevice; }

protected:
    // Opens the output device by name (null: the default device); null when
    // none opens. Tests open a loopback device here.
    virtual ALCdevice* OpenOutputDevice(const char* pszName);
    // Creates the context that mixes at nFrequency samples per second.
    virtual ALCcontext* CreateOutputContext(ALCdevice* pDevice, int nFrequency);

private:
    struct SChannel {
        CSound* m_pSound; // not owned; null while the channel is empty
        int m_bStreamed;
        int64_t m_nPosition; // streamed: byte position of the next read
        ALuint m_nBuffers[2];
        ALuint m_nSource;
        int m_bLoop;
    };

    void Log(const char* pszText) const;
    // Init's steps: the configured rate and sample size (bad ones fall back to
    // the defaults with a log line), the output device and its current
    // context, and the 16 channels. Each failing step logs its line and answers 0.
    void CheckFormat();
    int OpenOutput();
    int CreateChannels();
    int IsValidChannel(int nChannel) const { return nChannel >= 0 && nChannel < m_channels.GetCount(); }
    int IsChannelStopped(int nChannel) const;
    int FindFreeChannel(CSound* pSound) const;
    int SetUpChannel(CSound* pSound, int bStreamed, int nChannel, int bLoop);
    // Attaches buffer 1 to the channel's source and plays it from the start.
    void PlayWholeSound(SChannel& channel, int bLoop);
    void RestartStoppedChannels(int bLoop);
    int RenewChannelObjects(SChannel& channel);
    void DeleteChannelObjects(SChannel& channel);
    int GrowScratch(int64_t nSize);
    int64_t FillPiece(SChannel& channel, uint8_t* pPiece, int64_t nPieceSize, int* pbEnded);
    int64_t ReadFrames(CSound* pSound, uint8_t* pBuffer, int64_t nPosition, int64_t nCount) const;

    CLogFile* m_pLog = nullptr;
    ALCdevice* m_pDevice = nullptr;
    ALCcontext* m_pContext = nullptr;
    std::vector<uint8_t> m_scratch;
    int64_t m_nScratchSize = kInitialScratchSize;
    int m_nChannelLimit = kChannelLimit;
    int m_nFrequency = kDefaultFrequency;
    int m_nBitsPerSample = kDefaultBitsPerSample;
    CArray<SChannel> m_channels;
};

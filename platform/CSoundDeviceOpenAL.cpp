/*
 * Plays CSound sources through OpenAL, with each channel made of one OpenAL source and two buffers
 * that are created at Init and renewed whenever a sound is set up. A whole sound is read at once
 * into the first buffer and loops through the source's own looping flag. A streamed sound is fed
 * in pieces of GetStreamPieceSize bytes that alternate between the two buffers; FillPiece reads
 * them from the channel's byte position and wraps a looping stream. One scratch vector, grown on
 * demand and freed at Shutdown, stages the PCM for every upload. Init must succeed before Play,
 * UpdateStreams must run each tick while streams play, and ReleaseSound must come before the owner
 * frees a sound.
 */
#include "platform/CSoundDeviceOpenAL.h"

#include "core/CLogFile.h"
#include "platform/CSound.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>

IMPLEMENT_CLASS(CSoundDeviceOpenAL, CSoundDevice)

namespace {

// OpenAL format of a sound format code; 0 for a code the device cannot play.
ALenum ToALFormat(int nFormat)
{
    switch (nFormat) {
    case CSound::kFormatMono8:
        return AL_FORMAT_MONO8;
    case CSound::kFormatMono16:
        return AL_FORMAT_MONO16;
    case CSound::kFormatStereo8:
        return AL_FORMAT_STEREO8;
    case CSound::kFormatStereo16:
        return AL_FORMAT_STEREO16;
    default:
        return 0;
    }
}

// Pitches outside this range are clamped: a playback rate is never refused.
const float kMinPitch = 0.001f;
const float kMaxPitch = 100.0f;
// The largest whole sound one OpenAL buffer takes.
const int64_t kMaxWholeSize = INT_MAX;
// Configured rates outside this range fall back to the default.
const int kMinFrequency = 4000;
const int kMaxFrequency = 192000;
// Silence: unsigned 8-bit samples rest at their middle, signed 16-bit ones at 0.
const int kSilence8 = 0x80;
const int kSilence16 = 0;

int SilenceByte(int nFormat)
{
    return nFormat == CSound::kFormatMono8 || nFormat == CSound::kFormatStereo8 ? kSilence8 : kSilence16;
}

// The bytes of a filled piece to queue: a piece that holds the end of the
// sound stops there, so that the channel is free right after the sound.
int64_t QueuedBytes(int64_t nFilled, int64_t nPieceSize, int bEnded) { return bEnded ? nFilled : nPieceSize; }

} // namespace

CSoundDeviceOpenAL::CSoundDeviceOpenAL() { m_channels.SetGrowStep(kChannelLimit); }

// Shutdown clears every pointer it releases, so destroying a device that never opened, or one that
// Init has already shut down, does nothing more.
CSoundDeviceOpenAL::~CSoundDeviceOpenAL() { Shutdown(); }

void CSoundDeviceOpenAL::Log(const char* pszText) const
{
    if (m_pLog) m_pLog->Write(pszText);
}

ALCdevice* CSoundDeviceOpenAL::OpenOutputDevice(const char* pszName) { return alcOpenDevice(pszName); }

ALCcontext* CSoundDeviceOpenAL::CreateOutputContext(ALCdevice* pDevice, int nFrequency)
{
    // The attribute list holds ALC_FREQUENCY with the checked rate and ends with the 0 that
    // alcCreateContext requires.
    const ALCint attributes[] = {ALC_FREQUENCY, nFrequency, 0};
    return alcCreateContext(pDevice, attributes);
}

int CSoundDeviceOpenAL::Init(int, CViewport*, int, int16_t, int nFrequency, int16_t nBitsPerSample,
                             CLogFile* pLog)
{
    // Shutdown runs first, so a second Init releases the previous output, channels and scratch
    // before opening new ones.
    Shutdown();
    m_pLog = pLog;
    m_nFrequency = nFrequency;
    m_nBitsPerSample = nBitsPerSample;
    Log("creating SoundDevice...\n");
    // CheckFormat runs before OpenOutput because both the context's rate and the stream piece size
    // come from the corrected values.
    CheckFormat();
    // A failure in either step can leave channels half built. The Shutdown below deletes them and
    // closes the context and the device.
    if (!OpenOutput() || !CreateChannels()) {
        Log("failed creating SoundDevice...\n");
        m_pLog = nullptr;
        Shutdown();
        m_pLog = pLog;
        return 0;
    }
    Log("SoundDevice ok\n");
    // The scratch vector is preallocated to m_nScratchSize. If memory runs short it stays empty
    // and GrowScratch tries again at the first Play or UpdateStreams, so Init still answers 1.
    try {
        m_scratch.assign(static_cast<size_t>(m_nScratchSize), 0);
    } catch (const std::bad_alloc&) {
        m_scratch.clear();
    }
    return 1;
}

// A broken configuration must not give a stream piece of no bytes or a
// context the library refuses.
void CSoundDeviceOpenAL::CheckFormat()
{
    // Example: a configured 2000 is below kMinFrequency, so it is logged and replaced by
    // kDefaultFrequency.
    if (m_nFrequency < kMinFrequency || m_nFrequency > kMaxFrequency) {
        if (m_pLog)
            m_pLog->Printf("\tunsupported SamplesPerSecond %d, using %d\n", m_nFrequency, kDefaultFrequency);
        m_nFrequency = kDefaultFrequency;
    }
    // Only 8 and 16 are kept. A value such as 3 would give a piece size of 3 / 4 = 0 bytes, so it
    // becomes kDefaultBitsPerSample.
    if (m_nBitsPerSample != 8 && m_nBitsPerSample != 16) {
        if (m_pLog)
            m_pLog->Printf("\tunsupported BitsPerSample %d, using %d\n", m_nBitsPerSample,
                           kDefaultBitsPerSample);
        m_nBitsPerSample = kDefaultBitsPerSample;
    }
}

int CSoundDeviceOpenAL::OpenOutput()
{
    // The named software device is tried first. A null name asks OpenAL for its default device.
    m_pDevice = OpenOutputDevice("GenericSoftware");
    if (!m_pDevice) m_pDevice = OpenOutputDevice(nullptr);
    if (!m_pDevice) m_pDevice = OpenOutputDevice(nullptr);
    if (!m_pDevice) {
        Log("\tCould not open AL Sound Device.\n");
        return 0;
    }
    m_pContext = CreateOutputContext(m_pDevice, m_nFrequency);
    if (!m_pContext) {
        Log("\tCould not create AL Context.\n");
        return 0;
    }
    // Any earlier ALC error is read and cleared here, so the check below sees only the error from
    // making this context current.
    alcGetError(m_pDevice);
    if (!alcMakeContextCurrent(m_pContext) || alcGetError(m_pDevice) != ALC_NO_ERROR) {
        Log("\tCould not make AL Context current.\n");
        return 0;
    }
    // Pan places a source beside the listener; without this its distance
    // would also make it quieter.
    alDistanceModel(AL_NONE);
    return 1;
}

int CSoundDeviceOpenAL::CreateChannels()
{
    // m_nChannelLimit channels are built. The first channel whose objects cannot be made is
    // deleted at once, and the channels already added stay in m_channels for Shutdown to free.
    for (int i = 0; i < m_nChannelLimit; ++i) {
        SChannel channel = {};
        if (!RenewChannelObjects(channel)) {
            DeleteChannelObjects(channel);
            return 0;
        }
        m_channels.Add(channel);
    }
    return 1;
}

void CSoundDeviceOpenAL::DeleteChannelObjects(SChannel& channel)
{
    // Stop and detach first: OpenAL refuses to delete a buffer that a source
    // still holds, and the buffer would leak.
    if (channel.m_nSource) {
        alSourceStop(channel.m_nSource);
        alSourcei(channel.m_nSource, AL_BUFFER, 0);
        alDeleteSources(1, &channel.m_nSource);
    }
    for (ALuint& nBuffer : channel.m_nBuffers) {
        if (nBuffer) alDeleteBuffers(1, &nBuffer);
        nBuffer = 0;
    }
    // The names are zeroed so that a second call, from RenewChannelObjects or Shutdown, deletes
    // nothing twice.
    channel.m_nSource = 0;
}

void CSoundDeviceOpenAL::Shutdown()
{
    if (m_pContext) {
        // The sources and buffers belong to this device's context.
        alcMakeContextCurrent(m_pContext);
        for (SChannel& channel : m_channels) DeleteChannelObjects(channel);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(m_pContext);
        m_pContext = nullptr;
    }
    // The channel array is emptied even when there is no context, so a later Init starts from no
    // channels.
    m_channels.RemoveAll();
    if (m_pDevice) {
        alcCloseDevice(m_pDevice);
        m_pDevice = nullptr;
    }
    // Swapping with an empty vector frees the memory itself, not only the contents. m_nScratchSize
    // keeps its value for the next Init.
    std::vector<uint8_t>().swap(m_scratch);
}

ALuint CSoundDeviceOpenAL::GetSourceName(int nChannel) const
{
    // 0 is OpenAL's name for no object, and it is the answer for a channel outside the range.
    return IsValidChannel(nChannel) ? m_channels[nChannel].m_nSource : 0;
}

ALuint CSoundDeviceOpenAL::GetBufferName(int nChannel, int nIndex) const
{
    // Each channel has exactly two buffers, so only index 0 or 1 is accepted.
    if (!IsValidChannel(nChannel) || nIndex < 0 || nIndex > 1) return 0;
    return m_channels[nChannel].m_nBuffers[nIndex];
}

int64_t CSoundDeviceOpenAL::GetStreamPieceSize() const
{
    // Example: 16 bits at 22050 Hz gives 16 / 4 × 22050 × 4 = 352800 bytes, and 8 bits gives half
    // of that. The division comes first, so the bit count is rounded down to a multiple of 4.
    return static_cast<int64_t>(m_nBitsPerSample) / 4 * m_nFrequency * 4;
}

int CSoundDeviceOpenAL::GrowScratch(int64_t nSize)
{
    // m_nScratchSize only grows, so the vector is never shrunk before Shutdown. A failed resize
    // leaves the old vector intact, and the caller refuses the play or the update.
    if (nSize > m_nScratchSize) m_nScratchSize = nSize;
    if (static_cast<int64_t>(m_scratch.size()) >= m_nScratchSize) return 1;
    try {
        m_scratch.resize(static_cast<size_t>(m_nScratchSize));
    } catch (const std::bad_alloc&) {
        Log("\tout of memory for the sound scratch buffer\n");
        return 0;
    }
    return 1;
}

int CSoundDeviceOpenAL::IsChannelStopped(int nChannel) const
{
    // AL_INITIAL counts as stopped, so a source that was set up but never played is free as well.
    ALint nState = AL_STOPPED;
    alGetSourcei(m_channels[nChannel].m_nSource, AL_SOURCE_STATE, &nState);
    return nState == AL_STOPPED || nState == AL_INITIAL;
}

int CSoundDeviceOpenAL::FindFreeChannel(CSound* pSound) const
{
    // A stopped stream of the same sound is taken again, so that music and
    // speech played over and over never use up the channels.
    for (int i = 0; i < m_channels.GetCount(); ++i) {
        const SChannel& channel = m_channels[i];
        if (channel.m_pSound == pSound && channel.m_bStreamed && IsChannelStopped(i)) return i;
    }
    for (int i = 0; i < m_channels.GetCount(); ++i) {
        ALint nState = AL_STOPPED;
        alGetSourcei(m_channels[i].m_nSource, AL_SOURCE_STATE, &nState);
        // This second pass takes any channel that is not playing and not marked streamed; a paused
        // whole-sound channel counts as free here. A streamed channel is reused only by the same
        // sound in the first pass, or after ReleaseSound has cleared its flag.
        if (nState != AL_PLAYING && !m_channels[i].m_bStreamed) return i;
    }
    return -1;
}

int CSoundDeviceOpenAL::RenewChannelObjects(SChannel& channel)
{
    // The old objects are deleted first, so a renewed channel never keeps the queued buffers of
    // the previous sound. The error state is then cleared so the check below judges only the two
    // generate calls.
    DeleteChannelObjects(channel);
    alGetError();
    alGenBuffers(2, channel.m_nBuffers);
    alGenSources(1, &channel.m_nSource);
    if (alGetError() == AL_NO_ERROR) return 1;
    Log("\tCould not create the AL sources and buffers.\n");
    return 0;
}

int64_t CSoundDeviceOpenAL::ReadFrames(CSound* pSound, uint8_t* pBuffer, int64_t nPosition,
                                       int64_t nCount) const
{
    int64_t nRead = pSound->Read(pBuffer, nPosition, nCount);
    if (nRead <= 0) return 0;
    // The source may answer more than was asked, so the count is capped before trimming. Example:
    // with 4-byte stereo 16-bit frames, 1003 bytes are trimmed to 1000; with format code 0 nothing
    // is used.
    if (nRead > nCount) nRead = nCount;
    // Whole frames only: a stray byte would shift every later sample.
    int nFrame = CSound::GetFrameBytes(pSound->GetFormat());
    return nFrame > 0 ? nRead - nRead % nFrame : 0;
}

int64_t CSoundDeviceOpenAL::FillPiece(SChannel& channel, uint8_t* pPiece, int64_t nPieceSize, int* pbEnded)
{
    CSound* pSound = channel.m_pSound;
    int64_t nPosition = channel.m_nPosition;
    int64_t nFilled = 0;
    *pbEnded = 0;
    // Example with a 1000-byte piece and a 600-byte sound: the first read gives 600 of the 1000
    // bytes. If looping, it rewinds, reads 400 more and ends at position 400. If not, the last 400
    // bytes become silence and *pbEnded is set.
    while (nFilled < nPieceSize) {
        int64_t nAsked = nPieceSize - nFilled;
        int64_t nRead = ReadFrames(pSound, pPiece + nFilled, nPosition, nAsked);
        nFilled += nRead;
        if (nRead == nAsked) {
            nPosition += nRead;
            break;
        }
        // A short read is the end of the data. A looping sound starts over,
        // unless even the start gives nothing: then it ends like any other.
        int bReadFromStart = nPosition == 0;
        nPosition += nRead;
        if (channel.m_bLoop && !(bReadFromStart && nRead == 0)) {
            pSound->Rewind();
            nPosition = 0;
            continue;
        }
        std::memset(pPiece + nFilled, SilenceByte(pSound->GetFormat()),
                    static_cast<size_t>(nPieceSize - nFilled));
        *pbEnded = 1;
        break;
    }
    // The position is stored once, at the end, so the next UpdateStreams continues exactly where
    // this piece stopped.
    channel.m_nPosition = nPosition;
    return nFilled;
}

int CSoundDeviceOpenAL::SetUpChannel(CSound* pSound, int bStreamed, int nChannel, int bLoop)
{
    // kAnyChannel picks a free channel. An explicit channel that already holds this sound as a
    // whole sound is played again from its loaded buffer, without reading the source.
    if (nChannel == kAnyChannel) {
        nChannel = FindFreeChannel(pSound);
        if (nChannel < 0) return -1;
    } else if (m_channels[nChannel].m_pSound == pSound && !m_channels[nChannel].m_bStreamed) {
        return nChannel;
    }

    ALenum nFormat = ToALFormat(pSound->GetFormat());
    int nSoundFrequency = pSound->GetFrequency();
    // A format the device cannot play, or a rate of 0 or less, refuses the play before the channel
    // is touched.
    if (!nFormat || nSoundFrequency <= 0) return -1;
    int64_t nPieceSize = GetStreamPieceSize();
    // A streamed play stages two pieces one after the other, so twice the piece size is checked
    // and reserved. A whole sound needs its full decoded size, which must fit the ALsizei count of
    // a single buffer.
    int64_t nNeeded = bStreamed ? 2 * nPieceSize : pSound->GetSize();
    if (nNeeded < 0 || nNeeded > kMaxWholeSize) {
        Log("\tsound too large for the sound device\n");
        return -1;
    }
    if (!GrowScratch(nNeeded)) return -1;

    SChannel& channel = m_channels[nChannel];
    // The sound is cleared before the objects are renewed, so any failure below leaves the channel
    // empty rather than pointing at half-loaded data.
    channel.m_pSound = nullptr;
    channel.m_bStreamed = bStreamed ? 1 : 0;
    channel.m_nPosition = 0;
    channel.m_bLoop = bLoop ? 1 : 0;
    if (!RenewChannelObjects(channel)) return -1;

    uint8_t* pScratch = m_scratch.data();
    alGetError();
    if (!bStreamed) {
        int64_t nRead = ReadFrames(pSound, pScratch, 0, nNeeded);
        // Fewer bytes than nNeeded are uploaded when the read ends early or a partial frame is
        // trimmed.
        alBufferData(channel.m_nBuffers[0], nFormat, pScratch, static_cast<ALsizei>(nRead), nSoundFrequency);
        if (alGetError() != AL_NO_ERROR) return -1;
        channel.m_pSound = pSound;
        return nChannel;
    }

    channel.m_pSound = pSound;
    int nLoaded = 0;
    // When the first piece already holds the end of the sound, it is queued alone and a short
    // stream uses a single buffer.
    for (int i = 0; i < 2; ++i) {
        int bEnded = 0;
        int64_t nFilled = FillPiece(channel, pScratch, nPieceSize, &bEnded);
        alBufferData(channel.m_nBuffers[i], nFormat, pScratch,
                     static_cast<ALsizei>(QueuedBytes(nFilled, nPieceSize, bEnded)), nSoundFrequency);
        ++nLoaded;
        if (bEnded) break;
    }
    alSourceQueueBuffers(channel.m_nSource, nLoaded, channel.m_nBuffers);
    if (alGetError() != AL_NO_ERROR) {
        channel.m_pSound = nullptr;
        return -1;
    }
    return nChannel;
}

void CSoundDeviceOpenAL::PlayWholeSound(SChannel& channel, int bLoop)
{
    // Stopped first: a playing source cannot take a buffer.
    alSourceStop(channel.m_nSource);
    // Buffer 0 holds the whole sound, and the looping flag makes OpenAL repeat it; a stream loops
    // in FillPiece instead.
    alSourcei(channel.m_nSource, AL_BUFFER, static_cast<ALint>(channel.m_nBuffers[0]));
    alSourcei(channel.m_nSource, AL_LOOPING, bLoop ? AL_TRUE : AL_FALSE);
    alSourcePlay(channel.m_nSource);
    channel.m_bLoop = bLoop ? 1 : 0;
}

void CSoundDeviceOpenAL::RestartStoppedChannels(int bLoop)
{
    for (int i = 0; i < m_channels.GetCount(); ++i) {
        SChannel& channel = m_channels[i];
        // Only whole-sound channels that hold a sound and are not playing are restarted, and each
        // takes the same bLoop.
        if (channel.m_pSound && !channel.m_bStreamed && !IsPlaying(i)) PlayWholeSound(channel, bLoop);
    }
}

int CSoundDeviceOpenAL::Play(int nChannel, CSound* pSound, int bLoop, int bStreamed)
{
    if (!pSound || !m_pContext) return -1;
    // The restart code is checked before the range test because -3 lies outside 0..15. pSound must
    // still be non-null, even though the restart does not use it.
    if (nChannel == kRestartChannels) {
        RestartStoppedChannels(bLoop);
        return kRestartChannels;
    }
    if (nChannel != kAnyChannel && !IsValidChannel(nChannel)) return -1;
    nChannel = SetUpChannel(pSound, bStreamed, nChannel, bLoop);
    if (nChannel < 0) return -1;
    SChannel& channel = m_channels[nChannel];
    if (channel.m_bStreamed) {
        // The pieces are queued already.
        alSourcePlay(channel.m_nSource);
        channel.m_bLoop = bLoop ? 1 : 0;
    } else {
        PlayWholeSound(channel, bLoop);
    }
    return nChannel;
}

int CSoundDeviceOpenAL::Stop(int nChannel, int bRewind)
{
    if (!IsValidChannel(nChannel) || !m_channels[nChannel].m_pSound) return 0;
    SChannel& channel = m_channels[nChannel];
    alGetError();
    alSourceStop(channel.m_nSource);
    if (bRewind) {
        alSourceRewind(channel.m_nSource);
        // With bRewind the sound source is rewound as well as the OpenAL source.
        channel.m_pSound->Rewind();
    }
    return alGetError() == AL_NO_ERROR ? 1 : 0;
}

int CSoundDeviceOpenAL::StopSound(CSound* pSound, int bRewind)
{
    if (!pSound) return 0;
    for (int i = 0; i < m_channels.GetCount(); ++i) {
        // The first channel whose stop fails ends the loop with 0, and later channels of the same
        // sound are left untouched.
        if (m_channels[i].m_pSound == pSound && !Stop(i, bRewind)) return 0;
    }
    return 1;
}

int CSoundDeviceOpenAL::Pause(int nChannel)
{
    if (!IsValidChannel(nChannel) || !m_channels[nChannel].m_pSound) return 0;
    if (IsPlaying(nChannel)) alSourcePause(m_channels[nChannel].m_nSource);
    return 1;
}

int CSoundDeviceOpenAL::Resume(int nChannel)
{
    if (!IsValidChannel(nChannel) || !m_channels[nChannel].m_pSound) return 0;
    // alSourcePlay continues a paused source, while OpenAL starts a stopped source again from its
    // beginning.
    if (!IsPlaying(nChannel)) alSourcePlay(m_channels[nChannel].m_nSource);
    return 1;
}

int CSoundDeviceOpenAL::SetFrequency(int nChannel, int nFrequency)
{
    if (!IsValidChannel(nChannel) || !m_channels[nChannel].m_pSound) return 0;
    int nOwn = m_channels[nChannel].m_pSound->GetFrequency();
    float fPitch = 1.0f;
    if (nFrequency != 0 && nOwn > 0) {
        // Example: 22050 on a 44100 Hz sound gives pitch 0.5. A negative request gives kMinPitch,
        // and a ratio above 100 is capped at kMaxPitch.
        double dRatio = static_cast<double>(nFrequency) / nOwn;
        fPitch = dRatio > 0 ? static_cast<float>(std::min<double>(dRatio, kMaxPitch)) : kMinPitch;
        fPitch = std::max(fPitch, kMinPitch);
    }
    alSourcef(m_channels[nChannel].m_nSource, AL_PITCH, fPitch);
    return 1;
}

int CSoundDeviceOpenAL::SetPan(int nChannel, int nPan)
{
    if (!IsValidChannel(nChannel) || !m_channels[nChannel].m_pSound) return 0;
    nPan = std::clamp(nPan, static_cast<int>(kPanLeft), static_cast<int>(kPanRight));
    // Example: pan 5000 places the source at (0.5, 0, -0.5). With distance attenuation turned off
    // in OpenOutput, only the direction changes how loud each side is.
    float fX = static_cast<float>(nPan) / 10000.0f;
    const ALfloat position[3] = {fX, 0.0f, -fX};
    alSourcefv(m_channels[nChannel].m_nSource, AL_POSITION, position);
    return 1;
}

int CSoundDeviceOpenAL::SetVolume(int nChannel, int nVolume)
{
    if (!IsValidChannel(nChannel) || !m_channels[nChannel].m_pSound) return 0;
    nVolume = std::clamp(nVolume, -10000, 10000);
    // Example: -2500 gives gain 0.75, and +2500 gives the same because the sign is dropped; -10000
    // gives 0.
    float fGain = 1.0f - static_cast<float>(std::abs(nVolume)) / 10000.0f;
    alSourcef(m_channels[nChannel].m_nSource, AL_GAIN, fGain);
    return 1;
}

int CSoundDeviceOpenAL::IsPlaying(int nChannel)
{
    if (!IsValidChannel(nChannel)) return 0;
    ALint nState = AL_STOPPED;
    alGetSourcei(m_channels[nChannel].m_nSource, AL_SOURCE_STATE, &nState);
    // A paused channel answers 0.
    return nState == AL_PLAYING ? 1 : 0;
}

int CSoundDeviceOpenAL::IsSoundPlaying(CSound* pSound)
{
    int nChannel = FindChannel(pSound);
    return nChannel >= 0 ? IsPlaying(nChannel) : 0;
}

int CSoundDeviceOpenAL::IsStreamed(int nChannel)
{
    return IsValidChannel(nChannel) ? m_channels[nChannel].m_bStreamed : 0;
}

int CSoundDeviceOpenAL::IsSoundStreamed(CSound* pSound)
{
    int nChannel = FindChannel(pSound);
    return nChannel >= 0 ? IsStreamed(nChannel) : 0;
}

int CSoundDeviceOpenAL::FindChannel(CSound* pSound)
{
    if (!pSound) return -1;
    for (int i = 0; i < m_channels.GetCount(); ++i) {
        if (m_channels[i].m_pSound == pSound) return i;
    }
    return -1;
}

CSound* CSoundDeviceOpenAL::GetChannelSound(int nChannel)
{
    return IsValidChannel(nChannel) ? m_channels[nChannel].m_pSound : nullptr;
}

int CSoundDeviceOpenAL::UpdateStreams()
{
    if (!m_pContext) return 0;
    int64_t nPieceSize = GetStreamPieceSize();
    // Each refill stages at most one piece in the scratch vector.
    if (!GrowScratch(nPieceSize)) return 0;
    uint8_t* pScratch = m_scratch.data();
    int nActive = 0;
    for (int i = 0; i < m_channels.GetCount(); ++i) {
        SChannel& channel = m_channels[i];
        // A streamed channel that has played out its queue and stopped is not refilled, and it
        // counts as active only while it plays.
        if (!channel.m_bStreamed || !channel.m_pSound || !IsPlaying(i)) continue;
        ++nActive;
        ALint nProcessed = 0;
        alGetSourcei(channel.m_nSource, AL_BUFFERS_PROCESSED, &nProcessed);
        // At most one processed buffer is refilled per channel per call. If both buffers have
        // finished, the second one waits for the next tick.
        if (nProcessed < 1) continue;
        ALenum nFormat = ToALFormat(channel.m_pSound->GetFormat());
        if (!nFormat) return 0;
        ALuint nBuffer = 0;
        alSourceUnqueueBuffers(channel.m_nSource, 1, &nBuffer);
        int bEnded = 0;
        int64_t nRead = FillPiece(channel, pScratch, nPieceSize, &bEnded);
        // Nothing left: the buffer still queued plays out and the source stops.
        if (bEnded && nRead == 0) continue;
        alBufferData(nBuffer, nFormat, pScratch, static_cast<ALsizei>(QueuedBytes(nRead, nPieceSize, bEnded)),
                     channel.m_pSound->GetFrequency());
        alSourceQueueBuffers(channel.m_nSource, 1, &nBuffer);
    }
    return nActive > 0 ? 1 : 0;
}

void CSoundDeviceOpenAL::ReleaseSound(CSound* pSound)
{
    if (!pSound) return;
    for (SChannel& channel : m_channels) {
        if (channel.m_pSound != pSound) continue;
        alSourceStop(channel.m_nSource);
        // Setting AL_BUFFER to 0 on the stopped source drops every queued buffer. The buffers
        // themselves stay for RenewChannelObjects to replace.
        alSourcei(channel.m_nSource, AL_BUFFER, 0);
        // With the sound and the flags cleared, FindChannel no longer finds this channel, and
        // FindFreeChannel may hand it out again.
        channel.m_pSound = nullptr;
        channel.m_bStreamed = 0;
        channel.m_nPosition = 0;
        channel.m_bLoop = 0;
    }
}

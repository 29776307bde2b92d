// Fuzz target of the sound-script reader: the input is a sound script loaded
// by the sound handler over the silent device, then its sounds are played,
// shaped and stopped. The script's "File" entries may name the small sound
// files this target writes under /tmp/fuzz_sound_script_files/ ("a.wav",
// "b.ogg"), which the seeds use (see FuzzFiles.h for the per-process folder
// that stands for it). The working folder is never changed: the fuzzer reads
// its corpus by relative paths.
#include "FuzzFiles.h"
#include "platform/CScriptSound.h"
#include "platform/CSoundDeviceNull.h"
#include "platform/CSoundHandler.h"
#include "platform/CSoundOggWriter.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::string Le(uint32_t v, int n)
{
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}

// The sound files the seeds name and the script file; removed at exit.
struct SWorkFolder {
    fuzzfiles::CFuzzFolder m_files{"/tmp/fuzz_sound_script_files"};
    std::string m_script;

    SWorkFolder()
    {
        std::string samples(400, '\x10');
        std::string wave = "RIFF" + Le(36 + 400, 4) + "WAVEfmt " + Le(16, 4) + Le(1, 2) + Le(1, 2) +
                           Le(22050, 4) + Le(44100, 4) + Le(2, 2) + Le(16, 2) + "data" + Le(400, 4) + samples;
        fuzzfiles::WriteBytes(m_files.File("a.wav"), wave.data(), wave.size());
        std::vector<int16_t> pcm(2000, 1000);
        CSoundOggWriter::WriteFile(m_files.File("b.ogg").c_str(), pcm.data(), 2000, 1, 22050, 0.1f);
        // The script is rewritten for every input: memory-backed where the
        // machine has it, since some file systems flush a rewritten file each time.
        struct stat info;
        if (stat("/dev/shm", &info) == 0 && S_ISDIR(info.st_mode))
            m_script = "/dev/shm/fuzz_sound_script_" + std::to_string(getpid()) + ".vsc";
        else
            m_script = m_files.File("script.vsc");
    }
    ~SWorkFolder() { std::remove(m_script.c_str()); }
};

SWorkFolder& WorkFolder()
{
    static SWorkFolder folder;
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    SWorkFolder& folder = WorkFolder();
    const std::string& path = folder.m_script;
    const std::string script = folder.m_files.Localize(pData, nSize);
    fuzzfiles::WriteBytes(path, script.data(), script.size());
    CSoundDeviceNull device;
    device.Init(0, nullptr, 0, 2, 22050, 16, nullptr);
    CSoundHandler handler;
    handler.Init(&device);
    handler.Load(path.c_str());
    handler.SetVolume(-2500);
    for (CScriptSound* pSound : handler.GetSounds()) {
        // What a loaded sound must look like, whatever the script said.
        CScriptSound* pFound = handler.FindSound(pSound->GetName());
        if (!pFound) std::abort();
        switch (pSound->GetKind()) {
        case CScriptSound::kKindEffect:
            if (!pSound->IsLoaded() || pSound->IsMusic() || !pSound->GetSound()) std::abort();
            break;
        case CScriptSound::kKindMusic:
            if (pSound->IsLoaded() || !pSound->IsMusic() || !pSound->GetSound()) std::abort();
            break;
        default:
            if (pSound->GetSound()) std::abort();
            break;
        }
        pSound->SetVolume(0.5f);
        if (pSound->Play(CSoundDevice::kAnyChannel, pSound->GetLoop()) != -1) std::abort();
        pSound->SetFrequency(11025, 0);
        pSound->Stop(-1);
        if (pSound->GetPlayingChannelCount() != 0) std::abort();
    }
    handler.StopAll(1);
    return 0;
}

// Fuzz target of the sound-script reader: the input is a sound script loaded
// by the sound handler over the silent device, then its sounds are played,
// shaped and stopped. The script's "File" entries may name the small sound
// files this target writes into /tmp/fuzz_sound_script_files/ ("a.wav",
// "b.ogg"), which the seeds use. The working folder is never changed: the
// fuzzer reads its corpus by relative paths.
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

void WriteBytes(const std::string& path, const std::string& bytes)
{
    if (FILE* pFile = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), pFile);
        std::fclose(pFile);
    }
}

std::string Le(uint32_t v, int n)
{
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}

const char kFolder[] = "/tmp/fuzz_sound_script_files";

// The sound files the seeds name and the script file; removed at exit.
struct SWorkFolder {
    SWorkFolder()
    {
        mkdir(kFolder, 0700);
        std::string samples(400, '\x10');
        std::string wave = "RIFF" + Le(36 + 400, 4) + "WAVEfmt " + Le(16, 4) + Le(1, 2) + Le(1, 2) +
                           Le(22050, 4) + Le(44100, 4) + Le(2, 2) + Le(16, 2) + "data" + Le(400, 4) + samples;
        WriteBytes(std::string(kFolder) + "/a.wav", wave);
        std::vector<int16_t> pcm(2000, 1000);
        CSoundOggWriter::WriteFile((std::string(kFolder) + "/b.ogg").c_str(), pcm.data(), 2000, 1, 22050,
                                   0.1f);
        // The script is rewritten for every input: memory-backed where the
        // machine has it, since some file systems flush a rewritten file each time.
        struct stat info;
        std::string scriptFolder = stat("/dev/shm", &info) == 0 && S_ISDIR(info.st_mode) ? "/dev/shm" : kFolder;
        m_script = scriptFolder + "/fuzz_sound_script_" + std::to_string(getpid()) + ".vsc";
    }
    ~SWorkFolder()
    {
        std::remove(m_script.c_str());
        for (const char* pszName : {"/a.wav", "/b.ogg"})
            std::remove((std::string(kFolder) + pszName).c_str());
        rmdir(kFolder);
    }
    std::string m_script;
};

const std::string& ScriptPath()
{
    static const SWorkFolder folder;
    return folder.m_script;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    const std::string& path = ScriptPath();
    WriteBytes(path, std::string(reinterpret_cast<const char*>(pData), nSize));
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

// speechgen: speaks the professor's sentences with espeak-ng's German voice
// and writes each as Ogg Vorbis (see SpeechFolder.h).
//
//   speechgen <espeak-ng program> <sentence folder> <output folder> [<sounds subfolder>]
//
// With a sounds subfolder the recordings of "<name>.txt" go to
// "data/sounds/<subfolder>/<name>/" (the level introductions of a lab).
// espeak-ng is started directly (no shell), one sentence at a time, writing
// a WAVE file that is read back with the engine's own reader. Every Ogg file
// goes to a temporary file beside it and is renamed into place; recordings
// numbered beyond a folder's sentences are removed, so a folder is always
// numbered from 00 without gaps. Exits with 1 and a message on any failure.
#include "SpeechFolder.h"

#include "platform/CSound.h"
#include "platform/CSoundOggWriter.h"
#include "platform/CSoundWave.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The voice: German, a little slower and lower than espeak-ng's default, as
// an old professor explains things to children.
constexpr const char* kVoice = "de";
constexpr const char* kSpeed = "140";
constexpr const char* kPitch = "38";
constexpr float kQuality = 0.3f;

int Speak(const char* pszProgram, const std::string& sentence, const fs::path& wave)
{
    const std::string path = wave.string();
    const char* argv[] = {pszProgram, "-v", kVoice, "-s", kSpeed, "-p", kPitch, "-w", path.c_str(),
                          "--",       sentence.c_str(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, pszProgram, nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) return 0;
    int nStatus = 0;
    if (waitpid(pid, &nStatus, 0) != pid) return 0;
    return WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0;
}

int ReadWave(const fs::path& wave, std::vector<int16_t>& samples, int& nRate)
{
    CSoundWave sound;
    if (!sound.Open(wave.string().c_str(), 1) || sound.GetFormat() != CSound::kFormatMono16) return 0;
    nRate = sound.GetFrequency();
    samples.resize(static_cast<size_t>(sound.GetSize() / 2));
    return sound.Read(samples.data(), 0, sound.GetSize()) == sound.GetSize();
}

int MakeRecording(const char* pszProgram, const std::string& sentence, const fs::path& output)
{
    const fs::path wave = output.parent_path() / (output.stem().string() + ".speech.wav");
    std::vector<int16_t> samples;
    int nRate = 0;
    const int bOk = Speak(pszProgram, sentence, wave) && ReadWave(wave, samples, nRate);
    std::error_code ec;
    fs::remove(wave, ec);
    if (!bOk || samples.empty()) return 0;
    const std::vector<int16_t> shaped = ShapeRecording(samples, nRate);
    return CSoundOggWriter::WriteFile(output.string().c_str(), shaped.data(), static_cast<int64_t>(shaped.size()),
                                      1, nRate, kQuality);
}

// Removes recordings numbered from nCount on (left from a longer sentence file).
void RemoveStale(const fs::path& folder, int nCount)
{
    for (int n = nCount; n < kMaxSentences; ++n) {
        char szName[16];
        std::snprintf(szName, sizeof(szName), "%02d.ogg", n);
        std::error_code ec;
        fs::remove(folder / szName, ec);
    }
}

int MakeFolder(const char* pszProgram, const fs::path& sentenceFile, const fs::path& soundsRoot)
{
    std::ifstream file(sentenceFile, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<std::string> sentences;
    std::string error;
    if (!file || !ParseSentences(text, sentenceFile.string(), sentences, error)) {
        std::fprintf(stderr, "speechgen: %s\n", error.empty() ? sentenceFile.string().c_str() : error.c_str());
        return 0;
    }
    const fs::path folder = soundsRoot / sentenceFile.stem();
    std::error_code ec;
    fs::create_directories(folder, ec);
    for (size_t n = 0; n < sentences.size(); ++n) {
        char szName[16];
        std::snprintf(szName, sizeof(szName), "%02d.ogg", static_cast<int>(n));
        if (!MakeRecording(pszProgram, sentences[n], folder / szName)) {
            std::fprintf(stderr, "speechgen: %s:%d: cannot speak or write %s\n", sentenceFile.string().c_str(),
                         static_cast<int>(n) + 1, (folder / szName).string().c_str());
            return 0;
        }
    }
    RemoveStale(folder, static_cast<int>(sentences.size()));
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr,
                     "usage: speechgen <espeak-ng program> <sentence folder> <output folder> [<sounds subfolder>]\n");
        return 1;
    }
    std::vector<fs::path> files;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(argv[2], ec)) {
        if (entry.path().extension() == ".txt") files.push_back(entry.path());
    }
    if (ec || files.empty()) {
        std::fprintf(stderr, "speechgen: no sentence files in %s\n", argv[2]);
        return 1;
    }
    std::sort(files.begin(), files.end());
    fs::path soundsRoot = fs::path(argv[3]) / "data" / "sounds";
    if (argc == 5) soundsRoot /= argv[4];
    for (const fs::path& file : files) {
        if (!MakeFolder(argv[1], file, soundsRoot)) return 1;
    }
    return 0;
}

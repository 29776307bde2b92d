// Fuzz target of the WAVE reader: the input is written to a file and opened
// in memory and from the file, then read at a few positions.
#include "platform/CSoundWave.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The file the input goes to; removed at exit. Memory-backed where the
// machine has it: rewriting a disk file thousands of times makes some file
// systems flush each time, which turns a seconds-long replay into minutes.
struct SInputFile {
    std::string m_path;
    SInputFile()
    {
        struct stat info;
        std::string folder = stat("/dev/shm", &info) == 0 && S_ISDIR(info.st_mode) ? "/dev/shm" : "/tmp";
        std::vector<char> szTemplate(folder.begin(), folder.end());
        for (char c : std::string("/fuzz_wave_XXXXXX")) szTemplate.push_back(c);
        szTemplate.push_back(0);
        int nFile = mkstemp(szTemplate.data());
        if (nFile >= 0) close(nFile);
        m_path = szTemplate.data();
    }
    ~SInputFile() { std::remove(m_path.c_str()); }
};

const std::string& InputPath()
{
    static const SInputFile file;
    return file.m_path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    FILE* pFile = std::fopen(InputPath().c_str(), "wb");
    if (!pFile) return 0;
    if (nSize) std::fwrite(pData, 1, nSize, pFile);
    std::fclose(pFile);
    std::vector<uint8_t> buffer(4096);
    for (int bInMemory : {1, 0}) {
        CSoundWave wave;
        if (!wave.Open(InputPath().c_str(), bInMemory)) continue;
        int64_t nDataSize = wave.GetSize();
        for (int64_t nPosition : {int64_t(0), nDataSize / 2, nDataSize - 1, nDataSize, nDataSize + 1}) {
            int64_t nRead = wave.Read(buffer.data(), nPosition, static_cast<int64_t>(buffer.size()));
            if (nRead < 0 || nRead > static_cast<int64_t>(buffer.size())) std::abort();
        }
        if (nDataSize <= 1 << 20) {
            std::vector<uint8_t> all(static_cast<size_t>(nDataSize) + 1);
            if (wave.Read(all.data(), 0, -1) != nDataSize) std::abort();
        }
        wave.Rewind();
    }
    return 0;
}

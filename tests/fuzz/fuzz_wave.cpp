// Fuzz target of the WAVE reader: the input is written to a file and opened
// in memory and from the file, then read at a few positions.
#include "platform/CSoundWave.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The file the input goes to; removed at exit.
struct SInputFile {
    std::string m_path;
    SInputFile()
    {
        char szTemplate[] = "/tmp/fuzz_wave_XXXXXX";
        int nFile = mkstemp(szTemplate);
        if (nFile >= 0) close(nFile);
        m_path = szTemplate;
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

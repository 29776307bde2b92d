#pragma once
// Peak resident memory of the benchmark process around a measured loop. The
// kernel's high-water mark is reset first (writing "5" to /proc/self/clear_refs),
// so that what a benchmark's set-up allocated does not hide what the measured
// code needs; the peak is then read through getrusage (ru_maxrss), or as
// VmHWM from /proc/self/status.
//
// The allocator is told to hand every block above 128 KiB back to the system
// when it is freed (and to trim its heap as soon), so that the resident set
// follows the memory in use: otherwise a block freed by the set-up stays
// resident, is reused by the measured code, and its peak never shows.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <sys/resource.h>

namespace benchmem {

// A field of /proc/self/status in bytes ("VmRSS", "VmHWM"); -1 when missing.
inline int64_t ReadStatusBytes(const char* pszField)
{
    FILE* pFile = std::fopen("/proc/self/status", "r");
    if (!pFile) return -1;
    char szLine[256];
    int64_t nBytes = -1;
    const size_t nField = std::strlen(pszField);
    while (std::fgets(szLine, sizeof(szLine), pFile)) {
        long long nKiB = 0;
        if (std::strncmp(szLine, pszField, nField) == 0 && szLine[nField] == ':' &&
            std::sscanf(szLine + nField + 1, "%lld", &nKiB) == 1) {
            nBytes = static_cast<int64_t>(nKiB) * 1024;
            break;
        }
    }
    std::fclose(pFile);
    return nBytes;
}

// Measures the rise of the resident set's peak over the resident set at Start.
class CPeakMeter {
public:
    void Start()
    {
        const int nThreshold = 128 * 1024;
        mallopt(M_MMAP_THRESHOLD, nThreshold);
        mallopt(M_TRIM_THRESHOLD, nThreshold);
        malloc_trim(0);
        if (FILE* pFile = std::fopen("/proc/self/clear_refs", "w")) {
            m_bReset = std::fputs("5", pFile) >= 0;
            m_bReset = std::fclose(pFile) == 0 && m_bReset;
        }
        m_nStart = ReadStatusBytes("VmRSS");
    }
    // The peak since Start, in bytes.
    int64_t Peak() const
    {
        rusage usage{};
        if (getrusage(RUSAGE_SELF, &usage) == 0) return static_cast<int64_t>(usage.ru_maxrss) * 1024;
        return ReadStatusBytes("VmHWM");
    }
    // How far the peak rose above the resident set at Start.
    int64_t Rise() const { return Peak() - m_nStart; }
    // 0 when the high-water mark could not be reset: the peak may then be older.
    int WasReset() const { return m_bReset; }

private:
    int64_t m_nStart = 0;
    int m_bReset = 0;
};

} // namespace benchmem

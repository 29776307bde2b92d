#pragma once
// Small resource files that the script fuzz targets let their inputs name.
// Seeds name them under a fixed folder (for example
// "/tmp/fuzz_gfx_script_files/a.tga"); each process writes its files into a
// folder of its own ("<fixed folder>_<pid>") and maps the fixed folder in every
// input to it, so that parallel fuzzers or test runs never read, overwrite or
// delete each other's files.
#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fuzzfiles {

inline void WriteBytes(const std::string& path, const void* pData, size_t nSize)
{
    if (FILE* pFile = std::fopen(path.c_str(), "wb")) {
        if (nSize > 0) std::fwrite(pData, 1, nSize, pFile);
        std::fclose(pFile);
    }
}

// A 2x2 uncompressed 32-bit TGA, top-left origin, every byte of its pixels nFill.
inline std::vector<uint8_t> TinyTga(uint8_t nFill)
{
    std::vector<uint8_t> tga(18, 0);
    tga[2] = 2;     // uncompressed true colour
    tga[12] = 2;    // width
    tga[14] = 2;    // height
    tga[16] = 32;   // bits per pixel
    tga[17] = 0x28; // 8 alpha bits, top-left origin
    tga.resize(18 + 2 * 2 * 4, nFill);
    return tga;
}

// The process's own folder; removes the files made through File() and the
// folder itself when destroyed.
class CFuzzFolder {
public:
    explicit CFuzzFolder(const std::string& seedFolder)
        : m_seedPrefix(seedFolder + "/"), m_folder(seedFolder + "_" + std::to_string(getpid()))
    {
        mkdir(m_folder.c_str(), 0700);
    }
    ~CFuzzFolder()
    {
        for (const std::string& file : m_files) std::remove(file.c_str());
        rmdir(m_folder.c_str());
    }
    CFuzzFolder(const CFuzzFolder&) = delete;
    CFuzzFolder& operator=(const CFuzzFolder&) = delete;

    const std::string& GetFolder() const { return m_folder; }

    // The path of a file of the folder, which is removed with the folder.
    std::string File(const std::string& name)
    {
        m_files.push_back(m_folder + "/" + name);
        return m_files.back();
    }
    void Write(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        WriteBytes(File(name), bytes.data(), bytes.size());
    }

    // The input with every "<fixed folder>/" replaced by this folder.
    std::string Localize(const uint8_t* pData, size_t nSize) const
    {
        const std::string input(reinterpret_cast<const char*>(pData), pData ? nSize : 0);
        std::string out;
        out.reserve(input.size());
        size_t nPos = 0;
        for (size_t nFound; (nFound = input.find(m_seedPrefix, nPos)) != std::string::npos;
             nPos = nFound + m_seedPrefix.size()) {
            out.append(input, nPos, nFound - nPos);
            out += m_folder + "/";
        }
        out.append(input, nPos, std::string::npos);
        return out;
    }

private:
    std::string m_seedPrefix;
    std::string m_folder;
    std::vector<std::string> m_files;
};

} // namespace fuzzfiles

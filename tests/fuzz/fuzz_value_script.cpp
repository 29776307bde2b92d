// Fuzzes the value-script reader and writer. The first byte chooses the
// envelope: odd means the rest is enciphered with the program's key before it
// is written to the file, so that the deciphered text reaches the parser too.
// After a successful Save, loading the section again must give the same
// entries.
#include "core/CLogFile.h"
#include "core/CScriptCipher.h"
#include "core/CValueScript.h"
#include "core/GameKeys.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

const std::string& ScratchFile()
{
    static const std::string path = [] {
        // Memory-backed when the system has it: every input writes files.
        std::error_code error;
        std::filesystem::path base = std::filesystem::is_directory("/dev/shm", error)
                                         ? std::filesystem::path("/dev/shm")
                                         : std::filesystem::temp_directory_path();
        std::filesystem::path dir = base / ("fuzz_value_script_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        static std::filesystem::path s_dir = dir;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(s_dir, ignored);
        });
        return (dir / "input.vsc").string();
    }();
    return path;
}

void WriteAll(const std::string& path, const std::string& bytes)
{
    FILE* pFile = std::fopen(path.c_str(), "wb");
    if (!pFile) std::abort();
    std::fwrite(bytes.data(), 1, bytes.size(), pFile);
    std::fclose(pFile);
}

void CheckSameEntries(const CValueScript& a, const CValueScript& b)
{
    if (a.GetCount() != b.GetCount()) std::abort();
    CListPos<CValueEntry*> pa = a.GetEntries().Begin();
    CListPos<CValueEntry*> pb = b.GetEntries().Begin();
    for (; pa.IsValid(); pa.Next(), pb.Next()) {
        if (pa.Get()->m_key != pb.Get()->m_key || pa.Get()->m_text != pb.Get()->m_text) std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 64 * 1024) return 0;
    SetScriptKey(kValueScriptKey);
    // The readers' notices about damaged input go nowhere: a closed log.
    static CLogFile s_quiet;
    CValueScript::SetLog(&s_quiet);
    const bool bEncipher = size > 0 && (data[0] & 1);
    std::string text =
        size > 0 ? std::string(reinterpret_cast<const char*>(data) + 1, size - 1) : std::string();
    if (bEncipher) {
        std::string scrambled(text.size() + 8, '\0');
        CScriptCipher cipher;
        cipher.Transform(CScriptCipher::kScramble, text.data(), static_cast<int>(text.size()), &scrambled[0],
                         kValueScriptKey, 8);
        text.swap(scrambled);
    }
    const std::string& path = ScratchFile();
    WriteAll(path, text);

    // Every section the file holds, then one of them edited and saved.
    COwnedPtrList<CValueScript> sections;
    CValueScript::LoadAll(path.c_str(), &sections);
    std::string name = sections.GetCount() > 0 ? sections.GetList().GetHead()->GetName() : "System";

    CValueScript section;
    if (!section.Load(path.c_str(), name.c_str())) return 0;
    section.GetValue("Width", 640.0f);
    section.GetString("AppName", "Game");
    section.SetString("UserName", "a \"b\"\r\nc");
    section.SetValue("Fullscreen", 1.0f);
    if (!section.Save(path.c_str())) return 0;

    CValueScript again;
    if (!again.Load(path.c_str(), name.c_str())) std::abort();
    CheckSameEntries(section, again);
    return 0;
}

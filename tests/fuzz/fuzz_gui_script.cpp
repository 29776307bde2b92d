// Fuzzes the GUI-script reader: a dialog is built from the input (the first
// byte chooses the envelope: odd means the rest is enciphered with the
// program's value-script key before it is written), then the built tree is
// scaled, shown, stepped through and destroyed. Every child must be a window
// with an id that is not negative, and loading a missing script must never
// create it.
#include "core/CScriptCipher.h"
#include "core/CValueScript.h"
#include "core/GameKeys.h"
#include "gui/CDlg.h"
#include "gui/IWndApplication.h"
#include "platform/CInputEvent.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// An application without devices: windows must cope with having none.
class CBareApplication : public IWndApplication {
public:
    CInputDevice* GetInputDevice() const override { return nullptr; }
    CRenderDevice* GetRenderDevice() const override { return nullptr; }
    int AllowWindowDrag() override { return 1; }
    void SetCursorShape(int) override {}
    void GetScreenScale(CScreenScale* pScale) const override
    {
        pScale->fBaseWidth = 1024.0f;
        pScale->fBaseHeight = 768.0f;
        pScale->fScaleX = pScale->fScaleY = 1.25f;
    }
};

const std::filesystem::path& ScratchFolder()
{
    static const std::filesystem::path folder = [] {
        std::error_code error;
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", error)
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        std::filesystem::path dir = base / ("fuzz_gui_script_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        static std::filesystem::path s_dir = dir;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(s_dir, ignored);
        });
        return dir;
    }();
    return folder;
}

void WriteAll(const std::string& path, const std::string& bytes)
{
    FILE* pFile = std::fopen(path.c_str(), "wb");
    if (!pFile) std::abort();
    std::fwrite(bytes.data(), 1, bytes.size(), pFile);
    std::fclose(pFile);
}

std::string Envelope(const uint8_t* data, size_t size)
{
    std::string text =
        size > 0 ? std::string(reinterpret_cast<const char*>(data) + 1, size - 1) : std::string();
    if (size == 0 || !(data[0] & 1)) return text;
    std::string scrambled(text.size() + 8, '\0');
    CScriptCipher cipher;
    cipher.Transform(CScriptCipher::kScramble, text.data(), static_cast<int>(text.size()), &scrambled[0],
                     kValueScriptKey, 8);
    return scrambled;
}

void CheckChildren(const CWnd& dialog)
{
    for (CWnd* pChild : dialog.GetChildren()) {
        if (!pChild || pChild->GetId() < 0 || pChild->GetParent() != &dialog) std::abort();
    }
}

// Scales, shows and steps through the tree, as the game does with a dialog.
void Exercise(CDlg* pDialog)
{
    pDialog->SetScale(1.25f, 1.25f);
    pDialog->Show();
    pDialog->FocusFirst();
    for (int i = 0; i < 4; ++i) pDialog->FocusNext();
    pDialog->FocusPrev();
    CInputEvent key(kInputKeyDown, 28);
    pDialog->DispatchEvent(key);
    pDialog->Update(0.01);
    pDialog->Draw(nullptr);
    pDialog->Hide();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 64 * 1024) return 0;
    SetScriptKey(kValueScriptKey);
    const std::string path = (ScratchFolder() / "dialog.vsc").string();
    WriteAll(path, Envelope(data, size));

    static CBareApplication s_application;
    CDlg* pDialog = new CDlg();
    pDialog->SetOwner(&s_application);
    if (pDialog->LoadScript(path.c_str())) {
        CheckChildren(*pDialog);
        Exercise(pDialog);
    } else if (pDialog->GetChildCount() != 0) {
        std::abort(); // a failed load adds nothing
    }
    const std::string missing = (ScratchFolder() / "missing.vsc").string();
    if (pDialog->LoadScript(missing.c_str()) || std::filesystem::exists(missing)) std::abort();
    CWnd::SetFocusWindow(nullptr);
    CWnd::ReleaseCapture();
    pDialog->Destroy();
    if (CWnd::GetModalDepth() != 0) std::abort();
    return 0;
}

#pragma once
// The game's own file browser, used to choose the experiment file to import
// or export. Desktop child 9, built from "scripts/gui/fileopen.vsc"; modal.
//
// Paths are POSIX: the current folder is an absolute path with "/" as
// separator and no trailing one ("/" itself for the file-system root), or
// empty for the list of places to start from: the game's experiments folder
// (when one is set), the file-system root and the player's home folder.
//
// Names on disk are UTF-8; the dialog shows and takes them in code page 1252.
// A name that is no UTF-8 (written by older versions in Latin-1) is shown as
// its bytes. A chosen name that is listed keeps the bytes it has on disk; a
// new one is written in UTF-8. Names longer than kMaxShownLength are shown
// cut with "..." (the name field takes them whole). OK with no folder (the
// places) says why nothing happens. A folder lists its subfolders in brackets ("[..]"
// first: the way up; from "/" it leads to the places) and the files whose
// extension equals the filter, shown without it (every file when the filter
// is empty). Hidden entries (names starting with ".") are not listed. A
// folder that cannot be listed shows the nearest parent that can, or the
// places: the list always belongs to the path shown.
//
// The chosen path is the current folder, "/" and the file name without its
// extension. The dialog reports it to its parent as (its id, 1) after hiding.
// With SetAskBeforeOverwrite (export) a name whose file exists is reported
// only after the player answered Yes to a question.
//
// Controls by id: 1 OK (its label: import or export), 2 cancel, 5 path display, 6 and 7 scroll,
// 8 the list (CListBoxLevelChoose), 10 the file name (CEditString).
#include <string>
#include <vector>

#include "gui/CDlgSkinWood.h"
#include "gui/IFileChooser.h"

class CEdit;
class CListBoxLevelChoose;

class CDlgFileOpen : public CDlgSkinWood, public IFileChooser {
    DECLARE_CLASS()
public:
    static constexpr int kDesktopId = 9;
    static constexpr const char* kScript = "scripts/gui/fileopen.vsc";
    enum {
        kIdOk = 1,
        kIdCancel = 2,
        kIdPath = 5,
        kIdScrollUp = 6,
        kIdScrollDown = 7,
        kIdList = 8,
        kIdName = 10
    };
    // List entries: a place to start from, a folder, a file.
    enum EKind { kPlace = 0, kFolder = 1, kFile = 2 };
    enum { kNotifyChosen = 1 };

    struct SEntry {
        EKind eKind = kFile;
        std::string text; // as listed (code page 1252, whole)
        std::string path; // places: the folder; else the name on disk
    };
    // The longest name a row shows whole.
    static constexpr size_t kMaxShownLength = 42;
    // The longest name the name field takes.
    static constexpr int kMaxNameLength = 200;

    CDlgFileOpen();
    ~CDlgFileOpen() override;

    // Shows the dialog with the caption and label (texts, shown as they
    // stand) in the start folder (the places when it is no folder), the
    // name field holding the default name.
    void Open(const char* pszCaption, const char* pszLabel, const char* pszStartFolder,
              const char* pszDefaultName);
    // Lists the places (bPlaces) or the current folder (see the class comment).
    void FillList(int bPlaces);
    void OnNotify(int nId, int nCode) override;

    void SetFilter(const char* pszExtension) { m_filter = pszExtension ? pszExtension : ""; }
    const char* GetFilter() const { return m_filter.c_str(); }
    void SetAskBeforeOverwrite(int bAsk) { m_bAskBeforeOverwrite = bAsk; }
    void SetHomeFolder(const char* pszFolder) { m_home = pszFolder ? pszFolder : ""; }
    // The game's experiments folder, listed first among the places (empty: none).
    void SetExperimentsFolder(const char* pszFolder) { m_experiments = pszFolder ? pszFolder : ""; }
    const char* GetHomeFolder() const { return m_home.c_str(); }
    // IFileChooser.
    const char* GetChosenPath() const override { return m_chosen.c_str(); }
    const char* GetCurrentFolder() const override { return m_current.c_str(); }

    const std::vector<SEntry>& GetEntries() const { return m_entries; }
    CListBoxLevelChoose* GetList() const;
    CEdit* GetNameField() const;
    // What the path display shows for a folder: its last part with "../" in
    // front and "/" behind, "/" for the root.
    static std::string DisplayPath(const std::string& folder);
    // The folder above a folder ("/" above "/x"); empty above "/".
    static std::string ParentFolder(const std::string& folder);
    // Folder "/" name, without a doubled separator at the root.
    static std::string Join(const std::string& folder, const std::string& name);
    // A name on disk as shown (code page 1252), and a row's text cut to kMaxShownLength.
    static std::string ShownName(const std::string& onDisk);
    static std::string CutToRow(const std::string& text);

private:
    void Enter(const SEntry& entry);
    // Takes the name: asks first when its file exists and an export asked
    // for that, else reports it.
    void Choose(const std::string& name);
    void Report();
    // The name on disk of a name the player chose (code page 1252, without the extension).
    std::string OnDiskName(const std::string& name) const;
    void ShowPath();
    int ListFolder(const std::string& folder);

    std::string m_current;
    std::string m_chosen;
    std::string m_filter;
    std::string m_home;
    std::string m_experiments;
    std::vector<SEntry> m_entries;
    int m_bAskBeforeOverwrite = 0;
    int m_nQuestionId = 0;
};

/*
 * Browses the file system for a file to import or export. Open sets the caption, label, start
 * folder and default name. FillList rebuilds m_entries, either as the places or as one folder read
 * by ListFolder, and mirrors them into the list box with each row's index as item data; ShowPath
 * then names the folder shown. Clicks and double-clicks reach OnNotify, which goes through Enter
 * to change folder or through Choose to take a name. Choose may open an overwrite question whose
 * answer comes back through OnNotify, and Report hides the dialog and notifies the parent, which
 * reads GetChosenPath.
 */
#include "game/dialogs/CDlgFileOpen.h"

#include "core/CodePage1252.h"
#include "game/dialogs/CDlgMessageBox.h"
#include "game/dialogs/CListBoxLevelChoose.h"
#include "gui/CEdit.h"
#include "gui/IWndApplication.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

IMPLEMENT_CLASS(CDlgFileOpen, CDlgSkinWood)

namespace fs = std::filesystem;

namespace {

constexpr const char* kRoot = "/";
// String-table keys of the places and of the overwrite question.
constexpr const char* kRootKey = "file_system_root";
constexpr const char* kHomeKey = "home_folder";
constexpr const char* kPlacesKey = "places";
constexpr const char* kOverwriteKey = "file_exists_overwrite_q";
constexpr const char* kOverwriteCaptionKey = "file_exists";
constexpr const char* kExperimentsKey = "experiments_folder";
constexpr const char* kNoFolderKey = "choose_a_folder_first";
constexpr const char* kNoFolderCaptionKey = "no_folder";
constexpr const char* kNoNameKey = "write_a_file_name_first";
constexpr const char* kNoNameCaptionKey = "no_file_name";
constexpr const char* kCut = "...";

// Any file-system error counts as no folder, and an empty path is never a folder.
int IsFolder(const std::string& path)
{
    std::error_code error;
    return !path.empty() && fs::is_directory(path, error);
}

// An absolute path without "." and ".." parts and without a trailing "/".
std::string Normalise(const std::string& path)
{
    std::error_code error;
    // Errors are swallowed through the error code, and the loop keeps a lone "/". For example,
    // "/home/a/../b/" becomes "/home/b".
    std::string text = fs::absolute(path, error).lexically_normal().string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

} // namespace

CDlgFileOpen::CDlgFileOpen()
{
    AddFlags(kFlagModal);
    const char* pszHome = std::getenv("HOME");
    // An unset or empty HOME falls back to the root.
    m_home = pszHome && *pszHome ? Normalise(pszHome) : kRoot;
}

CDlgFileOpen::~CDlgFileOpen() = default;

CListBoxLevelChoose* CDlgFileOpen::GetList() const { return GetChildAs<CListBoxLevelChoose>(kIdList); }

CEdit* CDlgFileOpen::GetNameField() const { return GetChildAs<CEdit>(kIdName); }

std::string CDlgFileOpen::DisplayPath(const std::string& folder)
{
    if (folder.empty() || folder == kRoot) return folder;
    // Only the last part of the folder is kept: "/home/user" shows as "../user/".
    return ".." + folder.substr(folder.rfind('/')) + "/";
}

std::string CDlgFileOpen::ParentFolder(const std::string& folder)
{
    if (folder.empty() || folder == kRoot) return "";
    const size_t nSlash = folder.rfind('/');
    // A slash at index 0 means the parent is the root, so "/x" gives "/"; a path without any slash
    // also gives the root.
    return nSlash == 0 || nSlash == std::string::npos ? std::string(kRoot) : folder.substr(0, nSlash);
}

std::string CDlgFileOpen::Join(const std::string& folder, const std::string& name)
{
    return folder == kRoot ? folder + name : folder + "/" + name;
}

std::string CDlgFileOpen::ShownName(const std::string& onDisk)
{
    return IsUtf8Text(onDisk.data(), onDisk.size()) ? Utf8ToCodePage1252(onDisk.data(), onDisk.size()) : onDisk;
}

std::string CDlgFileOpen::CutToRow(const std::string& text)
{
    if (text.size() <= kMaxShownLength) return text;
    // Longer texts keep their first 39 characters and end in the three dots, 42 characters in all.
    return text.substr(0, kMaxShownLength - std::char_traits<char>::length(kCut)) + kCut;
}

std::string CDlgFileOpen::OnDiskName(const std::string& name) const
{
    // A listed file keeps its bytes, whichever way they were written.
    for (const SEntry& entry : m_entries) {
        // Only file rows match, by their shown text. With a filter, the extension is taken off the
        // disk name, since Choose adds the filter's extension back.
        if (entry.eKind != kFile || entry.text != name) continue;
        const size_t nDot = m_filter.empty() ? std::string::npos : entry.path.rfind('.');
        return nDot == std::string::npos ? entry.path : entry.path.substr(0, nDot);
    }
    // A name that is not listed is converted from code page 1252 to UTF-8 for writing.
    return CodePage1252ToUtf8(name.data(), name.size());
}

void CDlgFileOpen::Open(const char* pszCaption, const char* pszLabel, const char* pszStartFolder,
                        const char* pszDefaultName)
{
    SetLiteralName(pszCaption ? pszCaption : "");
    if (CWnd* pLabel = GetChild(kIdOk)) pLabel->SetLiteralName(pszLabel ? pszLabel : "");
    const std::string start = pszStartFolder ? pszStartFolder : "";
    m_current = IsFolder(start) ? Normalise(start) : "";
    m_chosen.clear();
    FillList(m_current.empty());
    if (CEdit* pName = GetNameField()) {
        // Whole names of files and experiments fit (the field scrolls).
        pName->SetMaxLength(kMaxNameLength);
        pName->SetText(pszDefaultName ? pszDefaultName : "");
        pName->SelectAll(); // a name typed anew replaces the proposal
    }
    Show();
    FocusFirst();
}

void CDlgFileOpen::ShowPath()
{
    CWnd* pPath = GetChild(kIdPath);
    if (!pPath) return;
    // The experiments folder is compared after normalising, so a set value with a trailing slash
    // or ".." parts still matches.
    if (m_current.empty())
        pPath->SetName(kPlacesKey);
    else if (!m_experiments.empty() && m_current == Normalise(m_experiments))
        // A child knows the game's own folder by the name the places give it.
        pPath->SetName(kExperimentsKey);
    else
        pPath->SetLiteralName(CutToRow(ShownName(DisplayPath(m_current))).c_str());
}

void CDlgFileOpen::FillList(int bPlaces)
{
    m_entries.clear();
    // The fallback walks up through ParentFolder until a folder can be listed. Above "/" the
    // parent is empty, which ends the walk on the places.
    if (bPlaces || !ListFolder(m_current)) {
        // A folder that cannot be listed shows the nearest parent that can.
        std::string folder = bPlaces ? std::string() : ParentFolder(m_current);
        while (!folder.empty() && !ListFolder(folder)) folder = ParentFolder(folder);
        m_current = folder;
    }
    if (m_current.empty()) {
        m_entries.clear();
        if (!m_experiments.empty()) m_entries.push_back({kPlace, kExperimentsKey, m_experiments});
        m_entries.push_back({kPlace, kRootKey, kRoot});
        m_entries.push_back({kPlace, kHomeKey, m_home});
    }
    // Places come before folders and folders before files. Within a kind, rows sort by text byte
    // by byte; for places that text is the string-table key, not the looked-up text.
    std::stable_sort(m_entries.begin(), m_entries.end(), [](const SEntry& a, const SEntry& b) {
        return a.eKind != b.eKind ? a.eKind < b.eKind : a.text < b.text;
    });
    CListBoxLevelChoose* pList = GetList();
    if (pList) {
        pList->Clear();
        for (size_t i = 0; i < m_entries.size(); ++i) {
            std::string text = m_entries[i].text;
            if (m_entries[i].eKind == kPlace) {
                text = std::string(LookUpText(text.c_str())) + " (" + ShownName(m_entries[i].path) + ")";
            }
            // The item data is the row's index in m_entries, which OnNotify uses to find the entry
            // again. Only the shown text is cut, not the entry.
            pList->AddItem(CListBox::Pos(), CutToRow(text).c_str(), static_cast<intptr_t>(i), 0);
        }
        pList->SetSelection(CListBox::Pos());
        pList->SetTopIndex(0);
    }
    ShowPath();
}

int CDlgFileOpen::ListFolder(const std::string& folder)
{
    std::error_code error;
    fs::directory_iterator it(folder, error);
    // On failure m_entries and m_current stay as they were, so FillList can try a parent instead.
    if (error || folder.empty()) return 0;
    std::vector<SEntry> entries;
    // The way up: from "/" it leads back to the places.
    entries.push_back({kFolder, "[..]", ".."});
    // Entries are built in a local vector, so an error part-way through leaves the previous
    // listing untouched.
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error) return 0;
        const std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.') continue;
        std::error_code kindError;
        const std::string shown = ShownName(name);
        // An entry whose kind cannot be read counts as a file.
        if (it->is_directory(kindError)) {
            entries.push_back({kFolder, "[" + shown + "]", name});
            continue;
        }
        const size_t nDot = shown.rfind('.');
        if (m_filter.empty()) {
            entries.push_back({kFile, shown, name});
        } else if (nDot != std::string::npos && shown.compare(nDot + 1, std::string::npos, m_filter) == 0) {
            entries.push_back({kFile, shown.substr(0, nDot), name});
        }
    }
    m_entries = entries;
    m_current = folder;
    return 1;
}

void CDlgFileOpen::OnNotify(int nId, int nCode)
{
    // Answers from a message box carry the answer bit. An answer whose id differs from the
    // question asked here is ignored.
    if (static_cast<unsigned int>(nCode) & CDlgMessageBox::kAnswerBit) {
        // The answer to the overwrite question.
        if (nId != m_nQuestionId) return;
        m_nQuestionId = 0;
        if ((static_cast<unsigned int>(nCode) & ~CDlgMessageBox::kAnswerBit) == CDlgMessageBox::kYes)
            Report();
        return;
    }
    if (!GetOwner() || nCode < 0) return;
    CListBoxLevelChoose* pList = GetList();
    CListBoxItem* pItem = pList ? pList->GetSelectedItem() : nullptr;
    // The selected item's data is checked against the size of m_entries, so an out-of-range item
    // gives no entry.
    const SEntry* pEntry =
        pItem && pItem->m_nData >= 0 && static_cast<size_t>(pItem->m_nData) < m_entries.size()
            ? &m_entries[static_cast<size_t>(pItem->m_nData)]
            : nullptr;
    switch (nId) {
    case kIdOk:
        if (m_current.empty()) {
            // Nothing can be written to or read from the places themselves.
            CDlgMessageBox::Open(GetOwner(), this, LookUpText(kNoFolderKey), kNoFolderCaptionKey,
                                 CDlgMessageBox::kOk);
        } else if (CEdit* pName = GetNameField()) {
            if (*pName->GetText())
                Choose(pName->GetText());
            else
                CDlgMessageBox::Open(GetOwner(), this, LookUpText(kNoNameKey), kNoNameCaptionKey,
                                     CDlgMessageBox::kOk);
        }
        break;
    case kIdCancel:
        // Cancel hides the dialog without notifying the parent.
        Hide();
        break;
    case kIdScrollUp:
    case kIdScrollDown:
        if (pList) pList->Scroll(nId == kIdScrollDown);
        break;
    case kIdList:
        if (nCode == CListBox::kNotifyDoubleClick && pEntry) {
            const SEntry entry = *pEntry; // the list is refilled below
            Enter(entry);
        } else if (nCode == CListBox::kNotifyClick && pEntry && pEntry->eKind == kFile) {
            // A single click on a file only proposes its shown name; OnDiskName finds the bytes on
            // disk again when the name is chosen.
            if (CEdit* pName = GetNameField()) pName->SetText(pEntry->text.c_str());
        }
        break;
    default:
        break;
    }
}

void CDlgFileOpen::Enter(const SEntry& entry)
{
    if (entry.eKind == kFile) {
        // A file is chosen by its shown text, which OnDiskName maps back to the bytes it has on
        // disk.
        Choose(entry.text);
        return;
    }
    if (entry.eKind == kPlace)
        m_current = entry.path;
    else if (entry.path == "..")
        m_current = ParentFolder(m_current);
    else
        m_current = Join(m_current, entry.path);
    // Going up from "/" leaves m_current empty, so this call lists the places.
    FillList(m_current.empty());
}

void CDlgFileOpen::Choose(const std::string& name)
{
    // The chosen path has no extension; the existence check below adds the filter's extension.
    m_chosen = Join(m_current, OnDiskName(name));
    std::error_code error;
    const std::string file = m_filter.empty() ? m_chosen : m_chosen + "." + m_filter;
    if (m_bAskBeforeOverwrite && fs::exists(file, error)) {
        m_nQuestionId = CDlgMessageBox::Open(GetOwner(), this, LookUpText(kOverwriteKey), kOverwriteCaptionKey,
                                             CDlgMessageBox::kYes | CDlgMessageBox::kNo);
        // When no question could be opened, the name is reported straight away.
        if (m_nQuestionId) return;
    }
    Report();
}

void CDlgFileOpen::Report()
{
    // The dialog hides before notifying the parent, which then reads the path through
    // GetChosenPath.
    Hide();
    NotifyParent(kNotifyChosen);
}

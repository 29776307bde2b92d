#include "gui/CDlg.h"

#include "gui/CButton.h"

#include "core/CLogFile.h"
#include "core/COwnedPtrList.h"
#include "core/CValueScript.h"
#include "gui/IWndApplication.h"

#include <cmath>
#include <filesystem>
#include <string>
#include <system_error>

IMPLEMENT_CLASS(CDlg, CWnd)

namespace {

// Coordinates and ids beyond this are refused as bad content: far outside any
// screen, and safely inside an int.
const float kMaxScriptNumber = 1.0e6f;

// A script number that can be used: finite and within the limit; else 0.
float SafeNumber(float fValue)
{
    if (!std::isfinite(fValue) || std::fabs(fValue) > kMaxScriptNumber) return 0.0f;
    return fValue;
}

struct SScriptRect {
    float fX = 0.0f;
    float fY = 0.0f;
    float fW = 0.0f;
    float fH = 0.0f;
};

SScriptRect ReadRect(CValueScript& section)
{
    SScriptRect rect;
    rect.fX = SafeNumber(section.GetValue("RectX", 0.0f));
    rect.fY = SafeNumber(section.GetValue("RectY", 0.0f));
    rect.fW = SafeNumber(section.GetValue("RectW", 0.0f));
    rect.fH = SafeNumber(section.GetValue("RectH", 0.0f));
    return rect;
}

// Screen rectangle truncated to whole pixels, base rectangle as given.
void PlaceWindow(CWnd* pWindow, float fLeft, float fTop, float fRight, float fBottom)
{
    pWindow->SetScreenRect(static_cast<int>(fLeft), static_cast<int>(fTop), static_cast<int>(fRight),
                           static_cast<int>(fBottom));
    pWindow->SetBaseRect(fLeft, fTop, fRight, fBottom);
}

// The positions of the "[" characters that start a section: those with no
// "=" between them and the preceding line feed (the value-script rule).
std::vector<size_t> FindSectionStarts(const std::string& text)
{
    std::vector<size_t> starts;
    bool bEqualsSeen = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n')
            bEqualsSeen = false;
        else if (c == '=')
            bEqualsSeen = true;
        else if (c == '[' && !bEqualsSeen)
            starts.push_back(i);
    }
    return starts;
}

// Every section of the text in file order, each parsed from its own stretch
// of text, so that sections of the same name stay apart (their names carry
// no meaning in a GUI script). A section start without "]" ends the list.
void SplitSections(const std::string& text, COwnedPtrList<CValueScript>* pSections)
{
    const std::vector<size_t> starts = FindSectionStarts(text);
    for (size_t i = 0; i < starts.size(); ++i) {
        const size_t nEnd = i + 1 < starts.size() ? starts[i + 1] : text.size();
        const std::string stretch = text.substr(starts[i], nEnd - starts[i]);
        const size_t nClose = stretch.find(']');
        if (nClose == std::string::npos) break;
        CValueScript* pSection = new CValueScript();
        pSection->Parse(stretch.c_str(), stretch.substr(1, nClose - 1).c_str());
        pSections->Add(pSection);
    }
}

bool IsRegularFile(const char* pszPath)
{
    std::error_code error;
    return pszPath && *pszPath && std::filesystem::is_regular_file(pszPath, error);
}

} // namespace

CDlg::CDlg() { AddFlags(kFlagDraggable | kFlagKeepOrder | kFlagTabStop); }

CDlg::~CDlg() = default;

int CDlg::LoadScript(const char* pszPath)
{
    CLogFile* pLog = GetOwner() ? GetOwner()->GetLog() : nullptr;
    std::string text;
    // Reading a value script creates a missing file; a GUI script is data
    // beside the program and is never made up.
    if (!IsRegularFile(pszPath) || !CValueScript::ReadFile(pszPath, &text, nullptr)) {
        if (pLog) pLog->Printf("GUI script \"%s\" cannot be read\n", pszPath ? pszPath : "");
        return 0;
    }
    COwnedPtrList<CValueScript> sections;
    SplitSections(text, &sections);
    if (sections.GetCount() == 0) {
        if (pLog) pLog->Printf("GUI script \"%s\" has no section\n", pszPath);
        return 0;
    }
    CListPos<CValueScript*> pos = sections.GetList().Begin();
    ApplySection(*pos.Get());
    for (pos.Next(); pos.IsValid(); pos.Next()) CreateChild(*pos.Get());
    OnCreate();
    return 1;
}

int CDlg::ApplySection(CValueScript& section)
{
    const SScriptRect rect = ReadRect(section);
    SetName(section.GetString("Name", kDefaultName));
    PlaceWindow(this, rect.fX, rect.fY, rect.fX + rect.fW, rect.fY + rect.fH);
    return 1;
}

int CDlg::CreateChild(CValueScript& section)
{
    CClass* pClass = CClass::FindClass(section.GetString("Class", ""));
    if (!pClass || !pClass->IsDerivedFrom(CWnd::GetClass())) return 0;
    const float fId = section.GetValue("ID", kNoId);
    if (!(fId >= 0.0f) || fId > kMaxScriptNumber) return 0;
    CObject* pObject = pClass->CreateObject();
    CWnd* pChild = dynamic_cast<CWnd*>(pObject);
    if (!pChild) {
        // An abstract window class makes a plain object: no window.
        delete pObject;
        return 0;
    }
    const SScriptRect rect = ReadRect(section);
    pChild->SetId(static_cast<int>(fId));
    pChild->SetOwner(GetOwner());
    pChild->SetName(section.GetString("Name", kDefaultName));
    pChild->SetParent(this);
    const float fLeft = GetScreenRect().left + rect.fX;
    const float fTop = GetScreenRect().top + rect.fY;
    PlaceWindow(pChild, fLeft, fTop, fLeft + rect.fW, fTop + rect.fH);
    pChild->OnCreate();
    AddChild(pChild, pChild->GetId());
    return 1;
}

int CDlg::OnEscape()
{
    if (!m_nEscapeButton || !IsShown() || !GetChild(m_nEscapeButton)) return 0;
    OnNotify(m_nEscapeButton, CButton::kNotifyReleased);
    return 1;
}

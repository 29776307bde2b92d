#include "game/dialogs/CDlgCreditsMenu.h"

#include "game/dialogs/IDialogApplication.h"
#include "gui/CSkinPainter.h"
#include "gui/IWndApplication.h"

#include <iterator>
#include <string>

IMPLEMENT_CLASS(CDlgCreditsMenu, CDlgSkinWood)

namespace {

constexpr float kTitleSize = 0.8f;
constexpr float kHeadingSize = 0.6f;
constexpr float kEntrySize = 0.5f;
// The attributions of the free sources under the Ogg Vorbis line; smaller,
// so that their long lines fit the page.
constexpr float kNoteSize = 0.42f;
constexpr float kTitleY = 40.0f;
constexpr float kColumnsY = 80.0f;
constexpr float kEntryIndent = 10.0f;
constexpr float kEntriesBelow = 30.0f;
constexpr float kLineStep = 20.0f;
constexpr float kColumnX[3] = {30.0f, 280.0f, 530.0f};
constexpr float kVersionX = 20.0f;

// The page's fixed layout: each heading stands so far below the first line
// of the previous heading's entries.
const CDlgCreditsMenu::SHeading kColumn1[] = {
    {"idea", nullptr, nullptr, 0.0f, "credits_idea", 0.0f},
    {"concept_and_game_design", nullptr, nullptr, 0.0f, "credits_concept", 40.0f},
    {"producer", nullptr, "credits_producer_note", 20.0f, "credits_producer", 90.0f},
};
const CDlgCreditsMenu::SHeading kColumn2[] = {
    {"programming", nullptr, nullptr, 0.0f, "credits_programming", 0.0f},
    {"graphics", nullptr, nullptr, 0.0f, "credits_graphics", 100.0f},
    {"Music", nullptr, nullptr, 0.0f, "credits_music", 120.0f},
};
const CDlgCreditsMenu::SHeading kColumn3[] = {
    {"sound", nullptr, nullptr, 0.0f, "credits_sound", 0.0f},
    {"speech_samples", nullptr, "speech_samples_info", 30.0f, "credits_speech", 60.0f},
    {"level_design", "quality_assurance", nullptr, 0.0f, "credits_levels", 110.0f},
};

} // namespace

CDlgCreditsMenu::CDlgCreditsMenu()
{
    AddFlags(kFlagModal);
    SetEscapeButton(kIdBack);
}

CDlgCreditsMenu::~CDlgCreditsMenu() = default;

void CDlgCreditsMenu::Open()
{
    Show();
    FocusFirst();
}

void CDlgCreditsMenu::Close() { Hide(); }

float CDlgCreditsMenu::AddLines(const char* pszText, float fX, float fY, float fSize, std::vector<SLine>* pLines)
{
    const std::string text = pszText ? pszText : "";
    size_t nStart = 0;
    while (nStart <= text.size()) {
        size_t nEnd = text.find('\n', nStart);
        if (nEnd == std::string::npos) nEnd = text.size();
        std::string line = text.substr(nStart, nEnd - nStart);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        pLines->push_back({line, fX, fY, fSize, 0});
        fY += kLineStep;
        nStart = nEnd + 1;
    }
    return fY;
}

void CDlgCreditsMenu::LayOutColumn(const SHeading* pHeadings, int nCount, float fX, std::vector<SLine>* pLines) const
{
    float fEntriesY = kColumnsY;
    for (int i = 0; i < nCount; ++i) {
        const SHeading& heading = pHeadings[i];
        const float fY = fEntriesY + heading.fBelowPrevious;
        std::string title = LookUpText(heading.pszKey);
        if (heading.pszSecondKey) title += std::string("/\n") + LookUpText(heading.pszSecondKey);
        const float fBelowTitle = AddLines(title.c_str(), fX, fY, kHeadingSize, pLines) - kLineStep;
        fEntriesY = fBelowTitle + kEntriesBelow;
        if (heading.pszSub) {
            AddLines(LookUpText(heading.pszSub), fX + kEntryIndent, fBelowTitle + heading.fSubBelow, kEntrySize,
                     pLines);
            fEntriesY += heading.fSubBelow;
        }
        AddLines(LookUpText(heading.pszEntries), fX + kEntryIndent, fEntriesY, kEntrySize, pLines);
    }
}

std::vector<CDlgCreditsMenu::SLine> CDlgCreditsMenu::LayOut() const
{
    std::vector<SLine> lines;
    lines.push_back({LookUpText("participants"), 0.0f, kTitleY, kTitleSize, 1});
    LayOutColumn(kColumn1, static_cast<int>(std::size(kColumn1)), kColumnX[0], &lines);
    LayOutColumn(kColumn2, static_cast<int>(std::size(kColumn2)), kColumnX[1], &lines);
    LayOutColumn(kColumn3, static_cast<int>(std::size(kColumn3)), kColumnX[2], &lines);
    lines.push_back({LookUpText("product_uses_ogg_vorbis_technology"), 0.0f, kNotesY, kEntrySize, 1});
    lines.push_back({LookUpText("credits_free_sources"), 0.0f, kNotesY + kLineStep, kNoteSize, 1});
    lines.push_back({LookUpText("credits_voice_source"), 0.0f, kNotesY + 2 * kLineStep, kNoteSize, 1});
    lines.push_back({kVersion, kVersionX, kTitleY, kHeadingSize, 0});
    return lines;
}

int CDlgCreditsMenu::Draw(IWndApplication* pApplication)
{
    const int nResult = CDlgSkinWood::Draw(pApplication);
    CSkinPainter painter(this, pApplication);
    if (!painter.IsValid()) return nResult;
    painter.BlendAlpha();
    painter.BlendCarved();
    for (const SLine& line : LayOut()) {
        const float fX = line.bCentred ? (painter.W() - painter.TextWidth(line.text.c_str(), line.fSize)) * 0.5f
                                       : line.x;
        painter.Text(line.text.c_str(), painter.L() + fX, painter.T() + line.y, line.fSize, line.fSize, kTextColour);
    }
    painter.Unbind();
    painter.BlendOff();
    return nResult;
}

void CDlgCreditsMenu::OnNotify(int nId, int nCode)
{
    (void)nCode;
    IDialogApplication* pHost = DialogApplicationOf(this);
    if (!GetOwner() || !pHost) return;
    if (nId == kIdQuit) {
        Close();
        pHost->Quit(0);
    } else if (nId == kIdBack) {
        Close();
    }
}

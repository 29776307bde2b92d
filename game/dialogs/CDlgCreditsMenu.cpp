/*
 * Lays out and draws the credits page. Layout builds a fresh list of SLine records from the string
 * table: the title, three columns of headings and entries, two notes and the version. Draw paints
 * that list over the wooden skin each time it is called. LayOutColumn stacks each heading's lines
 * with AddLines and carries the y of the last line down to the next heading. OnNotify closes the
 * page, and for Quit it also ends the application.
 */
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
constexpr float kTitleY = 40.0f;
constexpr float kColumnsY = 80.0f;
constexpr float kEntryIndent = 10.0f;
// From a heading (or its sub-heading) down to its first entry.
constexpr float kEntriesBelow = 30.0f;
constexpr float kEntryStep = 20.0f;
// The heading's line height in the menu font: a sub-heading or the second
// line of a joined heading stands that far below it, clear of its letters.
constexpr float kHeadingLineStep = 24.0f;
constexpr float kSubHeadingBelow = kHeadingLineStep;
constexpr float kAfterEntriesBelow = 30.0f;
constexpr float kColumnX[3] = {30.0f, 280.0f, 530.0f};
constexpr float kNoteStep = 20.0f;
constexpr float kVersionX = 20.0f;

// The first heading's fGapAbove is never read, because LayOutColumn always starts that heading at
// kColumnsY.
const CDlgCreditsMenu::SHeading kColumn1[] = {
    {"idea", nullptr, "credits_idea", nullptr, nullptr, 0.0f},
    {"concept_and_game_design", nullptr, "credits_concept", nullptr, nullptr, 40.0f},
    {"producer", nullptr, "credits_producer", "credits_producer_note", nullptr, 90.0f},
};
const CDlgCreditsMenu::SHeading kColumn2[] = {
    {"programming", nullptr, "credits_programming", nullptr, nullptr, 0.0f},
    {"graphics", nullptr, "credits_graphics", nullptr, nullptr, 100.0f},
    {"Music", nullptr, "credits_music", nullptr, nullptr, 120.0f},
};
const CDlgCreditsMenu::SHeading kColumn3[] = {
    {"sound", nullptr, "credits_sound", nullptr, nullptr, 0.0f},
    {"speech_samples", nullptr, "credits_speech", nullptr, "speech_samples_info", 60.0f},
    {"level_design", "quality_assurance", "credits_levels", nullptr, nullptr, 110.0f},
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

// Each line of the text gets its own SLine at fX, one fStep below the line before it. The answer
// is the y of the last line, so callers can place what follows relative to it.
float CDlgCreditsMenu::AddLines(std::vector<SLine>& lines, const std::string& text, float fX, float fY,
                                float fSize, float fStep, int nColumn) const
{
    size_t nStart = 0;
    float fLast = fY;
    // The test uses <=, so an empty text still adds one empty line at fY, and a text ending in a
    // line feed adds an empty last line. For example, "A\nB" at y 110 with step 20 puts A at 110
    // and B at 130, and answers 130.
    while (nStart <= text.size()) {
        size_t nEnd = text.find('\n', nStart);
        if (nEnd == std::string::npos) nEnd = text.size();
        std::string line = text.substr(nStart, nEnd - nStart);
        // A carriage return before the line feed is dropped so that it is not drawn.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back({line, fX, fY, fSize, 0, nColumn});
        fLast = fY;
        fY += fStep;
        nStart = nEnd + 1;
    }
    return fLast;
}

void CDlgCreditsMenu::LayOutColumn(std::vector<SLine>& lines, const SHeading* pHeadings, int nCount,
                                   int nColumn) const
{
    const float fX = kColumnX[nColumn];
    float fLast = kColumnsY;
    for (int i = 0; i < nCount; ++i) {
        const SHeading& heading = pHeadings[i];
        // The first heading stands at the columns' top; every other one its
        // gap below the entries before it.
        float fY = i == 0 ? kColumnsY : fLast + heading.fGapAbove;
        std::string title = LookUpText(heading.pszKey);
        // The joined key goes on a second line after a slash, so the heading takes two lines, 24
        // apart, and its entries start below the second one.
        if (heading.pszJoinedKey) title += std::string("/\n") + LookUpText(heading.pszJoinedKey);
        fY = AddLines(lines, title, fX, fY, kHeadingSize, kHeadingLineStep, nColumn);
        if (heading.pszSubHeading) {
            fY += kSubHeadingBelow;
            lines.push_back({LookUpText(heading.pszSubHeading), fX, fY, kEntrySize, 0, nColumn});
        }
        // Entries sit 30 below the heading's last line and 10 to the right. For a first heading at
        // 80 with two entry lines, they fall at 110 and 130, fLast becomes 130, and a following
        // gap of 40 puts the next heading at 170.
        fLast = AddLines(lines, LookUpText(heading.pszEntries), fX + kEntryIndent, fY + kEntriesBelow, kEntrySize,
                         kEntryStep, nColumn);
        if (heading.pszAfterEntries)
            fLast = AddLines(lines, LookUpText(heading.pszAfterEntries), fX + kEntryIndent,
                             fLast + kAfterEntriesBelow, kEntrySize, kEntryStep, nColumn);
    }
}

std::vector<CDlgCreditsMenu::SLine> CDlgCreditsMenu::Layout() const
{
    std::vector<SLine> lines;
    // The title is centred (bCentred 1) and belongs to no column (-1), like the notes below.
    lines.push_back({LookUpText("participants"), 0.0f, kTitleY, kTitleSize, 1, -1});
    LayOutColumn(lines, kColumn1, static_cast<int>(std::size(kColumn1)), 0);
    LayOutColumn(lines, kColumn2, static_cast<int>(std::size(kColumn2)), 1);
    LayOutColumn(lines, kColumn3, static_cast<int>(std::size(kColumn3)), 2);
    lines.push_back({LookUpText("product_uses_ogg_vorbis_technology"), 0.0f, kNotesY, kEntrySize, 1, -1});
    lines.push_back({LookUpText("credits_sources"), 0.0f, kNotesY + kNoteStep, kEntrySize, 1, -1});
    // The version stands left-aligned at the title's height, in heading size.
    lines.push_back({kVersion, kVersionX, kTitleY, kHeadingSize, 0, -1});
    return lines;
}

int CDlgCreditsMenu::Draw(IWndApplication* pApplication)
{
    const int nResult = CDlgSkinWood::Draw(pApplication);
    CSkinPainter painter(this, pApplication);
    // Without a valid painter, only the base skin is drawn and its result is answered.
    if (!painter.IsValid()) return nResult;
    painter.BlendAlpha();
    painter.BlendCarved();
    for (const SLine& line : Layout()) {
        // A centred line gets its x from the painter's width: a width of 640 and a text 200 wide
        // give x 220.
        const float fX = line.bCentred ? (painter.W() - painter.TextWidth(line.text.c_str(), line.fSize)) * 0.5f
                                       : line.x;
        painter.Text(line.text.c_str(), painter.L() + fX, painter.T() + line.y, line.fSize, line.fSize,
                     kTextColour);
    }
    painter.Unbind();
    painter.BlendOff();
    return nResult;
}

void CDlgCreditsMenu::OnNotify(int nId, int nCode)
{
    (void)nCode;
    IDialogApplication* pHost = DialogApplicationOf(this);
    // Without an owner or a dialog host nothing happens. nCode is ignored, so any notification
    // from a button acts.
    if (!GetOwner() || !pHost) return;
    if (nId == kIdQuit) {
        Close();
        pHost->Quit(0);
    } else if (nId == kIdBack) {
        Close();
    }
}

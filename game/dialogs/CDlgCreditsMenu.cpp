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
// The notes on the free sources at the bottom of the page.
constexpr float kNoteSize = 0.42f;
constexpr float kTitleY = 40.0f;
constexpr float kColumnsY = 80.0f;
constexpr float kEntryIndent = 10.0f;
constexpr float kHeadingStep = 30.0f;
constexpr float kEntryStep = 20.0f;
constexpr float kColumnX[3] = {30.0f, 280.0f, 530.0f};
constexpr float kNotesY = 460.0f;
constexpr float kVersionX = 20.0f;

const CDlgCreditsMenu::SHeading kColumn1[] = {
    {"idea", "credits_idea", nullptr, 0.0f},
    {"concept_and_game_design", "credits_concept", nullptr, 20.0f},
    {"producer", "credits_producer", "credits_producer_note", 20.0f},
};
const CDlgCreditsMenu::SHeading kColumn2[] = {
    {"programming", "credits_programming", nullptr, 0.0f},
    {"graphics", "credits_graphics", nullptr, 20.0f},
    {"Music", "credits_music", nullptr, 20.0f},
};
const CDlgCreditsMenu::SHeading kColumn3[] = {
    {"sound", "credits_sound", nullptr, 0.0f},
    {"speech_samples", "credits_speech", "speech_samples_info", 20.0f},
    {"level_design_quality_assurance", "credits_levels", nullptr, 20.0f},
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

float CDlgCreditsMenu::DrawLines(CSkinPainter& painter, const char* pszText, float fX, float fY, float fSize,
                                 float fStep)
{
    const std::string text = pszText ? pszText : "";
    size_t nStart = 0;
    while (nStart <= text.size()) {
        size_t nEnd = text.find('\n', nStart);
        if (nEnd == std::string::npos) nEnd = text.size();
        std::string line = text.substr(nStart, nEnd - nStart);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        painter.Text(line.c_str(), fX, fY, fSize, fSize, kTextColour);
        fY += fStep;
        nStart = nEnd + 1;
    }
    return fY;
}

void CDlgCreditsMenu::DrawCentred(CSkinPainter& painter, const char* pszText, float fY, float fSize)
{
    const float fWidth = painter.TextWidth(pszText, fSize);
    painter.Text(pszText, painter.L() + (painter.W() - fWidth) * 0.5f, fY, fSize, fSize, kTextColour);
}

void CDlgCreditsMenu::DrawColumn(CSkinPainter& painter, const SHeading* pHeadings, int nCount, float fX,
                                  float fY)
{
    for (int i = 0; i < nCount; ++i) {
        const SHeading& heading = pHeadings[i];
        fY += heading.fGapAbove;
        painter.Text(LookUpText(heading.pszKey), fX, fY, kHeadingSize, kHeadingSize, kTextColour);
        fY += kHeadingStep;
        fY = DrawLines(painter, LookUpText(heading.pszEntries), fX + kEntryIndent, fY, kEntrySize,
                       kEntryStep);
        if (heading.pszNote)
            fY = DrawLines(painter, LookUpText(heading.pszNote), fX + kEntryIndent, fY, kEntrySize,
                           kEntryStep);
    }
}

int CDlgCreditsMenu::Draw(IWndApplication* pApplication)
{
    const int nResult = CDlgSkinWood::Draw(pApplication);
    CSkinPainter painter(this, pApplication);
    if (!painter.IsValid()) return nResult;
    painter.BlendAlpha();
    painter.BlendCarved();
    const float L = painter.L(), T = painter.T();
    DrawCentred(painter, LookUpText("participants"), T + kTitleY, kTitleSize);
    DrawColumn(painter, kColumn1, static_cast<int>(std::size(kColumn1)), L + kColumnX[0], T + kColumnsY);
    DrawColumn(painter, kColumn2, static_cast<int>(std::size(kColumn2)), L + kColumnX[1], T + kColumnsY);
    DrawColumn(painter, kColumn3, static_cast<int>(std::size(kColumn3)), L + kColumnX[2], T + kColumnsY);
    DrawCentred(painter, LookUpText("product_uses_ogg_vorbis_technology"), T + kNotesY, kNoteSize);
    DrawCentred(painter, LookUpText("credits_free_sources"), T + kNotesY + kEntryStep, kNoteSize);
    DrawCentred(painter, LookUpText("credits_voice_source"), T + kNotesY + 2 * kEntryStep, kNoteSize);
    painter.Text(kVersion, L + kVersionX, T + kTitleY, kHeadingSize, kHeadingSize, kTextColour);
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

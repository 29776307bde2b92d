/*
 * Runs the editor's property sheet. Open fills the two choosers once from their key tables and
 * selects the level's values, and OnNotify applies each change. A chooser change reaches the game
 * or the level at once and marks the level changed only when the value differs. OK compares the
 * memo text and the time with the level, marks the level changed on a difference, stores both and
 * hides the sheet. The memo setters forward to child 2 and do nothing when the script built no
 * such child.
 */
#include "game/dialogs/CDlgLevelProperty.h"

#include "game/CTIMGame.h"
#include "game/dialogs/IDialogApplication.h"
#include "gui/CBtnChoose.h"
#include "gui/CEdit.h"
#include "gui/CMemoField.h"
#include "simulation/CTIMLevel.h"

#include <cstdio>

IMPLEMENT_CLASS(CDlgLevelProperty, CDlgSkinWood)

const char* const CDlgLevelProperty::kBackgroundKeys[kBackgroundCount] = {
    "Brick",    "Sandstone", "Scale_paper", "Wall_paper", "Metal", "Granite", "Cork",
    "Bathroom", "Dungeon",   "Ingrain",     "Marble",     "Moon",  "Space",   "Metal3"};

// Index i is the gravity mode that SetGravityMode stores in the level.
const char* const CDlgLevelProperty::kGravityKeys[kGravityCount] = {"Earth", "Moon", "None"};

CDlgLevelProperty::CDlgLevelProperty() { AddFlags(kFlagModal); }

CDlgLevelProperty::~CDlgLevelProperty() = default;

CMemoField* CDlgLevelProperty::GetMemo() const { return GetChildAs<CMemoField>(kIdMemo); }
CEdit* CDlgLevelProperty::GetTimeField() const { return GetChildAs<CEdit>(kIdTime); }
CBtnChoose* CDlgLevelProperty::GetBackgroundChooser() const { return GetChildAs<CBtnChoose>(kIdBackground); }
CBtnChoose* CDlgLevelProperty::GetGravityChooser() const { return GetChildAs<CBtnChoose>(kIdGravity); }

namespace {

// Fills the chooser with the texts of the keys, data 0 to n - 1 (once: the
// choices never change during a run), and selects the choice of nSelected.
void FillChooser(CBtnChoose* pChooser, const char* const* pKeys, int nCount, CTIMGame* pGame, int nSelected)
{
    if (!pChooser) return;
    if (pChooser->GetChoiceCount() == 0)
        for (int i = 0; i < nCount; ++i)
            pChooser->AddChoice(pGame ? pGame->LookupString(pKeys[i]) : pKeys[i], i, i);
    pChooser->SelectByData(nSelected);
}

// The digits of the largest time value a level keeps: the field takes (and
// shows) every time value a lab can hold.
constexpr int DigitsOf(uint32_t nValue) { return nValue < 10 ? 1 : 1 + DigitsOf(nValue / 10); }
// Worked out at compile time: a maximum of 9999 would go 9999, 999, 99, 9 and give 4 digits.
constexpr int kTimeDigits = DigitsOf(CTIMLevel::kMaxTimeValue);

} // namespace

void CDlgLevelProperty::Open(int nBackground, int nGravity)
{
    IDialogApplication* pHost = DialogApplicationOf(this);
    CTIMGame* pGame = pHost ? pHost->GetGameLogic() : nullptr;
    FillChooser(GetBackgroundChooser(), kBackgroundKeys, kBackgroundCount, pGame, nBackground);
    FillChooser(GetGravityChooser(), kGravityKeys, kGravityCount, pGame, nGravity);
    Show();
    FocusFirst();
}

void CDlgLevelProperty::OnNotify(int nId, int nCode)
{
    IDialogApplication* pHost = DialogApplicationOf(this);
    // Ids outside 1 to 13 are dropped before anything is read; ids 2 and 5 and the unused ids
    // inside that range fall to the default case.
    if (!GetOwner() || !pHost || !pHost->GetGameLogic() || nCode < 0 || nId < kIdOk || nId > kIdGravity)
        return;
    CTIMGame* pGame = pHost->GetGameLogic();
    CTIMLevel* pLevel = pGame->GetLevel();
    CMemoField* pMemo = GetMemo();
    const CBtnChoice* pChoice = nullptr;
    switch (nId) {
    case kIdOk: {
        // GetTime never answers a negative number, so the cast keeps the value.
        const uint32_t nTime = static_cast<uint32_t>(GetTime());
        // A new task text or time is a change like a moved part: leaving the lab must offer to save it.
        if (pLevel->GetDescription() != GetMemoText() || pLevel->GetTimeValue() != nTime) pLevel->SetChanged(1);
        pLevel->SetDescription(GetMemoText());
        pLevel->SetTimeValue(nTime);
        Hide();
        break;
    }
    case kIdScrollUp:
        if (pMemo) pMemo->ScrollUp();
        break;
    case kIdScrollDown:
        if (pMemo) pMemo->ScrollDown();
        break;
    case kIdBackground:
        // The chooser's current choice is read on its notify; a chooser that is missing or has no
        // current choice changes nothing.
        if ((pChoice = GetBackgroundChooser() ? GetBackgroundChooser()->GetCurrent() : nullptr)) {
            if (pGame->GetLevelBackground() != pChoice->m_nData) pLevel->SetChanged(1);
            pGame->SetLevelBackground(pChoice->m_nData);
        }
        break;
    case kIdGravity:
        if ((pChoice = GetGravityChooser() ? GetGravityChooser()->GetCurrent() : nullptr)) {
            if (pLevel->GetGravityMode() != static_cast<uint32_t>(pChoice->m_nData)) pLevel->SetChanged(1);
            pLevel->SetGravityMode(static_cast<uint32_t>(pChoice->m_nData));
        }
        break;
    default:
        break;
    }
}

void CDlgLevelProperty::SetMemoFont(CVectorFont* pFont)
{
    if (CMemoField* pMemo = GetMemo()) pMemo->SetFont(pFont);
}

void CDlgLevelProperty::SetMemoRenderDevice(CRenderDevice* pDevice)
{
    if (CMemoField* pMemo = GetMemo()) pMemo->SetDevice(pDevice);
}

void CDlgLevelProperty::SetMemoTextSize(float fSizeX, float fSizeY, int nSpacing)
{
    if (CMemoField* pMemo = GetMemo()) {
        pMemo->SetBaseTextSize(fSizeX, fSizeY);
        pMemo->SetSpacing(nSpacing);
    }
}

void CDlgLevelProperty::SetMemoLineHeight(int nHeight)
{
    if (CMemoField* pMemo = GetMemo()) pMemo->SetBaseLineHeight(nHeight);
}

void CDlgLevelProperty::SetMemoText(const char* pszText)
{
    if (CMemoField* pMemo = GetMemo()) pMemo->SetText(pszText ? pszText : "");
}

void CDlgLevelProperty::SetMemoEditable(int bEditable)
{
    if (CMemoField* pMemo = GetMemo()) pMemo->SetEditable(bEditable);
}

const char* CDlgLevelProperty::GetMemoText() const
{
    const CMemoField* pMemo = GetMemo();
    // Without a memo an empty literal is answered, never a null pointer.
    return pMemo ? pMemo->GetText().GetText() : "";
}

void CDlgLevelProperty::SetTime(int nValue)
{
    char szText[16];
    // 16 bytes hold any int in decimal with its sign and terminator.
    std::snprintf(szText, sizeof(szText), "%i", nValue);
    CEdit* pField = GetTimeField();
    if (!pField) return;
    // Applied on every call, replacing whatever length the script gave the field.
    pField->SetMaxLength(kTimeDigits);
    pField->SetText(szText);
}

int CDlgLevelProperty::GetTime() const
{
    const CEdit* pField = GetTimeField();
    int nValue = 0;
    // Reading stops at the first non-digit: "120s" gives 120, while "-5" and an empty field give
    // 0.
    for (const char* p = pField ? pField->GetText() : ""; *p >= '0' && *p <= '9'; ++p) {
        nValue = nValue * 10 + (*p - '0');
        // More digits than a level keeps (a field from a script with another length).
        if (nValue > static_cast<int>(CTIMLevel::kMaxTimeValue)) return static_cast<int>(CTIMLevel::kMaxTimeValue);
    }
    return nValue;
}

/*
 * Shows a text in a modal memo box with close and scroll controls. The close button, or Return in
 * a memo that cannot be edited, stops the game's speech channel when one is set and hides the box.
 * The memo setters forward to child 2 and do nothing when it is absent.
 */
#include "game/dialogs/CDlgMemoBox.h"

#include "game/CTIMGame.h"
#include "game/dialogs/IDialogApplication.h"
#include "gui/CMemo.h"
#include "gui/CMemoField.h"
#include "platform/CSoundDevice.h"

IMPLEMENT_CLASS(CDlgMemoBox, CDlgSkinWood)

CDlgMemoBox::CDlgMemoBox()
{
    AddFlags(kFlagModal);
    SetEscapeButton(kIdClose);
}

CDlgMemoBox::~CDlgMemoBox() = default;

CMemoField* CDlgMemoBox::GetMemo() const { return GetChildAs<CMemoField>(kIdMemo); }

void CDlgMemoBox::Open(const char* pszText)
{
    SetMemoText(pszText);
    Show();
    FocusFirst();
}

void CDlgMemoBox::OnNotify(int nId, int nCode)
{
    IDialogApplication* pHost = DialogApplicationOf(this);
    if (!GetOwner() || !pHost || nCode < 0) return;
    CMemoField* pMemo = GetMemo();
    // Return in the text that is only read answers the close button, the box's only answer.
    const int bReturnInText = nId == kIdMemo && nCode == CMemo::kNotifyReturn && pMemo && !pMemo->IsEditable();
    if (nId == kIdClose || bReturnInText) {
        // The professor stops reading with the box.
        CTIMGame* pGame = pHost->GetGameLogic();
        CSoundDevice* pDevice = pHost->GetSoundDevice();
        // A channel of -1 is skipped, as are a missing game or sound device; the box hides either
        // way.
        if (pGame && pDevice && pGame->GetSpeechChannel() != -1) pDevice->Stop(pGame->GetSpeechChannel(), 1);
        Hide();
    } else if (nId == kIdScrollUp && pMemo) {
        pMemo->ScrollUp();
    } else if (nId == kIdScrollDown && pMemo) {
        pMemo->ScrollDown();
    }
}

void CDlgMemoBox::SetMemoFont(CVectorFont* pFont)
{
    if (CMemoField* pMemo = GetMemo()) pMemo->SetFont(pFont);
}

void CDlgMemoBox::SetMemoRenderDevice(CRenderDevice* pDevice)
{
    if (CMemoField* pMemo = GetMemo()) pMemo->SetDevice(pDevice);
}

void CDlgMemoBox::SetMemoTextSize(float fSizeX, float fSizeY, int nSpacing)
{
    if (CMemoField* pMemo = GetMemo()) {
        pMemo->SetBaseTextSize(fSizeX, fSizeY);
        pMemo->SetSpacing(nSpacing);
    }
}

void CDlgMemoBox::SetMemoLineHeight(int nHeight)
{
    if (CMemoField* pMemo = GetMemo()) pMemo->SetBaseLineHeight(nHeight);
}

void CDlgMemoBox::SetMemoText(const char* pszText)
{
    // A null text shows as an empty memo.
    if (CMemoField* pMemo = GetMemo()) pMemo->SetText(pszText ? pszText : "");
}

void CDlgMemoBox::SetMemoEditable(int bEditable)
{
    if (CMemoField* pMemo = GetMemo()) pMemo->SetEditable(bEditable);
}

/*
 * Makes the game's dialogs, loads their scripts and joins them to the desktop. Each successful
 * Load leaves its dialog owned by a local list together with its desktop id. Only after all nine
 * loads succeed are the dialogs handed to the desktop. A failure at any step therefore lets the
 * list delete whatever was made and leaves the desktop untouched.
 */
#include "game/dialogs/CGameDialogs.h"

#include "core/CLogFile.h"
#include "game/dialogs/CDlgChooseLevel.h"
#include "game/dialogs/CDlgCreditsMenu.h"
#include "game/dialogs/CDlgFileOpen.h"
#include "game/dialogs/CDlgLabChoose.h"
#include "game/dialogs/CDlgLevelDone.h"
#include "game/dialogs/CDlgLevelProperty.h"
#include "game/dialogs/CDlgMemoBox.h"
#include "game/dialogs/CDlgOptionMenu.h"
#include "game/dialogs/CDlgStartLevel.h"
#include "gui/CWndDesktop.h"
#include "gui/IWndApplication.h"

#include <memory>
#include <vector>

namespace {

struct SMade {
    // Owns the dialog until it is released to the desktop.
    std::unique_ptr<CDlg> pDialog;
    int nDesktopId;
};

template <typename T>
T* Load(const char* pszName, IWndApplication* pOwner, CLogFile* pLog, std::vector<SMade>* pMade)
{
    std::unique_ptr<T> pDialog(new T());
    pDialog->SetClass(T::GetClass());
    pDialog->SetOwner(pOwner);
    if (!pDialog->LoadScript(T::kScript)) {
        if (pLog) pLog->Printf(CGameDialogs::kFailedFormat, pszName);
        // Returning here lets the unique_ptr delete the dialog whose script failed.
        return nullptr;
    }
    T* pLoaded = pDialog.get();
    pMade->push_back({std::move(pDialog), T::kDesktopId});
    // The dialog stays owned by pMade; the pointer is returned only for set-up.
    return pLoaded;
}

template <typename T> void SetUpMemo(T* pDialog, IWndApplication* pOwner)
{
    pDialog->SetMemoFont(pOwner->GetMenuFont());
    pDialog->SetMemoRenderDevice(pOwner->GetRenderDevice());
    pDialog->SetMemoLineHeight(CGameDialogs::kMemoLineHeight);
    pDialog->SetMemoTextSize(CGameDialogs::kMemoTextSize, CGameDialogs::kMemoTextSize, 0);
}

} // namespace

int CGameDialogs::Create(CWndDesktop* pDesktop, IWndApplication* pOwner, CLogFile* pLog)
{
    if (!pDesktop || !pOwner) return 0;
    std::vector<SMade> made;
    // The || chain stops at the first failure, so later scripts are not loaded.
    if (!Load<CDlgOptionMenu>("OptionMenu", pOwner, pLog, &made) ||
        !Load<CDlgCreditsMenu>("Credits", pOwner, pLog, &made) ||
        !Load<CDlgChooseLevel>("ChooseLevel", pOwner, pLog, &made) ||
        !Load<CDlgLabChoose>("LabChoose", pOwner, pLog, &made) ||
        !Load<CDlgFileOpen>("FileOpen", pOwner, pLog, &made))
        return 0;
    CDlgMemoBox* pMemoBox = Load<CDlgMemoBox>("Memobox", pOwner, pLog, &made);
    if (!pMemoBox) return 0;
    SetUpMemo(pMemoBox, pOwner);
    CDlgLevelProperty* pProperty = Load<CDlgLevelProperty>("LevelProperty", pOwner, pLog, &made);
    if (!pProperty) return 0;
    SetUpMemo(pProperty, pOwner);
    pProperty->SetMemoEditable(1);
    if (!Load<CDlgLevelDone>("LevelDone", pOwner, pLog, &made) ||
        !Load<CDlgStartLevel>("StartLevel", pOwner, pLog, &made))
        return 0;
    // The desktop's children in id order.
    const int aOrder[] = {
        CDlgOptionMenu::kDesktopId,    CDlgStartLevel::kDesktopId, CDlgCreditsMenu::kDesktopId,
        CDlgChooseLevel::kDesktopId,   CDlgLabChoose::kDesktopId,  CDlgMemoBox::kDesktopId,
        CDlgLevelProperty::kDesktopId, CDlgFileOpen::kDesktopId,   CDlgLevelDone::kDesktopId};
    // Adds in desktop-id order whatever the load order; each id matches one entry, whose ownership
    // is released to the desktop.
    for (int nId : aOrder) {
        for (SMade& entry : made) {
            if (entry.nDesktopId == nId) pDesktop->AddChild(entry.pDialog.release(), nId);
        }
    }
    return 1;
}

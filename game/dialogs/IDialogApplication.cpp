/*
 * Casts a window's owner to the dialog application; null without a window or matching owner.
 */
#include "game/dialogs/IDialogApplication.h"

#include "gui/CWnd.h"
#include "gui/IWndApplication.h"

IDialogApplication* DialogApplicationOf(const CWnd* pWindow)
{
    return pWindow ? dynamic_cast<IDialogApplication*>(pWindow->GetOwner()) : nullptr;
}

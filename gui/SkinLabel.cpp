/*
 * Chooses between a name and its string-table text; a missing entry falls back to the name.
 */
#include "gui/SkinLabel.h"

#include "gui/IGuiResources.h"

const char* SkinLabel(IGuiResources* pResources, const char* pszName, int bLiteral)
{
    if (!pszName) return "";
    if (bLiteral || !pResources) return pszName;
    const char* pszText = pResources->LookUpText(pszName);
    return pszText ? pszText : pszName;
}

/*
 * Answers the GUI's resource lookups from borrowed sources. Each lookup first checks its source
 * and its key for null and answers null when either is missing. Textures come from a gfx entry
 * through its texture object, the menu font from a named entry's font, texts from the string
 * table.
 */
#include "gui/CGuiResources.h"

#include "core/CStringTable.h"
#include "graphics/CGfx.h"
#include "graphics/CGfxHandler.h"
#include "graphics/CTexture.h"
#include "gui/IWndApplication.h"

namespace {

// Follows a gfx entry to its texture and on to the 2D texture; a missing link anywhere answers
// null.
CTexture2D* TextureOf(const CGfx* pGfx)
{
    const CTexture* pTexture = pGfx ? pGfx->GetTexture() : nullptr;
    return pTexture ? pTexture->GetTexture2D() : nullptr;
}

} // namespace

// The cast answers null when the owner is null or does not derive from IGuiResources.
IGuiResources* GetGuiResources(IWndApplication* pOwner)
{
    // The application implements both interfaces side by side.
    return dynamic_cast<IGuiResources*>(pOwner);
}

CTexture2D* CGuiResources::FindGuiTexture(const char* pszName)
{
    if (!m_pGuiGfx || !pszName) return nullptr;
    return TextureOf(m_pGuiGfx->FindByName(pszName));
}

CTexture2D* CGuiResources::FindGameTexture(const char* pszFileName)
{
    if (!m_pGameGfx || !pszFileName) return nullptr;
    // Game textures are requested by file name from the game handler, GUI textures by entry name.
    return TextureOf(m_pGameGfx->GetTexture(pszFileName, GFX_TEXTURE));
}

CVectorFont* CGuiResources::GetMenuFont()
{
    const CGfx* pGfx = m_pGuiGfx ? m_pGuiGfx->FindByName(kMenuFontEntry) : nullptr;
    return pGfx ? pGfx->GetFont() : nullptr;
}

CTexture2D* CGuiResources::GetMenuFontTexture()
{
    return FindGuiTexture(kMenuFontTextureEntry);
}

const char* CGuiResources::LookUpText(const char* pszKey)
{
    if (!m_pStrings || !pszKey) return nullptr;
    return m_pStrings->GetString(pszKey);
}

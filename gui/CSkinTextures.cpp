/*
 * Looks up and keeps the textures of one skinned window. Resolve asks the GUI gfx handler for each
 * name in order, and the game gfx handler for the glow file when the glow is wanted. It then marks
 * the set resolved, and Get answers the kept entries by index.
 */
#include "gui/CSkinTextures.h"

#include "gui/CSkinPainter.h"
#include "graphics/CGfx.h"
#include "graphics/CGfxHandler.h"
#include "graphics/CTexture.h"
#include "gui/IWndApplication.h"

// A negative or zero count leaves no slots, so every Get answers null. pNames must hold at least
// nCount names.
CSkinTextures::CSkinTextures(const char* const* pNames, int nCount, int bGlow)
    : m_pNames(pNames), m_aTextures(static_cast<size_t>(nCount > 0 ? nCount : 0), nullptr), m_bGlow(bGlow)
{
}

namespace {

CTexture2D* TextureOf(const CGfx* pGfx)
{
    const CTexture* pTexture = pGfx ? pGfx->GetTexture() : nullptr;
    return pTexture ? pTexture->GetTexture2D() : nullptr;
}

} // namespace

void CSkinTextures::Resolve(IWndApplication* pApplication)
{
    CGfxHandler* pGui = pApplication ? pApplication->GetGuiGfxHandler() : nullptr;
    // Without a GUI handler the set is not marked resolved, so the next draw tries again. Once it
    // is resolved, later calls return here.
    if (m_bResolved || !pGui) return;
    for (size_t i = 0; i < m_aTextures.size(); ++i) m_aTextures[i] = TextureOf(pGui->FindByName(m_pNames[i]));
    CGfxHandler* pGame = pApplication->GetGameGfxHandler();
    // Without a game handler the glow stays null, yet the set is still marked resolved.
    if (m_bGlow && pGame) m_pGlow = TextureOf(pGame->GetTexture(CSkinPainter::kGlowFile, GFX_TEXTURE));
    m_bResolved = 1;
}

CTexture2D* CSkinTextures::Get(int i) const
{
    if (i < 0 || i >= static_cast<int>(m_aTextures.size())) return nullptr;
    return m_aTextures[static_cast<size_t>(i)];
}

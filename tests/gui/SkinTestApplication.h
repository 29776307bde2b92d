#pragma once
// The window tests' light application with what the skinned windows draw
// with besides: the GUI and game graphics handlers, the menu font (a font of
// the test's own, else the GUI script's "FONT_MENU_FONT") and its texture.
#include "GuiTestApp.h"
#include "graphics/CGfx.h"
#include "graphics/CGfxHandler.h"
#include "graphics/CTexture.h"

class CSkinTestApplication : public guitest::CTestApplication {
public:
    CGfxHandler* GetGuiGfxHandler() const override { return m_pGuiGfx; }
    CGfxHandler* GetGameGfxHandler() const override { return m_pGameGfx; }
    CVectorFont* GetMenuFont() const override
    {
        if (m_pFont) return m_pFont;
        const CGfx* pGfx = m_pGuiGfx ? m_pGuiGfx->FindByName("FONT_MENU_FONT") : nullptr;
        return pGfx ? pGfx->GetFont() : nullptr;
    }
    CTexture2D* GetMenuFontTexture() const override
    {
        const CGfx* pGfx = m_pGuiGfx ? m_pGuiGfx->FindByName("FONT_MENU_TEXTURE") : nullptr;
        return pGfx && pGfx->GetTexture() ? pGfx->GetTexture()->GetTexture2D() : nullptr;
    }

    CGfxHandler* m_pGuiGfx = nullptr;
    CGfxHandler* m_pGameGfx = nullptr;
    CVectorFont* m_pFont = nullptr;
};

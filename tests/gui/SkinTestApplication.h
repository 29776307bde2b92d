#pragma once
// A stand-in for the game application in the skin's tests: it answers the
// window tree's questions (devices, scale, GUI and game graphics, string
// table, game time) from members the test sets.
#include "core/CStringTable.h"
#include "graphics/CGfx.h"
#include "graphics/CGfxHandler.h"
#include "graphics/CTexture.h"
#include "gui/IWndApplication.h"

class CSkinTestApplication : public IWndApplication {
public:
    CInputDevice* GetInputDevice() const override { return m_pInput; }
    CRenderDevice* GetRenderDevice() const override { return m_pDevice; }
    int AllowWindowDrag() override { return 1; }
    void SetCursorShape(int nShape) override { m_nCursorShape = nShape; }
    void GetScreenScale(CScreenScale* pScale) const override { *pScale = m_scale; }
    const CStringTable* GetStringTable() const override { return m_pStrings; }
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
    double GetGameTime() const override { return m_fTime; }

    void SetScale(float fScaleX, float fScaleY)
    {
        m_scale.fScaleX = fScaleX;
        m_scale.fScaleY = fScaleY;
    }

    CRenderDevice* m_pDevice = nullptr;
    CInputDevice* m_pInput = nullptr;
    CScreenScale m_scale = {1024.0f, 768.0f, 1.0f, 1.0f};
    const CStringTable* m_pStrings = nullptr;
    CGfxHandler* m_pGuiGfx = nullptr;
    CGfxHandler* m_pGameGfx = nullptr;
    CVectorFont* m_pFont = nullptr; // a font of the test's own, else the GUI script's
    double m_fTime = 0.0;
    int m_nCursorShape = 0;
};

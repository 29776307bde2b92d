#pragma once
// The ready implementation of IGuiResources over the application's GUI and
// game gfx handlers, its string table and a clock. The application (and a
// test's stand-in for it) derives from IWndApplication and from this class,
// and sets the sources once they exist; every source may stay null, and then
// the lookups that need it answer null (or time 0).
//
// Entry names of the GUI gfx script that it answers besides the textures:
// "FONT_MENU_FONT" (the menu font) and "FONT_MENU_TEXTURE" (bound while the
// menu font draws).
#include "gui/IGuiResources.h"

class CGfxHandler;
class CStringTable;

class CGuiResources : public IGuiResources {
public:
    static constexpr const char* kMenuFontEntry = "FONT_MENU_FONT";
    static constexpr const char* kMenuFontTextureEntry = "FONT_MENU_TEXTURE";

    CGuiResources() = default;
    virtual ~CGuiResources() = default;
    CGuiResources(const CGuiResources&) = delete;
    CGuiResources& operator=(const CGuiResources&) = delete;

    // The sources are borrowed: they must outlive every lookup.
    void SetGuiGfx(CGfxHandler* pHandler) { m_pGuiGfx = pHandler; }
    void SetGameGfx(CGfxHandler* pHandler) { m_pGameGfx = pHandler; }
    void SetStringTable(const CStringTable* pTable) { m_pStrings = pTable; }
    // The clock is a double of seconds that its owner keeps running.
    void SetClock(const double* pClock) { m_pClock = pClock; }

    CTexture2D* FindGuiTexture(const char* pszName) override;
    CTexture2D* FindGameTexture(const char* pszFileName) override;
    CVectorFont* GetMenuFont() override;
    CTexture2D* GetMenuFontTexture() override;
    const char* LookUpText(const char* pszKey) override;
    double GetGameTime() override { return m_pClock ? *m_pClock : 0.0; }

private:
    CGfxHandler* m_pGuiGfx = nullptr;
    CGfxHandler* m_pGameGfx = nullptr;
    const CStringTable* m_pStrings = nullptr;
    const double* m_pClock = nullptr;
};

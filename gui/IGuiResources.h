#pragma once
// What the skinned windows need of the application beyond IWndApplication:
// the user interface's graphics (textures by entry name from the GUI gfx
// script "scripts/gfx/gui.vsc", the menu font and its texture), a texture of
// the game's graphics by file name (the focus glow), the game logic's string
// table and the game time. The application implements it beside
// IWndApplication (CGuiResources does the work for it); a window reaches it
// through its owner with GetGuiResources, and simply draws nothing of its
// skin when the owner does not implement it.
class CTexture2D;
class CVectorFont;
class IWndApplication;

class IGuiResources {
public:
    // The texture of a GUI gfx entry ("TEXTURE_GUI_BUTTON", ...); null when
    // the entry is missing or not a loaded texture.
    virtual CTexture2D* FindGuiTexture(const char* pszName) = 0;
    // A texture of the game's graphics by file name, loaded on first use
    // ("data/textures/light_glow.tga"); null when it cannot be had.
    virtual CTexture2D* FindGameTexture(const char* pszFileName) = 0;
    // The menu font and the texture bound while it is drawn; null when missing.
    virtual CVectorFont* GetMenuFont() = 0;
    virtual CTexture2D* GetMenuFontTexture() = 0;
    // The string table's text for a key, or null when the table has none.
    virtual const char* LookUpText(const char* pszKey) = 0;
    // The game time in seconds (the caret blinks by it).
    virtual double GetGameTime() = 0;

protected:
    ~IGuiResources() = default;
};

// The owner's GUI resources, or null when there is no owner or it does not
// implement IGuiResources.
IGuiResources* GetGuiResources(IWndApplication* pOwner);

#pragma once
// What the window tree needs of the application that owns it. The window
// classes live below the application frame, so they reach it only through
// this interface; the application (CBaseGame) implements it and hands itself
// to the root window as its owner, and every window receives it in Draw.
//
// The first five operations are the engine's (CBaseGame answers them). The
// ones behind them are what the game's skinned windows draw with: the game
// (CGame) overrides them; the engine frame answers none, and a window that
// finds none draws nothing (or shows its name as it stands).
class CGfxHandler;
class CInputDevice;
class CLogFile;
class CRenderDevice;
class CStringTable;
class CTexture2D;
class CVectorFont;

// The base resolution in which user-interface coordinates are stated, and
// window size / base resolution.
struct CScreenScale {
    float fBaseWidth = 0.0f;
    float fBaseHeight = 0.0f;
    float fScaleX = 0.0f;
    float fScaleY = 0.0f;
};

class IWndApplication {
public:
    // The input device whose key and button states the windows read; may be null.
    virtual CInputDevice* GetInputDevice() const = 0;
    // The render device windows draw with; may be null.
    virtual CRenderDevice* GetRenderDevice() const = 0;
    // Asked before a captured window is dragged; 1 allows it.
    virtual int AllowWindowDrag() = 0;
    // A window under the pointer asks for its cursor shape.
    virtual void SetCursorShape(int nShape) = 0;
    // The user-interface scale.
    virtual void GetScreenScale(CScreenScale* pScale) const = 0;
    // The run's log (windows report bad GUI scripts there); may be null.
    virtual CLogFile* GetLog() const { return nullptr; }

    // The string table through which window labels and captions are looked up
    // by the window's name (CWnd::GetLabel); null: names show as they stand.
    virtual const CStringTable* GetStringTable() const { return nullptr; }
    // The graphics handler of "scripts/gfx/gui.vsc" (GUI textures by name).
    virtual CGfxHandler* GetGuiGfxHandler() const { return nullptr; }
    // The game's graphics handler (e.g. the glow image, looked up by file).
    virtual CGfxHandler* GetGameGfxHandler() const { return nullptr; }
    // The menu font and the texture a bitmap menu font is drawn with (null for
    // an outline font, which binds its own atlases).
    virtual CVectorFont* GetMenuFont() const { return nullptr; }
    virtual CTexture2D* GetMenuFontTexture() const { return nullptr; }
    // The game time in seconds (blinking carets).
    virtual double GetGameTime() const { return 0.0; }

protected:
    ~IWndApplication() = default;
};

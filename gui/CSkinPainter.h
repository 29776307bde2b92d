#pragma once
// Draws the pieces of the game's wooden look for one window in one draw: the
// window's base rectangle (base-resolution units) times the application's
// screen scale gives every piece's place, at depth 0.5; pieces are the render
// device's DrawRect with a texture bound (or none), texts its DrawText in the
// menu font with spacing 0. The painter also sets the few render states the
// skin uses, by the engine's numbers.
//
// A painter is valid (IsValid) when the window's application has a render
// device; the skinned windows draw nothing without one. The GUI resources
// (textures, menu font: IWndApplication's GUI getters) may be missing: pieces
// then draw untextured and texts not at all, so a half-configured application
// still shows its layout.
#include <cstdint>

#include "gui/CWnd.h"
#include "gui/IWndApplication.h"

class CRenderDevice;
class CTexture2D;
class CVectorFont;

class CSkinPainter {
public:
    static constexpr float kDepth = 0.5f;
    static constexpr uint32_t kWhite = 0xFFFFFFFFu;
    // The dark, half-transparent field under edit texts, choices and slider tracks.
    static constexpr uint32_t kFieldColour = 0x80000000u;
    // Text colour of fields and buttons.
    static constexpr uint32_t kTextColour = 0xFFD1ECE2u;
    // Colour of the additive glow of a pressed button, a focused chooser or slider.
    static constexpr uint32_t kGlowColour = 0xFF606060u;
    // A focused push button glows stronger and warm: the button the keyboard
    // answers must be seen at a glance across the dialog.
    static constexpr uint32_t kFocusGlowColour = 0xFFC8B080u;
    static constexpr const char* kGlowFile = "data/textures/light_glow.tga";
    // The caret blinks: shown for the first kCaretOnTime of every period (seconds).
    static constexpr double kCaretBlinkPeriod = 0.5;
    static constexpr double kCaretOnTime = 0.25;

    // The painter of pWindow drawn for pApplication (its Draw argument).
    CSkinPainter(const CWnd* pWindow, IWndApplication* pApplication);

    int IsValid() const { return m_pDevice != nullptr; }
    CRenderDevice* GetDevice() const { return m_pDevice; }
    IWndApplication* GetApplication() const { return m_pApplication; }
    double GetGameTime() const { return m_pApplication ? m_pApplication->GetGameTime() : 0.0; }
    // 1 while a focused field's caret shows in its blink at the game time.
    int IsCaretOn() const;
    CVectorFont* GetFont() const { return m_pFont; }
    // The window's base rectangle: left, top, right, bottom, width, height.
    float L() const { return m_base.left; }
    float T() const { return m_base.top; }
    float R() const { return m_base.right; }
    float B() const { return m_base.bottom; }
    float W() const { return m_base.right - m_base.left; }
    float H() const { return m_base.bottom - m_base.top; }
    float ScaleX() const { return m_scale.fScaleX; }
    float ScaleY() const { return m_scale.fScaleY; }

    // Binds the texture (none for null) and draws a piece at base position
    // (x, y) of base size (w, h).
    void Piece(CTexture2D* pTexture, float x, float y, float w, float h, float u0, float v0, float u1, float v1,
               uint32_t nColour = kWhite);
    // As Piece, placed and sized in window pixels.
    void ScreenPiece(CTexture2D* pTexture, float x, float y, float w, float h, float u0, float v0, float u1,
                     float v1, uint32_t nColour = kWhite);
    // An untextured piece.
    void Fill(float x, float y, float w, float h, uint32_t nColour);
    // Binds the menu font's texture and draws the text at base position (x, y)
    // at fSize x the screen scale. Nothing without a menu font.
    void Text(const char* pszText, float x, float y, float fSizeX, float fSizeY, uint32_t nColour);
    // The text's width in the menu font at fSize (base units); 0 without a font.
    float TextWidth(const char* pszText, float fSize) const;

    // The dark field and the wooden rim of an edit field, shared by the wood
    // edits, the chooser and the slider (textures CONTROL_BORDER_MIDDLE_H and
    // CONTROL_BORDER, either may be null). Field turns alpha blending on and
    // leaves the texture's alpha in use for the rim and texts drawn over it;
    // Rim expects alpha blending on.
    void Field();
    void Rim(CTexture2D* pMiddle, CTexture2D* pEnd);
    // The memo box's wooden moulding round the base rectangle: rails 16 units
    // high from 23 units above and 7 below it, sides 16 wide from 3 units
    // outside it (the moulding's pictures keep most of that transparent).
    void BoxFrame(CTexture2D* pCorners, CTexture2D* pHorizontal, CTexture2D* pVertical);
    // The dark field under a box's text: the screen rectangle grown by 2 units.
    // Leaves the render states as Field does.
    void BoxField();
    // The focus glow over the base rectangle grown by 16 on every side (at
    // most fHeight high), added to what lies beneath; afterwards source-alpha
    // blending again.
    void Glow(CTexture2D* pGlow, float fHeight, uint32_t nColour = kGlowColour);

    // --- Render states ---------------------------------------------------------

    // Alpha blending on, source alpha and inverse source alpha.
    void BlendAlpha();
    // Source blend zero, destination inverse source colour: light glyphs
    // darken what lies under them (carved letters).
    void BlendCarved();
    void BlendAdditive();
    void BlendOff();
    // Stage 0 addressing, engine values (0 wrap, 2 clamp).
    void Address(int nU, int nV);
    // Stage 0 alpha argument 1: 0 diffuse, 2 texture.
    void AlphaFromDiffuse();
    void AlphaFromTexture();
    void Unbind();

private:
    CRenderDevice* m_pDevice = nullptr;
    IWndApplication* m_pApplication = nullptr;
    CVectorFont* m_pFont = nullptr;
    CTexture2D* m_pFontTexture = nullptr;
    CWndRect m_base;
    CScreenScale m_scale;
};

#pragma once
// The delayed tooltip of the 3D scene. The game logic hands it a string-table
// key every frame (the thing under the pointer); once the same key has been
// kept for more than kDelay seconds its text is looked up and drawn in a box
// below the pointer, flipped to the left of or above the pointer near the
// right or bottom edge of the screen. Changing the key, or asking for a
// restart (a mouse button is held), starts the delay again.
//
// Not a window: the game logic owns it and draws it after the scene. The key
// is kept as a copy (at most kMaxKeyLength characters) and compared by its
// characters, so a caller's reused buffer cannot fake or hide a change.
#include "core/CStr.h"

class CCamera;
class CRenderDevice;
class CStringTable;
class CTexture2D;
class CVectorFont;
struct CScreenScale;

class CToolTip {
public:
    static constexpr double kDelay = 1.0;
    static constexpr int kMaxKeyLength = 127;
    static constexpr int kMaxLines = 10;
    static constexpr int kMaxLineLength = 255;
    static constexpr int kMaxTextLength = 1027;
    // Layout in base units (times the screen scale).
    static constexpr float kLineHeight = 12.0f;
    static constexpr float kOffsetBelowPointer = 48.0f;
    static constexpr float kLineSpacing = 28.0f; // per unit of text size
    static constexpr float kBaseWidth = 1024.0f;
    static constexpr float kBaseHeight = 768.0f;
    static constexpr unsigned int kBoxColour = 0x80101010u;
    static constexpr unsigned int kTextColour = 0xFFFFFFFFu;

    // The table is borrowed; it may be null (nothing is ever shown then).
    explicit CToolTip(const CStringTable* pTable);

    // Takes the key of this frame (null counts as empty) at time fNow
    // (seconds); bRestart starts the delay again. Answers 1 when a text is
    // to be shown now: the key is not empty, was kept longer than the delay
    // and the table has it.
    int SetText(const char* pszKey, int bRestart, double fNow);
    // Draws the current text with the extra text behind it (may be null) at
    // the pointer of the first draw after a restart. Answers 1 when it drew.
    int Draw(int nMouseX, int nMouseY, const char* pszExtra, const CScreenScale& scale,
             CRenderDevice* pDevice, CCamera* pCamera, CVectorFont* pFont, CTexture2D* pFontTexture,
             float fSizeX, float fSizeY);

    // The looked-up text; null when nothing is to be shown.
    const char* GetCurrentText() const { return m_pszCurrent; }
    const char* GetKey() const { return m_key.GetText(); }
    double GetStartTime() const { return m_fStartTime; }
    int IsRestarted() const { return m_bRestarted; }
    int GetAnchorX() const { return m_nAnchorX; }
    int GetAnchorY() const { return m_nAnchorY; }

private:
    const CStringTable* m_pTable;
    const char* m_pszCurrent = nullptr;
    double m_fStartTime = 0.0;
    CStr m_key;
    int m_bRestarted = 0;
    int m_nAnchorX = 0;
    int m_nAnchorY = 0;
};

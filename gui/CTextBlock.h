#pragma once
// A text wrapped into the lines that fit a box of given width and height, and
// drawn turned by an angle about the box's centre (the message box and the
// input box show their texts with it). Not a window.
//
// WrapText cuts the text into words at blanks (runs of blanks count as one)
// and fills lines up to the width; a word wider than the whole width is cut
// from its end until it fits. Lines that do not fit the height are dropped:
// the text is cut off. Every kept line ends with a blank, unless it holds a
// single cut word.
#include <string>
#include <vector>

class CRenderDevice;
class CVectorFont;
class IWndApplication;

// One wrapped line.
struct CTextBlockLine {
    std::string m_text;
    float m_fWidth = 0.0f; // at the wrap's size x and spacing, pixels
};

class CTextBlock {
public:
    CTextBlock() = default;
    virtual ~CTextBlock() = default;
    CTextBlock(const CTextBlock&) = delete;
    CTextBlock& operator=(const CTextBlock&) = delete;

    // Wraps pszText into the box. Sizes scale the font's glyphs; the line
    // gap is added between lines in units of size y. Nothing is kept when the
    // box has no area or is not higher than one line.
    void WrapText(CRenderDevice* pDevice, const char* pszText, CVectorFont* pFont, float fSizeX, float fSizeY,
                  int nSpacing, float fLineGap, float fWidth, float fHeight);
    // Draws the lines from (x, y) turned by fAngle (radians) about the box's
    // centre, with the application's render device; the sizes given replace
    // the stored ones. Answers 1 (0 without a device).
    int DrawLines(IWndApplication* pApplication, float fX, float fY, float fAngle, int nTextureWidth,
                  int nTextureHeight, float fDepth, unsigned int nColour, float fSizeX, float fSizeY);
    // Frees the lines.
    void Clear() { m_lines.clear(); }

    int GetLineCount() const { return static_cast<int>(m_lines.size()); }
    const CTextBlockLine& GetLine(int i) const { return m_lines[static_cast<size_t>(i)]; }
    float GetLineHeight() const { return m_fLineHeight; }

private:
    float Measure(CRenderDevice* pDevice, const std::string& text) const;
    // The longest leading part of the word that fits the width.
    std::string FitWord(CRenderDevice* pDevice, std::string word) const;

    std::vector<CTextBlockLine> m_lines;
    CVectorFont* m_pFont = nullptr;
    float m_fSizeX = 1.0f;
    float m_fSizeY = 1.0f;
    int m_nSpacing = 0;
    float m_fLineGap = 0.0f;
    float m_fWidth = 0.0f;
    float m_fHeight = 0.0f;
    float m_fLineHeight = 0.0f;
};

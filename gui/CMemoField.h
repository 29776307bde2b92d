#pragma once
// A multi-line text window: it keeps a text, splits it into lines at line
// feeds and wraps the lines to its width at blanks, keeps a caret and a first
// visible line, and places the caret where the player clicks. It draws
// nothing of its own; CMemo adds the drawing and keyboard editing.
//
// Lines: every line record holds its text and the index of its first
// character in the whole text. After the split a line is appended behind the
// text (an empty line starting at the text's length when the text does not
// end with a blank, else one blank added to the last line), so that the caret
// always has a place behind the last character.
//
// Widths are measured with the render device's GetTextWidth in the font at
// the current text size x and spacing; the available width is the screen
// rectangle's (window pixels). Without a device or font every width is 0.
#include <vector>

#include "core/CStr.h"
#include "gui/CWnd.h"

class CRenderDevice;
class CVectorFont;

// One split line of a memo.
struct CMemoLine {
    CStr m_text;
    int m_nStart = 0; // index of the line's first character in the whole text
};

class CMemoField : public CWnd {
    DECLARE_CLASS()
public:
    CMemoField();
    ~CMemoField() override = default;

    void OnScale(float fScaleX, float fScaleY) override;
    // A press of button 0 places the caret at the clicked character.
    void OnMouse(const CInputEvent& event) override;

    // Stores the text, splits the lines, puts the caret at the start and makes
    // the first line the first visible one.
    void SetText(const char* pszText);
    // Rebuilds the lines from the text (called after every change of the text).
    void SplitLines();
    // Moves the first visible line by one.
    void ScrollUp();
    void ScrollDown();
    // Caret line and column from the caret index.
    void UpdateCaretFromIndex();
    // Caret x and row from caret line and column.
    void UpdateCaretX();

    // --- Settings the owner makes ----------------------------------------------

    void SetFont(CVectorFont* pFont) { m_pFont = pFont; }
    void SetDevice(CRenderDevice* pDevice) { m_pDevice = pDevice; }
    // Line height in base units (window pixels follow at the next scale).
    void SetBaseLineHeight(int nHeight) { m_nBaseLineHeight = nHeight; }
    void SetBaseTextSize(float fSizeX, float fSizeY);
    void SetSpacing(int nSpacing) { m_nSpacing = nSpacing; }
    void SetEditable(int bEditable) { m_bEditable = bEditable; }

    // --- State -----------------------------------------------------------------

    const CStr& GetText() const { return m_text; }
    int GetLineCount() const { return static_cast<int>(m_lines.size()); }
    // Line i, or null outside the lines.
    const CMemoLine* GetLine(int i) const;
    int GetFirstVisible() const { return m_nFirstVisible; } // -1: none
    int GetVisibleLines() const { return m_nVisibleLines; }
    int GetLineHeight() const { return m_nLineHeight; }
    int GetCaretLine() const { return m_nCaretLine; }
    int GetCaretColumn() const { return m_nCaretColumn; }
    int GetCaretIndex() const { return m_nCaretIndex; }
    int GetCaretRow() const { return m_nCaretRow; }
    float GetCaretX() const { return m_fCaretX; }
    int IsEditable() const { return m_bEditable; }
    CVectorFont* GetFont() const { return m_pFont; }
    CRenderDevice* GetDevice() const { return m_pDevice; }
    float GetTextSizeX() const { return m_fTextSizeX; }
    float GetTextSizeY() const { return m_fTextSizeY; }
    int GetSpacing() const { return m_nSpacing; }

protected:
    // Width of nLength characters of pszText at the current size (pixels).
    float MeasureText(const char* pszText, int nLength) const;
    // The column of line nLine whose left edge lies nearest to fTargetX
    // (pixels from the line's start): the first local minimum of the distance.
    int NearestColumn(int nLine, float fTargetX) const;
    // Width of line nLine's first nColumns characters; 0 for no such line.
    float LineWidth(int nLine, int nColumns) const;

    CStr m_text;
    std::vector<CMemoLine> m_lines;
    int m_nLineHeight = 10;
    int m_nBaseLineHeight = 10;
    CVectorFont* m_pFont = nullptr;
    CRenderDevice* m_pDevice = nullptr;
    int m_nVisibleLines = 0;
    int m_nFirstVisible = -1;
    int m_nCaretLine = 0;
    int m_nCaretColumn = 0;
    float m_fCaretX = 0.0f;
    int m_nCaretIndex = 0;
    int m_nCaretRow = 0;
    float m_fTextSizeX = 0.3f;
    float m_fTextSizeY = 0.3f;
    int m_nSpacing = 0;
    float m_fBaseTextSizeX = 0.3f;
    float m_fBaseTextSizeY = 0.3f;
    int m_bEditable = 0;

private:
    void AddLine(int nStart, int nEnd);
    void SplitParagraph(int nStart, int nEnd, float fAvailable);
    // The end (exclusive) of the next line of a paragraph [nStart, nEnd) that
    // does not fit whole; *pnNext is where the line after it starts.
    int WrapLine(int nStart, int nEnd, float fAvailable, int* pnNext) const;
    int CutWord(int nStart, int nWordEnd, float fAvailable) const;
    int FindBlank(int nFrom, int nEnd) const;
    int ClickedLine(int nY) const;
};

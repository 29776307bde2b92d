/*
 * Wraps a text into lines for a box and draws them turned about the box's centre. WrapText stores
 * the font, sizes, spacing, gap and box, then fills lines word by word, using Measure for widths
 * and FitWord for words too wide for a whole line. DrawLines reuses the stored font, box, spacing
 * and line height. It also replaces the stored sizes with the ones it is given.
 */
#include "gui/CTextBlock.h"


#include "core/CMatrix.h"
#include "core/CVector3.h"
#include "graphics/CRenderDevice.h"
#include "graphics/CVectorFont.h"
#include "gui/IWndApplication.h"

namespace {

// The words of a text, cut at blanks; runs of blanks count as one.
std::vector<std::string> SplitWords(const char* pszText)
{
    std::vector<std::string> words;
    std::string word;
    // A null text counts as empty, so it gives no words.
    for (const char* p = pszText ? pszText : ""; *p; ++p) {
        if (*p != ' ') {
            word += *p;
        } else if (!word.empty()) {
            words.push_back(word);
            word.clear();
        }
    }
    if (!word.empty()) words.push_back(word);
    return words;
}

} // namespace

float CTextBlock::Measure(CRenderDevice* pDevice, const std::string& text) const
{
    if (!pDevice) return 0.0f;
    return pDevice->GetTextWidth(text.c_str(), static_cast<int>(text.size()), m_pFont, m_fSizeX,
                                 static_cast<float>(m_nSpacing));
}

std::string CTextBlock::FitWord(CRenderDevice* pDevice, std::string word) const
{
    while (!word.empty() && Measure(pDevice, word) > m_fWidth) word.pop_back();
    return word;
}

void CTextBlock::WrapText(CRenderDevice* pDevice, const char* pszText, CVectorFont* pFont, float fSizeX,
                          float fSizeY, int nSpacing, float fLineGap, float fWidth, float fHeight)
{
    m_lines.clear();
    // When the call returns early, the lines are cleared but the previously stored settings stay.
    if (fWidth <= 0.0f || fHeight <= 0.0f) return;
    const float fLineHeight = (pFont ? pFont->GetHeight() : 0.0f) * fSizeY;
    // With a null font the line height is 0, so any positive height passes this check.
    if (fHeight <= fLineHeight) return;
    m_pFont = pFont;
    m_fSizeX = fSizeX;
    m_fSizeY = fSizeY;
    m_nSpacing = nSpacing;
    m_fLineGap = fLineGap;
    m_fWidth = fWidth;
    m_fHeight = fHeight;
    m_fLineHeight = fLineHeight;

    std::string line;
    int bOpen = 0;
    // A room of 0 means the first word always goes to the else branch, which opens the first line.
    float fRoom = 0.0f, fRemaining = fHeight;
    for (const std::string& word : SplitWords(pszText)) {
        // The word is measured without its blank, but the room was computed from a line that
        // includes its trailing blank.
        if (Measure(pDevice, word) <= fRoom) {
            line += word + " ";
        } else {
            if (bOpen) {
                m_lines.push_back({line, Measure(pDevice, line)});
                // Every finished line uses up its height plus the gap scaled by size y.
                fRemaining -= fSizeY * fLineGap + fLineHeight;
            }
            line.clear();
            bOpen = 1;
            if (Measure(pDevice, word) > fWidth)
                line = FitWord(pDevice, word);
            else
                line = word + " ";
        }
        fRoom = fWidth - Measure(pDevice, line);
        // Example: height 50, line height 20 and a scaled gap of 5. The first line opens with 50
        // remaining. The second line finishes the first, leaving 25. The third line finishes the
        // second, leaving 0, which is below 20, so the third line is dropped and two lines are
        // kept.
        if (fRemaining < fLineHeight) {
            bOpen = 0; // the line that does not fit the height is dropped
            break;
        }
    }
    // The last open line has not been added yet, so it is kept here.
    if (bOpen) m_lines.push_back({line, Measure(pDevice, line)});
}

int CTextBlock::DrawLines(IWndApplication* pApplication, float fX, float fY, float fAngle, int nTextureWidth,
                          int nTextureHeight, float fDepth, unsigned int nColour, float fSizeX, float fSizeY)
{
    CRenderDevice* pDevice = pApplication ? pApplication->GetRenderDevice() : nullptr;
    if (!pDevice) return 0;
    m_fSizeX = fSizeX;
    m_fSizeY = fSizeY;
    CScreenScale scale;
    pApplication->GetScreenScale(&scale);
    float fOffset = 0.0f;
    for (const CTextBlockLine& line : m_lines) {
        CMatrix toCentre, turn, back, place;
        // Each line's offset goes into the translation to the centre, so all lines turn together
        // as one block about the box's centre.
        toCentre.SetTranslation(-m_fWidth * 0.5f, -m_fHeight * 0.5f + fOffset, 0.0f);
        turn.SetRotationZ(fAngle);
        back.SetTranslation(m_fWidth * 0.5f, m_fHeight * 0.5f, 0.0f);
        place.SetTranslation(fX, fY, 0.0f);
        const CMatrix transform = toCentre * turn * back * place;
        pDevice->DrawTransformedText(CVector3(0.0f, 0.0f, fDepth), transform, line.m_text.c_str(),
                                     static_cast<int>(line.m_text.size()), m_pFont, nTextureWidth,
                                     nTextureHeight, nColour, m_fSizeX, m_fSizeY, static_cast<float>(m_nSpacing));
        // The step is the wrap's line height times the screen's y scale, plus the gap at the size
        // given to this call.
        fOffset += scale.fScaleY * m_fLineHeight + m_fLineGap * m_fSizeY;
    }
    return 1;
}

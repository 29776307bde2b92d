#include "gui/CMemoField.h"

#include <cmath>
#include <cstring>

#include "graphics/CRenderDevice.h"
#include "gui/IWndApplication.h"
#include "platform/CInputDevice.h"
#include "platform/CInputEvent.h"

IMPLEMENT_CLASS(CMemoField, CWnd)

CMemoField::CMemoField()
{
    SetFlags(kFlagTabStop);
}

void CMemoField::SetBaseTextSize(float fSizeX, float fSizeY)
{
    m_fBaseTextSizeX = fSizeX;
    m_fBaseTextSizeY = fSizeY;
}

const CMemoLine* CMemoField::GetLine(int i) const
{
    if (i < 0 || i >= GetLineCount()) return nullptr;
    return &m_lines[static_cast<size_t>(i)];
}

float CMemoField::MeasureText(const char* pszText, int nLength) const
{
    if (!m_pDevice || nLength <= 0) return 0.0f;
    return m_pDevice->GetTextWidth(pszText, nLength, m_pFont, m_fTextSizeX, static_cast<float>(m_nSpacing));
}

float CMemoField::LineWidth(int nLine, int nColumns) const
{
    const CMemoLine* pLine = GetLine(nLine);
    return pLine ? MeasureText(pLine->m_text.GetText(), nColumns) : 0.0f;
}

// --- Text and lines ------------------------------------------------------------

void CMemoField::SetText(const char* pszText)
{
    m_text = pszText ? pszText : "";
    SplitLines();
    m_nCaretLine = m_nCaretColumn = m_nCaretIndex = m_nCaretRow = 0;
    m_fCaretX = 0.0f;
    m_nFirstVisible = m_lines.empty() ? -1 : 0;
}

void CMemoField::SplitLines()
{
    const int nRemembered = m_nFirstVisible;
    m_lines.clear();
    m_nVisibleLines = 0;
    m_nFirstVisible = -1;
    const int nLength = m_text.GetLength();
    if (nLength == 0) return;
    const float fAvailable = GetScreenRect().right - GetScreenRect().left;
    // A line feed at the very first position stays inside the first paragraph.
    int nStart = 0;
    int nSearch = 1;
    for (;;) {
        const int nFeed = nSearch < nLength ? m_text.Find("\n", nSearch) : -1;
        SplitParagraph(nStart, nFeed < 0 ? nLength : nFeed, fAvailable);
        if (nFeed < 0) break;
        nStart = nSearch = nFeed + 1;
    }
    if (m_text.GetText()[nLength - 1] != ' ')
        m_lines.push_back({CStr(), nLength});
    else
        m_lines.back().m_text += ' ';
    // The first character typed into an empty memo starts at its first line
    // (an empty text has no first visible line to remember).
    m_nFirstVisible = nRemembered >= 0 && nRemembered < GetLineCount() ? nRemembered : 0;
    if (m_nLineHeight > 0)
        m_nVisibleLines = static_cast<int>((GetScreenRect().bottom - GetScreenRect().top) / m_nLineHeight);
}

void CMemoField::AddLine(int nStart, int nEnd)
{
    CMemoLine line;
    line.m_text.Set(m_text.GetText() + nStart, nEnd - nStart);
    line.m_nStart = nStart;
    m_lines.push_back(line);
}

void CMemoField::SplitParagraph(int nStart, int nEnd, float fAvailable)
{
    const char* pszText = m_text.GetText();
    for (;;) {
        if (MeasureText(pszText + nStart, nEnd - nStart) < fAvailable) {
            AddLine(nStart, nEnd);
            return;
        }
        int nNext = nEnd;
        const int nLineEnd = WrapLine(nStart, nEnd, fAvailable, &nNext);
        AddLine(nStart, nLineEnd);
        if (nNext >= nEnd) return;
        nStart = nNext;
    }
}

int CMemoField::FindBlank(int nFrom, int nEnd) const
{
    const char* pszText = m_text.GetText();
    while (nFrom < nEnd && pszText[nFrom] != ' ') ++nFrom;
    return nFrom;
}

// Gathers words into a trial text, each followed by an extra blank, until the
// trial reaches the available width: a later word that overflows ends the line
// at the blank before it; a first word that overflows alone is cut.
int CMemoField::WrapLine(int nStart, int nEnd, float fAvailable, int* pnNext) const
{
    const char* pszText = m_text.GetText();
    CStr trial;
    int nWordStart = nStart;
    for (int nWord = 0; nWordStart < nEnd || nWord == 0; ++nWord) {
        const int nWordEnd = FindBlank(nWord == 0 ? nWordStart : nWordStart + 1, nEnd);
        CStr word;
        word.Set(pszText + nWordStart, nWordEnd - nWordStart);
        trial += word;
        trial += ' ';
        if (MeasureText(trial.GetText(), trial.GetLength()) >= fAvailable) {
            if (nWord > 0) {
                *pnNext = nWordStart + 1;
                return nWordStart;
            }
            const int nCut = CutWord(nStart, nWordEnd, fAvailable);
            *pnNext = nCut;
            return nCut;
        }
        nWordStart = nWordEnd;
    }
    // The whole rest fitted after all (it cannot, as the trial holds every
    // character of it and more): the rest is the line.
    *pnNext = nEnd;
    return nEnd;
}

// The end of the longest leading part of the word [nStart, nWordEnd), at
// least one character shorter than the word, that is narrower than the
// available width; but at least one character, so that splitting always
// moves on, even when a single character is wider than the memo.
int CMemoField::CutWord(int nStart, int nWordEnd, float fAvailable) const
{
    const char* pszText = m_text.GetText();
    int nTake = nWordEnd - nStart - 1;
    while (nTake > 1 && MeasureText(pszText + nStart, nTake) >= fAvailable) --nTake;
    if (nTake < 1) nTake = 1;
    return nStart + nTake;
}

// --- Scrolling and caret ---------------------------------------------------------

void CMemoField::ScrollUp()
{
    if (m_nFirstVisible > 0) --m_nFirstVisible;
}

void CMemoField::ScrollDown()
{
    if (m_nFirstVisible >= 0 && GetLineCount() - m_nFirstVisible >= m_nVisibleLines &&
        m_nFirstVisible + 1 < GetLineCount())
        ++m_nFirstVisible;
}

void CMemoField::UpdateCaretFromIndex()
{
    for (int i = 0; i < GetLineCount(); ++i) {
        const CMemoLine& line = m_lines[static_cast<size_t>(i)];
        if (m_nCaretIndex < line.m_nStart || m_nCaretIndex > line.m_nStart + line.m_text.GetLength()) continue;
        m_nCaretLine = i;
        m_nCaretColumn = m_nCaretIndex - line.m_nStart;
        const CMemoLine* pNext = GetLine(i + 1);
        if (pNext && pNext->m_text.IsEmpty()) break;
    }
}

void CMemoField::UpdateCaretX()
{
    m_fCaretX = LineWidth(m_nCaretLine, m_nCaretColumn);
    m_nCaretRow = m_nCaretLine - (m_nFirstVisible >= 0 ? m_nFirstVisible : 0);
}

int CMemoField::NearestColumn(int nLine, float fTargetX) const
{
    const CMemoLine* pLine = GetLine(nLine);
    if (!pLine) return 0;
    float fPrevious = 0.0f;
    for (int nColumn = 0; nColumn <= pLine->m_text.GetLength(); ++nColumn) {
        const float fDistance = std::fabs(fTargetX - LineWidth(nLine, nColumn));
        if (nColumn > 0 && fDistance >= fPrevious) return nColumn - 1;
        fPrevious = fDistance;
    }
    return pLine->m_text.GetLength();
}

// --- Window operations -------------------------------------------------------------

void CMemoField::OnScale(float fScaleX, float fScaleY)
{
    m_nLineHeight = static_cast<int>(static_cast<float>(m_nBaseLineHeight) * fScaleY);
    m_fTextSizeX = m_fBaseTextSizeX * fScaleX;
    m_fTextSizeY = m_fBaseTextSizeY * fScaleY;
}

// The visible row under y: the first whose bottom is at or below it; -1 below all rows.
int CMemoField::ClickedLine(int nY) const
{
    const int nTop = static_cast<int>(GetScreenRect().top);
    for (int i = 0; i < m_nVisibleLines; ++i)
        if (nTop + m_nLineHeight * (i + 1) >= nY) return i;
    return -1;
}

void CMemoField::OnMouse(const CInputEvent& event)
{
    if (event.m_nType != kInputButtonDown || event.m_nParam != 0) return;
    if (m_nVisibleLines <= 0 || m_lines.empty()) return;
    CInputDevice* pInput = GetOwner() ? GetOwner()->GetInputDevice() : nullptr;
    int nX = 0, nY = 0;
    if (pInput) pInput->GetMousePos(&nX, &nY);
    const int nRow = ClickedLine(nY);
    int nMeasured = 0;
    if (nRow >= 0) {
        // A row below the text's last line puts the caret on the last line.
        m_nCaretLine = (m_nFirstVisible >= 0 ? m_nFirstVisible : 0) + nRow;
        if (m_nCaretLine >= GetLineCount()) m_nCaretLine = GetLineCount() - 1;
        nMeasured = m_nCaretLine;
    }
    int nColumn = NearestColumn(nMeasured, static_cast<float>(nX) - GetScreenRect().left);
    const CMemoLine* pLine = GetLine(m_nCaretLine);
    if (!pLine) return;
    const int nLength = pLine->m_text.GetLength();
    if (m_nCaretLine == GetLineCount() - 1 && nLength > 0 && pLine->m_text.GetText()[nLength - 1] == ' ' &&
        nColumn > 0)
        --nColumn;
    if (nColumn > nLength) nColumn = nLength;
    m_nCaretIndex = pLine->m_nStart + nColumn;
    UpdateCaretFromIndex();
    UpdateCaretX();
}

/*
 * Turns key events into edits of the memo's text and draws the memo in the skin's box. OnKey
 * inserts the low byte of a character event, or runs Return, Backspace and Delete on key-down, at
 * m_nCaretIndex. It then re-splits the lines, maps the index back to a line and column, and moves
 * vertically by keeping the caret's x. Last, it scrolls the view one line toward the caret and
 * recomputes the caret's x and row. Draw lays the field and frame, writes the visible lines, and
 * then draws the caret as a plain rectangle with blending off.
 */
#include "gui/CMemo.h"

#include <cmath>

#include "core/CVector3.h"
#include "graphics/CRenderDevice.h"
#include "graphics/CVectorFont.h"
#include "gui/CSkinPainter.h"
#include "gui/IWndApplication.h"
#include "gui/SkinKeys.h"
#include "platform/CInputEvent.h"

IMPLEMENT_CLASS(CMemo, CMemoField)

const char* const CMemo::kTextureNames[3] = {"TEXTURE_GUI_BOX_BORDER_CORNERS", "TEXTURE_GUI_BOX_BORDER_H",
                                             "TEXTURE_GUI_BOX_BORDER_V"};

// The three frame texture names are only stored here; Draw resolves them against the application
// on each call.
CMemo::CMemo() : m_textures(kTextureNames, 3, 0) {}

// --- Keys ------------------------------------------------------------------------

void CMemo::InsertAtCaret(const char* pszText)
{
    // The caret always advances by exactly one, which matches the single characters that OnKey and
    // EditKey insert.
    m_text.Insert(m_nCaretIndex, pszText);
    ++m_nCaretIndex;
}

int CMemo::EditKey(int nScanCode)
{
    if (nScanCode == skinkeys::kReturn) {
        InsertAtCaret("\n");
    } else if (nScanCode == skinkeys::kBackspace) {
        // The pre-decrement leaves the caret on the index of the deleted character. Delete below
        // removes the character at the caret and leaves the caret where it is.
        if (m_nCaretIndex > 0) m_text.Delete(--m_nCaretIndex, 1);
    } else if (nScanCode == skinkeys::kDelete) {
        if (m_nCaretIndex < m_text.GetLength()) m_text.Delete(m_nCaretIndex, 1);
    } else {
        // A 0 answer (arrows, for example) means the text did not change.
        return 0;
    }
    return 1;
}

void CMemo::MoveCaretVertically(int bDown)
{
    const int nCount = GetLineCount();
    if (!bDown && m_nCaretLine <= 0) return;
    if (bDown) {
        if (m_nCaretLine + 1 >= nCount) return;
        // The empty line behind the text is no place to go down to, unless the
        // text ends with a line feed (then it starts the line the player made).
        const CMemoLine* pLast = GetLine(nCount - 1);
        const int nLength = m_text.GetLength();
        const int bEndsWithFeed = nLength > 0 && m_text.GetText()[nLength - 1] == '\n';
        if (m_nCaretLine + 2 == nCount && pLast->m_text.IsEmpty() && !bEndsWithFeed) return;
    }
    // The caret's pixel x on its current line is carried over, and NearestColumn picks the column
    // closest to that x on the target line.
    const float fTargetX = LineWidth(m_nCaretLine, m_nCaretColumn);
    m_nCaretLine += bDown ? 1 : -1;
    m_nCaretColumn = NearestColumn(m_nCaretLine, fTargetX);
    m_nCaretIndex = GetLine(m_nCaretLine)->m_nStart + m_nCaretColumn;
}

void CMemo::KeepCaretVisible()
{
    if (m_lines.empty()) return;
    const int nFirst = m_nFirstVisible >= 0 ? m_nFirstVisible : 0;
    if (nFirst >= m_nCaretLine)
        ScrollUp();
    else if (m_nCaretLine >= nFirst + m_nVisibleLines)
        ScrollDown();
}

void CMemo::OnKey(const CInputEvent& event)
{
    const int bCharacter = event.m_nType == kInputChar;
    if (!bCharacter && event.m_nType != kInputKeyDown) return;
    // Only a memo that is not editable hands Return to its parent. An editable memo inserts a line
    // feed instead.
    if (!bCharacter && !m_bEditable && event.m_nParam == skinkeys::kReturn) {
        NotifyParent(kNotifyReturn);
        return;
    }
    // The caret index must lie in [0, length] before any edit is made at it.
    const int bCaretInText = m_nCaretIndex >= 0 && m_nCaretIndex <= m_text.GetLength();
    if (bCharacter) {
        if (m_bEditable && bCaretInText && (event.m_nParam & 0xFF) != 0) {
            const char szCharacter[2] = {static_cast<char>(event.m_nParam & 0xFF), 0};
            InsertAtCaret(szCharacter);
            // The lines are rebuilt after every insertion so that the line starts agree with the
            // text before UpdateCaretFromIndex reads them.
            SplitLines();
        }
    } else {
        const int nKey = event.m_nParam;
        if (m_bEditable && bCaretInText) {
            EditKey(nKey);
            SplitLines();
        }
        // Left and Right move the caret index even when the memo is not editable.
        if (nKey == skinkeys::kLeft && m_nCaretIndex > 0) --m_nCaretIndex;
        if (nKey == skinkeys::kRight && m_nCaretIndex < m_text.GetLength()) ++m_nCaretIndex;
    }
    // The order matters: first the index gives the line and column, then Up or Down overwrites
    // them, then the view scrolls, and last UpdateCaretX computes the row against the new first
    // visible line.
    UpdateCaretFromIndex();
    if (!bCharacter && (event.m_nParam == skinkeys::kUp || event.m_nParam == skinkeys::kDown))
        MoveCaretVertically(event.m_nParam == skinkeys::kDown);
    KeepCaretVisible();
    UpdateCaretX();
}

// --- Drawing ---------------------------------------------------------------------

void CMemo::DrawLines(CSkinPainter& painter)
{
    CRenderDevice* pDevice = painter.GetDevice();
    // The menu font texture is bound before the early return, so it stays bound even when no lines
    // are written.
    pDevice->SetTexture(0, painter.GetApplication()->GetMenuFontTexture());
    if (!m_pFont || m_nFirstVisible < 0) return;
    const float fLeft = std::trunc(GetScreenRect().left);
    const float fTop = std::trunc(GetScreenRect().top);
    const int nSize = m_pFont->GetTextureSize();
    for (int i = 0; i < m_nVisibleLines; ++i) {
        const CMemoLine* pLine = GetLine(m_nFirstVisible + i);
        // The loop stops at the text's end when there are fewer lines than visible rows.
        if (!pLine) break;
        pDevice->DrawText(CVector3(fLeft, fTop + static_cast<float>(i * m_nLineHeight), CSkinPainter::kDepth),
                          pLine->m_text.GetText(), pLine->m_text.GetLength(), m_pFont, nSize, nSize, CSkinPainter::kWhite,
                          m_fTextSizeX, m_fTextSizeY, static_cast<float>(m_nSpacing));
    }
}

int CMemo::Draw(IWndApplication* pApplication)
{
    CSkinPainter painter(this, pApplication);
    if (!painter.IsValid()) return 0;
    m_textures.Resolve(pApplication);
    CRenderDevice* pDevice = painter.GetDevice();
    const CWndRect& screen = GetScreenRect();
    painter.BoxField();
    painter.BoxFrame(m_textures.Get(kTexCorners), m_textures.Get(kTexHorizontal), m_textures.Get(kTexVertical));
    DrawLines(painter);
    // Blending is turned off and textures are unbound so that the caret rectangle is drawn solid.
    painter.BlendOff();
    painter.Unbind();
    // A text that is only read takes no typing, so a caret would promise what it cannot do.
    if (m_bEditable && HasFocus() && painter.IsCaretOn() && m_nCaretRow >= 0 && m_nCaretRow < m_nVisibleLines)
        pDevice->DrawRect(CVector3(screen.left + m_fCaretX,
                                   screen.top + static_cast<float>(m_nCaretRow * m_nLineHeight) + 2.0f,
                                   CSkinPainter::kDepth),
                          2.0f * painter.ScaleX(), static_cast<float>(m_nLineHeight), CSkinPainter::kWhite, 0.0f, 0.0f, 1.0f,
                          1.0f);
    return CWnd::Draw(pApplication);
}

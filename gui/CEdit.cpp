#include "gui/CEdit.h"

#include "gui/SkinKeys.h"
#include "platform/CImeCandidateList.h"
#include "platform/CInputEvent.h"

#include <cstring>

IMPLEMENT_CLASS(CEdit, CWnd)

namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The text without blanks at either end.
CStr TrimBlanks(const char* pszText)
{
    const char* pBegin = pszText ? pszText : "";
    const char* pEnd = pBegin + std::strlen(pBegin);
    while (pBegin < pEnd && IsBlank(*pBegin)) ++pBegin;
    while (pEnd > pBegin && IsBlank(pEnd[-1])) --pEnd;
    return pEnd > pBegin ? CStr(pBegin, static_cast<int>(pEnd - pBegin)) : CStr();
}
} // namespace

CEdit::CEdit() : m_allowed(kDefaultAllowed) { AddFlags(kFlagTabStop); }

CEdit::~CEdit() = default;

void CEdit::SetText(const char* pszText)
{
    const char* pszSafe = pszText ? pszText : "";
    const int nLength = static_cast<int>(std::strlen(pszSafe));
    m_text.Set(pszSafe, nLength < m_nMaxLength ? nLength : m_nMaxLength); // a length of 0 clears
    m_bSelected = 0;
    m_bComposing = 0;
    m_nCompositionLength = 0;
    m_pCandidates = nullptr;
}

void CEdit::OnMouse(const CInputEvent& event)
{
    if (m_bSelected && skinkeys::IsPress(event) && skinkeys::IsCursorInside(this)) m_bSelected = 0;
}

void CEdit::ReplaceSelection()
{
    if (!m_bSelected) return;
    m_bSelected = 0;
    m_text.Clear();
}

int CEdit::OnSelectionKey(int nKey)
{
    if (!m_bSelected) return 0;
    switch (nKey) {
    case skinkeys::kBackspace:
    case skinkeys::kDelete:
        ReplaceSelection();
        return 1;
    case skinkeys::kLeft:
    case skinkeys::kRight:
    case skinkeys::kUp:
    case skinkeys::kDown:
    case skinkeys::kHome:
    case skinkeys::kEnd:
        m_bSelected = 0;
        return 1;
    default:
        return 0;
    }
}

void CEdit::OnKey(const CInputEvent& event)
{
    if (!m_bComposing) {
        const int nLength = m_text.GetLength();
        m_nCompositionStart = nLength > 0 ? nLength - 1 : 0;
        m_nCompositionLength = 0;
    }
    switch (event.m_nType) {
    case kInputKeyUp:
        return;
    case kInputChar:
        OnCharacter(event);
        return;
    case kInputKeyDown:
        // Only a real key acts on the selection: a typed character whose code
        // equals an arrow's or Delete's scan code is a character.
        if (!OnSelectionKey(event.m_nParam)) OnEditKey(event.m_nParam);
        return;
    case kInputImeComposition:
    case kInputImeResult:
        OnImeEvent(event);
        return;
    default:
        return;
    }
}

// A character is appended when there is room and it is allowed; a full text
// tells the parent and keeps the character out. The character's code is then
// tested as a key (Backspace and Return arrive as characters too).
void CEdit::OnCharacter(const CInputEvent& event)
{
    if (!m_bComposing) {
        const char c = static_cast<char>(event.m_nParam & 0xFF);
        const int bTyped = c != 0 && IsAllowed(c);
        if (bTyped) ReplaceSelection();
        if (m_text.GetLength() >= m_nMaxLength) {
            NotifyParent(kNotifyFull);
            return;
        }
        if (bTyped) m_text += c;
    }
    OnEditKey(event.m_nParam);
}

void CEdit::OnEditKey(int nKey)
{
    if (nKey == skinkeys::kBackspace) {
        const int nLength = m_text.GetLength();
        if (nLength > 0)
            m_text.Delete(nLength - 1, 1);
        else
            NotifyParent(kNotifyEmptyBackspace);
    } else if (nKey == skinkeys::kReturn && !m_bComposing) {
        NotifyParent(kNotifyReturn);
    }
}

int CEdit::IsAllowed(char c) const { return std::strchr(m_allowed.GetText(), c) != nullptr; }

void CEdit::OnImeEvent(const CInputEvent& event)
{
    ReplaceSelection();
    if (m_text.GetLength() >= m_nMaxLength) {
        m_bComposing = 0;
        return;
    }
    if (event.m_nType == kInputImeResult) {
        if (m_bComposing) RemoveComposition();
        m_nImeCursor = event.m_nCursor;
        m_pCandidates = nullptr;
        AppendResult(event.m_text.GetText());
        m_bComposing = 0;
        return;
    }
    if (!m_bComposing) {
        m_nCompositionStart = m_text.GetLength();
        m_nCompositionLength = 0;
    }
    m_nImeCursor = event.m_nCursor;
    if (!event.m_pCandidates) {
        AppendComposition(event);
        return;
    }
    m_pCandidates = event.m_pCandidates->GetCount() > 0 ? event.m_pCandidates : nullptr;
}

// The open composition's characters are the last composition-length
// characters of the text.
void CEdit::RemoveComposition()
{
    const int nLength = m_text.GetLength();
    if (nLength == 0) return;
    const int nCount = m_nCompositionLength < nLength ? m_nCompositionLength : nLength;
    if (nCount > 0) m_text.Delete(nLength - nCount, nCount);
}

void CEdit::AppendComposition(const CInputEvent& event)
{
    if (m_bComposing) RemoveComposition();
    m_bComposing = 1;
    const CStr composition = TrimBlanks(event.m_text.GetText());
    m_text += composition;
    m_nCompositionLength = composition.GetLength();
}

// The result is cut to the room left, so the text never passes the limit.
void CEdit::AppendResult(const char* pszText)
{
    const int nRoom = m_nMaxLength - m_text.GetLength();
    const int nLength = static_cast<int>(std::strlen(pszText ? pszText : ""));
    if (nRoom <= 0 || nLength == 0) return;
    m_text += CStr(pszText, nLength < nRoom ? nLength : nRoom);
}

/*
 * Keeps timed notices in an owned pointer list, with the oldest at the head. Add trims the list
 * from the head, then appends a record stamped with the owner's clock at the tail. Expire removes
 * at most the head per call. The view wraps each message by its measured width and draws the
 * resulting lines downward, one line step apart, between setting and restoring blend and depth
 * states.
 */
#include "gui/CMessageList.h"

#include "gui/IWndApplication.h"
#include "core/CVector3.h"
#include "graphics/CRenderDevice.h"
#include "graphics/CTexture2D.h"

#include <cstring>

namespace {

// Message text in the list: white, at half the font's size, spacing 1.
constexpr uint32_t kTextColor = 0xFFFFFFFFu;
// The same scale is passed to GetTextWidth when breaking lines, so the measured widths are in
// unscaled user-interface units, like the maximum width.
constexpr float kTextScale = 0.5f;
constexpr float kTextDepth = 0.5f;
constexpr float kTextSpacing = 1.0f;

} // namespace

CMessageList::CMessageList(int nMaxCount, float fTimeout, const double* pClock)
    : m_messages(20), m_fTimeout(fTimeout), m_pClock(pClock), m_nMaxCount(nMaxCount)
{
}

CMessageList::~CMessageList() = default;

const CMessageRecord* CMessageList::Add(const char* pszText, int bIgnoreRepeat)
{
    // A list whose maximum count is 0 or less takes no message.
    if (!pszText || m_nMaxCount <= 0) return nullptr;
    const CList<CMessageRecord*>& list = m_messages.GetList();
    // Only the newest message is compared, so an equal text that sits further back is still added.
    if (bIgnoreRepeat && !list.IsEmpty() && std::strcmp(list.GetTail()->m_text.GetText(), pszText) == 0)
        return nullptr;
    while (m_messages.GetCount() >= m_nMaxCount) m_messages.DeleteAt(list.Begin());
    CMessageRecord* pRecord = new CMessageRecord;
    pRecord->m_text = pszText;
    // Without a clock every stamp is 0.
    pRecord->m_dTime = Now();
    m_messages.Add(pRecord);
    return pRecord;
}

void CMessageList::Expire()
{
    const CList<CMessageRecord*>& list = m_messages.GetList();
    if (list.IsEmpty()) return;
    // Only the oldest message is tested, and a newer one waits until those ahead of it are gone.
    if (Now() - list.GetHead()->m_dTime >= static_cast<double>(m_fTimeout)) m_messages.DeleteAt(list.Begin());
}

const CMessageRecord* CMessageList::GetMessage(int nIndex) const
{
    CListPos<CMessageRecord*> pos = m_messages.GetList().GetPosAt(nIndex);
    return pos.IsValid() ? pos.Get() : nullptr;
}

CMessageListView::CMessageListView(int nMaxCount, float fTimeout, const double* pClock)
    : CMessageList(nMaxCount, fTimeout, pClock)
{
}

CMessageListView::~CMessageListView() = default;

std::vector<std::string> CMessageListView::BreakIntoLines(const char* pszText) const
{
    const std::string text = pszText ? pszText : "";
    // The lambda reads m_pDevice without a check. Draw checks it before it calls BreakIntoLines.
    const auto Width = [&](const std::string& s) {
        return m_pDevice->GetTextWidth(s.c_str(), static_cast<int>(s.size()), m_pFont, kTextScale, kTextSpacing);
    };
    // This path keeps the text exactly as given, including runs of blanks, which the word loop
    // below drops.
    if (m_fMaxWidth <= 0.0f || Width(text) <= m_fMaxWidth) return {text};
    std::vector<std::string> lines;
    std::string line;
    size_t nStart = 0;
    while (nStart < text.size()) {
        size_t nEnd = text.find(' ', nStart);
        if (nEnd == std::string::npos) nEnd = text.size();
        const std::string word = text.substr(nStart, nEnd - nStart);
        // At the text's end nEnd equals the size, so nStart passes it and the loop ends.
        nStart = nEnd + 1;
        if (word.empty()) continue;
        const std::string longer = line.empty() ? word : line + " " + word;
        // With "one two" on the line, if "one two three" is wider than the maximum, "one two" is
        // emitted and "three" starts the next line. A word on an empty line is always taken, even
        // when it is too wide alone.
        if (!line.empty() && Width(longer) > m_fMaxWidth) {
            lines.push_back(line);
            line = word;
        } else {
            line = longer;
        }
    }
    // A text of only blanks that fails the width test still gives one empty line.
    if (!line.empty() || lines.empty()) lines.push_back(line);
    return lines;
}

int CMessageListView::Draw(float fX, float fY, float fLineStep, const CScreenScale& scale)
{
    if (!m_pDevice) return 0;
    const float sx = scale.fScaleX;
    const float sy = scale.fScaleY;
    m_pDevice->SetRenderState(RS_ALPHABLENDENABLE, 1);
    m_pDevice->SetRenderState(RS_SRCBLEND, BLEND_SRCALPHA);
    m_pDevice->SetRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);
    m_pDevice->SetRenderState(RS_ZENABLE, DEPTH_OFF);
    m_pDevice->SetTexture(0, m_pFontTexture);
    // Without a font texture, 0 is passed for both sizes.
    const int nTextureWidth = m_pFontTexture ? m_pFontTexture->GetWidth() : 0;
    const int nTextureHeight = m_pFontTexture ? m_pFontTexture->GetHeight() : 0;

    float fLineY = fY;
    for (const CMessageRecord* pRecord : GetMessages()) {
        for (const std::string& line : BreakIntoLines(pRecord->m_text.GetText())) {
            // Both the position and the glyph size are multiplied by the screen scale.
            const CVector3 position(fX * sx, fLineY * sy, kTextDepth);
            m_pDevice->DrawText(position, line.c_str(), static_cast<int>(line.size()), m_pFont, nTextureWidth,
                                nTextureHeight, kTextColor, kTextScale * sx, kTextScale * sy, kTextSpacing);
            // Each wrapped line takes one step, so a message broken in two moves the following
            // messages down two steps.
            fLineY += fLineStep;
        }
    }

    m_pDevice->SetTexture(0, nullptr);
    m_pDevice->SetRenderState(RS_ZENABLE, DEPTH_ON);
    // Depth test and blending are restored, and the answer is the result of the last state change.
    return m_pDevice->SetRenderState(RS_ALPHABLENDENABLE, 0);
}

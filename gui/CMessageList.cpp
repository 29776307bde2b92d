#include "gui/CMessageList.h"

#include "gui/IWndApplication.h"
#include "core/CVector3.h"
#include "graphics/CRenderDevice.h"
#include "graphics/CTexture2D.h"

#include <cstring>

namespace {

// Message text in the list: white, at half the font's size, spacing 1.
constexpr uint32_t kTextColor = 0xFFFFFFFFu;
constexpr float kTextScale = 0.5f;
constexpr float kTextDepth = 0.5f;

} // namespace

CMessageList::CMessageList(int nMaxCount, float fTimeout, const double* pClock)
    : m_messages(20), m_fTimeout(fTimeout), m_pClock(pClock), m_nMaxCount(nMaxCount)
{
}

CMessageList::~CMessageList() = default;

const CMessageRecord* CMessageList::Add(const char* pszText, int bIgnoreRepeat)
{
    if (!pszText || m_nMaxCount <= 0) return nullptr;
    const CList<CMessageRecord*>& list = m_messages.GetList();
    if (bIgnoreRepeat && !list.IsEmpty() && std::strcmp(list.GetTail()->m_text.GetText(), pszText) == 0)
        return nullptr;
    while (m_messages.GetCount() >= m_nMaxCount) m_messages.DeleteAt(list.Begin());
    CMessageRecord* pRecord = new CMessageRecord;
    pRecord->m_text = pszText;
    pRecord->m_dTime = Now();
    m_messages.Add(pRecord);
    return pRecord;
}

void CMessageList::Expire()
{
    const CList<CMessageRecord*>& list = m_messages.GetList();
    if (list.IsEmpty()) return;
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
    const int nTextureWidth = m_pFontTexture ? m_pFontTexture->GetWidth() : 0;
    const int nTextureHeight = m_pFontTexture ? m_pFontTexture->GetHeight() : 0;

    float fLineY = fY;
    for (const CMessageRecord* pRecord : GetMessages()) {
        const CVector3 position(fX * sx, fLineY * sy, kTextDepth);
        m_pDevice->DrawText(position, pRecord->m_text.GetText(), pRecord->m_text.GetLength(), m_pFont,
                            nTextureWidth, nTextureHeight, kTextColor, kTextScale * sx, kTextScale * sy,
                            1.0f);
        fLineY += fLineStep;
    }

    m_pDevice->SetTexture(0, nullptr);
    m_pDevice->SetRenderState(RS_ZENABLE, DEPTH_ON);
    return m_pDevice->SetRenderState(RS_ALPHABLENDENABLE, 0);
}

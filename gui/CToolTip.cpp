/*
 * Shows a string-table text near the pointer after a delay. SetText is called with the current key
 * and time. It resets the start time when the key changes or a restart is asked for, and it looks
 * up the text only after kDelay has passed. Draw must follow SetText. It fixes the anchor at the
 * first draw after a restart, cuts the text into lines and draws a box with those lines. It keeps
 * the box inside the base screen and sets and restores the depth and blend states around the
 * drawing.
 */
#include "gui/CToolTip.h"

#include "core/CStringTable.h"
#include "graphics/CRenderDevice.h"
#include "graphics/CTexture2D.h"
#include "gui/IWndApplication.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

const float kDepth = 0.5f;

// The text split at line feeds: at most kMaxLines lines of at most
// kMaxLineLength characters each.
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t nStart = 0;
    // Lines beyond kMaxLines are dropped. Example: "a\nb" gives "a" and "b", and a trailing line
    // feed gives a last empty line.
    while (static_cast<int>(lines.size()) < CToolTip::kMaxLines) {
        const size_t nEnd = text.find('\n', nStart);
        const std::string line =
            text.substr(nStart, nEnd == std::string::npos ? std::string::npos : nEnd - nStart);
        // Each line is cut to kMaxLineLength characters.
        lines.push_back(line.substr(0, CToolTip::kMaxLineLength));
        if (nEnd == std::string::npos) break;
        nStart = nEnd + 1;
    }
    return lines;
}

void SetDrawStates(CRenderDevice* pDevice)
{
    pDevice->SetRenderState(RS_ZENABLE, DEPTH_OFF);
    pDevice->SetRenderState(RS_ZWRITEENABLE, 0);
    pDevice->SetRenderState(RS_ALPHABLENDENABLE, 1);
    pDevice->SetRenderState(RS_SRCBLEND, BLEND_SRCALPHA);
    pDevice->SetRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);
}

void RestoreStates(CRenderDevice* pDevice)
{
    pDevice->SetTexture(0, nullptr);
    pDevice->SetRenderState(RS_ALPHABLENDENABLE, 0);
    pDevice->SetRenderState(RS_ZENABLE, DEPTH_ON);
    pDevice->SetRenderState(RS_ZWRITEENABLE, 1);
}

} // namespace

CToolTip::CToolTip(const CStringTable* pTable) : m_pTable(pTable) {}

int CToolTip::SetText(const char* pszKey, int bRestart, double fNow)
{
    // The text is cleared on every call, so Draw shows nothing unless this call found one.
    m_pszCurrent = nullptr;
    // Compared as it would be kept, so that an over-long key counts as unchanged.
    const char* pszSafe = pszKey ? pszKey : "";
    const size_t nLength = std::strlen(pszSafe);
    const CStr key(pszSafe, static_cast<int>(nLength < kMaxKeyLength ? nLength : kMaxKeyLength));
    if (key != m_key || bRestart) {
        m_fStartTime = fNow;
        m_bRestarted = 1;
    }
    m_key = key;
    // An empty key, a start less than kDelay ago, or no table gives no text.
    if (m_key.IsEmpty() || fNow - m_fStartTime <= kDelay || !m_pTable) return 0;
    // A key names one thing on the screen: an entry whose name only lies inside
    // it ("on" in "mo_button_reset") is no text for it.
    m_pszCurrent = m_pTable->GetExactString(m_key.GetText());
    return m_pszCurrent ? 1 : 0;
}

int CToolTip::Draw(int nMouseX, int nMouseY, const char* pszExtra, const CScreenScale& scale,
                   CRenderDevice* pDevice, CCamera* pCamera, CVectorFont* pFont, CTexture2D* pFontTexture,
                   float fSizeX, float fSizeY)
{
    (void)pCamera; // the box is drawn in screen space
    if (!m_pszCurrent || !pDevice) return 0;
    // The anchor is taken only at the first draw after a restart, so the box stays where it
    // appeared while the pointer moves.
    if (m_bRestarted) {
        m_nAnchorX = nMouseX;
        m_nAnchorY = nMouseY;
        m_bRestarted = 0;
    }
    // The extra text is appended before the cut, so it is lost first when the whole text is too
    // long.
    const std::string text =
        (std::string(m_pszCurrent) + (pszExtra ? pszExtra : "")).substr(0, kMaxTextLength);
    const std::vector<std::string> lines = SplitLines(text);
    const float fSx = scale.fScaleX;
    const float fSy = scale.fScaleY;
    float fWidest = 0.0f;
    for (const std::string& line : lines) {
        const float fWidth =
            pDevice->GetTextWidth(line.c_str(), static_cast<int>(line.size()), pFont, fSizeX, 0.0f);
        if (fWidth > fWidest) fWidest = fWidth;
    }
    const float fWidth = fWidest * fSx;
    const float fHeight = kLineHeight * static_cast<float>(lines.size()) * fSy;
    float fX = static_cast<float>(m_nAnchorX);
    float fY = static_cast<float>(m_nAnchorY) + kOffsetBelowPointer * fSy;
    // Example: with a base width of 800 at scale 1, an anchor x of 750 and a width of 100, the box
    // would end at 850, so it moves left to 650. A box too low on the screen moves above the
    // anchor instead.
    if (kBaseWidth * fSx < fX + fWidth) fX -= fWidth;
    if (kBaseHeight * fSy < fY + fHeight) fY = static_cast<float>(m_nAnchorY) - fHeight;

    SetDrawStates(pDevice);
    pDevice->SetTexture(0, nullptr);
    // The box reaches 4 units past the text on the left and right and 2 units on the top and
    // bottom.
    pDevice->DrawRect(CVector3(fX - 4.0f * fSx, fY - 2.0f * fSy, kDepth), fWidth + 8.0f * fSx,
                      fHeight + 4.0f * fSy, kBoxColour, 0.0f, 0.0f, 1.0f, 1.0f);
    pDevice->SetTexture(0, pFontTexture);
    const int nTextureWidth = pFontTexture ? pFontTexture->GetWidth() : 0;
    const int nTextureHeight = pFontTexture ? pFontTexture->GetHeight() : 0;
    for (size_t k = 0; k < lines.size(); ++k) {
        // Lines start 4 units above the box's top and step by fSizeY × kLineSpacing, scaled by the
        // y scale.
        const float fLineY = fY - 4.0f * fSy + static_cast<float>(k) * fSizeY * kLineSpacing * fSy;
        pDevice->DrawText(CVector3(fX, fLineY, kDepth), lines[k].c_str(), static_cast<int>(lines[k].size()),
                          pFont, nTextureWidth, nTextureHeight, kTextColour, fSizeX * fSx, fSizeX * fSy,
                          0.0f);
    }
    // Unbinds the texture, turns blending off, and enables depth testing and depth writes again.
    RestoreStates(pDevice);
    return 1;
}

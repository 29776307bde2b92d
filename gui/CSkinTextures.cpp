#include "gui/CSkinTextures.h"

#include "gui/CSkinPainter.h"
#include "gui/IGuiResources.h"

CSkinTextures::CSkinTextures(const char* const* pNames, int nCount, int bGlow)
    : m_pNames(pNames), m_aTextures(static_cast<size_t>(nCount > 0 ? nCount : 0), nullptr), m_bGlow(bGlow)
{
}

void CSkinTextures::Resolve(IGuiResources* pResources)
{
    if (m_bResolved || !pResources) return;
    for (size_t i = 0; i < m_aTextures.size(); ++i) m_aTextures[i] = pResources->FindGuiTexture(m_pNames[i]);
    if (m_bGlow) m_pGlow = pResources->FindGameTexture(CSkinPainter::kGlowFile);
    m_bResolved = 1;
}

CTexture2D* CSkinTextures::Get(int i) const
{
    if (i < 0 || i >= static_cast<int>(m_aTextures.size())) return nullptr;
    return m_aTextures[static_cast<size_t>(i)];
}

#include "graphics/GLTextureCache.h"

#include <algorithm>

#include "graphics/GLMipChain.h"

CGLTextureCache::~CGLTextureCache() { Clear(); }

int CGLTextureCache::Reserve(CTexture2D* pOwner)
{
    if (!pOwner) return 0;
    int nIndex;
    if (!m_aFree.empty()) {
        nIndex = m_aFree.back();
        m_aFree.pop_back();
    } else {
        nIndex = static_cast<int>(m_aEntries.size());
        m_aEntries.emplace_back();
    }
    SEntry& entry = m_aEntries[nIndex];
    entry = SEntry();
    entry.pOwner = pOwner;
    entry.bInUse = 1;
    return nIndex + 1;
}

CGLTextureCache::SEntry* CGLTextureCache::Find(int nHandle)
{
    if (nHandle <= 0 || nHandle > static_cast<int>(m_aEntries.size())) return nullptr;
    SEntry& entry = m_aEntries[nHandle - 1];
    return entry.bInUse ? &entry : nullptr;
}

void CGLTextureCache::Unload(SEntry& entry)
{
    if (entry.nName) glDeleteTextures(1, &entry.nName);
    if (entry.bLoaded) m_nUsed -= entry.nSize;
    entry.nName = 0;
    entry.bLoaded = 0;
}

int CGLTextureCache::Release(int nHandle)
{
    SEntry* pEntry = Find(nHandle);
    if (!pEntry) return 0;
    Unload(*pEntry);
    *pEntry = SEntry();
    for (int& nBound : m_aBound)
        if (nBound == nHandle) nBound = 0;
    m_aFree.push_back(nHandle - 1);
    return 1;
}

void CGLTextureCache::Clear()
{
    for (SEntry& entry : m_aEntries)
        if (entry.bInUse) Unload(entry);
    m_aEntries.clear();
    m_aFree.clear();
    for (int& nBound : m_aBound) nBound = 0;
    m_nUsed = 0;
}

void CGLTextureCache::Touch(int nHandle, unsigned int nFrame)
{
    if (SEntry* pEntry = Find(nHandle)) pEntry->nLastUse = nFrame;
}

void CGLTextureCache::SetBound(int nStage, int nHandle)
{
    if (nStage >= 0 && nStage < 8) m_aBound[nStage] = nHandle;
}

int CGLTextureCache::IsBound(int nHandle) const
{
    for (int nBound : m_aBound)
        if (nBound == nHandle) return 1;
    return 0;
}

int64_t CGLTextureCache::FreeMemory(int64_t nAmount, int nExemptHandle)
{
    std::vector<int> aOrder;
    for (int i = 0; i < static_cast<int>(m_aEntries.size()); ++i) {
        const SEntry& entry = m_aEntries[i];
        if (entry.bInUse && entry.bLoaded && i + 1 != nExemptHandle && !IsBound(i + 1)) aOrder.push_back(i);
    }
    std::stable_sort(aOrder.begin(), aOrder.end(),
                     [this](int a, int b) { return m_aEntries[a].nLastUse < m_aEntries[b].nLastUse; });
    int64_t nFreed = 0;
    for (int i : aOrder) {
        if (nFreed > nAmount) break;
        nFreed += m_aEntries[i].nSize;
        Unload(m_aEntries[i]);
    }
    return nFreed;
}

void CGLTextureCache::MakeRoom(int64_t nSize, int nExemptHandle)
{
    while (m_nUsed + nSize > m_nBudget) {
        if (FreeMemory(m_nUsed + nSize - m_nBudget, nExemptHandle) == 0) break;
    }
}

void CGLTextureCache::ApplyLOD(int nLOD)
{
    GLint nPrevious = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &nPrevious);
    for (const SEntry& entry : m_aEntries) {
        if (!entry.bInUse || !entry.bLoaded) continue;
        glBindTexture(GL_TEXTURE_2D, entry.nName);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, std::min(std::max(nLOD, 0), entry.nLevels - 1));
    }
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(nPrevious));
}

int CGLTextureCache::CreateLevels(SEntry& entry, int nWidth, int nHeight, int nLevels,
                                  std::vector<uint8_t>& rgba, int nLOD, int* pbOutOfMemory)
{
    while (glGetError() != GL_NO_ERROR) {
    }
    glGenTextures(1, &entry.nName);
    glBindTexture(GL_TEXTURE_2D, entry.nName);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, nLevels - 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, std::min(std::max(nLOD, 0), nLevels - 1));
    std::vector<uint8_t> half;
    int w = nWidth, h = nHeight;
    for (int nLevel = 0; nLevel < nLevels; ++nLevel) {
        glTexImage2D(GL_TEXTURE_2D, nLevel, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        if (nLevel + 1 < nLevels) {
            int hw = 0, hh = 0;
            glmip::HalveRGBA(rgba, w, h, half, hw, hh);
            rgba.swap(half);
            w = hw;
            h = hh;
        }
    }
    GLenum nError = glGetError();
    *pbOutOfMemory = nError == GL_OUT_OF_MEMORY;
    if (nError == GL_NO_ERROR) return 1;
    glDeleteTextures(1, &entry.nName);
    entry.nName = 0;
    return 0;
}

int CGLTextureCache::Upload(int nHandle, int nWidth, int nHeight, int nLevels, int nFormat,
                            const void* pPixels, unsigned int nFrame, int nLOD)
{
    SEntry* pEntry = Find(nHandle);
    if (!pEntry || !pPixels || !glmip::IsPowerOfTwo(nWidth) || !glmip::IsPowerOfTwo(nHeight)) return 0;
    std::vector<uint8_t> rgba;
    if (!glmip::ConvertToRGBA(static_cast<const uint8_t*>(pPixels), nWidth, nHeight, nFormat, rgba)) return 0;
    const int nMade = glmip::CountLevels(nWidth, nHeight, nLevels);
    const int64_t nSize = glmip::ChainSize(nWidth, nHeight, nMade);
    Unload(*pEntry);
    MakeRoom(nSize, nHandle);
    int bDone = 0;
    for (;;) {
        std::vector<uint8_t> work = rgba;
        int bOutOfMemory = 0;
        if (CreateLevels(*pEntry, nWidth, nHeight, nMade, work, nLOD, &bOutOfMemory)) {
            bDone = 1;
            break;
        }
        if (!bOutOfMemory || FreeMemory(nSize, nHandle) == 0) break;
    }
    if (!bDone) return 0;
    pEntry->bLoaded = 1;
    pEntry->nSize = nSize;
    pEntry->nLevels = nMade;
    pEntry->nLastUse = nFrame;
    m_nUsed += nSize;
    return 1;
}

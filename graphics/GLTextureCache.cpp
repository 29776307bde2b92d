/*
 * Keeps the texture handle table. Reserve hands out a handle tied to an owner, and Upload converts
 * and uploads pixels and adds their bytes to m_nUsed. Release and Clear delete textures, and
 * FreeMemory evicts least recently used loaded textures that are neither bound nor exempt. Unload
 * deletes a texture and subtracts its size, so m_nUsed stays the sum of nSize over loaded entries.
 * Touch and SetBound feed the eviction order and its protection, and ApplyLOD rewrites the base
 * level of every loaded texture.
 */
#include "graphics/GLTextureCache.h"

#include <algorithm>

#include "graphics/GLMipChain.h"

CGLTextureCache::~CGLTextureCache() { Clear(); }

int CGLTextureCache::Reserve(CTexture2D* pOwner)
{
    if (!pOwner) return 0;
    SEntry* pEntry = nullptr;
    const int nHandle = m_table.Reserve(&pEntry);
    pEntry->pOwner = pOwner;
    return nHandle;
}

CGLTextureCache::SEntry* CGLTextureCache::Find(int nHandle) { return m_table.Find(nHandle); }

void CGLTextureCache::Unload(SEntry& entry)
{
    if (entry.nName) glDeleteTextures(1, &entry.nName);
    // The bLoaded guard keeps an entry that is unloaded twice (Upload unloads before every upload)
    // from counting its bytes off again.
    if (entry.bLoaded) m_nUsed -= entry.nSize;
    entry.nName = 0;
    entry.bLoaded = 0;
}

int CGLTextureCache::Release(int nHandle)
{
    SEntry* pEntry = Find(nHandle);
    if (!pEntry) return 0;
    Unload(*pEntry);
    // Stages still holding the handle are cleared so that IsBound stops protecting a handle the
    // table may hand out again.
    for (int& nBound : m_aBound)
        if (nBound == nHandle) nBound = 0;
    return m_table.Free(nHandle);
}

void CGLTextureCache::Clear()
{
    for (SEntry& entry : m_table.Entries())
        if (entry.bInUse) Unload(entry);
    m_table.Clear();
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
    std::vector<SEntry>& aEntries = m_table.Entries();
    std::vector<size_t> aOrder;
    for (size_t i = 0; i < aEntries.size(); ++i) {
        const SEntry& entry = aEntries[i];
        // Handles start at 1, so an empty stage slot (0) never matches a real entry in IsBound.
        const int nHandle = static_cast<int>(i) + 1;
        if (entry.bInUse && entry.bLoaded && nHandle != nExemptHandle && !IsBound(nHandle))
            aOrder.push_back(i);
    }
    // stable_sort keeps table order among equal nLastUse, so textures last used in the same frame
    // are evicted by index.
    std::stable_sort(aOrder.begin(), aOrder.end(),
                     [&aEntries](size_t a, size_t b) { return aEntries[a].nLastUse < aEntries[b].nLastUse; });
    int64_t nFreed = 0;
    for (size_t i : aOrder) {
        // The test runs before each eviction, so the loop stops only once strictly more than
        // nAmount is freed; e.g. nAmount 100 with sizes 60, 40, 50 frees all three (60, then 100
        // is not above 100, then 150).
        if (nFreed > nAmount) break;
        nFreed += aEntries[i].nSize;
        Unload(aEntries[i]);
    }
    return nFreed;
}

void CGLTextureCache::MakeRoom(int64_t nSize, int nExemptHandle)
{
    // Each round asks for the whole overshoot. A round that frees nothing means only bound or
    // exempt textures are left, and the loop ends even if the budget is still exceeded.
    while (m_nUsed + nSize > m_nBudget) {
        if (FreeMemory(m_nUsed + nSize - m_nBudget, nExemptHandle) == 0) break;
    }
}

void CGLTextureCache::ApplyLOD(int nLOD)
{
    GLint nPrevious = 0;
    // The current binding is saved and restored because the loop binds each texture in order to
    // set its base level.
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &nPrevious);
    for (const SEntry& entry : m_table.Entries()) {
        if (!entry.bInUse || !entry.bLoaded) continue;
        glBindTexture(GL_TEXTURE_2D, entry.nName);
        // The level is clamped per entry, e.g. LOD 3 stays 3 on a 4-level texture but becomes 1 on
        // a 2-level one.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, std::min(std::max(nLOD, 0), entry.nLevels - 1));
    }
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(nPrevious));
}

int CGLTextureCache::CreateLevels(SEntry& entry, int nWidth, int nHeight, int nLevels,
                                  std::vector<uint8_t>& rgba, int nLOD, int* pbOutOfMemory)
{
    // Pending errors are drained so that the single glGetError after the uploads reports only
    // errors from this texture.
    while (glGetError() != GL_NO_ERROR) {
    }
    glGenTextures(1, &entry.nName);
    glBindTexture(GL_TEXTURE_2D, entry.nName);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // MAX_LEVEL limits the texture to the levels actually uploaded, so a short chain is still
    // complete for mipmapped filtering.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, nLevels - 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, std::min(std::max(nLOD, 0), nLevels - 1));
    std::vector<uint8_t> half;
    int w = nWidth, h = nHeight;
    for (int nLevel = 0; nLevel < nLevels; ++nLevel) {
        glTexImage2D(GL_TEXTURE_2D, nLevel, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        if (nLevel + 1 < nLevels) {
            int hw = 0, hh = 0;
            glmip::HalveRGBA(rgba, w, h, half, hw, hh);
            // The swap makes the halved image the source of the next level. rgba ends up holding
            // the smallest level, which is why Upload passes in a copy.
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
    // The old texture goes first so its bytes are not counted while making room; the entry's own
    // handle is exempt from eviction.
    Unload(*pEntry);
    MakeRoom(nSize, nHandle);
    int bDone = 0;
    for (;;) {
        // Each attempt starts from a fresh copy because CreateLevels overwrites the buffer it is
        // given.
        std::vector<uint8_t> work = rgba;
        int bOutOfMemory = 0;
        if (CreateLevels(*pEntry, nWidth, nHeight, nMade, work, nLOD, &bOutOfMemory)) {
            bDone = 1;
            break;
        }
        // The upload is retried only after an out-of-memory error and only while FreeMemory still
        // frees something; any other error gives up.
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

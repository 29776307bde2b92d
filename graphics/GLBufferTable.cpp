#include "graphics/GLBufferTable.h"

#include "graphics/CRenderDevice.h"

CGLBufferTable::~CGLBufferTable() { Clear(); }

int CGLBufferTable::Create(void* pOwner, uint8_t* pData, int nSize, unsigned int nUsage)
{
    if (!pOwner || !pData || nSize <= 0) return 0;
    while (glGetError() != GL_NO_ERROR) {
    }
    GLuint nName = 0;
    glGenBuffers(1, &nName);
    glBindBuffer(m_nTarget, nName);
    glBufferData(m_nTarget, nSize, pData, (nUsage & USAGE_DYNAMIC) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    glBindBuffer(m_nTarget, 0);
    if (glGetError() != GL_NO_ERROR) {
        glDeleteBuffers(1, &nName);
        return 0;
    }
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
    entry.nName = nName;
    entry.pOwner = pOwner;
    entry.pData = pData;
    entry.nSize = nSize;
    entry.bInUse = 1;
    return nIndex + 1;
}

CGLBufferTable::SEntry* CGLBufferTable::Find(int nHandle)
{
    if (nHandle <= 0 || nHandle > static_cast<int>(m_aEntries.size())) return nullptr;
    SEntry& entry = m_aEntries[nHandle - 1];
    return entry.bInUse ? &entry : nullptr;
}

int CGLBufferTable::Lock(int nHandle, int nOffset, int nSize, void** ppData, unsigned int nFlags)
{
    SEntry* pEntry = Find(nHandle);
    if (!pEntry || !ppData || nOffset < 0 || nSize < 0 || nOffset > pEntry->nSize) return 0;
    if (nSize == 0) nSize = pEntry->nSize - nOffset;
    if (static_cast<int64_t>(nOffset) + nSize > pEntry->nSize) return 0;
    pEntry->bLocked = 1;
    pEntry->nLockOffset = nOffset;
    pEntry->nLockSize = nSize;
    pEntry->nLockFlags = nFlags;
    *ppData = pEntry->pData + nOffset;
    return 1;
}

int CGLBufferTable::Unlock(int nHandle)
{
    SEntry* pEntry = Find(nHandle);
    if (!pEntry || !pEntry->bLocked) return 0;
    pEntry->bLocked = 0;
    if (pEntry->nLockFlags & kLockReadOnly) return 1;
    glBindBuffer(m_nTarget, pEntry->nName);
    if (pEntry->nLockFlags & LOCK_DISCARD) {
        // A fresh store, so that the draws still queued on the old one need not wait.
        glBufferData(m_nTarget, pEntry->nSize, pEntry->pData, GL_DYNAMIC_DRAW);
    } else if (pEntry->nLockSize > 0) {
        glBufferSubData(m_nTarget, pEntry->nLockOffset, pEntry->nLockSize,
                        pEntry->pData + pEntry->nLockOffset);
    }
    glBindBuffer(m_nTarget, 0);
    return 1;
}

int CGLBufferTable::Release(int nHandle)
{
    SEntry* pEntry = Find(nHandle);
    if (!pEntry) return 0;
    if (pEntry->nName) glDeleteBuffers(1, &pEntry->nName);
    *pEntry = SEntry();
    m_aFree.push_back(nHandle - 1);
    return 1;
}

void CGLBufferTable::Clear()
{
    for (SEntry& entry : m_aEntries)
        if (entry.bInUse && entry.nName) glDeleteBuffers(1, &entry.nName);
    m_aEntries.clear();
    m_aFree.clear();
}

/*
 * Keeps one OpenGL buffer object per handle, next to a pointer to its owner's CPU copy. Create
 * uploads the whole copy and reserves a handle. Lock only records the range and hands out a
 * pointer into the copy, and Unlock uploads that range. Release and Clear delete the OpenGL names.
 */
#include "graphics/GLBufferTable.h"

#include "graphics/CRenderDevice.h"

CGLBufferTable::~CGLBufferTable() { Clear(); }

int CGLBufferTable::Create(void* pOwner, uint8_t* pData, int nSize, unsigned int nUsage)
{
    if (!pOwner || !pData || nSize <= 0) return 0;
    // Drains earlier OpenGL errors, so the check after the upload sees only errors from these
    // calls.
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
    SEntry* pEntry = nullptr;
    const int nHandle = m_table.Reserve(&pEntry);
    pEntry->nName = nName;
    pEntry->pOwner = pOwner;
    pEntry->pData = pData;
    pEntry->nSize = nSize;
    return nHandle;
}

CGLBufferTable::SEntry* CGLBufferTable::Find(int nHandle) { return m_table.Find(nHandle); }

int CGLBufferTable::Lock(int nHandle, int nOffset, int nSize, void** ppData, unsigned int nFlags)
{
    SEntry* pEntry = Find(nHandle);
    if (!pEntry || !ppData || nOffset < 0 || nSize < 0 || nOffset > pEntry->nSize) return 0;
    // The offset was already checked against the size, so size 0 means the rest: offset 40 of a
    // 100-byte buffer locks 60 bytes, and offset 100 locks 0.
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
    // A read-only lock ends here, without binding or uploading anything.
    if (pEntry->nLockFlags & LOCK_READONLY) return 1;
    glBindBuffer(m_nTarget, pEntry->nName);
    if (pEntry->nLockFlags & LOCK_DISCARD) {
        // A fresh store, so that the draws still queued on the old one need
        // not wait; only the locked bytes are sent (what lies outside a
        // discarding lock is undefined), so that the shared buffers do not
        // send their whole size for every small shape.
        glBufferData(m_nTarget, pEntry->nSize, nullptr, GL_DYNAMIC_DRAW);
    }
    // A zero-length lock skips the upload.
    if (pEntry->nLockSize > 0) {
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
    // The OpenGL name is deleted while the entry is still valid, before its slot is freed.
    if (pEntry->nName) glDeleteBuffers(1, &pEntry->nName);
    return m_table.Free(nHandle);
}

void CGLBufferTable::Clear()
{
    for (SEntry& entry : m_table.Entries())
        if (entry.bInUse && entry.nName) glDeleteBuffers(1, &entry.nName);
    m_table.Clear();
}

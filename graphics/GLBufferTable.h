#pragma once
// The OpenGL render device's table of vertex or index buffers: one OpenGL
// buffer object per engine handle (handle = index + 1, released indices reused
// from a free list) beside the owner's CPU copy. A lock hands out the owner's
// copy; the unlock sends the locked bytes to OpenGL unless the lock was
// read-only (LOCK_READONLY), so reading vertex data back never costs an upload.
#include <cstdint>
#include <vector>

#include <GL/gl.h>

#include "graphics/CHandleTable.h"

class CGLBufferTable {
public:
    struct SEntry {
        GLuint nName = 0;
        void* pOwner = nullptr;   // CVertexBuffer or CIndexBuffer
        uint8_t* pData = nullptr; // the owner's CPU copy
        int nSize = 0;
        int bInUse = 0;
        int bLocked = 0;
        int nLockOffset = 0;
        int nLockSize = 0;
        unsigned int nLockFlags = 0;
    };

    // nTarget: GL_ARRAY_BUFFER or GL_ELEMENT_ARRAY_BUFFER.
    explicit CGLBufferTable(GLenum nTarget) : m_nTarget(nTarget) {}
    ~CGLBufferTable();
    CGLBufferTable(const CGLBufferTable&) = delete;
    CGLBufferTable& operator=(const CGLBufferTable&) = delete;

    // Makes the OpenGL buffer filled from the owner's copy (nSize bytes at
    // pData, which must stay valid until Release). 0 on a missing argument or
    // an OpenGL error.
    int Create(void* pOwner, uint8_t* pData, int nSize, unsigned int nUsage);
    // Answers pData + offset; nSize 0 locks to the end. 0 for a bad handle or range.
    int Lock(int nHandle, int nOffset, int nSize, void** ppData, unsigned int nFlags);
    // Sends the locked range to OpenGL (after a discard lock into a fresh
    // store, the rest of which is undefined), nothing after a read-only lock.
    int Unlock(int nHandle);
    int Release(int nHandle);
    SEntry* Find(int nHandle);
    // Deletes every OpenGL buffer and forgets all entries.
    void Clear();

private:
    GLenum m_nTarget;
    CHandleTable<SEntry> m_table;
};

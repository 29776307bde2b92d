#pragma once
// The OpenGL render device's texture table: one entry per engine texture
// handle (handle = index + 1, released indices reused from a free list), the
// OpenGL texture made at upload time, and least-recently-used eviction under
// a memory budget. An evicted entry keeps its owner; the device uploads the
// owner's pixel copy again when the texture is next bound.
#include <cstdint>
#include <vector>

#include <GL/gl.h>

#include "graphics/CHandleTable.h"

class CTexture2D;

class CGLTextureCache {
public:
    struct SEntry {
        GLuint nName = 0; // OpenGL texture, 0 while not loaded
        CTexture2D* pOwner = nullptr;
        int bInUse = 0; // the handle is given out
        int bLoaded = 0;
        unsigned int nLastUse = 0; // frame number of the last upload or bind
        int64_t nSize = 0;         // bytes of the made levels (4 per texel)
        int nLevels = 0;
    };

    CGLTextureCache() = default;
    ~CGLTextureCache();
    CGLTextureCache(const CGLTextureCache&) = delete;
    CGLTextureCache& operator=(const CGLTextureCache&) = delete;

    // A new handle for the owner; 0 without an owner.
    int Reserve(CTexture2D* pOwner);
    // Deletes the OpenGL texture and frees the handle; 0 for a bad handle.
    int Release(int nHandle);
    // The entry of a handle in use, or null.
    SEntry* Find(int nHandle);
    // Deletes every OpenGL texture and forgets all entries (context going away).
    void Clear();

    // Converts the pixels (engine format nFormat, rows top to bottom), builds
    // the box-filtered levels and uploads them; evicts least recently used
    // textures first when the budget would be passed, and again after an
    // out-of-memory answer. The active unit is left with the new texture
    // bound (or none): the caller binds its stages again. 0 for sides that are not powers of two, a format
    // that cannot be converted, or memory that cannot be found.
    int Upload(int nHandle, int nWidth, int nHeight, int nLevels, int nFormat, const void* pPixels,
               unsigned int nFrame, int nLOD);
    // Records a bind for the eviction order.
    void Touch(int nHandle, unsigned int nFrame);

    // Releases textures oldest first until more than nAmount bytes were freed
    // or none is left; bound and exempt textures stay. Answers the bytes freed.
    int64_t FreeMemory(int64_t nAmount, int nExemptHandle);

    // The handles bound to the texture stages are never evicted.
    void SetBound(int nStage, int nHandle);
    // Applies the level of detail (most detailed level used) to every loaded texture.
    void ApplyLOD(int nLOD);

    void SetBudget(int64_t nBytes) { m_nBudget = nBytes; }
    int64_t GetBudget() const { return m_nBudget; }
    int64_t GetUsedBytes() const { return m_nUsed; }

private:
    int IsBound(int nHandle) const;
    void Unload(SEntry& entry);
    // Evicts until nSize more bytes fit the budget; stops when a round frees nothing.
    void MakeRoom(int64_t nSize, int nExemptHandle);
    // Uploads every level into a new texture; 0 on an OpenGL error (*pbOutOfMemory tells which).
    int CreateLevels(SEntry& entry, int nWidth, int nHeight, int nLevels, std::vector<uint8_t>& rgba,
                     int nLOD, int* pbOutOfMemory);

    CHandleTable<SEntry> m_table;
    int m_aBound[8] = {};
    int64_t m_nUsed = 0;
    int64_t m_nBudget = INT64_C(256) * 1024 * 1024;
};

#pragma once
// The named graphics resources of one or more gfx scripts (value scripts with
// one section per resource, see CGfx), in load order, with lookups by section
// name and by file name. Entries of several scripts accumulate; GetTexture
// also loads files that no script names (the shader handler's textures).
#include "core/CObject.h"
#include "core/COwnedPtrList.h"
#include "graphics/CGfx.h"

class CRenderDevice;

// Called after each entry is added (the loading screen draws itself).
typedef void (*GfxProgressFunction)(void* pArgument);

class CGfxHandler : public CObject {
    DECLARE_CLASS()
public:
    CGfxHandler();
    ~CGfxHandler() override;
    CGfxHandler(const CGfxHandler&) = delete;
    CGfxHandler& operator=(const CGfxHandler&) = delete;

    // Stores the device used for loading; 1.
    int Init(CRenderDevice* pDevice);
    // Loads every section of the gfx script in file order. With a prefix, each
    // section's "File" becomes the prefix followed by its value (no separator
    // added). Stops at the first section that fails (entries loaded so far
    // stay) and answers 0; 0 also when the script is missing (it is not
    // created) or cannot be read; else 1.
    int Load(const char* pszFileName, const char* pszPrefix = nullptr);
    // The first entry whose name equals the text (case-sensitive), or null.
    CGfx* FindByName(const char* pszName) const;
    // The first entry whose file name equals the text, or null.
    CGfx* FindByFile(const char* pszFileName) const;
    // The entry of that file and type (EGfxType), loaded and appended when
    // none exists; null when loading fails.
    CGfx* GetTexture(const char* pszFileName, int nType);
    // Deletes every entry.
    void Clear();

    // The progress callback; it is called only when both are non-null.
    void SetProgressCallback(GfxProgressFunction pFunction, void* pArgument);
    CRenderDevice* GetDevice() const { return m_pDevice; }
    int GetCount() const { return m_entries.GetCount(); }
    const COwnedPtrList<CGfx>& GetEntries() const { return m_entries; }

private:
    void Append(CGfx* pGfx);

    COwnedPtrList<CGfx> m_entries;
    CRenderDevice* m_pDevice = nullptr;
    GfxProgressFunction m_pProgress = nullptr;
    void* m_pProgressArgument = nullptr;
};

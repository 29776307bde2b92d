/*
 * Keeps CGfx entries in load order in an owning list. Init must give the device first, because
 * every entry loads through it and a load without a device fails. Load turns each section of a gfx
 * script into an entry, and GetTexture loads single files on demand; both add entries through
 * Append, which reports progress. The lookups scan linearly, so with duplicate names or files the
 * earliest entry wins.
 */
#include "graphics/CGfxHandler.h"

#include <cstring>
#include <filesystem>
#include <string>

#include "core/CLogFile.h"
#include "core/CValueScript.h"
#include "graphics/CRenderDevice.h"

IMPLEMENT_CLASS(CGfxHandler, CObject)

CGfxHandler::CGfxHandler() = default;

CGfxHandler::~CGfxHandler()
{
    Clear();
}

int CGfxHandler::Init(CRenderDevice* pDevice)
{
    m_pDevice = pDevice;
    return 1;
}

void CGfxHandler::SetProgressCallback(GfxProgressFunction pFunction, void* pArgument)
{
    m_pProgress = pFunction;
    m_pProgressArgument = pArgument;
}

void CGfxHandler::Clear()
{
    m_entries.DeleteAll();
}

void CGfxHandler::Append(CGfx* pGfx)
{
    // Progress is reported before the entry is added, so GetCount does not yet include it.
    if (m_pProgress && m_pProgressArgument) m_pProgress(m_pProgressArgument);
    m_entries.Add(pGfx);
}

int CGfxHandler::Load(const char* pszFileName, const char* pszPrefix)
{
    if (!pszFileName) return 0;
    // The value-script reader would create a missing file; a gfx script
    // that is not there is an error instead.
    std::error_code error;
    COwnedPtrList<CValueScript> sections;
    // The error_code overload does not throw; a missing path or a directory both fail here.
    if (!std::filesystem::is_regular_file(pszFileName, error) || !CValueScript::LoadAll(pszFileName, &sections)) {
        CLogFile* pLog = m_pDevice ? m_pDevice->GetLog() : nullptr;
        if (pLog) pLog->Printf("CGfxHandler::Load - cannot read %s\n", pszFileName);
        return 0;
    }
    for (CValueScript* pSection : sections) {
        if (pszPrefix) {
            // For example, prefix "data/" and File "a.tga" give "data/a.tga".
            const std::string file = std::string(pszPrefix) + pSection->GetString("File", "Err::NoGfxFile");
            pSection->SetString("File", file.c_str());
        }
        CGfx* pGfx = new CGfx();
        pGfx->SetClass(CGfx::GetClass());
        // Loading stops at the first failing section, and entries appended from earlier sections
        // stay.
        if (!pGfx->Load(pSection, m_pDevice)) {
            delete pGfx;
            return 0;
        }
        Append(pGfx);
    }
    return 1;
}

CGfx* CGfxHandler::FindByName(const char* pszName) const
{
    if (!pszName) return nullptr;
    for (CGfx* pGfx : m_entries) {
        if (std::strcmp(pGfx->GetName(), pszName) == 0) return pGfx;
    }
    return nullptr;
}

CGfx* CGfxHandler::FindByFile(const char* pszFileName) const
{
    if (!pszFileName) return nullptr;
    for (CGfx* pGfx : m_entries) {
        if (std::strcmp(pGfx->GetFileName(), pszFileName) == 0) return pGfx;
    }
    return nullptr;
}

CGfx* CGfxHandler::GetTexture(const char* pszFileName, int nType)
{
    if (!pszFileName) return nullptr;
    // Any entry of that file and type will do, not only the first of the file:
    // a file may be loaded once as a model and once as a texture.
    for (CGfx* pGfx : m_entries) {
        // A file loaded as a model (type 1) and then asked for as a texture (type 2) is not
        // matched, so a second entry of type 2 is loaded.
        if (pGfx->GetType() == nType && std::strcmp(pGfx->GetFileName(), pszFileName) == 0) return pGfx;
    }
    CGfx* pGfx = new CGfx();
    pGfx->SetClass(CGfx::GetClass());
    // A type other than the three loads nothing but succeeds, so an entry of type GFX_NONE is
    // appended; only a later request for GFX_NONE finds it again.
    if (!pGfx->LoadFile(pszFileName, nType, m_pDevice)) {
        delete pGfx;
        return nullptr;
    }
    Append(pGfx);
    return pGfx;
}

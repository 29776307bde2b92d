/*
 * Loads one graphics resource through the render device, either from a script section (Load reads
 * "Type" and "File" and maps the type word) or from a file name and type (LoadFile). Both clear
 * the entry first and end in LoadObject, which asks the device for a model or font, or makes and
 * loads a CTexture itself. Only a successful load sets the type and the loaded flag. The getters
 * check both, so a failed entry or one of unknown type answers null for every object.
 */
#include "graphics/CGfx.h"

#include <cstring>

#include "core/CLogFile.h"
#include "core/CValueScript.h"
#include "graphics/CModel.h"
#include "graphics/CRenderDevice.h"
#include "graphics/CTexture.h"
#include "graphics/CVectorFont.h"

IMPLEMENT_CLASS(CGfx, CObject)

namespace {
// Defaults for missing keys; Load compares the read values with them to tell a missing key from a
// given one.
constexpr const char kNoType[] = "Err::NoType";
constexpr const char kNoFile[] = "Err::NoFile";
} // namespace

CGfx::CGfx() = default;

CGfx::~CGfx()
{
    Release();
}

void CGfx::Release()
{
    // Release leaves the device, the name and the file name as they are, so an entry whose load
    // failed keeps its name.
    delete m_pModel;
    delete m_pTexture;
    delete m_pFont;
    m_pModel = nullptr;
    m_pTexture = nullptr;
    m_pFont = nullptr;
    m_bLoaded = 0;
    m_nType = GFX_NONE;
}

int CGfx::TypeFromWord(const char* pszWord)
{
    if (!pszWord) return -1;
    if (std::strcmp(pszWord, "MORV3D_GFX_MODEL") == 0) return GFX_MODEL;
    if (std::strcmp(pszWord, "MORV3D_GFX_TEXTURE") == 0) return GFX_TEXTURE;
    if (std::strcmp(pszWord, "MORV3D_GFX_FONT") == 0) return GFX_FONT;
    return -1;
}

int CGfx::Load(CValueScript* pSection, CRenderDevice* pDevice)
{
    if (!pSection) return 0;
    Release();
    m_pDevice = pDevice;
    m_name = pSection->GetName();
    const std::string type = pSection->GetString("Type", kNoType);
    const std::string file = pSection->GetString("File", kNoFile);
    // The log is optional; without a device or a log, failures are not reported.
    CLogFile* pLog = pDevice ? pDevice->GetLog() : nullptr;
    // "File" is checked before "Type", so a section lacking both reports only the missing file.
    if (file == kNoFile) {
        if (pLog) pLog->Printf("CGfx::Load - %s: no \"File\"\n", m_name.c_str());
        return 0;
    }
    if (type == kNoType) {
        if (pLog) pLog->Printf("CGfx::Load - %s: no \"Type\"\n", m_name.c_str());
        return 0;
    }
    const int nType = TypeFromWord(type.c_str());
    if (nType < 0) {
        // Accepted so that a script with a newer kind of entry still loads.
        if (pLog) pLog->Printf("CGfx::Load - %s: unknown type \"%s\"\n", m_name.c_str(), type.c_str());
        return 1;
    }
    return LoadObject(file.c_str(), nType);
}

int CGfx::LoadFile(const char* pszFileName, int nType, CRenderDevice* pDevice)
{
    if (!pszFileName) return 0;
    Release();
    m_pDevice = pDevice;
    m_name = pszFileName;
    m_fileName = pszFileName;
    // For example GFX_NONE sets the name and file, loads nothing and answers 1.
    if (nType != GFX_MODEL && nType != GFX_TEXTURE && nType != GFX_FONT) return 1;
    return LoadObject(pszFileName, nType);
}

// A failed load deletes whatever the device made and keeps nothing.
int CGfx::LoadObject(const char* pszFileName, int nType)
{
    // Without a device nothing can load, so the entry stays unloaded and of type GFX_NONE.
    if (!m_pDevice) return 0;
    int bOk = 0;
    switch (nType) {
    case GFX_MODEL:
        bOk = m_pDevice->LoadModel(pszFileName, &m_pModel);
        break;
    case GFX_TEXTURE:
        // The texture is made here rather than by the device; if its Load fails, Release below
        // deletes it.
        m_pTexture = new CTexture();
        bOk = m_pTexture->Load(m_pDevice, pszFileName);
        break;
    case GFX_FONT:
        bOk = m_pDevice->LoadFont(pszFileName, &m_pFont);
        break;
    default:
        return 0;
    }
    if (!bOk) {
        Release();
        return 0;
    }
    m_nType = nType;
    m_bLoaded = 1;
    // On the Load path the file name is set only here, after success; LoadFile set it already.
    m_fileName = pszFileName;
    return 1;
}

CModel* CGfx::GetModel() const
{
    // Checking the type as well as the flag means a pointer is never answered for a kind the entry
    // was not loaded as.
    return m_bLoaded && m_nType == GFX_MODEL ? m_pModel : nullptr;
}

CTexture* CGfx::GetTexture() const
{
    return m_bLoaded && m_nType == GFX_TEXTURE ? m_pTexture : nullptr;
}

CVectorFont* CGfx::GetFont() const
{
    return m_bLoaded && m_nType == GFX_FONT ? m_pFont : nullptr;
}

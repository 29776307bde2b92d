#pragma once
// One named graphics resource of a gfx script: a model, a texture or a font,
// loaded through the render device from the section of a value script that
// bears its name:
//
//   [FONT_MENU_TEXTURE]
//   Type = "MORV3D_GFX_TEXTURE"
//   File = "data/textures/menu_font.tga"
//
// "Type" is "MORV3D_GFX_MODEL", "MORV3D_GFX_TEXTURE" or "MORV3D_GFX_FONT"
// (compared exactly). The entry owns what it loaded.
#include <string>

#include "core/CObject.h"

class CRenderDevice;
class CValueScript;
class CModel;
class CTexture;
class CVectorFont;

enum EGfxType { GFX_NONE = 0, GFX_MODEL = 1, GFX_TEXTURE = 2, GFX_FONT = 3 };

class CGfx : public CObject {
    DECLARE_CLASS()
public:
    CGfx();
    ~CGfx() override;
    CGfx(const CGfx&) = delete;
    CGfx& operator=(const CGfx&) = delete;

    // Loads the resource the section names; the entry takes the section's
    // name. Reading "Type" and "File" with their defaults adds missing keys
    // to the section. Fails without "File", without "Type" and when the load
    // fails (nothing is kept then). An unknown type is logged to the device's
    // log and loads nothing, but succeeds: the entry stays of type GFX_NONE.
    int Load(CValueScript* pSection, CRenderDevice* pDevice);
    // Loads a file as the given type (GFX_MODEL, GFX_TEXTURE, GFX_FONT); the
    // entry's name and file become the file name. Other types load nothing
    // and succeed.
    int LoadFile(const char* pszFileName, int nType, CRenderDevice* pDevice);
    // Deletes the loaded object; the entry becomes unloaded, of type GFX_NONE.
    void Release();

    // The object when the entry is loaded and of that type, else null.
    CModel* GetModel() const;
    CTexture* GetTexture() const;
    CVectorFont* GetFont() const;
    CRenderDevice* GetOwner() const { return m_pDevice; }

    int IsLoaded() const { return m_bLoaded; }
    int GetType() const { return m_nType; }
    const char* GetName() const { return m_name.c_str(); }
    const char* GetFileName() const { return m_fileName.c_str(); }

    // The type of a "Type" word, or -1 for a word that names none.
    static int TypeFromWord(const char* pszWord);

private:
    int LoadObject(const char* pszFileName, int nType);

    int m_bLoaded = 0;
    CModel* m_pModel = nullptr;
    CTexture* m_pTexture = nullptr;
    CVectorFont* m_pFont = nullptr;
    std::string m_name;
    std::string m_fileName;
    CRenderDevice* m_pDevice = nullptr;
    int m_nType = GFX_NONE;
};

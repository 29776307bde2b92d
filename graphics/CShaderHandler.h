#pragma once
// The named shaders of the shader script (see CShaderScript for its syntax),
// found by name without regard to case. The handler owns its shaders; scene
// objects point into them or own copies made with CShader::Assign.
#include <memory>
#include <string>
#include <vector>

#include "core/CObject.h"
#include "graphics/CShader.h"

class CRenderDevice;
class CGfxHandler;

class CShaderHandler : public CObject {
    DECLARE_CLASS()
public:
    CShaderHandler();
    ~CShaderHandler() override;
    CShaderHandler(const CShaderHandler&) = delete;
    CShaderHandler& operator=(const CShaderHandler&) = delete;

    // The device the shaders draw with (shaders made later get it).
    void SetDevice(CRenderDevice* pDevice) { m_pDevice = pDevice; }
    CRenderDevice* GetDevice() const { return m_pDevice; }

    // Reads the whole script file and adds its shaders; textures are found or
    // loaded through pTextures (may be null: no textures). 0 only when the
    // file cannot be read (or is implausibly large); whatever the content,
    // else 1.
    int Load(const char* pszFileName, CGfxHandler* pTextures);
    // The same from text in memory.
    int LoadFromText(const char* pText, size_t nLength, CGfxHandler* pTextures);
    // The shader whose name equals the text without regard to case, or null.
    CShader* FindShader(const char* pszName) const;
    // Deletes the shader of that name (without regard to case), if any.
    void RemoveShader(const char* pszName);
    // Appends a new empty shader of that name and answers it.
    CShader* AddShader(const char* pszName);
    // Deletes every shader.
    void Clear();

    int GetCount() const { return static_cast<int>(m_aShaders.size()); }
    // Name and shader i (null out of range).
    const char* GetName(int i) const;
    CShader* GetShader(int i) const;

    // Largest shader script Load accepts.
    static constexpr long long kMaxFileSize = 16ll * 1024 * 1024;

private:
    struct SNamedShader {
        std::string name;
        std::unique_ptr<CShader> pShader;
    };
    int IndexOf(const char* pszName) const;

    CRenderDevice* m_pDevice = nullptr;
    std::vector<SNamedShader> m_aShaders;
};

/*
 * Holds name and shader pairs in load order and finds names by a linear scan that ignores case.
 * Loading reads the text and hands it to CShaderScript, which calls back RemoveShader and
 * AddShader for each name it meets. Each new shader gets the handler's device as it stands at that
 * moment. ReadWholeFile buffers a file in 16 KB reads and gives up once the total would pass the
 * size limit.
 */
#include "graphics/CShaderHandler.h"

#include <cstdio>
#include <memory>
#include <strings.h>
#include <vector>

#include "core/CLogFile.h"
#include "graphics/CRenderDevice.h"
#include "graphics/CShaderScript.h"

IMPLEMENT_CLASS(CShaderHandler, CObject)

namespace {
struct CFileCloser {
    // Closes the file on every return path of ReadWholeFile.
    void operator()(FILE* pFile) const { std::fclose(pFile); }
};

// The whole file; 0 when it cannot be opened or read, or exceeds nMaxBytes.
int ReadWholeFile(const char* pszFileName, long long nMaxBytes, std::vector<char>* pText)
{
    std::unique_ptr<FILE, CFileCloser> file(std::fopen(pszFileName, "rb"));
    if (!file) return 0;
    char aBuffer[16384];
    for (;;) {
        const size_t nRead = std::fread(aBuffer, 1, sizeof(aBuffer), file.get());
        if (nRead == 0) break;
        // Checked before appending, so the text never grows past nMaxBytes; a file of exactly
        // nMaxBytes is accepted.
        if (static_cast<long long>(pText->size() + nRead) > nMaxBytes) return 0;
        pText->insert(pText->end(), aBuffer, aBuffer + nRead);
    }
    // A zero read means either end of file or an error; ferror tells them apart.
    return std::ferror(file.get()) ? 0 : 1;
}
} // namespace

CShaderHandler::CShaderHandler() = default;

CShaderHandler::~CShaderHandler()
{
    Clear();
}

int CShaderHandler::Load(const char* pszFileName, CGfxHandler* pTextures)
{
    std::vector<char> text;
    // With a null name or an unreadable file the failure is logged through the device's log, when
    // there is one, and nothing is added.
    if (!pszFileName || !ReadWholeFile(pszFileName, kMaxFileSize, &text)) {
        CLogFile* pLog = m_pDevice ? m_pDevice->GetLog() : nullptr;
        if (pLog) pLog->Printf("CShaderHandler::Load - cannot read %s\n", pszFileName ? pszFileName : "");
        return 0;
    }
    CShaderScript script(text.data(), text.size(), pTextures);
    script.SetSource(pszFileName, m_pDevice ? m_pDevice->GetLog() : nullptr);
    // The content of the script never fails the load; problems in it only produce warnings.
    script.ReadInto(this);
    return 1;
}

int CShaderHandler::LoadFromText(const char* pText, size_t nLength, CGfxHandler* pTextures)
{
    CShaderScript script(pText, nLength, pTextures);
    script.ReadInto(this);
    return 1;
}

int CShaderHandler::IndexOf(const char* pszName) const
{
    if (!pszName) return -1;
    for (size_t i = 0; i < m_aShaders.size(); ++i) {
        // The first match wins; duplicate names can still arise through AddShader, which checks
        // for none.
        if (strcasecmp(m_aShaders[i].name.c_str(), pszName) == 0) return static_cast<int>(i);
    }
    return -1;
}

CShader* CShaderHandler::FindShader(const char* pszName) const
{
    const int i = IndexOf(pszName);
    return i < 0 ? nullptr : m_aShaders[static_cast<size_t>(i)].pShader.get();
}

void CShaderHandler::RemoveShader(const char* pszName)
{
    const int i = IndexOf(pszName);
    // Erasing destroys the shader, so pointers obtained earlier through FindShader or GetShader
    // must not be used afterwards.
    if (i >= 0) m_aShaders.erase(m_aShaders.begin() + i);
}

CShader* CShaderHandler::AddShader(const char* pszName)
{
    SNamedShader entry;
    // A null name becomes the empty name.
    entry.name = pszName ? pszName : "";
    entry.pShader = std::make_unique<CShader>(m_pDevice);
    m_aShaders.push_back(std::move(entry));
    return m_aShaders.back().pShader.get();
}

void CShaderHandler::Clear()
{
    m_aShaders.clear();
}

const char* CShaderHandler::GetName(int i) const
{
    if (i < 0 || i >= GetCount()) return nullptr;
    return m_aShaders[static_cast<size_t>(i)].name.c_str();
}

CShader* CShaderHandler::GetShader(int i) const
{
    if (i < 0 || i >= GetCount()) return nullptr;
    return m_aShaders[static_cast<size_t>(i)].pShader.get();
}

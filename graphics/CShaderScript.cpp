/*
 * Parses shader script text into a CShaderHandler. NextToken splits the text on spaces, tabs,
 * parentheses, commas and line ends, drops // comments and keeps the current token in m_token.
 * ReadInto reads pairs of a name and a block and hands each block down through ReadShader,
 * ReadPass and ReadStage, which count open blocks so that text ending inside one is warned about.
 * Unknown keywords are skipped, values matching no table word leave their field unchanged, and
 * reading stops quietly when the text runs out.
 */
#include "graphics/CShaderScript.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "core/CLogFile.h"
#include "graphics/CGfx.h"
#include "graphics/CGfxHandler.h"
#include "graphics/CShader.h"
#include "graphics/CShaderHandler.h"
#include "graphics/CShaderPass.h"
#include "graphics/CShaderStage.h"
#include "graphics/CTexture.h"

namespace {
// Word tables, indexed by the engine value they stand for.
const char* const kBlendWords[] = {"zero",         "one",         "srccolor",    "invsrccolor",
                                   "srcalpha",     "invsrcalpha", "dstalpha",    "invdstalpha",
                                   "dstcolor",     "invdstcolor", "srcalphasat"};
const char* const kFillWords[] = {"point", "wireframe", "solid"};
const char* const kShadeWords[] = {"flat", "gouraud"};
const char* const kSwitchWords[] = {"off", "on"};
const char* const kAddressWords[] = {"wrap", "mirror", "clamp", "border"};
const char* const kOperationWords[] = {"disable",
                                       "selectarg1",
                                       "selectarg2",
                                       "modulate",
                                       "modulate2x",
                                       "modulate4x",
                                       "add",
                                       "addsigned",
                                       "addsigned2x",
                                       "subtract",
                                       "addsmooth",
                                       "blenddiffusealpha",
                                       "blendtexturealpha",
                                       "blendfactoralpha",
                                       "blendtexturealphapm",
                                       "blendcurrentalpha",
                                       "premodulate",
                                       "modulatealphaaddcolor",
                                       "modulatecoloraddalpha",
                                       "modulateinvalphaaddcolor",
                                       "modulateinvcoloraddalpha",
                                       "bumpenvmap",
                                       "bumpenvmapluminance",
                                       "dotproduct3",
                                       "multiplyadd",
                                       "lerp"};
const char* const kArgumentWords[] = {"diffuse", "current", "texture", "tfactor", "specular", "temp"};

// Gives each table's length at compile time, so ReadWord never reads past a table.
template <size_t N> constexpr int CountOf(const char* const (&)[N])
{
    return static_cast<int>(N);
}

// The UTF-8 mark that some editors put before a text: no token.
const char kUtf8Mark[] = "\xEF\xBB\xBF";
// The mark's length, used both to test for it and to skip it.
constexpr size_t kUtf8MarkLength = 3;
} // namespace

CShaderScript::CShaderScript(const char* pText, size_t nLength, CGfxHandler* pTextures)
    : m_pText(pText), m_nLength(0), m_pTextures(pTextures)
{
    // The text ends at its first zero byte.
    if (pText) {
        const void* pZero = std::memchr(pText, 0, nLength);
        // Bytes after an embedded zero are ignored; for example nLength 10 with a zero at offset 6
        // gives m_nLength 6.
        m_nLength = pZero ? static_cast<size_t>(static_cast<const char*>(pZero) - pText) : nLength;
        // A leading UTF-8 mark is skipped by starting m_nPos after it; a text shorter than the
        // mark cannot hold one.
        if (m_nLength >= kUtf8MarkLength && std::memcmp(pText, kUtf8Mark, kUtf8MarkLength) == 0)
            m_nPos = kUtf8MarkLength;
    }
}

void CShaderScript::SetSource(const char* pszName, CLogFile* pLog)
{
    m_source = pszName ? pszName : "";
    m_pLog = pLog;
}

void CShaderScript::Warn(const char* pszWhat) const
{
    // Both a log and a non-empty source name are needed, so text read through LoadFromText never
    // warns.
    if (m_pLog && !m_source.empty())
        m_pLog->Printf("CShaderHandler::Load - WARNING: %s in %s\n", pszWhat, m_source.c_str());
}

int CShaderScript::IsSeparatorAt(size_t nPos) const
{
    // Callers keep nPos below m_nLength. The separator's length in bytes is returned so NextToken
    // can step over CR LF in one move; a CR without LF is no separator and stays part of a token.
    const char c = m_pText[nPos];
    if (c == ' ' || c == '\t' || c == '(' || c == ')' || c == ',') return 1;
    if (c == '\r' && nPos + 1 < m_nLength && m_pText[nPos + 1] == '\n') return 2;
    // A lone LF ends a line as CR LF does (text saved by other systems).
    if (c == '\n') return 1;
    return 0;
}

int CShaderScript::NextToken()
{
    for (;;) {
        while (m_nPos < m_nLength) {
            const int nSeparator = IsSeparatorAt(m_nPos);
            if (!nSeparator) break;
            m_nPos += static_cast<size_t>(nSeparator);
        }
        if (m_nPos >= m_nLength) {
            m_token.clear();
            // Reaching the end with a block still open is recorded for the warning in ReadInto.
            if (m_nOpenBlocks > 0) m_bEndedInBlock = 1;
            return 0;
        }
        const size_t nStart = m_nPos;
        while (m_nPos < m_nLength && !IsSeparatorAt(m_nPos)) ++m_nPos;
        // Only a token that starts with // opens a comment; the search for the newline restarts at
        // the token's start, so separators after the // do not end the comment.
        if (m_nPos - nStart >= 2 && m_pText[nStart] == '/' && m_pText[nStart + 1] == '/') {
            // A comment runs to the end of its line.
            const void* pEnd = std::memchr(m_pText + nStart, '\n', m_nLength - nStart);
            // Without a newline the comment runs to the end of the text.
            m_nPos = pEnd ? static_cast<size_t>(static_cast<const char*>(pEnd) - m_pText) + 1 : m_nLength;
            continue;
        }
        m_token.assign(m_pText + nStart, m_nPos - nStart);
        return 1;
    }
}

int CShaderScript::TokenIs(const char* pszWord) const
{
    // Case is ignored, so Pass, PASS and pass are the same keyword.
    return strcasecmp(m_token.c_str(), pszWord) == 0;
}

float CShaderScript::TokenNumber() const
{
    // Text that is no number gives 0 and trailing characters are ignored, so 1.5x reads as 1.5.
    return std::strtof(m_token.c_str(), nullptr);
}

int CShaderScript::ReadWord(const char* const* apWords, int nWords, unsigned int* pnValue)
{
    // Returns 0 only at the end of the text; an unknown word uses up its token but leaves *pnValue
    // as it was. Example: fill solid stores 2, fill bogus keeps the previous fill mode.
    if (!NextToken()) return 0;
    for (int i = 0; i < nWords; ++i) {
        if (TokenIs(apWords[i])) {
            *pnValue = static_cast<unsigned int>(i);
            break;
        }
    }
    return 1;
}

int CShaderScript::ReadWave(CWaveValue* pWave)
{
    if (!NextToken()) return 0;
    // A wave word must be followed by four numbers, passed to SetWave in order; any other token is
    // read as a constant number.
    const int nFunction = CWaveValue::FunctionFromWord(m_token.c_str());
    if (nFunction < 0) {
        pWave->SetConstant(TokenNumber());
        return 1;
    }
    float afValues[4];
    for (float& fValue : afValues) {
        if (!NextToken()) return 0;
        fValue = TokenNumber();
    }
    pWave->SetWave(nFunction, afValues[0], afValues[1], afValues[2], afValues[3]);
    return 1;
}

int CShaderScript::ReadWaves(CWaveValue* pWaves, int nCount)
{
    for (int i = 0; i < nCount; ++i) {
        // Stops at the first value the text lacks; the waves read before it stay set.
        if (!ReadWave(&pWaves[i])) return 0;
    }
    return 1;
}

void CShaderScript::ReadInto(CShaderHandler* pHandler)
{
    if (!pHandler) return;
    int nShaders = 0;
    while (NextToken()) {
        // The name is copied because the next NextToken overwrites m_token.
        const std::string name = m_token;
        // A later definition of a name replaces the earlier one, also one from an earlier load,
        // and the new shader goes to the end of the list.
        pHandler->RemoveShader(name.c_str());
        CShader* pShader = pHandler->AddShader(name.c_str());
        ++nShaders;
        // A name with nothing after it still leaves an empty shader behind.
        if (!NextToken()) break;
        // Without "{" the shader stays empty and the token after this one is
        // the next name.
        if (TokenIs("{")) ReadShader(pShader);
    }
    if (nShaders == 0) Warn("no shader found");
    if (m_bEndedInBlock) Warn("a block is not closed at the end");
}

int CShaderScript::IsBlockEnd()
{
    if (!TokenIs("}")) return 0;
    // Balances the increment made when the block reader started.
    --m_nOpenBlocks;
    return 1;
}

// Each block reader returns at its "}" or at the end of the text; after a
// block keyword without "{" the token read is taken as the next entry.
void CShaderScript::ReadShader(CShader* pShader)
{
    // Counted so that NextToken can tell whether the text ended inside a block.
    ++m_nOpenBlocks;
    int bHaveToken = 0;
    // bHaveToken replays a token already read: after pass without {, that token is examined again
    // as the next entry instead of being lost.
    while (bHaveToken || NextToken()) {
        bHaveToken = 0;
        if (IsBlockEnd()) return;
        // Inside a shader, anything other than pass or } is skipped.
        if (!TokenIs("pass")) continue;
        // The pass is added before its { is seen, so pass without a block still adds a pass with
        // the defaults.
        CShaderPass* pPass = pShader->AddPass();
        if (!NextToken()) return;
        if (TokenIs("{"))
            ReadPass(pPass);
        else
            bHaveToken = 1;
    }
}

void CShaderScript::ReadPass(CShaderPass* pPass)
{
    ++m_nOpenBlocks;
    int bHaveToken = 0;
    while (bHaveToken || NextToken()) {
        bHaveToken = 0;
        if (IsBlockEnd()) return;
        // Keywords not listed here are skipped one token at a time, and each of their arguments is
        // then examined as a keyword in turn.
        if (TokenIs("blend")) {
            // Blending is switched on even when the factor words are unknown; such factors keep
            // their previous values.
            pPass->m_bBlend = 1;
            if (!ReadWord(kBlendWords, CountOf(kBlendWords), &pPass->m_nSrcBlend)) return;
            if (!ReadWord(kBlendWords, CountOf(kBlendWords), &pPass->m_nDestBlend)) return;
        } else if (TokenIs("fill")) {
            if (!ReadWord(kFillWords, CountOf(kFillWords), &pPass->m_nFillMode)) return;
        } else if (TokenIs("shade")) {
            if (!ReadWord(kShadeWords, CountOf(kShadeWords), &pPass->m_nShadeMode)) return;
        } else if (TokenIs("lighting")) {
            // Starts from the current value so an unknown word leaves lighting as it was; off
            // stores 0 and on stores 1.
            unsigned int nLighting = static_cast<unsigned int>(pPass->m_bLighting);
            if (!ReadWord(kSwitchWords, CountOf(kSwitchWords), &nLighting)) return;
            pPass->m_bLighting = static_cast<int>(nLighting);
        } else if (TokenIs("diffuse")) {
            // Four waves in the order red, green, blue, alpha.
            if (!ReadWaves(pPass->m_aDiffuse, 4)) return;
        } else if (TokenIs("specular")) {
            if (!ReadWaves(pPass->m_aSpecular, 4)) return;
        } else if (TokenIs("ambient")) {
            if (!ReadWaves(pPass->m_aAmbient, 4)) return;
        } else if (TokenIs("emissive")) {
            if (!ReadWaves(pPass->m_aEmissive, 4)) return;
        } else if (TokenIs("power")) {
            if (!ReadWave(&pPass->m_power)) return;
        } else if (TokenIs("stage")) {
            // The stage is added before its { is seen, as with passes, and stages are numbered in
            // the order they appear.
            CShaderStage* pStage = pPass->AddStage();
            if (!NextToken()) return;
            if (TokenIs("{"))
                ReadStage(pStage);
            else
                bHaveToken = 1;
        }
    }
}

void CShaderScript::ReadStage(CShaderStage* pStage)
{
    ++m_nOpenBlocks;
    // A stage holds no nested blocks, so there is no replayed token here; unknown tokens are
    // simply skipped.
    while (NextToken()) {
        if (IsBlockEnd()) return;
        if (TokenIs("texture")) {
            if (!NextToken()) return;
            // No handler, an unknown name or a gfx without a texture leaves the stage with no
            // texture.
            CGfx* pGfx = m_pTextures ? m_pTextures->GetTexture(m_token.c_str(), GFX_TEXTURE) : nullptr;
            CTexture* pTexture = pGfx ? pGfx->GetTexture() : nullptr;
            pStage->m_pTexture = pTexture ? pTexture->GetTexture2D() : nullptr;
        } else if (TokenIs("address")) {
            if (!ReadWord(kAddressWords, CountOf(kAddressWords), &pStage->m_nAddressU)) return;
            if (!ReadWord(kAddressWords, CountOf(kAddressWords), &pStage->m_nAddressV)) return;
        } else if (TokenIs("tcgen")) {
            if (!NextToken()) return;
            // Any other token is read as a decimal coordinate set index; non-numeric text gives 0,
            // which BeginStage treats as keep the base.
            if (TokenIs("normal"))
                pStage->m_nTexCoordGen = TCI_CAMERASPACENORMAL;
            else if (TokenIs("position"))
                pStage->m_nTexCoordGen = TCI_CAMERASPACEPOSITION;
            else if (TokenIs("reflection"))
                pStage->m_nTexCoordGen = TCI_CAMERASPACEREFLECTIONVECTOR;
            else
                pStage->m_nTexCoordGen = static_cast<uint32_t>(std::strtoll(m_token.c_str(), nullptr, 10));
        } else if (TokenIs("tcmod")) {
            // Five waves in this order, each a constant or a wave word with four numbers.
            CWaveValue* apWaves[5] = {&pStage->m_scaleU, &pStage->m_scaleV, &pStage->m_rotation,
                                      &pStage->m_translateU, &pStage->m_translateV};
            for (CWaveValue* pWave : apWaves) {
                if (!ReadWave(pWave)) return;
            }
            // Set only after all five waves are read, so a stage whose text ends part way stays
            // unanimated.
            pStage->m_bAnimated = 1;
        } else if (TokenIs("colorop")) {
            // An operation word and then arguments 1 and 2; argument 0 cannot be set from the
            // script.
            if (!ReadWord(kOperationWords, CountOf(kOperationWords), &pStage->m_nColorOp)) return;
            if (!ReadWord(kArgumentWords, CountOf(kArgumentWords), &pStage->m_nColorArg1)) return;
            if (!ReadWord(kArgumentWords, CountOf(kArgumentWords), &pStage->m_nColorArg2)) return;
        } else if (TokenIs("alphaop")) {
            if (!ReadWord(kOperationWords, CountOf(kOperationWords), &pStage->m_nAlphaOp)) return;
            if (!ReadWord(kArgumentWords, CountOf(kArgumentWords), &pStage->m_nAlphaArg1)) return;
            if (!ReadWord(kArgumentWords, CountOf(kArgumentWords), &pStage->m_nAlphaArg2)) return;
        }
    }
}

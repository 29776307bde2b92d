#pragma once
// Reads the text of a shader script ("scripts/shaders/shaders.shd") into a
// shader handler.
//
//   // comment to the end of the line
//   metal_shiny {
//     pass {
//       diffuse 1 1 1 1
//       stage { texture data/textures/metal.tga  colorop modulate texture diffuse }
//     }
//     pass {
//       blend one one   lighting off
//       stage { texture data/textures/glow.tga  tcgen reflection
//               tcmod 1 1 sin(0.2, 4, 0, 0) 0 0 }
//     }
//   }
//
// Tokens are separated by space, tab, "(", ")", "," and the line ends CR LF
// and LF (text saved by other systems ends its lines with a lone LF); a UTF-8
// mark before the text is skipped. A token that begins with "//" starts a
// comment to the end of the line. Words compare without regard to case; words
// that are no keyword where they stand are skipped one token at a time;
// argument words outside their lists leave the field as it was. The end of the
// text ends every open block. Names and file names are kept whole, however
// long. A text that gives no shader at all, or ends inside a block, is logged
// with the file's name when the reader is told them (SetSource).
#include <cstddef>
#include <string>

class CLogFile;
class CShader;
class CShaderPass;
class CShaderStage;
class CShaderHandler;
class CGfxHandler;
class CWaveValue;

class CShaderScript {
public:
    // pTextures (may be null) finds or loads the textures the stages name.
    CShaderScript(const char* pText, size_t nLength, CGfxHandler* pTextures);

    // The file the text came from and the log that hears about a text without
    // shaders or with an unclosed block (either may be null: nothing logged).
    void SetSource(const char* pszName, CLogFile* pLog);
    // Reads every shader of the text into the handler; a shader of a name
    // already there (without regard to case) replaces it.
    void ReadInto(CShaderHandler* pHandler);

private:
    // The next token into m_token; 0 at the end of the text.
    int NextToken();
    int IsSeparatorAt(size_t nPos) const;
    int TokenIs(const char* pszWord) const;
    // 1 when the token is "}", which closes the innermost open block.
    int IsBlockEnd();
    // "CShaderHandler::Load - WARNING: <what> in <file>" to the log.
    void Warn(const char* pszWhat) const;
    float TokenNumber() const;

    void ReadShader(CShader* pShader);
    void ReadPass(CShaderPass* pPass);
    void ReadStage(CShaderStage* pStage);
    // One wave value: a number, or a function word and four numbers.
    int ReadWave(CWaveValue* pWave);
    int ReadWaves(CWaveValue* pWaves, int nCount);
    // Reads one word and maps it through a table; the field keeps its value
    // for a word outside the table.
    int ReadWord(const char* const* apWords, int nWords, unsigned int* pnValue);

    const char* m_pText;
    size_t m_nLength;
    size_t m_nPos = 0;
    std::string m_token;
    CGfxHandler* m_pTextures;
    std::string m_source;
    CLogFile* m_pLog = nullptr;
    int m_nOpenBlocks = 0;
    int m_bEndedInBlock = 0;
};

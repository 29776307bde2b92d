#pragma once
// Prints a recipe's label on its rendered texture: lettering in hand ink
// (each glyph a little turned and lifted, the ink pressed unevenly), drawn
// with FreeType from a TrueType font of a font folder, centred on the
// texture and shrunk until it fits inside a margin. A "|" in the label
// starts a new line. The texture's top row is the lettering's top.
#include <cstdint>
#include <string>
#include <vector>

#include "TextureRecipe.h"

class CTextureLabel {
public:
    // fontFolder: where the recipes' font file names are looked up.
    explicit CTextureLabel(std::string fontFolder);
    ~CTextureLabel();
    CTextureLabel(const CTextureLabel&) = delete;
    CTextureLabel& operator=(const CTextureLabel&) = delete;

    // Prints the recipe's label (nothing when it has none) over rgba, the
    // recipe's texture as rows top to bottom of red, green, blue, alpha
    // bytes. Answers 0 with "<recipe file>:<line>: message" in error when the
    // font cannot be read or the label cannot be laid out.
    int Print(const STextureRecipe& recipe, const std::string& recipeFile, std::vector<uint8_t>& rgba,
              std::string& error);

private:
    struct SLine {
        std::vector<uint32_t> aCodePoints;
        float fWidth = 0.0f; // texels
    };

    int LoadFont(const std::string& fileName);
    int SetSize(float fHeight, float fTextWidth);
    float MeasureLine(const std::vector<uint32_t>& aCodePoints) const;
    float CapHeight() const;
    void DrawLine(const STextureRecipe& recipe, const SLine& line, float fPenX, float fBaseline, int nFirstGlyph,
                  std::vector<uint8_t>& rgba) const;
    void BlendGlyph(const STextureRecipe& recipe, int nLeft, int nTop, float fDensity,
                    std::vector<uint8_t>& rgba) const;

    std::string m_fontFolder;
    void* m_pLibrary = nullptr; // FT_Library
    void* m_pFace = nullptr;    // FT_Face
    std::string m_loadedFont;   // file name of m_pFace
};

#pragma once
// The recipe language of texgen: one texture per line,
//
//   texture <file name> kind=<kind> size=<width>x<height> seed=<n> [key=value ...]
//
// Lines starting with "#" and empty lines are ignored. Sides are powers of
// two from 1 to 2048. Kinds and the keys they read (colours are RRGGBB or
// AARRGGBB in hexadecimal; numbers are "C"-locale decimals):
//
//   solid    color                          one colour with a faint grain
//   noise    color color2 scale octaves     fractal noise between two colours
//   wood     color color2 rings scale       growth rings distorted by noise, grain along u
//   metal    color color2 scale             brushed streaks along x
//   brick    color color2 rows columns      staggered bricks in mortar (color2)
//   paper    color color2 scale             fine grain and a few fibres
//   glow     color falloff                  round spot: alpha falls off from the centre
//   checker  color color2 cells             squares of two colours
//   stripes  color color2 cells             diagonal bands of two colours
//   grid     color color2 cells width       lines of color2 on color
//   gear     color color2 cells             a gear wheel of "cells" teeth (hub color2), transparent around
//   pointer  color color2 width             the mouse pointer: an arrow filled with color, outlined
//                                           in color2 (width as a fraction of the side), transparent around
//
// Besides these, the shaped kinds of the user interface (GuiTextureKinds.h):
// frame strips and corners, caption plate, buttons, edit rim, blue field and
// memo moulding, drawn over wood, metal or noise in the recipe's colours.
// Effect sprites for particles: transparent around, colour faded with alpha
// (premultiplied), so that they look right added or alpha blended:
//
//   softglow color falloff                  round glow with a white-hot core
//   spark    color cells width falloff      a star of "cells" thin rays (thinner for smaller width)
//   flame    color color2 scale falloff     a licking flame tongue, core color, rim color2
//   puff     color color2 scale octaves falloff  a billowy smoke puff lit from the upper left
//   fireball color color2 scale octaves falloff  a turbulent ball, hot color inside, color2 at the rim
//   shreds   color cells scale              "cells" ragged scraps of rubber
//   wisp     color scale                    a curved soft streak of air along u
//   dust     color color2 scale octaves falloff  a puff of color2 with chips of color
//
// Any texture can carry a printed label (CTextureLabel.h), written in hand
// ink over what its kind paints, centred and shrunk to fit its width:
//
//   label="<text>"   UTF-8 text, in double quotes when it holds blanks; a "|"
//                    starts a new line
//   font=<file>      a TrueType font of the font folder (default DejaVuSans-Bold.ttf)
//   fontsize=<n>     the font's height in texels, 4..1024 (default a third of the height)
//   ink=<colour>     the lettering's colour (default 202020)
//   textwidth=<f>    the glyphs' width for their height, 0.25..4 (default 1): less
//                    than 1 undoes the stretching of a face wider than the texture
//
// Noise is value noise over a lattice that wraps, so every texture tiles.
// Each texture seeds the engine's random generator with its own seed, so the
// output is the same on every run.
#include <cstdint>
#include <string>
#include <vector>

struct STextureRecipe {
    std::string m_fileName;
    std::string m_kind;
    int m_nWidth = 0;
    int m_nHeight = 0;
    uint32_t m_nSeed = 1;
    uint32_t m_nColor = 0xFFFFFFFFu;  // ARGB
    uint32_t m_nColor2 = 0xFF000000u; // ARGB
    float m_fScale = 4.0f;            // noise features across the texture
    int m_nOctaves = 4;
    float m_fRings = 8.0f;
    int m_nRows = 8;
    int m_nColumns = 4;
    int m_nCells = 8;
    float m_fWidth = 0.06f;   // grid line width, fraction of a cell
    float m_fFalloff = 2.0f;  // glow exponent
    std::string m_label;      // UTF-8, empty for none
    std::string m_font = "DejaVuSans-Bold.ttf";
    float m_fFontSize = 0.0f; // texels; 0 for a third of the height
    uint32_t m_nInk = 0xFF202020u; // ARGB
    float m_fTextWidth = 1.0f;
    int m_nLine = 0;          // line of the recipe file, for messages
};

// Parses the recipe text; on failure answers 0 with "file:line: message" in error.
int ParseTextureRecipes(const std::string& text, const std::string& fileName, std::vector<STextureRecipe>& recipes,
                        std::string& error);

// Renders a recipe as rows top to bottom of red, green, blue, alpha bytes.
std::vector<uint8_t> RenderTextureRecipe(const STextureRecipe& recipe);

// A number in 0..1 fixed by a seed and two indices, the same on every run:
// what a texture places or varies per shape or per glyph.
float TextureHash01(uint32_t nSeed, int i, int k);

// An uncompressed 32-bit TGA (type 2, top-left origin, 8 alpha bits) of RGBA rows.
std::vector<uint8_t> EncodeTga32(int nWidth, int nHeight, const std::vector<uint8_t>& rgba);

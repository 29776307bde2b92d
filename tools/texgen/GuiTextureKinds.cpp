#include "GuiTextureKinds.h"

#include <algorithm>
#include <cmath>

#include "TextureRecipe.h"

namespace {

struct SColour {
    float r, g, b, a;
};

// Where a texel lies on a shape: its distance inward from the shape's outer
// edge (units; negative outside), the edge's outward direction and whether
// the grain there runs along v.
struct SShape {
    float d;
    float ox, oy;
    int bGrainAlongV;
};

// How a profile treats a distance: the surface's slope (rising inward when
// positive), a tone factor on the material, and the alpha; an alpha of 0 with
// a shadow above 0 draws black at that alpha instead.
struct SProfile {
    float fSlope;
    float fTone;
    float fAlpha;
    float fShadow;
};

// The material beneath a shape: a square texture of the recipe's own kind of
// grain, sampled straight or transposed.
class CMaterial {
public:
    CMaterial(const STextureRecipe& recipe, const char* pszKind)
    {
        STextureRecipe base = recipe;
        base.m_kind = pszKind;
        base.m_nWidth = base.m_nHeight = std::max(recipe.m_nWidth, recipe.m_nHeight);
        m_nSide = base.m_nWidth;
        m_aPixels = RenderTextureRecipe(base);
    }
    SColour At(int x, int y, int bTransposed) const
    {
        if (bTransposed) std::swap(x, y);
        x = ((x % m_nSide) + m_nSide) % m_nSide;
        y = ((y % m_nSide) + m_nSide) % m_nSide;
        const uint8_t* p = &m_aPixels[(static_cast<size_t>(y) * m_nSide + x) * 4];
        return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1.0f};
    }

private:
    int m_nSide = 1;
    std::vector<uint8_t> m_aPixels;
};

// --- Shapes (unit coordinates, y down) ---------------------------------------------

SShape Edge(float d, float ox, float oy, int bAlongV)
{
    return {d, ox, oy, bAlongV};
}

// The corner of a shape whose outer corner lies at (0, 0) and reaches right
// and down without end, rounded with radius r.
SShape RoundedCorner(float x, float y, float r)
{
    if (x < r && y < r) {
        const float dx = r - x, dy = r - y;
        const float fDist = std::max(1e-4f, std::sqrt(dx * dx + dy * dy));
        return {r - fDist, -dx / fDist, -dy / fDist, x < y};
    }
    return x < y ? Edge(x, -1, 0, 1) : Edge(y, 0, -1, 0);
}

// A corner mirrored into place: bFlipX / bFlipY mirror the coordinates about
// the unit square of side fSide.
SShape MirroredCorner(float x, float y, float fSide, int bFlipX, int bFlipY, float r)
{
    SShape s = RoundedCorner(bFlipX ? fSide - x : x, bFlipY ? fSide - y : y, r);
    if (bFlipX) s.ox = -s.ox;
    if (bFlipY) s.oy = -s.oy;
    return s;
}

// A rectangle [x0, x1] x [y0, y1] with corners rounded by r.
SShape RoundedRect(float x, float y, float x0, float y0, float x1, float y1, float r)
{
    const float cx = std::clamp(x, x0 + r, x1 - r), cy = std::clamp(y, y0 + r, y1 - r);
    if (x != cx && y != cy) {
        const float dx = x - cx, dy = y - cy;
        const float fDist = std::max(1e-4f, std::sqrt(dx * dx + dy * dy));
        return {r - fDist, dx / fDist, dy / fDist, 0};
    }
    const float dl = x - x0, dr = x1 - x, dt = y - y0, db = y1 - y;
    const float d = std::min(std::min(dl, dr), std::min(dt, db));
    if (d == dt) return Edge(d, 0, -1, 0);
    if (d == db) return Edge(d, 0, 1, 0);
    return d == dl ? Edge(d, -1, 0, 0) : Edge(d, 1, 0, 0);
}

// A band between y0 and y1 without ends.
SShape Band(float y, float y0, float y1)
{
    return y - y0 < y1 - y ? Edge(y - y0, 0, -1, 0) : Edge(y1 - y, 0, 1, 0);
}

// --- Profiles ----------------------------------------------------------------------

// The antialiased outer edge: a texel is half a unit wide at two texels per unit.
float EdgeAlpha(float d) { return std::clamp(d * 2.0f + 0.5f, 0.0f, 1.0f); }

SProfile Outside(float d, float fShadowDepth, float fShadow)
{
    const float f = std::clamp(1.0f + d / fShadowDepth, 0.0f, 1.0f);
    return {0, 1, 0, fShadow * f * f};
}

constexpr float kFrameDepth = 20;
constexpr float kFrameShadow = 4;

// The dialog frame: a raised walnut moulding 20 units deep with a groove on
// its inner side, casting a soft shadow on the board.
SProfile FrameProfile(float d)
{
    if (d < 0) return {0, 1, 0, 0};
    if (d < 1.2f) return {1.4f, 0.55f, EdgeAlpha(d), 0};
    if (d < 5) return {0.7f, 1.05f, 1, 0};
    if (d < 14) return {0, 1.0f, 1, 0};
    if (d < 17) return {-0.8f, 0.95f, 1, 0};
    if (d < 18) return {0, 0.6f, 1, 0};
    if (d < 20) return {0.6f, 0.85f, EdgeAlpha(20 - d), 0};
    return Outside(kFrameDepth - d, kFrameShadow, 0.5f);
}

// The brass caption plate: a bevelled edge round a flat face.
SProfile PlateProfile(float d)
{
    if (d < 0) return Outside(d, 2.5f, 0.35f);
    if (d < 0.8f) return {1.2f, 0.55f, EdgeAlpha(d), 0};
    if (d < 2.6f) return {0.8f, 1.1f, 1, 0};
    return {0, 1.0f, 1, 0};
}

// A brass pill: a bright rim round a darker antique face, domed (sunken when pressed).
SProfile ButtonProfile(float d, int bPressed)
{
    if (d < 0) return Outside(d, 2.0f, 0.35f);
    if (d < 0.8f) return {1.4f, 0.5f, EdgeAlpha(d), 0};
    if (d < 3.4f) return {0.8f, 1.12f, 1, 0};
    if (d < 4.4f) return {-1.1f, 0.8f, 1, 0};
    const float fDome = bPressed ? -0.12f : 0.12f;
    return {fDome, bPressed ? 0.42f : 0.56f, 1, 0};
}

// The edit field's wooden rim, 3.6 units deep, falling into the dark field.
SProfile RimProfile(float d)
{
    if (d < 0) return {0, 1, 0, 0};
    if (d < 0.7f) return {1.4f, 0.55f, EdgeAlpha(d), 0};
    if (d < 1.8f) return {0.9f, 1.1f, 1, 0};
    if (d < 2.6f) return {0, 1.0f, 1, 0};
    if (d < 3.6f) return {-1.2f, 0.8f, 1, 0};
    return Outside(3.6f - d, 2.5f, 0.35f);
}

// The memo box's moulding: thick rails above and below (16), thin sides (5).
SProfile MouldingProfile(float d, float fDepth)
{
    if (d < 0) return {0, 1, 0, 0};
    if (d < 0.7f) return {1.4f, 0.55f, EdgeAlpha(d), 0};
    if (d < std::min(2.5f, fDepth * 0.35f)) return {0.8f, 1.05f, 1, 0};
    if (d < fDepth - 2.5f) return {0, 1.0f, 1, 0};
    if (d < fDepth - 0.8f) return {-0.8f, 0.9f, 1, 0};
    if (d < fDepth) return {0, 0.55f, 1, 0};
    return {0, 1, 0, 0};
}

// The blue control field, 19.5 units high: a light top edge, a dark bottom edge.
SProfile BlueProfile(float d)
{
    if (d < 0) return {0, 1, 0, 0};
    if (d < 1.2f) return {0.9f, 1.0f, 1, 0};
    return {0, 1.0f, 1, 0};
}

// Light from the upper left, above: the brightness of a surface of that slope
// facing that way, relative to a flat surface.
float Light(float fSlope, float ox, float oy)
{
    const float lx = -0.45f, ly = -0.55f, lz = 0.70f;
    const float fLength = std::sqrt(lx * lx + ly * ly + lz * lz);
    float nx = fSlope * ox, ny = fSlope * oy, nz = 1.0f;
    const float fNormal = std::sqrt(nx * nx + ny * ny + nz * nz);
    const float fDot = (nx * lx + ny * ly + nz * lz) / (fNormal * fLength);
    return std::clamp(fDot / (lz / fLength), 0.3f, 1.7f);
}

// --- Kinds -----------------------------------------------------------------------

enum EMaterial { MAT_WOOD, MAT_METAL, MAT_NOISE };

struct SKindLayout {
    const char* pszName;
    float fUnitsX, fUnitsY; // the picture's size in skin units
    EMaterial eMaterial;
};

const SKindLayout kLayouts[] = {
    {"gui_frame_top", 64, 32, MAT_WOOD},        {"gui_frame_bottom", 64, 32, MAT_WOOD},
    {"gui_frame_left", 32, 64, MAT_WOOD},       {"gui_frame_right", 32, 64, MAT_WOOD},
    {"gui_frame_corners", 64, 64, MAT_WOOD},    {"gui_frame_corners2", 64, 64, MAT_WOOD},
    {"gui_plate_ends", 32, 32, MAT_METAL},      {"gui_plate_middle", 32, 32, MAT_METAL},
    {"gui_button_ends", 32, 32, MAT_METAL},     {"gui_button_middle", 32, 32, MAT_METAL},
    {"gui_button_pressed_ends", 32, 32, MAT_METAL}, {"gui_button_pressed_middle", 32, 32, MAT_METAL},
    {"gui_rim_ends", 32, 32, MAT_WOOD},         {"gui_rim_middle", 32, 32, MAT_WOOD},
    {"gui_blue", 32, 32, MAT_NOISE},            {"gui_box_corners", 32, 32, MAT_WOOD},
    {"gui_box_h", 32, 32, MAT_WOOD},            {"gui_box_v", 32, 32, MAT_WOOD},
};

const SKindLayout* FindLayout(const std::string& kind)
{
    for (const SKindLayout& layout : kLayouts)
        if (kind == layout.pszName) return &layout;
    return nullptr;
}

constexpr float kFrameRadius = 10;
constexpr float kRimBottom = 25.5f;
constexpr float kBlueBottom = 19.5f;

// A corner image holds two corners at opposite ends, drawn overlapping: the
// top-left corner is read from its first 44 units, the bottom-right one from
// its last 40, and the other image's two likewise from 40 units each. A texel
// belongs to the corner whose moulding it lies on; its shadow may reach only
// where the other corner's piece does not read.
SShape FrameCorner(float x, float y, int bSecond)
{
    const SShape first = bSecond ? MirroredCorner(x, y, 64, 1, 0, kFrameRadius) : RoundedCorner(x, y, kFrameRadius);
    const SShape second = MirroredCorner(x, y, 64, !bSecond, 1, kFrameRadius);
    // The bottom-right corner casts no shadow (the light comes from the upper
    // left), and its shadow zone would reach into the top-left piece.
    if (second.d < kFrameDepth + (bSecond ? kFrameShadow : 0)) return second;
    if (first.d < kFrameDepth + kFrameShadow) return first;
    return bSecond ? second : Edge(kFrameDepth + kFrameShadow, 0, 1, 0);
}

// The shape and profile of a texel at unit position (x, y) of a kind.
SProfile ShapeAt(const std::string& k, float x, float y, SShape* pShape)
{
    SShape& s = *pShape;
    if (k == "gui_frame_top") s = Edge(y, 0, -1, 0);
    else if (k == "gui_frame_bottom") s = Edge(32 - y, 0, 1, 0);
    else if (k == "gui_frame_left") s = Edge(x, -1, 0, 1);
    else if (k == "gui_frame_right") s = Edge(32 - x, 1, 0, 1);
    else if (k == "gui_frame_corners") s = FrameCorner(x, y, 0);
    else if (k == "gui_frame_corners2") s = FrameCorner(x, y, 1);
    if (k.compare(0, 9, "gui_frame") == 0) return FrameProfile(s.d);
    if (k == "gui_plate_ends") s = RoundedRect(x, y, 0, 3, 32, 29, 4);
    if (k == "gui_plate_middle") s = Band(y, 3, 29);
    if (k.compare(0, 9, "gui_plate") == 0) return PlateProfile(s.d);
    if (k == "gui_button_ends" || k == "gui_button_pressed_ends") s = RoundedRect(x, y, 1, 1, 31, 31, 15);
    if (k == "gui_button_middle" || k == "gui_button_pressed_middle") s = Band(y, 1, 31);
    if (k.compare(0, 10, "gui_button") == 0) return ButtonProfile(s.d, k.find("pressed") != std::string::npos);
    if (k == "gui_rim_ends") s = RoundedRect(x, y, 0, 0, 32, kRimBottom, 5);
    if (k == "gui_rim_middle") s = Band(y, 0, kRimBottom);
    if (k.compare(0, 7, "gui_rim") == 0) return RimProfile(s.d);
    if (k == "gui_blue") {
        s = y < kBlueBottom ? Band(y, 0, kBlueBottom) : Edge(-1, 0, 1, 0);
        return BlueProfile(s.d);
    }
    if (k == "gui_box_h") {
        s = y < 16 ? Edge(y, 0, -1, 0) : Edge(32 - y, 0, 1, 0);
        return MouldingProfile(s.d, 16);
    }
    if (k == "gui_box_v") {
        s = x < 16 ? Edge(x, -1, 0, 1) : Edge(32 - x, 1, 0, 1);
        return MouldingProfile(s.d, 5);
    }
    // gui_box_corners: four corners of the moulding, one per quadrant.
    s = MirroredCorner(x, y, 32, x >= 16, y >= 16, 5);
    return MouldingProfile(s.d, 16);
}

SColour Texel(const STextureRecipe& r, const CMaterial& material, int nX, int nY, float x, float y)
{
    SShape shape = {0, 0, -1, 0};
    const SProfile profile = ShapeAt(r.m_kind, x, y, &shape);
    if (profile.fAlpha <= 0.0f) {
        // Lit from the upper left, a raised edge shades what lies below and
        // right of it only.
        const float fFacing = std::clamp(-(shape.ox * 0.45f + shape.oy * 0.55f) * 1.6f, 0.0f, 1.0f);
        return {0, 0, 0, profile.fShadow * fFacing};
    }
    SColour c = material.At(nX, nY, shape.bGrainAlongV);
    if (r.m_kind == "gui_blue") {
        // Lighter at the top, deeper at the bottom, as enamel catches the light.
        const float t = std::clamp(y / kBlueBottom, 0.0f, 1.0f);
        const float fShade = 1.18f - 0.38f * t;
        c = {c.r * fShade, c.g * fShade, c.b * fShade, 1};
    }
    const float f = profile.fTone * Light(profile.fSlope, shape.ox, shape.oy);
    return {std::min(1.0f, c.r * f), std::min(1.0f, c.g * f), std::min(1.0f, c.b * f), profile.fAlpha};
}

uint8_t ToByte(float f) { return static_cast<uint8_t>(std::lround(std::clamp(f, 0.0f, 1.0f) * 255.0f)); }

} // namespace

int IsGuiTextureKind(const std::string& kind)
{
    return FindLayout(kind) != nullptr;
}

std::vector<uint8_t> RenderGuiTexture(const STextureRecipe& recipe)
{
    const SKindLayout* pLayout = FindLayout(recipe.m_kind);
    const char* pszMaterial = "wood";
    if (pLayout && pLayout->eMaterial == MAT_METAL) pszMaterial = "metal";
    if (pLayout && pLayout->eMaterial == MAT_NOISE) pszMaterial = "noise";
    const CMaterial material(recipe, pszMaterial);
    const float fUnitsX = pLayout ? pLayout->fUnitsX : 32, fUnitsY = pLayout ? pLayout->fUnitsY : 32;
    std::vector<uint8_t> rgba(static_cast<size_t>(recipe.m_nWidth) * static_cast<size_t>(recipe.m_nHeight) * 4);
    size_t i = 0;
    for (int nY = 0; nY < recipe.m_nHeight; ++nY) {
        for (int nX = 0; nX < recipe.m_nWidth; ++nX) {
            const float x = (static_cast<float>(nX) + 0.5f) * fUnitsX / static_cast<float>(recipe.m_nWidth);
            const float y = (static_cast<float>(nY) + 0.5f) * fUnitsY / static_cast<float>(recipe.m_nHeight);
            const SColour c = Texel(recipe, material, nX, nY, x, y);
            rgba[i++] = ToByte(c.r);
            rgba[i++] = ToByte(c.g);
            rgba[i++] = ToByte(c.b);
            rgba[i++] = ToByte(c.a);
        }
    }
    return rgba;
}

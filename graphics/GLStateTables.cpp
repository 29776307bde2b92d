/*
 * Maps engine render-state integers to OpenGL enumerations, mostly by indexing fixed arrays
 * through Pick and, for the irregular mappings, by switches. The functions keep no state and do
 * not depend on one another. An index outside a table answers the caller's fallback or a fixed
 * default.
 */
#include "graphics/GLStateTables.h"

namespace gltables {

// N is deduced from the array, so the bound check always follows the table's length; negative
// values also take the fallback, e.g. a 3-entry table asked for 3 or -1 answers nFallback.
template <int N> static GLenum Pick(const GLenum (&aTable)[N], int nValue, GLenum nFallback)
{
    return (nValue >= 0 && nValue < N) ? aTable[nValue] : nFallback;
}

GLenum BlendFactor(int nValue, GLenum nFallback)
{
    // Entries 11 and 12 repeat entries 4 and 5, so 12 answers GL_ONE_MINUS_SRC_ALPHA; 15 or more
    // answers nFallback.
    static const GLenum aTable[] = {GL_ZERO,
                                    GL_ONE,
                                    GL_SRC_COLOR,
                                    GL_ONE_MINUS_SRC_COLOR,
                                    GL_SRC_ALPHA,
                                    GL_ONE_MINUS_SRC_ALPHA,
                                    GL_DST_ALPHA,
                                    GL_ONE_MINUS_DST_ALPHA,
                                    GL_DST_COLOR,
                                    GL_ONE_MINUS_DST_COLOR,
                                    GL_SRC_ALPHA_SATURATE,
                                    GL_SRC_ALPHA,
                                    GL_ONE_MINUS_SRC_ALPHA,
                                    GL_CONSTANT_COLOR,
                                    GL_ONE_MINUS_CONSTANT_COLOR};
    return Pick(aTable, nValue, nFallback);
}

GLenum CompareFunc(int nValue, GLenum nFallback)
{
    static const GLenum aTable[] = {GL_NEVER,   GL_LESS,     GL_EQUAL,  GL_LEQUAL,
                                    GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return Pick(aTable, nValue, nFallback);
}

GLenum StencilOp(int nValue, GLenum nFallback)
{
    static const GLenum aTable[] = {GL_KEEP, GL_ZERO,   GL_REPLACE,   GL_INCR,
                                    GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
    return Pick(aTable, nValue, nFallback);
}

GLenum Primitive(int nType)
{
    static const GLenum aTable[] = {GL_POINTS,    GL_LINES,          GL_LINE_STRIP,
                                    GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN};
    // An out-of-range type answers GL_POINTS, the same as type 0.
    return Pick(aTable, nType, GL_POINTS);
}

GLenum AddressMode(int nValue, int bMirrorClamp)
{
    switch (nValue) {
    case 1:
        return GL_MIRRORED_REPEAT;
    case 2:
        return GL_CLAMP_TO_EDGE;
    case 3:
        return GL_CLAMP_TO_BORDER;
    case 4:
        // The mirror-clamp enumeration is used only when bMirrorClamp says the context offers it;
        // any value other than 1 to 4, including negatives, wraps.
        return bMirrorClamp ? GL_MIRROR_CLAMP_TO_EDGE : GL_MIRRORED_REPEAT;
    default:
        return GL_REPEAT;
    }
}

GLenum MagFilter(int nValue) { return nValue <= 1 ? GL_NEAREST : GL_LINEAR; }

GLenum MinFilter(int nMinFilter, int nMipFilter)
{
    // Minification values 0 and 1 are nearest and 2 or more are linear, e.g. MinFilter(2, 1)
    // answers GL_LINEAR_MIPMAP_NEAREST.
    int bLinear = nMinFilter >= 2;
    if (nMipFilter <= 0) return bLinear ? GL_LINEAR : GL_NEAREST;
    if (nMipFilter == 1) return bLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    return bLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
}

GLenum FogMode(int nValue)
{
    switch (nValue) {
    case 1:
        return GL_EXP;
    case 2:
        return GL_EXP2;
    case 3:
        return GL_LINEAR;
    default:
        // Every value other than 1 to 3 answers 0, which is not a fog enumeration, so the caller
        // must test for it before passing it on.
        return 0;
    }
}

GLenum FillMode(int nValue)
{
    static const GLenum aTable[] = {GL_POINT, GL_LINE, GL_FILL};
    // Out-of-range fill modes fall back to solid.
    return Pick(aTable, nValue, GL_FILL);
}

// Every value except 0, including 2, answers smooth shading.
GLenum ShadeModel(int nValue) { return nValue == 0 ? GL_FLAT : GL_SMOOTH; }

// The value itself is the kind; only its range is checked.
int LightKind(int nValue) { return (nValue >= 0 && nValue <= 2) ? nValue : -1; }

} // namespace gltables

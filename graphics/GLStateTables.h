#pragma once
// Fixed tables from the engine's render vocabulary (blend factors, compare
// functions, stencil operations, primitive types, addressing and filters) to
// OpenGL enumerations. Values outside a table answer the given fallback so
// that a bad script value never reaches OpenGL as garbage.
#include <GL/gl.h>
#include <GL/glext.h>

namespace gltables {

// Blend factors 0 zero .. 14 inverse blend factor. 11 and 12 (both source
// alpha, both inverse source alpha) answer their source-side factor; the
// device sets the destination side to match.
GLenum BlendFactor(int nValue, GLenum nFallback);
// Compare functions 0 never .. 7 always.
GLenum CompareFunc(int nValue, GLenum nFallback);
// Stencil operations 0 keep .. 7 decrement (3 and 4 saturate, 6 and 7 wrap).
GLenum StencilOp(int nValue, GLenum nFallback);
// Primitive types 0 point list .. 5 triangle fan; 0 answers GL_POINTS, so
// validity is told by CRenderDevice::GetPrimitiveVertexCount.
GLenum Primitive(int nType);
// Addressing 0 wrap, 1 mirror, 2 clamp, 3 border, 4 mirror once (clamp to
// edge mirrored where the extension exists, else mirrored repeat).
GLenum AddressMode(int nValue, int bMirrorClamp);
// Magnification filter: 0 and 1 nearest, others linear.
GLenum MagFilter(int nValue);
// Minification filter combined with the mip filter (0 none, 1 point, others linear).
GLenum MinFilter(int nMinFilter, int nMipFilter);
// Fog table mode 1 exp, 2 exp2, 3 linear; 0 for mode 0 (no table fog).
GLenum FogMode(int nValue);
// Fill mode 0 point, 1 wireframe, 2 solid.
GLenum FillMode(int nValue);
// Shade mode 0 flat, 1 Gouraud, 2 Phong (drawn as Gouraud).
GLenum ShadeModel(int nValue);
// Light type 0 point, 1 spot, 2 directional; -1 for another value.
int LightKind(int nValue);

} // namespace gltables

#pragma once
// Texture-stage operations of the engine (colour and alpha operation with up
// to three arguments per stage) expressed as OpenGL texture-environment
// combiners. GL_COMBINE covers most operations; the multiply-add family needs
// the combine3 extension (or, failing it, combine4), checked at run time.
// Operations without an equivalent are approximated and marked inexact.
#include <cstdint>

#include <GL/gl.h>
#include <GL/glext.h>

// One channel's combiner: func(source 0, 1, 2) x scale. nFunc may be
// GL_MODULATE_ADD_ATI (s0 x s2 + s1) only when combine3 was allowed.
struct SGLCombine {
    GLenum nFunc = GL_REPLACE;
    GLenum aSource[3] = {GL_PREVIOUS, GL_PREVIOUS, GL_PREVIOUS};
    GLenum aOperand[3] = {GL_SRC_COLOR, GL_SRC_COLOR, GL_SRC_COLOR};
    float fScale = 1.0f;
    int bExact = 1;
};

// The engine states of one stage that the combiner reads.
struct SGLStageOps {
    uint32_t nColorOp = 0;
    uint32_t aColorArg[3] = {1, 2, 1}; // argument 0, 1, 2
    uint32_t nAlphaOp = 0;
    uint32_t aAlphaArg[3] = {1, 2, 1};
};

// What the context offers beyond OpenGL 2.1.
struct SGLCombinerCaps {
    int bCombine3 = 0; // GL_ATI_texture_env_combine3
    int bCombine4 = 0; // GL_NV_texture_env_combine4
};

namespace glcombine {

// The combiner of one channel (bAlpha) for an engine texture operation and its
// arguments 0, 1, 2 (engine argument codes with complement and
// alpha-replicate modifiers).
SGLCombine Describe(uint32_t nOp, const uint32_t aArgs[3], int bAlpha, const SGLCombinerCaps& caps);

// Sets the texture environment of the active texture unit for a stage whose
// colour operation is not disable.
void Apply(const SGLStageOps& ops, const SGLCombinerCaps& caps);

} // namespace glcombine

/*
 * Translates one texture stage's colour and alpha operations into texture-environment combiner
 * settings. Describe maps each argument through MapArgument into a source plus colour or alpha and
 * complement flags. It then picks a combiner function for the operation and builds an SGLCombine
 * with Make, lowering bExact when it approximates. Apply describes both channels and writes them
 * either as GL_COMBINE with three inputs each or, when multiply-add is needed and only combine4
 * exists, in the four-input form made by ToCombine4. glTexEnv acts on the active texture unit, so
 * the caller selects the unit first.
 */
#include "graphics/GLTextureCombiner.h"

#include "graphics/CRenderDevice.h"

namespace glcombine {

namespace {

// One combiner input before it becomes source and operand.
struct SInput {
    GLenum nSource;
    int bComplement;
    int bAlpha;
};

// Both modifiers are read before the selector. In the alpha channel every input reads alpha, so
// TA_ALPHAREPLICATE matters only for colour. *pbExact is only ever lowered, never raised.
SInput MapArgument(uint32_t nArg, int bAlphaChannel, int* pbExact)
{
    SInput in = {GL_PREVIOUS, (nArg & TA_COMPLEMENT) ? 1 : 0,
                 (bAlphaChannel || (nArg & TA_ALPHAREPLICATE)) ? 1 : 0};
    switch (nArg & TA_SELECTMASK) {
    case TA_DIFFUSE:
        in.nSource = GL_PRIMARY_COLOR;
        break;
    case TA_CURRENT:
        in.nSource = GL_PREVIOUS;
        break;
    case TA_TEXTURE:
        in.nSource = GL_TEXTURE;
        break;
    case TA_TFACTOR:
    case TA_CONSTANT:
        in.nSource = GL_CONSTANT;
        break;
    case TA_SPECULAR: // no separate specular input: the primary colour stands in
        in.nSource = GL_PRIMARY_COLOR;
        *pbExact = 0;
        break;
    default: // the temporary register has no equivalent
        in.nSource = GL_PREVIOUS;
        *pbExact = 0;
        break;
    }
    return in;
}

// The two flags choose among four operands, e.g. a complemented alpha input gives
// GL_ONE_MINUS_SRC_ALPHA.
GLenum Operand(const SInput& in)
{
    if (in.bAlpha) return in.bComplement ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA;
    return in.bComplement ? GL_ONE_MINUS_SRC_COLOR : GL_SRC_COLOR;
}

SInput Alpha(SInput in)
{
    in.bAlpha = 1;
    return in;
}

// The flag is flipped rather than set, so complementing an argument that already carries
// TA_COMPLEMENT reads its plain value.
SInput Complement(SInput in)
{
    in.bComplement = !in.bComplement;
    return in;
}

SGLCombine Make(GLenum nFunc, SInput a, SInput b, SInput c, float fScale, int bExact)
{
    SGLCombine combine;
    combine.nFunc = nFunc;
    // All three inputs are always written. Operations with fewer inputs pass a repeated argument,
    // which that combiner function does not read.
    const SInput aIn[3] = {a, b, c};
    for (int i = 0; i < 3; ++i) {
        combine.aSource[i] = aIn[i].nSource;
        combine.aOperand[i] = Operand(aIn[i]);
    }
    combine.fScale = fScale;
    combine.bExact = bExact;
    return combine;
}

} // namespace

SGLCombine Describe(uint32_t nOp, const uint32_t aArgs[3], int bAlpha, const SGLCombinerCaps& caps)
{
    // bExact starts at 1 and can be lowered by any of the three argument mappings, including an
    // argument the operation never uses.
    int bExact = 1;
    SInput a0 = MapArgument(aArgs[0], bAlpha, &bExact);
    SInput a1 = MapArgument(aArgs[1], bAlpha, &bExact);
    SInput a2 = MapArgument(aArgs[2], bAlpha, &bExact);
    const SInput current = {GL_PREVIOUS, 0, bAlpha};
    const SInput diffuseAlpha = {GL_PRIMARY_COLOR, 0, 1};
    const SInput textureAlpha = {GL_TEXTURE, 0, 1};
    const SInput factorAlpha = {GL_CONSTANT, 0, 1};
    const SInput currentAlpha = {GL_PREVIOUS, 0, 1};
    // Multiply-add is allowed with either extension; Apply later decides which one is written.
    const int bMad = caps.bCombine3 || caps.bCombine4;
    // GL_MODULATE_ADD_ATI computes s0 x s2 + s1, so the Make calls below order their inputs for
    // that; e.g. MULTIPLYADD (a0 + a1 a2) passes a1, a0, a2.
    const GLenum nMad = GL_MODULATE_ADD_ATI;
    switch (nOp) {
    case TOP_SELECTARG1:
        return Make(GL_REPLACE, a1, a1, a1, 1.0f, bExact);
    case TOP_SELECTARG2:
        return Make(GL_REPLACE, a2, a2, a2, 1.0f, bExact);
    case TOP_MODULATE:
        return Make(GL_MODULATE, a1, a2, a2, 1.0f, bExact);
    case TOP_MODULATE2X:
        return Make(GL_MODULATE, a1, a2, a2, 2.0f, bExact);
    case TOP_MODULATE4X:
        return Make(GL_MODULATE, a1, a2, a2, 4.0f, bExact);
    case TOP_ADD:
        return Make(GL_ADD, a1, a2, a2, 1.0f, bExact);
    case TOP_ADDSIGNED:
        return Make(GL_ADD_SIGNED, a1, a2, a2, 1.0f, bExact);
    case TOP_ADDSIGNED2X:
        return Make(GL_ADD_SIGNED, a1, a2, a2, 2.0f, bExact);
    case TOP_SUBTRACT:
        return Make(GL_SUBTRACT, a1, a2, a2, 1.0f, bExact);
    case TOP_ADDSMOOTH: // a1 + a2 (1 - a1)
        // With s0 = a2, s1 = a1 and s2 = 1 - a1 this gives a2 (1 - a1) + a1. Without either
        // extension a plain add stands in and is marked inexact.
        if (bMad) return Make(nMad, a2, a1, Complement(a1), 1.0f, bExact);
        return Make(GL_ADD, a1, a2, a2, 1.0f, 0);
    case TOP_BLENDDIFFUSEALPHA:
        return Make(GL_INTERPOLATE, a1, a2, diffuseAlpha, 1.0f, bExact);
    case TOP_BLENDTEXTUREALPHA:
        return Make(GL_INTERPOLATE, a1, a2, textureAlpha, 1.0f, bExact);
    case TOP_BLENDFACTORALPHA:
        return Make(GL_INTERPOLATE, a1, a2, factorAlpha, 1.0f, bExact);
    case TOP_BLENDTEXTUREALPHAPM: // a1 + a2 (1 - texture alpha)
        // Here s0 = a2, s1 = a1 and s2 = 1 - texture alpha. The interpolate fallback also scales
        // a1 by texture alpha, hence inexact.
        if (bMad) return Make(nMad, a2, a1, Complement(textureAlpha), 1.0f, bExact);
        return Make(GL_INTERPOLATE, a1, a2, textureAlpha, 1.0f, 0);
    case TOP_BLENDCURRENTALPHA:
        return Make(GL_INTERPOLATE, a1, a2, currentAlpha, 1.0f, bExact);
    case TOP_MODULATEALPHA_ADDCOLOR: // a1 + a1.alpha a2
        // Only the colour channel gets the multiply-add form; the alpha channel and contexts
        // without the extensions take the inexact fallback. Here s0 = a1.alpha, s1 = a1 and s2 =
        // a2 give a1.alpha x a2 + a1.
        if (bMad && !bAlpha) return Make(nMad, Alpha(a1), a1, a2, 1.0f, bExact);
        return Make(GL_ADD, a1, a2, a2, 1.0f, 0);
    case TOP_MODULATECOLOR_ADDALPHA: // a1 a2 + a1.alpha
        // s0 = a1, s1 = a1.alpha, s2 = a2 give a1 x a2 + a1.alpha.
        if (bMad && !bAlpha) return Make(nMad, a1, Alpha(a1), a2, 1.0f, bExact);
        return Make(GL_MODULATE, a1, a2, a2, 1.0f, 0);
    case TOP_MODULATEINVALPHA_ADDCOLOR: // a1 + (1 - a1.alpha) a2
        // Complement(Alpha(a1)) gives s0 = 1 - a1.alpha, so the result is (1 - a1.alpha) a2 + a1.
        if (bMad && !bAlpha) return Make(nMad, Complement(Alpha(a1)), a1, a2, 1.0f, bExact);
        return Make(GL_ADD, a1, a2, a2, 1.0f, 0);
    case TOP_MODULATEINVCOLOR_ADDALPHA: // (1 - a1) a2 + a1.alpha
        // s0 = 1 - a1, s1 = a1.alpha, s2 = a2 give (1 - a1) a2 + a1.alpha.
        if (bMad && !bAlpha) return Make(nMad, Complement(a1), Alpha(a1), a2, 1.0f, bExact);
        return Make(GL_MODULATE, a1, a2, a2, 1.0f, 0);
    case TOP_DOTPRODUCT3:
        // GL_DOT3_RGBA is a colour-combine function that also writes the result into alpha, so the
        // alpha channel only passes the current value on.
        if (!bAlpha) return Make(GL_DOT3_RGBA, a1, a2, a2, 1.0f, bExact);
        return Make(GL_REPLACE, current, current, current, 1.0f, bExact);
    case TOP_MULTIPLYADD: // a0 + a1 a2
        if (bMad) return Make(nMad, a1, a0, a2, 1.0f, bExact);
        return Make(GL_MODULATE, a1, a2, a2, 1.0f, 0);
    case TOP_LERP:
        // GL_INTERPOLATE computes s0 s2 + s1 (1 - s2), so a0 in the third input weights a1 against
        // a2.
        return Make(GL_INTERPOLATE, a1, a2, a0, 1.0f, bExact);
    case TOP_PREMODULATE:
        // Premodulate has no combiner form, so plain modulate stands in and is marked inexact.
        return Make(GL_MODULATE, a1, a2, a2, 1.0f, 0);
    case TOP_DISABLE: // the alpha channel of an enabled stage passes the current value on
        // Passing the current value on is the wanted result only for the alpha channel, so bExact
        // is 1 there and 0 for colour.
        return Make(GL_REPLACE, current, current, current, 1.0f, bAlpha);
    default: // bump mapping and unknown operations pass the current value on
        return Make(GL_REPLACE, current, current, current, 1.0f, 0);
    }
}

namespace {

// Texture-environment names per channel (0 colour, 1 alpha) and input.
const GLenum kSourceName[2][4] = {
    {GL_SOURCE0_RGB, GL_SOURCE1_RGB, GL_SOURCE2_RGB, GL_SOURCE3_RGB_NV},
    {GL_SOURCE0_ALPHA, GL_SOURCE1_ALPHA, GL_SOURCE2_ALPHA, GL_SOURCE3_ALPHA_NV}};
const GLenum kOperandName[2][4] = {
    {GL_OPERAND0_RGB, GL_OPERAND1_RGB, GL_OPERAND2_RGB, GL_OPERAND3_RGB_NV},
    {GL_OPERAND0_ALPHA, GL_OPERAND1_ALPHA, GL_OPERAND2_ALPHA, GL_OPERAND3_ALPHA_NV}};

// Sets one channel's combiner function, its first nInputs sources and
// operands, and its scale.
void SetChannel(GLenum nFunc, const GLenum* pSources, const GLenum* pOperands, int nInputs, float fScale,
                int bAlpha)
{
    // c selects the row of kSourceName and kOperandName.
    const int c = bAlpha ? 1 : 0;
    glTexEnvi(GL_TEXTURE_ENV, bAlpha ? GL_COMBINE_ALPHA : GL_COMBINE_RGB, static_cast<GLint>(nFunc));
    for (int i = 0; i < nInputs; ++i) {
        // nInputs is 3 for GL_COMBINE or 4 for combine4; the fourth input names exist only with
        // combine4.
        glTexEnvi(GL_TEXTURE_ENV, kSourceName[c][i], static_cast<GLint>(pSources[i]));
        glTexEnvi(GL_TEXTURE_ENV, kOperandName[c][i], static_cast<GLint>(pOperands[i]));
    }
    // The scale is written on every call, so a scale left on the unit from earlier settings does
    // not carry over.
    glTexEnvf(GL_TEXTURE_ENV, bAlpha ? GL_ALPHA_SCALE : GL_RGB_SCALE, fScale);
}

void ApplyCombine(const SGLCombine& combine, int bAlpha)
{
    SetChannel(combine.nFunc, combine.aSource, combine.aOperand, 3, combine.fScale, bAlpha);
}

// The four-input form of combine4: s0 s1 + s2 s3. A constant one is the
// complement of the zero source.
struct SCombine4 {
    GLenum nFunc = GL_ADD;
    GLenum aSource[4] = {GL_ZERO, GL_ZERO, GL_ZERO, GL_ZERO};
    GLenum aOperand[4] = {GL_SRC_COLOR, GL_SRC_COLOR, GL_SRC_COLOR, GL_SRC_COLOR};
    float fScale = 1.0f;
};

// combine4 computes s0 s1 + s2 s3 (minus 0.5 for GL_ADD_SIGNED). A zero source with the plain
// operand reads 0, and with the complemented operand reads 1.
SCombine4 ToCombine4(const SGLCombine& c, int bAlpha)
{
    SCombine4 f;
    const GLenum nOne = bAlpha ? GL_ONE_MINUS_SRC_ALPHA : GL_ONE_MINUS_SRC_COLOR;
    const GLenum nZero = bAlpha ? GL_SRC_ALPHA : GL_SRC_COLOR;
    auto set = [&](int i, GLenum nSource, GLenum nOperand) {
        f.aSource[i] = nSource;
        f.aOperand[i] = nOperand;
    };
    // All four slots start as zero, so unused products contribute nothing.
    for (int i = 0; i < 4; ++i) set(i, GL_ZERO, nZero);
    f.fScale = c.fScale;
    // Maps an operand to its one-minus twin; the default case covers GL_ONE_MINUS_SRC_ALPHA.
    auto complementOf = [](GLenum nOperand) {
        switch (nOperand) {
        case GL_SRC_COLOR:
            return static_cast<GLenum>(GL_ONE_MINUS_SRC_COLOR);
        case GL_ONE_MINUS_SRC_COLOR:
            return static_cast<GLenum>(GL_SRC_COLOR);
        case GL_SRC_ALPHA:
            return static_cast<GLenum>(GL_ONE_MINUS_SRC_ALPHA);
        default:
            return static_cast<GLenum>(GL_SRC_ALPHA);
        }
    };
    switch (c.nFunc) {
    // nFunc keeps its default GL_ADD: s0 s1 + 0 x 0.
    case GL_MODULATE:
        set(0, c.aSource[0], c.aOperand[0]);
        set(1, c.aSource[1], c.aOperand[1]);
        break;
    case GL_ADD:
    case GL_ADD_SIGNED:
        // The function is kept and each input is multiplied by one: s0 x 1 + s1 x 1.
        f.nFunc = c.nFunc;
        set(0, c.aSource[0], c.aOperand[0]);
        set(1, GL_ZERO, nOne);
        set(2, c.aSource[1], c.aOperand[1]);
        set(3, GL_ZERO, nOne);
        break;
    // Interpolate becomes s0 s2 + s1 (1 - s2).
    case GL_INTERPOLATE:
        set(0, c.aSource[0], c.aOperand[0]);
        set(1, c.aSource[2], c.aOperand[2]);
        set(2, c.aSource[1], c.aOperand[1]);
        set(3, c.aSource[2], complementOf(c.aOperand[2]));
        break;
    // Multiply-add s0 s2 + s1 becomes s0 s2 + s1 x 1.
    case GL_MODULATE_ADD_ATI:
        set(0, c.aSource[0], c.aOperand[0]);
        set(1, c.aSource[2], c.aOperand[2]);
        set(2, c.aSource[1], c.aOperand[1]);
        set(3, GL_ZERO, nOne);
        break;
    default: // replace, and what combine4 cannot express: the first input
        set(0, c.aSource[0], c.aOperand[0]);
        set(1, GL_ZERO, nOne);
        break;
    }
    return f;
}

void ApplyCombine4(const SCombine4& f, int bAlpha)
{
    SetChannel(f.nFunc, f.aSource, f.aOperand, 4, f.fScale, bAlpha);
}

} // namespace

void Apply(const SGLStageOps& ops, const SGLCombinerCaps& caps)
{
    SGLCombine color = Describe(ops.nColorOp, ops.aColorArg, 0, caps);
    SGLCombine alpha = Describe(ops.nAlphaOp, ops.aAlphaArg, 1, caps);
    int bNeedsMad = color.nFunc == GL_MODULATE_ADD_ATI || alpha.nFunc == GL_MODULATE_ADD_ATI;
    if (bNeedsMad && !caps.bCombine3) {
        // Only combine4 is left (Describe allows the multiply-add family only
        // with one of the two): both channels take its four-input form.
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE4_NV);
        ApplyCombine4(ToCombine4(color, 0), 0);
        ApplyCombine4(ToCombine4(alpha, 1), 1);
        return;
    }
    // With combine3, GL_MODULATE_ADD_ATI is a valid GL_COMBINE function, so this path serves both
    // the plain and the multiply-add cases.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    ApplyCombine(color, 0);
    ApplyCombine(alpha, 1);
}

} // namespace glcombine

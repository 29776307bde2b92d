// The OpenGL render device's CPU-side parts, without a display: mip chains and
// pixel conversion, vertex layouts, the state and combiner tables, the depth
// remap, and the device's behaviour without a context.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/CMatrix.h"
#include "core/CObject.h"
#include "graphics/CRenderDeviceGL.h"
#include "graphics/GLDisplayModes.h"
#include "graphics/GLMatrix.h"
#include "graphics/GLMipChain.h"
#include "graphics/GLStateTables.h"
#include "graphics/GLTextureCombiner.h"
#include "graphics/GLVertexLayout.h"
#include "platform/CViewportNull.h"

namespace {

// CountLevels turns a requested level count into the number of levels actually built, and
// ChainSize adds 4 bytes per texel over those levels. For 256 x 64 with 0 requested, halving gives
// 256x64, 128x32, 64x16, 32x8, 16x4, 8x2 and 4x1, which is 65536 + 16384 + 4096 + 1024 + 256 + 64
// + 16 = 87376 bytes over 7 levels.
TEST(RenderDeviceGLMips, LevelCountAndSize)
{
    // nLevels is the request, with 0 meaning as many levels as the halving gives; nMade and nSize
    // are the expected level count and byte total.
    struct SCase {
        int w, h, nLevels, nMade;
        int64_t nSize;
    };
    // A request above the chain length is clamped, so 1 x 1 asked for 5 gives 1. An explicit
    // request on 8 x 2 runs past 4 x 1 down to 1 x 1, unlike a request of 0. A zero width builds
    // nothing.
    const SCase aCases[] = {
        {256, 64, 0, 7, 87376}, // halving stops when the short side reaches 1
        {1, 1, 0, 1, 4},        // a single texel has one level
        {1, 1, 5, 1, 4},
        {64, 64, 1, 1, 16384},
        {8, 2, 0, 2, 64 + 16},
        {8, 2, 9, 4, 64 + 16 + 8 + 4}, // asked levels stop at 1 x 1 (8x2, 4x1, 2x1, 1x1)
        {0, 4, 0, 0, 0},
    };
    for (const SCase& c : aCases) {
        // The count made, not the one asked for, is passed to ChainSize, so a wrong clamp also
        // shows up in the size.
        int nMade = glmip::CountLevels(c.w, c.h, c.nLevels);
        EXPECT_EQ(nMade, c.nMade) << c.w << " x " << c.h << " levels " << c.nLevels;
        EXPECT_EQ(glmip::ChainSize(c.w, c.h, nMade), c.nSize) << c.w << " x " << c.h;
    }
}

// HalveRGBA sums each block per channel and shifts right, so the result rounds down. In the 2 x 2
// case green is 10 + 20 + 30 + 41 = 101, and 101 >> 2 = 25. Blue is 255 + 255 + 0 + 0 = 510, which
// gives 127.
TEST(RenderDeviceGLMips, BoxFilterAveragesBlocksAndThenRuns)
{
    // 2 x 2 -> 1 x 1: sum of four shifted right by 2, channel by channel.
    std::vector<uint8_t> square = {0, 10, 255, 255, 4, 20, 255, 0, 8, 30, 0, 255, 12, 41, 0, 0};
    std::vector<uint8_t> half;
    int w = 0, h = 0;
    // The halved pixels and the new width and height come back through the reference arguments.
    glmip::HalveRGBA(square, 2, 2, half, w, h);
    ASSERT_EQ(w, 1);
    ASSERT_EQ(h, 1);
    EXPECT_EQ(half, (std::vector<uint8_t>{6, 25, 127, 127}));

    // 4 x 1: the height is 1 already, so pairs along x are averaged.
    std::vector<uint8_t> row = {10, 0, 0, 0, 20, 0, 0, 0, 30, 0, 0, 255, 41, 0, 0, 255};
    // Here 30 + 41 = 71 and 71 >> 1 = 35, the same rounding down as with four texels.
    glmip::HalveRGBA(row, 4, 1, half, w, h);
    ASSERT_EQ(w, 2);
    ASSERT_EQ(h, 1);
    EXPECT_EQ(half, (std::vector<uint8_t>{15, 0, 0, 0, 35, 0, 0, 255}));

    // 1 x 2: along y only.
    std::vector<uint8_t> column = {100, 100, 100, 100, 200, 200, 200, 200};
    // 100 + 200 = 300, shifted right by 1, gives 150 on every channel.
    glmip::HalveRGBA(column, 1, 2, half, w, h);
    EXPECT_EQ(half, (std::vector<uint8_t>{150, 150, 150, 150}));
}

// ConvertToRGBA writes four bytes per texel. Channels the source lacks become 255 for alpha, and 0
// or the luminance for colour. Sixteen-bit sources are read low byte first, and a full 1-, 4-, 5-
// or 6-bit field expands to 255.
TEST(RenderDeviceGLMips, PixelCopiesBecomeRGBA)
{
    struct SCase {
        int nFormat;
        std::vector<uint8_t> source;
        std::vector<uint8_t> rgba;
    };
    const SCase aCases[] = {
        {FMT_R8G8B8, {1, 2, 3}, {1, 2, 3, 255}},
        {FMT_A8R8G8B8, {1, 2, 3, 4}, {1, 2, 3, 4}},
        {FMT_X8R8G8B8, {1, 2, 3, 4}, {1, 2, 3, 255}},
        {FMT_A8, {77}, {0, 0, 0, 77}},
        {FMT_L8, {77}, {77, 77, 77, 255}},
        {FMT_A8L8, {77, 9}, {77, 77, 77, 9}},
        {FMT_A1R5G5B5, {0x00, 0xFC}, {255, 0, 0, 255}}, // 0xFC00: alpha and full red
        {FMT_A1R5G5B5, {0x1F, 0x00}, {0, 0, 255, 0}},   // 0x001F: blue, transparent
        {FMT_R5G6B5, {0xE0, 0x07}, {0, 255, 0, 255}},   // 0x07E0: green
        {FMT_A4R4G4B4, {0x0F, 0xF0}, {0, 0, 255, 255}}, // 0xF00F: alpha and blue
    };
    for (const SCase& c : aCases) {
        std::vector<uint8_t> rgba;
        // Each case is a single 1 x 1 texel, so the output must be exactly four bytes.
        ASSERT_TRUE(glmip::ConvertToRGBA(c.source.data(), 1, 1, c.nFormat, rgba)) << "format " << c.nFormat;
        EXPECT_EQ(rgba, c.rgba) << "format " << c.nFormat;
    }
    std::vector<uint8_t> rgba;
    // The zeroed bytes only give the call something to read; both formats are refused with false.
    const uint8_t aAny[4] = {};
    EXPECT_FALSE(glmip::ConvertToRGBA(aAny, 1, 1, FMT_A2B10G10R10, rgba));
    EXPECT_FALSE(glmip::ConvertToRGBA(aAny, 1, 1, FMT_P8, rgba));
    // Zero is not treated as a power of two.
    EXPECT_TRUE(glmip::IsPowerOfTwo(64));
    EXPECT_FALSE(glmip::IsPowerOfTwo(48));
    EXPECT_FALSE(glmip::IsPowerOfTwo(0));
}

// DecodeVertexFormat gives byte offsets per component, with -1 for a component the format lacks.
// For VF_PNT1, a 12-byte position is followed by the normal at 12 and the first texture pair at
// 24, so the stride is 24 + 8 = 32.
TEST(RenderDeviceGLLayout, FormatsInUse)
{
    SGLVertexLayout pnt1 = DecodeVertexFormat(VF_PNT1);
    EXPECT_EQ(pnt1.nStride, 32);
    EXPECT_EQ(pnt1.nNormal, 12);
    EXPECT_EQ(pnt1.nDiffuse, -1);
    EXPECT_EQ(pnt1.aTexCoord[0], 24);
    SGLVertexLayout pct2 = DecodeVertexFormat(VF_PCT2);
    EXPECT_EQ(pct2.nDiffuse, 12);
    EXPECT_EQ(pct2.nTexCoordSets, 2);
    EXPECT_EQ(pct2.aTexCoord[0], 16);
    EXPECT_EQ(pct2.aTexCoord[1], 24);
    // A pre-transformed position takes 16 bytes. That pushes the diffuse colour to 16, the
    // specular colour to 20 and the texture pair to 24.
    SGLVertexLayout prc = DecodeVertexFormat(VF_PRC2T1);
    EXPECT_TRUE(prc.bPreTransformed);
    EXPECT_EQ(prc.nDiffuse, 16);
    EXPECT_EQ(prc.nSpecular, 20);
    EXPECT_EQ(prc.aTexCoord[0], 24);
    // The shadow vertex is a 12-byte position and a 4-byte colour: stride 16, with diffuse at 12.
    SGLVertexLayout shadow = DecodeVertexFormat(VF_SHADOW);
    EXPECT_EQ(shadow.nStride, 16);
    EXPECT_EQ(shadow.nDiffuse, 12);
    // The stride is the engine's vertex size for every flag combination.
    for (unsigned int nFormat = 0; nFormat < 0x1000; nFormat += 2)
        ASSERT_EQ(DecodeVertexFormat(nFormat).nStride, CRenderDevice::GetVertexSize(nFormat)) << nFormat;
}

// Each table takes an engine value and a second argument. For BlendFactor and CompareFunc, that
// second argument is what comes back for a value outside the table, such as 15 or -1.
TEST(RenderDeviceGLTables, EngineValuesToOpenGL)
{
    EXPECT_EQ(gltables::BlendFactor(BLEND_SRCALPHA, 0), static_cast<GLenum>(GL_SRC_ALPHA));
    EXPECT_EQ(gltables::BlendFactor(BLEND_INVSRCCOLOR, 0), static_cast<GLenum>(GL_ONE_MINUS_SRC_COLOR));
    EXPECT_EQ(gltables::BlendFactor(BLEND_INVBLENDFACTOR, 0),
              static_cast<GLenum>(GL_ONE_MINUS_CONSTANT_COLOR));
    EXPECT_EQ(gltables::BlendFactor(15, GL_ONE), static_cast<GLenum>(GL_ONE));
    EXPECT_EQ(gltables::CompareFunc(CMP_LESSEQUAL, 0), static_cast<GLenum>(GL_LEQUAL));
    EXPECT_EQ(gltables::CompareFunc(CMP_NOTEQUAL, 0), static_cast<GLenum>(GL_NOTEQUAL));
    EXPECT_EQ(gltables::CompareFunc(-1, GL_ALWAYS), static_cast<GLenum>(GL_ALWAYS));
    // The saturating increment maps to GL_INCR, which clamps, while the plain engine increment and
    // decrement map to the wrapping forms.
    EXPECT_EQ(gltables::StencilOp(STENCILOP_INCRSAT, 0), static_cast<GLenum>(GL_INCR));
    EXPECT_EQ(gltables::StencilOp(STENCILOP_INCR, 0), static_cast<GLenum>(GL_INCR_WRAP));
    EXPECT_EQ(gltables::StencilOp(STENCILOP_DECR, 0), static_cast<GLenum>(GL_DECR_WRAP));
    EXPECT_EQ(gltables::AddressMode(ADDRESS_CLAMP, 0), static_cast<GLenum>(GL_CLAMP_TO_EDGE));
    // For AddressMode the second argument instead chooses the mirror-once result: 0 gives
    // GL_MIRRORED_REPEAT and 1 gives GL_MIRROR_CLAMP_TO_EDGE.
    EXPECT_EQ(gltables::AddressMode(ADDRESS_MIRRORONCE, 0), static_cast<GLenum>(GL_MIRRORED_REPEAT));
    EXPECT_EQ(gltables::AddressMode(ADDRESS_MIRRORONCE, 1), static_cast<GLenum>(GL_MIRROR_CLAMP_TO_EDGE));
    // MinFilter combines the minification filter with the mip filter. FILTER_NONE for mips gives a
    // filter without mipmaps, and an anisotropic minification filter comes out as linear.
    EXPECT_EQ(gltables::MinFilter(FILTER_LINEAR, FILTER_LINEAR),
              static_cast<GLenum>(GL_LINEAR_MIPMAP_LINEAR));
    EXPECT_EQ(gltables::MinFilter(FILTER_POINT, FILTER_NONE), static_cast<GLenum>(GL_NEAREST));
    EXPECT_EQ(gltables::MinFilter(FILTER_ANISOTROPIC, FILTER_POINT),
              static_cast<GLenum>(GL_LINEAR_MIPMAP_NEAREST));
    // No fog maps to 0 rather than to an OpenGL fog mode.
    EXPECT_EQ(gltables::FogMode(FOG_NONE), 0u);
}

// Describe turns a stage operation, its three arguments, a channel and the combiner caps into a
// combiner function, sources, operands, a scale and an exactness flag.
TEST(RenderDeviceGLTables, StageOperationsBecomeCombiners)
{
    // none keeps its default caps; combine3 differs only in bCombine3.
    SGLCombinerCaps none, combine3;
    combine3.bCombine3 = 1;
    // Arguments are indexed 0 to 2. Two-input operations put argument 1 in source 0 and argument 2
    // in source 1, as the modulate checks below show.
    const uint32_t aDefault[3] = {TA_CURRENT, TA_TEXTURE, TA_CURRENT};

    SGLCombine modulate = glcombine::Describe(TOP_MODULATE, aDefault, 0, none);
    EXPECT_EQ(modulate.nFunc, static_cast<GLenum>(GL_MODULATE));
    EXPECT_EQ(modulate.aSource[0], static_cast<GLenum>(GL_TEXTURE));
    EXPECT_EQ(modulate.aSource[1], static_cast<GLenum>(GL_PREVIOUS));
    EXPECT_EQ(modulate.aOperand[0], static_cast<GLenum>(GL_SRC_COLOR));
    EXPECT_TRUE(modulate.bExact);
    // The 4x variant keeps the modulate function and carries the factor in fScale.
    EXPECT_EQ(glcombine::Describe(TOP_MODULATE4X, aDefault, 0, none).fScale, 4.0f);

    // Modifiers: complement and alpha replicate; the alpha channel reads alpha.
    const uint32_t aModified[3] = {TA_CURRENT, TA_DIFFUSE | TA_COMPLEMENT, TA_TFACTOR | TA_ALPHAREPLICATE};
    // TA_DIFFUSE becomes GL_PRIMARY_COLOR, and TA_COMPLEMENT turns the operand into one minus the
    // source.
    SGLCombine select = glcombine::Describe(TOP_SELECTARG1, aModified, 0, none);
    EXPECT_EQ(select.nFunc, static_cast<GLenum>(GL_REPLACE));
    EXPECT_EQ(select.aSource[0], static_cast<GLenum>(GL_PRIMARY_COLOR));
    EXPECT_EQ(select.aOperand[0], static_cast<GLenum>(GL_ONE_MINUS_SRC_COLOR));
    // Selecting argument 2 still fills source 0. TA_TFACTOR reads the constant colour, and
    // TA_ALPHAREPLICATE makes the operand read its alpha.
    SGLCombine select2 = glcombine::Describe(TOP_SELECTARG2, aModified, 0, none);
    EXPECT_EQ(select2.aSource[0], static_cast<GLenum>(GL_CONSTANT));
    EXPECT_EQ(select2.aOperand[0], static_cast<GLenum>(GL_SRC_ALPHA));
    // With channel 1, the alpha channel, the complemented operand reads alpha as well.
    EXPECT_EQ(glcombine::Describe(TOP_SELECTARG1, aModified, 1, none).aOperand[0],
              static_cast<GLenum>(GL_ONE_MINUS_SRC_ALPHA));

    // Blends interpolate by the named alpha; lerp by argument 0.
    SGLCombine blend = glcombine::Describe(TOP_BLENDTEXTUREALPHA, aDefault, 0, none);
    // The blend factor sits in source 2, here the texture's alpha.
    EXPECT_EQ(blend.nFunc, static_cast<GLenum>(GL_INTERPOLATE));
    EXPECT_EQ(blend.aSource[2], static_cast<GLenum>(GL_TEXTURE));
    EXPECT_EQ(blend.aOperand[2], static_cast<GLenum>(GL_SRC_ALPHA));
    const uint32_t aLerp[3] = {TA_DIFFUSE, TA_TEXTURE, TA_CURRENT};
    // For TOP_LERP, argument 0 is the factor, so the diffuse colour lands in source 2.
    SGLCombine lerp = glcombine::Describe(TOP_LERP, aLerp, 0, none);
    EXPECT_EQ(lerp.nFunc, static_cast<GLenum>(GL_INTERPOLATE));
    EXPECT_EQ(lerp.aSource[2], static_cast<GLenum>(GL_PRIMARY_COLOR));

    // Multiply-add needs combine3 (s0 x s2 + s1 = arg1 x arg2 + arg0).
    SGLCombine mad = glcombine::Describe(TOP_MULTIPLYADD, aLerp, 0, combine3);
    // GL_MODULATE_ADD_ATI computes source 0 x source 2 + source 1. With aLerp, that is texture x
    // current + diffuse.
    EXPECT_EQ(mad.nFunc, static_cast<GLenum>(GL_MODULATE_ADD_ATI));
    EXPECT_EQ(mad.aSource[0], static_cast<GLenum>(GL_TEXTURE));
    EXPECT_EQ(mad.aSource[1], static_cast<GLenum>(GL_PRIMARY_COLOR));
    EXPECT_EQ(mad.aSource[2], static_cast<GLenum>(GL_PREVIOUS));
    EXPECT_TRUE(mad.bExact);
    // Without combine3, the same operation is marked inexact.
    EXPECT_FALSE(glcombine::Describe(TOP_MULTIPLYADD, aLerp, 0, none).bExact);
    EXPECT_NE(glcombine::Describe(TOP_ADDSMOOTH, aLerp, 0, none).nFunc,
              static_cast<GLenum>(GL_MODULATE_ADD_ATI));

    // Without an equivalent: the current value passes on, marked inexact.
    SGLCombine bump = glcombine::Describe(TOP_BUMPENVMAP, aDefault, 0, combine3);
    // Having combine3 does not change this outcome for bump mapping.
    EXPECT_EQ(bump.nFunc, static_cast<GLenum>(GL_REPLACE));
    EXPECT_EQ(bump.aSource[0], static_cast<GLenum>(GL_PREVIOUS));
    EXPECT_FALSE(bump.bExact);
}

// ToGL copies the engine matrix into 16 floats. RemapDepth then changes its depth terms so that
// OpenGL's clip z over w equals 2d - 1, where d is the engine's depth for the same point: d = 0
// becomes -1 and d = 1 becomes 1.
TEST(RenderDeviceGLTables, ProjectionDepthRemap)
{
    CMatrix projection;
    ASSERT_TRUE(projection.SetPerspective(1.0f, 1.0f, 2.0f, 50.0f, 1));
    float a[16];
    glmatrix::ToGL(projection, a);
    glmatrix::RemapDepth(a);
    // Row vector (0, 0, z, 1) times the remapped matrix: clip z and w.
    for (float z : {2.0f, 50.0f, 10.0f}) {
        // a is read as row * 4 + column for a row vector. Clip z is z times row 2 plus row 3, both
        // in column 2; clip w is the same in column 3.
        float fClipZ = z * a[2 * 4 + 2] + a[3 * 4 + 2];
        float fClipW = z * a[2 * 4 + 3] + a[3 * 4 + 3];
        // The engine's own transform of the point gives d for the comparison.
        float fEngineDepth = projection.TransformPoint(CVector3(0, 0, z)).z;
        EXPECT_NEAR(fClipZ / fClipW, 2.0f * fEngineDepth - 1.0f, 1e-5f) << z;
    }
}

// BuildModeList drops repeats, and 1280 x 720, 512 x 384 and the 8-bit mode are absent from its
// result. 32 and 24 bits become FMT_X8R8G8B8, 16 bits become FMT_R5G6B5, and the refresh rate is
// 0. At 1024 x 768, the 32-bit entry comes first.
TEST(RenderDeviceGLModes, ListFromTheDisplayModes)
{
    const std::vector<SGLDisplayMode> aDisplay = {{1024, 768, 32}, {800, 600, 16},  {1280, 720, 32},
                                                  {640, 480, 24},  {1024, 768, 32}, {1024, 768, 16},
                                                  {512, 384, 32},  {800, 600, 8},   {1600, 1200, 32}};
    std::vector<CDisplayMode> aList = gldisplay::BuildModeList(aDisplay);
    // Each row is width, height, refresh rate and format.
    const std::vector<std::vector<unsigned int>> aExpected = {{640, 480, 0, FMT_X8R8G8B8},
                                                              {800, 600, 0, FMT_R5G6B5},
                                                              {1024, 768, 0, FMT_X8R8G8B8},
                                                              {1024, 768, 0, FMT_R5G6B5},
                                                              {1600, 1200, 0, FMT_X8R8G8B8}};
    ASSERT_EQ(aList.size(), aExpected.size());
    for (size_t i = 0; i < aList.size(); ++i) {
        EXPECT_EQ((std::vector<unsigned int>{aList[i].nWidth, aList[i].nHeight, aList[i].nRefreshRate,
                                             aList[i].nFormat}),
                  aExpected[i])
            << i;
    }
}

TEST(RenderDeviceGLModes, FullScreenChoiceAndFallback)
{
    const std::vector<CDisplayMode> aList = {
        {640, 480, 0, FMT_X8R8G8B8}, {1024, 768, 0, FMT_X8R8G8B8}, {800, 600, 0, FMT_R5G6B5}};
    // The match comes back with its list format, FMT_X8R8G8B8 for 32 bits.
    SGLModeChoice exact = gldisplay::ChooseFullscreenMode(aList, 1024, 768, 32);
    EXPECT_TRUE(exact.bFound);
    EXPECT_EQ(exact.nWidth, 1024);
    EXPECT_EQ(exact.nFormat, static_cast<unsigned int>(FMT_X8R8G8B8));
    // A size the display lacks falls back to 640 x 480 and records the depth
    // that mode really has (32 bits in format 3).
    SGLModeChoice fallback = gldisplay::ChooseFullscreenMode(aList, 1280, 1024, 32);
    EXPECT_TRUE(fallback.bFound);
    EXPECT_EQ(fallback.nWidth, 640);
    EXPECT_EQ(fallback.nHeight, 480);
    EXPECT_EQ(fallback.nBitsPerPixel, 32);
    // 16 bits look in format 4 only: 800 x 600 is there, 640 x 480 is not.
    EXPECT_TRUE(gldisplay::ChooseFullscreenMode(aList, 800, 600, 16).bFound);
    // 1024 x 768 exists only in 32 bits, and the 640 x 480 fallback has no 16-bit entry either, so
    // nothing is found.
    EXPECT_FALSE(gldisplay::ChooseFullscreenMode(aList, 1024, 768, 16).bFound);
}

TEST(RenderDeviceGLHeadless, RegisteredAndFailsCleanlyWithoutAWindow)
{
    // The class registry finds the device by name, and its parent must be the base render device.
    CClass* pClass = CClass::FindClass("CRenderDeviceGL");
    ASSERT_NE(pClass, nullptr);
    ASSERT_NE(pClass->GetParent(), nullptr);
    EXPECT_STREQ(pClass->GetParent()->GetName(), "CRenderDevice");

    CViewportNull viewport;
    CRenderDeviceGL device;
    // Create fails with the null viewport, and no shared PCT2 buffer is left behind.
    EXPECT_FALSE(device.Create(&viewport, 640, 480, 32, 0, 0, 0, 16, 16, 16, nullptr, 0));
    EXPECT_EQ(device.GetPCT2Buffer(), nullptr);
    // Without a context states are still kept; nothing reaches OpenGL.
    EXPECT_TRUE(device.SetRenderState(RS_CULLMODE, CULL_CW));
    EXPECT_EQ(device.GetRenderState(RS_CULLMODE), static_cast<uint32_t>(CULL_CW));
    EXPECT_TRUE(device.SetRenderState(RS_LASTPIXEL, 0));
    // An unknown render state number is accepted without error.
    EXPECT_TRUE(device.SetRenderState(99, 1));
    EXPECT_TRUE(device.SetRenderState(RS_CLIPPING, 1));
    // RS_CLIPPING is accepted but reads back as 0.
    EXPECT_EQ(device.GetRenderState(RS_CLIPPING), 0u);
    // Stage 8 is out of range: the set reports success, yet nothing is stored, while stage 1 keeps
    // its value.
    EXPECT_TRUE(device.SetTextureState(8, TS_COLOROP, TOP_MODULATE));
    EXPECT_EQ(device.GetTextureState(8, TS_COLOROP), 0u);
    EXPECT_TRUE(device.SetTextureState(1, TS_COLOROP, TOP_ADD));
    EXPECT_EQ(device.GetTextureState(1, TS_COLOROP), static_cast<uint32_t>(TOP_ADD));
    // CheckDevice reports 1 without a context, but Clear and DrawPrimitive both fail.
    EXPECT_EQ(device.CheckDevice(), 1);
    EXPECT_FALSE(device.Clear(CLEAR_TARGET, 0, 1.0f, 0));
    EXPECT_FALSE(device.DrawPrimitive(PT_TRIANGLELIST, 0, 1));
    // Destroy succeeds even after a failed Create.
    EXPECT_TRUE(device.Destroy());
}

} // namespace

// The OpenGL render device drawing into a real window (Xvfb and Mesa's
// software renderer in CI), checked by reading the back buffer.
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/TestPaths.h"
#include "core/CMatrix.h"
#include "graphics/CIndexBuffer.h"
#include "graphics/CRenderDeviceGL.h"
#include "graphics/CRenderDeviceRecording.h"
#include "graphics/CTexture2D.h"
#include "graphics/CVectorFont.h"
#include "graphics/CVertexBuffer.h"
#include "support/GLTestWindow.h"
#include "support/StencilShadowStates.h"

using testsupport::CGLTestWindow;
using testsupport::ColourDistance;

namespace {

// The window's size in pixels. Sample points, read-back blocks and the windowed mode checked in
// ModeListComesFromTheDisplay all depend on it, so pixel coordinates in the tests must stay below
// 128 by 96.
constexpr int kWidth = 128;
constexpr int kHeight = 96;

// Each test gets a freshly opened window whose device is already inside BeginScene, so a test body
// can clear, draw and read pixels straight away.
class RenderDeviceGLPixels : public ::testing::Test {
protected:
    void SetUp() override
    {
        // GTEST_SKIP in SetUp also skips the test body, so headless runs report these tests as
        // skipped rather than failed.
        if (!CGLTestWindow::HasDisplay()) GTEST_SKIP() << "no DISPLAY: pixel tests need a window";
        // A fatal failure in SetUp stops the body from running, so no test ever draws through a
        // device that failed to open.
        ASSERT_TRUE(m_window.Open(kWidth, kHeight));
        m_pDevice = m_window.Device();
        ASSERT_NE(m_pDevice, nullptr);
        ASSERT_TRUE(m_pDevice->BeginScene());
    }

    // Returns the colour at window pixel (x, y). Callers compare it with 0xRRGGBB values through
    // ColourDistance.
    uint32_t Pixel(int x, int y) const { return m_window.Pixel(x, y); }

    // Uses a non-fatal check so that one test reports every wrong sample point. The default
    // tolerance of 2 absorbs rounding in blending and filtering, and exact cases pass 0.
    void ExpectPixel(int x, int y, uint32_t nExpected, int nTolerance = 2) const
    {
        uint32_t nActual = Pixel(x, y);
        EXPECT_LE(ColourDistance(nActual, nExpected), nTolerance)
            << "pixel (" << x << ", " << y << ") is " << std::hex << nActual << ", expected " << nExpected;
    }

    // Depth 1.0 is the far end, so anything drawn afterwards at depth 0.5 passes the default
    // less-or-equal test. Stencil 0 starts every count from zero.
    void ClearTo(uint32_t nColor) { ASSERT_TRUE(m_pDevice->Clear(7, nColor, 1.0f, 0)); }

    // Draws a window-space rectangle covering pixels [x, x + w) by [y, y + h), as
    // DrawRectCoversItsExactPixelSpan shows. Texture coordinates run 0..1 across it, and the
    // device's success flag is returned.
    int Rect(float x, float y, float w, float h, uint32_t nColor, float z = 0.5f)
    {
        return m_pDevice->DrawRect(CVector3(x, y, z), w, h, nColor, 0.0f, 0.0f, 1.0f, 1.0f);
    }

    // A texture of ARGB texels (rows top to bottom), uploaded with all levels.
    std::unique_ptr<CTexture2D> MakeTexture(int w, int h, const std::vector<uint32_t>& texels)
    {
        // The caller must pass exactly w * h texels, because the loop writes texels.size() entries
        // into the level-0 pixel data.
        auto pTexture = std::make_unique<CTexture2D>();
        // EXPECT rather than ASSERT is used because an ASSERT cannot return from a function that
        // yields a value. A failed Create is still reported.
        EXPECT_TRUE(pTexture->Create(w, h, 0, FMT_A8R8G8B8, POOL_MANAGED, 0, m_pDevice));
        uint8_t* p = pTexture->GetPixelData();
        for (size_t i = 0; i < texels.size(); ++i) {
            // The texture's bytes are laid out red, green, blue, alpha. For example 0xFF204080 is
            // stored as 0x20, 0x40, 0x80, 0xFF.
            p[i * 4 + 0] = static_cast<uint8_t>(texels[i] >> 16);
            p[i * 4 + 1] = static_cast<uint8_t>(texels[i] >> 8);
            p[i * 4 + 2] = static_cast<uint8_t>(texels[i]);
            p[i * 4 + 3] = static_cast<uint8_t>(texels[i] >> 24);
        }
        // Upload sends the filled pixels to the device. SmallerLevelsAreBoxFiltered... relies on
        // the smaller levels existing after this call.
        EXPECT_TRUE(pTexture->Upload(1));
        return pTexture;
    }

    // Point sampling with no mipmaps makes each texel a flat block of its exact colour, which lets
    // the tests expect exact values inside a texel's area.
    void PointFiltering(int nStage)
    {
        m_pDevice->SetTextureState(nStage, TS_MAGFILTER, FILTER_POINT);
        m_pDevice->SetTextureState(nStage, TS_MINFILTER, FILTER_POINT);
        m_pDevice->SetTextureState(nStage, TS_MIPFILTER, FILTER_NONE);
    }

    // One triangle through a shared buffer: pre-transformed (window pixels)
    // or through the transforms (PCT2, identity matrices: normalised coordinates).
    int Triangle(int bPreTransformed, const float aXY[6], uint32_t nColor)
    {
        // A pre-transformed vertex carries window pixels with rhw 1. A PCT2 vertex goes through
        // the world, view and projection transforms, which give normalised device coordinates
        // while they are identity.
        CVertexBuffer* pBuffer = bPreTransformed ? m_pDevice->GetPRC2T1Buffer() : m_pDevice->GetPCT2Buffer();
        void* pData = nullptr;
        // A missing buffer or a failed lock returns 0, and the caller's ASSERT reports it.
        if (!pBuffer || !pBuffer->Lock(0, 0, &pData, LOCK_DISCARD)) return 0;
        for (int i = 0; i < 3; ++i) {
            if (bPreTransformed) {
                // Each vertex is placed at depth 0.5 with the given colour. The remaining fields
                // are zero.
                static_cast<SVertexPRC2T1*>(pData)[i] = {aXY[i * 2], aXY[i * 2 + 1], 0.5f, 1.0f, nColor, 0, 0,
                                                         0};
            } else {
                static_cast<SVertexPCT2*>(pData)[i] = {aXY[i * 2], aXY[i * 2 + 1], 0.5f, nColor, 0, 0, 0, 0};
            }
        }
        pBuffer->Unlock();
        // Draws one triangle starting at vertex 0 from whichever buffer was filled.
        return m_pDevice->SetVertexBuffer(0, pBuffer, 0) && m_pDevice->DrawPrimitive(PT_TRIANGLELIST, 0, 1);
    }

    // The window owns the device; m_pDevice only borrows it and is valid while m_window is open.
    CGLTestWindow m_window;
    CRenderDeviceGL* m_pDevice = nullptr;
};

TEST_F(RenderDeviceGLPixels, ClearFillsTheWholeTarget)
{
    // Includes pure primaries and a mixed value, so a swapped red and blue channel would fail.
    // Alpha is masked off before the exact comparison.
    for (uint32_t nColor : {0xFF000000u, 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFF123456u}) {
        ClearTo(nColor);
        // Samples corners, edge midpoints and the centre, so a partial clear or a leftover
        // viewport would show.
        for (int y : {0, kHeight / 2, kHeight - 1})
            for (int x : {0, kWidth / 2, kWidth - 1}) ExpectPixel(x, y, nColor & 0xFFFFFF, 0);
    }
}

// Clear has to write depth and stencil even when the render states forbid depth and stencil
// writes.
TEST_F(RenderDeviceGLPixels, ClearIgnoresTheWriteMasks)
{
    ClearTo(0xFF000000);
    m_pDevice->SetRenderState(RS_ZWRITEENABLE, 0);
    m_pDevice->SetRenderState(RS_STENCILWRITEMASK, 0);
    // Both masks are set to zero just before this clear. The pixel checks below prove that depth
    // 0.25 and stencil 5 were written anyway.
    ASSERT_TRUE(m_pDevice->Clear(CLEAR_TARGET | CLEAR_ZBUFFER | CLEAR_STENCIL, 0xFF000000, 0.25f, 5));
    // Depth 0.25 hides a rectangle at depth 0.5 ...
    Rect(0, 0, 64, 96, 0xFFFFFFFF, 0.5f);
    // Under the default less-or-equal comparison 0.5 is not at most 0.25, so the white rectangle
    // is hidden and the pixel stays black.
    ExpectPixel(32, 48, 0x000000);
    // ... and stencil 5 lets a rectangle pass the equal test.
    m_pDevice->SetRenderState(RS_ZENABLE, DEPTH_OFF);
    m_pDevice->SetRenderState(RS_STENCILENABLE, 1);
    m_pDevice->SetRenderState(RS_STENCILFUNC, CMP_EQUAL);
    m_pDevice->SetRenderState(RS_STENCILREF, 5);
    Rect(64, 0, 64, 96, 0xFFFFFFFF, 0.5f);
    // Passing the equal test proves the cleared stencil is 5. Had the zero write mask blocked the
    // clear, the stencil would still be 0 from ClearTo and the rectangle would not appear.
    ExpectPixel(96, 48, 0xFFFFFF);
}

// The stage-0 default is modulate. The 40-pixel rectangle gives each texel a 20 x 20 pixel block,
// and grey 0x80 halves each channel, so red 0xFF becomes 0x80.
TEST_F(RenderDeviceGLPixels, TexturedQuadModulatesTheVertexColour)
{
    ClearTo(0xFF000000);
    auto pTexture = MakeTexture(2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF});
    PointFiltering(0);
    ASSERT_TRUE(m_pDevice->SetTexture(0, pTexture.get()));
    ASSERT_TRUE(Rect(10, 10, 40, 40, 0xFF808080));
    // (20, 20) lies in the top-left block, which is the first texel, red. Rows run top to bottom,
    // so the third texel, blue, is the lower-left block at (20, 40).
    ExpectPixel(20, 20, 0x800000);
    ExpectPixel(40, 20, 0x008000);
    ExpectPixel(20, 40, 0x000080);
    ExpectPixel(40, 40, 0x808080);
    // (60, 20) is outside the rectangle, which spans x 10..49, so it keeps the clear colour.
    ExpectPixel(60, 20, 0x000000);
}

// The pre-transformed and the transformed paths must cull the same way. CULL_CCW removes triangles
// that run counter-clockwise on screen, and CULL_CW removes clockwise ones.
TEST_F(RenderDeviceGLPixels, CullModesFollowTheScreenWinding)
{
    // On screen (y down) the first order runs clockwise; in normalised
    // coordinates (y up) the same picture has the same on-screen winding.
    const float aScreenCW[6] = {10, 10, 50, 10, 10, 50};
    const float aScreenCCW[6] = {10, 10, 10, 50, 50, 10};
    // In normalised coordinates x -0.9..-0.2 and y 0.9..0.1 map to about pixels 6..51 and 5..43 in
    // this window. The triangle therefore covers (15, 15), just like the screen-space one.
    const float aNdcCW[6] = {-0.9f, 0.9f, -0.2f, 0.9f, -0.9f, 0.1f};
    const float aNdcCCW[6] = {-0.9f, 0.9f, -0.9f, 0.1f, -0.2f, 0.9f};
    struct SCase {
        int nCull;
        int bClockwise;
        int bVisible;
    };
    const SCase aCases[] = {{CULL_NONE, 1, 1}, {CULL_NONE, 0, 1}, {CULL_CCW, 1, 1},
                            {CULL_CCW, 0, 0},  {CULL_CW, 1, 0},   {CULL_CW, 0, 1}};
    // Lighting is turned off so the white vertex colour reaches the screen as given; PCT2 vertices
    // carry no normal.
    m_pDevice->SetRenderState(RS_LIGHTING, 0);
    for (int bPre = 0; bPre <= 1; ++bPre) {
        for (const SCase& c : aCases) {
            ClearTo(0xFF000000);
            m_pDevice->SetRenderState(RS_CULLMODE, static_cast<uint32_t>(c.nCull));
            const float* pXY =
                bPre ? (c.bClockwise ? aScreenCW : aScreenCCW) : (c.bClockwise ? aNdcCW : aNdcCCW);
            ASSERT_TRUE(Triangle(bPre, pXY, 0xFFFFFFFF));
            ExpectPixel(15, 15, c.bVisible ? 0xFFFFFF : 0x000000, 0);
            // Stops at the first wrong case and names it, instead of letting one fault produce a
            // run of failures across the twelve draws.
            if (HasFailure()) {
                ADD_FAILURE() << "pre-transformed " << bPre << ", cull " << c.nCull << ", clockwise "
                              << c.bClockwise;
                return;
            }
        }
    }
}

// Checks the blend factor pairs the GUI uses, each over its own background colour.
TEST_F(RenderDeviceGLPixels, GuiBlendStates)
{
    struct SCase {
        uint32_t nSource, nDest, nBackground, nColor, nExpected;
    };
    // Worked values. Alpha 0x80 gives red 0xFF·0x80/0xFF = 0x80 over blue 0xFF·(1 − 0x80/0xFF) ≈
    // 0x7F. Additive gives 0x20+0x10 = 0x30. Carving gives 0xC0·(1 − 0x40/0xFF) ≈ 0x90.
    const SCase aCases[] = {
        {BLEND_SRCALPHA, BLEND_INVSRCALPHA, 0xFF0000FF, 0x80FF0000, 0x80007F}, // alpha blending
        {BLEND_ONE, BLEND_ONE, 0xFF204060, 0xFF102030, 0x306090},              // additive (glow)
        {BLEND_ZERO, BLEND_INVSRCCOLOR, 0xFFC0C0C0, 0xFF404040, 0x909090},     // carved caption
    };
    // The GUI takes the alpha from the vertex colour.
    m_pDevice->SetTextureState(0, TS_ALPHAARG1, TA_DIFFUSE);
    // The blend states are set again on every case, because each case changes the source and
    // destination factors.
    for (const SCase& c : aCases) {
        ClearTo(c.nBackground);
        m_pDevice->SetRenderState(RS_ALPHABLENDENABLE, 1);
        m_pDevice->SetRenderState(RS_SRCBLEND, c.nSource);
        m_pDevice->SetRenderState(RS_DESTBLEND, c.nDest);
        ASSERT_TRUE(Rect(0, 0, 64, 64, c.nColor));
        ExpectPixel(32, 32, c.nExpected);
        // (100, 80) lies outside the 64 x 64 rectangle, so it must keep the background exactly.
        ExpectPixel(100, 80, c.nBackground & 0xFFFFFF, 0);
    }
}

// Counts stencil per pixel as shadow volumes do, then darkens only the counted pixels.
TEST_F(RenderDeviceGLPixels, StencilIncrementDecrementThenDarkeningQuad)
{
    // The stencil steps need a depth-stencil format with stencil bits, and D24S8 provides them.
    ASSERT_EQ(m_pDevice->GetMode().nDepthStencilFormat, FMT_D24S8);
    ClearTo(0xFF808080);
    // The volume passes: colour untouched (zero, one), stencil counted.
    testsupport::ApplyShadowVolumeStates(m_pDevice);
    m_pDevice->SetRenderState(RS_STENCILPASS, STENCILOP_INCR);
    // The increment covers x 10..69 and y 10..49. The decrement below covers x 30..49, so the
    // middle strip goes back to 0 and the two side strips stay at 1.
    ASSERT_TRUE(Rect(10, 10, 60, 40, 0xFFFFFFFF));
    m_pDevice->SetRenderState(RS_STENCILPASS, STENCILOP_DECR);
    ASSERT_TRUE(Rect(30, 10, 20, 40, 0xFFFFFFFF));
    // The volume pass must leave the colour exactly as it was, so the tolerance is 0.
    ExpectPixel(15, 20, 0x808080, 0);
    // Darken where the count is at least 1.
    testsupport::ApplyShadowDarkeningStates(m_pDevice, CMP_LESSEQUAL);
    // A full-screen black quad with alpha 0x80 blends 0x80 grey down to about 0x40, but only where
    // the stencil test passes.
    ASSERT_TRUE(Rect(0, 0, kWidth, kHeight, 0x80000000));
    ExpectPixel(15, 20, 0x404040); // counted once: shadowed
    // (65, 45) is in the right strip, which was incremented and never decremented.
    ExpectPixel(65, 45, 0x404040);
    ExpectPixel(40, 20, 0x808080, 0);  // incremented and decremented: lit
    ExpectPixel(100, 70, 0x808080, 0); // never counted
}

// Reads back a 60 x 50 block and checks that every pixel is inside or outside the rectangle
// exactly. Any half-pixel offset would brighten or miss a whole row or column.
TEST_F(RenderDeviceGLPixels, DrawRectCoversItsExactPixelSpan)
{
    ClearTo(0xFF000000);
    ASSERT_TRUE(Rect(10, 20, 30, 15, 0xFFFFFFFF));
    std::vector<uint32_t> block;
    ASSERT_TRUE(m_pDevice->ReadPixels(0, 0, 60, 50, block));
    for (int y = 0; y < 50; ++y) {
        for (int x = 0; x < 60; ++x) {
            const int bInside = x >= 10 && x < 40 && y >= 20 && y < 35;
            // A fatal assert ends the scan at the first wrong pixel rather than reporting
            // thousands.
            ASSERT_EQ(block[y * 60 + x] & 0xFFFFFF, bInside ? 0xFFFFFFu : 0u)
                << "at (" << x << ", " << y << ")";
        }
    }
}

// A stage that reads a texture but has none bound must act as if it sampled white, so modulating
// leaves the vertex colour unchanged.
TEST_F(RenderDeviceGLPixels, EnabledStageWithoutTextureReadsWhite)
{
    ClearTo(0xFF000000);
    ASSERT_TRUE(m_pDevice->SetTexture(0, nullptr));
    // Stage 1 multiplies its texture by the result of stage 0. Stage 0 has no texture either and
    // still modulates by default.
    m_pDevice->SetTextureState(1, TS_COLOROP, TOP_MODULATE);
    m_pDevice->SetTextureState(1, TS_COLORARG1, TA_TEXTURE);
    m_pDevice->SetTextureState(1, TS_COLORARG2, TA_CURRENT);
    ASSERT_TRUE(Rect(0, 0, 32, 32, 0xFF336699));
    ExpectPixel(16, 16, 0x336699, 1);

    // A texture deleted while bound leaves its stage reading white as well.
    auto pTexture = MakeTexture(1, 1, {0xFF00FF00});
    ASSERT_TRUE(m_pDevice->SetTexture(0, pTexture.get()));
    // The texture is destroyed while it is still bound to stage 0. The next draw must not sample
    // it and must see white instead.
    pTexture.reset();
    ASSERT_TRUE(Rect(40, 0, 32, 32, 0xFF336699));
    ExpectPixel(56, 16, 0x336699, 1);
}

// Texture memory is held to a budget. Uploading a texture evicts earlier ones, and binding an
// evicted texture brings it back.
TEST_F(RenderDeviceGLPixels, EvictedTextureIsUploadedAgainWhenBound)
{
    const std::vector<uint32_t> aRed(16, 0xFFFF0000u), aGreen(16, 0xFF00FF00u);
    // A 4 x 4 texture with its levels takes 84 bytes: two do not fit in 100.
    m_pDevice->SetTextureBudget(100);
    // A 4 x 4 ARGB texture is 64 bytes, plus 16 for its 2 x 2 level and 4 for its 1 x 1 level,
    // which is 84. Two of them make 168, which is over 100.
    auto pRed = MakeTexture(4, 4, aRed);
    auto pGreen = MakeTexture(4, 4, aGreen);
    // Uploading green pushed red out of residence.
    EXPECT_FALSE(m_pDevice->IsTextureResident(pRed->GetHandle()));
    EXPECT_TRUE(m_pDevice->IsTextureResident(pGreen->GetHandle()));

    ClearTo(0xFF000000);
    ASSERT_TRUE(m_pDevice->SetTexture(0, pRed.get()));
    // Binding red uploads it again and evicts green so that the total stays within the budget.
    EXPECT_TRUE(m_pDevice->IsTextureResident(pRed->GetHandle()));
    EXPECT_FALSE(m_pDevice->IsTextureResident(pGreen->GetHandle()));
    EXPECT_LE(m_pDevice->GetTextureMemoryUsed(), 100);
    ASSERT_TRUE(Rect(0, 0, 32, 32, 0xFFFFFFFF));
    ExpectPixel(16, 16, 0xFF0000, 0);

    // A budget below one texture: eviction frees nothing more and stops, and
    // the bound texture is still uploaded and drawn.
    m_pDevice->SetTextureBudget(10);
    ASSERT_TRUE(m_pDevice->SetTexture(0, pGreen.get()));
    EXPECT_TRUE(m_pDevice->IsTextureResident(pGreen->GetHandle()));
    ASSERT_TRUE(Rect(40, 0, 32, 32, 0xFFFFFFFF));
    ExpectPixel(56, 16, 0x00FF00, 0);
}

// A triangle drawn through the transforms is clipped only by the near plane, and its size makes
// the outcome depend on depth alone.
TEST_F(RenderDeviceGLPixels, ProjectionDepthIsRemappedToTheClipRange)
{
    // A perspective projection with near plane 1: a triangle at view depth
    // 0.9 lies in front of it and is clipped, one at 1.1 is drawn.
    CMatrix projection;
    // 1.5707964 is a quarter turn in radians. Near 1 and far 100 place the two test depths on
    // either side of the near plane.
    ASSERT_TRUE(projection.SetPerspective(1.5707964f, static_cast<float>(kWidth) / kHeight, 1.0f, 100.0f, 1));
    ASSERT_TRUE(m_pDevice->SetTransform(TRANSFORM_PROJECTION, projection));
    // Lighting is off so the vertex colour shows, and culling is off so the winding does not
    // matter.
    m_pDevice->SetRenderState(RS_LIGHTING, 0);
    m_pDevice->SetRenderState(RS_CULLMODE, CULL_NONE);
    for (float fDepth : {0.9f, 1.1f}) {
        ClearTo(0xFF000000);
        void* pData = nullptr;
        CVertexBuffer* pBuffer = m_pDevice->GetPCT2Buffer();
        ASSERT_TRUE(pBuffer->Lock(0, 0, &pData, LOCK_DISCARD));
        auto* v = static_cast<SVertexPCT2*>(pData);
        // The triangle spans ±5 at a depth of about 1, far wider than the view, so it covers the
        // centre pixel whenever it is not clipped.
        v[0] = {-5, -5, fDepth, 0xFFFFFFFF, 0, 0, 0, 0};
        v[1] = {5, -5, fDepth, 0xFFFFFFFF, 0, 0, 0, 0};
        v[2] = {0, 5, fDepth, 0xFFFFFFFF, 0, 0, 0, 0};
        pBuffer->Unlock();
        ASSERT_TRUE(m_pDevice->SetVertexBuffer(0, pBuffer, 0));
        ASSERT_TRUE(m_pDevice->DrawPrimitive(PT_TRIANGLELIST, 0, 1));
        ExpectPixel(kWidth / 2, kHeight / 2, fDepth > 1.0f ? 0xFFFFFF : 0x000000, 0);
    }
}

// Two frames share one index list 0, 1, 2. The base vertex chooses which frame's three vertices
// those indices address.
TEST_F(RenderDeviceGLPixels, IndexedFramesAreDrawnFromTheBaseVertex)
{
    // Two frames of one triangle in one buffer, one shared index list.
    CVertexBuffer vertices;
    // The size is counted in bytes: six PRC2T1 vertices of 32 bytes each.
    ASSERT_TRUE(vertices.Create(6 * 32, VF_PRC2T1, POOL_MANAGED, 0, m_pDevice));
    void* pData = nullptr;
    ASSERT_TRUE(vertices.Lock(0, 0, &pData, 0));
    auto* v = static_cast<SVertexPRC2T1*>(pData);
    const float aFrameX[2] = {0.0f, 64.0f};
    const uint32_t aFrameColor[2] = {0xFFFF0000, 0xFF00FF00};
    for (int f = 0; f < 2; ++f) {
        // Frame 0 is red at x 0 and frame 1 is green at x 64. Each is a 60-pixel right triangle
        // with its corner at the top left.
        v[f * 3 + 0] = {aFrameX[f], 0, 0.5f, 1, aFrameColor[f], 0, 0, 0};
        v[f * 3 + 1] = {aFrameX[f] + 60, 0, 0.5f, 1, aFrameColor[f], 0, 0, 0};
        v[f * 3 + 2] = {aFrameX[f], 60, 0.5f, 1, aFrameColor[f], 0, 0, 0};
    }
    ASSERT_TRUE(vertices.Unlock());
    CIndexBuffer indices;
    ASSERT_TRUE(indices.Create(6, FMT_INDEX16, POOL_MANAGED, 0, m_pDevice));
    ASSERT_TRUE(indices.Lock(0, 0, &pData, 0));
    const uint16_t aIndices[3] = {0, 1, 2};
    std::memcpy(pData, aIndices, sizeof aIndices);
    ASSERT_TRUE(indices.Unlock());

    ClearTo(0xFF000000);
    ASSERT_TRUE(m_pDevice->SetVertexBuffer(0, &vertices, 0));
    ASSERT_TRUE(m_pDevice->SetIndexBuffer(&indices));
    // Base vertex 3 turns indices 0..2 into vertices 3..5, so only the green frame is drawn. The
    // black pixel at (10, 10) shows that frame 0 was skipped.
    ASSERT_TRUE(m_pDevice->DrawIndexedPrimitive(PT_TRIANGLELIST, 3, 0, 3, 0, 1));
    ExpectPixel(10, 10, 0x000000, 0);
    ExpectPixel(74, 10, 0x00FF00, 0);
    // Indices past the vertices behind the base vertex are refused, not read.
    EXPECT_FALSE(m_pDevice->DrawIndexedPrimitive(PT_TRIANGLELIST, 4, 0, 3, 0, 1));
    // Starting at index 1, one triangle needs indices 1..3, which reach past the three indices
    // written.
    EXPECT_FALSE(m_pDevice->DrawIndexedPrimitive(PT_TRIANGLELIST, 0, 0, 3, 1, 1));
}

// A destroyed buffer's handle is handed to the next buffer created.
TEST_F(RenderDeviceGLPixels, ReleasedHandlesAreReusedAndReadOnlyLocksKeepTheData)
{
    auto pFirst = std::make_unique<CVertexBuffer>();
    ASSERT_TRUE(pFirst->Create(64, VF_SHADOW, POOL_MANAGED, 0, m_pDevice));
    const int nHandle = pFirst->GetHandle();
    EXPECT_GT(nHandle, 0);
    pFirst.reset();
    CVertexBuffer second;
    ASSERT_TRUE(second.Create(64, VF_SHADOW, POOL_MANAGED, 0, m_pDevice));
    // The second buffer receives the handle the first released, so handles do not grow without
    // bound as buffers come and go.
    EXPECT_EQ(second.GetHandle(), nHandle);

    // A read-only lock hands out the CPU copy as it is.
    void* pData = nullptr;
    // The lock covers bytes 16..31. The read-back below finds the change in element 1, so a shadow
    // vertex occupies 16 bytes.
    ASSERT_TRUE(second.Lock(16, 16, &pData, 0));
    static_cast<SVertexShadow*>(pData)->x = 42.0f;
    ASSERT_TRUE(second.Unlock());
    ASSERT_TRUE(second.Lock(0, 0, &pData, LOCK_READONLY));
    // The read-only whole-buffer lock sees the earlier write because it hands out the CPU copy.
    EXPECT_EQ(static_cast<SVertexShadow*>(pData)[1].x, 42.0f);
    ASSERT_TRUE(second.Unlock());
    // A second unlock of the same handle is refused.
    EXPECT_FALSE(m_pDevice->UnlockVertexBuffer(second.GetHandle())); // not locked any more
    EXPECT_FALSE(m_pDevice->LockVertexBuffer(nHandle + 5, 0, 0, &pData, 0));
}

// Level 1 of a 2 x 2 checker is the average of its four texels: (0 + 255 + 255 + 0) / 4 = 127.5,
// which appears as 0x7F within tolerance 1.
TEST_F(RenderDeviceGLPixels, SmallerLevelsAreBoxFilteredAndTheLevelOfDetailSkipsLevels)
{
    // A 2 x 2 black and white checker drawn into one pixel samples level 1.
    auto pChecker = MakeTexture(2, 2, {0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000});
    m_pDevice->SetTextureState(0, TS_MAGFILTER, FILTER_POINT);
    m_pDevice->SetTextureState(0, TS_MINFILTER, FILTER_POINT);
    m_pDevice->SetTextureState(0, TS_MIPFILTER, FILTER_POINT);
    ASSERT_TRUE(m_pDevice->SetTexture(0, pChecker.get()));
    // The clear is blue, so a draw that put nothing down cannot pass for black or grey.
    ClearTo(0xFF0000FF);
    ASSERT_TRUE(Rect(4, 4, 1, 1, 0xFFFFFFFF));
    ExpectPixel(4, 4, 0x7F7F7F, 1);
    // Level of detail 1: even a magnified draw shows the averaged level.
    ASSERT_TRUE(Rect(10, 10, 20, 20, 0xFFFFFFFF));
    // Magnified, the rectangle samples level 0. (14, 14) falls in the top-left texel, which is
    // black.
    ExpectPixel(14, 14, 0x000000, 0);
    // LOD 1 drops level 0, so the same magnified draw now shows the 1 x 1 grey average.
    ASSERT_TRUE(m_pDevice->SetTextureLOD(1));
    ASSERT_TRUE(Rect(10, 10, 20, 20, 0xFFFFFFFF));
    ExpectPixel(14, 14, 0x7F7F7F, 1);
}

// A read-only lock must send nothing to the device on unlock. A writing lock sends its range.
TEST_F(RenderDeviceGLPixels, UnlockUploadsUnlessTheLockWasReadOnly)
{
    CVertexBuffer* pBuffer = m_pDevice->GetPRC2T1Buffer();
    const float aXY[6] = {0, 0, 40, 0, 0, 40};
    ClearTo(0xFF000000);
    ASSERT_TRUE(Triangle(1, aXY, 0xFFFF0000));
    ExpectPixel(5, 5, 0xFF0000, 0);
    // A read-only lock sends nothing back: the drawn colour stays red even
    // though the CPU copy was (against the promise) changed.
    void* pData = nullptr;
    ASSERT_TRUE(pBuffer->Lock(0, 0, &pData, LOCK_READONLY));
    // The CPU copy turns green even though the lock promised only to read. The device keeps
    // drawing what it last uploaded.
    for (int i = 0; i < 3; ++i) static_cast<SVertexPRC2T1*>(pData)[i].color = 0xFF00FF00;
    ASSERT_TRUE(pBuffer->Unlock());
    // No SetVertexBuffer is needed: the buffer that Triangle bound stays bound.
    ASSERT_TRUE(m_pDevice->DrawPrimitive(PT_TRIANGLELIST, 0, 1));
    ExpectPixel(5, 5, 0xFF0000, 0);
    // A writing lock of the same bytes uploads them.
    ASSERT_TRUE(pBuffer->Lock(0, 3 * 32, &pData, 0));
    ASSERT_TRUE(pBuffer->Unlock());
    ASSERT_TRUE(m_pDevice->DrawPrimitive(PT_TRIANGLELIST, 0, 1));
    ExpectPixel(5, 5, 0x00FF00, 0);
}

// The mode list keeps only 4:3 modes of at least 640 pixels width, reported with refresh rate 0
// and a 32- or 16-bit format.
TEST_F(RenderDeviceGLPixels, ModeListComesFromTheDisplay)
{
    const CArray<CDisplayMode>* pModes = m_pDevice->GetModeList();
    ASSERT_NE(pModes, nullptr);
    // The virtual display of the tests offers 1024 x 768; a real screen may
    // offer no 4:3 mode at all (the list is built headless in the table tests).
    if (pModes->GetCount() == 0) GTEST_SKIP() << "the display offers no 4:3 mode of 640 x 480 or more";
    for (const CDisplayMode& mode : *pModes) {
        EXPECT_GE(mode.nWidth, 640u);
        // The test uses integer arithmetic, for example 768 * 4 / 3 = 1024.
        EXPECT_EQ(mode.nWidth, mode.nHeight * 4 / 3);
        EXPECT_EQ(mode.nRefreshRate, 0u);
        EXPECT_TRUE(mode.nFormat == FMT_X8R8G8B8 || mode.nFormat == FMT_R5G6B5);
    }
    const CRenderMode& mode = m_pDevice->GetMode();
    // The current mode describes the test window: windowed, kWidth wide and 32 bits per pixel.
    EXPECT_EQ(mode.nWidth, kWidth);
    EXPECT_EQ(mode.nBitsPerPixel, 32);
    EXPECT_EQ(mode.bFullscreen, 0);
    // A full-screen size the display lacks, with no 640 x 480 either, fails.
    const CDisplayMode& first = (*pModes)[0];
    int bHas640 = 0;
    for (const CDisplayMode& m : *pModes) bHas640 |= m.nWidth == 640 && m.nHeight == 480;
    // The failure is only expected when the list lacks 640 x 480, so that mode is not available to
    // stand in for the missing size.
    if (!bHas640) {
        EXPECT_FALSE(m_pDevice->SetDisplayMode(2000, 1500, 32, 1, 0, 0));
    }
    // The bit depth comes from the listed format: 32 for X8R8G8B8, otherwise 16.
    ASSERT_TRUE(m_pDevice->SetDisplayMode(static_cast<int>(first.nWidth), static_cast<int>(first.nHeight),
                                          first.nFormat == FMT_X8R8G8B8 ? 32 : 16, 0, 0, 0));
    // After the mode change the shared vertex buffers must still exist and the device must still
    // report that it is usable.
    EXPECT_NE(m_pDevice->GetPCT2Buffer(), nullptr);
    EXPECT_EQ(m_pDevice->CheckDevice(), 1);
}

// A light is set while the view is identity, and the view changes afterwards. The light must stay
// fixed in the world rather than move with the camera.
TEST_F(RenderDeviceGLPixels, LightsFollowTheViewInWorldSpace)
{
    // A quad at z = -5 facing +z, lit by a light travelling along -z; the
    // view turns half round to look at it after the light was set.
    CRenderLight light = {};
    light.nType = LIGHT_DIRECTIONAL;
    light.Diffuse = {1, 1, 1, 1};
    // The light travels along -z, straight against the quad's +z normal, so with lighting computed
    // in the world the face is fully lit. A light carried along with the half-turned view would
    // run along the normal and leave the face dark.
    light.Direction = CVector3(0, 0, -1);
    ASSERT_TRUE(m_pDevice->SetLight(0, &light));
    ASSERT_TRUE(m_pDevice->LightEnable(0, 1));
    CMatrix view, projection;
    view.SetRotationY(3.14159265f);
    ASSERT_TRUE(projection.SetPerspective(1.2f, static_cast<float>(kWidth) / kHeight, 1.0f, 100.0f, 1));
    ASSERT_TRUE(m_pDevice->SetTransform(TRANSFORM_VIEW, view));
    ASSERT_TRUE(m_pDevice->SetTransform(TRANSFORM_PROJECTION, projection));
    m_pDevice->SetRenderState(RS_CULLMODE, CULL_NONE);
    ClearTo(0xFF000000);
    CVertexBuffer* pBuffer = m_pDevice->GetPNT1Buffer();
    void* pData = nullptr;
    ASSERT_TRUE(pBuffer->Lock(0, 0, &pData, LOCK_DISCARD));
    auto* v = static_cast<SVertexPNT1*>(pData);
    v[0] = {-3, 3, -5, 0, 0, 1, 0, 0};
    v[1] = {3, 3, -5, 0, 0, 1, 1, 0};
    v[2] = {-3, -3, -5, 0, 0, 1, 0, 1};
    v[3] = {3, -3, -5, 0, 0, 1, 1, 1};
    ASSERT_TRUE(pBuffer->Unlock());
    ASSERT_TRUE(m_pDevice->SetVertexBuffer(0, pBuffer, 0));
    ASSERT_TRUE(m_pDevice->DrawPrimitive(PT_TRIANGLESTRIP, 0, 2));
    // Tolerance 2 allows for rounding in the lighting.
    ExpectPixel(kWidth / 2, kHeight / 2, 0xFFFFFF, 2);
}

// A model scaled in the world (squeezed flat, stretched deep, grown whole) is
// lit as its shape says: its normals are turned by the scaling but keep their
// length, so a face half turned from the light stays half bright.
TEST_F(RenderDeviceGLPixels, ScaledModelsAreLitAsTheirFacesAreTurned)
{
    // The light is set before any world transform, with an identity view.
    CRenderLight light = {};
    light.nType = LIGHT_DIRECTIONAL;
    light.Diffuse = {1, 1, 1, 1};
    // 60 degrees off the quad's normal: half the light.
    light.Direction = CVector3(0.8660254f, 0, -0.5f);
    ASSERT_TRUE(m_pDevice->SetLight(0, &light));
    ASSERT_TRUE(m_pDevice->LightEnable(0, 1));
    CMatrix projection;
    ASSERT_TRUE(projection.SetPerspective(1.2f, static_cast<float>(kWidth) / kHeight, 1.0f, 100.0f, 1));
    ASSERT_TRUE(m_pDevice->SetTransform(TRANSFORM_VIEW, CMatrix::Identity()));
    ASSERT_TRUE(m_pDevice->SetTransform(TRANSFORM_PROJECTION, projection));
    m_pDevice->SetRenderState(RS_CULLMODE, CULL_NONE);
    struct SScale {
        float x, y, z;
    };
    // The cases are uniform, flattening along z, stretching along z, growing three times and
    // shrinking by half. Without renormalising, a normal scaled by 5 or by 0.2 would push the
    // light past white or down toward black.
    const SScale scales[] = {{1, 1, 1}, {1, 1, 0.2f}, {1, 1, 5}, {3, 3, 3}, {0.5f, 0.5f, 0.5f}};
    for (const SScale& s : scales) {
        SCOPED_TRACE(testing::Message() << "scale " << s.x << ", " << s.y << ", " << s.z);
        CMatrix scale, place;
        scale.SetScale(s.x, s.y, s.z);
        place.SetTranslation(0, 0, 5);
        // The world transform combines the scale with a move to z = 5, placing the quad in front
        // of the identity view.
        ASSERT_TRUE(m_pDevice->SetTransform(TRANSFORM_WORLD, scale * place));
        ClearTo(0xFF000000);
        CVertexBuffer* pBuffer = m_pDevice->GetPNT1Buffer();
        void* pData = nullptr;
        ASSERT_TRUE(pBuffer->Lock(0, 0, &pData, LOCK_DISCARD));
        auto* v = static_cast<SVertexPNT1*>(pData);
        // The quad spans ±6 in its own space, so even at half scale it covers the centre pixel.
        v[0] = {-6, 6, 0, 0, 0, 1, 0, 0};
        v[1] = {6, 6, 0, 0, 0, 1, 1, 0};
        v[2] = {-6, -6, 0, 0, 0, 1, 0, 1};
        v[3] = {6, -6, 0, 0, 0, 1, 1, 1};
        ASSERT_TRUE(pBuffer->Unlock());
        ASSERT_TRUE(m_pDevice->SetVertexBuffer(0, pBuffer, 0));
        ASSERT_TRUE(m_pDevice->DrawPrimitive(PT_TRIANGLESTRIP, 0, 2));
        // Tolerance 4 covers the rounding of the half-lit value.
        ExpectPixel(kWidth / 2, kHeight / 2, 0x808080, 4);
    }
}

// Draws "Hi" in a vector font and checks that the bright pixels fall only inside the box the text
// measures.
TEST_F(RenderDeviceGLPixels, TextInTheConvertedFont)
{
    const std::string path = std::string(testsupport::RunDir()) + "/data/fonts/dejavu_sans.vfn";
    // The font file is generated by the build and may be missing, in which case the test is
    // skipped.
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "the converted font is not built: " << path;
    auto owner = std::make_unique<CVectorFont>();
    CVectorFont* pFont = owner.get();
    ASSERT_TRUE(pFont->Load(path.c_str(), m_pDevice)) << pFont->GetLoadError();
    ClearTo(0xFF000000);
    const float fX = 8, fY = 10, fScale = 1.0f;
    ASSERT_TRUE(
        m_pDevice->DrawText(CVector3(fX, fY, 0.5f), "Hi", 2, pFont, 0, 0, 0xFFFFFFFF, fScale, fScale, 0));
    // The width is measured with the same string, font and scale as the draw, so the box matches
    // what was drawn.
    const float fWidth = m_pDevice->GetTextWidth("Hi", 2, pFont, fScale, 0);
    const float fHeight = pFont->GetHeight() * fScale;
    ASSERT_GT(fWidth, 4.0f);
    std::vector<uint32_t> frame;
    ASSERT_TRUE(m_pDevice->ReadPixels(0, 0, kWidth, kHeight, frame));
    int nInside = 0, nOutside = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // Only the low byte, blue, is tested. The text is white, so any bright glyph pixel
            // passes the threshold of 128.
            if ((frame[y * kWidth + x] & 0xFF) < 128) continue;
            // The box is widened by one pixel on every side to allow for edge coverage and
            // rounding.
            const int bInside = x >= fX - 1 && x <= fX + fWidth + 1 && y >= fY - 1 && y <= fY + fHeight + 1;
            (bInside ? nInside : nOutside)++;
        }
    }
    EXPECT_GT(nInside, 40) << "the glyphs left bright pixels";
    EXPECT_EQ(nOutside, 0) << "nothing is drawn outside the text's box";
    // The stem of the H: a bright column in its left quarter.
    int nStem = 0;
    // An H has a full-height stem in the left quarter of its box, so many bright pixels there show
    // the glyph is upright and in place.
    for (int y = static_cast<int>(fY); y < fY + fHeight; ++y)
        for (int x = static_cast<int>(fX); x < fX + fWidth / 4; ++x)
            nStem += (frame[y * kWidth + x] & 0xFF) >= 128;
    EXPECT_GT(nStem, 10);
    owner.reset();
}

// Each texture-stage operation must produce the expected colour whichever combiner extensions the
// device is allowed to use.
TEST_F(RenderDeviceGLPixels, StageOperationsThroughCombiners)
{
    // Texture texel 0xFF204080, vertex colour 0x80406020 (diffuse), texture factor 0xFF102030.
    auto pTexture = MakeTexture(1, 1, {0xFF204080});
    m_pDevice->SetRenderState(RS_TEXTUREFACTOR, 0xFF102030);
    struct SCase {
        uint32_t nOp, nArg0, nArg1, nArg2, nExpected;
    };
    // Worked values with texel T, diffuse D and factor F. ADD gives T + D = 0x20+0x40 = 0x60.
    // MODULATE2X gives 2·0x20·0x40/0xFF ≈ 0x10. BLENDDIFFUSEALPHA mixes T and F by D's alpha 0x80,
    // giving red ≈ 0x18. LERP gives F·T + (1 − F)·D, with red ≈ 0x3E.
    const SCase aCases[] = {
        {TOP_SELECTARG1, TA_CURRENT, TA_TFACTOR, TA_CURRENT, 0x102030},
        {TOP_SELECTARG2, TA_CURRENT, TA_TEXTURE, TA_DIFFUSE | TA_COMPLEMENT, 0xBF9FDF},
        {TOP_ADD, TA_CURRENT, TA_TEXTURE, TA_DIFFUSE, 0x60A0A0},
        {TOP_SUBTRACT, TA_CURRENT, TA_TEXTURE, TA_TFACTOR, 0x102050},
        {TOP_MODULATE2X, TA_CURRENT, TA_TEXTURE, TA_DIFFUSE, 0x103020},
        {TOP_BLENDDIFFUSEALPHA, TA_CURRENT, TA_TEXTURE, TA_TFACTOR, 0x183058},
        {TOP_MULTIPLYADD, TA_TFACTOR, TA_TEXTURE, TA_DIFFUSE, 0x183840},
        {TOP_LERP, TA_TFACTOR, TA_TEXTURE, TA_DIFFUSE, 0x3E5C32},
    };
    ASSERT_TRUE(m_pDevice->SetTexture(0, pTexture.get()));
    // Both extensions, then combine4 alone, then neither (inexact operations
    // skipped); each as far as the driver has them (Mesa has both).
    SGLCombinerCaps aCaps[3];
    aCaps[0].bCombine3 = aCaps[0].bCombine4 = 1;
    aCaps[1].bCombine4 = 1;
    for (SGLCombinerCaps& caps : aCaps) {
        // The capabilities are first restricted and then read back, so each case runs with what
        // the device actually grants.
        m_pDevice->RestrictCombinerCaps(caps);
        caps = m_pDevice->GetCombinerCaps();
        for (const SCase& c : aCases) {
            const uint32_t aArgs[3] = {c.nArg0, c.nArg1, c.nArg2};
            // Operations that these capabilities can only approximate are skipped, because their
            // colour is not expected to match.
            if (!glcombine::Describe(c.nOp, aArgs, 0, caps).bExact) continue;
            m_pDevice->SetTextureState(0, TS_COLOROP, c.nOp);
            m_pDevice->SetTextureState(0, TS_COLORARG0, c.nArg0);
            m_pDevice->SetTextureState(0, TS_COLORARG1, c.nArg1);
            m_pDevice->SetTextureState(0, TS_COLORARG2, c.nArg2);
            ClearTo(0xFF000000);
            // Blending is off by default, so the vertex alpha 0x80 affects only BLENDDIFFUSEALPHA,
            // which reads it as the blend factor.
            ASSERT_TRUE(Rect(0, 0, 16, 16, 0x80406020));
            uint32_t nActual = Pixel(8, 8);
            EXPECT_LE(ColourDistance(nActual, c.nExpected), 3)
                << "operation " << c.nOp << " with combine3 " << caps.bCombine3 << ", combine4 "
                << caps.bCombine4 << ": " << std::hex << nActual << ", expected " << c.nExpected;
        }
    }
}

// Addressing state set before a texture is bound, and state changed while it is bound, must both
// reach the texture.
TEST_F(RenderDeviceGLPixels, SamplerStatesApplyToTheBoundTexture)
{
    auto pTexture = MakeTexture(2, 1, {0xFFFF0000, 0xFF00FF00});
    PointFiltering(0);
    // Addressing set before the bind (clamp) and changed while bound (wrap).
    m_pDevice->SetTextureState(0, TS_ADDRESSU, ADDRESS_CLAMP);
    ASSERT_TRUE(m_pDevice->SetTexture(0, pTexture.get()));
    ClearTo(0xFF000000);
    // u runs from 0 to 2 across 80 pixels, so each listed sample is 20 pixels apart and sits 0.5
    // further along in u.
    ASSERT_TRUE(m_pDevice->DrawRect(CVector3(0, 0, 0.5f), 80, 8, 0xFFFFFFFF, 0.0f, 0.0f, 2.0f, 1.0f));
    // With clamp, pixel 10 has u 0.25 and falls in texel 0, red. Pixel 30 has u 0.75, green.
    // Beyond u 1 the samples stay on the edge texel, green.
    const uint32_t aClamp[4] = {0xFF0000, 0x00FF00, 0x00FF00, 0x00FF00};
    for (int i = 0; i < 4; ++i) ExpectPixel(10 + i * 20, 4, aClamp[i], 0);
    m_pDevice->SetTextureState(0, TS_ADDRESSU, ADDRESS_WRAP);
    ASSERT_TRUE(m_pDevice->DrawRect(CVector3(0, 0, 0.5f), 80, 8, 0xFFFFFFFF, 0.0f, 0.0f, 2.0f, 1.0f));
    // With wrap, pixel 50 at u 1.25 repeats from 0.25 and comes out red again.
    const uint32_t aWrap[4] = {0xFF0000, 0x00FF00, 0xFF0000, 0x00FF00};
    for (int i = 0; i < 4; ++i) ExpectPixel(10 + i * 20, 4, aWrap[i], 0);
}

TEST_F(RenderDeviceGLPixels, CreationSetsTheEngineDefaults)
{
    // The headless twin starts from the same states, so that what passes
    // there holds here.
    CRenderDeviceRecording twin;
    // The recording device is created with the same size and bit depth.
    ASSERT_TRUE(twin.Create(nullptr, kWidth, kHeight, 32, 0, 0, 0, 8, 8, 8, nullptr, 0));
    // Every render state and every stage's texture state must match between the two devices.
    for (int nState = 0; nState < RS_COUNT; ++nState)
        EXPECT_EQ(m_pDevice->GetRenderState(nState), twin.GetRenderState(nState))
            << "render state " << nState;
    for (int nStage = 0; nStage < MAX_TEXTURE_STAGES; ++nStage) {
        for (int nState = 0; nState < TS_COUNT; ++nState)
            EXPECT_EQ(m_pDevice->GetTextureState(nStage, nState), twin.GetTextureState(nStage, nState))
                << "stage " << nStage << ", texture state " << nState;
    }
    // Explicit values guard against both devices changing their defaults together.
    const uint32_t aDefaults[][2] = {{RS_ZENABLE, DEPTH_ON},
                                     {RS_ZFUNC, CMP_LESSEQUAL},
                                     {RS_LIGHTING, 1},
                                     {RS_CULLMODE, CULL_CCW},
                                     {RS_STENCILFUNC, CMP_ALWAYS},
                                     {RS_STENCILMASK, 0xFFFFFFFF},
                                     {RS_STENCILWRITEMASK, 0xFFFFFFFF},
                                     {RS_ALPHABLENDENABLE, 0},
                                     {RS_TEXTUREFACTOR, 0xFFFFFFFF}};
    for (const auto& d : aDefaults)
        EXPECT_EQ(m_pDevice->GetRenderState(static_cast<int>(d[0])), d[1]) << d[0];
    EXPECT_EQ(m_pDevice->GetTextureState(0, TS_COLOROP), static_cast<uint32_t>(TOP_MODULATE));
    EXPECT_EQ(m_pDevice->GetTextureState(1, TS_COLOROP), static_cast<uint32_t>(TOP_DISABLE));
    EXPECT_EQ(m_pDevice->GetTextureState(3, TS_MINFILTER), static_cast<uint32_t>(FILTER_LINEAR));
    EXPECT_EQ(m_pDevice->GetTextureState(3, TS_ADDRESSU), static_cast<uint32_t>(ADDRESS_WRAP));

    // Less-or-equal: a second rectangle at the same depth wins.
    ClearTo(0xFF000000);
    // With less-or-equal, the second rectangle at the same depth 0.5 passes and replaces the
    // first.
    ASSERT_TRUE(Rect(0, 0, 32, 32, 0xFFFF0000, 0.5f));
    ASSERT_TRUE(Rect(0, 0, 32, 32, 0xFF00FF00, 0.5f));
    ExpectPixel(16, 16, 0x00FF00, 0);
    // Stage 1 is disabled: a texture bound there changes nothing.
    auto pBlack = MakeTexture(1, 1, {0xFF000000});
    // Stage 1 is disabled by default, so the black texture bound there must not darken anything.
    ASSERT_TRUE(m_pDevice->SetTexture(1, pBlack.get()));
    // The blue rectangle does not overlap the earlier rectangles, so its depth of 0.4 plays no
    // part in this check.
    ASSERT_TRUE(Rect(40, 0, 32, 32, 0xFF0000FF, 0.4f));
    ExpectPixel(56, 16, 0x0000FF, 0);
}

} // namespace

// The render device's shared part: tables, matrix stack, start-up, kept
// state, the immediate drawing helpers and the geometric helpers, run on the
// recording device.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "core/CLogFile.h"
#include "graphics/CMatrixStack.h"
#include "graphics/CRenderDeviceRecording.h"
#include "graphics/CTexture2D.h"
#include "graphics/CVectorFont.h"
#include "graphics/CVertexBuffer.h"
#include "graphics/FontFormat.h"
#include "support/TestPaths.h"

namespace {

// Compares every byte, so two matrices match only when each float is the same bit for bit, with no
// tolerance.
bool SameMatrix(const CMatrix& a, const CMatrix& b)
{
    return std::memcmp(&a, &b, sizeof(CMatrix)) == 0;
}

constexpr float kPi = 3.14159265358979f;

// The defaults give the three shared buffers 8192, 2048 and 8192 vertices; tests pass smaller
// counts to force batching or a missing buffer.
std::unique_ptr<CRenderDeviceRecording> MakeDevice(int nPNT1 = 8192, int nPCT2 = 2048, int nPRC2T1 = 8192)
{
    auto pDevice = std::make_unique<CRenderDeviceRecording>();
    EXPECT_EQ(1, pDevice->Create(nullptr, 640, 480, 32, 0, 0, 0, nPNT1, nPCT2, nPRC2T1, nullptr, 0));
    // Drops what Create recorded so each test sees only its own draws and calls.
    pDevice->ClearRecord();
    return pDevice;
}

// The game camera: eye at (0, 0, -12.8) looking at the origin along +z.
void ApplyGameCamera(CRenderDevice* pDevice)
{
    CMatrix view;
    // The view moves the world by +12.8 along z, which brings the eye at (0, 0, -12.8) to the
    // origin.
    view.SetTranslation(0.0f, 0.0f, 12.8f);
    CMatrix projection;
    // A 45 degree vertical field over the 640 by 480 aspect, with the near plane at 1 and the far
    // at 100.
    projection.SetPerspective(kPi / 4.0f, 640.0f / 480.0f, 1.0f, 100.0f, 1);
    pDevice->SetTransform(TRANSFORM_VIEW, view);
    pDevice->SetTransform(TRANSFORM_PROJECTION, projection);
}

// All vertices of all recorded draws, in order, as one layout.
template <typename T> std::vector<T> AllVertices(const CRenderDeviceRecording& device)
{
    // Joining every draw's vertices lets a batched drawing be compared with one drawn in a single
    // call.
    std::vector<T> aResult;
    for (const auto& draw : device.GetDraws()) {
        for (int i = 0; i < draw.GetVertexCount(); ++i)
            aResult.push_back(draw.Vertex<T>(i));
    }
    return aResult;
}

} // namespace

TEST(RenderDeviceTables, VertexSizeFollowsTheFormatWord)
{
    const struct {
        unsigned int nFormat;
        int nSize;
    } aCases[] = {
        {VF_PNT1, 32}, {VF_PCT2, 32}, {VF_PRC2T1, 32}, {VF_SHADOW, 16}, {0, 0},
        {2, 12},       {4, 16},       {6, 16},         {8, 20},         {10, 24},
        {12, 28},      {2 | 32, 16},  {2 | 128, 16},   {4 | 0x300, 40}, {16, 12},
    };
    // Each format word maps to a vertex size in bytes and the word 0 to 0; the four named layouts
    // come to the sizes of their structs below, so a buffer sized from a format fits its struct.
    for (const auto& c : aCases)
        EXPECT_EQ(c.nSize, CRenderDevice::GetVertexSize(c.nFormat)) << c.nFormat;
    // The numeric values of the named layouts are fixed here, so a change to any of them shows up.
    EXPECT_EQ(274u, static_cast<unsigned int>(VF_PNT1));
    EXPECT_EQ(578u, static_cast<unsigned int>(VF_PCT2));
    EXPECT_EQ(452u, static_cast<unsigned int>(VF_PRC2T1));
    EXPECT_EQ(66u, static_cast<unsigned int>(VF_SHADOW));
    EXPECT_EQ(32u, sizeof(SVertexPNT1));
    EXPECT_EQ(32u, sizeof(SVertexPCT2));
    EXPECT_EQ(32u, sizeof(SVertexPRC2T1));
    EXPECT_EQ(16u, sizeof(SVertexShadow));
}

TEST(RenderDeviceTables, FormatBytes)
{
    const int aBytes[FMT_COUNT] = {0, 3, 4, 4, 2, 2, 2, 2, 1, 1, 2, 2, 4, 4, 2, 1, 1,
                                   2, 1, 2, 2, 4, 4, 4, 4, 2, 4, 2, 4, 2, 4, 4, 2, 4};
    // Each format index has its own byte count; -1 and FMT_COUNT, just outside the range, both
    // give 0.
    for (int i = 0; i < FMT_COUNT; ++i)
        EXPECT_EQ(aBytes[i], CRenderDevice::GetFormatBytes(i)) << i;
    EXPECT_EQ(0, CRenderDevice::GetFormatBytes(-1));
    EXPECT_EQ(0, CRenderDevice::GetFormatBytes(FMT_COUNT));
    EXPECT_EQ(28, FMT_D24S8);
    EXPECT_EQ(29, FMT_D16);
    EXPECT_EQ(33, FMT_INDEX32);
}

TEST(RenderDeviceTables, PrimitiveVertexCounts)
{
    // Columns are primitive type, primitive count and expected vertices: lists take 1, 2 or 3 per
    // primitive, a line strip n + 1, triangle strips and fans n + 2.
    const int aCases[][3] = {{PT_POINTLIST, 5, 5},
                             {PT_LINELIST, 3, 6},
                             {PT_LINESTRIP, 3, 4},
                             {PT_TRIANGLELIST, 2, 6},
                             {PT_TRIANGLESTRIP, 2, 4},
                             {PT_TRIANGLEFAN, 3, 5},
                             {6, 1, 0},
                             {-1, 1, 0},
                             {PT_TRIANGLELIST, 0, 0},
                             {PT_LINELIST, -4, 0},
                             {PT_TRIANGLELIST, 0x7FFFFFFF, 0}};
    // Unknown types 6 and -1 and counts of 0 or below give 0; so does a triangle list of
    // 0x7FFFFFFF primitives, whose 3 x 2147483647 vertices do not fit in an int.
    for (const auto& c : aCases)
        EXPECT_EQ(c[2], CRenderDevice::GetPrimitiveVertexCount(c[0], c[1])) << c[0] << " " << c[1];
}

TEST(RenderDeviceTables, RenderStatesAreKeptAndIgnoredStatesChangeNothing)
{
    auto pDevice = MakeDevice();
    const int aNumbers[] = {
        RS_ZENABLE,        RS_FILLMODE,       RS_SHADEMODE,     RS_ZWRITEENABLE,     RS_ALPHATESTENABLE,
        RS_LASTPIXEL,      RS_SRCBLEND,       RS_DESTBLEND,     RS_CULLMODE,         RS_ZFUNC,
        RS_ALPHAREF,       RS_ALPHAFUNC,      RS_DITHERENABLE,  RS_ALPHABLENDENABLE, RS_FOGENABLE,
        RS_SPECULARENABLE, RS_FOGCOLOR,       RS_FOGTABLEMODE,  RS_FOGSTART,         RS_FOGEND,
        RS_FOGDENSITY,     RS_RANGEFOGENABLE, RS_STENCILENABLE, RS_STENCILFAIL,      RS_STENCILZFAIL,
        RS_STENCILPASS,    RS_STENCILFUNC,    RS_STENCILREF,    RS_STENCILMASK,      RS_STENCILWRITEMASK,
        RS_TEXTUREFACTOR};
    // The first 31 state numbers run 0 to 30 in the order listed, and RS_LIGHTING sits at 40.
    for (int i = 0; i < 31; ++i)
        EXPECT_EQ(i, aNumbers[i]);
    EXPECT_EQ(40, RS_LIGHTING);

    // Each state is written a value of its own, 0x5A5A0000 plus its number, so a write landing in
    // the wrong slot would show.
    for (int nState = 0; nState < RS_COUNT; ++nState) {
        const uint32_t nBefore = pDevice->GetRenderState(nState);
        EXPECT_EQ(1, pDevice->SetRenderState(nState, 0x5A5A0000u + static_cast<uint32_t>(nState)));
        // States 31 to 39 are accepted but not stored: the read gives the value from before, yet
        // SetRenderState still answers 1.
        const bool bIgnored = nState >= 31 && nState <= 39;
        EXPECT_EQ(bIgnored ? nBefore : 0x5A5A0000u + nState, pDevice->GetRenderState(nState)) << nState;
    }
    // Numbers outside the table, 41 and -1, are still answered with 1.
    EXPECT_EQ(1, pDevice->SetRenderState(41, 7));
    EXPECT_EQ(1, pDevice->SetRenderState(-1, 7));
}

TEST(RenderDeviceTables, TextureStatesPerStageAndCreationDefaults)
{
    auto pDevice = MakeDevice();
    // Creation gives each stage linear filtering and coordinate set 0, with colour modulation on
    // stage 0 and the others disabled.
    for (int nStage = 0; nStage < MAX_TEXTURE_STAGES; ++nStage) {
        EXPECT_EQ(uint32_t(FILTER_LINEAR), pDevice->GetTextureState(nStage, TS_MINFILTER));
        EXPECT_EQ(uint32_t(FILTER_LINEAR), pDevice->GetTextureState(nStage, TS_MAGFILTER));
        EXPECT_EQ(uint32_t(FILTER_LINEAR), pDevice->GetTextureState(nStage, TS_MIPFILTER));
        EXPECT_EQ(0u, pDevice->GetTextureState(nStage, TS_TEXCOORDINDEX));
        EXPECT_EQ(uint32_t(nStage == 0 ? TOP_MODULATE : TOP_DISABLE),
                  pDevice->GetTextureState(nStage, TS_COLOROP));
    }
    // Render-state defaults from creation: a less-or-equal depth test, lighting on and a stencil
    // mask of all ones.
    EXPECT_EQ(uint32_t(CMP_LESSEQUAL), pDevice->GetRenderState(RS_ZFUNC));
    EXPECT_EQ(1u, pDevice->GetRenderState(RS_LIGHTING));
    EXPECT_EQ(0xFFFFFFFFu, pDevice->GetRenderState(RS_STENCILMASK));

    const struct {
        int nState;
        int nNumber;
    } aNumbers[] = {{TS_COLOROP, 0},        {TS_ALPHAOP, 3},
                    {TS_TEXCOORDINDEX, 10}, {TS_ADDRESSU, 11},
                    {TS_ADDRESSV, 12},      {TS_BORDERCOLOR, 13},
                    {TS_MAGFILTER, 14},     {TS_MIPFILTER, 16},
                    {TS_MAXANISOTROPY, 19}, {TS_TEXTURETRANSFORMFLAGS, 22},
                    {TS_ADDRESSW, 23},      {TS_RESULTARG, 26}};
    for (const auto& n : aNumbers)
        EXPECT_EQ(n.nNumber, n.nState);
    EXPECT_EQ(25, TOP_LERP);
    EXPECT_EQ(14, BLEND_INVBLENDFACTOR);
    EXPECT_EQ(7, STENCILOP_DECR);

    // Stage 3 keeps whatever is written to each of its states.
    for (int nState = 0; nState < TS_COUNT; ++nState) {
        EXPECT_EQ(1, pDevice->SetTextureState(3, nState, 100u + nState));
        EXPECT_EQ(100u + nState, pDevice->GetTextureState(3, nState));
    }
    // Writing stage 3 leaves stage 2 at its defaults.
    EXPECT_EQ(uint32_t(FILTER_LINEAR), pDevice->GetTextureState(2, TS_MINFILTER));
    // A state number of TS_COUNT or a stage of 8 is still answered with 1.
    EXPECT_EQ(1, pDevice->SetTextureState(3, TS_COUNT, 1));
    EXPECT_EQ(1, pDevice->SetTextureState(8, TS_COLOROP, 1));
}

TEST(MatrixStack, EmptyAnswersIdentityAndPushPopTranslate)
{
    CMatrixStack stack;
    CMatrix identity = CMatrix::Identity();
    EXPECT_TRUE(SameMatrix(identity, stack.Top()));
    // Pop, SetTop and Translate on an empty stack change nothing and leave the depth at 0.
    stack.Pop();
    CMatrix scale;
    scale.SetScale(2.0f, 2.0f, 2.0f);
    stack.SetTop(scale); // nothing when empty
    EXPECT_TRUE(SameMatrix(identity, stack.Top()));
    stack.Translate(1.0f, 0.0f, 0.0f);
    EXPECT_EQ(0, stack.GetDepth());

    stack.Push();
    stack.SetTop(scale);
    stack.Translate(1.0f, 2.0f, 3.0f); // top = scale x translation
    // Worked: (1, 1, 1) is scaled by 2 to (2, 2, 2) and then moved by (1, 2, 3) to (3, 4, 5), so
    // the scale acts first.
    CVector3 p = stack.Top().TransformPoint(CVector3(1.0f, 1.0f, 1.0f));
    EXPECT_FLOAT_EQ(3.0f, p.x);
    EXPECT_FLOAT_EQ(4.0f, p.y);
    EXPECT_FLOAT_EQ(5.0f, p.z);
    const CMatrix below = stack.Top();
    stack.Push(); // a copy of the top
    EXPECT_TRUE(SameMatrix(below, stack.Top()));
    // The new move is added after the earlier ones: x goes from 3 to 4, unscaled, not to 5.
    stack.Translate(1.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(4.0f, stack.Top().TransformPoint(CVector3(1.0f, 1.0f, 1.0f)).x);
    // Pop brings back the copy below, so x is 3 again.
    stack.Pop();
    EXPECT_FLOAT_EQ(3.0f, stack.Top().TransformPoint(CVector3(1.0f, 1.0f, 1.0f)).x);
}

TEST(RenderDeviceCreate, SharedBuffersAndDefaults)
{
    // 100 PNT1 vertices, no PCT2 buffer and 50 PRC2T1 vertices; a count of 0 creates no buffer.
    auto pDevice = MakeDevice(100, 0, 50);
    ASSERT_NE(nullptr, pDevice->GetPNT1Buffer());
    EXPECT_EQ(nullptr, pDevice->GetPCT2Buffer());
    ASSERT_NE(nullptr, pDevice->GetPRC2T1Buffer());
    // Worked: 100 vertices of 32 bytes make 3200.
    EXPECT_EQ(3200, pDevice->GetPNT1Buffer()->GetSize());
    EXPECT_EQ(274u, pDevice->GetPNT1Buffer()->GetFormat());
    EXPECT_EQ(100, pDevice->GetPNT1Buffer()->GetVertexCount());
    EXPECT_EQ(0, pDevice->GetPNT1Buffer()->GetPool());
    EXPECT_EQ(520u, pDevice->GetPNT1Buffer()->GetUsage());
    EXPECT_EQ(0, pDevice->GetPCT2Count());
    EXPECT_EQ(50, pDevice->GetPRC2T1Count());
    ASSERT_NE(nullptr, pDevice->GetMatrixStack());
    EXPECT_EQ(FMT_D24S8, pDevice->GetMode().nDepthStencilFormat);

    // Helpers that need the absent PCT2 buffer fail.
    EXPECT_EQ(0, pDevice->DrawAxes(1.0f));
    EXPECT_EQ(0, pDevice->DrawWireSphere(CVector3(), 1.0f, 0xFFFFFFFFu, 12));
    EXPECT_EQ(0, pDevice->DrawBillboard(CVector3(), 1.0f, 1.0f, 0xFFFFFFFFu, CQuaternion()));

    // Every transform starts as the identity; the 8 lights are white directional ones.
    CMatrix identity = CMatrix::Identity();
    for (int nKind = 0; nKind < TRANSFORM_COUNT; ++nKind) {
        CMatrix m;
        ASSERT_EQ(1, pDevice->GetTransform(nKind, &m));
        EXPECT_EQ(0, std::memcmp(&identity, &m, sizeof(CMatrix))) << nKind;
    }
    CMatrix unused;
    // TRANSFORM_COUNT is one past the last kind the loop covered, so both get and set answer 0.
    EXPECT_EQ(0, pDevice->GetTransform(TRANSFORM_COUNT, &unused));
    EXPECT_EQ(0, pDevice->SetTransform(TRANSFORM_COUNT, unused));
    CRenderLight light;
    // Light 7 is the last slot; index 8 is refused below.
    ASSERT_EQ(1, pDevice->GetLight(7, &light));
    EXPECT_EQ(LIGHT_DIRECTIONAL, light.nType);
    EXPECT_FLOAT_EQ(1.0f, light.Diffuse.g);
    EXPECT_FLOAT_EQ(1.0f, light.Direction.z);
    EXPECT_FLOAT_EQ(1.0f, light.Attenuation0);
    EXPECT_FLOAT_EQ(0.0f, light.Ambient.r);
    // SetLight refuses an index of 8, a null light and a light type of 3, answering 0 to each.
    EXPECT_EQ(0, pDevice->SetLight(8, &light));
    EXPECT_EQ(0, pDevice->SetLight(0, nullptr));
    CRenderLight unknown = light;
    unknown.nType = 3;
    EXPECT_EQ(0, pDevice->SetLight(1, &unknown));
    // A changed range survives the set and get round trip.
    light.Range = 42.0f;
    EXPECT_EQ(1, pDevice->SetLight(2, &light));
    CRenderLight copy;
    pDevice->GetLight(2, &copy);
    EXPECT_FLOAT_EQ(42.0f, copy.Range);
    // bEnabled starts at 5 so the check proves GetLightEnable wrote it.
    int bEnabled = 5;
    EXPECT_EQ(1, pDevice->LightEnable(3, 1));
    EXPECT_EQ(1, pDevice->GetLightEnable(3, &bEnabled));
    EXPECT_EQ(1, bEnabled);
    EXPECT_EQ(0, pDevice->LightEnable(8, 1));
    CRenderViewport view;
    // The viewport takes its size from the 640 by 480 given to Create.
    ASSERT_EQ(1, pDevice->GetViewport(&view));
    EXPECT_EQ(640u, view.Width);
    EXPECT_EQ(480u, view.Height);
}

TEST(RenderDeviceCreate, FailedSharedBufferFailsCreateAndDestroys)
{
    CRenderDeviceRecording device;
    // One creation is made to fail; Create then has to answer 0 and undo the rest of its start-up.
    device.FailNextCreates(1);
    EXPECT_EQ(0, device.Create(nullptr, 640, 480, 16, 0, 0, 0, 10, 10, 10, nullptr, 0));
    // Nothing of the start-up remains: no shared buffers, no matrix stack and no live vertex
    // buffer.
    EXPECT_EQ(nullptr, device.GetPNT1Buffer());
    EXPECT_EQ(nullptr, device.GetPCT2Buffer());
    EXPECT_EQ(nullptr, device.GetMatrixStack());
    EXPECT_EQ(0, device.GetLiveVertexBuffers());
}

TEST(RenderDeviceCreate, ResourcesOutlivingTheDeviceReleaseNothing)
{
    CVertexBuffer* pBuffer = new CVertexBuffer();
    CTexture2D* pTexture = new CTexture2D();
    {
        auto pDevice = MakeDevice();
        // Both resources are made on the device before it and deleted only after its Destroy.
        ASSERT_EQ(1, pBuffer->Create(64, VF_PCT2, POOL_MANAGED, 0, pDevice.get()));
        ASSERT_EQ(1, pTexture->Create(4, 4, 1, FMT_A8R8G8B8, POOL_MANAGED, 0, pDevice.get()));
        // Destroy clears the buffer's handle to 0 and detaches it, which GetDevice reports by
        // writing null.
        EXPECT_EQ(1, pDevice->Destroy());
        EXPECT_EQ(0, pBuffer->GetHandle());
        CRenderDevice* pOwner = pDevice.get();
        pBuffer->GetDevice(&pOwner);
        EXPECT_EQ(nullptr, pOwner);
        // A new start must not hand the old handles to anyone twice.
        ASSERT_EQ(1, pDevice->Create(nullptr, 640, 480, 32, 0, 0, 0, 8, 8, 8, nullptr, 0));
        // Clearing the record here makes the call count below cover only the delete.
        pDevice->ClearRecord();
        delete pBuffer;
        // Deleting the detached buffer releases no vertex buffer, so its old handle cannot reach
        // one the new start holds.
        EXPECT_EQ(0, pDevice->CountCalls("ReleaseVertexBuffer"));
        EXPECT_EQ(3, pDevice->GetLiveVertexBuffers());
    }
    // The device is gone entirely now.
    EXPECT_EQ(0, pTexture->Upload(1));
    // The texture is still the test's own to delete after the device has gone; Upload on it
    // answered 0.
    delete pTexture;
}

TEST(RenderDeviceDraw, DrawRectWritesOneStripOfPreTransformedVertices)
{
    auto pDevice = MakeDevice();
    // Position (10, 20, 0.5), 100 by 50 pixels, texture u from 0 to 1 and v from 0.25 to 0.75.
    ASSERT_EQ(1, pDevice->DrawRect(CVector3(10.0f, 20.0f, 0.5f), 100.0f, 50.0f, 0x80FF0000u, 0.0f, 0.25f,
                                   1.0f, 0.75f));
    ASSERT_EQ(1u, pDevice->GetDraws().size());
    const auto& draw = pDevice->GetDraws()[0];
    EXPECT_EQ(PT_TRIANGLESTRIP, draw.nType);
    EXPECT_EQ(2, draw.nPrimitiveCount);
    // 452 is VF_PRC2T1, the pre-transformed layout.
    EXPECT_EQ(452u, draw.nFormat);
    // Corners in strip order: top left, top right, bottom left, bottom right; worked, the right
    // edge is 10 + 100 = 110 and the bottom 20 + 50 = 70.
    const float aExpected[4][4] = {
        {10, 20, 0.0f, 0.25f}, {110, 20, 1.0f, 0.25f}, {10, 70, 0.0f, 0.75f}, {110, 70, 1.0f, 0.75f}};
    for (int i = 0; i < 4; ++i) {
        SVertexPRC2T1 v = draw.Vertex<SVertexPRC2T1>(i);
        EXPECT_FLOAT_EQ(aExpected[i][0], v.x);
        EXPECT_FLOAT_EQ(aExpected[i][1], v.y);
        EXPECT_FLOAT_EQ(0.5f, v.z);
        // rhw is 1 and specular 0 at each corner.
        EXPECT_FLOAT_EQ(1.0f, v.rhw);
        EXPECT_EQ(0x80FF0000u, v.color);
        EXPECT_EQ(0u, v.specular);
        EXPECT_FLOAT_EQ(aExpected[i][2], v.u);
        EXPECT_FLOAT_EQ(aExpected[i][3], v.v);
    }
    // The whole rectangle goes through one lock of the shared buffer.
    EXPECT_EQ(1, pDevice->CountCalls("LockVertexBuffer"));
    EXPECT_NE(std::string::npos, pDevice->GetCalls()[0].find(" 8192")); // discard lock
}

TEST(RenderDeviceDraw, RotatedRectTurnsByMinusTheAngle)
{
    auto pDevice = MakeDevice();
    // Centre (100, 100), 20 by 10 so half sizes 10 and 5, turned a quarter turn.
    ASSERT_EQ(
        1, pDevice->DrawRotatedRect(CVector3(100.0f, 100.0f, 0.0f), 20.0f, 10.0f, 0xFFFFFFFFu, kPi / 2.0f));
    auto aVertices = AllVertices<SVertexPRC2T1>(*pDevice);
    // Worked: corner (-10, -5) becomes (-5, 10), and adding the centre gives (95, 110).
    ASSERT_EQ(4u, aVertices.size());
    // Corner (-10, -5) turned by -90 degrees about z: (x, y) -> (y, -x).
    EXPECT_NEAR(95.0f, aVertices[0].x, 1e-4f);
    EXPECT_NEAR(110.0f, aVertices[0].y, 1e-4f);
    // Texture coordinates stay with their corners: corner 0 keeps u 0 and corner 3 keeps v 1.
    EXPECT_FLOAT_EQ(0.0f, aVertices[0].u);
    EXPECT_FLOAT_EQ(1.0f, aVertices[3].v);
}

TEST(RenderDeviceDraw, HelpersDrawInBatchesWhenTheBufferIsSmall)
{
    // A PCT2 buffer of 5 vertices: 24 wire-box vertices go as 4 + 4 + ... lines.
    auto pSmall = MakeDevice(8, 5, 8);
    auto pLarge = MakeDevice();
    const CVector3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    // Unit axes along x, y and z, centre (1, 2, 3), half extents 1, 2 and 3.
    ASSERT_EQ(1, pSmall->DrawWireBox(CVector3(1, 2, 3), 1, 2, 3, x, y, z, 0xFF00FF00u));
    ASSERT_EQ(1, pLarge->DrawWireBox(CVector3(1, 2, 3), 1, 2, 3, x, y, z, 0xFF00FF00u));
    EXPECT_EQ(1u, pLarge->GetDraws().size());
    // A batch of 5 holds two whole lines, 4 vertices, so 24 vertices take 6 draws where the large
    // buffer takes one.
    EXPECT_EQ(6u, pSmall->GetDraws().size());
    auto aSmall = AllVertices<SVertexPCT2>(*pSmall);
    auto aLarge = AllVertices<SVertexPCT2>(*pLarge);
    ASSERT_EQ(24u, aSmall.size());
    ASSERT_EQ(aLarge.size(), aSmall.size());
    // Splitting into batches changes no position.
    for (size_t i = 0; i < aSmall.size(); ++i) {
        EXPECT_FLOAT_EQ(aLarge[i].x, aSmall[i].x);
        EXPECT_FLOAT_EQ(aLarge[i].y, aSmall[i].y);
        EXPECT_FLOAT_EQ(aLarge[i].z, aSmall[i].z);
    }
    // The box spans the centre plus or minus the half extents.
    float fMinX = 1e9f, fMaxZ = -1e9f;
    for (const auto& v : aLarge) {
        fMinX = std::min(fMinX, v.x);
        fMaxZ = std::max(fMaxZ, v.z);
    }
    // Worked: 1 - 1 = 0 along x and 3 + 3 = 6 along z.
    EXPECT_FLOAT_EQ(0.0f, fMinX);
    EXPECT_FLOAT_EQ(6.0f, fMaxZ);

    // A 12-segment sphere: three strips of 13 points, 36 lines in all, also
    // through a buffer of 5 (strips repeat their joint vertex).
    pSmall->ClearRecord();
    ASSERT_EQ(1, pSmall->DrawWireSphere(CVector3(0, 0, 0), 2.0f, 0xFFFFFFFFu, 12));
    int nLines = 0;
    for (const auto& draw : pSmall->GetDraws()) {
        EXPECT_EQ(PT_LINESTRIP, draw.nType);
        // Worked: a 13-point strip through a buffer of 5 goes as 5, 5 and 5 vertices, each batch
        // starting on the last vertex of the one before, so 13 + 2 vertices give 4 + 4 + 4 = 12
        // lines.
        EXPECT_LE(draw.GetVertexCount(), 5);
        nLines += draw.nPrimitiveCount;
        for (int i = 0; i < draw.GetVertexCount(); ++i) {
            SVertexPCT2 v = draw.Vertex<SVertexPCT2>(i);
            // Each vertex lies on the sphere of radius 2.
            EXPECT_NEAR(2.0f, std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), 1e-4f);
        }
        // No texture is bound for the wire lines.
        EXPECT_EQ(nullptr, draw.apTextures[0]);
    }
    EXPECT_EQ(36, nLines);

    // A buffer too small for one primitive fails.
    auto pTiny = MakeDevice(2, 1, 2);
    // Buffers of 2, 1 and 2 vertices: each helper below needs more than its buffer holds for a
    // single primitive, and answers 0.
    const float aSquare[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    EXPECT_EQ(0, pTiny->DrawAxes(1.0f));
    EXPECT_EQ(0, pTiny->DrawGrid(aSquare, sizeof(aSquare[0]), 2, 2, 0, 0));
    EXPECT_EQ(0, pTiny->DrawRect(CVector3(), 1, 1, 0, 0, 0, 1, 1));
}

TEST(RenderDeviceDraw, AxesAndBillboard)
{
    auto pDevice = MakeDevice();
    // Each axis runs from the origin out 2 units.
    ASSERT_EQ(1, pDevice->DrawAxes(2.0f));
    auto aAxes = AllVertices<SVertexPCT2>(*pDevice);
    ASSERT_EQ(6u, aAxes.size());
    EXPECT_EQ(PT_LINELIST, pDevice->GetDraws()[0].nType);
    // Endpoints come in the order x, y, z, each at 2 on its own axis with its own colour.
    EXPECT_EQ(0xFF0000FFu, aAxes[1].color);
    EXPECT_FLOAT_EQ(2.0f, aAxes[1].x);
    EXPECT_EQ(0xFF00FF00u, aAxes[3].color);
    EXPECT_FLOAT_EQ(2.0f, aAxes[3].y);
    EXPECT_EQ(0xFFFF0000u, aAxes[5].color);
    EXPECT_FLOAT_EQ(2.0f, aAxes[5].z);

    // The billboard draws in the camera-facing world and restores the old one.
    pDevice->ClearRecord();
    CMatrix world;
    // A scaled world set before the billboard, to check that it is put back afterwards.
    world.SetScale(3.0f, 3.0f, 3.0f);
    pDevice->SetTransform(TRANSFORM_WORLD, world);
    CQuaternion orientation;
    // The orientation is a quarter turn about y.
    orientation.FromAxisAngle(CVector3(0, 1, 0), kPi / 2.0f);
    ASSERT_EQ(1, pDevice->DrawBillboard(CVector3(5, 6, 7), 1.0f, 2.0f, 0xFFFFFFFFu, orientation));
    ASSERT_EQ(1u, pDevice->GetDraws().size());
    const auto& draw = pDevice->GetDraws()[0];
    SVertexPCT2 corner = draw.Vertex<SVertexPCT2>(0);
    // Worked: with width 1 and height 2 the first corner sits at (-1, 2) in the quad's own frame.
    EXPECT_FLOAT_EQ(-1.0f, corner.x);
    EXPECT_FLOAT_EQ(2.0f, corner.y);
    // The world turns the quad back by the camera's turn and moves it.
    CVector3 p = draw.world.TransformPoint(CVector3(0, 0, 0));
    // The draw's world puts the quad at x 5 exactly, so the scale of 3 set above is not part of
    // it.
    EXPECT_FLOAT_EQ(5.0f, p.x);
    CVector3 vTurned = draw.world.TransformVector(CVector3(1, 0, 0));
    // The quad's x axis is turned by the conjugate of the orientation, undoing the camera's turn.
    CVector3 vExpected = orientation.Conjugated().Rotate(CVector3(1, 0, 0));
    EXPECT_NEAR(vExpected.x, vTurned.x, 1e-5f);
    EXPECT_NEAR(vExpected.z, vTurned.z, 1e-5f);
    CMatrix after;
    pDevice->GetTransform(TRANSFORM_WORLD, &after);
    // Afterwards the world is the scaled matrix set before, bit for bit.
    EXPECT_EQ(0, std::memcmp(&world, &after, sizeof(CMatrix)));
}

TEST(RenderDeviceDraw, GridTrianglesNormalsAndTextureCoordinates)
{
    // A flat 3 x 2 grid in the x-y plane.
    const float aPoints[6][3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}};
    for (int bReverse = 0; bReverse < 2; ++bReverse) {
        auto pDevice = MakeDevice(8, 8, 8); // 24 vertices go in batches of 6
        ASSERT_EQ(1, pDevice->DrawGrid(aPoints, sizeof(aPoints[0]), 3, 2, 1, bReverse));
        auto aVertices = AllVertices<SVertexPNT1>(*pDevice);
        // Worked: 3 by 2 points make 2 cells, 4 triangles, 12 vertices.
        ASSERT_EQ(12u, aVertices.size());
        for (size_t t = 0; t < aVertices.size(); t += 3) {
            const SVertexPNT1 &a = aVertices[t], &b = aVertices[t + 1], &c = aVertices[t + 2];
            // Face normal of the written winding agrees with the vertex normals.
            CVector3 n =
                CVector3(b.x - a.x, b.y - a.y, b.z - a.z).Cross(CVector3(c.x - a.x, c.y - a.y, c.z - a.z));
            // The cross product of the written edges points the same way along z as the stored
            // normal, so the winding and the normals agree.
            EXPECT_GT(n.z * a.nz, 0.0f);
            for (const SVertexPNT1* v : {&a, &b, &c}) {
                // With the smooth flag each normal is a unit vector along z.
                EXPECT_NEAR(1.0f, std::fabs(v->nz), 1e-6f);
                // u runs across the 0 to 2 width and v is 1 - y, so the row at y = 1 gets v 0.
                EXPECT_FLOAT_EQ(v->x / 2.0f, v->u);
                EXPECT_FLOAT_EQ(1.0f - v->y, v->v);
            }
        }
        // Reversing flips the normals from -z to +z.
        if (bReverse)
            EXPECT_FLOAT_EQ(1.0f, aVertices[0].nz);
        else
            EXPECT_FLOAT_EQ(-1.0f, aVertices[0].nz);
    }
    // Without the smooth flag every normal is zero.
    auto pDevice = MakeDevice();
    ASSERT_EQ(1, pDevice->DrawGrid(aPoints, sizeof(aPoints[0]), 3, 2, 0, 0));
    for (const auto& v : AllVertices<SVertexPNT1>(*pDevice))
        EXPECT_FLOAT_EQ(0.0f, v.nz);
    // One column of points makes no cell, so DrawGrid answers 0.
    EXPECT_EQ(0, pDevice->DrawGrid(aPoints, sizeof(aPoints[0]), 1, 2, 0, 0));
}

TEST(RenderDeviceGeometry, ScreenToRayForTheGameCamera)
{
    auto pDevice = MakeDevice();
    ApplyGameCamera(pDevice.get());
    const CVector3 vEye(0.0f, 0.0f, -12.8f);
    CVector3 vOrigin, vDirection;
    // Projection kind 0, at the window centre (320, 240).
    ASSERT_EQ(1, pDevice->ScreenToRay(vEye, 0, 320.0f, 240.0f, &vOrigin, &vDirection));
    // The ray starts at the eye.
    EXPECT_FLOAT_EQ(-12.8f, vOrigin.z);
    ASSERT_GT(vDirection.z, 0.0f);
    // The ray through the window centre hits the origin.
    const float t = 12.8f / vDirection.z;
    // Worked: the ray reaches z = 0 after t = 12.8 / direction.z, and there x and y are 0.
    EXPECT_NEAR(0.0f, vOrigin.x + t * vDirection.x, 1e-4f);
    EXPECT_NEAR(0.0f, vOrigin.y + t * vDirection.y, 1e-4f);

    // Left of and above the centre the ray leans to -x and +y.
    ASSERT_EQ(1, pDevice->ScreenToRay(vEye, 0, 0.0f, 0.0f, &vOrigin, &vDirection));
    // Pixel (0, 0) is the top-left corner; screen y grows downward, so the ray leans to +y.
    EXPECT_LT(vDirection.x, 0.0f);
    EXPECT_GT(vDirection.y, 0.0f);
    // The top-left corner hits the plane z = 0 at the edge of the view.
    const float fHalfHeight = 12.8f * std::tan(kPi / 8.0f);
    // Worked: half the view height at distance 12.8 is 12.8 x tan(pi / 8), about 5.30, and half
    // the width is 4/3 of that, about 7.07.
    const float s = 12.8f / vDirection.z;
    EXPECT_NEAR(fHalfHeight, vDirection.y * s, 1e-3f);
    EXPECT_NEAR(-fHalfHeight * 640.0f / 480.0f, vDirection.x * s, 1e-3f);

    // Another projection kind still gives a defined direction along the view.
    ASSERT_EQ(1, pDevice->ScreenToRay(vEye, 1, 320.0f, 240.0f, &vOrigin, &vDirection));
    // Kind 1 at the centre still answers 1, with finite values and a direction along +z.
    EXPECT_GT(vDirection.z, 0.0f);
    EXPECT_TRUE(std::isfinite(vDirection.x) && std::isfinite(vOrigin.z));
    // A null origin pointer makes the call answer 0.
    EXPECT_EQ(0, pDevice->ScreenToRay(vEye, 0, 0, 0, nullptr, &vDirection));
}

TEST(RenderDeviceGeometry, FrustumOfACentredRectangle)
{
    auto pDevice = MakeDevice();
    ApplyGameCamera(pDevice.get());
    const CVector3 vEye(0.0f, 0.0f, -12.8f);
    CRenderPlane aPlanes[6];
    // 200 x 200 pixels about the centre: at the origin's depth about
    // +-2.2 units wide and high.
    ASSERT_EQ(1, pDevice->GetFrustum(vEye, 1.0f, 100.0f, 220.0f, 140.0f, 420.0f, 340.0f, aPlanes));
    // Worked: 10.6 units of height over 480 pixels make 200 pixels about 4.42 units, half of it
    // 2.21; a point is inside when no plane gives a negative distance, so points on a plane count.
    auto inside = [&](const CVector3& p) {
        for (const CRenderPlane& plane : aPlanes) {
            if (plane.Distance(p) < 0.0f) return false;
        }
        return true;
    };
    EXPECT_TRUE(inside(CVector3(0, 0, 0)));
    EXPECT_TRUE(inside(CVector3(1.5f, -1.5f, 0)));
    // z = 50 is 62.8 from the eye, inside the far limit of 100.
    EXPECT_TRUE(inside(CVector3(0, 0, 50)));
    EXPECT_FALSE(inside(CVector3(3, 0, 0)));
    EXPECT_FALSE(inside(CVector3(-3, 0, 0)));
    EXPECT_FALSE(inside(CVector3(0, 3, 0)));
    EXPECT_FALSE(inside(CVector3(0, -3, 0)));
    EXPECT_FALSE(inside(CVector3(0, 0, -12.5f))); // between the eye and the near plane
    EXPECT_FALSE(inside(CVector3(0, 0, 100.0f))); // beyond the far plane
    // Corners given the other way round (a rectangle dragged up and left)
    // wind the planes the other way; they still face into the volume.
    ASSERT_EQ(1, pDevice->GetFrustum(vEye, 1.0f, 100.0f, 420.0f, 340.0f, 220.0f, 140.0f, aPlanes));
    EXPECT_TRUE(inside(CVector3(1.5f, -1.5f, 0)));
    EXPECT_FALSE(inside(CVector3(3, 0, 0)));
    EXPECT_FALSE(inside(CVector3(0, 0, -12.5f)));
    ASSERT_EQ(1, pDevice->GetFrustum(vEye, 1.0f, 100.0f, 220.0f, 140.0f, 420.0f, 340.0f, aPlanes));
    // The near plane faces away from the eye; its normals are unit length.
    EXPECT_GT(aPlanes[0].c, 0.0f);
    // Plane 0 is the near plane and faces +z into the volume, plane 1 the far plane facing -z.
    EXPECT_LT(aPlanes[1].c, 0.0f);
    for (const CRenderPlane& plane : aPlanes) {
        // Each normal has unit length, so Distance gives true distances.
        EXPECT_NEAR(1.0f, std::sqrt(plane.a * plane.a + plane.b * plane.b + plane.c * plane.c), 1e-5f);
    }
}

TEST(RenderDeviceLoaders, TextureLoaderLogsAndLeavesTheObjectWithTheCaller)
{
    testsupport::CScratchDir dir("render_device_loaders");
    const std::string sLog = dir.File("run.log");
    const std::string sTga = dir.File("white.tga");
    // 1 x 1, 32 bits, uncompressed.
    std::vector<unsigned char> aTga = {0, 0, 2, 0, 0, 0,  0, 0,   0,   0,   0,
                                       0, 1, 0, 1, 0, 32, 0, 255, 255, 255, 255};
    // The 1 by 1 image is written to disk so LoadTexture reads a real file.
    testsupport::WriteFileBytes(sTga, aTga);
    {
        CLogFile log;
        ASSERT_EQ(1, log.Open(sLog.c_str()));
        CRenderDeviceRecording device;
        // The log is handed to Create, which gives the loaders a place to write their lines.
        ASSERT_EQ(1, device.Create(nullptr, 640, 480, 32, 0, 0, 0, 8, 8, 8, &log, 0));
        CTexture2D* pTexture = nullptr;
        EXPECT_EQ(1, device.LoadTexture(sTga.c_str(), &pTexture));
        ASSERT_NE(nullptr, pTexture);
        EXPECT_EQ(1, pTexture->GetWidth());
        EXPECT_EQ(1, device.DeleteTexture(pTexture));
        pTexture = nullptr;
        const std::string sMissing = dir.File("missing.tga");
        // A missing file answers 0 but still hands out a texture object, which the caller deletes.
        EXPECT_EQ(0, device.LoadTexture(sMissing.c_str(), &pTexture));
        EXPECT_NE(nullptr, pTexture);
        EXPECT_EQ(1, device.DeleteTexture(pTexture));
        // Deleting a null texture answers 1.
        EXPECT_EQ(1, device.DeleteTexture(nullptr));
        // A null name or a null place for the result answers 0.
        EXPECT_EQ(0, device.LoadTexture(nullptr, &pTexture));
        EXPECT_EQ(0, device.LoadTexture(sTga.c_str(), nullptr));
    }
    // Read after the block, once the device and the log have been destroyed.
    const std::string sText = testsupport::ReadFileBytes(sLog);
    // Each load writes one line: "loading", the path, then "ok" or "failed", ended by a carriage
    // return and line feed.
    EXPECT_NE(std::string::npos, sText.find("loading " + sTga + "... ok\r\n")) << sText;
    EXPECT_NE(std::string::npos, sText.find("loading " + dir.File("missing.tga") + "... failed\r\n"))
        << sText;
}

// --- Text -------------------------------------------------------------------

namespace {

// A bitmap-font table of height 16: 'A' at (10, 20) 8 wide, 'B' at (30, 20) 6 wide.
std::unique_ptr<CVectorFont> MakeBitmapFont()
{
    CFontFile file;
    // bOutline 0 makes a bitmap table whose rows give each glyph's place and width in a texture
    // the caller supplies, all 16 pixels high.
    file.bOutline = 0;
    file.nBitmapHeight = 16;
    file.aRows['A'] = {10, 20, 8};
    file.aRows['B'] = {30, 20, 6};
    std::vector<uint8_t> bytes = WriteFontFile(file);
    auto pFont = std::make_unique<CVectorFont>();
    // A bitmap table loads with a null device.
    EXPECT_EQ(1, pFont->LoadFromMemory(bytes.data(), bytes.size(), nullptr, "bitmap"));
    return pFont;
}

// An outline font of two rectangles 40 pixels high: 'I' 10 wide, 'W' 30 wide.
std::unique_ptr<CVectorFont> MakeOutlineFont(CRenderDevice* pDevice)
{
    CFontFile file;
    for (const auto& g : {std::make_pair('I', 10.0f), std::make_pair('W', 30.0f)}) {
        CFontFileGlyph glyph;
        glyph.nCode = g.first;
        const float w = g.second * 64.0f, h = 40.0f * 64.0f;
        // One closed contour of four corners, its last index 3 ending it; corner coordinates are
        // the pixel sizes times 64.
        glyph.aPoints = {{0, 0, 1}, {0, h, 1}, {w, h, 1}, {w, 0, 1}};
        glyph.aContourEnds = {3};
        file.aGlyphs.push_back(glyph);
    }
    std::vector<uint8_t> bytes = WriteFontFile(file);
    auto pFont = std::make_unique<CVectorFont>();
    // The device is passed so the font can build its atlas texture.
    EXPECT_EQ(1, pFont->LoadFromMemory(bytes.data(), bytes.size(), pDevice, "rectangles"));
    return pFont;
}

} // namespace

TEST(RenderDeviceText, DrawTextLaysOutQuadsLineByLine)
{
    auto pFont = MakeBitmapFont();
    // A buffer of 7 PRC2T1 vertices: 18 text vertices go in batches of 6.
    auto pDevice = MakeDevice(8, 8, 7);
    // Scale 2 across and 1.5 down with a 128 by 64 texture; the gaps between glyphs come to 2
    // pixels here.
    ASSERT_EQ(1, pDevice->DrawText(CVector3(100.0f, 50.0f, 0.25f), "AB\nA", 4, pFont.get(), 128, 64,
                                   0xFF123456u, 2.0f, 1.5f, 1.0f));
    auto aVertices = AllVertices<SVertexPRC2T1>(*pDevice);
    ASSERT_EQ(18u, aVertices.size());
    for (const auto& draw : pDevice->GetDraws())
        EXPECT_EQ(PT_TRIANGLELIST, draw.nType);
    const struct {
        // Worked: 'A' is 8 x 2 = 16 wide, from 100 to 116; 'B' starts 2 later at 118 and is 6 x 2
        // = 12 wide; the second line starts 16 x 1.5 = 24 lower, at 74.
        float fLeft, fTop, fRight, fU0, fU1;
    } aQuads[3] = {{100, 50, 116, 10 / 128.0f, 18 / 128.0f},
                   {118, 50, 130, 30 / 128.0f, 36 / 128.0f},
                   {100, 74, 116, 10 / 128.0f, 18 / 128.0f}};
    for (int q = 0; q < 3; ++q) {
        const float fBottom = aQuads[q].fTop + 24.0f; // height 16 x 1.5
        // Corners 0, 1, 2 and 1, 3, 2: 0 top left, 1 top right, 2 bottom left, 3 bottom right.
        const float aCorner[4][4] = {{aQuads[q].fLeft, aQuads[q].fTop, aQuads[q].fU0, 20 / 64.0f},
                                     {aQuads[q].fRight, aQuads[q].fTop, aQuads[q].fU1, 20 / 64.0f},
                                     {aQuads[q].fLeft, fBottom, aQuads[q].fU0, 36 / 64.0f},
                                     {aQuads[q].fRight, fBottom, aQuads[q].fU1, 36 / 64.0f}};
        // Each glyph is two triangles sharing the edge between corners 1 and 2.
        const int aOrder[6] = {0, 1, 2, 1, 3, 2};
        // Texture coordinates divide pixel positions by the 128 by 64 texture: 'A' spans u 10/128
        // to 18/128 and v 20/64 to 36/64, its 16 rows.
        for (int k = 0; k < 6; ++k) {
            const SVertexPRC2T1& v = aVertices[static_cast<size_t>(q * 6 + k)];
            EXPECT_FLOAT_EQ(aCorner[aOrder[k]][0], v.x) << q << " " << k;
            EXPECT_FLOAT_EQ(aCorner[aOrder[k]][1], v.y) << q << " " << k;
            EXPECT_FLOAT_EQ(aCorner[aOrder[k]][2], v.u) << q << " " << k;
            EXPECT_FLOAT_EQ(aCorner[aOrder[k]][3], v.v) << q << " " << k;
            EXPECT_FLOAT_EQ(0.25f, v.z);
            EXPECT_EQ(0xFF123456u, v.color);
        }
    }
    // The widest line counts: "AB" is 2 x 8 + 2 + 2 x 6 + 2.
    EXPECT_FLOAT_EQ(32.0f, pDevice->GetTextWidth("AB\nA", 4, pFont.get(), 2.0f, 1.0f));
    // Line order does not matter, only the widest line.
    EXPECT_FLOAT_EQ(32.0f, pDevice->GetTextWidth("A\nAB", 4, pFont.get(), 2.0f, 1.0f));
    // Empty text has width 0.
    EXPECT_FLOAT_EQ(0.0f, pDevice->GetTextWidth("", 0, pFont.get(), 2.0f, 1.0f));

    // Empty texts and texts of line feeds succeed without drawing.
    pDevice->ClearRecord();
    EXPECT_EQ(1, pDevice->DrawText(CVector3(), "", 0, pFont.get(), 128, 64, 0, 1, 1, 0));
    EXPECT_EQ(1, pDevice->DrawText(CVector3(), "\n\n", 2, pFont.get(), 128, 64, 0, 1, 1, 0));
    EXPECT_EQ(1, pDevice->DrawText3D(CVector3(), CQuaternion(), "", 0, pFont.get(), 128, 64, 0, 1, 1, 0));
    EXPECT_TRUE(pDevice->GetDraws().empty());
    // A null font answers 0.
    EXPECT_EQ(0, pDevice->DrawText(CVector3(), "A", 1, nullptr, 128, 64, 0, 1, 1, 0));

    // The transformed form moves every vertex by the matrix.
    CMatrix shift;
    shift.SetTranslation(5.0f, -5.0f, 0.0f);
    // Worked: corner (100, 50) of the 'A' quad moved by (5, -5) lands at (105, 45), and its right
    // edge at 116 + 5 = 121.
    ASSERT_EQ(1, pDevice->DrawTransformedText(CVector3(100.0f, 50.0f, 0.0f), shift, "A", 1, pFont.get(), 128,
                                              64, 0xFFFFFFFFu, 2.0f, 1.5f, 1.0f));
    auto aShifted = AllVertices<SVertexPRC2T1>(*pDevice);
    ASSERT_EQ(6u, aShifted.size());
    EXPECT_FLOAT_EQ(105.0f, aShifted[0].x);
    EXPECT_FLOAT_EQ(45.0f, aShifted[0].y);
    EXPECT_FLOAT_EQ(121.0f, aShifted[1].x);
}

TEST(RenderDeviceText, OutlineGlyphsBindTheirAtlas)
{
    auto pDevice = MakeDevice();
    auto pFont = MakeOutlineFont(pDevice.get());
    // Texture size 1 by 1, scale 1 and no gap.
    ASSERT_EQ(1, pDevice->DrawText(CVector3(0.0f, 0.0f, 0.0f), "IW", 2, pFont.get(), 1, 1, 0xFFFFFFFFu, 1.0f,
                                   1.0f, 0.0f));
    ASSERT_FALSE(pDevice->GetDraws().empty());
    const CFontGlyph* pI = pFont->GetGlyph('I', 0);
    const CFontGlyph* pW = pFont->GetGlyph('W', 0);
    // Both glyphs are checked against the texture of 'I', the font's atlas.
    ASSERT_NE(nullptr, pI->pTexture);
    auto aVertices = AllVertices<SVertexPRC2T1>(*pDevice);
    ASSERT_EQ(12u, aVertices.size());
    // The atlas size replaces the given texture size.
    const float fAtlas = static_cast<float>(pFont->GetTextureSize());
    EXPECT_FLOAT_EQ(pI->nX / fAtlas, aVertices[0].u);
    EXPECT_FLOAT_EQ((pI->nX + pI->nWidth) / fAtlas, aVertices[1].u);
    EXPECT_FLOAT_EQ(pI->nY / fAtlas, aVertices[0].v);
    EXPECT_FLOAT_EQ((pI->nY + pFont->GetHeight()) / fAtlas, aVertices[2].v);
    // With no gap 'I' ends at its own width and 'W' ends right after it.
    EXPECT_FLOAT_EQ(static_cast<float>(pI->nWidth), aVertices[1].x);
    EXPECT_FLOAT_EQ(static_cast<float>(pI->nWidth + pW->nWidth), aVertices[7].x);
    // Screen text grows downward: the bottom corners sit at the font height.
    EXPECT_FLOAT_EQ(pFont->GetHeight(), aVertices[2].y);
    // Each draw binds the atlas of 'I'.
    for (const auto& draw : pDevice->GetDraws())
        EXPECT_EQ(pI->pTexture, draw.apTextures[0]);
    // The atlas was uploaded before drawing.
    EXPECT_EQ(1, pDevice->GetTextureEntry(pI->pTexture->GetHandle())->bLoaded);
    // With no gap the width is the sum of the glyph widths.
    EXPECT_FLOAT_EQ(static_cast<float>(pI->nWidth + pW->nWidth),
                    pDevice->GetTextWidth("IW", 2, pFont.get(), 1.0f, 0.0f));

    // 3D text: quads from the pen at x = 0 upwards, in the billboard world.
    pDevice->ClearRecord();
    // Scale 0.5 across and 0.25 up, no gap, at (1, 2, 3) with the identity orientation.
    ASSERT_EQ(1, pDevice->DrawText3D(CVector3(1.0f, 2.0f, 3.0f), CQuaternion(), "I", 1, pFont.get(), 1, 1,
                                     0xFFFFFFFFu, 0.5f, 0.25f, 0.0f));
    auto a3D = AllVertices<SVertexPCT2>(*pDevice);
    ASSERT_EQ(6u, a3D.size());
    // Unlike screen text the quad grows upward from the pen at the origin: vertex 1 reaches a
    // quarter of the font height and vertex 2 half the glyph width.
    EXPECT_FLOAT_EQ(0.0f, a3D[0].x);
    EXPECT_FLOAT_EQ(0.0f, a3D[0].y);
    EXPECT_FLOAT_EQ(pFont->GetHeight() * 0.25f, a3D[1].y);
    EXPECT_FLOAT_EQ(0.5f * pI->nWidth, a3D[2].x);
    // Since y runs up here, vertex 0 at the bottom takes the v of the glyph's bottom row, nY plus
    // the font height.
    EXPECT_FLOAT_EQ((pI->nY + pFont->GetHeight()) / fAtlas, a3D[0].v1);
    CMatrix world;
    pDevice->GetTransform(TRANSFORM_WORLD, &world);
    // After the call the device's world maps the local origin to y 2, the y of the given position.
    EXPECT_FLOAT_EQ(2.0f, world.TransformPoint(CVector3()).y);
}

TEST(RenderDeviceLoaders, FontLoaderLogs)
{
    testsupport::CScratchDir dir("render_device_fonts");
    const std::string sLog = dir.File("run.log");
    const std::string sFont = dir.File("table.fnt");
    CFontFile file;
    file.bOutline = 0;
    // A bitmap table with no rows, 12 pixels high, is enough for LoadFont.
    file.nBitmapHeight = 12;
    testsupport::WriteFileBytes(sFont, WriteFontFile(file));
    {
        CLogFile log;
        ASSERT_EQ(1, log.Open(sLog.c_str()));
        CRenderDeviceRecording device;
        ASSERT_EQ(1, device.Create(nullptr, 640, 480, 32, 0, 0, 0, 8, 8, 8, &log, 0));
        CVectorFont* pFont = nullptr;
        EXPECT_EQ(1, device.LoadFont(sFont.c_str(), &pFont));
        ASSERT_NE(nullptr, pFont);
        EXPECT_FLOAT_EQ(12.0f, pFont->GetHeight());
        EXPECT_EQ(1, device.DeleteFont(pFont));
        pFont = nullptr;
        // A missing file answers 0 yet still returns a font object, which is deleted all the same.
        EXPECT_EQ(0, device.LoadFont(dir.File("none.fnt").c_str(), &pFont));
        EXPECT_NE(nullptr, pFont);
        device.DeleteFont(pFont);
    }
    const std::string sText = testsupport::ReadFileBytes(sLog);
    EXPECT_NE(std::string::npos, sText.find("loading " + sFont + "... ok\r\n")) << sText;
    // Only the file name is searched for in the failure line, so it matches whatever directory
    // comes before it.
    EXPECT_NE(std::string::npos, sText.find("none.fnt... failed\r\n")) << sText;
}

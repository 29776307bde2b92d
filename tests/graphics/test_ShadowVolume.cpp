// Stencil shadow volumes: silhouette edges from the edge table, extrusion
// away from the light, read-only use of the model's buffers.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>

#include "graphics/CShadowVolume.h"
#include "graphics/CVertexBuffer.h"
#include "test_ModelFixtures.h"

using namespace modeltest;

namespace {

std::vector<SVertexShadow> VolumeVertices(const CShadowVolume& volume)
{
    const SVertexShadow* p = reinterpret_cast<const SVertexShadow*>(volume.GetVertexBuffer()->GetData());
    return std::vector<SVertexShadow>(p, p + volume.GetVertexCount());
}

CModelFileData MakeTriangle(const CVector3& vFacing)
{
    CModelFileData data = MakeVolumeModel({}, {});
    std::vector<SVertexPNT1> frame = data.aVertices;
    data.aIndices.clear();
    AddTriangle(&data, frame, 0, 1, 2, vFacing);
    return data;
}

} // namespace

TEST(ShadowVolume, CubeLitFromOneSideHasFourSilhouetteEdges)
{
    auto pDevice = MakeDevice();
    for (int bShared : {1, 0}) {
        SCOPED_TRACE(bShared ? "shared corners" : "split corners");
        auto pModel = LoadModel(pDevice.get(), MakeCube(1, bShared));
        CShadowVolume volume;
        ASSERT_EQ(1, volume.Create(pDevice.get(), pModel.get()));
        EXPECT_EQ(18, volume.GetTableEdgeCount()); // 12 edges and 6 face diagonals
        EXPECT_EQ(12 * 288, volume.GetVertexBuffer()->GetSize());
        EXPECT_EQ(VF_SHADOW, volume.GetVertexBuffer()->GetFormat());

        // Light from +x: the side turned away and the four faces edge-on to
        // the light take part; what stays is the outline of the lit face at
        // x = 1, extruded away from the light.
        ASSERT_EQ(1, volume.Build(CVector3(1, 0, 0)));
        EXPECT_EQ(4, volume.GetEdgeCount());
        ASSERT_EQ(24, volume.GetVertexCount());
        const std::vector<SVertexShadow> vertices = VolumeVertices(volume);
        for (int e = 0; e < 4; ++e) {
            const SVertexShadow* q = &vertices[static_cast<size_t>(e) * 6];
            // A, B, A', B, B', A'.
            EXPECT_EQ(1.0f, q[0].x);
            EXPECT_EQ(1.0f, q[1].x);
            EXPECT_EQ(-9.0f, q[2].x);
            EXPECT_EQ(q[1].y, q[3].y);
            EXPECT_EQ(-9.0f, q[4].x);
            EXPECT_EQ(q[2].y, q[5].y);
            EXPECT_EQ(q[0].y, q[2].y);
            EXPECT_EQ(q[1].z, q[4].z);
            // Each quad faces out of the volume: its front side (the engine's
            // clockwise winding) points away from the cube's axis.
            const CVector3 a(q[0].x, q[0].y, q[0].z), b(q[1].x, q[1].y, q[1].z), a2(q[2].x, q[2].y, q[2].z);
            const CVector3 vFront = (b - a).Cross(a2 - a);
            EXPECT_GT(vFront.Dot(CVector3(0, a.y + b.y, a.z + b.z)), 0.0f);
        }

        // Light from a corner direction: three faces lit, a hexagonal outline.
        ASSERT_EQ(1, volume.Build(CVector3(1, 0.5f, 0.25f)));
        EXPECT_EQ(6, volume.GetEdgeCount());
        EXPECT_EQ(36, volume.GetVertexCount());
    }
}

TEST(ShadowVolume, SingleTriangleAndExtrusionLength)
{
    // A triangle whose front side looks down -z, the light above it at +z:
    // it is turned away from the light and casts all three edges.
    auto pDevice = MakeDevice();
    auto pFacing = LoadModel(pDevice.get(), MakeTriangle(CVector3(0, 0, -1)));
    CShadowVolume volume;
    ASSERT_EQ(1, volume.Create(pDevice.get(), pFacing.get()));
    ASSERT_EQ(1, volume.Build(CVector3(0, 0, 0.5f)));
    EXPECT_EQ(3, volume.GetEdgeCount());
    ASSERT_EQ(18, volume.GetVertexCount());
    const std::vector<SVertexShadow> vertices = VolumeVertices(volume);
    EXPECT_EQ(0.0f, vertices[0].z);
    EXPECT_EQ(-5.0f, vertices[2].z); // 10 x the light vector of length 0.5

    pDevice->ClearRecord();
    ASSERT_EQ(1, volume.Draw(pDevice.get()));
    ASSERT_EQ(1u, pDevice->GetDraws().size());
    EXPECT_EQ(PT_TRIANGLELIST, pDevice->GetDraws()[0].nType);
    EXPECT_EQ(6, pDevice->GetDraws()[0].nPrimitiveCount);
    EXPECT_EQ(static_cast<unsigned>(VF_SHADOW), pDevice->GetDraws()[0].nFormat);

    // Light on its back side now: nothing, and drawing nothing succeeds.
    ASSERT_EQ(1, volume.Build(CVector3(0, 0, -1)));
    EXPECT_EQ(0, volume.GetVertexCount());
    pDevice->ClearRecord();
    EXPECT_EQ(1, volume.Draw(pDevice.get()));
    EXPECT_TRUE(pDevice->GetDraws().empty());
}

TEST(ShadowVolume, BlendedBuildMovesWithTheFrames)
{
    auto pDevice = MakeDevice();
    auto pModel = LoadModel(pDevice.get(), MakeCube(2, 1)); // frame 1 is 3 units along x
    CShadowVolume volume;
    ASSERT_EQ(1, volume.Create(pDevice.get(), pModel.get()));
    ASSERT_EQ(1, volume.BuildBlended(CVector3(1, 0, 0), 0, 1, 0.5f));
    ASSERT_EQ(24, volume.GetVertexCount());
    EXPECT_FLOAT_EQ(2.5f, VolumeVertices(volume)[0].x);
    ASSERT_EQ(1, volume.BuildBlended(CVector3(1, 0, 0), 1, 8, 0.0f)); // frames clamped
    EXPECT_FLOAT_EQ(4.0f, VolumeVertices(volume)[0].x);
}

TEST(ShadowVolume, ReadsTheModelReadOnlyAndRefusesInvalidModels)
{
    auto pDevice = MakeDevice();
    auto pModel = LoadModel(pDevice.get(), MakeCube(1, 1));
    CShadowVolume volume;
    ASSERT_EQ(1, volume.Create(pDevice.get(), pModel.get()));
    pDevice->ClearRecord();
    ASSERT_EQ(1, volume.Build(CVector3(0, 1, 0)));
    int nModelLocks = 0;
    const int nVolumeHandle = volume.GetVertexBuffer()->GetHandle();
    for (const std::string& call : pDevice->GetCalls()) {
        int nHandle = 0, nOffset = 0, nSize = 0;
        unsigned nFlags = 0;
        if (std::sscanf(call.c_str(), "LockVertexBuffer %d %d %d %u", &nHandle, &nOffset, &nSize, &nFlags) ==
                4 ||
            std::sscanf(call.c_str(), "LockIndexBuffer %d %d %d %u", &nHandle, &nOffset, &nSize, &nFlags) ==
                4) {
            if (call.rfind("LockVertexBuffer", 0) == 0 && nHandle == nVolumeHandle) continue;
            EXPECT_EQ(static_cast<unsigned>(LOCK_READONLY), nFlags) << call;
            ++nModelLocks;
        }
    }
    EXPECT_EQ(2, nModelLocks);

    // The model loaded again with other counts: the edge table no longer fits.
    const std::vector<uint8_t> triangle = Encode(MakeTriangle(CVector3(0, 0, 1)));
    ASSERT_EQ(1, pModel->LoadFromMemory(pDevice.get(), triangle.data(), triangle.size(), "triangle"));
    EXPECT_EQ(0, volume.Build(CVector3(0, 0, 1)));
    EXPECT_EQ(0, volume.GetVertexCount());

    CModel empty;
    EXPECT_EQ(0, volume.Create(pDevice.get(), &empty));
    EXPECT_EQ(nullptr, volume.GetModel());
    EXPECT_EQ(0, volume.Build(CVector3(1, 0, 0)));
    EXPECT_EQ(1, volume.Draw(pDevice.get()));
}

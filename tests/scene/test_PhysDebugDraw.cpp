// Debug drawing of bodies and chains through the recording render device.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "graphics/CModel.h"
#include "graphics/CRenderDeviceRecording.h"
#include "graphics/ModelFile.h"
#include "scene/CPhysChain.h"
#include "scene/CLightCone.h"
#include "test_PhysSupport.h"

using namespace phystest;

namespace {

std::unique_ptr<CRenderDeviceRecording> MakeDevice()
{
    // The recording device keeps every draw call with its vertices, render states and world
    // matrix.
    auto pDevice = std::make_unique<CRenderDeviceRecording>();
    EXPECT_EQ(1, pDevice->Create(nullptr, 800, 600, 16, 0, 0, 0, 64, 256, 64, nullptr, 0));
    // Whatever Create recorded is dropped, so the test's own draws start at index 0.
    pDevice->ClearRecord();
    return pDevice;
}

// The vertex at index i, read as SVertexPCT2, reduced to its position.
CVector3 VertexAt(const CRenderDeviceRecording::SDraw& draw, int i)
{
    const SVertexPCT2 v = draw.Vertex<SVertexPCT2>(i);
    return CVector3(v.x, v.y, v.z);
}

} // namespace

TEST(PhysDebugDraw, BodiesAreDrawnAsWireVolumesWhereTheyAreWithLightingOff)
{
    auto pDevice = MakeDevice();
    CPhysWorld world;
    // The sphere has radius 0.25 at (1, 2). The box is static with half extents 0.3, 0.1, 0.5,
    // turned 0.5 rad about z and centred at (-1, 0).
    world.AddBody(Ball(0.25f), nullptr, 0, Placement(1, 2), -1, 0);
    world.AddBody(Box(0.3f, 0.1f), nullptr, 1, Placement(-1, 0, 0.5f), -1, 0);
    world.AddBody(CPhysVolumes(), nullptr, 0, Placement(0, 0), -1, 0); // nothing to draw
    CMatrix callerWorld;
    callerWorld.SetTranslation(7, 8, 9);
    // A caller transform (translated by 7, 8, 9) and lighting on are set first. DrawDebug must
    // draw with its own settings and hand these back, as checked after the draws.
    pDevice->SetTransform(TRANSFORM_WORLD, callerWorld);
    pDevice->SetRenderState(RS_LIGHTING, 1);
    pDevice->ClearRecord();

    world.DrawDebug(pDevice.get());
    const auto& draws = pDevice->GetDraws();
    ASSERT_EQ(4u, draws.size()); // three circles of the sphere, the box's edges
    for (const auto& draw : draws) {
        EXPECT_EQ(0u, draw.aRenderStates[RS_LIGHTING]);
        EXPECT_EQ(0.0f, draw.world.m[3][0]); // drawn in world coordinates
        for (int i = 0; i < draw.GetVertexCount(); ++i)
            EXPECT_EQ(CPhysWorld::kDebugColor, draw.Vertex<SVertexPCT2>(i).color);
    }
    // The sphere: 16 segments per circle, every vertex at the radius.
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(PT_LINESTRIP, draws[static_cast<size_t>(c)].nType);
        // A closed circle of 16 segments repeats its first vertex at the end: 17 vertices.
        EXPECT_EQ(17, draws[static_cast<size_t>(c)].GetVertexCount());
        for (int i = 0; i < 17; ++i)
            EXPECT_NEAR(0.25f, (VertexAt(draws[static_cast<size_t>(c)], i) - CVector3(1, 2, 0)).Length(), 1e-5f);
    }
    // The box: 12 edges about its centre, turned by its placement.
    const auto& box = draws[3];
    EXPECT_EQ(PT_LINELIST, box.nType);
    ASSERT_EQ(24, box.GetVertexCount());
    // Each corner lies sqrt(0.09 + 0.01 + 0.25) = sqrt(0.35) ≈ 0.592 from the centre. The z half
    // extent of 0.5 comes from Box.
    const float fCorner = std::sqrt(0.3f * 0.3f + 0.1f * 0.1f + 0.5f * 0.5f);
    for (int i = 0; i < 24; ++i) {
        const CVector3 d = VertexAt(box, i) - CVector3(-1, 0, 0);
        EXPECT_NEAR(fCorner, d.Length(), 1e-5f);
        // Along the turned x axis every corner lies 0.3 from the centre.
        EXPECT_NEAR(0.3f, std::fabs(d.x * std::cos(0.5f) + d.y * std::sin(0.5f)), 1e-5f);
    }
    // The caller's lighting and world translation are back after the draw.
    EXPECT_EQ(1u, pDevice->GetRenderState(RS_LIGHTING));
    CMatrix after;
    pDevice->GetTransform(TRANSFORM_WORLD, &after);
    EXPECT_EQ(7.0f, after.m[3][0]);

    // A moved body is drawn where it went.
    world.GetBody(0)->SetPosition(CVector3(3, 3, 0));
    pDevice->ClearRecord();
    world.DrawDebug(pDevice.get());
    EXPECT_NEAR(0.25f, (VertexAt(pDevice->GetDraws()[0], 0) - CVector3(3, 3, 0)).Length(), 1e-5f);
    // A null device draws nothing and must not fail.
    world.DrawDebug(nullptr);

    // Force fields show their cones after the bodies.
    CLightCone cone;
    // The cone's draw comes fifth, with 6 vertices, and is also drawn with lighting off.
    world.AddForceField(&cone, 1.0f, 1);
    pDevice->ClearRecord();
    world.DrawDebug(pDevice.get());
    ASSERT_EQ(5u, pDevice->GetDraws().size());
    EXPECT_EQ(6, pDevice->GetDraws()[4].GetVertexCount());
    EXPECT_EQ(0u, pDevice->GetDraws()[4].aRenderStates[RS_LIGHTING]);
}

TEST(PhysDebugDraw, BodiesTakeTheirVolumesFromTheModel)
{
    // A one-triangle model with a sphere and a turned box.
    CModelFileData data;
    // A single frame holds one triangle with corners (0, 0), (1, 0) and (0, 1).
    data.nFrames = 1;
    data.nTriangles = 1;
    data.nVerticesPerFrame = 3;
    data.aIndices = {0, 1, 2};
    data.aVertices.resize(3);
    data.aVertices[1].x = 1.0f;
    data.aVertices[2].y = 1.0f;
    CModelSphere sphere;
    sphere.vCentre = CVector3(0.5f, 0.25f, 0);
    sphere.fRadius = 0.2f;
    data.aSpheres.push_back(sphere);
    COrientedBox box;
    box.vCentre = CVector3(-0.5f, 0, 0);
    box.vHalfExtents = CVector3(0.3f, 0.1f, 0.5f);
    // The box's first axis is the model's y and its second is -x, a quarter turn about z.
    box.aAxes[0] = CVector3(0, 1, 0);
    box.aAxes[1] = CVector3(-1, 0, 0);
    data.aBoxes.push_back(box);
    std::vector<uint8_t> bytes;
    std::string error;
    // EncodeModelFile returns 1 on success, or fills the error text that the assertion prints.
    ASSERT_EQ(1, EncodeModelFile(data, &bytes, &error)) << error;
    auto pDevice = MakeDevice();
    CModel model;
    ASSERT_EQ(1, model.LoadFromMemory(pDevice.get(), bytes.data(), bytes.size(), "volumes"));

    // FromModel copies the model's spheres and boxes as they are. GetCount adds the two kinds: 1 +
    // 1 = 2.
    const CPhysVolumes volumes = CPhysVolumes::FromModel(model);
    ASSERT_EQ(1u, volumes.aSpheres.size());
    ASSERT_EQ(1u, volumes.aBoxes.size());
    EXPECT_EQ(sphere.vCentre, volumes.aSpheres[0].vCentre);
    EXPECT_EQ(0.2f, volumes.aSpheres[0].fRadius);
    EXPECT_EQ(box.aAxes[1], volumes.aBoxes[0].aAxes[1]);
    EXPECT_EQ(2, volumes.GetCount());

    CPhysWorld world;
    // Each volume becomes one geom. The draws are 3 circles for the sphere and 1 line list for the
    // box.
    CPhysBody* pBody = world.AddBody(volumes, nullptr, 1, Placement(0, 0), -1, 0);
    ASSERT_EQ(2, pBody->GetGeomCount());
    pDevice->ClearRecord();
    world.DrawDebug(pDevice.get());
    ASSERT_EQ(4u, pDevice->GetDraws().size());
    // The box's first axis is the model's y: its corners lie 0.3 along y from its centre.
    const auto& edges = pDevice->GetDraws()[3];
    for (int i = 0; i < edges.GetVertexCount(); ++i)
        EXPECT_NEAR(0.3f, std::fabs(VertexAt(edges, i).y), 1e-5f);
    CModel empty;
    // A model with no data yields no volumes.
    EXPECT_EQ(0, CPhysVolumes::FromModel(empty).GetCount());
}

TEST(PhysDebugDraw, ChainLinksAreDrawnAsSmallSpheres)
{
    auto pDevice = MakeDevice();
    CPhysWorld world;
    CPhysChain chain;
    // A count of 1 gives 2 links, centred at 0.5 and 1.5. Each link is drawn as 3 circles, so 6
    // draws in all.
    ASSERT_EQ(1, chain.Create(&world, CVector3(0, 0, 0), CVector3(2, 0, 0), nullptr, nullptr, 1));
    EXPECT_EQ(1, chain.DrawDebug(pDevice.get(), 0xffffffffu));
    ASSERT_EQ(6u, pDevice->GetDraws().size());
    // The first vertex of the first circle lies 0.05 along x from the link centre (0.5): x = 0.55.
    EXPECT_NEAR(0.5f, VertexAt(pDevice->GetDraws()[0], 0).x - 0.05f, 1e-5f);
    // A null device is refused with 0.
    EXPECT_EQ(0, chain.DrawDebug(nullptr, 0));
}

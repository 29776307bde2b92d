// The model generator's bodies of revolution, prisms and partial rings: each
// arrives with the size its description gives and as a closed mesh (every
// edge, vertices welded by position, walked as often one way as the other,
// which the stencil shadow needs); wrong profiles and polygons are refused
// with the file and line.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "graphics/ModelFile.h"
#include "support/MeshEdges.h"
#include "support/TestPaths.h"
#include "test_ModelGeneratorRun.h"

using modeltest::GeneratorPath;
using modeltest::RunGenerator;

TEST(ModelGeneratorShapes, LathesPrismsAndArcsAreClosedAndSizedAsDescribed)
{
    if (!std::filesystem::exists(GeneratorPath())) GTEST_SKIP() << "the model generator is not built";
    struct SCase {
        const char* pszDescription;
        CVector3 vMin, vMax;
    };
    const SCase aCases[] = {
        // A cone: a point on top, a disc below.
        {"lathe segments 12 profile 0.5 0 0 2\n", CVector3(-0.5f, 0, -0.5f), CVector3(0.5f, 2, 0.5f)},
        // A closed spindle with a sharp waist.
        {"lathe segments 16 profile 0 -1 1 0 0.2 0.5 0.6 1 0 1.2\n", CVector3(-1, -1, -1),
         CVector3(1, 1.2f, 1)},
        // A bucket: the profile turns down into its hollow.
        {"lathe segments 20 profile 0.4 0 0.5 1 0.45 1 0.35 0.1 0 0.1\n", CVector3(-0.5f, 0, -0.5f),
         CVector3(0.5f, 1, 0.5f)},
        // A triangle and a pentagon given clockwise, 0.2 deep.
        {"prism depth 0.2 points 0 0 0 1 1 0\n", CVector3(0, 0, -0.1f), CVector3(1, 1, 0.1f)},
        {"prism depth 0.2 points 0 1 1 0.3 0.6 -1 -0.6 -1 -1 0.3\n", CVector3(-1, -1, -0.1f),
         CVector3(1, 1, 0.1f)},
        // Half a ring from +x over +y to -x: its cut ends lie on y = 0.
        {"torus radius 1 tube 0.1 segments 16 sides 4 arc 180\n", CVector3(-1.1f, 0, -0.1f),
         CVector3(1.1f, 1.1f, 0.1f)},
    };
    testsupport::CScratchDir dir("modelgen_shapes");
    for (const SCase& c : aCases) {
        SCOPED_TRACE(c.pszDescription);
        std::string errors;
        ASSERT_EQ(0, RunGenerator(dir, c.pszDescription, &errors)) << errors;
        const std::string bytes = testsupport::ReadFileBytes(dir.File("out/model.ucm"));
        CModelFileData data;
        ASSERT_TRUE(
            ParseModelFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &data, &errors))
            << errors;
        CVector3 vMin(1e9f, 1e9f, 1e9f), vMax(-1e9f, -1e9f, -1e9f);
        for (uint32_t v = 0; v < data.nVerticesPerFrame; ++v) {
            const CVector3 p(data.aVertices[v].x, data.aVertices[v].y, data.aVertices[v].z);
            for (int k = 0; k < 3; ++k) {
                vMin.At(k) = std::min(vMin.At(k), p.At(k));
                vMax.At(k) = std::max(vMax.At(k), p.At(k));
            }
        }
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(c.vMin.At(k), vMin.At(k), 1e-3f) << "axis " << k;
            EXPECT_NEAR(c.vMax.At(k), vMax.At(k), 1e-3f) << "axis " << k;
        }
        EXPECT_EQ(0, testsupport::CountOpenEdges(data));
    }
}

TEST(ModelGeneratorShapes, WrongProfilesAndPolygonsNameFileAndLine)
{
    if (!std::filesystem::exists(GeneratorPath())) GTEST_SKIP() << "the model generator is not built";
    struct SCase {
        const char* pszDescription;
        const char* pszMessage;
    };
    const SCase aCases[] = {
        {"lathe segments 8\n", "model.txt:1: lathe needs a profile"},
        {"lathe profile 1 0 1\n", "model.txt:1: a profile is at least two pairs of radius and height"},
        {"lathe profile 1 0 -1 1\n", "model.txt:1: profile radii must not be negative"},
        {"lathe profile 1 0 1 0\n", "model.txt:1: profile points repeat"},
        {"lathe profile 1 0 0 1 1 2\n", "model.txt:1: only the ends of a profile may touch the axis"},
        {"box size 1 1 1\nprism depth 1 points 0 0 1 0\n", "model.txt:2: a prism needs at least three pairs"},
        {"prism depth 1 points 0 0 2 0 1 0.2 2 2 0 2\n",
         "model.txt:1: prism points must form a convex polygon"},
        {"prism depth 1 points 0 0 1 1 2 2\n",
         "model.txt:1: prism points must not lie on one line or repeat"},
        {"prism points 0 0 1 0 0 1\n", "model.txt:1: depth must be positive"},
        {"torus radius 1 tube 0.1 arc 400\n", "model.txt:1: arc must be above 0 and at most 360 degrees"},
        {"lathe profile x\n", "model.txt:1: option \"profile\" needs 1 to 512 numbers"},
    };
    testsupport::CScratchDir dir("modelgen_shapes_bad");
    for (const SCase& c : aCases) {
        std::string errors;
        EXPECT_NE(0, RunGenerator(dir, c.pszDescription, &errors)) << c.pszDescription;
        EXPECT_NE(std::string::npos, errors.find(c.pszMessage)) << c.pszDescription << ": " << errors;
        EXPECT_FALSE(std::filesystem::exists(dir.File("out/model.ucm"))) << c.pszDescription;
    }
}

// The model generator (tools/modelgen) run on descriptions written here: what
// a description says arrives in the model, and a wrong description stops the
// generator with a message naming the file and line.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/TestPaths.h"
#include "test_ModelFixtures.h"
#include "test_ModelGeneratorRun.h"

using namespace modeltest;

TEST(ModelGenerator, DescriptionArrivesInTheModel)
{
    // Skipped rather than failed when the build has not produced the generator binary at
    // GeneratorPath.
    if (!std::filesystem::exists(GeneratorPath())) GTEST_SKIP() << "the model generator is not built";
    testsupport::CScratchDir dir("modelgen_good");
    std::string errors;
    // Each "pose 1" line follows the body or tag it moves in frame 1: the box goes to x = 3 and
    // the tag back to the origin. csphere and cbox add collision volumes but no triangles.
    ASSERT_EQ(0, RunGenerator(dir,
                              "# two frames: the box moves right in frame 1\n"
                              "text Test model\n"
                              "frames 2\n"
                              "box size 2 2 2\n"
                              "pose 1 at 3 0 0\n"
                              "plank size 4 1 1 at 0 5 0 scale 1 2 1\n"
                              "tag hook at 1 2 3 rot 0 0 90\n"
                              "pose 1 at 0 0 0\n"
                              "csphere radius 0.5 at 1 0 0\n"
                              "cbox half 1 2 3 rotz 90\n",
                              &errors))
        << errors;
    auto pDevice = MakeDevice();
    CModel model;
    ASSERT_EQ(1, model.Load(pDevice.get(), dir.File("out/model.ucm").c_str()));
    EXPECT_EQ("Test model", model.GetText());
    ASSERT_EQ(2, model.GetFrameCount());
    // Only the box and the plank make triangles: 2 bodies of 12 triangles and 24 vertices each
    // give 24 and 48.
    EXPECT_EQ(24, model.GetTriangleCount());
    EXPECT_EQ(48, model.GetVerticesPerFrame());
    CVector3 vMin, vMax;
    ASSERT_EQ(1, model.GetBoundingBox(&vMin, &vMax, 0));
    // The box, of size 2 at the origin, reaches only x = -1, so the minimum comes from the plank.
    EXPECT_NEAR(-2.0f, vMin.x, 1e-5f); // the plank: 4 long
    EXPECT_NEAR(6.0f, vMax.y, 1e-5f);  // 1 high, scaled by 2, at y = 5
    ASSERT_EQ(1, model.GetBoundingBox(&vMin, &vMax, 1));
    EXPECT_NEAR(4.0f, vMax.x, 1e-5f); // the box moved by 3
    ASSERT_EQ(0, model.FindTag("hook"));
    const CMatrix* pHook = model.GetTagMatrix(0, 0);
    // Row 0 is where the x axis lands: a 90 degree turn about z takes (1, 0, 0) to (0, 1, 0), and
    // row 3 carries the tag's position.
    EXPECT_NEAR(0.0f, pHook->m[0][0], 1e-6f); // x turned onto y
    EXPECT_NEAR(1.0f, pHook->m[0][1], 1e-6f);
    EXPECT_EQ(CVector3(1, 2, 3), CVector3(pHook->m[3][0], pHook->m[3][1], pHook->m[3][2]));
    // The later "pose 1 at 0 0 0" places the tag at the origin in frame 1.
    EXPECT_EQ(0.0f, model.GetTagMatrix(0, 1)->m[3][0]);
    ASSERT_EQ(1, model.GetSphereCount());
    EXPECT_EQ(CVector3(1, 0, 0), model.GetSphere(0)->vCentre);
    ASSERT_EQ(1, model.GetBoxCount());
    // rotz 90 turns the box axes: x onto (0, 1, 0), y onto (-1, 0, 0), and z stays; the half
    // extents keep their unturned order.
    EXPECT_NEAR(1.0f, model.GetBox(0)->aAxes[0].y, 1e-6f);
    EXPECT_NEAR(-1.0f, model.GetBox(0)->aAxes[1].x, 1e-6f);
    EXPECT_EQ(CVector3(0, 0, 1), model.GetBox(0)->aAxes[2]);
    EXPECT_EQ(CVector3(1, 2, 3), model.GetBox(0)->vHalfExtents);
}

TEST(ModelGenerator, WrongDescriptionsNameFileAndLine)
{
    if (!std::filesystem::exists(GeneratorPath())) GTEST_SKIP() << "the model generator is not built";
    struct SCase {
        const char* pszDescription;
        const char* pszMessage;
    };
    // Each case has one fault. The last two faults belong to the whole model rather than to a
    // line, so only their text is matched: a 300 by 300 sphere goes past the vertex limit, and a
    // model with only a collision sphere has no triangles.
    const SCase aCases[] = {
        {"box size 1 1\n", "model.txt:1: option \"size\" needs 3 numbers"},
        {"frames 2\nbox size 1 1 1\npose 2 at 1 0 0\n",
         "model.txt:3: pose frame 2 is not one of the model's frames"},
        {"box size 1 1 1\ntag seventeen_chars_x\n", "model.txt:2: tag names have at most 16 characters"},
        {"box size 1 1 1 scale -1 1 1\n", "model.txt:1: scale must be positive in every axis"},
        {"blob size 1 1 1\n", "model.txt:1: unknown statement \"blob\""},
        {"box size 1 1 1 at 1 2 x\n", "model.txt:1: \"x\" is not a number"},
        {"sphere radius 1 segments 300 rings 300\n", "more than 65536 vertices"},
        {"csphere radius 1\n", "the model has no triangles"},
    };
    testsupport::CScratchDir dir("modelgen_bad");
    for (const SCase& c : aCases) {
        std::string errors;
        EXPECT_NE(0, RunGenerator(dir, c.pszDescription, &errors)) << c.pszDescription;
        EXPECT_NE(std::string::npos, errors.find(c.pszMessage)) << errors;
        // Every case fails, so no earlier case in the loop leaves the output behind; its absence
        // shows that a failed run writes nothing.
        EXPECT_FALSE(std::filesystem::exists(dir.File("out/model.ucm"))) << c.pszDescription;
    }
}

// Loading UCM1 models: what the writer and the generator write loads back
// whole, and every malformed file is refused with a log line, never a crash.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <tuple>

#include "core/CLogFile.h"
#include "graphics/CIndexBuffer.h"
#include "graphics/CVertexBuffer.h"
#include "support/TestPaths.h"
#include "test_ModelFixtures.h"

using namespace modeltest;

namespace {

// A model using every part of the format: two frames, a tag name of exactly
// 16 characters, a full 64-character text, weight lists and both volumes.
CModelFileData MakeRichModel()
{
    // Cube fixture with two frames; the checks below rely on its 24 vertices per frame and 12
    // triangles.
    CModelFileData data = MakeCube(2, 0);
    // Fills all 64 bytes with no terminator, so the loader must stop at the field's length;
    // GetText is expected to answer 64 T's.
    std::memset(data.acText, 'T', sizeof(data.acText));
    data.nTags = 2;
    data.aTagNames.resize(2);
    EXPECT_EQ(1, data.aTagNames[0].Set("top"));
    // Sixteen characters fill the name record exactly, and Set still accepts them.
    EXPECT_EQ(1, data.aTagNames[1].Set("sixteen_chars_ab")); // no room for a terminator
    // Matrices are stored frame by frame, tag within frame, at f * nTags + t. The translation (f,
    // t, 0.5) and m[0][1] = 0.25 * (t + 1) make all four differ, so a swapped tag or frame fails
    // the byte comparison.
    for (int f = 0; f < 2; ++f) {
        for (int t = 0; t < 2; ++t) {
            CMatrix m = CMatrix::Identity();
            m.SetTranslation(static_cast<float>(f), static_cast<float>(t), 0.5f);
            m.m[0][1] = 0.25f * static_cast<float>(t + 1);
            data.aTagMatrices.push_back(m);
        }
    }
    // One weight list per vertex; only vertex 3 gets two pairs and the other 23 lists stay empty,
    // so both list sizes are exercised.
    data.nWeightFlag = 1;
    data.aWeights.resize(data.nVerticesPerFrame);
    data.aWeights[3] = {{1, 2}, {3, 4}};
    data.aSpheres = {Sphere(0, 0, 0, 1.5f), Sphere(1, 2, 3, 0.5f)};
    data.aBoxes = {Box(0, 0, 0, 1, 1, 1, 30.0f)};
    return data;
}

// Offsets of the fields of an encoded file, for patching.
struct SLayout {
    // Indices start right after the header. Each later offset adds the bytes of the section before
    // it: 12 per triangle, 32 per vertex per frame, 16 per tag name, 64 per tag matrix per frame,
    // and 4 per weight list plus 8 per pair. For the rich model that gives header + 144, + 1680, +
    // 1712, + 1968 and + 2080.
    size_t nIndices = kModelHeaderSize;
    size_t nVertices = 0;
    size_t nTagNames = 0;
    size_t nTagMatrices = 0;
    size_t nWeights = 0;
    size_t nVolumeCounts = 0;
    explicit SLayout(const CModelFileData& d)
    {
        nVertices = nIndices + 12u * d.nTriangles;
        nTagNames = nVertices + 32u * d.nFrames * d.nVerticesPerFrame;
        nTagMatrices = nTagNames + 16u * d.nTags;
        nWeights = nTagMatrices + 64u * d.nTags * d.nFrames;
        size_t nWeightBytes = 0;
        // Weights are written only when the flag is set; each list is a 4-byte count followed by 8
        // bytes per pair.
        if (d.nWeightFlag)
            for (const auto& list : d.aWeights) nWeightBytes += 4 + 8 * list.size();
        nVolumeCounts = nWeights + nWeightBytes;
    }
};

// Writes n low byte first over the four bytes at nAt; the vector must already hold those bytes.
void Put32(std::vector<uint8_t>* pBytes, size_t nAt, uint32_t n)
{
    for (int i = 0; i < 4; ++i) (*pBytes)[nAt + static_cast<size_t>(i)] = static_cast<uint8_t>(n >> (8 * i));
}

std::string ReadText(const std::string& path) { return testsupport::ReadFileBytes(path); }

// Every frame of the model is a closed surface wound consistently outwards:
// with vertices at one position taken as one, each edge is used once in each
// direction, and the volume enclosed by the engine's front-face winding,
// (p1 - p0) x (p2 - p0) pointing out, is positive.
void ExpectClosedAndOutward(const CModelFileData& data, const char* pszName)
{
    // Indices are shared by all frames, while each frame has its own vertex block starting at f *
    // nVerticesPerFrame.
    for (uint32_t f = 0; f < data.nFrames; ++f) {
        const SVertexPNT1* pFrame = &data.aVertices[static_cast<size_t>(f) * data.nVerticesPerFrame];
        std::map<std::tuple<float, float, float>, int> places;
        auto Place = [&](uint16_t i) {
            // Welds vertices by exact position: the first time a position is seen it gets the next
            // number, and later vertices at the same place get the same one. Adding 0.0f turns
            // -0.0 into +0.0.
            const auto key = std::make_tuple(pFrame[i].x + 0.0f, pFrame[i].y + 0.0f, pFrame[i].z + 0.0f);
            return places.emplace(key, static_cast<int>(places.size())).first->second;
        };
        std::map<std::pair<int, int>, int> directed;
        double fVolume = 0.0;
        // Each triangle adds its three edges in winding order, counted per direction.
        for (size_t t = 0; t + 2 < data.aIndices.size(); t += 3) {
            const uint16_t* p = &data.aIndices[t];
            for (int k = 0; k < 3; ++k) ++directed[{Place(p[k]), Place(p[(k + 1) % 3])}];
            const CVector3 p0(pFrame[p[0]].x, pFrame[p[0]].y, pFrame[p[0]].z);
            const CVector3 p1(pFrame[p[1]].x, pFrame[p[1]].y, pFrame[p[1]].z);
            const CVector3 p2(pFrame[p[2]].x, pFrame[p[2]].y, pFrame[p[2]].z);
            // Signed volume of the tetrahedron from the origin to the triangle. Summed over a
            // closed surface it gives the enclosed volume, which is positive only when the normals
            // of this winding point out.
            fVolume += p0.Dot((p1 - p0).Cross(p2 - p0)) / 6.0;
        }
        int nUnmatched = 0;
        // An edge a->b matches only when b->a occurs equally often. An open edge, or a face wound
        // the wrong way, leaves the edge unmatched.
        for (const auto& edge : directed) {
            const auto reverse = directed.find({edge.first.second, edge.first.first});
            if (reverse == directed.end() || reverse->second != edge.second) ++nUnmatched;
        }
        EXPECT_EQ(0, nUnmatched) << pszName << " frame " << f;
        EXPECT_GT(fVolume, 0.0) << pszName << " frame " << f;
    }
}

} // namespace

TEST(ModelLoad, WrittenModelLoadsBackWithEveryAccessorEqual)
{
    testsupport::CScratchDir dir("model_roundtrip");
    const CModelFileData data = MakeRichModel();
    std::string error;
    ASSERT_EQ(1, WriteModelFile(dir.File("rich.ucm").c_str(), data, &error)) << error;
    // GetModelFileSize predicts the exact byte count the writer produces.
    EXPECT_EQ(GetModelFileSize(data), static_cast<int64_t>(std::filesystem::file_size(dir.File("rich.ucm"))));

    auto pDevice = MakeDevice();
    CModel* pModel = nullptr;
    // LoadModel hands out a new CModel that the caller owns; the unique_ptr deletes it at the end.
    ASSERT_EQ(1, pDevice->LoadModel(dir.File("rich.ucm").c_str(), &pModel));
    std::unique_ptr<CModel> owner(pModel);
    EXPECT_EQ(CModel::GetClass(), pModel->GetObjectClass());
    EXPECT_EQ(1, pModel->IsValid());
    // The fixture writes version 2, the version that carries collision volumes, as
    // VersionOneHasNoVolumes contrasts.
    EXPECT_EQ(2, pModel->GetVersion());
    EXPECT_EQ(std::string(64, 'T'), pModel->GetText());
    EXPECT_EQ(2, pModel->GetFrameCount());
    EXPECT_EQ(12, pModel->GetTriangleCount());
    EXPECT_EQ(24, pModel->GetVerticesPerFrame());
    ASSERT_EQ(2, pModel->GetTagCount());
    EXPECT_EQ("top", pModel->GetTagName(0));
    EXPECT_EQ("sixteen_chars_ab", pModel->GetTagName(1));
    // The record keeps all 16 bytes without a terminator. FindTag matches whole names, so one
    // character more finds nothing, and an index past the tags answers an empty name.
    EXPECT_EQ(0, std::memcmp(pModel->GetTagNameRecord(1)->ac, "sixteen_chars_ab", 16));
    EXPECT_EQ(1, pModel->FindTag("sixteen_chars_ab"));
    EXPECT_EQ(-1, pModel->FindTag("sixteen_chars_abc"));
    EXPECT_EQ("", pModel->GetTagName(2));
    for (int f = 0; f < 2; ++f)
        for (int t = 0; t < 2; ++t)
            EXPECT_EQ(0, std::memcmp(pModel->GetTagMatrix(t, f),
                                     &data.aTagMatrices[static_cast<size_t>(f * 2 + t)], sizeof(CMatrix)));
    EXPECT_EQ(pModel->GetTagMatrix(1, 1), pModel->GetTagMatrix(1, 7)); // frame clamped
    // Unlike frames, a tag index past the tags is not clamped; it answers null.
    EXPECT_EQ(nullptr, pModel->GetTagMatrix(2, 0));
    ASSERT_EQ(2, pModel->GetSphereCount());
    EXPECT_EQ(CVector3(1, 2, 3), pModel->GetSphere(1)->vCentre);
    EXPECT_EQ(0.5f, pModel->GetSphere(1)->fRadius);
    ASSERT_EQ(1, pModel->GetBoxCount());
    // The box is compared byte for byte, so its layout in the file matches COrientedBox. Boxes and
    // spheres outside the counts, negative indices included, answer null.
    EXPECT_EQ(0, std::memcmp(pModel->GetBox(0), &data.aBoxes[0], sizeof(COrientedBox)));
    EXPECT_EQ(nullptr, pModel->GetBox(1));
    EXPECT_EQ(nullptr, pModel->GetSphere(-1));

    // The buffers hold the file's vertices and indices.
    ASSERT_EQ(static_cast<int>(data.aVertices.size() * 32), pModel->GetVertexBuffer()->GetSize());
    EXPECT_EQ(0, std::memcmp(pModel->GetVertexBuffer()->GetData(), data.aVertices.data(),
                             data.aVertices.size() * 32));
    // The file stores 32-bit indices, but the buffer holds 16-bit ones, matching the fixture's
    // 2-byte indices.
    EXPECT_EQ(FMT_INDEX16, pModel->GetIndexBuffer()->GetFormat());
    EXPECT_EQ(
        0, std::memcmp(pModel->GetIndexBuffer()->GetData(), data.aIndices.data(), data.aIndices.size() * 2));
    EXPECT_EQ(POOL_MANAGED, pModel->GetVertexBuffer()->GetPool());

    // A second load replaces the first; Release empties.
    const int nLive = pDevice->GetLiveVertexBuffers();
    ASSERT_EQ(1, pModel->Load(pDevice.get(), dir.File("rich.ucm").c_str()));
    EXPECT_EQ(nLive, pDevice->GetLiveVertexBuffers());
    // After Release the object is invalid and every accessor answers empty or null.
    pModel->Release();
    EXPECT_EQ(0, pModel->IsValid());
    EXPECT_EQ(0, pModel->GetTagCount());
    EXPECT_EQ(0, pModel->GetSphereCount());
    EXPECT_EQ(nullptr, pModel->GetTagMatrix(0, 0));
}

TEST(ModelLoad, VersionOneHasNoVolumes)
{
    // One frame of 8 vertices and 12 triangles, with no tags. With version 1 the file ends after
    // the vertices, which the size check confirms.
    CModelFileData data = MakeCube(1, 1);
    data.nVersion = 1;
    data.aSpheres = {Sphere(0, 0, 0, 1)}; // not written for version 1
    const std::vector<uint8_t> bytes = Encode(data);
    EXPECT_EQ(static_cast<size_t>(kModelHeaderSize + 12 * 12 + 32 * 8), bytes.size());
    auto pDevice = MakeDevice();
    CModel model;
    ASSERT_EQ(1, model.LoadFromMemory(pDevice.get(), bytes.data(), bytes.size(), "v1"));
    EXPECT_EQ(0, model.GetSphereCount());
    float t = 0.0f;
    // With no volumes, a ray aimed straight at the cube from z = -5 and an overlap of the model
    // with itself both report nothing.
    EXPECT_EQ(0, model.IntersectRay(CMatrix::Identity(), CVector3(0, 0, -5), CVector3(0, 0, 1), &t));
    EXPECT_EQ(0, model.Overlaps(CMatrix::Identity(), model, CMatrix::Identity()));
}

TEST(ModelLoad, EveryCutFileIsRefused)
{
    const std::vector<uint8_t> bytes = Encode(MakeRichModel());
    auto pDevice = MakeDevice();
    CModel model;
    // Every prefix shorter than the file, from empty up to one byte short, is refused with a
    // reason, and the object stays invalid; ASSERT stops at the first cut that loads.
    for (size_t n = 0; n < bytes.size(); ++n) {
        ASSERT_EQ(0, model.LoadFromMemory(pDevice.get(), bytes.data(), n, "cut")) << "cut at " << n;
        ASSERT_FALSE(model.GetLoadError().empty());
        ASSERT_EQ(0, model.IsValid());
    }
    // The same object still loads the whole file, so refused loads leave it reusable.
    EXPECT_EQ(1, model.LoadFromMemory(pDevice.get(), bytes.data(), bytes.size(), "whole"));
    // Nothing of the refused loads is left on the device.
    model.Release();
    // No index buffer is live after Release, so the refused loads left none behind either.
    EXPECT_EQ(0, pDevice->GetLiveIndexBuffers());
}

TEST(ModelLoad, AbsurdCountsAndBadContentAreRefused)
{
    const CModelFileData data = MakeRichModel();
    const SLayout at(data);
    const std::vector<uint8_t> good = Encode(data);
    struct SCase {
        const char* pszName;
        size_t nOffset;
        uint32_t nValue;
        const char* pszReason; // part of the logged reason
    };
    // All bits set, 4294967295, the largest count a field holds. With 2 frames, 0x80000000 tags
    // give 2^32, which wraps to 0 in 32-bit arithmetic, so the tag check must not wrap.
    const uint32_t kHuge = 0xFFFFFFFFu;
    // Header fields sit at fixed offsets: magic 0, version 4, frame count 72, triangle count 76,
    // vertices per frame 80 and tag count 84. The index cases patch the first triangle: its third
    // index becomes 24, one past the last vertex, and its second gets 0xFFFF in the low 16 bits.
    // 0x7FC00000 is a NaN, 0x7F800000 infinity and 0xBF800000 -1.0f. The radius is the fourth
    // float of the first sphere, after the two 4-byte counts. The half extent case writes 16 bytes
    // into the box, past two 16-byte spheres.
    const SCase aCases[] = {
        {"magic", 0, 0x314D4355u + 1, "not a UCM1"},
        {"version 0", 4, 0, "version 0"},
        {"no frames", 72, 0, "no frames"},
        {"huge frame count", 72, kHuge, "pass the end"},
        {"no triangles", 76, 0, "no triangles"},
        {"huge triangle count", 76, kHuge, "pass the end"},
        {"no vertices", 80, 0, "vertices per frame"},
        {"65537 vertices", 80, 65537, "vertices per frame"},
        {"huge vertex count", 80, kHuge, "vertices per frame"},
        {"huge tag count", 84, kHuge, "pass the end"},
        {"tags times frames overflow", 84, 0x80000000u, "pass the end"},
        {"index equal to V", at.nIndices + 8, 24, "not below the vertex count"},
        {"index past V in the low bits", at.nIndices + 4, 0x0001FFFFu, "not below the vertex count"},
        {"huge weight list", at.nWeights, kHuge, "passes the end"},
        {"huge sphere count", at.nVolumeCounts, kHuge, "pass the end"},
        {"huge box count", at.nVolumeCounts + 4, kHuge, "pass the end"},
        {"sphere count one too many", at.nVolumeCounts, 3, "pass the end"},
        {"NaN position", at.nVertices, 0x7FC00000u, "not a finite number"},
        {"infinite tag matrix", at.nTagMatrices + 12, 0x7F800000u, "not a finite number"},
        {"negative radius", at.nVolumeCounts + 8 + 12, 0xBF800000u, "negative radius"},
        {"negative half extent", at.nVolumeCounts + 8 + 32 + 16, 0xBF800000u, "negative half extent"},
    };
    testsupport::CScratchDir dir("model_bad");
    // Loads log through the device's log, so the file collects the reasons checked after the loop.
    CLogFile log;
    ASSERT_EQ(1, log.Open(dir.File("load.log").c_str()));
    auto pDevice = std::make_unique<CRenderDeviceRecording>();
    ASSERT_EQ(1, pDevice->Create(nullptr, 640, 480, 32, 0, 0, 0, 64, 16, 16, &log, 0));
    for (const SCase& c : aCases) {
        std::vector<uint8_t> bytes = good;
        Put32(&bytes, c.nOffset, c.nValue);
        CModel model;
        // The name given to LoadFromMemory takes the place of the file path in the logged reason,
        // as in "CModel::Load - version 0: version 0".
        EXPECT_EQ(0, model.LoadFromMemory(pDevice.get(), bytes.data(), bytes.size(), c.pszName)) << c.pszName;
        EXPECT_NE(std::string::npos, model.GetLoadError().find(c.pszReason))
            << c.pszName << ": " << model.GetLoadError();
        EXPECT_EQ(0, model.IsValid());
    }
    // An index with high bits set whose low 16 bits name a vertex is kept as those bits.
    std::vector<uint8_t> bytes = good;
    // The first index gets 5 in its high 16 bits while its low bits still name a valid vertex; the
    // load succeeds and the buffer holds just the low bits.
    Put32(&bytes, at.nIndices, 0x00050000u | data.aIndices[0]);
    CModel model;
    EXPECT_EQ(1, model.LoadFromMemory(pDevice.get(), bytes.data(), bytes.size(), "high bits"));
    EXPECT_EQ(0, std::memcmp(model.GetIndexBuffer()->GetData(), data.aIndices.data(), 2));
    model.Release();
    log.Close();
    const std::string text = ReadText(dir.File("load.log"));
    EXPECT_NE(std::string::npos,
              text.find("CModel::Load - huge tag count: the names of 4294967295 tags pass the end"));
    EXPECT_NE(std::string::npos, text.find("CModel::Load - version 0: version 0"));
}

TEST(ModelLoad, DeviceLoaderLogsAndKeepsTheFailedModelForTheCaller)
{
    testsupport::CScratchDir dir("model_log");
    CLogFile log;
    ASSERT_EQ(1, log.Open(dir.File("run.log").c_str()));
    auto pDevice = std::make_unique<CRenderDeviceRecording>();
    ASSERT_EQ(1, pDevice->Create(nullptr, 640, 480, 32, 0, 0, 0, 64, 16, 16, &log, 0));
    std::vector<uint8_t> bytes = Encode(MakeCube(1, 1));
    testsupport::WriteFileBytes(dir.File("cube.ucm"), bytes);
    // The first 100 bytes of the cube; the logged reason names the indices, so the cut ends before
    // they are complete.
    bytes.resize(100);
    testsupport::WriteFileBytes(dir.File("cut.ucm"), bytes);

    CModel* pModel = nullptr;
    // LoadModel logs "loading <path>..." followed by ok or failed. On failure the reason follows
    // on its own line, with CRLF line ends.
    EXPECT_EQ(1, pDevice->LoadModel(dir.File("cube.ucm").c_str(), &pModel));
    EXPECT_EQ(1, pDevice->DeleteModel(pModel));
    pModel = nullptr;
    EXPECT_EQ(0, pDevice->LoadModel(dir.File("missing.ucm").c_str(), &pModel));
    // A failed load still returns the invalid model object, which the caller must hand to
    // DeleteModel.
    ASSERT_NE(nullptr, pModel);
    EXPECT_EQ(0, pModel->IsValid());
    pDevice->DeleteModel(pModel);
    EXPECT_EQ(0, pDevice->LoadModel(dir.File("cut.ucm").c_str(), &pModel));
    pDevice->DeleteModel(pModel);
    // A null path or a null out pointer is refused.
    EXPECT_EQ(0, pDevice->LoadModel(nullptr, &pModel));
    EXPECT_EQ(0, pDevice->LoadModel(dir.File("cube.ucm").c_str(), nullptr));
    log.Close();

    const std::string text = ReadText(dir.File("run.log"));
    EXPECT_NE(std::string::npos, text.find("loading " + dir.File("cube.ucm") + "... ok\r\n"));
    EXPECT_NE(std::string::npos,
              text.find("loading " + dir.File("missing.ucm") + "... failed\r\nCModel::Load - " +
                        dir.File("missing.ucm") + ": cannot open the file\r\n"));
    EXPECT_NE(std::string::npos,
              text.find("loading " + dir.File("cut.ucm") + "... failed\r\nCModel::Load - " +
                        dir.File("cut.ucm") + ": the indices"));
}

TEST(ModelLoad, FailedBufferCreationLeavesTheModelEmpty)
{
    auto pDevice = MakeDevice();
    const std::vector<uint8_t> bytes = Encode(MakeCube(1, 1));
    CModel model;
    // Makes the next buffer creation fail. The load must then leave no buffers and no vertex
    // buffer pointer, and a null device is refused outright.
    pDevice->FailNextCreates(1);
    EXPECT_EQ(0, model.LoadFromMemory(pDevice.get(), bytes.data(), bytes.size(), "fail"));
    EXPECT_EQ(0, model.IsValid());
    EXPECT_EQ(nullptr, model.GetVertexBuffer());
    EXPECT_EQ(0, pDevice->GetLiveIndexBuffers());
    EXPECT_EQ(0, model.LoadFromMemory(nullptr, bytes.data(), bytes.size(), "no device"));
}

TEST(ModelDraw, DrawFrameClampsTheFrame)
{
    auto pDevice = MakeDevice();
    const CModelFileData data = MakeCube(2, 1);
    auto pModel = LoadModel(pDevice.get(), data);
    // MakeCube(2, 1) has 8 vertices per frame. Frame 9 is clamped to the last frame, 1, and -3 to
    // frame 0.
    ASSERT_EQ(1, pModel->DrawFrame(pDevice.get(), 1));
    ASSERT_EQ(1, pModel->DrawFrame(pDevice.get(), 9));
    ASSERT_EQ(1, pModel->DrawFrame(pDevice.get(), -3));
    const auto& draws = pDevice->GetDraws();
    ASSERT_EQ(3u, draws.size());
    EXPECT_EQ(PT_TRIANGLELIST, draws[0].nType);
    EXPECT_EQ(12, draws[0].nPrimitiveCount);
    EXPECT_EQ(draws[0].aVertices, draws[1].aVertices);
    const SVertexPNT1 first = draws[0].Vertex<SVertexPNT1>(0);
    // Frame 1's vertices start at 8, so the first drawn vertex of frame 1 is aVertices[8 + first
    // index].
    EXPECT_EQ(data.aVertices[8 + data.aIndices[0]].x, first.x);
    EXPECT_EQ(data.aVertices[data.aIndices[0]].x, draws[2].Vertex<SVertexPNT1>(0).x);
    EXPECT_NE(std::string::npos, pDevice->GetCalls().back().find("DrawIndexedPrimitive 3 0 0 8 0 12"));
}

TEST(ModelDraw, DrawBlendedInterpolatesBetweenFrames)
{
    auto pDevice = MakeDevice();
    auto pModel = LoadModel(pDevice.get(), MakeCube(2, 1));
    ASSERT_EQ(1, pModel->DrawFrame(pDevice.get(), 0));
    ASSERT_EQ(1, pModel->DrawFrame(pDevice.get(), 1));
    // At weight 0 the blend reproduces frame a and at 1 frame b: positions and texture coordinates
    // exactly, normals only to within 1e-6, and the blended normal has unit length.
    ASSERT_EQ(1, pModel->DrawBlended(pDevice.get(), 0, 1, 0.0f));
    ASSERT_EQ(1, pModel->DrawBlended(pDevice.get(), 0, 1, 1.0f));
    ASSERT_EQ(1, pModel->DrawBlended(pDevice.get(), 0, 5, 0.5f)); // frame b clamped to 1
    const auto& draws = pDevice->GetDraws();
    ASSERT_EQ(5u, draws.size());
    for (int nCase = 0; nCase < 2; ++nCase) {
        const auto& frame = draws[static_cast<size_t>(nCase)];
        const auto& blended = draws[static_cast<size_t>(2 + nCase)];
        ASSERT_EQ(frame.GetVertexCount(), blended.GetVertexCount());
        for (int i = 0; i < frame.GetVertexCount(); ++i) {
            const SVertexPNT1 a = frame.Vertex<SVertexPNT1>(i);
            const SVertexPNT1 b = blended.Vertex<SVertexPNT1>(i);
            EXPECT_EQ(a.x, b.x);
            EXPECT_EQ(a.y, b.y);
            EXPECT_EQ(a.z, b.z);
            EXPECT_EQ(a.u, b.u);
            EXPECT_EQ(a.v, b.v);
            EXPECT_NEAR(a.nx, b.nx, 1e-6f);
            EXPECT_NEAR(a.ny, b.ny, 1e-6f);
            EXPECT_NEAR(a.nz, b.nz, 1e-6f);
        }
    }
    const SVertexPNT1 mid = draws[4].Vertex<SVertexPNT1>(0);
    // Frame 1 sits 3 further along x than frame 0, as BoundingBoxOfAFrame shows, so halfway the x
    // is 1.5 larger.
    EXPECT_FLOAT_EQ(draws[0].Vertex<SVertexPNT1>(0).x + 1.5f, mid.x);
    EXPECT_FLOAT_EQ(1.0f, std::sqrt(mid.nx * mid.nx + mid.ny * mid.ny + mid.nz * mid.nz));
    // Blended vertices are written into the device's shared PNT1 buffer, which is left bound.
    EXPECT_EQ(pDevice->GetPNT1Buffer(), pDevice->GetBoundVertexBuffer());

    // A model larger than the shared buffer cannot be blended in it: it is
    // drawn in its nearer frame rather than vanishing.
    auto pSmall = MakeDevice(4);
    auto pOther = LoadModel(pSmall.get(), MakeCube(2, 1));
    ASSERT_EQ(1, pOther->DrawFrame(pSmall.get(), 0));
    ASSERT_EQ(1, pOther->DrawFrame(pSmall.get(), 1));
    // The fallback picks a frame by the weight rather than failing, and DrawBlended still answers
    // 1.
    ASSERT_EQ(1, pOther->DrawBlended(pSmall.get(), 0, 1, 0.25f));
    ASSERT_EQ(1, pOther->DrawBlended(pSmall.get(), 0, 1, 0.75f));
    const auto& small = pSmall->GetDraws();
    ASSERT_EQ(4u, small.size());
    EXPECT_EQ(small[0].aVertices, small[2].aVertices) << "a quarter of the way shows the first frame";
    EXPECT_EQ(small[1].aVertices, small[3].aVertices) << "three quarters of the way show the second frame";
}

TEST(ModelDraw, BoundingBoxOfAFrame)
{
    auto pDevice = MakeDevice();
    auto pModel = LoadModel(pDevice.get(), MakeCube(2, 0));
    CVector3 vMin, vMax;
    // Frame 1 spans x 2 to 4; frame 99 is clamped to frame 1 and gives the same box.
    ASSERT_EQ(1, pModel->GetBoundingBox(&vMin, &vMax, 1));
    EXPECT_EQ(CVector3(2, -1, -1), vMin);
    EXPECT_EQ(CVector3(4, 1, 1), vMax);
    ASSERT_EQ(1, pModel->GetBoundingBox(&vMin, &vMax, 99));
    EXPECT_EQ(CVector3(4, 1, 1), vMax);
    CModel empty;
    // An empty model has no box and draws nothing; both calls answer 0.
    EXPECT_EQ(0, empty.GetBoundingBox(&vMin, &vMax, 0));
    EXPECT_EQ(0, empty.DrawFrame(pDevice.get(), 0));
}

// The models the build generates (tools/modelgen) load back with every
// accessor equal to what the file holds.
TEST(ModelLoad, GeneratedModelsLoadBackWhole)
{
    // Reads the generated models from the run directory; the test is skipped unless switch.ucm
    // exists.
    const std::filesystem::path folder = std::filesystem::path(testsupport::RunDir()) / "data" / "models";
    const char* apszNames[] = {"ball", "box", "plank", "gear", "wedge", "switch"};
    if (!std::filesystem::exists(folder / "switch.ucm")) GTEST_SKIP() << "the game's models are not built";
    auto pDevice = MakeDevice(4096);
    for (const char* pszName : apszNames) {
        const std::string path = (folder / (std::string(pszName) + ".ucm")).string();
        const std::string bytes = testsupport::ReadFileBytes(path);
        CModelFileData data;
        std::string error;
        ASSERT_EQ(1,
                  ParseModelFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &data, &error))
            << pszName << ": " << error;
        // The parsed data accounts for every byte of the file, so nothing trails the last section.
        EXPECT_EQ(GetModelFileSize(data), static_cast<int64_t>(bytes.size())) << pszName;
        CModel model;
        ASSERT_EQ(1, model.Load(pDevice.get(), path.c_str())) << pszName;
        EXPECT_EQ(static_cast<int>(data.nFrames), model.GetFrameCount());
        EXPECT_EQ(static_cast<int>(data.nTriangles), model.GetTriangleCount());
        EXPECT_EQ(static_cast<int>(data.nVerticesPerFrame), model.GetVerticesPerFrame());
        EXPECT_EQ(0, std::memcmp(model.GetVertexBuffer()->GetData(), data.aVertices.data(),
                                 data.aVertices.size() * 32));
        ASSERT_EQ(static_cast<int>(data.nTags), model.GetTagCount());
        for (int t = 0; t < model.GetTagCount(); ++t) {
            EXPECT_EQ(data.aTagNames[static_cast<size_t>(t)].ToString(), model.GetTagName(t));
            for (int f = 0; f < model.GetFrameCount(); ++f)
                EXPECT_EQ(
                    0, std::memcmp(
                           model.GetTagMatrix(t, f),
                           &data.aTagMatrices[static_cast<size_t>(f) * data.nTags + static_cast<size_t>(t)],
                           sizeof(CMatrix)));
        }
        // Every generated model has at least one collision volume, and every box has z as its
        // third axis.
        EXPECT_GT(model.GetSphereCount() + model.GetBoxCount(), 0) << pszName;
        for (int i = 0; i < model.GetBoxCount(); ++i) EXPECT_EQ(CVector3(0, 0, 1), model.GetBox(i)->aAxes[2]);
        for (const SVertexPNT1& v : data.aVertices)
            EXPECT_NEAR(1.0f, std::sqrt(v.nx * v.nx + v.ny * v.ny + v.nz * v.nz), 1e-4f) << pszName;
        ExpectClosedAndOutward(data, pszName);
    }
    // The switch's lever moves between its two frames.
    CModel lever;
    ASSERT_EQ(1, lever.Load(pDevice.get(), (folder / "switch.ucm").string().c_str()));
    ASSERT_EQ(2, lever.GetFrameCount());
    // The lever_tip tag lies at negative x in frame 0 and at positive x in frame 1, so the two
    // frames show the lever thrown each way.
    const int nTip = lever.FindTag("lever_tip");
    ASSERT_GE(nTip, 0);
    EXPECT_LT(lever.GetTagMatrix(nTip, 0)->m[3][0], 0.0f);
    EXPECT_GT(lever.GetTagMatrix(nTip, 1)->m[3][0], 0.0f);
}

#pragma once
// Small models built inside the tests of CModel and CShadowVolume.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/MathUtil.h"
#include "graphics/CModel.h"
#include "graphics/CRenderDeviceRecording.h"
#include "graphics/ModelFile.h"

namespace modeltest {

inline std::unique_ptr<CRenderDeviceRecording> MakeDevice(int nPNT1Count = 64)
{
    auto pDevice = std::make_unique<CRenderDeviceRecording>();
    EXPECT_EQ(1, pDevice->Create(nullptr, 640, 480, 32, 0, 0, 0, nPNT1Count, 16, 16, nullptr, 0));
    pDevice->ClearRecord();
    return pDevice;
}

inline SVertexPNT1 Vertex(const CVector3& p, const CVector3& n, float u, float v)
{
    return SVertexPNT1{p.x, p.y, p.z, n.x, n.y, n.z, u, v};
}

// Appends a triangle wound as the engine's front faces: (p1 - p0) x (p2 - p0)
// points along vOutward.
inline void AddTriangle(CModelFileData* pData, const std::vector<SVertexPNT1>& aFrame0, uint16_t a,
                        uint16_t b, uint16_t c, const CVector3& vOutward)
{
    auto P = [&](uint16_t i) { return CVector3(aFrame0[i].x, aFrame0[i].y, aFrame0[i].z); };
    if ((P(b) - P(a)).Cross(P(c) - P(a)).Dot(vOutward) < 0.0f) std::swap(b, c);
    pData->aIndices.insert(pData->aIndices.end(), {a, b, c});
}

// A cube of side 2 about the origin; frame f is moved by (3 f, 0, 0). With
// bShared its 8 corners are shared by the faces (normals along the corners),
// else every face has its own 4 vertices (24, flat normals).
inline CModelFileData MakeCube(int nFrames, int bShared)
{
    CModelFileData data;
    std::vector<SVertexPNT1> frame;
    const auto Corner = [](int k) {
        return CVector3((k & 1) ? 1.0f : -1.0f, (k & 2) ? 1.0f : -1.0f, (k & 4) ? 1.0f : -1.0f);
    };
    if (bShared) {
        for (int k = 0; k < 8; ++k) {
            CVector3 n = Corner(k);
            n.Normalize();
            frame.push_back(Vertex(Corner(k), n, (k & 1) ? 1.0f : 0.0f, (k & 2) ? 1.0f : 0.0f));
        }
    }
    for (int axis = 0; axis < 3; ++axis) {
        for (int s = 0; s < 2; ++s) {
            CVector3 vOutward;
            vOutward.At(axis) = s ? 1.0f : -1.0f;
            // The four corners of the face in order around it.
            std::vector<int> aCorners;
            for (int k : {0, 1, 3, 2}) {
                const int j = (axis + 1) % 3;
                const int l = (axis + 2) % 3;
                aCorners.push_back((s << axis) | ((k & 1) << j) | (((k >> 1) & 1) << l));
            }
            uint16_t an[4];
            for (int q = 0; q < 4; ++q) {
                if (bShared) {
                    an[q] = static_cast<uint16_t>(aCorners[static_cast<size_t>(q)]);
                } else {
                    an[q] = static_cast<uint16_t>(frame.size());
                    frame.push_back(Vertex(Corner(aCorners[static_cast<size_t>(q)]), vOutward,
                                           q == 1 || q == 2 ? 1.0f : 0.0f, q >= 2 ? 1.0f : 0.0f));
                }
            }
            AddTriangle(&data, frame, an[0], an[1], an[2], vOutward);
            AddTriangle(&data, frame, an[0], an[2], an[3], vOutward);
        }
    }
    data.nFrames = static_cast<uint32_t>(nFrames);
    data.nVerticesPerFrame = static_cast<uint32_t>(frame.size());
    data.nTriangles = static_cast<uint32_t>(data.aIndices.size() / 3);
    for (int f = 0; f < nFrames; ++f) {
        for (SVertexPNT1 v : frame) {
            v.x += 3.0f * static_cast<float>(f);
            data.aVertices.push_back(v);
        }
    }
    data.SetText("cube");
    return data;
}

// One triangle in the x-y plane facing +z, for models that only carry volumes.
inline CModelFileData MakeVolumeModel(const std::vector<CModelSphere>& aSpheres,
                                      const std::vector<COrientedBox>& aBoxes)
{
    CModelFileData data;
    const CVector3 n(0.0f, 0.0f, 1.0f);
    data.aVertices = {Vertex(CVector3(0, 0, 0), n, 0, 0), Vertex(CVector3(0, 1, 0), n, 0, 1),
                      Vertex(CVector3(1, 0, 0), n, 1, 0)};
    data.aIndices = {0, 1, 2};
    data.nFrames = 1;
    data.nTriangles = 1;
    data.nVerticesPerFrame = 3;
    data.aSpheres = aSpheres;
    data.aBoxes = aBoxes;
    return data;
}

inline CModelSphere Sphere(float x, float y, float z, float r)
{
    CModelSphere s;
    s.vCentre = CVector3(x, y, z);
    s.fRadius = r;
    return s;
}

// A box turned by fDegrees about z (its z axis stays (0, 0, 1)).
inline COrientedBox Box(float x, float y, float z, float hx, float hy, float hz, float fDegrees = 0.0f)
{
    COrientedBox box;
    const float a = fDegrees * kPi / 180.0f;
    box.vCentre = CVector3(x, y, z);
    box.vHalfExtents = CVector3(hx, hy, hz);
    box.aAxes[0] = CVector3(FloatCos(a), FloatSin(a), 0.0f);
    box.aAxes[1] = CVector3(-FloatSin(a), FloatCos(a), 0.0f);
    box.aAxes[2] = CVector3(0.0f, 0.0f, 1.0f);
    return box;
}

inline std::vector<uint8_t> Encode(const CModelFileData& data)
{
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_EQ(1, EncodeModelFile(data, &bytes, &error)) << error;
    return bytes;
}

// Loads the data into a new model on the device (asserting success).
inline std::unique_ptr<CModel> LoadModel(CRenderDevice* pDevice, const CModelFileData& data)
{
    auto pModel = std::make_unique<CModel>();
    const std::vector<uint8_t> bytes = Encode(data);
    EXPECT_EQ(1, pModel->LoadFromMemory(pDevice, bytes.data(), bytes.size(), "test"))
        << pModel->GetLoadError();
    return pModel;
}

} // namespace modeltest

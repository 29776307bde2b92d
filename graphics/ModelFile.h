#pragma once
// The "UCM1" model file: reading it from untrusted bytes, writing it, and the
// size a file of given counts has. CModel loads through ParseModelFile; the
// model generator (tools/modelgen) and the tests write through
// EncodeModelFile / WriteModelFile.
//
// Layout (integers 32-bit little-endian, floats 32-bit IEEE):
//   0   4       magic "UCM1"
//   4   4       version; versions above 1 carry collision volumes
//   8   64      text field (64 characters, not necessarily terminated)
//   72  4       frame count F
//   76  4       triangle count T
//   80  4       vertices per frame V (at most 65536: indices are 16-bit)
//   84  4       tag count N
//   88  4       weight flag: non-zero when weight lists follow
//   92  4 x 3T  indices, three per triangle, 32 bits each (the low 16 are kept)
//       32 x FV vertices frame after frame: position, normal, u, v (8 floats)
//       16 x N  tag names, zero-padded (a name of 16 characters has no terminator)
//       64 x NF tag matrices: per frame, N row-major 4x4 matrices
//       weights (when flagged): per vertex a count C and C pairs of 32-bit values
//       4, 4    version > 1: sphere count S, box count B
//       16 x S  spheres: centre x, y, z, radius
//       60 x B  boxes: centre, half extents, x axis, y axis, z axis (3 floats each)
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/CMatrix.h"
#include "core/CVector3.h"
#include "graphics/COrientedBox.h"
#include "graphics/CRenderDevice.h"

constexpr int kModelHeaderSize = 92;
constexpr int kModelTextSize = 64;
constexpr int kModelTagNameSize = 16;
constexpr uint32_t kModelMaxVertices = 65536;
// Largest model file accepted (keeps every buffer size well inside an int).
constexpr int64_t kModelMaxFileBytes = 256 * 1024 * 1024;
// The version written by the engine's tools: with collision volumes.
constexpr uint32_t kModelVersionWithVolumes = 2;

// A collision sphere of a model.
struct CModelSphere {
    CVector3 vCentre;
    float fRadius = 0.0f;

    // The sphere placed by a matrix: the centre transformed as a point, the
    // radius multiplied by the length of the transformed unit x vector (the
    // placement is taken to scale uniformly).
    CModelSphere Transformed(const CMatrix& placement) const;
};

// One pair of a vertex's weight list (read past by the engine, kept here so
// that files can be written and compared whole).
struct CModelWeightPair {
    uint32_t nFirst = 0;
    uint32_t nSecond = 0;
};

// A tag name as stored: 16 characters, zero-padded, not necessarily terminated.
struct CModelTagName {
    char ac[kModelTagNameSize] = {};

    // The name as text: at most 16 characters, up to the first zero.
    std::string ToString() const;
    // Copies at most 16 characters of pszName, zero-padding the rest; 0 (the
    // name cut) when pszName is longer than 16 characters.
    int Set(const char* pszName);
};

// A whole model file in memory.
struct CModelFileData {
    uint32_t nVersion = kModelVersionWithVolumes;
    char acText[kModelTextSize] = {};
    uint32_t nFrames = 0;
    uint32_t nTriangles = 0;
    uint32_t nVerticesPerFrame = 0;
    uint32_t nTags = 0;
    uint32_t nWeightFlag = 0;
    std::vector<uint16_t> aIndices;                      // 3 x nTriangles
    std::vector<SVertexPNT1> aVertices;                  // nFrames x nVerticesPerFrame, frame after frame
    std::vector<CModelTagName> aTagNames;                // nTags
    std::vector<CMatrix> aTagMatrices;                   // nFrames x nTags, frame after frame
    std::vector<std::vector<CModelWeightPair>> aWeights; // nVerticesPerFrame lists when flagged
    std::vector<CModelSphere> aSpheres;                  // only written for version > 1
    std::vector<COrientedBox> aBoxes;                    // only written for version > 1

    // Sets the text field from text (cut at 64 characters, zero-padded).
    void SetText(const char* pszText);
};

// The size in bytes of a file with the counts, weight lists and volumes of
// the data (the vectors' contents are not checked).
int64_t GetModelFileSize(const CModelFileData& data);

// Reads a model file from bytes. Nothing is trusted: every count is checked
// against the bytes left, in 64-bit arithmetic, before anything is allocated
// or read; F, T and V must be at least 1 and V at most 65536; every index must
// be below V; every number must be finite, radii and half extents not
// negative. Trailing bytes are ignored. Answers 1, or 0 with the reason in
// *pError (when given) and *pData unspecified.
int ParseModelFile(const uint8_t* pBytes, size_t nSize, CModelFileData* pData, std::string* pError);

// Encodes the data as a model file, checking that the vectors match the
// counts, that V is 1..65536 and every index below it, and that the result
// has exactly GetModelFileSize bytes. Answers 1, or 0 with the reason.
int EncodeModelFile(const CModelFileData& data, std::vector<uint8_t>* pBytes, std::string* pError);

// Encodes and writes the file safely (temporary file, check, rename).
int WriteModelFile(const char* pszPath, const CModelFileData& data, std::string* pError);

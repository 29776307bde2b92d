/*
 * Reads and writes the UCM1 model file format. ParseModelFile sends a bounds-checked CByteReader
 * through the header, indices, vertices, tags, weights and volumes, in file order. Every count is
 * checked against the bytes left before anything is allocated. EncodeModelFile first checks that
 * the vectors agree with the counts. It then appends the same sections through CByteWriter and
 * compares the result with GetModelFileSize. Parser, writers and size formula must keep the same
 * section order and widths.
 */
#include "graphics/ModelFile.h"

#include <cmath>
#include <cstring>

#include "core/ByteOrder.h"
#include "core/SafeFileWrite.h"

namespace {

constexpr char kMagic[4] = {'U', 'C', 'M', '1'};
constexpr uint64_t kIndexBytes = 4;
// Eight floats per vertex: position, normal, u and v.
constexpr uint64_t kVertexBytes = 32;
// A 4x4 matrix of floats.
constexpr uint64_t kTagMatrixBytes = 64;
// Centre x, y, z and radius, one float each.
constexpr uint64_t kSphereBytes = 16;
// Fifteen floats: centre, half extents and three axes.
constexpr uint64_t kBoxBytes = 60;
// Two 32-bit values per weight pair.
constexpr uint64_t kWeightPairBytes = 8;

// count x unit <= available, without overflow.
bool Fits(uint64_t nCount, uint64_t nUnit, uint64_t nAvailable)
{
    // Divides instead of multiplying, so huge counts cannot wrap. Example: count 3, unit 32,
    // available 95 gives 95 / 32 = 2, so it fails. A unit of 0 always fits.
    return nUnit == 0 || nCount <= nAvailable / nUnit;
}

// Reads fixed-width little-endian fields one by one; every read checks the
// bytes left first.
class CByteReader {
public:
    // Does not own the bytes; they must outlive the reader. m_nPos only grows through checked
    // reads, so it never passes m_nSize and Left() cannot wrap.
    CByteReader(const uint8_t* pBytes, size_t nSize) : m_pBytes(pBytes), m_nSize(nSize) {}

    uint64_t Left() const { return m_nSize - m_nPos; }
    int Has(uint64_t nBytes) const { return nBytes <= Left(); }

    int U32(uint32_t* pValue)
    {
        if (!Has(4)) return 0;
        *pValue = GetU32LE(m_pBytes + m_nPos);
        m_nPos += 4;
        return 1;
    }
    // A float that must be finite.
    int Float(float* pValue)
    {
        uint32_t nBits = 0;
        if (!U32(&nBits)) return 0;
        std::memcpy(pValue, &nBits, sizeof(nBits));
        // The value is stored even when it is not finite; the caller treats 0 as failure.
        return std::isfinite(*pValue) ? 1 : 0;
    }
    // Short-circuits, so later components are left untouched after the first failure.
    int Vector(CVector3* pVector) { return Float(&pVector->x) && Float(&pVector->y) && Float(&pVector->z); }
    int Bytes(void* pOut, size_t nBytes)
    {
        if (!Has(nBytes)) return 0;
        std::memcpy(pOut, m_pBytes + m_nPos, nBytes);
        m_nPos += nBytes;
        return 1;
    }
    int Skip(uint64_t nBytes)
    {
        if (!Has(nBytes)) return 0;
        m_nPos += static_cast<size_t>(nBytes);
        return 1;
    }

private:
    const uint8_t* m_pBytes;
    size_t m_nSize;
    size_t m_nPos = 0;
};

// Appends to the caller's vector with no checks; the caller's CheckForEncoding has already checked
// the data.
class CByteWriter {
public:
    explicit CByteWriter(std::vector<uint8_t>* pBytes) : m_pBytes(pBytes) {}
    void U32(uint32_t n)
    {
        uint8_t a[4];
        PutU32LE(a, n);
        m_pBytes->insert(m_pBytes->end(), a, a + 4);
    }
    void Float(float f)
    {
        uint32_t n = 0;
        std::memcpy(&n, &f, sizeof(n));
        U32(n);
    }
    void Vector(const CVector3& v)
    {
        Float(v.x);
        Float(v.y);
        Float(v.z);
    }
    void Bytes(const void* p, size_t n)
    {
        const uint8_t* pBytes = static_cast<const uint8_t*>(p);
        m_pBytes->insert(m_pBytes->end(), pBytes, pBytes + n);
    }

private:
    std::vector<uint8_t>* m_pBytes;
};

// Always answers 0, so callers can write `return Fail(...)`; a null pError just drops the reason.
int Fail(std::string* pError, const std::string& reason)
{
    if (pError) *pError = reason;
    return 0;
}

std::string Number(uint64_t n) { return std::to_string(n); }

// Checks the fixed-size sections (all but the weight lists and volumes)
// against the bytes behind the header before anything is allocated.
int CheckFixedSections(const CModelFileData& d, uint64_t nLeft, std::string* pError)
{
    // All three products are 64-bit: 3 x (2^32 - 1) x 4 and (2^32 - 1)^2 cannot overflow, so
    // nothing wraps before the comparisons.
    const uint64_t nIndexBytes = 3ull * d.nTriangles * kIndexBytes;
    const uint64_t nVertexCount = static_cast<uint64_t>(d.nFrames) * d.nVerticesPerFrame;
    const uint64_t nMatrixCount = static_cast<uint64_t>(d.nFrames) * d.nTags;
    if (nIndexBytes > nLeft)
        return Fail(pError, "the indices of " + Number(d.nTriangles) + " triangles pass the end");
    nLeft -= nIndexBytes;
    if (!Fits(nVertexCount, kVertexBytes, nLeft))
        return Fail(pError, "the vertices of " + Number(d.nFrames) + " frames pass the end");
    // Cannot underflow: Fits has just shown the product is at most nLeft.
    nLeft -= nVertexCount * kVertexBytes;
    if (!Fits(d.nTags, kModelTagNameSize, nLeft))
        return Fail(pError, "the names of " + Number(d.nTags) + " tags pass the end");
    nLeft -= static_cast<uint64_t>(d.nTags) * kModelTagNameSize;
    // The last section is only checked, since nothing after it is counted here.
    if (!Fits(nMatrixCount, kTagMatrixBytes, nLeft)) return Fail(pError, "the tag matrices pass the end");
    return 1;
}

// Checks the full header once, so the unchecked field reads below cannot fail. The field values
// are validated only after all are read.
int ReadHeader(CByteReader* pReader, CModelFileData* pData, std::string* pError)
{
    char acMagic[4] = {};
    if (!pReader->Has(kModelHeaderSize)) return Fail(pError, "the file is shorter than its header");
    pReader->Bytes(acMagic, sizeof(acMagic));
    if (std::memcmp(acMagic, kMagic, sizeof(kMagic)) != 0) return Fail(pError, "not a UCM1 file");
    pReader->U32(&pData->nVersion);
    pReader->Bytes(pData->acText, kModelTextSize);
    pReader->U32(&pData->nFrames);
    pReader->U32(&pData->nTriangles);
    pReader->U32(&pData->nVerticesPerFrame);
    pReader->U32(&pData->nTags);
    pReader->U32(&pData->nWeightFlag);
    if (pData->nVersion == 0) return Fail(pError, "version 0");
    if (pData->nFrames == 0) return Fail(pError, "no frames");
    if (pData->nTriangles == 0) return Fail(pError, "no triangles");
    if (pData->nVerticesPerFrame == 0 || pData->nVerticesPerFrame > kModelMaxVertices)
        return Fail(pError, Number(pData->nVerticesPerFrame) + " vertices per frame (1 to 65536 allowed)");
    // Weight lists and volumes are sized by counts read later, so ReadWeights and ReadVolumes
    // check them.
    return CheckFixedSections(*pData, pReader->Left(), pError);
}

int ReadIndices(CByteReader* pReader, CModelFileData* pData, std::string* pError)
{
    // This allocation is bounded, since CheckFixedSections already proved the bytes exist.
    pData->aIndices.resize(3ull * pData->nTriangles);
    for (size_t i = 0; i < pData->aIndices.size(); ++i) {
        uint32_t nIndex = 0;
        if (!pReader->U32(&nIndex)) return Fail(pError, "the indices pass the end");
        // Only the low 16 bits are kept, as they are drawn; that value must
        // name a vertex of the frame.
        const uint16_t nKept = static_cast<uint16_t>(nIndex & 0xFFFFu);
        // Example: the stored value 0x00010002 keeps 2, which passes when V is at least 3.
        if (nKept >= pData->nVerticesPerFrame)
            return Fail(pError, "index " + Number(nKept) + " of triangle " + Number(i / 3) +
                                    " is not below the vertex count " + Number(pData->nVerticesPerFrame));
        pData->aIndices[i] = nKept;
    }
    return 1;
}

int ReadVertices(CByteReader* pReader, CModelFileData* pData, std::string* pError)
{
    pData->aVertices.resize(static_cast<size_t>(pData->nFrames) * pData->nVerticesPerFrame);
    for (SVertexPNT1& v : pData->aVertices) {
        // Field order must match the float order in WriteHeaderAndMesh.
        float* af[8] = {&v.x, &v.y, &v.z, &v.nx, &v.ny, &v.nz, &v.u, &v.v};
        for (float* pf : af)
            if (!pReader->Float(pf)) return Fail(pError, "a vertex is cut or not a finite number");
    }
    return 1;
}

int ReadTags(CByteReader* pReader, CModelFileData* pData, std::string* pError)
{
    pData->aTagNames.resize(pData->nTags);
    for (CModelTagName& name : pData->aTagNames)
        if (!pReader->Bytes(name.ac, kModelTagNameSize)) return Fail(pError, "the tag names pass the end");
    // Matrices are stored frame after frame, N per frame, each row by row.
    pData->aTagMatrices.resize(static_cast<size_t>(pData->nFrames) * pData->nTags);
    for (CMatrix& matrix : pData->aTagMatrices)
        for (auto& row : matrix.m)
            for (float& f : row)
                if (!pReader->Float(&f)) return Fail(pError, "a tag matrix is cut or not a finite number");
    return 1;
}

int ReadWeights(CByteReader* pReader, CModelFileData* pData, std::string* pError)
{
    // Cleared first so a reused CModelFileData keeps no old lists when the flag is zero.
    pData->aWeights.clear();
    if (!pData->nWeightFlag) return 1;
    // One count per vertex at least.
    if (!Fits(pData->nVerticesPerFrame, 4, pReader->Left()))
        return Fail(pError, "the weight lists pass the end");
    pData->aWeights.resize(pData->nVerticesPerFrame);
    for (auto& list : pData->aWeights) {
        uint32_t nCount = 0;
        if (!pReader->U32(&nCount)) return Fail(pError, "the weight lists pass the end");
        // Proves 8 x nCount bytes remain, so the pair reads below need no checks of their own.
        if (!Fits(nCount, kWeightPairBytes, pReader->Left()))
            return Fail(pError, "a weight list of " + Number(nCount) + " pairs passes the end");
        list.resize(nCount);
        for (CModelWeightPair& pair : list) {
            pReader->U32(&pair.nFirst);
            pReader->U32(&pair.nSecond);
        }
    }
    return 1;
}

int ReadVolumes(CByteReader* pReader, CModelFileData* pData, std::string* pError)
{
    pData->aSpheres.clear();
    pData->aBoxes.clear();
    // Version 0 was refused earlier, so only version 1 files end after the weights.
    if (pData->nVersion <= 1) return 1;
    uint32_t nSpheres = 0;
    uint32_t nBoxes = 0;
    if (!pReader->U32(&nSpheres) || !pReader->U32(&nBoxes))
        return Fail(pError, "the volume counts pass the end");
    // The second Fits runs only if the first passed, so subtracting the sphere bytes cannot wrap.
    if (!Fits(nSpheres, kSphereBytes, pReader->Left()) ||
        !Fits(nBoxes, kBoxBytes, pReader->Left() - static_cast<uint64_t>(nSpheres) * kSphereBytes))
        return Fail(pError, Number(nSpheres) + " spheres and " + Number(nBoxes) + " boxes pass the end");
    pData->aSpheres.resize(nSpheres);
    for (CModelSphere& sphere : pData->aSpheres) {
        // Float already refuses NaN and infinity; this also refuses negative radii. A radius of
        // zero is accepted.
        if (!pReader->Vector(&sphere.vCentre) || !pReader->Float(&sphere.fRadius) || sphere.fRadius < 0.0f)
            return Fail(pError, "a sphere is not finite or has a negative radius");
    }
    pData->aBoxes.resize(nBoxes);
    for (COrientedBox& box : pData->aBoxes) {
        if (!pReader->Vector(&box.vCentre) || !pReader->Vector(&box.vHalfExtents) ||
            !pReader->Vector(&box.aAxes[0]) || !pReader->Vector(&box.aAxes[1]) ||
            !pReader->Vector(&box.aAxes[2]))
            return Fail(pError, "a box is not finite");
        // Refuses negative half extents only; zero is accepted.
        if (box.vHalfExtents.x < 0.0f || box.vHalfExtents.y < 0.0f || box.vHalfExtents.z < 0.0f)
            return Fail(pError, "a box has a negative half extent");
    }
    return 1;
}

} // namespace

CModelSphere CModelSphere::Transformed(const CMatrix& placement) const
{
    CModelSphere placed;
    placed.vCentre = placement.TransformPoint(vCentre);
    // Example: a placement scaling by 2 maps (1, 0, 0) to length 2, so radius 1.5 becomes 3.
    // Non-uniform scale along y or z is ignored.
    placed.fRadius = fRadius * placement.TransformVector(CVector3(1.0f, 0.0f, 0.0f)).Length();
    return placed;
}

std::string CModelTagName::ToString() const
{
    size_t n = 0;
    while (n < sizeof(ac) && ac[n] != '\0') ++n;
    return std::string(ac, n);
}

int CModelTagName::Set(const char* pszName)
{
    // Zeroed first so shorter names are padded; a null pszName leaves an empty name and answers 1.
    std::memset(ac, 0, sizeof(ac));
    if (!pszName) return 1;
    size_t n = 0;
    while (n < sizeof(ac) && pszName[n] != '\0') {
        ac[n] = pszName[n];
        ++n;
    }
    // After 16 copied characters, checks whether the 17th ends the string. A 16-character name
    // answers 1, a 17-character one 0, with the first 16 kept.
    return pszName[n] == '\0' ? 1 : 0;
}

void CModelFileData::SetText(const char* pszText)
{
    std::memset(acText, 0, sizeof(acText));
    if (!pszText) return;
    // Longer text is cut silently, with no result to report it.
    for (size_t n = 0; n < sizeof(acText) && pszText[n] != '\0'; ++n) acText[n] = pszText[n];
}

int64_t GetModelFileSize(const CModelFileData& d)
{
    int64_t nSize = kModelHeaderSize;
    // Each term is computed in 64 bits; even the largest uint32 counts do not overflow int64.
    nSize += static_cast<int64_t>(3) * d.nTriangles * static_cast<int64_t>(kIndexBytes);
    nSize += static_cast<int64_t>(d.nFrames) * d.nVerticesPerFrame * static_cast<int64_t>(kVertexBytes);
    nSize += static_cast<int64_t>(d.nTags) * kModelTagNameSize;
    nSize += static_cast<int64_t>(d.nTags) * d.nFrames * static_cast<int64_t>(kTagMatrixBytes);
    // Uses the real list lengths, so the size matches what WriteWeights emits, not the counts
    // alone.
    if (d.nWeightFlag)
        for (const auto& list : d.aWeights)
            nSize += 4 + static_cast<int64_t>(list.size()) * static_cast<int64_t>(kWeightPairBytes);
    if (d.nVersion > 1)
        nSize += 8 + static_cast<int64_t>(d.aSpheres.size()) * static_cast<int64_t>(kSphereBytes) +
                 static_cast<int64_t>(d.aBoxes.size()) * static_cast<int64_t>(kBoxBytes);
    return nSize;
}

int ParseModelFile(const uint8_t* pBytes, size_t nSize, CModelFileData* pData, std::string* pError)
{
    // A null pBytes is allowed only with size 0; the header check then refuses it.
    if (!pData || (!pBytes && nSize)) return Fail(pError, "no data");
    if (static_cast<uint64_t>(nSize) > static_cast<uint64_t>(kModelMaxFileBytes))
        return Fail(pError, "the file is larger than " + Number(kModelMaxFileBytes) + " bytes");
    CByteReader reader(pBytes, nSize);
    // The readers run in file order and share one position. && stops at the first failure, leaving
    // *pData partly filled.
    return ReadHeader(&reader, pData, pError) && ReadIndices(&reader, pData, pError) &&
           ReadVertices(&reader, pData, pError) && ReadTags(&reader, pData, pError) &&
           ReadWeights(&reader, pData, pError) && ReadVolumes(&reader, pData, pError);
}

namespace {

// Repeats the parser's count and index rules, so an encoded file can be parsed again. Finiteness
// of floats is not checked here.
int CheckForEncoding(const CModelFileData& d, std::string* pError)
{
    if (d.nVersion == 0) return Fail(pError, "version 0");
    if (d.nFrames == 0 || d.nTriangles == 0) return Fail(pError, "no frames or no triangles");
    if (d.nVerticesPerFrame == 0 || d.nVerticesPerFrame > kModelMaxVertices)
        return Fail(pError, Number(d.nVerticesPerFrame) + " vertices per frame (1 to 65536 allowed)");
    if (d.aIndices.size() != 3ull * d.nTriangles) return Fail(pError, "the index count is not 3 x T");
    if (d.aVertices.size() != static_cast<uint64_t>(d.nFrames) * d.nVerticesPerFrame)
        return Fail(pError, "the vertex count is not F x V");
    if (d.aTagNames.size() != d.nTags) return Fail(pError, "the tag-name count is not N");
    if (d.aTagMatrices.size() != static_cast<uint64_t>(d.nFrames) * d.nTags)
        return Fail(pError, "the tag-matrix count is not F x N");
    // With the flag zero, aWeights is ignored, as WriteWeights skips it.
    if (d.nWeightFlag && d.aWeights.size() != d.nVerticesPerFrame)
        return Fail(pError, "the weight lists are not one per vertex");
    for (uint16_t nIndex : d.aIndices)
        if (nIndex >= d.nVerticesPerFrame) return Fail(pError, "index " + Number(nIndex) + " is not below V");
    // Keeps written files within the limit ParseModelFile enforces on reading.
    if (GetModelFileSize(d) > kModelMaxFileBytes) return Fail(pError, "the model is too large");
    return 1;
}

void WriteHeaderAndMesh(const CModelFileData& d, CByteWriter* w)
{
    w->Bytes(kMagic, sizeof(kMagic));
    w->U32(d.nVersion);
    w->Bytes(d.acText, kModelTextSize);
    w->U32(d.nFrames);
    w->U32(d.nTriangles);
    w->U32(d.nVerticesPerFrame);
    w->U32(d.nTags);
    w->U32(d.nWeightFlag);
    // Each 16-bit index is widened to the 32-bit field the format stores.
    for (uint16_t nIndex : d.aIndices) w->U32(nIndex);
    for (const SVertexPNT1& v : d.aVertices)
        for (float f : {v.x, v.y, v.z, v.nx, v.ny, v.nz, v.u, v.v}) w->Float(f);
}

void WriteTags(const CModelFileData& d, CByteWriter* w)
{
    for (const CModelTagName& name : d.aTagNames) w->Bytes(name.ac, kModelTagNameSize);
    for (const CMatrix& matrix : d.aTagMatrices)
        for (const auto& row : matrix.m)
            for (float f : row) w->Float(f);
}

void WriteWeights(const CModelFileData& d, CByteWriter* w)
{
    if (!d.nWeightFlag) return;
    for (const auto& list : d.aWeights) {
        // Each list is written as its 32-bit length, then its pairs.
        w->U32(static_cast<uint32_t>(list.size()));
        for (const CModelWeightPair& pair : list) {
            w->U32(pair.nFirst);
            w->U32(pair.nSecond);
        }
    }
}

void WriteVolumes(const CModelFileData& d, CByteWriter* w)
{
    if (d.nVersion <= 1) return;
    // Counts come from the vectors; GetModelFileSize counts the same vectors.
    w->U32(static_cast<uint32_t>(d.aSpheres.size()));
    w->U32(static_cast<uint32_t>(d.aBoxes.size()));
    for (const CModelSphere& sphere : d.aSpheres) {
        w->Vector(sphere.vCentre);
        w->Float(sphere.fRadius);
    }
    for (const COrientedBox& box : d.aBoxes) {
        w->Vector(box.vCentre);
        w->Vector(box.vHalfExtents);
        for (const CVector3& axis : box.aAxes) w->Vector(axis);
    }
}

} // namespace

int EncodeModelFile(const CModelFileData& d, std::vector<uint8_t>* pBytes, std::string* pError)
{
    if (!pBytes) return Fail(pError, "no output");
    if (!CheckForEncoding(d, pError)) return 0;
    // The size is computed once to reserve the buffer and to check the result. CheckForEncoding
    // has bounded it to kModelMaxFileBytes, so the cast is fine.
    const int64_t nExpectedSize = GetModelFileSize(d);
    pBytes->clear();
    pBytes->reserve(static_cast<size_t>(nExpectedSize));
    CByteWriter w(pBytes);
    WriteHeaderAndMesh(d, &w);
    WriteTags(d, &w);
    WriteWeights(d, &w);
    WriteVolumes(d, &w);
    // Catches drift between the writers and GetModelFileSize. The failure answer still leaves the
    // encoded bytes in *pBytes.
    if (static_cast<int64_t>(pBytes->size()) != nExpectedSize)
        return Fail(pError, "the encoded size " + Number(pBytes->size()) + " differs from the size formula " +
                                Number(static_cast<uint64_t>(nExpectedSize)));
    return 1;
}

int WriteModelFile(const char* pszPath, const CModelFileData& data, std::string* pError)
{
    if (!pszPath) return Fail(pError, "no file name");
    std::vector<uint8_t> bytes;
    // Nothing is written to disk when encoding refuses the data.
    if (!EncodeModelFile(data, &bytes, pError)) return 0;
    if (!WriteFileSafely(pszPath, bytes.data(), bytes.size()))
        return Fail(pError, std::string("cannot write ") + pszPath);
    return 1;
}

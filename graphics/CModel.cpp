/*
 * Reads a model file into memory, parses it with ParseModelFile, and copies its 16-bit indices and
 * PNT1 vertices into managed device buffers. It keeps the tag, sphere and box records and drops
 * the parsed vertex, index and weight arrays. The vertex buffer holds every frame's vertices one
 * frame after another, and one index list serves all frames. Drawing therefore picks a frame by
 * its base vertex, and blending writes two mixed frames into the device's shared PNT1 buffer. Ray,
 * frustum and overlap tests first place each sphere and box by a matrix; the overlap tests look
 * only at x and y.
 */
#include "graphics/CModel.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "core/CLogFile.h"
#include "core/MathUtil.h"
#include "graphics/CFrustum.h"
#include "graphics/CIndexBuffer.h"
#include "graphics/CRenderDevice.h"
#include "graphics/CVertexBuffer.h"

IMPLEMENT_CLASS(CModel, CObject)

namespace {

// Below half way from the first frame to the second, the first is nearer.
constexpr float kHalfBlend = 0.5f;

// Deleter for the unique_ptr below, so every early return in ReadWholeFile closes the file;
// unique_ptr does not call it after a failed open.
struct CFileCloser {
    void operator()(FILE* pFile) const { std::fclose(pFile); }
};

// Reads a whole file of at most kModelMaxFileBytes; the file is closed on every path.
int ReadWholeFile(const char* pszFileName, std::vector<uint8_t>* pBytes, std::string* pError)
{
    std::unique_ptr<FILE, CFileCloser> file(std::fopen(pszFileName, "rb"));
    if (!file) {
        *pError = "cannot open the file";
        return 0;
    }
    // The size comes from seeking to the end and asking ftell; rewind then goes back to the start
    // for reading.
    if (std::fseek(file.get(), 0, SEEK_END) != 0) {
        *pError = "cannot seek in the file";
        return 0;
    }
    const long nLength = std::ftell(file.get());
    if (nLength < 0) {
        *pError = "cannot measure the file";
        return 0;
    }
    // The size is checked before resize, so no buffer is allocated for an oversized file.
    if (static_cast<int64_t>(nLength) > kModelMaxFileBytes) {
        *pError = "the file is larger than the largest model";
        return 0;
    }
    std::rewind(file.get());
    pBytes->resize(static_cast<size_t>(nLength));
    // An empty file skips fread and succeeds with no bytes, leaving ParseModelFile to judge it.
    if (nLength > 0 && std::fread(pBytes->data(), 1, pBytes->size(), file.get()) != pBytes->size()) {
        *pError = "cannot read the file";
        return 0;
    }
    return 1;
}

// Blends two vertices: position and texture coordinates linearly, the normal
// linearly and then normalised.
SVertexPNT1 Blend(const SVertexPNT1& a, const SVertexPNT1& b, float t)
{
    // t = 0 gives a and t = 1 gives b; t = 0.25 gives 0.75 of a plus 0.25 of b.
    const float s = 1.0f - t;
    SVertexPNT1 v;
    v.x = s * a.x + t * b.x;
    v.y = s * a.y + t * b.y;
    v.z = s * a.z + t * b.z;
    CVector3 n(s * a.nx + t * b.nx, s * a.ny + t * b.ny, s * a.nz + t * b.nz);
    // A linear mix of unit normals is shorter than one: (1,0,0) and (0,1,0) at t = 0.5 give
    // (0.5,0.5,0), of length about 0.71, so the result is normalised.
    n.Normalize();
    v.nx = n.x;
    v.ny = n.y;
    v.nz = n.z;
    v.u = s * a.u + t * b.u;
    v.v = s * a.v + t * b.v;
    return v;
}

// Ray against a placed sphere. The ray's points are origin + t x direction.
int RaySphere(const CModelSphere& s, const CVector3& vOrigin, const CVector3& vDirection, float* pfT)
{
    // Solves |L + t d|^2 = r^2 as a t^2 + 2 b t + c = 0 using half the linear term, so D = b^2 - a
    // c and t = (-b ± sqrt D) / a. Example: origin (0,0,-5), direction (0,0,1) and a unit sphere
    // at the origin give a = 1, b = -5, c = 24 and D = 1, so the roots are 4 and 6 and the answer
    // is 4.
    const CVector3 L = vOrigin - s.vCentre;
    const float a = vDirection.Dot(vDirection);
    // A zero direction has no hits.
    if (a <= 0.0f) return 0;
    const float b = L.Dot(vDirection);
    const float c = L.Dot(L) - s.fRadius * s.fRadius;
    const float D = b * b - a * c;
    if (D < 0.0f) return 0;
    // A grazing ray counts only when its single touching point lies ahead of the origin.
    if (D == 0.0f) {
        *pfT = -b / a;
        return *pfT >= 0.0f;
    }
    const float fRoot = FloatSqrt(D);
    const float t0 = (-b - fRoot) / a;
    const float t1 = (-b + fRoot) / a;
    // Both roots behind the origin: the sphere lies wholly behind the ray.
    if (t1 < 0.0f) return 0;
    // An origin inside the sphere answers the (negative) near root.
    *pfT = t0;
    return 1;
}

// One clip of the slab test: the ray part with denominator x t >= numerator
// lies outside one face.
int Clip(float fDenominator, float fNumerator, float* pfLower, float* pfUpper)
{
    // Keeps the part of [lower, upper] where denominator x t >= numerator. A positive denominator
    // raises the lower end to numerator / denominator and a negative one lowers the upper end;
    // either fails when that bound leaves the interval empty.
    if (fDenominator > 0.0f) {
        if (fNumerator > fDenominator * *pfUpper) return 0;
        if (fNumerator > fDenominator * *pfLower) *pfLower = fNumerator / fDenominator;
        return 1;
    }
    if (fDenominator < 0.0f) {
        if (fNumerator > fDenominator * *pfLower) return 0;
        if (fNumerator > fDenominator * *pfUpper) *pfUpper = fNumerator / fDenominator;
        return 1;
    }
    // A zero denominator means the ray runs parallel to the face; the interval is kept whole when
    // the numerator is not positive and dropped otherwise.
    return fNumerator <= 0.0f;
}

// Ray against a placed box, in the box's frame.
int RayBox(const COrientedBox& box, const CVector3& vOrigin, const CVector3& vDirection, float* pfT)
{
    // Per axis, e and f are the origin's offset and the direction along that box axis, and h is
    // the half extent; the two Clip calls keep -h <= e + f t <= h. Example: a unit box at the
    // origin with origin (-5,0,0) and direction (1,0,0) gives [4, 6] on x, while y and z keep
    // everything, so the answer is 4.
    const CVector3 vDiff = vOrigin - box.vCentre;
    // Starting at 0 keeps only the part of the ray ahead of its origin.
    float fLower = 0.0f;
    float fUpper = FLT_MAX;
    for (int i = 0; i < 3; ++i) {
        const float e = box.aAxes[i].Dot(vDiff);
        const float f = box.aAxes[i].Dot(vDirection);
        const float h = box.HalfExtent(i);
        if (!Clip(f, -e - h, &fLower, &fUpper) || !Clip(-f, e - h, &fLower, &fUpper)) return 0;
    }
    // An interval left untouched, as with a zero direction from inside the box, gives no hit.
    if (fLower == 0.0f && fUpper == FLT_MAX) return 0;
    // A positive lower end is the entry point for an origin outside the box; otherwise the origin
    // is inside and the exit point is answered.
    if (fLower > 0.0f) {
        *pfT = fLower;
        return 1;
    }
    if (fUpper < FLT_MAX) {
        *pfT = fUpper;
        return 1;
    }
    return 0;
}

// The rotation about z that takes world x to the box's x axis: its cosine and sine.
void BoxAngle(const COrientedBox& box, float* pfCos, float* pfSin)
{
    // Only the x-y part of the first axis is used; an axis pointing straight along z has none, so
    // angle 0 is used.
    const float x = box.aAxes[0].x;
    const float y = box.aAxes[0].y;
    const float fLength = FloatSqrt(x * x + y * y);
    if (fLength > 0.0f) {
        *pfCos = x / fLength;
        *pfSin = y / fLength;
    } else {
        *pfCos = 1.0f;
        *pfSin = 0.0f;
    }
}

float Clamp(float f, float fLow, float fHigh) { return f < fLow ? fLow : (f > fHigh ? fHigh : f); }

// Sphere and box in the x-y plane: the sphere centre turned into the box's
// frame, clamped to its half extents in x and y.
int SphereBoxOverlap(const CModelSphere& s, const COrientedBox& box)
{
    float c = 1.0f;
    float sn = 0.0f;
    BoxAngle(box, &c, &sn);
    const float dx = s.vCentre.x - box.vCentre.x;
    const float dy = s.vCentre.y - box.vCentre.y;
    // The offset is turned by minus the box angle into the box frame, and clamping then gives the
    // box point nearest the centre. Example: an unturned box at the origin with half extents (2,1)
    // and a sphere at (3,0) with radius 1 give lx = 3, ex = 1 and ey = 0; since 1 >= 1, touching
    // counts as overlap.
    const float lx = c * dx + sn * dy;
    const float ly = -sn * dx + c * dy;
    const float hx = box.vHalfExtents.x;
    const float hy = box.vHalfExtents.y;
    const float ex = lx - Clamp(lx, -hx, hx);
    const float ey = ly - Clamp(ly, -hy, hy);
    return s.fRadius * s.fRadius >= ex * ex + ey * ey;
}

int SphereSphereOverlap(const CModelSphere& a, const CModelSphere& b)
{
    const float dx = a.vCentre.x - b.vCentre.x;
    const float dy = a.vCentre.y - b.vCentre.y;
    const float r = a.fRadius + b.fRadius;
    // The comparison is strict, so spheres that just touch do not overlap, unlike a sphere
    // touching a box; z is ignored.
    return r * r > dx * dx + dy * dy;
}

// Projection radius of a box's first two axes (x-y parts) on an axis.
float ProjectedRadius(const COrientedBox& box, float lx, float ly)
{
    // Uses only the x and y half extents with the x-y parts of the first two axes.
    return FloatAbs(box.vHalfExtents.x * (box.aAxes[0].x * lx + box.aAxes[0].y * ly)) +
           FloatAbs(box.vHalfExtents.y * (box.aAxes[1].x * lx + box.aAxes[1].y * ly));
}

// Separating-axis test in the x-y plane on the first two axes of each box.
int BoxBoxOverlap(const COrientedBox& a, const COrientedBox& b)
{
    const float dx = b.vCentre.x - a.vCentre.x;
    const float dy = b.vCentre.y - a.vCentre.y;
    const CVector3* apAxes[4] = {&a.aAxes[0], &a.aAxes[1], &b.aAxes[0], &b.aAxes[1]};
    // A gap on any of the four axes separates the boxes; if none is found, they overlap.
    for (const CVector3* pAxis : apAxes) {
        const float lx = pAxis->x;
        const float ly = pAxis->y;
        if (FloatAbs(dx * lx + dy * ly) > ProjectedRadius(a, lx, ly) + ProjectedRadius(b, lx, ly)) return 0;
    }
    return 1;
}

} // namespace

CModel::CModel() = default;

CModel::~CModel() { Release(); }

void CModel::Release()
{
    // Resets every member, the load error included, so the model reads as not valid until a load
    // succeeds.
    delete m_pIndexBuffer;
    m_pIndexBuffer = nullptr;
    delete m_pVertexBuffer;
    m_pVertexBuffer = nullptr;
    m_aTagNames.clear();
    m_aTagMatrices.clear();
    m_aSpheres.clear();
    m_aBoxes.clear();
    m_data = CModelFileData();
    // IsValid also needs a non-zero version, so it is set to 0 here whatever the default record
    // holds.
    m_data.nVersion = 0;
    m_bLoaded = 0;
    m_loadError.clear();
}

int CModel::IsValid() const { return m_bLoaded && m_data.nVersion != 0 && m_pVertexBuffer != nullptr; }

int CModel::Load(CRenderDevice* pDevice, const char* pszFileName, int bLogReason)
{
    if (!pDevice || !pszFileName) return 0;
    // ReadWholeFile writes its reason into m_loadError, which is what LogLoadError prints.
    Release();
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(pszFileName, &bytes, &m_loadError)) {
        if (bLogReason) LogLoadError(pDevice, pszFileName);
        return 0;
    }
    return LoadFromMemory(pDevice, bytes.data(), bytes.size(), pszFileName, bLogReason);
}

int CModel::LoadFromMemory(CRenderDevice* pDevice, const uint8_t* pBytes, size_t nSize, const char* pszName,
                           int bLogReason)
{
    if (!pDevice) return 0;
    // Parsing goes into a local record, so a parse failure keeps nothing.
    Release();
    CModelFileData data;
    if (!ParseModelFile(pBytes, nSize, &data, &m_loadError)) {
        if (bLogReason) LogLoadError(pDevice, pszName);
        return 0;
    }
    if (!CreateBuffers(pDevice, data)) {
        // Release deletes whichever buffer was made and clears the error text, so the message has
        // to be set after it.
        Release();
        m_loadError = "cannot create the model's buffers";
        if (bLogReason) LogLoadError(pDevice, pszName);
        return 0;
    }
    // The tag and collision arrays move to their own members and the rest of the record is kept as
    // m_data; the vertex, index and weight arrays are then freed, since their content now lives in
    // the device buffers.
    m_aTagNames = std::move(data.aTagNames);
    m_aTagMatrices = std::move(data.aTagMatrices);
    m_aSpheres = std::move(data.aSpheres);
    m_aBoxes = std::move(data.aBoxes);
    m_data = std::move(data);
    m_data.aIndices.clear();
    m_data.aVertices.clear();
    m_data.aWeights.clear();
    m_data.aIndices.shrink_to_fit();
    m_data.aVertices.shrink_to_fit();
    m_data.aWeights.shrink_to_fit();
    m_bLoaded = 1;
    return 1;
}

void CModel::LogLoadError(CRenderDevice* pDevice, const char* pszName) const
{
    CLogFile* pLog = pDevice ? pDevice->GetLog() : nullptr;
    // Nothing is written without a device, a log or a reason.
    if (pLog && !m_loadError.empty())
        pLog->Printf("CModel::Load - %s: %s\n", pszName ? pszName : "(memory)", m_loadError.c_str());
}

int CModel::CreateBuffers(CRenderDevice* pDevice, const CModelFileData& data)
{
    // Sizes are in bytes: 300 indices take 600 bytes. An empty index list gives size 0, which
    // CIndexBuffer::Create refuses.
    const int nIndexBytes = static_cast<int>(data.aIndices.size() * sizeof(uint16_t));
    const int nVertexBytes = static_cast<int>(data.aVertices.size() * sizeof(SVertexPNT1));
    // Both buffers exist before either Create runs; on any failure the caller's Release deletes
    // them.
    m_pIndexBuffer = new CIndexBuffer();
    m_pVertexBuffer = new CVertexBuffer();
    if (!m_pIndexBuffer->Create(nIndexBytes, FMT_INDEX16, POOL_MANAGED, 0, pDevice)) return 0;
    if (!m_pVertexBuffer->Create(nVertexBytes, VF_PNT1, POOL_MANAGED, 0, pDevice)) return 0;
    void* pData = nullptr;
    if (!m_pIndexBuffer->Lock(0, 0, &pData, 0) || !pData) return 0;
    std::memcpy(pData, data.aIndices.data(), static_cast<size_t>(nIndexBytes));
    m_pIndexBuffer->Unlock();
    pData = nullptr;
    if (!m_pVertexBuffer->Lock(0, 0, &pData, 0) || !pData) return 0;
    std::memcpy(pData, data.aVertices.data(), static_cast<size_t>(nVertexBytes));
    m_pVertexBuffer->Unlock();
    return 1;
}

int CModel::ClampFrame(int nFrame) const
{
    const int nLast = GetFrameCount() - 1;
    // Clamps into [0, frame count - 1]: with 10 frames, 12 becomes 9 and -3 becomes 0. With no
    // frames, every request becomes 0.
    if (nLast < 0 || nFrame < 0) return 0;
    return nFrame > nLast ? nLast : nFrame;
}

int CModel::DrawFrame(CRenderDevice* pDevice, int nFrame) const
{
    if (!pDevice || !IsValid()) return 0;
    const int nVertices = GetVerticesPerFrame();
    if (!pDevice->SetVertexBuffer(0, m_pVertexBuffer, 0) || !pDevice->SetIndexBuffer(m_pIndexBuffer))
        return 0;
    // All frames share the index buffer and the base vertex picks the frame; for example, frame 3
    // with 50 vertices per frame starts at vertex 150.
    return pDevice->DrawIndexedPrimitive(PT_TRIANGLELIST, ClampFrame(nFrame) * nVertices, 0, nVertices, 0,
                                         GetTriangleCount());
}

int CModel::DrawBlended(CRenderDevice* pDevice, int nFrameA, int nFrameB, float fWeight) const
{
    if (!pDevice || !IsValid()) return 0;
    const int nVertices = GetVerticesPerFrame();
    CVertexBuffer* pShared = pDevice->GetPNT1Buffer();
    // A model larger than the device's shared buffer cannot be blended in it;
    // it is shown in its nearer frame rather than not at all.
    if (!pShared || pDevice->GetPNT1Count() < nVertices) return DrawFrame(pDevice, fWeight < kHalfBlend ? nFrameA : nFrameB);
    void* pTarget = nullptr;
    // The shared buffer is locked with LOCK_DISCARD, and its first nVertices vertices are fully
    // rewritten.
    if (!pShared->Lock(0, nVertices * static_cast<int>(sizeof(SVertexPNT1)), &pTarget, LOCK_DISCARD) ||
        !pTarget)
        return 0;
    void* pSource = nullptr;
    if (!m_pVertexBuffer->Lock(0, 0, &pSource, LOCK_READONLY) || !pSource) {
        // The shared buffer is unlocked before giving up so that it is not left locked.
        pShared->Unlock();
        return 0;
    }
    const SVertexPNT1* pA = static_cast<const SVertexPNT1*>(pSource) + ClampFrame(nFrameA) * nVertices;
    const SVertexPNT1* pB = static_cast<const SVertexPNT1*>(pSource) + ClampFrame(nFrameB) * nVertices;
    SVertexPNT1* pOut = static_cast<SVertexPNT1*>(pTarget);
    // fWeight 0 copies frame A and fWeight 1 copies frame B.
    for (int i = 0; i < nVertices; ++i) pOut[i] = Blend(pA[i], pB[i], fWeight);
    m_pVertexBuffer->Unlock();
    pShared->Unlock();
    if (!pDevice->SetVertexBuffer(0, pShared, 0) || !pDevice->SetIndexBuffer(m_pIndexBuffer)) return 0;
    // The blended frame sits at the start of the shared buffer, so the base vertex is 0.
    return pDevice->DrawIndexedPrimitive(PT_TRIANGLELIST, 0, 0, nVertices, 0, GetTriangleCount());
}

int CModel::GetBoundingBox(CVector3* pMin, CVector3* pMax, int nFrame) const
{
    if (!pMin || !pMax || !IsValid()) return 0;
    const int nVertices = GetVerticesPerFrame();
    const int nStride = static_cast<int>(sizeof(SVertexPNT1));
    void* pData = nullptr;
    // Locks only the chosen frame: with 50 vertices per frame, frame 2 starts at byte 100 x
    // sizeof(SVertexPNT1).
    if (!m_pVertexBuffer->Lock(ClampFrame(nFrame) * nVertices * nStride, nVertices * nStride, &pData,
                               LOCK_READONLY) ||
        !pData)
        return 0;
    const SVertexPNT1* pVertices = static_cast<const SVertexPNT1*>(pData);
    // Min and max start from the frame's first vertex and widen over the rest.
    CVector3 vMin(pVertices[0].x, pVertices[0].y, pVertices[0].z);
    CVector3 vMax = vMin;
    for (int i = 1; i < nVertices; ++i) {
        const SVertexPNT1& v = pVertices[i];
        vMin.Set(std::fmin(vMin.x, v.x), std::fmin(vMin.y, v.y), std::fmin(vMin.z, v.z));
        vMax.Set(std::fmax(vMax.x, v.x), std::fmax(vMax.y, v.y), std::fmax(vMax.z, v.z));
    }
    m_pVertexBuffer->Unlock();
    *pMin = vMin;
    *pMax = vMax;
    return 1;
}

int CModel::IntersectRay(const CMatrix& placement, const CVector3& vOrigin, const CVector3& vDirection,
                         float* pfDistance) const
{
    // Keeps the smallest distance over all spheres and boxes; with no hit the output gets FLT_MAX
    // and 0 is answered. A sphere containing the origin answers a negative distance, which beats
    // any hit ahead.
    float fNearest = FLT_MAX;
    int bHit = 0;
    for (const CModelSphere& sphere : m_aSpheres) {
        float t = 0.0f;
        if (RaySphere(sphere.Transformed(placement), vOrigin, vDirection, &t) && t < fNearest) {
            fNearest = t;
            bHit = 1;
        }
    }
    for (const COrientedBox& box : m_aBoxes) {
        float t = 0.0f;
        if (RayBox(box.Transformed(placement), vOrigin, vDirection, &t) && t < fNearest) {
            fNearest = t;
            bHit = 1;
        }
    }
    if (pfDistance) *pfDistance = fNearest;
    return bHit;
}

int CModel::IsInFrustum(const CMatrix& placement, const CFrustum& frustum) const
{
    // The model is visible as soon as one placed sphere or box is; a model with neither counts as
    // not visible.
    for (const CModelSphere& sphere : m_aSpheres) {
        const CModelSphere placed = sphere.Transformed(placement);
        if (frustum.SphereVisible(placed.vCentre, placed.fRadius)) return 1;
    }
    for (const COrientedBox& box : m_aBoxes)
        if (frustum.BoxVisible(box.Transformed(placement))) return 1;
    return 0;
}

int CModel::Overlaps(const CMatrix& placement, const CModel& other, const CMatrix& otherPlacement) const
{
    // The other model's shapes are placed once up front, not again for each of this model's
    // shapes.
    std::vector<CModelSphere> aOtherSpheres;
    std::vector<COrientedBox> aOtherBoxes;
    for (const CModelSphere& s : other.m_aSpheres) aOtherSpheres.push_back(s.Transformed(otherPlacement));
    for (const COrientedBox& b : other.m_aBoxes) aOtherBoxes.push_back(b.Transformed(otherPlacement));
    // Every pairing of the two models' spheres and boxes is tried, and the first overlap ends the
    // search; a model without shapes overlaps nothing.
    for (const CModelSphere& own : m_aSpheres) {
        const CModelSphere s = own.Transformed(placement);
        for (const CModelSphere& o : aOtherSpheres)
            if (SphereSphereOverlap(s, o)) return 1;
        for (const COrientedBox& o : aOtherBoxes)
            if (SphereBoxOverlap(s, o)) return 1;
    }
    for (const COrientedBox& own : m_aBoxes) {
        const COrientedBox b = own.Transformed(placement);
        for (const CModelSphere& o : aOtherSpheres)
            if (SphereBoxOverlap(o, b)) return 1;
        for (const COrientedBox& o : aOtherBoxes)
            if (BoxBoxOverlap(b, o)) return 1;
    }
    return 0;
}

std::string CModel::GetText() const
{
    // The text field need not be terminated; at most its full size is copied.
    size_t n = 0;
    while (n < sizeof(m_data.acText) && m_data.acText[n] != '\0') ++n;
    return std::string(m_data.acText, n);
}

const CModelTagName* CModel::GetTagNameRecord(int nTag) const
{
    return nTag >= 0 && nTag < static_cast<int>(m_aTagNames.size()) ? &m_aTagNames[static_cast<size_t>(nTag)]
                                                                    : nullptr;
}

std::string CModel::GetTagName(int nTag) const
{
    const CModelTagName* pName = GetTagNameRecord(nTag);
    return pName ? pName->ToString() : std::string();
}

int CModel::FindTag(const char* pszName) const
{
    if (!pszName) return -1;
    // Compares exactly with each tag name and answers the first match, or -1 for a null name or no
    // match.
    for (size_t i = 0; i < m_aTagNames.size(); ++i)
        if (m_aTagNames[i].ToString() == pszName) return static_cast<int>(i);
    return -1;
}

const CMatrix* CModel::GetTagMatrix(int nTag, int nFrame) const
{
    if (nTag < 0 || nTag >= GetTagCount() || !m_bLoaded) return nullptr;
    // Matrices are stored frame by frame with one per tag: with 4 tags, frame 2 tag 1 is matrix 9.
    // An index beyond the stored matrices gives null.
    const size_t nIndex =
        static_cast<size_t>(ClampFrame(nFrame)) * m_aTagNames.size() + static_cast<size_t>(nTag);
    return nIndex < m_aTagMatrices.size() ? &m_aTagMatrices[nIndex] : nullptr;
}

const CModelSphere* CModel::GetSphere(int i) const
{
    return i >= 0 && i < GetSphereCount() ? &m_aSpheres[static_cast<size_t>(i)] : nullptr;
}

const COrientedBox* CModel::GetBox(int i) const
{
    return i >= 0 && i < GetBoxCount() ? &m_aBoxes[static_cast<size_t>(i)] : nullptr;
}

/*
 * Turns a model and a light vector into a silhouette extruded away from the light, written to a
 * vertex buffer that Draw submits as a triangle list. Create sizes that buffer for the worst case
 * and, through BuildEdgeTable, numbers every triangle edge once. Build and BuildBlended both go
 * through Fill: it clears the last result, checks the model still matches, locks the model's data,
 * and runs MarkSilhouette then WriteVolume. Toggle keeps m_aActive and m_aListPosition in step, so
 * the edges left switched on are the ones written. Locks are released by scope on every return.
 */
#include "graphics/CShadowVolume.h"

#include <climits>
#include <cstring>
#include <unordered_map>

#include "graphics/CIndexBuffer.h"
#include "graphics/CModel.h"
#include "graphics/CRenderDevice.h"
#include "graphics/CVertexBuffer.h"

namespace {

constexpr int kVerticesPerEdge = 6;
// Three edges per triangle, six vertices per edge; with 288 bytes per triangle a shadow vertex is
// 16 bytes.
constexpr int kBytesPerTriangle = 3 * kVerticesPerEdge * static_cast<int>(sizeof(SVertexShadow)); // 288
// The volume reaches 10 light vectors past the silhouette, so its depth scales with the length of
// the vector passed in.
constexpr float kExtrusion = 10.0f;

// A position as a hashable key; -0 and +0 are the same place.
struct SPositionKey {
    uint32_t a[3];
    bool operator==(const SPositionKey& o) const
    {
        // Compares the raw bit patterns, so two positions match only when their floats are
        // bit-for-bit equal.
        return a[0] == o.a[0] && a[1] == o.a[1] && a[2] == o.a[2];
    }
};
struct SPositionHash {
    size_t operator()(const SPositionKey& k) const
    {
        // Mixes the three bit patterns by multiplying each by its own constant and XOR-ing the
        // results.
        return (static_cast<size_t>(k.a[0]) * 73856093u) ^ (static_cast<size_t>(k.a[1]) * 19349663u) ^
               (static_cast<size_t>(k.a[2]) * 83492791u);
    }
};

SPositionKey KeyOf(const SVertexPNT1& v)
{
    SPositionKey key;
    const float af[3] = {v.x + 0.0f, v.y + 0.0f, v.z + 0.0f}; // + 0 turns -0 into +0
    // Copies each float's bits into the key without reinterpreting the pointer.
    for (int i = 0; i < 3; ++i) std::memcpy(&key.a[i], &af[i], sizeof(uint32_t));
    return key;
}

CVector3 PositionOf(const SVertexPNT1& v) { return CVector3(v.x, v.y, v.z); }

// Releases a lock when it goes out of scope.
template <typename TBuffer> struct CScopedLock {
    TBuffer* pBuffer = nullptr;
    void* pData = nullptr;
    int Lock(TBuffer* pLocked, int nOffset, int nSize, unsigned int nFlags)
    {
        // On a failed lock or null data pBuffer stays null, so the destructor unlocks nothing.
        if (!pLocked->Lock(nOffset, nSize, &pData, nFlags) || !pData) return 0;
        pBuffer = pLocked;
        return 1;
    }
    ~CScopedLock()
    {
        if (pBuffer) pBuffer->Unlock();
    }
};

} // namespace

CShadowVolume::~CShadowVolume() { Release(); }

void CShadowVolume::Release()
{
    // Clearing the three vectors also leaves Toggle and WriteVolume nothing to act on until the
    // next Create.
    delete m_pBuffer;
    m_pBuffer = nullptr;
    m_pModel = nullptr;
    m_nVertexCount = 0;
    m_nVerticesPerFrame = 0;
    m_aTriangleEdges.clear();
    m_aListPosition.clear();
    m_aActive.clear();
}

int CShadowVolume::Create(CRenderDevice* pDevice, CModel* pModel)
{
    Release();
    if (!pDevice || !pModel || !pModel->IsValid()) return 0;
    const int nTriangles = pModel->GetTriangleCount();
    // Rejects an empty model and any count whose byte size would overflow an int.
    if (nTriangles <= 0 || nTriangles > INT_MAX / kBytesPerTriangle) return 0;
    m_pBuffer = new CVertexBuffer();
    if (!m_pBuffer->Create(nTriangles * kBytesPerTriangle, VF_SHADOW, POOL_MANAGED, USAGE_WRITEONLY,
                           pDevice)) {
        Release();
        return 0;
    }
    m_pModel = pModel;
    m_nVerticesPerFrame = pModel->GetVerticesPerFrame();
    if (!BuildEdgeTable()) {
        Release();
        return 0;
    }
    // Three edges per triangle is the most that can be switched on, so Toggle's push_back never
    // reallocates.
    m_aActive.reserve(static_cast<size_t>(nTriangles) * 3);
    return 1;
}

int CShadowVolume::BuildEdgeTable()
{
    const int nTriangles = m_pModel->GetTriangleCount();
    const int nVertices = m_pModel->GetVerticesPerFrame();
    CScopedLock<CIndexBuffer> indices;
    CScopedLock<CVertexBuffer> vertices;
    // Indices are 16-bit, so the index data is 2 bytes each, 3 per triangle.
    if (!indices.Lock(m_pModel->GetIndexBuffer(), 0, nTriangles * 3 * 2, LOCK_READONLY) ||
        !vertices.Lock(m_pModel->GetVertexBuffer(), 0, nVertices * static_cast<int>(sizeof(SVertexPNT1)),
                       LOCK_READONLY))
        return 0;
    const uint16_t* pIndices = static_cast<const uint16_t*>(indices.pData);
    const SVertexPNT1* pVertices = static_cast<const SVertexPNT1*>(vertices.pData);

    // Vertices at one position share one number.
    std::vector<int> aWelded(static_cast<size_t>(nVertices));
    std::unordered_map<SPositionKey, int, SPositionHash> positions;
    for (int i = 0; i < nVertices; ++i)
        aWelded[static_cast<size_t>(i)] = positions.emplace(KeyOf(pVertices[i]), i).first->second;

    std::unordered_map<uint64_t, int> edges;
    m_aTriangleEdges.resize(static_cast<size_t>(nTriangles) * 3);
    for (int t = 0; t < nTriangles; ++t) {
        for (int k = 0; k < 3; ++k) {
            const int a = aWelded[pIndices[t * 3 + k]];
            const int b = aWelded[pIndices[t * 3 + (k + 1) % 3]];
            int nEdge = -1; // an edge whose ends meet casts nothing
            if (a != b) {
                // The smaller number goes in the high half, so (3, 7) and (7, 3) give the same key
                // and one edge number.
                const uint64_t nKey =
                    (static_cast<uint64_t>(a < b ? a : b) << 32) | static_cast<uint32_t>(a < b ? b : a);
                // The size is read before the insert, so edges are numbered 0, 1, 2, ... in order
                // of first appearance.
                nEdge = edges.emplace(nKey, static_cast<int>(edges.size())).first->second;
            }
            m_aTriangleEdges[static_cast<size_t>(t) * 3 + static_cast<size_t>(k)] = nEdge;
        }
    }
    // Every edge starts switched off.
    m_aListPosition.assign(edges.size(), -1);
    return 1;
}

void CShadowVolume::Toggle(int nEdge, uint16_t nA, uint16_t nB)
{
    // Collapsed edges, numbered -1, are never switched on.
    if (nEdge < 0) return;
    int& nPosition = m_aListPosition[static_cast<size_t>(nEdge)];
    // An edge shared by two taking-part triangles is toggled twice and ends off; one shared with a
    // triangle that does not take part stays on.
    if (nPosition >= 0) {
        // Switched on before: switch off, the last edge taking its place.
        const SActiveEdge last = m_aActive.back();
        m_aActive[static_cast<size_t>(nPosition)] = last;
        // When the edge removed is itself the last, this rewrites its own slot, and the -1 below,
        // written through the same reference, overrides it.
        m_aListPosition[static_cast<size_t>(last.nEdge)] = nPosition;
        m_aActive.pop_back();
        nPosition = -1;
        return;
    }
    nPosition = static_cast<int>(m_aActive.size());
    m_aActive.push_back(SActiveEdge{nEdge, nA, nB});
}

// Frame 0 for both ends makes pA equal pB, taking the unblended path.
int CShadowVolume::Build(const CVector3& vLight) { return Fill(vLight, 0, 0, 0.0f); }

int CShadowVolume::BuildBlended(const CVector3& vLight, int nFrameA, int nFrameB, float fWeight)
{
    return Fill(vLight, nFrameA, nFrameB, fWeight);
}

// The vertex positions one build reads: frame a, or frame a blended towards
// frame b by the weight.
struct CShadowVolume::SFramePositions {
    const SVertexPNT1* pA = nullptr;
    const SVertexPNT1* pB = nullptr;
    float fWeight = 0.0f;

    CVector3 operator()(uint16_t i) const
    {
        // The same pointer in both means no blend and skips the arithmetic.
        if (pA == pB) return PositionOf(pA[i]);
        return PositionOf(pA[i]) * (1.0f - fWeight) + PositionOf(pB[i]) * fWeight;
    }
};

void CShadowVolume::ClearEdges()
{
    // Resets only the slots of switched-on edges, so clearing costs the last result's size, not
    // the whole table's.
    for (const SActiveEdge& edge : m_aActive) m_aListPosition[static_cast<size_t>(edge.nEdge)] = -1;
    m_aActive.clear();
    m_nVertexCount = 0;
}

int CShadowVolume::MatchesModel() const
{
    // A model loaded again since Create no longer matches the edge table.
    return m_pModel && m_pBuffer && m_pModel->IsValid() &&
           static_cast<size_t>(m_pModel->GetTriangleCount()) * 3 == m_aTriangleEdges.size() &&
           m_pModel->GetVerticesPerFrame() == m_nVerticesPerFrame;
}

int CShadowVolume::Fill(const CVector3& vLight, int nFrameA, int nFrameB, float fWeight)
{
    // Cleared first, so a build that fails leaves a vertex count of 0 and Draw draws nothing.
    ClearEdges();
    if (!MatchesModel()) return 0;
    const int nTriangles = m_pModel->GetTriangleCount();
    const size_t nFrameSize = static_cast<size_t>(m_nVerticesPerFrame) * sizeof(SVertexPNT1);
    CScopedLock<CIndexBuffer> indices;
    CScopedLock<CVertexBuffer> model;
    if (!indices.Lock(m_pModel->GetIndexBuffer(), 0, nTriangles * 3 * 2, LOCK_READONLY) ||
        !model.Lock(m_pModel->GetVertexBuffer(), 0, 0, LOCK_READONLY))
        return 0;
    const uint8_t* pFrames = static_cast<const uint8_t*>(model.pData);
    SFramePositions positions;
    positions.pA = reinterpret_cast<const SVertexPNT1*>(
        pFrames + static_cast<size_t>(m_pModel->ClampFrame(nFrameA)) * nFrameSize);
    positions.pB = reinterpret_cast<const SVertexPNT1*>(
        pFrames + static_cast<size_t>(m_pModel->ClampFrame(nFrameB)) * nFrameSize);
    positions.fWeight = fWeight;
    MarkSilhouette(static_cast<const uint16_t*>(indices.pData), positions, vLight);
    return WriteVolume(positions, vLight);
}

void CShadowVolume::MarkSilhouette(const uint16_t* pIndices, const SFramePositions& positions,
                                   const CVector3& vLight)
{
    const int nTriangles = m_pModel->GetTriangleCount();
    for (int t = 0; t < nTriangles; ++t) {
        const uint16_t* pTri = pIndices + t * 3;
        const CVector3 p0 = positions(pTri[0]);
        const CVector3 p1 = positions(pTri[1]);
        const CVector3 p2 = positions(pTri[2]);
        const CVector3 n = (p2 - p1).Cross(p1 - p0);
        // Triangles facing the light are skipped; n . L equal to 0 still takes part.
        if (n.Dot(vLight) < 0.0f) continue;
        for (int k = 0; k < 3; ++k)
            Toggle(m_aTriangleEdges[static_cast<size_t>(t) * 3 + static_cast<size_t>(k)], pTri[k],
                   pTri[(k + 1) % 3]);
    }
}

int CShadowVolume::WriteVolume(const SFramePositions& positions, const CVector3& vLight)
{
    const int nCount = static_cast<int>(m_aActive.size()) * kVerticesPerEdge;
    // No silhouette edges is a success with nothing to draw.
    if (nCount == 0) return 1;
    CScopedLock<CVertexBuffer> volume;
    // Only the bytes about to be written are locked, discarding the previous contents.
    if (!volume.Lock(m_pBuffer, 0, nCount * static_cast<int>(sizeof(SVertexShadow)), LOCK_DISCARD)) return 0;
    SVertexShadow* pOut = static_cast<SVertexShadow*>(volume.pData);
    const CVector3 vOffset = vLight * kExtrusion;
    for (const SActiveEdge& edge : m_aActive) {
        const CVector3 a = positions(edge.nA);
        const CVector3 b = positions(edge.nB);
        const CVector3 a2 = a - vOffset;
        const CVector3 b2 = b - vOffset;
        // Two triangles per edge, (a, b, a2) and (b, b2, a2); for a = (0,0,0), b = (1,0,0), L =
        // (0,1,0) the far ends are (0,-10,0) and (1,-10,0).
        for (const CVector3* p : {&a, &b, &a2, &b, &b2, &a2}) *pOut++ = SVertexShadow{p->x, p->y, p->z, 0u};
    }
    m_nVertexCount = nCount;
    return 1;
}

int CShadowVolume::Draw(CRenderDevice* pDevice) const
{
    // Counts below 3 come only from an empty build, which is a success.
    if (m_nVertexCount < 3) return 1;
    if (!pDevice || !m_pBuffer || !pDevice->SetVertexBuffer(0, m_pBuffer, 0)) return 0;
    // The count is always a multiple of 6, so it divides evenly into triangles.
    return pDevice->DrawPrimitive(PT_TRIANGLELIST, 0, m_nVertexCount / 3);
}

#pragma once
// A stencil shadow volume of a model: from the model and a light vector it
// builds the model's silhouette extruded away from the light, as a triangle
// list of the shadow vertex format (VF_SHADOW) that the game draws into the
// stencil buffer (the render states and the two stencil passes are the
// caller's).
//
// The light vector L is given in the model's own coordinates and points
// towards the light. A triangle takes part when n = (p2 - p1) x (p1 - p0)
// has n . L >= 0; with the engine's front faces (clockwise on screen, outward
// normal (p1 - p0) x (p2 - p0)) n is the inward normal, so these are the
// triangles turned away from the light (and those edge-on to it). Each
// silhouette edge (A, B) of them becomes the quad A, B, A - 10 L, B - 10 L,
// wound so that the game's stencil passes (front faces count up, back faces
// down) count 1 inside the shadow.
//
// Create builds an edge table once: every triangle's three edges are mapped
// to shared edge numbers, matching the ends by position in frame 0 (so that
// a mesh with split vertices, such as a flat-shaded box, still has closed
// edges). Build then toggles the edges of the taking-part triangles in one
// pass with constant work per edge; what stays switched on are the silhouette
// edges between taking-part and other triangles, and open edges.
#include <cstdint>
#include <vector>

#include "core/CObject.h"
#include "core/CVector3.h"

class CModel;
class CRenderDevice;
class CVertexBuffer;

class CShadowVolume : public CObject {
public:
    CShadowVolume() = default;
    ~CShadowVolume() override;
    CShadowVolume(const CShadowVolume&) = delete;
    CShadowVolume& operator=(const CShadowVolume&) = delete;

    // Releases, then, for a valid model, creates the vertex buffer for the
    // worst case (18 vertices per triangle, pool managed, write-only) and the
    // edge table. The model is not owned and must outlive the volume (or be
    // released with Release first). 0 for an invalid model or a failed buffer.
    int Create(CRenderDevice* pDevice, CModel* pModel);
    // Fills the volume from animation frame 0. 0 before Create or when a lock fails.
    int Build(const CVector3& vLight);
    // As Build with every position blended (1 - t) A + t B between two frames
    // (clamped to the model's frames). Both answer 0 when the model was
    // released or loaded with other counts since Create.
    int BuildBlended(const CVector3& vLight, int nFrameA, int nFrameB, float fWeight);
    // Draws the volume as a triangle list; with fewer than 3 vertices nothing
    // is drawn and the answer is 1.
    int Draw(CRenderDevice* pDevice) const;
    // Deletes the buffer and the edge table and forgets the model and the count.
    void Release();

    CModel* GetModel() const { return m_pModel; }
    CVertexBuffer* GetVertexBuffer() const { return m_pBuffer; }
    // Vertices written by the last build (6 per silhouette edge).
    int GetVertexCount() const { return m_nVertexCount; }
    // Silhouette edges of the last build.
    int GetEdgeCount() const { return static_cast<int>(m_aActive.size()); }
    // Distinct edges of the model's triangles (after matching ends by position).
    int GetTableEdgeCount() const { return static_cast<int>(m_aListPosition.size()); }

private:
    // A switched-on edge: its number and its ends as the triangle that
    // switched it on gave them.
    struct SActiveEdge {
        int nEdge;
        uint16_t nA;
        uint16_t nB;
    };

    struct SFramePositions;

    int BuildEdgeTable();
    void ClearEdges();
    int MatchesModel() const;
    int Fill(const CVector3& vLight, int nFrameA, int nFrameB, float fWeight);
    // Toggles the edges of every triangle that takes part.
    void MarkSilhouette(const uint16_t* pIndices, const SFramePositions& positions, const CVector3& vLight);
    // Writes the extruded quads of the switched-on edges.
    int WriteVolume(const SFramePositions& positions, const CVector3& vLight);
    void Toggle(int nEdge, uint16_t nA, uint16_t nB);

    CModel* m_pModel = nullptr;
    CVertexBuffer* m_pBuffer = nullptr;
    int m_nVertexCount = 0;
    int m_nVerticesPerFrame = 0;        // of the model at Create
    std::vector<int> m_aTriangleEdges;  // 3 per triangle: edges (i0, i1), (i1, i2), (i2, i0)
    std::vector<int> m_aListPosition;   // per edge: its place in m_aActive, or -1
    std::vector<SActiveEdge> m_aActive; // room for 3 per triangle, reserved at Create
};

#pragma once
// Primitive shapes of the model generator, built in their own coordinates
// (centred at the origin; round shapes turn about the z axis, the axis that
// faces the viewer on the game board) with outward normals and texture
// coordinates.
//
// Winding: every triangle (p0, p1, p2) has its outward normal along
// (p1 - p0) x (p2 - p0), the engine's front-face convention (clockwise on
// screen as seen from outside; the default cull mode removes the others),
// which culling and the shadow volumes rely on.
#include <cstdint>
#include <vector>

#include "core/CMatrix.h"
#include "core/CVector3.h"

struct SMeshVertex {
    CVector3 vPosition;
    CVector3 vNormal;
    float u = 0.0f;
    float v = 0.0f;
};

// A triangle mesh; indices are three per triangle into aVertices.
struct SMesh {
    std::vector<SMeshVertex> aVertices;
    std::vector<uint32_t> aIndices;

    // Appends a triangle and turns it round when its winding does not agree
    // with its vertices' normals; degenerate triangles are dropped.
    void AddTriangle(uint32_t a, uint32_t b, uint32_t c);
    uint32_t AddVertex(const CVector3& vPosition, const CVector3& vNormal, float u, float v);
    // A flat quad of four corners in order around it, with its own vertices.
    void AddQuad(const CVector3 aCorners[4], const CVector3& vNormal, const float aUV[8]);
};

// How a box-like shape maps its texture: each face 0..1 (kBoxMapping), or by
// size in model units so that a long plank repeats its grain (kUnitMapping).
enum EFaceMapping { kBoxMapping = 0, kUnitMapping = 1 };

SMesh MakeBox(const CVector3& vSize, EFaceMapping mapping);
// A ramp: the right triangle (-x/2, -y/2), (x/2, -y/2), (x/2, y/2) in the x-y
// plane, z deep.
SMesh MakeWedge(const CVector3& vSize);
SMesh MakeCylinder(float fRadius, float fLength, int nSegments);
SMesh MakeSphere(float fRadius, int nSegments, int nRings);
// A ring of main radius fRadius about z, its tube of radius fTube. With an
// arc below 360 degrees only that part of the ring is made, starting on +x
// and turning towards +y, and both cut ends are closed by discs.
SMesh MakeTorus(float fRadius, float fTube, int nSegments, int nSides, float fArcDegrees = 360.0f);
// A body of revolution about the y axis: the profile is a list of (radius,
// height) points from the bottom up. A first or last point of radius 0 closes
// that end in a point; otherwise the end gets a flat disc. Corners sharper
// than about 40 degrees keep a crease; gentler ones are shaded smoothly.
SMesh MakeLathe(const std::vector<float>& aProfile, int nSegments);
// A straight prism: the convex polygon of (x, y) points (either winding) in
// the x-y plane, fDepth deep along z.
SMesh MakePrism(const std::vector<float>& aPoints, float fDepth);
// A gear wheel about z: nTeeth teeth of fDepth reaching fRadius, fThickness deep.
SMesh MakeGear(float fRadius, int nTeeth, float fDepth, float fThickness);

// The mesh placed by a matrix: positions as points, normals by the inverse
// transpose (renormalised). The triangles are kept as they are (every frame
// of a model shares them), so the matrix must not mirror (determinant > 0).
SMesh TransformMesh(const SMesh& mesh, const CMatrix& placement);
// Texture coordinates u' = u x su + ou, v' = v x sv + ov.
void ScaleTextureCoordinates(SMesh* pMesh, float fScaleU, float fScaleV, float fOffsetU, float fOffsetV);
// Replaces the texture coordinates by the x-y position in units of fSize.
void MapPlanar(SMesh* pMesh, float fSize);

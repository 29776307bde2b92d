/*
 * Builds indexed triangle meshes for simple solids (box, wedge, cylinder, sphere, full or partial
 * torus, lathe, prism and gear), and can place a mesh with a matrix or remap its texture
 * coordinates. Every vertex goes through SMesh::AddVertex, which appends it and returns its index.
 * Shape triangles go through AddTriangle, which drops triangles of near-zero area and orders the
 * corners so the winding agrees with the vertex normals. Round surfaces come from MakeGrid, which
 * samples a (u, v) function; outlines are swept by AddProfileSides and closed with fans around a
 * centre vertex. Sharp edges get separate vertices with separate normals.
 */
#include "MeshShapes.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "core/MathUtil.h"

namespace {

// A vector whose component i, picked through At, is set to 1. MakeBox uses it for a face's axis
// and the two axes that follow it.
CVector3 Axis(int i)
{
    CVector3 v;
    v.At(i) = 1.0f;
    return v;
}

// Side faces of a prism: the profile (x-y points in order) swept from z = -d/2 to +d/2.
void AddProfileSides(SMesh* pMesh, const std::vector<CVector3>& aProfile, float fDepth, int bClosed)
{
    const size_t n = aProfile.size();
    // A closed profile also gets the edge from the last point back to the first.
    const size_t nEdges = bClosed ? n : n - 1;
    for (size_t k = 0; k < nEdges; ++k) {
        const CVector3& a = aProfile[k];
        const CVector3& b = aProfile[(k + 1) % n];
        // (dy, -dx) is the edge direction turned clockwise, which points outward for a
        // counter-clockwise profile: the edge (0,0)→(1,0) gets (0,-1).
        CVector3 vNormal(b.y - a.y, -(b.x - a.x), 0.0f);
        vNormal.Normalize();
        // u spreads evenly over the edges, not over their lengths.
        const float u0 = static_cast<float>(k) / static_cast<float>(nEdges);
        const float u1 = static_cast<float>(k + 1) / static_cast<float>(nEdges);
        const CVector3 aCorners[4] = {CVector3(a.x, a.y, -0.5f * fDepth), CVector3(b.x, b.y, -0.5f * fDepth),
                                      CVector3(b.x, b.y, 0.5f * fDepth), CVector3(a.x, a.y, 0.5f * fDepth)};
        const float aUV[8] = {u0, 1.0f, u1, 1.0f, u1, 0.0f, u0, 0.0f};
        // Each side gets four vertices of its own, so adjacent sides keep separate normals and
        // look flat.
        pMesh->AddQuad(aCorners, vNormal, aUV);
    }
}

// A cap of a star-shaped profile (about the origin) at height z, as a fan.
void AddProfileCap(SMesh* pMesh, const std::vector<CVector3>& aProfile, float z, float fExtent)
{
    // z = 0 counts as facing +z.
    const CVector3 vNormal(0.0f, 0.0f, z >= 0.0f ? 1.0f : -1.0f);
    const uint32_t nCentre = pMesh->AddVertex(CVector3(0.0f, 0.0f, z), vNormal, 0.5f, 0.5f);
    const uint32_t nFirst = static_cast<uint32_t>(pMesh->aVertices.size());
    for (const CVector3& p : aProfile)
        pMesh->AddVertex(CVector3(p.x, p.y, z), vNormal, 0.5f + 0.5f * p.x / fExtent,
                         0.5f - 0.5f * p.y / fExtent);
    const uint32_t n = static_cast<uint32_t>(aProfile.size());
    // A fan from the centre, with wrap-around by modulo so the rim needs no repeated seam point.
    for (uint32_t k = 0; k < n; ++k) pMesh->AddTriangle(nCentre, nFirst + k, nFirst + (k + 1) % n);
}

// The angle of a grid fraction around a full turn; the last column comes back
// to exactly 0, so that the seam's vertices meet the first column's exactly.
float TurnAngle(float fFraction) { return fFraction >= 1.0f ? 0.0f : fFraction * kTwoPi; }

// A grid of (columns + 1) x (rows + 1) vertices made by a function, joined into quads.
template <typename TPoint> SMesh MakeGrid(int nColumns, int nRows, TPoint point)
{
    SMesh mesh;
    for (int j = 0; j <= nRows; ++j) {
        for (int i = 0; i <= nColumns; ++i) {
            // u and v run from 0 to 1 inclusive, so the seam column is a second vertex set that
            // carries u = 1.
            const float u = static_cast<float>(i) / static_cast<float>(nColumns);
            const float v = static_cast<float>(j) / static_cast<float>(nRows);
            CVector3 vPosition;
            CVector3 vNormal;
            point(u, v, &vPosition, &vNormal);
            mesh.AddVertex(vPosition, vNormal, u, v);
        }
    }
    const uint32_t nStride = static_cast<uint32_t>(nColumns + 1);
    for (uint32_t j = 0; j < static_cast<uint32_t>(nRows); ++j) {
        for (uint32_t i = 0; i < static_cast<uint32_t>(nColumns); ++i) {
            // Quad corners: a, a+1 in the next column, and a+nStride in the next row. With 2
            // columns the stride is 3, so the quad at i=1, j=0 uses 1, 2, 5 and 4.
            const uint32_t a = j * nStride + i;
            mesh.AddTriangle(a, a + 1, a + nStride + 1);
            mesh.AddTriangle(a, a + nStride + 1, a + nStride);
        }
    }
    return mesh;
}

} // namespace

uint32_t SMesh::AddVertex(const CVector3& vPosition, const CVector3& vNormal, float u, float v)
{
    SMeshVertex vertex;
    vertex.vPosition = vPosition;
    vertex.vNormal = vNormal;
    vertex.u = u;
    vertex.v = v;
    aVertices.push_back(vertex);
    // The index of the vertex just added.
    return static_cast<uint32_t>(aVertices.size() - 1);
}

void SMesh::AddTriangle(uint32_t a, uint32_t b, uint32_t c)
{
    const CVector3& p0 = aVertices[a].vPosition;
    const CVector3& p1 = aVertices[b].vPosition;
    const CVector3& p2 = aVertices[c].vPosition;
    const CVector3 vFace = (p1 - p0).Cross(p2 - p0);
    // Drops triangles of near-zero area, such as grid quads at a sphere pole where a whole row of
    // vertices coincides.
    if (vFace.LengthSquared() <= 1e-14f) return;
    const CVector3 vNormals = aVertices[a].vNormal + aVertices[b].vNormal + aVertices[c].vNormal;
    // If the face opposes the summed vertex normals, b and c are swapped, so callers may pass the
    // corners in either order.
    if (vFace.Dot(vNormals) < 0.0f) std::swap(b, c);
    aIndices.push_back(a);
    aIndices.push_back(b);
    aIndices.push_back(c);
}

void SMesh::AddQuad(const CVector3 aCorners[4], const CVector3& vNormal, const float aUV[8])
{
    uint32_t an[4];
    // The quad is split along the diagonal from corner 0 to corner 2, and all four corners share
    // the flat normal.
    for (int k = 0; k < 4; ++k) an[k] = AddVertex(aCorners[k], vNormal, aUV[2 * k], aUV[2 * k + 1]);
    AddTriangle(an[0], an[1], an[2]);
    AddTriangle(an[0], an[2], an[3]);
}

SMesh MakeBox(const CVector3& vSize, EFaceMapping mapping)
{
    SMesh mesh;
    const CVector3 vHalf = vSize * 0.5f;
    // For each axis i and each sign, a face with normal ±i spans the next two axes in cyclic
    // order.
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3;
        const int k = (i + 2) % 3;
        for (float s : {-1.0f, 1.0f}) {
            const CVector3 vNormal = Axis(i) * s;
            const CVector3 vCentre = vNormal * vHalf.At(i);
            const CVector3 ej = Axis(j) * vHalf.At(j);
            const CVector3 ek = Axis(k) * vHalf.At(k);
            const CVector3 aCorners[4] = {vCentre - ej - ek, vCentre + ej - ek, vCentre + ej + ek,
                                          vCentre - ej + ek};
            // Unit mapping sizes the UVs to the face's size so the texture repeats once per unit;
            // size (2,1,3) gives the x faces su = 1 and sv = 3. Otherwise each face spans 0..1.
            const float su = mapping == kUnitMapping ? vSize.At(j) : 1.0f;
            const float sv = mapping == kUnitMapping ? vSize.At(k) : 1.0f;
            const float aUV[8] = {0.0f, sv, su, sv, su, 0.0f, 0.0f, 0.0f};
            mesh.AddQuad(aCorners, vNormal, aUV);
        }
    }
    return mesh;
}

SMesh MakeWedge(const CVector3& vSize)
{
    SMesh mesh;
    const CVector3 h = vSize * 0.5f;
    // A right-triangle profile, counter-clockwise, with the slope running from (-h.x, -h.y) to
    // (h.x, h.y).
    const std::vector<CVector3> aProfile = {CVector3(-h.x, -h.y, 0.0f), CVector3(h.x, -h.y, 0.0f),
                                            CVector3(h.x, h.y, 0.0f)};
    AddProfileSides(&mesh, aProfile, vSize.z, 1);
    for (float z : {-h.z, h.z}) {
        const CVector3 vNormal(0.0f, 0.0f, z > 0.0f ? 1.0f : -1.0f);
        uint32_t an[3];
        for (int k = 0; k < 3; ++k)
            an[k] = mesh.AddVertex(CVector3(aProfile[k].x, aProfile[k].y, z), vNormal,
                                   0.5f + aProfile[k].x / vSize.x, 0.5f - aProfile[k].y / vSize.y);
        mesh.AddTriangle(an[0], an[1], an[2]);
    }
    return mesh;
}

SMesh MakeCylinder(float fRadius, float fLength, int nSegments)
{
    // One row along z: v = 0 is the +z rim and v = 1 the -z rim. Side normals are radial, so the
    // side shades smoothly.
    SMesh mesh = MakeGrid(nSegments, 1, [&](float u, float v, CVector3* pPosition, CVector3* pNormal) {
        const float a = TurnAngle(u);
        *pNormal = CVector3(FloatCos(a), FloatSin(a), 0.0f);
        *pPosition = CVector3(fRadius * pNormal->x, fRadius * pNormal->y, (0.5f - v) * fLength);
    });
    std::vector<CVector3> aRim;
    // nSegments rim points without the seam repeat, because AddProfileCap wraps around itself.
    for (int i = 0; i < nSegments; ++i) {
        const float a = TurnAngle(static_cast<float>(i) / static_cast<float>(nSegments));
        aRim.push_back(CVector3(fRadius * FloatCos(a), fRadius * FloatSin(a), 0.0f));
    }
    // The caps get their own vertices with axial normals, which keeps the rim edges sharp.
    AddProfileCap(&mesh, aRim, 0.5f * fLength, fRadius);
    AddProfileCap(&mesh, aRim, -0.5f * fLength, fRadius);
    return mesh;
}

SMesh MakeSphere(float fRadius, int nSegments, int nRings)
{
    return MakeGrid(nSegments, nRings, [&](float u, float v, CVector3* pPosition, CVector3* pNormal) {
        // The poles are exact points, so that their vertices meet.
        const float fPhi = TurnAngle(u);
        // v = 0 is the +z pole and v = 1 the -z pole. Forcing sinθ to exactly 0 there collapses
        // those rows, and AddTriangle then drops their zero-area triangles.
        const float fSinTheta = v <= 0.0f || v >= 1.0f ? 0.0f : FloatSin(v * kPi);
        const float fCosTheta = v <= 0.0f ? 1.0f : (v >= 1.0f ? -1.0f : FloatCos(v * kPi));
        *pNormal = CVector3(fSinTheta * FloatCos(fPhi), fSinTheta * FloatSin(fPhi), fCosTheta);
        *pPosition = *pNormal * fRadius;
    });
}

SMesh MakeTorus(float fRadius, float fTube, int nSegments, int nSides, float fArcDegrees)
{
    // An angle of 360 or more makes a closed ring with a wrapped seam. Otherwise φ runs linearly
    // from 0 to the arc and does not wrap.
    const int bFull = fArcDegrees >= 360.0f;
    const float fArc = fArcDegrees * kPi / 180.0f;
    auto point = [&](float u, float v, CVector3* pPosition, CVector3* pNormal) {
        const float fPhi = bFull ? TurnAngle(u) : u * fArc;
        // ψ goes around the tube; the ring itself lies in the x-y plane at fRadius.
        const float fPsi = TurnAngle(v);
        *pNormal = CVector3(FloatCos(fPsi) * FloatCos(fPhi), FloatCos(fPsi) * FloatSin(fPhi), FloatSin(fPsi));
        *pPosition = CVector3(fRadius * FloatCos(fPhi), fRadius * FloatSin(fPhi), 0.0f) + *pNormal * fTube;
    };
    SMesh mesh = MakeGrid(nSegments, nSides, point);
    if (bFull) return mesh;
    // The cut ends: discs through the same rim points as the grid's end columns.
    for (float u : {0.0f, 1.0f}) {
        const float fPhi = u * fArc;
        const float fSign = u > 0.0f ? 1.0f : -1.0f;
        // The tangent of the ring, turned back at the start and forward at the end: a 90-degree
        // arc ends with the normal (-1, 0, 0).
        const CVector3 vNormal(-FloatSin(fPhi) * fSign, FloatCos(fPhi) * fSign, 0.0f);
        const uint32_t nCentre = mesh.AddVertex(
            CVector3(fRadius * FloatCos(fPhi), fRadius * FloatSin(fPhi), 0.0f), vNormal, 0.5f, 0.5f);
        const uint32_t nFirst = static_cast<uint32_t>(mesh.aVertices.size());
        for (int j = 0; j < nSides; ++j) {
            CVector3 vPosition, vIgnored;
            // The end discs use the same point function at the same φ, so their rims coincide with
            // the grid's end columns.
            point(u, static_cast<float>(j) / static_cast<float>(nSides), &vPosition, &vIgnored);
            mesh.AddVertex(vPosition, vNormal, 0.5f, 0.5f);
        }
        const uint32_t n = static_cast<uint32_t>(nSides);
        for (uint32_t k = 0; k < n; ++k) mesh.AddTriangle(nCentre, nFirst + k, nFirst + (k + 1) % n);
    }
    return mesh;
}

namespace {

// The outward normal in the (radius, height) plane of a lathe profile segment.
void SegmentNormal(float r0, float y0, float r1, float y1, float* pnr, float* pny)
{
    // Gives (dy, -dr) normalised: a segment going straight up at constant radius gets (1, 0),
    // pointing away from the axis. A zero-length segment gets a zero normal.
    const float dr = r1 - r0, dy = y1 - y0;
    const float fLength = FloatSqrt(dr * dr + dy * dy);
    *pnr = fLength > 0.0f ? dy / fLength : 0.0f;
    *pny = fLength > 0.0f ? -dr / fLength : 0.0f;
}

// A flat disc of a lathe's open end at height y, facing along fFacing (+1 up, -1 down).
void AddLatheCap(SMesh* pMesh, float r, float y, float fFacing, int nSegments)
{
    // The rim lies in the x-z plane around the y axis, and the UVs follow the angle around a 0.5
    // centre.
    const CVector3 vNormal(0.0f, fFacing, 0.0f);
    const uint32_t nCentre = pMesh->AddVertex(CVector3(0.0f, y, 0.0f), vNormal, 0.5f, 0.5f);
    const uint32_t nFirst = static_cast<uint32_t>(pMesh->aVertices.size());
    for (int i = 0; i < nSegments; ++i) {
        const float a = TurnAngle(static_cast<float>(i) / static_cast<float>(nSegments));
        pMesh->AddVertex(CVector3(r * FloatCos(a), y, r * FloatSin(a)), vNormal, 0.5f + 0.5f * FloatCos(a),
                         0.5f + 0.5f * FloatSin(a));
    }
    const uint32_t n = static_cast<uint32_t>(nSegments);
    for (uint32_t k = 0; k < n; ++k) pMesh->AddTriangle(nCentre, nFirst + k, nFirst + (k + 1) % n);
}

} // namespace

SMesh MakeLathe(const std::vector<float>& aProfile, int nSegments)
{
    // Neighbouring segments whose normals differ by less than this angle (cosine at least 0.766)
    // are smoothed together.
    constexpr float kCreaseCosine = 0.766f; // about 40 degrees
    SMesh mesh;
    // The profile is flat (r, y) pairs revolved about the y axis; at least two points are needed.
    const size_t nPoints = aProfile.size() / 2;
    std::vector<float> aNormalR(nPoints - 1), aNormalY(nPoints - 1), aV(nPoints, 0.0f);
    float fTotal = 0.0f;
    for (size_t k = 0; k + 1 < nPoints; ++k) {
        SegmentNormal(aProfile[2 * k], aProfile[2 * k + 1], aProfile[2 * k + 2], aProfile[2 * k + 3],
                      &aNormalR[k], &aNormalY[k]);
        const float dr = aProfile[2 * k + 2] - aProfile[2 * k],
                    dy = aProfile[2 * k + 3] - aProfile[2 * k + 1];
        fTotal += FloatSqrt(dr * dr + dy * dy);
        // aV holds the arc length along the profile up to each point, which sets the texture v.
        aV[k + 1] = fTotal;
    }
    // The normal of segment k at its end e (0 start, 1 end): smoothed with the
    // neighbour unless the corner is sharp.
    auto normalAt = [&](size_t k, int e, float* pnr, float* pny) {
        *pnr = aNormalR[k];
        *pny = aNormalY[k];
        // The first and last segments keep their own normal at the profile's ends. A right-angle
        // shoulder has a normal dot product of 0, below the crease cosine, so it stays sharp.
        const long nOther = e ? static_cast<long>(k) + 1 : static_cast<long>(k) - 1;
        if (nOther < 0 || nOther >= static_cast<long>(nPoints - 1)) return;
        const size_t o = static_cast<size_t>(nOther);
        if (aNormalR[k] * aNormalR[o] + aNormalY[k] * aNormalY[o] < kCreaseCosine) return;
        const float nr = aNormalR[k] + aNormalR[o], ny = aNormalY[k] + aNormalY[o];
        const float fLength = FloatSqrt(nr * nr + ny * ny);
        *pnr = nr / fLength;
        *pny = ny / fLength;
    };
    for (size_t k = 0; k + 1 < nPoints; ++k) {
        // Each segment gets two rings of its own. A crease therefore keeps two normals, while a
        // smoothed corner gives both rings the same normal.
        const uint32_t nBase = static_cast<uint32_t>(mesh.aVertices.size());
        for (int e = 0; e < 2; ++e) {
            const float r = aProfile[2 * (k + e)], y = aProfile[2 * (k + e) + 1];
            float nr = 0.0f, ny = 0.0f;
            normalAt(k, e, &nr, &ny);
            for (int i = 0; i <= nSegments; ++i) {
                const float u = static_cast<float>(i) / static_cast<float>(nSegments);
                const float a = TurnAngle(u);
                // The profile normal is revolved with the point. v = 1 - length fraction, so the
                // first profile point gets v = 1 and the last gets v = 0.
                mesh.AddVertex(CVector3(r * FloatCos(a), y, r * FloatSin(a)),
                               CVector3(nr * FloatCos(a), ny, nr * FloatSin(a)), u,
                               fTotal > 0.0f ? 1.0f - aV[k + e] / fTotal : 0.0f);
            }
        }
        const uint32_t nStride = static_cast<uint32_t>(nSegments + 1);
        for (uint32_t i = 0; i < static_cast<uint32_t>(nSegments); ++i) {
            const uint32_t a = nBase + i, b = nBase + nStride + i;
            mesh.AddTriangle(a, a + 1, b + 1);
            mesh.AddTriangle(a, b + 1, b);
        }
    }
    // Only ends that lie off the axis get a disc: the first point's disc faces down and the last
    // point's faces up.
    if (aProfile[0] > 0.0f) AddLatheCap(&mesh, aProfile[0], aProfile[1], -1.0f, nSegments);
    if (aProfile[2 * nPoints - 2] > 0.0f)
        AddLatheCap(&mesh, aProfile[2 * nPoints - 2], aProfile[2 * nPoints - 1], 1.0f, nSegments);
    return mesh;
}

SMesh MakePrism(const std::vector<float>& aPoints, float fDepth)
{
    const size_t n = aPoints.size() / 2;
    std::vector<CVector3> aProfile;
    float fArea = 0.0f;
    CVector3 vCentre;
    for (size_t k = 0; k < n; ++k) {
        aProfile.push_back(CVector3(aPoints[2 * k], aPoints[2 * k + 1], 0.0f));
        // The centre is the mean of the points; the cap fans start from it.
        vCentre += aProfile.back() * (1.0f / static_cast<float>(n));
        const size_t j = (k + 1) % n;
        // A shoelace sum: its sign gives the winding, and a negative sum means clockwise.
        fArea += aPoints[2 * k] * aPoints[2 * j + 1] - aPoints[2 * j] * aPoints[2 * k + 1];
    }
    // Counter-clockwise, so that the side normals point outwards.
    if (fArea < 0.0f) std::reverse(aProfile.begin(), aProfile.end());
    SMesh mesh;
    AddProfileSides(&mesh, aProfile, fDepth, 1);
    float fExtent = 0.0f;
    // The largest distance from the centre, so cap UVs stay within 0..1.
    for (const CVector3& p : aProfile) fExtent = std::max(fExtent, (p - vCentre).Length());
    for (float z : {-0.5f * fDepth, 0.5f * fDepth}) {
        const CVector3 vNormal(0.0f, 0.0f, z > 0.0f ? 1.0f : -1.0f);
        const uint32_t nCentre = mesh.AddVertex(CVector3(vCentre.x, vCentre.y, z), vNormal, 0.5f, 0.5f);
        const uint32_t nFirst = static_cast<uint32_t>(mesh.aVertices.size());
        for (const CVector3& p : aProfile)
            mesh.AddVertex(CVector3(p.x, p.y, z), vNormal, 0.5f + 0.5f * (p.x - vCentre.x) / fExtent,
                           0.5f - 0.5f * (p.y - vCentre.y) / fExtent);
        const uint32_t m = static_cast<uint32_t>(aProfile.size());
        for (uint32_t k = 0; k < m; ++k) mesh.AddTriangle(nCentre, nFirst + k, nFirst + (k + 1) % m);
    }
    return mesh;
}

SMesh MakeGear(float fRadius, int nTeeth, float fDepth, float fThickness)
{
    // Per tooth: root, rising flank to the tip, tip, falling flank to the root.
    const float fPitch = kTwoPi / static_cast<float>(nTeeth);
    const float fRoot = fRadius - fDepth;
    const float aFraction[4] = {0.0f, 0.2f, 0.45f, 0.65f};
    const float aRadius[4] = {fRoot, fRadius, fRadius, fRoot};
    std::vector<CVector3> aProfile;
    // Angles increase, so the profile is counter-clockwise and the side normals point outward.
    for (int t = 0; t < nTeeth; ++t) {
        for (int k = 0; k < 4; ++k) {
            const float a = fPitch * (static_cast<float>(t) + aFraction[k]);
            aProfile.push_back(CVector3(aRadius[k] * FloatCos(a), aRadius[k] * FloatSin(a), 0.0f));
        }
    }
    SMesh mesh;
    AddProfileSides(&mesh, aProfile, fThickness, 1);
    // Fans from the origin, with fRadius as the extent so cap UVs stay within 0..1.
    AddProfileCap(&mesh, aProfile, 0.5f * fThickness, fRadius);
    AddProfileCap(&mesh, aProfile, -0.5f * fThickness, fRadius);
    return mesh;
}

SMesh TransformMesh(const SMesh& mesh, const CMatrix& placement)
{
    CMatrix normalMatrix = placement;
    // Clears the translation held in row 3, so only the linear part acts on normals.
    normalMatrix.m[3][0] = normalMatrix.m[3][1] = normalMatrix.m[3][2] = 0.0f;
    normalMatrix.Inverse();
    // The inverse transpose keeps normals perpendicular to the surface under non-uniform scaling.
    normalMatrix.Transpose();
    SMesh placed;
    for (const SMeshVertex& vertex : mesh.aVertices) {
        CVector3 vNormal = normalMatrix.TransformVector(vertex.vNormal);
        vNormal.Normalize();
        placed.AddVertex(placement.TransformPoint(vertex.vPosition), vNormal, vertex.u, vertex.v);
    }
    // The triangles stay as they are, so that every frame shares them.
    placed.aIndices = mesh.aIndices;
    return placed;
}

void ScaleTextureCoordinates(SMesh* pMesh, float fScaleU, float fScaleV, float fOffsetU, float fOffsetV)
{
    for (SMeshVertex& vertex : pMesh->aVertices) {
        // u' = u·scale + offset, applied to every vertex in place.
        vertex.u = vertex.u * fScaleU + fOffsetU;
        vertex.v = vertex.v * fScaleV + fOffsetV;
    }
}

void MapPlanar(SMesh* pMesh, float fSize)
{
    for (SMeshVertex& vertex : pMesh->aVertices) {
        // A planar projection onto x-y: fSize units span one texture width centred on the origin,
        // so x = fSize/2 gives u = 1, and v is flipped so +y goes up.
        vertex.u = 0.5f + vertex.vPosition.x / fSize;
        vertex.v = 0.5f - vertex.vPosition.y / fSize;
    }
}

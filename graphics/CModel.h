#pragma once
// The engine's mesh: a triangle mesh with one or more animation frames of
// vertices, named tags with a matrix per frame (attachment points), and
// simple collision volumes (spheres and oriented boxes). Models are read from
// "UCM1" files (ModelFile.h) through CRenderDevice::LoadModel, named in gfx
// scripts and drawn by placed objects.
//
// The collision volumes serve picking (IntersectRay), visibility
// (IsInFrustum), the editor's placement test (Overlaps) and the physics
// bridge, which builds its geometries from them: GetSphere / GetBox answer the
// volumes in the model's own coordinates; place them with a matrix through
// CModelSphere::Transformed and COrientedBox::Transformed. Collision boxes
// are meant to have the z axis (0, 0, 1): the placement test works in the
// x-y plane.
#include <cstdint>
#include <string>
#include <vector>

#include "core/CMatrix.h"
#include "core/CObject.h"
#include "core/CVector3.h"
#include "graphics/COrientedBox.h"
#include "graphics/ModelFile.h"

class CRenderDevice;
class CVertexBuffer;
class CIndexBuffer;
class CFrustum;

class CModel : public CObject {
    DECLARE_CLASS()
public:
    CModel();
    ~CModel() override;
    CModel(const CModel&) = delete;
    CModel& operator=(const CModel&) = delete;

    // Loads a UCM1 file (releasing what the model held first). Every count of
    // the file is checked; a missing or bad file answers 0 with the model left
    // empty, keeps the reason (GetLoadError) and, with bLogReason, writes the
    // line "CModel::Load - <file>: <reason>" to the device's log.
    int Load(CRenderDevice* pDevice, const char* pszFileName, int bLogReason = 1);
    // The same from bytes in memory; pszName names the source in log lines.
    int LoadFromMemory(CRenderDevice* pDevice, const uint8_t* pBytes, size_t nSize, const char* pszName,
                       int bLogReason = 1);
    // Why the last load failed (empty after a successful one).
    const std::string& GetLoadError() const { return m_loadError; }
    // Writes the failure line of the last load to the device's log.
    void LogLoadError(CRenderDevice* pDevice, const char* pszName) const;
    // Deletes the buffers and tables and clears the header.
    void Release();
    // 1 when the magic is "UCM1", the version not 0 and the vertex buffer exists.
    int IsValid() const;

    // Draws one animation frame (clamped to 0 .. frame count - 1) as an
    // indexed triangle list; the caller sets world transform, textures and states.
    int DrawFrame(CRenderDevice* pDevice, int nFrame) const;
    // Draws (1 - t) x frame a + t x frame b (frames clamped as DrawFrame;
    // normals renormalised) through the device's shared PNT1 buffer. 0 when
    // that buffer holds fewer than V vertices or a lock fails.
    int DrawBlended(CRenderDevice* pDevice, int nFrameA, int nFrameB, float fWeight) const;
    // Component-wise minimum and maximum of the positions of a frame (clamped).
    int GetBoundingBox(CVector3* pMin, CVector3* pMax, int nFrame) const;

    // The nearest hit of a ray with the collision volumes placed by the
    // matrix: 1 and *pfDistance (in units of the direction's length) when any
    // volume is hit. A sphere wholly behind the origin is no hit; a sphere
    // around the origin is hit at the negative distance of its near side. A
    // box around the origin is hit at its exit distance.
    int IntersectRay(const CMatrix& placement, const CVector3& vOrigin, const CVector3& vDirection,
                     float* pfDistance) const;
    // 1 when a collision volume placed by the matrix is at least partly inside
    // the frustum; a model without volumes is never inside.
    int IsInFrustum(const CMatrix& placement, const CFrustum& frustum) const;
    // 1 when a volume of this model (placed by its matrix) overlaps one of the
    // other model (placed by the other matrix), in the x-y plane: z is ignored.
    int Overlaps(const CMatrix& placement, const CModel& other, const CMatrix& otherPlacement) const;

    // --- Accessors -------------------------------------------------------------

    int GetVersion() const { return static_cast<int>(m_data.nVersion); }
    // The header's text field (at most 64 characters, up to the first zero).
    std::string GetText() const;
    int GetFrameCount() const { return static_cast<int>(m_data.nFrames); }
    int GetTriangleCount() const { return static_cast<int>(m_data.nTriangles); }
    int GetVerticesPerFrame() const { return static_cast<int>(m_data.nVerticesPerFrame); }

    int GetTagCount() const { return static_cast<int>(m_data.nTags); }
    // Tag name i as stored (16 characters, not necessarily terminated), or null.
    const CModelTagName* GetTagNameRecord(int nTag) const;
    // Tag name i as text (at most 16 characters); empty out of range.
    std::string GetTagName(int nTag) const;
    // Index of the first tag whose name equals pszName exactly, or -1.
    int FindTag(const char* pszName) const;
    // Matrix of tag t in frame f (frame clamped); null when t is out of range.
    // It places the tag in the model's own coordinates (engine convention:
    // row vectors, so row 3 is the tag's position); multiply by the model's
    // placement to get the tag in the world.
    const CMatrix* GetTagMatrix(int nTag, int nFrame) const;

    int GetSphereCount() const { return static_cast<int>(m_aSpheres.size()); }
    // Sphere i in model coordinates, or null out of range.
    const CModelSphere* GetSphere(int i) const;
    int GetBoxCount() const { return static_cast<int>(m_aBoxes.size()); }
    // Box i in model coordinates, or null out of range.
    const COrientedBox* GetBox(int i) const;

    CVertexBuffer* GetVertexBuffer() const { return m_pVertexBuffer; }
    CIndexBuffer* GetIndexBuffer() const { return m_pIndexBuffer; }
    // A frame number clamped to 0 .. frame count - 1.
    int ClampFrame(int nFrame) const;

private:
    int CreateBuffers(CRenderDevice* pDevice, const CModelFileData& data);

    // The header as read (counts, version, text); the vectors of the file
    // that the model keeps are moved to the members below.
    CModelFileData m_data;
    CIndexBuffer* m_pIndexBuffer = nullptr;
    CVertexBuffer* m_pVertexBuffer = nullptr;
    std::vector<CModelTagName> m_aTagNames;
    std::vector<CMatrix> m_aTagMatrices; // frame after frame, N per frame
    std::vector<CModelSphere> m_aSpheres;
    std::vector<COrientedBox> m_aBoxes;
    int m_bLoaded = 0;
    std::string m_loadError;
};

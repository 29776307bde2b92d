#pragma once
// The eye: position, orientation and projection values, the view and
// projection matrices built from them, and the frustum of what it sees.
//
// Changing a value marks the camera dirty; Apply rebuilds the matrices first
// when it is dirty and then hands both to the render device. SetPosition and
// SetTarget also make a look-at pending: the next build turns the orientation
// towards the target (keeping the up vector) and keeps the eye-to-target
// distance. The game moves its camera only this way.
//
// Projection kind 0 is the standard perspective of the field of view; any
// other kind builds the alternative matrix described at BuildProjection.
//
// The helpers at the end pass this camera's values to the render device's
// operations that take the eye position, the projection kind or the
// orientation.
#include <cstdint>

#include "core/CMatrix.h"
#include "core/CQuaternion.h"
#include "core/CVector3.h"
#include "graphics/CFrustum.h"

class CRenderDevice;
class CVectorFont;

class CCamera {
public:
    // Identity matrices, everything zero, not dirty, not built.
    CCamera();
    // Stores the values, sets the target (0, 0, 1) and up (0, 1, 0), clears
    // the look-at flag and builds both matrices.
    CCamera(float fX, float fY, float fZ, float fQX, float fQY, float fQZ, float fQW, float fNear, float fFar,
            float fDistance, float fFieldOfView, float fAspect, int nProjectionKind);
    virtual ~CCamera();

    // Rebuilds when dirty, then sets the view (transform 0) and projection
    // (transform 1) on the device. 0 without a device.
    int Apply(CRenderDevice* pDevice);
    // Builds both matrices now (see the source for the steps); clears dirty.
    void Build();

    // --- Values -------------------------------------------------------------

    const CVector3& GetPosition() const { return m_vPosition; }
    // Moves the eye; makes a look-at pending and marks the camera dirty.
    void SetPosition(const CVector3& vPosition);
    const CVector3& GetTarget() const { return m_vTarget; }
    // The point to look at; makes a look-at pending and marks the camera dirty.
    void SetTarget(const CVector3& vTarget);
    const CVector3& GetUp() const { return m_vUp; }
    // The up vector of later look-ats; marks the camera dirty.
    void SetUp(const CVector3& vUp);
    const CQuaternion& GetOrientation() const { return m_qOrientation; }
    // Turns the view directly; marks the camera dirty.
    void SetOrientation(const CQuaternion& qOrientation);
    // Field of view in radians, width / height, clip distances, kind; marks dirty.
    void SetProjection(float fFieldOfView, float fAspect, float fNear, float fFar, int nProjectionKind);
    void SetAspect(float fAspect);

    float GetNear() const { return m_fNear; }
    float GetFar() const { return m_fFar; }
    float GetDistance() const { return m_fDistance; }
    float GetFieldOfView() const { return m_fFieldOfView; }
    float GetAspect() const { return m_fAspect; }
    int GetProjectionKind() const { return m_nProjectionKind; }
    int IsDirty() const { return m_bDirty; }
    int IsBuilt() const { return m_bBuilt; }
    int IsLookAtPending() const { return m_bLookAtPending; }
    const CMatrix& GetViewMatrix() const { return m_view; }
    const CMatrix& GetProjectionMatrix() const { return m_projection; }
    CFrustum& GetFrustum() { return m_frustum; }
    const CFrustum& GetFrustum() const { return m_frustum; }

    // --- Device helpers -----------------------------------------------------

    // The pick ray through a window point (CRenderDevice::ScreenToRay with
    // this camera's eye and projection kind).
    int ScreenToRay(CRenderDevice* pDevice, float fScreenX, float fScreenY, CVector3* pOrigin,
                    CVector3* pDirection) const;
    // Fills pFrustum (this camera's own when null) with the six planes of the
    // screen rectangle (CRenderDevice::GetFrustum); the planes are left empty
    // on failure.
    int GetScreenFrustum(CRenderDevice* pDevice, float fX0, float fY0, float fX1, float fY1,
                         CFrustum* pFrustum = nullptr);
    // A quad facing this camera (CRenderDevice::DrawBillboard).
    int DrawBillboard(CRenderDevice* pDevice, const CVector3& vPosition, float fHalfWidth, float fHalfHeight,
                      uint32_t nColor) const;
    // Text facing this camera (CRenderDevice::DrawText3D).
    int DrawText3D(CRenderDevice* pDevice, const CVector3& vPosition, const char* pszText, int nLength,
                   CVectorFont* pFont, int nTextureWidth, int nTextureHeight, uint32_t nColor, float fSize,
                   float fHeight, float fSpacing) const;

private:
    void BuildProjection();

    CVector3 m_vPosition;
    CVector3 m_vTarget;
    CVector3 m_vUp;
    CQuaternion m_qOrientation;
    float m_fNear = 0.0f;
    float m_fFar = 0.0f;
    float m_fDistance = 0.0f;
    float m_fFieldOfView = 0.0f;
    float m_fAspect = 0.0f;
    int m_nProjectionKind = 0;
    int m_bDirty = 0;
    int m_bBuilt = 0;
    int m_bLookAtPending = 0;
    CMatrix m_projection;
    CMatrix m_view;
    CFrustum m_frustum;
};

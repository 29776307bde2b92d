/*
 * Builds a camera's view and projection matrices lazily. The setters only store values and raise
 * the dirty flag, and Apply or Build turns them into matrices before the render device gets them.
 * Position and target changes also queue a look-at, which Build resolves into the orientation and
 * the distance. The remaining methods pass the stored eye position, clip range, projection kind or
 * orientation to device calls.
 */
#include "graphics/CCamera.h"

#include <cmath>

#include "core/MathUtil.h"
#include "graphics/CRenderDevice.h"

CCamera::CCamera()
{
    // A fresh camera is not dirty, so Apply does not build it, and these identities are what the
    // device gets until a setter is called.
    m_projection.SetIdentity();
    m_view.SetIdentity();
}

CCamera::CCamera(float fX, float fY, float fZ, float fQX, float fQY, float fQZ, float fQW, float fNear, float fFar,
                 float fDistance, float fFieldOfView, float fAspect, int nProjectionKind)
    : m_vPosition(fX, fY, fZ),
      m_vTarget(0.0f, 0.0f, 1.0f),
      m_vUp(0.0f, 1.0f, 0.0f),
      m_qOrientation(fQX, fQY, fQZ, fQW),
      m_fNear(fNear),
      m_fFar(fFar),
      m_fDistance(fDistance),
      m_fFieldOfView(fFieldOfView),
      m_fAspect(fAspect),
      m_nProjectionKind(nProjectionKind)
{
    // The look-at flag is clear here, so the orientation passed in is kept rather than turned
    // towards the default target.
    Build();
}

CCamera::~CCamera() = default;

void CCamera::SetPosition(const CVector3& vPosition)
{
    m_vPosition = vPosition;
    // Moving the eye invalidates the orientation too, so the next build aims at the target again.
    m_bLookAtPending = 1;
    m_bDirty = 1;
}

void CCamera::SetTarget(const CVector3& vTarget)
{
    m_vTarget = vTarget;
    m_bLookAtPending = 1;
    m_bDirty = 1;
}

void CCamera::SetUp(const CVector3& vUp)
{
    m_vUp = vUp;
    // No look-at is queued, so the new up takes effect only when a later position or target change
    // is built.
    m_bDirty = 1;
}

void CCamera::SetOrientation(const CQuaternion& qOrientation)
{
    m_qOrientation = qOrientation;
    // If a look-at is already pending, the next Build replaces this orientation anyway.
    m_bDirty = 1;
}

void CCamera::SetProjection(float fFieldOfView, float fAspect, float fNear, float fFar, int nProjectionKind)
{
    m_fFieldOfView = fFieldOfView;
    m_fAspect = fAspect;
    m_fNear = fNear;
    m_fFar = fFar;
    m_nProjectionKind = nProjectionKind;
    m_bDirty = 1;
}

void CCamera::SetAspect(float fAspect)
{
    m_fAspect = fAspect;
    m_bDirty = 1;
}

// View = translation by -position x rotation of the orientation. A pending
// look-at first replaces the orientation by the rotation part of the look-at
// matrix (whose product with the translation by -position is the look-at
// matrix itself) and keeps the eye-to-target distance.
void CCamera::Build()
{
    // The view is overwritten, not accumulated, so repeated builds do not compound.
    m_view.SetTranslation(-m_vPosition.x, -m_vPosition.y, -m_vPosition.z);
    if (m_bLookAtPending) {
        CMatrix translation;
        translation.SetTranslation(m_vPosition);
        CMatrix lookAt;
        lookAt.SetLookAt(m_vPosition, m_vTarget, m_vUp, 1);
        m_qOrientation = (translation * lookAt).ToQuaternion();
        // For example, an eye at (0, 0, -10) looking at the origin gives a distance of 10.
        m_fDistance = (m_vTarget - m_vPosition).Length();
        m_bLookAtPending = 0;
    }
    CMatrix rotation;
    rotation.FromQuaternion(m_qOrientation);
    // The translation comes before the rotation in this product, the same split the look-at branch
    // relies on.
    m_view = m_view * rotation;
    // The projection is rebuilt on every build, even when only the view changed.
    BuildProjection();
    m_bDirty = 0;
    m_bBuilt = 1;
}

// Kind 0: the perspective of the field of view. Other kinds, with
// k = cos(fov / 2) / sin(fov / 2): the identity with (0, 0) = 2 / (k / aspect),
// (1, 1) = 2 / k, (2, 2) = 1 / (far - near), (2, 3) = far / (far - near).
// Values that would make an element non-finite give the identity.
void CCamera::BuildProjection()
{
    if (m_nProjectionKind == 0) {
        m_projection.SetPerspective(m_fFieldOfView, m_fAspect, m_fNear, m_fFar, 1);
        return;
    }
    m_projection.SetIdentity();
    const float fCos = FloatCos(m_fFieldOfView * 0.5f);
    const float fSin = FloatSin(m_fFieldOfView * 0.5f);
    const float fDepth = m_fFar - m_fNear;
    if (fSin == 0.0f || fCos == 0.0f || m_fAspect == 0.0f || fDepth == 0.0f) return;
    // Worked example: a field of view of pi / 2 gives k = 1. With aspect 4 / 3 that makes (0, 0) =
    // 2.667 and (1, 1) = 2, and near 1 with far 101 makes (2, 2) = 0.01 and (2, 3) = 1.01.
    const float fK = fCos / fSin;
    CMatrix alternative = CMatrix::Identity();
    alternative.m[0][0] = 2.0f / (fK / m_fAspect);
    alternative.m[1][1] = 2.0f / fK;
    alternative.m[2][2] = 1.0f / fDepth;
    alternative.m[2][3] = m_fFar / fDepth;
    alternative.m[3][3] = 1.0f;
    // This catches NaN inputs or overflow that the exact zero tests miss; the projection then
    // keeps the identity set above.
    for (const auto& row : alternative.m) {
        for (float f : row) {
            if (!std::isfinite(f)) return;
        }
    }
    m_projection = alternative;
}

int CCamera::Apply(CRenderDevice* pDevice)
{
    if (!pDevice) return 0;
    if (m_bDirty) Build();
    // Both transforms are attempted even if the view is refused.
    const int bView = pDevice->SetTransform(TRANSFORM_VIEW, m_view);
    const int bProjection = pDevice->SetTransform(TRANSFORM_PROJECTION, m_projection);
    // 1 only when the device accepted both.
    return bView && bProjection ? 1 : 0;
}

int CCamera::ScreenToRay(CRenderDevice* pDevice, float fScreenX, float fScreenY, CVector3* pOrigin,
                         CVector3* pDirection) const
{
    if (!pDevice) return 0;
    // The stored position and kind are read directly, so no build is needed first.
    return pDevice->ScreenToRay(m_vPosition, m_nProjectionKind, fScreenX, fScreenY, pOrigin, pDirection);
}

int CCamera::GetScreenFrustum(CRenderDevice* pDevice, float fX0, float fY0, float fX1, float fY1,
                              CFrustum* pFrustum)
{
    CFrustum* pTarget = pFrustum ? pFrustum : &m_frustum;
    // The frustum is cleared even when no device is given.
    pTarget->Clear();
    if (!pDevice) return 0;
    CRenderPlane aPlanes[6];
    if (!pDevice->GetFrustum(m_vPosition, m_fNear, m_fFar, fX0, fY0, fX1, fY1, aPlanes)) return 0;
    pTarget->SetPlanes(aPlanes, 6);
    return 1;
}

int CCamera::DrawBillboard(CRenderDevice* pDevice, const CVector3& vPosition, float fHalfWidth,
                           float fHalfHeight, uint32_t nColor) const
{
    if (!pDevice) return 0;
    // The orientation is read as stored and a pending look-at is not applied first, so build after
    // moving the camera.
    return pDevice->DrawBillboard(vPosition, fHalfWidth, fHalfHeight, nColor, m_qOrientation);
}

int CCamera::DrawText3D(CRenderDevice* pDevice, const CVector3& vPosition, const char* pszText, int nLength,
                        CVectorFont* pFont, int nTextureWidth, int nTextureHeight, uint32_t nColor, float fSize,
                        float fHeight, float fSpacing) const
{
    if (!pDevice) return 0;
    // The same orientation rule as DrawBillboard applies here.
    return pDevice->DrawText3D(vPosition, m_qOrientation, pszText, nLength, pFont, nTextureWidth, nTextureHeight,
                               nColor, fSize, fHeight, fSpacing);
}

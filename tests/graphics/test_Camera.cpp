// The camera: its view and projection, the look-at the game's setters make
// pending, and what it hands to the render device.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "core/MathUtil.h"
#include "graphics/CCamera.h"
#include "graphics/CRenderDeviceRecording.h"

namespace {

// Compares all sixteen elements one by one, so a failure message names the row and column that
// differ; the default tolerance of 1e-5 suits matrices built from exact inputs, and callers widen
// it where trigonometry is involved.
void ExpectMatrixNear(const CMatrix& expected, const CMatrix& actual, float fTolerance = 1e-5f)
{
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(expected.m[r][c], actual.m[r][c], fTolerance) << r << "," << c;
    }
}

// The game's camera as the application makes it: the constructor's values,
// then the rest position looking at the origin.
CCamera MakeGameCamera()
{
    // The argument order follows the value-constructor test below: position, four orientation
    // values, near, far, distance, field of view, aspect, then the projection kind.
    CCamera camera(10.0f, 10.0f, -100.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.1f, 1000.0f, 40.0f, 0.5235988f,
                   4.0f / 3.0f, 0);
    // Each setter leaves the camera dirty with a look-at pending; nothing is recomputed until
    // Build or Apply runs.
    camera.SetPosition(CVector3(0.0f, 0.0f, -12.8f));
    camera.SetTarget(CVector3(0.0f, 0.0f, 0.0f));
    return camera;
}

std::unique_ptr<CRenderDeviceRecording> MakeDevice()
{
    auto pDevice = std::make_unique<CRenderDeviceRecording>();
    // Create returning 1 means success; the 640 by 480 viewport gives the screen helpers their
    // pixel space, and ClearRecord empties the record so later checks see only the test's own
    // draws.
    EXPECT_EQ(1, pDevice->Create(nullptr, 640, 480, 32, 0, 0, 0, 16, 16, 16, nullptr, 0));
    CRenderViewport viewport = {0, 0, 640, 480, 0.0f, 1.0f};
    pDevice->SetViewport(&viewport);
    pDevice->ClearRecord();
    return pDevice;
}

} // namespace

TEST(Camera, GameCameraViewIsAPureTranslation)
{
    CCamera camera = MakeGameCamera();
    EXPECT_TRUE(camera.IsDirty());
    EXPECT_TRUE(camera.IsLookAtPending());
    camera.Build();
    EXPECT_FALSE(camera.IsDirty());
    EXPECT_FALSE(camera.IsLookAtPending());
    CMatrix expected;
    // The eye sits at z = -12.8 looking along +z at the origin, so the view only shifts the world
    // by +12.8 and the distance becomes the eye-to-target length.
    expected.SetTranslation(0.0f, 0.0f, 12.8f);
    ExpectMatrixNear(expected, camera.GetViewMatrix());
    EXPECT_NEAR(12.8f, camera.GetDistance(), 1e-5f);
    // The orientation became the identity.
    EXPECT_NEAR(1.0f, std::fabs(camera.GetOrientation().w), 1e-6f);
}

TEST(Camera, ValueConstructorBuildsAtOnceAndDefaultIsIdentity)
{
    // The value constructor builds at once; the distance comes from its argument, while target and
    // up keep fixed defaults whatever the position is.
    CCamera camera(1.0f, 2.0f, 3.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.5f, 100.0f, 7.0f, 1.0f, 2.0f, 0);
    EXPECT_TRUE(camera.IsBuilt());
    EXPECT_FALSE(camera.IsDirty());
    EXPECT_FALSE(camera.IsLookAtPending());
    EXPECT_FLOAT_EQ(7.0f, camera.GetDistance());
    EXPECT_EQ(CVector3(0.0f, 0.0f, 1.0f), camera.GetTarget());
    EXPECT_EQ(CVector3(0.0f, 1.0f, 0.0f), camera.GetUp());
    CMatrix expected;
    // With no look-at pending, the view is just the negated position, (-1, -2, -3).
    expected.SetTranslation(-1.0f, -2.0f, -3.0f);
    ExpectMatrixNear(expected, camera.GetViewMatrix());
    CMatrix perspective;
    perspective.SetPerspective(1.0f, 2.0f, 0.5f, 100.0f, 1);
    ExpectMatrixNear(perspective, camera.GetProjectionMatrix());

    // A default camera is neither built nor dirty, keeps identity matrices and has an empty
    // frustum.
    CCamera empty;
    EXPECT_FALSE(empty.IsDirty());
    EXPECT_FALSE(empty.IsBuilt());
    ExpectMatrixNear(CMatrix::Identity(), empty.GetViewMatrix());
    ExpectMatrixNear(CMatrix::Identity(), empty.GetProjectionMatrix());
    EXPECT_EQ(0, empty.GetFrustum().GetPlaneCount());
}

TEST(Camera, LookAtFromTheSideMapsTheTargetOntoTheViewAxis)
{
    CCamera camera = MakeGameCamera();
    camera.SetPosition(CVector3(5.0f, 3.0f, -4.0f));
    camera.SetTarget(CVector3(1.0f, -1.0f, 2.0f));
    camera.Build();
    CMatrix lookAt;
    // Up is +y and the final 1 chooses the same kind of look-at as the camera's own; the wider
    // tolerance allows for the normalisations.
    lookAt.SetLookAt(CVector3(5.0f, 3.0f, -4.0f), CVector3(1.0f, -1.0f, 2.0f), CVector3(0.0f, 1.0f, 0.0f), 1);
    ExpectMatrixNear(lookAt, camera.GetViewMatrix(), 1e-4f);
    // The eye-to-target offset is (-4, -4, 6), so the target lands on the view axis at sqrt(16 +
    // 16 + 36) = sqrt(68), about 8.25, which is also the new distance.
    const CVector3 vTarget = camera.GetViewMatrix().TransformPoint(CVector3(1.0f, -1.0f, 2.0f));
    EXPECT_NEAR(0.0f, vTarget.x, 1e-4f);
    EXPECT_NEAR(0.0f, vTarget.y, 1e-4f);
    EXPECT_NEAR(std::sqrt(16.0f + 16.0f + 36.0f), vTarget.z, 1e-4f);
    EXPECT_NEAR(std::sqrt(68.0f), camera.GetDistance(), 1e-4f);
}

TEST(Camera, ApplyRebuildsWhenDirtyAndSetsViewAndProjection)
{
    auto pDevice = MakeDevice();
    CCamera camera = MakeGameCamera();
    // Apply rebuilds the dirty camera and returns 1 once the device holds both matrices; a null
    // device gives 0.
    ASSERT_EQ(1, camera.Apply(pDevice.get()));
    EXPECT_FALSE(camera.IsDirty());
    CMatrix view, projection;
    pDevice->GetTransform(TRANSFORM_VIEW, &view);
    pDevice->GetTransform(TRANSFORM_PROJECTION, &projection);
    ExpectMatrixNear(camera.GetViewMatrix(), view);
    ExpectMatrixNear(camera.GetProjectionMatrix(), projection);
    EXPECT_EQ(0, camera.Apply(nullptr));

    // Moving marks the camera dirty; the next Apply hands over the new view.
    camera.SetPosition(CVector3(0.0f, 0.0f, -6.8f));
    EXPECT_TRUE(camera.IsDirty());
    ASSERT_EQ(1, camera.Apply(pDevice.get()));
    pDevice->GetTransform(TRANSFORM_VIEW, &view);
    // The translation lives in row 3, so an eye at z = -6.8 shows up as +6.8 in m[3][2].
    EXPECT_NEAR(6.8f, view.m[3][2], 1e-5f);
}

TEST(Camera, AlternativeProjectionFollowsItsFormula)
{
    const float fFov = 1.0f, fAspect = 1.5f, fNear = 2.0f, fFar = 10.0f;
    CCamera camera(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, fNear, fFar, 1.0f, fFov, fAspect, 1);
    // fK is cot(fov/2), about 1.83 here, giving m[1][1] near 1.09, m[0][0] near 1.64, m[2][2] =
    // 1/8 and m[2][3] = 10/8; m[3][3] stays 1 from the identity.
    const float fK = std::cos(fFov / 2.0f) / std::sin(fFov / 2.0f);
    CMatrix expected = CMatrix::Identity();
    expected.m[0][0] = 2.0f / (fK / fAspect);
    expected.m[1][1] = 2.0f / fK;
    expected.m[2][2] = 1.0f / (fFar - fNear);
    expected.m[2][3] = fFar / (fFar - fNear);
    ExpectMatrixNear(expected, camera.GetProjectionMatrix());

    // Values that would divide by zero leave a finite identity.
    camera.SetProjection(0.0f, fAspect, 1.0f, 1.0f, 1);
    camera.Build();
    ExpectMatrixNear(CMatrix::Identity(), camera.GetProjectionMatrix());
}

TEST(Camera, ScreenHelpersUseTheEyeAndKind)
{
    auto pDevice = MakeDevice();
    CCamera camera = MakeGameCamera();
    ASSERT_EQ(1, camera.Apply(pDevice.get()));

    // The ray through the centre of the window runs from the eye along +z.
    CVector3 vOrigin, vDirection;
    // (320, 240) is the centre of the 640 by 480 viewport, and the ray's origin must equal the eye
    // exactly.
    ASSERT_EQ(1, camera.ScreenToRay(pDevice.get(), 320.0f, 240.0f, &vOrigin, &vDirection));
    EXPECT_EQ(camera.GetPosition(), vOrigin);
    EXPECT_NEAR(0.0f, vDirection.x, 1e-4f);
    EXPECT_NEAR(0.0f, vDirection.y, 1e-4f);
    EXPECT_GT(vDirection.z, 0.0f);

    // The frustum of the whole window sees the origin but not a point behind the eye.
    ASSERT_EQ(1, camera.GetScreenFrustum(pDevice.get(), 0.0f, 0.0f, 640.0f, 480.0f));
    EXPECT_EQ(6, camera.GetFrustum().GetPlaneCount());
    EXPECT_EQ(1, camera.GetFrustum().SphereVisible(CVector3(0.0f, 0.0f, 0.0f), 0.1f));
    EXPECT_EQ(0, camera.GetFrustum().SphereVisible(CVector3(0.0f, 0.0f, -20.0f), 0.1f));
    EXPECT_EQ(0, camera.GetFrustum().SphereVisible(CVector3(100.0f, 0.0f, 0.0f), 1.0f));
    // A null device fails and also empties the frustum that the previous call had filled.
    EXPECT_EQ(0, camera.GetScreenFrustum(nullptr, 0.0f, 0.0f, 640.0f, 480.0f));
    EXPECT_EQ(0, camera.GetFrustum().GetPlaneCount());
}

TEST(Camera, BillboardFacesTheCameraOrientation)
{
    auto pDevice = MakeDevice();
    CCamera camera(0.0f, 0.0f, -5.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.1f, 100.0f, 5.0f, 0.8f, 1.0f, 0);
    CQuaternion qTurn;
    // A half-radian turn about y is given as the orientation and then built, so the billboard has
    // a non-identity rotation to match.
    qTurn.FromAxisAngle(CVector3(0.0f, 1.0f, 0.0f), 0.5f);
    camera.SetOrientation(qTurn);
    camera.Build();
    ASSERT_EQ(1, camera.DrawBillboard(pDevice.get(), CVector3(1.0f, 2.0f, 3.0f), 0.5f, 0.5f, 0xFFFFFFFFu));
    ASSERT_EQ(1u, pDevice->GetDraws().size());
    CMatrix expected;
    // The world matrix must be the rotation of the conjugated orientation, undoing the camera's
    // turn so the quad faces it, with the billboard position in row 3; the 0.5 sizes do not appear
    // in it.
    expected.FromQuaternion(qTurn.Conjugated());
    expected.m[3][0] = 1.0f;
    expected.m[3][1] = 2.0f;
    expected.m[3][2] = 3.0f;
    ExpectMatrixNear(expected, pDevice->GetDraws()[0].world);
}

TEST(Camera, DegenerateLookAtStaysFinite)
{
    // The eye on the target, and a view straight along the up vector.
    const CVector3 aTargets[] = {CVector3(1.0f, 2.0f, 3.0f), CVector3(1.0f, 9.0f, 3.0f)};
    for (const CVector3& vTarget : aTargets) {
        CCamera camera = MakeGameCamera();
        camera.SetPosition(CVector3(1.0f, 2.0f, 3.0f));
        camera.SetTarget(vTarget);
        camera.Build();
        // Every view element must be finite, with no NaN or infinity from normalising a zero
        // vector or a zero cross product.
        for (const auto& row : camera.GetViewMatrix().m) {
            for (float f : row) EXPECT_TRUE(std::isfinite(f));
        }
    }
}

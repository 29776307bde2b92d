#pragma once
// The flat sensing cone of the simulation: the light of lamps, lenses and
// flames, the reach of wind from fans and bellows, the pull of magnets, and the
// shape of the physics force fields. It answers whether a point lies inside and
// with what intensity: 1 on the axis at the near distance, falling to 0 at the
// edge angle and at the far end.
//
// The cone lies in the x-y plane and turns about z. It widens from its apex,
// which lies on the axis at the near distance from the origin; the far end is
// "range" beyond the near distance. Distances are measured from the apex.
//
// Degenerate cones answer defined values:
// - opening angle 0: only points exactly on the axis are inside, with an
//   angle factor of 1;
// - range 0 (far = near): only points at exactly the near distance are
//   inside, with their angle factor alone as intensity;
// - a zero direction handed to SetDirection keeps the current direction;
// - a point exactly at the apex (possible only when the near distance is 0)
//   counts as lying on the axis.
#include <cstdint>

#include "core/CVector3.h"

class CRenderDevice;

class CLightCone {
public:
    CLightCone();
    virtual ~CLightCone();

    // Moves the cone: the origin becomes the point, the apex moves by the same
    // offset. A point that is not finite is ignored (the cone stays usable).
    void SetOrigin(const CVector3& vOrigin);
    // Aims the cone along (1, 0, 0) turned about z by fTurn radians; a
    // non-finite turn is ignored.
    void SetAngle(float fTurn);
    // Aims the cone by the angle between the vector and (1, 0, 0), negative
    // when the vector's y is below 0 (a z part widens that angle). A zero or
    // non-finite vector keeps the current aim.
    void SetDirection(const CVector3& vDirection);
    // The opening half angle in degrees; stored in radians (a non-finite
    // value counts as 0).
    void SetConeAngle(float fDegrees);
    // The cone's half-width measure at its origin; it places the apex.
    void SetLength(float fAperture);
    // far = near + range; a negative range counts as 0.
    void SetRange(float fRange);
    // Read by the users of the cone (lamps, fans, magnets), not by the cone.
    void SetStrength(float fStrength) { m_fStrength = fStrength; }
    // Multiplies the push of a force field built on this cone.
    void SetForceFactor(float fFactor) { m_fForceFactor = fFactor; }

    // Places the apex from the opening angle and the aperture and applies the
    // range again. The apex offset is tan(opening + 90) x aperture, where 90
    // is added to the radian value as a plain number: every cone of the game
    // was tuned with this offset, so it stays.
    void Update();

    // True when the point lies in the cone; *pfIntensity gets 0..1 (0 when
    // outside), *pvDirection the unit vector from the apex to the point (the
    // cone direction when outside or at the apex). Either output may be null.
    bool GetIntensity(const CVector3& vPoint, float* pfIntensity, CVector3* pvDirection) const;
    // As GetIntensity with the z of the point and of the apex taken as 0.
    bool GetIntensityFlat(const CVector3& vPoint, float* pfIntensity, CVector3* pvDirection) const;

    // Debug outline: a line strip of 6 vertices (near and far points of both
    // edges, the origin) through the device's shared PCT2 buffer, in the
    // current world transform, with no texture. 0 without a device or when the
    // buffer holds fewer than 6 vertices.
    int Draw(CRenderDevice* pDevice, uint32_t nColor = kDefaultDrawColor) const;

    const CVector3& GetApex() const { return m_vApex; }
    const CVector3& GetOrigin() const { return m_vOrigin; }
    const CVector3& GetDirection() const { return m_vDirection; }
    float GetAngle() const { return m_fTurn; }
    float GetAperture() const { return m_fAperture; }
    float GetNear() const { return m_fNear; }
    float GetFar() const { return m_fFar; }
    float GetRange() const { return m_fFar - m_fNear; }
    // The opening half angle in radians, and its inverse (0 for an opening of 0).
    float GetConeAngle() const { return m_fOpening; }
    float GetInverseConeAngle() const { return m_fInvOpening; }
    float GetStrength() const { return m_fStrength; }
    float GetForceFactor() const { return m_fForceFactor; }

    static constexpr uint32_t kDefaultDrawColor = 0xFFFFFF00u; // opaque yellow

private:
    // The test shared by both intensity queries, on a point and apex already
    // flattened as the caller wishes.
    bool Intensity(const CVector3& vPoint, const CVector3& vApex, float* pfIntensity,
                   CVector3* pvDirection) const;
    // (1, 0, 0) turned about z.
    static CVector3 Turned(float fTurn);

    CVector3 m_vApex;
    CVector3 m_vOrigin;
    CVector3 m_vDirection{1.0f, 0.0f, 0.0f};
    float m_fTurn = 0.0f;
    float m_fAperture = 0.5f;
    float m_fNear = 0.0f;
    float m_fFar = 1.0f;
    float m_fNearSq = 0.0f;
    float m_fFarSq = 1.0f;
    // 1 / (far squared - near squared); 0 when the two are equal.
    float m_fInvRangeSq = 1.0f;
    float m_fOpening = 0.0f;
    float m_fInvOpening = 0.0f;
    float m_fStrength = 1.0f;
    float m_fForceFactor = 1.0f;
};

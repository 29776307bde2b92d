#pragma once
// An emitter whose particles start anywhere inside a box, a sphere or a disc
// about the emitter's position and all leave along one direction (turned by
// the emitter's orientation): smoke clouds, dust, wind.
//
// Extents: the box's widths in x, y and z; for the sphere the radius in x;
// for the disc (in the x-z plane) the radius in x and the thickness in y.
#include <cstdint>

#include "graphics/CParticleEmitter.h"

class CParticleEmitterShape : public CParticleEmitter {
public:
    enum { kShapeBox = 1, kShapeSphere = 2, kShapeDisc = 3 };

    void SetExtentX(float f) { m_vExtents.x = f; }
    void SetExtentY(float f) { m_vExtents.y = f; }
    void SetExtentZ(float f) { m_vExtents.z = f; }
    // The direction is stored normalised (a zero vector stays zero: particles stand still).
    void SetDirection(const CVector3& vDirection);
    // 1 box, 2 sphere, 3 disc; another value starts particles at the position.
    void SetShape(int nShape) { m_nShape = nShape; }
    // ARGB.
    void SetColor(uint32_t nColor) { m_nColor = nColor; }

    const CVector3& GetExtents() const { return m_vExtents; }
    const CVector3& GetDirection() const { return m_vDirection; }
    int GetShape() const { return m_nShape; }
    uint32_t GetColor() const { return m_nColor; }

protected:
    void InitParticle(CParticle& particle) override;

private:
    CVector3 BoxOffset();
    CVector3 SphereOffset();
    CVector3 DiscOffset();

    CVector3 m_vExtents{1.0f, 1.0f, 1.0f};
    CVector3 m_vDirection{0.0f, 1.0f, 0.0f};
    int m_nShape = kShapeBox;
    uint32_t m_nColor = 0xFFFFFFFFu;
};

#pragma once
// The engine's 3-vector: positions, rotations (radians per axis) and scales
// of scene objects, camera and light data. Three plain floats (12 bytes, no
// virtual operations), so arrays of vectors can be handed on as float data.
//
// Operations named as verbs in place ("AddAssign", "Scale", "Normalize",
// "DivAssign") change this vector and also answer a copy of the result; the
// others leave this vector unchanged and answer a new value.

class CVector3 {
public:
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    CVector3() = default;
    CVector3(float fX, float fY, float fZ) : x(fX), y(fY), z(fZ) {}

    void Set(float fX, float fY, float fZ)
    {
        x = fX;
        y = fY;
        z = fZ;
    }

    CVector3 Add(const CVector3& other) const { return CVector3(x + other.x, y + other.y, z + other.z); }
    CVector3 Sub(const CVector3& other) const { return CVector3(x - other.x, y - other.y, z - other.z); }
    CVector3 AddAssign(const CVector3& other);
    CVector3 SubAssign(const CVector3& other);
    // In place times s.
    CVector3 Scale(float s);
    CVector3 Scaled(float s) const { return CVector3(x * s, y * s, z * s); }
    // In place times 1/s; s must not be 0.
    CVector3 DivAssign(float s);
    // This divided by s; s must not be 0.
    CVector3 Divided(float s) const { return CVector3(x / s, y / s, z / s); }
    CVector3 Negated() const { return CVector3(-x, -y, -z); }

    float Dot(const CVector3& other) const { return x * other.x + y * other.y + z * other.z; }
    // this x other (left-handed coordinates: x cross y is z).
    CVector3 Cross(const CVector3& other) const;
    float Length() const;
    float LengthSquared() const { return x * x + y * y + z * z; }
    // In place divides by the length; a zero vector stays zero.
    CVector3 Normalize();

    // True when any component differs (exact comparison).
    bool NotEqual(const CVector3& other) const { return x != other.x || y != other.y || z != other.z; }

    // Component i: 0 x, 1 y, 2 z (asserted).
    float At(int i) const;
    float& At(int i);
    float GetX() const { return x; }
    float GetY() const { return y; }
    float GetZ() const { return z; }

    CVector3 operator+(const CVector3& other) const { return Add(other); }
    CVector3 operator-(const CVector3& other) const { return Sub(other); }
    CVector3 operator-() const { return Negated(); }
    CVector3 operator*(float s) const { return Scaled(s); }
    CVector3 operator/(float s) const { return Divided(s); }
    CVector3& operator+=(const CVector3& other);
    CVector3& operator-=(const CVector3& other);
    CVector3& operator*=(float s);
    CVector3& operator/=(float s);
    bool operator==(const CVector3& other) const { return !NotEqual(other); }
    bool operator!=(const CVector3& other) const { return NotEqual(other); }
};

static_assert(sizeof(CVector3) == 3 * sizeof(float), "CVector3 is three plain floats");

// s times v, the scalar first.
CVector3 ScaledVector(float s, const CVector3& v);
inline CVector3 operator*(float s, const CVector3& v) { return ScaledVector(s, v); }

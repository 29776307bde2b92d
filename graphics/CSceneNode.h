#pragma once
// The engine base of the particle emitters and affectors: a position and an
// orientation in the world. Emitters start their particles from them;
// affectors keep them for their own use.
#include "core/CQuaternion.h"
#include "core/CVector3.h"

class CSceneNode {
public:
    CSceneNode() = default;
    virtual ~CSceneNode();
    CSceneNode(const CSceneNode&) = delete;
    CSceneNode& operator=(const CSceneNode&) = delete;

    void SetPosition(const CVector3& vPosition) { m_vPosition = vPosition; }
    void SetOrientation(const CQuaternion& qOrientation) { m_qOrientation = qOrientation; }
    const CVector3& GetPosition() const { return m_vPosition; }
    const CQuaternion& GetOrientation() const { return m_qOrientation; }

protected:
    CVector3 m_vPosition;
    CQuaternion m_qOrientation; // identity
};

#pragma once
// Hand-made connection ends for the connection tests: a tag of a kind at a
// world position, on an object whose element carries a state value (a
// wheel's radius). No scene, model or template is needed.
#include "scene/C3DObject.h"
#include "scene/CTagKind.h"
#include "scene/M3DOMNode.h"

namespace connectiontest {

// The connection kinds as the game registers them.
struct SKinds {
    CTagKind rope{"Rope", 253, 0};
    CTagKind power{"Power", 254, 0};
    CTagKind wheel{"Wheel", 255, 0};
};

class CEnd {
public:
    CEnd(CTagKind* pKind, const CVector3& vPosition, float fValue = 0.0f)
        : m_element(nullptr, "element"), m_object(nullptr, "object", &m_element)
    {
        m_element.m_fValF = fValue;
        m_tag.pOwner = &m_object;
        m_tag.pKind = pKind;
        m_tag.vWorldPosition = vPosition;
    }
    CEnd(const CEnd&) = delete;
    CEnd& operator=(const CEnd&) = delete;

    C3DObjectTag* Tag() { return &m_tag; }
    void MoveTo(const CVector3& vPosition) { m_tag.vWorldPosition = vPosition; }
    const CVector3& Position() const { return m_tag.vWorldPosition; }

private:
    M3DOMNode m_element;
    C3DObject m_object;
    C3DObjectTag m_tag;
};

} // namespace connectiontest

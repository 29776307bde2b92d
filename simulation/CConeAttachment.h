#pragma once
// What a wind maker (bellows, fan, windmill) attaches to its Wind tag: the
// light cone that shapes its wind (and its force field during a run) and the
// collide affector that bends candle flames along that cone. The level owns
// it (CElementHelpers) and the tag refers to it through its slot B.
//
// The affector goes first when the attachment goes: it unlinks itself from
// every flame it was added to, so no emitter keeps a pointer at it.
#include "scene/CLightCone.h"
#include "simulation/CAffectorCollide.h"

class CConeAttachment {
public:
    static constexpr float kStrength = 0.3f;
    static constexpr float kConeAngle = 15.0f; // degrees

    // A cone of the attachment's strength and opening angle; the affector
    // pushes nothing until it is given the cone (a run's preparation).
    CConeAttachment();
    virtual ~CConeAttachment();
    CConeAttachment(const CConeAttachment&) = delete;
    CConeAttachment& operator=(const CConeAttachment&) = delete;

    CLightCone& GetCone() { return m_cone; }
    const CLightCone& GetCone() const { return m_cone; }
    CAffectorCollide* GetAffector() { return &m_affector; }

private:
    CLightCone m_cone;
    CAffectorCollide m_affector; // after the cone: it goes first
};

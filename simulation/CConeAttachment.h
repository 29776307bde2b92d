#pragma once
// What a wind maker (bellows, fan, windmill) attaches to its Wind tag: the
// light cone that shapes its wind (and its force field during a run) and the
// collide affector that bends candle flames along that cone. The level owns
// it (CElementHelpers) and the tag refers to it through its slot B.
#include <memory>

#include "scene/CLightCone.h"

class CAffectorCollide;

class CConeAttachment {
public:
    static constexpr float kStrength = 0.3f;
    static constexpr float kConeAngle = 15.0f; // degrees

    // A cone of the attachment's strength and opening angle.
    CConeAttachment();
    virtual ~CConeAttachment();
    CConeAttachment(const CConeAttachment&) = delete;
    CConeAttachment& operator=(const CConeAttachment&) = delete;

    CLightCone& GetCone() { return m_cone; }
    const CLightCone& GetCone() const { return m_cone; }
    // The affector (may be null: no effects).
    CAffectorCollide* GetAffector() const { return m_pAffector.get(); }
    void SetAffector(std::shared_ptr<CAffectorCollide> pAffector) { m_pAffector = std::move(pAffector); }

private:
    CLightCone m_cone;
    std::shared_ptr<CAffectorCollide> m_pAffector;
};

/*
 * Gives the cone the attachment's fixed strength and opening angle; the affector is not touched
 * here.
 */
#include "simulation/CConeAttachment.h"

CConeAttachment::CConeAttachment()
{
    m_cone.SetStrength(kStrength);
    m_cone.SetConeAngle(kConeAngle);
}

CConeAttachment::~CConeAttachment() = default;

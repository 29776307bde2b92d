/*
 * Keeps an affector's side of its emitter links, cutting each at destruction.
 */
#include "graphics/CAffector.h"

#include "graphics/CParticleEmitter.h"

CAffector::CAffector() { m_emitters.InitPreallocated(0, kLinkBlockSize); }

// The loop ends only because RemoveAffector takes that emitter out of this list.
CAffector::~CAffector()
{
    while (!m_emitters.IsEmpty()) m_emitters.GetHead()->RemoveAffector(this);
}

int CAffector::IsLinkedTo(const CParticleEmitter* pEmitter) const
{
    for (CParticleEmitter* pLinked : m_emitters)
        if (pLinked == pEmitter) return 1;
    return 0;
}

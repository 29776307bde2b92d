#pragma once
// One particle of an emitter: a plain value record held in the emitter's
// preallocated array (live particles first). The colour is an ARGB word, as
// the render device's vertices take it; the size is the edge length of the
// particle's quad; life counts the seconds left and the particle dies when it
// falls below 0.
#include <cstdint>

#include "core/CVector3.h"

struct CParticle {
    CVector3 vPosition;
    uint32_t nColor = 0;
    float fSize = 0.0f;
    CVector3 vVelocity;
    double dLife = 0.0;
};

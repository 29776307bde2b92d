#pragma once
// What the physics bridge tells the game about one touching pair of bodies,
// and the near callback that finds the pairs during a step.
//
// The record carries engine floats only; the bridge converts from the
// physics library's numbers when it fills it.
#include <ode/common.h>

#include "core/CVector3.h"

class CPhysBody;

// A body's mass: the total, the centre of mass (body coordinates) and the
// inertia tensor about the body origin (row-major).
struct CPhysMass {
    float fMass = 0.0f;
    CVector3 vCentre;
    float aInertia[3][3] = {};
};

// One touching pair, built fresh for every pair a step finds.
struct CPhysContact {
    CPhysBody* pFirst = nullptr;  // the wrapper whose geometry has a moving body (never null)
    CPhysBody* pSecond = nullptr; // the other wrapper (may be static)
    CVector3 vNormal;             // x, y of the first contact point's normal (z 0); points from second to first
    CVector3 vPoint;              // mean x and mean y of all contact points found (z 0)
    CVector3 vSecondVelocity;     // x, y of the second body's velocity; zero when it has no moving body
    CVector3 vFirstVelocity;      // x, y of the first body's velocity (z 0)
    float fNormalSpeed = 0.0f;    // first velocity . normal: negative while approaching
    float fPointSpeedSq = 0.0f;   // squared speed of the first body at the contact point (z 0)
    CPhysMass firstMass;
    CPhysMass secondMass; // zeroed when the second wrapper has no geometry
};

// The game's contact callback: answers nonzero when the pair is to touch in
// this step (contact joints are made), 0 when the two pass through each
// other. It may push the bodies and change their settings, but must not
// create or destroy bodies, geometry or joints (the bridge refuses such calls
// while the collision pass runs, and defers removals until after it).
typedef int (*PhysContactCallback)(CPhysContact* pContact);

// Largest number of contact points taken per touching pair.
constexpr int kPhysMaxContacts = 4;

// The near callback of the collision pass (pData is the CPhysWorld). For a
// pair of placed geometries whose bounds meet: orders the pair so that the
// first has a moving body, filters static-static and category-2-static pairs,
// collides, reports the pair to the world's contact callback and, when it
// answers nonzero, joins the pair with contact joints for this step.
void PhysNearCallback(void* pData, dGeomID geomA, dGeomID geomB);

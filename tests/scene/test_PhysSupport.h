#pragma once
// Shared pieces of the physics bridge tests: volumes made by hand, placements,
// a recording contact callback, and a stepping loop.
#include <vector>

#include "core/CMatrix.h"
#include "scene/CPhysBody.h"
#include "scene/CPhysContact.h"
#include "scene/CPhysConvert.h"
#include "scene/CPhysVolumes.h"
#include "scene/CPhysWorld.h"

namespace phystest {

// Rotation about z by the turn, then a move to (x, y, z).
inline CMatrix Placement(float fX, float fY, float fTurn = 0.0f, float fZ = 0.0f)
{
    CMatrix turn;
    turn.SetRotationZ(fTurn);
    CMatrix move;
    move.SetTranslation(fX, fY, fZ);
    return turn * move;
}

inline CPhysVolumes Ball(float fRadius)
{
    CPhysVolumes volumes;
    volumes.AddSphere(CVector3(), fRadius);
    return volumes;
}

inline CPhysVolumes Box(float fHalfX, float fHalfY)
{
    CPhysVolumes volumes;
    volumes.AddBox(CVector3(), CVector3(fHalfX, fHalfY, 0.5f));
    return volumes;
}

// The contact callback of the tests: records every pair and answers the
// preset answer. Optionally runs an action inside the collision pass.
struct SContactLog {
    static std::vector<CPhysContact>& Records()
    {
        static std::vector<CPhysContact> s_aRecords;
        return s_aRecords;
    }
    static int& Answer()
    {
        static int s_nAnswer = 1;
        return s_nAnswer;
    }
    static void (*&Action())(CPhysContact*)
    {
        static void (*s_pfnAction)(CPhysContact*) = nullptr;
        return s_pfnAction;
    }
    static void Reset(int nAnswer)
    {
        Records().clear();
        Answer() = nAnswer;
        Action() = nullptr;
    }
    static int Callback(CPhysContact* pContact)
    {
        Records().push_back(*pContact);
        if (Action()) Action()(pContact);
        return Answer();
    }
};

inline void StepFor(CPhysWorld* pWorld, float fSeconds, float fStep = 0.005f)
{
    const int nSteps = static_cast<int>(fSeconds / fStep + 0.5f);
    for (int i = 0; i < nSteps; ++i) pWorld->Step(fStep);
}

inline CVector3 PositionOf(const CPhysBody* pBody)
{
    CVector3 v(-999.0f, -999.0f, -999.0f);
    pBody->GetPosition(&v);
    return v;
}

} // namespace phystest

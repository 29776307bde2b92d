// Cost of the physics bridge: one game tick (two steps of 0.005 s) of a world
// of N mixed bodies (spheres and boxes, stacked on a static floor so that many
// touch), stepped through CPhysWorld, beside the same bodies built and
// stepped by direct library calls. Both sides do the same physics: the same
// placed geometries, contact surfaces, stepper iterations and plane
// projection; the direct side has no contact record, no game callback, no
// force-field pass and no wrappers. The ratio of the two times is the
// bridge's overhead.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include <ode/ode.h>

#include "core/CMatrix.h"
#include "scene/CPhysBody.h"
#include "scene/CPhysVolumes.h"
#include "scene/CPhysWorld.h"

namespace {

constexpr float kStep = 0.005f;
constexpr int kColumns = 50;
constexpr float kSpacing = 0.2f;
constexpr float kSize = 0.09f; // radius or half extent
constexpr float kFloorTop = 0.0f;
constexpr int kSettleTicks = 100;

// Where body i starts: rows of 50 resting on the floor and on each other.
void Layout(int i, float* pX, float* pY)
{
    *pX = (static_cast<float>(i % kColumns) - kColumns / 2) * kSpacing;
    *pY = kFloorTop + kSize + static_cast<float>(i / kColumns) * 2.0f * kSize * 1.05f;
}

int AcceptContact(CPhysContact*) { return 1; }

// --- Through the bridge ------------------------------------------------------

std::unique_ptr<CPhysWorld> BuildBridgeWorld(int nBodies)
{
    auto pWorld = std::make_unique<CPhysWorld>();
    pWorld->SetContactCallback(&AcceptContact);
    CPhysVolumes floor;
    floor.AddBox(CVector3(0, -0.5f, 0), CVector3(kColumns * kSpacing, 0.5f, 0.5f));
    pWorld->AddBody(floor, nullptr, 1, CMatrix::Identity(), -1, 0);
    CPhysVolumes sphere, box;
    sphere.AddSphere(CVector3(), kSize);
    box.AddBox(CVector3(), CVector3(kSize, kSize, 0.5f));
    for (int i = 0; i < nBodies; ++i) {
        float fX = 0, fY = 0;
        Layout(i, &fX, &fY);
        CMatrix placement;
        placement.SetTranslation(fX, fY, 0.0f);
        CPhysBody* pBody = pWorld->AddBody(i % 2 ? box : sphere, nullptr, 0, placement, -1, 0);
        pBody->SetFriction(0.3f);
        pBody->SetBounce(0.1f);
    }
    return pWorld;
}

void BM_BridgeTick(benchmark::State& state)
{
    auto pWorld = BuildBridgeWorld(static_cast<int>(state.range(0)));
    for (int i = 0; i < kSettleTicks; ++i) {
        pWorld->Step(kStep);
        pWorld->Step(kStep);
    }
    for (auto _ : state) {
        pWorld->Step(kStep);
        pWorld->Step(kStep);
    }
    state.SetLabel("bridge");
}

// --- Direct library calls ------------------------------------------------------

struct SRawWorld {
    dWorldID world = nullptr;
    dSpaceID space = nullptr;
    dJointGroupID contacts = nullptr;
    std::vector<dBodyID> aBodies;
    std::vector<double> aFriction;
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
dGeomID PlacedGeom(dSpaceID space, dGeomID inner)
{
    dGeomID placed = dCreateGeomTransform(space);
    dGeomTransformSetCleanup(placed, 1);
    dGeomTransformSetGeom(placed, inner);
    return placed;
}
#pragma GCC diagnostic pop

void RawNearCallback(void* pData, dGeomID a, dGeomID b)
{
    SRawWorld* pRaw = static_cast<SRawWorld*>(pData);
    dBodyID first = dGeomGetBody(a), second = dGeomGetBody(b);
    if (!first && !second) return;
    if (!first) {
        std::swap(a, b);
        std::swap(first, second);
    }
    dContact aContacts[4] = {};
    for (dContact& c : aContacts) {
        c.surface.mode = dContactApprox1_1 | dContactApprox1_2 | dContactMotion1 | dContactBounce;
        c.surface.mu = 0.3;
        c.surface.bounce = 0.1;
        c.surface.bounce_vel = 0.01;
    }
    const int n = dCollide(a, b, 4, &aContacts[0].geom, sizeof(dContact));
    for (int i = 0; i < n; ++i)
        dJointAttach(dJointCreateContact(pRaw->world, pRaw->contacts, &aContacts[i]), first, second);
}

void RawStep(SRawWorld* pRaw)
{
    dSpaceCollide(pRaw->space, pRaw, &RawNearCallback);
    dWorldSetQuickStepNumIterations(pRaw->world, 20);
    dWorldQuickStep(pRaw->world, kStep);
    dJointGroupEmpty(pRaw->contacts);
    for (dBodyID body : pRaw->aBodies) {
        const dReal* p = dBodyGetPosition(body);
        dBodySetPosition(body, p[0], p[1], 0.0);
        const dReal* q = dBodyGetQuaternion(body);
        dQuaternion planar = {q[0], 0.0, 0.0, q[3]};
        const double l = std::sqrt(planar[0] * planar[0] + planar[3] * planar[3]);
        planar[0] = l > 0 ? planar[0] / l : 1.0;
        planar[3] = l > 0 ? planar[3] / l : 0.0;
        dBodySetQuaternion(body, planar);
        const dReal* w = dBodyGetAngularVel(body);
        dBodySetAngularVel(body, 0.0, 0.0, w[2]);
    }
}

void BuildRawWorld(SRawWorld* pRaw, int nBodies)
{
    // The same start of the stepper's random reordering as a bridge world.
    dRandSetSeed(CPhysWorld::kRandomSeed);
    pRaw->world = dWorldCreate();
    dWorldSetCFM(pRaw->world, 1.0e-5);
    dWorldSetGravity(pRaw->world, 0.0, -9.81, 0.0);
    pRaw->space = dHashSpaceCreate(nullptr);
    pRaw->contacts = dJointGroupCreate(0);
    dGeomID floorBox = dCreateBox(nullptr, 2.0 * kColumns * kSpacing, 1.0, 1.0);
    dGeomSetPosition(floorBox, 0.0, -0.5, 0.0);
    dGeomSetCategoryBits(PlacedGeom(pRaw->space, floorBox), 0);
    for (int i = 0; i < nBodies; ++i) {
        float fX = 0, fY = 0;
        Layout(i, &fX, &fY);
        dBodyID body = dBodyCreate(pRaw->world);
        dBodySetPosition(body, fX, fY, 0.0);
        dMass mass;
        dGeomID inner = nullptr;
        if (i % 2) {
            inner = dCreateBox(nullptr, 2.0 * kSize, 2.0 * kSize, 1.0);
            dMassSetBox(&mass, 1.0, 2.0 * kSize, 2.0 * kSize, 1.0);
        } else {
            inner = dCreateSphere(nullptr, kSize);
            dMassSetSphere(&mass, 1.0, kSize);
        }
        dBodySetMass(body, &mass);
        dGeomID placed = PlacedGeom(pRaw->space, inner);
        dGeomSetBody(placed, body);
        dGeomSetCategoryBits(placed, 1);
        pRaw->aBodies.push_back(body);
    }
}

void BM_RawTick(benchmark::State& state)
{
    dInitODE2(0);
    dAllocateODEDataForThread(dAllocateMaskAll);
    SRawWorld raw;
    BuildRawWorld(&raw, static_cast<int>(state.range(0)));
    for (int i = 0; i < kSettleTicks; ++i) {
        RawStep(&raw);
        RawStep(&raw);
    }
    for (auto _ : state) {
        RawStep(&raw);
        RawStep(&raw);
    }
    state.SetLabel("direct library calls");
    dJointGroupDestroy(raw.contacts);
    dSpaceDestroy(raw.space); // destroys the geometries it holds
    dWorldDestroy(raw.world);
    dCloseODE();
}

} // namespace

BENCHMARK(BM_BridgeTick)->Arg(50)->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawTick)->Arg(50)->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond);

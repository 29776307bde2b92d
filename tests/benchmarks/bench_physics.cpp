// Cost of the physics bridge: one game tick (two steps of 0.005 s) of a world
// of N mixed bodies (spheres and boxes, stacked on a static floor so that many
// touch), stepped through CPhysWorld, beside the same bodies built and
// stepped by direct library calls. Both sides do the same physics: the same
// placed geometries, contact surfaces, stepper iterations and plane
// projection; the direct side has no contact record, no game callback, no
// force-field pass and no wrappers.
//
// Like is compared with like: both worlds are built side by side and settled
// for the same ticks first (a pile still falling costs more per tick than one
// at rest), then each benchmark iteration times one tick of each, the two
// taking turns at going first, for a fixed number of iterations. So both
// sides are timed over the same ticks of the same settled scene, and a slow
// moment of the machine falls on both alike. The counters give the time per
// tick of each side and their ratio, the bridge's overhead.
#include <benchmark/benchmark.h>

#include <chrono>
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
constexpr int kSettleTicks = 400; // 4 s: the pile is at rest
constexpr int kTimedTicks = 400;  // iterations of every run, the same for both sides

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

// Seconds one call takes.
template <typename F> double Timed(F&& tick)
{
    const auto start = std::chrono::steady_clock::now();
    tick();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_BridgeOverhead(benchmark::State& state)
{
    const int nBodies = static_cast<int>(state.range(0));
    auto pWorld = BuildBridgeWorld(nBodies); // opens the library for both sides
    SRawWorld raw;
    BuildRawWorld(&raw, nBodies);
    auto BridgeTick = [&] {
        pWorld->Step(kStep);
        pWorld->Step(kStep);
    };
    auto RawTick = [&] {
        RawStep(&raw);
        RawStep(&raw);
    };
    for (int i = 0; i < kSettleTicks; ++i) {
        BridgeTick();
        RawTick();
    }
    double dBridge = 0.0, dRaw = 0.0;
    int64_t nTicks = 0;
    for (auto _ : state) {
        if (nTicks++ % 2 == 0) {
            dBridge += Timed(BridgeTick);
            dRaw += Timed(RawTick);
        } else {
            dRaw += Timed(RawTick);
            dBridge += Timed(BridgeTick);
        }
    }
    state.counters["bridge_us_per_tick"] = dBridge / static_cast<double>(nTicks) * 1.0e6;
    state.counters["direct_us_per_tick"] = dRaw / static_cast<double>(nTicks) * 1.0e6;
    state.counters["overhead"] = dRaw > 0.0 ? dBridge / dRaw : 0.0;
    state.SetLabel("one tick of each side per iteration, in turns");
    dJointGroupDestroy(raw.contacts);
    dSpaceDestroy(raw.space); // destroys the geometries it holds
    dWorldDestroy(raw.world);
}

} // namespace

BENCHMARK(BM_BridgeOverhead)
    ->Arg(50)
    ->Arg(200)
    ->Arg(1000)
    ->Iterations(kTimedTicks)
    ->Unit(benchmark::kMicrosecond);

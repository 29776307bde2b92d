#pragma once
// A headless world for the element rules: the level's test world (recording
// render device, gfx and shader handlers, model manager with the game's tag
// kinds, a fake game host) with a real physics world, the game's real
// particle effects, cloth list and connection list, and a simulation host
// that builds the physics as the game does. The element templates are small
// hand-made ones of the kinds the tests look at, with boxes and spheres for
// collision volumes.
//
// Tick(): two physics steps of 0.005 s, the level's pose sync, the
// connections following their tags and chains, then the scene updated, as
// the game's tick does while a run is on (the per-tick behaviour of the
// elements is not part of this world).
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/GameKeys.h"
#include "graphics/CParticleEmitter.h"
#include "graphics/CParticleSystem.h"
#include "scene/CPhysBody.h"
#include "simulation/CConnection.h"
#include "simulation/CConnectionList.h"
#include "simulation/CEffectList.h"
#include "simulation/CGameEffects.h"
#include "simulation/ISimulationHost.h"
#include "simulation/LevelTestWorld.h"
#include "support/TestPaths.h"

namespace elementtest {

using leveltest::Crlf;
using leveltest::STag;
using leveltest::TagMatrix;

// --- Models ---------------------------------------------------------------------------

// A box of half extents h about the origin (its drawn faces and one collision
// box), or a sphere of radius h.x (drawn as the box around it), with tags.
inline CModelFileData MakeBoxModel(const CVector3& h, int bSphere, const std::vector<STag>& aTags)
{
    CModelFileData data;
    data.nFrames = 1;
    for (int i = 0; i < 8; ++i) {
        const float x = (i & 1) ? h.x : -h.x, y = (i & 2) ? h.y : -h.y, z = (i & 4) ? h.z : -h.z;
        data.aVertices.push_back({x, y, z, 0, 0, 1, 0, 0});
    }
    data.aIndices = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                     2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    data.nTriangles = 12;
    data.nVerticesPerFrame = 8;
    leveltest::AddTags(&data, aTags);
    if (bSphere) {
        CModelSphere sphere;
        sphere.fRadius = h.x;
        data.aSpheres.push_back(sphere);
    } else {
        COrientedBox box;
        box.vHalfExtents = h;
        data.aBoxes.push_back(box);
    }
    data.SetText("element test model");
    return data;
}

// --- Fakes ------------------------------------------------------------------------------

// The game host of the level's tests, taking cloth flags back from the real list.
class CHost : public leveltest::CFakeHost {
public:
    void RemoveEffect(void* pEffect) override
    {
        if (m_pEffectList) m_nClothRemoved += m_pEffectList->Remove(static_cast<CEffectListEntry*>(pEffect));
    }
    CEffectList* m_pEffectList = nullptr;
    int m_nClothRemoved = 0;
};

// The game's simulation services: the physics build as the game makes it
// (without the board's own obstacles), looping sounds on numbered channels.
class CSimHost : public ISimulationHost {
public:
    CPhysWorld* GetPhysWorld() override { return m_pWorld; }
    CGameEffects* GetEffects() override { return m_pEffects; }
    CEffectList* GetEffectList() override { return m_pEffectList; }
    CConnectionList* GetConnectionList() override { return m_pConnections; }
    double GetRunClock() override { return *m_pClock; }
    void BuildPhysics() override
    {
        ++m_nBuilds;
        m_pLevel->BuildPhysicsWorld({});
    }
    int PlayLoopingSound(const char* pszName, int nChannel) override
    {
        if (nChannel >= 0 && m_playing.count(nChannel)) return nChannel;
        m_started.push_back(pszName);
        m_playing[m_nNextChannel] = pszName;
        return m_nNextChannel++;
    }
    void StopSoundChannel(int nChannel) override { m_playing.erase(nChannel); }

    // Takes the world's services and becomes the level's simulation host.
    void Attach(CPhysWorld* pWorld, CGameEffects* pEffects, CEffectList* pEffectList, CConnectionList* pConnections,
                CTIMLevel* pLevel, const double* pClock)
    {
        m_pWorld = pWorld;
        m_pEffects = pEffects;
        m_pEffectList = pEffectList;
        m_pConnections = pConnections;
        m_pLevel = pLevel;
        m_pClock = pClock;
        pLevel->SetSimulationHost(this);
    }

    CPhysWorld* m_pWorld = nullptr;
    CGameEffects* m_pEffects = nullptr;
    CEffectList* m_pEffectList = nullptr;
    CConnectionList* m_pConnections = nullptr;
    CTIMLevel* m_pLevel = nullptr;
    const double* m_pClock = nullptr;
    int m_nBuilds = 0;
    int m_nNextChannel = 3;
    std::vector<std::string> m_started;
    std::map<int, std::string> m_playing;
};

// Every contact is kept (the game's own callback decides more).
inline int KeepEveryContact(CPhysContact*) { return 1; }

// --- Parts the element and behaviour worlds share -----------------------------------------

// A game tick and its two physics steps.
constexpr float kTickStep = 0.01f;
constexpr float kPhysicsStep = 0.005f;

// A connection as the player makes one: tags linked, both pointing at it.
inline CConnection* ConnectTags(CConnectionList& connections, CTIMLevel* pLevel, C3DObjectTag* pA, C3DObjectTag* pB,
                                int bPlayerMade)
{
    C3DObject::LinkTags(pA, pB);
    CConnection* pConnection = connections.AddConnection(pA, pB, static_cast<CShader*>(nullptr));
    pConnection->SetPlayerMade(bPlayerMade);
    pA->pConnection = pConnection;
    pB->pConnection = pConnection;
    pLevel->ChangeLinkCount(2);
    return pConnection;
}

// What a game tick of a run does after the element behaviour: two physics
// steps, the pose sync, the connections following their tags, the clock,
// the scene.
inline void StepRun(CPhysWorld& physics, CTIMLevel* pLevel, CConnectionList& connections, double* pClock,
                    M3DOMScene* pScene)
{
    physics.Step(kPhysicsStep);
    physics.Step(kPhysicsStep);
    pLevel->SyncElements();
    connections.Update(1);
    connections.Step(kTickStep, 1);
    *pClock += kTickStep;
    pScene->Update();
}

// --- The element templates ------------------------------------------------------------------------

inline std::string ElementScript()
{
    return Crlf(R"(TEMPLATES
{
3DO to_level_bar_board
{
MODEL MDL_POST
POSREL 0, 0, 0.2
}
cat_parts
{
BKS 2
VALN 1
tmo_board
{
ID 5
BKS 1
3DO to_board
{
MODEL MDL_PLANK
SHADER plain
VALUE 0
}
}
tmo_domino
{
ID 2
BKS 1
3DO to_domino
{
MODEL MDL_DOMINO
VALUE 1
}
3DO to_domino_pips
{
MODEL MDL_POST
VALUE 2
}
}
tmo_ball_billard
{
ID 16
BKS 1
3DO to_ball
{
MODEL MDL_BALL
VALUE 1
}
}
tmo_ball_beach
{
ID 13
BKS 1
3DO to_ball
{
MODEL MDL_BALL
VALUE 1
}
}
tmo_crate
{
ID 1
BKS 1
3DO to_crate
{
MODEL MDL_POST
VALUE 1
}
3DO to_crate_lid
{
MODEL MDL_POST
POSREL 0, 0.1, 0
VALUE 1
}
tmo_crate_label
{
POSREL 0, 0.05, 0
3DO to_crate_label
{
MODEL MDL_POST
VALUE 1
}
}
}
tmo_Zed
{
ID 34
BKS 1
3DO to_zed
{
MODEL MDL_BALL
VALUE 0
}
}
tmo_plain_part
{
ID 34
BKS 1
3DO to_plain
{
MODEL MDL_TAGS
VALUE 3
}
}
}
cat_mechanics
{
BKS 2
VALN 3
tmo_trap_door
{
ID 11
BKS 1
3DO to_trap_door_frame
{
MODEL MDL_TAGS
VALUE 0
}
tmo_trap_door_board
{
POSREL -0.4, 0, 0
3DO to_trap_door_board
{
MODEL MDL_PLANK
SCAL 0.5, 1, 1
VALUE 0
}
}
tmo_trap_door_lever
{
POSREL 0.2, -0.2, 0
3DO to_trap_door_lever
{
MODEL MDL_LEVER
VALUE 1
}
}
}
tmo_mounted_bar
{
ID 66
BKS 1
3DO to_mount
{
MODEL MDL_TAGS
VALUE 0
}
tmo_mounted_bar_bar
{
POSREL 0, 0, 0
3DO to_mounted_bar
{
MODEL MDL_PLANK
VALUE 1
}
}
}
tmo_rope_scissors
{
ID 65
BKS 1
3DO to_scissors
{
MODEL MDL_POST
VALUE 3
}
tmo_rope_scissors_blade
{
POSREL 0, 0, 0
3DO to_blade_0
{
MODEL MDL_BLADE
VALUE 1
}
}
tmo_rope_scissors_blade
{
POSREL 0, 0, 0
3DO to_blade_1
{
MODEL MDL_BLADE
VALUE 1
}
}
}
tmo_wheel_hinge
{
ID 87
BKS 1
VALF 0.17
3DO to_wheel
{
MODEL MDL_TAGS
VALUE 1
}
}
}
cat_heat
{
BKS 2
VALN 6
tmo_candle
{
BKS 1
VALF 1
3DO to_candle
{
MODEL MDL_TAGS
SHADER plain
VALUE 0
}
3DO to_candle_glow
{
MODEL MDL_POST
SHADER plain
VALUE 2
}
}
tmo_heat_dynamite
{
ID 48
BKS 1
3DO to_dynamite
{
MODEL MDL_TAGS
VALUE 1
}
}
tmo_heat_blowtorch
{
ID 52
BKS 1
VALF 1
3DO to_blowtorch
{
MODEL MDL_TAGS
VALUE 0
}
}
tmo_heat_oil_lamp
{
ID 47
BKS 1
VALF 1
3DO to_oil_lamp
{
MODEL MDL_TAGS
VALUE 1
}
}
tmo_heat_rocket
{
ID 51
BKS 1
3DO to_launcher
{
MODEL MDL_POST
VALUE 0
}
tmo_heat_rocket_rocket
{
POSREL 0, 0.3, 0
3DO to_rocket
{
MODEL MDL_TAGS
VALUE 1
}
}
}
tmo_fuze
{
BKS 1
}
tmo_fuze_dummy
{
BKS 1
3DO to_fuze_dummy
{
MODEL MDL_POST
VALUE 3
}
}
}
cat_wind
{
BKS 2
VALN 7
tmo_windmill
{
ID 58
BKS 1
3DO to_windmill
{
MODEL MDL_TAGS
VALUE 0
}
}
tmo_wind_bellows
{
ID 59
BKS 1
3DO to_bellows
{
MODEL MDL_TAGS
VALUE 0
}
}
tmo_wind_fan
{
ID 61
BKS 1
3DO to_fan
{
MODEL MDL_TAGS
VALUE 0
}
}
tmo_wind_flag
{
ID 60
BKS 1
3DO to_flag_pole
{
MODEL MDL_TAGS
VALUE 0
}
}
tmo_zeppelin
{
ID 62
BKS 1
3DO to_zeppelin
{
MODEL MDL_TAGS
VALUE 1
}
tmo_zeppelin_propeller
{
POSREL -0.4, 0, 0
3DO to_propeller
{
MODEL MDL_POST
VALUE 2
}
}
}
}
cat_light
{
BKS 2
VALN 8
tmo_light_pocketlamp
{
ID 74
BKS 1
VALF 1
3DO to_lamp
{
MODEL MDL_TAGS
SHADER plain
VALUE 0
}
3DO to_lamp_beam
{
MODEL BILLBOARD 0.6 0.3
SHADER lamp_light
}
tmo_light_pocketlamp_glass
{
3DO to_lamp_glass
{
MODEL MDL_POST
SHADER plain
VALUE 2
}
}
}
tmo_light_lens
{
ID 73
BKS 1
3DO to_lens
{
MODEL MDL_TAGS
VALUE 0
}
3DO to_lens_glass
{
MODEL MDL_POST
VALUE 2
}
3DO to_lens_beam_in
{
MODEL BILLBOARD 0.6 0.16
SHADER lamp_light
}
3DO to_lens_beam_out
{
MODEL BILLBOARD 0.6 0.16
SHADER lamp_light
}
}
tmo_magnet
{
ID 7
BKS 1
3DO to_magnet
{
MODEL MDL_TAGS
VALUE 0
}
}
}
cat_power
{
BKS 2
VALN 5
tmo_power_gravity
{
ID 44
BKS 1
VALF 1
3DO to_gravity
{
MODEL MDL_TAGS
VALUE 0
}
3DO to_gravity_picture
{
MODEL MDL_POST
SHADER power_gravity_earth
VALUE 2
}
}
tmo_flask
{
ID 53
BKS 1
3DO to_flask
{
MODEL MDL_TAGS
VALUE 0
}
}
tmo_robot
{
ID 12
BKS 1
VALF 1
3DO to_robot_lamp
{
MODEL MDL_POST
SHADER robot_red
VALUE 2
}
3DO to_robot
{
MODEL MDL_BODY
VALUE 1
}
tmo_robot_wheel
{
POSREL -0.14, -0.16, 0
3DO to_robot_wheel
{
MODEL MDL_WHEEL
VALUE 1
}
}
tmo_robot_wheel
{
POSREL 0, -0.16, 0
}
tmo_robot_wheel
{
POSREL 0.14, -0.16, 0
}
}
tmo_pipe_ventil
{
ID 23
BKS 1
3DO to_pipe
{
MODEL MDL_TAGS
VALUE 0
}
tmo_pipe_ventil_handle
{
POSREL 0, 0, 0
3DO to_handle
{
MODEL MDL_LEVER
VALUE 1
}
}
}
}
cat_goals
{
BKS 2
VALN 10
tmo_zone
{
ID 8
BKS 1
3DO to_zone
{
MODEL MDL_ZONE
VALUE 3
}
}
tmo_marker
{
ID 9
BKS 1
3DO to_marker
{
MODEL MDL_POST
VALUE 3
}
}
}
cat_connectors
{
BKS 2
VALN 9
tmo_rope_dummy
{
BKS 1
3DO to_rope_dummy
{
MODEL MDL_POST
VALUE 3
}
}
tmo_belt_dummy
{
BKS 1
3DO to_belt_dummy
{
MODEL MDL_POST
VALUE 3
}
}
tmo_power_plug_dummy
{
BKS 1
3DO to_plug_dummy
{
MODEL MDL_POST
VALUE 3
}
}
tmo_hook
{
ID 64
BKS 1
3DO to_hook
{
MODEL MDL_TAGS
VALUE 1
}
}
}
tmo_background_concrete
{
3DO to_concrete
{
MODEL MDL_PLANK
}
}
tmo_background_metal3
{
3DO to_metal3
{
MODEL MDL_PLANK
}
}
tmo_background_paper
{
3DO to_paper
{
MODEL MDL_PLANK
}
}
}
mo_game
{
mo_background
{
POSREL 0, 0, 0.55
tmo_background_metal3
{
}
}
level
{
level_elements
{
}
level_bar
{
POSREL 4, 2.2, 0
}
}
}
selection
{
}
)");
}

// The tags of the many-tagged model: one of every kind and name the rules
// look for.
inline std::vector<STag> AllTags()
{
    const CVector3 vX(1, 0, 0), vY(0, 1, 0), vZ(0, 0, 1);
    return {{"Cut", CVector3(0.1f, 0, 0), vX},
            {"Cut01", CVector3(0, 0, 0), vX},
            {"Cut02", CVector3(0.3f, 0, 0), vX},
            {"Direction", CVector3(-0.2f, 0, 0), vX * -1},
            {"Flag", CVector3(0, 0.3f, 0), vY},
            {"Gas", CVector3(0, 0.1f, 0), vY},
            {"Heat01", CVector3(0, 0.2f, 0), vY},
            {"Light01", CVector3(0.1f, 0, 0), vX},
            {"Magnetic01", CVector3(0.1f, 0, 0), vX},
            {"Magnetic02", CVector3(-0.1f, 0, 0), vX * -1},
            {"Mechanic", CVector3(-0.3f, 0, 0), vZ},
            {"Mechanic01", CVector3(0, 0, 0), vZ},
            {"Mechanic02", CVector3(0.2f, -0.1f, 0), vZ},
            {"MountBar", CVector3(0, 0, 0), vZ},
            {"Pipe01", CVector3(0.2f, 0, 0), vX},
            {"Pipe02", CVector3(-0.2f, 0, 0), vX * -1},
            {"Power01", CVector3(0, -0.1f, 0), vY * -1},
            {"Rope01", CVector3(0, 0.1f, 0), vY},
            {"Wheel01", CVector3(0, 0, -0.1f), vZ * -1},
            {"Wind01", CVector3(0.15f, 0, 0), vX},
            {"Wind02", CVector3(-0.15f, 0, 0), vX * -1}};
}

// --- The world ----------------------------------------------------------------------------------

class CElementWorld {
public:
    static constexpr float kTickStep = elementtest::kTickStep;

    // The hand-made templates, their models written into the folder (which must exist).
    explicit CElementWorld(const std::string& folder)
    {
        WriteModels(folder);
        m_logPath = folder + "/elements.log";
        OpenDevices(folder + "/gfx.vsc");
        const std::string shaders = Crlf("plain {\npass {\n}\n}\nflag {\npass {\n}\n}\nlamp_light {\npass {\n}\n}\n"
                                         "robot_green {\npass {\n}\n}\nrobot_red {\npass {\n}\n}\n"
                                         "power_gravity_earth {\npass {\n}\n}\npower_gravity_moon {\npass {\n}\n}\n"
                                         "power_gravity_non {\npass {\n}\n}\nrope {\npass {\n}\n}\n");
        m_shaders.LoadFromText(shaders.c_str(), static_cast<int>(shaders.size()), nullptr);
        MakeManager();
        const std::string script = ElementScript();
        m_pDom->GetScripter()->AddMOsFromText(nullptr, script.c_str(), static_cast<int>(script.size()),
                                              M3DOMScripter::kModeAdd);
        MakeLevel();
    }

    // The shipped element library with the game's board, read as the game
    // reads it from the working folder (scripts, models and textures of the
    // run folder: elementlibrary::CRunFolder makes one). Loaded() tells
    // whether it was all there.
    struct SShipped {};
    explicit CElementWorld(SShipped)
    {
        m_logPath = "elements.log";
        OpenDevices("scripts/gfx/gfx.vsc");
        m_bLoaded = m_bLoaded && m_shaders.Load("scripts/shaders/shaders.shd", &m_gfx) > 0;
        MakeManager();
        m_bLoaded = m_bLoaded && m_pDom->GetScripter()->LoadMOs(nullptr, "scripts/elements/elements.fsc", kScriptKey,
                                                                static_cast<int>(sizeof(kScriptKey) - 1)) > 0;
        MakeLevel();
    }

    ~CElementWorld()
    {
        // The connections let go of their tags while the tags still exist.
        m_connections.RemoveAll();
        m_pLevel.reset();
        m_effectList.RemoveAll();
        m_pEffects.reset();
        m_pDom.reset();
        m_log.Close();
    }

    CTIMLevel* Level() const { return m_pLevel.get(); }
    CHost& Host() { return m_host; }
    CSimHost& Sim() { return m_sim; }
    M3DOM* Dom() const { return m_pDom.get(); }
    M3DOMScene* Scene() const { return m_pDom->GetScene(); }
    M3DOMNode* Elements() const { return m_pLevel->GetElements(); }
    M3DOMNode* Bar() const { return m_pLevel->GetBar(); }
    CPhysWorld& Physics() { return m_physics; }
    CConnectionList& Connections() { return m_connections; }
    CEffectList& EffectList() { return m_effectList; }
    COwnedPtrList<CParticleSystemEntry>& Particles() { return m_pDom->GetParticles(); }

    // A clone of a template placed at an absolute position (under the placed
    // elements by default), set up as the game sets up what the player drops.
    M3DOMNode* Place(const char* pszTemplate, float fX, float fY, M3DOMNode* pParent = nullptr)
    {
        return leveltest::PlaceClone(m_pDom.get(), pParent ? pParent : Elements(), pszTemplate, fX, fY);
    }

    // A connection as the player makes one: tags linked, both pointing at it.
    CConnection* Connect(C3DObjectTag* pA, C3DObjectTag* pB, int bPlayerMade)
    {
        return ConnectTags(m_connections, m_pLevel.get(), pA, pB, bPlayerMade);
    }

    // Starts a run (1 when it started).
    int Start() { return !m_pLevel->IsRunning() && m_pLevel->ToggleSimulation(); }
    int Stop() { return m_pLevel->IsRunning() && m_pLevel->ToggleSimulation(); }

    // One tick of a run: two physics steps, the pose sync, the scene moved.
    void Tick() { StepRun(m_physics, m_pLevel.get(), m_connections, &m_dClock, Scene()); }
    void Ticks(int n)
    {
        for (int i = 0; i < n; ++i) Tick();
    }

    // The element of the placed elements with that name (the n-th of them).
    M3DOMNode* Placed(const char* pszName, int n = 0) const { return leveltest::FindPlaced(Elements(), pszName, n); }

    // The first node of that name below an element.
    M3DOMNode* Part(M3DOMNode* pElement, const char* pszName) const
    {
        return pElement ? pElement->FindByName(pszName) : nullptr;
    }

    // The emitter of a tag's effect (slot A), or null.
    CParticleEmitter* SlotEmitter(const C3DObjectTag* pTag) const
    {
        auto* pEntry = pTag ? static_cast<CParticleSystemEntry*>(pTag->pSlotA) : nullptr;
        CParticleSystem* pSystem = pEntry ? pEntry->GetSystem() : nullptr;
        return pSystem ? pSystem->GetEmitter() : nullptr;
    }

    std::string LogText() const { return testsupport::ReadFileBytes(m_logPath); }

    double m_dTimeStep = kTickStep;
    double m_dClock = 0.0;

    int Loaded() const { return m_bLoaded; }

private:
    void OpenDevices(const std::string& gfxScript)
    {
        m_device.Create(nullptr, 640, 480, 32, 0, 0, 0, 256, 64, 64, nullptr, 0);
        m_gfx.Init(&m_device);
        m_bLoaded = m_gfx.Load(gfxScript.c_str()) > 0;
        m_shaders.SetDevice(&m_device);
        m_log.Open(m_logPath.c_str());
    }

    void MakeManager()
    {
        m_pDom = std::make_unique<M3DOM>(&m_log, &m_device, &m_gfx, &m_shaders);
        leveltest::RegisterTagKinds(m_pDom.get());
        m_pDom->SetSharedValues(&m_dTimeStep, &m_dClock);
    }

    // Everything around the level: effects, physics, hosts, the level on the
    // scene's "level" node.
    void MakeLevel()
    {
        m_pEffects = std::make_unique<CGameEffects>(&m_pDom->GetParticles(), &m_dClock, &m_log);
        m_physics.SetLog(&m_log);
        m_physics.SetContactCallback(KeepEveryContact);
        m_host.m_pEffectList = &m_effectList;
        m_pLevel = leveltest::MakeLevel(&m_host, m_pDom.get(), &m_connections);
        m_sim.Attach(&m_physics, m_pEffects.get(), &m_effectList, &m_connections, m_pLevel.get(), &m_dClock);
        Scene()->Refresh();
    }

    static void WriteModels(const std::string& folder)
    {
        const CVector3 vZ(0, 0, 1);
        struct SModel {
            const char* pszName;
            CVector3 vHalf;
            int bSphere;
            std::vector<STag> aTags;
        };
        const std::vector<SModel> aModels = {
            {"MDL_TAGS", CVector3(0.1f, 0.1f, 0.1f), 1, AllTags()},
            {"MDL_BALL", CVector3(0.1f, 0.1f, 0.1f), 1, {}},
            {"MDL_WHEEL", CVector3(0.06f, 0.06f, 0.06f), 1, {}},
            {"MDL_PLANK", CVector3(0.5f, 0.025f, 0.1f), 0, {}},
            {"MDL_DOMINO", CVector3(0.035f, 0.18f, 0.1f), 0, {}},
            {"MDL_POST", CVector3(0.05f, 0.05f, 0.05f), 0, {}},
            {"MDL_BODY", CVector3(0.2f, 0.08f, 0.1f), 0, {}},
            {"MDL_ZONE", CVector3(0.3f, 0.3f, 0.05f), 0, {}},
            {"MDL_LEVER", CVector3(0.02f, 0.15f, 0.05f), 0, {{"Mechanic01", CVector3(0, 0.15f, 0), vZ}}},
            {"MDL_BLADE",
             CVector3(0.2f, 0.02f, 0.05f),
             0,
             {{"Cut01", CVector3(-0.1f, 0, 0), CVector3(1, 0, 0)},
              {"Cut02", CVector3(0.2f, 0, 0), CVector3(1, 0, 0)},
              {"Mechanic01", CVector3(-0.2f, 0, 0), vZ}}},
        };
        std::string script = "# MORV Software Value Script\r\n";
        std::string error;
        for (const SModel& model : aModels) {
            const std::string file = folder + "/" + model.pszName + ".ucm";
            WriteModelFile(file.c_str(), MakeBoxModel(model.vHalf, model.bSphere, model.aTags), &error);
            script += leveltest::ModelSection(model.pszName, file);
        }
        testsupport::WriteFileBytes(folder + "/gfx.vsc", script);
    }

    CRenderDeviceRecording m_device;
    CGfxHandler m_gfx;
    CShaderHandler m_shaders;
    CLogFile m_log;
    std::string m_logPath;
    CPhysWorld m_physics;
    CConnectionList m_connections{nullptr, nullptr, &m_shaders};
    CEffectList m_effectList;
    CHost m_host;
    CSimHost m_sim;
    std::unique_ptr<M3DOM> m_pDom;
    std::unique_ptr<CGameEffects> m_pEffects;
    std::unique_ptr<CTIMLevel> m_pLevel;
    int m_bLoaded = 1;
};

} // namespace elementtest

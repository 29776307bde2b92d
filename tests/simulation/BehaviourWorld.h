#pragma once
// A headless world of the shipped element library for the behaviour tests:
// the run folder's scripts, models, textures and sounds, the element scene
// read as the game reads it, the level over its "level" nodes with a fake
// game host (switching flips the state) and a simulation host on a real
// physics world with the game's particle effects, cloth list and connection
// list, the contact rules installed, and the game's sound effects on a
// recording sound device that hands out channels and remembers rates.
//
// Tick() runs one game tick as the game does while a run is on: the element
// behaviour, two physics steps of 0.005 s (contacts go to the rules), the
// pose sync, the connections, the clock, the scene.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/TestPaths.h"
#include "graphics/CRenderDeviceRecording.h"
#include "platform/CSoundDeviceNull.h"
#include "platform/CSoundHandler.h"
#include "scene/ElementLibraryFixture.h"
#include "simulation/CContactRules.h"
#include "simulation/ElementTestWorld.h"

namespace behaviourtest {

// A silent device that plays on numbered channels and remembers what it was told.
class CRecordingSoundDevice : public CSoundDeviceNull {
public:
    int Play(int nChannel, CSound* pSound, int, int) override
    {
        if (nChannel < 0) nChannel = m_nNext++ % 16;
        m_channels[nChannel] = pSound;
        ++m_nPlays;
        return nChannel;
    }
    int Stop(int nChannel, int) override
    {
        m_channels.erase(nChannel);
        ++m_nStops;
        return 1;
    }
    int StopSound(CSound* pSound, int) override
    {
        for (auto it = m_channels.begin(); it != m_channels.end();)
            it = it->second == pSound ? m_channels.erase(it) : std::next(it);
        return 1;
    }
    int SetFrequency(int nChannel, int nFrequency) override
    {
        m_frequencies[nChannel] = nFrequency;
        return 1;
    }
    int IsPlaying(int nChannel) override { return m_channels.count(nChannel) ? 1 : 0; }
    CSound* GetChannelSound(int nChannel) override
    {
        auto it = m_channels.find(nChannel);
        return it == m_channels.end() ? nullptr : it->second;
    }

    std::map<int, CSound*> m_channels;
    std::map<int, int> m_frequencies;
    int m_nNext = 0;
    int m_nPlays = 0;
    int m_nStops = 0;
};

class CHost : public elementtest::CHost {
public:
    CSoundHandler* GetSoundEffects() override { return m_pHandler; }
    CGameEffects* GetGameEffects() override { return m_pEffects; }
    CSoundHandler* m_pHandler = nullptr;
    CGameEffects* m_pEffects = nullptr;
};

class CBehaviourWorld {
public:
    static constexpr float kTickStep = elementtest::kTickStep;

    explicit CBehaviourWorld(const std::string& name) : m_folder(name), m_scene(&m_device)
    {
        m_scene.Manager()->SetSharedValues(&m_dTimeStep, &m_dClock);
        m_log.Open("behaviour.log");
        // Without the element library (no run folder) there is no world to build: the test skips.
        if (!m_scene.Loaded()) return;
        m_pEffects = std::make_unique<CGameEffects>(&Dom()->GetParticles(), &m_dClock, &m_log);
        m_physics.SetLog(&m_log);
        std::error_code error;
        std::filesystem::create_directory_symlink(std::filesystem::path(testsupport::RunDir()) / "data" / "sounds",
                                                  m_folder.File("data/sounds"), error);
        m_sounds.Init(&m_soundDevice);
        m_sounds.Load("scripts/sound/soundfx.vsc");
        m_host.m_pEffectList = &m_effectList;
        m_host.m_pHandler = &m_sounds;
        m_host.m_pEffects = m_pEffects.get();
        m_pLevel = leveltest::MakeLevel(&m_host, Dom(), &m_connections);
        m_sim.Attach(&m_physics, m_pEffects.get(), &m_effectList, &m_connections, m_pLevel.get(), &m_dClock);
        m_pRules = std::make_unique<CContactRules>(m_pLevel.get());
        m_pRules->Install(&m_physics);
        Scene()->Refresh();
    }
    ~CBehaviourWorld()
    {
        m_pRules.reset();
        m_connections.RemoveAll();
        m_pLevel.reset();
        m_effectList.RemoveAll();
        m_pEffects.reset();
        m_sounds.Clear();
        m_log.Close();
    }

    int Loaded() const { return m_scene.Loaded(); }
    CTIMLevel* Level() const { return m_pLevel.get(); }
    CHost& Host() { return m_host; }
    elementtest::CSimHost& Sim() { return m_sim; }
    M3DOM* Dom() const { return m_scene.Manager(); }
    M3DOMScene* Scene() const { return Dom()->GetScene(); }
    M3DOMNode* Elements() const { return m_pLevel->GetElements(); }
    CPhysWorld& Physics() { return m_physics; }
    CConnectionList& Connections() { return m_connections; }
    CRecordingSoundDevice& SoundDevice() { return m_soundDevice; }
    CSoundHandler& Sounds() { return m_sounds; }

    // A library element placed at a position and set up as the game sets up a drop.
    M3DOMNode* Place(const char* pszTemplate, float fX, float fY)
    {
        M3DOMNode* pElement = leveltest::PlaceClone(Dom(), Elements(), pszTemplate, fX, fY);
        if (pElement) m_pLevel->SetupElements(Elements());
        return pElement;
    }
    // A cable, rope or belt between two tags, as the player makes one.
    CConnection* Connect(C3DObjectTag* pA, C3DObjectTag* pB)
    {
        return elementtest::ConnectTags(m_connections, m_pLevel.get(), pA, pB, 1);
    }
    // Starts a run; the run clock starts at 0 as the game's does.
    int Start()
    {
        if (m_pLevel->IsRunning()) return 0;
        m_dClock = 0.0;
        return m_pLevel->ToggleSimulation();
    }

    void Tick()
    {
        m_pLevel->StepElements();
        elementtest::StepRun(m_physics, m_pLevel.get(), m_connections, &m_dClock, Scene());
    }
    void Ticks(int n)
    {
        for (int i = 0; i < n; ++i) Tick();
    }
    // The placed element of that name (the n-th of them); placed elements are
    // rebuilt when a run starts, so tests find them again after Start.
    M3DOMNode* Placed(const char* pszName, int n = 0) const { return leveltest::FindPlaced(Elements(), pszName, n); }
    std::string LogText() const { return testsupport::ReadFileBytes(m_folder.File("behaviour.log")); }

    double m_dTimeStep = kTickStep;
    double m_dClock = 0.0;

private:
    elementlibrary::CRunFolder m_folder;
    CRenderDeviceRecording m_device;
    elementlibrary::CElementScene m_scene;
    CLogFile m_log;
    std::unique_ptr<CGameEffects> m_pEffects;
    CPhysWorld m_physics;
    CRecordingSoundDevice m_soundDevice;
    CSoundHandler m_sounds;
    CConnectionList m_connections{nullptr, nullptr, nullptr};
    CEffectList m_effectList;
    CHost m_host;
    elementtest::CSimHost m_sim;
    std::unique_ptr<CTIMLevel> m_pLevel;
    std::unique_ptr<CContactRules> m_pRules;
};

} // namespace behaviourtest

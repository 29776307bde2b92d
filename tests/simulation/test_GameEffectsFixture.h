#pragma once
// The world of the game-effect tests: the scene test world (recording device,
// models with tags, model manager) with the game's effects on its shared
// particle list, and an element node carrying a box whose tags ("A", "b",
// "FirePipe") the effects are made at.
#include <gtest/gtest.h>

#include <memory>

#include "graphics/CParticleSystem.h"
#include "scene/C3DObject.h"
#include "scene/CParticleSystemEntry.h"
#include "scene/M3DOMNode.h"
#include "scene/M3DOMScene.h"
#include "scene/test_SceneFixtures.h"
#include "simulation/CGameEffects.h"

namespace effectstest {

class CEffectsWorld {
public:
    explicit CEffectsWorld(const char* pszName) : m_world(pszName)
    {
        m_pEffects = std::make_unique<CGameEffects>(&Particles(), &m_dGameClock, nullptr);
        m_pElement = AddElement("element", CVector3(1.0f, 2.0f, 0.0f));
    }

    ~CEffectsWorld()
    {
        // The model manager goes first: its scene deletes the nodes and the
        // particle list its entries, while the affectors still exist.
        m_world.Dom()->GetScene()->Clear();
        m_world.Dom()->GetParticles().DeleteAll();
    }

    // A new element node under the root at a position, carrying a box.
    M3DOMNode* AddElement(const char* pszName, const CVector3& vPosition)
    {
        M3DOMScene* pScene = m_world.Scene();
        M3DOMNode* pNode = pScene->CreateNode(pszName);
        pScene->GetRoot()->AddChild(pNode);
        pNode->m_vPos = vPosition;
        EXPECT_NE(nullptr, pNode->AddObject("MDL_BOX", "box", CVector3()));
        pScene->Refresh(pNode);
        return pNode;
    }

    // Tag i of the element's box (sorted by name: 0 "A", 1 "b", 2 "FirePipe").
    C3DObjectTag* Tag(int i, M3DOMNode* pNode = nullptr) const
    {
        return (pNode ? pNode : m_pElement)->GetObjectAt(0)->GetTag(i);
    }

    COwnedPtrList<CParticleSystemEntry>& Particles() { return m_world.Dom()->GetParticles(); }
    CGameEffects& Effects() { return *m_pEffects; }
    M3DOMNode* Element() const { return m_pElement; }
    scenetest::CSceneWorld& World() { return m_world; }

    double m_dGameClock = 0.0;

private:
    scenetest::CSceneWorld m_world;
    std::unique_ptr<CGameEffects> m_pEffects;
    M3DOMNode* m_pElement = nullptr;
};

inline CParticleEmitter* EmitterOf(const CParticleSystemEntry* pEntry)
{
    return pEntry && pEntry->GetSystem() ? pEntry->GetSystem()->GetEmitter() : nullptr;
}

} // namespace effectstest

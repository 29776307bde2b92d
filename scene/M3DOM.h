#pragma once
// The model manager: the tag kinds, the particle list shared by both scenes,
// the live scene (level, bar, menu, background), the template scene (the
// TEMPLATES blocks of element scripts) and the scene scripter. Created once
// by the application.
//
// It owns the tag kinds once: both scenes' object lists refer to the same
// list. Deletion runs scripter, scenes, particle list, tag kinds, so no tag
// ever points at a freed kind and no node at a freed particle entry.
#include "core/COwnedPtrList.h"
#include "scene/CParticleSystemEntry.h"
#include "scene/CTagKind.h"
#include "scene/M3DOMScene.h"
#include <memory>

class CLogFile;
class CRenderDevice;
class CGfxHandler;
class CShaderHandler;
class M3DOMScripter;

class M3DOM {
public:
    static constexpr int kTagKindBlockSize = 20;

    // None of the pointers is owned. The log receives the scripter's lines.
    M3DOM(CLogFile* pLog, CRenderDevice* pDevice, CGfxHandler* pGfx, CShaderHandler* pShaders);
    virtual ~M3DOM();
    M3DOM(const M3DOM&) = delete;
    M3DOM& operator=(const M3DOM&) = delete;

    // Registers a kind (name held to 16 characters); answers it.
    CTagKind* AddTagKind(const char* pszName, int nCode, int bWaiveFacing);
    const COwnedPtrList<CTagKind>& GetTagKinds() const { return m_tagKinds; }
    COwnedPtrList<CParticleSystemEntry>& GetParticles() { return m_particles; }
    M3DOMScene* GetScene() const { return m_pScene.get(); }
    M3DOMScene* GetTemplateScene() const { return m_pTemplates.get(); }
    M3DOMScripter* GetScripter() const { return m_pScripter.get(); }
    CLogFile* GetLog() const { return m_pLog; }
    // The game's shared numbers (tick length, run clock) for both scenes.
    void SetSharedValues(double* pTimeStep, double* pSecondValue);
    // A copy of a node with its subtree and objects in a scene, without parent.
    M3DOMNode* CloneTree(const M3DOMNode* pNode, M3DOMScene* pScene) const;

private:
    CLogFile* m_pLog = nullptr;
    COwnedPtrList<CTagKind> m_tagKinds;
    COwnedPtrList<CParticleSystemEntry> m_particles;
    std::unique_ptr<M3DOMScene> m_pTemplates;
    std::unique_ptr<M3DOMScene> m_pScene;
    std::unique_ptr<M3DOMScripter> m_pScripter;
};

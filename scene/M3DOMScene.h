#pragma once
// One scene tree: its root node "#root", the object list that owns every
// placed 3D object of the scene, a reference to the particle list shared by
// the scenes, and the log that the scripter writes to. The root carries the
// pointers to the game's shared numbers (tick length and run clock); every
// node created in the scene copies them.
#include "core/COwnedPtrList.h"
#include "scene/C3DObjectList.h"
#include "scene/M3DOMNode.h"
#include <memory>
#include <unordered_set>

class CLogFile;
class CRenderDevice;
class CGfxHandler;
class CShaderHandler;
class CTagKind;
class CParticleSystemEntry;

class M3DOMScene {
public:
    static constexpr const char* kRootName = "#root";

    // Nothing given is owned.
    M3DOMScene(CLogFile* pLog, CRenderDevice* pDevice, CGfxHandler* pGfx, CShaderHandler* pShaders,
               const COwnedPtrList<CTagKind>* pTagKinds, COwnedPtrList<CParticleSystemEntry>* pParticles);
    virtual ~M3DOMScene();
    M3DOMScene(const M3DOMScene&) = delete;
    M3DOMScene& operator=(const M3DOMScene&) = delete;

    M3DOMNode* GetRoot() const { return m_pRoot.get(); }
    C3DObjectList* GetObjectList() { return &m_objects; }
    COwnedPtrList<CParticleSystemEntry>* GetParticles() const { return m_pParticles; }
    CLogFile* GetLog() const { return m_pLog; }
    CRenderDevice* GetDevice() const { return m_objects.GetDevice(); }
    // The game's shared numbers, given to the root and to every node made later.
    void SetSharedValues(double* pTimeStep, double* pSecondValue);

    // Deletes every node below the root.
    void Clear();
    // A new empty node of this scene, not linked anywhere.
    M3DOMNode* CreateNode(const char* pszName);
    M3DOMNode* FindByName(const char* pszName) const;
    // Transforms of the whole tree with the current time step, then every
    // object's world matrix and tags.
    void Update();
    // The same for one node under its current parent (or the whole tree for
    // none), with the time step 0: nothing moves, everything is placed.
    void Refresh(M3DOMNode* pNode = nullptr);
    // Every object of every layer, then the stencil shadows.
    void Draw(float fTime);
    // Appends every child of pFrom to pTo.
    void MoveChildren(M3DOMNode* pFrom, M3DOMNode* pTo);
    // Unlinks the node from its parent (not deleting it) and appends it to pNewParent.
    void Reparent(M3DOMNode* pNode, M3DOMNode* pNewParent);

    // Overlap tests (see C3DObjectList::Overlap for one pair).
    int NodesOverlap(const M3DOMNode* pA, const M3DOMNode* pB, float fExcludedValue) const;
    int ChildrenOverlapObject(const M3DOMNode* pNode, const C3DObject* pObject, float fExcludedValue) const;
    int SubtreesOverlap(const M3DOMNode* pA, const M3DOMNode* pB, float fExcludedValue) const;

    // Every node of the scene, linked into the tree or not, registers here
    // (nodes do this themselves), so that a deletion can find every pointer
    // at it. Nodes that outlive the scene are told that it is gone.
    void RegisterNode(M3DOMNode* pNode) { m_nodes.insert(pNode); }
    void UnregisterNode(M3DOMNode* pNode) { m_nodes.erase(pNode); }
    // Clears every pointer of the scene at one of the nodes: the linked nodes
    // of all nodes and the attached nodes of all tags.
    void ClearPointersTo(const std::unordered_set<const M3DOMNode*>& nodes);

private:
    CLogFile* m_pLog = nullptr;
    COwnedPtrList<CParticleSystemEntry>* m_pParticles = nullptr;
    C3DObjectList m_objects;
    std::unordered_set<M3DOMNode*> m_nodes; // before the root, which registers
    std::unique_ptr<M3DOMNode> m_pRoot;
};

/*
 * Builds the root node, tears the tree down, and clears pointers that point into deleted subtrees.
 * Update and Refresh run the node transform pass first and then the object list's update, so
 * objects are placed from nodes that have just been positioned. Top-level nodes are the root's
 * children with a null parent, so Refresh and Reparent also look in the root's child list. The
 * overlap helpers test only the objects held by nodes, pair by pair, through
 * C3DObjectList::Overlap.
 */
#include "scene/M3DOMScene.h"

#include "scene/C3DObject.h"

M3DOMScene::M3DOMScene(CLogFile* pLog, CRenderDevice* pDevice, CGfxHandler* pGfx, CShaderHandler* pShaders,
                       const COwnedPtrList<CTagKind>* pTagKinds,
                       COwnedPtrList<CParticleSystemEntry>* pParticles)
    : m_pLog(pLog), m_pParticles(pParticles), m_objects(pDevice, pGfx, pShaders, pTagKinds)
{
    // The root is made last in the constructor body, after m_nodes exists (member order), because
    // a new node registers itself with its scene.
    m_pRoot = std::make_unique<M3DOMNode>(this, kRootName);
}

M3DOMScene::~M3DOMScene()
{
    // The nodes give their objects back to the list before it goes.
    m_pRoot.reset();
    // Nodes that were never linked into the tree stay with whoever made them.
    for (M3DOMNode* pNode : m_nodes) pNode->ForgetScene();
    m_nodes.clear();
    m_objects.DeleteAll();
}

void M3DOMScene::ClearPointersTo(const std::unordered_set<const M3DOMNode*>& nodes)
{
    // An empty set returns at once and skips the walk over every node and every tag.
    if (nodes.empty()) return;
    for (M3DOMNode* pNode : m_nodes) {
        // A node in the set that links to itself is cleared too, since the test looks only at the
        // pointer held.
        if (nodes.count(pNode->m_pLinkedNode)) pNode->m_pLinkedNode = nullptr;
    }
    for (C3DObject* pObject : m_objects) {
        for (int i = 0; i < pObject->GetTagCount(); ++i) {
            C3DObjectTag* pTag = pObject->GetTag(i);
            if (nodes.count(pTag->pAttached)) pTag->pAttached = nullptr;
        }
    }
}

void M3DOMScene::SetSharedValues(double* pTimeStep, double* pSecondValue)
{
    m_pRoot->m_pTimeStep = pTimeStep;
    m_pRoot->m_pSecondValue = pSecondValue;
}

void M3DOMScene::Clear() { m_pRoot->DeleteChildren(); }

M3DOMNode* M3DOMScene::CreateNode(const char* pszName) { return new M3DOMNode(this, pszName); }

M3DOMNode* M3DOMScene::FindByName(const char* pszName) const { return m_pRoot->FindByName(pszName, 0); }

void M3DOMScene::Update()
{
    // The root is given no parent and places the whole tree downward; the objects' world matrices
    // and tags are updated after the nodes have moved.
    m_pRoot->UpdateTransform(nullptr);
    m_objects.UpdateAll();
}

void M3DOMScene::Refresh(M3DOMNode* pNode)
{
    // Every node of the scene reads the time step through the same pointer
    // (the root's), so setting it to 0 for the duration stops all motion.
    double* pTimeStep = m_pRoot->m_pTimeStep;
    const double dSaved = pTimeStep ? *pTimeStep : 0.0;
    if (pTimeStep) *pTimeStep = 0.0;
    if (pNode) {
        // Top-level nodes have no parent of their own; the root places them.
        M3DOMNode* pParent = pNode->GetParent();
        // A top-level node has a null parent but sits in the root's list, so it is placed as if
        // the root were its parent.
        if (!pParent && m_pRoot->HasChild(pNode)) pParent = m_pRoot.get();
        pNode->UpdateTransform(pParent);
    } else {
        m_pRoot->UpdateTransform(nullptr);
    }
    m_objects.UpdateAll();
    // The saved value is written back even when it was 0, so the game's time step is left as it
    // was before the call.
    if (pTimeStep) *pTimeStep = dSaved;
}

void M3DOMScene::Draw(float fTime)
{
    m_objects.Draw(fTime, 0);
    m_objects.DrawShadows();
}

void M3DOMScene::MoveChildren(M3DOMNode* pFrom, M3DOMNode* pTo)
{
    if (!pFrom || !pTo || pFrom == pTo) return;
    // Child 0 is taken each time because removing it shifts the rest forward, so the children keep
    // their order when appended to pTo.
    while (pFrom->GetChildCount() > 0) {
        M3DOMNode* pChild = pFrom->GetChild(0);
        pFrom->RemoveChild(pChild, 0);
        pTo->AddChild(pChild);
    }
}

void M3DOMScene::Reparent(M3DOMNode* pNode, M3DOMNode* pNewParent)
{
    if (!pNode || !pNewParent || pNode == pNewParent) return;
    // A node cannot go below itself.
    for (M3DOMNode* p = pNewParent; p; p = p->GetParent()) {
        // Walks up from the new parent; for example, moving A under its grandchild G reaches A on
        // the way up and does nothing.
        if (p == pNode) return;
    }
    if (pNode->GetParent()) {
        pNode->GetParent()->RemoveChild(pNode, 0);
    } else if (m_pRoot->HasChild(pNode)) {
        m_pRoot->RemoveChild(pNode, 0);
    }
    pNewParent->AddChild(pNode);
}

int M3DOMScene::NodesOverlap(const M3DOMNode* pA, const M3DOMNode* pB, float fExcludedValue) const
{
    if (!pA || !pB || pA == pB) return 0;
    for (C3DObject* pObjectA : pA->GetObjects()) {
        for (C3DObject* pObjectB : pB->GetObjects()) {
            // Only the two nodes' own objects are compared, not their children's; the first
            // overlapping pair answers 1.
            if (C3DObjectList::Overlap(pObjectA, pObjectB, fExcludedValue)) return 1;
        }
    }
    return 0;
}

int M3DOMScene::ChildrenOverlapObject(const M3DOMNode* pNode, const C3DObject* pObject,
                                      float fExcludedValue) const
{
    if (!pNode || !pObject) return 0;
    for (M3DOMNode* pChild : *pNode) {
        for (C3DObject* pOther : pChild->GetObjects()) {
            // The object itself is skipped in case it belongs to one of the children, so it never
            // counts as overlapping itself.
            if (pOther != pObject && C3DObjectList::Overlap(pObject, pOther, fExcludedValue)) return 1;
        }
    }
    return 0;
}

int M3DOMScene::SubtreesOverlap(const M3DOMNode* pA, const M3DOMNode* pB, float fExcludedValue) const
{
    if (!pA || !pB || pA == pB) return 0;
    // Through the recursion on both sides, every node of A's subtree is tested against every node
    // of B's subtree, and any hit ends the search.
    for (M3DOMNode* pChildA : *pA) {
        if (SubtreesOverlap(pChildA, pB, fExcludedValue)) return 1;
    }
    for (M3DOMNode* pChildB : *pB) {
        if (SubtreesOverlap(pA, pChildB, fExcludedValue)) return 1;
    }
    return NodesOverlap(pA, pB, fExcludedValue);
}

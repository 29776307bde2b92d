/*
 * Keeps a tree of scene nodes: each node owns its children as a list, refers to objects held by
 * its scene's object list and to particle entries held by the scene's particle list, and may hold
 * a physics body. UpdateTransform runs top-down each tick: a node first moves toward its target,
 * then takes its absolute position and rotation from its parent plus its own offsets, wraps the
 * rotation, updates its children and finally places its objects. Deleting a subtree is handled
 * once from its top node, which detaches itself, marks every node, drops their bodies and clears
 * the scene's pointers to them in one call before anything is freed. Tag searches and counts walk
 * objects, then children, depth-first through VisitTags, and ConnectTags links tags of two nodes
 * that lie within the connect distance.
 */
#include "scene/M3DOMNode.h"

#include <cmath>
#include <cstring>
#include <unordered_set>

#include "scene/C3DObject.h"
#include "scene/C3DObjectList.h"
#include "scene/CPhysBody.h"
#include "scene/CPhysWorld.h"
#include "scene/CTagKind.h"
#include "scene/M3DOMScene.h"

namespace {

// A full turn in radians; UpdateTransform wraps each rotation component with fmod by it, so values
// stay strictly between minus and plus one turn and keep their sign.
constexpr float kTurn = 6.2831855f;
// Distance below which a moving node counts as arrived; also the margin by which MoveTowardTarget
// snaps early.
constexpr float kAtTarget = 0.00001f;

CVector3 MulComponents(const CVector3& a, const CVector3& b)
{
    return CVector3(a.x * b.x, a.y * b.y, a.z * b.z);
}

// -1 stands for a missing tag or a tag without kind; in the kind searches below such a tag matches
// only code -1, and in DisconnectBks3Links it counts as below the connection codes.
int KindCode(const C3DObjectTag* pTag) { return pTag && pTag->pKind ? pTag->pKind->GetCode() : -1; }

} // namespace

M3DOMNode::M3DOMNode(M3DOMScene* pScene, const char* pszName)
    : COwnedPtrList<M3DOMNode>(kChildBlockSize), m_pScene(pScene)
{
    m_objects.InitPreallocated(0, 5);
    m_particles.InitPreallocated(0, 5);
    SetName(pszName);
    // Reset sets the default fields and, when the scene already has a root other than this node,
    // copies the root's tick-length and clock pointers.
    Reset();
    if (m_pScene) m_pScene->RegisterNode(this);
}

M3DOMNode::~M3DOMNode()
{
    // Nodes already marked by an ancestor's UnlinkSubtree skip this branch, so only the top of a
    // deleted subtree detaches itself and unlinks everything below in a single pass.
    if (!m_bUnlinked) {
        // The top of a deleted subtree: its parent (or the root, for a
        // top-level node) may still list it.
        M3DOMNode* pHolder = m_pParent ? m_pParent : (m_pScene ? m_pScene->GetRoot() : nullptr);
        // A root node with no parent is its own holder; the check keeps it from detaching from
        // itself.
        if (pHolder && pHolder != this) pHolder->Detach(this);
        UnlinkSubtree(1);
    }
    // Children go before this node's objects and particle systems, and the scene forgets this node
    // last, after each descendant's own destructor has unregistered it.
    DeleteChildren();
    DeleteObjects();
    DeleteParticleSystems();
    if (m_pScene) m_pScene->UnregisterNode(this);
}

void M3DOMNode::CollectSubtree(int bIncludeSelf, std::vector<M3DOMNode*>* pNodes)
{
    // Pre-order: the node before its children, children in list order; bIncludeSelf only affects
    // the top call.
    if (bIncludeSelf) pNodes->push_back(this);
    for (M3DOMNode* pChild : *this) pChild->CollectSubtree(1, pNodes);
}

void M3DOMNode::UnlinkSubtree(int bIncludeSelf)
{
    std::vector<M3DOMNode*> aNodes;
    CollectSubtree(bIncludeSelf, &aNodes);
    std::unordered_set<const M3DOMNode*> dying;
    // Nodes already marked are skipped: their bodies were already removed and the scene already
    // forgot them. Example: unlinking a node with two children, one of them marked earlier, puts
    // two nodes into the set.
    for (M3DOMNode* pNode : aNodes) {
        if (pNode->m_bUnlinked) continue;
        pNode->m_bUnlinked = 1;
        pNode->RemoveBody();
        dying.insert(pNode);
    }
    // One ClearPointersTo call for the whole set rather than one scene pass per node.
    if (m_pScene) m_pScene->ClearPointersTo(dying);
}

void M3DOMNode::RemoveBody()
{
    // The owner is cleared before the removal because during a step's collision pass the world
    // carries the removal out after the pass, and the body must not name this node meanwhile. A
    // body without world is only forgotten.
    if (!m_pBody) return;
    m_pBody->ClearOwner();
    if (CPhysWorld* pWorld = m_pBody->GetWorld()) pWorld->RemoveBody(m_pBody);
    m_pBody = nullptr;
}

void M3DOMNode::Reset()
{
    // Only the M3DOMNodeFields base part is overwritten with defaults; the child list, held by the
    // other base, is kept.
    static_cast<M3DOMNodeFields&>(*this) = M3DOMNodeFields();
    M3DOMNode* pRoot = m_pScene ? m_pScene->GetRoot() : nullptr;
    // The root itself keeps the defaults, as does any node of a scene without root.
    if (pRoot && pRoot != this) {
        m_pTimeStep = pRoot->m_pTimeStep;
        m_pSecondValue = pRoot->m_pSecondValue;
    }
    // The body stays in its world, but no longer names a node that forgot it.
    if (m_pBody) m_pBody->ClearOwner();
    m_pBody = nullptr;
    m_pBehaviour = nullptr;
}

void M3DOMNode::SetTargetToPosition()
{
    if (m_bRelativePosition) {
        m_vTargetPosRel = m_vPosRel;
    } else {
        m_vTargetPos = m_vPos;
    }
}

void M3DOMNode::SetName(const char* pszName)
{
    // Null gives an empty name; a longer name is cut to kMaxNameLength characters without reading
    // past them.
    m_name.assign(pszName ? pszName : "", pszName ? strnlen(pszName, kMaxNameLength) : 0);
}

void M3DOMNode::SetScene(M3DOMScene* pScene)
{
    // Nothing is cleared when the node had no scene or stays in the same one; the recursion below
    // still runs.
    if (pScene != m_pScene && m_pScene) {
        // Links never cross scenes: drop those between the subtree and the old scene.
        std::vector<M3DOMNode*> aNodes;
        CollectSubtree(1, &aNodes);
        m_pScene->ClearPointersTo(std::unordered_set<const M3DOMNode*>(aNodes.begin(), aNodes.end()));
        // Each node's own link and every tag attachment of its objects are dropped too, since they
        // may point into the old scene.
        for (M3DOMNode* pNode : aNodes) {
            pNode->m_pLinkedNode = nullptr;
            for (C3DObject* pObject : pNode->m_objects) {
                for (int i = 0; i < pObject->GetTagCount(); ++i) pObject->GetTag(i)->pAttached = nullptr;
            }
        }
    }
    SetSceneOfSubtree(pScene);
}

void M3DOMNode::SetSceneOfSubtree(M3DOMScene* pScene)
{
    // Each node compares its own scene, so a subtree whose nodes sit in different scenes is moved
    // node by node.
    if (pScene != m_pScene) {
        // Objects live in a scene's list: without a scene they go.
        if (!pScene) DeleteObjects();
        if (m_pScene) m_pScene->UnregisterNode(this);
        // The objects belong to the list of the node's scene.
        for (C3DObject* pObject : m_objects) {
            // Only what the old list gave up, so that no object has two owners.
            if (m_pScene && !m_pScene->GetObjectList()->Detach(pObject)) continue;
            if (pScene) pScene->GetObjectList()->Append(pObject);
        }
        if (pScene) pScene->RegisterNode(this);
        m_pScene = pScene;
    }
    // Children are visited even when this node's scene was unchanged.
    for (M3DOMNode* pChild : *this) pChild->SetSceneOfSubtree(pScene);
}

// --- Children ------------------------------------------------------------------

void M3DOMNode::AddChild(M3DOMNode* pChild)
{
    if (!pChild) return;
    pChild->m_pParent = this;
    Add(pChild);
}

M3DOMNode* M3DOMNode::GetChild(int n) const
{
    // Null for an index outside the list.
    CListPos<M3DOMNode*> pos = GetList().GetPosAt(n);
    return pos.IsValid() ? pos.Get() : nullptr;
}

int M3DOMNode::GetChildIndex(const M3DOMNode* pChild) const
{
    // Position in list order, or -1 when the node is not a direct child.
    int i = 0;
    for (M3DOMNode* p : *this) {
        if (p == pChild) return i;
        ++i;
    }
    return -1;
}

int M3DOMNode::HasChild(const M3DOMNode* pChild) const { return GetChildIndex(pChild) >= 0; }

int M3DOMNode::RemoveChild(M3DOMNode* pChild, int bDelete)
{
    // 0 when the node is not a direct child; nothing else changes then.
    if (!pChild || !Detach(pChild)) return 0;
    pChild->m_pParent = nullptr;
    // With the parent already cleared, the destructor takes the scene root as holder and then
    // unlinks the whole subtree, removing bodies and the scene's pointers to it.
    if (bDelete) delete pChild;
    return 1;
}

void M3DOMNode::DeleteChildren()
{
    // One pass over the scene for all children rather than one per child.
    UnlinkSubtree(0);
    // Marking all descendants first also makes each child's destructor skip its own detach and
    // unlink while DeleteAll frees it.
    DeleteAll();
}

void M3DOMNode::Clear()
{
    DeleteObjects();
    DeleteParticleSystems();
    DeleteChildren();
}

int M3DOMNode::CountDescendants() const
{
    // Excludes the node itself: a node with two children, one of which has a child, gives 3.
    int n = 0;
    for (M3DOMNode* pChild : *this) n += 1 + pChild->CountDescendants();
    return n;
}

// --- Objects -------------------------------------------------------------------

C3DObject* M3DOMNode::AddObject(const char* pszModelName, const char* pszName, const CVector3& vPosRel)
{
    // Objects live in the scene's object list, so a node without scene cannot get one; the node
    // keeps only a reference in m_objects.
    if (!m_pScene) return nullptr;
    C3DObject* pObject = m_pScene->GetObjectList()->Create(pszModelName, pszName, vPosRel, this);
    if (pObject) m_objects.AddTail(pObject);
    return pObject;
}

int M3DOMNode::RemoveObject(C3DObject* pObject)
{
    // 0 for an object not held by this node; without a scene the object is only dropped from the
    // node's list.
    if (!pObject || !m_objects.Remove(pObject)) return 0;
    if (m_pScene) m_pScene->GetObjectList()->Delete(pObject);
    return 1;
}

void M3DOMNode::DeleteObjects()
{
    // Head first; without a scene the references are dropped and nothing is freed here.
    while (!m_objects.IsEmpty()) {
        C3DObject* pObject = m_objects.GetHead();
        m_objects.RemoveHead();
        if (m_pScene) m_pScene->GetObjectList()->Delete(pObject);
    }
}

C3DObject* M3DOMNode::GetObjectAt(int n) const
{
    // Null for an index outside the list.
    CListPos<C3DObject*> pos = m_objects.GetPosAt(n);
    return pos.IsValid() ? pos.Get() : nullptr;
}

C3DObject* M3DOMNode::FindObjectByName(const char* pszName) const
{
    // Exact name, first match in list order; only this node's own objects are searched, not its
    // children's.
    if (!pszName) return nullptr;
    for (C3DObject* pObject : m_objects) {
        if (std::strcmp(pObject->GetName(), pszName) == 0) return pObject;
    }
    return nullptr;
}

// --- Particle systems ------------------------------------------------------------

CParticleSystemEntry* M3DOMNode::AddParticleSystem(int nKind, int nValue, uint8_t nFlag, int nKey)
{
    // The entry is owned by the scene's particle list and the node keeps a reference with its key;
    // keys are not checked for duplicates, so FindParticleSystem answers the first one added.
    COwnedPtrList<CParticleSystemEntry>* pList = m_pScene ? m_pScene->GetParticles() : nullptr;
    if (!pList) return nullptr;
    CParticleSystemEntry* pEntry = new CParticleSystemEntry(nKind, nValue, nFlag);
    pEntry->SetOwner(this);
    pList->Add(pEntry);
    m_particles.AddTail(M3DOMParticleRef{pEntry, nKey, 0});
    return pEntry;
}

M3DOMParticleRef* M3DOMNode::FindParticleSystem(int nKey)
{
    // A pointer into the node's own list: valid while that reference stays in it.
    for (M3DOMParticleRef& ref : m_particles) {
        if (ref.nKey == nKey) return &ref;
    }
    return nullptr;
}

void M3DOMNode::DeleteParticleSystems()
{
    // Looked up once; with no scene every entry is only released from this node.
    COwnedPtrList<CParticleSystemEntry>* pList = m_pScene ? m_pScene->GetParticles() : nullptr;
    while (!m_particles.IsEmpty()) {
        CParticleSystemEntry* pEntry = m_particles.GetHead().pEntry;
        // The reference leaves the node's list before the entry is freed, so a call back into
        // ForgetParticleSystem from the deletion finds no reference left to remove.
        m_particles.RemoveHead();
        if (!pEntry) continue;
        // A deleted entry makes this node forget it (ForgetParticleSystem);
        // one that stays (no list to reach) no longer points here either.
        if (pList && pList->Detach(pEntry)) {
            delete pEntry;
        } else if (pEntry->GetOwner() == this) {
            pEntry->SetOwner(nullptr);
            ClearTagSlots(pEntry);
        }
    }
}

void M3DOMNode::ForgetParticleSystem(const CParticleSystemEntry* pEntry)
{
    // Every reference to the entry goes, duplicates included; the next position is taken before
    // RemoveAt so the walk continues past the removed one.
    CListPos<M3DOMParticleRef> pos = m_particles.Begin();
    while (pos.IsValid()) {
        CListPos<M3DOMParticleRef> next = pos;
        next.Next();
        if (pos.Get().pEntry == pEntry) m_particles.RemoveAt(pos);
        pos = next;
    }
    // Tag slots are cleared even when no reference was found.
    ClearTagSlots(pEntry);
}

void M3DOMNode::ClearTagSlots(const CParticleSystemEntry* pEntry)
{
    // Slot A may hold the entry itself and slot B its light cone; only this node's own objects are
    // scanned, not its children's.
    const void* pCone = pEntry->GetLightCone();
    for (C3DObject* pObject : m_objects) {
        for (int i = 0; i < pObject->GetTagCount(); ++i) {
            C3DObjectTag* pTag = pObject->GetTag(i);
            if (pTag->pSlotA == pEntry) pTag->pSlotA = nullptr;
            if (pCone && pTag->pSlotB == pCone) pTag->pSlotB = nullptr;
        }
    }
}

// --- Searches ------------------------------------------------------------------

M3DOMNode* M3DOMNode::FindByName(const char* pszName, int nStart)
{
    if (!pszName) return nullptr;
    // '..' answers the parent, null for a top node. Otherwise the search is depth-first pre-order:
    // each child is compared, then its subtree, before the next child.
    if (std::strcmp(pszName, "..") == 0) return m_pParent;
    int i = 0;
    for (M3DOMNode* pChild : *this) {
        // nStart skips only the first nStart direct children with their subtrees, and nested
        // searches start at 0: nStart 2 begins with the third child.
        if (i++ < nStart) continue;
        if (std::strcmp(pChild->GetName(), pszName) == 0) return pChild;
        if (M3DOMNode* pFound = pChild->FindByName(pszName, 0)) return pFound;
    }
    return nullptr;
}

M3DOMNode* M3DOMNode::FindByPath(const char* pszPath, M3DOMNode** ppFirst)
{
    // Parts are split at '/', empty ones are skipped, and each part is searched anywhere below the
    // node matched so far, not only among its children, with '..' going up one level. Example:
    // 'a//b/' finds the first 'a' under this node, then the first 'b' under that 'a'.
    if (ppFirst) *ppFirst = nullptr;
    if (!pszPath) return nullptr;
    M3DOMNode* pNode = this;
    int bFirst = 1;
    const char* p = pszPath;
    while (*p) {
        const char* pSlash = std::strchr(p, '/');
        const size_t nLength = pSlash ? static_cast<size_t>(pSlash - p) : std::strlen(p);
        if (nLength > 0) {
            const std::string part(p, nLength);
            pNode = pNode->FindByName(part.c_str(), 0);
            if (!pNode) return nullptr;
            // ppFirst keeps the node of the first part even when a later part fails and the call
            // answers null.
            if (bFirst && ppFirst) *ppFirst = pNode;
            bFirst = 0;
        }
        p += nLength;
        if (*p == '/') ++p;
    }
    // A path with no non-empty part answers null instead of this node.
    return bFirst ? nullptr : pNode;
}

M3DOMNode* M3DOMNode::FindAncestorByBks(int nBks)
{
    // Starts with the node itself, so the nearest match wins.
    for (M3DOMNode* p = this; p; p = p->m_pParent) {
        if (p->m_nBks == nBks) return p;
    }
    return nullptr;
}

M3DOMNode* M3DOMNode::FindAncestorByName(const char* pszName)
{
    if (!pszName) return nullptr;
    // Exact name, starting with the node itself, nearest first.
    for (M3DOMNode* p = this; p; p = p->m_pParent) {
        if (std::strcmp(p->GetName(), pszName) == 0) return p;
    }
    return nullptr;
}

M3DOMNode* M3DOMNode::FindChildLinkedTo(const M3DOMNode* pNode) const
{
    // Direct children only; the first child linked to the node wins, and a null argument finds the
    // first child without link.
    for (M3DOMNode* pChild : *this) {
        if (pChild->m_pLinkedNode == pNode) return pChild;
    }
    return nullptr;
}

// --- Subtree settings --------------------------------------------------------------

void M3DOMNode::SetScale(const CVector3& vScale, int bSetOwn)
{
    // The top call may keep its own scale (bSetOwn 0) while its objects and every descendant take
    // the new one; the next PlaceObjects sets each object's scale from its node's scale again.
    if (bSetOwn) m_vScal = vScale;
    for (C3DObject* pObject : m_objects) pObject->m_vScale = vScale;
    for (M3DOMNode* pChild : *this) pChild->SetScale(vScale, 1);
}

void M3DOMNode::SetVisible(int bVisible)
{
    m_bVisible = bVisible;
    for (C3DObject* pObject : m_objects) pObject->m_bVisible = bVisible;
    for (M3DOMNode* pChild : *this) pChild->SetVisible(bVisible);
}

void M3DOMNode::SetPickable(int bPickable)
{
    // Only the objects carry the flag; the nodes keep none.
    for (C3DObject* pObject : m_objects) pObject->m_bPickable = bPickable;
    for (M3DOMNode* pChild : *this) pChild->SetPickable(bPickable);
}

namespace {
void GrowBounds(const M3DOMNode* pNode, CVector3* pMin, CVector3* pMax)
{
    // Objects that report no bounds are skipped; children are folded in after the node's own
    // objects.
    for (C3DObject* pObject : pNode->GetObjects()) {
        CVector3 vMin, vMax;
        if (!pObject->GetBounds(&vMin, &vMax)) continue;
        for (int i = 0; i < 3; ++i) {
            if (vMin.At(i) < pMin->At(i)) pMin->At(i) = vMin.At(i);
            if (vMax.At(i) > pMax->At(i)) pMax->At(i) = vMax.At(i);
        }
    }
    for (M3DOMNode* pChild : *pNode) GrowBounds(pChild, pMin, pMax);
}
} // namespace

CVector3 M3DOMNode::GetBoundsCenter() const
{
    // The start values stand for empty bounds: when nothing in the subtree has bounds the centre
    // is (9999 - 9999) / 2 = 0 on each axis. One object spanning x from -2 to 4 gives x = 1.
    CVector3 vMin(9999.0f, 9999.0f, 9999.0f);
    CVector3 vMax(-9999.0f, -9999.0f, -9999.0f);
    GrowBounds(this, &vMin, &vMax);
    return (vMin + vMax) * 0.5f;
}

// --- Transform -------------------------------------------------------------------

namespace {

CVector3 TurnedInPlane(const CVector3& v, float fTurn)
{
    // Turns about z by fTurn radians and keeps z: (1, 0, z) turned a quarter turn becomes about
    // (0, 1, z).
    const float c = std::cos(fTurn), s = std::sin(fTurn);
    return CVector3(c * v.x - s * v.y, s * v.x + c * v.y, v.z);
}

// Divides where the scale has a size; a zero scale leaves the component.
CVector3 Unscaled(const CVector3& v, const CVector3& vScale)
{
    CVector3 r = v;
    // Only x and y are divided and z passes unchanged: (4, 6, 1) with scale (2, 0, 3) gives (2, 6,
    // 1).
    for (int i = 0; i < 2; ++i) {
        if (vScale.At(i) != 0.0f) r.At(i) /= vScale.At(i);
    }
    return r;
}

// An offset drawn at vDrawn with the node's old pose, drawn with its new
// one: back onto the unturned, unscaled model, then out again.
CVector3 CarriedOffset(const CVector3& vDrawn, float fOldTurn, const CVector3& vOldScale, float fNewTurn,
                       const CVector3& vNewScale)
{
    // Example: drawn (2, 0) with old turn 0 and old scale 2 gives model (1, 0); new scale 3 and a
    // quarter turn then give about (0, 3).
    const CVector3 vModel = Unscaled(TurnedInPlane(vDrawn, -fOldTurn), vOldScale);
    return TurnedInPlane(CVector3(vModel.x * vNewScale.x, vModel.y * vNewScale.y, vModel.z), fNewTurn);
}

} // namespace

void M3DOMNode::CarryPartOffsets(float fOldTurn, const CVector3& vOldScale, int bChildNodes)
{
    // Called with the turn and scale the node had before its m_vRot.z and m_vScal changed.
    // PlaceObjects does not turn offsets, so this turns each stored offset by the change of turn
    // and refits it to the new scale: with scale 1 throughout, offset (1, 0) and a quarter-turn
    // change become about (0, 1).
    const float fTurn = m_vRot.z;
    for (C3DObject* pObject : m_objects) {
        CVector3& vOffset = pObject->m_vPosRel;
        const CVector3 vDrawn = MulComponents(vOffset, vOldScale);
        const CVector3 vNew = Unscaled(CarriedOffset(vDrawn, fOldTurn, vOldScale, fTurn, m_vScal), m_vScal);
        // The offset's z is kept as it was.
        vOffset = CVector3(vNew.x, vNew.y, vOffset.z);
    }
    if (!bChildNodes) return;
    for (M3DOMNode* pChild : *this) {
        // Only children placed relative to this node move with it; their current and target
        // offsets are both carried.
        if (!pChild->m_bRelativePosition) continue;
        // The same scale UpdateTransform applies to the child's offset: the child's own, or none
        // for unscaled offsets.
        const CVector3 vOwn = pChild->m_bUnscaledOffsets ? CVector3(1.0f, 1.0f, 1.0f) : pChild->m_vScal;
        CVector3* aOffsets[] = {&pChild->m_vPosRel, &pChild->m_vTargetPosRel};
        for (CVector3* pOffset : aOffsets) {
            const CVector3 vDrawn = MulComponents(*pOffset, vOwn);
            const CVector3 vNew = Unscaled(CarriedOffset(vDrawn, fOldTurn, vOldScale, fTurn, m_vScal), vOwn);
            *pOffset = CVector3(vNew.x, vNew.y, pOffset->z);
        }
    }
}

void M3DOMNode::CopyObjectOffsets(const M3DOMNode* pFrom)
{
    // Each object takes the offset of the first object of pFrom with the same name; objects
    // without a namesake keep theirs.
    if (!pFrom) return;
    for (C3DObject* pObject : m_objects) {
        for (C3DObject* pOther : pFrom->m_objects) {
            if (std::strcmp(pObject->GetName(), pOther->GetName()) == 0) {
                pObject->m_vPosRel = pOther->m_vPosRel;
                break;
            }
        }
    }
}

void M3DOMNode::UpdateTransform(M3DOMNode* pParent)
{
    // A frozen node stops its whole subtree: its children are not updated and its objects not
    // placed.
    if (m_bFrozen) return;
    // Without a shared tick length the step is 0, so nothing moves or turns.
    const float fStep = m_pTimeStep ? static_cast<float>(*m_pTimeStep) : 0.0f;
    // The move runs before the parent is applied, in the node's own coordinates (offset or
    // absolute).
    if (m_fVelocity != 0.0f) MoveTowardTarget(fStep);
    if (pParent) {
        if (m_bRelativePosition) {
            const CVector3 vOffset = m_bUnscaledOffsets ? m_vPosRel : MulComponents(m_vPosRel, m_vScal);
            const CVector3 vTargetOffset =
                m_bUnscaledOffsets ? m_vTargetPosRel : MulComponents(m_vTargetPosRel, m_vScal);
            m_vPos = pParent->m_vPos + vOffset;
            // The target is derived the same way, so a relative child's absolute target follows
            // its parent's target.
            m_vTargetPos = pParent->m_vTargetPos + vTargetOffset;
        }
        // Relative rotation replaces the node's rotation with the parent's plus its own offset
        // before the angular velocity is added.
        if (m_bRelativeRotation) m_vRot = pParent->m_vRot + m_vRotRel;
    }
    m_vRot += m_vAngularVelocity * fStep;
    // fmod keeps the sign: 7.0 becomes about 0.717 and -7.0 about -0.717.
    for (int i = 0; i < 3; ++i) m_vRot.At(i) = std::fmod(m_vRot.At(i), kTurn);
    // Children are updated before this node's objects are placed; both use the values just
    // computed.
    UpdateChildren();
    PlaceObjects();
}

void M3DOMNode::MoveTowardTarget(float fStep)
{
    CVector3& vCurrent = m_bRelativePosition ? m_vPosRel : m_vPos;
    const CVector3& vTarget = m_bRelativePosition ? m_vTargetPosRel : m_vTargetPos;
    // Cleared at every update that moves the node, set again only on arrival.
    m_bAtTarget = 0;
    const CVector3 d = vTarget - vCurrent;
    const float fDistance = d.Length();
    const float fMove = m_fVelocity * fStep;
    // A move that would leave less than the at-target distance snaps, so
    // that rounding never costs an extra update.
    if (fDistance < kAtTarget || fMove >= fDistance - kAtTarget) {
        m_vMotionDirection = CVector3(0.0f, 0.0f, 0.0f);
        vCurrent = vTarget;
        m_bAtTarget = 1;
    } else {
        m_vMotionDirection = d / fDistance;
        vCurrent += m_vMotionDirection * fMove;
    }
}

void M3DOMNode::UpdateChildren()
{
    // Children in list order, each with this node as parent.
    for (M3DOMNode* pChild : *this) pChild->UpdateTransform(this);
}

void M3DOMNode::PlaceObjects()
{
    // Offsets are scaled but not turned by the node's rotation; CarryPartOffsets turns them when
    // the node turns. Rotations add per component.
    for (C3DObject* pObject : m_objects) {
        pObject->m_vPosition = m_vPos + MulComponents(pObject->m_vPosRel, m_vScal);
        pObject->m_vRotation = m_vRot + pObject->m_vRot;
        pObject->m_vScale = m_vScal;
    }
}

M3DOMNode* M3DOMNode::Clone(M3DOMScene* pScene, M3DOMNode* pNewParent) const
{
    // The constructor registers the copy with pScene and gives it that scene's root pointers; the
    // field copy below overwrites them, so they are saved first.
    M3DOMNode* pCopy = new M3DOMNode(pScene, GetName());
    // The copy lives in the target scene and keeps that scene's shared numbers.
    double* pTimeStep = pCopy->m_pTimeStep;
    double* pSecondValue = pCopy->m_pSecondValue;
    static_cast<M3DOMNodeFields&>(*pCopy) = *this;
    // Without a root in the target scene the copy keeps the source's pointers.
    if (pScene && pScene->GetRoot()) {
        pCopy->m_pTimeStep = pTimeStep;
        pCopy->m_pSecondValue = pSecondValue;
    }
    pCopy->m_pParent = nullptr;
    // A link leads to a node of this node's scene; a copy elsewhere cannot keep it.
    if (pScene != m_pScene) pCopy->m_pLinkedNode = nullptr;
    // Each child copy attaches itself to pCopy through AddChild.
    for (M3DOMNode* pChild : *this) pChild->Clone(pScene, pCopy);
    for (C3DObject* pObject : m_objects) {
        C3DObject* pObjectCopy =
            pObject->Clone(pCopy, pScene ? pScene->GetObjectList()->GetTagKinds() : nullptr);
        pCopy->m_objects.AddTail(pObjectCopy);
        if (pScene) pScene->GetObjectList()->Append(pObjectCopy);
    }
    // Linked last: the new parent may lie inside the subtree being copied.
    if (pNewParent) pNewParent->AddChild(pCopy);
    return pCopy;
}

// --- Tags ------------------------------------------------------------------------

template <typename F> bool M3DOMNode::VisitTags(F&& visit) const
{
    // Depth-first: this node's objects and their tags in order, then each child's subtree. A
    // visitor answering true ends the whole walk, and the true is passed up.
    for (C3DObject* pObject : m_objects) {
        for (int i = 0; i < pObject->GetTagCount(); ++i) {
            if (visit(pObject, pObject->GetTag(i))) return true;
        }
    }
    for (M3DOMNode* pChild : *this) {
        if (pChild->VisitTags(visit)) return true;
    }
    return false;
}

int M3DOMNode::CountTagsOfKind(int nCode) const
{
    int n = 0;
    // Counts over the whole subtree; code -1 counts tags without kind.
    VisitTags([&](C3DObject*, C3DObjectTag* pTag) {
        if (KindCode(pTag) == nCode) ++n;
        return false;
    });
    return n;
}

C3DObjectTag* M3DOMNode::GetTagOfKind(int nCode, int n) const
{
    C3DObjectTag* pFound = nullptr;
    int i = 0;
    VisitTags([&](C3DObject*, C3DObjectTag* pTag) {
        // n is 0-based in walk order: n = 1 with three matching tags answers the second; fewer
        // than n + 1 matches give null.
        if (KindCode(pTag) != nCode) return false;
        if (i++ == n) pFound = pTag;
        return pFound != nullptr;
    });
    return pFound;
}

int M3DOMNode::GetTagIndexOfKind(const C3DObjectTag* pTag, int nCodeLowByte) const
{
    int nIndex = -1;
    int i = 0;
    VisitTags([&](C3DObject*, C3DObjectTag* pCandidate) {
        // Only the low byte of the codes is compared, so codes 253 and 509 count as the same kind;
        // tags without kind are skipped. The answer is pTag's place among such tags, or -1 when it
        // is not reached.
        if (!pCandidate->pKind || (pCandidate->pKind->GetCode() & 0xff) != (nCodeLowByte & 0xff))
            return false;
        if (pCandidate == pTag) nIndex = i;
        ++i;
        return nIndex >= 0;
    });
    return nIndex;
}

C3DObjectTag* M3DOMNode::FindTag(const char* pszText) const
{
    if (!pszText) return nullptr;
    C3DObjectTag* pFound = nullptr;
    VisitTags([&](C3DObject*, C3DObjectTag* pTag) {
        // Substring test on the tag name, first match in walk order; an empty text matches the
        // first tag, since strstr finds it anywhere.
        if (std::strstr(pTag->szName, pszText)) pFound = pTag;
        return pFound != nullptr;
    });
    return pFound;
}

float M3DOMNode::FindNearestTag(const C3DObjectTag* pTag, C3DObjectTag** ppFound, C3DObject** ppObject) const
{
    float fBest = C3DObject::kNoDistance;
    C3DObjectTag* pBest = nullptr;
    C3DObject* pBestObject = nullptr;
    VisitTags([&](C3DObject* pObject, C3DObjectTag* pCandidate) {
        // The tag itself is skipped; the strict comparison keeps the first of equally near tags.
        // With nothing nearer than kNoDistance both outputs are null and kNoDistance is answered.
        if (pCandidate == pTag) return false;
        const float f = C3DObject::TagDistance(pCandidate, pTag);
        if (f < fBest) {
            fBest = f;
            pBest = pCandidate;
            pBestObject = pObject;
        }
        return false;
    });
    if (ppFound) *ppFound = pBest;
    if (ppObject) *ppObject = pBestObject;
    return fBest;
}

int M3DOMNode::ConnectTags(M3DOMNode* pA, M3DOMNode* pB)
{
    if (!pA || !pB) return 0;
    int nLinks = 0;
    for (C3DObject* pObjectA : pA->m_objects) {
        for (int i = 0; i < pObjectA->GetTagCount(); ++i) {
            C3DObjectTag* pTagA = pObjectA->GetTag(i);
            for (C3DObject* pObjectB : pB->m_objects) {
                // Only the direct objects of both nodes are paired. A tag of A stops searching
                // once linked; each link counts 2, one per end.
                if (pTagA->pLinked) break;
                for (int j = 0; j < pObjectB->GetTagCount(); ++j) {
                    C3DObjectTag* pTagB = pObjectB->GetTag(j);
                    // Tags already linked are passed over, and when A and B are the same node a
                    // tag is not linked to itself.
                    if (pTagA == pTagB || pTagB->pLinked) continue;
                    if (C3DObject::TagDistance(pTagA, pTagB) < kConnectDistance) {
                        C3DObject::LinkTags(pTagA, pTagB);
                        nLinks += 2;
                        break;
                    }
                }
            }
        }
    }
    return nLinks;
}

int M3DOMNode::ConnectTouchingTags(M3DOMNode* pA, M3DOMNode* pB)
{
    // A fresh visited set per top call; the pairs it records matter only within one run.
    CNodePairSet visited;
    return ConnectTouchingTags(pA, pB, &visited);
}

// For each child a of A: the result for (a, B), then for each child b of B
// other than a: ConnectTags(a, b) and the result for (a, b). The plain
// recursion meets the same pair of nodes again and again (exponentially often
// in the depth); a second visit can link nothing, because tags only become
// linked on the way, so each pair is visited once and the links made and
// their order stay the same. Only pairs of inner nodes are remembered: with
// a leaf on either side a visit is cheap.
int M3DOMNode::ConnectTouchingTags(M3DOMNode* pA, M3DOMNode* pB, CNodePairSet* pVisited)
{
    if (!pA || !pB || pA->GetChildCount() == 0) return 0;
    if (pB->GetChildCount() > 0 && !pVisited->insert(std::make_pair(pA, pB)).second) return 0;
    int nLinks = 0;
    for (M3DOMNode* pChildA : *pA) {
        nLinks += ConnectTouchingTags(pChildA, pB, pVisited);
        for (M3DOMNode* pChildB : *pB) {
            // Equal children only occur when A and B are the same node; a child is not paired with
            // itself.
            if (pChildB == pChildA) continue;
            // Links at this level are made before the deeper pairs are searched.
            nLinks += ConnectTags(pChildA, pChildB) + ConnectTouchingTags(pChildA, pChildB, pVisited);
        }
    }
    return nLinks;
}

void M3DOMNode::DisconnectAllTags()
{
    // Every object of the whole subtree drops its tag links.
    for (C3DObject* pObject : m_objects) pObject->DisconnectTags();
    for (M3DOMNode* pChild : *this) pChild->DisconnectAllTags();
}

int M3DOMNode::DisconnectBks3Links()
{
    int nCut = 0;
    VisitTags([&](C3DObject*, C3DObjectTag* pTag) {
        C3DObjectTag* pPartner = pTag->pLinked;
        // Connection kinds (code 250 and above) keep their links; a kindless tag counts as below
        // them.
        if (!pPartner || KindCode(pTag) >= CTagKind::kFirstConnectionCode) return false;
        M3DOMNode* pPartnerNode = pPartner->pOwner ? pPartner->pOwner->GetOwner() : nullptr;
        // Cut only when the partner's node, or one of its ancestors, has Bks 3.
        if (!pPartnerNode || !pPartnerNode->FindAncestorByBks(3)) return false;
        C3DObject::UnlinkTag(pTag);
        // Only the partner's value is reset; each cut counts 2.
        pPartner->fValue = 0.0f;
        nCut += 2;
        return false;
    });
    return nCut;
}

void M3DOMNode::SetConnectedTagsValue(int nCode, float fValue)
{
    VisitTags([&](C3DObject*, C3DObjectTag* pTag) {
        // Only linked tags of exactly that code take the value.
        if (pTag->pLinked && KindCode(pTag) == nCode) pTag->fValue = fValue;
        return false;
    });
}

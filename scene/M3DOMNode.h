#pragma once
// A node of the scene tree: a composite game object with a name, an
// identifier, typed values read from scene scripts, a position, rotation and
// scale (absolute or relative to the parent), a target toward which it moves,
// its own placed 3D objects and particle systems, and child nodes, which it
// owns. Every element of a level, every bar entry, the board, the background
// and the 3D menu buttons are nodes.
//
// The node's objects are owned by its scene's object list; the node deletes
// them through that list. Particle systems are owned by the shared particle
// list; the node holds references.
//
// Deleting a node first clears every pointer at its subtree: other nodes'
// linked nodes, tags' attached nodes, its parent's child entry, and its
// physics bodies (removed from their world). Links never cross scenes: a
// copy into another scene and a subtree moved to another scene lose them.
#include "core/CList.h"
#include "core/COwnedPtrList.h"
#include "core/CVector3.h"
#include "scene/CParticleSystemEntry.h"
#include <set>
#include <string>
#include <utility>
#include <vector>

class C3DObject;
struct C3DObjectTag;
class CPhysBody;
class M3DOMScene;
class M3DOMNode;

// The plain values of a node: everything Clone copies in one assignment.
// Pointers that must not be shared by a copy (body, behaviour object) are
// kept in the node itself.
struct M3DOMNodeFields {
    int m_nID = 0;
    int m_nValN = 0;
    int m_nSortKey = 0;
    int m_nBks = 0;
    int m_nCount = 1;
    CVector3 m_vPos;
    CVector3 m_vPosRel;
    CVector3 m_vTargetPos;
    CVector3 m_vTargetPosRel;
    CVector3 m_vMotionDirection;
    CVector3 m_vRot;
    CVector3 m_vRotRel;
    CVector3 m_vAngularVelocity;
    float m_fValF = 0.0f;
    int m_bRelativePosition = 0;
    int m_bRelativeRotation = 0;
    float m_fVelocity = 0.0f;
    int m_bAtTarget = 0;
    CVector3 m_vScal = CVector3(1.0f, 1.0f, 1.0f);
    int m_bUnscaledOffsets = 0;
    double* m_pTimeStep = nullptr;    // the game's tick length, shared by every node of a scene
    double* m_pSecondValue = nullptr; // the game's second shared value (the run clock)
    int m_bVisible = 1;
    int m_nGoal = 0;
    int m_nTagSnap = 0;
    M3DOMNode* m_pLinkedNode = nullptr; // the element's target element
    int m_nConnectedTo = -1;
    int m_nFixed = 0;
    int m_bFrozen = 0;
    int m_nUnlocked = 0;
    int m_nValB = 0;
    // Element state kept with the node (meaning given by the element rules).
    float m_fInitialState = 0.0f;
    int m_nSoundChannel = -1;
    float m_fRotationSpeed = 0.0f;
    float m_fAngularSpeed = 0.0f;
    int m_nDriveMark = 0;
    double m_dEventTime = 0.0;
    int m_bGoalReached = 0;
    int m_bTargetReached = 0;
};

class M3DOMNode : public COwnedPtrList<M3DOMNode>, public M3DOMNodeFields {
public:
    static constexpr int kChildBlockSize = 20;
    static constexpr int kMaxNameLength = 79;
    // Free tags of the same kind closer than this connect.
    static constexpr float kConnectDistance = 0.04f;

    explicit M3DOMNode(M3DOMScene* pScene, const char* pszName = "");
    // Deletes the children, then the node's objects (through the scene's
    // object list) and its particle systems.
    ~M3DOMNode() override;

    // Every field to its default; the shared numbers from the scene's root.
    void Reset();
    void SetTargetToPosition();
    // Offsets are never turned with the node as the transform runs, so a
    // node's turn or scale changed in place (from the given ones to its
    // present ones) moves its own objects' offsets, and with bChildNodes its
    // relative children's, to where they sit on the node's model now. Only
    // the board plane (x, y) is carried.
    void CarryPartOffsets(float fOldTurn, const CVector3& vOldScale, int bChildNodes);
    // The offsets of the objects that the other node has by the same name.
    void CopyObjectOffsets(const M3DOMNode* pFrom);

    const char* GetName() const { return m_name.c_str(); }
    void SetName(const char* pszName);
    M3DOMScene* GetScene() const { return m_pScene; }
    // Sets the scene of the node and every descendant; moving to another
    // scene takes the subtree's objects to that scene's list and drops the
    // links between the subtree and the old scene.
    void SetScene(M3DOMScene* pScene);
    // Called by a scene that goes before the node: the node has no scene from now on.
    void ForgetScene() { m_pScene = nullptr; }
    M3DOMNode* GetParent() const { return m_pParent; }
    void SetParent(M3DOMNode* pParent) { m_pParent = pParent; }
    CPhysBody* GetBody() const { return m_pBody; }
    // The body of a run (owned by its physics world). A body that leaves its
    // world sets this back to null; a node deleted while it has a body
    // removes the body from its world.
    void SetBody(CPhysBody* pBody) { m_pBody = pBody; }
    void* GetBehaviour() const { return m_pBehaviour; }
    void SetBehaviour(void* pBehaviour) { m_pBehaviour = pBehaviour; }

    // --- Children ------------------------------------------------------------
    // Appends a child (owned from now on) and makes this node its parent.
    void AddChild(M3DOMNode* pChild);
    M3DOMNode* GetChild(int n) const;
    int GetChildIndex(const M3DOMNode* pChild) const;
    int HasChild(const M3DOMNode* pChild) const;
    int GetChildCount() const { return GetCount(); }
    // Unlinks a direct child; with bDelete also deletes it. 0 when it is not a child.
    int RemoveChild(M3DOMNode* pChild, int bDelete);
    void DeleteChildren();
    // DeleteObjects, DeleteParticleSystems, DeleteChildren.
    void Clear();
    int CountDescendants() const;

    // --- Objects ---------------------------------------------------------------
    // A new object of the scene's list showing a model (or "Billboard"); null when the model is unknown.
    C3DObject* AddObject(const char* pszModelName, const char* pszName, const CVector3& vPosRel);
    // Appends an object that is already in the scene's list.
    void AppendObject(C3DObject* pObject) { m_objects.AddTail(pObject); }
    // Forgets an object without deleting it (the object list calls this when
    // it deletes one of the node's objects); 0 when it is not the node's.
    int DetachObject(C3DObject* pObject) { return m_objects.Remove(pObject); }
    int RemoveObject(C3DObject* pObject);
    void DeleteObjects();
    C3DObject* GetObjectAt(int n) const;
    int GetObjectCount() const { return m_objects.GetCount(); }
    C3DObject* FindObjectByName(const char* pszName) const;
    const CList<C3DObject*>& GetObjects() const { return m_objects; }

    // --- Particle systems --------------------------------------------------------
    // A new entry of the scene's particle list, recorded under the key, with
    // this node as its owner; null without a scene or particle list.
    CParticleSystemEntry* AddParticleSystem(int nKind, int nValue, uint8_t nFlag, int nKey);
    M3DOMParticleRef* FindParticleSystem(int nKey);
    void DeleteParticleSystems();
    // Called by an entry of this node that is deleted elsewhere (a finished
    // effect): drops its reference and clears the tag slots of the node's
    // objects that hold the entry or its light cone.
    void ForgetParticleSystem(const CParticleSystemEntry* pEntry);
    int GetParticleSystemCount() const { return m_particles.GetCount(); }

    // --- Searches ----------------------------------------------------------------
    // ".." answers the parent; else the children from nStart on, each by exact
    // name and then searched depth-first; the first match wins.
    M3DOMNode* FindByName(const char* pszName, int nStart = 0);
    // Resolves a "/"-separated path part by part with FindByName; answers the
    // last node (null when a part is not found) and the node of the first part.
    M3DOMNode* FindByPath(const char* pszPath, M3DOMNode** ppFirst = nullptr);
    M3DOMNode* FindAncestorByBks(int nBks);
    M3DOMNode* FindAncestorByName(const char* pszName);
    M3DOMNode* FindChildLinkedTo(const M3DOMNode* pNode) const;

    // --- Subtree settings ------------------------------------------------------
    void SetScale(const CVector3& vScale, int bSetOwn);
    void SetVisible(int bVisible);
    void SetPickable(int bPickable);
    CVector3 GetBoundsCenter() const;

    // --- Transform ----------------------------------------------------------------
    void UpdateTransform(M3DOMNode* pParent);
    void UpdateChildren();
    void PlaceObjects();

    // A copy of the node with its subtree and objects in a scene, under a new
    // parent (appended there when given). Body, behaviour object and particle
    // references are not copied.
    M3DOMNode* Clone(M3DOMScene* pScene, M3DOMNode* pNewParent) const;

    // --- Tags --------------------------------------------------------------------
    int CountTagsOfKind(int nCode) const;
    C3DObjectTag* GetTagOfKind(int nCode, int n) const;
    int GetTagIndexOfKind(const C3DObjectTag* pTag, int nCodeLowByte) const;
    C3DObjectTag* FindTag(const char* pszText) const;
    float FindNearestTag(const C3DObjectTag* pTag, C3DObjectTag** ppFound, C3DObject** ppObject) const;
    static int ConnectTags(M3DOMNode* pA, M3DOMNode* pB);
    // ConnectTags between the children of A and B at every depth (see the
    // .cpp); answers the link ends made. Each pair of nodes is visited once,
    // so deep trees cost at most the square of their size.
    static int ConnectTouchingTags(M3DOMNode* pA, M3DOMNode* pB);
    void DisconnectAllTags();
    int DisconnectBks3Links();
    void SetConnectedTagsValue(int nCode, float fValue);

private:
    // Visits the tags of the subtree depth-first, objects before children;
    // stops when the visitor answers true.
    template <typename F> bool VisitTags(F&& visit) const;
    // The node (with bIncludeSelf) and its descendants.
    void CollectSubtree(int bIncludeSelf, std::vector<M3DOMNode*>* pNodes);
    // Clears every pointer of the scene into the subtree and removes the
    // subtree's bodies from their worlds; each node is done once.
    void UnlinkSubtree(int bIncludeSelf);
    void RemoveBody();
    typedef std::set<std::pair<const M3DOMNode*, const M3DOMNode*>> CNodePairSet;
    static int ConnectTouchingTags(M3DOMNode* pA, M3DOMNode* pB, CNodePairSet* pVisited);
    // One step of VELOCITY toward the target of the position in force.
    void MoveTowardTarget(float fStep);
    // Clears the slots of the node's own tags that hold the entry or its light cone.
    void ClearTagSlots(const CParticleSystemEntry* pEntry);
    void SetSceneOfSubtree(M3DOMScene* pScene);

    std::string m_name;
    M3DOMScene* m_pScene = nullptr;
    M3DOMNode* m_pParent = nullptr;
    CPhysBody* m_pBody = nullptr;
    void* m_pBehaviour = nullptr;
    CList<C3DObject*> m_objects;
    CList<M3DOMParticleRef> m_particles;
    int m_bUnlinked = 0; // nothing points at the node any more: it is being deleted
};

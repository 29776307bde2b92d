#pragma once
// A placed 3D object: one drawable thing of a scene, an instance of a model or
// a camera-facing billboard, placed relative to the node that owns it
// (M3DOMNode), with a shader, a draw layer, shadow settings, an animation
// frame range, a physics class (VALUE) and a table of named tag points
// through which elements connect.
//
// The scene's C3DObjectList owns every object; the owner node only refers to
// its objects. Tags link to tags of other objects; deleting an object or
// giving it a new model first cuts those links on both sides.
//
// World matrix: S x Rx x Rz x Ry x T (row vectors), where S is the effective
// scale (the node's scale times SCAL), the rotations are the node's rotation
// plus ROT, and T the position the node gives.
#include "core/CMatrix.h"
#include "core/COwnedPtrList.h"
#include "core/CVector3.h"
#include <memory>
#include <string>
#include <vector>

class CRenderDevice;
class CModel;
class CShader;
class CShadowVolume;
class CFrustum;
class CTagKind;
class CStr;
class C3DObject;
class M3DOMNode;

// One entry of an object's tag table (not stored; levels refer to tags by
// their index in the table, which is sorted by name without regard to case).
struct C3DObjectTag {
    static constexpr int kMaxNameLength = 16;

    int nIndex = 0;    // position in the sorted table
    int nModelTag = 0; // index of the tag in the model
    char szName[kMaxNameLength + 1] = {};
    C3DObject* pOwner = nullptr;
    void* pConnection = nullptr;    // the connection (belt, cable, rope) using the tag, not owned
    M3DOMNode* pAttached = nullptr; // a node attached to the tag (a plug), not owned
    CVector3 vWorldPosition;
    CVector3 vWorldDirection;        // the tag's z axis in the world
    C3DObjectTag* pLinked = nullptr; // partner tag, linked both ways
    float fValue = 0.0f;             // stored player-made flag of the link
    CTagKind* pKind = nullptr;
    int bCut = 0;           // a cut power cable: nothing passes
    void* pSlotA = nullptr; // particle emitter or cloth attached by the level, not owned
    void* pSlotB = nullptr; // light cone or cone attachment, not owned
};

// The plain settings of a placed object: everything Clone copies in one
// assignment (script keys in brackets).
struct C3DObjectSettings {
    int m_nId = -1; // [ID] object number, links of the level record
    int m_bBillboard = 0;
    int m_nLayer = 0; // [RENDER_PASS_ID] draw layer 0..9
    CVector3 m_vPosition; // set by the owner node
    CVector3 m_vPosRel;
    CVector3 m_vRotation;
    CVector3 m_vRot;
    CVector3 m_vScale = CVector3(1.0f, 1.0f, 1.0f);
    CVector3 m_vScal = CVector3(1.0f, 1.0f, 1.0f);
    int m_bVisible = 1;
    int m_bDynamicShadow = 0;
    int m_bShadowDirty = 1;
    int m_bCastsShadow = 1;
    float m_fShadowLength = 0.075f;
    float m_fBillboardWidth = 0.0f;
    float m_fBillboardHeight = 0.0f;
    float m_fFrameBlend = 0.0f;
    int m_nFrameStart = 0;
    int m_nFrameEnd = 0;
    int m_bPickable = 1;
    float m_fValue = 0.0f; // [VALUE] physics class: 0 static, 1 dynamic, 4 ignores static
    int m_bDepthTest = 1;
};

class C3DObject : public C3DObjectSettings {
public:
    // Distance answered when two tags cannot connect.
    static constexpr float kNoDistance = 99999.0f;
    // Tags face each other when the dot product of their unit directions is at most this.
    static constexpr float kFacingDot = -0.9f;
    // Names are held to this many characters.
    static constexpr int kMaxNameLength = 79;
    // Class values (VALUE) with a physics body.
    enum { kStaticBody = 0, kDynamicBody = 1, kDynamicIgnoresStatic = 4 };

    C3DObject(CRenderDevice* pDevice, const char* pszName, M3DOMNode* pOwner);
    virtual ~C3DObject();
    C3DObject(const C3DObject&) = delete;
    C3DObject& operator=(const C3DObject&) = delete;

    // Makes the object show a model (releasing the old model's tag table,
    // with its links, and shadow volume first) and builds its parts. A null
    // model leaves the object without one. Answers the tag count.
    int SetModel(CModel* pModel, const COwnedPtrList<CTagKind>* pKinds);
    // Makes the object a billboard of that width and height (no model, no tags).
    void SetBillboard(float fWidth, float fHeight);
    // Builds the shadow volume for a model, updates the transform, and (not
    // for billboards) the tag table; answers the tag count.
    int BuildParts(const COwnedPtrList<CTagKind>* pKinds);
    // A new object for a new owner with every setting copied and a fresh tag
    // table (no links); an owned shader is copied again. Physics, behaviour
    // and links are never copied.
    C3DObject* Clone(M3DOMNode* pOwner, const COwnedPtrList<CTagKind>* pKinds) const;
    // Replaces the shared shader by the object's own copy; answers it (null without a shader).
    CShader* MakeOwnShader();
    void SetShader(CShader* pShader);
    CShader* GetShader() const { return m_pShader; }
    int OwnsShader() const { return m_pOwnShader != nullptr; }

    // Rebuilds the world matrix from position, rotation and scale (see above).
    void UpdateTransform();
    // Tag world positions and directions from the model's tag matrices at frame 0.
    void UpdateTags();
    int GetTagCount() const { return static_cast<int>(m_aTags.size()); }
    C3DObjectTag* GetTag(int nIndex);
    // The first tag whose name contains the text, or null.
    C3DObjectTag* FindTagContaining(const char* pszText);
    // kNoDistance unless both tags have the same kind and neither is linked,
    // and (unless the kind waives it) their unit directions face each other;
    // else the distance of their world positions.
    static float TagDistance(const C3DObjectTag* pA, const C3DObjectTag* pB);
    // The own tag nearest (by TagDistance) to pOther; null when none is below kNoDistance.
    C3DObjectTag* FindNearestTag(const C3DObjectTag* pOther, float* pfDistance);
    // Links two tags to each other (both must be free).
    static void LinkTags(C3DObjectTag* pA, C3DObjectTag* pB);
    // Cuts the link of one tag on both sides.
    static void UnlinkTag(C3DObjectTag* pTag);
    // Cuts every link of the object on both sides.
    void DisconnectTags();

    void SetFrame(int nFrame);
    // The model's ray test at the world matrix; 0 for billboards and without a model.
    int Pick(const CVector3& vOrigin, const CVector3& vDirection, float* pfDistance) const;
    int IsInFrustum(const CFrustum& frustum) const;
    // The model's bounding box at frame 0 moved by the position; 0 without a model.
    int GetBounds(CVector3* pMin, CVector3* pMax) const;
    // 1 when the product of the effective scale's components is negative:
    // the object is mirrored and its triangles' winding is reversed.
    int IsMirrored() const;

    // Draws the object (model or billboard) with its shader at a shader time.
    int Draw(float fTime);
    // Draws a visible model object once per pass of the given shader.
    int DrawWithShader(CShader* pShader, float fTime);
    // Rebuilds (when dirty) and draws the shadow volume into the stencil
    // buffer; the list sets the surrounding states. Answers 1 when rebuilt.
    int DrawShadow();
    // Appends the object's "3DO" entry at a depth (scene text). A value is
    // written whenever it differs from the template's (the object that reading
    // the entry in add mode starts from; null: the defaults), so that a value
    // set back to the default is not lost.
    void Write(CStr* pText, int nDepth, const C3DObject* pTemplate) const;
    // The same appended to a standard string (long scene texts are built there).
    void Write(std::string* pText, int nDepth, const C3DObject* pTemplate) const;

    // Debug drawing of collision volumes for every object.
    static void SetDebugDraw(int bOn);
    static int GetDebugDraw();

    // --- Settings (the public fields come from C3DObjectSettings) ---------------
    const char* GetName() const { return m_name.c_str(); }
    void SetName(const char* pszName);
    CRenderDevice* GetDevice() const { return m_pDevice; }
    CModel* GetModel() const { return m_pModel; }
    M3DOMNode* GetOwner() const { return m_pOwner; }
    void SetOwner(M3DOMNode* pOwner) { m_pOwner = pOwner; }
    const CMatrix& GetWorldMatrix() const { return m_world; }
    CShadowVolume* GetShadowVolume() const { return m_pShadowVolume.get(); }


private:
    void ReleaseParts();
    int BuildTagTable(const COwnedPtrList<CTagKind>* pKinds);
    void DrawModelFrames() const;
    int DrawBillboard(float fTime);
    void RebuildShadow();
    // World matrix on the stack and the cull mode of a mirrored object; End
    // restores the cull mode (the caller pops the matrix).
    void BeginModelDraw() const;
    void EndModelDraw() const;
    void DrawDebug() const;
    void DrawDebugTags() const;
    void SetWorldOnStack(const CMatrix& world) const;
    void PopWorld() const;

    CRenderDevice* m_pDevice = nullptr;
    std::string m_name;
    CModel* m_pModel = nullptr;
    CMatrix m_world = CMatrix::Identity();
    CShader* m_pShader = nullptr;
    std::unique_ptr<CShader> m_pOwnShader;
    CVector3 m_vPrevRotation;
    CVector3 m_vPrevScale = CVector3(1.0f, 1.0f, 1.0f);
    std::vector<C3DObjectTag> m_aTags;
    M3DOMNode* m_pOwner = nullptr;
    std::unique_ptr<CShadowVolume> m_pShadowVolume;
};

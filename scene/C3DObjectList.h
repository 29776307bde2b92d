#pragma once
// Every placed 3D object of one scene, owned by this list: creation from gfx
// model names, lookups, per-frame transform and tag updates, picking with a
// ray, overlap tests, drawing by layer and the stencil shadows.
//
// Draw layers: 0 is drawn first; objects of layers 1 to 9 follow layer by
// layer. Objects are drawn in list order within a layer (MoveToFront puts an
// object first).
#include "core/COwnedPtrList.h"
#include "core/CVector3.h"
#include "scene/C3DObject.h"

class CGfxHandler;
class CShaderHandler;
class CRenderDevice;
class CModel;
class CShader;
class CTagKind;
class M3DOMNode;

class C3DObjectList : public COwnedPtrList<C3DObject> {
public:
    static constexpr int kBlockSize = 100;
    static constexpr int kMaxLayer = 9;
    // The name that makes Create build a billboard.
    static constexpr const char* kBillboardName = "Billboard";

    // None of the pointers is owned; the tag kinds are the model manager's.
    C3DObjectList(CRenderDevice* pDevice, CGfxHandler* pGfx, CShaderHandler* pShaders,
                  const COwnedPtrList<CTagKind>* pTagKinds);
    ~C3DObjectList() override;

    // A new object showing the gfx model of that name (or a billboard for
    // "Billboard"), named pszName, at the offset from its owner; appended.
    // Null, adding nothing, when the gfx handler has no such model.
    C3DObject* Create(const char* pszModelName, const char* pszName, const CVector3& vPosRel,
                      M3DOMNode* pOwner);
    // Appends an object made elsewhere (the list owns it from now on).
    void Append(C3DObject* pObject) { Add(pObject); }
    // Deletes one object of the list, first cutting its tag links and taking
    // it from its owner node's objects; 0 when it is not in the list.
    int Delete(C3DObject* pObject);
    // Delete for every object.
    void DeleteAll();

    C3DObject* FindById(int nId) const;
    C3DObject* FindByName(const char* pszName) const;
    void ResetIds();
    // Transform and tags of every visible object.
    void UpdateAll();
    void SetShadowDirty(int bDirty);
    // Puts the object first in the list, so that it is drawn first in its layer.
    void MoveToFront(C3DObject* pObject);
    // Among the visible, pickable model objects hit by the ray, the one whose
    // position has the smallest z; null when none.
    C3DObject* PickNearest(const CVector3& vOrigin, const CVector3& vDirection) const;
    // Both objects have a model, neither has the class fExcludedValue nor
    // class 4, and their collision volumes overlap at their world matrices.
    static int Overlap(const C3DObject* pA, const C3DObject* pB, float fExcludedValue);

    // Draws the visible objects of a layer; layer 0 draws layer 0 and then
    // every layer up to the highest in use. Answers the number drawn.
    int Draw(float fTime, int nLayer);
    // Stencil shadows of every visible model object that casts one; only when
    // the device's depth-stencil format has stencil (FMT_D24S8).
    int DrawShadows();

    CModel* FindModel(const char* pszName) const;
    CShader* FindShader(const char* pszName) const;
    CRenderDevice* GetDevice() const { return m_pDevice; }
    CGfxHandler* GetGfxHandler() const { return m_pGfx; }
    CShaderHandler* GetShaderHandler() const { return m_pShaders; }
    const COwnedPtrList<CTagKind>* GetTagKinds() const { return m_pTagKinds; }
    int GetDrawCount() const { return m_nDrawCount; }
    int GetShadowCount() const { return m_nShadowCount; }

private:
    CGfxHandler* m_pGfx = nullptr;
    CShaderHandler* m_pShaders = nullptr;
    CRenderDevice* m_pDevice = nullptr;
    const COwnedPtrList<CTagKind>* m_pTagKinds = nullptr;
    int m_nDrawCount = 0;
    int m_nShadowCount = 0;
};

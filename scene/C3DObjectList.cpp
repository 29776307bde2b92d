/*
 * Owns and serves every placed object of a scene. Create resolves a model name through the gfx
 * handler, or makes a billboard, before the object is appended. Delete takes an object out of the
 * list and out of its owner node, then destroys it. The per-frame calls (UpdateAll, Draw by layer,
 * DrawShadows) walk the list in order, skipping hidden objects. Each frame, UpdateAll should run
 * before drawing, so that world matrices and tag positions are current.
 */
#include "scene/C3DObjectList.h"

#include <cstring>

#include "graphics/CGfx.h"
#include "graphics/CGfxHandler.h"
#include "graphics/CModel.h"
#include "graphics/CRenderDevice.h"
#include "graphics/CShaderHandler.h"
#include "scene/M3DOMNode.h"

C3DObjectList::C3DObjectList(CRenderDevice* pDevice, CGfxHandler* pGfx, CShaderHandler* pShaders,
                             const COwnedPtrList<CTagKind>* pTagKinds)
    : COwnedPtrList<C3DObject>(kBlockSize), m_pGfx(pGfx), m_pShaders(pShaders), m_pDevice(pDevice),
      m_pTagKinds(pTagKinds)
{
}

C3DObjectList::~C3DObjectList() { DeleteAll(); }

CModel* C3DObjectList::FindModel(const char* pszName) const
{
    if (!m_pGfx || !pszName) return nullptr;
    CGfx* pGfx = m_pGfx->FindByName(pszName);
    return pGfx ? pGfx->GetModel() : nullptr;
}

CShader* C3DObjectList::FindShader(const char* pszName) const
{
    if (!m_pShaders || !pszName) return nullptr;
    return m_pShaders->FindShader(pszName);
}

C3DObject* C3DObjectList::Create(const char* pszModelName, const char* pszName, const CVector3& vPosRel,
                                 M3DOMNode* pOwner)
{
    // With no model name nothing is created; with a name, a billboard is made only on an exact,
    // case-sensitive match with kBillboardName.
    if (!pszModelName) return nullptr;
    const bool bBillboard = std::strcmp(pszModelName, kBillboardName) == 0;
    CModel* pModel = bBillboard ? nullptr : FindModel(pszModelName);
    if (!bBillboard && !pModel) return nullptr;
    C3DObject* pObject = new C3DObject(m_pDevice, pszName, pOwner);
    // The offset is stored before SetModel, so it is in place when SetModel builds the parts and
    // updates the transform.
    pObject->m_vPosRel = vPosRel;
    if (bBillboard) {
        // A billboard starts at width and height 0; its caller sets the real size later.
        pObject->SetBillboard(0.0f, 0.0f);
    } else {
        pObject->SetModel(pModel, m_pTagKinds);
    }
    Add(pObject);
    return pObject;
}

int C3DObjectList::Delete(C3DObject* pObject)
{
    // Detach must succeed first: an object that is not in this list is neither taken from its
    // owner nor deleted, and 0 is answered.
    if (!pObject || !Detach(pObject)) return 0;
    // The owner node drops its reference before the delete, so it never holds a pointer to a
    // destroyed object.
    if (M3DOMNode* pOwner = pObject->GetOwner()) pOwner->DetachObject(pObject);
    delete pObject; // the destructor cuts the tag links
    return 1;
}

// Each Delete removes the current head, so the count falls by one per pass until the list is
// empty.
void C3DObjectList::DeleteAll()
{
    while (GetCount() > 0) Delete(GetList().GetHead());
}

C3DObject* C3DObjectList::FindById(int nId) const
{
    for (C3DObject* pObject : *this) {
        if (pObject->m_nId == nId) return pObject;
    }
    return nullptr;
}

C3DObject* C3DObjectList::FindByName(const char* pszName) const
{
    if (!pszName) return nullptr;
    for (C3DObject* pObject : *this) {
        if (std::strcmp(pObject->GetName(), pszName) == 0) return pObject;
    }
    return nullptr;
}

void C3DObjectList::ResetIds()
{
    for (C3DObject* pObject : *this) pObject->m_nId = -1;
}

void C3DObjectList::UpdateAll()
{
    // Hidden objects are skipped, so their matrices and tags keep their old values until they are
    // shown again.
    for (C3DObject* pObject : *this) {
        if (!pObject->m_bVisible) continue;
        pObject->UpdateTransform();
        pObject->UpdateTags();
    }
}

void C3DObjectList::SetShadowDirty(int bDirty)
{
    for (C3DObject* pObject : *this) pObject->m_bShadowDirty = bDirty;
}

void C3DObjectList::MoveToFront(C3DObject* pObject)
{
    // Remove fails for an object not in the list, and then the order stays as it was.
    if (!pObject || !GetList().Remove(pObject)) return;
    GetList().AddHead(pObject);
}

C3DObject* C3DObjectList::PickNearest(const CVector3& vOrigin, const CVector3& vDirection) const
{
    float fBestZ = 9999.0f;
    C3DObject* pBest = nullptr;
    // Ties keep the earlier object in list order, because a later object must have a strictly
    // smaller z to win.
    for (C3DObject* pObject : *this) {
        if (!pObject->m_bVisible || !pObject->m_bPickable || !pObject->GetModel()) continue;
        if (!pObject->Pick(vOrigin, vDirection, nullptr)) continue;
        if (pObject->m_vPosition.z < fBestZ) {
            fBestZ = pObject->m_vPosition.z;
            pBest = pObject;
        }
    }
    return pBest;
}

int C3DObjectList::Overlap(const C3DObject* pA, const C3DObject* pB, float fExcludedValue)
{
    if (!pA || !pB || !pA->GetModel() || !pB->GetModel()) return 0;
    const float fIgnoresStatic = static_cast<float>(C3DObject::kDynamicIgnoresStatic);
    // Classes are compared as exact floats. For example, fExcludedValue 0 leaves static bodies
    // out, and class 4 is always left out.
    if (pA->m_fValue == fExcludedValue || pB->m_fValue == fExcludedValue) return 0;
    if (pA->m_fValue == fIgnoresStatic || pB->m_fValue == fIgnoresStatic) return 0;
    return pA->GetModel()->Overlaps(pA->GetWorldMatrix(), *pB->GetModel(), pB->GetWorldMatrix());
}

int C3DObjectList::Draw(float fTime, int nLayer)
{
    m_nDrawCount = 0;
    int nHighest = 0;
    for (C3DObject* pObject : *this) {
        if (!pObject->m_bVisible) continue;
        const int nObjectLayer = pObject->m_nLayer;
        if (nObjectLayer == nLayer) {
            pObject->Draw(fTime);
            ++m_nDrawCount;
        } else if (nLayer == 0 && nObjectLayer > nHighest && nObjectLayer <= kMaxLayer) {
            nHighest = nObjectLayer;
        }
    }
    // For layers 0, 3 and 7 in use, this draws layer 3 and then layer 7. Layers 1, 2, 4, 5 and 6
    // are still walked but draw nothing.
    for (int nNext = 1; nLayer == 0 && nNext <= nHighest; ++nNext) {
        for (C3DObject* pObject : *this) {
            if (!pObject->m_bVisible || pObject->m_nLayer != nNext) continue;
            pObject->Draw(fTime);
            ++m_nDrawCount;
        }
    }
    return m_nDrawCount;
}

int C3DObjectList::DrawShadows()
{
    // Without a stencil format this returns 0 and leaves m_nShadowCount as it was.
    if (!m_pDevice || m_pDevice->GetMode().nDepthStencilFormat != FMT_D24S8) return 0;
    m_nShadowCount = 0;
    CRenderDevice* pDevice = m_pDevice;
    pDevice->SetRenderState(RS_ZWRITEENABLE, DEPTH_OFF);
    pDevice->SetRenderState(RS_STENCILENABLE, 1);
    pDevice->SetRenderState(RS_SHADEMODE, SHADE_FLAT);
    // Blending ZERO with ONE keeps the colour buffer unchanged, and z-writes are off, so the
    // volumes only change the stencil buffer.
    pDevice->SetRenderState(RS_ALPHABLENDENABLE, 1);
    pDevice->SetRenderState(RS_SRCBLEND, BLEND_ZERO);
    pDevice->SetRenderState(RS_DESTBLEND, BLEND_ONE);
    pDevice->SetRenderState(RS_STENCILFUNC, CMP_ALWAYS);
    pDevice->SetRenderState(RS_STENCILZFAIL, STENCILOP_KEEP);
    pDevice->SetRenderState(RS_STENCILFAIL, STENCILOP_KEEP);
    pDevice->SetRenderState(RS_STENCILREF, 1);
    pDevice->SetRenderState(RS_STENCILMASK, 0xffffffffu);
    pDevice->SetRenderState(RS_STENCILWRITEMASK, 0xffffffffu);
    for (C3DObject* pObject : *this) {
        if (!pObject->m_bVisible || !pObject->m_bCastsShadow || pObject->m_bBillboard) continue;
        m_nShadowCount += pObject->DrawShadow();
    }
    // The objects leave their own world matrices set; the transform is reset here and the states
    // are put back for normal drawing.
    pDevice->SetTransform(TRANSFORM_WORLD, CMatrix::Identity());
    pDevice->SetRenderState(RS_SHADEMODE, SHADE_GOURAUD);
    pDevice->SetRenderState(RS_ZWRITEENABLE, DEPTH_ON);
    pDevice->SetRenderState(RS_STENCILENABLE, 0);
    pDevice->SetRenderState(RS_ALPHABLENDENABLE, 0);
    // Once the format check passes, 1 is answered even when no shadow was drawn; the count is in
    // GetShadowCount.
    return 1;
}

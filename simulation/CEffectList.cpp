/*
 * Keeps a list of flag cloths, each paired with the shader that draws it. Callers add cloths, step
 * them every tick, draw them pass by pass and remove them; the list frees each entry it removes.
 */
#include "simulation/CEffectList.h"

#include "graphics/CShader.h"

CEffectListEntry* CEffectList::AddCloth(const CVector3& vOrigin, CShader* pShader, const float* pGravity)
{
    auto pEntry = std::make_unique<CEffectListEntry>();
    pEntry->pShader = pShader;
    pEntry->pCloth = std::make_unique<CCloth>(pGravity);
    pEntry->pCloth->Init(vOrigin, kClothColumns, kClothRows, kClothSpacing);
    // The list holds the raw pointer before release(), so ownership moves to the list only once
    // Add has returned.
    Add(pEntry.get());
    return pEntry.release();
}

void CEffectList::Step(float fTimeStep)
{
    for (CEffectListEntry* pEntry : *this)
        if (pEntry->pCloth) pEntry->pCloth->Step(fTimeStep);
}

int CEffectList::Draw(CRenderDevice* pDevice, float fTime)
{
    int nDrawn = 0;
    for (CEffectListEntry* pEntry : *this) {
        if (!pEntry->pShader || !pEntry->pCloth) continue;
        // Draw counts an entry once however many passes its shader has, even none.
        for (int nPass = 0; nPass < pEntry->pShader->GetPassCount(); ++nPass) {
            pEntry->pShader->BeginPass(nPass, fTime);
            pEntry->pCloth->Draw(pDevice);
            pEntry->pShader->EndPass(nPass);
        }
        ++nDrawn;
    }
    return nDrawn;
}

int CEffectList::Remove(CEffectListEntry* pEntry)
{
    // An entry the list does not hold is neither detached nor deleted.
    if (!pEntry || !Detach(pEntry)) return 0;
    delete pEntry;
    return 1;
}

/*
 * Creates an entry's emitter through a file-wide factory, forwards ticks and drawing to it, and
 * clears finished entries out of a particle list. Entries built before SetEmitterFactory runs hold
 * no emitter. The standard factory wraps a CParticleSystem in a local adapter.
 */
#include "scene/CParticleSystemEntry.h"

#include <vector>

#include "graphics/CParticleSystem.h"
#include "graphics/CRenderDevice.h"
#include "scene/CLightCone.h"
#include "scene/M3DOMNode.h"

namespace {
// This pointer is shared by every entry. It is only read in the constructor, so installing a
// factory later does not give existing entries an emitter.
CParticleSystemEntry::EmitterFactory s_pFactory = nullptr;

// The scene's view of an engine particle system.
class CSystemEmitter : public IParticleEmitter {
public:
    CSystemEmitter(int nKind, int nDrawKind) : m_system(nKind, nDrawKind) {}
    void Update(float fTimeStep) override { m_system.Update(fTimeStep); }
    void Draw(CRenderDevice* pDevice) override
    {
        // A null device draws nothing. The camera is taken from the device itself.
        if (pDevice) m_system.Render(pDevice, pDevice->GetCamera());
    }
    CParticleSystem* GetSystem() const override { return const_cast<CParticleSystem*>(&m_system); }
    int IsFinished() const override { return m_system.IsFinished(); }

private:
    CParticleSystem m_system;
};
} // namespace

CParticleSystemEntry::CParticleSystemEntry(int nKind, int nValue, uint8_t nFlag)
    : m_nValue(nValue), m_nFlag(nFlag)
{
    if (!s_pFactory) return;
    // Each kind fills only its own slot, so at most one slot is set. Any other kind leaves both
    // empty.
    if (nKind == kShapeEmitter) m_pShape.reset(s_pFactory(nKind, nValue));
    if (nKind == kSprayEmitter) m_pSpray.reset(s_pFactory(nKind, nValue));
}

CParticleSystemEntry::~CParticleSystemEntry()
{
    // The owning node drops its reference and tag slots while the entry is still whole.
    if (m_pOwner) m_pOwner->ForgetParticleSystem(this);
}

CParticleSystem* CParticleSystemEntry::GetSystem() const
{
    IParticleEmitter* pEmitter = GetEmitter();
    return pEmitter ? pEmitter->GetSystem() : nullptr;
}

void CParticleSystemEntry::AttachLightCone(std::unique_ptr<CLightCone> pCone)
{
    m_pLightCone = std::move(pCone);
}

void CParticleSystemEntry::SetEmitterFactory(EmitterFactory pFactory) { s_pFactory = pFactory; }

CParticleSystemEntry::EmitterFactory CParticleSystemEntry::GetEmitterFactory() { return s_pFactory; }

IParticleEmitter* CParticleSystemEntry::CreateStandardEmitter(int nKind, int nValue)
{
    if (nKind != kShapeEmitter && nKind != kSprayEmitter) return nullptr;
    return new CSystemEmitter(nKind, nValue);
}

void CParticleSystemEntry::UpdateAll(COwnedPtrList<CParticleSystemEntry>& list, float fTimeStep)
{
    std::vector<CParticleSystemEntry*> aFinished;
    for (CParticleSystemEntry* pEntry : list) {
        IParticleEmitter* pEmitter = pEntry->GetEmitter();
        if (!pEmitter) continue;
        pEmitter->Update(fTimeStep);
        if (pEmitter->IsFinished()) aFinished.push_back(pEntry);
    }
    // Deleting after the loop keeps the list unchanged while it is walked. Each destructor then
    // unlinks the entry from its owner.
    for (CParticleSystemEntry* pEntry : aFinished) delete list.Detach(pEntry);
}

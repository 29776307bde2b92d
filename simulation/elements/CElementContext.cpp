/*
 * Gives the element rules one door to the level, its two hosts and the scene. Accessors that go
 * through the simulation host answer null (or 0 for the clock) when the level has none, so rules
 * also run outside a run. Look-ups return null quietly for a null node and log a warning only once
 * per element and missing item, through the level's WarnOnce. Tag slots are compared with the
 * scene's particle list and with the helper registry before they are used as an effect, cone or
 * attachment. Cones made here are handed to the helpers, tied to their element.
 */
#include "simulation/elements/CElementContext.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "graphics/CParticleEmitter.h"
#include "graphics/CParticleSystem.h"
#include "graphics/CShader.h"
#include "graphics/CShaderPass.h"
#include "scene/C3DObject.h"
#include "scene/C3DObjectList.h"
#include "scene/CLightCone.h"
#include "scene/CParticleSystemEntry.h"
#include "scene/M3DOM.h"
#include "scene/M3DOMNode.h"
#include "scene/M3DOMScene.h"
#include "simulation/CConeAttachment.h"
#include "simulation/CElementHelpers.h"
#include "simulation/CTIMLevel.h"
#include "simulation/ILevelHost.h"
#include "simulation/ISimulationHost.h"

// Precondition: the level has a host; the pointer is dereferenced without a check.
ILevelHost& CElementContext::Host() { return *m_level.GetHost(); }

ISimulationHost* CElementContext::Sim() { return m_level.GetSimulationHost(); }

CPhysWorld* CElementContext::World()
{
    ISimulationHost* pSim = Sim();
    return pSim ? pSim->GetPhysWorld() : nullptr;
}

CGameEffects* CElementContext::Effects()
{
    ISimulationHost* pSim = Sim();
    return pSim ? pSim->GetEffects() : nullptr;
}

CEffectList* CElementContext::EffectList()
{
    ISimulationHost* pSim = Sim();
    return pSim ? pSim->GetEffectList() : nullptr;
}

CElementHelpers& CElementContext::Helpers() { return m_level.GetHelpers(); }

CElementPhysics& CElementContext::Physics() { return m_level.GetElementPhysics(); }

// Null when the host has no model manager or the manager has no scene.
M3DOMScene* CElementContext::Scene()
{
    M3DOM* pManager = Host().GetModelManager();
    return pManager ? pManager->GetScene() : nullptr;
}

double CElementContext::Now()
{
    ISimulationHost* pSim = Sim();
    return pSim ? pSim->GetRunClock() : 0.0;
}

void CElementContext::PlaySound(const char* pszName) { Host().PlaySound(pszName); }

// The element keeps its channel between calls. When on, the old channel goes back to
// PlayLoopingSound so a sound that is already playing continues, and the answer (maybe -1) is
// stored. When off, a channel is stopped only once, since it is reset to -1.
void CElementContext::LoopSound(M3DOMNode* pElement, const char* pszName, int bOn)
{
    ISimulationHost* pSim = Sim();
    if (!pSim || !pElement) return;
    if (bOn) {
        pElement->m_nSoundChannel = pSim->PlayLoopingSound(pszName, pElement->m_nSoundChannel);
    } else if (pElement->m_nSoundChannel >= 0) {
        pSim->StopSoundChannel(pElement->m_nSoundChannel);
        pElement->m_nSoundChannel = -1;
    }
}

// --- Look-ups ------------------------------------------------------------------------

void CElementContext::Warn(const M3DOMNode* pNode, const char* pszWhat)
{
    // Climbs to the nearest ancestor with m_nBks equal to 1, or to the root, so the warning names
    // the whole element and not the part that lacks something.
    const M3DOMNode* pElement = pNode;
    while (pElement && pElement->m_nBks != 1 && pElement->GetParent()) pElement = pElement->GetParent();
    if (!pElement) pElement = pNode;
    // The key joins kind, name and the missing item. A robot of kind 12 lacking its second wheel
    // logs "element "…" (kind 12) lacks child 1" once, however often it is asked.
    const std::string key = "element " + std::to_string(pElement ? pElement->m_nID : -1) + " " +
                            (pElement ? pElement->GetName() : "") + " " + pszWhat;
    const std::string line = "CTIMLevel - WARNING: element \"" + std::string(pElement ? pElement->GetName() : "") +
                             "\" (kind " + std::to_string(pElement ? pElement->m_nID : -1) + ") lacks " +
                             pszWhat + "\n";
    m_level.WarnOnce(key, line.c_str());
}

// These look-ups share one rule: null in gives null out with no warning; a node that lacks the
// item gives null and a warning.
M3DOMNode* CElementContext::Child(M3DOMNode* pElement, int n)
{
    M3DOMNode* pChild = pElement ? pElement->GetChild(n) : nullptr;
    if (!pChild && pElement) Warn(pElement, ("child " + std::to_string(n)).c_str());
    return pChild;
}

M3DOMNode* CElementContext::Part(M3DOMNode* pElement, const char* pszName)
{
    M3DOMNode* pPart = pElement ? pElement->FindByName(pszName) : nullptr;
    if (!pPart && pElement) Warn(pElement, ("the part \"" + std::string(pszName) + "\"").c_str());
    return pPart;
}

C3DObject* CElementContext::Object(M3DOMNode* pNode, int n)
{
    C3DObject* pObject = pNode ? pNode->GetObjectAt(n) : nullptr;
    if (!pObject && pNode) Warn(pNode, ("3D object " + std::to_string(n)).c_str());
    return pObject;
}

C3DObjectTag* CElementContext::NamedTag(M3DOMNode* pNode, const char* pszName)
{
    C3DObjectTag* pTag = pNode ? pNode->FindTag(pszName) : nullptr;
    if (!pTag && pNode) Warn(pNode, ("the tag \"" + std::string(pszName) + "\"").c_str());
    return pTag;
}

C3DObjectTag* CElementContext::KindTag(M3DOMNode* pNode, int nCode, int n)
{
    C3DObjectTag* pTag = pNode ? pNode->GetTagOfKind(nCode, n) : nullptr;
    if (!pTag && pNode)
        Warn(pNode, ("tag " + std::to_string(n) + " of kind " + std::to_string(nCode)).c_str());
    return pTag;
}

// Slot A is only a pointer. It counts as an effect only while the scene's particle list still
// holds it, so an effect that was removed, or a slot holding something else, yields null.
CParticleSystemEntry* CElementContext::SlotEffect(const C3DObjectTag* pTag)
{
    M3DOMScene* pScene = Scene();
    if (!pTag || !pTag->pSlotA || !pScene || !pScene->GetParticles()) return nullptr;
    auto* pEntry = static_cast<CParticleSystemEntry*>(pTag->pSlotA);
    // Compared, never followed: a slot may hold something else.
    return pScene->GetParticles()->GetList().Find(pEntry).IsValid() ? pEntry : nullptr;
}

CParticleEmitter* CElementContext::SlotEmitter(const C3DObjectTag* pTag)
{
    CParticleSystemEntry* pEffect = SlotEffect(pTag);
    CParticleSystem* pSystem = pEffect ? pEffect->GetSystem() : nullptr;
    return pSystem ? pSystem->GetEmitter() : nullptr;
}

// Does nothing when the slot holds no live effect or the effect has no emitter.
void CElementContext::SetSlotEmitting(const C3DObjectTag* pTag, int bEmitting)
{
    if (CParticleEmitter* pEmitter = SlotEmitter(pTag)) pEmitter->SetEmitting(bEmitting);
}

// The x scale of the part's first object, or of the node itself when it has no object; 1 for null.
float CElementContext::FlipSign(const M3DOMNode* pPart)
{
    if (!pPart) return 1.0f;
    const C3DObject* pObject = pPart->GetObjectAt(0);
    return pObject ? pObject->m_vScale.x : pPart->m_vScal.x;
}

// Goes from tag to its object to the node that owns the object; null when the tag has no owner.
M3DOMNode* CElementContext::TagNode(const C3DObjectTag* pTag)
{
    return pTag && pTag->pOwner ? pTag->pOwner->GetOwner() : nullptr;
}

// --- Helper objects -----------------------------------------------------------------------

CLightCone* CElementContext::MakeCone(M3DOMNode* pElement, float fStrength, float fAngle, float fLength,
                                      float fRange)
{
    auto pCone = std::make_unique<CLightCone>();
    pCone->SetStrength(fStrength);
    pCone->SetConeAngle(fAngle);
    pCone->SetLength(fLength);
    pCone->SetRange(fRange);
    // The helpers take ownership, tied to the element; the raw pointer answered stays valid while
    // they hold it.
    return Helpers().Adopt(std::move(pCone), pElement);
}

CConeAttachment* CElementContext::MakeConeAttachment(M3DOMNode* pElement, float fLength, float fRange)
{
    auto pAttachment = std::make_unique<CConeAttachment>();
    pAttachment->GetCone().SetLength(fLength);
    pAttachment->GetCone().SetRange(fRange);
    return Helpers().Adopt(std::move(pAttachment), pElement);
}

void CElementContext::AimCone(CLightCone* pCone, const CVector3& vOrigin, const CVector3& vDirection)
{
    if (!pCone) return;
    pCone->SetDirection(vDirection);
    pCone->SetOrigin(vOrigin);
}

void CElementContext::AimConeAtTag(CLightCone* pCone, const C3DObjectTag* pTag, float fDirectionSign)
{
    if (pTag) AimCone(pCone, pTag->vWorldPosition, pTag->vWorldDirection * fDirectionSign);
}

CLightCone* CElementContext::SlotCone(const C3DObjectTag* pTag)
{
    // Slot B is tried in order: a cone the helpers own, the cone of a cone attachment the helpers
    // own, then a candle flame's light cone. The last counts only when slot A holds a live effect
    // whose cone is this very pointer, so a foreign pointer is never followed.
    void* pSlot = pTag ? pTag->pSlotB : nullptr;
    if (!pSlot) return nullptr;
    if (CLightCone* pCone = Helpers().Find<CLightCone>(pSlot)) return pCone;
    if (CConeAttachment* pAttachment = SlotAttachment(pSlot)) return &pAttachment->GetCone();
    // A candle's light belongs to its flame.
    CParticleSystemEntry* pEffect = SlotEffect(pTag);
    return pEffect && pEffect->GetLightCone() == pSlot ? pEffect->GetLightCone() : nullptr;
}

CLightCone* CElementContext::OwnedCone(void* pSlot) { return Helpers().Find<CLightCone>(pSlot); }

CConeAttachment* CElementContext::SlotAttachment(void* pSlot) { return Helpers().Find<CConeAttachment>(pSlot); }

// --- Looks --------------------------------------------------------------------------------

CShader* CElementContext::OwnShader(C3DObject* pObject)
{
    if (!pObject || !pObject->GetShader()) return nullptr;
    // Answers the object's own shader, making one when the object does not own its shader yet;
    // null when it has no shader at all.
    return pObject->OwnsShader() ? pObject->GetShader() : pObject->MakeOwnShader();
}

void CElementContext::SetPassColour(C3DObject* pObject, float fRed, float fGreen, float fBlue, float fAlpha)
{
    CShader* pShader = OwnShader(pObject);
    CShaderPass* pPass = pShader ? pShader->GetPass(0) : nullptr;
    if (!pPass) return;
    pPass->m_aDiffuse[0].SetConstant(fRed);
    pPass->m_aDiffuse[1].SetConstant(fGreen);
    pPass->m_aDiffuse[2].SetConstant(fBlue);
    // A negative alpha, such as -1, keeps the pass's current alpha and changes only the colour.
    if (fAlpha >= 0.0f) pPass->m_aDiffuse[3].SetConstant(fAlpha);
}

void CElementContext::ShowShader(C3DObject* pObject, const char* pszShader)
{
    M3DOMScene* pScene = Scene();
    if (!pObject || !pScene) return;
    CShader* pShader = pScene->GetObjectList()->FindShader(pszShader);
    // An unknown name logs one warning per shader name and leaves the object's current shader in
    // place.
    if (!pShader) {
        m_level.WarnOnce(std::string("shader ") + pszShader,
                         ("CTIMLevel - WARNING: no shader \"" + std::string(pszShader) + "\"\n").c_str());
        return;
    }
    pObject->SetShader(pShader);
}

// --- Goals -----------------------------------------------------------------------------------

void CElementContext::ReachGoal(M3DOMNode* pElement) { m_level.OnGoalReached(pElement, 0, 0); }

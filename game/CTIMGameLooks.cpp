// What moves on the screen without the player's doing: the start menu's
// steam jet and burner flame, the professor while he speaks (his mouth, his
// bobbing body, the sway of body and head), and the looks of elements
// wherever they are shown (flames and candle glows that follow their tags,
// the element bar's waving flag, a burst balloon's shreds).
#include "game/CTIMGame.h"

#include "core/CRandom.h"
#include "core/MathUtil.h"
#include "game/ITIMApplication.h"
#include "graphics/CParticleEmitter.h"
#include "graphics/CParticleSystem.h"
#include "graphics/CShader.h"
#include "graphics/CShaderPass.h"
#include "scene/C3DObjectList.h"
#include "scene/CLightCone.h"
#include "scene/CPhysWorld.h"
#include "simulation/CCloth.h"
#include "simulation/CEffectList.h"
#include "simulation/CTIMLevel.h"
#include "simulation/elements/CElementRules.h"
#include "simulation/elements/CMovingPartPose.h"
#include "platform/CSoundDevice.h"
#include "scene/C3DObject.h"
#include "scene/CParticleSystemEntry.h"
#include "scene/M3DOM.h"
#include "scene/M3DOMNode.h"
#include "scene/M3DOMScene.h"
#include "simulation/CGameEffects.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The menu's steam leaves the distributor's left pipe, blowing left; the
// jet is the distributor's particle system under this key.
constexpr int kMenuSteamKey = 2;
constexpr const char* kMenuSteamPipe = "o_pipe_left";
constexpr const char* kMenuSteamOutlet = "Pipe_left";
constexpr const char* kHeatTag = "Heat";

// The professor: the mouth changes shape 17.5 times a second among ten
// shapes; body and head follow their sway targets on damped springs; the
// head looks somewhere else every 0.75 s, nodding up to a quarter turn down
// and turning up to an eighth aside.
constexpr float kMouthRate = 17.5f;
constexpr int kMouthShapes = 10;
constexpr float kBodyStiffnessX = 5.0f;
constexpr float kBodyStiffnessY = 3.0f;
constexpr float kHeadStiffness = 10.0f;
constexpr double kHeadSwayInterval = 0.75;
constexpr float kHeadNod = kPi / 4.0f;
constexpr float kHeadTurn = kPi / 8.0f;

// Flames burn just in front of their tag; a candle's glow stands a little
// above and well in front of it and flickers between these brightnesses
// (hundredths, blue a quarter of red and green).
constexpr float kFlameFront = 0.05f;
const CVector3 kGlowOffset(0.0f, 0.05f, -0.1f);
constexpr int kGlowLeast = 20;
constexpr int kGlowSpread = 30;
constexpr const char* kCandleName = "tmo_candle";
constexpr int kGlowObject = 1;
// The state of a burning flame element (out is 0, spent 2).
constexpr float kBurning = 1.0f;

// A bulb glows with its power, fully from the power that lights it (its
// goal's): its glass and its filament add this much light of their own to
// what their shaders give them unlit.
constexpr int kBulbKind = 37;
constexpr float kBulbFullPower = 3.0f;
// Glass, filament and the halo around them (dark while the bulb is off).
constexpr int kBulbParts = 3;
constexpr const char* kBulbShaders[kBulbParts] = {"bulb_glass", "bulb_glow", "bulb_halo"};
const float kBulbGlow[kBulbParts][3] = {{0.7f, 0.7f, 0.5f}, {1.0f, 0.85f, 0.45f}, {0.95f, 0.85f, 0.4f}};

// The wind flag and the balloon.
constexpr int kWindFlagKind = 60;
constexpr int kBalloonKind = 71;
constexpr int kBalloonBurst = 2;
constexpr const char* kFlagTag = "Flag";
constexpr const char* kFlagShader = "flag";
constexpr float kBarWindLeast = 5000.0f;
constexpr int kBarWindSpread = 2500;
constexpr float kBarWindForward = 1.0f;

CParticleEmitter* EmitterOf(CParticleSystemEntry* pEntry)
{
    CParticleSystem* pSystem = pEntry ? pEntry->GetSystem() : nullptr;
    return pSystem ? pSystem->GetEmitter() : nullptr;
}

CParticleEmitter* EmitterOf(M3DOMNode* pNode, int nKey)
{
    M3DOMParticleRef* pRef = pNode ? pNode->FindParticleSystem(nKey) : nullptr;
    return pRef ? EmitterOf(pRef->pEntry) : nullptr;
}

// The first tag whose name holds the text, over the node's objects in order.
C3DObjectTag* FirstTag(M3DOMNode* pNode, const char* pszText)
{
    for (C3DObject* pObject : pNode->GetObjects()) {
        if (C3DObjectTag* pTag = pObject->FindTagContaining(pszText)) return pTag;
    }
    return nullptr;
}

} // namespace

// --- Start menu ---------------------------------------------------------------------------------

void CTIMGame::MakeStartMenuEffects()
{
    // Made anew each time the menu shows, so that a return never doubles them.
    RemoveStartMenuEffects();
    if (!m_pEffects) return;
    GetModelManager()->GetScene()->Refresh(m_pMenu);
    CVector3 vOutlet = m_pSteamDistributor->m_vPos;
    C3DObject* pPipe = m_pSteamDistributor->FindObjectByName(kMenuSteamPipe);
    if (C3DObjectTag* pTag = pPipe ? pPipe->FindTagContaining(kMenuSteamOutlet) : nullptr) vOutlet = pTag->vWorldPosition;
    m_pEffects->CreateSteamJet(m_pSteamDistributor, vOutlet, CVector3(-1.0f, 0.0f, 0.0f), kMenuSteamKey);
    m_pBurner->m_fValF = 1.0f;
    if (C3DObjectTag* pHeat = FirstTag(m_pBurner, kHeatTag)) m_pEffects->CreateFlameEffect(pHeat);
    SwitchStartMenuEffects();
}

void CTIMGame::RemoveStartMenuEffects()
{
    // The tag keeps no pointer to a flame that is gone.
    if (C3DObjectTag* pHeat = FirstTag(m_pBurner, kHeatTag)) pHeat->pSlotA = nullptr;
    m_pBurner->DeleteParticleSystems();
    m_pSteamDistributor->DeleteParticleSystems();
}

void CTIMGame::SwitchStartMenuEffects()
{
    // The steam blows while the valve lever is down; the flame burns while
    // the burner is on.
    if (CParticleEmitter* pSteam = EmitterOf(m_pSteamDistributor, kMenuSteamKey)) pSteam->SetEmitting(m_frame.bSteamOn);
    C3DObjectTag* pHeat = FirstTag(m_pBurner, kHeatTag);
    M3DOMParticleRef* pRef = pHeat ? m_pBurner->FindParticleSystem(CGameEffects::kTagEffectKey + pHeat->nIndex) : nullptr;
    if (CParticleEmitter* pFlame = pRef ? EmitterOf(pRef->pEntry) : nullptr) pFlame->SetEmitting(m_pBurner->m_fValF != 0.0f);
}

// --- The professor ---------------------------------------------------------------------------------

namespace {

// A damped spring toward a target turn, one frame of dt.
void Spring(float fTarget, float fAngle, float* pfVelocity, float fStiffness, double fDt)
{
    *pfVelocity += (fTarget - fAngle - *pfVelocity) * fStiffness * static_cast<float>(fDt);
}

} // namespace

void CTIMGame::AnimateProfessor(double fDt)
{
    M3DOMNode* pProf = m_pProfessor;
    M3DOMNode* pBody = pProf->GetChild(0);
    M3DOMNode* pHead = pBody ? pBody->GetChild(0) : nullptr;
    if (!pBody || !pHead || !pProf->m_bVisible) return;
    const float t = static_cast<float>(Now());
    // Body: springs toward its targets and a slow bob and sway.
    Spring(m_frame.afBodySway[0], pBody->m_vRot.x, &pBody->m_vAngularVelocity.x, kBodyStiffnessX, fDt);
    Spring(m_frame.afBodySway[1], pBody->m_vRot.y, &pBody->m_vAngularVelocity.y, kBodyStiffnessY, fDt);
    pBody->m_bRelativePosition = 1;
    pBody->m_vPosRel = CVector3(std::sin(3.0f * t) * 0.01f, std::sin(4.0f * t) * 0.025f - 0.02f,
                                std::sin(3.5f * t) * 0.01f);
    pBody->m_vTargetPosRel = pBody->m_vPosRel;
    // Head: it sits on the body's neck tags and looks about.
    if (Now() - m_frame.dLastHeadSway >= kHeadSwayInterval) {
        m_frame.dLastHeadSway = Now();
        m_frame.afHeadSway[0] = static_cast<float>(CRandom::Next()) * kHeadNod / kRandMax - kHeadNod;
        m_frame.afHeadSway[1] = static_cast<float>(CRandom::Next()) * kHeadTurn / kRandMax - kHeadTurn;
    }
    Spring(m_frame.afHeadSway[0], pHead->m_vRot.x, &pHead->m_vAngularVelocity.x, kHeadStiffness, fDt);
    Spring(m_frame.afHeadSway[1], pHead->m_vRot.y, &pHead->m_vAngularVelocity.y, kHeadStiffness, fDt);
    C3DObject* pBodyModel = pBody->GetObjectAt(0);
    for (int i = 0; pBodyModel && i < 2 && i < pHead->GetObjectCount(); ++i) {
        if (C3DObjectTag* pNeck = pBodyModel->GetTag(i))
            pHead->GetObjectAt(i)->m_vPosRel = pNeck->vWorldPosition - pHead->m_vPos;
    }
}

int CTIMGame::MoveMouth(double fDt)
{
    // Answers 1 while the professor still has something to say.
    C3DObject* pFace = FindProfessorFace();
    CSoundDevice* pDevice = m_pApp->GetSoundDevice();
    const int bSpeaking = pDevice && m_nSpeechChannel >= 0 && pDevice->IsPlaying(m_nSpeechChannel);
    if (!IsSpeechOn() || !m_bSpeechOpen) return 0;
    if (bSpeaking) {
        m_frame.nProfessorFinishing = 0;
        m_frame.fMouthPhase += kMouthRate * static_cast<float>(fDt);
        if (m_frame.fMouthPhase >= 1.0f && pFace) {
            m_frame.fMouthPhase = 0.0f;
            pFace->m_nFrameStart = pFace->m_nFrameEnd;
            pFace->m_nFrameEnd = CRandom::Next() % kMouthShapes;
        }
        if (pFace) pFace->m_fFrameBlend = std::min(m_frame.fMouthPhase, 1.0f);
        return 1;
    }
    // The speech has ended: one frame with the mouth shut, then he goes.
    if (m_frame.nProfessorFinishing) return 0;
    m_frame.nProfessorFinishing = 1;
    m_frame.fMouthPhase = 0.0f;
    if (pFace) {
        pFace->m_nFrameStart = 0;
        pFace->m_nFrameEnd = 1;
        pFace->m_fFrameBlend = 0.0f;
    }
    return 1;
}

C3DObject* CTIMGame::FindProfessorFace() const
{
    M3DOMNode* pBody = m_pProfessor->GetChild(0);
    M3DOMNode* pHead = pBody ? pBody->GetChild(0) : nullptr;
    return pHead ? pHead->GetObjectAt(0) : nullptr;
}

void CTIMGame::ResetProfessorPose()
{
    // He comes in standing straight, looking ahead, his mouth shut.
    m_frame.afBodySway[0] = m_frame.afBodySway[1] = 0.0f;
    m_frame.afHeadSway[0] = m_frame.afHeadSway[1] = 0.0f;
    m_frame.fMouthPhase = 0.0f;
    m_frame.nProfessorFinishing = 0;
    m_frame.dLastHeadSway = Now();
    for (M3DOMNode* p = m_pProfessor->GetChild(0); p; p = p->GetChild(0)) {
        p->m_vRot = CVector3();
        p->m_vAngularVelocity = CVector3();
    }
    if (C3DObject* pFace = FindProfessorFace()) {
        pFace->m_nFrameStart = pFace->m_nFrameEnd = 0;
        pFace->m_fFrameBlend = 0.0f;
    }
}

// --- Element looks --------------------------------------------------------------------------------

namespace {

C3DObjectTag* NamedTag(M3DOMNode* pNode, const char* pszName)
{
    for (C3DObject* pObject : pNode->GetObjects()) {
        for (int i = 0; i < pObject->GetTagCount(); ++i) {
            if (std::strcmp(pObject->GetTag(i)->szName, pszName) == 0) return pObject->GetTag(i);
        }
    }
    return nullptr;
}

// A flame element's glow shows only while it burns (a spent explosive or
// match has gone out) and only where the element itself is shown: showing
// a bar, a carried part or a placed one shows all its parts, the glow too.
void ShowFlameGlow(M3DOMNode* pElement)
{
    C3DObject* pBody = pElement->GetObjectAt(0);
    C3DObject* pGlow = pElement->GetObjectAt(kGlowObject);
    if (!pBody || !pGlow) return;
    pGlow->m_bVisible = pElement->m_bVisible && pBody->m_bVisible && pElement->m_fValF == kBurning ? 1 : 0;
}

} // namespace

CParticleSystemEntry* CTIMGame::SlotEffect(const C3DObjectTag* pTag) const
{
    // Compared with the particle list, never followed blindly: a slot may
    // hold something else, or an effect that is gone.
    if (!pTag || !pTag->pSlotA) return nullptr;
    auto* pEntry = static_cast<CParticleSystemEntry*>(pTag->pSlotA);
    M3DOM* pManager = m_pApp ? m_pApp->GetModelManager() : nullptr;
    return pManager && pManager->GetParticles().GetList().Find(pEntry).IsValid() ? pEntry : nullptr;
}

void CTIMGame::UpdateElementVisuals(M3DOMNode* pNode)
{
    if (!pNode || m_pApp->IsPaused()) return;
    for (M3DOMNode* pElement : *pNode) {
        if (CElementRules::IsFlame(pElement)) {
            ShowFlameGlow(pElement);
            FollowFlame(pElement);
        }
        if (pElement->m_nID == kWindFlagKind) FollowFlagCloth(pElement);
        if (pElement->m_nID == kBalloonKind && pElement->m_nValN == kBalloonBurst) EndBalloonBurst(pElement);
        if (pElement->m_nID == kBulbKind) GlowBulb(pElement);
        // The run poses the parts of its own; before it they are drawn as it will start them.
        if (!m_pLevel->IsRunning()) CMovingPartPose::PlaceObjects(pElement);
    }
}

void CTIMGame::UpdateAllElementVisuals()
{
    UpdateElementVisuals(m_pSelection);
    UpdateElementVisuals(m_pLevel->GetBar());
    for (M3DOMNode* pBar : *m_pElementBars) {
        UpdateElementVisuals(pBar);
        FitElementBarEntries(pBar);
    }
    UpdateElementVisuals(m_pLevel->GetElements());
    WaveBarFlag();
    WaveBarEntryFlag();
}

void CTIMGame::FollowFlame(M3DOMNode* pElement)
{
    C3DObjectTag* pHeat = pElement->GetTagOfKind(CTIMLevel::kTagHeat, 0);
    if (!pHeat) return;
    if (CParticleSystemEntry* pEntry = SlotEffect(pHeat)) {
        if (CParticleEmitter* pEmitter = EmitterOf(pEntry))
            pEmitter->SetPosition(pHeat->vWorldPosition - CVector3(0.0f, 0.0f, kFlameFront));
        if (CLightCone* pCone = pEntry->GetLightCone()) pCone->SetOrigin(pHeat->vWorldPosition);
    }
    if (std::strncmp(pElement->GetName(), kCandleName, std::strlen(kCandleName)) == 0) GlowCandle(pElement, pHeat);
}

void CTIMGame::GlowCandle(M3DOMNode* pCandle, const C3DObjectTag* pHeat)
{
    C3DObject* pGlow = pCandle->GetObjectAt(kGlowObject);
    if (!pGlow || pCandle->m_fValF == 0.0f) return;
    // The glow stands over the wick however the candle is carried or turned.
    const CVector3 vAt = pHeat->vWorldPosition + kGlowOffset - pCandle->m_vPos;
    const CVector3& vScale = pCandle->m_vScal;
    pGlow->m_vPosRel = CVector3(vAt.x / (vScale.x != 0.0f ? vScale.x : 1.0f), vAt.y / (vScale.y != 0.0f ? vScale.y : 1.0f),
                                vAt.z / (vScale.z != 0.0f ? vScale.z : 1.0f));
    pGlow->m_vPosition = pHeat->vWorldPosition + kGlowOffset;
    // Its own colour, so that every candle flickers by itself.
    CShader* pShader = pGlow->MakeOwnShader();
    CShaderPass* pPass = pShader ? pShader->GetPass(0) : nullptr;
    if (!pPass) return;
    const float fLevel = static_cast<float>(kGlowLeast + CRandom::Next() % kGlowSpread) / 100.0f;
    pPass->m_aEmissive[0].SetConstant(fLevel);
    pPass->m_aEmissive[1].SetConstant(fLevel);
    pPass->m_aEmissive[2].SetConstant(fLevel / 4.0f);
}

void CTIMGame::GlowBulb(M3DOMNode* pBulb)
{
    // A lit bulb must look lit: the glass and the filament shine by
    // themselves, not only where the board's light falls on them.
    M3DOMNode* pLight = pBulb->GetChild(0);
    C3DObjectTag* pPower = pBulb->GetTagOfKind(CTIMLevel::kTagPower, 0);
    if (!pLight || !pPower) return;
    // Between runs a cable the level laid holds its lock in the power
    // value, not power: only the run's own power lights the bulb.
    const float v = m_pLevel->IsRunning() ? std::clamp(pPower->fValue / kBulbFullPower, 0.0f, 1.0f) : 0.0f;
    for (int i = 0; i < kBulbParts && i < pLight->GetObjectCount(); ++i) {
        C3DObject* pPart = pLight->GetObjectAt(i);
        CShader* pShared = FindShader(kBulbShaders[i]);
        CShaderPass* pUnlit = pShared ? pShared->GetPass(0) : nullptr;
        if (!pUnlit || (v == 0.0f && !pPart->OwnsShader())) continue;
        CShader* pOwn = pPart->OwnsShader() ? pPart->GetShader() : pPart->MakeOwnShader();
        CShaderPass* pPass = pOwn ? pOwn->GetPass(0) : nullptr;
        for (int c = 0; pPass && c < 3; ++c)
            pPass->m_aEmissive[c].SetConstant(pUnlit->m_aEmissive[c].Evaluate(0.0f) + v * kBulbGlow[i][c]);
    }
}

void CTIMGame::FollowFlagCloth(M3DOMNode* pFlag)
{
    C3DObjectTag* pTag = NamedTag(pFlag, kFlagTag);
    if (!pTag || !pTag->pSlotA || !m_pEffectList) return;
    // The slot's entry is used only while the list still holds it.
    auto* pEntry = static_cast<CEffectListEntry*>(pTag->pSlotA);
    if (!m_pEffectList->GetList().Find(pEntry).IsValid() || !pEntry->pCloth) return;
    pEntry->pCloth->MoveTo(pTag->vWorldPosition);
}

void CTIMGame::EndBalloonBurst(M3DOMNode* pBalloon)
{
    // The shreds fly once: the burst stops as soon as it has thrown them.
    CParticleSystemEntry* pEntry = SlotEffect(NamedTag(pBalloon, "Explode"));
    CParticleEmitter* pEmitter = EmitterOf(pEntry);
    if (pEmitter && pEmitter->GetParticleCount() > 0) pEmitter->SetEmitting(0);
}

void CTIMGame::WaveBarFlag()
{
    // The element bar's flag is a cloth of its own, made the first time it
    // is seen, blowing out to the right in a gusty wind.
    C3DObjectTag* pTag = NamedTag(m_pBeltFlag, kFlagTag);
    if (!pTag || !m_pBeltFlag->m_bVisible) return;
    if (!m_pBarFlagCloth) {
        m_pBarFlagCloth = std::make_unique<CCloth>(m_pPhysWorld->GetGravityValue());
        m_pBarFlagCloth->Init(pTag->vWorldPosition, CEffectList::kClothColumns, CEffectList::kClothRows,
                              CEffectList::kClothSpacing);
        m_pBarFlagCloth->Settle();
    }
    m_pBarFlagCloth->MoveTo(pTag->vWorldPosition);
    m_pBarFlagCloth->SetWind(CVector3(kBarWindLeast + static_cast<float>(CRandom::Next() % kBarWindSpread), 0.0f,
                                      kBarWindForward));
}

// The wind flag in its bar shows the cloth it is carried with, shrunk as
// the entry is to fit its slot, blowing out as the bar's own flag does.
void CTIMGame::WaveBarEntryFlag()
{
    m_pBarEntryFlag = nullptr;
    const M3DOMNode* pFlagBar = nullptr;
    for (M3DOMNode* pBar : *m_pElementBars) {
        for (M3DOMNode* pEntry : *pBar) {
            if (pEntry->m_nID != kWindFlagKind) continue;
            m_pBarEntryFlag = pEntry;
            pFlagBar = pBar;
        }
    }
    C3DObjectTag* pTag = m_pBarEntryFlag ? NamedTag(m_pBarEntryFlag, kFlagTag) : nullptr;
    if (!pTag) return;
    // Made once the entry has been fitted to its slot, at its fitted size.
    if (!m_pBarEntryFlagCloth && !m_fittedElementBars.count(pFlagBar)) return;
    if (!m_pBarEntryFlagCloth) {
        const M3DOMNode* pTemplate = GetModelManager()->GetTemplateScene()->FindByName(m_pBarEntryFlag->GetName());
        const float fLook = pTemplate && pTemplate->m_vScal.x > 0.0f ? m_pBarEntryFlag->m_vScal.x / pTemplate->m_vScal.x
                                                                      : 1.0f;
        m_pBarEntryFlagCloth = std::make_unique<CCloth>(m_pPhysWorld->GetGravityValue());
        m_pBarEntryFlagCloth->Init(pTag->vWorldPosition, CEffectList::kClothColumns, CEffectList::kClothRows,
                                   CEffectList::kClothSpacing * fLook);
        m_pBarEntryFlagCloth->Settle();
    }
    m_pBarEntryFlagCloth->MoveTo(pTag->vWorldPosition);
    m_pBarEntryFlagCloth->SetWind(CVector3(kBarWindLeast + static_cast<float>(CRandom::Next() % kBarWindSpread),
                                           0.0f, kBarWindForward));
}

void CTIMGame::DrawBarFlag(CRenderDevice* pDevice)
{
    CShader* pShader = FindShader(kFlagShader);
    if (!pShader) return;
    const C3DObject* pEntryPole = m_pBarEntryFlag ? m_pBarEntryFlag->GetObjectAt(0) : nullptr;
    const int bEntryShown = pEntryPole && pEntryPole->m_bVisible && m_pBarEntryFlag->m_bVisible &&
                            m_pElementBars->m_bVisible && !m_bStartMenu;
    const float fTime = static_cast<float>(m_pApp->GetRunClock());
    for (int nPass = 0; nPass < pShader->GetPassCount(); ++nPass) {
        pShader->BeginPass(nPass, fTime);
        if (m_pBarFlagCloth && m_pBeltFlag->m_bVisible) m_pBarFlagCloth->Draw(pDevice);
        if (m_pBarEntryFlagCloth && bEntryShown) m_pBarEntryFlagCloth->Draw(pDevice);
        pShader->EndPass(nPass);
    }
}

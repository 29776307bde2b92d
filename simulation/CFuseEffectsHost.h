#pragma once
// The game's fuse host: a burning fuse's sparks are the game's fuse-flame
// effect (CGameEffects::CreateFuseFlame), and the heat each front gives off
// goes to the heat rule the element behaviour installs (SetHeatRule). Without
// effects a fuse burns with no spark; without a heat rule its heat reaches
// nothing.
#include "simulation/IFuseHost.h"

#include <functional>

class CGameEffects;

class CFuseEffectsHost : public IFuseHost {
public:
    using HeatRule = std::function<void(CTIMLevel*, const CVector3&, float, M3DOMNode*)>;

    explicit CFuseEffectsHost(CGameEffects* pEffects) : m_pEffects(pEffects) {}

    void SetHeatRule(HeatRule rule) { m_heatRule = std::move(rule); }

    CParticleSystemEntry* CreateFuseFlame(const CVector3& vPosition) override;
    void MoveFuseFlame(CParticleSystemEntry* pFlame, const CVector3& vPosition) override;
    void StopFuseFlame(CParticleSystemEntry* pFlame) override;
    int HasLiveParticles(const CParticleSystemEntry* pFlame) override;
    void HeatAtPoint(CTIMLevel* pLevel, const CVector3& vPoint, float fStrength, M3DOMNode* pSource) override;

private:
    CGameEffects* m_pEffects; // not owned
    HeatRule m_heatRule;
};

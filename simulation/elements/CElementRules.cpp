/*
 * Builds the one table of element rules by running every family's registration into it, then
 * answers look-ups by key. An element's key comes from its name for candles, fuses and belt gears
 * and from its kind code otherwise, so Find and IsFlame both go through KeyOf.
 */
#include "simulation/elements/CElementRules.h"

#include <cstring>

#include "scene/M3DOMNode.h"
#include "simulation/elements/ElementFamilies.h"

CElementRules::CElementRules()
{
    // Family and step registrations all write through Add into the same records, so a kind's step
    // handlers join the set-up and build handlers already stored for it.
    RegisterLooseParts(*this);
    RegisterMechanics(*this);
    RegisterSteam(*this);
    RegisterPower(*this);
    RegisterFire(*this);
    RegisterWind(*this);
    RegisterLight(*this);
    RegisterRopes(*this);
    RegisterGoals(*this);
    RegisterAnimals(*this);
    RegisterLoosePartSteps(*this);
    RegisterMechanicSteps(*this);
    RegisterSteamSteps(*this);
    RegisterPowerSteps(*this);
    RegisterFireSteps(*this);
    RegisterWindSteps(*this);
    RegisterLightSteps(*this);
    RegisterRopeSteps(*this);
    RegisterGoalSteps(*this);
    RegisterAnimalSteps(*this);
}

const CElementRules& CElementRules::Get()
{
    // A function-local static, built on the first call and kept afterwards.
    static const CElementRules rules;
    return rules;
}

int CElementRules::KeyOf(const M3DOMNode* pElement)
{
    const char* pszName = pElement->GetName();
    // The name tests come before the kind code, so any name containing the candle text gets
    // kCandle whatever m_nID holds. The fuse must match exactly, while candle and belt gear only
    // need to contain their text.
    if (std::strstr(pszName, kCandleName)) return kCandle;
    if (std::strcmp(pszName, kFuseName) == 0) return kFuse;
    if (std::strstr(pszName, kBeltGearName)) return kBeltGear;
    return pElement->m_nID;
}

const SElementRules* CElementRules::Find(const M3DOMNode* pElement) const
{
    return pElement ? FindKey(KeyOf(pElement)) : nullptr;
}

const SElementRules* CElementRules::FindKey(int nKey) const
{
    auto it = m_rules.find(nKey);
    return it == m_rules.end() ? nullptr : &it->second;
}

int CElementRules::IsCandle(const M3DOMNode* pElement)
{
    return pElement && std::strstr(pElement->GetName(), kCandleName) != nullptr;
}

int CElementRules::IsFlame(const M3DOMNode* pElement)
{
    const SElementRules* pRules = Get().Find(pElement);
    return pRules && pRules->bFlame;
}

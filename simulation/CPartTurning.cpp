#include "simulation/CPartTurning.h"

#include <cmath>
#include <cstring>

#include "scene/CPhysBody.h"
#include "scene/M3DOMNode.h"
#include "simulation/NodeWalk.h"

namespace {

constexpr float kFullTurn = 6.2831855f;

// What a speed turns, by part name. bFromFirstSibling: the part is drawn
// turning with its element's first child's rotation speed times fFactor
// instead of its own.
struct STurnRow {
    const char* pszName;
    int nRotationAxis;
    int nAngularAxis;
    int bFromFirstSibling;
    float fFactor;
};

// The gear pair's big wheel has 16 teeth, the small one 10: meshing, the
// small one turns 1.6 times as fast, the other way.
constexpr float kGearPairMesh = -16.0f / 10.0f;

constexpr STurnRow kRows[] = {
    {"tmo_wind_fan_rotor", CPartTurning::kAxisX, CPartTurning::kAxisX, 0, 1.0f},
    {"tmo_power_switch_lever", CPartTurning::kAxisZ, CPartTurning::kAxisX, 0, 1.0f},
    {"tmo_heat_vessel_kettle", CPartTurning::kNone, CPartTurning::kNone, 0, 1.0f},
    {"tmo_gear_pair_small", CPartTurning::kAxisZ, CPartTurning::kNone, 1, kGearPairMesh},
};

const STurnRow* FindRow(const M3DOMNode* pNode)
{
    for (const STurnRow& row : kRows)
        if (std::strcmp(pNode->GetName(), row.pszName) == 0) return &row;
    return nullptr;
}

int MovedByPhysics(const M3DOMNode* pNode)
{
    const CPhysBody* pBody = pNode->GetBody();
    return pBody && !pBody->IsStatic();
}

void Turn(M3DOMNode* pNode, int nAxis, float fSpeed, double dt)
{
    if (fSpeed == 0.0f || nAxis == CPartTurning::kNone) return;
    const float fTurn = static_cast<float>(CPartTurning::GetTurn(pNode, nAxis) + fSpeed * dt);
    CPartTurning::SetTurn(pNode, nAxis, std::fmod(fTurn, kFullTurn));
}

} // namespace

void CPartTurning::TurnElements(M3DOMNode* pElements, double dt)
{
    if (!pElements) return;
    for (M3DOMNode* pElement : *pElements) ForEachNode(pElement, [dt](M3DOMNode* pNode) { TurnNode(pNode, dt); });
}

void CPartTurning::TurnNode(M3DOMNode* pNode, double dt)
{
    if (!pNode || MovedByPhysics(pNode)) return;
    const STurnRow* pRow = FindRow(pNode);
    if (pRow && pRow->bFromFirstSibling) {
        M3DOMNode* pParent = pNode->GetParent();
        M3DOMNode* pFirst = pParent ? pParent->GetChild(0) : nullptr;
        if (pFirst && pFirst != pNode) Turn(pNode, pRow->nRotationAxis, pFirst->m_fRotationSpeed * pRow->fFactor, dt);
        return;
    }
    // A part with an angular speed is drawn by it; its rotation speed then
    // only carries a belt's speed on (the heated vessel's ball).
    if (pNode->m_fAngularSpeed != 0.0f)
        Turn(pNode, pRow ? pRow->nAngularAxis : kAxisZ, pNode->m_fAngularSpeed, dt);
    else
        Turn(pNode, pRow ? pRow->nRotationAxis : kAxisZ, pNode->m_fRotationSpeed, dt);
}

void CPartTurning::SetTurn(M3DOMNode* pNode, int nAxis, float fTurn)
{
    if (pNode->m_bRelativeRotation) {
        pNode->m_vRotRel.At(nAxis) = fTurn;
        const M3DOMNode* pParent = pNode->GetParent();
        pNode->m_vRot.At(nAxis) = (pParent ? pParent->m_vRot.At(nAxis) : 0.0f) + fTurn;
    } else {
        pNode->m_vRot.At(nAxis) = fTurn;
    }
}

float CPartTurning::GetTurn(const M3DOMNode* pNode, int nAxis)
{
    return pNode->m_bRelativeRotation ? pNode->m_vRotRel.At(nAxis) : pNode->m_vRot.At(nAxis);
}

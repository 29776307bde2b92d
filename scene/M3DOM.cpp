/*
 * Builds the live and template scenes over the manager's shared tag-kind and particle lists, then
 * the scripter, which gets the manager itself; tag kinds are made here and owned by that list.
 */
#include "scene/M3DOM.h"

#include "scene/M3DOMScripter.h"

M3DOM::M3DOM(CLogFile* pLog, CRenderDevice* pDevice, CGfxHandler* pGfx, CShaderHandler* pShaders)
    : m_pLog(pLog), m_tagKinds(kTagKindBlockSize)
{
    m_pScene = std::make_unique<M3DOMScene>(pLog, pDevice, pGfx, pShaders, &m_tagKinds, &m_particles);
    m_pTemplates = std::make_unique<M3DOMScene>(pLog, pDevice, pGfx, pShaders, &m_tagKinds, &m_particles);
    m_pScripter = std::make_unique<M3DOMScripter>(this);
}

M3DOM::~M3DOM()
{
    m_pScripter.reset();
    m_pScene.reset();
    m_pTemplates.reset();
    m_particles.DeleteAll();
    m_tagKinds.DeleteAll();
}

CTagKind* M3DOM::AddTagKind(const char* pszName, int nCode, int bWaiveFacing)
{
    CTagKind* pKind = new CTagKind(pszName, nCode, bWaiveFacing);
    m_tagKinds.Add(pKind);
    return pKind;
}

void M3DOM::SetSharedValues(double* pTimeStep, double* pSecondValue)
{
    m_pScene->SetSharedValues(pTimeStep, pSecondValue);
    m_pTemplates->SetSharedValues(pTimeStep, pSecondValue);
}

M3DOMNode* M3DOM::CloneTree(const M3DOMNode* pNode, M3DOMScene* pScene) const
{
    // Null for a null node; otherwise the node's own Clone with no new parent.
    return pNode ? pNode->Clone(pScene, nullptr) : nullptr;
}

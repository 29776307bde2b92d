/*
 * Looks up tags, children, named parts and 3D objects of an element, answering null both for a
 * null element and for a missing part. A missing part is reported through Missing to the level's
 * WarnOnce. The static helpers read shared node data: the element root, a tag's kind, the mirror
 * sign, names, the tick length and the clock. They fall back to -1, 1, 0, 0.01 or the node itself
 * when the data is absent.
 */
#include "simulation/CElementAccess.h"

#include "scene/C3DObject.h"
#include "scene/CTagKind.h"
#include "scene/M3DOMNode.h"
#include "simulation/CTIMLevel.h"

#include <cstdio>

namespace {
const double kDefaultTickLength = 0.01;
}

void CElementAccess::Missing(const M3DOMNode* pElement, const char* pszFormat, const char* pszWhat,
                             int n) const
{
    char szLine[160];
    // One format carries one string and one int, truncated at 159 characters; with no level
    // nothing is reported.
    std::snprintf(szLine, sizeof(szLine), pszFormat, pszWhat, n);
    if (m_pLevel) m_pLevel->WarnOnce(pElement, szLine);
}

C3DObjectTag* CElementAccess::Tag(const M3DOMNode* pElement, const char* pszName) const
{
    if (!pElement) return nullptr;
    C3DObjectTag* pTag = pElement->FindTag(pszName);
    // "%.0d" prints nothing for the value 0, so the int that the shared format expects is consumed
    // without appearing in the text.
    if (!pTag) Missing(pElement, "has no tag \"%s\"%.0d", pszName, 0);
    return pTag;
}

C3DObjectTag* CElementAccess::KindTag(const M3DOMNode* pElement, int nCode, int n) const
{
    if (!pElement) return nullptr;
    C3DObjectTag* pTag = pElement->GetTagOfKind(nCode, n);
    if (!pTag) {
        char szKind[16];
        // The kind code is turned into text first because Missing takes only one int, which is
        // used here for the index.
        std::snprintf(szKind, sizeof(szKind), "%d", nCode);
        Missing(pElement, "has no tag of kind %s at %d", szKind, n);
    }
    return pTag;
}

M3DOMNode* CElementAccess::Child(const M3DOMNode* pElement, int n) const
{
    if (!pElement) return nullptr;
    // The index is checked against the child count before GetChild, so -1 or any index past the
    // end answers null and is reported.
    M3DOMNode* pChild = n >= 0 && n < pElement->GetChildCount() ? pElement->GetChild(n) : nullptr;
    if (!pChild) Missing(pElement, "has no child%s %d", "", n);
    return pChild;
}

M3DOMNode* CElementAccess::Part(M3DOMNode* pElement, const char* pszName) const
{
    if (!pElement) return nullptr;
    M3DOMNode* pPart = pElement->FindByName(pszName);
    if (!pPart) Missing(pElement, "has no part \"%s\"%.0d", pszName, 0);
    return pPart;
}

C3DObject* CElementAccess::Object(const M3DOMNode* pElement, int n) const
{
    if (!pElement) return nullptr;
    C3DObject* pObject = n >= 0 && n < pElement->GetObjectCount() ? pElement->GetObjectAt(n) : nullptr;
    if (!pObject) Missing(pElement, "has no 3D object%s %d", "", n);
    return pObject;
}

M3DOMNode* CElementAccess::NodeOfTag(const C3DObjectTag* pTag)
{
    return pTag && pTag->pOwner ? pTag->pOwner->GetOwner() : nullptr;
}

M3DOMNode* CElementAccess::Root(M3DOMNode* pNode)
{
    // The climb includes the node itself. Example: with part → body → element, where only the
    // element has m_nBks 1, the element is answered. If no node on the way up has it, the starting
    // node is answered, and null stays null.
    for (M3DOMNode* p = pNode; p; p = p->GetParent()) {
        if (p->m_nBks == 1) return p;
    }
    return pNode;
}

int CElementAccess::TagKind(const C3DObjectTag* pTag)
{
    return pTag && pTag->pKind ? pTag->pKind->GetCode() : -1;
}

float CElementAccess::FlipSign(const M3DOMNode* pPart)
{
    const C3DObject* pObject = pPart && pPart->GetObjectCount() > 0 ? pPart->GetObjectAt(0) : nullptr;
    return pObject && pObject->m_vScale.x < 0.0f ? -1.0f : 1.0f;
}

int CElementAccess::NameIs(const M3DOMNode* pNode, const char* pszName)
{
    return pNode && pszName && std::strcmp(pNode->GetName(), pszName) == 0;
}

int CElementAccess::NameHas(const M3DOMNode* pNode, const char* pszText)
{
    return pNode && pszText && std::strstr(pNode->GetName(), pszText) != nullptr;
}

double CElementAccess::TickLength(const M3DOMNode* pNode)
{
    return pNode && pNode->m_pTimeStep ? *pNode->m_pTimeStep : kDefaultTickLength;
}

double CElementAccess::Now(const M3DOMNode* pNode)
{
    return pNode && pNode->m_pSecondValue ? *pNode->m_pSecondValue : 0.0;
}

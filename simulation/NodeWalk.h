#pragma once
// The walks over element trees that the level's parts share: a copy of a
// node's children (a loop over the copy survives rules that delete or move
// children), every node of a subtree, and every tag of a subtree.
#include <vector>

#include "scene/C3DObject.h"
#include "scene/M3DOMNode.h"

// A copy of the node's children (none for null).
inline std::vector<M3DOMNode*> ChildrenOf(const M3DOMNode* pNode)
{
    std::vector<M3DOMNode*> aChildren;
    if (pNode) {
        for (M3DOMNode* pChild : *pNode) aChildren.push_back(pChild);
    }
    return aChildren;
}

// Calls visit(node) for the node and each of its descendants, parents first.
template <typename F> void ForEachNode(M3DOMNode* pNode, F&& visit)
{
    visit(pNode);
    for (M3DOMNode* pChild : *pNode) ForEachNode(pChild, visit);
}

// Calls visit(object, tag) for every tag of the subtree, depth-first with a
// node's objects before its children (the order of M3DOMNode's tag queries).
template <typename F> void ForEachTag(const M3DOMNode* pNode, F&& visit)
{
    for (C3DObject* pObject : pNode->GetObjects()) {
        for (int i = 0; i < pObject->GetTagCount(); ++i) visit(pObject, pObject->GetTag(i));
    }
    for (M3DOMNode* pChild : *pNode) ForEachTag(pChild, visit);
}

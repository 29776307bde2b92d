/*
 * Keeps values by pointer. Capture walks the selection's subtrees and the placed elements' links.
 * Restore writes each saved value back and then drops the snapshot, so a snapshot is restored at
 * most once.
 */
#include "game/CEditorUndo.h"

void CEditorUndo::Capture(M3DOMNode* pSelection, M3DOMNode* pPlaced, int nLinkCount)
{
    // Any earlier snapshot is dropped, so only the latest capture is held.
    Forget();
    for (int i = 0; pSelection && i < pSelection->GetChildCount(); ++i) CaptureSubtree(pSelection->GetChild(i));
    for (int i = 0; pPlaced && i < pPlaced->GetChildCount(); ++i) {
        M3DOMNode* pElement = pPlaced->GetChild(i);
        m_targets.push_back({pElement, {pElement->m_pLinkedNode, pElement->m_nConnectedTo}});
    }
    m_nLinkCount = nLinkCount;
    m_bHeld = 1;
}

void CEditorUndo::CaptureSubtree(M3DOMNode* pNode)
{
    // Only the M3DOMNodeFields base of the node is copied; its objects are saved separately below.
    m_nodes.push_back({pNode, static_cast<const M3DOMNodeFields&>(*pNode)});
    for (int i = 0; i < pNode->GetObjectCount(); ++i) {
        C3DObject* pObject = pNode->GetObjectAt(i);
        m_objects.push_back({pObject, static_cast<const C3DObjectSettings&>(*pObject)});
    }
    for (int i = 0; i < pNode->GetChildCount(); ++i) CaptureSubtree(pNode->GetChild(i));
}

int CEditorUndo::Restore()
{
    // Restore assigns through base-class references, so every captured node and object must still
    // exist.
    for (auto& node : m_nodes) static_cast<M3DOMNodeFields&>(*node.first) = node.second;
    for (auto& object : m_objects) static_cast<C3DObjectSettings&>(*object.first) = object.second;
    for (auto& target : m_targets) {
        target.first->m_pLinkedNode = target.second.first;
        target.first->m_nConnectedTo = target.second.second;
    }
    const int nLinkCount = m_nLinkCount;
    Forget();
    return nLinkCount;
}

void CEditorUndo::Forget()
{
    m_nodes.clear();
    m_objects.clear();
    m_targets.clear();
    m_bHeld = 0;
}

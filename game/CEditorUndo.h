#pragma once
// A snapshot of what an editor selection action may change, taken before
// the action and put back when the action leaves the selection in a bad
// place. Running the action again with the opposite argument is no undo:
// turns are clamped (a rocket past its limit stays where it was, so turning
// back moves it), flips and the gravity switch's three states do not undo
// themselves, and a fuse's turn takes a new dummy into the hand.
//
// The snapshot holds the plain values of every node of the selected
// elements' subtrees and of their objects (positions, turns, scales,
// states, marks), the target links of the placed elements (a lock toggle
// clears the link of the element that points at the toggled one) and the
// level's link count. Nodes are not added or removed between Capture and
// Restore; Forget drops the snapshot when they might be.
#include <utility>
#include <vector>

#include "scene/C3DObject.h"
#include "scene/M3DOMNode.h"

class CEditorUndo {
public:
    CEditorUndo() = default;
    virtual ~CEditorUndo() = default;
    CEditorUndo(const CEditorUndo&) = delete;
    CEditorUndo& operator=(const CEditorUndo&) = delete;

    // Takes the snapshot of the selection's elements, the placed elements'
    // target links and the link count.
    void Capture(M3DOMNode* pSelection, M3DOMNode* pPlaced, int nLinkCount);
    // Puts everything back; answers the link count that was captured.
    int Restore();
    void Forget();
    int HasSnapshot() const { return m_bHeld; }

private:
    void CaptureSubtree(M3DOMNode* pNode);

    std::vector<std::pair<M3DOMNode*, M3DOMNodeFields>> m_nodes;
    std::vector<std::pair<C3DObject*, C3DObjectSettings>> m_objects;
    std::vector<std::pair<M3DOMNode*, std::pair<M3DOMNode*, int>>> m_targets;
    int m_nLinkCount = 0;
    int m_bHeld = 0;
};

#pragma once
// How a parts-bar entry is shown in its slot, so that a child sees what the
// part is: a part bigger than the slot is shrunk to fit it, and a flat part
// (a board or a rail, which the board's camera sees only by its edge) is
// tipped towards the player so that its broad face shows. The look changes
// only the entry's scale and its turn about x; `Restore` gives a copy taken
// from the bar the template's scale and turn back before it is placed.
// Bar entries are rebuilt from their templates whenever the bar is arranged,
// so a stored entry's look is never read back.
class CVector3;
class M3DOMNode;
class M3DOMScene;

class CBarEntryLook {
public:
    // The widest part that fits the bar board's frame.
    static constexpr float kSlotSize = 0.8f;
    // A part whose height is below this share of its width is flat.
    static constexpr float kFlatShare = 0.25f;
    // The tip of a flat part towards the camera (radians about x).
    static constexpr float kFlatTip = -1.25f;

    // Tips and shrinks the entry (refreshed in the scene); answers the scale
    // factor it applied (1 when the part fits).
    static float Apply(M3DOMScene* pScene, M3DOMNode* pEntry);
    // Only the tip, for a bar whose slots are wide enough for every part;
    // answers 1 when the entry was flat and is tipped now.
    static int TipIfFlat(M3DOMScene* pScene, M3DOMNode* pEntry);
    // Shrinks the entry, measured as the scene last placed it, about its
    // origin (refreshed in the scene) until it stays within the given reach:
    // half the slot's width to each side, fUp above and fDown below; answers
    // the factor applied (1 when it fits).
    static float FitSlot(M3DOMScene* pScene, M3DOMNode* pEntry, float fHalfWidth, float fUp, float fDown);
    // Undoes the look on a copy of the entry, measured against the template.
    static void Restore(M3DOMNode* pCopy, const M3DOMNode* pTemplate);
    // The box around the subtree's models as they are drawn (scaled and
    // turned, unlike the node's own bounds); 0 when it has no model.
    static int DrawnBounds(const M3DOMNode* pNode, CVector3* pMin, CVector3* pMax);

private:
    static constexpr float kNoBounds = 1.0e9f;
    static void GrowDrawnBounds(const M3DOMNode* pNode, CVector3* pMin, CVector3* pMax);
    static void Tip(M3DOMNode* pNode, float fAngle);
    static void Shrink(M3DOMNode* pNode, float fFactor);
};

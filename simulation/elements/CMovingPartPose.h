#pragma once
// The pose a moving part of a mirrored or turned element takes: the arm of a
// catapult, the board and lever of a trap door, the bar of a mounted bar.
// A part's node inherits neither its element's mirror nor its turn (its
// offset is not turned and its scale is its own), so without this it would
// stand unflipped and level. The run gives each part this pose before the
// bodies are built; the editor draws the part's objects with it while the
// level stands, so that what the player builds is what the run starts with.
// Nothing here changes what a level file keeps.
#include "core/CVector3.h"

class M3DOMNode;

class CMovingPartPose {
public:
    static constexpr int kMaxParts = 2;

    // The part's pose on the board: position, z turn and scale.
    struct SPose {
        CVector3 vPos;
        float fTurnZ = 0.0f;
        CVector3 vScale;
    };

    // The moving parts of the element (none for other kinds, and none for a
    // seesaw, which shares the mounted bar's kind but turns its board itself);
    // returns how many were written.
    static int FindParts(M3DOMNode* pElement, M3DOMNode* apParts[kMaxParts]);
    // 1 when the element is mirrored or turned, so that its parts need a pose.
    static int NeedsPose(const M3DOMNode* pElement);
    // The pose of one part of the element, from the part's stored offset and turn.
    static SPose Compute(const M3DOMNode* pElement, const M3DOMNode* pPart);
    // Places the objects of every moving part of the element as the pose
    // puts them (the scene's next update places them as stored again).
    static void PlaceObjects(M3DOMNode* pElement);
};

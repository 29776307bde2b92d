#pragma once
// Turns the drawn parts of the placed elements by the speeds their rules
// wrote: every node of an element's subtree with a rotation speed or an
// angular speed turns by speed x tick length about its axis, once a tick.
// Where a rule gives a part both, the angular speed is the drawn one (the
// rotation speed then only carries a belt's speed on).
//
// The rules only write speeds (m_fRotationSpeed, m_fAngularSpeed); this is
// the one place that turns nodes by them, so a rotor, a gear or a flywheel
// on screen shows what the rules made of the power, steam or wind.
//
// The axis is z (the board's plane) unless the table in the source names
// another for a part: the fan's blades turn about x, the power switch lever
// tips about x, the heated vessel's kettle stands still. The small wheel of
// the gear pair is drawn meshing with the big one (turning against it by
// their teeth) while its rule speed stays the big one's. A node whose body
// is dynamic is left alone: the physics turns it and the pose copy shows it.
#include "core/CVector3.h"

class M3DOMNode;

class CPartTurning {
public:
    // The axes a speed may turn; kNone leaves the node as it is.
    enum { kAxisX = 0, kAxisY = 1, kAxisZ = 2, kNone = 3 };

    // Turns every node below (and including) each child of pElements by one
    // tick of dt seconds.
    static void TurnElements(M3DOMNode* pElements, double dt);
    // Turns one node (not its children) by one tick.
    static void TurnNode(M3DOMNode* pNode, double dt);

    // Sets a node's turn about an axis, through its relative turn when its
    // rotation follows its parent's, so that the next transform update keeps it.
    static void SetTurn(M3DOMNode* pNode, int nAxis, float fTurn);
    // The node's turn about an axis (its relative turn when it follows its parent).
    static float GetTurn(const M3DOMNode* pNode, int nAxis);
};

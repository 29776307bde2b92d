#pragma once
// The set-up of elements and the preparation of a run.
//
// Set-up (SetupElements) attaches to an element's tags what its kind needs:
// particle emitters, light cones, cone attachments, the cloth of a flag, own
// shaders and the looks of switchable elements (the rules of each kind live
// in simulation/elements). It runs after a level is restored (placed
// elements, then the bar), after an element returns to the bar and when the
// game takes an element into the hand. Each emitter, cone or cloth is made
// only when its slot is still empty, so setting up twice makes nothing twice.
//
// Preparation (PrepareSimulation) runs at a run start on the level rebuilt
// from the run snapshot: the goals are counted, no element holds a sound
// channel, flames burn by their state, wind makers aim their cones and bend
// the candle flames, every element's initial state is its state, and the
// physics is built.
class CAffectorCollide;
class CTIMLevel;
class M3DOMNode;

class CElementSetup {
public:
    explicit CElementSetup(CTIMLevel& level) : m_level(level) {}

    // Sets up every child element of the node; then every Wheel, Power and
    // Rope tag under the node gets the value 0.
    void SetupElements(M3DOMNode* pNode);
    // Sets up one element.
    void SetupElement(M3DOMNode* pElement);
    // Every Wheel, Power and Rope tag under the node gets the value 0.
    void ClearConnectionValues(M3DOMNode* pNode);
    // Prepares a run and has the game build the physics (ISimulationHost).
    void PrepareSimulation();
    // Adds the affector to the Heat-tag emitter of every placed candle.
    void AddFlameAffectors(CAffectorCollide* pAffector);

private:

    CTIMLevel& m_level;
};

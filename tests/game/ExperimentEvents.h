// The events an experiment's idea depends on, as its description lists
// them ("event" lines), watched tick by tick in a run of the game lab: each
// is a thing the player sees (a part moved or turned, two parts met, a goal
// reached, a lamp lit, power or wind at a tag, a part gone). The watcher
// keeps the first tick of each; the solve test asks that every event
// happened, in the listed order.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "scene/C3DObject.h"
#include "scene/M3DOMNode.h"
#include "simulation/CTIMLevel.h"
#include "tools/labgen/ExperimentDescription.h"

namespace gametest {

// How far a part must move or turn before it counts as moved or turned.
inline constexpr float kEventMove = 0.05f;
inline constexpr float kEventTurn = 0.1f;
// Events are still watched for this many ticks after the solve: a goal may
// be reached a moment before the parts it sets going have visibly moved.
inline constexpr int kEventTicksAfterSolve = 200;
// Power and wind that count as present at a tag.
inline constexpr float kEventPower = 1.0f;
inline constexpr float kEventWind = 0.5f;

class CExperimentEvents {
public:
    // Ties the description's labels to the placed elements of the running
    // level: in the description's order, each label takes the next placed
    // element of its template (the level holds them in that order, with
    // plugs and the like between them).
    CExperimentEvents(const SExperiment& experiment, CTIMLevel* pLevel) : m_experiment(experiment), m_pLevel(pLevel)
    {
        M3DOMNode* pElements = pLevel->GetElements();
        int nNext = 0;
        for (const SElementSpec& spec : experiment.elements) {
            M3DOMNode* pFound = nullptr;
            for (int i = nNext; i < pElements->GetChildCount() && !pFound; ++i) {
                if (spec.templ == pElements->GetChild(i)->GetName()) {
                    pFound = pElements->GetChild(i);
                    nNext = i + 1;
                }
            }
            m_labels.push_back(spec.label);
            m_elements.push_back(pFound);
        }
        for (const SEventSpec& ev : experiment.events) {
            SWatch w;
            w.pNode = Part(ev);
            if (w.pNode) {
                w.vStartPos = w.pNode->m_vPos;
                w.vStartRot = w.pNode->m_vRot;
            }
            m_watches.push_back(w);
        }
    }

    // Looks at every event once more; nTick is the tick just run.
    void Observe(int nTick)
    {
        for (size_t i = 0; i < m_watches.size(); ++i) {
            if (m_watches[i].nFirstTick < 0 && Happens(m_experiment.events[i], m_watches[i]))
                m_watches[i].nFirstTick = nTick;
        }
    }

    // Problems found: an event that never happened, one that happened
    // before the one listed ahead of it, a label without its element.
    std::vector<std::string> Faults() const
    {
        std::vector<std::string> faults;
        int nLast = 0;
        for (size_t i = 0; i < m_watches.size(); ++i) {
            const SEventSpec& ev = m_experiment.events[i];
            const std::string name = Describe(ev);
            if (!m_watches[i].pNode) {
                faults.push_back(name + ": no such element or part in the level");
            } else if (m_watches[i].nFirstTick < 0) {
                faults.push_back(name + ": never happened");
            } else if (m_watches[i].nFirstTick < nLast) {
                faults.push_back(name + ": happened at tick " + std::to_string(m_watches[i].nFirstTick) +
                                 ", before the event listed ahead of it (tick " + std::to_string(nLast) + ")");
            } else {
                nLast = m_watches[i].nFirstTick;
            }
        }
        return faults;
    }

    int FirstTick(size_t nEvent) const { return m_watches[nEvent].nFirstTick; }
    // The placed element of a label (null when the level has none for it).
    M3DOMNode* Element(const std::string& label) const
    {
        for (size_t i = 0; i < m_labels.size(); ++i)
            if (m_labels[i] == label) return m_elements[i];
        return nullptr;
    }
    static std::string Describe(const SEventSpec& ev)
    {
        std::string s = "event " + ev.what + " " + ev.label + (ev.part.empty() ? "" : "." + ev.part);
        if (!ev.other.empty()) s += " " + ev.other;
        return s + " (line " + std::to_string(ev.nLine) + ")";
    }

private:
    struct SWatch {
        M3DOMNode* pNode = nullptr;
        CVector3 vStartPos;
        CVector3 vStartRot;
        int nFirstTick = -1;
    };

    M3DOMNode* Part(const SEventSpec& ev) const
    {
        M3DOMNode* pElement = Element(ev.label);
        return pElement && !ev.part.empty() ? pElement->FindByName(ev.part.c_str()) : pElement;
    }
    // Still in the level (a rule may have deleted it): only then is it looked at.
    int Placed(const M3DOMNode* pElement) const { return pElement && m_pLevel->GetElements()->HasChild(pElement); }
    static float Turned(float fNow, float fStart) { return std::fabs(std::remainder(fNow - fStart, 6.2831855f)); }
    static int AnyTagAbove(M3DOMNode* pNode, int nKind, float fLevel)
    {
        for (int i = 0; i < pNode->CountTagsOfKind(nKind); ++i)
            if (std::fabs(pNode->GetTagOfKind(nKind, i)->fValue) > fLevel) return 1;
        return 0;
    }
    static int Hidden(const M3DOMNode* pNode)
    {
        const C3DObject* pObject = pNode->GetObjectAt(0);
        return !pNode->m_bVisible || (pObject && !pObject->m_bVisible);
    }

    int Happens(const SEventSpec& ev, const SWatch& w) const
    {
        M3DOMNode* pElement = Element(ev.label);
        if (!w.pNode || !pElement) return 0;
        if (ev.what == "gone") return !Placed(pElement) || Hidden(w.pNode);
        if (!Placed(pElement)) return 0;
        M3DOMNode* pNode = w.pNode;
        if (ev.what == "moves")
            return std::hypot(pNode->m_vPos.x - w.vStartPos.x, pNode->m_vPos.y - w.vStartPos.y) > kEventMove;
        if (ev.what == "turns") {
            for (int a = 0; a < 3; ++a)
                if (Turned(pNode->m_vRot.At(a), w.vStartRot.At(a)) > kEventTurn) return 1;
            return 0;
        }
        if (ev.what == "near") {
            M3DOMNode* pOther = Element(ev.other);
            return Placed(pOther) &&
                   std::hypot(pNode->m_vPos.x - pOther->m_vPos.x, pNode->m_vPos.y - pOther->m_vPos.y) < ev.fValue;
        }
        if (ev.what == "goal") return pNode->m_bGoalReached || pNode->m_bTargetReached;
        if (ev.what == "state") return pNode->m_fValF == ev.fValue;
        if (ev.what == "power") return AnyTagAbove(pNode, CTIMLevel::kTagPower, kEventPower);
        if (ev.what == "wind") return AnyTagAbove(pNode, CTIMLevel::kTagWind, kEventWind);
        return 0;
    }

    const SExperiment& m_experiment;
    CTIMLevel* m_pLevel;
    std::vector<std::string> m_labels;
    std::vector<M3DOMNode*> m_elements;
    std::vector<SWatch> m_watches;
};

} // namespace gametest

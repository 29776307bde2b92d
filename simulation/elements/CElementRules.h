#pragma once
// The element rules by kind: one record of handlers per kind code, filled by
// the family files of this folder (one per family the player knows from the
// parts bar: loose parts and balls, mechanics, steam, power, fire, wind,
// light, ropes and cutting, goals, animals). A rule of a kind is found in
// one place: the family file that registers it.
//
// Most kinds are known by their kind code (ID). Candles, fuses and belt
// gears are known by their names and get keys of their own (kCandle,
// kFuse, kBeltGear); an element whose name marks it as one of these follows
// those rules whatever its code.
//
// Every handler is optional; a kind without a record has no rules (no body,
// nothing set up).
#include <map>

class CElementContext;
class M3DOMNode;

struct SElementRules {
    typedef void (*Handler)(CElementContext& context, M3DOMNode* pElement);

    // Set-up of the helper objects (emitters, cones, cloth, looks); runs
    // whenever the element is set up and makes only what its slots lack.
    Handler pfnSetup = nullptr;
    // Preparation of a run, after the set-up of the rebuilt level.
    Handler pfnPrepare = nullptr;
    // The physics build of a run start: bodies, materials, joints, fields.
    Handler pfnBuild = nullptr;
    // After every physics step: poses copied back and pose-driven rules.
    Handler pfnSync = nullptr;
    // The behaviour of a tick while a run is on (CElementStep): the first
    // pass over the placed elements, then the second.
    Handler pfnStep = nullptr;
    Handler pfnStepLate = nullptr;
    // A free body: the element is one body, its pose is copied back and the
    // zone goals are tested after every step.
    int bFree = 0;
    // A flame element: its Heat emitter burns while its state is on.
    int bFlame = 0;
};

class CElementRules {
public:
    // Keys of the kinds known by name.
    enum { kCandle = -1, kFuse = -2, kBeltGear = -3 };
    static constexpr const char* kCandleName = "tmo_candle"; // every candle contains it
    static constexpr const char* kFuseName = "tmo_fuze";     // exactly
    static constexpr const char* kBeltGearName = "tmo_belt_gear"; // contained

    // The table of every family, built on first use.
    static const CElementRules& Get();

    // The key of an element: its name's key for the kinds known by name, else its kind code.
    static int KeyOf(const M3DOMNode* pElement);
    // The rules of an element, or null.
    const SElementRules* Find(const M3DOMNode* pElement) const;
    const SElementRules* FindKey(int nKey) const;
    // True for a candle (any name containing "tmo_candle").
    static int IsCandle(const M3DOMNode* pElement);
    static int IsFlame(const M3DOMNode* pElement);

    // Registration (family files): the record of a key, made empty the first time.
    SElementRules& Add(int nKey) { return m_rules[nKey]; }
    // The number of keys with a record.
    int GetCount() const { return static_cast<int>(m_rules.size()); }

private:
    CElementRules();
    std::map<int, SElementRules> m_rules;
};

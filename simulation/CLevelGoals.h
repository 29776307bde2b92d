#pragma once
// Goals, activation and solving of the level. An element may carry a GOAL
// (reached when it does its thing: is switched, lit, burst, driven, hit or
// reaches a zone) and a target (reached when it touches its target element or
// overlaps its target zone). The element rules, the contact rules and the
// zone test report reached goals here; the last one solves the level, which
// gives the parts and time bonuses, scores the first solve of a visit and,
// two seconds later, shows the level-done dialog.
//
// Only elements placed in the level count: a report from a parts-bar entry,
// a part of an element or an element already taken out is ignored (and
// logged once per element), and a goal reported twice counts once.
class CTIMLevel;
class M3DOMNode;

class CLevelGoals {
public:
    // Seconds between the solve and the level-done dialog.
    static constexpr double kLevelDoneDelay = 2.0;
    static constexpr int kBestRating = 0;
    static constexpr int kWorstRating = 4;
    // Number of praise texts the level-done dialog picks from.
    static constexpr int kPraiseCount = 3;
    static constexpr int kGoalZoneKind = 8;
    static constexpr int kMarkerKind = 9;
    // A class value no object carries: the zone test leaves no class out.
    static constexpr float kNoExcludedClass = -1.0f;

    explicit CLevelGoals(CTIMLevel* pLevel) : m_pLevel(pLevel) {}
    CLevelGoals(const CLevelGoals&) = delete;
    CLevelGoals& operator=(const CLevelGoals&) = delete;

    // Clears both reached flags of every placed element and sets the level's
    // goal count (one per element with a GOAL, one per element with a target)
    // and its reached count 0. Answers the goal count.
    int CountGoals();
    // Marks the element's goal (or, with bTarget, its target goal) reached.
    // Answers 1 when this call marked a new goal. The goal that makes the
    // reached count reach the goal count solves the level; with bForce the
    // level is solved at once. Nothing (0) once the level is solved.
    int OnGoalReached(M3DOMNode* pElement, int bTarget, int bForce);
    // The zone test of an element E and one of its moving parts X: every
    // placed goal zone other than X that X's objects overlap reaches its
    // goal; E's target goal is reached when its target is a goal zone that X
    // overlaps.
    void CheckZoneGoals(M3DOMNode* pElement, M3DOMNode* pPart);
    // Once per tick: the time counter runs down in level-play mode while the
    // level is unsolved (stopping at 0), whether or not a run is on, once the
    // task text is closed.
    void TickTimeCounter(double dTickLength);
    // Once per frame: shows the level-done dialog on the first frame more
    // than two seconds after the solve (level-play mode, a run on, no
    // certificate shown, the dialog not yet shown for this solve); keeps the parts bonus
    // while the level is unsolved.
    void UpdateLevelDone();
    // 4 - (time bonus x 5) / time value, held to 0 (best) .. 4; the worst
    // rating for a time value of 0.
    static int ResultRating(int nTimeBonus, unsigned nTimeValue);

private:
    int IsPlaced(const M3DOMNode* pElement) const;
    int MarkReached(M3DOMNode* pElement, int bTarget);
    void Solve();
    void ScoreSolve();
    // The run clock the scene's nodes share.
    double Clock() const;

    CTIMLevel* m_pLevel;
    int m_bLevelDoneShown = 0;
};

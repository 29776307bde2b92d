/*
 * Keeps the level's goal bookkeeping. CountGoals resets every placed element's two reached flags
 * and the counts. MarkReached raises one flag and the reached count, and OnGoalReached calls Solve
 * when the count reaches the goal count, or at once when forced. Solve stamps the solve time from
 * the run clock and fixes the parts bonus. In level-play mode it also prepares the level-done
 * dialog, copies the time counter and scores the first solve through ScoreSolve. UpdateLevelDone
 * later shows that dialog once per solve, and TickTimeCounter runs the counter down until the
 * level is solved.
 */
#include "simulation/CLevelGoals.h"

#include "core/CRandom.h"
#include "scene/M3DOMNode.h"
#include "scene/M3DOMScene.h"
#include "simulation/CElementAccess.h"
#include "simulation/CTIMLevel.h"
#include "simulation/ILevelHost.h"
#include "simulation/ISimulationHost.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

// Each element adds up to two goals: one with a nonzero m_nGoal and a linked node adds 2, one with
// neither adds 0.
int CLevelGoals::CountGoals()
{
    int nGoals = 0;
    if (M3DOMNode* pElements = m_pLevel->GetElements()) {
        for (M3DOMNode* pElement : *pElements) {
            nGoals += pElement->m_nGoal != 0;
            nGoals += pElement->m_pLinkedNode != nullptr;
            pElement->m_bGoalReached = 0;
            pElement->m_bTargetReached = 0;
        }
    }
    m_pLevel->SetGoalCount(nGoals);
    m_pLevel->SetReachedCount(0);
    return nGoals;
}

// Only direct children of the elements node pass, so a part nested under an element fails, as do a
// null element and a missing elements node.
int CLevelGoals::IsPlaced(const M3DOMNode* pElement) const
{
    const M3DOMNode* pElements = m_pLevel->GetElements();
    return pElement && pElements && pElement->GetParent() == pElements;
}

// bTarget picks the flag and the test of the same kind. A goal the element lacks or one already
// flagged answers 0 and leaves the reached count alone.
int CLevelGoals::MarkReached(M3DOMNode* pElement, int bTarget)
{
    int* pFlag = bTarget ? &pElement->m_bTargetReached : &pElement->m_bGoalReached;
    int bHasGoal = bTarget ? pElement->m_pLinkedNode != nullptr : pElement->m_nGoal != 0;
    if (!bHasGoal || *pFlag) return 0;
    *pFlag = 1;
    m_pLevel->SetReachedCount(m_pLevel->GetReachedCount() + 1);
    return 1;
}

int CLevelGoals::OnGoalReached(M3DOMNode* pElement, int bTarget, int bForce)
{
    if (m_pLevel->IsSolved()) return 0;
    if (!IsPlaced(pElement)) {
        if (pElement) m_pLevel->WarnOnce(pElement, "reports a goal but is not placed in the level");
        return 0;
    }
    int bNew = 0;
    // With bForce nothing is marked and Solve runs even while goals remain; bNew then stays 0.
    if (!bForce) {
        bNew = MarkReached(pElement, bTarget);
        // At or past the goal count: an element placed or given a goal during
        // the run must not keep the level from being solved.
        if (!bNew || m_pLevel->GetReachedCount() < m_pLevel->GetGoalCount()) return bNew;
    }
    Solve();
    return bNew;
}

void CLevelGoals::Solve()
{
    ILevelHost* pHost = m_pLevel->GetHost();
    const int bLevelPlay = pHost->IsLevelMode();
    if (!bLevelPlay) pHost->PushNotice("task_solved");
    m_pLevel->SetSolved(1);
    m_pLevel->SetSolvedTime(Clock());
    m_bLevelDoneShown = 0;
    m_pLevel->SetPartsBonus(m_pLevel->ComputePartsBonus());
    if (!bLevelPlay) return;
    // A solve count of 0 means this is the first solve of the visit.
    if (m_pLevel->GetSolveCount() == 0) m_pLevel->SetOwnSolution(0);
    pHost->PrepareLevelDone(m_pLevel->IsOwnSolution(), CRandom::Next() % kPraiseCount);
    // The counter never runs below 0 and is held to the time value on restore.
    const double dCounter = std::clamp(m_pLevel->GetTimeCounter(), 0.0, static_cast<double>(INT32_MAX));
    m_pLevel->SetTimeCopy(static_cast<int>(dCounter));
    if (m_pLevel->GetSolveCount() == 0) ScoreSolve();
    m_pLevel->SetSolveCount(m_pLevel->GetSolveCount() + 1);
}

void CLevelGoals::ScoreSolve()
{
    ILevelHost* pHost = m_pLevel->GetHost();
    const int nTimeBonus = m_pLevel->GetTimeCopy();
    // The sum is formed in 64 bits and capped, so a time copy of 2,000,000,000 plus a bonus of
    // 500,000,000 adds INT32_MAX rather than overflowing.
    const int64_t nPoints = static_cast<int64_t>(nTimeBonus) + m_pLevel->GetPartsBonus();
    pHost->AddScore(static_cast<int>(std::min<int64_t>(nPoints, INT32_MAX)));
    if (m_pLevel->GetTimeValue() != 0)
        pHost->PlayResultComment(ResultRating(nTimeBonus, m_pLevel->GetTimeValue()));
    pHost->MarkExperimentPassed();
    m_pLevel->SetOwnSolution(0);
}

int CLevelGoals::ResultRating(int nTimeBonus, unsigned nTimeValue)
{
    if (nTimeValue == 0 || nTimeBonus < 0) return kWorstRating;
    // In 64 bits and signed: a bonus equal to the time value would otherwise
    // wrap round below 0 to a rating far outside the comments.
    const int64_t nRating = 4 - static_cast<int64_t>(nTimeBonus) * 5 / static_cast<int64_t>(nTimeValue);
    return static_cast<int>(std::clamp<int64_t>(nRating, kBestRating, kWorstRating));
}

void CLevelGoals::CheckZoneGoals(M3DOMNode* pElement, M3DOMNode* pPart)
{
    M3DOMNode* pElements = m_pLevel->GetElements();
    M3DOMScene* pScene = pPart ? pPart->GetScene() : nullptr;
    if (!pElement || !pElements || !pScene) return;
    pScene->Refresh(pPart); // the part's objects where its pose was just copied
    for (M3DOMNode* pZone : *pElements) {
        // The part itself and elements that are not goal zones are skipped.
        if (pZone == pPart || pZone->m_nID != kGoalZoneKind) continue;
        if (pScene->NodesOverlap(pPart, pZone, kNoExcludedClass)) OnGoalReached(pZone, 0, 0);
    }
    M3DOMNode* pTarget = pElement->m_pLinkedNode;
    // The overlap test is skipped once the target goal is flagged.
    if (pTarget && pTarget->m_nID == kGoalZoneKind && !pElement->m_bTargetReached &&
        pScene->NodesOverlap(pPart, pTarget, kNoExcludedClass))
        OnGoalReached(pElement, 1, 0);
}

double CLevelGoals::Clock() const
{
    ISimulationHost* pSim = m_pLevel->GetSimulationHost();
    // Without a simulation host the time comes from the elements node through CElementAccess::Now.
    return pSim ? pSim->GetRunClock() : CElementAccess::Now(m_pLevel->GetElements());
}

void CLevelGoals::TickTimeCounter(double dTickLength)
{
    ILevelHost* pHost = m_pLevel->GetHost();
    if (!pHost->IsLevelMode() || m_pLevel->IsSolved() || pHost->IsTaskTextShown()) return;
    // The clamp makes a tick longer than what remains land on 0: 0.01 left minus a 0.02 tick gives
    // 0.
    if (m_pLevel->GetTimeCounter() > 0.0)
        m_pLevel->SetTimeCounter(std::max(0.0, m_pLevel->GetTimeCounter() - dTickLength));
}

void CLevelGoals::UpdateLevelDone()
{
    ILevelHost* pHost = m_pLevel->GetHost();
    if (m_pLevel->IsRunning() && pHost->IsLevelMode() && !pHost->IsCertificateShown() &&
        m_pLevel->IsSolved() && !m_bLevelDoneShown && !pHost->IsLevelDoneShown() &&
        Clock() - m_pLevel->GetSolvedTime() > kLevelDoneDelay) {
        m_bLevelDoneShown = 1; // once for each solve
        pHost->OnLevelDone();
    }
    // After the solve the bonus stays at the value Solve set.
    if (!m_pLevel->IsSolved()) m_pLevel->SetPartsBonus(m_pLevel->ComputePartsBonus());
}

/*
 * Builds a split-flap counter by loading the digit script repeatedly, then animates it. Update
 * splits the number into base-10 digits, lowest first, and StepDigit moves each digit one flap at
 * a time towards its wanted value. Each SDigit caches its node and three objects, and the counter
 * is valid only when every digit has them. FrameOf and NextOf apply the direction, so
 * down-counters use the same state arithmetic. The scene is refreshed only when some digit
 * changed.
 */
#include "game/CFlipCounter.h"

#include "core/CLogFile.h"
#include "core/CRandom.h"
#include "core/GameKeys.h"
#include "core/MathUtil.h"
#include "scene/C3DObject.h"
#include "scene/M3DOM.h"
#include "scene/M3DOMNode.h"
#include "scene/M3DOMScene.h"
#include "scene/M3DOMScripter.h"

namespace {

// Objects of a digit child.
constexpr int kUpperHalf = 0;
constexpr int kLowerHalf = 1;
constexpr int kFlap = 2;
// A flap starts just past its rest so that it counts as turning, and is done
// after half a turn.
constexpr float kFlapStartAngle = -0.01f;
constexpr float kFlapEndAngle = -kPi;
// Digits differ in speed by up to an eighth, so a counter never flips in step.
constexpr float kSpeedSpread = 8.0f;

} // namespace

CFlipCounter::CFlipCounter(M3DOM* pManager, M3DOMNode* pNode, int nDigits, float fSpacing, float fSpeed, int bUp,
                           const char* pszDigitScript)
    : m_pNode(pNode), m_fSpeed(fSpeed), m_nDirection(bUp ? 1 : -1)
{
    // Reset runs only after a full load, since it touches every digit's objects.
    m_bValid = LoadDigits(pManager, nDigits, fSpacing, fSpeed, pszDigitScript);
    if (m_bValid) Reset();
}

int CFlipCounter::LoadDigits(M3DOM* pManager, int nDigits, float fSpacing, float fSpeed,
                             const char* pszDigitScript)
{
    if (!pManager || !m_pNode || nDigits <= 0 || !pszDigitScript) return 0;
    CLogFile* pLog = pManager->GetLog();
    // The node is drawn and updated every frame while it counts.
    m_pNode->m_bFrozen = 0;
    m_pNode->m_bVisible = 1;
    for (int i = 0; i < nDigits; ++i) {
        const int nBefore = m_pNode->GetChildCount();
        pManager->GetScripter()->LoadMOs(m_pNode, pszDigitScript, kScriptKey, sizeof(kScriptKey) - 1);
        SDigit digit;
        // A load counts as a digit only if it added exactly one child; that new child is the
        // digit.
        digit.pNode = m_pNode->GetChildCount() == nBefore + 1 ? m_pNode->GetChild(nBefore) : nullptr;
        for (int k = 0; digit.pNode && k < kObjectsPerDigit; ++k) digit.apObjects[k] = digit.pNode->GetObjectAt(k);
        if (!digit.pNode || !digit.apObjects[kFlap] || !digit.apObjects[kUpperHalf] || !digit.apObjects[kLowerHalf]) {
            if (pLog)
                pLog->Printf("Flip counter '%s': digit script '%s' did not give a digit of %d objects\n",
                             m_pNode->GetName(), pszDigitScript, kObjectsPerDigit);
            // A failure drops the digits already loaded, leaving the counter empty and invalid.
            m_aDigits.clear();
            return 0;
        }
        digit.pNode->m_bRelativePosition = 1;
        // Digit i sits i * fSpacing further along x than the script placed it; a spacing of 0.5
        // moves the third digit (i 2) by 1.0.
        digit.pNode->m_vPosRel.x += static_cast<float>(i) * fSpacing;
        digit.pNode->SetTargetToPosition();
        // Each speed lies between fSpeed less an eighth and fSpeed. With fSpeed 8 and a draw of
        // half kRandMax, the digit turns at 7.5 radians per second.
        digit.fSpeed = fSpeed - static_cast<float>(CRandom::Next()) * (fSpeed / kSpeedSpread) /
                                    static_cast<float>(kRandMax);
        m_aDigits.push_back(digit);
    }
    return 1;
}

void CFlipCounter::SetVisible(int bVisible)
{
    m_bVisible = bVisible ? 1 : 0;
    if (!m_bValid) return;
    m_pNode->SetVisible(m_bVisible);
    // A hidden flap stays hidden when the counter shows again.
    for (SDigit& digit : m_aDigits) ShowFlap(&digit, m_bVisible && digit.bFlapTurning);
}

void CFlipCounter::Reset()
{
    if (!m_bValid) return;
    for (SDigit& digit : m_aDigits) {
        digit.apObjects[kUpperHalf]->SetFrame(0);
        digit.apObjects[kLowerHalf]->SetFrame(kFrames - 1);
        digit.apObjects[kFlap]->SetFrame(0);
        digit.fFlapAngle = 0.0f;
        digit.apObjects[kFlap]->m_vRot.x = 0.0f;
        digit.bFlapTurning = 0;
        ShowFlap(&digit, 0);
        digit.nState = 0;
    }
    m_pNode->GetScene()->Refresh(m_pNode);
}

// With direction -1, digit 3 gives (-3 + 10) % 10 = 7; with +1 it stays 3.
int CFlipCounter::FrameOf(int nDigit) const { return (nDigit * m_nDirection + kFrames) % kFrames; }

int CFlipCounter::NextOf(int nDigit) const
{
    // The % operator keeps the sign, so 0 - 1 gives -1, which is lifted to 9.
    int nNext = (nDigit + m_nDirection) % kFrames;
    return nNext < 0 ? nNext + kFrames : nNext;
}

void CFlipCounter::ShowFlap(SDigit* pDigit, int bShown) { pDigit->apObjects[kFlap]->m_bVisible = bShown ? 1 : 0; }

int CFlipCounter::StepDigit(SDigit* pDigit, int nWanted, float fTimeStep)
{
    C3DObject* pFlap = pDigit->apObjects[kFlap];
    if (pDigit->bFlapTurning) {
        // The angle falls from -0.01 towards -pi, so the flap is still turning while the angle is
        // at or above kFlapEndAngle.
        pDigit->fFlapAngle -= pDigit->fSpeed * fTimeStep;
        pFlap->m_vRot.x = pDigit->fFlapAngle;
        if (pDigit->fFlapAngle >= kFlapEndAngle) return 1;
        // The flap has fallen: the lower half now shows the new digit.
        pDigit->apObjects[kLowerHalf]->SetFrame(FrameOf(pDigit->nState));
        pDigit->nState = NextOf(pDigit->nState);
        pDigit->bFlapTurning = 0;
        pDigit->fFlapAngle = 0.0f;
        pFlap->m_vRot.x = 0.0f;
        ShowFlap(pDigit, 0);
        return 1;
    }
    // A new flap starts only once the last one has finished. With direction +1, 2 to 5 takes three
    // flaps, and 5 to 2 wraps through 9 and takes seven.
    if (nWanted == pDigit->nState) return 0;
    // A new flap falls: it shows the present digit, the upper half the next.
    pDigit->bFlapTurning = 1;
    pDigit->fFlapAngle = kFlapStartAngle;
    pFlap->m_vRot.x = kFlapStartAngle;
    pFlap->SetFrame(FrameOf(pDigit->nState));
    ShowFlap(pDigit, 1);
    pDigit->apObjects[kUpperHalf]->SetFrame(FrameOf(NextOf(pDigit->nState)));
    return 1;
}

void CFlipCounter::Update(float fTimeStep, int nNumber)
{
    if (!m_bValid || !m_bVisible) return;
    // Negative numbers count as 0, so every digit heads to 0.
    unsigned nRest = nNumber > 0 ? static_cast<unsigned>(nNumber) : 0u;
    int bChanged = 0;
    // Digits run from the last (lowest) to the first, each pass taking one base-10 digit. For
    // example, 1234 on three digits wants 2, 3, 4 and drops the 1.
    for (int i = static_cast<int>(m_aDigits.size()) - 1; i >= 0; --i) {
        const int nWanted = static_cast<int>(nRest % kFrames);
        nRest /= kFrames;
        bChanged |= StepDigit(&m_aDigits[static_cast<size_t>(i)], nWanted, fTimeStep);
    }
    if (bChanged) m_pNode->GetScene()->Refresh(m_pNode);
}

int CFlipCounter::GetDigitState(int i) const
{
    return i >= 0 && i < GetDigitCount() ? m_aDigits[static_cast<size_t>(i)].nState : -1;
}

int CFlipCounter::IsFlapTurning(int i) const
{
    return i >= 0 && i < GetDigitCount() ? m_aDigits[static_cast<size_t>(i)].bFlapTurning : 0;
}

int CFlipCounter::GetShownFrame(int i, int k) const
{
    if (i < 0 || i >= GetDigitCount() || k < 0 || k >= kObjectsPerDigit) return -1;
    return m_aDigits[static_cast<size_t>(i)].apObjects[k]->m_nFrameStart;
}

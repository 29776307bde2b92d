#pragma once
// A mechanical split-flap counter in the three-dimensional scene (scores and
// counts). It is built from a digit script loaded once per digit under its
// node: each load appends one digit child, the first child being the highest
// digit. A digit child has three objects: 0 the upper half (fixed), 1 the
// lower half (fixed), 2 the flap that turns down about its hinge. Each shows
// a digit by its model frame.
//
// Update moves every digit one flap at a time towards the number asked for:
// while a flap turns, the upper half already shows the coming digit; when
// the flap has turned past half a turn the lower half takes it over and the
// flap hides. A counter with direction -1 counts down through the digits and
// uses digit models whose frames run in reverse order, so that its frame
// numbers still count up.
//
// Negative numbers show as 0; digits beyond the counter's width are ignored.
// When the digit script did not load (or a digit lacks its three objects)
// the counter is not valid: it logs a line once, and Reset, Update and
// SetVisible leave the scene alone.
#include <vector>

class M3DOM;
class M3DOMNode;
class C3DObject;

class CFlipCounter {
public:
    static constexpr int kObjectsPerDigit = 3;
    static constexpr int kFrames = 10;

    // Loads the digit script (scrambled with the script key, or plain) nDigits
    // times under pNode through the manager's scripter, moves digit i by
    // i * fSpacing in x and gives each a slightly different flap speed
    // (fSpeed in radians per second, less a random eighth). bUp: 1 counts
    // up (direction +1), 0 down (-1).
    CFlipCounter(M3DOM* pManager, M3DOMNode* pNode, int nDigits, float fSpacing, float fSpeed, int bUp,
                 const char* pszDigitScript);
    virtual ~CFlipCounter() = default;
    CFlipCounter(const CFlipCounter&) = delete;
    CFlipCounter& operator=(const CFlipCounter&) = delete;

    // 1 when every digit loaded with its three objects.
    int IsValid() const { return m_bValid; }
    // Shows or hides the node and keeps the flag; a hidden counter stands still.
    void SetVisible(int bVisible);
    int IsVisible() const { return m_bVisible; }
    // Every digit back to 0, no flap turning.
    void Reset();
    // One animation step of fTimeStep seconds towards nNumber.
    void Update(float fTimeStep, int nNumber);

    M3DOMNode* GetNode() const { return m_pNode; }
    int GetDigitCount() const { return static_cast<int>(m_aDigits.size()); }
    int GetDirection() const { return m_nDirection; }
    // The digit state q (0..9) of digit i (0 the highest); -1 outside.
    int GetDigitState(int i) const;
    // 1 while the flap of digit i turns.
    int IsFlapTurning(int i) const;
    // The frame shown by object k of digit i; -1 outside.
    int GetShownFrame(int i, int k) const;

private:
    struct SDigit {
        M3DOMNode* pNode = nullptr;
        C3DObject* apObjects[kObjectsPerDigit] = {};
        int nState = 0;
        float fSpeed = 0.0f;
        float fFlapAngle = 0.0f;
        int bFlapTurning = 0;
    };

    int LoadDigits(M3DOM* pManager, int nDigits, float fSpacing, float fSpeed, const char* pszDigitScript);
    // The frame that shows digit q (direction applied).
    int FrameOf(int nDigit) const;
    // The digit after q in the counter's direction.
    int NextOf(int nDigit) const;
    // Advances one digit towards nWanted; 1 when something changed.
    int StepDigit(SDigit* pDigit, int nWanted, float fTimeStep);
    void ShowFlap(SDigit* pDigit, int bShown);

    M3DOMNode* m_pNode = nullptr;
    std::vector<SDigit> m_aDigits;
    float m_fSpeed = 0.0f;
    int m_nDirection = 1;
    int m_bVisible = 1;
    int m_bValid = 0;
};

#pragma once
// The two digits the heads-up display stamps under a parts-bar entry: its
// stock (COUNT), ones and tens. A stock above 99 shows its last two digits;
// a negative one (a damaged record) shows 0.
//
// A digit stamp is a flip-digit model whose frames run 0..9 for its upper
// half; the lower half of the same digit is the frame (digit + 9) mod 10.
class CPartsBarDigits {
public:
    static void Split(int nCount, int* pnOnes, int* pnTens);
    static int LowerHalfFrame(int nDigit) { return (nDigit + 9) % 10; }
};

/*
 * Narrows the wood field to the numeric length and digit set.
 */
#include "gui/CEditNumber.h"

IMPLEMENT_CLASS(CEditNumber, CEditSkinWood)

CEditNumber::CEditNumber()
{
    SetMaxLength(kMaxLength);
    SetAllowedChars(kAllowed);
}

CEditNumber::~CEditNumber() = default;

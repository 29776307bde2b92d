/*
 * Sets up the name field: a longer limit and the default characters followed by the umlaut bytes.
 */
#include "gui/CEditString.h"

#include <string>

IMPLEMENT_CLASS(CEditString, CEditSkinWood)

CEditString::CEditString()
{
    SetMaxLength(kMaxLength);
    SetAllowedChars((std::string(kDefaultAllowed) + kUmlauts).c_str());
}

CEditString::~CEditString() = default;

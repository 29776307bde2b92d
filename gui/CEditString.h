#pragma once
// A wood edit field for names: up to 32 characters of the CEdit default set
// and the German umlauts ä ö ü Ä Ö Ü (code page 1252).
#include "gui/CEditSkinWood.h"

class CEditString : public CEditSkinWood {
    DECLARE_CLASS()
public:
    static constexpr const char* kUmlauts = "\xE4\xF6\xFC\xC4\xD6\xDC";
    static constexpr int kMaxLength = 32;

    CEditString();
    ~CEditString() override;
};

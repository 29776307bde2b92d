#pragma once
// A wood edit field for numbers: up to 4 digits, nothing else.
#include "gui/CEditSkinWood.h"

class CEditNumber : public CEditSkinWood {
    DECLARE_CLASS()
public:
    static constexpr const char* kAllowed = "1234567890";
    static constexpr int kMaxLength = 4;

    CEditNumber();
    ~CEditNumber() override;
};

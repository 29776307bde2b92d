#pragma once
// The input box's wood edit field (not registered: the input box makes it).
// On every key-down it copies its text, as it stands before the key, into
// the caller's string, so the caller's copy lags one key behind the field
// (the Return that ends an entry brings the last key over). Pointing at the
// field gives it the focus. Tab leaves the field for the box's next control,
// Shift+Tab for the one before, as in the wood field.
#include "core/CStr.h"
#include "gui/CEditSkinWood.h"

class CEditInput : public CEditSkinWood {
public:
    static constexpr int kMaxLength = 8;

    // pTarget: the caller's string, which must outlive the edit (may be null).
    explicit CEditInput(CStr* pTarget);
    ~CEditInput() override;

    void OnMouse(const CInputEvent& event) override;
    void OnKey(const CInputEvent& event) override;

private:
    CStr* m_pTarget;
};

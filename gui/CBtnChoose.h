#pragma once
// The value chooser: a wood field showing the current one of a list of
// choices, with a "-" arrow at its left and a "+" arrow at its right end
// (CBtnChooseScroll children made by OnCreate, ids 1 and 2). A click on the
// field steps to the next choice and wraps to the first after the last; the
// Left and Right keys and the arrows step without wrapping. Every step,
// moved or not, notifies kNotifyStepped. Choice texts are shown as they are.
//
// The chooser owns its choices; they keep the order in which they were
// added. There is no current choice until the owner selects one.
#include <vector>

#include "core/CStr.h"
#include "gui/CButton.h"
#include "gui/CSkinTextures.h"

// One choice: its text and two numbers of the owner's.
struct CBtnChoice {
    CStr m_text;
    int m_nData = 0; // a value of the owner's
    int m_nId = 0;   // a number of the owner's, such as the choice's index
};

class CBtnChoose : public CButton {
    DECLARE_CLASS()
public:
    enum { kNotifyStepped = 1 };
    enum { kIdPrevious = 1, kIdNext = 2 };
    static const char* const kTextureNames[2];
    static constexpr float kTextSize = 0.5f;
    static constexpr float kArrowWidth = 25.0f;

    CBtnChoose();
    ~CBtnChoose() override;

    // Makes the two arrows from the chooser's current (still unscaled) screen rectangle.
    void OnCreate() override;
    // The field, the current choice and the glow, then the arrows.
    int Draw(IWndApplication* pApplication) override;
    void OnMouse(const CInputEvent& event) override;
    void OnKey(const CInputEvent& event) override;
    // Tab steps the focus on its key-down here, not again on its release.
    int HandlesTabKey() const override { return 1; }
    // An arrow reports: "-" steps back, "+" forwards, whatever its code.
    void OnNotify(int nId, int nCode) override;

    void AddChoice(const char* pszText, int nData, int nId);
    // One step forwards or back; 0 and no change without a current choice or
    // at the last (first) one.
    int Next();
    int Prev();
    // The first choice becomes current (nothing for no choices).
    void First();
    // The first choice whose text equals the text exactly (bytes, case
    // included), whose data or whose id equals the value becomes current;
    // no change when none does.
    void SelectByText(const char* pszText);
    void SelectByData(int nData);
    void SelectById(int nId);

    // The current choice, or null.
    const CBtnChoice* GetCurrent() const;
    int GetCurrentIndex() const { return m_nCurrent; }
    int GetChoiceCount() const { return static_cast<int>(m_choices.size()); }

private:
    void AddArrow(int nId, const char* pszName, float fLeft, float fRight);
    void Select(int nIndex);

    std::vector<CBtnChoice> m_choices;
    int m_nCurrent = -1;
    CSkinTextures m_textures;
};

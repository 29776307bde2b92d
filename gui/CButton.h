#pragma once
// The push button: behaviour only, no drawing of its own (the game's skinned
// buttons derive from it and draw). A tab stop.
//
// Notifications to the parent, with the button's id: kNotifyReleased when
// mouse button 0 is released over it, kNotifyReturn on Return pressed while
// it has the focus.
#include "gui/CWnd.h"

class CButton : public CWnd {
    DECLARE_CLASS()
public:
    enum {
        kNotifyReturn = 0,   // Return pressed while focused
        kNotifyReleased = 6, // button 0 released over it (the release's event type)
    };

    CButton();
    ~CButton() override;

    void OnMouse(const CInputEvent& event) override;
    void OnKey(const CInputEvent& event) override;
};

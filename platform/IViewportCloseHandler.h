#pragma once
// What the application answers when the player asks the window to close
// (the window manager's close button, or the quit message that comes with
// it). The viewport asks before it sets its quit flag, so that work the
// player has not saved can be offered for saving first.
class IViewportCloseHandler {
public:
    virtual ~IViewportCloseHandler() = default;
    // 1: the application takes the request over (it asks the player and
    // quits by itself afterwards); 0: the viewport quits now.
    virtual int OnCloseRequest() = 0;
};

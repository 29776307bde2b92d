#pragma once
// What the window tree needs of the application that owns it. The window
// classes live below the application frame, so they reach it only through
// this interface; the application (CBaseGame) implements it and hands itself
// to the root window as its owner.
class CInputDevice;
class CRenderDevice;

// The base resolution in which user-interface coordinates are stated, and
// window size / base resolution.
struct CScreenScale {
    float fBaseWidth = 0.0f;
    float fBaseHeight = 0.0f;
    float fScaleX = 0.0f;
    float fScaleY = 0.0f;
};

class IWndApplication {
public:
    // The input device whose key and button states the windows read; may be null.
    virtual CInputDevice* GetInputDevice() const = 0;
    // The render device windows draw with; may be null.
    virtual CRenderDevice* GetRenderDevice() const = 0;
    // Asked before a captured window is dragged; 1 allows it.
    virtual int AllowWindowDrag() = 0;
    // A window under the pointer asks for its cursor shape.
    virtual void SetCursorShape(int nShape) = 0;
    // The user-interface scale.
    virtual void GetScreenScale(CScreenScale* pScale) const = 0;

protected:
    ~IWndApplication() = default;
};

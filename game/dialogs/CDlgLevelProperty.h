#pragma once
// The lab editor's property sheet of the current experiment: its description
// (a memo), its time value, its background and its gravity. Desktop child 8,
// built from "scripts/gui/levelproperty.vsc"; modal.
//
// Controls by id: 1 OK, 2 the description (CMemo), 3 and 4 scroll it, 5 the
// time value (CEditNumber), 7 the background chooser, 13 the gravity
// chooser. Background and gravity take effect at once; description and time
// value are stored by OK only.
#include "gui/CDlgSkinWood.h"

class CBtnChoose;
class CEdit;
class CMemoField;
class CRenderDevice;
class CVectorFont;

class CDlgLevelProperty : public CDlgSkinWood {
    DECLARE_CLASS()
public:
    static constexpr int kDesktopId = 8;
    static constexpr const char* kScript = "scripts/gui/levelproperty.vsc";
    enum {
        kIdOk = 1,
        kIdMemo = 2,
        kIdScrollUp = 3,
        kIdScrollDown = 4,
        kIdTime = 5,
        kIdBackground = 7,
        kIdGravity = 13
    };
    static constexpr int kBackgroundCount = 14;
    static const char* const kBackgroundKeys[kBackgroundCount];
    static constexpr int kGravityCount = 3;
    static const char* const kGravityKeys[kGravityCount];

    CDlgLevelProperty();
    ~CDlgLevelProperty() override;

    // Fills the choosers (the string-table texts of their keys), selects the
    // level's background and gravity, shows the sheet and focuses its first control.
    void Open(int nBackground, int nGravity);
    void OnNotify(int nId, int nCode) override;

    // --- The memo (child 2) ---------------------------------------------------
    void SetMemoFont(CVectorFont* pFont);
    void SetMemoRenderDevice(CRenderDevice* pDevice);
    void SetMemoTextSize(float fSizeX, float fSizeY, int nSpacing);
    void SetMemoLineHeight(int nHeight);
    void SetMemoText(const char* pszText);
    void SetMemoEditable(int bEditable);
    const char* GetMemoText() const;
    // --- The time value (child 5) ---------------------------------------------
    void SetTime(int nValue);
    // The field's leading decimal digits as a number (0 for none).
    int GetTime() const;

    CMemoField* GetMemo() const;
    CEdit* GetTimeField() const;
    CBtnChoose* GetBackgroundChooser() const;
    CBtnChoose* GetGravityChooser() const;
};

#pragma once
// A longer text, such as an experiment's instructions, in a scrollable memo
// while the professor may read it aloud; closing the box ends the reading.
// Desktop child 7, built from "scripts/gui/memobox.vsc"; modal.
//
// Controls by id: 1 close, 2 the memo (CMemo), 3 and 4 scroll.
#include "gui/CDlgSkinWood.h"

class CMemoField;
class CRenderDevice;
class CVectorFont;

class CDlgMemoBox : public CDlgSkinWood {
    DECLARE_CLASS()
public:
    static constexpr int kDesktopId = 7;
    static constexpr const char* kScript = "scripts/gui/memobox.vsc";
    enum { kIdClose = 1, kIdMemo = 2, kIdScrollUp = 3, kIdScrollDown = 4 };

    CDlgMemoBox();
    ~CDlgMemoBox() override;

    // Shows the text in the box and focuses its first control.
    void Open(const char* pszText);
    void OnNotify(int nId, int nCode) override;

    void SetMemoFont(CVectorFont* pFont);
    void SetMemoRenderDevice(CRenderDevice* pDevice);
    void SetMemoTextSize(float fSizeX, float fSizeY, int nSpacing);
    void SetMemoLineHeight(int nHeight);
    void SetMemoText(const char* pszText);
    void SetMemoEditable(int bEditable);
    CMemoField* GetMemo() const;
};

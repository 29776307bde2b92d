#pragma once
// The credits page: who made the game, the free sources it is built from
// (the DejaVu fonts, espeak-ng's voice) and the version; its buttons quit the
// game (1) or go back (2). Desktop child 3, built from
// "scripts/gui/creditsmenu.vsc"; modal.
//
// Every text is a string-table key: the headings, their entries (lines
// separated by line feeds) and the notes at the bottom.
#include <string>
#include <vector>

#include "gui/CDlgSkinWood.h"

class CSkinPainter;

class CDlgCreditsMenu : public CDlgSkinWood {
    DECLARE_CLASS()
public:
    static constexpr int kDesktopId = 3;
    static constexpr const char* kScript = "scripts/gui/creditsmenu.vsc";
    static constexpr const char* kVersion = "V1.16dv";
    enum { kIdQuit = 1, kIdBack = 2 };
    static constexpr uint32_t kTextColour = 0xFFC0C0C0u;

    // One heading of a column: its key (a second key is joined to it with
    // "/" and a line break), an optional line under it before the entries
    // and how far under, the key of its entries, and how far below the
    // previous heading's entries it stands (base units).
    struct SHeading {
        const char* pszKey;
        const char* pszSecondKey;
        const char* pszSub;
        float fSubBelow;
        const char* pszEntries;
        float fBelowPrevious;
    };
    // One line of the page in base units from the dialog's top-left corner;
    // a centred line has its x computed when it is drawn.
    struct SLine {
        std::string text;
        float x, y, fSize;
        int bCentred;
    };
    static constexpr float kNotesY = 460.0f;

    CDlgCreditsMenu();
    ~CDlgCreditsMenu() override;

    void Open();
    void Close();
    int Draw(IWndApplication* pApplication) override;
    void OnNotify(int nId, int nCode) override;

    // The page's lines with their texts looked up, in drawing order.
    std::vector<SLine> LayOut() const;

private:
    void LayOutColumn(const SHeading* pHeadings, int nCount, float fX, std::vector<SLine>* pLines) const;
    // The lines of a text split at line feeds from y down; answers the y of the next line.
    static float AddLines(const char* pszText, float fX, float fY, float fSize, std::vector<SLine>* pLines);
};

#pragma once
// The credits page: who made the game, the free sources it is built from
// (the DejaVu fonts, espeak-ng's voice) and the version; its buttons quit the
// game (1) or go back (2). Desktop child 3, built from
// "scripts/gui/creditsmenu.vsc"; modal.
//
// Every text is a string-table key: the headings, their entries (lines
// separated by line feeds) and the notes at the bottom.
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

    // One heading of a column: its key, the key of its entries, an optional
    // note below the entries, and the room above it (base units).
    struct SHeading {
        const char* pszKey;
        const char* pszEntries;
        const char* pszNote;
        float fGapAbove;
    };

    CDlgCreditsMenu();
    ~CDlgCreditsMenu() override;

    void Open();
    void Close();
    int Draw(IWndApplication* pApplication) override;
    void OnNotify(int nId, int nCode) override;

private:
    // Draws a column of headings with their lines from (x, y) down.
    void DrawColumn(CSkinPainter& painter, const SHeading* pHeadings, int nCount, float fX, float fY);
    // Draws the lines of a text (split at line feeds); answers the y below them.
    float DrawLines(CSkinPainter& painter, const char* pszText, float fX, float fY, float fSize, float fStep);
    void DrawCentred(CSkinPainter& painter, const char* pszText, float fY, float fSize);
};

#pragma once
// The credits page: who made the game, the free sources it is built from
// (the DejaVu fonts, espeak-ng's voice) and the version; its buttons quit the
// game (1) or go back (2). Desktop child 3, built from
// "scripts/gui/creditsmenu.vsc"; modal.
//
// Every text is a string-table key: the headings, their entries (lines
// separated by line feeds) and the notes at the bottom.
#include "gui/CDlgSkinWood.h"

#include <string>
#include <vector>

class CDlgCreditsMenu : public CDlgSkinWood {
    DECLARE_CLASS()
public:
    static constexpr int kDesktopId = 3;
    static constexpr const char* kScript = "scripts/gui/creditsmenu.vsc";
    static constexpr const char* kVersion = "V1.16dv";
    enum { kIdQuit = 1, kIdBack = 2 };
    static constexpr uint32_t kTextColour = 0xFFC0C0C0u;

    // One heading of a column: its keys (a second one joined below the first
    // after a "/"), the key of its entries, an optional line under the
    // heading before its entries or under the entries, and the room between
    // the previous entries and it (base units).
    struct SHeading {
        const char* pszKey;
        const char* pszJoinedKey;
        const char* pszEntries;
        const char* pszSubHeading;
        const char* pszAfterEntries;
        float fGapAbove;
    };
    // One line of the page in base units from the dialog's top-left corner;
    // a centred line's x is worked out when it is drawn.
    struct SLine {
        std::string text;
        float x, y, fSize;
        int bCentred;
        int nColumn; // 0 to 2; -1 outside the columns
    };
    // Where the notes at the bottom of the page begin.
    static constexpr float kNotesY = 460.0f;

    CDlgCreditsMenu();
    ~CDlgCreditsMenu() override;

    void Open();
    void Close();
    // The page's lines with the texts of the string table.
    std::vector<SLine> Layout() const;
    int Draw(IWndApplication* pApplication) override;
    void OnNotify(int nId, int nCode) override;

private:
    // Adds a column of headings with their lines from (x, y) down.
    void LayOutColumn(std::vector<SLine>& lines, const SHeading* pHeadings, int nCount, int nColumn) const;
    // Adds the lines of a text (split at line feeds); answers the y of the last.
    float AddLines(std::vector<SLine>& lines, const std::string& text, float fX, float fY, float fSize,
                   float fStep, int nColumn) const;
};

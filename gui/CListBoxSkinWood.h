#pragma once
// The game's list: the rows of a CListBox in the menu font on a dark field in
// the wooden box moulding of the memo; the selected row lies on a warm
// brass-coloured bar. Item texts are shown as they are, except that a text
// too wide for its row is cut with "..." so that it never runs past the box.
// A marked row is drawn in green with the mark text at its right end.
#include <cstdint>
#include <string>

#include "gui/CListBox.h"
#include "gui/CSkinTextures.h"

class CSkinPainter;

class CListBoxSkinWood : public CListBox {
    DECLARE_CLASS()
public:
    static const char* const kTextureNames[3];
    static constexpr uint32_t kSelectionColour = 0xA0B8862Cu;
    // The glyphs fill this share of a row's height.
    static constexpr float kTextShare = 0.9f;
    static constexpr uint32_t kMarkedColour = 0xFF8CE08Cu;
    // The mark text's size against the row's text.
    static constexpr float kMarkShare = 0.75f;
    // The text's distance from the row's left and right ends.
    static constexpr float kTextMargin = 4.0f;
    static constexpr const char* kCut = "...";

    CListBoxSkinWood();
    ~CListBoxSkinWood() override;

    // The box and the rows; no children. 0 without a render device.
    int Draw(IWndApplication* pApplication) override;
    int DrawItem(CRenderDevice* pDevice, const CListBoxItem& item, const CListBoxRow& row, int bSelected) override;

    // The text behind marked rows (empty: colour only).
    void SetMarkText(const char* pszText) { m_markText = pszText ? pszText : ""; }
    const char* GetMarkText() const { return m_markText.GetText(); }

protected:
    // The selected row's bar and its text (a list of its own may choose them).
    void SetSelectionColours(uint32_t nBar, uint32_t nText);

private:
    // The width the mark takes at the row's right end (0 without a mark text).
    float MarkWidth(const CSkinPainter& p, float fSize) const;
    void DrawMark(CSkinPainter* p, const CListBoxRow& row, float fSize, float y);
    // The text, or as much of it as fits the width with kCut behind.
    static std::string FitToWidth(const CSkinPainter& p, const char* pszText, float fSize, float fWidth);

    CStr m_markText;
    uint32_t m_nSelectionColour = kSelectionColour;
    uint32_t m_nSelectedTextColour = 0xFFFFFFFFu;
    CSkinTextures m_textures;
    CSkinPainter* m_pPainter = nullptr; // while Draw runs
};

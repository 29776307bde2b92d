#pragma once
// The game's list: the rows of a CListBox in the menu font on a dark field in
// the wooden box moulding of the memo; the selected row lies on a warm
// brass-coloured bar. Item texts are shown as they are. A marked row is
// drawn in green with the mark text at its right end.
#include <cstdint>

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

    CListBoxSkinWood();
    ~CListBoxSkinWood() override;

    // The box and the rows; no children. 0 without a render device.
    int Draw(IWndApplication* pApplication) override;
    int DrawItem(CRenderDevice* pDevice, const CListBoxItem& item, const CListBoxRow& row, int bSelected) override;

    // The text behind marked rows (empty: colour only).
    void SetMarkText(const char* pszText) { m_markText = pszText ? pszText : ""; }
    const char* GetMarkText() const { return m_markText.GetText(); }

protected:
    // A list of another look keeps the field and the frame but lays its own
    // bar under the selected row and writes that row in its own colour.
    void SetSelectionColours(uint32_t nBar, uint32_t nText)
    {
        m_nSelectionColour = nBar;
        m_nSelectedTextColour = nText;
    }

private:
    void DrawMark(CSkinPainter* p, const CListBoxRow& row, float fSize, float y);

    uint32_t m_nSelectionColour = kSelectionColour;
    uint32_t m_nSelectedTextColour = 0xFFFFFFFFu;
    CStr m_markText;
    CSkinTextures m_textures;
    CSkinPainter* m_pPainter = nullptr; // while Draw runs
};

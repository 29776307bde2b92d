#pragma once
// The list of experiments, labs and files in the game's dialogs: the skinned
// wood list with rows of a fixed base height (scaled with the screen), and a
// selection by an item's data (an experiment record, say).
#include "gui/CListBoxSkinWood.h"

class CListBoxLevelChoose : public CListBoxSkinWood {
    DECLARE_CLASS()
public:
    // Rows in base units: readable for children at 1024 x 768.
    static constexpr float kBaseRowHeight = 22.0f;
    // The chosen row: a cool blue bar under the list's pale letters.
    static constexpr uint32_t kSelectionColour = 0xFF679ABAu;
    static constexpr uint32_t kTextColour = 0xFFD1ECE2u;

    CListBoxLevelChoose();
    ~CListBoxLevelChoose() override;

    void OnScale(float fScaleX, float fScaleY) override;
    // The first item whose data equals the value becomes the selection; 1
    // when one did (no change otherwise).
    int SelectByData(intptr_t nData);
};

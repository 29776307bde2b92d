/*
 * A wood-skinned list whose row height is the base height times the vertical scale, with selection
 * by item data.
 */
#include "game/dialogs/CListBoxLevelChoose.h"

IMPLEMENT_CLASS(CListBoxLevelChoose, CListBoxSkinWood)

CListBoxLevelChoose::CListBoxLevelChoose()
{
    SetRowHeight(static_cast<int>(kBaseRowHeight));
    SetSelectionColours(kSelectionColour, kTextColour);
}

CListBoxLevelChoose::~CListBoxLevelChoose() = default;

void CListBoxLevelChoose::OnScale(float fScaleX, float fScaleY)
{
    CListBoxSkinWood::OnScale(fScaleX, fScaleY);
    // Scaling the base rather than the current height keeps repeated rescales from compounding: 22
    // at a scale of 1.5 gives 33.
    SetRowHeight(static_cast<int>(kBaseRowHeight * fScaleY));
}

int CListBoxLevelChoose::SelectByData(intptr_t nData)
{
    const Pos pos = FindItemByData(Pos(), nData);
    if (!pos.IsValid()) return 0;
    SetSelection(pos);
    return 1;
}

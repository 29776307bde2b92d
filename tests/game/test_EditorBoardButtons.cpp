// The board's own buttons as a player presses them, through the game's real
// frame on the headless devices: a button pressed by mouse sinks into the
// board and rises back to where it rests.
#include <gtest/gtest.h>

#include "LevelPlayFixture.h"

namespace {

constexpr int kFirstExperiment = 0;

class EditorBoardButtons : public gametest::CLevelPlay {
protected:
    void SetUp() override { StartExperiment(kFirstExperiment); }
};

} // namespace

TEST_F(EditorBoardButtons, APressedButtonSinksAndRisesBack)
{
    SKIP_WITHOUT_RUN_DATA();
    for (const char* pszButton : {"mo_button_scroll_up", "mo_button_scroll_down"}) {
        SCOPED_TRACE(pszButton);
        M3DOMNode* pButton = Logic().GetNode(pszButton);
        ASSERT_NE(nullptr, pButton);
        Scene()->Refresh(pButton);
        const float fRest = pButton->m_vPos.z;
        MoveTo(pButton->m_vPos);
        m_run.Input().PressButton(CMouseButtons::kLeft);
        Frames(2);
        // Deeper into the board, away from the eye.
        EXPECT_GT(pButton->m_vPos.z, fRest + 0.03f);
        m_run.Input().ReleaseButton(CMouseButtons::kLeft);
        Frames(30);
        EXPECT_NEAR(fRest, pButton->m_vPos.z, 1e-4f);
    }
}

// The headless viewport that tests of the base game and devices use.
#include "platform/CViewportNull.h"

#include <gtest/gtest.h>

// Each ProcessMessage takes one posted message and answers 1, and answers 0 once the queue is
// empty. The quit flag changes only when the quit message itself is taken. Destroy may be called
// again: it still answers 1, but the window is destroyed once.
TEST(ViewportNull, ScriptedMessagesAndQuit)
{
    CViewportNull viewport;
    EXPECT_EQ(viewport.IsActive(), 0);
    EXPECT_EQ(viewport.GetWindowHandle(), nullptr);
    ASSERT_EQ(viewport.Create(nullptr, 800, 600, 1), 1);
    EXPECT_EQ(viewport.IsActive(), 1);
    EXPECT_NE(viewport.GetWindowHandle(), nullptr);
    EXPECT_EQ(viewport.IsFullscreen(), 1);

    // The plain message goes first, so the quit flag must still be 0 after the first call and turn
    // 1 only on the second.
    viewport.PostMessage(CViewportNull::kMessagePlain);
    viewport.PostMessage(CViewportNull::kMessageQuit);
    EXPECT_EQ(viewport.ProcessMessage(), 1);
    EXPECT_EQ(viewport.IsQuitRequested(), 0);
    EXPECT_EQ(viewport.ProcessMessage(), 1);
    EXPECT_EQ(viewport.IsQuitRequested(), 1);
    // With the queue empty the answer is 0, yet the window outlives the quit request until
    // Destroy.
    EXPECT_EQ(viewport.ProcessMessage(), 0);
    EXPECT_EQ(viewport.HasWindow(), 1);

    EXPECT_EQ(viewport.Destroy(), 1);
    EXPECT_EQ(viewport.Destroy(), 1);
    // The second Destroy found nothing to destroy, so the count stays at one.
    EXPECT_EQ(viewport.GetDestroyCount(), 1);
    EXPECT_EQ(viewport.IsActive(), 0);
}

TEST(ViewportNull, QuitsAfterTheGivenNumberOfIdleAnswers)
{
    CViewportNull viewport;
    viewport.Create(nullptr, 640, 480, 0);
    // Every answer of 0 counts as an idle answer. After the third one the quit flag is set, which
    // ends the loop below with nFrames at 3.
    viewport.SetQuitAfterIdle(3);
    int nFrames = 0;
    while (!viewport.IsQuitRequested()) {
        if (!viewport.ProcessMessage()) ++nFrames;
    }
    EXPECT_EQ(nFrames, 3);
    // A null title is refused with 0 and leaves nothing to read back.
    EXPECT_EQ(viewport.SetTitle(nullptr), 0);
    EXPECT_EQ(viewport.SetTitle("Game"), 1);
    EXPECT_STREQ(viewport.GetTitle(), "Game");
    viewport.RequestQuit();
    EXPECT_EQ(viewport.HasWindow(), 1);
    // Recreating clears the quit flag.
    EXPECT_EQ(viewport.Recreate(320, 200, 0), 1);
    EXPECT_EQ(viewport.IsQuitRequested(), 0);
    // Two: the Create above and this Recreate.
    EXPECT_EQ(viewport.GetCreateCount(), 2);
}

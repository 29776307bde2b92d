// How the per-frame logic reads the player: the shortcut table with its
// once-per-press latch, the wheel's whole steps, the mouse-button matrix and
// the camera zoom's eye distance.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "game/CCameraZoom.h"
#include "game/CMouseButtons.h"
#include "game/CShortcutKeys.h"

namespace {

using Keys = std::set<int>;

// The actions of one frame with the keys held, then the frame's end.
std::vector<int> Frame(CShortcutKeys& shortcuts, const CShortcutKeys::SModes& modes, const Keys& held)
{
    // Run and then EndFrame get the same held set, so each call of Frame is one whole frame; the
    // latch tests below depend on EndFrame seeing the keys that Run acted on.
    const auto isDown = [&held](int nKey) { return held.count(nKey) ? 1 : 0; };
    std::vector<int> actions;
    for (const CShortcutKeys::SAction& action : shortcuts.Run(modes, isDown)) actions.push_back(action.nAction);
    shortcuts.EndFrame(isDown);
    return actions;
}

// Only bEditView is set and the other flags keep their SModes defaults, which makes this the
// editor case where G marks goals and = selects a tab.
CShortcutKeys::SModes LabEditor()
{
    CShortcutKeys::SModes modes;
    modes.bEditView = 1;
    return modes;
}

// Each match adds the bool as 1, so a doubled action such as {kStartStop, kStartStop} counts 2 and
// fails an EXPECT_EQ of 1.
int Count(const std::vector<int>& actions, int nAction)
{
    int n = 0;
    for (int a : actions) n += a == nAction;
    return n;
}

} // namespace

// Frames S, S, S, none, S give 1, 0, 0, 0, 1: the empty fourth frame re-arms the key, so the fifth
// press acts again.
TEST(FrameShortcuts, HoldingAKeyActsOnceAndAgainOnlyAfterItWasReleased)
{
    CShortcutKeys shortcuts;
    const std::vector<Keys> frames = {{CShortcutKeys::kKeyS}, {CShortcutKeys::kKeyS}, {CShortcutKeys::kKeyS}, {},
                                      {CShortcutKeys::kKeyS}};
    // aExpected is indexed by the frame number, so it needs exactly one entry for each of the five
    // frames.
    const int aExpected[] = {1, 0, 0, 0, 1};
    for (size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        EXPECT_EQ(aExpected[i], Count(Frame(shortcuts, LabEditor(), frames[i]), CShortcutKeys::kStartStop));
    }
}

TEST(FrameShortcuts, TwoKeysHeldTogetherBothActInEveryFrame)
{
    // Each key's action makes it the last one, which frees the other's guard.
    CShortcutKeys shortcuts;
    // Both keys stay held for three frames, and each frame must still give one StartStop and one
    // CameraFollow, unlike the single held key that acts only once.
    for (int nFrame = 0; nFrame < 3; ++nFrame) {
        SCOPED_TRACE("frame " + std::to_string(nFrame));
        const std::vector<int> actions =
            Frame(shortcuts, LabEditor(), {CShortcutKeys::kKeyS, CShortcutKeys::kKeyX});
        EXPECT_EQ(1, Count(actions, CShortcutKeys::kStartStop));
        EXPECT_EQ(1, Count(actions, CShortcutKeys::kCameraFollow));
    }
}

TEST(FrameShortcuts, EscapeRepeatsInEveryFrameWhileHeld)
{
    CShortcutKeys shortcuts;
    // Escape must act in all four frames while held, so it is not under the once-per-press latch.
    for (int nFrame = 0; nFrame < 4; ++nFrame)
        EXPECT_EQ(1, Count(Frame(shortcuts, LabEditor(), {CShortcutKeys::kKeyEscape}), CShortcutKeys::kEscapePress));
    // On the start menu Escape does nothing.
    CShortcutKeys::SModes menu;
    menu.bStartMenu = 1;
    EXPECT_EQ(0, Count(Frame(shortcuts, menu, {CShortcutKeys::kKeyEscape}), CShortcutKeys::kEscapePress));
}

TEST(FrameShortcuts, ModesDecideWhichShortcutsExist)
{
    struct SCase {
        const char* pszWhat;
        CShortcutKeys::SModes modes;
        int nKey;
        int nAction;
        int nExpected;
    };
    CShortcutKeys::SModes menu;
    menu.bStartMenu = 1;
    CShortcutKeys::SModes level;
    level.bLevelMode = 1;
    CShortcutKeys::SModes solved = level;
    solved.bSolved = 1;
    CShortcutKeys::SModes running = LabEditor();
    running.bRunning = 1;
    CShortcutKeys::SModes gameSide;
    // Each row names its mode set, key, watched action and expected count; gameSide is a default
    // SModes with no flag set.
    const SCase cases[] = {
        {"V toggles shadows on the start menu", menu, CShortcutKeys::kKeyV, CShortcutKeys::kToggleShadows, 1},
        {"S does nothing on the start menu", menu, CShortcutKeys::kKeyS, CShortcutKeys::kStartStop, 0},
        {"S starts a level", level, CShortcutKeys::kKeyS, CShortcutKeys::kStartStop, 1},
        {"S does nothing once the level is solved", solved, CShortcutKeys::kKeyS, CShortcutKeys::kStartStop, 0},
        {"T switches the lab's view", gameSide, CShortcutKeys::kKeyT, CShortcutKeys::kSwitchView, 1},
        {"T does nothing in level mode", level, CShortcutKeys::kKeyT, CShortcutKeys::kSwitchView, 0},
        {"G marks goals in the editor", LabEditor(), CShortcutKeys::kKeyG, CShortcutKeys::kToggleGoal, 1},
        {"G does nothing on the game side", gameSide, CShortcutKeys::kKeyG, CShortcutKeys::kToggleGoal, 0},
        {"G does nothing while running", running, CShortcutKeys::kKeyG, CShortcutKeys::kToggleGoal, 0},
        {"= selects the last tab", LabEditor(), CShortcutKeys::kKeyLastTab, CShortcutKeys::kSelectTab, 1},
        {"Right turns while stopped", gameSide, CShortcutKeys::kKeyRight, CShortcutKeys::kTurn, 1},
        {"Right does nothing while running", running, CShortcutKeys::kKeyRight, CShortcutKeys::kTurn, 0},
    };
    // A fresh CShortcutKeys for each case keeps the latch from carrying over: after an earlier
    // case's EndFrame with S held, a later S case would otherwise read 0.
    for (const SCase& c : cases) {
        CShortcutKeys shortcuts;
        EXPECT_EQ(c.nExpected, Count(Frame(shortcuts, c.modes, {c.nKey}), c.nAction)) << c.pszWhat;
    }
}

TEST(FrameShortcuts, TheHiddenCombinationNeedsAllThreeKeysOnTheStartMenu)
{
    CShortcutKeys::SModes menu;
    menu.bStartMenu = 1;
    CShortcutKeys shortcuts;
    // Ctrl and M without Shift give nothing; the action needs all three keys held.
    EXPECT_EQ(0, Count(Frame(shortcuts, menu, {CShortcutKeys::kKeyLeftCtrl, CShortcutKeys::kKeyM}), CShortcutKeys::kCheat));
    const Keys all = {CShortcutKeys::kKeyLeftCtrl, CShortcutKeys::kKeyLeftShift, CShortcutKeys::kKeyM};
    EXPECT_EQ(1, Count(Frame(shortcuts, menu, all), CShortcutKeys::kCheat));
    // The same three keys held into a second frame give nothing, as with any latched key.
    EXPECT_EQ(0, Count(Frame(shortcuts, menu, all), CShortcutKeys::kCheat));
    // In the editor the combination gives nothing.
    EXPECT_EQ(0, Count(Frame(shortcuts, LabEditor(), all), CShortcutKeys::kCheat));
}

TEST(FrameShortcuts, TabKeysGiveTheirTabs)
{
    CShortcutKeys shortcuts;
    std::vector<int> tabs;
    // Each pass holds only one tab key and calls Run without EndFrame; the tab index comes back in
    // nArgument.
    for (int nKey = CShortcutKeys::kKeyFirstTab; nKey <= CShortcutKeys::kKeyLastTab; ++nKey) {
        for (const CShortcutKeys::SAction& action :
             shortcuts.Run(LabEditor(), [nKey](int n) { return n == nKey ? 1 : 0; })) {
            if (action.nAction == CShortcutKeys::kSelectTab) tabs.push_back(action.nArgument);
        }
    }
    // Twelve tabs are expected, so kKeyFirstTab to kKeyLastTab must span twelve keys in order.
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}), tabs);
}

TEST(FrameWheel, WholeStepsOfOneHundredTwenty)
{
    // Steps are whole multiples of 120 that drop the remainder toward zero: 239 gives 1, 360 gives
    // 3, -119 gives 0, -240 gives -2.
    const int aTable[][2] = {{119, 0}, {120, 1}, {239, 1}, {360, 3}, {-119, 0}, {-240, -2}, {0, 0}};
    for (const auto& row : aTable) EXPECT_EQ(row[1], CMouseButtons::WheelSteps(row[0])) << row[0];
}

namespace {

// Records what the matrix starts.
class CActionLog : public CMouseButtons::IActions {
public:
    void OnPress(int nButton) override { m_lines.push_back("press " + std::to_string(nButton)); }
    void OnDrag(int nButton) override { m_lines.push_back("drag " + std::to_string(nButton)); }
    // The two flags are joined without a separator, so a left-button release logs "release 10".
    void OnRelease(int bLeft, int bRight) override
    {
        m_lines.push_back("release " + std::to_string(bLeft) + std::to_string(bRight));
    }
    std::vector<std::string> Take()
    {
        std::vector<std::string> lines;
        // The swap empties the log, so each ButtonFrame returns only the lines of its own frame.
        lines.swap(m_lines);
        return lines;
    }

private:
    std::vector<std::string> m_lines;
};

std::vector<std::string> ButtonFrame(CMouseButtons& buttons, CActionLog& log, int bLeft, int bRight, int bMiddle = 0)
{
    // Index 0 is left, 1 right and 2 middle, the order the index-based checks below use.
    const int abDown[CMouseButtons::kButtonCount] = {bLeft, bRight, bMiddle};
    buttons.Run(abDown, &log);
    buttons.EndFrame(abDown);
    return log.Take();
}

using Lines = std::vector<std::string>;

} // namespace

TEST(FrameMouseButtons, PressThenDragThenOneRelease)
{
    CMouseButtons buttons;
    CActionLog log;
    // A frame with no button down still reports a release with both flags 0.
    EXPECT_EQ(Lines{"release 00"}, ButtonFrame(buttons, log, 0, 0));
    EXPECT_EQ(Lines{"press 0"}, ButtonFrame(buttons, log, 1, 0));
    EXPECT_EQ(Lines{"drag 0"}, ButtonFrame(buttons, log, 1, 0));
    // The release after a left drag reports left as 1 and right as 0.
    EXPECT_EQ(Lines{"release 10"}, ButtonFrame(buttons, log, 0, 0));
    EXPECT_EQ(Lines{"release 00"}, ButtonFrame(buttons, log, 0, 0));
}

TEST(FrameMouseButtons, TheSecondButtonIsNotPressedButDragsFromTheNextFrame)
{
    // Right goes down while left is held, and the other way round.
    for (int nFirst = 0; nFirst < 2; ++nFirst) {
        SCOPED_TRACE(nFirst ? "right first" : "left first");
        CMouseButtons buttons;
        CActionLog log;
        const std::string first = std::to_string(nFirst), second = std::to_string(1 - nFirst);
        // Only the first button goes down here, so it alone gets a press.
        EXPECT_EQ(Lines{"press " + first}, ButtonFrame(buttons, log, nFirst == 0, nFirst == 1));
        Lines both = ButtonFrame(buttons, log, 1, 1);
        // The second button coming down while the first is held logs no press, only the first's
        // drag.
        EXPECT_EQ(Lines{"drag " + first}, both);
        // The second button already counts as held in the frame it came down.
        EXPECT_TRUE(buttons.IsHeld(1 - nFirst));
        both = ButtonFrame(buttons, log, 1, 1);
        // From the next frame on, both buttons drag, left before right.
        EXPECT_EQ((Lines{"drag 0", "drag 1"}), both);
    }
}

TEST(FrameMouseButtons, BothDownInOneFrameArePressedByNeither)
{
    CMouseButtons buttons;
    CActionLog log;
    // Both buttons arriving in the same frame log nothing at all.
    EXPECT_EQ(Lines{}, ButtonFrame(buttons, log, 1, 1));
    EXPECT_EQ((Lines{"drag 0", "drag 1"}), ButtonFrame(buttons, log, 1, 1));
    // The release after both were held reports both flags as 1.
    EXPECT_EQ(Lines{"release 11"}, ButtonFrame(buttons, log, 0, 0));
}

TEST(FrameMouseButtons, SuppressionSwallowsOneReleaseAndTheMiddleButtonOnlyCountsAsHeld)
{
    CMouseButtons buttons;
    CActionLog log;
    ButtonFrame(buttons, log, 1, 0);
    // Set after the left press, this swallows the next release frame's line entirely.
    buttons.SuppressNextRelease();
    EXPECT_EQ(Lines{}, ButtonFrame(buttons, log, 0, 0));
    // Only one release is swallowed; the following idle frame logs as usual.
    EXPECT_EQ(Lines{"release 00"}, ButtonFrame(buttons, log, 0, 0));
    const int abMiddle[CMouseButtons::kButtonCount] = {0, 0, 1};
    // A middle-only frame returns 0 from Run and logs an ordinary idle release, yet IsHeld still
    // reports the middle button.
    EXPECT_EQ(0, buttons.Run(abMiddle, &log));
    EXPECT_TRUE(buttons.IsHeld(CMouseButtons::kMiddle));
    EXPECT_EQ(Lines{"release 00"}, log.Take());
}

TEST(FrameCameraZoom, EyeFollowsTheLookAtPointInStepAndComesBack)
{
    CCameraZoom zoom;
    // At rest, with no journey, the eye sits at -12.8.
    EXPECT_FLOAT_EQ(-12.8f, zoom.GetEyeZ(0.0f));
    // Zooming in toward a cursor beyond the clamp: the target is held in.
    CCameraZoom::SJourney in = zoom.Update(1, 1, CVector3(), CVector3(4.0f, 0.0f, 0.0f));
    ASSERT_TRUE(in.bStart);
    EXPECT_EQ(CCameraZoom::kZoomingIn, zoom.GetState());
    // The cursor at x = 4 is held to 2.5, which also becomes the span; the speed is span / 0.25 =
    // 10.
    EXPECT_FLOAT_EQ(2.5f, in.vTarget.x);
    EXPECT_FLOAT_EQ(2.5f, zoom.GetSpan());
    EXPECT_FLOAT_EQ(2.5f / 0.25f, in.fSpeed);
    // z = 7 - d x 7 / span - 12.8 at remaining distances d.
    const float aIn[][2] = {{2.5f, -12.8f}, {1.25f, -9.3f}, {0.0f, -5.8f}};
    // At d = 1.25 with span 2.5: 7 - 1.25 x 7 / 2.5 - 12.8 = 7 - 3.5 - 12.8 = -9.3.
    for (const auto& row : aIn) EXPECT_NEAR(row[1], zoom.GetEyeZ(row[0]), 1e-5f) << row[0];
    // Held: no new journey. Let go after arriving: back to the centre.
    EXPECT_FALSE(zoom.Update(1, 1, in.vTarget, CVector3()).bStart);
    // A first argument of 0 after arriving starts the way back toward the centre.
    CCameraZoom::SJourney out = zoom.Update(0, 1, in.vTarget, CVector3());
    ASSERT_TRUE(out.bStart);
    EXPECT_EQ(CCameraZoom::kZoomingOut, zoom.GetState());
    // On the way out the curve runs in reverse: -5.8 at the full span back to -12.8 at d = 0.
    const float aOut[][2] = {{2.5f, -5.8f}, {1.25f, -9.3f}, {0.0f, -12.8f}};
    for (const auto& row : aOut) EXPECT_NEAR(row[1], zoom.GetEyeZ(row[0]), 1e-5f) << row[0];
    // One more update after the outward journey leaves the zoom at rest.
    zoom.Update(0, 1, CVector3(), CVector3());
    EXPECT_EQ(CCameraZoom::kRest, zoom.GetState());
}

TEST(FrameCameraZoom, AJourneyThatStartsWhereItEndsHasTheMinimumSpan)
{
    CCameraZoom zoom;
    const CCameraZoom::SJourney journey = zoom.Update(1, 1, CVector3(), CVector3());
    // Target and start coincide, so the span falls back to kMinimumSpan rather than 0, and the
    // speed stays finite at kMinimumSpan / 0.25.
    EXPECT_FLOAT_EQ(CCameraZoom::kMinimumSpan, zoom.GetSpan());
    EXPECT_FLOAT_EQ(CCameraZoom::kMinimumSpan / 0.25f, journey.fSpeed);
    // At d = 0 the formula gives 7 - 0 - 12.8 = -5.8 whatever the span.
    EXPECT_NEAR(-5.8f, zoom.GetEyeZ(0.0f), 1e-5f);
    // y is held to 1.9.
    CCameraZoom other;
    // A cursor at y = -3 gives a target y of -1.9.
    EXPECT_FLOAT_EQ(-1.9f, other.Update(1, 1, CVector3(), CVector3(0.0f, -3.0f, 0.0f)).vTarget.y);
}

#pragma once
// A game-lab experiment (or the lab editor) played through the game's real
// frame on the headless devices: the built game lab copied into a scratch run
// folder, the experiment started in level play with its description closed, and
// the scripted mouse and keys used as a player uses them (a click holds the
// button for a few frames, a key is held for a few frames). Board points are
// turned into window pixels by the game's camera over the board. Tests that
// use it skip when the game lab is not built.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "support/TestPaths.h"
#include "HeadlessGameFixture.h"
#include "game/CMouseButtons.h"
#include "scene/M3DOM.h"
#include "scene/M3DOMNode.h"
#include "scene/M3DOMScene.h"
#include "simulation/CTIMLevel.h"

namespace gametest {

constexpr int kScanEscape = 1;
constexpr int kScanS = 31;
// The game's camera over the board: the eye at z -12.8 looking along +z,
// 30 degrees of view from top to bottom, a 1024 x 768 window.
constexpr float kBoardEyeZ = -12.8f;
constexpr float kBoardHalfView = 0.2617994f;
constexpr int kWindowWidth = 1024, kWindowHeight = 768;
// How near the cursor lands to a board point (one pixel is about 0.009).
constexpr float kPixelReach = 0.012f;

struct SPixel {
    int x, y;
};

inline SPixel ProjectToWindow(const CVector3& v)
{
    const float fHalfHeight = (v.z - kBoardEyeZ) * std::tan(kBoardHalfView);
    const float fHalfWidth = fHalfHeight * static_cast<float>(kWindowWidth) / static_cast<float>(kWindowHeight);
    return {static_cast<int>(std::lround((v.x / fHalfWidth + 1.0f) * 0.5f * kWindowWidth)),
            static_cast<int>(std::lround((1.0f - v.y / fHalfHeight) * 0.5f * kWindowHeight))};
}

inline float BoardDistance(const CVector3& a, const CVector3& b) { return std::hypot(a.x - b.x, a.y - b.y); }

class CLevelPlay : public ::testing::Test {
protected:
    // Starts the experiment (its index in the lab's list, from 0).
    void StartExperiment(int nIndex)
    {
        if (!m_run.CopyGameLab()) GTEST_SKIP() << "the game lab is not built (build/run/data/labs/morv.cml)";
        ASSERT_EQ(1, m_run.Start()) << m_run.Log();
        Logic().SetIntroSuppressed(1);
        Logic().EnterLevelMode(nIndex);
        // The description box opens over the board; Escape closes it, and
        // the parts bar's plank opens over a few frames.
        Frames(5);
        Key(kScanEscape);
        Frames(60);
        ASSERT_TRUE(m_run.Game().IsDesktopFocused()) << m_run.Log();
    }

    // Starts the lab editor on a new experiment.
    void StartLab()
    {
        if (!std::filesystem::exists(std::filesystem::path(testsupport::RunDir()) / "data" / "models"))
            GTEST_SKIP() << "the run folder is not built (build/run/data/models)";
        ASSERT_EQ(1, m_run.Start()) << m_run.Log();
        ASSERT_EQ(1, Logic().EnterLabMode());
        Frames(60);
        ASSERT_TRUE(m_run.Game().IsDesktopFocused()) << m_run.Log();
    }

    CTIMGame& Logic() { return m_run.Logic(); }
    CTIMLevel* Level() { return Logic().GetLevel(); }
    M3DOMNode* Selection() { return Logic().GetNode("selection"); }
    M3DOMScene* Scene() { return m_run.Game().GetModelManager()->GetScene(); }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i) m_run.Frame();
    }
    void Key(int nScanCode)
    {
        m_run.Input().PressKey(nScanCode);
        Frames(2);
        m_run.Input().ReleaseKey(nScanCode);
        Frames(2);
    }
    void MoveTo(const CVector3& v)
    {
        const SPixel at = ProjectToWindow(v);
        m_run.Input().MoveCursorTo(at.x, at.y);
        Frames(3);
    }
    void Click(const CVector3& v, int nButton = CMouseButtons::kLeft)
    {
        MoveTo(v);
        m_run.Input().PressButton(nButton);
        Frames(2);
        m_run.Input().ReleaseButton(nButton);
        Frames(2);
    }
    // Takes the parts bar's entry of that name into the hand by a click on it.
    void TakeFromPartsBar(const char* pszName)
    {
        M3DOMNode* pEntry = Level()->GetBar()->FindByName(pszName);
        ASSERT_NE(nullptr, pEntry) << pszName;
        Scene()->Refresh(pEntry);
        Click(pEntry->m_vPos);
        ASSERT_EQ(1, Selection()->GetChildCount()) << pszName;
        ASSERT_STREQ(pszName, Selection()->GetChild(0)->GetName());
    }

    CHeadlessRun m_run{"level_play"};
};

} // namespace gametest

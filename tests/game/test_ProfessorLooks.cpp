// The professor on the real frame with the headless devices: a new game
// brings him in to speak the first experiment's introduction, and while he is
// seen his head and his hair with the spectacles sit on his body's neck tags,
// following the body as it bobs and sways; while his speech plays his mouth
// moves through its shapes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>

#include "HeadlessGameFixture.h"
#include "platform/CSoundDeviceNull.h"
#include "scene/C3DObject.h"
#include "scene/M3DOMNode.h"
#include "support/TestPaths.h"

using gametest::CHeadlessRun;

namespace {

// The new-game note's card, where the menu camera (eye at z -6.8, 30 degrees
// high, 4:3) shows it in the 1024 x 768 window: its pin at (-1.59, 1.41, -0.1),
// the card's middle 0.24 below.
void NewGameNote(int* pnX, int* pnY)
{
    const float fHalfHeight = (-0.1f + 6.8f) * std::tan(0.5235988f / 2.0f);
    const float fHalfWidth = fHalfHeight * 4.0f / 3.0f;
    *pnX = static_cast<int>((-1.59f / fHalfWidth + 1.0f) * 0.5f * 1024.0f);
    *pnY = static_cast<int>((1.0f - 1.17f / fHalfHeight) * 0.5f * 768.0f);
}

float Distance(const CVector3& a, const CVector3& b) { return (a - b).Length(); }

// The silent device, except that a streamed sound (the speech) plays until it
// is stopped: the professor hears himself speak.
class CSpeakingSoundDevice : public CSoundDeviceNull {
public:
    int Play(int nChannel, CSound* pSound, int bLoop, int bStreamed) override
    {
        (void)bLoop;
        if (!pSound || !bStreamed) return -1;
        const int nUsed = nChannel >= 0 ? nChannel : m_nNext++;
        m_playing[nUsed] = pSound;
        return nUsed;
    }
    int Stop(int nChannel, int bRewind) override
    {
        (void)bRewind;
        m_playing.erase(nChannel);
        return 1;
    }
    int StopSound(CSound* pSound, int bRewind) override
    {
        (void)bRewind;
        Forget(pSound);
        return 1;
    }
    void ReleaseSound(CSound* pSound) override { Forget(pSound); }
    int IsPlaying(int nChannel) override { return m_playing.count(nChannel) ? 1 : 0; }
    int IsSoundPlaying(CSound* pSound) override { return FindChannel(pSound) >= 0; }
    int FindChannel(CSound* pSound) override
    {
        for (const auto& entry : m_playing) {
            if (pSound && entry.second == pSound) return entry.first;
        }
        return -1;
    }
    CSound* GetChannelSound(int nChannel) override
    {
        const auto it = m_playing.find(nChannel);
        return it == m_playing.end() ? nullptr : it->second;
    }

private:
    void Forget(CSound* pSound)
    {
        for (auto it = m_playing.begin(); it != m_playing.end();)
            it = it->second == pSound ? m_playing.erase(it) : std::next(it);
    }
    std::map<int, CSound*> m_playing;
    int m_nNext = 0;
};

// The game on the headless devices with the speaking sound device in place of the silent one.
class CSpeakingGame : public CGame {
public:
    int CreateDevices() override
    {
        const int bOk = CGame::CreateDevices();
        delete GetSoundDevice();
        SetSoundDevice(new CSpeakingSoundDevice());
        return bOk;
    }
};

// Starts a new game from the start menu's note: the professor comes in to
// introduce the first experiment.
void StartNewGame(CHeadlessRun& run)
{
    run.Input().SetFocus(1);
    for (int i = 0; i < 60; ++i) run.Frame(0.02);
    int nX = 0, nY = 0;
    NewGameNote(&nX, &nY);
    run.Input().MoveCursorTo(nX, nY);
    for (int i = 0; i < 20; ++i) run.Frame(0.02);
    run.Input().PressButton(0);
    for (int i = 0; i < 3; ++i) run.Frame(0.02);
    run.Input().ReleaseButton(0);
}

} // namespace

TEST(ProfessorLooks, HisHeadSitsOnTheNeckTagsAndFollowsTheBody)
{
    SKIP_WITHOUT_RUN_DATA();
    CHeadlessRun run("professor_head");
    if (!run.CopyGameLab()) GTEST_SKIP() << "the game lab is not built";
    ASSERT_TRUE(run.Start()) << run.Log();
    StartNewGame(run);

    M3DOMNode* pProfessor = run.Logic().GetNode("mo_prof");
    ASSERT_NE(nullptr, pProfessor);
    M3DOMNode* pBody = pProfessor->GetChild(0);
    ASSERT_NE(nullptr, pBody);
    M3DOMNode* pHead = pBody->GetChild(0);
    ASSERT_NE(nullptr, pHead);
    C3DObject* pFigure = pBody->GetObjectAt(0);
    ASSERT_NE(nullptr, pFigure);
    ASSERT_EQ(2, pFigure->GetTagCount());
    ASSERT_EQ(2, pHead->GetObjectCount());

    // The body moves about a hundredth of a unit a frame at most: the head
    // is on its tags within that.
    int nSeen = 0;
    float fWorst = 0.0f, fHeadTravel = 0.0f;
    CVector3 vFirstHead;
    for (int i = 0; i < 500; ++i) {
        run.Frame(0.02);
        if (!pProfessor->m_bVisible) continue;
        for (int k = 0; k < 2; ++k)
            fWorst = std::max(fWorst, Distance(pHead->GetObjectAt(k)->m_vPosition, pFigure->GetTag(k)->vWorldPosition));
        const CVector3 vHead = pHead->GetObjectAt(0)->m_vPosition - pProfessor->m_vPos;
        if (nSeen++ == 0) vFirstHead = vHead;
        fHeadTravel = std::max(fHeadTravel, Distance(vHead, vFirstHead));
    }
    ASSERT_GT(nSeen, 10) << "the professor never came in\n" << run.Log();
    EXPECT_LT(fWorst, 0.01f) << "the head leaves the neck tags";
    EXPECT_GT(fHeadTravel, 0.005f) << "the head does not move with the body's bob";
    EXPECT_TRUE(run.Stop());
}

TEST(ProfessorLooks, HisMouthMovesThroughItsShapesWhileHisSpeechPlays)
{
    SKIP_WITHOUT_RUN_DATA();
    CHeadlessRun run("professor_mouth", [] { return std::make_unique<CSpeakingGame>(); });
    if (!run.CopyGameLab()) GTEST_SKIP() << "the game lab is not built";
    ASSERT_TRUE(run.Start()) << run.Log();
    StartNewGame(run);

    M3DOMNode* pProfessor = run.Logic().GetNode("mo_prof");
    ASSERT_NE(nullptr, pProfessor);
    M3DOMNode* pBody = pProfessor->GetChild(0);
    M3DOMNode* pHead = pBody ? pBody->GetChild(0) : nullptr;
    ASSERT_NE(nullptr, pHead);
    C3DObject* pFace = pHead->GetObjectAt(0);
    ASSERT_NE(nullptr, pFace);

    // Once he stands in, the mouth blends from shape to shape, many a second.
    int nSpeaking = 0;
    std::set<int> shapes;
    float fLeastBlend = 1.0f, fMostBlend = 0.0f;
    for (int i = 0; i < 300; ++i) {
        run.Frame(0.02);
        if (!pProfessor->m_bVisible || !pProfessor->m_bAtTarget) continue;
        ++nSpeaking;
        shapes.insert(pFace->m_nFrameStart);
        shapes.insert(pFace->m_nFrameEnd);
        fLeastBlend = std::min(fLeastBlend, pFace->m_fFrameBlend);
        fMostBlend = std::max(fMostBlend, pFace->m_fFrameBlend);
    }
    ASSERT_GT(nSpeaking, 50) << "the professor never stood in to speak\n" << run.Log();
    EXPECT_GE(shapes.size(), 3u) << "his mouth keeps one shape while he speaks";
    EXPECT_GT(fMostBlend - fLeastBlend, 0.5f) << "his mouth does not blend between its shapes";
    EXPECT_TRUE(run.Stop());
}

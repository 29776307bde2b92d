// An edit driven by scripted input on the headless devices: a small frame
// loop maps the mouse to the board (40 pixels a unit around the window's
// centre), picks the element under it, and calls the editor as the
// per-frame logic does: press, carry, release, T turns, Escape cancels.
// A ball and a plank come from the element bar, the plank snaps onto a
// socket and turns (a second turn into the ball is undone), a rope joins two
// hooks, the lab is saved, read back, and the level record is the same.
#include <gtest/gtest.h>

#include <cmath>

#include "support/TestPaths.h"
#include "EditorTestWorld.h"
#include "core/MathUtil.h"
#include "game/CWorldContent.h"
#include "platform/CInputDeviceScripted.h"
#include "platform/CInputEvent.h"
#include "platform/CViewportNull.h"
#include "simulation/CTIMLevel.h"
#include "simulation/CWorldChunk.h"

using edittest::CEditorWorld;

namespace {

constexpr int kScanT = 20;
constexpr int kScanEscape = 1;
constexpr float kPixelsPerUnit = 40.0f;

class CFrameDriver {
public:
    explicit CFrameDriver(CEditorWorld* pWorld) : m_pWorld(pWorld)
    {
        m_viewport.Create(nullptr, 640, 480, 0);
        m_input.Init(nullptr, &m_viewport, nullptr, 0);
        m_input.SetFocus(1);
    }

    static int PixelX(float x) { return static_cast<int>(std::lround(320.0f + x * kPixelsPerUnit)); }
    static int PixelY(float y) { return static_cast<int>(std::lround(240.0f - y * kPixelsPerUnit)); }

    void MoveTo(float x, float y)
    {
        m_input.MoveCursorTo(PixelX(x), PixelY(y));
        Frame();
    }
    void ClickAt(float x, float y)
    {
        MoveTo(x, y);
        m_input.PressButton(0);
        Frame();
        m_input.ReleaseButton(0);
        Frame();
    }
    void DragTo(float fFromX, float fFromY, float x, float y)
    {
        MoveTo(fFromX, fFromY);
        m_input.PressButton(0);
        Frame();
        MoveTo(x, y);
        m_input.ReleaseButton(0);
        Frame();
    }
    void Tap(int nScanCode)
    {
        m_input.TapKey(nScanCode);
        Frame();
    }

private:
    // The element under the cursor: a placed element, a selected one or an
    // element-bar entry whose centre is near enough.
    M3DOMNode* Pick(const CVector3& v) const
    {
        M3DOMNode* pTab = m_pWorld->Scene()->FindByName("element_bar_00");
        for (M3DOMNode* pList : {m_pWorld->Selection(), m_pWorld->Placed(), pTab}) {
            for (M3DOMNode* pElement : *pList) {
                const float d = std::hypot(pElement->m_vPos.x - v.x, pElement->m_vPos.y - v.y);
                const float fReach = pList == pTab ? 0.45f : 0.35f;
                if (d < fReach && !(pList == m_pWorld->Selection() && m_pWorld->Game()->GetSource() != m_pWorld->Placed()))
                    return pElement;
            }
        }
        return nullptr;
    }

    void Frame()
    {
        m_dNow += 0.02;
        m_input.Update(m_dNow);
        CTIMGame* pGame = m_pWorld->Game();
        int x = 0, y = 0;
        m_input.GetMousePos(&x, &y);
        const CVector3 vCursor((static_cast<float>(x) - 320.0f) / kPixelsPerUnit,
                               (240.0f - static_cast<float>(y)) / kPixelsPerUnit, 0.0f);
        pGame->SetCursorPosition(vCursor);
        m_pWorld->Scene()->Refresh();
        pGame->GetElementReferences().pHovered = Pick(vCursor);
        for (const CInputEvent& event : m_input.GetEvents()) {
            if (event.m_nType == kInputButtonDown && event.m_nParam == 0) pGame->DropElement();
            if (event.m_nType == kInputButtonUp && event.m_nParam == 0) pGame->OnMouseRelease();
            if (event.m_nType == kInputKeyDown && event.m_nParam == kScanT)
                pGame->DoSelectionAction(CTIMGame::kActionTurn, 1);
            if (event.m_nType == kInputKeyDown && event.m_nParam == kScanEscape) pGame->CancelEditAction();
        }
        // The carried clone follows the cursor; a grabbed element is dragged.
        if (pGame->GetElementReferences().pGrabbed)
            pGame->DragSelection();
        else if (m_pWorld->Selection()->GetChildCount() > 0 && pGame->GetSource() != m_pWorld->Placed())
            pGame->SnapSelection(vCursor);
    }

    CEditorWorld* m_pWorld;
    CViewportNull m_viewport;
    CInputDeviceScripted m_input;
    double m_dNow = 0.0;
};

std::vector<uint8_t> RecordOf(CTIMLevel* pLevel)
{
    CWorldChunk chunk(nullptr, 0);
    pLevel->Store(&chunk);
    std::vector<uint8_t> bytes(static_cast<size_t>(chunk.GetSize()));
    chunk.Seek(0);
    chunk.ReadData(bytes.data(), chunk.GetSize());
    return bytes;
}

} // namespace

TEST(EditorScripted, BuildTurnConnectSaveAndReadBackTheSameLevel)
{
    SKIP_WITHOUT_RUN_DATA();
    CEditorWorld world("edit_scripted");
    CTIMGame* pGame = world.Game();
    ASSERT_NE(nullptr, pGame);
    ASSERT_EQ(0, pGame->LoadLab()); // a new editor lab
    pGame->EnterLabMode();
    world.Scene()->Refresh();
    CFrameDriver driver(&world);
    M3DOMNode* pSocket = world.Put("tmo_socket", 1.6f, 0.0f);
    M3DOMNode* pHookA = world.Put("tmo_hook", -3.0f, 2.0f);
    M3DOMNode* pHookB = world.Put("tmo_hook", -1.5f, 2.0f);
    (void)pSocket;

    // A ball from the bar, placed above where the plank's right end will be.
    const CVector3 vBall = world.Entry("tmo_ball")->m_vPos;
    driver.ClickAt(vBall.x, vBall.y);
    driver.MoveTo(1.0f, 0.47f);
    driver.ClickAt(1.0f, 0.47f);
    driver.Tap(kScanEscape);
    ASSERT_EQ(1, CTIMLevel::CountByName(world.Placed(), "tmo_ball", 0));
    EXPECT_EQ(0, world.Selection()->GetChildCount());

    // A plank from the bar, placed left of the socket, then dragged onto it: it snaps.
    const CVector3 vPlank = world.Entry("tmo_plank")->m_vPos;
    driver.ClickAt(vPlank.x, vPlank.y);
    driver.MoveTo(-1.0f, -1.0f);
    driver.ClickAt(-1.0f, -1.0f);
    driver.Tap(kScanEscape);
    M3DOMNode* pPlank = world.Placed()->FindByName("tmo_plank");
    ASSERT_NE(nullptr, pPlank);
    driver.DragTo(-1.0f, -1.0f, 0.33f, 0.0f);
    ASSERT_EQ(pPlank, world.Selection()->GetChild(0));
    EXPECT_NEAR(1.3f - 0.004f - 1.0f, pPlank->m_vPos.x, 1e-4f); // its pipe end on the socket's
    EXPECT_NEAR(0.0f, pPlank->m_vPos.y, 1e-4f);

    // T turns it up by pi/16; a second T would run it into the ball and is undone.
    driver.Tap(kScanT);
    EXPECT_NEAR(kPi / 16.0f, pPlank->m_vRot.z, 1e-5f);
    driver.Tap(kScanT);
    EXPECT_NEAR(kPi / 16.0f, pPlank->m_vRot.z, 1e-5f);

    // A rope from the bar joins the two hooks.
    driver.ClickAt(-5.0f, -5.0f); // nothing: the selection is put down
    const CVector3 vRope = world.Entry("tmo_rope_dummy")->m_vPos;
    driver.ClickAt(vRope.x, vRope.y);
    driver.ClickAt(-3.0f, 2.2f);
    ASSERT_TRUE(pGame->IsCarryingCableEnd());
    driver.ClickAt(-1.5f, 2.2f);
    EXPECT_FALSE(pGame->IsCarryingCableEnd());
    driver.Tap(kScanEscape);
    C3DObjectTag* pRopeA = pHookA->FindTag("Rope");
    ASSERT_NE(nullptr, pRopeA);
    EXPECT_EQ(pHookB->FindTag("Rope"), pRopeA->pLinked);
    EXPECT_EQ(0, world.Selection()->GetChildCount());

    // Saved, read back from the lab file: the same level record.
    pGame->GetLevel()->SetExperimentName("Seilbahn");
    ASSERT_GT(pGame->GetLevel()->SaveLab(), 0);
    const std::vector<uint8_t> saved = RecordOf(pGame->GetLevel());
    ASSERT_EQ(1, pGame->LoadLab());
    ASSERT_EQ(1, pGame->GetContent()->GetChunkCount());
    ASSERT_GT(pGame->GetLevel()->LoadCurrent(pGame->GetContent()->GetChunk(0)), 0);
    EXPECT_EQ(saved, RecordOf(pGame->GetLevel()));
    EXPECT_EQ(1, CTIMLevel::CountByName(pGame->GetLevel()->GetElements(), "tmo_plank", 0));
}

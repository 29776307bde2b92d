// The application's frame: update with the fixed tick, and the drawing of
// the scene passes, the window tree, the pause text and the pointer.
#include "game/CGame.h"

#include "core/CTimer.h"
#include "game/CTIMGame.h"
#include "graphics/CCamera.h"
#include "graphics/CRenderDevice.h"
#include "graphics/CTexture2D.h"
#include "graphics/CVectorFont.h"
#include "gui/CWnd.h"
#include "gui/CWndDesktop.h"
#include "platform/CCDAudio.h"
#include "platform/CInputDevice.h"
#include "platform/CSoundDevice.h"
#include "platform/CSoundHandler.h"
#include "platform/CSoundOgg.h"
#include "platform/CViewport.h"
#include "scene/C3DObjectList.h"
#include "scene/CParticleSystemEntry.h"
#include "scene/M3DOM.h"
#include "scene/M3DOMScene.h"

#include <cstring>

namespace {

constexpr const char* kPauseText = "Pause";
// Vertical position in base-screen units; DrawPauseText multiplies it by the scale's Y factor.
constexpr float kPauseTextY = 380.0f;
// The depth shared by the shadow-darkening rectangle and the pause text; the pointer is drawn at
// kPointerDepth instead.
constexpr float kOverlayDepth = 0.5f;
constexpr float kPointerDepth = 0.4f;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kShadowColour = 0x80000000u;
// The later scene pass (objects drawn over the heads-up display).
constexpr int kLaterPass = 10;

} // namespace

// --- Update ---------------------------------------------------------------------------------

int CGame::IsPlaying() const { return !m_bPaused && m_bWindowActive; }

// Runs once per frame in a fixed order. Input is read and dispatched before the device, window
// activity and pause key are checked, and the fixed ticks run before the game logic's frame
// update. It answers 0 only when the root window's Update fails inside DispatchInput, which skips
// the rest of the frame; otherwise it answers 1.
int CGame::Update(float fTimeStep)
{
    MeasureFrameTime();
    FollowTermination();
    ResumeMusic();
    if (!DispatchInput(fTimeStep)) return 0;
    ReturnFocusToBoard();
    FollowDevice();
    FollowWindowActivity();
    HandlePauseKey();
    RunTicks(fTimeStep);
    // While paused or inactive, the logic is still updated but with a zero step, so its time does
    // not advance.
    if (m_pGameLogic && m_pGameLogic->IsInitialised()) m_pGameLogic->Update(IsPlaying() ? fTimeStep : 0.0);
    // Forgets a question that is gone, so that a later box of another kind
    // does not pass for it.
    IsCloseQuestionOpen();
    return 1;
}

void CGame::ReturnFocusToBoard()
{
    // A closed dialog leaves no window with the focus; with no dialog open the
    // board takes it back at once, so that S works right after the task text
    // is closed, before the mouse has moved.
    if (m_pDesktop && !CWnd::GetFocusWindow() && CWnd::GetModalDepth() == 0) CWnd::SetFocusWindow(m_pDesktop);
}

// Resumes the logic's music on the channel it already holds, when music is on in the settings and
// the sound is not playing. With no channel found (negative), nothing happens.
void CGame::ResumeMusic()
{
    CSoundDevice* pDevice = CBaseGame::GetSoundDevice();
    CSound* pMusic = m_pGameLogic ? m_pGameLogic->GetMusicSound() : nullptr;
    if (!pDevice || !pMusic || m_settings.Get(CGameSettings::kMusic) == 0) return;
    if (pDevice->IsSoundPlaying(pMusic)) return;
    const int nChannel = pDevice->FindChannel(pMusic);
    if (nChannel >= 0) pDevice->Resume(nChannel);
}

// The input device is updated even while paused or inactive, so HandlePauseKey sees this frame's
// events. Events reach the window tree only while playing. The result is the root window's Update,
// or 1 when nothing was dispatched.
int CGame::DispatchInput(float fTimeStep)
{
    CInputDevice* pInput = CBaseGame::GetInputDevice();
    if (pInput) pInput->Update(GetTimer() ? GetTimer()->GetElapsed() : 0.0);
    if (!IsPlaying()) return 1;
    CWnd* pRoot = GetRootWindow();
    if (!pRoot) return 1;
    // By index: a window may queue further events while it handles one.
    for (int i = 0; pInput && i < pInput->GetEventCount(); ++i) {
        // Taken by value, so the handler works on its own copy while further events may be queued.
        const CInputEvent event = *pInput->GetEvent(i);
        pRoot->DispatchEvent(event);
    }
    return pRoot->Update(fTimeStep);
}

// Follows the render device's state as transitions. A nonzero state after not-ready calls
// OnDeviceReady once, and zero after ready calls OnDeviceLost once. A state of -1 also calls
// OnDeviceReset on every frame it is reported. With no render device, the state counts as 1, so
// the game is marked ready.
void CGame::FollowDevice()
{
    CRenderDevice* pDevice = GetRenderDevice();
    const int nState = pDevice ? pDevice->CheckDevice() : 1;
    if (nState != 0 && !m_bDeviceReady) {
        OnDeviceReady();
        m_bDeviceReady = 1;
    }
    if (nState == 0 && m_bDeviceReady) {
        OnDeviceLost();
        m_bDeviceReady = 0;
    }
    if (nState == -1) OnDeviceReset();
}

// When audible, the configured effects volume is applied; otherwise the effects handler is set to
// the silent volume.
void CGame::SetEffectsVolume(int bAudible)
{
    if (m_pSoundFX)
        m_pSoundFX->SetVolume(bAudible ? m_settings.Get(CGameSettings::kSoundFXVol) : CSoundDevice::kVolumeSilent);
}

int CGame::IsStartMenuShown() const { return m_pGameLogic && m_pGameLogic->IsStartMenu(); }

// Acts only when the viewport's active flag changes, and no viewport counts as inactive. Losing
// activity mutes effects and regaining it restores them, except on the start menu, where the
// volume is left alone.
void CGame::FollowWindowActivity()
{
    CViewport* pViewport = GetViewport();
    const int bActive = pViewport && pViewport->IsActive() ? 1 : 0;
    if (bActive == m_bWindowActive) return;
    m_bWindowActive = bActive;
    if (!IsStartMenuShown()) SetEffectsVolume(bActive);
}

// Each release of the pause key toggles the pause, so two releases in one frame cancel out. It is
// ignored on the start menu, and effects are muted while paused.
void CGame::HandlePauseKey()
{
    CInputDevice* pInput = CBaseGame::GetInputDevice();
    if (!pInput) return;
    for (const CInputEvent& event : pInput->GetEvents()) {
        if (event.m_nType != kInputKeyUp || event.m_nParam != kPauseKey || IsStartMenuShown()) continue;
        m_bPaused = !m_bPaused;
        SetEffectsVolume(!m_bPaused);
    }
}

// The tick clock turns the frame time into a whole number of fixed ticks. Each tick runs with
// kTickSeconds while playing and 0 otherwise, so game time stands still while the scene and sound
// streams still update.
int CGame::RunTicks(double fFrameSeconds)
{
    const int nTicks = m_tickClock.Advance(fFrameSeconds);
    for (int i = 0; i < nTicks; ++i) Tick(IsPlaying() ? kTickSeconds : 0.0);
    return nTicks;
}

int CGame::Tick(double fStep)
{
    // Sound streams and CD audio are pumped on every tick, even at step 0.
    if (CSoundDevice* pSound = CBaseGame::GetSoundDevice()) pSound->UpdateStreams();
    if (m_pCDAudio) m_pCDAudio->Update();
    ReadPointer();
    m_dTickStep = fStep;
    // Both clocks advance by the same step; DrawScene draws the first pass at m_dMainTime and the
    // later pass at m_dGameTime.
    m_dGameTime += m_dTickStep;
    m_dMainTime += fStep;
    if (m_pModelManager) m_pModelManager->GetScene()->Update();
    // Skipped entirely when not playing, so during a pause no particle system moves or leaves the
    // list.
    if (IsPlaying()) UpdateParticles(m_dTickStep);
    if (m_pGameLogic && m_pGameLogic->IsInitialised()) m_pGameLogic->Tick();
    return 1;
}

// Clamps the mouse to the render mode: X to kPointerMinX through width - 1, and Y to 0 through
// height - 1. For example, in an 800 by 600 mode a reading of y = -5 becomes 0, and x = 900
// becomes 799 when kPointerMinX is below that.
void CGame::ReadPointer()
{
    CInputDevice* pInput = CBaseGame::GetInputDevice();
    CRenderDevice* pDevice = GetRenderDevice();
    if (!pInput || !pDevice) return;
    pInput->GetMousePos(&m_nMouseX, &m_nMouseY);
    const CRenderMode& mode = pDevice->GetMode();
    if (m_nMouseX > mode.nWidth - 1) m_nMouseX = mode.nWidth - 1;
    if (m_nMouseX < kPointerMinX) m_nMouseX = kPointerMinX;
    if (m_nMouseY > mode.nHeight - 1) m_nMouseY = mode.nHeight - 1;
    if (m_nMouseY < 0) m_nMouseY = 0;
}

void CGame::UpdateParticles(double fStep)
{
    if (!m_pModelManager) return;
    // Every system one tick on; a run-limited one that has ended leaves the list.
    CParticleSystemEntry::UpdateAll(m_pModelManager->GetParticles(), static_cast<float>(fStep));
}

// --- Render -------------------------------------------------------------------------------------

int CGame::HasStencil() const
{
    // Only the D24S8 format counts; the stencil clear and the shadow passes depend on this answer.
    const CRenderDevice* pDevice = GetRenderDevice();
    return pDevice && pDevice->GetMode().nDepthStencilFormat == FMT_D24S8;
}

// Clears, draws the scene, then the window tree, then the overlays, all inside one
// BeginScene/EndScene pair. A failing window draw still ends the scene but skips the overlays and
// answers 0. The pause text shows in the same cases in which effects are muted: when paused, or
// when inactive outside the start menu.
int CGame::Render()
{
    CRenderDevice* pDevice = GetRenderDevice();
    if (!pDevice) return 1;
    CScreenScale scale;
    CBaseGame::GetScreenScale(&scale);
    pDevice->BeginScene();
    const unsigned int nClear = CLEAR_TARGET | CLEAR_ZBUFFER | (HasStencil() ? static_cast<unsigned int>(CLEAR_STENCIL) : 0u);
    pDevice->Clear(nClear, kBlack, 1.0f, 0);
    DrawScene(scale);
    CWnd* pRoot = GetRootWindow();
    if (pRoot && !pRoot->Draw(this)) {
        pDevice->EndScene();
        return 0;
    }
    if (m_bPaused || (!m_bWindowActive && !IsStartMenuShown())) DrawPauseText(scale);
    if (m_settings.Get(CGameSettings::kSoftwareCursor)) DrawPointer(scale);
    pDevice->EndScene();
    return 1;
}

// Draws nothing until the game logic is initialised. The order is: objects, then fuses, then
// shadows (only with the setting on and a stencil buffer), then the HUD, then the later object
// pass, then the tooltip last.
void CGame::DrawScene(const CScreenScale& scale)
{
    (void)scale;
    if (!m_pModelManager || !m_pGameLogic || !m_pGameLogic->IsInitialised()) return;
    if (m_pCamera) m_pCamera->Apply(GetRenderDevice());
    C3DObjectList* pObjects = m_pModelManager->GetScene()->GetObjectList();
    m_pGameLogic->PrepareDraw();
    pObjects->Draw(static_cast<float>(m_dMainTime), 0);
    m_pGameLogic->DrawFusesAndConnections();
    if (m_settings.Get(CGameSettings::kShadows) && HasStencil()) {
        pObjects->DrawShadows();
        m_pGameLogic->DrawFuseShadows();
        DarkenShadows();
    }
    m_pGameLogic->DrawHud();
    pObjects->Draw(static_cast<float>(m_dGameTime), kLaterPass);
    m_pGameLogic->DrawElementToolTip();
}

// Covers the whole screen with one rectangle in kShadowColour, with depth testing off. The stencil
// test against reference 1 limits the darkening to the pixels the shadow passes marked. With no
// texture bound, alpha comes from modulating the texture and diffuse arguments. Depth, stencil,
// blending and the alpha op are then set back, because the HUD and the later pass are drawn with
// the state left here.
void CGame::DarkenShadows()
{
    CRenderDevice* pDevice = GetRenderDevice();
    const CRenderMode& mode = pDevice->GetMode();
    pDevice->SetRenderState(RS_ZENABLE, DEPTH_OFF);
    pDevice->SetRenderState(RS_STENCILENABLE, 1);
    pDevice->SetRenderState(RS_ALPHABLENDENABLE, 1);
    pDevice->SetRenderState(RS_SRCBLEND, BLEND_SRCALPHA);
    pDevice->SetRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);
    pDevice->SetTextureState(0, TS_ALPHAARG1, TA_TEXTURE);
    pDevice->SetTextureState(0, TS_ALPHAARG2, TA_DIFFUSE);
    pDevice->SetTextureState(0, TS_ALPHAOP, TOP_MODULATE);
    pDevice->SetRenderState(RS_STENCILREF, 1);
    pDevice->SetRenderState(RS_STENCILFUNC, CMP_LESSEQUAL);
    pDevice->SetRenderState(RS_STENCILPASS, STENCILOP_KEEP);
    pDevice->SetTexture(0, nullptr);
    pDevice->DrawRect(CVector3(0.0f, 0.0f, kOverlayDepth), static_cast<float>(mode.nWidth),
                      static_cast<float>(mode.nHeight), kShadowColour, 0.0f, 0.0f, 1.0f, 1.0f);
    pDevice->SetTextureState(0, TS_ALPHAOP, TOP_SELECTARG1);
    pDevice->SetRenderState(RS_ZENABLE, DEPTH_ON);
    pDevice->SetRenderState(RS_STENCILENABLE, 0);
    pDevice->SetRenderState(RS_ALPHABLENDENABLE, 0);
}

// Measures the text at scale 1, centres it on the base width and then scales it. For example, with
// a base width of 800, a text width of 100 and a scale of 1.5, x = (800 - 100) × 0.5 × 1.5 = 525
// and y = 380 × the Y scale. Without the menu font, nothing is drawn.
void CGame::DrawPauseText(const CScreenScale& scale)
{
    CRenderDevice* pDevice = GetRenderDevice();
    if (!m_pMenuFont) return;
    const int nLength = static_cast<int>(std::strlen(kPauseText));
    const float fWidth = pDevice->GetTextWidth(kPauseText, nLength, m_pMenuFont, 1.0f, 0.0f);
    pDevice->SetRenderState(RS_ALPHABLENDENABLE, 1);
    pDevice->SetRenderState(RS_SRCBLEND, BLEND_SRCALPHA);
    pDevice->SetRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);
    pDevice->SetTexture(0, m_pMenuFontTexture);
    // Without a font texture, a size of 0 by 0 is passed.
    const int nTextureWidth = m_pMenuFontTexture ? m_pMenuFontTexture->GetWidth() : 0;
    const int nTextureHeight = m_pMenuFontTexture ? m_pMenuFontTexture->GetHeight() : 0;
    const CVector3 position((scale.fBaseWidth - fWidth) * 0.5f * scale.fScaleX, kPauseTextY * scale.fScaleY,
                            kOverlayDepth);
    pDevice->DrawText(position, kPauseText, nLength, m_pMenuFont, nTextureWidth, nTextureHeight, kWhite,
                      scale.fScaleX, scale.fScaleY, 0.0f);
    pDevice->SetTexture(0, nullptr);
    pDevice->SetRenderState(RS_ALPHABLENDENABLE, 0);
}

// Places the quad so its hot spot lands on the clamped mouse position. The offset and the size are
// both scaled by the X factor only, so the pointer stays square.
void CGame::DrawPointer(const CScreenScale& scale)
{
    CRenderDevice* pDevice = GetRenderDevice();
    const float fHotSpot = kPointerHotSpot * scale.fScaleX;
    const float fSize = kPointerSize * scale.fScaleX;
    pDevice->SetRenderState(RS_ALPHABLENDENABLE, 1);
    pDevice->SetRenderState(RS_SRCBLEND, BLEND_SRCALPHA);
    pDevice->SetRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);
    pDevice->SetTexture(0, m_pMousePointer);
    pDevice->DrawRect(CVector3(static_cast<float>(m_nMouseX) - fHotSpot, static_cast<float>(m_nMouseY) - fHotSpot,
                               kPointerDepth),
                      fSize, fSize, kWhite, 0.0f, 0.0f, 1.0f, 1.0f);
    pDevice->SetTexture(0, nullptr);
    pDevice->SetRenderState(RS_ALPHABLENDENABLE, 0);
}

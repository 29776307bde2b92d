/*
 * Draws one frame of the loading screen for each Draw call. The first call with a device stamps
 * the start time and looks the pictures up in the graphics handler. Every call then clears, draws
 * either a full-screen splash or the blueprint with gears, puts the device state back and
 * presents. SetDevice must come before Draw, because Draw does nothing without a device. Release
 * drops the pictures and the handler but keeps the device and the started flag, so a later Draw
 * does not look the pictures up again and only clears and presents.
 */
#include "game/CLoadingScreen.h"

#include "graphics/CGfx.h"
#include "graphics/CGfxHandler.h"
#include "graphics/CRenderDevice.h"
#include "graphics/CTexture.h"
#include "gui/IWndApplication.h"

namespace {

// The layout space: every place and size below is multiplied by the screen scale in DrawQuad and
// DrawGear, so with fScaleX 1.25 the splash spans 1280 pixels.
constexpr float kScreenWidth = 1024.0f;
constexpr float kScreenHeight = 768.0f;
// The same z is used for every picture, and Draw switches the depth test off, so drawing order
// alone decides what covers what.
constexpr float kPictureDepth = 0.5f;
// The blueprint is centred across the width: 256 + 512 / 2 = 512, which is half of 1024.
constexpr float kBlueprintX = 256.0f;
constexpr float kBlueprintY = 64.0f;
constexpr float kBlueprintSize = 512.0f;
constexpr float kGearY = 660.0f;
constexpr float kBigGearX = 512.0f;
constexpr float kBigGearSize = 128.0f;
// The small gears sit 91 units either side of the big gear's x (512 - 91 and 512 + 91).
constexpr float kLeftGearX = 421.0f;
constexpr float kRightGearX = 603.0f;
constexpr float kSmallGearSize = 64.0f;

} // namespace

// Only stores the pointers; the pictures are looked up at the first Draw, not here.
void CLoadingScreen::SetDevice(CRenderDevice* pDevice, CGfxHandler* pGfx)
{
    m_pDevice = pDevice;
    m_pGfx = pGfx;
}

CTexture2D* CLoadingScreen::Find(const char* pszName) const
{
    // Any missing link in the chain (handler, graphic, texture) yields null, and DrawQuad and
    // DrawGear then skip that picture.
    const CGfx* pGfx = m_pGfx ? m_pGfx->FindByName(pszName) : nullptr;
    const CTexture* pTexture = pGfx ? pGfx->GetTexture() : nullptr;
    return pTexture ? pTexture->GetTexture2D() : nullptr;
}

void CLoadingScreen::LookUpPictures()
{
    // A name that is not found leaves its pointer null. Both small gears share the one texture
    // found here.
    m_pBlueprint = Find("TEXTURE_LOADING");
    m_pBigGear = Find("TEXTURE_GEAR_BIG");
    m_pSmallGear = Find("TEXTURE_GEAR_SMALL");
    m_pSplash = Find("TEXTURE_SPALSH");
    m_pPortal = Find("TEXTURE_SPLASH_PORTAL");
}

void CLoadingScreen::Release()
{
    m_pBlueprint = m_pBigGear = m_pSmallGear = m_pSplash = m_pPortal = nullptr;
    m_pGfx = nullptr;
}

int CLoadingScreen::Draw(double fNow, const CScreenScale& scale)
{
    // Without a device the clock is not started, and 0 is answered as "not presented".
    if (!m_pDevice) return 0;
    if (!m_bStarted) {
        m_bStarted = 1;
        m_fStart = fNow;
        LookUpPictures();
    }
    // For example, a start at 10.0 and a now of 12.5 give 2.5 s; with the 5 s minimum that is
    // still below it, so the splash is drawn.
    m_fElapsed = static_cast<float>(fNow - m_fStart);
    m_pDevice->BeginScene();
    m_pDevice->Clear(CLEAR_TARGET | CLEAR_ZBUFFER, kBlack, 1.0f, 0);
    // Turned back on before EndScene, so the drawing that follows the loading screen gets its
    // depth test again.
    m_pDevice->SetRenderState(RS_ZENABLE, DEPTH_OFF);
    // The test is strict, so at exactly m_fMinimum the gears show, which matches
    // IsMinimumTimeOver's >=.
    if (m_fElapsed < m_fMinimum)
        DrawSplash(scale);
    else
        DrawGears(scale);
    // Unbinds the last picture so that no texture of this screen stays bound for later drawing.
    m_pDevice->SetTexture(0, nullptr);
    m_pDevice->SetRenderState(RS_ZENABLE, DEPTH_ON);
    m_pDevice->EndScene();
    const int bPresented = m_pDevice->Present();
    // The angles step once per drawn frame, not per second, and even when Present failed, so the
    // gears turn faster at higher frame rates.
    m_fBigGearAngle += kBigGearStep;
    m_fSmallGearAngle += kSmallGearStep;
    return bPresented;
}

void CLoadingScreen::DrawSplash(const CScreenScale& scale)
{
    // The black clear of Draw is replaced with white, so the splash's tint lies over a white
    // ground.
    m_pDevice->Clear(CLEAR_TARGET, kWhite, 1.0f, 0);
    // The first picture is shown up to and including half the minimum; with 5 s, 2.5 shows the
    // portal picture and 2.6 the splash.
    CTexture2D* pPicture = m_fElapsed <= m_fMinimum * 0.5f ? m_pPortal : m_pSplash;
    DrawQuad(pPicture, 0.0f, 0.0f, kScreenWidth, kScreenHeight, kSplashColour, scale);
}

void CLoadingScreen::DrawGears(const CScreenScale& scale)
{
    // The blueprint is drawn before blending is switched on, so it is opaque.
    DrawQuad(m_pBlueprint, kBlueprintX, kBlueprintY, kBlueprintSize, kBlueprintSize, kWhite, scale);
    // The gears are cut out by their alpha.
    m_pDevice->SetRenderState(RS_ALPHABLENDENABLE, 1);
    // The result is src * alpha + dst * (1 - alpha), so transparent texels keep the blueprint
    // visible.
    m_pDevice->SetRenderState(RS_SRCBLEND, BLEND_SRCALPHA);
    m_pDevice->SetRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);
    DrawGear(m_pBigGear, kBigGearX, kGearY, kBigGearSize, kBigGearColour, m_fBigGearAngle, scale);
    DrawGear(m_pSmallGear, kLeftGearX, kGearY, kSmallGearSize, kLeftGearColour, m_fSmallGearAngle, scale);
    DrawGear(m_pSmallGear, kRightGearX, kGearY, kSmallGearSize, kRightGearColour, m_fSmallGearAngle, scale);
    // Only blending itself is switched off; the blend factors stay as set, and the next frame's
    // blueprint draws opaque again.
    m_pDevice->SetRenderState(RS_ALPHABLENDENABLE, 0);
}

void CLoadingScreen::DrawQuad(CTexture2D* pTexture, float fX, float fY, float fWidth, float fHeight,
                              uint32_t nColour, const CScreenScale& scale)
{
    // A missing picture changes no device state and draws nothing.
    if (!pTexture) return;
    m_pDevice->SetTexture(0, pTexture);
    // Position and size are scaled per axis, and UVs 0..1 take the whole texture; at scale 0.5 the
    // blueprint lands at (128, 32) with size 256.
    m_pDevice->DrawRect(CVector3(fX * scale.fScaleX, fY * scale.fScaleY, kPictureDepth), fWidth * scale.fScaleX,
                        fHeight * scale.fScaleY, nColour, 0.0f, 0.0f, 1.0f, 1.0f);
}

void CLoadingScreen::DrawGear(CTexture2D* pTexture, float fX, float fY, float fSize, uint32_t nColour, float fAngle,
                              const CScreenScale& scale)
{
    // The size is square in layout units but becomes a rectangle when the two scale factors
    // differ.
    if (!pTexture) return;
    m_pDevice->SetTexture(0, pTexture);
    m_pDevice->DrawRotatedRect(CVector3(fX * scale.fScaleX, fY * scale.fScaleY, kPictureDepth),
                               fSize * scale.fScaleX, fSize * scale.fScaleY, nColour, fAngle);
}

#pragma once
// The loading screen shown while the game starts: for its first
// kMinimumSeconds two splash pictures (the first until half of that time,
// then the second), full screen; after that the blueprint with three turning
// gears until the start menu takes over.
//
// Pictures come from the loading graphics ("scripts/gfx/loading.vsc"),
// looked up by name at the first drawing, which also starts the screen's
// clock. Sizes and places are in 1024 x 768 units times the screen scale.
// A missing picture is left out; the screen still clears and presents.
#include <cstdint>

class CGfxHandler;
class CRenderDevice;
class CTexture2D;
struct CScreenScale;

class CLoadingScreen {
public:
    static constexpr float kMinimumSeconds = 5.0f;
    static constexpr float kBigGearStep = 0.017453f;
    static constexpr float kSmallGearStep = -0.031991348f;
    static constexpr uint32_t kSplashColour = 0x0FFFFFFFu;
    static constexpr uint32_t kBigGearColour = 0xFFFF9F9Fu;
    static constexpr uint32_t kLeftGearColour = 0xFF9F9FFFu;
    static constexpr uint32_t kRightGearColour = 0xFF9FFF9Fu;
    static constexpr uint32_t kWhite = 0xFFFFFFFFu;
    static constexpr uint32_t kBlack = 0xFF000000u;

    // Neither is owned; both must outlive the screen's drawings.
    void SetDevice(CRenderDevice* pDevice, CGfxHandler* pGfx);
    // One picture at the time fNow (seconds of the game's clock). Answers 1
    // when it was presented.
    int Draw(double fNow, const CScreenScale& scale);
    // Seconds since the first drawing (0 before it).
    float GetElapsed() const { return m_fElapsed; }
    int IsStarted() const { return m_bStarted; }
    int IsMinimumTimeOver() const { return m_bStarted && m_fElapsed >= m_fMinimum; }
    // The time the splash pictures stay (kMinimumSeconds unless set).
    void SetMinimum(float fSeconds) { m_fMinimum = fSeconds; }
    float GetMinimum() const { return m_fMinimum; }
    float GetBigGearAngle() const { return m_fBigGearAngle; }
    float GetSmallGearAngle() const { return m_fSmallGearAngle; }
    // Forgets the pictures (their handler is emptied after the start).
    void Release();

private:
    void LookUpPictures();
    CTexture2D* Find(const char* pszName) const;
    void DrawSplash(const CScreenScale& scale);
    void DrawGears(const CScreenScale& scale);
    void DrawQuad(CTexture2D* pTexture, float fX, float fY, float fWidth, float fHeight, uint32_t nColour,
                  const CScreenScale& scale);
    void DrawGear(CTexture2D* pTexture, float fX, float fY, float fSize, uint32_t nColour, float fAngle,
                  const CScreenScale& scale);

    CRenderDevice* m_pDevice = nullptr;
    CGfxHandler* m_pGfx = nullptr;
    CTexture2D* m_pBlueprint = nullptr;
    CTexture2D* m_pBigGear = nullptr;
    CTexture2D* m_pSmallGear = nullptr;
    CTexture2D* m_pSplash = nullptr;
    CTexture2D* m_pPortal = nullptr;
    int m_bStarted = 0;
    double m_fStart = 0.0;
    float m_fElapsed = 0.0f;
    float m_fMinimum = kMinimumSeconds;
    float m_fBigGearAngle = 0.0f;
    float m_fSmallGearAngle = 0.0f;
};

#pragma once
// The lab editor of a new lab on the headless devices, driven as a player
// drives it: the scripted mouse and keyboard feed the game's own frame.
// Board points are turned into window pixels by a map the frame itself
// gives (two pointer places and the cursor it puts there). Parts are laid
// out as a loaded level would have them.
#include <cmath>
#include <string>

#include "HeadlessGameFixture.h"
#include "game/CShortcutKeys.h"
#include "graphics/CShaderHandler.h"
#include "scene/C3DObject.h"
#include "scene/M3DOM.h"
#include "scene/M3DOMNode.h"
#include "scene/M3DOMScene.h"
#include "simulation/CConnectionList.h"
#include "simulation/CTIMLevel.h"

namespace gametest {

constexpr double kFrame = 0.02;
// Longer than the ring's delay and the tooltip's.
constexpr double kHoverSeconds = 1.2;

// The editor of a new lab, driven through the real frame.
class CEditorFrame {
public:
    explicit CEditorFrame(const std::string& name) : m_run(name) {}

    int Start()
    {
        if (!m_run.Start() || !Logic().EnterLabMode()) return 0;
        Settle(2.0);
        return Calibrate();
    }

    CTIMGame& Logic() { return m_run.Logic(); }
    CGame& Game() { return m_run.Game(); }
    // A click at a window pixel, as on a dialog's control.
    void ClickPixel(int x, int y)
    {
        m_run.Input().MoveCursorTo(x, y);
        m_run.Frame(kFrame);
        Press();
        Release();
    }
    std::string Log() const { return m_run.Log(); }
    M3DOMNode* Placed() { return Logic().GetLevel()->GetElements(); }
    M3DOMNode* Selection() { return Logic().GetNode("selection"); }
    M3DOMNode* Ring() { return Logic().GetNode("mo_gui_menu_context"); }
    M3DOMScene* Scene() { return Logic().GetModelManager()->GetScene(); }
    CShader* Shader(const char* pszName) { return m_run.Game().GetShaderHandler()->FindShader(pszName); }

    void Settle(double fSeconds)
    {
        for (double t = 0.0; t < fSeconds; t += kFrame) m_run.Frame(kFrame);
    }

    // A part where a loaded level would have it.
    M3DOMNode* Put(const char* pszTemplate, float x, float y)
    {
        M3DOMNode* pTemplate = Logic().GetModelManager()->GetTemplateScene()->FindByName(pszTemplate);
        if (!pTemplate) return nullptr;
        M3DOMNode* pElement = pTemplate->Clone(Scene(), Placed());
        pElement->m_bRelativePosition = 0;
        pElement->m_vPos = CVector3(x, y, 0.0f);
        pElement->SetTargetToPosition();
        pElement->m_nCount = 1;
        Logic().GetLevel()->SetupElements(Placed());
        Scene()->Refresh();
        return pElement;
    }

    void MoveTo(const CVector3& v)
    {
        m_run.Input().MoveCursorTo(PixelX(v.x), PixelY(v.y));
        m_run.Frame(kFrame);
    }
    void MoveTo(float x, float y) { MoveTo(CVector3(x, y, 0.0f)); }
    void Hover(const CVector3& v, double fSeconds = kHoverSeconds)
    {
        MoveTo(v);
        Settle(fSeconds);
    }
    // As a player clicks: down for a frame, then up.
    void Click(const CVector3& v)
    {
        MoveTo(v);
        m_run.Input().PressButton(0);
        m_run.Frame(kFrame);
        m_run.Input().ReleaseButton(0);
        m_run.Frame(kFrame);
    }
    void Click(float x, float y) { Click(CVector3(x, y, 0.0f)); }
    // The left button held down, or let go, for one frame where the pointer is.
    void Press()
    {
        m_run.Input().PressButton(0);
        m_run.Frame(kFrame);
    }
    void Release()
    {
        m_run.Input().ReleaseButton(0);
        m_run.Frame(kFrame);
    }
    void Drag(const CVector3& from, const CVector3& to)
    {
        MoveTo(from);
        m_run.Input().PressButton(0);
        m_run.Frame(kFrame);
        for (int i = 1; i <= 5; ++i) MoveTo(from + (to - from) * (static_cast<float>(i) / 5.0f));
        m_run.Input().ReleaseButton(0);
        m_run.Frame(kFrame);
    }
    void Key(int nScanCode)
    {
        m_run.Input().PressKey(nScanCode);
        m_run.Frame(kFrame);
        m_run.Input().ReleaseKey(nScanCode);
        m_run.Frame(kFrame);
    }

    // The element bar's entry, its tab chosen by its key first.
    CVector3 BarEntry(const char* pszName)
    {
        M3DOMNode* pBars = Logic().GetElementBars();
        M3DOMNode* pEntry = pBars->FindByName(pszName);
        M3DOMNode* pTab = pEntry;
        while (pTab && pTab->GetParent() != pBars) pTab = pTab->GetParent();
        if (!pTab) return CVector3();
        Key(CShortcutKeys::kKeyFirstTab + pBars->GetChildIndex(pTab));
        Settle(1.5);
        Scene()->Refresh();
        return pEntry->m_vPos;
    }
    CVector3 ButtonOfRing(const char* pszName)
    {
        Scene()->Refresh();
        M3DOMNode* pButton = Ring()->FindByName(pszName);
        return pButton ? pButton->m_vPos : CVector3(100.0f, 100.0f, 0.0f);
    }
    CVector3 TagOf(M3DOMNode* pElement, const char* pszTag)
    {
        Scene()->Refresh();
        C3DObjectTag* pTag = pElement->FindTag(pszTag);
        return pTag ? CVector3(pTag->vWorldPosition.x, pTag->vWorldPosition.y, 0.0f) : CVector3();
    }
    CConnectionList* Connections() { return Logic().GetConnectionList(); }

private:
    // The board seen by the camera is a linear map of the window: two
    // pointer places and the cursor the frame puts there give it.
    int Calibrate()
    {
        const CVector3 a = CursorAt(300, 200);
        const CVector3 b = CursorAt(700, 600);
        if (!(std::fabs(b.x - a.x) > 0.0f) || !(std::fabs(b.y - a.y) > 0.0f)) return 0;
        m_fUnitsPerPixelX = (b.x - a.x) / 400.0f;
        m_fUnitsPerPixelY = (b.y - a.y) / 400.0f;
        m_fOriginX = a.x - 300.0f * m_fUnitsPerPixelX;
        m_fOriginY = a.y - 200.0f * m_fUnitsPerPixelY;
        return 1;
    }
    CVector3 CursorAt(int x, int y)
    {
        m_run.Input().MoveCursorTo(x, y);
        m_run.Frame(kFrame);
        return Logic().GetCursorPosition();
    }
    int PixelX(float x) const { return static_cast<int>(std::lround((x - m_fOriginX) / m_fUnitsPerPixelX)); }
    int PixelY(float y) const { return static_cast<int>(std::lround((y - m_fOriginY) / m_fUnitsPerPixelY)); }

    CHeadlessRun m_run;
    float m_fUnitsPerPixelX = 1.0f, m_fUnitsPerPixelY = 1.0f, m_fOriginX = 0.0f, m_fOriginY = 0.0f;
};

} // namespace gametest

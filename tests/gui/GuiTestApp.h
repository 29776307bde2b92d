#pragma once
// A light application for window tests: the scripted input device on the
// headless viewport, a fixed screen scale, an optional string table and
// render device, and a record of the cursor shapes asked for. Pump runs one
// input frame: the device builds its events and each goes to the root
// window, as the base game's update does.
#include "core/CStringTable.h"
#include "gui/CWnd.h"
#include "gui/IWndApplication.h"
#include "platform/CInputDeviceScripted.h"
#include "platform/CInputEvent.h"
#include "platform/CViewportNull.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace guitest {

class CTestApplication : public IWndApplication {
public:
    explicit CTestApplication(float fScale = 1.0f) : m_input(new CInputDeviceScripted())
    {
        m_scale.fBaseWidth = 1024.0f;
        m_scale.fBaseHeight = 768.0f;
        m_scale.fScaleX = fScale;
        m_scale.fScaleY = fScale;
        m_viewport.Create(nullptr, 1024, 768, 0);
        m_input->Init(nullptr, &m_viewport, nullptr, 0);
    }
    ~CTestApplication()
    {
        m_input->Shutdown();
        m_viewport.Destroy();
    }

    CInputDevice* GetInputDevice() const override { return m_input.get(); }
    CRenderDevice* GetRenderDevice() const override { return m_pRenderDevice; }
    int AllowWindowDrag() override { return m_bAllowDrag; }
    void SetCursorShape(int nShape) override { m_cursorShapes.push_back(nShape); }
    void GetScreenScale(CScreenScale* pScale) const override { *pScale = m_scale; }
    const CStringTable* GetStringTable() const override { return m_pTable.get(); }
    double GetGameTime() const override { return m_fNow; }

    CInputDeviceScripted& Input() { return *m_input; }
    // One input frame 0.5 s after the last (no double clicks unless queued).
    void Pump(CWnd* pRoot, double fStep = 0.5)
    {
        m_fNow += fStep;
        m_input->Update(m_fNow);
        for (const CInputEvent& event : m_input->GetEvents()) pRoot->DispatchEvent(event);
    }
    // Loads a string table from text such as "Yes { Ja }".
    void SetStrings(const std::string& text)
    {
        m_pTable.reset(new CStringTable());
        m_pTable->LoadStringsFromBytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    }
    void SetRenderDevice(CRenderDevice* pDevice) { m_pRenderDevice = pDevice; }

    int m_bAllowDrag = 1;
    std::vector<int> m_cursorShapes;
    CScreenScale m_scale;
    double m_fNow = 0.0;

private:
    CViewportNull m_viewport;
    std::unique_ptr<CInputDeviceScripted> m_input;
    std::unique_ptr<CStringTable> m_pTable;
    CRenderDevice* m_pRenderDevice = nullptr;
};

// A bitmap-font table: height 16, every glyph 8 pixels wide, laid out on a
// 128 x 256 texture.
inline std::vector<uint8_t> BitmapFontTable()
{
    std::vector<uint8_t> bytes = {16, 0};
    for (int code = 0; code < 256; ++code) {
        const uint16_t row[3] = {static_cast<uint16_t>(code % 16 * 8), static_cast<uint16_t>(code / 16 * 16),
                                 8};
        for (uint16_t v : row) {
            bytes.push_back(static_cast<uint8_t>(v));
            bytes.push_back(static_cast<uint8_t>(v >> 8));
        }
    }
    return bytes;
}

// Records the notifications a parent receives, as "id:code".
class CNotifyRecorder : public CWnd {
public:
    void OnNotify(int nId, int nCode) override
    {
        m_seen.push_back(std::to_string(nId) + ":" + std::to_string(nCode));
    }
    std::vector<std::string> m_seen;
};

} // namespace guitest

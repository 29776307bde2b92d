#pragma once
// The timed message list: the short notices shown in the top-left corner of
// the screen (a refused element, "lab_saved", ...). Each message stays for a
// fixed time after it was added; the list holds at most a fixed number and
// drops the oldest first. It is not a window: the game logic adds messages,
// calls Expire once a frame and draws the view with its heads-up display.
//
// Time is read from the owner's clock (a double of seconds it keeps running),
// so the list itself never asks a wall clock.
#include "core/COwnedPtrList.h"
#include "core/CStr.h"

#include <string>
#include <vector>

class CRenderDevice;
class CTexture2D;
class CVectorFont;
struct CScreenScale;

// One message: its own copy of the text and the clock's value when it came.
struct CMessageRecord {
    CStr m_text;
    double m_dTime = 0.0;
};

class CMessageList {
public:
    // nMaxCount messages at most, each kept fTimeout seconds by the clock at
    // pClock (the owner's; it must outlive the list). The game uses 10 and 5.0.
    CMessageList(int nMaxCount, float fTimeout, const double* pClock);
    // Frees every message.
    virtual ~CMessageList();
    CMessageList(const CMessageList&) = delete;
    CMessageList& operator=(const CMessageList&) = delete;

    // Appends a copy of the text stamped with the clock, first dropping the
    // oldest message when the list is full. With bIgnoreRepeat, a text equal
    // (byte for byte) to the newest message's is not added. Answers the new
    // record, or null when nothing was added (also for a null text).
    const CMessageRecord* Add(const char* pszText, int bIgnoreRepeat);
    // Drops the oldest message when it is at least the time-out old. At most
    // one per call: called once a frame, a burst of messages leaves one frame
    // apart.
    void Expire();
    void Clear() { m_messages.DeleteAll(); }

    int GetCount() const { return m_messages.GetCount(); }
    // Message i, 0 being the oldest; null outside the list.
    const CMessageRecord* GetMessage(int nIndex) const;
    int GetMaxCount() const { return m_nMaxCount; }
    float GetTimeout() const { return m_fTimeout; }

protected:
    const COwnedPtrList<CMessageRecord>& GetMessages() const { return m_messages; }

private:
    double Now() const { return m_pClock ? *m_pClock : 0.0; }

    COwnedPtrList<CMessageRecord> m_messages; // oldest at the head
    float m_fTimeout;
    const double* m_pClock;
    int m_nMaxCount;
};

// The list as the game shows it, drawn with the menu font through the render
// device.
class CMessageListView : public CMessageList {
public:
    CMessageListView(int nMaxCount, float fTimeout, const double* pClock);
    ~CMessageListView() override;

    // The device, the font and the texture of a bitmap font (none for an
    // outline font, which binds its own atlases). The view does not own them.
    void SetDevice(CRenderDevice* pDevice) { m_pDevice = pDevice; }
    void SetFont(CVectorFont* pFont, CTexture2D* pFontTexture)
    {
        m_pFont = pFont;
        m_pFontTexture = pFontTexture;
    }

    // Messages wider than this (user-interface units) break between words
    // onto further lines; 0 never breaks.
    void SetMaxWidth(float fWidth) { m_fMaxWidth = fWidth; }

    // Draws the messages oldest first from (x, y) down, fLineStep apart, in
    // user-interface coordinates scaled to the window by the screen scale:
    // white text at half the font's size, alpha-blended, depth test off.
    // Restores depth test and blending afterwards. Answers the result of the
    // last render-state change; 0 without a device.
    int Draw(float fX, float fY, float fLineStep, const CScreenScale& scale);

private:
    // The text in lines no wider than the maximum width; a single word
    // wider than that stays whole on its own line.
    std::vector<std::string> BreakIntoLines(const char* pszText) const;

    float m_fMaxWidth = 0.0f;
    CRenderDevice* m_pDevice = nullptr;
    CVectorFont* m_pFont = nullptr;
    CTexture2D* m_pFontTexture = nullptr;
};

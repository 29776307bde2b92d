// The timed message list: repeats, the size limit, expiry against the
// owner's clock, and drawing through the recording render device.
#include "GuiTestApp.h"
#include "game/CBaseGame.h"
#include "graphics/CRenderDeviceRecording.h"
#include "graphics/CTexture2D.h"
#include "graphics/CVectorFont.h"
#include "gui/CMessageList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Texts(const CMessageList& list)
{
    std::vector<std::string> out;
    for (int i = 0; i < list.GetCount(); ++i) out.push_back(list.GetMessage(i)->m_text.GetText());
    return out;
}

TEST(MessageList, RepeatIsIgnoredOnlyWhenAsked)
{
    double clock = 0.0;
    CMessageList list(10, 5.0f, &clock);
    ASSERT_NE(list.Add("no_more_elements", 1), nullptr);
    EXPECT_EQ(list.Add("no_more_elements", 1), nullptr);
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_NE(list.Add("no_more_elements", 0), nullptr);
    EXPECT_EQ(list.GetCount(), 2);
    // Only the newest message counts as the repeat.
    list.Add("other", 1);
    EXPECT_NE(list.Add("no_more_elements", 1), nullptr);
    EXPECT_EQ(list.Add("no_more_elements ", 1) != nullptr, true) << "compared byte for byte";
    EXPECT_EQ(list.Add(nullptr, 0), nullptr);
}

TEST(MessageList, EleventhMessageEvictsTheOldest)
{
    double clock = 1.0;
    CMessageList list(10, 5.0f, &clock);
    for (int i = 1; i <= 11; ++i) {
        clock = i;
        const CMessageRecord* pRecord = list.Add(("m" + std::to_string(i)).c_str(), 1);
        ASSERT_NE(pRecord, nullptr);
        EXPECT_EQ(pRecord->m_dTime, clock);
    }
    EXPECT_EQ(list.GetCount(), 10);
    EXPECT_EQ(Texts(list).front(), "m2");
    EXPECT_EQ(Texts(list).back(), "m11");
}

TEST(MessageList, ExpiryFollowsTheClockOneMessagePerCall)
{
    double clock = 3.0;
    CMessageList list(10, 5.0f, &clock);
    list.Expire(); // empty: nothing happens
    list.Add("first", 0);
    list.Add("second", 0);
    clock = 7.999;
    list.Expire();
    EXPECT_EQ(list.GetCount(), 2);
    clock = 8.0; // exactly the time-out
    list.Expire();
    EXPECT_EQ(Texts(list), std::vector<std::string>{"second"});
    list.Expire();
    EXPECT_EQ(list.GetCount(), 0);

    // A younger message behind an old one waits its own turn.
    clock = 10.0;
    list.Add("old", 0);
    clock = 14.0;
    list.Add("young", 0);
    clock = 15.0;
    list.Expire();
    list.Expire();
    EXPECT_EQ(Texts(list), std::vector<std::string>{"young"});
}

TEST(MessageList, TextIsCopied)
{
    double clock = 0.0;
    CMessageList list(2, 5.0f, &clock);
    char buffer[] = "lab_saved";
    list.Add(buffer, 0);
    buffer[0] = 'X';
    EXPECT_STREQ(list.GetMessage(0)->m_text.GetText(), "lab_saved");
    EXPECT_EQ(list.GetMessage(5), nullptr);
}

// A recording device with the bitmap font and the texture the message view draws with.
struct SMessageStage {
    CRenderDeviceRecording device;
    CVectorFont font;
    CTexture2D texture;
    void Open()
    {
        ASSERT_EQ(device.Create(nullptr, 1280, 960, 32, 0, 0, 0, 64, 64, 256, nullptr, 0), 1);
        const std::vector<uint8_t> table = guitest::BitmapFontTable();
        ASSERT_EQ(font.LoadFromMemory(table.data(), table.size(), &device, "messages"), 1);
        ASSERT_EQ(texture.Create(128, 256, 1, FMT_A8R8G8B8, POOL_MANAGED, 0, &device), 1);
    }
};

TEST(MessageList, DrawsOldestOnTopScaledToTheWindow)
{
    SMessageStage stage;
    ASSERT_NO_FATAL_FAILURE(stage.Open());
    CRenderDeviceRecording& device = stage.device;
    CVectorFont& font = stage.font;
    CTexture2D& texture = stage.texture;

    double clock = 0.0;
    CMessageListView view(10, 5.0f, &clock);
    CScreenScale scale;
    scale.fBaseWidth = 640.0f;
    scale.fBaseHeight = 480.0f;
    scale.fScaleX = 2.0f;
    scale.fScaleY = 2.0f;
    EXPECT_EQ(view.Draw(0.0f, 16.0f, 16.0f, scale), 0) << "no device yet";

    view.SetDevice(&device);
    view.SetFont(&font, &texture);
    view.Add("ab", 0);
    view.Add("c", 0);
    device.SetRenderState(RS_ZENABLE, DEPTH_ON);
    device.ClearRecord();
    EXPECT_EQ(view.Draw(0.0f, 16.0f, 16.0f, scale), 1);

    ASSERT_EQ(device.GetDraws().size(), 2u);
    const auto& first = device.GetDraws()[0];
    const auto& second = device.GetDraws()[1];
    EXPECT_EQ(first.nFormat, static_cast<unsigned>(VF_PRC2T1));
    EXPECT_EQ(first.GetVertexCount(), 12) << "two glyphs";
    EXPECT_EQ(second.GetVertexCount(), 6);
    // Drawn with blending on and the depth test off, the font texture bound.
    EXPECT_EQ(first.aRenderStates[RS_ALPHABLENDENABLE], 1u);
    EXPECT_EQ(first.aRenderStates[RS_SRCBLEND], static_cast<uint32_t>(BLEND_SRCALPHA));
    EXPECT_EQ(first.aRenderStates[RS_DESTBLEND], static_cast<uint32_t>(BLEND_INVSRCALPHA));
    EXPECT_EQ(first.aRenderStates[RS_ZENABLE], static_cast<uint32_t>(DEPTH_OFF));
    EXPECT_EQ(first.apTextures[0], &texture);
    // The oldest message on top at y = 16, the next one a line step below,
    // both scaled by the window; glyphs at half size (8 x 0.5 x 2 = 8 pixels).
    const auto a = first.Vertex<SVertexPRC2T1>(0);
    EXPECT_FLOAT_EQ(a.x, 0.0f);
    EXPECT_FLOAT_EQ(a.y, 32.0f);
    EXPECT_FLOAT_EQ(a.z, 0.5f);
    EXPECT_EQ(a.color, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(first.Vertex<SVertexPRC2T1>(1).x, 8.0f);
    EXPECT_FLOAT_EQ(first.Vertex<SVertexPRC2T1>(2).y, 32.0f + 16.0f);
    EXPECT_FLOAT_EQ(second.Vertex<SVertexPRC2T1>(0).y, 64.0f);
    // Afterwards: no texture, depth test on, blending off.
    EXPECT_EQ(device.GetBoundTexture(0), nullptr);
    EXPECT_EQ(device.GetRenderState(RS_ZENABLE), static_cast<uint32_t>(DEPTH_ON));
    EXPECT_EQ(device.GetRenderState(RS_ALPHABLENDENABLE), 0u);
    EXPECT_EQ(device.GetCalls().back(), "SetRenderState 13 0");
}

// A notice wider than the room left for it breaks between words onto lines
// of its own, each a line step further down; a word longer than the room
// stays whole, and the next message starts below the last broken line.
TEST(MessageList, BreaksAWideMessageBetweenWords)
{
    SMessageStage stage;
    ASSERT_NO_FATAL_FAILURE(stage.Open());
    CRenderDeviceRecording& device = stage.device;
    CVectorFont& font = stage.font;
    CTexture2D& texture = stage.texture;
    double clock = 0.0;
    CMessageListView view(10, 5.0f, &clock);
    CScreenScale scale;
    scale.fScaleX = 1.0f;
    scale.fScaleY = 1.0f;
    view.SetDevice(&device);
    view.SetFont(&font, &texture);
    // Room for "ab cd" (five glyphs) and not for a sixth.
    const float fFive = device.GetTextWidth("ab cd", 5, &font, 0.5f, 1.0f);
    ASSERT_GT(fFive, 0.0f);
    view.SetMaxWidth(fFive + 0.1f);
    view.Add("ab cd efghijk l", 0);
    view.Add("xy", 0);
    device.ClearRecord();
    ASSERT_EQ(view.Draw(0.0f, 10.0f, 16.0f, scale), 1);

    std::vector<float> tops;
    std::vector<float> rights;
    for (const auto& draw : device.GetDraws()) {
        if (draw.nType != PT_TRIANGLELIST) continue;
        tops.push_back(draw.Vertex<SVertexPRC2T1>(0).y);
        float fRight = 0.0f;
        for (int i = 0; i < draw.GetVertexCount(); ++i) fRight = std::max(fRight, draw.Vertex<SVertexPRC2T1>(i).x);
        rights.push_back(fRight);
    }
    EXPECT_EQ((std::vector<float>{10.0f, 26.0f, 42.0f, 58.0f}), tops);
    ASSERT_EQ(4u, rights.size());
    EXPECT_LE(rights[0], fFive + 0.1f) << "\"ab cd\" fits";
    EXPECT_GT(rights[1], fFive + 0.1f) << "the long word is kept whole";
}

} // namespace

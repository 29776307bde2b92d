// The options menu over the real game logic and a silent sound device:
// presets, live sound settings and Cancel, Apply, slider ranges, choosers
// without a current choice, the display and texture settings, the music
// choice; and the credits page's buttons.
#include <gtest/gtest.h>

#include "support/TestPaths.h"
#include "DialogFixture.h"
#include "game/dialogs/CDlgCreditsMenu.h"
#include "game/dialogs/CDlgOptionMenu.h"
#include "gui/CBtnChoose.h"
#include "gui/CSlider.h"
#include "platform/CSoundHandler.h"

namespace {

using dialogtest::CDialogWorld;
using S = IDialogApplication;

// Fixture shared by the four options tests: each test gets its own dialog world, and the helpers
// below drive the menu the way the GUI would.
class OptionsTest : public ::testing::Test {
protected:
    OptionsTest() : m_world("dialog_options") {}

    CDlgOptionMenu* Menu() const { return m_world.Dialog<CDlgOptionMenu>(); }
    // Returns the data value of the chooser's current entry, or -1 when the chooser has no current
    // entry, so tests can check for "no choice" without a null pointer.
    int Chosen(int nId) const
    {
        const CBtnChoice* pChoice = Menu()->GetChooser(nId)->GetCurrent();
        return pChoice ? pChoice->m_nData : -1;
    }
    // Steps the chooser to the value and tells the menu, as a click does.
    void Choose(int nId, int nValue)
    {
        Menu()->GetChooser(nId)->SelectByData(nValue);
        // The tests count on this notification, not the chooser's own state, to make the menu
        // store live settings and push them to the app.
        Menu()->OnNotify(nId, CBtnChoose::kNotifyStepped);
    }
    void Slide(int nId, int nPosition)
    {
        Menu()->GetSlider(nId)->SetValue(nPosition);
        // A position outside the slider's range is still passed on here; test three relies on this
        // to check that the menu clamps it.
        Menu()->OnNotify(nId, CSliderCtrl::kNotifyChanged);
    }
    int Setting(S::ESetting eSetting) const { return m_world.m_app.GetSetting(eSetting); }

    // Owns the fake application, whose settings array and counters the tests both seed and read
    // back.
    CDialogWorld m_world;
};

} // namespace

TEST_F(OptionsTest, PresetsSelectTheirValuesAndAnyChangeMakesThemCustom)
{
    SKIP_WITHOUT_RUN_DATA();
    // Stops the test before Menu() is called on a world that failed to build.
    ASSERT_TRUE(m_world.IsReady());
    // Seeded before Open, because Open reads the stored settings into the choosers.
    m_world.m_app.m_aSettings[S::kGraphicsPreset] = 0;
    Menu()->Open();
    EXPECT_EQ(1, Menu()->IsShown());
    EXPECT_EQ(0, Chosen(CDlgOptionMenu::kIdPreset));
    EXPECT_EQ(2, Chosen(CDlgOptionMenu::kIdDisplayMode)); // 1024 x 768
    EXPECT_STREQ("1024 x 768",
                 Menu()->GetChooser(CDlgOptionMenu::kIdDisplayMode)->GetCurrent()->m_text.GetText());
    EXPECT_STREQ("niedrig", Menu()->GetChooser(CDlgOptionMenu::kIdPreset)->GetCurrent()->m_text.GetText());

    struct SExpected {
        int nPreset, nDepth, nAntialiasing, nQuality, nFilter, nShadows;
    };
    // The last row returns to preset 0 after presets 1 and 2. Every value must switch back (for
    // example filter 2 to 0 and depth 32 to 16), which shows that each preset sets all five
    // choosers.
    for (SExpected e :
         {SExpected{1, 32, 0, 0, 1, 1}, SExpected{2, 32, 4, 0, 2, 1}, SExpected{0, 16, 0, 1, 0, 0}}) {
        Choose(CDlgOptionMenu::kIdPreset, e.nPreset);
        EXPECT_EQ(e.nDepth, Chosen(CDlgOptionMenu::kIdColourDepth)) << e.nPreset;
        EXPECT_EQ(e.nAntialiasing, Chosen(CDlgOptionMenu::kIdAntialiasing)) << e.nPreset;
        EXPECT_EQ(e.nQuality, Chosen(CDlgOptionMenu::kIdTextureQuality)) << e.nPreset;
        EXPECT_EQ(e.nFilter, Chosen(CDlgOptionMenu::kIdTextureFilter)) << e.nPreset;
        EXPECT_EQ(e.nShadows, Chosen(CDlgOptionMenu::kIdShadows)) << e.nPreset;
    }
    Choose(CDlgOptionMenu::kIdPreset, 1);
    Choose(CDlgOptionMenu::kIdTextureFilter, 2);
    // Filter 2 differs from preset 1's filter 1, so the preset chooser and the stored setting both
    // move to 3, custom.
    EXPECT_EQ(3, Chosen(CDlgOptionMenu::kIdPreset));
    EXPECT_EQ(3, Setting(S::kGraphicsPreset));
    // Choosing "custom" itself changes no chooser.
    Choose(CDlgOptionMenu::kIdPreset, 3);
    EXPECT_EQ(2, Chosen(CDlgOptionMenu::kIdTextureFilter));

    // OK applies the display and texture settings.
    Choose(CDlgOptionMenu::kIdDisplayMode, 1);
    Choose(CDlgOptionMenu::kIdCursor, 0);
    Menu()->OnNotify(CDlgOptionMenu::kIdOk, 6);
    EXPECT_EQ(0, Menu()->IsShown());
    EXPECT_EQ(1, m_world.m_app.m_nModeChanges);
    EXPECT_EQ(800, m_world.m_app.m_current.nWidth);
    EXPECT_EQ(32, m_world.m_app.m_current.nBitsPerPixel);
    EXPECT_EQ(2, Setting(S::kTextureFilter));
    EXPECT_EQ(2, m_world.m_app.m_nFilter);
    EXPECT_EQ(0, Setting(S::kTextureQuality));
    EXPECT_EQ(0, m_world.m_app.m_nLevelOfDetail);
    EXPECT_EQ(0, Setting(S::kSoftwareCursor));
    EXPECT_EQ(1, m_world.m_app.m_nCursorUpdates);
}

TEST_F(OptionsTest, CancelRestoresEverySettingChangedLive)
{
    SKIP_WITHOUT_RUN_DATA();
    ASSERT_TRUE(m_world.IsReady());
    CSoundHandler* pHandler = m_world.m_app.GetSoundFXHandler();
    // Volume -2500 opens the slider at 75: each slider step is 100 volume units, and 100 is full
    // volume 0.
    m_world.m_app.m_aSettings[S::kSoundFXVol] = -2500;
    m_world.m_app.m_aSettings[S::kCommentFrequency] = 60;
    Menu()->Open();
    EXPECT_EQ(75, Menu()->GetSlider(CDlgOptionMenu::kIdSoundFXVol)->GetValue());
    EXPECT_EQ(60, Menu()->GetSlider(CDlgOptionMenu::kIdCommentFrequency)->GetValue());

    // Sound changes take effect at once. Position 0 gives -10000 both in the setting and on the
    // sound handler.
    Slide(CDlgOptionMenu::kIdSoundFXVol, 0);
    EXPECT_EQ(-10000, Setting(S::kSoundFXVol));
    EXPECT_EQ(-10000, pHandler->GetVolume());
    Choose(CDlgOptionMenu::kIdSoundFX, 0);
    EXPECT_EQ(0, pHandler->IsEnabled());
    // Position 40 maps to (40 - 100) * 100 = -6000.
    Slide(CDlgOptionMenu::kIdSpeechVol, 40);
    EXPECT_EQ(-6000, Setting(S::kSpeechVol));
    Slide(CDlgOptionMenu::kIdCommentFrequency, 10);
    EXPECT_EQ(10, Setting(S::kCommentFrequency));
    Slide(CDlgOptionMenu::kIdMusicCDVol, 50);
    // The CD volume goes to the app on a 0..65535 scale. Position 50 gives 5000 * 6.5535,
    // truncated to 32767.
    EXPECT_EQ(static_cast<int>(5000 * 6.5535), m_world.m_app.m_nCDVolume);
    Choose(CDlgOptionMenu::kIdShadows, 0); // the preset becomes custom at once
    EXPECT_EQ(3, Setting(S::kGraphicsPreset));

    // Cancel restores every live change to the value held when the menu opened, the sound handler
    // included.
    Menu()->OnNotify(CDlgOptionMenu::kIdCancel, 6);
    EXPECT_EQ(0, Menu()->IsShown());
    EXPECT_EQ(-2500, Setting(S::kSoundFXVol));
    EXPECT_EQ(1, Setting(S::kSoundFX));
    EXPECT_EQ(0, Setting(S::kSpeechVol));
    EXPECT_EQ(60, Setting(S::kCommentFrequency));
    EXPECT_EQ(0, Setting(S::kMusicCDVol));
    EXPECT_EQ(1, Setting(S::kGraphicsPreset));
    EXPECT_EQ(-2500, pHandler->GetVolume());
    EXPECT_EQ(1, pHandler->IsEnabled());
    EXPECT_EQ(0, m_world.m_app.m_nModeChanges); // display settings wait for OK or Apply

    // Apply makes the current values the ones Cancel returns to.
    Menu()->Open();
    Slide(CDlgOptionMenu::kIdSoundFXVol, 20);
    Menu()->OnNotify(CDlgOptionMenu::kIdApply, 6);
    // Unlike OK and Cancel, Apply leaves the menu open.
    EXPECT_EQ(1, Menu()->IsShown());
    Slide(CDlgOptionMenu::kIdSoundFXVol, 90);
    Menu()->OnNotify(CDlgOptionMenu::kIdCancel, 6);
    // Position 20 gave -8000 at Apply. Cancel returns to that value, not to -2500 from before
    // Open.
    EXPECT_EQ(-8000, Setting(S::kSoundFXVol));
}

TEST_F(OptionsTest, SlidersStayInRangeAndChoosersWithoutAChoiceKeepTheirSetting)
{
    SKIP_WITHOUT_RUN_DATA();
    ASSERT_TRUE(m_world.IsReady());
    // Each seeded value lies outside its slider's range or its chooser's entries; Open must clamp
    // the sliders and leave the choosers without a current entry.
    m_world.m_app.m_aSettings[S::kMusicGameVol] = 3000;    // louder than full
    m_world.m_app.m_aSettings[S::kSpeechVol] = -25000;     // quieter than silent
    m_world.m_app.m_aSettings[S::kCommentFrequency] = 250; // more than always
    m_world.m_app.m_aSettings[S::kTextureQuality] = 7;     // no such choice
    m_world.m_app.m_aSettings[S::kTextureFilter] = 9;
    // With 1024 x 768 missing from the mode list, the display chooser has no entry to select.
    m_world.m_app.m_modes = {{640, 480}, {800, 600}}; // the current mode is none of them
    Menu()->Open();
    EXPECT_EQ(100, Menu()->GetSlider(CDlgOptionMenu::kIdMusicGameVol)->GetValue());
    EXPECT_EQ(0, Menu()->GetSlider(CDlgOptionMenu::kIdSpeechVol)->GetValue());
    EXPECT_EQ(100, Menu()->GetSlider(CDlgOptionMenu::kIdCommentFrequency)->GetValue());
    EXPECT_EQ(-1, Chosen(CDlgOptionMenu::kIdTextureQuality));
    EXPECT_EQ(-1, Chosen(CDlgOptionMenu::kIdDisplayMode));

    // A slider that reports a position outside its range stores the nearest end.
    Slide(CDlgOptionMenu::kIdMusicGameVol, 150);
    EXPECT_EQ(0, Setting(S::kMusicGameVol));
    Slide(CDlgOptionMenu::kIdMusicGameVol, -20);
    EXPECT_EQ(-10000, Setting(S::kMusicGameVol));
    EXPECT_EQ(-10000, CDlgOptionMenu::PositionToVolume(-5));
    EXPECT_EQ(100, CDlgOptionMenu::VolumeToPosition(400));

    Menu()->OnNotify(CDlgOptionMenu::kIdOk, 6);
    // OK leaves settings alone when their chooser has no current entry. The display mode stays at
    // the app's current 1024 x 768.
    EXPECT_EQ(7, Setting(S::kTextureQuality));
    EXPECT_EQ(9, Setting(S::kTextureFilter));
    EXPECT_EQ(1024, m_world.m_app.m_current.nWidth);
    EXPECT_EQ(768, m_world.m_app.m_current.nHeight);
}

TEST_F(OptionsTest, TheCDChoiceStaysSetAndPlaysTheFirstTrack)
{
    SKIP_WITHOUT_RUN_DATA();
    ASSERT_TRUE(m_world.IsReady());
    Menu()->Open();
    // Choosing CD music plays track 1 and makes the game's music theme read -1.
    Choose(CDlgOptionMenu::kIdMusic, CDlgOptionMenu::kMusicCD);
    EXPECT_EQ(CDlgOptionMenu::kMusicCD, Setting(S::kMusic));
    EXPECT_EQ(1, m_world.m_app.m_bCDPlaying);
    EXPECT_EQ(1, m_world.m_app.m_nCDTrack);
    EXPECT_EQ(-1, m_world.m_pGame->GetMusicTheme());
    // Choosing 0 stops the CD.
    Choose(CDlgOptionMenu::kIdMusic, 0);
    EXPECT_EQ(0, m_world.m_app.m_bCDPlaying);
    // The speech setting takes effect with the next speech only.
    Choose(CDlgOptionMenu::kIdSpeech, 0);
    EXPECT_EQ(0, Setting(S::kSpeech));
    // Cancel returns speech to 1, but the music setting reads 0 afterwards.
    Menu()->OnNotify(CDlgOptionMenu::kIdCancel, 6);
    EXPECT_EQ(1, Setting(S::kSpeech));
    EXPECT_EQ(0, Setting(S::kMusic));
}

TEST(CreditsDialog, QuitEndsTheGameAndBackCloses)
{
    SKIP_WITHOUT_RUN_DATA();
    CDialogWorld world("dialog_credits");
    ASSERT_TRUE(world.IsReady());
    CDlgCreditsMenu* pCredits = world.Dialog<CDlgCreditsMenu>();
    pCredits->Open();
    // Back only closes the page; the app records no quit.
    pCredits->OnNotify(CDlgCreditsMenu::kIdBack, 6);
    EXPECT_EQ(0, pCredits->IsShown());
    EXPECT_TRUE(world.m_app.m_quits.empty());
    pCredits->Open();
    // Quit closes the page and records one quit, with code 0.
    pCredits->OnNotify(CDlgCreditsMenu::kIdQuit, 6);
    EXPECT_EQ(0, pCredits->IsShown());
    EXPECT_EQ(std::vector<int>{0}, world.m_app.m_quits);
    // Every text of the page is in the string table.
    for (const char* pszKey :
         {"participants", "idea", "programming", "speech_samples", "speech_samples_info", "level_design",
          "quality_assurance", "credits_sources", "product_uses_ogg_vorbis_technology"})
        EXPECT_NE(nullptr, world.m_pGame->GetStrings().GetString(pszKey)) << pszKey;
}

// The page's fixed layout with the shipped texts: three columns whose first
// headings stand at y 80, entries 30 under their heading, nothing of a
// column overlapping another line of it or running into the notes at the
// bottom, and the joined heading of the third column on two lines.
TEST(CreditsDialog, TheColumnsKeepTheirPlacesAndStayClearOfEachOtherAndTheNotes)
{
    SKIP_WITHOUT_RUN_DATA();
    CDialogWorld world("dialog_credits_layout");
    ASSERT_TRUE(world.IsReady());
    // The test checks the positions LayOut returns, not drawn pixels.
    const std::vector<CDlgCreditsMenu::SLine> lines = world.Dialog<CDlgCreditsMenu>()->LayOut();
    // A line belongs to a column when its x lies in [left, left + 250): for example, x 300 falls
    // in the second column.
    const float afColumns[] = {30.0f, 280.0f, 530.0f};
    const float kColumnWidth = 250.0f;
    for (const float fColumn : afColumns) {
        SCOPED_TRACE(fColumn);
        std::vector<const CDlgCreditsMenu::SLine*> column;
        for (const CDlgCreditsMenu::SLine& line : lines) {
            // Centred lines and lines at y 60 or above are left out, so each column holds only its
            // own headings and entries.
            if (!line.bCentred && line.x >= fColumn && line.x < fColumn + kColumnWidth && line.y > 60.0f)
                column.push_back(&line);
        }
        // At least six lines, so column[1] and the gap checks below always have data.
        ASSERT_GE(column.size(), 6u);
        EXPECT_FLOAT_EQ(80.0f, column.front()->y);
        EXPECT_FLOAT_EQ(110.0f, column[1]->y) << "the first entries stand 30 under their heading";
        for (size_t i = 1; i < column.size(); ++i) {
            // 20 is the smallest step allowed between two lines of the same column.
            EXPECT_GE(column[i]->y - column[i - 1]->y, 20.0f) << column[i]->text;
            EXPECT_FALSE(column[i]->text.empty());
        }
        // The last line plus one 20-unit line height must end at or above the notes.
        EXPECT_LE(column.back()->y + 20.0f, CDlgCreditsMenu::kNotesY) << column.back()->text;
    }
    // Returns the first line whose text matches exactly, or nullptr when none does.
    auto find = [&](const char* pszText) -> const CDlgCreditsMenu::SLine* {
        for (const CDlgCreditsMenu::SLine& line : lines)
            if (line.text == pszText) return &line;
        return nullptr;
    };
    // The heading is split after the slash. Its second half must stand 20 lower, at the same x.
    const CDlgCreditsMenu::SLine* pJoined = find("Experimente/");
    const CDlgCreditsMenu::SLine* pSecond = find("Tests");
    ASSERT_NE(nullptr, pJoined);
    ASSERT_NE(nullptr, pSecond);
    EXPECT_FLOAT_EQ(pJoined->y + 20.0f, pSecond->y);
    EXPECT_FLOAT_EQ(pJoined->x, pSecond->x);
    // The producer's line under the heading comes before his entries.
    const CDlgCreditsMenu::SLine* pProducer = find(world.m_pGame->LookupString("producer"));
    const CDlgCreditsMenu::SLine* pSub = find(world.m_pGame->LookupString("credits_producer_note"));
    ASSERT_NE(nullptr, pProducer);
    ASSERT_NE(nullptr, pSub);
    EXPECT_FLOAT_EQ(pProducer->y + 20.0f, pSub->y);
}
